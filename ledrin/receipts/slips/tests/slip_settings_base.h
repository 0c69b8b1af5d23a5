#pragma once
// The base the cheque slips' parameters are tested on, by the data module's tests and the dialog's:
// deposit accounts 991 (the college's) and 992, the agency without postal or Farpi account, one
// bank slip row on the bank account; everything put back at the end.
#include <gtest/gtest.h>

#include "ledrin/receipts/tests/support_receipts.h"

namespace receipts_test {

class BaseParametresBordereaux : public ::testing::Test {
  protected:
    void SetUp() override {
        PreparerBase();
        Sql(QStringLiteral("DELETE FROM BORDEREAUX_CHEQUES"));
        Sql(QStringLiteral("INSERT IGNORE INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, ETABLISSEMENT_ID, RIB) VALUES "
                           "(991, '0750002B', '30004 00001 0000000001 12'), (992, '0750001A', '10071 75000 0000000002 34')"));
        Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = 991 WHERE ETABLISSEMENT_ID = '0750002B'"));
        Sql(QStringLiteral("UPDATE AGENCES SET CCP_ID = NULL, FARPI = 'N', FARPI_ID = NULL WHERE AGENCE_ID = '0750001A'"));
        Sql(QStringLiteral("INSERT INTO BORDEREAUX_CHEQUES (BORDEREAU_CHEQUE_ID, COMPTE_CG_ID, TYPE_BORDEREAU, NB_CHEQUES_MAX, "
                           "COMPTE_DEPOT_ID) VALUES (1, %1, 'BANC', 10, 991)").arg(kBanque));
    }
    void TearDown() override {
        Sql(QStringLiteral("DELETE FROM BORDEREAUX_CHEQUES"));
        Sql(QStringLiteral("UPDATE AGENCES SET FARPI = 'N', FARPI_ID = NULL WHERE AGENCE_ID = '0750001A'"));
        Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = NULL WHERE ETABLISSEMENT_ID = '0750002B'"));
        Sql(QStringLiteral("DELETE FROM COMPTES_DEPOTS WHERE COMPTE_DEPOT_ID IN (991, 992)"));
    }
    // The slip rows as "kind:account:limit:deposit", by kind.
    static QString Lignes() {
        return Texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(TYPE_BORDEREAU, ':', COMPTE_CG_ID, ':', NB_CHEQUES_MAX, ':', "
                                    "COMPTE_DEPOT_ID) ORDER BY TYPE_BORDEREAU) FROM BORDEREAUX_CHEQUES"));
    }
    Poste poste;
};

}  // namespace receipts_test
