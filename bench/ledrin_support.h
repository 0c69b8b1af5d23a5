#pragma once
// What the general accounting benches share: the agency's year and, for the payments, the ten
// establishments it keeps and their liaison and payment accounts.
#include <QString>

#include "bench_support.h"
#include "platform/db/connection.h"

namespace qor::bench {

// The year `annee` of the agency 0750001A, amounts in two decimals.
inline void AgenceDeLExercice(db::Connection& admin, int annee = 2024) {
    admin.Execute(QStringLiteral("DELETE FROM CONSTANTES"));
    admin.Execute(
        QStringLiteral(
            "INSERT INTO CONSTANTES (CONSTANTES_ID, EXPRESSION_EURO_ID, ANNEE_EXERCICE, NB_DECIMALES) "
            "VALUES (1, 'E', %1, 2)")
            .arg(annee));
    admin.Execute(QStringLiteral("INSERT INTO AGENCES (AGENCE_ID) VALUES ('0750001A')"));
}

// The agency's ten establishments 0750001A to 0750010A (ETAB_ID 1 to 10), keeping general accounts.
inline void DixEtablissements(db::Connection& admin) {
    admin.Execute(QStringLiteral(
        "INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_GENE, "
        "TYPE_STRUCTURE) SELECT CONCAT('07500', LPAD(seq, 2, '0'), 'A'), seq, '0750001A', "
        "CONCAT('ETABLISSEMENT ', seq), 'O', 1 FROM seq_1_to_10"));
}

// Each establishment's liaison account 4011 (COMPTE_CG_ID 700000 + 10 x ETAB_ID + 1) and payment
// account 5151 (the same + 2), which pays by transfer.
inline void ComptesDeLiaisonEtDePaiement(db::Connection& admin) {
    admin.Execute(QStringLiteral(
        "INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE) "
        "SELECT 700000 + e.ETAB_ID * 10 + IF(r.NUMERO = '4011', 1, 2), e.ETABLISSEMENT_ID, "
        "r.COMPTE_REFERENCE_ID, r.NUMERO, r.LIBELLE FROM ETABLISSEMENTS e JOIN "
        "COMPTES_REFERENCES_PLAN r ON r.NUMERO IN ('4011', '5151')"));
    admin.Execute(
        QStringLiteral("INSERT IGNORE INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) SELECT "
                       "COMPTE_REFERENCE_ID, 'PMTD' FROM COMPTES_REFERENCES_PLAN WHERE NUMERO = '5151'"));
}

}  // namespace qor::bench
