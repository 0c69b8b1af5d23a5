#pragma once
// Test helpers: an outside dBase reader and writer (Debian's python3 with dbfread), and files.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qor::dbf::testing {

// Runs `script` with /usr/bin/python3 and the given arguments; returns its standard output.
// Throws std::runtime_error with the standard error when the script fails.
QString RunPython(const QString& script, const QStringList& args = {});
QByteArray ReadFile(const QString& path);
void WriteFile(const QString& path, const QByteArray& bytes);

// A small python writer of dBase files, independent of ours, for tables "made elsewhere":
// write_dbf(path, version, language_byte, fields, records, memo=None, eof=True) where fields are
// (name, type, length, decimals), records are (deleted, [raw bytes per field]) and memo, when given,
// is (path, style, [entries]) with style 3 or 4; memo entries are numbered from block 1.
extern const char* const kPythonDbfWriter;

}  // namespace qor::dbf::testing
