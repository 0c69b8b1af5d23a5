// The cumulative operations per account over the corrections' printed documents: the mandated lines
// per account, a re-imputed amount counted once (pending, certified, rejected), the lines of reversal
// mandates within and beyond them, the reversements on an order, one account alone, and the revenue
// side of recettes_cumul. Each scenario ends with the books check.
#include <gtest/gtest.h>

#include "pilvo/corrections/certificates/certificates.h"
#include "pilvo/corrections/cumuls/cumuls.h"
#include "pilvo/corrections/reimputations/tests/reimputation_fixture.h"

using namespace qor;
using namespace qor::pilvo;
using namespace qor::pilvo::cumuls;
using namespace qor::pilvo::corrections_test;

namespace {

// Writes "-" for an empty sum, so a test can tell it from a real 0.00.
QString texte(const std::optional<Currency>& c) { return c ? c->toString(2) : QStringLiteral("-"); }

// "account: mandates / reversal mandates / reversements = net" for every row.
QStringList Depenses(TdmCumuls& dm, const QString& numero = {}) {
    QStringList out;
    for (const auto& l : dm.CumulDepenses(numero))
        out << QStringLiteral("%1: %2 / %3 / %4 = %5")
                   .arg(l.compte, texte(l.mandats), texte(l.mandatsExtourne), texte(l.reversements), l.MontantNet().toString(2));
    return out;
}

// The figure after the equals sign is the procedure's own net, where the expense version shows the
// one MontantNet() computes.
QStringList Recettes(TdmCumuls& dm, int compte = -1) {
    QStringList out;
    for (const auto& l : dm.CumulRecettes(compte))
        out << QStringLiteral("%1: %2 / %3 / %4 = %5")
                   .arg(l.compte, texte(l.recettes), texte(l.recettesExtourne), texte(l.reductions), l.montantNet.toString(2));
    return out;
}

// Reads the figures back through a TdmCumuls for the default establishment. The tests change the
// documents by SQL between two reads; each read runs the query again, so no reload is needed.
class Cumuls : public ::testing::Test {
  protected:
    void SetUp() override {
        CreerDocuments();
        // Created after the documents, and before dm, which is built from it.
        state = std::make_unique<qor::testing::ProgramState>();
        dm = std::make_unique<TdmCumuls>(*state->dm, state->Context());
    }
    // Certifies whatever is waiting: the callback ignores the rows and answers that the print
    // completed, which is what makes the edition keep its certificates.
    void Certifier() {
        certificates::TdmCertificats c(*state->dm, state->Context());
        ASSERT_EQ(c.Editer([](db::Dataset&) { return true; }).issue, certificates::IssueEdition::Editee);
    }
    // Declared before dm so that it is destroyed after it; dm holds a reference into it.
    std::unique_ptr<qor::testing::ProgramState> state;
    std::unique_ptr<TdmCumuls> dm;
};

TEST_F(Cumuls, MandatedLinesArePerAccountAndTheEmptySumsStayEmpty) {
    EXPECT_EQ(Depenses(*dm), QStringList{QStringLiteral("6068: 220.00 / - / - = 220.00")});
    // Account 6064 exists but has no operation, so the drop-down has one entry.
    const auto comptes = dm->ComptesDepenses();
    ASSERT_EQ(comptes.size(), 1u);
    EXPECT_EQ(comptes[0].texte, QStringLiteral("6068 - Autres fournitures"));
    EXPECT_EQ(comptes[0].valeur, QStringLiteral("6068"));
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Cumuls, AReimputedAmountCountsOnceOnTheLineThatHoldsIt) {
    // 40 of line 7001 (6068) onto line 5 (6064): a certificate is needed.
    const std::int64_t r = Reimputer(*state->dm, state->Context(), 7001, 5, "40");
    // Pending: the source keeps it, the receiving line counts nowhere.
    EXPECT_EQ(Depenses(*dm), QStringList{QStringLiteral("6068: 220.00 / - / - = 220.00")});
    Certifier();
    // 220 - 40 = 180 stays on 6068 and 40 appears on 6064. The re-imputation has a certificate but
    // no NUMERO, so the query's CORRECTION, not MONTANT_REIMPUTE, takes the 40 off the source.
    EXPECT_EQ(Depenses(*dm), (QStringList{QStringLiteral("6064: 40.00 / - / - = 40.00"),
                                          QStringLiteral("6068: 180.00 / - / - = 180.00")}));
    // The overall total does not move: 40 + 180 = 220.
    EXPECT_EQ(Totaux(dm->CumulDepenses()).a.toString(2), QStringLiteral("220.00"));
    // Rejected by the general accounts: back on its source.
    Sql("INSERT INTO REJETS (REJET_ID, MOTIF) VALUES (77, 'A')");
    db::Run(Base(), QStringLiteral("UPDATE REIMPUTATIONS SET REJET_ID = 77 WHERE REIMPUTATION_ID = :R"),
            {{QStringLiteral("R"), static_cast<long long>(r)}});
    // With REJET_ID set and no NUMERO, CORRECTION falls to 0 and the receiving line is filtered
    // out. Account 6064 then has no operation left, so its row disappears instead of showing
    // zeros.
    EXPECT_EQ(Depenses(*dm), QStringList{QStringLiteral("6068: 220.00 / - / - = 220.00")});
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Cumuls, AnOverrunOfAReversalMandateCountsInMandatesOnly) {
    Sql("UPDATE LIQUIDATIONS_IMPUTATIONS SET MANDAT_EXTOURNE_ID = 900, DEPASSEMENT = 'O' WHERE LIQUIDATION_IMPUTATION_ID = 7011");
    // DEPASSEMENT = 'O' keeps the line out of the reversal sum although it names a reversal
    // mandate, so that sum is empty and the net stays at 220.
    EXPECT_EQ(Depenses(*dm), QStringList{QStringLiteral("6068: 220.00 / - / - = 220.00")});
    // Within the reversal mandate: the year-end reversal charged it to the reversal counters.
    Sql("UPDATE LIQUIDATIONS_IMPUTATIONS SET MANDAT_EXTOURNE_ID = 900, DEPASSEMENT = 'N' WHERE LIQUIDATION_IMPUTATION_ID = 7021");
    // This update and the next keep the stored counters in step with the changed line, for the
    // books check at the end. The expense query reads neither table's counters.
    Sql("UPDATE IMPUTATIONS SET CHARGES_BRUTES = CHARGES_BRUTES - 40, CHARGES_BRUTES_EXTOURNE = 40 WHERE IMPUTATION_ID = 1");
    Sql("UPDATE FOURNISSEUR_TRAVAILLE_AVEC SET LIQUIDE_EXERCICE = 0 WHERE FOURNISSEUR_ID = 2");
    EXPECT_EQ(Depenses(*dm), QStringList{QStringLiteral("6068: 220.00 / 40.00 / - = 180.00")});
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Cumuls, ReversementsCountOnceOnAnOrderThatIsNotRejected) {
    Sql("INSERT INTO ORDRES_REVERSEMENT (ORDRE_REVERSEMENT_ID, ETABLISSEMENT_ID, NUMERO) VALUES (800, '0750001A', 1), "
        "(801, '0750001A', 2)");
    // One reversement on each order, and one of 7 without an order, which the join to
    // ORDRES_REVERSEMENT leaves out.
    Sql("INSERT INTO REVERSEMENTS (REVERSEMENT_ID, ETABLISSEMENT_ID, MONTANT, ORDRE_REVERSEMENT_ID, IMPUTATION_ID, "
        "LIQUIDATION_IMPUTATION_ID) VALUES (1, '0750001A', 15, 800, 1, 7001), (2, '0750001A', 5, 801, 5, NULL), "
        "(3, '0750001A', 7, NULL, 1, 7002)");
    // The 7 is missing from 6068: 220 - 15 = 205. Account 6064 is listed on the strength of its
    // reversement alone, with a net of -5.
    EXPECT_EQ(Depenses(*dm), (QStringList{QStringLiteral("6064: - / - / 5.00 = -5.00"),
                                          QStringLiteral("6068: 220.00 / - / 15.00 = 205.00")}));
    Sql("INSERT INTO REJETS (REJET_ID, MOTIF) VALUES (78, 'A')");
    Sql("UPDATE ORDRES_REVERSEMENT SET REJET_ID = 78 WHERE ORDRE_REVERSEMENT_ID = 801");
    // Rejecting order 801 removes its 5, and with it the whole 6064 row.
    EXPECT_EQ(Depenses(*dm), QStringList{QStringLiteral("6068: 220.00 / - / 15.00 = 205.00")});
    // Filtering on an account without operations gives no row, not a row of empty sums.
    EXPECT_EQ(Depenses(*dm, QStringLiteral("6064")), QStringList{});
    EXPECT_EQ(Depenses(*dm, QStringLiteral("6068")).size(), 1);
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Cumuls, RevenuesPerAccountComeFromTheServerProcedure) {
    EXPECT_EQ(Recettes(*dm), QStringList{QStringLiteral("7067: 200.00 / - / - = 200.00")});
    // A second revenue account, a certified re-imputation of 30 of line 8001 onto it, a reduction of
    // 25 on an order, and a rejected order that counts nowhere.
    Sql("INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION, ATTENUATION) VALUES "
        "(7068, '7068', 'Autres produits', 'R', 'N')");
    Sql("INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (4, 7068, '0750001A')");
    // Ties account 4 to service 21, which gives the re-imputation a line to land on.
    Sql("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, COMPTE_ID, VALIDE) VALUES (13, 21, 4, 'O')");
    Sql("INSERT INTO REIMPUTATIONS (REIMPUTATION_ID, ETAB_ID, BUDGETAIRE, RECETTE_IMPUTATION_ID) VALUES (90, 1, 'N', 8001)");
    Sql("INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, RECETTE_SAISIE_ID, IMPUTATION_ID, MONTANT, REIMPUTATION_ID) "
        "VALUES (8101, 710, 13, 30, 90)");
    // The re-imputation has no certificate yet, so its 30 still counts on 7067 and 7068 is not
    // listed.
    EXPECT_EQ(Recettes(*dm), QStringList{QStringLiteral("7067: 200.00 / - / - = 200.00")});
    Sql("INSERT INTO CERTIFICATS_REIMPUTATION (CERTIFICAT_REIMPUTATION_ID, ETABLISSEMENT_ID, NUMERO) VALUES (91, '0750001A', 1)");
    // Linking the certificate is what moves the 30 from one account to the other.
    Sql("UPDATE REIMPUTATIONS SET CERTIFICAT_REIMPUTATION_ID = 91 WHERE REIMPUTATION_ID = 90");
    Sql("INSERT INTO ORDRES_ANNUL_RECETTES (ORDRE_ANNUL_RECETTE_ID, ETABLISSEMENT_ID, NUMERO) VALUES (650, '0750001A', 1)");
    Sql("INSERT INTO ANNULS_RECETTES_SAISIES (ANNUL_RECETTE_SAISIE_ID, ORDRE_ANNUL_RECETTE_ID, RECETTE_IMPUTATION_ID, "
        "IMPUTATION_ID, MONTANT) VALUES (1, 650, 8001, 11, 25)");
    Sql("INSERT INTO REJETS (REJET_ID, MOTIF) VALUES (79, 'A')");
    Sql("INSERT INTO ORDRES_RECETTES (ORDRE_RECETTES_ID, ETABLISSEMENT_ID, NUMERO, REJET_ID) VALUES (611, '0750001A', 5, 79)");
    Sql("INSERT INTO RECETTES_SAISIES (RECETTE_SAISIE_ID, ETABLISSEMENT_ID, ORDRE_RECETTES_ID) VALUES (711, '0750001A', 611)");
    // An amount as large as 1000 on the rejected order would stand out in 7067 if it were counted.
    Sql("INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, RECETTE_SAISIE_ID, IMPUTATION_ID, MONTANT) VALUES "
        "(8003, 711, 11, 1000)");
    // 7067 keeps 200 - 30 = 170, and the reduction of 25 brings its net to 145; 7068 receives the
    // 30.
    EXPECT_EQ(Recettes(*dm), (QStringList{QStringLiteral("7067: 170.00 / - / 25.00 = 145.00"),
                                          QStringLiteral("7068: 30.00 / - / - = 30.00")}));
    // One account, by its id; the drop-down carries the ids.
    EXPECT_EQ(Recettes(*dm, 4), QStringList{QStringLiteral("7068: 30.00 / - / - = 30.00")});
    const auto comptes = dm->ComptesRecettes();
    ASSERT_EQ(comptes.size(), 2u);
    EXPECT_EQ(comptes[1].texte, QStringLiteral("7068 - Autres produits"));
    // The value is the COMPTE_ID inserted above, not the account number 7068.
    EXPECT_EQ(comptes[1].valeur, QStringLiteral("4"));
    const TTotauxCumul t = Totaux(dm->CumulRecettes());
    // 170 + 30 = 200, so the re-imputed 30 is counted once; the nets give 145 + 30 = 175.
    EXPECT_EQ(t.a.toString(2), QStringLiteral("200.00"));
    EXPECT_EQ(t.net.toString(2), QStringLiteral("175.00"));
}

TEST_F(Cumuls, AnEstablishmentWithoutOperationsHasNoRowsAndNoAccounts) {
    // A session on another establishment of the same database: the documents entered for 0750001A
    // must not show up in its rows or its account list.
    qor::testing::ProgramState autre(QStringLiteral("0750002B"));
    TdmCumuls b(*autre.dm, autre.Context());
    EXPECT_TRUE(b.CumulDepenses().empty());
    EXPECT_TRUE(b.ComptesDepenses().empty());
    EXPECT_TRUE(b.CumulRecettes().empty());
}

}  // namespace
