// Several postings made in one call: the accounts, their records and the change journal end exactly
// as the same postings made one by one; a refusal anywhere in the list writes none of it; and two
// workstations posting lists to one account are served one after the other, each on what the other
// committed.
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

class PostingLists : public RegiesBase {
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
    struct Poste_ {
        int numero, type;
        const char* montant;
    };
    // Posts the list in one transaction on a new operation, in one call or one by one; the refusal's
    // number, -1 when accepted.
    int poster(const std::vector<Poste_>& liste, bool enUnAppel) {
        try {
            TransactionGuard t(*poste.dm);
            const auto op = dm->CreerOperation(10, 100, 0);
            std::vector<TMouvementCompte> mouvements;
            for (const Poste_& p : liste) mouvements.push_back({Compte(p.numero), p.type, Euros(p.montant), op});
            if (enUnAppel)
                dm->MouvementerComptes(mouvements);
            else
                for (const auto& m : mouvements) dm->MouvementerCompte(m.compte, m.type, m.montant, m.operation);
            // The change journal's rows of the accounts, read before the commit (a committed row may
            // be purged once no transaction needs it): each account once, with its counter flag.
            journalVu = db::ScalarString(poste.dm->MyConnection(),
                                         QStringLiteral("SELECT COALESCE(GROUP_CONCAT(DISTINCT CLE, ':', CUMUL ORDER BY CLE), '') "
                                                        "FROM W_JOURNAL WHERE TABLE_NOM = 'REGIES_COMPTES' AND CONNEXION = "
                                                        "CONNECTION_ID() AND SEQ > @qor_journal_debut"));
            cumulApres = db::ScalarString(poste.dm->MyConnection(), QStringLiteral("SELECT @qor_journal_cumul"));
            t.Commit();
            return -1;
        } catch (const ECompteVavuv& e) {
            return e.Numero();
        }
    }
    QString journalVu, cumulApres;
    // The cash office's accounts and its postings (account, sense, amount in their order), as text.
    QString etat() {
        return Texte(QStringLiteral("SELECT CONCAT(COALESCE((SELECT GROUP_CONCAT(NUMERO, ':', DEBIT, '/', CREDIT ORDER BY NUMERO) "
                                    "FROM REGIES_COMPTES WHERE VAVUV_ID = %1 AND (DEBIT <> 0 OR CREDIT <> 0)), ''), ' | ', "
                                    "COALESCE((SELECT GROUP_CONCAT(C.NUMERO, E.SENS, E.MONTANT ORDER BY E.ECRITURE_COMPTE_VAVUV_ID) "
                                    "FROM ECRITURES_COMPTES_REGIES E JOIN REGIES_COMPTES C ON C.VAVUV_COMPTE_ID = E.VAVUV_COMPTE_ID "
                                    "WHERE C.VAVUV_ID = %1), ''))")
                         .arg(kRegie));
    }
};

}  // namespace

TEST_F(PostingLists, AListEndsAsTheSamePostingsOneByOneAndARefusalAnywhereWritesNothing) {
    // Each list starts from a till of 100 received (531 / 700).
    struct Cas {
        const char* nom;
        std::vector<Poste_> liste;
        int refus;
        // False where an account's moves net to nothing: one call leaves its row untouched.
        bool memeJournal = true;
    };
    const std::vector<Cas> cas = {
        {"a receipt and an expense", {{531, kMoyenRecette, "20"}, {700, kNatureRecette, "20"}, {531, kMoyenDepense, "45,5"},
                                      {600, kNatureDepense, "45,5"}}, -1},
        // Taken back then added again on both sides of one account: each step is checked on the
        // account as the earlier ones left it.
        {"one account moved several times", {{531, kMoyenDepense, "100"}, {531, kMoyenRecette, "30"}, {531, kMoyenDepense, "30"},
                                             {700, kCompteDebit, "100"}, {700, kCompteCredit, "0,01"}}, -1},
        {"moves that net to nothing", {{531, kMoyenRecette, "5"}, {531, kMoyenRecette, "-5"}}, -1, false},
        // Refused on the last posting: the till would go credit once the earlier ones took it to 0.
        {"refused last", {{531, kMoyenDepense, "60"}, {600, kNatureDepense, "60"}, {531, kMoyenDepense, "40,01"}}, 816},
        {"refused first", {{531, kMoyenRecette, "-100,01"}, {700, kNatureRecette, "1"}}, 0},
        {"a missing account in the middle", {{531, kMoyenRecette, "1"}, {9999, kCompteDebit, "1"}, {700, kNatureRecette, "1"}}, 0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        QString attendu, journalAttendu;
        for (const bool enUnAppel : {false, true}) {
            ViderRegies();
            CreerRegie();
            dm = std::make_unique<TdmRegiesMod>(*poste.dm, Contexte(), Regie());
            ASSERT_EQ(poster({{531, kMoyenRecette, "100"}, {700, kNatureRecette, "100"}}, false), -1);
            journalVu = cumulApres = QStringLiteral("?");
            EXPECT_EQ(poster(c.liste, enUnAppel), c.refus);
            if (!enUnAppel) {
                attendu = etat();
                journalAttendu = journalVu;
                continue;
            }
            EXPECT_EQ(etat(), attendu);
            if (c.refus >= 0) continue;
            // Every journal row of the accounts is a counter move, so a concurrent posting never
            // conflicts with it; and the flag never outlives the posting.
            if (c.memeJournal) {
                EXPECT_EQ(journalVu, journalAttendu);
            }
            EXPECT_FALSE(journalVu.contains(QStringLiteral(":0"))) << journalVu.toStdString();
            EXPECT_TRUE(cumulApres.isEmpty());
        }
        if (c.refus >= 0) {
            // Nothing of the refused list remains: the till is as received.
            EXPECT_EQ(etat(), QStringLiteral("531:100.0000/0.0000,700:0.0000/100.0000 | 531D100.0000,700C100.0000"));
        }
        qor::testing::ExpectBooksBalanced(Base());
    }
}

TEST_F(PostingLists, TheRecordsOfAListTakeDistinctNewIds) {
    TransactionGuard t(*poste.dm);
    const auto op = dm->CreerOperation(10, 100, 0);
    std::vector<TMouvementCompte> mouvements;
    for (int i = 0; i < 40; ++i) mouvements.push_back({Compte(531), kMoyenRecette, Euros("1"), op});
    mouvements.push_back({Compte(700), kNatureRecette, Euros("40"), op});
    dm->MouvementerComptes(mouvements);
    const long long apres = poste.dm->GetNewId();
    t.Commit();
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(DISTINCT ECRITURE_COMPTE_VAVUV_ID) FROM ECRITURES_COMPTES_REGIES WHERE "
                                    "OPERATION_VAVUV_ID = %1").arg(op)),
              41);
    // Drawn from the one generator: later draws never meet them.
    EXPECT_LT(Entier(QStringLiteral("SELECT MAX(ECRITURE_COMPTE_VAVUV_ID) FROM ECRITURES_COMPTES_REGIES WHERE "
                                    "OPERATION_VAVUV_ID = %1").arg(op)),
              apres);
    EXPECT_EQ(dm->GetSoldeCaisse(), Currency::fromUnits(40));
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(PostingLists, TwoWorkstationsPostingListsToOneAccountEachSeeWhatTheOtherCommitted) {
    // The first one receives 30 in the till and, before it ends, the second pays 25 out of it: the
    // second waits on the till's row and is checked on what the first left there.
    struct Cas {
        bool premierValide;
        int refusSecond;
        const char* caisse;
    };
    const Cas cas[] = {{true, -1, "30.0000/25.0000"}, {false, 816, "0.0000/0.0000"}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.premierValide);
        ViderRegies();
        CreerRegie();
        dm = std::make_unique<TdmRegiesMod>(*poste.dm, Contexte(), Regie());
        Poste autre;
        TdmRegiesMod dm2(*autre.dm, Contexte(), Regie());
        auto administrateur = qor::testing::TestDatabase::Instance().ConnectAdmin();
        int refus = -2;
        {
            std::optional<TransactionGuard> t1(std::in_place, *poste.dm);
            const auto op1 = dm->CreerOperation(10, 100, 0);
            dm->MouvementerComptes({{Compte(531), kMoyenRecette, Euros("30"), op1}, {Compte(700), kNatureRecette, Euros("30"), op1}});
            std::thread second([&] {
                try {
                    TransactionGuard t2(*autre.dm);
                    const auto op2 = dm2.CreerOperation(10, 100, 0);
                    dm2.MouvementerComptes({{Compte(600), kNatureDepense, Euros("25"), op2}, {Compte(531), kMoyenDepense, Euros("25"), op2}});
                    t2.Commit();
                    refus = -1;
                } catch (const ECompteVavuv& e) {
                    refus = e.Numero();
                }
            });
            EXPECT_TRUE(qor::testing::AttendreVerrou(*administrateur, autre.dm->MyConnection().ConnectionId(),
                                                     QStringLiteral("SELECT NUMERO, DEBIT, CREDIT%FROM REGIES_COMPTES%FOR UPDATE")));
            if (c.premierValide) t1->Commit();
            t1.reset();
            second.join();
        }
        EXPECT_EQ(refus, c.refusSecond);
        EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(DEBIT, '/', CREDIT) FROM REGIES_COMPTES WHERE VAVUV_COMPTE_ID = %1")
                            .arg(Compte(531))),
                  QString::fromLatin1(c.caisse));
        qor::testing::ExpectBooksBalanced(Base());
    }
}

TEST_F(PostingLists, APostingWaitsForNoOtherAccountOfTheCashOffice) {
    Poste autre;
    TdmRegiesMod dm2(*autre.dm, Contexte(), Regie());
    TransactionGuard t1(*poste.dm);
    const auto op1 = dm->CreerOperation(10, 100, 0);
    dm->MouvementerComptes({{Compte(531), kMoyenRecette, Euros("30"), op1}, {Compte(700), kNatureRecette, Euros("30"), op1}});
    // While the first one's till and receipts accounts are locked, the second posts to the cheques
    // and the reversals accounts at once: a lock of theirs would time it out.
    autre.dm->MyConnection().Execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    EXPECT_NO_THROW({
        TransactionGuard t2(*autre.dm);
        const auto op2 = dm2.CreerOperation(10, 100, 0);
        dm2.MouvementerComptes({{Compte(5112), kMoyenRecette, Euros("12"), op2}, {Compte(545), kCompteCredit, Euros("12"), op2}});
        t2.Commit();
    });
    t1.Commit();
    EXPECT_EQ(dm->GetSoldeCompte(5112, 2), Currency::fromUnits(12));
    EXPECT_EQ(dm->GetSoldeCaisse(), Currency::fromUnits(30));
    qor::testing::ExpectBooksBalanced(Base());
}
