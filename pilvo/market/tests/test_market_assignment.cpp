// The nomenclature's running totals and thresholds against the base: only the fourteen columns are
// ever written, a new pair enters both current versions, the remaining threshold's terms, what a
// document already holds given back, two workstations raising the same total at once, and the
// shared module living while held.
#include <gtest/gtest.h>

#include <thread>

#include "db/testing/printers.h"
#include "framework/transaction_guard.h"
#include "pilvo/market/market_assignment.h"
#include "pilvo/market/tests/market_fixture.h"
#include "platform/db/statement.h"

using namespace qor::pilvo::market;

using namespace qor;
using namespace qor::pilvo;
using namespace qor::testing;

namespace {

db::Connection& base() {
    // Opened at the first call and then shared by the tests of this program until it exits.
    static std::unique_ptr<db::Connection> c = TestDatabase::Instance().ConnectApp();
    return *c;
}

// The parsed value is dereferenced unchecked, so the text must be a valid amount with a decimal
// point, such as "-100.25".
Currency montant(const char* texte) { return *Currency::parse(QString::fromLatin1(texte)); }

// Reads a total by plain SQL rather than through GetCumul, so a check on a write does not depend
// on the class being tested. The column name is pasted into the statement as it stands.
Currency cumul(const QString& colonne, int nomenclature = 1) {
    return db::ScalarCurrency(base(), QStringLiteral("SELECT ") + colonne +
                                          QStringLiteral(" FROM NOMENCLATURES_MARCHES WHERE NOMENCLATURE_MARCHE_ID = ") +
                                          QString::number(nomenclature));
}

std::int64_t entier(const QString& sql) { return db::ScalarInteger(base(), sql); }

class Market : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { SeedEstablishments(); }
    void SetUp() override {
        // Reseeding before each test brings back the single entry 1 with its threshold of 1000,
        // which the expected amounts below start from.
        SemerMarche(base());
        state = std::make_unique<ProgramState>();
        dm = std::make_unique<TdmAffectationMarche>(*state->dm, state->Context());
    }
    void TearDown() override {
        // The module was built on the state's connection holder, so it goes first.
        dm.reset();
        state.reset();
    }
    // Raises a total in a transaction of its own. If the raise throws, Commit is not reached and
    // the guard leaves without committing.
    std::int64_t incrementer(std::int64_t rubrique, std::int64_t procedure, const QString& colonne, Currency m) {
        TransactionGuard t(*state->dm, true);
        const std::int64_t id = dm->IncrementerCumul(rubrique, procedure, colonne, m);
        t.Commit();
        return id;
    }
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<TdmAffectationMarche> dm;
};

}  // namespace

TEST(MarketColumns, OnlyTheFourteenRunningTotalsAreNamed) {
    // Case does not matter on input, and the name comes back in upper case.
    EXPECT_EQ(ColonneCumulAutorisee(QStringLiteral("mandate_epcp")), QStringLiteral("MANDATE_EPCP"));
    EXPECT_EQ(ColonneCumulAutorisee(QStringLiteral("Rejet_Rev_Non_Prevu")), QStringLiteral("REJET_REV_NON_PREVU"));
    // The whole name must match: a prefix ("engage"), a trailing space or extra SQL around a valid
    // name is refused.
    for (const char* refusee : {"", "montant", "ENGAGE_EPCP = 0, LIQUIDE_EPCP", "engage_epcp;", "ENGAGE_EPCP ",
                                "NOMENCLATURE_MARCHE_ID", "engage"})
        EXPECT_THROW(ColonneCumulAutorisee(QString::fromLatin1(refusee)), EColonneCumulInconnue) << refusee;
    // The column of a pair follows the line's forecast flag: only "O" is the forecast.
    const struct {
        CumulMarche cumul;
        const char* epcp;
        const char* colonne;
    } cas[] = {{CumulMarche::Engage, "O", "engage_epcp"},
               {CumulMarche::Liquide, "N", "liquide_non_prevu"},
               {CumulMarche::RejetMandat, "", "rejet_mandat_non_prevu"},
               {CumulMarche::Reaffecte, "o", "reaffecte_non_prevu"},
               {CumulMarche::RejetRev, "O", "rejet_rev_epcp"}};
    // The comparison is exact here too: "o" and an empty flag both give the unforeseen column.
    // These names come back in lower case, unlike those of ColonneCumulAutorisee.
    for (const auto& c : cas)
        EXPECT_EQ(ColonneCumul(c.cumul, QString::fromLatin1(c.epcp)), QString::fromLatin1(c.colonne)) << c.colonne;
}

// The number's leading digits decide. "651" is refused because it falls under 65 and is too short
// to match the exception, while "6511" and "65111" match it. "6" passes, being too short to fall
// in a refused class, and an empty number is refused.
TEST(MarketAccounts, ClassesSixtyThreeToSixtyEightRefuseASplitExceptSixFiveOneOne) {
    const struct {
        const char* numero;
        bool autorise;
    } cas[] = {{"6064", true},  {"611", true},   {"6288", true},  {"65111", true}, {"63", false},
               {"6354", false}, {"6411", false}, {"651", false},  {"6586", false}, {"6811", false},
               {"6", true},     {"69", true},    {"7061", true},  {"6511", true},  {"", false}};
    for (const auto& c : cas)
        EXPECT_EQ(NumeroCompteAutoriseMarche(QString::fromLatin1(c.numero)), c.autorise) << c.numero;
}

TEST_F(Market, AccountsAreReadByTheirReferenceNumber) {
    // 6064 comes with the chart; a salary account is added for the test.
    base().Execute("INSERT IGNORE INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE) VALUES "
                   "(46411, '6411', 'Rémunérations')");
    // Accounts left by an earlier run would collide with the fixed ids inserted next.
    base().Execute("DELETE FROM COMPTES WHERE COMPTE_ID IN (46001, 46002)");
    base().Execute("INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES "
                   "(46001, 46411, '0750001A'), (46002, 6064, '0750001A')");
    auto& c = state->dm->MyConnection();
    // The account leads to its reference, whose number 6411 falls under 64 and is refused.
    EXPECT_FALSE(CompteAutoriseMarche(c, 46001));
    EXPECT_TRUE(CompteAutoriseMarche(c, 46002));
    EXPECT_FALSE(CompteAutoriseMarche(c, 99999));  // no such account: no number
    EXPECT_FALSE(CompteAutoriseMarche(c, -1));
    // The same rule, starting from the reference's id instead of an account's.
    EXPECT_FALSE(CompteReferenceAutoriseMarche(c, 46411));
    EXPECT_TRUE(CompteReferenceAutoriseMarche(c, 6064));
    EXPECT_FALSE(CompteReferenceAutoriseMarche(c, -1));
}

// Each forecast total moves the remaining threshold its own way; the unforeseen ones never count,
// and a pair outside the validated version has nothing left.
TEST_F(Market, RemainingThresholdCountsEachForecastTotalItsOwnWay) {
    const struct {
        const char* colonne;
        const char* reste;
    } cas[] = {{"ENGAGE_EPCP", "900"},        {"LIQUIDE_EPCP", "900"},          {"MANDATE_EPCP", "900"},
               {"REVERSE_EPCP", "1100"},      {"REJET_MANDAT_EPCP", "1100"},    {"REJET_REV_EPCP", "900"},
               {"REAFFECTE_EPCP", "1100"},    {"ENGAGE_NON_PREVU", "1000"},     {"LIQUIDE_NON_PREVU", "1000"},
               {"MANDATE_NON_PREVU", "1000"}, {"REAFFECTE_NON_PREVU", "1000"}};
    // Each column is set to 100 alone and put back to zero, so each result is 1000 give or take
    // that one total. Without the reset the second case would find 800 instead of 900.
    for (const auto& c : cas) {
        base().Execute(QStringLiteral("UPDATE NOMENCLATURES_MARCHES SET ") + QString::fromLatin1(c.colonne) +
                       QStringLiteral(" = 100 WHERE NOMENCLATURE_MARCHE_ID = 1"));
        EXPECT_EQ(dm->GetResteSeuil(1, 1), montant(c.reste)) << c.colonne;
        base().Execute(QStringLiteral("UPDATE NOMENCLATURES_MARCHES SET ") + QString::fromLatin1(c.colonne) +
                       QStringLiteral(" = 0 WHERE NOMENCLATURE_MARCHE_ID = 1"));
    }
    // Beyond the threshold the remainder is negative.
    base().Execute("UPDATE NOMENCLATURES_MARCHES SET ENGAGE_EPCP = 800, LIQUIDE_EPCP = 300.25 WHERE NOMENCLATURE_MARCHE_ID = 1");
    // 1000 - 800 - 300.25 = -100.25: the remainder is not cut off at zero.
    EXPECT_EQ(dm->GetResteSeuil(1, 1), montant("-100.25"));
    // A pair without entry, an entry only in the version in preparation, no validated version.
    EXPECT_EQ(dm->GetResteSeuil(2, 1), Currency());
    base().Execute("INSERT INTO NOMENCLATURES_MARCHES (NOMENCLATURE_MARCHE_ID, ETABLISSEMENT_ID, RUBRIQUE_MARCHE_ID, "
                   "PROCEDURE_ACHAT_ID) VALUES (2, '0750001A', 2, 2)");
    // No column list, so the values follow the table's order: version, entry, threshold. Version
    // 11 is the one in preparation, so its 700 must not show up in the remainder.
    base().Execute("INSERT INTO NOMENCLATURES_VERSIONS VALUES (11, 2, 700)");
    EXPECT_EQ(dm->GetResteSeuil(2, 2), Currency());
    // Version 10 was the validated one of 0750001A. Version 12 is still validated but belongs to
    // the other establishment, so it must not stand in for it.
    base().Execute("UPDATE VERSIONS_EPCP SET ETAT = 'A' WHERE VERSION_EPCP_ID = 10");
    EXPECT_EQ(dm->GetResteSeuil(1, 1), Currency());
}

// A document being modified gets back what it already holds on the pair's forecast line, whichever
// kind it is; a new document, a line off the forecast or another pair gives nothing back.
TEST_F(Market, ADocumentGetsBackItsOwnForecastLine) {
    // Leaves 1000 - 400 = 600 for the pair, the figure every case below starts from.
    base().Execute("UPDATE NOMENCLATURES_MARCHES SET ENGAGE_EPCP = 400 WHERE NOMENCLATURE_MARCHE_ID = 1");
    // A second entry on the same heading with another procedure, to prove that the match is on the
    // pair and not on the heading alone.
    base().Execute("INSERT INTO NOMENCLATURES_MARCHES (NOMENCLATURE_MARCHE_ID, ETABLISSEMENT_ID, RUBRIQUE_MARCHE_ID, "
                   "PROCEDURE_ACHAT_ID) VALUES (2, '0750001A', 1, 2)");
    base().Execute("INSERT INTO APPROV_SUR_MARCHE (APPROVISIONNEMENT_ID, NOMENCLATURE_MARCHE_ID, EPCP, MONTANT) VALUES "
                   "(70, 1, 'O', 10)");
    // Of the three rows of commitment 70, the 999 is off the forecast and the 888 is on the other
    // pair, so only 100 comes back: 600 + 100 = 700.
    base().Execute("INSERT INTO ENGAGEMENT_SUR_MARCHE (ENGAGEMENT_ID, NOMENCLATURE_MARCHE_ID, EPCP, MONTANT) VALUES "
                   "(70, 1, 'N', 999), (70, 2, 'O', 888), (70, 1, 'O', 100)");
    base().Execute("INSERT INTO DAO_SUR_MARCHE (DAO_ID, NOMENCLATURE_MARCHE_ID, EPCP, MONTANT) VALUES (70, 1, 'O', 30)");
    // A liquidation's split hangs on its assignments, not on the liquidation itself: 5 leads to 70
    // and its 40, 6 leads to 71 and its 77.
    base().Execute("INSERT INTO LIQUIDATIONS_AFFECTATIONS (LIQUIDATION_AFFECTATION_ID, LIQUIDATION_ID) VALUES (5, 70), (6, 71)");
    base().Execute("INSERT INTO LIQUIDATION_SUR_MARCHE (LIQUIDATION_AFFECTATION_ID, NOMENCLATURE_MARCHE_ID, EPCP, MONTANT) "
                   "VALUES (5, 1, 'O', 40), (6, 1, 'O', 77)");
    const struct {
        const char* type;
        std::int64_t id;
        const char* disponible;
    } cas[] = {{"A", 70, "610"}, {"E", 70, "700"}, {"D", 70, "630"}, {"L", 70, "640"}, {"L", 71, "677"},
               {"E", 71, "600"}, {"E", -1, "600"}, {"", 70, "600"},  {"X", 70, "600"}};
    // The four kinds share the number 70 with different amounts, so reading the wrong table would
    // show. An id without a row, -1, an empty type and an unknown type all stay at 600.
    for (const auto& c : cas)
        EXPECT_EQ(dm->GetDisponibleSeuil(1, 1, c.id, QString::fromLatin1(c.type)), montant(c.disponible))
            << c.type << c.id;
    // The row ignored above is found when its own pair, heading 1 and procedure 2, is asked for.
    EXPECT_EQ(dm->GetMontantDepense(QStringLiteral("E"), 70, 1, 2), montant("888"));
}

// The first use of a pair creates its entry in the heading's establishment, enters it in both
// current versions with a zero threshold, and starts the total from zero; later uses add to it.
TEST_F(Market, RaisingANewPairCreatesItsEntryInBothCurrentVersions) {
    // The seed has no entry for this pair, so the raise has to create one.
    const std::int64_t id = incrementer(2, 2, QStringLiteral("engage_epcp"), montant("125.50"));
    // The queries below need a real id, so the test stops here on -1 or on the seeded entry 1.
    ASSERT_GT(id, 1);
    EXPECT_EQ(dm->GetNomenclature(2, 2), id);
    // The caller passes no establishment to the raise; it has to come from heading 2.
    EXPECT_EQ(db::ScalarString(base(), QStringLiteral("SELECT ETABLISSEMENT_ID FROM NOMENCLATURES_MARCHES WHERE "
                                                      "NOMENCLATURE_MARCHE_ID = %1").arg(id)),
              QStringLiteral("0750001A"));
    // Versions 10 (validated) and 11 (in preparation) receive the entry. Version 9, in state 'A',
    // and version 12, of the other establishment, do not. Sorting inside GROUP_CONCAT keeps the
    // text stable.
    EXPECT_EQ(db::ScalarString(base(), QStringLiteral("SELECT GROUP_CONCAT(CONCAT(VERSION_EPCP_ID, ':', SEUIL_EPCP) "
                                                      "ORDER BY VERSION_EPCP_ID) FROM NOMENCLATURES_VERSIONS WHERE "
                                                      "NOMENCLATURE_MARCHE_ID = %1").arg(id)),
              QStringLiteral("10:0.0000,11:0.0000"));
    EXPECT_EQ(cumul(QStringLiteral("ENGAGE_EPCP"), static_cast<int>(id)), montant("125.50"));
    EXPECT_EQ(dm->GetCumul(id, QStringLiteral("ENGAGE_NON_PREVU")), Currency());

    // Again on the same pair: the same entry, the versions untouched, the total grows.
    EXPECT_EQ(incrementer(2, 2, QStringLiteral("ENGAGE_EPCP"), montant("4.5")), id);
    // 125.50 + 4.5 = 130, raised under the upper-case name and read under the lower-case one.
    EXPECT_EQ(dm->GetCumul(id, QStringLiteral("engage_epcp")), montant("130"));
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM NOMENCLATURES_VERSIONS WHERE NOMENCLATURE_MARCHE_ID = %1").arg(id)), 2);
    {
        TransactionGuard t(*state->dm, true);
        // Takes the entry's id, where the raise takes the heading and the procedure: 130 - 30 =
        // 100.
        dm->DecrementerCumul(id, QStringLiteral("engage_epcp"), montant("30"));
        t.Commit();
    }
    EXPECT_EQ(dm->GetCumul(id, QStringLiteral("ENGAGE_EPCP")), montant("100"));

    // An existing entry keeps the thresholds the forecast gave it.
    EXPECT_EQ(incrementer(1, 1, QStringLiteral("liquide_non_prevu"), montant("7")), 1);
    EXPECT_EQ(db::ScalarCurrency(base(), "SELECT SEUIL_EPCP FROM NOMENCLATURES_VERSIONS WHERE VERSION_EPCP_ID = 10 AND "
                                         "NOMENCLATURE_MARCHE_ID = 1"),
              montant("1000"));
    // An entry that does not exist reads as -1, which keeps it apart from an existing total still
    // at zero.
    EXPECT_EQ(dm->GetCumul(424242, QStringLiteral("ENGAGE_EPCP")), montant("-1"));
}

// A heading that does not exist gets no entry; a column outside the fourteen writes nothing at all.
TEST_F(Market, NothingIsWrittenForAMissingHeadingOrAColumnOutsideTheTotals) {
    const auto lignes = [] { return entier(QStringLiteral("SELECT COUNT(*) FROM NOMENCLATURES_MARCHES")); };
    EXPECT_EQ(incrementer(999, 1, QStringLiteral("engage_epcp"), montant("10")), -1);
    EXPECT_EQ(lignes(), 1);
    // The heading exists but the pair has no entry, so a creation that outlived the exception
    // would bring the count to 2.
    EXPECT_THROW(incrementer(2, 1, QStringLiteral("engage_epcp = 0, liquide_epcp"), montant("10")),
                 EColonneCumulInconnue);
    EXPECT_EQ(lignes(), 1);
    // SEUIL_EPCP is a real column, but of the versions table and not one of the running totals.
    EXPECT_THROW(
        {
            TransactionGuard t(*state->dm, true);
            dm->DecrementerCumul(1, QStringLiteral("SEUIL_EPCP"), montant("10"));
        },
        EColonneCumulInconnue);
    // Reading a total checks the column name just as raising or lowering it does.
    EXPECT_THROW(dm->GetCumul(1, QStringLiteral("1 FROM UTILISATEURS --")), EColonneCumulInconnue);
}

// Two workstations raise the same total at once, many times, each in its own transactions (and
// both create the same new pair): every amount counts, in one entry.
TEST_F(Market, TwoUsersRaisingTheSameTotalAtOnceGiveTheExactSum) {
    constexpr int kTours = 25;
    // One workstation: its own TdmMain and connection, so the two threads do not share one.
    struct Poste {
        // Declared before the module that is built on it, so it is destroyed after it.
        std::unique_ptr<TdmMain> main = std::make_unique<TdmMain>();
        std::unique_ptr<TdmAffectationMarche> dm;
        // Carries a failure out of the thread: an exception leaving a std::thread's function would
        // end the whole program. The test reads it after the join.
        std::string erreur;
        explicit Poste(const SessionContext& s) {
            main->SetLockName(QStringLiteral("qor_journal_") + TestDatabase::Instance().Name());
            main->OpenConnection(TestDatabase::Instance().AppParams());
            dm = std::make_unique<TdmAffectationMarche>(*main, s);
        }
        void travailler(std::int64_t rubrique, std::int64_t procedure, Currency m) {
            try {
                for (int i = 0; i < kTours; ++i) {
                    // A transaction per turn, so the two workstations can interleave between
                    // raises instead of one running all its turns first.
                    TransactionGuard t(*main, true);
                    // -1 means that no entry was found or created; throwing leaves the turn
                    // uncommitted and shows up in erreur.
                    if (dm->IncrementerCumul(rubrique, procedure, QStringLiteral("mandate_epcp"), m) == -1)
                        throw std::runtime_error("entrée non créée");
                    t.Commit();
                }
            } catch (const std::exception& e) {
                erreur = e.what();
            }
        }
    };
    Poste a(state->Context()), b(state->Context());
    // Pair (1, 1) already has its entry; (2, 1) has none, so both threads may try to create it at
    // the same moment.
    for (const auto& paire : {std::pair<int, int>{1, 1}, std::pair<int, int>{2, 1}}) {
        std::thread premier([&] { a.travailler(paire.first, paire.second, montant("10.01")); });
        // Unequal amounts help show which side lost a raise: the full sum is 10.03 x 25 = 250.75,
        // and one missing 0.02 would give 250.73.
        std::thread second([&] { b.travailler(paire.first, paire.second, montant("0.02")); });
        premier.join();
        second.join();
        EXPECT_EQ(a.erreur, "") << paire.first;
        EXPECT_EQ(b.erreur, "") << paire.first;
        // Two simultaneous creations must still end in a single entry, or the amounts would be
        // spread over two.
        EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM NOMENCLATURES_MARCHES WHERE RUBRIQUE_MARCHE_ID = %1 AND "
                                        "PROCEDURE_ACHAT_ID = %2").arg(paire.first).arg(paire.second)),
                  1);
        EXPECT_EQ(dm->GetCumul(dm->GetNomenclature(paire.first, paire.second), QStringLiteral("MANDATE_EPCP")),
                  montant("10.03") * kTours)
            << paire.first;
    }

    // One user's raise still open while the other raises and commits: both count.
    {
        // Held open on the test's own thread, which is possible because the earlier threads on
        // this workstation have been joined.
        TransactionGuard ouverte(*a.main, true);
        a.dm->IncrementerCumul(1, 1, QStringLiteral("reverse_epcp"), montant("5"));
        std::thread autre([&] {
            TransactionGuard t(*b.main, true);
            b.dm->IncrementerCumul(1, 1, QStringLiteral("reverse_epcp"), montant("7"));
            t.Commit();
        });
        // Gives the other thread time to reach its raise while this one is uncommitted. The
        // expected sum is the same if it gets there later.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Commits before joining: the other raise may be waiting for this transaction, and joining
        // first would then hold both up.
        ouverte.Commit();
        autre.join();
    }
    // 5 + 7 = 12; the turns above raised another column, so this total started at zero.
    EXPECT_EQ(cumul(QStringLiteral("REVERSE_EPCP")), montant("12"));
}

// A raise rolled back leaves the total as it was.
TEST_F(Market, ARaiseRolledBackLeavesNothing) {
    {
        TransactionGuard t(*state->dm, true);
        // One raise on an existing entry and one that creates its entry, so the rollback has to
        // undo an update and an insertion.
        dm->IncrementerCumul(1, 1, QStringLiteral("engage_epcp"), montant("50"));
        dm->IncrementerCumul(2, 1, QStringLiteral("engage_epcp"), montant("50"));
    }
    EXPECT_EQ(cumul(QStringLiteral("ENGAGE_EPCP")), Currency());
    // The entry created by the second raise is gone too, not just its amount.
    EXPECT_EQ(dm->GetNomenclature(2, 1), -1);
}

TEST_F(Market, TheSharedModuleLivesWhileHeld) {
    // The fixture's own module is built directly and does not count as a holder of the shared one.
    EXPECT_EQ(TdmAffectationMarche::Utilisateurs(), 0);
    TdmAffectationMarche& premier = TdmAffectationMarche::ObtenirInstance(*state->dm, state->Context());
    TdmAffectationMarche& second = TdmAffectationMarche::ObtenirInstance(*state->dm, state->Context());
    EXPECT_EQ(&premier, &second);
    EXPECT_EQ(TdmAffectationMarche::Utilisateurs(), 2);
    TdmAffectationMarche::LibererInstance(&second);
    EXPECT_EQ(TdmAffectationMarche::Utilisateurs(), 1);
    // Another establishment: a new shared module; the first one stays usable for its holder.
    const SessionContext balzac =
        SessionContext::ForEstablishment(QStringLiteral("0750002B"), QStringLiteral("0750001A"), 2);
    TdmAffectationMarche& autre = TdmAffectationMarche::ObtenirInstance(*state->dm, balzac);
    EXPECT_NE(&autre, &premier);
    // The count is that of the current shared module: it restarts at 1 for the new one, although
    // the first is still held.
    EXPECT_EQ(TdmAffectationMarche::Utilisateurs(), 1);
    EXPECT_EQ(premier.GetLibelleRubrique(1), QStringLiteral("FOUR1 - Fournitures de bureau"));
    // Releasing the replaced module leaves the count of the current one alone, so it stays at 1.
    TdmAffectationMarche::LibererInstance(&premier);
    EXPECT_EQ(TdmAffectationMarche::Utilisateurs(), 1);
    TdmAffectationMarche::LibererInstance(&autre);
    EXPECT_EQ(TdmAffectationMarche::Utilisateurs(), 0);
    // Releasing null is accepted and does nothing that this test can see.
    TdmAffectationMarche::LibererInstance(nullptr);
}

TEST_F(Market, LabelsListsAndLookUps) {
    EXPECT_EQ(dm->GetLibelleRubrique(2), QStringLiteral("ENTR1 - Entretien"));
    // The separator remains when neither a code nor a label is found, whereas an unknown procedure
    // gives an empty text.
    EXPECT_EQ(dm->GetLibelleRubrique(999), QStringLiteral(" - "));
    EXPECT_EQ(dm->GetLibelleProcedure(2), QStringLiteral("AO"));
    EXPECT_EQ(dm->GetLibelleProcedure(999), QString());
    EXPECT_EQ(dm->GetRubriqueId(QStringLiteral("0750001A"), QStringLiteral("ENTR1")), 2);
    // The code AUTRE exists, but in 0750002B: the look-up stays within the establishment given.
    EXPECT_EQ(dm->GetRubriqueId(QStringLiteral("0750001A"), QStringLiteral("AUTRE")), -1);
    EXPECT_EQ(dm->GetNomenclature(1, 1), 1);
    EXPECT_EQ(dm->GetNomenclature(1, 2), -1);
    dm->OuvrirRubriques(QStringLiteral("0750001A"));
    // Three headings are seeded, two of them in this establishment.
    EXPECT_EQ(dm->qrRubriques.RecordCount(), 2);
    EXPECT_EQ(dm->qrRubriques.FieldByName("CODE").AsString(), QStringLiteral("ENTR1"));  // by code
    // The establishment passed decides the list, not the one the module was opened for.
    dm->OuvrirProcedures(QStringLiteral("0750002B"));
    EXPECT_EQ(dm->qrProcedures.RecordCount(), 1);
}
