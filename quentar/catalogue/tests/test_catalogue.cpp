/*
 * Exercises the reading of a catalogue and the selection rules of its entries against real files
 * below a throw-away root. Most tests write description files first, then a "catalog.inf" that
 * names them, read it, and place signature, version or registry data before asking an entry for
 * its state. The fixture collects the messages of the two box callbacks, so a refusal can be
 * checked both by the resulting state and by its text. The install kind has to be set on the
 * catalogue before components, sizes or tools are asked for, because those come from the section
 * of the current kind.
 */
#include "quentar/catalogue/catalogue.h"

#include <gtest/gtest.h>

#include "platform/text/codepage.h"
#include "quentar/base/testing/racine_essai.h"

using namespace qor::quentar;
using namespace qor::quentar::catalogue;
using qor::quentar::testing::RacineEssai;

namespace {

// A catalogue folder below a throw-away root whose group "QOR" is installed on C:.
struct Essai {
    // Declaration order matters: the parameters and the catalogue are built from the root's
    // installation, and the catalogue also keeps a pointer to the parameters, so the root must
    // come first and be destroyed last.
    RacineEssai r;
    TParamInstall param{r.installation};
    TListAppliTarsk cat{r.installation, param};
    QStringList infos, avertissements;
    Essai() {
        // Both callbacks capture this, so an instance has to stay where it was constructed.
        cat.interactions.information = [this](const QString& m) { infos << m; };
        cat.interactions.avertissement = [this](const QString& m) { avertissements << m; };
    }
    // Writes one catalogue file with CRLF line ends in CP1252, the encoding that lets accented
    // names such as "Lié" come back intact. The parent folder is created first since nothing else
    // makes it.
    void Fichier(const QString& nom, const QStringList& lignes) {
        const QString chemin = r.dir.path() + "/Catalogue/" + nom;
        QDir().mkpath(QFileInfo(chemin).path());
        qor::file::WriteWholeFile(chemin, {qor::encodeCodePage(lignes.join("\r\n") + "\r\n", "CP1252")});
    }
    // Description files must be written before this call, since the catalogue reads them at once.
    // Entries are inserted as raw lines below [Applications], so a caller can open another
    // section, such as "[Outils]", in the middle of its list.
    bool Lire(const QStringList& entrees, const QStringList& dependances = {}) {
        QStringList l = {"[Groupes]", "Nom: QOR ; NomLong: Applications QOR ; Ordre: 2",
                         "Nom: Outils ; NomLong: Outils ; Ordre: 1", "[Applications]"};
        l << entrees << "[Dependances]" << dependances;
        Fichier("catalog.inf", l);
        const bool ok = cat.LireCatalogue(r.dir.path() + "/Catalogue/catalog.inf");
        // The unit can only be given once the read has made the group known. Only QOR gets one;
        // the Outils group stays without unit, so its entries have to spell out their drive.
        if (ok && param.ChercherGroupe("QOR")) param.ChoisirUniteGroupe(*param.ChercherGroupe("QOR"), "C:");
        return ok;
    }
    // Takes a path as the wizard sees it, with its drive letter, and creates the file below the
    // root. The one-byte default suffices where only the file's existence counts.
    void Poser(const QString& cheminUnite, const QByteArray& octets = "x") { r.Ecrire(cheminUnite, octets); }
};

// Extra lines follow directly after the [Application] keys, so plain keys still belong to that
// section until a line opens another one.
QStringList Appli(const QString& nom, const QStringList& extra = {}) {
    QStringList l = {"[Application]", "Nom=" + nom, "NomLong=" + nom + " long",
                     "Signature={Unite}\\RevOzara\\" + nom + "\\" + nom};
    l << extra;
    // A caller that supplies its own [Composants] gets neither the default component nor the
    // default [Serveur] section, and must therefore give the kind section as well.
    if (!extra.join("\n").contains("[Composants]"))
        l << "[Composants]" << "Nom: Prog ; Action: Copier ; Signature: {Unite}\\RevOzara\\" + nom + "\\prog"
          << "[Serveur]" << "Composants=Prog" << "Taille=1,5 MO";
    return l;
}

}  // namespace

TEST(QuentarCatalogue, MarkersEvaluateLeftToRight) {
    struct Cas {
        bool x, y, z, attendu;
    };
    // C:\A\x.exe AND <>C:\B\y.exe OR C:\C\z.exe is ((x and not y) or z).
    const Cas cas[] = {{true, false, false, true}, {true, true, false, false}, {false, false, false, false},
                       {false, true, true, true},  {true, true, true, true},   {false, false, true, true}};
    for (const Cas& c : cas) {
        // A new root for each row, so that files placed for one combination cannot satisfy the
        // next.
        Essai e;
        e.Fichier("a.inf", Appli("A", {"[InstallConseillee]",
                                       "Signature=C:\\A\\x.exe AND <>C:\\B\\y.exe OR C:\\C\\z.exe"}));
        ASSERT_TRUE(e.Lire({"Nom: A ; Groupe: QOR ; Info: a.inf"})) << e.cat.Erreur().toStdString();
        if (c.x) e.Poser("C:\\A\\x.exe");
        if (c.y) e.Poser("C:\\B\\y.exe");
        if (c.z) e.Poser("C:\\C\\z.exe");
        TAppliTarsk* a = e.cat.ChercherEntree("A");
        EXPECT_EQ(a->TemoinVrai(a->conseillee), c.attendu) << c.x << c.y << c.z;
    }
    // A marker naming a registry value that does not exist keeps its "{reg:" text and finds nothing;
    // once the value is in the installation's store, the file it names is found.
    Essai e;
    e.Fichier("a.inf", Appli("A", {"[InstallObligatoire]", "Signature={reg:HKLM\\Software\\Tarsk,Dossier}\\m.exe"}));
    ASSERT_TRUE(e.Lire({"Nom: A ; Groupe: QOR ; Info: a.inf"}));
    TAppliTarsk* a = e.cat.ChercherEntree("A");
    // The target file exists before the registry value does, so the first false result comes from
    // the unresolved "{reg:" text and not from a missing file.
    e.Poser("C:\\Tarsk\\m.exe");
    EXPECT_FALSE(a->TemoinVrai(a->obligatoire));
    // The value ends with a backslash and the marker adds its own, so the expanded path has two in
    // a row; the lookup must still reach the file.
    ASSERT_TRUE(e.r.installation.EcrireRegistre("HKLM", "Software\\Tarsk", "Dossier", "C:\\Tarsk\\"));
    EXPECT_TRUE(a->TemoinVrai(a->obligatoire));
    EXPECT_FALSE(a->Installable());  // a mandatory marker decides alone
    // Without a group unit the marker has no expression.
    e.param.ChoisirUniteGroupe(*e.param.ChercherGroupe("QOR"), "");
    // File and registry value are both still in place; removing the unit alone turns the marker
    // false.
    EXPECT_FALSE(a->TemoinVrai(a->obligatoire));
}

TEST(QuentarCatalogue, SizesAndVersions) {
    struct Cas {
        QString texte;
        qint64 octets;
    };
    // Comma and point both serve as decimal mark, the unit's case and the space before it don't
    // matter: "1,5 MO" is 1.5 * 1024 * 1024 = 1572864. A number without unit, as "300", gives 0
    // and is not taken as bytes.
    const Cas cas[] = {{"1,5 MO", 1572864}, {"300", 0}, {"2 ko", 2048}, {"1.5Go", 1610612736}, {"", 0}, {"x MO", 0}};
    for (const Cas& c : cas) EXPECT_EQ(TailleEnOctets(c.texte), c.octets) << c.texte.toStdString();

    Essai e;
    e.Fichier("a.inf", Appli("A", {"Version=1.9.0", "CtrlVer=o"}));
    ASSERT_TRUE(e.Lire({"Nom: A ; Groupe: QOR ; Info: a.inf"}));
    TAppliTarsk* a = e.cat.ChercherEntree("A");
    EXPECT_FALSE(a->Installe());
    e.Poser("C:\\RevOzara\\A\\A");
    EXPECT_EQ(a->VersionInstallee(), "?.?.?");
    EXPECT_FALSE(a->Installe());  // no version information: below every version
    // The fourth number is dropped from the installed version, leaving 1.10.0. Compared as text it
    // would sort below 1.9.0; compared by number, 10 is above 9.
    e.Poser("C:\\RevOzara\\A\\A.version", "1.10.0.7\n");
    EXPECT_EQ(a->VersionInstallee(), "1.10.0");
    EXPECT_TRUE(a->Installe());  // 1.10.0 is past 1.9.0, number by number
    // The second number decides: 8 is below 9, so the 12 after it does not help.
    e.Poser("C:\\RevOzara\\A\\A.version", "1.8.12.1\n");
    EXPECT_FALSE(a->Installe());
}

TEST(QuentarCatalogue, UpdateTestOfPourVersion) {
    Essai e;
    // The quoted value is a list of two elements, an empty one and 1.2.0. The empty one stands for
    // a machine where nothing is installed.
    e.Fichier("a.inf", Appli("A", {"PourVersion=\";1.2.0\""}));
    ASSERT_TRUE(e.Lire({"Nom: A ; Groupe: QOR ; Info: a.inf"}));
    e.cat.type = TypeInstall::Serveur;
    TAppliTarsk* a = e.cat.ChercherEntree("A");
    EXPECT_TRUE(a->TestMiseAJour());  // not installed: the empty element allows a fresh install
    e.Poser("C:\\RevOzara\\A\\A");
    // Shortened to 1.2.0, this equals the expected version; the final 3 plays no part.
    e.Poser("C:\\RevOzara\\A\\A.version", "1.2.0.3");
    EXPECT_TRUE(a->TestMiseAJour());
    e.Poser("C:\\RevOzara\\A\\A.version", "1.3.0.1");
    // Selecting the entry runs the update test itself. 1.3.0 matches no element, so the state
    // stays 0 and one message is shown.
    a->ChoisirEtat(1);
    EXPECT_EQ(a->Etat(), 0);
    ASSERT_EQ(e.infos.size(), 1);
    // The empty element is left out of the expected versions shown to the user.
    EXPECT_EQ(e.infos[0], "La version actuellement installée sur ce poste\r\nne peut pas être mise à jour :\r\n\r\n"
                          "  - Version(s) attendue(s) : 1.2.0\r\n  - Version trouvée : 1.3.0");

    Essai f;
    // Without an empty element in the list, a fresh install is refused too, with a different
    // ending to the message.
    f.Fichier("b.inf", Appli("B", {"PourVersion=1.2.0"}));
    ASSERT_TRUE(f.Lire({"Nom: B ; Groupe: QOR ; Info: b.inf"}));
    f.cat.type = TypeInstall::Serveur;
    f.cat.ChercherEntree("B")->ChoisirEtat(1);
    EXPECT_EQ(f.cat.ChercherEntree("B")->Etat(), 0);
    ASSERT_EQ(f.infos.size(), 1);
    EXPECT_TRUE(f.infos[0].endsWith("Or, aucune version n'a été détectée sur ce poste."));
}

TEST(QuentarCatalogue, RequirementWalkAndUniqueComponents) {
    Essai e;
    // The [Serveur] section lists Module ahead of the Base it requires and leaves Externe out,
    // while the last dependency names a component that does not exist; the read must accept all of
    // this.
    e.Fichier("a.inf", {"[Application]", "Nom=A", "Avertissement=Attention<crlf>fin", "[Composants]",
                        "Nom: Base ; NomLong: Base ; Action: Copier",
                        "Nom: Module ; NomLong: Module ; Action: Copier",
                        "Nom: Externe ; NomLong: Externe ; Action: Copier ; Signature: {Unite}\\ext",
                        "Nom: Lie ; NomLong: Lié ; Action: Copier",
                        "Nom: Seul ; NomLong: Seul ; Action: Copier ; Signature: {Unite}\\seul ; Unique: O",
                        "Nom: Vide ; NomLong: Vide",
                        "[Serveur]", "Composants=Module Base Lie Seul Vide", "Taille=300 KO",
                        "[Dependances]", "Composant: Module ; Requiert: Base", "Composant: Lie ; Requiert: Externe",
                        "Composant: Inconnu ; Requiert: Base"});
    ASSERT_TRUE(e.Lire({"Nom: A ; Groupe: QOR ; Info: a.inf"})) << e.cat.Erreur().toStdString();
    e.cat.type = TypeInstall::Serveur;
    TAppliTarsk* a = e.cat.ChercherEntree("A");
    // Must exist before the selection, because the refusal of a unique component depends on its
    // signature being found at that moment.
    e.Poser("C:\\seul");
    a->ChoisirEtat(1);
    // Base selected before Module; Lie needs Externe, not offered for this kind and not installed;
    // Seul is installed and unique; Vide has no action.
    EXPECT_EQ(a->NomsComposantsSelectionnes(), "Base, Module");
    // State 2 means partly selected: two of the five components offered for this kind.
    EXPECT_EQ(a->Etat(), 2);
    EXPECT_EQ(e.avertissements, QStringList({"Attention\r\nfin"}));
    EXPECT_TRUE(a->TexteDescription().contains("Ce composant est déjà installé et il ne peut pas être installé deux fois"));
    EXPECT_TRUE(a->TexteDescription().contains("(nécessite l'installation de \"Externe\")"));
    EXPECT_EQ(e.cat.NombreComposantsSelectionnes(), 2);
    // The size is the one declared for the kind as a whole, 300 * 1024 = 307200 bytes, and is not
    // reduced when only some components are selected.
    EXPECT_EQ(e.cat.TailleSelection(), 300 * 1024);
    // Once the required component is installed, the walk selects Lie too.
    a->ChoisirEtat(0);
    EXPECT_EQ(a->Etat(), 0);
    // Externe is still not offered for this kind; its signature on disk is enough to satisfy Lie.
    e.Poser("C:\\ext");
    a->ChoisirEtat(1);
    EXPECT_EQ(a->NomsComposantsSelectionnes(), "Base, Module, Lié");
}

TEST(QuentarCatalogue, RequiredEntriesAndTools) {
    Essai e;
    // CtrlVer makes the tool count as installed only from version 1.9.0 on. Its signature names C:
    // directly because its group has no unit here.
    e.Fichier("outil.inf", {"[Application]", "Nom=Outil", "Version=1.9.0", "CtrlVer=O", "Signature=C:\\Outil\\o",
                            "[Composants]", "Nom: O ; Action: x", "[Serveur]", "Composants=O"});
    // The tool is required as "outil" but declared as "Outil": names are matched without regard to
    // case.
    e.Fichier("a.inf", Appli("A", {"[Composants]", "Nom: Prog ; Action: Copier", "[Serveur]", "Composants=Prog",
                                   "Requiert=outil"}));
    e.Fichier("b.inf", Appli("B"));
    // The dependency of the unknown application X must not make the read fail.
    ASSERT_TRUE(e.Lire({"Nom: A ; Groupe: QOR ; Info: a.inf", "Nom: B ; Groupe: QOR ; Info: b.inf",
                        "[Outils]", "Nom: Outil ; Groupe: Outils ; Info: outil.inf"},
                       {"Application: B ; Requiert: A", "Application: X ; Requiert: A"}));
    e.cat.type = TypeInstall::Serveur;
    TAppliTarsk* outil = e.cat.ChercherEntree("Outil");
    ASSERT_NE(outil, nullptr);
    EXPECT_EQ(e.cat.entrees.front().get(), outil);  // group order 1 before 2
    e.Poser("C:\\Outil\\o");
    e.Poser("C:\\Outil\\o.version", "1.10.0.2");
    e.cat.ChercherEntree("A")->ChoisirEtat(1);
    EXPECT_EQ(outil->Etat(), 0);  // up to date, number by number: not selected again
    e.cat.ChercherEntree("A")->ChoisirEtat(0);
    // Required tools are examined when an application gets selected, so A is deselected, the file
    // changed, and A selected again. 1.8.0 is below 1.9.0, so this time the tool is picked.
    e.Poser("C:\\Outil\\o.version", "1.8.0.2");
    e.cat.ChercherEntree("A")->ChoisirEtat(1);
    EXPECT_EQ(outil->Etat(), 1);
    TAppliTarsk* b = e.cat.ChercherEntree("B");
    EXPECT_TRUE(b->Installable());  // A is wholly selected
    b->ChoisirEtat(1);
    e.cat.ChercherEntree("A")->ChoisirEtat(0);
    // A is not installed on disk either, so with its selection gone nothing satisfies B's
    // requirement any more.
    EXPECT_FALSE(b->Installable());
    // The reason belongs to the last Installable call, so it is read straight after it; it shows
    // the long name of the missing entry.
    EXPECT_EQ(b->refus, "(nécessite l'installation de \"A long\")");
    e.cat.AbandonnerSelectionsImpossibles();
    EXPECT_EQ(b->Etat(), 0);
}

TEST(QuentarCatalogue, CyclesAndUnsafePathsAreRefusedWhenRead) {
    {
        Essai e;
        e.Fichier("a.inf", Appli("A"));
        e.Fichier("b.inf", Appli("B"));
        e.Fichier("c.inf", Appli("C"));
        EXPECT_FALSE(e.Lire({"Nom: A ; Groupe: QOR ; Info: a.inf", "Nom: B ; Groupe: QOR ; Info: b.inf",
                             "Nom: C ; Groupe: QOR ; Info: c.inf"},
                            {"Application: A ; Requiert: B", "Application: B ; Requiert: C", "Application: C ; Requiert: A"}));
        // The message follows the chain from its first entry until that entry comes round again,
        // and a failed read leaves no entries behind.
        EXPECT_EQ(e.cat.Erreur(), "Dépendance circulaire entre les entrées du catalogue : A -> B -> C -> A");
        EXPECT_TRUE(e.cat.entrees.empty());
    }
    {
        Essai e;
        e.Fichier("a.inf", {"[Application]", "Nom=A", "[Composants]", "Nom: X ; Action: a", "Nom: Y ; Action: a",
                            "[Serveur]", "Composants=X Y", "[Dependances]", "Composant: X ; Requiert: Y",
                            "Composant: Y ; Requiert: X"});
        EXPECT_FALSE(e.Lire({"Nom: A ; Groupe: QOR ; Info: a.inf"}));
        EXPECT_EQ(e.cat.Erreur(), "Dépendance circulaire entre les composants de A : X -> Y -> X");
    }
    // Climbing out of the folder, a rooted path and a drive path are each refused. None of these
    // files is created, so the test checks the start of the message to tell this refusal from a
    // failed file read.
    for (const QString& info : {QString("..\\..\\etc\\x.inf"), QString("/etc/x.inf"), QString("C:\\x.inf")}) {
        Essai e;
        EXPECT_FALSE(e.Lire({"Nom: A ; Groupe: QOR ; Info: " + info}));
        EXPECT_TRUE(e.cat.Erreur().startsWith("Chemin de description refusé pour A")) << e.cat.Erreur().toStdString();
    }
    Essai e;
    EXPECT_FALSE(e.cat.LireCatalogue(e.r.dir.path() + "/absent/catalog.inf"));
    EXPECT_FALSE(e.cat.Erreur().isEmpty());
}

TEST(QuentarCatalogue, MonoposteOnlyCatalogues) {
    struct Cas {
        QStringList sections;
        bool seul;
    };
    const Cas cas[] = {{{"[Monoposte]", "Composants=Prog"}, true},
                       {{"[Monoposte]", "Composants=Prog", "[Client]", "Composants=Prog"}, false},
                       {{"[Serveur]", "Composants=Prog"}, false}};
    for (const Cas& c : cas) {
        Essai e;
        QStringList a = {"[Application]", "Nom=A", "[Composants]", "Nom: Prog ; Action: x"};
        a << c.sections;
        e.Fichier("a.inf", a);
        // This entry has a [Serveur] section in every row, yet the first row still expects true:
        // KLV_SVG does not count when deciding whether the catalogue is for Monoposte only.
        e.Fichier("svg.inf", {"[Application]", "Nom=KLV_SVG", "[Composants]", "Nom: P ; Action: x", "[Serveur]",
                              "Composants=P"});
        ASSERT_TRUE(e.Lire({"Nom: A ; Groupe: QOR ; Info: a.inf", "Nom: KLV_SVG ; Info: svg.inf"}));
        EXPECT_EQ(e.cat.MonoposteSeul(), c.seul) << c.sections.join(" ").toStdString();
    }
}

TEST(QuentarCatalogue, EstablishmentCodeOfTheRun) {
    Essai e;
    // A parameter file is put on C: and loaded from there, so that the code entered later has a
    // file to be written to.
    e.r.Ecrire(CheminParametres("C:"), "[General]\r\n");
    ASSERT_TRUE(e.param.LireDepuisUnite("C:"));
    QString choisi;
    bool oublie = false;
    e.cat.interactions.saisirCode = [] { return QString("1234567w"); };
    e.cat.interactions.etablissementChoisi = [&](const QString& c) { choisi = c; };
    e.cat.interactions.etablissementOublie = [&] { oublie = true; };
    // No code is known yet, so the entry callback is asked; its lower-case "w" comes back as "W",
    // in the result, in the notification and in the saved file.
    EXPECT_EQ(e.cat.CodeEtablissement(), "1234567W");
    EXPECT_EQ(choisi, "1234567W");
    EXPECT_TRUE(e.r.Lire(CheminParametres("C:")).contains("Code: 1234567W\r\n"));
    e.cat.OublierCode();
    EXPECT_TRUE(oublie);
    // Adding a second code makes the list a matter of choice, and the callback returns the last
    // one, which is the code just added.
    e.param.AjouterCode("7654321B");
    e.cat.interactions.choisirEtablissement = [](const QStringList& l) { return l.last(); };
    EXPECT_EQ(e.cat.CodeEtablissement(), "7654321B");
}

TEST(QuentarCatalogue, TheDemoCatalogueReads) {
    RacineEssai r;
    TParamInstall param(r.installation);
    TListAppliTarsk cat(r.installation, param);
    // Reads the catalogue of the source tree, so QOR_SOURCE_DIR must be set in the environment of
    // the test run.
    ASSERT_TRUE(cat.LireCatalogue(qEnvironmentVariable("QOR_SOURCE_DIR") + "/quentar/Catalogue/catalog.inf"))
        << cat.Erreur().toStdString();
    QStringList noms;
    for (const auto& e : cat.entrees) noms << e->nom;
    EXPECT_EQ(noms, QStringList({"LocalMy", "BaseAnnee", "Ledrin", "Pilvo", "Torvane", "Mirelo"}));
    EXPECT_FALSE(cat.MonoposteSeul());
    EXPECT_EQ(cat.ChercherEntree("BaseAnnee")->NomAffiche(), "Base de l'exercice 2018");
    EXPECT_EQ(cat.ChercherEntree("Ledrin")->NomAffiche(), "Comptabilité générale (Ledrin)");
    // Sizes and tools below are those of the Monoposte section; with the kind left at Aucun there
    // would be no current section to read.
    cat.type = TypeInstall::Monoposte;
    EXPECT_EQ(cat.ChercherEntree("Pilvo")->DetailCourant()->taille, qint64(28.5 * 1024 * 1024));
    EXPECT_EQ(cat.ChercherEntree("Ledrin")->DetailCourant()->outils.size(), 2u);
    // Each program installs its program and nothing else: the help documents and print models the
    // programs use are not files of their folders, so no empty folder is offered under their names.
    for (const char* nom : {"Ledrin", "Pilvo", "Torvane", "Mirelo"}) {
        QStringList composants;
        // Keeps the long name and the first three words of the action, so the arguments after them
        // may change freely. Comparing with a one-element list also proves that there is no second
        // component.
        for (const auto& c : cat.ChercherEntree(nom)->composants) composants << c->nomLong + " : " + c->action.section(' ', 0, 2);
        EXPECT_EQ(composants, QStringList{"Programme : installer programme " + QString(nom).toLower()})
            << nom << " " << composants.join(" | ").toStdString();
    }
}

// A component's actions: "{Unite}" and "{Code}", then the environment, then the registry, so that a
// variable naming a registry value gives that value.
TEST(QuentarCatalogue, ActionsExpandTheEnvironmentBeforeTheRegistry) {
    Essai e;
    // The steps run from "{Unite}\setup {%QUENTAR_ESSAI_CLE%}\x" to "C:\setup
    // {reg:HKLM\Software\Tarsk,Dossier}\x" and then to "C:\setup D:\Tarsk\x". With the registry
    // first, the "{reg:" text brought in by the variable would remain in the action.
    e.Fichier("a.inf", Appli("A", {"[Composants]", "Nom: Prog ; Action: {Unite}\\setup {%QUENTAR_ESSAI_CLE%}\\x",
                                   "[Serveur]", "Composants=Prog"}));
    ASSERT_TRUE(e.Lire({"Nom: A ; Groupe: QOR ; Info: a.inf"})) << e.cat.Erreur().toStdString();
    ASSERT_TRUE(e.r.installation.EcrireRegistre("HKLM", "Software\\Tarsk", "Dossier", "D:\\Tarsk"));
    qputenv("QUENTAR_ESSAI_CLE", "{reg:HKLM\\Software\\Tarsk,Dossier}");
    const TComposant* c = e.cat.ChercherEntree("A")->composants.front().get();
    EXPECT_EQ(c->ActionDeveloppee(), "C:\\setup D:\\Tarsk\\x");
    // The variable belongs to the whole process, so it is removed for the tests that run after
    // this one.
    qunsetenv("QUENTAR_ESSAI_CLE");
}
