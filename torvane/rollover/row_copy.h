#pragma once
// One table's rows carried from the previous year's base into the new one: read through one
// statement, inserted through one prepared statement naming its columns, identifiers kept, text
// right-trimmed unless a column says otherwise, nulls kept. Only the server errors a copy names are
// swallowed for a row; any other error ends the copy.
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/statement.h"

namespace qor::torvane::rollover {

// The row being copied, one value per destination column, as read (text right-trimmed).
struct Ligne {
    QStringList colonnes;
    std::vector<db::Value> valeurs;
    db::Value& operator[](const QString& colonne);
    QString Texte(const QString& colonne) const;
    std::int64_t Entier(const QString& colonne) const;
};

struct Copie {
    QString table;           // destination table of the new base
    QStringList colonnes;    // destination columns, in the order the source statement returns them
    QString source;          // statement on the previous base
    db::NamedValues valeurs; // its bound values
    QString identifiant;     // the column the running maximum follows (empty: none)
    std::set<unsigned> ignorees;  // server error numbers swallowed for one row (1062, 1452)
    QSet<QString> blancsGardes;   // text columns keeping their trailing blanks
    QSet<QString> deuxCotes;      // text columns trimmed on both sides
    // May change the row; false skips it. Runs before the insert.
    std::function<bool(Ligne&)> avant;
    // After a row was inserted (true) or swallowed (false).
    std::function<void(const Ligne&, bool)> apres;
    // The rows may go in a set of many at a time: `avant` reads nothing the copy writes, and `apres`
    // may run once the row's set is in. A set refused for an error the copy swallows goes in again
    // row by row (the refused statement left nothing), so each row ends as it would alone.
    bool parLots = false;
};

struct ResultatCopie {
    std::int64_t lues = 0, inserees = 0, ignorees = 0;
};

// Copies the rows; `maxId` becomes the largest of itself and every identifier read.
ResultatCopie Copier(db::Connection& ancienne, db::Connection& nouvelle, const Copie& copie, std::int64_t& maxId);

// The text without its trailing blanks, as the copies write text.
QString Droite(const QString& s);

// The value of a field as the copies carry it: integers, exact amounts, dates, text right-trimmed.
db::Value ValeurChamp(const db::Field& f, bool garderBlancs = false);

}  // namespace qor::torvane::rollover
