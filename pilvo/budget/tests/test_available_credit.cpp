// The available-credit formulas on one fixture budget line: every counter moves each variant the way
// it should, the program's arithmetic and the SQL the queries sum with agree, and the grid's figure
// is net of the budget modifications still pending.
#include <gtest/gtest.h>

#include "budget_fixture.h"
#include "db/testing/printers.h"
#include "pilvo/budget/available_credit.h"
#include "pilvo/budget/budget_grid_query.h"
#include "platform/db/statement.h"

using namespace qor::pilvo::budget;

using namespace qor;
using namespace qor::pilvo;

namespace {

// Each test runs on a fixture object of its own, with a new connection and a budget rebuilt in
// SetUp, so the counters one test changes never reach the next. The line numbers used below (1 to
// 7) are the IMPUTATION_ID values of the fixture table.
class Disponibles : public ::testing::Test {
  protected:
    std::unique_ptr<db::Connection> c = qor::testing::TestDatabase::Instance().ConnectApp();
    void SetUp() override { budget_test::CreerBudget(*c); }

    // Reads one line's counters from the base as they stand at the call, so a test must call it
    // again after an UPDATE to see the change.
    CompteursLigne lire(int imputation) {
        auto q = db::OpenStatement(*c,
                                   "SELECT BUDGETISE, CHARGES_BRUTES, REVERSEMENTS, ENGAGEMENTS_EN_COURS, "
                                   "LIQUIDATIONS_EN_COURS, RECETTES_BRUTES, ANNULATIONS_RECETTES, RECETTES_EN_COURS "
                                   "FROM IMPUTATIONS WHERE IMPUTATION_ID = :ID",
                                   {{"ID", imputation}});
        CompteursLigne l;
        // The pointers follow the column order of the SELECT, because column i is written through
        // pointer i. A counter added or moved must change in both lists, and the loop bound with
        // them, or amounts land in the wrong field without an error.
        Currency* champs[] = {&l.budgetise,      &l.chargesBrutes,       &l.reversements,   &l.engagementsEnCours,
                              &l.liquidationsEnCours, &l.recettesBrutes, &l.annulationsRecettes, &l.recettesEnCours};
        for (int i = 0; i < 8; ++i) *champs[i] = q->Fields(i).AsCurrency();
        return l;
    }
    // Has the server compute the same formula from the stored columns, where Disponible works on
    // counters already read. The alias passed to the builder must be the one in the FROM clause.
    Currency sql(FormuleDisponible f, int imputation) {
        return db::ScalarCurrency(*c, "SELECT " + SommeDisponibleSQL(f, "I") + " FROM IMPUTATIONS I WHERE I.IMPUTATION_ID = :ID",
                                  {{"ID", imputation}});
    }
};

TEST_F(Disponibles, FixtureLinesGiveTheirKnownCredits) {
    EXPECT_EQ(Disponible(FormuleDisponible::Depense, lire(1)), Currency::fromUnits(835));
    EXPECT_EQ(Disponible(FormuleDisponible::RecetteControle, lire(6)), Currency::fromUnits(710));
    EXPECT_EQ(Disponible(FormuleDisponible::RecetteARecouvrer, lire(6)), Currency::fromUnits(660));
    EXPECT_EQ(CreditsService(Currency::fromUnits(10000), Currency::fromUnits(1000)), Currency::fromUnits(9000));
}

// Each counter raised by 10 on line 1: the change of each variant, in the program and in SQL.
TEST_F(Disponibles, EachCounterMovesEachVariantItsOwnWay) {
    struct Cas {
        const char* colonne;
        int depense, recetteControle, recetteARecouvrer;
    };
    // Each row holds a column and the signed effect of +10 on the three variants. The last two
    // columns belong to no variant; lire does not select them, so for these rows it is the SQL
    // side that would reveal a formula counting them.
    const Cas cas[] = {
        {"BUDGETISE", +10, +10, +10},           {"CHARGES_BRUTES", -10, 0, 0},
        {"ENGAGEMENTS_EN_COURS", -10, 0, 0},    {"LIQUIDATIONS_EN_COURS", -10, 0, 0},
        {"REVERSEMENTS", +10, 0, 0},            {"RECETTES_BRUTES", 0, -10, -10},
        {"ANNULATIONS_RECETTES", 0, +10, +10},  {"RECETTES_EN_COURS", 0, 0, -10},
        {"ENGAGEMENTS_EXERCICE", 0, 0, 0},      {"BUDGETISE_EXTOURNE", 0, 0, 0},
    };
    // Same order as the three amounts of Cas and as attendus below, since one index f runs through
    // them all.
    const FormuleDisponible formules[] = {FormuleDisponible::Depense, FormuleDisponible::RecetteControle,
                                          FormuleDisponible::RecetteARecouvrer};
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.colonne);
        const CompteursLigne avant = lire(1);
        Currency avantSql[3];
        for (int f = 0; f < 3; ++f) avantSql[f] = sql(formules[f], 1);
        // A column name cannot be a bound value, so it is put into the text; the single arg call
        // fills both %1 markers.
        c->Execute(QStringLiteral("UPDATE IMPUTATIONS SET %1 = %1 + 10 WHERE IMPUTATION_ID = 1").arg(k.colonne));
        const CompteursLigne apres = lire(1);
        const int attendus[] = {k.depense, k.recetteControle, k.recetteARecouvrer};
        for (int f = 0; f < 3; ++f) {
            const Currency delta = Currency::fromUnits(attendus[f]);
            EXPECT_EQ(Disponible(formules[f], apres) - Disponible(formules[f], avant), delta) << "formula " << f;
            EXPECT_EQ(sql(formules[f], 1) - avantSql[f], delta) << "SQL of formula " << f;
            // Equal changes alone would let the two sides differ by a constant, so the resulting
            // amounts are compared as well.
            EXPECT_EQ(sql(formules[f], 1), Disponible(formules[f], apres)) << "formula " << f;
        }
    }
}

TEST_F(Disponibles, SummedFormOverSeveralLinesIsTheSumOfTheirCredits) {
    const Currency somme = db::ScalarCurrency(
        *c, "SELECT " + DisponibleSQL(FormuleDisponible::Depense, "I", true) + " FROM IMPUTATIONS I WHERE I.IMPUTATION_ID IN (1, 2, 3)");
    EXPECT_EQ(somme, Currency::fromUnits(835 + 500 + 300));
    // The alias is written into the statement text, so one that is not a plain name must throw
    // instead of producing SQL.
    EXPECT_THROW(DisponibleSQL(FormuleDisponible::Depense, "I; DROP", false), std::invalid_argument);
}

// A service's available amount sums every line of the service, a commitment on any of them included;
// a service without line has 0.
TEST_F(Disponibles, ServiceAvailableIsTheSumOfItsLines) {
    // The column passed refers to the outer alias S, which ties the sum to the service row being
    // read.
    const auto service = [&](int id, FormuleDisponible f) {
        return db::ScalarCurrency(*c, "SELECT " + DisponibleServiceSQL(f, "S.SERVICE_ID") +
                                          " FROM SERVICES S WHERE S.SERVICE_ID = :ID",
                                  {{"ID", id}});
    };
    EXPECT_EQ(service(10, FormuleDisponible::Depense), Currency::fromUnits(835 + 500 + 300 + 200));
    EXPECT_EQ(service(20, FormuleDisponible::RecetteARecouvrer), Currency::fromUnits(660 + 50));
    EXPECT_EQ(service(12, FormuleDisponible::Depense), Currency());
    c->Execute("UPDATE IMPUTATIONS SET ENGAGEMENTS_EN_COURS = ENGAGEMENTS_EN_COURS + 150 WHERE IMPUTATION_ID = 3");
    EXPECT_EQ(service(10, FormuleDisponible::Depense), Currency::fromUnits(1835 - 150));
    EXPECT_THROW(DisponibleServiceSQL(FormuleDisponible::Depense, "S.SERVICE_ID) OR (1"), std::invalid_argument);
}

TEST_F(Disponibles, PendingModificationsNetTheAvailableCredit) {
    // The three amounts are given by position: the first is subtracted, the other two are added,
    // so 835 becomes 772.
    const ModificationsEnAttente m{Currency::fromUnits(100), Currency::fromUnits(30), Currency::fromUnits(7)};
    EXPECT_EQ(DisponibleNetDesModifications(Currency::fromUnits(835), m), Currency::fromUnits(835 - 100 + 30 + 7));
}

// The grid's MTDISPO on one fixture budget: pending decisions lower or raise it; validated or refused
// ones do not count.
class GrilleEnAttente : public Disponibles {
  protected:
    void SetUp() override {
        // The base SetUp must run first: it empties CODES_OPERATIONS and DBM and would delete the
        // rows inserted below.
        Disponibles::SetUp();
        c->Execute("INSERT INTO CODES_OPERATIONS (CODE_OPERATION_ID, EMETTEUR_PLUS_MOINS) VALUES (1, 'M'), (2, 'P')");
        // Decision 1 is still open and decision 2 is validated by its date. Decision 3 has no date
        // either, so its result columns alone set it apart from an open one.
        c->Execute("INSERT INTO DBM (DBM_ID, ETABLISSEMENT_ID, DATE_VALIDATION, RESULTAT_CA_GLOBAL, RESULTAT_CA_ACCEPTE) VALUES "
                   "(1, '0759001X', NULL, NULL, NULL), (2, '0759001X', '2018-03-01', NULL, NULL), "
                   "(3, '0759001X', NULL, 'R', 'N')");
    }
    // Writes an operation with a single line, both under the same id, so each call within a test
    // takes a new one. A negative dbm stores NULL, meaning no decision is attached.
    void operation(int id, int dbm, int code, int imputation, const char* sens, int montant) {
        db::Run(*c, "INSERT INTO OPERATIONS_DBM (OPERATION_ID, DBM_ID, CODE_OPERATION_ID) VALUES (:ID, :DBM, :CODE)",
                {{"ID", id}, {"DBM", dbm < 0 ? db::Value() : db::Value(dbm)}, {"CODE", code}});
        db::Run(*c, "INSERT INTO LIGNES_OPERATIONS (LIGNE_OPERATION_ID, OPERATION_ID, IMPUTATION_ID, SENS, MONTANT) "
                    "VALUES (:ID, :ID, :IMP, :SENS, :MONTANT)",
                {{"ID", id}, {"IMP", imputation}, {"SENS", sens}, {"MONTANT", montant}});
    }
    // The grid row of service AP, domain PEDA, activity 13LAB.
    Currency mtdispo(const QString& base = QString()) {
        ParametresGrilleImputation p;
        p.etabId = budget_test::kEtab;
        p.nomBase = base;
        auto r = ConstruireRequeteGrille(p);
        auto q = db::OpenStatement(*c, r.sql, r.valeurs);
        EXPECT_TRUE(q->Locate("CODEDOMAINE;CODEACTIVITE", {db::Value("PEDA"), db::Value("13LAB")}));
        return q->FieldByName("MTDISPO").AsCurrency();
    }
};

TEST_F(GrilleEnAttente, FigureIsNetOfPendingOperationsOnly) {
    EXPECT_EQ(mtdispo(), Currency::fromUnits(1335));  // lines 1 and 2, nothing pending
    operation(1, -1, 1, 1, "E", 100);  // lowering, emitted, without decision: pending
    EXPECT_EQ(mtdispo(), Currency::fromUnits(1235));
    operation(2, 1, 2, 2, "E", 40);  // raising, emitted, decision not validated
    EXPECT_EQ(mtdispo(), Currency::fromUnits(1275));
    // The effect depends on both the code and the direction: code 1 lowers the line that emits, so
    // a line receiving under it gains 25.
    operation(3, 1, 1, 1, "R", 25);  // received
    EXPECT_EQ(mtdispo(), Currency::fromUnits(1300));
    // The two amounts differ so that a wrong total tells which operation was counted: 800 for this
    // one, 600 for the next. The 2013 base gives that 600, being 1300 - 700.
    operation(4, 2, 1, 1, "E", 500);  // decision validated: in the counters already
    operation(5, 3, 1, 1, "E", 700);  // refused by the board
    EXPECT_EQ(mtdispo(), Currency::fromUnits(1300));
    // On the 2013 base a board refusal later accepted ("N") still counts.
    EXPECT_EQ(mtdispo("qor2013"), Currency::fromUnits(600));
}

TEST_F(GrilleEnAttente, RevenueRowsArePerAccountAndSubtractTheRevenueInCourse) {
    ParametresGrilleImputation p;
    p.side = sRecette;
    p.etabId = budget_test::kEtab;
    auto r = ConstruireRequeteGrille(p);
    auto q = db::OpenStatement(*c, r.sql, r.valeurs);
    ASSERT_TRUE(q->Locate("CODEDOMAINE", db::Value("PEDA")));
    EXPECT_EQ(q->FieldByName("CODECOMPTE").AsString(), "7067");
    EXPECT_EQ(q->FieldByName("MTDISPO").AsCurrency(), Currency::fromUnits(660));
}

// The identifier lists of the grid are written from integers only.
TEST(ListesIdentifiants, OnlyIntegersReachTheStatement) {
    // The blanks around 12 are trimmed. The clause excludes the activities of the listed lines,
    // not just the lines themselves.
    EXPECT_EQ(ClauseExclusionImputations({"3", " 12 "}),
              "  AND I.Activite_id NOT IN ( SELECT Activite_id    FROM IMPUTATIONS   WHERE imputation_id IN ( 3, 12 ) )");
    // The bad text comes after a valid "1", so checking the first element is not enough. "1,2" is
    // refused too: an element holds one integer, in plain decimal digits.
    for (const char* mauvais : {"3) OR (1=1", "1,2", "x", "0x10", "1e3"}) {
        SCOPED_TRACE(mauvais);
        EXPECT_THROW(ClauseExclusionImputations({"1", mauvais}), std::invalid_argument);
    }
    EXPECT_THROW(ClauseExclusionImputations({}), std::invalid_argument);
    // The text form needs exactly one enclosing pair of parentheses; the same numbers without it
    // are refused below.
    EXPECT_EQ(LireListeIdentifiants("(4, 7)"), (std::vector<int>{4, 7}));
    EXPECT_THROW(LireListeIdentifiants("(4) OR 1=1 OR (5)"), std::invalid_argument);
    EXPECT_THROW(LireListeIdentifiants("4, 7"), std::invalid_argument);
}

TEST_F(GrilleEnAttente, ExcludedServicesAndActivitiesNarrowTheRows) {
    ParametresGrilleImputation p;
    p.etabId = budget_test::kEtab;
    // Service 10 is both required and excluded, so the two restrictions contradict each other and
    // the result shows which one is applied.
    p.restrictions = {rgService, rgServiceDiff};
    p.serviceId = 10;
    p.servicesExclus = {10};
    auto r = ConstruireRequeteGrille(p);
    auto q = db::OpenStatement(*c, r.sql, r.valeurs);
    // rgServiceDiff takes precedence: only SRH is left.
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName("CODESERVICE").AsString(), "SRH");

    // serviceId and servicesExclus keep their values but have no effect once their flags are gone:
    // 13LAB, used here by service 10 alone, is found again at the end.
    p.restrictions = {};
    p.imputationsExclues = {"1"};  // excludes the activity 13LAB wherever it is used
    r = ConstruireRequeteGrille(p);
    q = db::OpenStatement(*c, r.sql, r.valeurs);
    EXPECT_FALSE(q->Locate("CODEACTIVITE", db::Value("13LAB")));
    EXPECT_TRUE(q->Locate("CODEACTIVITE", db::Value("12SOR")));
    p.imputationsExclues = {" "};  // an empty list adds no condition
    r = ConstruireRequeteGrille(p);
    q = db::OpenStatement(*c, r.sql, r.valeurs);
    EXPECT_TRUE(q->Locate("CODEACTIVITE", db::Value("13LAB")));
}

}  // namespace
