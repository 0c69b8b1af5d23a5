// The carry-over set of the balance developments: the take-over rules as a table, the set sent from
// the previous exercise's base (read back with python3-dbfread and unzip), received in the new one
// (two accounts taken over onto one go under one development, numbers kept, 0 for none), sets that
// are not this establishment's, year's or kind's refused with nothing stored, a target gone at
// insertion listed for manual entry, and two workstations receiving at once.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <map>
#include <set>
#include <thread>

#include "framework/main_data_module.h"
#include "framework/transfers.h"
#include "ledrin/closing/developments/carry_over.h"
#include "ledrin/closing/developments/tests/support_developments.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_table.h"
#include "platform/report/report.h"

using namespace developments_test;
using namespace qor::ledrin::developments;
using qor::Currency;

namespace {

// Standard error is appended so that a script's failure shows up in the text a test prints. The
// exit code is not returned, so callers judge by the output or by the files produced.
QString Sortie(const QString& programme, const QStringList& arguments) {
    QProcess p;
    p.start(programme, arguments);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}
QString Python() {
    // Falls back on a search through PATH when the usual location is empty.
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

// Checks the decision alone, without a database: the two lambdas answer for the receiving accounts
// and for the reference plan.
TEST(RegleReprise, ThirteenCases) {
    // The receiving establishment's accounts and their SUBDIVISION; reference-plan numbers that exist.
    const std::map<QString, QString> comptes{{"4110", "N"}, {"4111", "O"}, {"41101", "O"}, {"4200", "N"},
                                             {"4201", "X"}, {"4300", "N"}, {"4500", "X"}, {"4600", "N"}};
    const std::set<QString> plan{"4110", "4200", "4300", "4500", "4600", "4700", "4800"};
    // An unknown account gives an empty string, which the rules must tell apart from "N" (plain),
    // "O" (subdivision) and "X" (neither).
    const auto sub = [&](const QString& n) {
        const auto it = comptes.find(n);
        return it == comptes.end() ? QString() : it->second;
    };
    const auto disparu = [&](const QString& n) { return !plan.count(n); };
    // `ant` is the number the account moves to, empty when it is not renumbered, and `pere` is the
    // number of its reference account. In the refused rows `cible` is the account's own number.
    // Example: 41101 under 4110 moves to 4700; 4700 is not an account here, and neither is 47001,
    // made of the new parent and the suffix 1, so the line stays on 41101 and is not recovered.
    struct Cas {
        const char *ncmpte, *ant, *pere, *subdiv;
        bool recuperer;
        const char* cible;
    } cas[] = {
        {"4011", "9999", "4011", "N", false, "4011"},   // renumbered to a number gone
        {"4011", "4110", "4011", "N", true, "4110"},    // renumbered, the new account a plain one
        {"4011", "4500", "4011", "N", false, "4011"},   // renumbered, the new account not plain
        {"40111", "4110", "4011", "O", true, "4110"},   // a subdivision renumbered onto a plain account
        {"40111", "4800", "4011", "O", false, "40111"}, // ... whose parent+suffix does not exist
        {"40111", "4110", "4011", "O", true, "4110"},   // (as above: the plain account wins)
        {"41101", "4700", "4110", "O", false, "41101"}, // renumbered parent, no account parent+suffix
        {"4200", "", "4900", "N", false, "4200"},       // reference parent gone
        {"4200", "", "4200", "N", true, "4200"},        // plain account still plain
        {"4201", "", "4200", "N", false, "4201"},       // plain then, not plain now
        {"4300", "", "4300", "O", true, "4300"},        // subdivision, the account now plain: on the parent
        {"4111", "", "4110", "O", true, "4111"},        // subdivision still a subdivision
        {"4501", "", "4600", "O", true, "4600"},        // subdivision unknown, the parent plain
        {"4502", "", "4500", "O", false, "4502"},       // subdivision unknown, the parent not plain
    };
    for (const Cas& c : cas) {
        const RepriseDev r = DeciderReprise(QString::fromLatin1(c.ncmpte), QString::fromLatin1(c.ant),
                                            QString::fromLatin1(c.pere), QString::fromLatin1(c.subdiv), sub, disparu);
        EXPECT_EQ(r.recuperer, c.recuperer) << c.ncmpte << " " << c.ant << " " << c.pere << " " << c.subdiv;
        EXPECT_EQ(r.cible, QString::fromLatin1(c.cible)) << c.ncmpte << " " << c.ant;
    }
    // A subdivision renumbered with its parent: the new parent's number and the old suffix.
    const std::map<QString, QString> apres{{"5110", "X"}, {"511012", "O"}};
    const auto sub2 = [&](const QString& n) {
        const auto it = apres.find(n);
        return it == apres.end() ? QString() : it->second;
    };
    // 401012 without its parent 4010 leaves the suffix 12, and 5110 followed by 12 is 511012,
    // known here as a subdivision. 5110 itself is "X": were it plain, the line would go there
    // instead, as in the table's 40111 row.
    const RepriseDev r = DeciderReprise("401012", "5110", "4010", "O", sub2, [](const QString&) { return false; });
    EXPECT_TRUE(r.recuperer);
    EXPECT_EQ(r.cible, "511012");
}

// Sender and receiver share one database and differ only by their session: `anterieur` sends the
// 2018 set and `courant` receives it in 2019. Envoyer must run first in each test, as it produces
// the zip and then clears the developments.
class Reprise : public BaseDev {
  protected:
    void SetUp() override {
        BaseDev::SetUp();
        // 99687 and 99688 (ZJUST, numbered as their reference accounts); 99688 renumbered to 99687.
        Sql("INSERT INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO, LIBELLE) VALUES (990063, '99687', 'Divers'), "
            "(990064, '99688', 'Ancien divers')");
        // 990064 is the reference of 99688, so lines developed on 99688 are to land on 99687 in
        // the new exercise.
        Sql("UPDATE COMPTES_REFERENCES_PLAN SET COMPTE_EX_ANT = 990063 WHERE COMPTE_REFERENCE_ID = 990064");
        Sql("INSERT INTO AUTORISE_COMPTE (COMPTE_REFERENCE_ID, AUTORISATION_ID) VALUES (990063, 'ZJUST'), (990064, 'ZJUST')");
        Sql("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE, CLASSE) VALUES "
            "(990263, '0750002B', 990063, '99687', 'Divers', '4'), (990264, '0750002B', 990064, '99688', 'Ancien', '4')");
        // The same establishment and year as the other tests, only no longer the current exercise.
        anterieur = College();
        anterieur.exerciceCourant = false;
        courant = College();
        courant.anneeExercice = 2019;
        courant.dateTravail = QDate(2019, 2, 1);
    }
    static TOperationDev Ligne(int annee, const char* texte, const char* debit, const char* credit, int numero = -1) {
        TOperationDev o;
        o.AnneeExercice = annee;
        // Read as UTF-8, because these labels have accents that must survive the trip through the
        // DBF file.
        o.Libelle = QString::fromUtf8(texte);
        o.Debit = C(debit);
        o.Credit = C(credit);
        o.Numero = numero;
        return o;
    }
    // The previous exercise's developments, sent into `envoi`.
    void Envoyer() {
        // Each entry equals the total of the lines developed below, 60 + 40, 30 and 12.5;
        // otherwise the save would be refused.
        Ecriture(kCollege, 63, 2, "100");
        Ecriture(kCollege, 64, 2, "30");
        Ecriture(kCollege, 5, 2, "12.5");
        TdmEtatDevSoldeCompte dm(*poste.dm, anterieur);
        // Takes the lines by value because the save modifies its vector. CompteCourant has to be
        // set before the stored lines are read, as it decides which account is read and saved.
        const auto developper = [&](long long compte, std::vector<TOperationDev> l) {
            dm.CompteCourant = compte;
            ASSERT_TRUE(dm.EnregistrerOperations(l, dm.ChargerOperations()).enregistre);
        };
        developper(990263, {Ligne(2017, "Facture 17", "60", "0", 17), Ligne(2018, "Reste à recouvrer", "40", "0")});
        developper(990264, {Ligne(2016, "Ancienne", "30", "0", 3)});
        developper(Compte(kCollege, 5), {Ligne(2018, "Créancier", "12.5", "0")});
        TdmDevSoldeReport r(*poste.dm, anterieur, dm);
        ASSERT_TRUE(r.Envoyer(travail.path(), envoi.path()));
        // The name is made of the establishment's code and the last two digits of the exercise
        // sent, 18 for 2018.
        zip = QDir(envoi.path()).filePath(QStringLiteral("DVPSOLDE_0750002B_18.zip"));
        ASSERT_TRUE(QFile::exists(zip));
        // The new exercise starts without developments.
        Sql("DELETE FROM LIGNES_DEVELOPPEMENTS");
        // The lines go first because they refer to the developments. Reception is refused as long
        // as the establishment has a development, so this clearing is what makes it possible.
        Sql("DELETE FROM DEVELOPPEMENTS");
    }
    std::string Developpements() {
        // CONCAT_WS skips NULL, so a 0 in the expected text is a number really stored as zero. The
        // inner joins leave out developments without lines; tests that care about those count the
        // table directly.
        return Texte("SELECT GROUP_CONCAT(CONCAT_WS(',', C.NUMERO, L.ANNEE_EXERCICE, L.NUMERO, L.LIBELLE, L.DEBIT) ORDER BY "
                     "C.NUMERO, L.LIGNE_DEVELOPPEMENT_ID SEPARATOR '|') FROM DEVELOPPEMENTS D JOIN COMPTES_CG C ON "
                     "C.COMPTE_CG_ID = D.COMPTE_CG_ID JOIN LIGNES_DEVELOPPEMENTS L ON L.DEVELOPPEMENT_ID = D.DEVELOPPEMENT_ID")
            .toStdString();
    }
    // A zip of the given entries (name in the zip = file on the disk), written by Python's zipfile.
    QString Zipper(const QString& nom, const std::vector<std::pair<QString, QString>>& entrees) {
        // The zip's name is fixed, so each case needs its own folder.
        QDir().mkpath(autre.filePath(nom));
        const QString chemin = QDir(autre.filePath(nom)).filePath(QStringLiteral("DVPSOLDE_0750002B_18.zip"));
        // Passing a ZipInfo to writestr keeps names such as "../x" or "/tmp/ETABLIS.DBF" as given,
        // where ZipFile.write would strip a leading slash. After the zip's path the arguments go
        // in pairs, name then file, hence the step of 2.
        QStringList args{QStringLiteral("-c"),
                         QStringLiteral("import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\n"
                                        "for i in range(2, len(sys.argv), 2): z.writestr(zipfile.ZipInfo(sys.argv[i]), open(sys.argv[i + 1], 'rb').read())\n"
                                        "z.close()\n"),
                         chemin};
        for (const auto& [dans, fichier] : entrees) args << dans << fichier;
        Sortie(Python(), args);
        // Returns the folder, not the zip: ControlerReception looks for the file by its name.
        return QFileInfo(chemin).absolutePath();
    }
    qor::SessionContext anterieur, courant;
    QTemporaryDir travail, envoi, recu, autre;
    QString zip;
};

TEST_F(Reprise, TheSetAsSent) {
    Envoyer();
    // -Z1 lists one bare name per line. The names are sorted below because their order in the
    // archive does not matter.
    const QString liste = Sortie(QStringLiteral("unzip"), {QStringLiteral("-Z1"), zip});
    QStringList noms = liste.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    noms.sort();
    EXPECT_EQ(noms, (QStringList{"DVPSOLDE.DBF", "ETABLIS.DBF"}));
    QTemporaryDir lu;
    Sortie(QStringLiteral("unzip"), {QStringLiteral("-q"), zip, QStringLiteral("-d"), lu.path()});
    // Prints one line per version, field and record, with a letter in front, so that the layout
    // and the values can be checked by simple searches. Reading as cp1252 also checks how the
    // accents were encoded.
    const QString script = QStringLiteral(
        "import dbfread, sys\n"
        "for n in sys.argv[1:]:\n"
        "  t = dbfread.DBF(n, load=True, encoding='cp1252')\n"
        "  print('V', t.dbversion)\n"
        "  for f in t.fields: print('F', f.name, f.type, f.length, f.decimal_count)\n"
        "  for r in t.records: print('R', '|'.join(str(v) for v in r.values()))\n");
    const QString dbf = Sortie(Python(), {QStringLiteral("-c"), script, QDir(lu.path()).filePath(QStringLiteral("DVPSOLDE.DBF")),
                                          QDir(lu.path()).filePath(QStringLiteral("ETABLIS.DBF"))});
    // Name, type, length and decimals of each field. They are searched one by one, so this list
    // does not check their order.
    for (const char* champ : {"F NCMPTE C 10 0", "F LIBCPTE C 30 0", "F EXERCICE N 4 0", "F NUMERO N 4 0", "F LIBELLE C 80 0",
                              "F DEBIT N 20 4", "F CREDIT N 20 4", "F NCMPTEPERE C 10 0", "F NCMPTEANT C 10 0",
                              "F SUBDIV C 1 0", "F IDLIGNEDEV N 20 4", "F CODETABLIS C 8 0", "F DATE D 8 0"})
        EXPECT_TRUE(dbf.contains(QString::fromLatin1(champ))) << champ << "\n" << dbf.toStdString();
    // The last values are the reference account's number, the number moved to (empty here), the
    // subdivision mark and the line's key. The search stops before the key, which depends on the
    // database.
    EXPECT_TRUE(dbf.contains(QStringLiteral("R 99687|Divers|2017|17|Facture 17|60.0|0.0|99687||N|"))) << dbf.toStdString();
    // This line was saved without a number and is sent with 0.
    EXPECT_TRUE(dbf.contains(QStringLiteral("R 99687|Divers|2018|0|Reste à recouvrer|40.0|0.0|99687||N|")));
    // 99688 carries 99687 as the number it moves to, which the reception relies on to place the
    // line.
    EXPECT_TRUE(dbf.contains(QStringLiteral("R 99688|Ancien|2016|3|Ancienne|30.0|0.0|99688|99687|N|")));
    EXPECT_TRUE(dbf.contains(QStringLiteral("R 4671|Compte 4671|2018|0|Créancier|12.5|0.0|994671||N|")));
    EXPECT_TRUE(dbf.contains(QStringLiteral("R 0750002B|2018|2018-06-15")));
}

TEST_F(Reprise, ReceivedOntoTheAccountsThatCarryThemNow) {
    Envoyer();
    TdmEtatDevSoldeCompte dm(*poste.dm, courant);
    TdmDevSoldeReport r(*poste.dm, courant, dm);
    EXPECT_TRUE(dm.AucunDeveloppement());
    // Reads and decides only: each line comes back with its target and whether it can be
    // recovered. Recuperer does the writing, so the user can still give up in between.
    const auto lignes = r.ControlerReception(envoi.path(), recu.path());
    ASSERT_EQ(lignes.size(), 4u);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM DEVELOPPEMENTS"), 0);  // nothing stored before "Terminer"
    // 4671's parent reference is numbered 994671 and its account 4671: taken over as it is.
    QString message;
    // With every line recoverable there is nothing to list, so the call returns false with a
    // message instead of printing an empty document.
    EXPECT_FALSE(r.EditerNonRecuperes(lignes, entete, Apercu(true), &message));
    EXPECT_EQ(message, "Tous les états de développements peuvent être récupérés, rien à imprimer");
    const auto res = r.Recuperer(lignes);
    // Three accounts were sent but only two developments are created: the two lines of 99687 and
    // the one of 99688 share the first, and 4671 has the second.
    EXPECT_EQ(res.developpements, 2);
    EXPECT_EQ(res.lignes, 4);
    EXPECT_TRUE(res.nonRecuperees.empty());
    // 99688's line went onto 99687 with 99687's own, under one development.
    EXPECT_EQ(Developpements(), "4671,2018,0,Créancier,12.5000|99687,2017,17,Facture 17,60.0000|99687,2018,0,Reste à "
                                "recouvrer,40.0000|99687,2016,3,Ancienne,30.0000");
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM DEVELOPPEMENTS WHERE EDITE = 'N' AND ETABLISSEMENT_ID = '0750002B'"), 2);
    EXPECT_FALSE(dm.AucunDeveloppement());
    // Received once: a second reception is refused.
    EXPECT_THROW(r.Recuperer(lignes), EReceptionDev);
}

TEST_F(Reprise, LinesThatCannotBePlacedArePrinted) {
    Envoyer();
    // 99687 is a subdivision in the new base: neither its lines nor those renumbered onto it go there.
    Sql("UPDATE COMPTES_CG SET SUBDIVISION = 'O' WHERE COMPTE_CG_ID = 990263");
    TdmEtatDevSoldeCompte dm(*poste.dm, courant);
    TdmDevSoldeReport r(*poste.dm, courant, dm);
    const auto lignes = r.ControlerReception(envoi.path(), recu.path());
    int non = 0;
    // The two lines of 99687 and the one from 99688 are refused; only 4671's remains recoverable,
    // and so its label must not appear in the print below.
    for (const auto& l : lignes) non += l.recuperer ? 0 : 1;
    EXPECT_EQ(non, 3);
    ASSERT_TRUE(r.EditerNonRecuperes(lignes, entete, Apercu(true)));
    const QString t = TextePdf(pdf).simplified();
    EXPECT_TRUE(t.contains(QStringLiteral("(non récupéré dans l'exercice en cours)")));
    EXPECT_TRUE(t.contains(QStringLiteral("Facture 17")));
    EXPECT_TRUE(t.contains(QStringLiteral("SOLDE NUL")));
    EXPECT_FALSE(t.contains(QStringLiteral("Créancier")));
    EXPECT_FALSE(t.contains(QStringLiteral("Page n°")));
}

TEST_F(Reprise, ATargetGoneAtInsertionIsListedNotWritten) {
    Envoyer();
    TdmEtatDevSoldeCompte dm(*poste.dm, courant);
    TdmDevSoldeReport r(*poste.dm, courant, dm);
    const auto lignes = r.ControlerReception(envoi.path(), recu.path());
    // The check has already accepted 99687 as target. Changing its number now leaves Recuperer
    // without that account, so it has to look the targets up again when it inserts.
    Sql("UPDATE COMPTES_CG SET NUMERO = '99689' WHERE COMPTE_CG_ID = 990263");  // renumbered meanwhile
    const auto res = r.Recuperer(lignes);
    // A missing target does not cancel the rest: 4671 is written, and the three lines meant for
    // 99687 are returned so that they can be entered by hand.
    EXPECT_EQ(res.developpements, 1);
    ASSERT_EQ(res.nonRecuperees.size(), 3u);
    EXPECT_EQ(res.nonRecuperees[0].numero, "99687");
    EXPECT_EQ(Developpements(), "4671,2018,0,Créancier,12.5000");
}

TEST_F(Reprise, SetsThatAreNotThisOnesAreRefusedWhole) {
    Envoyer();
    QTemporaryDir lu;
    Sortie(QStringLiteral("unzip"), {QStringLiteral("-q"), zip, QStringLiteral("-d"), lu.path()});
    const QString dvp = QDir(lu.path()).filePath(QStringLiteral("DVPSOLDE.DBF"));
    const QString etablis = QDir(lu.path()).filePath(QStringLiteral("ETABLIS.DBF"));
    // Builds an ETABLIS.DBF with the layout of a real one, so that only the code or the exercise
    // can cause the refusal.
    const auto etablisDe = [&](const char* nom, const char* code, int exercice) {
        qor::dbf::DbfTable t({{QStringLiteral("CODETABLIS"), 'C', 8, 0}, {QStringLiteral("EXERCICE"), 'N', 4, 0},
                              {QStringLiteral("DATE"), 'D', 8, 0}});
        const int r = t.AppendRecord();
        t.SetString(r, 0, QString::fromLatin1(code));
        t.SetInteger(r, 1, exercice);
        t.SetDate(r, 2, QDate(2018, 6, 15));
        const QString chemin = QDir(lu.path()).filePath(QString::fromLatin1(nom));
        t.Save(chemin);
        return chemin;
    };
    // Changes the first record of the set really sent and saves it under another name, leaving the
    // original for the other cases. A null `debit` keeps the amount.
    const auto dvpAvec = [&](const char* nom, const QString& libelle, const char* debit) {
        auto t = qor::dbf::DbfTable::Open(dvp);
        t->SetString(0, t->FieldIndex(QStringLiteral("LIBELLE")), libelle);
        if (debit) t->SetCurrency(0, t->FieldIndex(QStringLiteral("DEBIT")), C(debit));
        const QString chemin = QDir(lu.path()).filePath(QString::fromLatin1(nom));
        t->Save(chemin);
        return chemin;
    };
    // `entrees` pairs the name inside the zip with the file on disk. `message` is only a fragment,
    // since the full texts also contain paths that vary from run to run.
    struct Cas {
        const char* nom;
        std::vector<std::pair<QString, QString>> entrees;
        const char* message;
    } cas[] = {
        {"autre_etab", {{"DVPSOLDE.DBF", dvp}, {"ETABLIS.DBF", etablisDe("e1.dbf", "0750001A", 2018)}},
         "Le transfert ne concerne pas cet établissement."},
        {"autre_annee", {{"DVPSOLDE.DBF", dvp}, {"ETABLIS.DBF", etablisDe("e2.dbf", "0750002B", 2017)}},
         "Le transfert ne concerne pas l'exercice en cours."},
        {"manquant", {{"DVPSOLDE.DBF", dvp}}, "Les fichiers à réceptionner sont introuvables en "},
        {"remonte", {{"DVPSOLDE.DBF", dvp}, {"ETABLIS.DBF", etablis}, {"../x", etablis}}, "contient « ../x », qui n'est pas un fichier du transfert."},
        {"absolu", {{"DVPSOLDE.DBF", dvp}, {"/tmp/ETABLIS.DBF", etablis}}, "contient « /tmp/ETABLIS.DBF », qui n'est pas"},
        {"troisieme", {{"DVPSOLDE.DBF", dvp}, {"ETABLIS.DBF", etablis}, {"AUTRE.DBF", etablis}}, "contient « AUTRE.DBF », qui n'est pas"},
        {"controle", {{"DVPSOLDE.DBF", dvpAvec("d1.dbf", QStringLiteral("Facture\x01"), nullptr)}, {"ETABLIS.DBF", etablis}},
         "champ LIBELLE : « Facture"},
        {"decimales", {{"DVPSOLDE.DBF", dvpAvec("d2.dbf", QStringLiteral("Facture 17"), "60.125")}, {"ETABLIS.DBF", etablis}},
         "champ DEBIT : « 60.1250 » a plus de décimales"},
    };
    TdmEtatDevSoldeCompte dm(*poste.dm, courant);
    TdmDevSoldeReport r(*poste.dm, courant, dm);
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const QString dossierZip = Zipper(QString::fromLatin1(c.nom), c.entrees);
        // Stays empty if nothing is thrown, so a set accepted by mistake fails the message check.
        QString message;
        try {
            r.ControlerReception(dossierZip, recu.path());
        } catch (const qor::EQorError& e) {
            message = e.Message();
        }
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.message))) << message.toStdString();
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM DEVELOPPEMENTS"), 0);
        // Only a file changed within the last minute counts, so an older one of the same name in
        // /tmp does not fail the test.
        EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/ETABLIS.DBF")) &&
                     QFileInfo(QStringLiteral("/tmp/ETABLIS.DBF")).lastModified().secsTo(QDateTime::currentDateTime()) < 60);
        // An entry named "../x" would land beside the reception folder if its name were followed.
        EXPECT_FALSE(QFile::exists(QDir(recu.path()).filePath(QStringLiteral("../x"))));
    }
    // No zip at all.
    QString message;
    try {
        // Until now `recu` has served only as destination, so it holds no transfer zip.
        r.ControlerReception(recu.path(), travail.path());
    } catch (const qor::EQorError& e) {
        message = e.Message();
    }
    EXPECT_TRUE(message.startsWith(QStringLiteral("Le fichier de transfert est introuvable en "))) << message.toStdString();
}

TEST_F(Reprise, TwoWorkstationsReceiveOneIsTold) {
    // Both workstations receive the same zip, and both checks pass because neither has written
    // yet. The refusal can therefore only come from Recuperer.
    Envoyer();
    Poste autrePoste;
    TdmEtatDevSoldeCompte da(*poste.dm, courant), db(*autrePoste.dm, courant);
    TdmDevSoldeReport a(*poste.dm, courant, da), b(*autrePoste.dm, courant, db);
    // B extracts into its own folder, so that the two checks do not overwrite each other's files.
    QTemporaryDir recuB;
    const auto la = a.ControlerReception(envoi.path(), recu.path());
    const auto lb = b.ControlerReception(envoi.path(), recuB.path());
    // A holds the establishment's lock and has written its developments when B's reception starts.
    poste.dm->StartTrans(true);
    // The lock on the establishment's row is held until CommitTrans. The insert that follows
    // stands for A's reception, still invisible to B.
    qor::db::Run(poste.dm->MyConnection(),
                 QStringLiteral("SELECT 1 FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750002B' FOR UPDATE"));
    qor::db::Run(poste.dm->MyConnection(), QStringLiteral("INSERT INTO DEVELOPPEMENTS (DEVELOPPEMENT_ID, COMPTE_CG_ID, EDITE, "
                                                          "ETABLISSEMENT_ID) VALUES (990001, 990263, 'N', '0750002B')"));
    QString message;
    std::thread t([&] {
        // The exception must be caught inside the thread: one that escaped from it would end the
        // whole test program.
        try {
            b.Recuperer(lb);
        } catch (const EReceptionDev& e) {
            message = e.Message();
        }
    });
    // Leaves B time to reach the lock; if B is slower, it finds A's committed development and
    // refuses all the same.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    poste.dm->CommitTrans();
    // `message` is written by the thread, so it may only be read after this.
    t.join();
    EXPECT_TRUE(message.contains(QStringLiteral("la réception n'est plus possible"))) << message.toStdString();
    // The one development is A's, written without lines: B has left nothing behind, not even a
    // part of its set.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM DEVELOPPEMENTS"), 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIGNES_DEVELOPPEMENTS"), 0);
    Sql("DELETE FROM DEVELOPPEMENTS");
    (void)la;
}

}  // namespace
