// The settlement of advances on its data module: each debtor's advance applied to his unpaid school
// fees oldest first in one "pour ordre" receipt for all, nothing applied rolled back and told, and the
// flag "E" of a run on another workstation keeping it out (nothing posted, and said so).
#include <gtest/gtest.h>

#include "db/testing/books_balanced.h"
#include "db/testing/test_database.h"
#include "ledrin/direct_debits/advances/settlement.h"
#include "ledrin/direct_debits/testing/direct_debits_base.h"

using namespace debits_test;
using namespace qor::ledrin::direct_debits;

namespace {

const QString kCollege = QStringLiteral("0750002B");

class Solde : public ::testing::Test {
  protected:
    void SetUp() override { PreparerBase(); }
    Poste poste;
    // Declared after `poste` because members are initialised in order and this one is built on its
    // data module.
    advances::TdmAssistSoldeAvances dm{*poste.dm, College()};

    // Creates a debtor with `verse` paid in and one pupil. The tests then attach receivables to
    // him through the pupil's number, the link the settlement's query follows.
    long long debiteur(const char* nom, const char* verse, const char* eleve) {
        Debiteur d(QString::fromLatin1(nom));
        d.verse = QString::fromLatin1(verse);
        d.ok = QStringLiteral("N");  // settled whatever his direct-debit agreement
        const long long id = AjouterDebiteur(d);
        AjouterEleve(id, QString::fromLatin1(eleve), QStringLiteral("2"));
        return id;
    }
    // Reads back the amount settled on a receivable as text, with its four decimals.
    QString realise(long long creance) {
        return Texte(QStringLiteral("SELECT MONTANT_REALISE FROM CREANCES WHERE CREANCE_ID = %1").arg(creance));
    }
};

// ARNAUD's 100 covers the 60 of January and 40 of February's 70. BERNARD's 30 all goes to a
// receivable of 50 with 10 already settled, which rises to 40. CLEMENT has nothing left to pay.
// That makes 100 + 30 = 130 over three lines.
TEST_F(Solde, AdvancesAppliedOldestFirstInOneReceiptForAllDebtors) {
    const long long a = debiteur("ARNAUD", "100", "00001");
    const long long a1 = AjouterCreance(QStringLiteral("00001"), QDate(2018, 1, 10), QStringLiteral("60"));
    const long long a2 = AjouterCreance(QStringLiteral("00001"), QDate(2018, 2, 10), QStringLiteral("70"));
    const long long b = debiteur("BERNARD", "30", "00002");
    const long long b1 = AjouterCreance(QStringLiteral("00002"), QDate(2018, 1, 10), QStringLiteral("50"), QStringLiteral("10"));
    const long long c = debiteur("CLEMENT", "25", "00003");  // all paid: keeps his advance
    AjouterCreance(QStringLiteral("00003"), QDate(2018, 1, 10), QStringLiteral("40"), QStringLiteral("40"));

    // The preview is taken first, without a lock and outside a transaction; the totals posted
    // afterwards must match it.
    const advances::SoldeAvances prevu = dm.CalculerSolde(kCollege);
    ASSERT_EQ(prevu.creances.size(), 3u);
    EXPECT_EQ(prevu.total.toString(), QStringLiteral("130.0000"));

    const advances::ResultatSolde r = dm.Executer(kCollege);
    ASSERT_TRUE(r.effectue);
    EXPECT_EQ(r.numero, 1);
    EXPECT_EQ(r.resultat, QString::fromUtf8("Solde des avances correctement terminé"));
    EXPECT_EQ(r.detail, QString::fromUtf8("L'encaissement pour ordre n° 1 a été généré."));
    EXPECT_EQ(realise(a1), QStringLiteral("60.0000"));
    EXPECT_EQ(realise(a2), QStringLiteral("40.0000"));
    EXPECT_EQ(realise(b1), QStringLiteral("40.0000"));
    // The two comparisons come out as 1 or 0, which ties each row to its debtor without writing
    // the generated ids into the expected text.
    EXPECT_EQ(Lignes(QStringLiteral("SELECT DEBITEUR_ID = %1, DEBITEUR_ID = %2, UTILISE FROM DEBITEURS ORDER BY NOM").arg(a).arg(b)),
              QStringLiteral("1|0|100.0000\n0|1|30.0000\n0|0|0.0000"));
    // One row stands for both debtors, and its label ends with the session's working date, not the
    // day the test runs.
    EXPECT_EQ(Lignes("SELECT NUMERO, MONTANT, TIREUR, ECHEANCE_PRELEVEMENT_ID FROM TROP_PERCUS"),
              QStringLiteral("1|130.0000|SOLDE DES AVANCES DU 15/06/2018|-"));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIGNES_ENCAISSEMENTS"), 3);
    EXPECT_EQ(Texte(QStringLiteral("SELECT VERSE - UTILISE FROM DEBITEURS WHERE DEBITEUR_ID = %1").arg(c)), QStringLiteral("25.0000"));
    qor::testing::ExpectBooksBalanced(*qor::testing::TestDatabase::Instance().ConnectApp());
}

// The debtor has 100 left but his only receivable is paid in full, so the allocation has nothing
// to work on. This still counts as carried out, with number 0.
TEST_F(Solde, NothingToApplyIsRolledBackAndTold) {
    debiteur("ARNAUD", "100", "00001");
    AjouterCreance(QStringLiteral("00001"), QDate(2018, 1, 10), QStringLiteral("60"), QStringLiteral("60"));
    const advances::ResultatSolde r = dm.Executer(kCollege);
    EXPECT_TRUE(r.effectue);
    EXPECT_EQ(r.numero, 0);
    EXPECT_EQ(r.detail, QString::fromUtf8("Aucune avance ne peut-être attribuée à une créance pour cet établissement : pas "
                                          "d'encaissement pour ordre généré"));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TROP_PERCUS"), 0);
    // The flag must be gone on this path too, although it ends without a commit.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM W_FLAGS"), 0);
}

TEST_F(Solde, ARunHoldingTheFlagOnAnotherWorkstationKeepsItOut) {
    debiteur("ARNAUD", "100", "00001");
    const long long a1 = AjouterCreance(QStringLiteral("00001"), QDate(2018, 1, 10), QStringLiteral("60"));
    // A second workstation with its own data module, so the flag is held by someone other than
    // `dm`.
    Poste autre;
    run::TdmAssistPrelevement run(*autre.dm, College());
    ASSERT_TRUE(run.PoserFlag(kCollege));
    const advances::ResultatSolde r = dm.Executer(kCollege);
    EXPECT_FALSE(r.effectue);
    EXPECT_EQ(r.numero, 0);
    EXPECT_TRUE(r.resultat.startsWith(QString::fromUtf8("Un traitement est en cours de réalisation")));
    EXPECT_EQ(r.detail, QString::fromUtf8("Le solde des avances n'a pas été effectué : aucun encaissement pour ordre n'a été généré."));
    // The refusal must come before any posting: the receivable is untouched and no receipt exists.
    EXPECT_EQ(realise(a1), QStringLiteral("0.0000"));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TROP_PERCUS"), 0);
    // Released by its holder. The same `dm` then succeeds with number 1, which shows that the
    // refused attempt neither used up a number nor left a flag behind.
    run.LibererFlag(kCollege);
    // Once the run let go, the settlement goes through.
    EXPECT_EQ(dm.Executer(kCollege).numero, 1);
    EXPECT_EQ(realise(a1), QStringLiteral("60.0000"));
}

}  // namespace
