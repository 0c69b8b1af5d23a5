/*
 * Resets the online-payment tables and loads a small fixed set of receivables, versions and
 * transfers, whose ids and amounts the history tests quote directly. Changing a row here changes
 * their expected lists and totals.
 */
#pragma once
// The college's E001 (100, realised 100) sent in transfers 1, 2 and 3; E002 "D'ARC" (80, realised
// 20) in transfer 2, then a new version in transfer 3 (its first version archived); the SRH's S001
// (50) in its own transfer 1.
#include "ledrin/receivables/receivables/tests/support_receivables.h"

namespace history_test {

using namespace receivables_test;

inline void PreparerTransferts() {
    // TRANSFERTS_TP is emptied first because its rows refer to the TRANSFERTS_CG rows deleted
    // next.
    for (const char* s : {"DELETE FROM TRANSFERTS_TP", "DELETE FROM TRANSFERTS_CG WHERE ORIGINE = 'TP'",
                          "DELETE FROM LIGNES_ENCAISSEMENTS", "DELETE FROM ENCAISSEMENTS_TP"})
        Sql(QString::fromLatin1(s));
    PreparerBase();
    Sql("INSERT INTO CREANCES (CREANCE_ID, NUMERO, ORIGINE, ETABLISSEMENT_ID, MONTANT_REALISE, NUMERO_ELEVE) VALUES "
        "(1, 'E001', '1', '0750002B', 100, '00012'), (2, 'E002', '2', '0750002B', 20, NULL), "
        "(3, 'S001', '1', '0750003S', 0, '00099')");
    // Receivable 2 has an archived version of 70 and a current one of 80; with 20 realised, 60
    // remains. The doubled quote is SQL's escape for D'ARC.
    Sql("INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, MONTANT_TOTAL, ANNULEE, ARCHIVE, "
        "REFERENCE, DEBITEUR, NO_VERSION) VALUES (11, 1, 990001, 100, 'N', 'N', 'DUPONT', 'M. DUPONT', 1), (21, 2, "
        "990002, 70, 'N', 'O', 'D''ARC', 'MME D''ARC', 1), (22, 2, 990002, 80, 'N', 'N', 'D''ARC', 'MME D''ARC', 2), "
        "(31, 3, 990021, 50, 'N', 'N', 'SRH', 'M. SRH', 1)");
    // Numbers restart for each establishment, so 901 and 904 are both transfer 1. Transfer 902
    // alone carries a time of day.
    Sql("INSERT INTO TRANSFERTS_CG (TRANSFERT_CG_ID, ETABLISSEMENT_ID, ORIGINE, NUMERO, DATE_TRANSFERT) VALUES "
        "(901, '0750002B', 'TP', 1, '2018-03-01'), (902, '0750002B', 'TP', 2, '2018-04-01 14:05:37'), "
        "(903, '0750002B', 'TP', 3, '2018-05-01'), (904, '0750003S', 'TP', 1, '2018-05-02')");
    Sql("INSERT INTO TRANSFERTS_TP (TRANSFERT_CG_ID, VERSION_CREANCE_ID, REALISE_TOTAL, PRELEVEMENT) VALUES "
        "(901, 11, 0, 'N'), (902, 11, 40, 'N'), (903, 11, 60, 'O'), (902, 21, 0, 'N'), (903, 22, 20, 'N'), "
        "(904, 31, 0, 'N')");
}

}  // namespace history_test
