// Slips of expenses paid before authorisation over the DAO fixture, its two receptions confirmed: the
// first slip of each kind numbered 1, a preview closed unprinted keeping nothing, the expenses never
// taken (unconfirmed, rejected, confirmed after the read), two users issuing a slip of one kind at
// once, the read-write level checked again, and the reprint that writes nothing.
#include <gtest/gtest.h>

#include <thread>

#include "db/testing/books_balanced.h"
#include "pilvo/expenses/dao/dao_slips.h"
#include "dao_fixture.h"

using namespace qor;
using namespace qor::pilvo::dao;
using namespace dao_test;

namespace {

// Runs the issuing of expense slips against a real database and checks both the answers and the
// rows left behind. SetUp seeds the data and builds the module; each test then calls Editer with a
// print callback that records the expenses it was handed and answers whether they were printed.
// The tests read through the module and through Base(), so a row wrongly written or kept shows in
// the counts. All of them end by checking that the books still balance.
void Sql(const char* s) { Base().Execute(QString::fromUtf8(s)); }

class BordereauxDAO : public ::testing::Test {
  protected:
    void SetUp() override {
        Semer();
        Sql("UPDATE RECEPTIONS SET CONFIRME = 'O' WHERE RECEPTION_ID IN (53001, 53002)");
        // Blanks the validity of every DAO, so that no test starts with one marked incomplete (I)
        // or rejected (R); a test that needs a rejection sets it itself.
        Sql("UPDATE DAO SET VALIDITE = ' '");
        // The amounts are what later totals rest on: 40 and 60 for the two petty expenses give the
        // 100.00 expected on the first MN slip, and the cash-office pair carries 120 and 80.
        Sql("INSERT INTO DAO_IMPUTATIONS (DAO_IMPUTATION_ID, DAO_ID, IMPUTATION_ID, MONTANT) VALUES "
            "(1, 53001, 1, 40), (2, 53002, 2, 60), (3, 53004, 3, 120), (4, 53005, 3, 80), (5, 53003, 1, 250)");
        state = std::make_unique<qor::testing::ProgramState>();
        dm = std::make_unique<TdmBordereauxDAO>(*state->dm, state->Context());
    }
    // The print: what it was given, and its answer.
    TImpressionBordereau Imprimante(bool imprime = true) {
        // The callback holds the fixture's pointer and empties the list on entry, so imprimes
        // describes the latest print alone and never adds up two of them.
        return [this, imprime](int numero, const std::vector<TDepenseDAO>& d) {
            imprimes.clear();
            for (const auto& x : d) imprimes.push_back(x.daoId);
            numeroImprime = numero;
            return imprime;
        };
    }
    // Keeps the module's own order, since the tests compare whole vectors: a changed sort fails
    // them as surely as a missing expense.
    std::vector<int> Attente(const char* origine) {
        std::vector<int> out;
        for (const auto& d : dm->VoirListeDepensesEnAttente(QString::fromLatin1(origine))) out.push_back(d.daoId);
        return out;
    }
    std::vector<int> imprimes;
    int numeroImprime = 0;
    // Declared before dm because dm is built on its connection and context: members are destroyed
    // in reverse order, so the module goes first.
    std::unique_ptr<qor::testing::ProgramState> state;
    std::unique_ptr<TdmBordereauxDAO> dm;
};

TEST_F(BordereauxDAO, TheFirstSlipOfEachKindIsOneAndTakesItsWaitingExpenses) {
    EXPECT_EQ(Attente("MN"), (std::vector<int>{53001, 53002}));
    const TResultatBordereau mn = dm->Editer(QStringLiteral("MN"), 3, Imprimante());
    ASSERT_EQ(mn.issue, IssueBordereau::Edite) << mn.message.toStdString();
    EXPECT_EQ(mn.numero, 1);
    EXPECT_EQ(imprimes, (std::vector<int>{53001, 53002}));
    const TResultatBordereau rg = dm->Editer(QStringLiteral("RG"), 3, Imprimante());
    // Numbers run separately for each kind: the MN slip already took 1, and the first RG slip is 1
    // as well.
    EXPECT_EQ(rg.numero, 1);
    EXPECT_EQ(imprimes, (std::vector<int>{53004, 53005}));
    EXPECT_EQ(dm->VoirListeDepensesBordereau(rg.bordereauId)[0].regisseur, QStringLiteral("REGISSEUR CANTINE"));
    // Nothing left: told, nothing written.
    const TResultatBordereau rien = dm->Editer(QStringLiteral("MN"), 3, Imprimante());
    EXPECT_EQ(rien.issue, IssueBordereau::Aucune);
    EXPECT_EQ(rien.message, textes::AucuneDepenseEnAttente());
    // One MN and one RG slip; a third row would mean that the call without waiting expenses had
    // written something.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM BORDEREAUX"), 2);
    // The tree: "En attente d'édition" first, then the slips, highest number first.
    const TArbreBordereaux a = dm->ConstruireArbreBordereaux(QStringLiteral("MN"));
    EXPECT_EQ(a.racine, QStringLiteral("Bordereaux des Menues Dépenses"));
    ASSERT_EQ(a.enfants.size(), 2u);
    EXPECT_EQ(a.enfants[0].texte, QStringLiteral("En attente d'édition"));
    EXPECT_EQ(a.enfants[1].texte, QStringLiteral(" 1 du 15/03/2024 (Edité)"));
    EXPECT_EQ(a.enfants[1].montant.toString(2), QStringLiteral("100.00"));
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(BordereauxDAO, APreviewClosedUnprintedKeepsNothingAndTheNumberComesAgain) {
    const TResultatBordereau r = dm->Editer(QStringLiteral("MN"), 3, Imprimante(false));
    EXPECT_EQ(r.issue, IssueBordereau::NonImprime);
    // The number is still reported although no row stays, which is why the next Editer below can
    // be given 1 again.
    EXPECT_EQ(r.numero, 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM BORDEREAUX"), 0);
    EXPECT_EQ(Attente("MN"), (std::vector<int>{53001, 53002}));
    EXPECT_EQ(dm->Editer(QStringLiteral("MN"), 3, Imprimante()).numero, 1);
    EXPECT_EQ(dm->Editer(QStringLiteral("MN"), 3, Imprimante()).issue, IssueBordereau::Aucune);
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(BordereauxDAO, UnconfirmedRejectedAndLaterConfirmedExpensesAreNeverTaken) {
    // The two 53002 are different things: this reception carries the cash-office expenses, which
    // empties the RG list, while the DAO rejected next is a petty expense missing from the MN slip
    // further down.
    Sql("UPDATE RECEPTIONS SET CONFIRME = 'N' WHERE RECEPTION_ID = 53002");
    Sql("UPDATE DAO SET VALIDITE = 'R' WHERE DAO_ID = 53002");
    EXPECT_TRUE(Attente("RG").empty());
    EXPECT_EQ(dm->Editer(QStringLiteral("RG"), 3, Imprimante()).issue, IssueBordereau::Aucune);
    // A petty expense of another reception confirmed by another user between the read and the writes.
    Sql("INSERT INTO RECEPTIONS (RECEPTION_ID, ETABLISSEMENT_ID, ORIGINE, CONFIRME) VALUES (53004, '0750001A', 'AO', 'N')");
    Sql("INSERT INTO DAO (DAO_ID, RECEPTION_ID, TYPE, MONTANT, VALIDITE) VALUES (53007, 53004, 'M', 5, ' ')");
    Sql("INSERT INTO DAO_IMPUTATIONS (DAO_IMPUTATION_ID, DAO_ID, IMPUTATION_ID, MONTANT) VALUES (6, 53007, 1, 5)");
    // The hook changes the data after the expenses are read and before they are written. Writes
    // that searched again by condition would pick up 53007, which was never printed.
    dm->SetSondeAvantEcriture([] { Sql("UPDATE RECEPTIONS SET CONFIRME = 'O' WHERE RECEPTION_ID = 53004"); });
    const TResultatBordereau r = dm->Editer(QStringLiteral("MN"), 3, Imprimante());
    ASSERT_EQ(r.issue, IssueBordereau::Edite) << r.message.toStdString();
    EXPECT_EQ(imprimes, (std::vector<int>{53001}));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM DAO WHERE BORDEREAU_ID IS NOT NULL"), 1);
    dm->SetSondeAvantEcriture({});
    // Left off the slip, 53007 is not lost: now confirmed, it waits for the next one.
    EXPECT_EQ(Attente("MN"), (std::vector<int>{53007}));
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(BordereauxDAO, TwoUsersIssuingASlipOfOneKindGiveOneSlipAndTheSecondIsToldAtOnce) {
    qor::testing::ProgramState autre;
    // The second user has a program state of his own, so the refusal comes from what the two
    // sessions share in the database and not from a flag inside one module.
    TdmBordereauxDAO b(*autre.dm, autre.Context());
    TResultatBordereau second;
    const TResultatBordereau premier = dm->Editer(QStringLiteral("MN"), 3, [&](int, const std::vector<TDepenseDAO>&) {
        // While the first user's preview is open; joined here, so the second never waited on it.
        std::thread t([&] { second = b.Editer(QStringLiteral("MN"), 3, [](int, const std::vector<TDepenseDAO>&) { return true; }); });
        t.join();
        return true;
    });
    EXPECT_EQ(premier.issue, IssueBordereau::Edite);
    EXPECT_EQ(second.issue, IssueBordereau::Refuse);
    EXPECT_EQ(second.message, textes::AutreUtilisateurBordereau());
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM BORDEREAUX"), 1);
    // Counts distinct slips over the stamped expenses: two users sharing out the expenses between
    // them would give 2.
    EXPECT_EQ(Entier("SELECT COUNT(DISTINCT BORDEREAU_ID) FROM DAO WHERE BORDEREAU_ID IS NOT NULL"), 1);
    // The other kind is not held by it.
    EXPECT_EQ(b.Editer(QStringLiteral("RG"), 3, [](int, const std::vector<TDepenseDAO>&) { return true; }).issue,
              IssueBordereau::Edite);
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(BordereauxDAO, IssuingNeedsReadWriteAndAReprintWritesNothing) {
    // Level 2 is refused by the module itself, whatever the caller allowed; the same call with
    // level 3 goes through below.
    const TResultatBordereau refuse = dm->Editer(QStringLiteral("MN"), 2, Imprimante());
    EXPECT_EQ(refuse.issue, IssueBordereau::Refuse);
    EXPECT_EQ(refuse.message, textes::LectureSeuleBordereau());
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM BORDEREAUX"), 0);
    const TResultatBordereau r = dm->Editer(QStringLiteral("MN"), 3, Imprimante());
    // Emptied so that the two identifiers found afterwards can come from the reprint alone.
    imprimes.clear();
    const TResultatBordereau re = dm->Reediter(r.bordereauId, Imprimante());
    EXPECT_EQ(re.issue, IssueBordereau::Edite);
    EXPECT_EQ(numeroImprime, 1);
    EXPECT_EQ(imprimes, (std::vector<int>{53001, 53002}));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM BORDEREAUX"), 1);
    // Slip 1 exists, so 2 comes next: the reprint used up no number.
    EXPECT_EQ(dm->ProchainNumero(QStringLiteral("MN")), 2);
    qor::testing::ExpectBooksBalanced(Base());
}

}  // namespace
