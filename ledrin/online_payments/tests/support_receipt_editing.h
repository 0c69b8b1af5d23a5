#pragma once
// A college's pending online receipts to correct, with a pupil's receivable series paid oldest first.
//  Receivables of 0750002B: 1 "01AB1_0001" 100 realised 60 by line 1 of receipt 1; 2 "02AB1_0001" 80;
//  3 "00AB1X0001" 50 (holds the series' text but for its "_"); 4 "E004" 30 of origin 2 and 5 "E005"
//  30 of origin 1, both of pupil 00012 whose debtor pays by direct debit; 7 "E007" 40 realised by
//  receipt 2. 6 "00AB1_0001" belongs to 0750003S.
//  Receipt 1 (no 7, 100, 'R', payment account 41193): line 1 60 on 1 'A', line 2 40 on 41194 'R'.
//  Receipt 2 (no 8, 40, 'A'): line 3 40 on 7.
#include "ledrin/receivables/receivables/tests/support_receivables.h"

namespace online_test {

using namespace receivables_test;

inline void PreparerEncaissements() {
    for (const char* s : {"DELETE FROM LIGNES_ENCAISSEMENTS", "DELETE FROM ENCAISSEMENTS_TP", "DELETE FROM TELEPAIEMENTS",
                          "DELETE FROM ELEVES WHERE ELEVE_ID >= 990000", "DELETE FROM DEBITEURS WHERE DEBITEUR_ID >= 990000"})
        Sql(QString::fromLatin1(s));
    PreparerBase();
    Sql("INSERT INTO AUTORISE_COMPTE (COMPTE_REFERENCE_ID, AUTORISATION_ID) VALUES (990003, 'ENCAG'), (990004, 'ENCAG')");
    Sql("INSERT INTO DEBITEURS (DEBITEUR_ID, ETABLISSEMENT_ID, NOM, OK_POUR_PRELEVER) VALUES (990001, '0750002B', "
        "'DUPONT', 'O')");
    Sql("INSERT INTO ELEVES (ELEVE_ID, ETABLISSEMENT_ID, NUMERO, NOM, DEBITEUR_ID) VALUES (990001, '0750002B', '00012', "
        "'DUPONT', 990001)");
    Sql("INSERT INTO CREANCES (CREANCE_ID, NUMERO, ORIGINE, ETABLISSEMENT_ID, MONTANT_REALISE, NUMERO_ELEVE) VALUES "
        "(1, '01AB1_0001', '1', '0750002B', 60, NULL), (2, '02AB1_0001', '1', '0750002B', 0, NULL), "
        "(3, '00AB1X0001', '1', '0750002B', 0, NULL), (4, 'E004', '2', '0750002B', 0, '00012'), "
        "(5, 'E005', '1', '0750002B', 0, '00012'), (6, '00AB1_0001', '1', '0750003S', 0, NULL), "
        "(7, 'E007', '1', '0750002B', 40, NULL)");
    Sql("INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, MONTANT_TOTAL, ANNULEE, REFERENCE) "
        "VALUES (11, 1, 990001, 100, 'N', 'DUPONT A'), (12, 2, 990001, 80, 'N', 'DUPONT B'), (13, 3, 990001, 50, 'N', "
        "'DURAND'), (14, 4, 990001, 30, 'N', 'DUPONT C'), (15, 5, 990001, 30, 'N', 'DUPONT D'), (16, 6, 990021, 10, 'N', "
        "'SRH'), (17, 7, 990001, 40, 'N', 'MARTIN')");
    Sql("INSERT INTO TELEPAIEMENTS (TELEPAIEMENT_ID, RECEPTION_ID, ENC_ID, ETAB_ID, NUMERO_CREANCE, ELEVE, OBJET, MONTANT, "
        "TIREUR) VALUES (1, 1, 7, 2, '01AB1_0012345', 'DUPONT', 'Frais scolaires', 100, 'DUPONT'), (2, 1, 8, 2, "
        "'E007', 'MARTIN', 'Cantine', 40, 'MARTIN')");
    Sql("INSERT INTO ENCAISSEMENTS_TP (ENCAISSEMENT_TP_ID, TELEPAIEMENT_ID, ETAB_ID, COMPTE_CG_ID, NUMERO, ETAT, MONTANT, "
        "TIREUR, DATE_SAISIE) VALUES (1, 1, 2, 990003, 7, 'R', 100, 'DUPONT', '2018-06-10'), (2, 2, 2, 990003, 8, 'A', "
        "40, 'MARTIN', '2018-06-11')");
    Sql("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_TP_ID, CREANCE_ID, COMPTE_CG_ID, MONTANT, "
        "ETAT, REFERENCE) VALUES (1, 1, 1, 990001, 60, 'A', 'DUPONT A'), (2, 1, NULL, 990004, 40, 'R', 'VIREMENT'), "
        "(3, 2, 7, 990001, 40, 'A', 'MARTIN')");
}

inline std::string Realises() {
    return Texte("SELECT GROUP_CONCAT(CONCAT(CREANCE_ID, ':', ROUND(MONTANT_REALISE)) ORDER BY CREANCE_ID) FROM CREANCES "
                 "WHERE CREANCE_ID IN (1, 2, 4, 7)")
        .toStdString();
}

inline std::string LignesDe(int encaissement) {
    return Texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(IF(LIGNE_ENCAISSEMENT_ID <= 3, CONCAT('L', LIGNE_ENCAISSEMENT_ID), 'N'), ':', COALESCE(CREANCE_ID, '-'), "
                                "':', ETAT, ':', ROUND(MONTANT)) ORDER BY CREANCE_ID IS NULL, CREANCE_ID) FROM "
                                "LIGNES_ENCAISSEMENTS WHERE ENCAISSEMENT_TP_ID = %1")
                     .arg(encaissement))
        .toStdString();
}

}  // namespace online_test
