// The supplies inventory against the real server: the accounts offered, the lines saved by their
// state (a "G" line worth its quantity times its unit value), a line deleted by another user refusing
// the whole save, a failed save leaving the lines as they were, the statement's lines, and the flag
// kept to the handover under way.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "db/testing/books_balanced.h"
#include "db/testing/test_database.h"
#include "ledrin/closing/handover/supplies_inventory.h"
#include "ledrin/closing/handover/tests/support_handover.h"
#include "platform/report/report.h"
#include "platform/report/report_output.h"
#include "platform/text/formats.h"

using namespace handover_test;
using namespace qor::ledrin::handover;
using qor::Currency;

namespace {

// For literals that parse: the result of Currency::parse is dereferenced directly, with no branch
// for text that is not an amount.
Currency C(const char* s) { return *Currency::parse(QString::fromLatin1(s)); }

// Besides its own expectations, a test ends with a books check made over a separate connection, so
// a save that unbalances the ledger fails it in TearDown().
class Inventaire : public ::testing::Test {
  protected:
    void SetUp() override { PreparerBase(); }
    void TearDown() override {
        auto c = qor::testing::TestDatabase::Instance().ConnectApp();
        qor::testing::ExpectBooksBalanced(*c);
    }
    // Builds a line as the dialog adds one: state 0, on account 990006, with no id given and no
    // total computed. Tests then alter the state or the total where they need to.
    static TLignesJustif Ligne(const char* designation, QChar type, const char* nombre, const char* vu,
                               const char* globale = "0") {
        TLignesJustif l;
        l.compteReferenceId = 990006;
        l.designation = QString::fromLatin1(designation);
        l.typeJustif = type;
        l.nombre = C(nombre);
        l.valeurUnitaire = C(vu);
        l.valeurGlobale = C(globale);
        // Only a "G" line is counted in a unit; the others get an empty one.
        l.unite = type == QLatin1Char('G') ? QStringLiteral("kg") : QString();
        l.etat = 0;
        return l;
    }
    // Flattens the table into one string, fields split by commas and lines by "|", in the order of
    // their ids. CONCAT_WS skips NULL, so the COALESCE on the remark keeps the final comma
    // ("Farine,G,3.0000,1.2550,3.7650,"). GROUP_CONCAT over no row is NULL, which the outer
    // COALESCE turns into an empty string.
    std::string Lignes() {
        return Texte("SELECT COALESCE(GROUP_CONCAT(CONCAT_WS(',', DESIGNATION, TYPE_JUSTIF, NOMBRE, VALEUR_UNITAIRE, "
                     "VALEUR_GLOBALE, COALESCE(OBSERVATIONS, '')) ORDER BY INVENTAIRE_ID SEPARATOR '|'), '') FROM INVENTAIRES")
            .toStdString();
    }
    // Built with the fixture, so before SetUp() runs, and still there during TearDown().
    Poste poste;
};

TEST(ValeurTotale, QuantityTimesUnitValue) {
    EXPECT_EQ(CalculerValeurTotale(C("3"), C("1.255")), C("3.765"));
    // The product keeps four decimals: rounding to cents would give 0.83 instead of 0.8325.
    EXPECT_EQ(CalculerValeurTotale(C("2.5"), C("0.333")), C("0.8325"));
    EXPECT_EQ(CalculerValeurTotale(C("0"), C("9")), Currency());
}

TEST_F(Inventaire, AccountsOfferedAndLinesPrinted) {
    TdmInventaireAPPRO dm(*poste.dm, College());
    EXPECT_TRUE(dm.DefinirRequeteGrilleVisu().empty());  // 311 has no ledger line
    std::vector<TLignesJustif> l{Ligne("Farine", QLatin1Char('G'), "3", "1.255")};
    dm.ChargerLignesJustif(990006);  // its account's dialog opened
    ASSERT_TRUE(dm.EnregistrerLignesJustif(l).enregistre);
    // Saving a line is not enough for the account to be offered; the ledger entry further down is
    // what brings it in.
    EXPECT_TRUE(dm.DefinirRequeteGrilleVisu().empty());
    ASSERT_EQ(dm.RechercherDonnneesReport().size(), 1u);  // yet its lines print
    Ecriture(kCollege, 6, 2, "3.765");
    const auto comptes = dm.DefinirRequeteGrilleVisu();
    ASSERT_EQ(comptes.size(), 1u);
    EXPECT_EQ(comptes[0].numero, "99311");
    // The count is that of the inventory lines saved on the account, here the single "Farine".
    EXPECT_EQ(comptes[0].lignes, 1);
}

TEST_F(Inventaire, LinesSavedByTheirState) {
    TdmInventaireAPPRO dm(*poste.dm, College());
    std::vector<TLignesJustif> l{Ligne("Farine", QLatin1Char('G'), "3", "1.255"),
                                 Ligne("Sucre", QLatin1Char('H'), "4", "2", "120"),
                                 Ligne("Jamais", QLatin1Char('H'), "0", "0", "5")};
    l[2].etat = 1;  // added then removed in the dialog
    l[0].valeurTotale = C("999");  // whatever the dialog computed, the product is stored
    dm.ChargerLignesJustif(990006);  // its account's dialog opened
    ASSERT_TRUE(dm.EnregistrerLignesJustif(l).enregistre);
    EXPECT_EQ(Lignes(), "Farine,G,3.0000,1.2550,3.7650,|Sucre,H,0.0000,0.0000,120.0000,");
    // The save writes back into the caller's vector: the state becomes 3, the new id is filled in,
    // and the total is 3 x 1.255 = 3.765 in place of the 999.
    EXPECT_EQ(l[0].etat, 3);
    EXPECT_GT(l[0].inventaireId, 0);
    EXPECT_EQ(l[0].valeurTotale, C("3.765"));
    std::vector<TLignesJustif> relu = dm.ChargerLignesJustif(990006);
    ASSERT_EQ(relu.size(), 2u);
    relu[1].observations = QStringLiteral("réserve");
    // Assigning the remark leaves the state alone, so the line has to be marked as changed (2) for
    // the save to update it.
    relu[1].etat = 2;
    relu[0].etat = 1;
    // One call both deletes "Farine" (state 1) and updates "Sucre" (state 2).
    ASSERT_TRUE(dm.EnregistrerLignesJustif(relu).enregistre);
    EXPECT_EQ(Lignes(), "Sucre,H,0.0000,0.0000,120.0000,réserve");
    TdmPassationMod base(*poste.dm, College());
    // Only "Sucre" is left to count, hence 120 and not 123.765.
    EXPECT_EQ(base.MontantTotalInventaire(QString::fromLatin1(kCollege)), C("120"));
}

TEST_F(Inventaire, ALineDeletedByAnotherUserRefusesTheWholeSave) {
    Poste autre;
    TdmInventaireAPPRO a(*poste.dm, College());
    TdmInventaireAPPRO b(*autre.dm, College());
    std::vector<TLignesJustif> l{Ligne("Farine", QLatin1Char('G'), "3", "1.255")};
    a.ChargerLignesJustif(990006);  // its account's dialog opened
    ASSERT_TRUE(a.EnregistrerLignesJustif(l).enregistre);
    std::vector<TLignesJustif> chezA = a.ChargerLignesJustif(990006);
    std::vector<TLignesJustif> chezB = b.ChargerLignesJustif(990006);
    chezB[0].etat = 1;
    ASSERT_TRUE(b.EnregistrerLignesJustif(chezB).enregistre);
    chezA[0].observations = QStringLiteral("vu");
    chezA[0].etat = 2;
    // A new line that has no conflict of its own: if it were stored, the refusal would not cover
    // the whole save.
    chezA.push_back(Ligne("Sel", QLatin1Char('H'), "0", "0", "7"));
    const ResultatInventaire r = a.EnregistrerLignesJustif(chezA);
    EXPECT_FALSE(r.enregistre);
    EXPECT_EQ(r.message, 240);
    // Empty for two reasons: "Farine" was deleted by B, and "Sel" was not inserted by the refused
    // save.
    EXPECT_EQ(Lignes(), "");
    EXPECT_EQ(chezA[1].etat, 0);  // the dialog keeps its lines
}

// A line another workstation changed since the dialog loaded the account is not overwritten: the save
// is refused whole, and once the lines are loaded again it goes through.
TEST_F(Inventaire, ALineChangedByAnotherUserIsNotOverwritten) {
    Poste autre;
    TdmInventaireAPPRO a(*poste.dm, College());
    TdmInventaireAPPRO b(*autre.dm, College());
    std::vector<TLignesJustif> l{Ligne("Farine", QLatin1Char('G'), "3", "1.255")};
    a.ChargerLignesJustif(990006);  // its account's dialog opened
    ASSERT_TRUE(a.EnregistrerLignesJustif(l).enregistre);
    std::vector<TLignesJustif> chezA = a.ChargerLignesJustif(990006);
    std::vector<TLignesJustif> chezB = b.ChargerLignesJustif(990006);
    chezB[0].observations = QStringLiteral("compté par B");
    chezB[0].etat = 2;
    ASSERT_TRUE(b.EnregistrerLignesJustif(chezB).enregistre);
    // A changes the quantity where B changed the remark. The save is refused all the same, so
    // touching different columns of a line still counts as a conflict.
    chezA[0].nombre = C("4");
    chezA[0].etat = 2;
    const ResultatInventaire r = a.EnregistrerLignesJustif(chezA);
    EXPECT_FALSE(r.enregistre);
    EXPECT_EQ(r.message, 240);
    EXPECT_EQ(Lignes(), "Farine,G,3.0000,1.2550,3.7650,compté par B");
    // Loading again brings in B's remark and renews what the next save is compared with; the
    // change of quantity has to be made again on the fresh line.
    chezA = a.ChargerLignesJustif(990006);
    chezA[0].nombre = C("4");
    chezA[0].etat = 2;
    ASSERT_TRUE(a.EnregistrerLignesJustif(chezA).enregistre);
    // Both users' changes are now in the line, and the total follows the quantity: 4 x 1.255 =
    // 5.02.
    EXPECT_EQ(Lignes(), "Farine,G,4.0000,1.2550,5.0200,compté par B");
    // The same dialog saving again compares with what it saved.
    chezA[0].observations = QStringLiteral("recompté");
    chezA[0].etat = 2;
    EXPECT_TRUE(a.EnregistrerLignesJustif(chezA).enregistre);
}

TEST_F(Inventaire, AFailedSaveLeavesTheLinesAsTheyWere) {
    TdmInventaireAPPRO dm(*poste.dm, College());
    // The valid line comes first and the one that fails second, so an empty table afterwards shows
    // that the first was undone too.
    std::vector<TLignesJustif> l{Ligne("Farine", QLatin1Char('G'), "3", "1.255"),
                                 Ligne("Une désignation bien trop longue pour sa colonne", QLatin1Char('H'), "0", "0", "1")};
    dm.ChargerLignesJustif(990006);  // its account's dialog opened
    // A database error is thrown, unlike a conflict, which comes back as a result with message
    // 240.
    EXPECT_ANY_THROW(dm.EnregistrerLignesJustif(l));
    EXPECT_EQ(Lignes(), "");
    // The vector is untouched as well: the line is still new and without an id, so the same list
    // can be corrected and saved again.
    EXPECT_EQ(l[0].etat, 0);
    EXPECT_EQ(l[0].inventaireId, -1);
}

TEST_F(Inventaire, FlagAndDateOfTheHandoverUnderWay) {
    // Handover 1 is validated and closed, handover 2 is under way; the date and the flag must both
    // concern the second.
    Sql("INSERT INTO PASSATIONS (PASSATION_ID, ETABLISSEMENT_ID, MOTIF, VALIDEE, PASS_GRP_TERM, INVENTAIRE) VALUES "
        "(1, '0750002B', 'C', 'O', 'O', 'N')");
    Sql("INSERT INTO PASSATIONS (PASSATION_ID, ETABLISSEMENT_ID, MOTIF, DATE_JUSTIF_INVENTAIRE, INVENTAIRE) VALUES "
        "(2, '0750002B', 'C', '2018-06-18', 'N')");
    TdmInventaireAPPRO dm(*poste.dm, College());
    EXPECT_EQ(dm.DateInventaire(0), QDate(2018, 6, 18));
    // 15 June is stored on neither handover: with 1, the date kept on the handover under way is
    // not the one returned.
    EXPECT_EQ(dm.DateInventaire(1), QDate(2018, 6, 15));
    dm.MajFlagInventaire();
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(CONCAT(PASSATION_ID, INVENTAIRE) ORDER BY PASSATION_ID) FROM PASSATIONS"), "1N,2O");
}

TEST_F(Inventaire, AStatementOfThreePagesCarriesItsTotals) {
    // QGuiApplication keeps references to argc and argv, so they must live as long as it does. Qt
    // allows one instance per process, hence the test for an existing one.
    static int argc = 1;
    static char nom[] = "test";
    static char* argv[] = {nom, nullptr};
    static QGuiApplication* app = QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    (void)app;
    TdmInventaireAPPRO dm(*poste.dm, College());
    std::vector<TLignesJustif> l;
    const int n = 80;
    // 80 lines of 3.765 each, numbered on three digits; their total is 301.20.
    for (int i = 1; i <= n; ++i) {
        l.push_back(Ligne("", QLatin1Char('G'), "3", "1.255"));
        l.back().designation = QStringLiteral("Article %1").arg(i, 3, 10, QLatin1Char('0'));
    }
    dm.ChargerLignesJustif(990006);  // its account's dialog opened
    ASSERT_TRUE(dm.EnregistrerLignesJustif(l).enregistre);
    Sql("INSERT INTO PASSATIONS (PASSATION_ID, ETABLISSEMENT_ID, MOTIF, DATE_JUSTIF_INVENTAIRE, INVENTAIRE) VALUES "
        "(1, '0750002B', 'C', '2018-06-18', 'N')");
    qor::TEntetePage entete;
    entete.etablissementId = QString::fromLatin1(kCollege);
    entete.exercice = 2018;
    entete.dateTravail = QDate(2018, 6, 15);
    entete.masqueMontant = QStringLiteral("0,.00");
    QTemporaryDir dossier;
    QString pdf;
    bool imprime = false;
    // Imprimer hands the report to the callback, which renders it and writes the PDF into the
    // temporary folder. That folder goes when the test ends, so the file is read before then.
    dm.Imprimer(1, entete, {false, QStringLiteral("PARIS"), QStringLiteral("M. C"), QStringLiteral("M. GESTION"),
                            QStringLiteral("Mme CHEF")},
                [&](qor::report::Report& r) {
                    const auto doc = r.render();
                    pdf = qor::report::runHeadless(r, *doc, {dossier.path(), true});
                },
                &imprime);
    ASSERT_TRUE(imprime);
    // Printing the statement also sets the handover's flag, which was inserted as "N".
    EXPECT_EQ(Texte("SELECT INVENTAIRE FROM PASSATIONS"), "O");
    QProcess p;
    // The "-" sends the text to standard output, and pdftotext ends each page with a form feed,
    // which is what the split relies on.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    while (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
    // Three pages are the least that gives a middle page, with a total both brought in and carried
    // forward.
    ASSERT_GE(pages.size(), 3);
    // The unit value's heading says which value it is.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("(Dernière valeur"))) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("acquise)")));
    // Multiplies before formatting: 80 lines give 301,20, whereas amounts first rounded to 3,77
    // would add up to 301,60.
    const auto montant = [](int lignes) { return qor::formatMask(C("3.765") * lignes, QStringLiteral("0,.00")); };
    int cumul = 0;
    for (int k = 0; k < pages.size(); ++k) {
        // The layout option pads columns with spaces; collapsing them puts a label and its amount
        // one space apart.
        const QString page = pages[k].simplified();
        const int avant = cumul;
        // Counts the articles found on this page. With 30 on the first, it must end on "A Reporter
        // 112,95" and the second must open with "Report 112,95".
        cumul += static_cast<int>(page.count(QStringLiteral("Article ")));
        if (k > 0) {
            EXPECT_TRUE(page.contains(QStringLiteral("Report ") + montant(avant))) << k << page.toStdString();
        }
        if (k + 1 < pages.size()) {
            EXPECT_TRUE(page.contains(QStringLiteral("A Reporter ") + montant(cumul))) << k << page.toStdString();
        } else {
            EXPECT_FALSE(page.contains(QStringLiteral("A Reporter")));
        }
    }
    // Catches a line lost or printed twice at a page break.
    EXPECT_EQ(cumul, n);
    const QString fin = pages.back().simplified();
    EXPECT_TRUE(fin.contains(QStringLiteral("Total Général ") + montant(n))) << fin.toStdString();  // 301,20
    EXPECT_TRUE(fin.contains(QStringLiteral("Le Gestionnaire,")) && fin.contains(QStringLiteral("M. GESTION")) &&
                fin.contains(QStringLiteral("Certifié véritable")))
        << fin.toStdString();
    EXPECT_TRUE(pages.front().contains(QStringLiteral(" AU 18/06/2018")) || pages.front().contains(QStringLiteral(" AU 15/06/2018")));
}

TEST_F(Inventaire, NoLineIsAnEtatNeant) {
    static int argc = 1;
    static char nom[] = "test";
    static char* argv[] = {nom, nullptr};
    static QGuiApplication* app = QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    (void)app;
    TdmInventaireAPPRO dm(*poste.dm, College());
    qor::TEntetePage entete;
    entete.masqueMontant = QStringLiteral("0,.00");
    QTemporaryDir dossier;
    QString pdf;
    // Starts as true so that the false expected below can only come from Imprimer. The path
    // staying empty shows that the callback was not run.
    bool imprime = true;
    dm.Imprimer(0, entete, {}, [&](qor::report::Report& r) {
        const auto doc = r.render();
        pdf = qor::report::runHeadless(r, *doc, {dossier.path(), false});
    }, &imprime);
    EXPECT_FALSE(imprime);
    EXPECT_TRUE(pdf.isEmpty());
}

}  // namespace
