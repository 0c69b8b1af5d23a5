#pragma once
// Online receipts to post. The agency S (0750001A) supports the annexes A1 (0750002B) and A2
// (0750003S). Every receipt was paid on S's account 5159 (990803). In S's books A1's treasury-operation account is 18511
// (990801), A2's 18512 (990802); each annex's own one is 1859 ('TRSRV'). S has three receipts of
// five lines (10 + 20, 30 + 40, 50) credited on 41191 (990011), A1 one of 40 on its 41191 (990001),
// A2 one of 25 on its 41191 (990021).
#include "ledrin/receivables/receivables/tests/support_receivables.h"

namespace posting_test {

using namespace receivables_test;

inline void PreparerFiches() {
    for (const char* s : {"DELETE FROM LIGNES_ECRITURES", "DELETE FROM ECRITURES", "DELETE FROM LIGNES_ENCAISSEMENTS",
                          "DELETE FROM ENCAISSEMENTS_TP", "DELETE FROM FICHES_ENCAISSEMENTS", "DELETE FROM W_FLAGS",
                          "DELETE FROM SACD_SANS_PJ"})
        Sql(QString::fromLatin1(s));
    PreparerBase();
    Sql("DELETE FROM COMPTES_CG WHERE COMPTE_CG_ID BETWEEN 990800 AND 990899");
    Sql("DELETE FROM FONCTION_COMPTE WHERE COMPTE_REFERENCE_ID = 990901");
    Sql("DELETE FROM COMPTES_REFERENCES_PLAN WHERE COMPTE_REFERENCE_ID = 990901");
    Sql("INSERT INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO, LIBELLE) VALUES (990901, '1859', 'TRSRV')");
    Sql("INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) VALUES (990901, 'TRSRV')");
    Sql("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, LIBELLE, COMPTE_REFERENCE_ID) VALUES "
        "(990801, '0750001A', '18511', 'A1', NULL), (990802, '0750001A', '18512', 'A2', NULL), "
        "(990803, '0750001A', '5159', 'TRESOR', NULL), (990811, '0750002B', '1859', 'TRSRV', 990901), "
        "(990812, '0750003S', '1859', 'TRSRV', 990901)");
    Sql("INSERT INTO SACD_SANS_PJ (SACD_ID, ETABLISSEMENT_ID) VALUES ('0750002B', '0750001A'), ('0750003S', '0750001A')");
    Sql("UPDATE ETABLISSEMENTS SET COMPTE_ETJUM_ID = CASE ETABLISSEMENT_ID WHEN '0750002B' THEN 990801 WHEN "
        "'0750003S' THEN 990802 END WHERE ETABLISSEMENT_ID IN ('0750002B', '0750003S')");
    Sql("INSERT INTO ENCAISSEMENTS_TP (ENCAISSEMENT_TP_ID, ETAB_ID, COMPTE_CG_ID, NUMERO, ETAT, MONTANT, TIREUR, "
        "DATE_SAISIE) VALUES (1, 1, 990803, 1, 'A', 30, 'DUPONT', '2018-06-10'), (2, 1, 990803, 2, 'M', 70, 'MARTIN', "
        "'2018-06-11'), (3, 1, 990803, 3, 'A', 50, 'DURAND', '2018-06-12'), (4, 2, 990803, 4, 'A', 40, 'ZOLA', "
        "'2018-06-12'), (5, 3, 990803, 5, 'A', 25, 'HUGO', '2018-06-13')");
    Sql("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_TP_ID, COMPTE_CG_ID, MONTANT, ETAT, "
        "REFERENCE) VALUES (11, 1, 990011, 10, 'A', 'A'), (12, 1, 990011, 20, 'A', 'B'), (21, 2, 990011, 30, 'M', 'C'), "
        "(22, 2, 990011, 40, 'M', 'D'), (31, 3, 990011, 50, 'A', 'E'), (41, 4, 990001, 40, 'A', 'F'), "
        "(51, 5, 990021, 25, 'A', 'G')");
}

inline qor::SessionContext Agence() {
    qor::SessionContext s =
        qor::SessionContext::ForEstablishment(QString::fromLatin1(kAgence), QString::fromLatin1(kAgence), 2);
    s.anneeExercice = 2018;
    s.dateTravail = QDate(2018, 6, 15);
    return s;
}

}  // namespace posting_test
