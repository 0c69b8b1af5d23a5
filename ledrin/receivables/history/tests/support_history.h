#pragma once
// What the collection history's tests share: receipts of the college and of its agency posted on
// their sheets, beside lines the history never lists (receipt not validated, line not posted, sheet of
// an unlisted kind).
//   line 1: college, receipt 1 (DUPONT, cheque 1234567), receivable E001 (pupil, "CANTINE T1"), 60,
//           sheets 7 and agency 3, annex statement "VU";
//   line 2: same receipt, no receivable, "DON" on 41192, 15.50, external revenue;
//   line 3: college, receipt 2 (MARTIN), receivable R002 (revenue, "LOCATION"), 40, external, agency
//           sheet numbered 0;
//   line 4: the agency, receipt 3 (DURAND) on its own treasury, receivable E003 ("INTERNAT"), 25, sheet 9.
#include "ledrin/receivables/receivables/tests/support_receivables.h"

namespace history_test {

using namespace receivables_test;

constexpr long long kTresorCollege = 990031, kTresorAgence = 990032;

inline void NettoyerHistorique() {
    for (const char* s : {"DELETE FROM LIGNES_ENCAISSEMENTS", "DELETE FROM ENCAISSEMENTS_COMPTABLES",
                          "DELETE FROM FICHES_ENCAISSEMENTS", "DELETE FROM VERSIONS_CREANCES", "DELETE FROM CREANCES"})
        Sql(QString::fromLatin1(s));
}

inline Comptes PreparerHistorique() {
    NettoyerHistorique();
    Comptes comptes = PreparerBase();
    Sql(QStringLiteral("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, LIBELLE, COMPTE_REFERENCE_ID) "
                       "SELECT 990031, '0750002B', '5151', 'Trésor', MIN(COMPTE_REFERENCE_ID) FROM COMPTES_REFERENCES_PLAN "
                       "WHERE NUMERO = '5151' UNION ALL SELECT 990032, '0750001A', '5151', 'Trésor agence', "
                       "MIN(COMPTE_REFERENCE_ID) FROM COMPTES_REFERENCES_PLAN WHERE NUMERO = '5151'"));
    // Receivables: a pupil's (E001), a revenue's (R002), one of the agency (E003).
    Sql(QStringLiteral("INSERT INTO CREANCES (CREANCE_ID, NUMERO, ORIGINE, ETABLISSEMENT_ID) VALUES "
                       "(1, 'E001', '1', '0750002B'), (2, 'R002', '2', '0750002B'), (3, 'E003', '1', '0750001A')"));
    Sql(QStringLiteral("INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, REFERENCE) VALUES "
                       "(11, 1, %1, 'CANTINE T1'), (12, 2, %2, 'LOCATION'), (13, 3, %3, 'INTERNAT')")
            .arg(comptes.frais)
            .arg(comptes.divers)
            .arg(comptes.agence));
    // Sheets: the college's (7) and its agency sheet (3), an agency sheet numbered 0, the agency's own
    // sheet (9), a sheet of a kind the history does not list.
    Sql(QStringLiteral("INSERT INTO FICHES_ENCAISSEMENTS (FICHE_ENCAISSEMENT_ID, ETABLISSEMENT_ID, NUMERO, TYPE) VALUES "
                       "(101, '0750002B', 7, 'FQE'), (201, '0750001A', 3, 'FQE'), (202, '0750001A', 0, 'FQE'), "
                       "(102, '0750001A', 9, 'FQE'), (103, '0750002B', 8, 'XX')"));
    Sql(QStringLiteral("INSERT INTO ENCAISSEMENTS_COMPTABLES (ENCAISSEMENT_COMPTABLE_ID, NUMERO, ETAB_ID, COMPTE_CG_ID, "
                       "TIREUR, NUMERO_CHEQUE, DATE_SAISIE, DATE_VALIDATION) VALUES "
                       "(1, 1, 2, 990031, 'DUPONT', '1234567', '2018-03-02', '2018-03-05'), "
                       "(2, 2, 2, 990031, 'MARTIN', '', '2018-03-03', '2018-03-05'), "
                       "(3, 3, 1, 990032, 'DURAND', '', '2018-03-04', '2018-03-05'), "
                       "(4, 4, 2, 990031, 'NON VALIDE', '', '2018-03-04', NULL), "
                       "(5, 5, 2, 990031, 'NON PORTE', '', '2018-03-04', '2018-03-05')"));
    Sql(QStringLiteral("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_COMPTABLE_ID, CREANCE_ID, "
                       "VERSION_CREANCE_ID, COMPTE_CG_ID, REFERENCE, MONTANT, RECETTE_EXTERNE, ETAT, FICHE_ETAB_ID, "
                       "FICHE_AGENCE_ID, EDITION_ETAT_ANNEXE, LIBELLE_ETAT_ANNEXE) VALUES "
                       "(1, 1, 1, 11, NULL, NULL, 60, 'N', NULL, '101', 201, 'O', 'VU'), "
                       "(2, 1, NULL, NULL, %1, 'DON', 15.5, 'O', '4', '101', 201, NULL, NULL), "
                       "(3, 2, 2, 12, NULL, NULL, 40, 'O', NULL, '101', 202, NULL, NULL), "
                       "(4, 3, 3, 13, NULL, NULL, 25, 'N', NULL, '102', NULL, NULL, NULL), "
                       "(5, 4, 1, 11, NULL, NULL, 99, 'N', NULL, '101', 201, NULL, NULL), "
                       "(6, 5, 1, 11, NULL, NULL, 98, 'N', NULL, NULL, NULL, NULL, NULL), "
                       "(7, 5, 1, 11, NULL, NULL, 97, 'N', NULL, '103', NULL, NULL, NULL)")
            .arg(comptes.divers));
    return comptes;
}

}  // namespace history_test
