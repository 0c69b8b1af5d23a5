// The refund history's data module: only adjustment due dates launched in the exercise that refunded
// someone make the tree and the sums (a due date's own refunds whatever its launch year), and only
// the establishments the user may access.
#include <gtest/gtest.h>

#include "framework/user.h"
#include "ledrin/direct_debits/history/refund_history.h"
#include "ledrin/direct_debits/testing/direct_debits_base.h"

using namespace debits_test;
using namespace qor::ledrin::direct_debits::history;

namespace {

// Each test starts from a base prepared by PreparerBase; the two helpers then add due dates and
// direct debits, so a test states its case in amounts and dates alone.
class Remboursements : public ::testing::Test {
  protected:
    void SetUp() override { PreparerBase(); }
    Poste poste;

    // The amounts are text pasted unquoted into the SQL, so "5.5" reaches the database as a
    // decimal literal and does not pass through a double.
    void prelevement(long long debiteur, long long echeance, const char* preleve, const char* rembourse) {
        // Static, so the ids keep rising across the tests of one run; the first row gets 7700001.
        static long long id = 7700000;
        Sql(QStringLiteral("INSERT INTO PRELEVEMENTS (PRELEVEMENT_ID, DEBITEUR_ID, ECHEANCE_PRELEVEMENT_ID, M_CALCULE, M_PRELEVE, "
                           "M_REMBOURSE) VALUES (%1, %2, %3, 0, %4, %5)")
                .arg(++id)
                .arg(debiteur)
                .arg(echeance)
                .arg(QString::fromLatin1(preleve), QString::fromLatin1(rembourse)));
    }
    // The launch date is set by a second statement on the row AjouterEcheance made; the id
    // returned is the one prelevement() needs.
    long long echeance(const QString& etab, const QDate& d, int trimestre, const char* lancement) {
        const long long e = AjouterEcheance(etab, d, trimestre);
        Sql(QStringLiteral("UPDATE ECHEANCES_PRELEVEMENTS SET DATE_LANCEMENT = '%1' WHERE ECHEANCE_PRELEVEMENT_ID = %2")
                .arg(QString::fromLatin1(lancement))
                .arg(e));
        return e;
    }
};

TEST_F(Remboursements, OnlyRefundsOfAdjustmentDueDatesOfTheYear) {
    const long long a = AjouterDebiteur(Debiteur(QStringLiteral("ARNAUD")));
    const long long b = AjouterDebiteur(Debiteur(QStringLiteral("BERNARD")));
    Debiteur c(QStringLiteral("CLEMENT"));
    c.etablissement = QStringLiteral("0750001A");
    const long long dc = AjouterDebiteur(c);
    // Two refunds on one due date, 20 + 5.5 = 25.5, which must make a single node in the tree.
    const long long juin = echeance(QStringLiteral("0750002B"), QDate(2018, 6, 20), 1, "2018-06-10");
    prelevement(a, juin, "0", "20");
    prelevement(b, juin, "0", "5.5");
    const long long mars = echeance(QStringLiteral("0750002B"), QDate(2018, 3, 20), 1, "2018-03-10");
    prelevement(a, mars, "30", "0");  // nothing refunded: not shown
    const long long avance = echeance(QStringLiteral("0750002B"), QDate(2018, 2, 20), 0, "2018-02-10");
    prelevement(a, avance, "0", "12");  // an advance due date: not shown
    const long long ancienne = echeance(QStringLiteral("0750002B"), QDate(2018, 1, 5), 1, "2017-12-20");
    prelevement(b, ancienne, "0", "7");  // launched the year before
    const long long agence = echeance(QStringLiteral("0750001A"), QDate(2018, 6, 20), 1, "2018-06-10");
    prelevement(dc, agence, "0", "9");

    TdmVisuHistoRemboursements dm(*poste.dm, College());
    const auto arbre = dm.ConstruireArbre();
    ASSERT_EQ(arbre.size(), 2u);
    EXPECT_EQ(arbre[0].etablissement, QStringLiteral("0750001A"));
    EXPECT_EQ(arbre[1].reglement, QDate(2018, 6, 20));
    qor::Currency total;
    EXPECT_EQ(dm.RemplirGrille(QString(), 0, QDate(), total).size(), 2u);
    // 20 + 5.5 + 9 = 34.5: the 12 of the advance and the 7 launched in 2017 stay out of the sum.
    EXPECT_EQ(total.toString(), QStringLiteral("34.5000"));
    EXPECT_EQ(dm.RemplirGrille(QStringLiteral("0750002B"), 1, QDate(), total).size(), 1u);
    // The same variable held 34.5 before this call, so the method must set the total and not add
    // to it.
    EXPECT_EQ(total.toString(), QStringLiteral("25.5000"));
    const auto lignes = dm.RemplirGrille(QStringLiteral("0750002B"), 2, QDate(2018, 6, 20), total);
    ASSERT_EQ(lignes.size(), 2u);
    EXPECT_EQ(lignes[0].debiteur, QStringLiteral("D%1 - ARNAUD Jean").arg(a));
    // The due date launched in December 2017 is absent from the sums above, yet when asked for by
    // its own date it gives its one refund.
    EXPECT_EQ(dm.RemplirGrille(QStringLiteral("0750002B"), 2, QDate(2018, 1, 5), total).size(), 1u);

    // A user who may access only the college sees only the college.
    Sql("DELETE FROM ACCEDE WHERE UTILISATEUR_ID = 4711");
    Sql("INSERT IGNORE INTO UTILISATEURS (UTILISATEUR_ID, NOM) VALUES (4711, 'gestion')");
    Sql("INSERT IGNORE INTO PROFILS (PROFIL_ID, LIBELLE) VALUES (4711, 'gestion')");
    Sql("INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID) VALUES (4711, '0750002B', 4711)");
    qor::TUser user(4711, QStringLiteral("gestion"));
    // A copy of the college's context that points to the local user, which is declared before the
    // restricted module and so outlives it.
    qor::SessionContext ctx = College();
    ctx.user = &user;
    TdmVisuHistoRemboursements restreint(*poste.dm, ctx);
    ASSERT_EQ(restreint.ConstruireArbre().size(), 1u);
    EXPECT_EQ(restreint.RemplirGrille(QString(), 0, QDate(), total).size(), 1u);
    // Asked for outright, a due date of the other establishment gives no rows: the access rule
    // holds in RemplirGrille itself, not just in the tree.
    EXPECT_EQ(restreint.RemplirGrille(QStringLiteral("0750001A"), 2, QDate(2018, 6, 20), total).size(), 0u);
    Sql("DELETE FROM ACCEDE WHERE UTILISATEUR_ID = 4711");
}

}  // namespace
