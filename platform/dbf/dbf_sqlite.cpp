#include "platform/dbf/dbf_sqlite.h"

#include <sqlite3.h>

#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/dbf/dbf_error.h"

namespace qor::dbf {
namespace {

std::string quoteIdentifier(const QString& name) {
    std::string out = "\"";
    for (char c : name.toStdString()) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

// The declared type carries the dBase field (for the result's columns) and gives SQLite the
// affinity of its values: texts stay texts, whole numbers integers, decimals reals.
std::string declaredType(const DbfField& f) {
    switch (f.type) {
        case 'C':
            return "DBF_C_TEXT(" + std::to_string(f.length) + ")";
        case 'M':
            return "DBF_M_TEXT";
        case 'B':
        case 'G':
            return "DBF_B_BLOB";
        case 'N':
            if (f.decimals == 0) return "DBF_N_INTEGER(" + std::to_string(f.length) + ")";
            // No REAL affinity: a value a double cannot hold exactly is kept as its own text, which
            // SQLite would otherwise turn into the nearest double.
            return "DBF_N_DECIMAL_BLOB(" + std::to_string(f.length) + "," + std::to_string(f.decimals) + ")";
        case 'F':
            return "DBF_F_REAL(" + std::to_string(f.length) + "," + std::to_string(f.decimals) + ")";
        case 'D':
            return "DBF_D_TEXT";
        case 'L':
            return "DBF_L_LOGICAL";
        case '+':
        case 'I':
            return "DBF_A_INTEGER";
        default:
            throw DbfError(QStringLiteral("Type de champ dBase non géré : %1 (champ %2).")
                               .arg(QChar::fromLatin1(f.type), f.name));
    }
}

QString fieldValueText(sqlite3_stmt* stmt, int col) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    return t ? QString::fromUtf8(t, sqlite3_column_bytes(stmt, col)) : QString();
}

bool parseNumber(const QString& text, double& out) {
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    out = t.toDouble(&ok);
    return ok && std::isfinite(out);
}

// "yyyy-MM-dd" (what the date fields hold here and date parameters give, a time may follow) or
// "yyyyMMdd"; anything else is no date.
QDate parseDate(std::string_view t) {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    int y = 0, m = 0, d = 0;
    auto digits = [&](size_t at, size_t n, int& out) {
        if (at + n > t.size()) return false;
        const auto r = std::from_chars(t.data() + at, t.data() + at + n, out);
        return r.ec == std::errc() && r.ptr == t.data() + at + n;
    };
    bool ok = false;
    if (t.size() >= 10 && t[4] == '-' && t[7] == '-' && (t.size() == 10 || t[10] == ' ' || t[10] == 'T'))
        ok = digits(0, 4, y) && digits(5, 2, m) && digits(8, 2, d);
    else if (t.size() == 8)
        ok = digits(0, 4, y) && digits(4, 2, m) && digits(6, 2, d);
    return ok && QDate::isValid(y, m, d) ? QDate(y, m, d) : QDate();
}

int parseLogical(const QString& text) {
    const QString t = text.trimmed().toUpper();
    for (const char* yes : {"T", "Y", "O", "1", "TRUE", "VRAI"})
        if (t == QLatin1String(yes)) return 1;
    for (const char* no : {"F", "N", "0", "FALSE", "FAUX"})
        if (t == QLatin1String(no)) return 0;
    return -1;
}

[[noreturn]] void notA(const char* what, const QString& value, const DbfField& f) {
    throw DbfError(QStringLiteral("La valeur « %1 » n'est pas %2 (champ %3).")
                       .arg(value, QString::fromUtf8(what), f.name));
}

void applyNumber(DbfTable& t, int rec, int f, sqlite3_stmt* stmt, int col) {
    const DbfField& def = t.Field(f);
    int type = sqlite3_column_type(stmt, col);
    if (type == SQLITE_TEXT && def.type == 'N' && def.decimals > 0) {
        // An amount kept as its exact text (one a double would round) is written as that amount.
        const QString text = fieldValueText(stmt, col).trimmed();
        const qsizetype point = text.indexOf(QLatin1Char('.'));
        const bool fourDecimalsAtMost = point < 0 || text.size() - point - 1 <= 4;
        std::optional<Currency> exact;
        if (!text.isEmpty() && fourDecimalsAtMost) {
            try {
                exact = Currency::parseDecimal(text);
            } catch (const std::exception&) {
                exact.reset();  // past what an amount holds: taken as a number below
            }
        }
        if (exact) {
            if (!t.IsNull(rec, f) && t.AsCurrency(rec, f) == *exact) return;
            t.SetCurrency(rec, f, *exact);
            return;
        }
    }
    double d = 0;
    if (type == SQLITE_TEXT) {
        const QString text = fieldValueText(stmt, col);
        if (text.trimmed().isEmpty()) {
            type = SQLITE_NULL;
        } else {
            if (!parseNumber(text, d)) notA("un nombre", text, def);
            const double whole = std::trunc(d);
            type = (whole == d && std::fabs(d) < 9e15) ? SQLITE_INTEGER : SQLITE_FLOAT;
        }
    } else if (type == SQLITE_BLOB) {
        notA("un nombre", fieldValueText(stmt, col), def);
    }
    const bool wasNull = t.IsNull(rec, f);
    if (type == SQLITE_NULL) {
        if (!wasNull) t.SetNull(rec, f);
        return;
    }
    if (type == SQLITE_INTEGER) {
        const std::int64_t v = sqlite3_column_type(stmt, col) == SQLITE_TEXT
                                   ? static_cast<std::int64_t>(d)
                                   : sqlite3_column_int64(stmt, col);
        if (!wasNull && t.AsFloat(rec, f) == static_cast<double>(v)) {
            const std::string_view text = t.NumberText(rec, f);
            std::int64_t old = 0;
            const auto r = std::from_chars(text.data(), text.data() + text.size(), old);
            if (r.ec != std::errc() || r.ptr != text.data() + text.size() || old == v) return;
        }
        t.SetInteger(rec, f, v);
        return;
    }
    if (sqlite3_column_type(stmt, col) == SQLITE_FLOAT) d = sqlite3_column_double(stmt, col);
    if (!wasNull && t.AsFloat(rec, f) == d) return;
    t.SetFloat(rec, f, d);
}

void applyValue(DbfTable& t, int rec, int f, sqlite3_stmt* stmt, int col) {
    const DbfField& def = t.Field(f);
    const int type = sqlite3_column_type(stmt, col);
    switch (def.type) {
        case 'C':
        case 'M': {
            if (type == SQLITE_NULL) {
                if (def.type == 'M' ? !t.IsNull(rec, f) : !t.AsString(rec, f).isEmpty()) t.SetNull(rec, f);
                return;
            }
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
            const std::string_view value(p, static_cast<size_t>(sqlite3_column_bytes(stmt, col)));
            std::string old;
            t.AsUtf8(rec, f, old);
            // Trailing blanks are the field's padding, not part of the value.
            std::string_view trimmed = value;
            while (def.type == 'C' && !trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
            if (old != trimmed) t.SetUtf8(rec, f, trimmed);
            return;
        }
        case 'B':
        case 'G': {
            if (type == SQLITE_NULL) {
                if (!t.IsNull(rec, f)) t.SetNull(rec, f);
                return;
            }
            const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, col));
            const QByteArray value(p, sqlite3_column_bytes(stmt, col));
            if (t.AsBytes(rec, f) != value) t.SetBytes(rec, f, value);
            return;
        }
        case 'N':
        case 'F':
            applyNumber(t, rec, f, stmt, col);
            return;
        case 'D': {
            if (type == SQLITE_NULL) {
                if (!t.IsNull(rec, f)) t.SetNull(rec, f);
                return;
            }
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
            const std::string_view text(p, static_cast<size_t>(sqlite3_column_bytes(stmt, col)));
            const QDate d = type == SQLITE_TEXT ? parseDate(text) : QDate();
            if (!d.isValid()) notA("une date", fieldValueText(stmt, col), def);
            char raw[16];
            std::snprintf(raw, sizeof raw, "%04d%02d%02d", d.year(), d.month(), d.day());
            if (t.Raw(rec, f) != std::string_view(raw, 8)) t.SetDate(rec, f, d);
            return;
        }
        case 'L': {
            if (type == SQLITE_NULL) {
                if (!t.IsNull(rec, f)) t.SetNull(rec, f);
                return;
            }
            int b = -1;
            if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
                b = sqlite3_column_double(stmt, col) != 0 ? 1 : 0;
            else if (type == SQLITE_TEXT)
                b = parseLogical(fieldValueText(stmt, col));
            if (b < 0) notA("une valeur logique", fieldValueText(stmt, col), def);
            if (t.IsNull(rec, f) || t.AsBoolean(rec, f) != (b == 1)) t.SetBoolean(rec, f, b == 1);
            return;
        }
        case '+':
        case 'I': {
            if (type == SQLITE_NULL) return;  // the value stays: these fields hold no null
            if (type != SQLITE_INTEGER) notA("un nombre entier", fieldValueText(stmt, col), def);
            const std::int64_t v = sqlite3_column_int64(stmt, col);
            if (t.AsInteger(rec, f) != v) t.SetInteger(rec, f, v);
            return;
        }
        default:
            return;
    }
}

}  // namespace

bool ExactAsDouble(std::string_view text, int decimals) {
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    int significant = 0, fraction = 0;
    bool leading = true, point = false, digit = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') return false;
        digit = true;
        if (point) ++fraction;
        if (c != '0') leading = false;
        if (!leading) ++significant;
    }
    return digit && significant <= 15 && fraction <= decimals;
}

// ---- statement ---------------------------------------------------------------------------------

SqliteStatement::SqliteStatement(sqlite3* db, const std::string& sql) : db_(db) {
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, &tail) != SQLITE_OK) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(stmt_);
        throw DbfError(QStringLiteral("Erreur SQL : %1").arg(why));
    }
    if (!stmt_) throw DbfError(QStringLiteral("Erreur SQL : instruction vide"));
    for (; tail && *tail; ++tail) {
        if (*tail == ';' || std::isspace(static_cast<unsigned char>(*tail))) continue;
        sqlite3_finalize(stmt_);
        throw DbfError(QStringLiteral("Erreur SQL : une seule instruction est admise"));
    }
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(stmt_);
}

bool SqliteStatement::Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw DbfError(QStringLiteral("Erreur SQL : %1").arg(QString::fromUtf8(sqlite3_errmsg(db_))));
}

void SqliteStatement::Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

// ---- database ----------------------------------------------------------------------------------

SqliteDatabase::SqliteDatabase() {
    if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        sqlite3_close(db_);
        throw DbfError(QStringLiteral("Création de la base SQL en mémoire impossible."));
    }
    // The suite's statements write texts between double quotes ("update pfcgf.dbf set farv = \"R\"").
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 1, nullptr);
}

SqliteDatabase::~SqliteDatabase() {
    sqlite3_close(db_);
}

void SqliteDatabase::Execute(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString why = QString::fromUtf8(message ? message : "");
        sqlite3_free(message);
        throw DbfError(QStringLiteral("Erreur SQL : %1").arg(why));
    }
}

void SqliteDatabase::Load(const DbfTable& table, const QString& sqlName) {
    std::string create = "CREATE TABLE " + quoteIdentifier(sqlName) + " (";
    std::string insert = "INSERT INTO " + quoteIdentifier(sqlName) + " (rowid";
    std::string values = ") VALUES (?";
    for (int f = 0; f < table.FieldCount(); ++f) {
        const DbfField& def = table.Field(f);
        create += (f ? ", " : "") + quoteIdentifier(def.name) + " " + declaredType(def);
        insert += ", " + quoteIdentifier(def.name);
        values += ", ?";
    }
    Execute(create + ")");
    SqliteStatement stmt(db_, insert + values + ")");
    sqlite3_stmt* s = stmt.get();
    std::string text;
    Execute("BEGIN");
    for (int r = 0; r < table.RecordCount(); ++r) {
        if (table.IsDeleted(r)) continue;
        sqlite3_bind_int64(s, 1, r + 1);
        for (int f = 0; f < table.FieldCount(); ++f) {
            const int p = f + 2;
            const DbfField& def = table.Field(f);
            if (def.type != 'C' && def.type != '+' && table.IsNull(r, f)) {
                sqlite3_bind_null(s, p);
                continue;
            }
            switch (def.type) {
                case 'C':
                case 'M':
                    table.AsUtf8(r, f, text);
                    sqlite3_bind_text(s, p, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
                    break;
                case 'B':
                case 'G': {
                    const QByteArray b = table.AsBytes(r, f);
                    sqlite3_bind_blob(s, p, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
                    break;
                }
                case 'N':
                case 'F': {
                    const std::string_view n = table.NumberText(r, f);
                    std::int64_t i = 0;
                    const auto res = std::from_chars(n.data(), n.data() + n.size(), i);
                    if (def.decimals == 0 && res.ec == std::errc() && res.ptr == n.data() + n.size()) {
                        sqlite3_bind_int64(s, p, i);
                    } else if (def.type == 'F' || def.decimals == 0 || ExactAsDouble(n, def.decimals)) {
                        sqlite3_bind_double(s, p, table.AsFloat(r, f));
                    } else {
                        (void)table.AsFloat(r, f);  // raises the error of a value that is no number
                        sqlite3_bind_text(s, p, n.data(), static_cast<int>(n.size()), SQLITE_TRANSIENT);
                    }
                    break;
                }
                case 'D': {
                    const std::string_view raw = table.Raw(r, f);
                    if (!parseDate(raw).isValid()) table.AsDate(r, f);  // raises the error of an invalid date
                    const char iso[10] = {raw[0], raw[1], raw[2], raw[3], '-',
                                          raw[4], raw[5], '-',    raw[6], raw[7]};
                    sqlite3_bind_text(s, p, iso, 10, SQLITE_TRANSIENT);
                    break;
                }
                case 'L':
                    sqlite3_bind_int(s, p, table.AsBoolean(r, f) ? 1 : 0);
                    break;
                case '+':
                case 'I':
                    sqlite3_bind_int64(s, p, table.AsInteger(r, f));
                    break;
                default:
                    break;
            }
        }
        stmt.Step();
        sqlite3_reset(s);
    }
    Execute("COMMIT");
}

void SqliteDatabase::updateHook(void* self, int op, const char*, const char* table, long long rowid) {
    auto* db = static_cast<SqliteDatabase*>(self);
    if (db->watched_ != table) return;
    if (op == SQLITE_DELETE)
        db->changes_.deleted.insert(rowid);
    else
        db->changes_.changed.insert(rowid);
}

void SqliteDatabase::Watch(const QString& sqlName) {
    watched_ = sqlName.toStdString();
    changes_ = TableChanges();
    // A trigger keeps SQLite from emptying the table at once on an unconditional DELETE, which
    // would not report the rows deleted.
    Execute("CREATE TEMP TRIGGER qor_report_deletes AFTER DELETE ON main." + quoteIdentifier(sqlName) +
            " BEGIN SELECT 1; END");
    sqlite3_update_hook(db_, &SqliteDatabase::updateHook, this);
}

void SqliteDatabase::WriteBack(DbfTable& table, const QString& sqlName) {
    sqlite3_update_hook(db_, nullptr, nullptr);
    const int loadedCount = table.RecordCount();
    std::set<long long> present;
    if (!changes_.changed.empty()) {
        SqliteStatement stmt(db_, "SELECT rowid, * FROM " + quoteIdentifier(sqlName) + " ORDER BY rowid");
        while (stmt.Step()) {
            const long long rowid = sqlite3_column_int64(stmt.get(), 0);
            if (!changes_.changed.count(rowid)) continue;
            const bool existing =
                rowid >= 1 && rowid <= loadedCount && !table.IsDeleted(static_cast<int>(rowid - 1));
            const int rec = existing ? static_cast<int>(rowid - 1) : table.AppendRecord();
            for (int f = 0; f < table.FieldCount(); ++f) applyValue(table, rec, f, stmt.get(), f + 1);
            present.insert(rowid);
        }
    }
    std::vector<bool> keep(static_cast<size_t>(loadedCount), true);
    bool removed = false;
    for (long long rowid : changes_.deleted) {
        if (present.count(rowid) || rowid < 1 || rowid > loadedCount) continue;
        keep[static_cast<size_t>(rowid - 1)] = false;
        removed = true;
    }
    if (removed) table.KeepRecords(keep);
}

// ---- result columns ----------------------------------------------------------------------------

bool ColumnFromDeclaredType(const char* declaredType, db::ColumnInfo& column) {
    if (!declaredType || std::strncmp(declaredType, "DBF_", 4) != 0 || !declaredType[4]) return false;
    static const QRegularExpression sizes(QStringLiteral("\\((\\d+)(?:,(\\d+))?\\)"));
    const QString decl = QString::fromLatin1(declaredType);
    const auto m = sizes.match(decl);
    const int length = m.hasMatch() ? m.captured(1).toInt() : 0;
    const int decimals = m.hasMatch() ? m.captured(2).toInt() : 0;
    switch (declaredType[4]) {
        case 'C':
            column.type = db::FieldType::Text;
            column.size = length;
            break;
        case 'M':
            column.type = db::FieldType::Text;
            column.size = 65535;
            break;
        case 'B':
            column.type = db::FieldType::Blob;
            column.size = 0;
            break;
        case 'N':
            column.type = decimals > 0 ? db::FieldType::Decimal : db::FieldType::Integer;
            column.size = length;
            column.decimals = decimals;
            break;
        case 'F':
            column.type = db::FieldType::Float;
            column.size = length;
            column.decimals = decimals;
            break;
        case 'D':
            column.type = db::FieldType::Date;
            column.size = 10;
            break;
        case 'L':
            column.type = db::FieldType::Boolean;
            column.size = 1;
            break;
        case 'A':
            column.type = db::FieldType::Integer;
            column.size = 11;
            break;
        default:
            return false;
    }
    return true;
}

}  // namespace qor::dbf
