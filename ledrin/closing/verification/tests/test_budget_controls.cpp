// The ledger against the budget: classes 6 and 7 account by account with the budget in the budget
// program's tables (COMPTA_BUD "O": mandates, re-imputations, revenue orders) or from the operations
// received ("N": an "MR" referring to an "MD"), the result and self-financing capacity, and the
// working capital's abnormal balances net of reversals.
#include <gtest/gtest.h>

#include "ledrin/closing/verification/tests/support_verification.h"

using namespace verif_test;
using namespace qor::ledrin::verification;
using qor::Currency;

namespace {

// Checks the ledger's class 6 and 7 accounts, the result and the working capital against budget
// figures, by writing rows with SQL, running a numbered control and reading back its verdict and
// rows. Verdicts are 0 for agreement, 1 for a figure left to be verified and 2 for an anomaly. The
// fixture gives each account twice, once in the ledger and once in the budget tables, with the
// same number on both sides. Everything goes through one database, so the order of inserts, mode
// switches and control runs within a test matters.
class ControlesBudget : public ::testing::Test {
  protected:
    void SetUp() override {
        Preparer();
        // The deletes sweep the budget tables and the id range from 980000 up, which lets the
        // inserts below reuse the same fixed ids before each test.
        for (const char* s : {"DELETE FROM REIMPUTATIONS", "DELETE FROM LIQUIDATIONS_IMPUTATIONS", "DELETE FROM LIQUIDATIONS",
                              "DELETE FROM RECETTES_IMPUTATIONS", "DELETE FROM RECETTES_SAISIES",
                              "DELETE FROM ORDRES_RECETTES", "DELETE FROM IMPUTATIONS WHERE IMPUTATION_ID >= 980000",
                              "DELETE FROM COMPTES WHERE COMPTE_ID >= 980000",
                              "DELETE FROM COMPTES_REFERENCES WHERE COMPTE_REFERENCE_ID >= 980000",
                              "DELETE FROM SERVICES WHERE SERVICE_ID >= 980000",
                              "DELETE FROM SERVICES_REFERENCES WHERE SERVICE_REFERENCE_ID >= 980000"})
            Sql(QString::fromLatin1(s));
        // Type 'G' is what lets the service's amounts enter the budget result; ResultAndCapacity
        // changes it to 'C' and sees that result drop to zero.
        Sql(QStringLiteral("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, TYPE_SERVICE) "
                           "VALUES (980001, '0750002B', 'AP', 'G')"));
        Sql(QStringLiteral("INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (980001, 980001, "
                           "'O')"));
        // The counter becomes the last digit of every id, so 980101 is 6011, 980102 is 6012 and
        // 980103 is 7011. The tests write these imputation ids literally, so reordering the list
        // would silently move their amounts to other accounts.
        int n = 0;
        for (const char* numero : {"6011", "6012", "7011"}) {
            ++n;
            // The range delete above misses a reference that holds this number under an id below
            // 980000, hence a second delete by number.
            Sql(QStringLiteral("DELETE FROM COMPTES_REFERENCES WHERE NUMERO = '%1'").arg(QString::fromLatin1(numero)));
            Sql(QStringLiteral("INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO) VALUES (98010%1, '%2')")
                    .arg(n)
                    .arg(QString::fromLatin1(numero)));
            Sql(QStringLiteral("INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (98010%1, "
                               "98010%1, '0750002B')")
                    .arg(n));
            Sql(QStringLiteral("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, COMPTE_ID) VALUES (98010%1, 980001, "
                               "98010%1)")
                    .arg(n));
        }
        // These are the ledger's own account ids, used in entries and distinct from the 98010x
        // budget ids. The 0 stands where other tests pass an account reference.
        c6011 = Compte(QStringLiteral("6011"), 0);
        c6012 = Compte(QStringLiteral("6012"), 0);
        c7011 = Compte(QStringLiteral("7011"), 0);
        // A class 4 counterpart balances each entry without adding a movement in class 6 or 7.
        x = Compte(QStringLiteral("4011"), 0);
    }
    // Switches where the controls look for the budget: the budget tables for true, the operations
    // received for false. Tests that never call it expect the second behaviour.
    static void ComptaBud(bool o) {
        Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTA_BUD = '%1' WHERE ETABLISSEMENT_ID = '0750002B'")
                .arg(o ? 'O' : 'N'));
    }
    // Flattens the shared rows to "control account ledger/budget difference", for example "12 6011
    // 1500/1300 200". The difference carries no sign: 0 against 200 also reads 200.
    static QString X4(const TdmAssistVerifPerio& dm) {
        QStringList l;
        for (const auto& [cle, r] : dm.LignesX4())
            l << QStringLiteral("%1 %2 %3/%4 %5")
                     .arg(r.controle, r.numero, r.montantComptable.toString(0), r.montantBudgetaire.toString(0),
                          r.difference.toString(0));
        return l.join(QStringLiteral("; "));
    }
    Poste poste;
    long long c6011 = 0, c6012 = 0, c7011 = 0, x = 0;
};

// Mandates admitted, re-imputed for 200 to another account, with COMPTA_BUD "O".
TEST_F(ControlesBudget, MandatesAdmittedWithTheBudgetInTheBase) {
    ComptaBud(true);
    Ecriture(kCollege, "OC", {{c6011, "1500", ""}, {x, "", "1500"}});
    Ecriture(kCollege, "BE", {{c6011, "999", ""}, {x, "", "999"}});  // the opening balance never counts
    // Liquidation 1 has a mandate, 2 has none, and 3 has one but is rejected by the update that
    // follows.
    Sql(QStringLiteral("INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, MANDAT_ID) VALUES (1, '0750002B', 7), "
                       "(2, '0750002B', NULL), (3, '0750002B', 8)"));
    Sql(QStringLiteral("UPDATE LIQUIDATIONS SET REJET_ID = 1 WHERE LIQUIDATION_ID = 3"));
    // The amounts differ so that a wrong inclusion shows: counting liquidation 2 would give 1550
    // against 1500, counting liquidation 3 would give 1570.
    Sql(QStringLiteral("INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, "
                       "MONTANT, MONTANT_REIMPUTE) VALUES (1, 1, 980101, 1500, 0), (2, 2, 980101, 50, 0), (3, 3, 980101, "
                       "70, 0)"));
    TdmAssistVerifPerio dm(*poste.dm, Session());
    struct Cas {
        const char* nom;
        const char* sql;
        const char* x4;
    };
    // The cases build on one another, since no data is reset between them. Re-imputing takes 200
    // off 6011 at once (1500 − 200 = 1300), but 6012 receives it only once validated. In the last
    // case the validation date is still set, so the rejection prevails over it and 6012 loses its
    // row, while 6011 stays at 1300.
    const Cas cas[] = {
        {"1 500 against 1 500; not mandated and rejected do not count", nullptr, ""},
        {"re-imputed for 200, not yet validated",
         "UPDATE LIQUIDATIONS_IMPUTATIONS SET MONTANT_REIMPUTE = 200 WHERE LIQUIDATION_IMPUTATION_ID = 1; "
         "INSERT INTO REIMPUTATIONS (REIMPUTATION_ID, ETAB_ID) VALUES (1, 2); "
         "INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, MONTANT, "
         "MONTANT_REIMPUTE, REIMPUTATION_ID) VALUES (4, 1, 980102, 200, 0, 1)",
         "12 6011 1500/1300 200"},
        {"the re-imputation validated", "UPDATE REIMPUTATIONS SET DATE_VALIDATION = '2018-05-02'",
         "12 6011 1500/1300 200; 12 6012 0/200 200"},
        {"the re-imputation rejected", "UPDATE REIMPUTATIONS SET REJET_ID = 3", "12 6011 1500/1300 200"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // A case may hold several statements, run one by one; the separator is a semicolon and a
        // space, so that pair must not occur inside a literal.
        if (c.sql)
            for (const QString& s : QString::fromLatin1(c.sql).split(QStringLiteral("; "))) Sql(s);
        dm.DebuterVerification();
        // The verdict follows from the expected rows: 2 if there are some, 0 if there are none.
        EXPECT_EQ(dm.ExecuterControle(12), *c.x4 ? 2 : 0);
        EXPECT_EQ(X4(dm).toStdString(), c.x4);
    }
}

// An order counts when it has a slip (BORDEREAU_ID) and no rejection. The test also shows that
// controls 12 and 14 write to one list, each replacing only its own rows.
TEST_F(ControlesBudget, RevenueOrdersAndTheSharedRows) {
    ComptaBud(true);
    // Order 1 qualifies, order 2 has no slip, and order 3 has a slip but is rejected.
    Sql(QStringLiteral("INSERT INTO ORDRES_RECETTES (ORDRE_RECETTES_ID, ETABLISSEMENT_ID, NUMERO, BORDEREAU_ID, REJET_ID) "
                       "VALUES (1, '0750002B', 1, 5, NULL), (2, '0750002B', 2, NULL, NULL), (3, '0750002B', 3, 6, 9)"));
    Sql(QStringLiteral("INSERT INTO RECETTES_SAISIES (RECETTE_SAISIE_ID, ETABLISSEMENT_ID, ORDRE_RECETTES_ID) VALUES "
                       "(1, '0750002B', 1), (2, '0750002B', 2), (3, '0750002B', 3)"));
    // Imputations reach their order through the entered receipt. Only the 800 may count; the 60 or
    // the 40 would make it 860 or 840.
    Sql(QStringLiteral("INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, RECETTE_SAISIE_ID, IMPUTATION_ID, "
                       "MONTANT, MONTANT_REIMPUTE) VALUES (1, 1, 980103, 800, 0), (2, 2, 980103, 60, 0), (3, 3, 980103, "
                       "40, 0)"));
    // A charge with no mandate behind it gives control 12 a row of its own, 10 against 0.
    Ecriture(kCollege, "OC", {{c6011, "10", ""}, {x, "", "10"}});
    TdmAssistVerifPerio dm(*poste.dm, Session());
    dm.DebuterVerification();
    EXPECT_EQ(dm.ExecuterControle(12), 2);
    // A class-7 account without ledger movement and an order of 800: only the admitted order counts.
    EXPECT_EQ(dm.ExecuterControle(14), 2);
    EXPECT_EQ(X4(dm).toStdString(), "12 6011 10/0 10; 14 7011 0/800 800");
    // Booking the 800 settles 7011, so rerunning 14 removes its row, while the row of 12 stays
    // although 12 is not rerun.
    Ecriture(kCollege, "OC", {{x, "800", ""}, {c7011, "", "800"}});
    EXPECT_EQ(dm.ExecuterControle(14), 0);
    EXPECT_EQ(X4(dm).toStdString(), "12 6011 10/0 10");
    // A new verification run starts from an empty list.
    dm.DebuterVerification();
    // The 10 on 6011 still disagrees, but its row is gone because control 12 has not run since the
    // restart.
    EXPECT_EQ(dm.ExecuterControle(13), 0);
    EXPECT_EQ(dm.ExecuterControle(15), 0);
    EXPECT_EQ(X4(dm).toStdString(), "");
}

// Operations received, with COMPTA_BUD "N": an "MR" referring to an "MD" of the account is taken off.
TEST_F(ControlesBudget, OperationsReceivedWhenTheBudgetIsElsewhere) {
    // The "MR" names no account and reaches 6011 only through FANTNUM 11, the FANUM of the first
    // "MD". The last row points to the same account, so only its establishment number keeps its
    // 999 out.
    Sql(QStringLiteral("INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, MONTANT, ECRCOD, BORD, NORD, "
                       "FANUM, FANTNUM, COMPTE_PRISE_EN_CHARGE_ID, DATE_VALIDATION, REJET) VALUES "
                       "(1, '0750002B', 1000, 'MD', '1', '1', 11, NULL, %1, '2018-03-01', ''), "
                       "(2, '0750002B', 100, 'MR', '1', '1', 12, 11, NULL, '2018-03-01', ''), "
                       "(3, '0750002B', 500, 'MD', '1', '2', 13, NULL, %1, '2018-03-01', 'O'), "
                       "(4, '0750002B', 300, 'RV', '1', '3', 14, NULL, %1, '2018-03-01', ''), "
                       "(5, '0750001A', 999, 'MD', '1', '1', 15, NULL, %1, '2018-03-01', '')")
            .arg(c6011));
    Ecriture(kCollege, "OC", {{c6011, "900", ""}, {x, "", "900"}});
    // This credit leaves control 12 unchanged, as it compares debits alone: the later row shows
    // 1000, not 1000 − 300.
    Ecriture(kCollege, "OC", {{x, "300", ""}, {c6011, "", "300"}});
    TdmAssistVerifPerio dm(*poste.dm, Session());
    dm.DebuterVerification();
    EXPECT_EQ(dm.ExecuterControle(12), 0);  // 1 000 − 100, the rejected "MD" left out
    EXPECT_EQ(dm.ExecuterControle(13), 0);
    // Debits rise to 900 + 100 = 1000 against an unchanged budget of 900.
    Ecriture(kCollege, "OC", {{c6011, "100", ""}, {x, "", "100"}});
    EXPECT_EQ(dm.ExecuterControle(12), 2);
    EXPECT_EQ(X4(dm).toStdString(), "12 6011 1000/900 100");
}

TEST_F(ControlesBudget, ResultAndCapacity) {
    Ecriture(kCollege, "OC", {{c6011, "1500", ""}, {x, "", "1500"}});
    Ecriture(kCollege, "OC", {{x, "800", ""}, {c7011, "", "800"}});
    TdmAssistVerifPerio dm(*poste.dm, Session());
    // The budget elsewhere: to be verified, the accounting figures computed.
    EXPECT_EQ(dm.ExecuterControle(5), 1);
    // 800 of revenue less 1500 of charges.
    EXPECT_EQ(dm.ResultatC05().resultatComptable, M("-700"));
    EXPECT_EQ(dm.ResultatC05().cafComptable, M("-700"));
    ComptaBud(true);
    // A second object is built after the switch, so nothing here shows that an existing one would
    // notice a change of mode.
    TdmAssistVerifPerio o(*poste.dm, Session());
    // The inserts from here on mirror the ledger in the budget tables, a mandate of 1500 and an
    // order of 800, for the same −700.
    Sql(QStringLiteral("INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, MANDAT_ID) VALUES (1, '0750002B', 7)"));
    Sql(QStringLiteral("INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, "
                       "MONTANT, MONTANT_REIMPUTE) VALUES (1, 1, 980101, 1500, 0)"));
    Sql(QStringLiteral("INSERT INTO ORDRES_RECETTES (ORDRE_RECETTES_ID, ETABLISSEMENT_ID, NUMERO, BORDEREAU_ID) VALUES "
                       "(1, '0750002B', 1, 5)"));
    Sql(QStringLiteral("INSERT INTO RECETTES_SAISIES (RECETTE_SAISIE_ID, ETABLISSEMENT_ID, ORDRE_RECETTES_ID) VALUES "
                       "(1, '0750002B', 1)"));
    Sql(QStringLiteral("INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, RECETTE_SAISIE_ID, IMPUTATION_ID, "
                       "MONTANT, MONTANT_REIMPUTE) VALUES (1, 1, 980103, 800, 0)"));
    EXPECT_EQ(o.ExecuterControle(5), 0);
    EXPECT_EQ(o.ResultatC05().resultatBudgetaire, M("-700"));
    // A service outside the operating section leaves the budget result at zero.
    Sql(QStringLiteral("UPDATE SERVICES_REFERENCES SET TYPE_SERVICE = 'C' WHERE SERVICE_REFERENCE_ID = 980001"));
    // All three imputations hang on this one service, so both amounts leave the budget and the
    // ledger's −700 faces zero.
    EXPECT_EQ(o.ExecuterControle(5), 2);
    EXPECT_EQ(o.ResultatC05().resultatBudgetaire, Currency());
}

TEST_F(ControlesBudget, WorkingCapitalAbnormalBalancesNetOfReversals) {
    struct Cas {
        const char* nom;
        const char* extourne;  // "MX" on 6065's reference
        int verdict;
        const char* ligne;
    };
    // The reversal is added to the debit: 100 + 40 = 140 covers the credit of 130, whereas 100 +
    // 20 = 120 leaves an abnormal credit. Without an anomaly the verdict is 1, not 0.
    const Cas cas[] = {
        {"credit 130 against debit 100 and a reversal of 40", "40", 1, ""},
        {"with a reversal of 20", "20", 2, "6065 - Compte 6065 120/130"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // Each case needs a fresh base, or the first case's entries on 6065 would add to the
        // second's.
        Preparer();
        const long long a = Compte(QStringLiteral("6065"),
                                   Reference(QStringLiteral("6065"), {QStringLiteral("FDRC1"), QStringLiteral("SNCRD")}));
        const long long b = Compte(QStringLiteral("4012"),
                                   Reference(QStringLiteral("4012"), {QStringLiteral("FDRC1"), QStringLiteral("SNDEB")}));
        const long long d = Compte(QStringLiteral("4013"), Reference(QStringLiteral("4013"),
                                                                     {QStringLiteral("FDRC2"), QStringLiteral("SNDEB"),
                                                                      QStringLiteral("SNCRD")}));
        const long long k = Compte(QStringLiteral("5151"), 0);
        Ecriture(kCollege, "OC", {{a, "100", ""}, {a, "", "130"}, {k, "30", ""}});
        Ecriture(kCollege, "OC", {{b, "", "50"}, {k, "50", ""}});  // class 4: no reversal, normal credit
        Ecriture(kCollege, "OC", {{d, "999", ""}, {k, "", "999"}});  // both directions: left out
        // Here the operations name the account by number. Were the 500 added to 4012's debit as on
        // 6065, it would stand at 500 against 50 and give a row.
        Sql(QStringLiteral("INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, NCMPTE, MONTANT, ECRCOD, "
                           "DATE_VALIDATION) VALUES (1, '0750002B', '6065', %1, 'MX', '2018-03-01'), (2, '0750002B', "
                           "'4012', 500, 'RX', '2018-03-01')")
                .arg(QString::fromLatin1(c.extourne)));
        TdmAssistVerifPerio dm(*poste.dm, Session());
        EXPECT_EQ(dm.ExecuterControle(6), c.verdict);
        QStringList l;
        for (const LigneC06& r : dm.LignesC06())
            l << QStringLiteral("%1 %2/%3").arg(r.comptes, r.debit.toString(0), r.credit.toString(0));
        EXPECT_EQ(l.join(QStringLiteral("; ")).toStdString(), c.ligne);
        if (c.verdict == 1) {
            // Without opening balances, the whole working capital is the variation.
            EXPECT_EQ(dm.ResultatC06().fdrOuverture, Currency());
            EXPECT_EQ(dm.ResultatC06().variationComptable, dm.ResultatC06().fdrActuel);
            // 6065 brings 130 − 100 = 30 and 4012 brings 50, while the debit of 999 on 4013, coded
            // FDRC2, is added. The reversal of 40 plays no part, and 4013 counts here although it
            // is left out of the rows.
            EXPECT_EQ(dm.ResultatC06().fdrActuel, M("80") + M("999"));
        }
    }
}

}  // namespace
