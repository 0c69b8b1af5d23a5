// The budget view's data module: which services it lists and in which order, their figures, the
// services of the search combo, the current service kept across a refresh, and the printed budget.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTemporaryDir>
#include <vector>

#include "platform/db/statement.h"
#include "framework/data_module.h"
#include "ledrin/ledger/budget_report.h"
#include "ledrin/ledger/budget_view.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "platform/report/document.h"

using namespace qor::ledrin::ledger;

using namespace qor;
using namespace qor::testing;

namespace {

// A service as a case describes it. The members with defaults come last, so a case can stop after
// the amounts and get a visible service of the first establishment, type "A", order 0.
struct Service {
    int id;
    const char* code;
    const char* utilisation;
    std::int64_t credits, mouvements;  // in cents
    const char* visible = "O";
    const char* etablissement = "0750001A";
    const char* type = "A";
    int ordre = 0;
};

// Replaces the content of both tables, so a call leaves just the services given. Each service is
// written as a reference row and a budget row under the same id, so the id a test chooses is the
// one the data module returns.
void seed(const std::vector<Service>& services) {
    db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral("DELETE FROM SERVICES"));
    db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral("DELETE FROM SERVICES_REFERENCES"));
    for (const Service& s : services) {
        db::Run(TdmModeleModule::RequiredConnection(), 
            QStringLiteral("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, "
                           "LIBELLE, TYPE_SERVICE, ORDRE) VALUES (:id, :e, :code, :lib, :type, :ordre)"),
            {{QStringLiteral("id"), s.id},
             {QStringLiteral("e"), QString::fromLatin1(s.etablissement)},
             {QStringLiteral("code"), QString::fromLatin1(s.code)},
             {QStringLiteral("lib"), QStringLiteral("Service ") + QString::fromLatin1(s.code)},
             {QStringLiteral("type"), QString::fromLatin1(s.type)},
             {QStringLiteral("ordre"), s.ordre}});
        // Amounts arrive in cents and a raw Currency unit is a hundredth of a cent, hence the
        // factor 100: 25050 cents become 2505000 raw, that is 250.50.
        db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral(
                      "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION, "
                      "VISIBLE_COMPTABLE, CREDITS_COMPTABLE, MOUVEMENTS_COMPTABLE) VALUES (:id, :id, :u, "
                      ":v, :c, :m)"),
                  {{QStringLiteral("id"), s.id},
                   {QStringLiteral("u"), QString::fromLatin1(s.utilisation)},
                   {QStringLiteral("v"), QString::fromLatin1(s.visible)},
                   {QStringLiteral("c"), Currency::fromRaw(s.credits * 100)},
                   {QStringLiteral("m"), Currency::fromRaw(s.mouvements * 100)}});
    }
}

// "CODE available" of each listed row, in list order.
QStringList rowsOf(db::Query& q) {
    // Starts again from the first row wherever the cursor was, and leaves it past the last one.
    QStringList out;
    for (q.First(); !q.Eof(); q.Next())
        out << q.FieldByName(QStringLiteral("CODE")).AsString() + QLatin1Char(' ') +
                   q.FieldByName(QStringLiteral("DISPONIBLE")).AsCurrency().toString(2);
    return out;
}

class BudgetView : public ::testing::Test {
  protected:
    // Runs once before the suite's tests. The application is created only if none exists yet, and
    // its arguments are static because QGuiApplication keeps references to them.
    static void SetUpTestSuite() {
        if (!QGuiApplication::instance()) {
            static int argc = 1;
            static char name[] = "test_budget_view";
            static char* argv[] = {name, nullptr};
            new QGuiApplication(argc, argv);  // fonts for the printed budget; lives for the whole program
        }
        SeedEstablishments();
    }
    // Each test gets its own program state. The data modules are locals of the test bodies, so
    // they are destroyed before TearDown releases it.
    void SetUp() override { state = std::make_unique<ProgramState>(); }
    void TearDown() override { state.reset(); }
    std::unique_ptr<ProgramState> state;
};

}  // namespace

TEST_F(BudgetView, ListedServicesAndTheirFigures) {
    struct Case {
        const char* what;
        std::vector<Service> services;
        int selection;
        int service;
        QStringList rows;
    };
    // The available amount is the budget less the movements: 1000.00 - 250.50 = 749.50 for ALO, 0
    // - 120.00 = -120.00 for MVT, which is listed because it has moved although nothing was
    // budgeted. In the last case type goes before order, so C comes last in spite of its order 0;
    // Z leads type A with order 1, and A and B, equal on order, are sorted by code.
    const Case cases[] = {
        {"nothing budgeted or moved, hidden, or another establishment's: never listed",
         {{1, "ALO", "D", 100000, 25050},
          {2, "ZERO", "D", 0, 0},
          {3, "CACHE", "D", 50000, 0, "N"},
          {4, "AUTRE", "D", 50000, 0, "O", "0750002B"},
          {5, "MVT", "R", 0, 12000}},
         sbTout,
         -1,
         {"ALO 749.50", "MVT -120.00"}},
        {"movements beyond the budget: a negative available amount",
         {{1, "VE", "D", 30000, 41225}},
         sbTout,
         -1,
         {"VE -112.25"}},
        {"expenses only",
         {{1, "ALO", "D", 1000, 0}, {2, "SRH", "R", 2000, 0}},
         sbDepenses,
         -1,
         {"ALO 10.00"}},
        {"revenue only", {{1, "ALO", "D", 1000, 0}, {2, "SRH", "R", 2000, 0}}, sbRecettes, -1, {"SRH 20.00"}},
        {"one service", {{1, "ALO", "D", 1000, 0}, {2, "SRH", "R", 2000, 0}}, sbUnService, 2, {"SRH 20.00"}},
        {"one service, none chosen: an empty list", {{1, "ALO", "D", 1000, 0}}, sbUnService, -1, {}},
        {"list order: type, order, code",
         {{1, "C", "D", 100, 0, "O", "0750001A", "B", 0},
          {2, "B", "D", 100, 0, "O", "0750001A", "A", 2},
          {3, "A", "D", 100, 0, "O", "0750001A", "A", 2},
          {4, "Z", "R", 100, 0, "O", "0750001A", "A", 1}},
         sbTout,
         -1,
         {"Z 1.00", "A 1.00", "B 1.00", "C 1.00"}},
    };
    for (const Case& c : cases) {
        seed(c.services);
        TdmVisuBudget dm(EtablissementCourant->ETABLISSEMENT_ID);
        // The selection and the service are set before the query is opened. The service counts
        // only for sbUnService; the other cases pass -1.
        dm.PreparerGrille(c.selection, c.service);
        dm.qrGrilleVisu.Open();
        EXPECT_EQ(rowsOf(dm.qrGrilleVisu), c.rows) << c.what;
    }
}

TEST_F(BudgetView, UseAsShown) {
    // Blanks around the stored letter and its case are ignored, an unknown letter is shown as it
    // is, and an empty or blank value stands for both uses.
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {{"D", "Dépenses"}, {"r ", "Recettes"},           {" d", "Dépenses"},
                 {"X", "X"},        {"", "Recettes et dépenses"}, {"  ", "Recettes et dépenses"}};
    for (const auto& c : cases)
        EXPECT_EQ(TdmVisuBudget::UtilisationAffichee(QString::fromUtf8(c.stored)), QString::fromUtf8(c.shown))
            << c.stored;
}

TEST_F(BudgetView, GridTextsSearchItemsAndCurrentService) {
    // Same type and order for the three, so they are listed by code: ALO in row 0, SRH in row 1,
    // VE in row 2.
    seed({{1, "ALO", "D", 123450, 3450}, {2, "SRH", "R", 2000, 0}, {3, "VE", "D", 1000, 0}});
    TdmVisuBudget dm(EtablissementCourant->ETABLISSEMENT_ID);
    dm.PreparerGrille(sbTout, -1);
    dm.qrGrilleVisu.Open();
    EXPECT_EQ(dm.qrGrilleVisu.CellDisplayText(0, 1), QStringLiteral("ALO - Dépenses"));
    EXPECT_EQ(dm.qrGrilleVisu.CellDisplayText(1, 1), QStringLiteral("SRH - Recettes"));
    EXPECT_FALSE(dm.qrGrilleVisu.CellDisplayText(0, 6).isEmpty());

    std::vector<std::pair<QString, int>> items;
    // The callback receives the text and the id of each entry. Only the choice of one service
    // needs a list, so sbDepenses must not call it; the vector is cleared in between to make that
    // visible.
    dm.RemplirValeursSelection(sbUnService, [&](const QString& t, int id) { items.emplace_back(t, id); });
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], std::make_pair(QStringLiteral("ALO D - Service ALO"), 1));
    EXPECT_EQ(items[1].second, 2);
    items.clear();
    dm.RemplirValeursSelection(sbDepenses, [&](const QString& t, int id) { items.emplace_back(t, id); });
    EXPECT_TRUE(items.empty());

    // The search takes the beginning of a code in any case and moves the current row: "sr" lands
    // on SRH, which the next checks read.
    EXPECT_TRUE(dm.Atteindre(QStringLiteral("sr")));
    EXPECT_EQ(dm.GetServiceCourant(), 2);
    const TInfosService s = dm.InfosServiceCourant();
    EXPECT_EQ(s.code, QStringLiteral("SRH"));
    EXPECT_EQ(s.utilisation, QStringLiteral("R"));
    EXPECT_EQ(s.disponible, Currency::fromUnits(20));

    // A refresh comes back to the service, or to the first row once it is no longer listed.
    const int courant = dm.GetServiceCourant();
    // The service is restored in this order: prepare, open, then position, since the row can only
    // be found in the reopened list.
    dm.PreparerGrille(sbTout, -1);
    dm.qrGrilleVisu.Open();
    dm.PositionnerService(courant);
    EXPECT_EQ(dm.GetServiceCourant(), 2);
    // SRH is a revenue service and drops out of the expenses, so positioning falls back to the
    // first row, ALO.
    dm.PreparerGrille(sbDepenses, -1);
    dm.qrGrilleVisu.Open();
    dm.PositionnerService(courant);
    EXPECT_EQ(dm.GetServiceCourant(), 1);

    // With the query closed there is no current service: the id is -1, while asking for its
    // details throws.
    dm.qrGrilleVisu.Close();
    EXPECT_EQ(dm.GetServiceCourant(), -1);
    EXPECT_THROW(dm.InfosServiceCourant(), EQorError);
}

// The printed budget: services grouped by use with each group's sums, the closing note; the layout is
// pinned by a reference dump and the PDF reads back the same texts.
TEST_F(BudgetView, PrintedBudget) {
    seed({{1, "ALO", "D", 100000, 25050},
          {2, "VE", "D", 30000, 41225},
          {3, "SRH", "R", 200000, 150000},
          {4, "ZERO", "R", 0, 0}});
    TdmVisuBudget dm(EtablissementCourant->ETABLISSEMENT_ID);
    dm.OuvrirEditionBudget(sbTout, -1);
    dm.qrEditionBudget.Open();
    auto report = CreerEtatBudget(dm.qrEditionBudget, TEntetePage::Courant());
    // Rendered once, and the same document serves for the reference dump and the PDF, so both
    // checks bear on the same pages.
    auto document = report->render();
    ASSERT_EQ(document->pageCount(), 1);
    // The comparison returns the differences as text, so an empty string means that the layout is
    // unchanged.
    const QString diff = CompareWithReference(QStringLiteral("budget"), document->textDump());
    EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
    EXPECT_EQ(report->title(), QStringLiteral("Aperçu avant impression du budget"));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("budget.pdf"));
    report->printToPdf(*document, pdf);
    const QStringList pages = PdfPages(pdf);
    // Stops here if the page count is wrong, since pages[0] is read below.
    ASSERT_EQ(pages.size(), 1);
    // The expense group adds 250.50 + 412.25 = 662.75 of movements and 749.50 - 112.25 = 637.25
    // available; the revenue group leaves 2000.00 - 1500.00 = 500.00.
    for (const char* text : {"Académie de Paris",
                             "Exercice 2024",
                             "ETABLISSEMENT :",
                             "0750001A LYCEE CONDORCET PARIS",
                             "Page n° 1",
                             "Le 15/03/2024",
                             "BUDGET",
                             "Service",
                             "Libellé",
                             "Montant budget",
                             "comptables *",
                             "Montant disponible",
                             "Dépenses",
                             "Recettes",
                             "749.50",
                             "-112.25",
                             "662.75",
                             "637.25",
                             "500.00",
                             "Sous réserve de validation des écritures en attente"})
        EXPECT_TRUE(pages[0].contains(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(pages[0].contains(QStringLiteral("ZERO")));
}

// Once every service is printed, a page that holds only the last totals or the note has no heading.
TEST_F(BudgetView, HeadingLeftOffOncePastTheLastService) {
    bool found = false;
    // The length at which the totals or the note pass alone to a new page depends on the layout,
    // so it is searched for instead of being fixed.
    for (int n = 45; n <= 70 && !found; ++n) {
        std::vector<Service> services;
        // The code is the same for all, which gives them the label "Service S" that marks a page
        // still holding services; the order i keeps the rows apart.
        for (int i = 1; i <= n; ++i) services.push_back({i, "S", "D", 1000, 0, "O", "0750001A", "A", i});
        seed(services);
        TdmVisuBudget dm(EtablissementCourant->ETABLISSEMENT_ID);
        dm.OuvrirEditionBudget(sbTout, -1);
        dm.qrEditionBudget.Open();
        auto document = CreerEtatBudget(dm.qrEditionBudget, TEntetePage::Courant())->render();
        const QString last = document->pageTextDump(document->pageCount() - 1);
        // Skips the lengths that fit on one page and those whose last page still lists a service.
        if (document->pageCount() < 2 || last.contains(QStringLiteral("Service S"))) continue;
        found = true;
        EXPECT_FALSE(last.contains(QStringLiteral("BUDGET"))) << n << "\n" << last.toStdString();
        EXPECT_TRUE(last.contains(QStringLiteral("Sous réserve de validation"))) << n;
        EXPECT_TRUE(document->pageTextDump(0).contains(QStringLiteral("BUDGET")));
    }
    // Without this the test would pass having checked nothing when no length in the range fits.
    EXPECT_TRUE(found) << "no length of list put the end of the budget on a page of its own";
}
