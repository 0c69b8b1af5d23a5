/*
 * Finds the budget account label for a general ledger account by following the shared reference
 * number to the establishment's own accounts, in a single query.
 */
#include "pilvo/expenses/mandating/mandate_account_link.h"

#include "platform/db/statement.h"

namespace qor::pilvo::mandating {

// Only accounts used by a liquidation line whose liquidation has a mandate qualify. Several may
// match, so the lowest number is kept.
QString CompteBudgetMandats(db::Connection& connexion, const QString& etablissementId, const QString& compteCgId) {
    auto q = db::OpenStatement(
        connexion,
        QStringLiteral("SELECT DISTINCT C.COMPTE_ID, CONCAT(CR.NUMERO, ' - ', CR.LIBELLE) AS LIBELLE, CR.NUMERO "
                       "FROM COMPTES_CG G "
                       "JOIN COMPTES_REFERENCES_PLAN P ON P.COMPTE_REFERENCE_ID = G.COMPTE_REFERENCE_ID "
                       "JOIN COMPTES_REFERENCES CR ON CR.NUMERO = P.NUMERO "
                       "JOIN COMPTES C ON C.COMPTE_REFERENCE_ID = CR.COMPTE_REFERENCE_ID "
                       "AND C.ETABLISSEMENT_ID = :ETABLISSEMENT_ID "
                       "JOIN IMPUTATIONS I ON I.COMPTE_ID = C.COMPTE_ID "
                       "JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.IMPUTATION_ID = I.IMPUTATION_ID "
                       "JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID AND L.MANDAT_ID IS NOT NULL "
                       "WHERE G.COMPTE_CG_ID = :COMPTE_CG_ID "
                       "ORDER BY CR.NUMERO LIMIT 1"),
        {{QStringLiteral("ETABLISSEMENT_ID"), etablissementId},
         {QStringLiteral("COMPTE_CG_ID"), compteCgId.toLongLong()}});
    // No match gives an empty string, as does an id that is not a number, which toLongLong turns
    // into 0, unless an account 0 exists.
    return q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("LIBELLE")).AsString();
}

}  // namespace qor::pilvo::mandating
