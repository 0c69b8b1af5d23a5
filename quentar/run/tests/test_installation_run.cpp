/*
 * Runs whole installations inside a temporary root and checks what they leave there: copied files,
 * registry values, logs, the zip of uninstall files and the uninstall entry. A test typically
 * builds an Essai, writes a small catalogue with Catalogue(), opens a Session() on it and calls
 * Installer(), then reads the results back through Essai's helpers and TConteneurZip. The
 * catalogue's commands run a shell script that notes its calls in the root, which shows what ran
 * and in which order. The last tests take the InterBase actions through a small gsec script and
 * through Firebird's own tools.
 */
#include "quentar/run/installation_run.h"
#include "quentar/run/package_actions.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <sys/stat.h>

#include "platform/config/ini_file.h"
#include "platform/text/codepage.h"
#include "quentar/base/testing/racine_essai.h"

using namespace qor::quentar;
using namespace qor::quentar::catalogue;
using namespace qor::quentar::run;
using qor::quentar::testing::RacineEssai;

namespace {

// The package program of these tests: it copies its component (the signature file), writes its log
// beside itself and leaves an uninstall file in the run's temporary folder; "fail" ends with 3,
// "nosig" does nothing. It also records the temporary registry values it was given.
const char kProgramme[] =
    "#!/bin/sh\n"
    "mode=\"$1\"; cible=\"$QUENTAR_RACINE/$2\"\n"
    "echo \"copie de $2\" > \"$(dirname \"$0\")/inst.KLV\"\n"
    "echo \"\" >> \"$(dirname \"$0\")/inst.KLV\"\n"
    "echo \"arguments $*\" >> \"$(dirname \"$0\")/inst.KLV\"\n"
    "echo \"$2\" >> \"$QUENTAR_RACINE/lances\"\n"
    "cp \"$QUENTAR_RACINE/etc/qor/registry.ini\" \"$QUENTAR_RACINE/registre-pendant\" 2>/dev/null\n"
    "case \"$mode\" in\n"
    "  ok) mkdir -p \"$(dirname \"$cible\")\" && echo 1 > \"$cible\" && echo u > \"$KLV_INST_TEMP/unst-$(basename \"$cible\").dat\" ;;\n"
    "  fail) exit 3 ;;\n"
    "esac\n"
    "exit 0\n";

// One installation's surroundings. The order of the members matters, since later ones are
// initialised from earlier ones: param and cat from r, installateur from construction. It must
// outlive the sessions it hands out, which refer to its catalogue and write to its `suivi`.
struct Essai {
    RacineEssai r;
    TParamInstall param{r.installation};
    TListAppliTarsk cat{r.installation, param};
    QStringList suivi;
    QString catalogue = r.dir.path() + "/Catalogue";
    // The installer as it was started: from a build folder outside the root.
    QTemporaryDir construction;
    QString installateur = construction.path() + "/quentar/quentar";

    Essai() {
        // The same folder, below the root, is where the test program looks for registry.ini when
        // it copies the registry during a run. The variable belongs to the process and stays set
        // for the following tests.
        qputenv("QOR_SYSTEM_CONFIG_DIR", "/etc/qor");
        QDir().mkpath(QFileInfo(installateur).path());
        // The content serves as a mark: the test of the uninstall entry compares it with the
        // installed copy.
        qor::file::WriteWholeFile(installateur, {"#!/bin/sh\necho quentar\n"});
        ::chmod(QFile::encodeName(installateur).constData(), 0755);
        Programme("inst.sh", kProgramme);
        param.chemin = "C:\\RevOzara\\KLV_Inst\\Param\\Klv_Inst.ini";
        // EXPECT and not ASSERT, because ASSERT returns from the function and a constructor does
        // not allow that.
        EXPECT_TRUE(r.installation.EcrireRegistre("HKLM", kCleInstallation, "Local", "C:"));
    }
    // The rights are set by chmod, which the process's umask does not reduce: a mode such as 0775
    // really gives a file that the group may write.
    void Programme(const QString& nom, const QByteArray& texte, mode_t mode = 0755) {
        const QString chemin = catalogue + "/" + nom;
        QDir().mkpath(QFileInfo(chemin).path());
        qor::file::WriteWholeFile(chemin, {texte});
        ::chmod(QFile::encodeName(chemin).constData(), mode);
    }
    // One application "A" of group QOR on C:, with these components' actions (a component per
    // action, named C1, C2...), all selected, for a client installation.
    void Catalogue(const QStringList& actions, const QStringList& extra = {}) {
        QStringList a = {"[Variables]", "Nom: Dossier ; Valeur: {Unite}\\RevOzara\\A ; Register: O",
                         "[Application]", "Nom=A", "NomLong=Application A", "[Composants]"};
        QStringList noms;
        for (int i = 0; i < actions.size(); ++i) {
            const QString n = QStringLiteral("C%1").arg(i + 1);
            noms << n;
            // The signature is the component's name in lower case, so component C1 counts as
            // installed when "C:\RevOzara\A\c1" exists. An action therefore has to create
            // RevOzara/A/c1 for its component to succeed.
            a << "Nom: " + n + " ; NomLong: Composant " + n + " ; Action: " + actions[i] +
                     " ; Signature: {Unite}\\RevOzara\\A\\" + n.toLower();
        }
        a << "[Client]" << "Composants=" + noms.join(' ') << extra;
        Ecrire("a.inf", a);
        Ecrire("catalog.inf", {"[Groupes]", "Nom: QOR ; NomLong: Applications QOR ; Ordre: 1", "[Applications]",
                               "Nom: A ; Groupe: QOR ; Info: a.inf"});
        // A failed ASSERT here leaves this method, not the test that called it. The entry "A"
        // looked up without a null check below comes from the files just written.
        ASSERT_TRUE(cat.LireCatalogue(catalogue + "/catalog.inf")) << cat.Erreur().toStdString();
        param.ChoisirUniteGroupe(*param.ChercherGroupe("QOR"), "C:");
        cat.type = TypeInstall::Client;
        for (auto& c : cat.ChercherEntree("A")->composants) c->selectionne = true;
    }
    void Ecrire(const QString& nom, const QStringList& lignes) {
        // The catalogue files are written as Windows text, in code page 1252 with CRLF line ends.
        qor::file::WriteWholeFile(catalogue + "/" + nom, {qor::encodeCodePage(lignes.join("\r\n") + "\r\n", "CP1252")});
    }
    std::unique_ptr<TSessionInstallation> Session() {
        auto s = std::make_unique<TSessionInstallation>(cat, catalogue, installateur);
        s->suivi = [this](const QString& l) { suivi << l; };
        // The fixed day makes the names of the failure logs predictable: 5 March gives "0305",
        // followed by a number, as in "03050001.txt".
        s->aujourdhui = [] { return QDate(2018, 3, 5); };
        return s;
    }
    QString Local(const QString& cheminUnite) const { return r.installation.Resoudre(cheminUnite); }
    // Gives an empty string when there is no log.
    QString Journal() const {
        QFile f(Local("C:\\RevOzara\\KLV_Inst\\Param\\LogFile.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QString Zip() const { return Local("C:\\ZuvErov\\KLV_Inst\\UnInstal\\Client\\A.zip"); }
    // The script appends its second argument to this file at each start, so the list holds the
    // calls in order; no file means that nothing ran.
    QStringList Lances() const {
        QFile f(r.dir.path() + "/lances");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts) : QStringList();
    }
    QString TemporaireSupprime() const {
        // 37 is the length of the prefix with its last space, counted in characters of the
        // QString, where "é" is one. What follows is the folder's path.
        for (const QString& l : suivi)
            if (l.startsWith("Suppression du répertoire temporaire ")) return l.mid(37);
        return {};
    }
};

}  // namespace

TEST(QuentarRun, AnApplicationIsInstalledComponentByComponentAndItsUninstallFilesKept) {
    Essai e;
    e.Catalogue({"inst.sh ok RevOzara/A/c1", "inst.sh ok RevOzara/A/c2"});
    auto s = e.Session();
    ASSERT_TRUE(s->Installer()) << e.suivi.join('\n').toStdString();
    EXPECT_TRUE(QFile::exists(e.Local("C:\\RevOzara\\A\\c1")));
    EXPECT_TRUE(QFile::exists(e.Local("C:\\RevOzara\\A\\c2")));
    // Compares the order as well as the content: components run in the order the catalogue gives
    // them.
    EXPECT_EQ(e.Lances(), (QStringList{"RevOzara/A/c1", "RevOzara/A/c2"}));

    const QString j = e.Journal();
    // The line ends are part of the expected text, so a line with something added at its end would
    // not match. The line starting with "inst> " comes from the log the script wrote, inst.KLV,
    // taken over into the session's own.
    for (const char* ligne : {"Début de la session d'installation\r\n", "Installation du programme KLV_Unst\r\n",
                              "Début de l'installation de \"Application A\"\r\n",
                              "Début de l'installation du composant \"Composant C1\"\r\n",
                              "Lancement de la commande : inst.sh ok RevOzara/A/c1\r\n", "inst> copie de RevOzara/A/c1\r\n",
                              "Stockage des fichiers de désinstallation\r\n",
                              "Mémorisation du chemin du fichier de paramètres\r\n",
                              "Stockage du fichier d'information de l'application\r\n"})
        EXPECT_TRUE(j.contains(QString::fromUtf8(ligne))) << ligne << "\n" << j.toStdString();
    EXPECT_FALSE(j.contains("inst> \r\n"));  // blank lines of a program's log are left out
    // The script wrote its log beside itself in the catalogue; after the run it must be gone from
    // there.
    EXPECT_FALSE(QFile::exists(e.catalogue + "/inst.KLV"));

    // The zip: the programs' files under the package's folder, the parameter file's path and the
    // description at the root.
    TConteneurZip zip(QDir::tempPath());
    ASSERT_TRUE(zip.Ouvrir(e.Zip()));
    // Two components of one package share the folder "A/"; the list is compared in order.
    EXPECT_EQ(zip.Noms(), (QStringList{"A/unst-c1.dat", "A/unst-c2.dat", "Param.txt", "A.inf"}));
    EXPECT_EQ(QFile(zip.Extraire("Param.txt")).exists(), true);

    // The temporary values were there for the programs, and are gone; the folder too.
    QFile pendant(e.r.dir.path() + "/registre-pendant");
    ASSERT_TRUE(pendant.open(QIODevice::ReadOnly));
    const QString reg = QString::fromUtf8(pendant.readAll());
    EXPECT_TRUE(reg.contains("[Software\\Kelvane\\KLV_Inst\\Temp]")) << reg.toStdString();
    EXPECT_TRUE(reg.contains("Unite=C:"));
    EXPECT_TRUE(reg.contains("Dossier=C:\\RevOzara\\A") || reg.contains("Dossier=")) << reg.toStdString();
    QString v;
    EXPECT_FALSE(e.r.installation.LireRegistre("HKLM", kCleTemporaire, "Unite", v));
    // Needed before the next check: without the line in the log the path would be empty, and an
    // empty path does not exist either.
    ASSERT_FALSE(e.TemporaireSupprime().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(e.TemporaireSupprime()));
    EXPECT_TRUE(s->DossierTemporaire().isEmpty());

    // The uninstall entry names the installer's copy below the root; the kind is recorded.
    ASSERT_TRUE(e.r.installation.LireRegistre("HKLM", kCleDesinstallation, "UninstallString", v));
    // The root is resolved too, since the system's temporary folder may itself be reached through
    // a link.
    EXPECT_EQ(v, QFileInfo(e.r.dir.path()).canonicalFilePath() + "/usr/bin/KLV_Unst");
    ASSERT_TRUE(e.r.installation.LireRegistre("HKLM", kCleInstallation, "Client", v));
    EXPECT_EQ(v, "O");
    EXPECT_FALSE(QFileInfo::exists(e.Local("C:\\RevOzara\\KLV_Inst\\Param\\Echecs")));

    // A second installation of the same package keeps the first one's uninstall files.
    e.Catalogue({"inst.sh ok RevOzara/A/c3"});
    ASSERT_TRUE(e.Session()->Installer());
    // Opened again because the second run has written the zip anew.
    ASSERT_TRUE(zip.Ouvrir(e.Zip()));
    EXPECT_TRUE(zip.Noms().contains("A/unst-c1.dat"));
    EXPECT_TRUE(zip.Noms().contains("A/unst-c3.dat"));
}

// The uninstall entry names the uninstaller as installed below the root, resolved through its links,
// never the build folder the installer was started from; a program folder or a copy that leads out
// of the root gets nothing written through it, and the entry stays as it was.
TEST(QuentarRun, TheUninstallEntryNamesTheUninstallerInstalledBelowTheRoot) {
    struct Cas {
        const char* nom;
        // Prepares the root; `dehors` is a folder outside it.
        std::function<void(const QString& racine, const QString& dehors)> preparer;
        bool entree;
    };
    // QFile::link does not create missing folders, so the parent of the link is made first.
    auto lien = [](const QString& cible, const QString& nom) {
        QDir().mkpath(QFileInfo(nom).path());
        ASSERT_TRUE(QFile::link(cible, nom));
    };
    // The first three cases expect an entry, the last two, whose links lead outside, expect none.
    // "usr/bin" is the folder the installer's copy goes to.
    const Cas cas[] = {
        {"a fresh root", [](const QString&, const QString&) {}, true},
        {"a program folder linked inside the root",
         [&](const QString& r, const QString&) { QDir().mkpath(r + "/opt/bin"); lien(r + "/opt/bin", r + "/usr/bin"); }, true},
        {"an older copy is replaced",
         [](const QString& r, const QString&) {
             // This copy has no ".version" file beside it and is replaced; the end of the test
             // covers one that has.
             QDir().mkpath(r + "/usr/bin");
             qor::file::WriteWholeFile(r + "/usr/bin/KLV_Unst", {"ancien"});
         },
         true},
        {"a program folder linked out of the root",
         [&](const QString& r, const QString& d) { lien(d, r + "/usr/bin"); }, false},
        {"a copy linked out of the root",
         [&](const QString& r, const QString& d) {
             // The word "dehors" marks the outside file, so that a write through the link would
             // show in its content.
             qor::file::WriteWholeFile(d + "/KLV_Unst", {"dehors"});
             lien(d + "/KLV_Unst", r + "/usr/bin/KLV_Unst");
         },
         false},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.nom);
        Essai e;
        QTemporaryDir dehors;
        // The links have to be there before the run, when the installer comes to copy itself.
        k.preparer(e.r.dir.path(), dehors.path());
        e.Catalogue({"inst.sh ok RevOzara/A/c1"});
        ASSERT_TRUE(e.Session()->Installer());  // the entry never stops an installation
        QString v;
        const bool ecrite = e.r.installation.LireRegistre("HKLM", kCleDesinstallation, "UninstallString", v);
        ASSERT_EQ(ecrite, k.entree) << v.toStdString();
        // Nothing written outside the root, whatever the links: what was there stays as it was.
        const QStringList dehorsApres = QDir(dehors.path()).entryList(QDir::Files);
        // Either list is accepted because one case puts KLV_Unst outside itself. Had the installer
        // written a file of that name through a linked folder, its content would not be "dehors"
        // and the next check would fail.
        EXPECT_TRUE(dehorsApres.isEmpty() || dehorsApres == QStringList{"KLV_Unst"}) << dehorsApres.join(' ').toStdString();
        QFile reste(dehors.path() + "/KLV_Unst");
        if (reste.open(QIODevice::ReadOnly)) {
            EXPECT_EQ(reste.readAll(), QByteArray("dehors"));
        }
        if (ecrite) {
            // A path equal to its own resolved form has no link left in it. In the case linked
            // inside the root, usr/bin leads to opt/bin, so the entry must name the copy under
            // opt/bin.
            EXPECT_EQ(QFileInfo(v).canonicalFilePath(), v);  // already resolved
            EXPECT_TRUE(v.startsWith(QFileInfo(e.r.dir.path()).canonicalFilePath() + "/")) << v.toStdString();
            EXPECT_FALSE(v.startsWith(e.construction.path())) << v.toStdString();
            QFile copie(v), source(e.installateur);
            ASSERT_TRUE(copie.open(QIODevice::ReadOnly) && source.open(QIODevice::ReadOnly));
            // Byte for byte the script that Essai wrote as the installer.
            EXPECT_EQ(copie.readAll(), source.readAll());
            EXPECT_TRUE(QFileInfo(v).isExecutable());
        }
    }

    // A copy of the same version or a newer one stays as it is.
    Essai e;
    qor::file::WriteWholeFile(e.installateur + ".version", {"1.2.0.1\n"});
    QDir().mkpath(e.r.dir.path() + "/usr/bin");
    qor::file::WriteWholeFile(e.r.dir.path() + "/usr/bin/KLV_Unst", {"plus récent"});
    qor::file::WriteWholeFile(e.r.dir.path() + "/usr/bin/KLV_Unst.version", {"1.10.0.1\n"});
    e.Catalogue({"inst.sh ok RevOzara/A/c1"});
    ASSERT_TRUE(e.Session()->Installer());
    QFile copie(e.r.dir.path() + "/usr/bin/KLV_Unst");
    ASSERT_TRUE(copie.open(QIODevice::ReadOnly));
    EXPECT_EQ(copie.readAll(), QByteArray("plus récent"));
}

// An entry succeeds or fails as a whole: the first component did its work, yet the second one's
// exit code 3 takes away its signature, so the catalogue will not show it as installed.
TEST(QuentarRun, ASecondComponentFailingUndoesTheFirstsSignatureAndLogsTheFailureAside) {
    Essai e;
    e.Catalogue({"inst.sh ok RevOzara/A/c1", "inst.sh fail RevOzara/A/c2"});
    EXPECT_FALSE(e.Session()->Installer());
    EXPECT_FALSE(QFile::exists(e.Local("C:\\RevOzara\\A\\c1")));  // counted as not installed
    EXPECT_FALSE(QFile::exists(e.Zip()));                          // the zip is not written
    const QString j = e.Journal();
    // The failure is logged at three levels: the command with its exit code, the application, then
    // the session.
    for (const char* ligne : {"Code erreur 3 lors de l'éxecution de : inst.sh fail RevOzara/A/c2",
                              "Echec : (CmdLine=inst.sh fail RevOzara/A/c2) Echec lancement de la commande inst.sh fail RevOzara/A/c2",
                              "Echec : L'installation de l'application Application A n'a pas abouti",
                              "La session d'installation n'a pas abouti"})
        EXPECT_TRUE(j.contains(QString::fromUtf8(ligne))) << ligne << "\n" << j.toStdString();
    const QString echecs = e.Local("C:\\RevOzara\\KLV_Inst\\Param\\Echecs");
    // Month, day and a four-digit counter: the first failure of 5 March is "03050001.txt".
    EXPECT_EQ(QDir(echecs).entryList(QDir::Files), QStringList{"03050001.txt"});
    // The same catalogue fails again on the same day; the counter moves to 0002 and the first file
    // is kept.
    EXPECT_FALSE(e.Session()->Installer());
    EXPECT_EQ(QDir(echecs).entryList(QDir::Files, QDir::Name), (QStringList{"03050001.txt", "03050002.txt"}));
    QString v;
    EXPECT_FALSE(e.r.installation.LireRegistre("HKLM", kCleTemporaire, "Unite", v));  // gone on failure too
}

TEST(QuentarRun, CommandsThatMayNotRunAreRefusedAndRunNothing) {
    // Leaves a line in "lances" if it ever starts, which is how the test sees that a refused
    // command did not run.
    const QByteArray mechant = "#!/bin/sh\necho x >> \"$QUENTAR_RACINE/lances\"\n";
    struct Cas {
        const char* action;
        const char* message;
    };
    // The ways a command can fall outside the rules: a relative path that climbs out, an absolute
    // path elsewhere, a path that enters the catalogue and climbs out again, a link in the
    // catalogue to an outside file, a program its group may write, and a missing file. The last
    // case does run and ends with 0, but leaves no signature.
    const Cas cas[] = {
        {"../dehors.sh", "n'est pas dans le catalogue d'installation"},
        {"C:\\dehors.sh", "n'est pas dans le catalogue d'installation"},
        {"C:\\Catalogue\\..\\dehors.sh", "n'est pas dans le catalogue d'installation"},
        {"lien.sh", "n'est pas dans le catalogue d'installation"},
        {"partage.sh", "peut être modifié par d'autres utilisateurs"},
        {"absent.sh", "n'est pas dans le catalogue d'installation"},
        {"inst.sh nosig RevOzara/A/c1", "la commande n'a pas abouti : signature non trouvée (\"C:\\RevOzara\\A\\c1\")"},
    };
    for (const Cas& k : cas) {
        Essai e;
        // The outside program exists and is executable, so its refusal is due to where it lies and
        // not to its absence.
        qor::file::WriteWholeFile(e.r.dir.path() + "/dehors.sh", {mechant});
        ::chmod(QFile::encodeName(e.r.dir.path() + "/dehors.sh").constData(), 0755);
        QFile::link(e.r.dir.path() + "/dehors.sh", e.catalogue + "/lien.sh");
        e.Programme("partage.sh", mechant, 0775);
        e.Catalogue({k.action});
        EXPECT_FALSE(e.Session()->Installer()) << k.action;
        EXPECT_TRUE(e.Journal().contains(QString::fromUtf8(k.message))) << k.action << "\n" << e.Journal().toStdString();
        const QStringList lances = e.Lances();
        // Only the "inst.sh" case may leave a trace, since that command is allowed to start.
        EXPECT_TRUE(lances.isEmpty() || QString(k.action).startsWith("inst.sh")) << k.action;
    }
}

// A stop asked during a component does not cut it short: the component finishes, its uninstall
// files are stored, and the next one is not started. Installer() still returns false.
TEST(QuentarRun, AStopEndsTheEntryNormallyThenTheRun) {
    Essai e;
    e.Catalogue({"inst.sh ok RevOzara/A/c1", "inst.sh ok RevOzara/A/c2"});
    auto s = e.Session();
    // Replaces the follower set by Session(), so it has to fill e.suivi itself. The stop comes
    // when the first command is announced, before the script has run.
    s->suivi = [&](const QString& l) {
        e.suivi << l;
        if (l.startsWith("Lancement de la commande")) s->Arreter();
    };
    EXPECT_FALSE(s->Installer());
    EXPECT_EQ(e.Lances(), QStringList{"RevOzara/A/c1"});
    EXPECT_TRUE(e.Journal().contains("Installation stoppée par l'utilisateur"));
    TConteneurZip zip(QDir::tempPath());
    ASSERT_TRUE(zip.Ouvrir(e.Zip()));  // the entry's uninstall files are kept all the same
    EXPECT_TRUE(zip.Noms().contains("A/unst-c1.dat"));
}

TEST(QuentarRun, BuiltInActionsRunInTheirOrderAndFailWithTheirMessage) {
    Essai e;
    // A single action may hold several commands separated by commas. No handler is given for
    // "SauvegardeDB x", and the run is still expected to succeed.
    e.Catalogue({"RESTAUREDB A.GBK B.GDB, SauvegardeDB x, inst.sh ok RevOzara/A/c1"});
    QStringList ordre;
    {
        auto s = e.Session();
        s->interbase.restaurerBase = [&](const QString& commande, TComposant&) {
            ordre << commande;
            // Proves the order: when the restoration is called, the script that follows it in the
            // action has not started yet.
            EXPECT_TRUE(e.Lances().isEmpty());
        };
        ASSERT_TRUE(s->Installer()) << e.Journal().toStdString();
    }
    // The handler gets its command whole, name included, cut at the comma.
    EXPECT_EQ(ordre, QStringList{"RESTAUREDB A.GBK B.GDB"});
    EXPECT_EQ(e.Lances(), QStringList{"RevOzara/A/c1"});

    // With no handler set for CREERUTIL, the action fails and says that the tools are missing. The
    // third word, "p", is masked even in this failure line.
    Essai sans;
    sans.Catalogue({"CREERUTIL u p /UNST"});
    EXPECT_FALSE(sans.Session()->Installer());
    EXPECT_TRUE(sans.Journal().contains("Echec de la création d'un utilisateur Interbase : Les outils InterBase ne sont pas installés sur ce poste"));
    EXPECT_TRUE(sans.Journal().contains("Echec : (CmdLine=CREERUTIL u ******** /UNST) Echec création de l'utilisateur"));
}

// The passwords a catalogue's commands carry ("-pw", "-PA", CREERUTIL's third word) never reach the
// progress page nor any log file, whether the run succeeds or a component fails; the files are the
// owner's only.
TEST(QuentarRun, NoPasswordReachesThePageOrAnyLogFile) {
    struct Cas {
        QStringList actions;
        bool reussi;
        const char* ligneMasquee;  // a line of the log, the password masked
    };
    // Varies what the masking has to recognise: options in either case, a quoted password holding
    // a space, the command name in lower case, and options placed after the file names.
    const Cas cas[] = {
        {{"inst.sh ok RevOzara/A/c1 -pw secret-outil", "inst.sh ok RevOzara/A/c2 -PW \"secret outil\""}, true,
         "Lancement de la commande : inst.sh ok RevOzara/A/c1 -pw ********"},
        {{"inst.sh ok RevOzara/A/c1 -pw secret-outil", "inst.sh fail RevOzara/A/c2 -pa secret-outil"}, false,
         "Echec : (CmdLine=inst.sh fail RevOzara/A/c2 -pa ********"},
        {{"CREERUTIL LEDRIN secret-util /UNST"}, false, "Echec : (CmdLine=CREERUTIL LEDRIN ******** /UNST)"},
        {{"creerutil LEDRIN secret-util"}, false, "Echec : (CmdLine=creerutil LEDRIN ********"},
        {{"RESTAUREDB C:\\A.GBK C:\\B.GDB -U LEDRIN -PA secret-base -R"}, false,
         "Restauration d'une base de donnée (RESTAUREDB C:\\A.GBK C:\\B.GDB -U LEDRIN -PA ******** -R)"},
    };
    for (const Cas& k : cas) {
        const std::string nom = k.actions.join(", ").toStdString();
        Essai e;
        e.Catalogue(k.actions);
        auto s = e.Session();
        s->interbase = ActionsPaquets(*s, HooksInterBase{});  // the real actions: they fail without a server
        EXPECT_EQ(s->Installer(), k.reussi) << nom << "\n" << e.Journal().toStdString();

        const QString dossier = e.Local("C:\\RevOzara\\KLV_Inst\\Param");
        // The log files a run should leave: the main log, plus one file in "Echecs" when it fails,
        // hence the count of 1 or 2 below. FichiersJournal() must name the same files in the same
        // order.
        QStringList fichiers = {dossier + "/LogFile.txt"};
        for (const QString& f : QDir(dossier + "/Echecs").entryList(QDir::Files)) fichiers << dossier + "/Echecs/" + f;
        EXPECT_EQ(fichiers.size(), k.reussi ? 1 : 2) << nom;
        EXPECT_EQ(s->FichiersJournal(), fichiers) << nom;
        // Entry 0 is what the progress page received, the others are the files, so one loop checks
        // them all.
        QStringList textes = {e.suivi.join("\n")};
        for (const QString& f : fichiers) {
            QFile fichier(f);
            ASSERT_TRUE(fichier.open(QIODevice::ReadOnly)) << f.toStdString();
            textes << QString::fromUtf8(fichier.readAll());
            // Qt also reports the rights of the current user beside those of the owner; they are
            // taken out so that what remains is compared with the owner's read and write alone.
            EXPECT_EQ(QFileInfo(f).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                << f.toStdString();
        }
        EXPECT_TRUE(textes[0].contains(QString::fromUtf8(k.ligneMasquee))) << nom << "\n" << textes[0].toStdString();
        for (const QString& t : textes) {
            // The passwords of the table all contain "secret", so one search finds a leak, even of
            // the first half of the quoted one.
            EXPECT_FALSE(t.contains("secret")) << nom << "\n" << t.toStdString();
            EXPECT_TRUE(t.contains(QString::fromUtf8(k.ligneMasquee))) << nom;
        }
    }
}

TEST(QuentarRun, TheDemoCataloguesProgramInstallsAProgramWithItsShortcutAndUninstallList) {
    const QString source = qEnvironmentVariable("QOR_SOURCE_DIR") + "/quentar/Catalogue";
    if (!QFileInfo::exists(source + "/installer")) GTEST_SKIP() << "QOR_SOURCE_DIR not set";
    Essai e;
    for (const QString& f : QDir(source).entryList(QDir::Files)) {
        // QFile::copy does not overwrite, so a file of the same name written by Essai has to go
        // first.
        QFile::remove(e.catalogue + "/" + f);
        ASSERT_TRUE(QFile::copy(source + "/" + f, e.catalogue + "/" + f)) << f.toStdString();
    }
    ::chmod(QFile::encodeName(e.catalogue + "/installer").constData(), 0755);
    // The built programs the demo points at.
    const QString programmes = e.r.dir.path() + "/build";
    QDir().mkpath(programmes);
    qor::file::WriteWholeFile(programmes + "/ledrin", {"#!/bin/sh\n"});
    ::chmod(QFile::encodeName(programmes + "/ledrin").constData(), 0755);
    // Passed on through the environment to the program the session starts. It would last for the
    // whole process, so the test clears it at the end.
    qputenv("QOR_PROGRAMMES", programmes.toUtf8());
    // Reads the demo's own catalogue, so the unit, the type and the selection that Catalogue()
    // sets in the other tests are set by hand here.
    ASSERT_TRUE(e.cat.LireCatalogue(e.catalogue + "/catalog.inf")) << e.cat.Erreur().toStdString();
    e.param.ChoisirUniteGroupe(*e.param.ChercherGroupe("QOR"), "C:");
    e.cat.type = TypeInstall::Client;
    for (auto& c : e.cat.ChercherEntree("Ledrin")->composants) c->selectionne = true;
    ASSERT_TRUE(e.Session()->Installer()) << e.Journal().toStdString();
    EXPECT_TRUE(QFileInfo(e.Local("C:\\RevOzara\\Ledrin\\ledrin")).isExecutable());
    EXPECT_TRUE(e.cat.ChercherEntree("Ledrin")->Installe());  // signature and version found
    EXPECT_TRUE(e.Journal().contains("installer> ledrin copié dans C:\\RevOzara\\Ledrin"));
    EXPECT_TRUE(QFileInfo::exists(e.r.dir.path() + "/usr/share/applications/qor-ledrin.desktop"));
    TConteneurZip zip(QDir::tempPath());
    ASSERT_TRUE(zip.Ouvrir(e.Local("C:\\ZuvErov\\KLV_Inst\\UnInstal\\Client\\Ledrin.zip")));
    // The list of installed files that the demo program leaves comes under the package's folder,
    // as in the first test, with the two root files after it.
    EXPECT_EQ(zip.Noms(), (QStringList{"Ledrin/ledrin.lst", "Param.txt", "Ledrin.inf"}));
    qunsetenv("QOR_PROGRAMMES");
}

// A client workstation whose InterBase server is another machine: gsec is told that server's security
// base, as the server's platform places it, for the user the installation makes and for the one the
// removal deletes; it never works on this workstation's own server.
TEST(QuentarRun, AUserOfARemoteServerIsMadeAndDeletedInThatServersSecurityBase) {
    const struct {
        const char* plateforme;
        const char* dossierIB;
        const char* base;
    } cas[] = {
        {"LINUX", "", "srv-ib:/usr/interbase/isc4.gdb"},
        {"WINDOWS", "C:\\Interbase\\BIN", "srv-ib:C:\\Interbase\\isc4.gdb"},
        {"NOVELL", "", "srv-ib:SYS:\\Interbas\\isc4.gdb"},
    };
    // The expected base is the server's name followed by a path in the style of its platform. With
    // "C:\Interbase\BIN" as the folder of the tools, the base is sought one level up:
    // "srv-ib:C:\Interbase\isc4.gdb".
    for (const auto& k : cas) {
        SCOPED_TRACE(k.plateforme);
        Essai e;
        // The tools of this workstation: a gsec that notes its arguments and answers as a server would.
        const QString outils = e.r.dir.path() + "/ib/bin", arguments = e.r.dir.path() + "/gsec-arguments";
        QDir().mkpath(outils);
        // Writes one argument per line and a blank line after each run, which the split below
        // relies on. It then reads its input to the end, so that whoever writes commands to it
        // does not meet a closed pipe.
        qor::file::WriteWholeFile(outils + "/gsec", {("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" +
                                                      arguments.toUtf8() + "'\necho >> '" + arguments.toUtf8() + "'\ncat > /dev/null\n")});
        ::chmod(QFile::encodeName(outils + "/gsec").constData(), 0755);
        // Leads the manager to the tools folder made above, whose "bin" holds this gsec.
        ASSERT_TRUE(e.r.installation.EcrireRegistre("HKLM", "Software\\InterBase Corp\\InterBase\\CurrentVersion", "RootDirectory",
                                                    e.r.dir.path() + "/ib"));
        e.param.serveur = "srv-ib";
        e.param.plateforme = k.plateforme;
        e.param.dossierIB = k.dossierIB;
        QDir().mkpath(e.Local("C:\\RevOzara\\KLV_Inst\\Param"));
        // The password of the server's administrator account, which ManagerInterBase needs to work
        // with gsec.
        qor::config::IniFile::OpenSecret(e.Local("C:\\RevOzara\\KLV_Inst\\Param\\sysdba.secret"))
            .WriteString("INTERBASE", "MOT_DE_PASSE", "sysdba-distant");
        e.Catalogue({"CREERUTIL LEDRIN mot-de-passe-9 /UNST"});
        auto s = e.Session();
        s->interbase = ActionsPaquets(*s, HooksInterBase{});
        ASSERT_TRUE(s->Installer()) << e.Journal().toStdString();
        // The removal's deletion of the package's users prepares its runner the same way.
        ASSERT_TRUE(ManagerInterBase(e.r.installation, e.param, TypeInstall::Client)->SupprimerUtilisateur("LEDRIN"));
        QFile f(arguments);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QStringList runs;
        // A blank line parts two runs; the arguments of one run are joined by spaces to make a
        // single text to compare.
        for (const QString& run : QString::fromUtf8(f.readAll()).split("\n\n", Qt::SkipEmptyParts))
            runs << run.split('\n', Qt::SkipEmptyParts).join(' ');
        const QString base = QStringLiteral("-database ") + QString::fromUtf8(k.base);
        // The first run, which makes the user, shows the base alone: neither the user's name nor a
        // password is among its arguments. The second names the user to delete. Both must carry
        // the remote base.
        EXPECT_EQ(runs, (QStringList{base, base + " -delete LEDRIN"}));
    }
}

TEST(QuentarRun, ABaseIsRestoredAndAUserMadeByTheInterBaseToolsAndBothListedForTheRemoval) {
    if (!QFileInfo("/usr/bin/gbak").isExecutable() || !QFileInfo("/usr/bin/isql-fb").isExecutable())
        GTEST_SKIP() << "Firebird's tools are not installed";
    Essai e;
    QDir().mkpath(e.r.dir.path() + "/Pack");
    // Feeds a script to isql on its standard input; closing the channel is what tells the tool
    // that the script is over.
    auto isql = [&](const QString& script) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ISC_USER", "SYSDBA");
        p.setProcessEnvironment(env);
        p.start("/usr/bin/isql-fb", {"-q"});
        p.write(script.toUtf8());
        p.closeWriteChannel();
        p.waitForFinished(30000);
    };
    // The first base is the one to back up and restore. The second is an empty one that stands as
    // the security base, so the new user goes there and not into the machine's own.
    isql("create database '" + e.r.dir.path() + "/Pack/source.fdb';\ncreate table t(a int);\ncommit;\n");
    isql("create database '" + e.r.dir.path() + "/Pack/securite.fdb';\ncommit;\n");
    QProcess b;
    b.start("/usr/bin/gbak", {"-b", "-user", "SYSDBA", e.r.dir.path() + "/Pack/source.fdb", e.r.dir.path() + "/Pack/base.gbk"});
    ASSERT_TRUE(b.waitForFinished(30000));
    // Read by the manager as the place of the security base.
    ASSERT_TRUE(e.r.installation.EcrireRegistre("HKLM", "Software\\InterBase Corp\\InterBase\\CurrentVersion",
                                                "SecurityDatabase", e.r.dir.path() + "/Pack/securite.fdb"));
    e.Catalogue({"RESTAUREDB C:\\Pack\\base.gbk C:\\QOR\\BDD\\QOR.GDB /UNST, CREERUTIL LEDRIN mot-de-passe-9 /UNST"});
    // Catalogue() prepares a client installation and its a.inf has no section for a standalone
    // one, so the client's details are copied to that type. The zip is then found under
    // "Monopost".
    e.cat.type = TypeInstall::Monoposte;
    auto* a = e.cat.ChercherEntree("A");
    a->details[int(TypeInstall::Monoposte)] = a->details[int(TypeInstall::Client)];
    QStringList enregistrees, avertissements;
    auto s = e.Session();
    // Given to ActionsPaquets by value, so the same hooks serve the second session below.
    HooksInterBase hooks;
    hooks.enregistrerBase = [&](const TParamInstall&, TAppliTarsk& appli, const QString&, bool, const QString&,
                                const QString& utilisateur, const QString& chemin) {
        enregistrees << appli.nom + " " + chemin + " [" + utilisateur + "]";
    };
    hooks.avertissement = [&](const QString& m) { avertissements << m; };
    s->interbase = ActionsPaquets(*s, hooks);
    ASSERT_TRUE(s->Installer()) << e.Journal().toStdString();
    EXPECT_TRUE(QFileInfo::exists(e.Local("C:\\QOR\\BDD\\QOR.GDB")));
    // No working file of the restoration may stay beside the finished base.
    EXPECT_TRUE(QDir(e.Local("C:\\QOR\\BDD")).entryList({"GDB*.TMP"}, QDir::Files).isEmpty());
    EXPECT_EQ(enregistrees, QStringList{"A C:\\QOR\\BDD\\QOR.GDB []"});  // SYSDBA's base: no account recorded
    EXPECT_TRUE(avertissements.isEmpty());
    EXPECT_FALSE(e.Journal().contains("mot-de-passe-9"));
    TConteneurZip zip(QDir::tempPath());
    ASSERT_TRUE(zip.Ouvrir(e.Local("C:\\ZuvErov\\KLV_Inst\\UnInstal\\Monopost\\A.zip")));
    QFile gdb(zip.Extraire("A/ListGDB.dat")), util(zip.Extraire("A/ListUtil.dat"));
    ASSERT_TRUE(gdb.open(QIODevice::ReadOnly));
    ASSERT_TRUE(util.open(QIODevice::ReadOnly));
    // One value per line, each ended by CRLF; "/UNST" on both commands is what put them in these
    // lists.
    EXPECT_EQ(gdb.readAll(), "C:\\QOR\\BDD\\QOR.GDB\r\n");
    EXPECT_EQ(util.readAll(), "LEDRIN\r\n");

    // Without -R an existing base is left as it is, and still registered.
    e.Catalogue({"RESTAUREDB C:\\Pack\\base.gbk C:\\QOR\\BDD\\QOR.GDB"});
    // Catalogue() has set the type back to client and read the entries again, so the type, the
    // pointer and the copied details have to be set once more.
    e.cat.type = TypeInstall::Monoposte;
    a = e.cat.ChercherEntree("A");
    a->details[int(TypeInstall::Monoposte)] = a->details[int(TypeInstall::Client)];
    auto s2 = e.Session();
    s2->interbase = ActionsPaquets(*s2, hooks);
    ASSERT_TRUE(s2->Installer()) << e.Journal().toStdString();
    EXPECT_TRUE(e.Journal().contains("Base de données déjà existante"));
    // One registration from the first run and one from this run, although nothing was restored the
    // second time.
    EXPECT_EQ(enregistrees.size(), 2);
}
