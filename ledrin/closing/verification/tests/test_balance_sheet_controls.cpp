// Fixed assets against their depreciation, investment subsidies against their share taken to the
// result, stocks against their variation accounts, and the allocation of the previous result, as
// tables of cases on the test base.
#include <gtest/gtest.h>

#include "ledrin/closing/verification/tests/support_verification.h"

using namespace verif_test;
using namespace qor::ledrin::verification;
using qor::Currency;

namespace {

// The table tests call Preparer and build a new verification object for each case, so no amount or
// result carries over; the workstation connection is opened once per test and shared. Mind the
// numbering of the results: control 16 fills LignesC17, 17 fills ResultatC18 and 18 fills
// LignesC19, while 11 fills ResultatC11.
class ControlesBilan : public ::testing::Test {
  protected:
    void SetUp() override { Preparer(); }
    Poste poste;
};

TEST_F(ControlesBilan, FixedAssetsAndDepreciation) {
    struct Cas {
        const char* nom;
        const char* actif;         // debit balance of 2154
        const char* amortissement; // credit balance of 28154
        int verdict;
        // An anomaly shows an empty residual and ANOMALIE, a normal row the residual and an empty
        // result, hence the double space in one and the trailing space in the other.
        const char* lignes;        // per row: asset/depreciation residual result
        bool global;
    };
    // Depreciation may equal the asset but not exceed it: 10 500 against 10 000 is an anomaly, and
    // so is 0 against -300. The test makes a single asset account and a single depreciation
    // account, so the overall row and the 215 row expect the same figures.
    const Cas cas[] = {
        {"10 000 and 10 000", "10000", "10000", 0, "10000/10000 0.00 ; 10000/10000 0.00 ", false},
        {"10 000 and 10 500", "10000", "10500", 2, "10000/10500  ANOMALIE; 10000/10500  ANOMALIE", true},
        {"asset accounts in credit without depreciation", "-300", "0", 2, "-300/0  ANOMALIE; -300/0  ANOMALIE", true},
        {"no line at all", "", "", 0, "0/0 0.00 ; 0/0 0.00 ", false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Preparer();
        Sql(QStringLiteral("INSERT INTO DEPRECIATIONS (RANG, VALEUR_INITIALE, DEPRECIATION) VALUES (1, '215', '2815')"));
        const long long a = Compte(QStringLiteral("2154"), Reference(QStringLiteral("2154"), {QStringLiteral("IMMOB")}));
        const long long d = Compte(QStringLiteral("28154"), Reference(QStringLiteral("28154"), {QStringLiteral("AMDPI")}));
        const long long x = Compte(QStringLiteral("4041"), 0);
        if (*c.actif) {
            const Currency s = M(c.actif);
            // The lines only keep pointers into t, so it has to live until Ecriture returns. The
            // sign is carried by the choice of side: -300 becomes a credit of 300.
            const QByteArray t = s.abs().toString(2).toLatin1();
            if (s > Currency())
                Ecriture(kCollege, "BE", {{a, t.constData(), ""}, {x, "", t.constData()}});
            else
                Ecriture(kCollege, "OC", {{a, "", t.constData()}, {x, t.constData(), ""}});
        }
        if (*c.amortissement && M(c.amortissement) > Currency())
            Ecriture(kCollege, "OC", {{d, "", c.amortissement}, {x, c.amortissement, ""}});
        TdmAssistVerifPerio dm(*poste.dm, Session());
        EXPECT_EQ(dm.ExecuterControle(16), c.verdict);
        EXPECT_EQ(dm.ImmobilisationsEnAnomalie(), c.global);
        QStringList l;
        for (const LigneC17& r : dm.LignesC17())
            l << QStringLiteral("%1/%2 %3 %4").arg(r.soldeI.toString(0), r.soldeA.toString(0), r.difference, r.resultat);
        EXPECT_EQ(l.join(QStringLiteral("; ")).toStdString(), c.lignes);
        // This check is fatal because the rows are indexed next, and a shorter vector would be
        // read past its end.
        ASSERT_EQ(dm.LignesC17().size(), 2u);
        EXPECT_EQ(dm.LignesC17()[0].compteI, "20 - 21 (sauf 211 et 217)");
        EXPECT_EQ(dm.LignesC17()[1].compteI, "215");
        EXPECT_EQ(dm.LignesC17()[1].compteA, "2815");
    }
}

TEST_F(ControlesBilan, InvestmentSubsidies) {
    struct Cas {
        const char* nom;
        const char* solde131;       // opening credit of 1311
        const char* solde139;       // opening debit of 1391
        const char* repris139;      // credited to 139 during the exercise
        const char* debite131;      // debited to 131 during the exercise
        int verdict;
    };
    // The second case fails on the movements, 2 500 credited to 139 against 3 000 debited to 131.
    // The third has equal movements of zero and fails on the balances, a debit of 20 000 on 139
    // against a credit of 10 000 on 131.
    const Cas cas[] = {
        {"3 000 against 3 000", "50000", "20000", "3000", "3000", 0},
        {"2 500 against 3 000", "50000", "20000", "2500", "3000", 2},
        {"139 larger than 131", "10000", "20000", "0", "0", 2},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Preparer();
        const long long s = Compte(QStringLiteral("1311"), Reference(QStringLiteral("1311"), {}, {QStringLiteral("SUBIN")}));
        const long long a = Compte(QStringLiteral("1391"), Reference(QStringLiteral("1391"), {}, {QStringLiteral("AMFIN")}));
        const long long x = Compte(QStringLiteral("7776"), 0);
        // The counterpart line carries 1 on both sides and nets to zero, so this entry doesn't
        // balance; the expected figures concern 131 and 139 only.
        Ecriture(kCollege, "BE", {{s, "", c.solde131}, {a, c.solde139, ""}, {x, "1", "1"}});
        Ecriture(kCollege, "OC", {{a, "", c.repris139}, {s, c.debite131, ""}, {x, c.repris139, c.debite131}});
        TdmAssistVerifPerio dm(*poste.dm, Session());
        EXPECT_EQ(dm.ExecuterControle(17), c.verdict);
        const FiguresC18& f = dm.ResultatC18();
        // Recomputes a balance from the ledger with no filter on origin, so opening and exercise
        // lines both count. In the first case 1311 gives 3 000 - 50 000 = -47 000, negated below
        // because solde131 is expected as a credit balance.
        const auto solde = [](const char* numero) {
            return Montant(QStringLiteral("SELECT SUM(COALESCE(L.DEBIT, 0) - COALESCE(L.CREDIT, 0)) FROM LIGNES_ECRITURES "
                                          "L JOIN COMPTES_CG C ON C.COMPTE_CG_ID = L.COMPTE_CG_ID WHERE C.NUMERO = '%1' AND "
                                          "C.ETABLISSEMENT_ID = '0750002B'")
                               .arg(QString::fromLatin1(numero)));
        };
        EXPECT_EQ(f.solde139, solde("1391"));
        EXPECT_EQ(f.solde131, -solde("1311"));
        EXPECT_EQ(f.creditsExercice139, M(c.repris139));
        EXPECT_EQ(f.debitsExercice131, M(c.debite131));
    }
}

TEST_F(ControlesBilan, StockVariations) {
    struct Cas {
        const char* nom;
        const char* stockCredit;     // credited to the stock account 3111 during the exercise
        const char* variationDebit;  // debited to the variation account 6031 during the exercise
        const char* cloture;         // debited to 6031 by a closing entry ("CF"), ignored
        const char* ligne;
    };
    // The second case reads: 6031 debited 600, root 31 credited 800, difference 200. In the third,
    // 6031 holds 1 300 of debits, and only leaving out the 500 of the CF entry brings it back to
    // 800.
    const Cas cas[] = {
        {"a decrease of 800 against 800", "800", "800", "", ""},
        {"a decrease of 800 against 600", "800", "600", "", "6031 600/0 31 0/800 200"},
        {"a closing entry on the variation account is ignored", "800", "800", "500", ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Preparer();
        // The pair 6031/311 is there twice and must still give a single row, with its amounts
        // counted once; 7133/335 has no account in this test and must give none.
        Sql(QStringLiteral("INSERT INTO STOCKS_ENCOURS (NUMERO_CPT_REF, NUMERO_CPT_REF_PLAN) VALUES ('6031', '311'), "
                           "('6031', '311'), ('7133', '335')"));
        const long long st = Compte(QStringLiteral("3111"), Reference(QStringLiteral("311")), kCollege, "O");
        const long long va = Compte(QStringLiteral("6031"), 0), x = Compte(QStringLiteral("4011"), 0);
        // The opening stock counts on neither side.
        Ecriture(kCollege, "BE", {{st, "5000", ""}, {x, "", "5000"}});
        Ecriture(kCollege, "OC", {{st, "", c.stockCredit}, {x, c.stockCredit, ""}});
        Ecriture(kCollege, "OC", {{va, c.variationDebit, ""}, {x, "", c.variationDebit}});
        if (*c.cloture) Ecriture(kCollege, "CF", {{va, c.cloture, ""}, {x, "", c.cloture}});
        TdmAssistVerifPerio dm(*poste.dm, Session());
        EXPECT_EQ(dm.ExecuterControle(18), *c.ligne ? 2 : 0);
        QStringList l;
        for (const LigneC19& r : dm.LignesC19())
            l << QStringLiteral("%1 %2/%3 %4 %5/%6 %7")
                     .arg(r.numeroCompte67, r.soldeDebit67.toString(0), r.soldeCredit67.toString(0), r.numeroCompte3,
                          r.soldeDebit3.toString(0), r.soldeCredit3.toString(0), r.difference.toString(0));
        EXPECT_EQ(l.join(QStringLiteral("; ")).toStdString(), c.ligne);
    }
}

// One verification object serves all the steps while the ledger grows between them, so the order
// of the statements matters and each run has to read the base afresh.
TEST_F(ControlesBilan, AllocationOfTheResult) {
    const long long ex = Compte(QStringLiteral("120"), Reference(QStringLiteral("120"), {}, {QStringLiteral("EXCED")}));
    const long long af = Compte(QStringLiteral("1068"), Reference(QStringLiteral("1068"), {}, {QStringLiteral("AFRES")}));
    const long long x = Compte(QStringLiteral("890"), 0);
    TdmAssistVerifPerio dm(*poste.dm, Session());
    EXPECT_EQ(dm.ExecuterControle(11), 0);  // nothing to allocate, nothing allocated
    EXPECT_EQ(dm.ResultatC11().totalAffectations, Currency());
    // 1 500 waits on 120 and nothing has reached 1068, so the control is in anomaly until the next
    // entry moves the amount across.
    Ecriture(kCollege, "BE", {{ex, "", "1500"}, {x, "1500", ""}});
    EXPECT_EQ(dm.ExecuterControle(11), 2);
    Ecriture(kCollege, "OC", {{ex, "1500", ""}, {af, "", "1500"}});
    EXPECT_EQ(dm.ExecuterControle(11), 0);
    EXPECT_EQ(dm.ResultatC11().resultatAAffecter, M("1500"));
    EXPECT_EQ(dm.ResultatC11().resultatAffecte, M("1500"));
    EXPECT_EQ(dm.ResultatC11().totalAffectations, M("1500"));
    // Taking 200 back off 1068 leaves 1 500 - 200 = 1 300 allocated, short of the 1 500 to
    // allocate.
    Ecriture(kCollege, "OC", {{af, "200", ""}, {x, "", "200"}});
    EXPECT_EQ(dm.ExecuterControle(11), 2);
    EXPECT_EQ(dm.ResultatC11().totalAffectations, M("1300"));
}

}  // namespace
