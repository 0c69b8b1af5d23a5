// The posting to a cash office's accounts: the cumulative rule of each kind, the management sense of
// the nomenclature (a refusal outside the sense table included), an account that is not the cash
// office's, the balances, and two cashiers posting to the cash account at once.
#include <thread>

#include "db/testing/test_database.h"
#include "framework/transaction_guard.h"
#include "pilvo/expenses/tests/lock_wait.h"
#include "support_regies.h"
#include "vavuv/posting/cash_office_posting.h"

using namespace regies_test;
using namespace qor::vavuv::posting;

namespace {

class Posting : public RegiesBase {
  protected:
    Poste poste;
    std::unique_ptr<TdmRegiesMod> dm;
    void SetUp() override {
        RegiesBase::SetUp();
        dm = std::make_unique<TdmRegiesMod>(*poste.dm, Contexte(), Regie());
    }
    void TearDown() override {
        dm.reset();
        RegiesBase::TearDown();
    }
    // Posts in a transaction of its own with its operation; the refusal's number, -1 when accepted.
    int poster(long long compte, int type, const char* montant) {
        try {
            TransactionGuard t(*poste.dm);
            const auto op = dm->CreerOperation(10, 100, 0);
            dm->MouvementerCompte(compte, type, *Currency::parse(QString::fromLatin1(montant)), op);
            t.Commit();
            return -1;
        } catch (const ECompteVavuv& e) {
            texte = e.Message();
            return e.Numero();
        }
    }
    QString texte;
    QString cumuls(int numero) {
        return Texte(QStringLiteral("SELECT CONCAT(DEBIT, '/', CREDIT) FROM REGIES_COMPTES WHERE VAVUV_COMPTE_ID = %1")
                         .arg(Compte(numero)));
    }
};

}  // namespace

TEST_F(Posting, TheRefusalsOfTheCumulativeAndTheSenseWriteNothing) {
    ASSERT_EQ(poster(Compte(700), kNatureRecette, "30"), -1);
    ASSERT_EQ(poster(Compte(531), kMoyenRecette, "80"), -1);
    ASSERT_EQ(poster(Compte(5113), kMoyenRecette, "80"), -1);
    struct Cas {
        int numero, type;
        const char* montant;
        int message;
        const char* texte;
    };
    const Cas cas[] = {
        {700, kNatureRecette, "-50", 0, "Le cumul crédit du compte de régie associé à la nature de recette ne doit pas devenir négatif !"},
        {531, kMoyenDepense, "100", 816, "Le solde de la caisse ne peut être créditeur."},
        {5113, kMoyenDepense, "100", 784, "Le solde du compte chèques vacances à l'encaissement ne peut être créditeur."},
        {700, kCompteDebit, "40", 828, "Le solde du compte recettes ne peut être débiteur."},
        {531, kMoyenRecette, "-81", 0, "Le cumul débit du compte de régie associé au moyen de règlement ne doit pas devenir négatif !"},
    };
    const long long operations = Entier("SELECT COUNT(*) FROM OPERATIONS_REGIES");
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.numero);
        const QString avant = cumuls(c.numero);
        EXPECT_EQ(poster(Compte(c.numero), c.type, c.montant), c.message);
        EXPECT_EQ(texte, QString::fromUtf8(c.texte));
        EXPECT_EQ(cumuls(c.numero), avant);
    }
    // Each refused document disappeared with its operation.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM OPERATIONS_REGIES"), operations);
    EXPECT_EQ(cumuls(531), QStringLiteral("80.0000/0.0000"));
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Posting, AnAccountOutsideTheSenseTableIsRefusedWith582AndOneWithoutSenseTakesAnyPositiveCumulative) {
    // An account of the nomenclature whose number the sense table does not know.
    Sql("INSERT INTO NOMENCLATURE_REGIES (NUMERO, LIBELLE, SENS) VALUES ('9998', 'Compte d''essai', 'D')");
    Sql(QStringLiteral("INSERT INTO REGIES_COMPTES (VAVUV_COMPTE_ID, VAVUV_ID, NUMERO) VALUES (%1, %2, 9998), (%3, %2, 9999)")
            .arg(Compte(9998))
            .arg(kRegie)
            .arg(Compte(9999)));
    EXPECT_EQ(poster(Compte(9998), kCompteCredit, "10"), 582);
    EXPECT_EQ(texte, QStringLiteral("Le sens de gestion du compte de régie doit être respecté !"));
    EXPECT_EQ(cumuls(9998), QStringLiteral("0.0000/0.0000"));
    // 9999 has no nomenclature row: any sense, as long as the cumulative stays positive.
    EXPECT_EQ(poster(Compte(9999), kCompteCredit, "10"), -1);
    EXPECT_EQ(poster(Compte(9999), kCompteDebit, "3"), -1);
    EXPECT_EQ(poster(Compte(9999), kCompteCredit, "-11"), 0);
    EXPECT_EQ(cumuls(9999), QStringLiteral("3.0000/10.0000"));
    Sql("DELETE FROM NOMENCLATURE_REGIES WHERE NUMERO = '9998'");
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Posting, APostingOnAMissingAccountOrOnAnotherCashOfficesFailsWithAMessageAndWritesNothing) {
    Sql(QStringLiteral("INSERT INTO REGIES (VAVUV_ID, ETABLISSEMENT_ID, REGISSEUR, NUMERO) VALUES (%1, '%2', 'AUTRE', 8)")
            .arg(kRegie + 1)
            .arg(kEtab));
    Sql(QStringLiteral("INSERT INTO REGIES_COMPTES (VAVUV_COMPTE_ID, VAVUV_ID, NUMERO) VALUES (993999531, %1, 531)").arg(kRegie + 1));
    for (long long compte : {0LL, 993999999LL, 993999531LL}) {
        SCOPED_TRACE(compte);
        EXPECT_EQ(poster(compte, kMoyenRecette, "10"), 0);
        EXPECT_TRUE(texte.contains(QStringLiteral("n'existe pas pour la régie"))) << texte.toStdString();
    }
    EXPECT_EQ(Texte("SELECT DEBIT FROM REGIES_COMPTES WHERE VAVUV_COMPTE_ID = 993999531"), QStringLiteral("0.0000"));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECRITURES_COMPTES_REGIES"), 0);
}

TEST_F(Posting, LaterPostingsOfOneTransactionSeeTheEarlierOnesAndTheBalancesFollow) {
    {
        TransactionGuard t(*poste.dm);
        const auto op = dm->CreerOperation(10, 100, 0);
        dm->MouvementerCompte(Compte(531), kMoyenRecette, Currency::fromUnits(50), op);
        // 50 in the till: taking 50 back out is allowed within the same transaction, 51 is not.
        dm->MouvementerCompte(Compte(531), kMoyenDepense, Currency::fromUnits(50), op);
        EXPECT_THROW(dm->MouvementerCompte(Compte(531), kMoyenDepense, Currency::fromUnits(1), op), ECompteVavuv);
        dm->MouvementerCompte(Compte(531), kMoyenRecette, Currency::fromUnits(20), op);
        dm->MouvementerCompte(Compte(700), kNatureRecette, Currency::fromUnits(20), op);
        t.Commit();
    }
    EXPECT_EQ(dm->GetSoldeCaisse(), Currency::fromUnits(20));
    EXPECT_EQ(dm->GetSoldeCompte(700, 0), Currency());
    EXPECT_EQ(dm->GetSoldeCompte(700, 1), Currency::fromUnits(20));
    EXPECT_EQ(dm->GetSoldeCompte(700, 2), Currency::fromUnits(-20));
    EXPECT_EQ(dm->GetSoldeCompte(700, 9), Currency());
    EXPECT_EQ(dm->GetSoldeCompte(12345, 2), Currency());
    EXPECT_EQ(TdmRegiesMod::CalculerSolde(0, Currency::fromUnits(5), Currency::fromUnits(3)), Currency());
    EXPECT_EQ(TdmRegiesMod::CalculerSolde(2, Currency::fromUnits(5), Currency::fromUnits(3)), Currency::fromUnits(-2));
    EXPECT_EQ(dm->GetNumeroCompte(Compte(5113)), 5113);
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Posting, TheHeaderShowsTheAccountsOfTheAuthorisationType) {
    TVavuv r;
    r.compteRecette = QStringLiteral("5412");
    r.compteAvance = QStringLiteral("5411");
    const char* attendus[] = {"5412", "5411", "5412 - 5411", ""};
    for (int type = 0; type < 4; ++type) {
        r.typeHabilitation = type;
        EXPECT_EQ(TdmRegiesMod::CompteEntete(r), QString::fromLatin1(attendus[type]));
    }
}

TEST_F(Posting, TwoCashiersPostingToTheCashAtOnceLoseNothing) {
    Poste autre;
    TdmRegiesMod dm2(*autre.dm, Contexte(), Regie());
    auto administrateur = qor::testing::TestDatabase::Instance().ConnectAdmin();
    TransactionGuard t1(*poste.dm);
    const auto op1 = dm->CreerOperation(10, 100, 0);
    dm->MouvementerCompte(Compte(531), kMoyenRecette, Currency::fromUnits(30), op1);
    // The second cashier posts while the first one's transaction is open: it waits on the row.
    std::thread second([&] {
        TransactionGuard t2(*autre.dm);
        const auto op2 = dm2.CreerOperation(10, 100, 0);
        dm2.MouvementerCompte(Compte(531), kMoyenRecette, Currency::fromUnits(12), op2);
        t2.Commit();
    });
    EXPECT_TRUE(qor::testing::AttendreVerrou(*administrateur, autre.dm->MyConnection().ConnectionId(),
                                             QStringLiteral("SELECT NUMERO, DEBIT, CREDIT%FROM REGIES_COMPTES%FOR UPDATE")));
    t1.Commit();
    second.join();
    EXPECT_EQ(cumuls(531), QStringLiteral("42.0000/0.0000"));
    qor::testing::ExpectBooksBalanced(Base());
}
