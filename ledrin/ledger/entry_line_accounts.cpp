/*
 * Builds one query that lists the accounts offered for an entry line: a filter on account
 * functions chosen by the kind of values, then the exclusion of accounts already used on the other
 * side.
 */
#include "ledrin/ledger/entry_line_accounts.h"

#include "framework/main_data_module.h"
#include "platform/db/statement.h"

namespace qor::ledrin::ledger {

std::vector<TCompteLigne> ComptesLigneEcriture(TdmMain& dm, const QString& etablissement, QChar valeurs,
                                               bool bilanEntree, bool credit, std::int64_t ecritureId,
                                               std::int64_t ligneId) {
    // A pattern whose %1 takes the list of functions, so the same test serves both to require and
    // to exclude.
    const QString fonction = QStringLiteral(
        "EXISTS (SELECT 1 FROM FONCTION_COMPTE F WHERE F.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID AND "
        "F.FONCTION_ID IN (%1))");
    QString filtre;
    // Any kind other than 'I' follows the general rule below.
    if (valeurs == QLatin1Char('I')) {
        filtre = fonction.arg(QStringLiteral("'VALIN'"));
        if (bilanEntree) filtre += QStringLiteral(" AND NOT ") + fonction.arg(QStringLiteral("'PCHAR'"));
    } else {
        filtre = QStringLiteral("NOT ") + fonction.arg(QStringLiteral("'BLCLO', 'BLOUV', 'VALIN'"));
    }
    // The other side's lines: debit lines have no credit, and the reverse.
    const QString autreCote = credit ? QStringLiteral("L.CREDIT IS NULL") : QStringLiteral("L.DEBIT IS NULL");
    // The IS NOT NULL test matters: a single null in a NOT IN list would leave no account at all.
    // When adding, the line id -1 matches no stored line, so every line of the other side counts.
    auto q = db::NewStatement(
        dm.MyConnection(),
        QStringLiteral("SELECT C.COMPTE_CG_ID, TRIM(C.NUMERO), TRIM(C.LIBELLE) FROM COMPTES_CG C "
                       "WHERE C.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND ") +
            filtre +
            QStringLiteral(" AND C.COMPTE_CG_ID NOT IN (SELECT L.COMPTE_CG_ID FROM LIGNES_ECRITURES L "
                           "WHERE L.ECRITURE_ID = :ECRITURE_ID AND L.COMPTE_CG_ID IS NOT NULL AND ") +
            autreCote + QStringLiteral(" AND L.LIGNE_ECRITURE_ID <> :LIGNE_ID) ORDER BY C.NUMERO"),
        {{"ETABLISSEMENT_ID", etablissement},
         {"ECRITURE_ID", db::Value(static_cast<long long>(ecritureId))},
         {"LIGNE_ID", db::Value(static_cast<long long>(ligneId))}});
    q->Open();
    std::vector<TCompteLigne> comptes;
    // The rows keep the query's order, by account number.
    for (q->First(); !q->Eof(); q->Next())
        comptes.push_back({q->Fields(0).AsLargeInt(),
                           q->Fields(1).AsString() + QStringLiteral(" - ") + q->Fields(2).AsString()});
    return comptes;
}

}  // namespace qor::ledrin::ledger
