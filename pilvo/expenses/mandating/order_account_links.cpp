/*
 * Finds the budget account to show beside a general account, for receipts, receipt reductions and
 * repayments. Each public function supplies a subquery of the imputations that count for its kind
 * of order, plus a sort key, and premierCompte runs the shared query around them. The result is
 * one label, or an empty string when nothing matches. No state is kept between calls; the
 * connection belongs to the caller.
 */
#include "pilvo/expenses/mandating/order_account_links.h"

#include "platform/db/statement.h"

namespace qor::pilvo::mandating {

namespace {

// The budget accounts of the establishment sharing the general account's reference number whose
// imputations are among `imputations` (a query of IMPUTATION_ID), ordered by `tri`.
QString premierCompte(db::Connection& connexion, const QString& etablissementId, const QString& compteCgId,
                      const QString& imputations, const QString& tri) {
    // The two account charts meet on NUMERO, not on an id, so a budget account matches only when
    // its number equals the general account's. DISTINCT folds an account with several imputations
    // into one row. The texts of imputations and tri are pasted into the SQL, so they must stay
    // fixed strings; values go through the named parameters. A compteCgId that is not a number
    // becomes 0.
    auto q = db::OpenStatement(
        connexion,
        QStringLiteral("SELECT DISTINCT C.COMPTE_ID, CONCAT(CR.NUMERO, ' - ', CR.LIBELLE) AS LIBELLE, CR.NUMERO "
                       "FROM COMPTES_CG G "
                       "JOIN COMPTES_REFERENCES_PLAN P ON P.COMPTE_REFERENCE_ID = G.COMPTE_REFERENCE_ID "
                       "JOIN COMPTES_REFERENCES CR ON CR.NUMERO = P.NUMERO "
                       "JOIN COMPTES C ON C.COMPTE_REFERENCE_ID = CR.COMPTE_REFERENCE_ID "
                       "AND C.ETABLISSEMENT_ID = :ETABLISSEMENT_ID "
                       "JOIN IMPUTATIONS I ON I.COMPTE_ID = C.COMPTE_ID "
                       "WHERE G.COMPTE_CG_ID = :COMPTE_CG_ID AND I.IMPUTATION_ID IN (") +
            imputations + QStringLiteral(") ORDER BY ") + tri + QStringLiteral(" LIMIT 1"),
        {{QStringLiteral("ETABLISSEMENT_ID"), etablissementId},
         {QStringLiteral("COMPTE_CG_ID"), compteCgId.toLongLong()}});
    // Number 706 with label Ventes gives "706 - Ventes"; no row gives a null QString.
    return q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("LIBELLE")).AsString();
}

}  // namespace

// A rectification has no imputation of its own here, so it is reached through its memoir. Rows not
// yet attached to a receipt order are left out by the IS NOT NULL tests.
QString CompteBudgetRecettes(db::Connection& connexion, const QString& etablissementId, const QString& compteCgId) {
    return premierCompte(
        connexion, etablissementId, compteCgId,
        QStringLiteral("SELECT RI.IMPUTATION_ID FROM RECETTES_IMPUTATIONS RI JOIN RECETTES_SAISIES RS "
                       "ON RS.RECETTE_SAISIE_ID = RI.RECETTE_SAISIE_ID WHERE RS.ORDRE_RECETTES_ID IS NOT NULL "
                       "UNION SELECT RI.IMPUTATION_ID FROM RECETTES_IMPUTATIONS RI JOIN FACTURES_EXT F "
                       "ON F.FACTURE_EXT_ID = RI.FACTURE_EXT_ID WHERE F.ORDRE_RECETTES_ID IS NOT NULL "
                       "UNION SELECT M.IMPUTATION_ID FROM MEMOIRES M WHERE M.ORDRE_RECETTES_ID IS NOT NULL "
                       "UNION SELECT M.IMPUTATION_ID FROM RECTIFS_MEMOIRE R JOIN MEMOIRES M ON M.MEMOIRE_ID = R.MEMOIRE_ID "
                       "WHERE R.ORDRE_RECETTES_ID IS NOT NULL"),
        QStringLiteral("LIBELLE"));
}

// A cancellation's own imputation wins over its receipt line's: 12 and 15 give 12, null and 15
// give 15. The LEFT JOIN keeps cancellations that have no receipt line.
QString CompteBudgetReducRecettes(db::Connection& connexion, const QString& etablissementId, const QString& compteCgId) {
    return premierCompte(
        connexion, etablissementId, compteCgId,
        QStringLiteral("SELECT COALESCE(A.IMPUTATION_ID, RI.IMPUTATION_ID) FROM ANNULS_RECETTES_SAISIES A "
                       "LEFT JOIN RECETTES_IMPUTATIONS RI ON RI.RECETTE_IMPUTATION_ID = A.RECETTE_IMPUTATION_ID "
                       "WHERE A.ORDRE_ANNUL_RECETTE_ID IS NOT NULL "
                       "UNION SELECT RI.IMPUTATION_ID FROM AVOIRS_EXT AV JOIN RECETTES_IMPUTATIONS RI "
                       "ON RI.RECETTE_IMPUTATION_ID = AV.RECETTE_IMPUTATION_ID WHERE AV.ORDRE_ANNUL_RECETTE_ID IS NOT NULL "
                       "UNION SELECT M.IMPUTATION_ID FROM RECTIFS_MEMOIRE R JOIN MEMOIRES M ON M.MEMOIRE_ID = R.MEMOIRE_ID "
                       "WHERE R.ORDRE_ANNUL_RECETTE_ID IS NOT NULL"),
        QStringLiteral("LIBELLE"));
}

// Sorts on the account number alone, which the shared query also selects because DISTINCT is used
// with ORDER BY.
QString CompteBudgetReversements(db::Connection& connexion, const QString& etablissementId, const QString& compteCgId) {
    return premierCompte(connexion, etablissementId, compteCgId,
                         QStringLiteral("SELECT RV.IMPUTATION_ID FROM REVERSEMENTS RV "
                                        "WHERE RV.ORDRE_REVERSEMENT_ID IS NOT NULL AND RV.IMPUTATION_ID IS NOT NULL"),
                         QStringLiteral("CR.NUMERO"));
}

}  // namespace qor::pilvo::mandating
