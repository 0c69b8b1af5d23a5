// The reception of the public-procurement forecast and its view: a first version from a set written
// with our dBase writer (read back by another reader), a later version that drops a heading, the
// same version refused, a jump that asks, bad sets refused with nothing stored, two users at once;
// the view's negative "Disponible", a heading holding a quote and a backslash, and the prints.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include "framework/exceptions.h"
#include "framework/receptions.h"
#include "framework/report_heading.h"
#include "framework/transfers.h"
#include "ledrin/budget_exchange/procurement_forecast/epcp_reception.h"
#include "ledrin/budget_exchange/procurement_forecast/epcp_reception_report.h"
#include "ledrin/budget_exchange/procurement_forecast/procurement_view.h"
#include "platform/dbf/dbf_table.h"
#include "platform/zip/zip_archive.h"
#include "support_reception.h"

using namespace reception_test;
using qor::ledrin::budget_exchange::EnteteEPCP;
using qor::ledrin::budget_exchange::TdmAssistRecepEPCP;
using qor::ledrin::budget_exchange::TdmVisuCommandePublique;

namespace {

// The prints lay their texts out with the application's fonts.
void application() {
    // QGuiApplication keeps a reference to argc and uses argv for its whole life, so these must be
    // static and not locals of the call.
    static int argc = 1;
    static char nom[] = "test";
    static char* argv[] = {nom, nullptr};
    // Initialised on the first call only, so later calls do nothing. An application that already
    // exists is kept, because Qt allows one instance per process.
    static QGuiApplication* app = QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    (void)app;
}

// One row of PREVEPCP.DBF. The forecast stays decimal text, so a case can write "1200.50" without
// passing through a floating-point value.
struct Rubrique {
    const char* categorie;
    const char* rubrique;
    const char* libelle;
    const char* prevu;
};

// Runs a program to its end, for 60 seconds at most, and returns its standard output. A non-zero
// exit code is reported with the error output but does not stop the caller, which then compares
// whatever text came out.
QString executer(const QString& programme, const QStringList& arguments) {
    QProcess p;
    p.start(programme, arguments);
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Each test starts from an establishment that has received no forecast, with its own temporary
// folders. The usual path is deposer, which builds a zip, then controler or recevoir, which read
// it, then forecast and version, which read the database back.
class Epcp : public ::testing::Test {
  public:
    void SetUp() override {
        PreparerBase();
        Sql("DELETE FROM EPCP_CG");
        // This is the state that version() shows as "N 0 -"; version 1 is consecutive only because
        // the number restarts at 0.
        Sql("UPDATE ETABLISSEMENTS SET EPCP_CG = 'N', NUM_VERSION_EPCP_CG = 0, DATE_VERSION_EPCP_CG = NULL");
        // The transfer folder keeps its trailing slash because file names are appended to it
        // directly; the other two paths get their slash where they are used.
        transfert = dossiers.path() + "/transfert/";
        travail = dossiers.path() + "/travail";
        source = dossiers.path() + "/source";
        for (const QString& d : {transfert, travail, source}) QDir().mkpath(d);
    }

    // The set of the college's version, its zip alone in the transfer folder.
    void deposer(int version, const std::vector<Rubrique>& rubriques, const QString& etab = "0750002B",
                 int exercice = 2018) {
        qor::dbf::DbfTable entete({{"ETSNUM", 'C', 8, 0}, {"EXERCICE", 'N', 4, 0}, {"VERSION", 'N', 4, 0}, {"DATE", 'D', 8, 0}});
        const int r = entete.AppendRecord();
        // Columns are addressed by position, so these indexes must follow the order of the field
        // list above.
        entete.SetString(r, 0, etab);
        entete.SetInteger(r, 1, exercice);
        entete.SetInteger(r, 2, version);
        // The date follows the version: version 1 is dated 2018-01-11 and version 2 2018-01-12,
        // which the tests rely on to tell them apart.
        entete.SetDate(r, 3, QDate(2018, 1, 10 + version));
        entete.Save(source + "/EPCP.DBF");
        qor::dbf::DbfTable prev({{"CATEGORIE", 'C', 1, 0}, {"RUBRIQUE", 'C', 10, 0}, {"LIBELLE", 'C', 60, 0},
                                 {"PREVU", 'N', 15, 2}});
        for (const Rubrique& x : rubriques) {
            const int i = prev.AppendRecord();
            prev.SetString(i, 0, QString::fromLatin1(x.categorie));
            prev.SetString(i, 1, QString::fromUtf8(x.rubrique));
            prev.SetString(i, 2, QString::fromUtf8(x.libelle));
            prev.SetCurrency(i, 3, qor::Currency::parseDecimal(QString::fromLatin1(x.prevu)).value());
        }
        prev.Save(source + "/PREVEPCP.DBF");
        // Removes the previous zip, so a test can deposit version 3 then version 2 and have only
        // the last one read.
        for (const QString& f : QDir(transfert).entryList(QDir::Files)) QFile::remove(transfert + f);
        // The zip name keeps the college and 2018 whatever etab and exercice say. A set of another
        // establishment is therefore still found, and its refusal comes from the content of
        // EPCP.DBF.
        qor::zip::ZipFiles(transfert + qor::NomZipTransfert("EPCP", "0750002B", 2018, 0), source,
                           TdmAssistRecepEPCP::Fichiers());
    }

    // Replaces bytes of one file of the deposited set by as many others.
    void changerCellule(const char* fichier, const QByteArray& avant, const QByteArray& apres) {
        // dBase records have a fixed width: a replacement of another length would shift the fields
        // that follow and spoil more than the cell aimed at.
        ASSERT_EQ(avant.size(), apres.size());
        auto z = qor::zip::ZipArchive::Open(transfert + "EPCP_0750002B_18.zip", qor::zip::ZipArchive::Mode::Update);
        QByteArray table = z->Read(QString::fromLatin1(fichier));
        // Only the first match is changed, so the bytes given must be found first in the intended
        // cell.
        const qsizetype at = table.indexOf(avant);
        ASSERT_GE(at, 0) << avant.constData();
        table.replace(at, avant.size(), apres);
        z->AddData(QString::fromLatin1(fichier), table);
        z->Commit();
    }

    // Only checks, stores nothing: the caller decides what to do with the refusal, the header and
    // the forecast rows it returns.
    TdmAssistRecepEPCP::Controle controler(TdmAssistRecepEPCP& dm) {
        qor::TdmReceptions receptions(*poste.dm, College());
        return dm.Controler(receptions, transfert, travail);
    }

    // Checks and receives as "Terminer" does; the refusal, empty when received.
    QString recevoir(Poste& p, const QString& dossierTravail) {
        // The modules are built on the caller's own connection, and the work folder is a
        // parameter, so that two receptions can run side by side while reading the same transfer
        // folder.
        TdmAssistRecepEPCP dm(*p.dm, College());
        qor::TdmReceptions receptions(*p.dm, College());
        const auto c = dm.Controler(receptions, transfert, dossierTravail);
        // A refused set must not reach Executer. A jump of version is no refusal and is not looked
        // at here.
        if (!c.refus.isEmpty()) return c.refus;
        try {
            dm.Executer(c.entete, c.previsions);
        } catch (const qor::EQorError& e) {
            // Executer can refuse too, after a check that passed; both refusals come back in the
            // same form.
            return e.Message();
        }
        return QString();
    }
    QString recevoir() { return recevoir(poste, travail); }

    // Sorted by heading, so the text does not depend on the order of insertion. CONCAT gives NULL
    // as soon as one column is NULL and GROUP_CONCAT skips it, so such a row would be absent from
    // the result.
    QString forecast() {
        return Texte("SELECT GROUP_CONCAT(CONCAT(CATEGORIE, ' ', RUBRIQUE, ' ', LIBELLE, ' ', CAST(PREVU AS DECIMAL(15,2))) "
                     "ORDER BY RUBRIQUE SEPARATOR '|') FROM EPCP_CG WHERE ETABLISSEMENT_ID = '0750002B'");
    }
    // Without COALESCE, a missing date would make the whole CONCAT NULL and hide the flag and the
    // number.
    QString version() {
        return Texte("SELECT CONCAT(EPCP_CG, ' ', NUM_VERSION_EPCP_CG, ' ', COALESCE(DATE_VERSION_EPCP_CG, '-')) "
                     "FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750002B'");
    }

    // The headings are deliberately unsorted here: S02 is row 1, F01 row 2 and T01 row 3 of the
    // file, the row numbers that the refusal messages quote.
    const std::vector<Rubrique> v1_{{"S", "S02", "Nettoyage", "800"},
                                    {"F", "F01", "Papeterie", "1200.50"},
                                    {"T", "T01", "Toiture", "50000"}};
    QTemporaryDir dossiers;
    QString transfert, travail, source;
    Poste poste;
};

}  // namespace

// The set our writer makes reads back through another dBase reader as written; version 1 is received
// without question, then version 2 drops a heading (forecast 0, its category kept) and renames
// another; receiving version 2 again is refused.
TEST_F(Epcp, VersionsReceivedInOrder) {
    deposer(1, v1_);
    // Reads the files left in the source folder, not the zip. The padding is stripped, and the
    // numeric field comes back as a float, so 800 prints as 800.0.
    const QString lu = executer("/usr/bin/python3",
                                {"-c",
                                 "import sys, dbfread\n"
                                 "for f in ('EPCP.DBF', 'PREVEPCP.DBF'):\n"
                                 "    for r in dbfread.DBF(sys.argv[1] + '/' + f):\n"
                                 "        print('|'.join(str(v).strip() for v in r.values()))\n",
                                 source});
    EXPECT_EQ(lu.toStdString(), "0750002B|2018|1|2018-01-11\nS|S02|Nettoyage|800.0\nF|F01|Papeterie|1200.5\nT|T01|Toiture|50000.0\n");

    TdmAssistRecepEPCP dm(*poste.dm, College());
    const auto c = controler(dm);
    // Stops here on a refusal, so that Executer below is not run on a set that failed its check.
    ASSERT_EQ(c.refus, QString());
    EXPECT_EQ(c.actuelle.numero, 0);
    EXPECT_EQ(c.entete.version, 1);
    // The current number is 0 and the set brings 1, so the versions follow each other.
    EXPECT_FALSE(c.nonConsecutive());
    dm.Executer(c.entete, c.previsions);
    EXPECT_EQ(forecast().toStdString(), "F F01 Papeterie 1200.50|S S02 Nettoyage 800.00|T T01 Toiture 50000.00");
    EXPECT_EQ(version().toStdString(), "O 1 2018-01-11");

    // T01 is absent from this set. Its row must survive with its label and a forecast of 0.00,
    // while F01 takes both its new label and its new amount.
    deposer(2, {{"F", "F01", "Papeterie et fournitures", "1300"}, {"S", "S02", "Nettoyage", "900"}});
    ASSERT_EQ(recevoir(), QString());
    EXPECT_EQ(forecast().toStdString(),
              "F F01 Papeterie et fournitures 1300.00|S S02 Nettoyage 900.00|T T01 Toiture 0.00");
    EXPECT_EQ(version().toStdString(), "O 2 2018-01-12");

    // The transfer folder still holds version 2, so this is the same set received a second time.
    EXPECT_EQ(recevoir().toStdString(), std::string("Version déjà réceptionnée."));
    EXPECT_EQ(version().toStdString(), "O 2 2018-01-12");
}

// A version two above the current one asks before the reception.
TEST_F(Epcp, AJumpOfTwoAsks) {
    deposer(1, v1_);
    ASSERT_EQ(recevoir(), QString());
    deposer(3, v1_);
    TdmAssistRecepEPCP dm(*poste.dm, College());
    const auto c = controler(dm);
    ASSERT_EQ(c.refus, QString());
    // From 1 to 3, version 2 is missing: the set is accepted but flagged.
    EXPECT_TRUE(c.nonConsecutive());
    // Checking version 3 stored nothing, so the current version is still 1 and 2 follows it
    // directly.
    deposer(2, v1_);
    EXPECT_FALSE(controler(dm).nonConsecutive());
}

// Sets of another establishment or year, without headings, or with a hostile entry: a clear message
// and nothing stored.
TEST_F(Epcp, BadSetsAreRefusedAndStoreNothing) {
    struct Cas {
        const char* titre;
        // Receives the fixture itself, so each case can build its set and then damage it.
        std::function<void(Epcp&)> preparer;
        const char* message;
    };
    const std::vector<Cas> cas = {
        {"another establishment", [](Epcp& t) { t.deposer(1, t.v1_, "0750001A"); },
         "Le transfert ne concerne pas cet établissement."},
        {"another year", [](Epcp& t) { t.deposer(1, t.v1_, "0750002B", 2017); },
         "Le transfert ne concerne pas l'exercice en cours."},
        {"no heading", [](Epcp& t) { t.deposer(1, {}); }, "Le fichier de transfert est vide !."},
        {"no set", [](Epcp& t) { QFile::remove(t.transfert + "EPCP_0750002B_18.zip"); }, "introuvable"},
        {"an entry outside the work folder",
         [](Epcp& t) {
             t.deposer(1, t.v1_);
             auto z = qor::zip::ZipArchive::Open(t.transfert + "EPCP_0750002B_18.zip", qor::zip::ZipArchive::Mode::Update);
             // Resolved from the work folder, this name would land beside it, in the root of the
             // temporary folder, where the loop looks for "x".
             z->AddData("../x", "x");
             z->Commit();
         },
         "« ../x »"},
        {"a forecast that is no number",
         [](Epcp& t) {
             t.deposer(1, t.v1_);
             // The letter O replaces a zero, so the cell keeps its width and differs from a number
             // by that one character.
             t.changerCellule("PREVEPCP.DBF", "  800.00", "  8O0.00");
         },
         "Le fichier PREVEPCP.DBF du transfert, ligne 1, champ PREVU : « 8O0.00 » n'est pas un nombre."},
        {"a forecast with more decimals than its field",
         [](Epcp& t) {
             t.deposer(1, t.v1_);
             // One leading space is given up for the third decimal, which keeps both texts at nine
             // bytes.
             t.changerCellule("PREVEPCP.DBF", "  1200.50", " 1200.505");
         },
         "Le fichier PREVEPCP.DBF du transfert, ligne 2, champ PREVU : « 1200.505 » a plus de décimales que le champ "
         "n'en admet (2)."},
        {"a control character in a heading",
         [](Epcp& t) {
             t.deposer(1, t.v1_);
             // The byte 7F (DEL) takes the place of the "t"; the escape ends there because "u" is
             // no hexadecimal digit. The message shows it as "?".
             t.changerCellule("PREVEPCP.DBF", "Toiture", "Toi\x7fure");
         },
         "Le fichier PREVEPCP.DBF du transfert, ligne 3, champ LIBELLE : « Toi?ure » contient un caractère de "
         "contrôle."},
    };
    // The base is not reset between cases: each one counts on the previous ones having stored
    // nothing.
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.titre);
        c.preparer(*this);
        const QString refus = recevoir();
        // Some expected messages are only fragments, hence the search. A set received by mistake
        // returns an empty text, which contains none of them.
        EXPECT_TRUE(refus.contains(QString::fromUtf8(c.message))) << refus.toStdString();
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM EPCP_CG"), 0);
        EXPECT_EQ(version().toStdString(), "N 0 -");
        // Shows that the entry "../x" was not extracted outside the work folder.
        EXPECT_FALSE(QFile::exists(dossiers.filePath("x")));
    }
}

// Two users receive the same version at once: the second waits for the first's commit and is told
// the version was received; the forecast is written once.
TEST_F(Epcp, TwoReceptionsAtOnce) {
    deposer(1, v1_);
    TdmAssistRecepEPCP premier(*poste.dm, College());
    const auto c = controler(premier);
    ASSERT_EQ(c.refus, QString());
    // Opens the transaction by hand and calls RecevoirPrevisions instead of Executer, so that the
    // first reception stays uncommitted while the second starts.
    poste.dm->StartTrans();
    premier.RecevoirPrevisions(c.entete, c.previsions);

    // A second station with its own work folder, so the two receptions meet only in the transfer
    // folder and the database.
    Poste autre;
    QTemporaryDir travailAutre;
    QString second;
    std::thread t([&] { second = recevoir(autre, travailAutre.path()); });
    // Leaves the second reception time to reach the point where it waits. If it started later, it
    // would find the version committed and give the same message, so the delay affects what is
    // exercised and not the expected result.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    poste.dm->CommitTrans();
    // The thread writes into second, which may be read only once it has ended.
    t.join();
    EXPECT_EQ(second.toStdString(), std::string("Version déjà réceptionnée."));
    // Three rows for the three headings of the set; a double write would show more.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM EPCP_CG"), 3);
}

// The view: a heading mandated beyond its forecast shows a negative "Disponible"; the headings by
// category or alone, one of them holding a quote and a backslash; the print carries the version.
TEST_F(Epcp, ViewSelectsAndPrints) {
    // In C++ the doubled backslash is a single character: the code stored is S'\2, which has to
    // pass unharmed through the SQL of the selection.
    deposer(1, {{"F", "F01", "Papeterie", "1000"}, {"S", "S'\\2", "Entretien d'été", "300"}, {"T", "T01", "Toiture", "50"}});
    ASSERT_EQ(recevoir(), QString());
    // 1000 forecast less 1250.25 mandated gives the -250.25 expected below.
    Sql("UPDATE EPCP_CG SET MANDATE = 1250.25 WHERE RUBRIQUE = 'F01'");
    TdmVisuCommandePublique dm(*poste.dm, College());
    // Everything is selected, so there is no chosen value and the index is -1.
    dm.ExecReqGrilleVisu(TdmVisuCommandePublique::Tout, -1, TdmVisuCommandePublique::ParCategorie);
    ASSERT_EQ(dm.Grille().size(), 3u);
    EXPECT_EQ(dm.Grille()[0].rubriqueLibelle, QStringLiteral("F01  -  Papeterie"));
    EXPECT_EQ(dm.Grille()[0].disponible, qor::Currency::parseDecimal("-250.25").value());

    EXPECT_EQ(dm.RemplirValeursSelection(TdmVisuCommandePublique::UneCategorie),
              (QStringList{"Fournitures", "Services", "Travaux"}));
    // The index is a position in the list just filled: 2 is "Travaux", whose only heading is T01.
    dm.ExecReqGrilleVisu(TdmVisuCommandePublique::UneCategorie, 2, TdmVisuCommandePublique::ParRubrique);
    ASSERT_EQ(dm.Grille().size(), 1u);
    EXPECT_EQ(dm.Grille()[0].rubrique, QStringLiteral("T01"));

    const QStringList rubriques = dm.RemplirValeursSelection(TdmVisuCommandePublique::UneRubrique);
    ASSERT_EQ(rubriques, (QStringList{"F01 - Papeterie", "S'\\2 - Entretien d'été", "T01 - Toiture"}));
    // Position 1 in the list is the heading with the quote and the backslash.
    dm.ExecReqGrilleVisu(TdmVisuCommandePublique::UneRubrique, 1, TdmVisuCommandePublique::ParRubrique);
    ASSERT_EQ(dm.Grille().size(), 1u);
    EXPECT_EQ(dm.Grille()[0].rubrique, QStringLiteral("S'\\2"));
    // The rows to print follow the current selection, as the grid does.
    EXPECT_EQ(dm.Impression().size(), 1u);

    EXPECT_EQ(dm.GetVersionTxt(), QStringLiteral("(version n°1 votée par le CA le 11/01/2018)"));
    // Goes back to the full selection, otherwise the print below would hold only the one heading.
    dm.ExecReqGrilleVisu(TdmVisuCommandePublique::Tout, -1, TdmVisuCommandePublique::ParRubrique);
    // Must come before the first report is laid out, as fonts need a QGuiApplication.
    application();
    const auto entete = qor::TEntetePage::Lire(poste.dm->MyConnection(), "0750002B");
    // Both prints use the same file name, so the text is extracted before the next one replaces
    // it. The "-" sends the text to standard output.
    const auto pdf = [&](qor::report::Report& etat) {
        const QString chemin = dossiers.filePath("etat.pdf");
        etat.printToPdf(chemin);
        return executer("pdftotext", {"-layout", chemin, "-"});
    };
    auto vue = qor::ledrin::budget_exchange::CreerEtatCommandePublique(dm.Impression(), dm.GetVersionTxt(), entete);
    const QString texte = pdf(*vue);
    for (const char* attendu : {"ETAT PREVISIONNEL DE LA COMMANDE PUBLIQUE", "(version n°1 votée par le CA le 11/01/2018)",
                                "Fournitures", "Services", "F01 - Papeterie", "S'\\2 - Entretien d'été", "Disponible"})
        EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << attendu << "\n" << texte.toStdString();

    // The check print of a set before its reception names the version it brings.
    deposer(2, v1_);
    TdmAssistRecepEPCP recep(*poste.dm, College());
    const auto c = controler(recep);
    ASSERT_EQ(c.refus, QString());
    // Built from the checked set and not from the base, which still holds version 1: the print
    // therefore shows version 2 and its date.
    auto aReceptionner = qor::ledrin::budget_exchange::CreerEtatEPCPAReceptionner(c.entete, c.previsions, entete);
    const QString avant = pdf(*aReceptionner);
    for (const char* attendu : {"Etat Prévisionnel de la Commande Publique à réceptionner",
                                "(version n°2 votée par le CA le 12/01/2018)", "Travaux", "T01 - Toiture"})
        EXPECT_TRUE(avant.contains(QString::fromUtf8(attendu))) << attendu << "\n" << avant.toStdString();
}
