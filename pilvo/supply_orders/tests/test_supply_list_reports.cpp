// The three prints of the supply-order entry list read back from their PDF by pdftotext: titles,
// headings, values blanked where they repeat the line above, totals equal to the base's sums and the
// anticipated orders' footnote.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "framework/tools.h"
#include "pilvo/supply_orders/supply_list_reports.h"
#include "pilvo/supply_orders/supply_orders.h"
#include "pilvo/supply_orders/tests/supply_orders_fixture.h"
#include "pilvo/testing/gui_application.h"
#include "platform/report/dataset_source.h"
#include "platform/report/document.h"
#include "platform/report/report_output.h"

using namespace qor;
using namespace qor::pilvo::supply_orders;
using namespace qor::testing;

namespace {

// Renders the report, writes it as a PDF and reads the text back, the pages joined by form feeds.
// The directory is static, so it lasts until the program ends and each call writes over the same
// liste.pdf; the text is taken before returning, so a later print cannot change an earlier result.
QString pdf(report::Report& r) {
    static QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("liste.pdf"));
    const auto rendu = r.render();
    // Joining the cut texts into one string makes a failure name each of them. This holds for
    // every print made through pdf(), so each list variant printed also has its titles checked.
    EXPECT_EQ(rendu->cutTexts().join(QLatin1Char('\n')).toStdString(), "") << "every title whole";
    report::writePdf(*rendu, chemin);
    QString t = PdfPages(chemin).join(QLatin1Char('\f'));
    // pdftotext keeps the font's ligatures.
    return t.replace(QChar(0xFB00), QStringLiteral("ff")).replace(QChar(0xFB01), QStringLiteral("fi"));
}

// How many lines of the text hold `mot` as a whole word.
int occurrences(const QString& t, const QString& mot) {
    // Counts the matches themselves, with case respected: a word standing twice on one line counts
    // for two. escape() keeps an amount's decimal point from acting as a wildcard. The \b on both
    // sides needs a text that begins and ends with a plain letter or digit.
    return static_cast<int>(t.count(QRegularExpression(QStringLiteral("\\b") + QRegularExpression::escape(mot) +
                                                       QStringLiteral("\\b"))));
}

// Each test starts from freshly seeded orders and its own data module, so a test may change the
// rows of SetUp without putting them back.
class SupplyListReports : public ::testing::Test {
  protected:
    // Runs once, before the first test of the suite: Qt needs a QGuiApplication to lay out text in
    // fonts, and a process can hold only one application object.
    static void SetUpTestSuite() {
        qor::pilvo::pilvo_test::DemarrerApplicationGui("test_supply_list_reports");
    }
    // BC - 1 (PAPETERIE, not anticipated): two article lines 10.00 and 12.50, two budget lines on AP and VS,
    // two market lines; BC - 2 anticipated: one article line 30.00 on VS, one market line.
    void SetUp() override {
        // Must come first: the rows below refer to series, budget lines and a nomenclature entry
        // that they do not create themselves.
        SemerApprovisionnements(base());
        // A second entry, on rubric 2, so that BC - 1 can have two market lines on different
        // entries.
        base().Execute("INSERT INTO NOMENCLATURES_MARCHES (NOMENCLATURE_MARCHE_ID, ETABLISSEMENT_ID, RUBRIQUE_MARCHE_ID, "
                       "PROCEDURE_ACHAT_ID) VALUES (68002, '0750001A', 2, 1)");
        Appro(base(), 68101, 68001, "N", "1", nullptr, "10");
        // The second article is 2.5 x 5 = 12.50, which brings BC - 1 to 10.00 + 12.50 = 22.50. The
        // two other splits give the same sum: 14.50 + 8.00 on the budget lines and 15.00 + 7.50 on
        // the market lines. Change one amount and the others must follow, with the totals the
        // tests expect.
        base().Execute("INSERT INTO APPROVISIONNEMENTS_ARTICLES (APPROVISIONNEMENT_ARTICLE_ID, APPROVISIONNEMENT_ID, "
                       "LIBELLE, QUANTITE, PRIX_UNITAIRE, PRIX_UNITAIRE_TTC, MONTANT) VALUES (68111, 68101, 'Cahier', 2.5, "
                       "5, 5, 12.50)");
        ImputationAppro(base(), 68101, 68101, 68001, "14.50");
        ImputationAppro(base(), 68102, 68101, 68002, "8.00");
        Appro(base(), 68102, 68001, "O", "2", nullptr, "30");
        ImputationAppro(base(), 68103, 68102, 68002, "30.00");
        base().Execute("UPDATE APPROVISIONNEMENTS SET DESTINATAIRE_ID = 68001, POINT_LIVRAISON_ID = 68001, BON = 'O', "
                       "PAYE = 'N' WHERE APPROVISIONNEMENT_ID IN (68101, 68102)");
        // The three amounts add up to 52.50, the total looked for in the markets print. Two lines
        // carry 'O' and one 'N', which the count of OUI relies on.
        base().Execute("INSERT INTO APPROV_SUR_MARCHE (APPROVISIONNEMENT_ID, NOMENCLATURE_MARCHE_ID, EPCP, MONTANT) VALUES "
                       "(68101, 1, 'O', 15.00), (68101, 68002, 'N', 7.50), (68102, 1, 'O', 30.00)");
        state = std::make_unique<ProgramState>();
        dm = std::make_unique<Tdmapprovisionnement>(*state->dm, state->Context());
    }

    // Prints one list from query to text. The kind is 0 for the general print, 1 for the articles
    // and 2 for the markets; it goes both to the query and to the report, which must agree on the
    // columns. The list value goes to the report alone, so both orders are printed whichever list
    // is asked for.
    QString imprimer(int kind, TListeAppros liste = TListeAppros::Saisie,
                     TSelectionEdition selection = {QStringLiteral("Tout"), QString(),
                                                    QStringLiteral("Ordre chronologique"), QString()}) {
        // Selection 0 with the value -1 filters nothing: every order is taken with all its lines.
        dm->PreparerEditionListe(0, QStringLiteral("-1"), kind, 0);
        dm->tqListeApprovisionnements.Open();
        const report::DatasetSource source(dm->tqListeApprovisionnements);
        auto r = CreerEtatListeAppros(kind, source, TEntetePage::Lire(base(), QStringLiteral("0750001A")), liste,
                                      selection);
        return pdf(*r);
    }
    // Declared before dm, so destroyed after it: dm is built on the main data module that state
    // owns.
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<Tdmapprovisionnement> dm;
};

}  // namespace

TEST_F(SupplyListReports, GeneralInformationPrintsEachBudgetLineAndBlanksTheOrdersRepeatedFields) {
    const QString t = imprimer(0);
    EXPECT_TRUE(t.contains(QStringLiteral("Approvisionnements en attente de documents : Informations générales"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Académie de"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Tout - Par Ordre chronologique"))) << t.toStdString();
    for (const char* h : {"Numéro", "Service", "Domaine", "Activité", "Fournisseur", "Montant total"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(h))) << h;
    EXPECT_FALSE(t.contains(QStringLiteral("Valide"))) << "entry mode hides the received orders' decision";
    // Three budget lines, two orders: the supplier and the order's total print once per order.
    EXPECT_EQ(occurrences(t, QStringLiteral("PAPETERIE")), 2) << t.toStdString();
    // BC - 1 has two budget lines, 14.50 and 8.00, but its total of 22.50 may stand only on the
    // first.
    EXPECT_EQ(occurrences(t, MontantToStr(montant("22.50"))), 1) << t.toStdString();
    EXPECT_TRUE(t.contains(MontantToStr(montant("14.50"))) && t.contains(MontantToStr(montant("8.00")))) << t.toStdString();
    // Only BC - 2 is stored with ANTICIPE = 'O', and it has a single budget line.
    EXPECT_EQ(occurrences(t, QStringLiteral("ANTICIPE")), 1) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("BC - 2"))) << t.toStdString();
}

TEST_F(SupplyListReports, ArticlesTotalEachOrderAndTheWholeListAsTheBase) {
    const QString t = imprimer(1, TListeAppros::Attente);
    EXPECT_TRUE(t.contains(QStringLiteral("Approvisionnements anticipés en attente de validation : informations détaillées")))
        << t.toStdString();
    // The check-box headings wrap in their narrow columns.
    for (const char* h : {"original", "chiffré", "C.payée", "Point de livraison", "Livraison", "Quantité",
                          "Opération particulière"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(h))) << h << t.toStdString();
    // BC - 1's second article line leaves its order's fields blank: its recipient prints once.
    EXPECT_EQ(occurrences(t, QStringLiteral("Intendance")), 2) << t.toStdString();
    EXPECT_EQ(occurrences(t, QStringLiteral("PAPETERIE")), 2) << t.toStdString();
    // BC - 1 gives 10.00 + 12.50 = 22.50; BC - 2 adds 30.00, which makes 52.50 for the whole list.
    const Currency premier = montant("22.50"), general = montant("52.50");
    // Ties the expected constant to the base first, so that finding the same constant in the PDF
    // below proves the printed total equal to the stored sum.
    EXPECT_EQ(*Currency::parse(db::ScalarString(base(), QStringLiteral("SELECT SUM(MONTANT) FROM APPROVISIONNEMENTS_ARTICLES "
                                                                       "WHERE APPROVISIONNEMENT_ID IN (68101, 68102)"))),
              general);
    EXPECT_TRUE(t.contains(QStringLiteral("Total :"))) << t.toStdString();
    // No single article amount (10.00, 12.50 or 30.00) reads 22.50, so the figure has to come from
    // an addition.
    EXPECT_TRUE(t.contains(MontantToStr(premier))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Total général :"))) << t.toStdString();
    EXPECT_TRUE(t.contains(MontantToStr(general))) << t.toStdString();
    EXPECT_TRUE(t.contains(MontantToStr(montant("2.5")))) << "the quantity keeps its decimals";
    // The entered and the validated lists share the columns: their titles whole too (checked in pdf()).
    for (const TListeAppros liste : {TListeAppros::Saisie, TListeAppros::Validees})
        EXPECT_TRUE(imprimer(1, liste).contains(QStringLiteral("C.emportée")));
}

// In the validated lists an order sent to the next year ('T') is no longer told anticipated, in the
// general and the articles prints alike.
TEST_F(SupplyListReports, ValidatedListsTellOnlyAnOrderStillAnticipated) {
    for (const char* kind : {"O", "T"})
        for (const int etat : {0, 1}) {
            // Only BC - 2 changes; BC - 1 stays 'N', so the expected count is one for 'O' and none
            // for 'T'.
            base().Execute(QStringLiteral("UPDATE APPROVISIONNEMENTS SET ANTICIPE = '%1' WHERE APPROVISIONNEMENT_ID = 68102")
                               .arg(QLatin1String(kind)));
            const QString t = imprimer(etat, TListeAppros::Validees);
            EXPECT_EQ(occurrences(t, QStringLiteral("ANTICIPE")), kind[0] == 'O' ? 1 : 0) << kind << etat << t.toStdString();
        }
}

TEST_F(SupplyListReports, MarketsBlankTheRepeatedOrderAndFootTheAnticipatedStar) {
    const QString t = imprimer(2);
    EXPECT_TRUE(t.contains(QStringLiteral("Affectation des approvisionnements en attente à la nomenclature des marchés")))
        << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Exercice :"))) << t.toStdString();
    for (const char* h : {"Rubrique", "Procédure", "E.P.A."}) EXPECT_TRUE(t.contains(QString::fromUtf8(h))) << h;
    // Three market lines for two orders: the supplier shows once for BC - 1 and once for BC - 2.
    EXPECT_EQ(occurrences(t, QStringLiteral("PAPETERIE")), 2) << "BC - 1's second market line is blanked";
    EXPECT_EQ(occurrences(t, QStringLiteral("OUI")), 2) << t.toStdString();
    // The star in front of the number refers to the footnote checked next; the two appear and
    // disappear together, as the following test shows.
    EXPECT_TRUE(t.contains(QStringLiteral("*BC - 2"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("* Approvisionnement anticipé"))) << t.toStdString();
    EXPECT_TRUE(t.contains(MontantToStr(montant("52.50")))) << t.toStdString();
}

TEST_F(SupplyListReports, NoAnticipatedOrderNoFootnote) {
    // BC - 2 was the only anticipated order, so none is left.
    base().Execute("UPDATE APPROVISIONNEMENTS SET ANTICIPE = 'N' WHERE APPROVISIONNEMENT_ID = 68102");
    const QString t = imprimer(2);
    // Looked for without its star, so that a footnote printed without one would be noticed too.
    EXPECT_FALSE(t.contains(QStringLiteral("Approvisionnement anticipé"))) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("*BC"))) << t.toStdString();
}

// Needs neither base nor PDF, hence no fixture. The four fields are the search, its value, the
// sort and the advanced conditions. A value is put in quotes and the sort follows " - Par "; an
// empty field leaves out its quotes or separator as well.
TEST(SupplyListSelectionLine, JoinsTheSearchAndTheSort) {
    EXPECT_EQ(LigneSelectionEdition({QStringLiteral("Un service"), QStringLiteral("AP"), QStringLiteral("Fournisseur"), QString()}),
              QStringLiteral("Un service \"AP\" - Par Fournisseur"));
    EXPECT_EQ(LigneSelectionEdition({QStringLiteral("Tout"), QString(), QString(), QString()}), QStringLiteral("Tout"));
}

// Under an advanced selection the conditions print in a memo above the columns, and the selection
// line tells only the sort.
TEST_F(SupplyListReports, AdvancedSelectionPrintsItsConditionsAndTheSort) {
    for (int kind : {0, 1, 2}) {
        const QString t = imprimer(kind, TListeAppros::Validees,
                                   {QStringLiteral(" < Sélection avancée >"), QString(), QStringLiteral("Fournisseur"),
                                    QStringLiteral("Fournisseur : égal à ALPHA\nMontant : supérieur à 10")});
        EXPECT_TRUE(t.contains(QStringLiteral("Sélection avancée :"))) << kind << t.toStdString();
        // This is the second condition, after the line break: finding it shows that the memo
        // prints beyond its first line.
        EXPECT_TRUE(t.contains(QStringLiteral("Montant : supérieur à 10"))) << kind << t.toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("Tri par Fournisseur"))) << kind << t.toStdString();
        // With its angle brackets this is the search text passed in, which must not reach the
        // page; the heading checked above has a colon instead.
        EXPECT_FALSE(t.contains(QStringLiteral("< Sélection avancée >"))) << kind << t.toStdString();
    }
}

// One order's market lines over two pages: its number prints again at the top of the second page.
TEST_F(SupplyListReports, MarketsPrintTheOrderAgainOnANewPage) {
    // Removes the market lines of both orders, so that only the sixty lines of BC - 1 added below
    // are printed. Links go before entries and entries before rubrics, since each refers to the
    // next. The two range deletes also clear rows left by a run that stopped early, whose ids
    // would clash with the inserts.
    base().Execute("DELETE FROM APPROV_SUR_MARCHE");
    base().Execute("DELETE FROM NOMENCLATURES_MARCHES WHERE NOMENCLATURE_MARCHE_ID BETWEEN 68100 AND 68199");
    base().Execute("DELETE FROM RUBRIQUES_MARCHES WHERE RUBRIQUE_MARCHE_ID BETWEEN 68100 AND 68199");
    // Ids 68100 to 68159, inside the range the deletes cover; a larger count must stay below
    // 68200.
    for (int k = 0; k < 60; ++k) {
        const QString id = QString::number(68100 + k);
        // A single arg() fills every %1, so the rubric, its code and the entry made from it share
        // one number.
        base().Execute(QStringLiteral("INSERT INTO RUBRIQUES_MARCHES (RUBRIQUE_MARCHE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, "
                                      "CATEGORIE) VALUES (%1, '0750001A', 'R%1', 'Rubrique', 'F')").arg(id));
        base().Execute(QStringLiteral("INSERT INTO NOMENCLATURES_MARCHES (NOMENCLATURE_MARCHE_ID, ETABLISSEMENT_ID, "
                                      "RUBRIQUE_MARCHE_ID, PROCEDURE_ACHAT_ID) VALUES (%1, '0750001A', %1, 1)").arg(id));
        base().Execute(QStringLiteral("INSERT INTO APPROV_SUR_MARCHE (APPROVISIONNEMENT_ID, NOMENCLATURE_MARCHE_ID, EPCP, "
                                      "MONTANT) VALUES (68101, %1, 'N', 1)").arg(id));
    }
    // Takes the steps of imprimer() one by one, because that function returns the pages joined and
    // here each page is examined alone.
    dm->PreparerEditionListe(0, QStringLiteral("-1"), 2, 0);
    dm->tqListeApprovisionnements.Open();
    const report::DatasetSource source(dm->tqListeApprovisionnements);
    auto r = CreerEtatListeAppros(2, source, TEntetePage::Lire(base(), QStringLiteral("0750001A")), TListeAppros::Saisie, {});
    static QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("marches.pdf"));
    report::writePdf(*r->render(), chemin);
    const QStringList pages = PdfPages(chemin);
    // A failure here leaves the test at once, before the closing deletes; the deletes at its start
    // make up for that on the next run.
    ASSERT_GE(pages.size(), 2);
    // Exactly one per page: none would mean that the order's fields stay blank after a page break,
    // more than one that they are repeated within a page.
    for (const QString& page : pages) EXPECT_EQ(occurrences(page, QStringLiteral("PAPETERIE")), 1) << page.toStdString();
    // Takes the sixty rows away again in the same order, links first, so that later tests do not
    // meet them.
    base().Execute("DELETE FROM APPROV_SUR_MARCHE");
    base().Execute("DELETE FROM NOMENCLATURES_MARCHES WHERE NOMENCLATURE_MARCHE_ID BETWEEN 68100 AND 68199");
    base().Execute("DELETE FROM RUBRIQUES_MARCHES WHERE RUBRIQUE_MARCHE_ID BETWEEN 68100 AND 68199");
}
