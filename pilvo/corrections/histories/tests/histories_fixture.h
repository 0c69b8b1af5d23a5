#pragma once
// The corrections' printed documents (corrections_fixture.h) with supporting documents, later slips
// and a printed reversement slip, for the histories:
//   liquidation 700 (mandate 600, slip MD n° 1) has 3 pieces, so its mandate 3; the later MD slips
//   n° 2 (501) and n° 3 (502, no mandate) carry 3 earlier pieces; 0750002B has its own MD n° 3 (503).
//   slip RV n° 1 (520, printed) holds order 620 n° 1 of 25.00 with the reversements 730 (1 piece,
//   10.00) and 731 (2 pieces, 15.00) on budget line 1: the order has 3 pieces; RV n° 2 (521, printed,
//   no order) carries 3.
#include "pilvo/corrections/reversements/tests/corrections_fixture.h"

namespace qor::pilvo::histories_test {

using namespace qor::pilvo::corrections_test;

inline void CreerHistoriques() {
    CreerDocuments();
    for (const char* s : {
             "UPDATE LIQUIDATIONS SET NB_PIECES_MODIFIE = 3 WHERE LIQUIDATION_ID = 700",
             "UPDATE MANDATS SET NB_PIECES = 3 WHERE MANDAT_ID = 600",
             "UPDATE BORDEREAUX SET TOTAL_NB_PIECES_ANTERIEURS = 3 WHERE BORDEREAU_ID = 501",
             "INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE, DATE_MANDATEMENT, DATE_EDITION, "
             "TOTAL_ANTERIEURS, TOTAL_NB_PIECES_ANTERIEURS) VALUES (502, '0750001A', 3, 'MD', '2025-01-11', '2025-01-11', 220, 3), "
             "(503, '0750002B', 3, 'MD', '2024-03-01', '2024-03-01', NULL, 0), "
             "(520, '0750001A', 1, 'RV', '2024-03-05', '2024-03-05', NULL, NULL), "
             "(521, '0750001A', 2, 'RV', '2024-03-06', '2024-03-06', 25, 3)",
             "INSERT INTO ORDRES_REVERSEMENT (ORDRE_REVERSEMENT_ID, ETABLISSEMENT_ID, NUMERO, BORDEREAU_ID, MONTANT, NB_PIECES) "
             "VALUES (620, '0750001A', 1, 520, 25, 3)",
             "INSERT INTO REVERSEMENTS (REVERSEMENT_ID, ETABLISSEMENT_ID, FOURNISSEUR_ID, MONTANT, IMPUTATION_ID, DATE_SAISIE, "
             "REFERENCE, NB_PIECES, NB_PIECES_MODIFIE, ORDRE_REVERSEMENT_ID) VALUES "
             "(730, '0750001A', 1, 10, 1, '2024-03-04', 'AVOIR 1', 1, 1, 620), "
             "(731, '0750001A', 1, 15, 1, '2024-03-04', 'AVOIR 2', 2, 2, 620)",
         })
        Sql(s);
}

inline std::int64_t Pieces(const char* table, const char* cle, std::int64_t id, const char* colonne = "NB_PIECES") {
    return Entier(QStringLiteral("SELECT COALESCE(%1, 0) FROM %2 WHERE %3 = %4")
                      .arg(QString::fromLatin1(colonne), QString::fromLatin1(table), QString::fromLatin1(cle))
                      .arg(id)
                      .toUtf8()
                      .constData());
}
inline std::int64_t Anterieurs(int bordereau) { return Pieces("BORDEREAUX", "BORDEREAU_ID", bordereau, "TOTAL_NB_PIECES_ANTERIEURS"); }

}  // namespace qor::pilvo::histories_test
