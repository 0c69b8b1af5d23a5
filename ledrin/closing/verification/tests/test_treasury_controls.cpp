// Treasury, liaison accounts 181/185 and manual payment orders against the test base, as tables of
// cases: creditor treasury accounts blocking or not (5151 "*"), internal transfer accounts that must
// all be at zero, the PMECR accounts in debit; crossed liaison totals between a head and its annex;
// payment orders against the balance, never more than "to be verified".
#include <gtest/gtest.h>

#include "ledrin/closing/verification/tests/support_verification.h"

using namespace verif_test;
using namespace qor::ledrin::verification;
using qor::Currency;

namespace {

// googletest builds a new fixture object for each test, so poste exists before SetUp() runs and is
// destroyed when the test ends. Tests that loop over a table call Preparer() again at the start of
// each case, since SetUp() runs once per test and not once per case.
class ControlesTresorerie : public ::testing::Test {
  protected:
    void SetUp() override { Preparer(); }
    Poste poste;
};

TEST_F(ControlesTresorerie, Treasury) {
    // An empty balance means that the account is not created at all, while "0" creates it with
    // lines that cancel out. The two are different cases for the control: the first row has no
    // account and expects 0, the later rows have accounts and expect 1 or 2.
    struct Cas {
        const char* nom;
        const char* soldeTreso[2];  // balances (debit − credit) of 5151 (no SBLQ) and 5311 (SBLQ), "" none
        const char* virements[2];   // balances of the VIRCO accounts 5811 and 5812, "" none
        const char* pmecr;          // balance of the PMECR account 4081, "" none
        int verdict;
        const char* drapeaux;       // creditor, blocking creditor, non-blocking creditor, PMECR in debit, balanced
        // Compared only in the rows whose fifth flag is 0; the "0.00" of the other rows is not
        // checked.
        const char* soldeVirement;
    };
    const Cas cas[] = {
        {"nothing at all", {"", ""}, {"", ""}, "", 0, "0 0 0 0 1", "0.00"},
        {"debit balances, no transfer account: to be verified", {"100", "50"}, {"", ""}, "", 1, "0 0 0 0 1", "0.00"},
        {"a transfer account balanced", {"100", "50"}, {"0", ""}, "-10", 1, "0 0 0 0 1", "0.00"},
        {"5151 creditor without SBLQ", {"-30", "50"}, {"", ""}, "", 2, "1 0 1 0 1", "0.00"},
        {"5311 creditor with SBLQ", {"100", "-20"}, {"", ""}, "", 2, "1 1 0 0 1", "0.00"},
        {"a PMECR account in debit", {"100", ""}, {"", ""}, "15", 2, "0 0 0 1 1", "0.00"},
        {"a transfer account at -120.50", {"100", ""}, {"-120.50", ""}, "", 2, "0 0 0 0 0", "-120.50"},
        // Every transfer account must be at zero: one at zero does not hide the other.
        {"two transfer accounts, the first at zero", {"100", ""}, {"0", "75"}, "", 2, "0 0 0 0 0", "75.00"},
        {"two transfer accounts, the second at zero", {"100", ""}, {"75", "0"}, "", 2, "0 0 0 0 0", "75.00"},
        {"two transfer accounts at zero", {"100", ""}, {"0", "0"}, "", 1, "0 0 0 0 1", "0.00"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Preparer();
        // The second argument lists the authorisations of the reference account and the third its
        // functions. SBLQ and VIRCO are thus authorisations, TRESO and PMECR functions, and 5151
        // differs from 5311 only by lacking SBLQ.
        const long long rT = Reference(QStringLiteral("5151"), {}, {QStringLiteral("TRESO")});
        const long long rB = Reference(QStringLiteral("5311"), {QStringLiteral("SBLQ")}, {QStringLiteral("TRESO")});
        const long long rV = Reference(QStringLiteral("581"), {QStringLiteral("VIRCO")});
        const long long rP = Reference(QStringLiteral("4081"), {}, {QStringLiteral("PMECR")});
        // The counterpart of each entry has no reference account (0), hence neither function nor
        // authorisation, so its own balance does not disturb the flags under test.
        const long long x = Compte(QStringLiteral("4711"), 0);
        // Gives the account the wanted balance through movements on both sides, opening included.
        // For -120.50, deb is 100.00 and cre 220.50: the debits are 100 + 100 = 200, the credits
        // 220.50 + 100 = 320.50, and the difference is -120.50. The opening debit of 100 is only
        // offset by the last entry, so a control that left out the "BE" lines would be off by 100.
        // Each entry balances against x.
        const auto mouvement = [&](long long compte, const char* solde) {
            if (!*solde) return;
            const Currency s = M(solde);
            // deb and cre are named variables because constData() points into them; the pointers
            // must stay valid until Ecriture has returned.
            const QByteArray deb = (M("100") + (s > Currency() ? s : Currency())).toString(2).toLatin1();
            const QByteArray cre = (M("100") + (s < Currency() ? -s : Currency())).toString(2).toLatin1();
            Ecriture(kCollege, "BE", {{compte, "100", ""}, {x, "", "100"}});
            Ecriture(kCollege, "OC", {{compte, deb.constData(), ""}, {compte, "", cre.constData()},
                                      {x, cre.constData(), ""}, {x, "", deb.constData()}});
            Ecriture(kCollege, "OC", {{compte, "", "100"}, {x, "100", ""}});
        };
        // The test is needed here although mouvement also returns on an empty balance: Compte() is
        // evaluated as an argument, before the call, and would already have created an account
        // without lines.
        if (*c.soldeTreso[0]) mouvement(Compte(QStringLiteral("5151"), rT), c.soldeTreso[0]);
        if (*c.soldeTreso[1]) mouvement(Compte(QStringLiteral("5311"), rB), c.soldeTreso[1]);
        // 5811 and 5812 hang from the same reference 581, so VIRCO reaches both and the control
        // has two transfer accounts to look at.
        if (*c.virements[0]) mouvement(Compte(QStringLiteral("5811"), rV), c.virements[0]);
        if (*c.virements[1]) mouvement(Compte(QStringLiteral("5812"), rV), c.virements[1]);
        if (*c.pmecr) mouvement(Compte(QStringLiteral("4081"), rP), c.pmecr);
        TdmAssistVerifPerio dm(*poste.dm, Session());
        EXPECT_EQ(dm.ExecuterControle(9), c.verdict);
        const DrapeauxC09& f = dm.DrapeauxTresorerie();
        // The five flags are joined in the order of the drapeaux column, so that one failed
        // comparison shows them all.
        EXPECT_EQ(QStringLiteral("%1 %2 %3 %4 %5")
                      .arg(f.crediteurTrouve)
                      .arg(f.crediteurBloquant)
                      .arg(f.crediteurNonBloquant)
                      .arg(f.pmecrDebiteur)
                      .arg(f.virementEquilibre)
                      .toStdString(),
                  c.drapeaux);
        if (!f.virementEquilibre) {
            EXPECT_EQ(f.soldeVirement.toString(2).toStdString(), c.soldeVirement);
        }
        // Every treasury account is listed with its absolute balance, recomputed from its lines.
        for (const auto& [numero, l] : dm.TresorerieC09()) {
            // The expected balance is computed independently of the control, over all lines
            // whatever their origin. COALESCE matters because a null side would make the
            // subtraction null, and SUM would then skip the line.
            const Currency solde = Montant(QStringLiteral("SELECT SUM(COALESCE(L.DEBIT, 0) - COALESCE(L.CREDIT, 0)) FROM "
                                                          "LIGNES_ECRITURES L JOIN COMPTES_CG C ON C.COMPTE_CG_ID = "
                                                          "L.COMPTE_CG_ID WHERE C.ETABLISSEMENT_ID = '0750002B' AND "
                                                          "C.NUMERO = '%1'")
                                               .arg(numero));
            EXPECT_EQ(l.solde, solde.abs()) << numero.toStdString();
            EXPECT_EQ(l.crediteur, solde < Currency() ? 1 : 0);
            // The star goes to a creditor account without SBLQ. With -30, 5151 is listed as 30,
            // creditor, "*"; with -20, 5311 is listed as 20, creditor, but with a blank mark, even
            // though both cases end in verdict 2.
            EXPECT_EQ(l.marque, l.crediteur && numero == QLatin1String("5151") ? "*" : " ");
        }
        // Only a PMECR account in debit is listed: 15 gives one row, -10 gives none.
        EXPECT_EQ(dm.PmecrC09().size(), f.pmecrDebiteur ? 1u : 0u);
    }
}

TEST_F(ControlesTresorerie, LiaisonAccountsOfAHeadAndItsAnnex) {
    struct Cas {
        const char* nom;
        const char* tete[2];    // head's liaison account 18503: debit, credit
        const char* annexe[2];  // annex's LIAET account 181: debit, credit
        const char* lignes;     // rows: establishment, account, debit/credit, difference
    };
    // The comparison is crossed: the head's debit goes with the annex's credit, and the head's
    // credit with the annex's debit. In the second case 1000 − 900 leaves 100 on the head's row
    // and 200 − 200 leaves 0 on the annex's. In the third the annex's row has no account number,
    // hence the two spaces before 0/0.
    const Cas cas[] = {
        {"crossed equality", {"1000", "200"}, {"200", "1000"}, ""},
        {"annex credit 900", {"1000", "200"}, {"200", "900"},
         "LYCEE AGENCE 18503 1000/200 100; SRH VOLTAIRE 181 200/900 0"},
        {"annex without its account", {"50", ""}, {"", ""}, "LYCEE AGENCE 18503 50/0 50; SRH VOLTAIRE  0/0 0"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Preparer();
        const long long rL = Reference(QStringLiteral("181"), {}, {QStringLiteral("LIAET")});
        const long long liaison = Compte(QStringLiteral("18503"), 0, kTete), xt = Compte(QStringLiteral("4711"), 0, kTete);
        const long long xa = Compte(QStringLiteral("4711"), 0, kAnnexe);
        // The head's 18503 has no reference account, so it is this link that designates it as the
        // liaison account, whereas the annex's 181 carries the LIAET function. The account must be
        // created first, as the row holds its id.
        Sql(QStringLiteral("INSERT INTO SACD_SANS_PJ (SACD_ID, ETABLISSEMENT_ID, COMPTE_LIAISON_ID) VALUES ('0750003S', "
                           "'0750001A', %1)")
                .arg(liaison));
        if (*c.tete[0]) Ecriture(kTete, "OC", {{liaison, c.tete[0], ""}, {xt, "", c.tete[0]}});
        if (*c.tete[1]) Ecriture(kTete, "OC", {{liaison, "", c.tete[1]}, {xt, c.tete[1], ""}});
        // Without amounts the annex gets no account 181 at all, which is what the third case
        // needs; an account without lines would be another situation.
        if (*c.annexe[0] || *c.annexe[1]) {
            const long long a = Compte(QStringLiteral("181"), rL, kAnnexe);
            Ecriture(kAnnexe, "OC", {{a, c.annexe[0], ""}, {xa, "", c.annexe[0]}});
            Ecriture(kAnnexe, "OC", {{a, "", c.annexe[1]}, {xa, c.annexe[1], ""}});
        }
        // The control must give the same verdict and the same rows, head first, whether it is run
        // from the head (type 2) or from the annex (type 3).
        for (const auto& [etab, type] : {std::pair{kTete, 2}, std::pair{kAnnexe, 3}}) {
            TdmAssistVerifPerio dm(*poste.dm, Session(etab, type));
            EXPECT_EQ(dm.ExecuterControle(10), *c.lignes ? 2 : 0) << etab;
            QStringList l;
            for (const LigneC10& r : dm.LignesC10())
                l << QStringLiteral("%1 %2 %3/%4 %5")
                         .arg(r.etablissement, r.comptes, r.debit.toString(0), r.credit.toString(0),
                              r.difference.toString(0));
            EXPECT_EQ(l.join(QStringLiteral("; ")).toStdString(), c.lignes) << etab;
        }
    }
    // An annex that keeps no general accounts of its own is left out.
    Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTA_GENE = 'N' WHERE ETABLISSEMENT_ID = '0750003S'"));
    // This relies on the data left by the last row of the table, where the head's 50 has no match
    // and gives verdict 2. If a matching case were put last, the 0 expected below would prove
    // nothing.
    TdmAssistVerifPerio dm(*poste.dm, Session(kTete, 2));
    EXPECT_EQ(dm.ExecuterControle(10), 0);
    // Put back so that the changed establishment is not left behind for what uses the base next.
    Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTA_GENE = 'O' WHERE ETABLISSEMENT_ID = '0750003S'"));
}

TEST_F(ControlesTresorerie, PaymentOrdersAreAtMostToBeVerified) {
    const long long r = Reference(QStringLiteral("4665"), {}, {QStringLiteral("PMLOS")});
    const long long a = Compte(QStringLiteral("46651"), r), b = Compte(QStringLiteral("46652"), r),
                    x = Compte(QStringLiteral("5151"), 0);
    TdmAssistVerifPerio dm(*poste.dm, Session());
    EXPECT_EQ(dm.ExecuterControle(19), 0);
    Ecriture(kCollege, "BE", {{a, "999", ""}, {x, "", "999"}});  // the opening balance does not count
    Ecriture(kCollege, "OC", {{a, "500", ""}, {b, "300", ""}, {x, "", "800"}});
    // Only the "MX" operation reduces the balance of 46651. If the "MD" one of 50 counted too, 350
    // would stand against the 250 + 150 = 400 paid and the next run would not return 0.
    Sql(QStringLiteral("INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, MONTANT, ECRCOD, "
                       "COMPTE_LIAISON_ID, DATE_VALIDATION) VALUES (1, '0750002B', 100, 'MX', %1, '2018-03-01'), "
                       "(2, '0750002B', 50, 'MD', %1, '2018-03-01')")
            .arg(a));
    Sql(QStringLiteral("INSERT INTO PAIEMENTS_MANUELS (PAIEMENT_MANUEL_ID, MONTANT, COMPTE_LIAISON_ID) VALUES "
                       "(1, 250, %1), (2, 150, %1), (3, 300, %2)")
            .arg(a)
            .arg(b));
    // 46651: 500 − 100 ("MX") = 400 against 400 paid; 46652: 300 against 300.
    EXPECT_EQ(dm.ExecuterControle(19), 0);
    Sql(QStringLiteral("UPDATE PAIEMENTS_MANUELS SET MONTANT = 420 WHERE PAIEMENT_MANUEL_ID = 3"));
    // The same module runs the control again and must see the changed payment, so nothing may be
    // kept from the previous run.
    EXPECT_EQ(dm.ExecuterControle(19), 1);
    // The rows of control 19 are read through LignesC20(). Only 46652 is listed, since 46651 still
    // agrees, and its difference is payments less balance: 420 − 300 = 120. The ASSERT stops the
    // test before an empty list is indexed.
    ASSERT_EQ(dm.LignesC20().size(), 1u);
    const TDonneesReportC20& l = dm.LignesC20()[0];
    EXPECT_EQ(l.numero, "46652");
    EXPECT_EQ(l.typeSolde, "Débit");
    EXPECT_EQ(l.solde, M("300"));
    EXPECT_EQ(l.paiementsManuels, M("420"));
    EXPECT_EQ(l.difference, M("120"));
}

}  // namespace
