// The decision model against the base: operation and line numbers, the counting rule of decisions
// under way, the per-service balance, the internal-contributions test, the application of a
// decision, the refusal of a duplicate line, and the deletion of an operation with its budget lines
// (those that reversals or documents name stay).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "db/testing/printers.h"
#include "framework/message_dialog.h"
#include "pilvo/budget_decisions/decision_manager.h"
#include "pilvo/budget_decisions/decision_model.h"
#include "pilvo/budget_decisions/tests/decisions_fixture.h"
#include "platform/db/db_error.h"

using namespace qor;
using namespace qor::pilvo::budget_decisions;
using namespace qor::testing;
using namespace decisions_test;

namespace {

class Modele : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { SeedEstablishments(); }
    void SetUp() override {
        state = std::make_unique<ProgramState>();
        CreerBudget(c());
        saisie = std::make_unique<TDBMSaisie>(*state->dm, state->Context());
    }
    void TearDown() override {
        if (state->dm->InTransaction()) state->dm->Rollback();
        saisie.reset();
        state.reset();
    }
    db::Connection& c() { return state->dm->MyConnection(); }
    std::int64_t entier(const QString& sql) { return db::ScalarInteger(c(), sql); }
    Currency montant(const QString& sql) { return db::ScalarCurrency(c(), sql); }
    // The operation's lines as "numero:sens:budget line", by number.
    QString lignes(std::int64_t op) {
        auto q = db::OpenStatement(c(),
                                   "SELECT CONCAT(NUMERO, ':', SENS, ':', IMPUTATION_ID) FROM LIGNES_OPERATIONS WHERE "
                                   "OPERATION_ID = :OP ORDER BY NUMERO",
                                   {{"OP", static_cast<long long>(op)}});
        QStringList l;
        for (q->First(); !q->Eof(); q->Next()) l << q->Fields(0).AsString();
        return l.join(QLatin1Char(' '));
    }
    // A line added as the line dialog adds it: emitting lines after the last emitting one, pushing
    // the receiving ones up; receiving lines after every line.
    void ajouter(std::int64_t op, int imputation, int direction, const char* mt) {
        const int numero = 1 + saisie->GetMaxNumeroLigne(op, direction == 0 ? 0 : -1);
        saisie->DecalerLignes(op, numero, 1);
        ASSERT_EQ(saisie->InsereLigneOpe(op, imputation, m(mt), TDBMSaisie::LettreSens(direction), numero), op);
    }
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<TDBMSaisie> saisie;
    ScriptedMessageDialog messages;
    ScopedMessageDialog scope{messages};
};

TEST_F(Modele, OperationsAreNumberedPerEstablishmentAndLinesRunEmittingFirst) {
    state->dm->StartTrans();
    const TOperationCreee premiere = saisie->InsereOperation(33, 1, QStringLiteral("Virement"), false, false);
    EXPECT_EQ(premiere.numero, 1);
    EXPECT_EQ(saisie->InsereOperation(11, 0, QStringLiteral("DO"), false, true).numero, 2);
    EXPECT_EQ(saisie->GetMaxNumeroOperation(), 2);
    EXPECT_EQ(db::ScalarString(c(), "SELECT CONCAT(O.ORIGINE, OD.IO, OD.RECETTE_DEPENSE, OD.CODE_OPERATION_ID) FROM "
                                    "OPERATIONS O JOIN OPERATIONS_DBM OD ON OD.OPERATION_ID = O.OPERATION_ID WHERE "
                                    "OD.NUMERO = 1"),
              "MND33");

    const std::int64_t op = premiere.id;
    ajouter(op, 1, 0, "10");
    EXPECT_EQ(lignes(op), "1:E:1");
    ajouter(op, 2, 0, "10");
    ajouter(op, 3, 1, "10");
    ajouter(op, 6, 1, "10");
    EXPECT_EQ(lignes(op), "1:E:1 2:E:2 3:R:3 4:R:6");
    // A third emitting line takes number 3 and pushes the receiving lines to 4 and 5.
    ajouter(op, 7, 0, "10");
    EXPECT_EQ(lignes(op), "1:E:1 2:E:2 3:E:7 4:R:3 5:R:6");
    // Deleting emitting line 2 moves every later line down by one.
    saisie->SupprimerLigne(op, 2);
    saisie->DecalerLignes(op, 3, -1);
    EXPECT_EQ(lignes(op), "1:E:1 2:E:7 3:R:3 4:R:6");
    EXPECT_EQ(saisie->TotalEmetteur(op), m("20"));
    EXPECT_EQ(saisie->TotalRecepteur(op), m("20"));
}

// The first operations of an establishment, entered on three workstations at once, before its
// numbering row exists: the two that wait behind the first one queue for the row and take the next
// numbers; none is refused as a deadlock.
TEST_F(Modele, ThreeWorkstationsEnteringTheFirstOperationsQueueForTheNewNumberingRow) {
    db::Run(c(), "DELETE FROM NUMEROTATION_OPERATIONS");
    // Each workstation's data module is made here: making one reads the program-wide connection,
    // which the threads below must not share.
    std::vector<std::unique_ptr<ProgramState>> postes;
    std::vector<std::unique_ptr<TDBMSaisie>> saisies;
    for (int i = 0; i < 2; ++i) {
        postes.push_back(std::make_unique<ProgramState>());
        saisies.push_back(std::make_unique<TDBMSaisie>(*postes.back()->dm, postes.back()->Context()));
    }
    SetDmMain(state->dm.get());
    state->dm->StartTrans();
    const int premier = saisie->InsereOperation(33, 1, QStringLiteral("premier"), false, false).numero;
    std::vector<int> numeros(postes.size(), 0);
    std::vector<std::string> erreurs(postes.size());
    std::vector<std::thread> fils;
    for (std::size_t i = 0; i < postes.size(); ++i)
        fils.emplace_back([&, i] {
            try {
                postes[i]->dm->StartTrans();
                numeros[i] = saisies[i]->InsereOperation(33, 1, QStringLiteral("autre"), false, false).numero;
                postes[i]->dm->CommitTrans();
            } catch (const std::exception& e) {
                erreurs[i] = e.what();
                if (postes[i]->dm->InTransaction()) postes[i]->dm->Rollback();
            }
        });
    // Both others are now waiting on the row this workstation made and holds.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    state->dm->CommitTrans();
    for (auto& f : fils) f.join();
    for (const auto& e : erreurs) EXPECT_EQ(e, "");
    std::vector<int> tous{premier, numeros[0], numeros[1]};
    std::sort(tous.begin(), tous.end());
    EXPECT_EQ(tous, (std::vector<int>{1, 2, 3}));
}

TEST_F(Modele, ADuplicateLineIsToldAndAnyOtherRefusalReachesTheCaller) {
    state->dm->StartTrans();
    const std::int64_t op = saisie->InsereOperation(33, 1, QStringLiteral("x"), false, false).id;
    ASSERT_EQ(saisie->InsereLigneOpe(op, 1, m("5"), QStringLiteral("E"), 1), op);
    // The same number, then the same budget line under another number: both are duplicates.
    EXPECT_EQ(saisie->InsereLigneOpe(op, 2, m("5"), QStringLiteral("R"), 1), -1);
    EXPECT_EQ(saisie->InsereLigneOpe(op, 1, m("5"), QStringLiteral("R"), 2), -1);
    ASSERT_EQ(messages.Messages().size(), 2u);
    EXPECT_EQ(messages.Messages()[0].text, "La ligne d'opération n°1 existe déjà.");
    EXPECT_EQ(messages.Messages()[1].text, "La ligne d'opération n°2 existe déjà.");
    // A budget line that does not exist is no duplicate: the refusal goes to the caller.
    EXPECT_THROW(saisie->InsereLigneOpe(op, 999999, m("5"), QStringLiteral("R"), 3), db::DbForeignKey);
    EXPECT_EQ(messages.Messages().size(), 2u);
}

// Which decisions count in the balances: a pending line always; a decision refused by the control
// authorities never; one refused by the board only once printed for the authorities.
TEST_F(Modele, TheCountingRuleFollowsTheResultLetters) {
    struct Cas {
        const char* nom;
        bool decision;
        const char* ca;
        const char* ac;
        const char* editionAC;
        bool compte;
    };
    const Cas cas[] = {
        {"pending", false, nullptr, nullptr, "N", true},
        {"authority accepted", true, "A", "A", "A", true},
        {"authority partial", true, "M", "P", "A", true},
        {"authority refused", true, "A", "R", "A", false},
        {"board refused, not printed", true, "R", nullptr, "N", false},
        {"board refused, printed", true, "R", nullptr, "O", true},
        {"board refused, blank authority", true, "R", "", "O", true},
        {"board accepted", true, "A", nullptr, "N", true},
        {"no result yet", true, nullptr, nullptr, "N", true},
    };
    for (const Cas& k : cas) {
        CreerBudget(c());
        if (k.decision) EcrireDBM(c(), 5, "V", QVariant(), k.ca, k.ac, k.editionAC);
        EcrireOperation(c(), 1, 1, 22, {{6, "R", "100"}}, k.decision ? 5 : -1);
        Currency cint, c7588;
        saisie->DesequilibreContributions(cint, c7588);
        EXPECT_EQ(cint, k.compte ? m("100") : Currency()) << k.nom;
        const auto deltas = saisie->CalculerDeltas();
        EXPECT_EQ(deltas->Count(), k.compte ? 1 : 0) << k.nom;
    }
}

TEST_F(Modele, ServicesBalancedToATenthOfTheSmallestUnitLeaveTheImbalanceList) {
    // AP gains 100.0005 of expenses and 100 of revenues: equal to within a tenth of a cent.
    EcrireOperation(c(), 1, 1, 22, {{4, "E", "100"}, {1, "R", "100.0005"}});
    // SRH gains 50 of expenses only; AP's "M" emitting line of 20 lowers its expenses as much as its
    // receiving line raises them.
    EcrireOperation(c(), 2, 2, 32, {{2, "E", "20"}, {3, "R", "50"}, {1, "R", "20"}});
    auto deltas = saisie->CalculerDeltas();
    ASSERT_EQ(deltas->Count(), 1);
    EXPECT_EQ(deltas->Items(0).code, "SRH");
    EXPECT_EQ(deltas->Items(0).depenses, m("50"));
    EXPECT_EQ(deltas->Items(0).recettes, Currency());

    // A thousandth more on AP's expenses is an imbalance.
    db::Run(c(), "UPDATE LIGNES_OPERATIONS SET MONTANT = 100.002 WHERE OPERATION_ID = 1 AND SENS = 'R'");
    deltas = saisie->CalculerDeltas();
    EXPECT_EQ(deltas->Count(), 2);
    EXPECT_EQ(deltas->Trouver(QStringLiteral("ap")).depenses, m("100.002"));

    // Without a pending operation of code 31 the entry window's closing check gives no list.
    EXPECT_EQ(saisie->ControlerEquilibreServices(), nullptr);
    EcrireOperation(c(), 3, 3, 31, {{4, "R", "1"}});
    EXPECT_NE(saisie->ControlerEquilibreServices(), nullptr);
}

TEST(MontantsEgaux, ATenthOfTheSmallestUnit) {
    struct Cas {
        const char* a;
        const char* b;
        int decimales;
        bool egaux;
    };
    const Cas cas[] = {{"10", "10.001", 2, true}, {"10", "10.0011", 2, false}, {"10", "9.999", 2, true},
                       {"10", "10.01", 1, true},  {"10", "10.02", 1, false},   {"10", "10", 4, true},
                       {"10", "10.0001", 4, false}};
    for (const Cas& k : cas)
        EXPECT_EQ(MontantsEgaux(m(k.a), m(k.b), k.decimales), k.egaux) << k.a << " " << k.b << " " << k.decimales;
}

TEST_F(Modele, InternalContributionsCompareActivity0CINTWithAccount7588) {
    EXPECT_TRUE(saisie->ContributionsApplicables());
    EcrireOperation(c(), 1, 1, 22, {{6, "R", "100"}, {5, "R", "100"}});
    Currency cint, c7588;
    EXPECT_FALSE(saisie->DesequilibreContributions(cint, c7588));
    EXPECT_EQ(cint, m("100"));
    EXPECT_EQ(c7588, m("100"));
    // An "M" emitting line of 40 on the 7588 line lowers its total.
    EcrireOperation(c(), 2, 2, 33, {{5, "E", "40"}});
    EXPECT_TRUE(saisie->DesequilibreContributions(cint, c7588));
    EXPECT_EQ(c7588, m("60"));

    db::Run(c(), "DELETE FROM LIGNES_OPERATIONS");
    db::Run(c(), "DELETE FROM IMPUTATIONS WHERE IMPUTATION_ID IN (5, 6)");
    db::Run(c(), "DELETE FROM ACTIVITES WHERE CODE = '0CINT'");
    db::Run(c(), "DELETE FROM COMPTES WHERE COMPTE_REFERENCE_ID = 7588");
    EXPECT_FALSE(saisie->ContributionsApplicables());
}

TEST_F(Modele, ApplyingADecisionMovesTheVotedCreditsAndRecallsTheCreditBefore) {
    EcrireDBM(c(), 5, "I", QDate(2024, 3, 1), "A", nullptr);
    EcrireOperation(c(), 1, 1, 33, {{1, "E", "100"}, {2, "R", "100"}}, 5);
    TDBMGestion gestion(*state->dm, state->Context());
    state->dm->StartTrans();
    gestion.AppliqueDBM(5, -1, false);
    EXPECT_EQ(montant("SELECT BUDGETISE FROM IMPUTATIONS WHERE IMPUTATION_ID = 1"), m("900"));
    EXPECT_EQ(montant("SELECT BUDGETISE FROM IMPUTATIONS WHERE IMPUTATION_ID = 2"), m("600"));
    EXPECT_EQ(montant("SELECT RAPPEL FROM LIGNES_OPERATIONS WHERE OPERATION_ID = 1 AND IMPUTATION_ID = 1"), m("1000"));
    EXPECT_EQ(montant("SELECT RAPPEL FROM LIGNES_OPERATIONS WHERE OPERATION_ID = 1 AND IMPUTATION_ID = 2"), m("500"));
    EXPECT_EQ(entier("SELECT COUNT(*) FROM IMPUTATIONS WHERE IMPUTATION_ID IN (1, 2) AND VALIDE = 'O'"), 2);
}

TEST_F(Modele, DeletingAnOperationKeepsTheBudgetLinesOthersStillUse) {
    state->dm->StartTrans();
    const std::int64_t a = saisie->InsereOperation(22, 0, QStringLiteral("a"), false, false).id;
    const std::int64_t b = saisie->InsereOperation(22, 0, QStringLiteral("b"), false, false).id;
    std::int64_t seule = -1, partagee = -1;
    EXPECT_FALSE(saisie->ChercherImputation(10, 100, 204, -1, true, seule));
    EXPECT_FALSE(saisie->ChercherImputation(10, -1, 204, -1, true, partagee));
    std::int64_t encore = -1;
    EXPECT_TRUE(saisie->ChercherImputation(10, -1, 204, -1, false, encore));
    EXPECT_EQ(encore, partagee);
    saisie->InsereLigneOpe(a, seule, m("1"), QStringLiteral("R"), 1);
    saisie->InsereLigneOpe(a, partagee, m("1"), QStringLiteral("R"), 2);
    saisie->InsereLigneOpe(a, 1, m("1"), QStringLiteral("R"), 3);
    saisie->InsereLigneOpe(b, partagee, m("1"), QStringLiteral("R"), 1);
    EXPECT_EQ(saisie->NbOperationsMemesImputations(a), 2);

    saisie->SupprimerOperation(a);
    EXPECT_EQ(entier("SELECT COUNT(*) FROM OPERATIONS WHERE OPERATION_ID = " + QString::number(a)), 0);
    EXPECT_EQ(entier("SELECT COUNT(*) FROM IMPUTATIONS WHERE IMPUTATION_ID = " + QString::number(seule)), 0);
    EXPECT_EQ(entier("SELECT COUNT(*) FROM IMPUTATIONS WHERE IMPUTATION_ID = " + QString::number(partagee)), 1);
    // A budget line carrying a voted credit is never removed with an operation.
    EXPECT_EQ(entier("SELECT COUNT(*) FROM IMPUTATIONS WHERE IMPUTATION_ID = 1"), 1);
}

// What the reversal reception and the documents leave on a budget line keeps it when the decision's
// line that found it goes: a reversed credit with its reversed mandate, a DAO's line.
TEST_F(Modele, ABudgetLineReversalsOrDocumentsNameStaysWhenItsDecisionLineGoes) {
    const struct {
        const char* quoi;
        QStringList sql;  // %1: the budget line
        bool reste;
    } cas[] = {
        {"reversed credit and mandate",
         {"UPDATE IMPUTATIONS SET BUDGETISE_EXTOURNE = 100 WHERE IMPUTATION_ID = %1",
          "INSERT INTO MANDATS_EXTOURNES (MANDAT_EXTOURNE_ID, IMPUTATION_ID, MONTANT) VALUES (990001, %1, 100)"},
         true},
        {"a DAO's line", {"INSERT INTO DAO_IMPUTATIONS (DAO_IMPUTATION_ID, DAO_ID, IMPUTATION_ID, MONTANT) VALUES (990001, "
                          "990001, %1, 20)"},
         true},
        {"reversed charges alone", {"UPDATE IMPUTATIONS SET CHARGES_BRUTES_EXTOURNE = 5 WHERE IMPUTATION_ID = %1"}, true},
        {"nothing", {}, false},
    };
    for (const auto& k : cas) {
        state->dm->StartTrans();
        const std::int64_t op = saisie->InsereOperation(22, 0, QStringLiteral("a"), false, false).id;
        std::int64_t ligne = -1;
        EXPECT_FALSE(saisie->ChercherImputation(10, 100, 204, -1, true, ligne)) << k.quoi;
        for (const QString& sql : k.sql) c().Execute(sql.arg(ligne));
        ASSERT_EQ(saisie->InsereLigneOpe(op, ligne, m("1"), QStringLiteral("R"), 1), op) << k.quoi;
        // The decision's line changed or deleted: it goes, then its budget line unless used.
        saisie->SupprimerLigne(op, ligne);
        EXPECT_EQ(saisie->SupprimerImputation(ligne), !k.reste) << k.quoi;
        EXPECT_EQ(entier("SELECT COUNT(*) FROM IMPUTATIONS WHERE IMPUTATION_ID = " + QString::number(ligne)),
                  k.reste ? 1 : 0)
            << k.quoi;
        state->dm->Rollback();
    }
}

TEST_F(Modele, TheLinesListShowsTheCreditStillAvailableCountingTheOperationsUnderWay) {
    // Budget line 1: 1000 - 100 of charges; a pending "M" transfer takes 30 of it, a second one on
    // its twin line 2 is another budget line; a decision refused by the authorities does not count.
    EcrireOperation(c(), 1, 1, 33, {{1, "E", "30"}, {2, "R", "30"}});
    EcrireDBM(c(), 5, "V", QVariant(), "A", "R", "A");
    EcrireOperation(c(), 2, 2, 33, {{1, "E", "500"}, {2, "R", "500"}}, 5);
    saisie->RafraichirEmettrices(1, QString());
    saisie->RafraichirReceptrices(1, QString());
    ASSERT_EQ(saisie->tqEmettrices.RecordCount(), 1);
    EXPECT_EQ(saisie->tqEmettrices.FieldByName("DISPONIBLE").AsCurrency(), m("870"));
    EXPECT_EQ(saisie->tqEmettrices.FieldByName("LOP_MOINS").AsCurrency(), m("30"));
    EXPECT_EQ(saisie->tqReceptrices.FieldByName("DISPONIBLE").AsCurrency(), m("530"));
    EXPECT_EQ(saisie->tqReceptrices.FieldByName("LOP_PLUS").AsCurrency(), m("30"));
    TDBMLigne ligne(saisie->tqEmettrices, 0, 0, 1);
    EXPECT_EQ(ligne.numero, 1);
    EXPECT_EQ(ligne.serviceId, 10);
    EXPECT_EQ(ligne.compteId, -1);
    EXPECT_EQ(ligne.sens, QLatin1Char('E'));
    EXPECT_FALSE(ligne.Suivante());

    // A row changed by another user since the list was read is told apart from a deleted one.
    EXPECT_EQ(saisie->InfoLigne(saisie->tqEmettrices, 1, 0, 1), EtatLigne::Inchangee);
    db::Run(c(), "UPDATE LIGNES_OPERATIONS SET MONTANT = 31 WHERE OPERATION_ID = 1 AND NUMERO = 1");
    EXPECT_EQ(saisie->InfoLigne(saisie->tqEmettrices, 1, 0, 1), EtatLigne::Modifiee);
    db::Run(c(), "DELETE FROM LIGNES_OPERATIONS WHERE OPERATION_ID = 1 AND NUMERO = 1");
    EXPECT_EQ(saisie->InfoLigne(saisie->tqEmettrices, 1, 0, 1), EtatLigne::Supprimee);
}

}  // namespace
