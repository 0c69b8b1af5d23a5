// The received receivables as the list window shows them: the collected part spread over the due
// dates, what remains never below zero, the filters and sorts, one receivable and its first due
// date, the print (pdftotext), the XML file read by xmllint and the dBase file read by dbfread, a
// full disk; and the set Ledrin's own writer makes, received and shown with what remains to collect.
#include <QProcess>

#include "db/testing/books_balanced.h"
#include "ledrin/receipts/cash_office/receivables_transfer.h"
#include "platform/file/testing/full_disk.h"
#include "framework/tools.h"
#include "support_creances.h"
#include "support_gui.h"
#include "vavuv/receptions/cash_office_receivables.h"
#include "vavuv/receptions/receivables_reception.h"

using namespace regies_test;
using namespace qor::vavuv::receptions;

namespace {

// Dereferences the parse result without testing it, so it takes only literals that are valid
// amounts, such as "100" or "-10".
Currency M(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }

// Waits at most 60 seconds. A non-zero exit code marks the test as failed and shows the tool's
// error output, but the standard output is still returned and the test runs on, so one call can
// check a file merely by succeeding.
QString lancer(const QString& programme, const QStringList& args) {
    QProcess p;
    p.start(programme, args);
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Each test fills the reception folder with a zipped set, receives it through the assistant, then
// reads the result back through TdmCreancesRegisseurs. The set comes either from the structures
// built here or from files already zipped by the test.
class Creances : public CreancesBase {
  protected:
    void recevoir(const JeuCreances& j) {
        ZipperCreances(j, dossier.path());
        recevoirZip();
    }
    // Expects the zip to be in dossier already. ControlerPage0 has to run before Executer, as it
    // is the call that is given the folder; its result is not read here, so the counts asserted in
    // the tests are what show that the set came in.
    void recevoirZip() {
        TdmAssistantReceptionCreances dm(*poste.dm, Contexte(), regie(), QString());
        dm.ControlerPage0(dossier.path());
        dm.Executer();
    }
    // Three receivables: external receipts of three due dates of 100 with 150 collected, a receipt
    // collected beyond its amount, a pupil's of the second quarter.
    void recevoirTrois() {
        JeuCreances j;
        CreanceJeu ext;
        // The due dates are given out of order, May, March, April, so that a test on the earliest
        // one cannot pass by taking the first row. The 300 and 150 below are the sums of their
        // amounts and of their collected parts (0 + 100 + 50).
        ext.numero = QStringLiteral("2018400000001");
        ext.origine = QStringLiteral("4");
        ext.code = QStringLiteral("REPAS");
        ext.reference = QStringLiteral("BOUTIQUE");
        ext.catdeb = QStringLiteral("300");
        ext.catcred = QStringLiteral("150");
        ext.echeances = {EcheanceJeu{QStringLiteral("0"), QDate(2018, 5, 1), QStringLiteral("100"), QStringLiteral("0")},
                         EcheanceJeu{QStringLiteral("0"), QDate(2018, 3, 1), QStringLiteral("100"), QStringLiteral("100")},
                         EcheanceJeu{QStringLiteral("0"), QDate(2018, 4, 1), QStringLiteral("100"), QStringLiteral("50")}};
        CreanceJeu trop;
        // Origin and nature keep the defaults of CreanceJeu. The tests count on them: this
        // receivable is found under nature REPAS and its origin is extracted as "Recette".
        trop.numero = QStringLiteral("2018200000002");
        trop.reference = QStringLiteral("ANIMATION");
        // 80 collected on 50 would leave -30; this is the case that proves the remainder stops at
        // zero.
        trop.echeances = {EcheanceJeu{QStringLiteral("0"), QDate(2018, 2, 1), QStringLiteral("50"), QStringLiteral("80")}};
        CreanceJeu eleve;
        eleve.numero = QStringLiteral("2018100000003");
        eleve.origine = QStringLiteral("1");
        eleve.code = QStringLiteral("CANT");
        eleve.reference = QStringLiteral("Cantine Martin");
        // The only due date with a quarter; the "0" of the others counts as no quarter, in the
        // choice list as in the filter.
        eleve.echeances = {EcheanceJeu{QStringLiteral("2"), QDate(2018, 4, 15), QStringLiteral("120"), QStringLiteral("20")}};
        j.creances = {ext, trop, eleve};
        recevoir(j);
    }
    // Each call overwrites the same liste.pdf, so the text has to be taken from the returned
    // string. The -layout option keeps the columns of a row on one line, and the final dash sends
    // the text to standard output.
    QString pdf(report::Report& r) {
        const QString chemin = QDir(temp.path()).filePath(QStringLiteral("liste.pdf"));
        r.printToPdf(chemin);
        return lancer(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), chemin, QStringLiteral("-")});
    }
};

}  // namespace

// PartsEcheances receives amounts without dates, so the caller must pass them in due date order.
// With 150 over three of 100, the first takes 100, the second the 50 left and the third nothing.
// What exceeds the total is dropped, and a negative collected amount gives zero parts.
TEST(PartsEcheances, TheCollectedPartGoesToTheEarliestDueDatesFirst) {
    const struct {
        const char* nom;
        const char* realise;
        std::vector<Currency> montants, parts;
    } cas[] = {
        {"150 over three of 100", "150", {M("100"), M("100"), M("100")}, {M("100"), M("50"), M("0")}},
        {"over-realised", "400", {M("100"), M("100"), M("100")}, {M("100"), M("100"), M("100")}},
        {"nothing collected", "0", {M("100"), M("20")}, {M("0"), M("0")}},
        {"exactly the first", "100", {M("100"), M("100")}, {M("100"), M("0")}},
        {"below zero", "-10", {M("100")}, {M("0")}},
    };
    for (const auto& c : cas) EXPECT_EQ(PartsEcheances(M(c.realise), c.montants), c.parts) << c.nom;
    EXPECT_EQ(LibelleOrigineExtraction(QStringLiteral("4")), QStringLiteral("Rec.Ext."));
    EXPECT_EQ(LibelleOrigineExtraction(QStringLiteral("1")), QStringLiteral("Elève"));
    // An unknown origin code gives an empty label, not an error.
    EXPECT_EQ(LibelleOrigineExtraction(QStringLiteral("9")), QString());
}

// In the braces passed to OuvrirListe, the first number picks the filter (0 none, 1 quarter, 2
// nature) and the second the sort (0 nature, 1 reference, 2 number); then come the nature and the
// quarter to filter on. Empty braces mean everything, sorted by nature.
TEST_F(Creances, TheListShowsWhatRemainsNeverBelowZero) {
    recevoirTrois();
    TdmCreancesRegisseurs dm(*poste.dm, Contexte(), regie());
    const auto liste = dm.OuvrirListe({});
    ASSERT_EQ(liste.size(), 3u);
    // By nature, reference, number.
    EXPECT_EQ(liste[0].numero, QStringLiteral("2018100000003"));
    // CANT comes before REPAS, and inside REPAS the reference ANIMATION comes before BOUTIQUE,
    // although its receivable was second in the set.
    EXPECT_EQ(liste[1].numero, QStringLiteral("2018200000002"));
    EXPECT_EQ(liste[2].numero, QStringLiteral("2018400000001"));
    EXPECT_EQ(liste[0].origineLibelle, QStringLiteral("Elève"));
    // 120 due less 20 collected.
    EXPECT_EQ(liste[0].Reste(), M("100"));
    EXPECT_EQ(liste[1].Reste(), Currency());  // 80 collected on 50
    EXPECT_EQ(liste[2].Reste(), M("150"));
    // ANIMATION is first by reference, while by number the pupil's 2018100000003 leads; the two
    // sorts therefore give different first rows.
    EXPECT_EQ(dm.OuvrirListe({0, 1, {}, {}}).front().numero, QStringLiteral("2018200000002"));  // by reference
    EXPECT_EQ(dm.OuvrirListe({0, 2, {}, {}}).front().numero, QStringLiteral("2018100000003"));
    // The choice lists and the filters.
    EXPECT_EQ(dm.Trimestres(), QStringList{QStringLiteral("2")});
    // Two receivables share REPAS, so the choice list holds each nature once.
    ASSERT_EQ(dm.Natures().size(), 2u);
    EXPECT_EQ(dm.Natures().front(), std::make_pair(QStringLiteral("CANT"), QStringLiteral("Nature CANT")));
    EXPECT_EQ(dm.OuvrirListe({1, 0, {}, QStringLiteral("2")}).size(), 1u);
    EXPECT_EQ(dm.OuvrirListe({1, 0, {}, {}}).size(), 2u);  // no quarter chosen: those without quarter
    EXPECT_EQ(dm.OuvrirListe({2, 0, QStringLiteral("REPAS"), {}}).size(), 2u);
    // The search ignores case and returns a position in the list it is given, so the expected 0
    // and 2 hold only for the sort by nature above. No match gives -1.
    EXPECT_EQ(TdmCreancesRegisseurs::Atteindre(liste, QStringLiteral("cantine m")), 0);
    EXPECT_EQ(TdmCreancesRegisseurs::Atteindre(liste, QStringLiteral("BOUT")), 2);
    EXPECT_EQ(TdmCreancesRegisseurs::Atteindre(liste, QStringLiteral("zz")), -1);
    // One receivable and its first due date.
    const auto un = dm.Rechercher(liste[2].id);
    ASSERT_TRUE(un.has_value());
    // The amount of a receivable is the sum of its due dates, three times 100 here.
    EXPECT_EQ(un->montant, M("300"));
    EXPECT_EQ(dm.PremiereEcheance(liste[2].id), QDate(2018, 3, 1));
    // An unknown identifier gives an empty optional, which callers must test before use.
    EXPECT_FALSE(dm.Rechercher(-5).has_value());
    // Due date by due date: the external receipts' 150 spread from the earliest on.
    const auto echeances = dm.OuvrirImpression({});
    // One row per due date: the pupil's, the over-collected one, then the external receipts' three
    // in date order, which makes five for three receivables.
    ASSERT_EQ(echeances.size(), 5u);
    EXPECT_EQ(echeances[2].date, QDate(2018, 3, 1));
    EXPECT_EQ(echeances[2].reste, Currency());
    // March takes 100 of the 150 and leaves nothing, April takes the last 50 and still owes 50,
    // May owes its whole 100.
    EXPECT_EQ(echeances[3].reste, M("50"));
    EXPECT_EQ(echeances[4].reste, M("100"));
    EXPECT_EQ(echeances[1].reste, Currency());   // over-realised
    EXPECT_EQ(echeances[0].reste, M("100"));
    // Receiving and reading receivables must leave the accounts in balance.
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Creances, ThePrintSumsTheDueDatesAndGroupsByNatureOnlyWhenSortedByNature) {
    recevoirTrois();
    // Marks a single receivable as used, so that "Oui" is expected exactly once in the printed
    // text.
    Sql(QStringLiteral("UPDATE CREANCES_REGIES SET UTILISEE = 'O' WHERE NUMERO = '2018100000003'"));
    TdmCreancesRegisseurs dm(*poste.dm, Contexte(), regie());
    auto parNature = dm.Imprimer({}, QString());
    const QString texte = pdf(*parNature);
    EXPECT_TRUE(texte.contains(QStringLiteral("CREANCES EN ATTENTE AU 15/06/2018"))) << texte.toStdString();
    // One total for CANT and one for REPAS.
    EXPECT_EQ(texte.count(QStringLiteral("Total nature de recette")), 2) << texte.toStdString();
    EXPECT_EQ(texte.count(QStringLiteral("Oui")), 1) << texte.toStdString();
    // 300 + 50 + 120 due; 150 + 0 + 100 to realise.
    const QString total = texte.mid(texte.indexOf(QStringLiteral("Total établissement")));
    // The text is cut from the establishment's total onwards, so that the same figures in an
    // earlier row or nature total cannot satisfy the check.
    EXPECT_TRUE(total.contains(qor::MontantToStr(Currency::fromUnits(470))) && total.contains(qor::MontantToStr(Currency::fromUnits(250)))) << total.toStdString();
    // Sorted by reference, rows of one nature need not follow each other, so no total by nature is
    // printed.
    auto parReference = dm.Imprimer({0, 1, {}, {}}, QString());
    EXPECT_EQ(pdf(*parReference).count(QStringLiteral("Total nature de recette")), 0);
    auto trimestre = dm.Imprimer({1, 0, {}, QStringLiteral("2")}, QString());
    EXPECT_TRUE(pdf(*trimestre).contains(QStringLiteral("Trimestre 2")));
    // Nothing to print is said so.
    try {
        // No receivable has this nature. Imprimer must throw before giving a report; the failure
        // below is reached only if it returns.
        dm.Imprimer({2, 0, QStringLiteral("AUCUNE"), {}}, QStringLiteral("Aucune"));
        ADD_FAILURE() << "an empty print";
    } catch (const qor::EQorError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Aucune créance à imprimer."));
    }
}

TEST_F(Creances, TheExtractionsAreReadByOtherTools) {
    recevoirTrois();
    TdmCreancesRegisseurs dm(*poste.dm, Contexte(), regie());
    const QString xml = QDir(temp.path()).filePath(QStringLiteral("creances.xml"));
    // The second argument is the format: 1 writes XML, 0 writes dBase.
    dm.Extraire(xml, 1, {});
    QFile f(xml);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(2) == QByteArray("\xff\xfe", 2));  // UTF-16 with its mark
    // Nothing is read from the output: xmllint exits with an error on malformed XML, and lancer
    // turns that into a test failure.
    lancer(QStringLiteral("xmllint"), {QStringLiteral("--noout"), xml});
    const auto xpath = [&](const QString& chemin) {
        // Wrapping the path in string() makes a missing element come back as empty text, so the
        // comparison shows what was expected.
        return lancer(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), QStringLiteral("string(%1)").arg(chemin), xml}).trimmed();
    };
    EXPECT_EQ(xpath(QStringLiteral("/EXTRACTION_QOR/PARAMETRES/VERSION")), QStringLiteral("1.1"));
    EXPECT_EQ(xpath(QStringLiteral("/EXTRACTION_QOR/PARAMETRES/MODULE")), QStringLiteral("VAVUV"));
    EXPECT_EQ(xpath(QStringLiteral("/EXTRACTION_QOR/PARAMETRES/VAVUV")), QStringLiteral("M. TESTEUR"));
    // Checks the order of the elements and not just their presence: HORODATAGE must come directly
    // after VAVUV.
    EXPECT_EQ(xpath(QStringLiteral("name(/EXTRACTION_QOR/PARAMETRES/VAVUV/following-sibling::*[1])")), QStringLiteral("HORODATAGE"));
    // A CREANCE element stands for a due date, hence five of them for three receivables.
    EXPECT_EQ(xpath(QStringLiteral("count(/EXTRACTION_QOR/CREANCES/CREANCE)")), QStringLiteral("5"));
    EXPECT_EQ(xpath(QStringLiteral("/EXTRACTION_QOR/CREANCES/CREANCE[1]/DATE_TRIMESTRE")), QStringLiteral("15/04/2018 - 2"));
    EXPECT_EQ(xpath(QStringLiteral("/EXTRACTION_QOR/CREANCES/CREANCE[2]/RESTE_A_REALISER_DE_LA_CREANCE")), qor::MontantToStr(Currency::fromUnits(0)));
    EXPECT_EQ(xpath(QStringLiteral("/EXTRACTION_QOR/CREANCES/CREANCE[3]/ORIGINE")), QStringLiteral("Rec.Ext."));

    const QString dbf = QDir(temp.path()).filePath(QStringLiteral("CREANCES.DBF"));
    dm.Extraire(dbf, 0, {});
    // The script reads fields by name, so a renamed column stops it with an error that lancer
    // reports. It prints the number of fields, the definition of the two amounts, then one line
    // per record.
    const QString lu = lancer(QStringLiteral("/usr/bin/python3"),
                              {QStringLiteral("-c"),
                               QStringLiteral("import sys\nfrom dbfread import DBF\nt = DBF(sys.argv[1])\n"
                                              "print(len(t.fields), [(f.name, f.type, f.length, f.decimal_count) for f in t.fields "
                                              "if f.name in ('MONTANTC', 'AREALISER')])\n"
                                              "for r in t: print(r['NUMERO'], r['ORIGINE'], r['DATETRIM'], r['MONTANTC'], r['AREALISER'], "
                                              "r['EXERCICE'], r['NOM_VAVUV'])\n"),
                               dbf});
    EXPECT_TRUE(lu.startsWith(QStringLiteral("12 [('MONTANTC', 'N', 15, 3), ('AREALISER', 'N', 15, 3)]"))) << lu.toStdString();
    EXPECT_TRUE(lu.contains(QStringLiteral("2018200000002 Recette 01/02/2018 50.0 0.0 2018 M. TESTEUR"))) << lu.toStdString();
    // The two amounts differ in scope: MONTANTC is the 100 of this due date, AREALISER the 150
    // left on the whole receivable. The due date of March itself is fully covered, so a remainder
    // by due date would read 0 here.
    EXPECT_TRUE(lu.contains(QStringLiteral("2018400000001 Rec.Ext. 01/03/2018 100.0 150.0"))) << lu.toStdString();
}

TEST_F(Creances, AFullDiskIsToldAndLeavesNoFile) {
    recevoirTrois();
    qor::file::testing::FullDisk disque;
    // Where the small disk cannot be set up, the test is skipped with the reason rather than
    // failed.
    if (!disque.ready()) GTEST_SKIP() << disque.reason().toStdString();
    QString journal;
    // Collects everything the data module logs, so that the loop can check that a full disk
    // reaches the user through the exception alone.
    poste.dm->SetLog([&](char, const QString& t, const QString&) { journal += t; });
    TdmCreancesRegisseurs dm(*poste.dm, Contexte(), regie());
    // Both writers, dBase then XML, must give the same message and leave no partly written file
    // behind.
    for (int format : {0, 1}) {
        try {
            dm.Extraire(disque.filePath(QStringLiteral("creances.out")), format, {});
            ADD_FAILURE() << "a full disk taken for a success, format " << format;
        } catch (const qor::EQorError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Espace disque insuffisant")) << format << journal.toStdString();
        }
        EXPECT_TRUE(disque.leftFiles().isEmpty()) << format;
        EXPECT_TRUE(journal.isEmpty()) << journal.toStdString();
    }
}

TEST_F(Creances, TheSetLedrinWritesShowsWhatRemainsToCollect) {
    namespace lc = qor::ledrin::cash_office;
    // One receivable with a quarter and one without, since Ledrin's writer has to handle both.
    std::vector<lc::CreanceTransferee> liste(2);
    liste[0].numero = QStringLiteral("2018100000011");
    liste[0].origine = QStringLiteral("1");
    liste[0].natureRecette = QStringLiteral("CANT");
    liste[0].trimestre = 2;
    liste[0].reference = QStringLiteral("DEMI-PENSION");
    liste[0].debiteur = QStringLiteral("MME MARTIN");
    liste[0].dateCreance = QDate(2018, 4, 1);
    liste[1].numero = QStringLiteral("2018400000012");
    liste[1].origine = QStringLiteral("4");
    liste[1].natureRecette = QStringLiteral("REPAS");
    liste[1].reference = QStringLiteral("LOCATION SALLE");
    liste[1].dateCreance = QDate(2018, 5, 1);
    // 30 collected on 100 leaves the 70 looked for below in the list, the single receivable, the
    // XML and the dBase file.
    for (auto& c : liste) {
        c.montantTotal = M("100");
        c.montantRealise = M("30");
    }
    lc::HabilitationTransfert h;
    h.etablissementId = kEtab;
    h.compteHabilitation = QStringLiteral("5412");
    h.dateHabilitation = QDate(2018, 1, 10);
    h.numero = 7;
    QTemporaryDir fichiers;
    // Ledrin's writer fills a folder of its own, which is then zipped into the reception folder;
    // recevoirZip must come after both. No hand-built set is involved, so a difference between
    // what one side writes and the other reads shows here.
    lc::TdmTransfertCreances::GenererFichiers(fichiers.path(), liste, h, QDate(2018, 6, 14));
    ZipperDossier(fichiers.path(), dossier.path());
    recevoirZip();

    TdmCreancesRegisseurs dm(*poste.dm, Contexte(), regie());
    // Sorted by number, which makes the pupil's receivable the first row and allows the check on
    // its quarter further down.
    const auto recues = dm.OuvrirListe({0, 2, {}, {}});
    ASSERT_EQ(recues.size(), 2u);
    for (const auto& c : recues) {
        EXPECT_EQ(c.montant, M("100")) << c.numero.toStdString();
        EXPECT_EQ(c.Reste(), M("70")) << c.numero.toStdString();
        EXPECT_EQ(dm.Rechercher(c.id)->Reste(), M("70"));
    }
    // Written as the integer 2, the quarter comes back as text.
    EXPECT_EQ(recues[0].trimestre, QStringLiteral("2"));
    const QString xml = QDir(temp.path()).filePath(QStringLiteral("ledrin.xml"));
    dm.Extraire(xml, 1, {0, 2, {}, {}});
    // XPath positions start at 1, and each receivable gives one element here.
    for (int i : {1, 2})
        EXPECT_EQ(lancer(QStringLiteral("xmllint"),
                         {QStringLiteral("--xpath"),
                          QStringLiteral("string(/EXTRACTION_QOR/CREANCES/CREANCE[%1]/RESTE_A_REALISER_DE_LA_CREANCE)").arg(i), xml})
                      .trimmed(),
                  qor::MontantToStr(Currency::fromUnits(70)));
    const QString dbf = QDir(temp.path()).filePath(QStringLiteral("LEDRIN.DBF"));
    dm.Extraire(dbf, 0, {0, 2, {}, {}});
    const QString lu = lancer(QStringLiteral("/usr/bin/python3"),
                              {QStringLiteral("-c"),
                               QStringLiteral("import sys\nfrom dbfread import DBF\nprint([r['AREALISER'] for r in DBF(sys.argv[1])])"), dbf});
    EXPECT_EQ(lu.trimmed(), QStringLiteral("[70.0, 70.0]"));
    qor::testing::ExpectBooksBalanced(Base());
}
