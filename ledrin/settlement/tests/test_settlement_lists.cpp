// The lists beside the bank file, on the payments' small base: the Treasury cheques and the
// transfers abroad never repeat a payment the bank file carries (a mode classed for a transfer on
// one side and for a cheque or abroad on the other goes by the file); the payments not Treasury are
// those on an account without the file's function; the same before and after the settlement.
#include <gtest/gtest.h>

#include <QStringList>

#include "ledrin/payments/tests/support_payments.h"
#include "ledrin/settlement/settlements.h"

using namespace payments_test;
using namespace qor::ledrin::settlement;

namespace {

const QString kCollege = QStringLiteral("0750002B");

// An internal line of the college due on the agency's deposit account.
void ligne(int id, int mode, bool rib, const char* compte = "5151") {
    Sql(QStringLiteral("INSERT INTO PAIEMENTS (PAIEMENT_ID, ETABLISSEMENT_ID, ORIGINE_ID, ETAB_ID) VALUES (%1, "
                       "'0750002B', 'I', 2)")
            .arg(id));
    Sql(QStringLiteral("INSERT INTO PAIEMENTS_ORDO (PAIEMENT_ID, BENEFICIAIRE_PAIEMENT_ID) VALUES (%1, 1)").arg(id));
    Sql(QStringLiteral("INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, MONTANT, REFECRIT, ECRCOD, "
                       "PAIEMENT_ID, ETAT_ECRITURE) VALUES (%1, '0750002B', 10, 'MANDAT 2018 BORD 0007 %1', 'MD', %1, "
                       "'OK')")
            .arg(id));
    Sql(QStringLiteral("INSERT INTO LIGNES_PAIEMENTS (LIGNE_PAIEMENT_ID, PAIEMENT_ID, MONTANT, DIFFERER, REGLEMENT, "
                       "TYPE_DESTINATAIRE_ID, COMPTE_CG_ID, DATE_VALIDATION, RIB, REFERENCE, MODE_PAIEMENT_ID) VALUES "
                       "(%1, %1, %1, 'N', 'O', 'B', %2, '2018-06-10', %3, 'FACT %1', %4)")
            .arg(id)
            .arg(Compte(kCollege, QString::fromLatin1(compte)))
            .arg(rib ? QStringLiteral("'10107000019999999999944'") : QStringLiteral("NULL"))
            .arg(mode));
}

template <typename T>
QString references(const std::vector<T>& lignes) {
    QStringList r;
    for (const auto& l : lignes) r << l.reference;
    r.sort();
    return r.join(QLatin1Char(' '));
}

class Listes : public ::testing::Test {
  protected:
    void SetUp() override {
        PreparerBase();
        Sql("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = NULL");
        Sql("UPDATE AGENCES SET CCP_ID = NULL");
        Sql("DELETE FROM COMPTES_DEPOTS");
        Sql("INSERT INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, ETABLISSEMENT_ID, LIBELLE, RIB, GUICHET_BDF, REMETTANT_BDF) "
            "VALUES (1, '0750001A', 'TRESOR', '30004 00001 00000000001 12', '75000', '123456')");
        Sql("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = 1");
        Sql("UPDATE COMPTES_CG SET CLASSE = LEFT(NUMERO, 1)");
        Sql("UPDATE CONSTANTES SET SEPA = 'N'");
        // 5151 pays by the file and is a Treasury account; 5159 is a payment account only.
        Sql("INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) SELECT COMPTE_REFERENCE_ID, F FROM "
            "COMPTES_REFERENCES_PLAN JOIN (SELECT '5151' AS N, 'PMECR' AS F UNION ALL SELECT '5159', 'PMTD') f ON "
            "f.N = NUMERO");
        Sql("INSERT IGNORE INTO CLASSEMENTS_REGLEMENTS (CLASSEMENT_REGLEMENT_ID, LIBELLE) VALUES (6, 'Classe 6'), (7, "
            "'Classe 7'), (8, 'Cheques'), (99, 'Etranger')");
        Sql("INSERT INTO MODES_PAIEMENTS (MODE_PAIEMENT_ID, LIBELLE, CLASSEMENT_SUR_PLACE, CLASSEMENT_EXTERNE) VALUES "
            "(66, 'VIREMENT', 6, 7), (88, 'CHEQUE TRESOR', 8, 8), (86, 'CHEQUE OU VIREMENT', 8, 6), (99, 'ETRANGER', "
            "99, 99), (69, 'VIREMENT OU ETRANGER', 6, 99) ON DUPLICATE KEY UPDATE CLASSEMENT_SUR_PLACE = "
            "VALUES(CLASSEMENT_SUR_PLACE), CLASSEMENT_EXTERNE = VALUES(CLASSEMENT_EXTERNE)");
        Sql("INSERT INTO BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID, ETABLISSEMENT_ID, NUMERO, RAISON_SOCIALE, "
            "ORIGINE) VALUES (1, '0750002B', 'F00001', 'PAPETERIE', 'O')");
        ligne(1, 66, true);           // the bank file
        ligne(2, 88, false);          // a Treasury cheque
        ligne(3, 86, true);           // cheque or transfer, with a RIB: the bank file only
        ligne(4, 99, false);          // abroad
        ligne(5, 69, true);           // transfer or abroad, with a RIB: the bank file only
        ligne(6, 66, true, "5159");   // not on a Treasury account
    }
    void TearDown() override { Sql("UPDATE CONSTANTES SET SEPA = 'O'"); }
    Poste poste;
    qor::SessionContext ctx = College();
};

}  // namespace

TEST_F(Listes, NoPaymentOfTheFileIsListedBesideIt) {
    TdmReglement dm(*poste.dm, ctx);
    ASSERT_TRUE(dm.InfoBDFOK(1, 1, QStringLiteral("0750001A")));
    const auto avant = [&](std::int64_t reglement) {
        return QStringList{references(dm.ChargerListeBRE(true, 1, reglement, true)), references(dm.SelectChqTresor(1, reglement)),
                           references(dm.SelectVirementEtranger(1, reglement, true)),
                           references(dm.SelectReglementNonTresor(1, reglement, true))};
    };
    const QStringList attendu{"FACT 1 FACT 3 FACT 5", "FACT 2", "FACT 4", "FACT 6"};
    EXPECT_EQ(avant(-1), attendu);
    // Paper orders: 5151 has not the orders' function, so its payments are the ones not Treasury.
    EXPECT_EQ(references(dm.SelectReglementNonTresor(1, -1, false)), "FACT 1 FACT 2 FACT 3 FACT 4 FACT 5 FACT 6");
    const auto r = dm.Executer(1);
    EXPECT_EQ(avant(r.id), attendu) << "the settled payments are listed as they were due";
    EXPECT_EQ(avant(-1), (QStringList{"", "", "", ""}));
}

// In a SEPA year the file takes the payments of a mode classed for a transfer on either side, with
// an IBAN and no RIB: they are no longer on the Treasury cheques' or the abroad list; the modes
// classed cheque or abroad on both sides stay there.
TEST_F(Listes, InASepaYearNoTransferOfTheFileIsListedBesideIt) {
    ligne(7, 86, false);  // cheque or transfer, IBAN only
    ligne(8, 69, false);  // transfer or abroad, IBAN only
    Sql("UPDATE LIGNES_PAIEMENTS SET IBAN = 'FR7610107000019999999999944' WHERE LIGNE_PAIEMENT_ID IN (7, 8)");
    TdmReglement dm(*poste.dm, ctx);
    EXPECT_EQ(references(dm.SelectChqTresor(1, -1)), "FACT 2 FACT 7") << "outside SEPA the 240 file needs a RIB";
    EXPECT_EQ(references(dm.SelectVirementEtranger(1, -1, true)), "FACT 4 FACT 8");
    Sql("UPDATE CONSTANTES SET SEPA = 'O'");
    EXPECT_EQ(references(dm.SelectChqTresor(1, -1)), "FACT 2");
    EXPECT_EQ(references(dm.SelectVirementEtranger(1, -1, true)), "FACT 4");
}

TEST_F(Listes, AgencySettingOfTheFile) {
    TdmReglement dm(*poste.dm, ctx);
    Sql("UPDATE AGENCES SET DISQUETTE_BDF = 'N'");
    EXPECT_FALSE(dm.DisquetteBDF());
    Sql("UPDATE AGENCES SET DISQUETTE_BDF = 'O'");
    EXPECT_TRUE(dm.DisquetteBDF());
}
