/*
 * Finds a text column's size from the metadata of a query that returns no rows, then combines it
 * with the caller's limit.
 */
#include "framework/column_length.h"

#include <QRegularExpression>
#include <algorithm>

#include "platform/db/statement.h"

namespace qor {

namespace {
bool nomDeSchema(const QString& nom) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(nom).hasMatch();
}
}  // namespace

int LongueurColonne(db::Connection& c, const QString& table, const QString& colonne, int plafond) {
    int stockee = 0;
    // The names are spliced into the SQL text, so anything but a plain identifier skips the query
    // and counts as unknown.
    if (nomDeSchema(table) && nomDeSchema(colonne)) {
        auto q = db::OpenStatement(c, QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0").arg(colonne, table));
        for (const db::ColumnInfo& col : q->Columns())
            if (col.name.compare(colonne, Qt::CaseInsensitive) == 0 && col.type == db::FieldType::Text) stockee = col.size;
    }
    // With a plafond of 30, a column of 50 gives 30, one of 20 gives 20 and an unknown one gives
    // 30.
    if (plafond > 0) return stockee > 0 ? std::min(plafond, stockee) : plafond;
    return stockee;
}

}  // namespace qor
