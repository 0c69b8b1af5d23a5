#pragma once
// How many characters a text column of the base holds, read from the base itself, so that an entry
// takes what its column holds and no save is refused (or a text cut) for a length the window did
// not know.
#include <QString>

namespace qor::db {
class Connection;
}

namespace qor {

// The column's length in characters, at most `plafond` when that is above 0 (a field the documents
// print shorter than its column); 0 when the column is unknown or not a text and no `plafond` is
// given. Table and column are names of the schema (letters, digits and "_"), never typed text.
int LongueurColonne(db::Connection& c, const QString& table, const QString& colonne, int plafond = 0);

}  // namespace qor
