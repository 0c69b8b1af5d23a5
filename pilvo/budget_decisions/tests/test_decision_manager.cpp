// The decision manager: the state record of a decision and the actions it allows, the labels of the
// decision tree, the groupings, the numbers, the attachment of pending operations and the snapshots.
#include <gtest/gtest.h>

#include "db/testing/printers.h"
#include "pilvo/budget_decisions/decision_manager.h"
#include "pilvo/budget_decisions/tests/decisions_fixture.h"

using namespace qor;
using namespace qor::pilvo::budget_decisions;
using namespace qor::testing;
using namespace decisions_test;

namespace {

// Builds a decision record from plain literals. The two global results come before the two edition
// states, board (CA) ahead of authorities (AC) in each pair, so swapped arguments still compile
// but describe another state. The letters are passed as two characters padded with a blank, and
// two blanks mean no result yet. The date flag sets one fixed day, since the cases only need a
// date to be present or absent.
TDBMInfos infos(int type, std::int64_t id, const char* ca, const char* ac, const char* eca, const char* eac,
                bool date, int numero = -1) {
    TDBMInfos i;
    i.type = type;
    i.DBM_ID = id;
    i.NUMERO = numero;
    i.RESULTAT_CA_GLOBAL = QString::fromLatin1(ca);
    i.RESULTAT_AC_GLOBAL = QString::fromLatin1(ac);
    i.EDITION_CA = QString::fromLatin1(eca);
    i.EDITION_AC = QString::fromLatin1(eac);
    if (date) i.DATE_VALIDATION = QDate(2024, 3, 1);
    return i;
}

TEST(TDBMInfos, ThePredicatesTellWhichManagementActionApplies) {
    struct Cas {
        const char* nom;
        TDBMInfos i;
        const char* attendu;  // valider, éditer CA, résultat CA, éditer AC, résultat AC, modifier
    };
    // Each expected string has six fixed positions, with a dash where the action is refused. For
    // example, "---A-M" for a vote the board modified allows the authorities' edition and a change
    // of the operation, and nothing else. The refused vote differs only by R instead of M in the
    // board result and loses just the last letter. The two office decisions differ only in the
    // board edition, A against N, which is what opens or closes the edition.
    const Cas cas[] = {
        {"information category", TDBMInfos::CreateCategorie(1), "V-----"},
        {"vote category", TDBMInfos::CreateCategorie(2), "-E----"},
        {"office category", TDBMInfos::CreateCategorie(3), "V-----"},
        {"officer category", TDBMInfos::CreateCategorie(4), "V-----"},
        {"vote printed for the board", infos(2, 5, "  ", "  ", "O ", "N ", false), "-ER---"},
        {"vote modified by the board", infos(2, 5, "M ", "  ", "A ", "N ", false), "---A-M"},
        {"vote refused by the board", infos(2, 5, "R ", "  ", "A ", "N ", false), "---A--"},
        {"vote printed for the authorities", infos(2, 5, "A ", "  ", "A ", "O ", false), "---AR-"},
        {"vote partly accepted by the authorities", infos(2, 5, "A ", "P ", "A ", "A ", false), "V----M"},
        {"vote accepted, validated", infos(2, 5, "A ", "A ", "A ", "A ", true), "------"},
        {"office decision printed", infos(3, 5, "  ", "  ", "A ", "N ", true), "------"},
        {"office decision not printed", infos(3, 5, "  ", "  ", "N ", "N ", true), "-E----"},
    };
    for (const Cas& k : cas) {
        // The predicates must be called in the same order as the positions of the expected string.
        // Wrapping the first character in a QString makes the rest of the chain string
        // concatenation.
        const QString r = QString(k.i.PeutValider() ? QLatin1Char('V') : QLatin1Char('-')) +
                          (k.i.PeutEditerCA() ? QLatin1Char('E') : QLatin1Char('-')) +
                          (k.i.PeutSaisirResultatCA() ? QLatin1Char('R') : QLatin1Char('-')) +
                          (k.i.PeutEditerAC() ? QLatin1Char('A') : QLatin1Char('-')) +
                          (k.i.PeutSaisirResultatAC() ? QLatin1Char('R') : QLatin1Char('-')) +
                          (k.i.PeutModifierOperation() ? QLatin1Char('M') : QLatin1Char('-'));
        EXPECT_EQ(r, k.attendu) << k.nom;
    }
}

class Gestion : public ::testing::Test {
  protected:
    // Runs once for the whole suite, so the tests share the establishments, while the budget and
    // the manager are rebuilt for each test.
    static void SetUpTestSuite() { SeedEstablishments(); }
    // The program state has to exist first: it supplies the connection for the budget as well as
    // the data module and context the manager is built on.
    void SetUp() override {
        state = std::make_unique<ProgramState>();
        CreerBudget(c());
        gestion = std::make_unique<TDBMGestion>(*state->dm, state->Context());
    }
    // A test may end, or stop on a failed assertion, with its transaction still open, so the
    // rollback comes first, while the connection is alive. The manager is then released before the
    // state it was built from.
    void TearDown() override {
        if (state->dm->InTransaction()) state->dm->Rollback();
        gestion.reset();
        state.reset();
    }
    db::Connection& c() { return state->dm->MyConnection(); }
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<TDBMGestion> gestion;
};

TEST_F(Gestion, TheTreeLabelsFollowTheNumberTheDateAndTheResults) {
    // Rows 1 to 5 are type V and come back under type 2, row 6 (D) under type 4 and row 7 (O)
    // under type 3. A number of -1 marks a decision that has none yet.
    db::Run(c(), "INSERT INTO DBM (DBM_ID, ETABLISSEMENT_ID, NUMERO, TYPE, DATE_VALIDATION, EDITION_CA, EDITION_AC, "
                 "RESULTAT_CA_GLOBAL, RESULTAT_AC_GLOBAL, REGROUPEMENT_DBM_INFO_ID) VALUES "
                 "(1, '0750001A', -1, 'V', NULL, 'O', 'N', NULL, NULL, NULL), "
                 "(2, '0750001A', -1, 'V', NULL, 'A', 'N', 'M', NULL, NULL), "
                 "(3, '0750001A', -1, 'V', NULL, 'A', 'N', 'R', NULL, NULL), "
                 "(4, '0750001A', 3, 'V', '2024-03-01', 'A', 'A', 'A', 'A', NULL), "
                 "(5, '0750001A', 4, 'V', NULL, 'A', 'A', 'A', 'R', NULL), "
                 "(6, '0750001A', 2, 'D', NULL, 'N', 'N', NULL, NULL, 9), "
                 "(7, '0750001A', -1, 'O', '2024-04-02', 'N', 'N', NULL, NULL, NULL)");
    QStringList libelles;
    // Two blanks in a filter leave it inactive, so all five V rows are returned.
    for (const auto& n : gestion->RemplirArbre(2, QStringLiteral("  "), QStringLiteral("  "), QStringLiteral("  ")))
        libelles << n.libelle;
    // Numbered decisions come first, highest number first, then rows 3, 2 and 1. Without a number
    // the label follows the board result: R gives "refusée", M gives "votée", null gives
    // "provisoire".
    EXPECT_EQ(libelles.join(QStringLiteral(" | ")),
              "DBM n°4 (Rejetée) | DBM n°3 du 01/03/2024 | DBM refusée | DBM votée | DBM provisoire");
    auto dos = gestion->RemplirArbre(4, QStringLiteral("  "), QStringLiteral("  "), QStringLiteral("  "));
    ASSERT_EQ(dos.size(), 1u);
    EXPECT_EQ(dos[0].libelle, "DO n°2");
    EXPECT_EQ(dos[0].infos.REGROUPEMENT_DBM_INFO_ID, 9);
    // A null result in the database is read back as two blanks, the same form the predicates and
    // filters work with.
    EXPECT_EQ(dos[0].infos.RESULTAT_CA_GLOBAL, "  ");
    EXPECT_TRUE(dos[0].infos.DATE_VALIDATION.isNull());
    EXPECT_EQ(gestion->RemplirArbre(3, QStringLiteral("  "), QStringLiteral("  "), QStringLiteral("  "))[0].libelle,
              "Inscription d'office du 02/04/2024");
    // "-R" on the board result keeps the rows that are not refused, null ones included.
    EXPECT_EQ(gestion->RemplirArbre(2, QStringLiteral("  "), QStringLiteral("  "), QStringLiteral("-R")).size(), 4u);
    // "+A" on the board edition keeps rows 2, 3, 4 and 5; row 1 is at O.
    EXPECT_EQ(gestion->RemplirArbre(2, QStringLiteral("+A"), QStringLiteral("  "), QStringLiteral("  ")).size(), 4u);
    // The flag picks a separate number series: false finds 4 among the V rows, true finds 2 on the
    // D row.
    EXPECT_EQ(gestion->GetMaxNumeroDBM(false), 4);
    EXPECT_EQ(gestion->GetMaxNumeroDBM(true), 2);
}

TEST_F(Gestion, ValidatingInformationDecisionsGroupsAttachesAndSnapshots) {
    EcrireOperation(c(), 1, 1, 21, {{4, "E", "100"}, {1, "R", "100"}});
    EcrireOperation(c(), 2, 2, 22, {{4, "E", "50"}, {2, "R", "50"}});
    // Everything below runs in this transaction, which is never committed here; TearDown rolls it
    // back.
    state->dm->StartTrans();
    // -1 means that no grouping is open for the establishment.
    EXPECT_EQ(gestion->GetRegroupementOuvert(1), -1);
    const std::int64_t regroupement = gestion->CreerRegroupement();
    const std::int64_t dbm = gestion->InsereDBM(1, 1, regroupement);
    EXPECT_EQ(gestion->GetRegroupementOuvert(1), regroupement);
    // Only the information operation (code 21) joins the information decision.
    EXPECT_EQ(gestion->AttacherOperations(dbm, 1, false), 1);
    EXPECT_EQ(db::ScalarInteger(c(), "SELECT DBM_ID FROM OPERATIONS_DBM WHERE OPERATION_ID = 1"), dbm);
    // The operation left out keeps its row with a null decision, so it is still pending.
    EXPECT_EQ(db::ScalarInteger(c(), "SELECT COUNT(*) FROM OPERATIONS_DBM WHERE OPERATION_ID = 2 AND DBM_ID IS NULL"), 1);
    // Every service of the establishment with budget lines, once per grouping.
    EXPECT_EQ(gestion->HistoriserServices(1, regroupement), 4);
    EXPECT_EQ(gestion->HistoriserServices(1, regroupement), 0);
    // The snapshot must be taken before this call, because the decision's amounts are added to the
    // credits it holds.
    gestion->AppliqueDBM(dbm, regroupement, true);
    // The services' credits before (their lines' budget: 1 500 and 1 050), then the decision's part.
    EXPECT_EQ(db::ScalarCurrency(c(), "SELECT CREDITS FROM HISTORISE_SERVICES_INFO WHERE SERVICE_ID = 10"),
              Currency::fromUnits(1600));
    // 1 050 plus the 100 of operation 1 gives 1 150; the 50 of operation 2 stays out because it
    // was not attached.
    EXPECT_EQ(db::ScalarCurrency(c(), "SELECT CREDITS FROM HISTORISE_SERVICES_INFO WHERE SERVICE_ID = 20"),
              Currency::fromUnits(1150));
    // The live credits of the service move together with its snapshot.
    EXPECT_EQ(db::ScalarCurrency(c(), "SELECT CREDITS FROM SERVICES WHERE SERVICE_ID = 10"), Currency::fromUnits(1600));
    QString numeros;
    QDate date;
    EXPECT_EQ(gestion->GetNumerosDBM(regroupement, 1, numeros, date), 1);
    EXPECT_EQ(numeros, "1");
    // Puts the decision at board edition O and authorities' edition N, the starting letters the
    // next step looks for.
    gestion->MAJDBM(dbm, QStringLiteral("O "), QStringLiteral("N "), QStringLiteral("  "), QStringLiteral("  "), QDate());
    EXPECT_EQ(db::ScalarString(c(), "SELECT CONCAT(EDITION_CA, EDITION_AC) FROM DBM WHERE DBM_ID = " + QString::number(dbm)),
              "ON");
    // The amounts are positional: the first is read back below as CAF_IAF_RAPPEL and the third as
    // ALIEN_RESSOURCES.
    const TMontantsEdition montants{m("1000.1234"), m("0"), m("-2.5")};
    // Each pair gives the new letter, then the old one: the board edition goes from O to A while
    // the authorities' edition stays at N. The result is the number of decisions moved.
    EXPECT_EQ(gestion->MajEditions(QStringLiteral("A"), QStringLiteral("O"), QStringLiteral("N"), QStringLiteral("N"),
                                   &montants, -1, 1),
              1);
    // The kept amounts are exact, to the fourth decimal.
    EXPECT_EQ(db::ScalarCurrency(c(), "SELECT CAF_IAF_RAPPEL FROM DBM WHERE DBM_ID = " + QString::number(dbm)),
              m("1000.1234"));
    EXPECT_EQ(db::ScalarCurrency(c(), "SELECT ALIEN_RESSOURCES FROM DBM WHERE DBM_ID = " + QString::number(dbm)), m("-2.5"));
    // Nothing left at the old letters: nothing moves, and the caller is told so by the count.
    EXPECT_EQ(gestion->MajEditions(QStringLiteral("A"), QStringLiteral("O"), QStringLiteral("N"), QStringLiteral("N"),
                                   nullptr, -1, 1),
              0);
}

}  // namespace
