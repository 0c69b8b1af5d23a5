#pragma once
// Small services over the program's main connection for the framework's own objects (user, rights,
// establishments, state queries): open a statement with its values bound, test whether it returns a
// row, read one integer, and write a log entry through the main data module. Every value reaches the
// server as a bound parameter.
// This header stays free of the exception headers so that the business-object headers can include it.
#include <QString>
#include <memory>
#include <vector>

#include "platform/db/query.h"

namespace qor {

// A statement on the main connection with ":name" parameters, the values given by name.
struct NamedValue {
    QString name;
    db::Value value;
};
using NamedValues = std::vector<NamedValue>;

// A new query on the main connection with its values bound; throws EQorError when not connected.
std::unique_ptr<db::Query> PrepareQuery(const QString& sql, const NamedValues& values = {});
// The same, opened.
std::unique_ptr<db::Query> OpenQuery(const QString& sql, const NamedValues& values = {});
// True when the statement returns at least one row.
bool QueryHasRow(const QString& sql, const NamedValues& values = {});
// The first column of the first row as an integer; `ifEmpty` when there is no row or it is null.
int QueryInteger(const QString& sql, const NamedValues& values = {}, int ifEmpty = 0);
// Runs a statement that returns no rows; the number of rows it changed.
std::int64_t ExecQuery(const QString& sql, const NamedValues& values = {});

// A log entry through the main data module (level 'I', 'E', 'W', 'S' or 'U'); nothing when there is
// none. Never throws.
void ProgramLog(char level, const QString& text, const QString& detail);
// The running program's short log prefix ("LEDR : ") and long one ("LEDRIN : ").
QString LogPrefix();
QString LongLogPrefix();

}  // namespace qor
