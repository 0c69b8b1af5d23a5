#pragma once
// The books check: reads a year base and reports every broken invariant of its books, each by name —
// a total that is not the sum of its parts, a counter that is not the sum of the rows it counts, an
// entry whose debit is not its credit. Tests run it at the end of every scenario and on the demo
// base; `qor-dbcreate --check` runs it on a base.
//
// Each invariant is one set-based statement that lists the rows it finds wrong. The table of
// invariants is in books_check.cpp: a subsystem that keeps a new total or counter adds its row there.
#include <QString>
#include <utility>
#include <vector>

#include "platform/db/connection.h"

namespace qor::db {

// One statement of the check. `sql` returns one row per wrong row of the base, with three columns:
// the row (a text that names it), what it should hold, what it holds. Amounts are shown as amounts.
struct BooksInvariant {
    BooksInvariant(QString name_, QString sql_, QString maintainedColumn_ = {},
                   QString expectedLabel_ = QStringLiteral("attendu"), QString foundLabel_ = QStringLiteral("trouvé"))
        : name(std::move(name_)), sql(std::move(sql_)), maintainedColumn(std::move(maintainedColumn_)),
          expectedLabel(std::move(expectedLabel_)), foundLabel(std::move(foundLabel_)) {}
    QString name;
    QString sql;
    // When not empty, the invariant holds only on a base that keeps this column up to date: it is
    // checked once a trigger or a routine of the base writes it (a counter nothing writes yet).
    QString maintainedColumn;
    QString expectedLabel;  // how the details call the two figures
    QString foundLabel;
};

struct BrokenInvariant {
    QString name;
    QString details;  // "<row> : attendu <x>, trouvé <y>"
};

// The invariants the check runs, in order.
const std::vector<BooksInvariant>& BooksInvariants();

// Runs every invariant on the connection's current database (read only); empty when the books agree.
std::vector<BrokenInvariant> CheckBooks(Connection& connection);
// The same for a given list of invariants.
std::vector<BrokenInvariant> CheckBooks(Connection& connection, const std::vector<BooksInvariant>& invariants);

// True when a trigger or a routine of the current database names the column (its writer exists). The
// server shows a routine's text only to accounts allowed to read it (the administrator, as
// `qor-dbcreate --check` connects); every account with the base's privileges reads its triggers.
bool BaseMaintains(Connection& connection, const QString& column);

}  // namespace qor::db
