/*
 * Turns a list of rows into multi-row INSERT statements on the caller's connection, building the
 * placeholders and their values side by side; it opens no transaction of its own.
 */
#include "torvane/wizards/bulk_rows.h"

#include "platform/db/query.h"
#include "platform/db/statement.h"

namespace qor::torvane::wizards {

// An empty `lignes` sends no statement at all. `parLot` is the loop's step, so it must be above
// zero.
void InsererParLots(db::Connection& c, const QString& table, const QStringList& colonnes,
                    const std::vector<std::vector<db::Value>>& lignes, int parLot) {
    const QString tete = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, colonnes.join(QStringLiteral(", ")));
    for (std::size_t debut = 0; debut < lignes.size(); debut += static_cast<std::size_t>(parLot)) {
        // 60 rows at 25 a statement go out as 25, 25 and 10.
        const std::size_t fin = std::min(lignes.size(), debut + static_cast<std::size_t>(parLot));
        QStringList tuples;
        // Bound by position, in the order the parameters appear: a statement of many rows binds in one pass.
        std::vector<db::Value> valeurs;
        valeurs.reserve((fin - debut) * static_cast<std::size_t>(colonnes.size()));
        for (std::size_t r = debut; r < fin; ++r) {
            QStringList noms;
            for (int k = 0; k < colonnes.size(); ++k) {
                noms << QStringLiteral(":v%1_%2").arg(r - debut).arg(k);
                // at() throws on a row shorter than `colonnes`; statements already executed stay
                // in the caller's transaction.
                valeurs.push_back(lignes[r].at(static_cast<std::size_t>(k)));
            }
            tuples << QLatin1Char('(') + noms.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        auto q = db::NewStatement(c, tete + tuples.join(QStringLiteral(", ")));
        q->SetParams(valeurs);
        q->ExecSQL();
    }
}

}  // namespace qor::torvane::wizards
