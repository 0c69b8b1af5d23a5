/*
 * Runs SQL statements on dBase files through SQLite. ExecuterSQL finds the .dbf names in the
 * statement, loads each file as a table of an SQLite database, renames the tables in the SQL to
 * match, binds the parameters and runs it. A SELECT fills the query's dataset; another statement
 * has its changes written back to the first file named. SetSQL keeps params_ in step with the
 * text, and bind relies on that when it looks parameters up by name.
 */
#include "platform/dbf/dbf_query.h"

#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <charconv>
#include <chrono>

#include "platform/dbf/dbf_error.h"
#include "platform/dbf/dbf_files.h"
#include "platform/dbf/dbf_sqlite.h"

namespace qor::dbf {
namespace {

bool isIdentChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// A select starts with the word SELECT, after leading blanks, followed by a blank.
bool isSelect(const QString& statement) {
    const QString t = statement.trimmed();
    // The length test comes first because t[6] must exist.
    return t.size() > 6 && t.left(6).compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0 &&
           t[6].isSpace();
}

// The files a statement names: for each ".dbf" (any case), the text before it back to the previous
// blank or quote, in order of appearance, each once.
QStringList tableNames(const QString& statement) {
    QStringList names;
    const QString upper = statement.toUpper();
    for (qsizetype at = upper.indexOf(QLatin1String(".DBF")); at >= 0;
         at = upper.indexOf(QLatin1String(".DBF"), at + 4)) {
        // Walks back from the extension to a blank, a quote or the start of the text: in FROM
        // 'trecri.dbf' it stops at the quote and yields trecri.
        qsizetype start = at;
        while (start > 0) {
            const QChar c = statement[start - 1];
            if (c.isSpace() || c == QLatin1Char('\'') || c == QLatin1Char('"')) break;
            --start;
        }
        const QString name = statement.mid(start, at - start);
        if (name.isEmpty())
            throw DbfError(QStringLiteral("Nom de fichier dBase vide dans l'instruction SQL."));
        // The name is later looked up inside the query's folder, so one that carries a path, a
        // drive or ".." is refused.
        if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
            name.contains(QLatin1Char(':')) || name == QLatin1String(".."))
            throw DbfError(
                QStringLiteral(
                    "Nom de fichier dBase refusé : « %1.dbf » (un nom de fichier simple est attendu).")
                    .arg(name));
        // Two spellings of one name count once, with the first kept. SQLite also ignores the case
        // of ASCII letters in table names, so both spellings reach the same table.
        if (!names.contains(name, Qt::CaseInsensitive)) names << name;
    }
    return names;
}

// Turns trecri.dbf into trecri__dbf, because SQLite would read the dot as separating a schema from
// a table. The result must match the name ExecuterSQL gives to Load.
QString rewriteTableNames(const QString& statement) {
    QString out = statement;
    // The replacement is five characters long, hence the step of 5 to go on after it.
    for (qsizetype at = out.indexOf(QLatin1String(".dbf"), 0, Qt::CaseInsensitive); at >= 0;
         at = out.indexOf(QLatin1String(".dbf"), at + 5, Qt::CaseInsensitive))
        out.replace(at, 4, QStringLiteral("__dbf"));
    return out;
}

// Locale-independent: the program's C library locale may use a decimal comma.
void appendNumberCell(std::string& buf, double d, int decimals) {
    // Large enough for the largest double in fixed notation, which has 309 digits before the
    // point, plus its decimals.
    char text[400];
    // A negative count of decimals asks for up to 15 significant digits, which hides binary
    // rounding: 0.1 + 0.2 gives 0.3. With 2 decimals, 12.5 gives 12.50.
    const auto r = decimals >= 0 ? std::to_chars(text, text + sizeof text, d, std::chars_format::fixed, decimals)
                                 : std::to_chars(text, text + sizeof text, d, std::chars_format::general, 15);
    // A number that does not fit in the buffer gives an empty cell.
    buf.assign(text, r.ec == std::errc() ? r.ptr : text);
}

}  // namespace

TQueryDBF::~TQueryDBF() = default;

// Scans the text once and skips quoted strings, quoted identifiers and comments, so a colon inside
// them does not start a parameter. In "a = :Nom and b = ':x'" only Nom is found. Names come back
// in order of first appearance, without the colon.
std::vector<QString> TQueryDBF::ParameterNames(const QString& sql) {
    std::vector<QString> names;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') ||
            c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            const qsizetype end = sql.indexOf(close, i + 1);
            // An unclosed quote takes the rest of the text with it, so the scan still ends.
            i = end < 0 ? n : end + 1;  // a doubled quote is two strings in a row: same result
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            // Stops on the line break itself, which the next turn passes over as an ordinary
            // character.
            i = end < 0 ? n : end;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < n &&
            sql[i + 1] == QLatin1Char(':')) {  // a cast, not a parameter
            i += 2;
            continue;
        }
        // A colon right after a letter, digit or underscore does not start a parameter, as in
        // 12:30.
        if (c == QLatin1Char(':') && (i == 0 || !isIdentChar(sql[i - 1]))) {
            qsizetype j = i + 1;
            while (j < n && isIdentChar(sql[j])) ++j;
            if (j > i + 1) {
                const QString name = sql.mid(i + 1, j - i - 1);
                // :Nom and :nom share one parameter under the first spelling; bind ignores case as
                // well, so both places receive its value.
                if (std::none_of(names.begin(), names.end(),
                                 [&](const QString& k) { return k.compare(name, Qt::CaseInsensitive) == 0; }))
                    names.push_back(name);
            }
            // Moves on even when no name follows the colon, since j is at least i + 1.
            i = j;
            continue;
        }
        ++i;
    }
    return names;
}

// Replaces the statement and rebuilds the parameters, keeping the values of those whose names are
// still used. Setting the same text again changes nothing. After a real change, references and
// pointers obtained from Params, ParamByName or FindParam are no longer valid, even for a name
// that stays.
void TQueryDBF::SetSQL(const QString& sql) {
    if (sql == sql_) return;
    sql_ = sql;
    std::vector<std::unique_ptr<db::Param>> params;
    for (const QString& name : ParameterNames(sql)) {
        auto p = std::make_unique<db::Param>(name);
        // The old list must still be in place here; it is replaced only after the loop.
        if (const db::Param* old = FindParam(name)) p->SetValue(old->GetValue());
        params.push_back(std::move(p));
    }
    params_ = std::move(params);
}

db::Param& TQueryDBF::Params(int index) {
    if (index < 0 || index >= ParamCount()) throw db::DatasetError("paramètre hors limites");
    return *params_[static_cast<size_t>(index)];
}

// Returns null when the name is unknown; ParamByName is the variant that throws.
db::Param* TQueryDBF::FindParam(const QString& name) {
    for (auto& p : params_)
        if (p->Name().compare(name, Qt::CaseInsensitive) == 0) return p.get();
    return nullptr;
}

db::Param& TQueryDBF::ParamByName(const QString& name) {
    if (db::Param* p = FindParam(name)) return *p;
    throw db::DatasetError("Paramètre « " + name.toStdString() + " » non trouvé");
}

// Copies values by name; a parameter that only one of the two queries has is left alone.
void TQueryDBF::AssignParams(const TQueryDBF& other) {
    for (const auto& p : other.params_)
        if (db::Param* mine = FindParam(p->Name())) mine->SetValue(p->GetValue());
}

void TQueryDBF::Open() {
    ExecuterSQL(tablePath_, sql_, *this);
}

// Runs the statement and leaves the dataset closed, even after a SELECT that has just filled it.
void TQueryDBF::Actualiser() {
    Close();
    ExecuterSQL(tablePath_, sql_, *this);
    Close();
}

// Proposes a path that does not exist yet, made of a random number and a clock reading. It creates
// no file, and gives up with an error after ten names already taken.
QString TQueryDBF::NomDbfTemporaire(const QString& folder) {
    const QDir dir(folder);
    for (int attempt = 0; attempt < 10; ++attempt) {
        const auto ticks = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
        const quint32 random = QRandomGenerator::global()->bounded(2147483647u);  // 0 .. 2^31 - 2
        const QString path =
            dir.filePath(QStringLiteral("%1_%2.tmp").arg(random).arg(static_cast<qint64>(ticks)));
        if (!QFileInfo::exists(path)) return path;
    }
    throw DbfError(QStringLiteral("erreur à la création d'un dbf temporaire"));
}

// Gives each parameter of the prepared statement its value from params_. It must run before the
// first Step, and an unknown name raises an error instead of being left as NULL.
void TQueryDBF::bind(SqliteStatement& stmt) const {
    sqlite3_stmt* s = stmt.get();
    // SQLite numbers parameters from 1.
    for (int i = 1; i <= sqlite3_bind_parameter_count(s); ++i) {
        const char* raw = sqlite3_bind_parameter_name(s, i);
        // Only the :name form is accepted. A bare ? has no name and @x or $x has another prefix,
        // so they leave name empty and end in the error below.
        const QString name = raw && raw[0] == ':' ? QString::fromUtf8(raw + 1) : QString();
        const db::Param* p = nullptr;
        for (const auto& candidate : params_)
            if (!name.isEmpty() && candidate->Name().compare(name, Qt::CaseInsensitive) == 0)
                p = candidate.get();
        if (!p)
            throw DbfError(QStringLiteral("Paramètre SQL inconnu : %1")
                               .arg(raw ? QString::fromUtf8(raw) : QStringLiteral("?")));
        const db::Value& v = p->GetValue();
        if (v.isNull()) {
            sqlite3_bind_null(s, i);
        } else if (auto n = v.get<std::int64_t>()) {
            sqlite3_bind_int64(s, i, *n);
        } else if (auto d = v.get<double>()) {
            sqlite3_bind_double(s, i, *d);
        } else if (auto c = v.get<Currency>()) {
            const std::string exact = c->toString(4).toStdString();
            // An amount without a fractional part is bound as an integer, so 12.0000 becomes 12.
            if (c->raw() % Currency::kScale == 0)
                sqlite3_bind_int64(s, i, c->raw() / Currency::kScale);
            else if (ExactAsDouble(exact, 4))
                sqlite3_bind_double(s, i, c->toDouble());
            else  // an amount a double would round: its exact text, which an amount field takes as it is
                sqlite3_bind_text(s, i, exact.data(), static_cast<int>(exact.size()), SQLITE_TRANSIENT);
        } else if (auto b = v.get<bool>()) {
            sqlite3_bind_int(s, i, *b ? 1 : 0);
        } else if (auto bytes = v.get<QByteArray>()) {
            // SQLITE_TRANSIENT makes SQLite take its own copy, so the statement does not depend on
            // how long the parameter keeps its value.
            sqlite3_bind_blob(s, i, bytes->constData(), static_cast<int>(bytes->size()), SQLITE_TRANSIENT);
        } else {
            const QByteArray text = v.toString().toUtf8();  // texts; dates as yyyy-MM-dd like the date fields
            // The copy is required here: text is destroyed at the end of this block, before the
            // statement runs.
            sqlite3_bind_text(s, i, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        }
    }
}

// Describes the columns first, then copies the rows into the dataset as text or raw bytes. When a
// column has no usable declared type the statement runs twice, once to look at the values and once
// to fill.
void TQueryDBF::fill(SqliteStatement& stmt) {
    sqlite3_stmt* s = stmt.get();
    const int n = sqlite3_column_count(s);
    std::vector<db::ColumnInfo> columns(static_cast<size_t>(n));
    std::vector<bool> inferred(static_cast<size_t>(n), false);
    bool anyInferred = false;
    for (int c = 0; c < n; ++c) {
        db::ColumnInfo& col = columns[static_cast<size_t>(c)];
        col.name = QString::fromUtf8(sqlite3_column_name(s, c));
        // SQLite gives no table name for a computed column, so col.table then stays as it was.
        if (const char* table = sqlite3_column_table_name(s, c)) {
            col.table = QString::fromUtf8(table);
            // Removes the five characters of the suffix, so the dataset shows trecri and not
            // trecri__dbf.
            if (col.table.endsWith(QLatin1String("__dbf"), Qt::CaseInsensitive)) col.table.chop(5);
        }
        // An expression such as a sum has no declared type in SQLite; its type has to come from
        // its values.
        if (!ColumnFromDeclaredType(sqlite3_column_decltype(s, c), col)) {
            inferred[static_cast<size_t>(c)] = anyInferred = true;
            col.type = db::FieldType::Integer;  // until a value says otherwise; a count stays an integer
            col.size = 11;
        }
    }
    if (anyInferred) {
        // Computed columns take the type of their values: integers, else reals, else texts.
        std::vector<int> seen(static_cast<size_t>(n), SQLITE_NULL);
        // This pass reads every row, because a single late value can change the type of a column.
        while (stmt.Step()) {
            for (int c = 0; c < n; ++c) {
                if (!inferred[static_cast<size_t>(c)]) continue;
                const int t = sqlite3_column_type(s, c);
                int& kind = seen[static_cast<size_t>(c)];
                if (t == SQLITE_NULL) continue;
                // A kind can only widen, from integer to real to text to blob: the values 3, 2.5
                // and NULL make a real column, and a text among them would make it a text column.
                if (t == SQLITE_BLOB || kind == SQLITE_BLOB)
                    kind = SQLITE_BLOB;
                else if (t == SQLITE_TEXT || kind == SQLITE_TEXT)
                    kind = SQLITE_TEXT;
                else if (t == SQLITE_FLOAT || kind == SQLITE_FLOAT)
                    kind = SQLITE_FLOAT;
                else
                    kind = SQLITE_INTEGER;
                if (kind == SQLITE_TEXT) {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                    auto& col = columns[static_cast<size_t>(c)];
                    // The width is counted in UTF-16 units, not bytes, and never drops below the
                    // 11 set earlier.
                    col.size = std::max<int>(col.size, static_cast<int>(QString::fromUtf8(text).size()));
                }
            }
        }
        for (int c = 0; c < n; ++c) {
            if (!inferred[static_cast<size_t>(c)]) continue;
            auto& col = columns[static_cast<size_t>(c)];
            switch (seen[static_cast<size_t>(c)]) {
                case SQLITE_FLOAT:
                    col.type = db::FieldType::Float;
                    col.size = 20;
                    col.decimals = 4;
                    break;
                case SQLITE_TEXT:
                    col.type = db::FieldType::Text;
                    break;
                case SQLITE_BLOB:
                    col.type = db::FieldType::Blob;
                    col.size = 0;
                    break;
                // Also covers a column with only NULL values, or a result without rows.
                default:
                    col.type = db::FieldType::Integer;
                    col.size = 11;
                    break;
            }
        }
        // Rewinds the statement for the filling pass; a reset keeps the bound parameters.
        sqlite3_reset(s);
    }

    // The dataset is filled in a strict order: one cell per column from left to right, then
    // AddRow, and EndFill after the last row.
    BeginFill(columns);
    std::string buf;
    while (stmt.Step()) {
        for (int c = 0; c < n; ++c) {
            // SQLite types each value separately, so a cell may differ from its column; the
            // branches below convert according to both.
            const int t = sqlite3_column_type(s, c);
            if (t == SQLITE_NULL) {
                AddNullCell();
                continue;
            }
            const db::ColumnInfo& col = columns[static_cast<size_t>(c)];
            switch (col.type) {
                case db::FieldType::Integer:
                case db::FieldType::Boolean:
                    if (t == SQLITE_INTEGER) {
                        // A 64-bit integer takes at most 20 characters with its sign, so this
                        // conversion cannot fail.
                        char text[24];
                        const auto r = std::to_chars(text, text + sizeof text,
                                                     static_cast<std::int64_t>(sqlite3_column_int64(s, c)));
                        buf.assign(text, r.ptr);
                    } else if (t == SQLITE_FLOAT) {
                        // A real found in an integer column keeps its fraction instead of being
                        // cut.
                        appendNumberCell(buf, sqlite3_column_double(s, c), -1);
                    } else {
                        buf.assign(reinterpret_cast<const char*>(sqlite3_column_text(s, c)),
                                   static_cast<size_t>(sqlite3_column_bytes(s, c)));
                    }
                    break;
                case db::FieldType::Decimal:
                case db::FieldType::Float:
                    // A declared decimal column gets its fixed number of decimals, so 5 with 2
                    // decimals is written 5.00. A real column uses up to 15 significant digits,
                    // whatever col.decimals says.
                    if (t == SQLITE_FLOAT || t == SQLITE_INTEGER)
                        appendNumberCell(buf, sqlite3_column_double(s, c),
                                         col.type == db::FieldType::Decimal ? col.decimals : -1);
                    else
                        buf.assign(reinterpret_cast<const char*>(sqlite3_column_text(s, c)),
                                   static_cast<size_t>(sqlite3_column_bytes(s, c)));
                    break;
                case db::FieldType::Blob:
                    buf.assign(static_cast<const char*>(sqlite3_column_blob(s, c)),
                               static_cast<size_t>(sqlite3_column_bytes(s, c)));
                    break;
                default:
                    buf.assign(reinterpret_cast<const char*>(sqlite3_column_text(s, c)),
                               static_cast<size_t>(sqlite3_column_bytes(s, c)));
                    break;
            }
            // buf is overwritten by the next cell, so the pointer given to AddCell holds this
            // value only until then.
            AddCell(buf.data(), buf.size());
        }
        AddRow();
    }
    EndFill();
}

// Carries out one statement from start to finish with its own database, loading the files anew on
// each call. Errors are thrown, and since Save comes last, a failure in an earlier step means it
// is not reached.
void TQueryDBF::ExecuterSQL(const QString& folder, const QString& statement, TQueryDBF& query) {
    const QString dir = folder.trimmed();
    if (dir.isEmpty()) throw DbfError(QStringLiteral("Dossier des fichiers dBase non renseigné."));
    const bool select = isSelect(statement);
    // A statement that returns no dataset must not leave the rows of an earlier SELECT open.
    if (!select) query.Close();
    const QStringList names = tableNames(statement);

    SqliteDatabase db;
    std::unique_ptr<DbfTable> first;
    for (const QString& name : names) {
        const QString path = FindFileNoCase(dir, name + QStringLiteral(".dbf"));
        if (path.isEmpty())
            throw DbfError(QStringLiteral("Fichier %1.dbf introuvable dans le dossier %2.")
                               .arg(name, QDir::toNativeSeparators(dir)));
        auto table = DbfTable::Open(path);
        // The suffix here and in rewriteTableNames must stay the same, or the statement would not
        // find its table.
        db.Load(*table, name + QStringLiteral("__dbf"));
        // Only the first table is kept, because it alone is written back: a statement that changes
        // data has to name its target file first. The others are released once loaded.
        if (!first) first = std::move(table);
    }

    // Watching starts after the tables are loaded and before the statement runs, so that Changes
    // can be consulted afterwards.
    if (!select && first) db.Watch(names.first() + QStringLiteral("__dbf"));
    SqliteStatement stmt(db.get(), rewriteTableNames(statement).toStdString());
    query.bind(stmt);
    if (select) {
        query.fill(stmt);
        return;
    }
    // The body is empty because the work happens in Step; the loop runs the statement to its end.
    while (stmt.Step()) {
    }
    // A statement that names no .dbf file has nothing to write back.
    if (!first) return;
    const TableChanges& changes = db.Changes();
    if (changes.changed.empty() && changes.deleted.empty())
        return;  // nothing to write: the file stays as it is
    // The changes go into the table object first, then Save is called on it.
    db.WriteBack(*first, names.first() + QStringLiteral("__dbf"));
    first->Save();
}

}  // namespace qor::dbf
