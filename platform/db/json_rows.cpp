/*
 * Builds the JSON text of a row set as the rows arrive. Add appends one inner array to text_
 * through ajouterValeur, and Text closes the outer array on a copy, so text_ itself stays open and
 * rows can still be added after a read.
 */
#include "platform/db/json_rows.h"

#include <type_traits>

namespace qor::db {

namespace {

void ajouterTexte(QString& out, const QString& s) {
    out += QLatin1Char('"');
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u == u'"') out += QLatin1String("\\\"");
        else if (u == u'\\') out += QLatin1String("\\\\");
        else if (u < 0x20) out += QStringLiteral("\\u%1").arg(static_cast<int>(u), 4, 16, QLatin1Char('0'));
        else out += c;
    }
    out += QLatin1Char('"');
}

// An amount goes out as a JSON string rather than a number, which keeps its decimals exact; a
// double gets 17 significant digits, enough to read back the same value.
void ajouterValeur(QString& out, const Value& v) {
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) out += QLatin1String("null");
            else if constexpr (std::is_same_v<T, std::int64_t>) out += QString::number(x);
            else if constexpr (std::is_same_v<T, bool>) out += x ? QLatin1Char('1') : QLatin1Char('0');
            else if constexpr (std::is_same_v<T, double>) out += QString::number(x, 'g', 17);
            else if constexpr (std::is_same_v<T, Currency>) ajouterTexte(out, QString::fromStdString(x.toSqlText()));
            else if constexpr (std::is_same_v<T, QString>) ajouterTexte(out, x);
            else if constexpr (std::is_same_v<T, QDate>) ajouterTexte(out, x.toString(Qt::ISODate));
            else if constexpr (std::is_same_v<T, QDateTime>) ajouterTexte(out, x.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            else ajouterTexte(out, QString::fromLatin1(x.toHex()));  // bytes: their hexadecimal digits
        },
        v.storage());
}

}  // namespace

void JsonRows::Add(std::initializer_list<Value> row) {
    text_ += count_ == 0 ? QLatin1Char('[') : QLatin1Char(',');
    bool premier = true;
    for (const Value& v : row) {
        text_ += premier ? QLatin1Char('[') : QLatin1Char(',');
        premier = false;
        ajouterValeur(text_, v);
    }
    // No value was given: the bracket is opened here, so the row becomes [].
    if (premier) text_ += QLatin1Char('[');
    text_ += QLatin1Char(']');
    ++count_;
}

QString JsonRows::Text() const { return count_ == 0 ? QStringLiteral("[]") : text_ + QLatin1Char(']'); }

}  // namespace qor::db
