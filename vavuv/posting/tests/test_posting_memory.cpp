// A single posting to an account the module remembers skips the locking read: checked on the
// remembered amounts, written only if the row still holds them. Here: another workstation (or another
// module of the same one) moved the row meanwhile, both ways round (the remembered amounts would
// accept what the row now refuses, and the converse); a rolled-back transaction left the memory
// behind; a remembered posting waiting on another's lock; a zero move; and the statements a
// remembered posting sends.
#include <optional>
#include <thread>

#include "db/testing/test_database.h"
#include "framework/transaction_guard.h"
#include "pilvo/expenses/tests/lock_wait.h"
#include "support_regies.h"
#include "vavuv/posting/cash_office_posting.h"

using namespace regies_test;
using namespace qor::vavuv::posting;

namespace {

Currency Euros(const char* montant) { return *Currency::parse(QString::fromLatin1(montant)); }

// A workstation with its connection and one posting module on it.
struct Guichet {
    Poste poste;
    TdmRegiesMod dm{*poste.dm, Contexte(), Regie()};
    QString texte;
    // Statements sent by this workstation's connection so far.
    long long questions() {
        return db::ScalarInteger(poste.dm->MyConnection(),
                                 QStringLiteral("SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS WHERE "
                                                "VARIABLE_NAME = 'QUESTIONS'"));
    }
};

class PostingMemory : public RegiesBase {
  protected:
    // Posts in a transaction of its own with its operation through module `m` on workstation `g`;
    // the refusal's number, -1 when accepted. `envoyees` receives the statements the posting alone
    // sent; `valider` false rolls the transaction back once posted.
    int poster(Guichet& g, TdmRegiesMod& m, int type, const char* montant, long long* envoyees = nullptr,
               bool valider = true) {
        try {
            TransactionGuard t(*g.poste.dm);
            const auto op = m.CreerOperation(10, 100, 0);
            const long long avant = g.questions();
            const long long vide = g.questions() - avant;  // what reading the count sends itself
            const long long debut = g.questions();
            try {
                m.MouvementerCompte(Compte(531), type, Euros(montant), op);
            } catch (...) {
                if (envoyees) *envoyees = g.questions() - debut - vide;
                throw;
            }
            if (envoyees) *envoyees = g.questions() - debut - vide;
            if (valider) t.Commit();
            return -1;
        } catch (const ECompteVavuv& e) {
            g.texte = e.Message();
            return e.Numero();
        }
    }
    int poster(Guichet& g, int type, const char* montant, long long* envoyees = nullptr, bool valider = true) {
        return poster(g, g.dm, type, montant, envoyees, valider);
    }
    QString caisse() {
        return Texte(QStringLiteral("SELECT CONCAT(DEBIT, '/', CREDIT) FROM REGIES_COMPTES WHERE VAVUV_COMPTE_ID = %1")
                         .arg(Compte(531)));
    }
    long long ecritures() {
        return Entier(QStringLiteral("SELECT COUNT(*) FROM ECRITURES_COMPTES_REGIES WHERE VAVUV_COMPTE_ID = %1").arg(Compte(531)));
    }
};

const QString kCumulNegatif =
    QString::fromUtf8("Le cumul débit du compte de régie associé au moyen de règlement ne doit pas devenir négatif !");
const QString kCaisseCreditrice = QString::fromUtf8("Le solde de la caisse ne peut être créditeur.");

}  // namespace

TEST_F(PostingMemory, APostingRestsOnTheRowAsItStandsNotOnWhatTheModuleRemembers) {
    // A posts to the till (remembering it), the other one moves it and commits, then A posts again:
    // the decision is the one the row's current amounts give, whatever the remembered ones would.
    struct Cas {
        const char* nom;
        bool memePoste;  // the other one is a second module of A's workstation
        int typeA1;
        const char* montantA1;
        int typeB;
        const char* montantB;
        int typeA2;
        const char* montantA2;
        int refus;  // A's second posting: the refusal's number, -1 accepted
        QString texte;
        const char* caisse;   // the till once A's second posting is over
        const char* ensuite;  // and once A received 1 more
    };
    const Cas cas[] = {
        // Remembered 50 received: taking 40 back would hold; the other took 30 back, so 40 cannot.
        {"running amount refused", false, kMoyenRecette, "50", kMoyenRecette, "-30", kMoyenRecette, "-40", 0, kCumulNegatif,
         "20.0000/0.0000", "21.0000/0.0000"},
        // Remembered 50 in the till: paying 30 out would hold; the other paid 30 already.
        {"sense refused", false, kMoyenRecette, "50", kMoyenDepense, "30", kMoyenDepense, "30", 816, kCaisseCreditrice,
         "50.0000/30.0000", "51.0000/30.0000"},
        {"sense refused, same workstation", true, kMoyenRecette, "50", kMoyenDepense, "30", kMoyenDepense, "30", 816,
         kCaisseCreditrice, "50.0000/30.0000", "51.0000/30.0000"},
        // Remembered 10: paying 30 out would be refused; the other brought the till to 50.
        {"sense accepted", false, kMoyenRecette, "10", kMoyenRecette, "40", kMoyenDepense, "30", -1, QString(),
         "50.0000/30.0000", "51.0000/30.0000"},
        {"running amount accepted", false, kMoyenRecette, "10", kMoyenRecette, "40", kMoyenRecette, "-30", -1, QString(),
         "20.0000/0.0000", "21.0000/0.0000"},
        {"running amount accepted, same workstation", true, kMoyenRecette, "10", kMoyenRecette, "40", kMoyenRecette, "-30", -1,
         QString(), "20.0000/0.0000", "21.0000/0.0000"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        ViderRegies();
        CreerRegie();
        Guichet a;
        std::optional<Guichet> b;
        std::optional<TdmRegiesMod> second;
        if (c.memePoste) second.emplace(*a.poste.dm, Contexte(), Regie());
        else b.emplace();
        ASSERT_EQ(poster(a, c.typeA1, c.montantA1), -1);
        ASSERT_EQ(c.memePoste ? poster(a, *second, c.typeB, c.montantB) : poster(*b, c.typeB, c.montantB), -1);
        const QString avant = caisse();
        EXPECT_EQ(poster(a, c.typeA2, c.montantA2), c.refus);
        EXPECT_EQ(caisse(), QString::fromLatin1(c.caisse));
        if (c.refus >= 0) {
            EXPECT_EQ(a.texte, c.texte);
            // Nothing of the refused posting remains: neither the move nor its record.
            EXPECT_EQ(caisse(), avant);
            EXPECT_EQ(ecritures(), 2);
        } else {
            EXPECT_EQ(ecritures(), 3);
        }
        // A remembers the row as it found it under lock: its next posting is one statement and exact.
        long long envoyees = -1;
        EXPECT_EQ(poster(a, kMoyenRecette, "1", &envoyees), -1);
        EXPECT_EQ(envoyees, 1);
        EXPECT_EQ(caisse(), QString::fromLatin1(c.ensuite));
        qor::testing::ExpectBooksBalanced(Base());
    }
}

TEST_F(PostingMemory, AfterARollbackTheRememberedAmountsAreStaleAndThePostingReadsTheRowAgain) {
    // A's first posting rolled back: A still remembers the till as it left it, the row holds 0.
    struct Cas {
        const char* nom;
        int type;
        const char* montant;
        int refus;
        const char* caisse;
    };
    const Cas cas[] = {
        {"a receipt", kMoyenRecette, "20", -1, "20.0000/0.0000"},
        // A zero move is recorded too, once the row is found as it stands.
        {"a zero move", kMoyenRecette, "0", -1, "0.0000/0.0000"},
        // Paying 50 out of the 80 remembered would hold; the till holds nothing.
        {"refused on the row", kMoyenDepense, "50", 816, "0.0000/0.0000"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        ViderRegies();
        CreerRegie();
        Guichet a;
        ASSERT_EQ(poster(a, kMoyenRecette, "80", nullptr, false), -1);
        EXPECT_EQ(caisse(), QStringLiteral("0.0000/0.0000"));
        long long envoyees = -1;
        EXPECT_EQ(poster(a, c.type, c.montant, &envoyees), c.refus);
        EXPECT_EQ(caisse(), QString::fromLatin1(c.caisse));
        EXPECT_EQ(ecritures(), c.refus >= 0 ? 0 : 1);
        if (c.refus < 0) {
            // The conditional call found the row moved and wrote nothing; the locking read and the
            // call followed.
            EXPECT_EQ(envoyees, 3);
        } else {
            EXPECT_EQ(a.texte, kCaisseCreditrice);
        }
        qor::testing::ExpectBooksBalanced(Base());
    }
}

TEST_F(PostingMemory, ASecondPostingToARememberedAccountSendsOneStatement) {
    Guichet a;
    long long envoyees = -1;
    {
        TransactionGuard t(*a.poste.dm);
        const auto op = a.dm.CreerOperation(10, 100, 0);
        // The list path remembers what it read and moved: the till and the receipts account.
        a.dm.MouvementerComptes({{Compte(531), kMoyenRecette, Euros("30"), op}, {Compte(700), kNatureRecette, Euros("30"), op}});
        const long long debut = a.questions();
        a.dm.MouvementerCompte(Compte(700), kNatureRecette, Euros("2,5"), op);
        a.dm.MouvementerCompte(Compte(700), kNatureRecette, Euros("0"), op);
        envoyees = a.questions() - debut - 1;
        t.Commit();
    }
    EXPECT_EQ(envoyees, 2);
    // In a later transaction too, and on an account first posted to singly (read, then one call).
    EXPECT_EQ(poster(a, kMoyenRecette, "2,5", &envoyees), -1);
    EXPECT_EQ(envoyees, 1);
    EXPECT_EQ(poster(a, kMoyenDepense, "5", &envoyees), -1);
    EXPECT_EQ(envoyees, 1);
    EXPECT_EQ(caisse(), QStringLiteral("32.5000/5.0000"));
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(DEBIT, '/', CREDIT) FROM REGIES_COMPTES WHERE VAVUV_COMPTE_ID = %1")
                        .arg(Compte(700))),
              QStringLiteral("0.0000/32.5000"));
    // The zero move is recorded like the others.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ECRITURES_COMPTES_REGIES WHERE VAVUV_COMPTE_ID = %1").arg(Compte(700))), 3);
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(PostingMemory, ARememberedPostingWaitingOnAnothersLockIsDecidedOnWhatTheOtherLeft) {
    // B remembers 10 in the till and pays 10 out while A, holding the row, pays 5 out: B's call waits
    // on A's lock, then finds the row as A's end left it.
    struct Cas {
        bool premierValide;
        int refusB;
        const char* caisse;
        long long envoyees;  // by B's posting, when accepted
    };
    const Cas cas[] = {{true, 816, "10.0000/5.0000", 0}, {false, -1, "10.0000/10.0000", 1}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.premierValide);
        ViderRegies();
        CreerRegie();
        Guichet a, b;
        ASSERT_EQ(poster(b, kMoyenRecette, "10"), -1);
        auto administrateur = qor::testing::TestDatabase::Instance().ConnectAdmin();
        int refus = -2;
        long long envoyees = -1;
        {
            std::optional<TransactionGuard> t1(std::in_place, *a.poste.dm);
            const auto op1 = a.dm.CreerOperation(10, 100, 0);
            a.dm.MouvementerCompte(Compte(531), kMoyenDepense, Euros("5"), op1);
            std::thread second([&] { refus = poster(b, kMoyenDepense, "10", &envoyees); });
            // B waits in the call, on its conditional UPDATE: no locking read came first.
            EXPECT_TRUE(qor::testing::AttendreVerrou(*administrateur, b.poste.dm->MyConnection().ConnectionId(),
                                                     QStringLiteral("UPDATE REGIES_COMPTES%p_debit_lu%")));
            if (c.premierValide) t1->Commit();
            t1.reset();
            second.join();
        }
        EXPECT_EQ(refus, c.refusB);
        // Rolled back, A left the row as B remembered it: B's one call waited, then wrote.
        if (c.refusB < 0) {
            EXPECT_EQ(envoyees, c.envoyees);
        }
        EXPECT_EQ(caisse(), QString::fromLatin1(c.caisse));
        qor::testing::ExpectBooksBalanced(Base());
    }
}
