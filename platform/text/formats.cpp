#include "formats.h"

namespace qor {

NumberFormat& programNumberFormat() {
    static NumberFormat fmt;
    return fmt;
}

namespace {

QString groupThousands(const QString& digits, QChar sep) {
    QString out;
    const int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += sep;
        out += digits[i];
    }
    return out;
}

}  // namespace

QString formatMask(Currency amount, const QString& mask, const NumberFormat& fmt) {
    const int dot = static_cast<int>(mask.indexOf(QLatin1Char('.')));
    const QString intPart = dot < 0 ? mask : mask.left(dot);
    const QString fracPart = dot < 0 ? QString() : mask.mid(dot + 1);
    const bool grouping = intPart.contains(QLatin1Char(','));
    int required = 0, optional = 0;
    for (QChar c : fracPart) {
        if (c == QLatin1Char('0')) ++required;
        else if (c == QLatin1Char('#')) ++optional;
    }
    const int decimals = std::min(4, required + optional);
    QString text = amount.toString(decimals);
    bool negative = text.startsWith(QLatin1Char('-'));
    if (negative) text.remove(0, 1);
    QString units = text.section(QLatin1Char('.'), 0, 0);
    QString frac = decimals > 0 ? text.section(QLatin1Char('.'), 1, 1) : QString();
    while (frac.size() > required && frac.endsWith(QLatin1Char('0'))) frac.chop(1);
    if (!intPart.contains(QLatin1Char('0')) && units == QLatin1String("0")) units.clear();
    if (grouping) units = groupThousands(units, fmt.thousandsSeparator);
    QString out = units;
    if (!frac.isEmpty()) out += fmt.decimalSeparator + frac;
    if (out.isEmpty()) out = QStringLiteral("0");
    // "-0.00" is shown as "0.00": a rounded-away amount has no sign.
    bool allZero = true;
    for (QChar c : out)
        if (c.isDigit() && c != QLatin1Char('0')) allZero = false;
    if (negative && !allZero) out.prepend(QLatin1Char('-'));
    return out;
}

QString formatAmount(Currency amount, int decimals, const NumberFormat& fmt) {
    QString mask = QStringLiteral("0,");
    if (decimals > 0) mask += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return formatMask(amount, mask, fmt);
}

std::optional<Currency> readNumber(const QString& text, const NumberFormat& fmt) {
    QString t;
    t.reserve(text.size());
    for (QChar c : text) {
        if (c.isSpace() || c == QChar(0x00A0) || c == QChar(0x202F) || c == QChar(0x2009)) continue;
        if (c == fmt.thousandsSeparator && c != fmt.decimalSeparator) continue;
        t += c;
    }
    // When both "." and "," appear, the last one is the decimal mark and the others group thousands.
    const int lastDot = static_cast<int>(t.lastIndexOf(QLatin1Char('.')));
    const int lastComma = static_cast<int>(t.lastIndexOf(QLatin1Char(',')));
    const int mark = std::max(lastDot, lastComma);
    if (mark >= 0) {
        QString cleaned;
        for (int i = 0; i < t.size(); ++i) {
            const QChar c = t[i];
            if (c == QLatin1Char('.') || c == QLatin1Char(',')) {
                if (i == mark) cleaned += QLatin1Char('.');
                continue;
            }
            cleaned += c;
        }
        t = cleaned;
    }
    if (t.isEmpty()) return std::nullopt;
    try {
        return Currency::parse(t);
    } catch (const CurrencyOverflow&) {
        return std::nullopt;
    }
}

QString toQtDateFormat(const QString& picture) {
    QString p = picture.toLower();
    QString out;
    for (int i = 0; i < p.size();) {
        const QChar c = p[i];
        int run = 1;
        while (i + run < p.size() && p[i + run] == c) ++run;
        if (c == QLatin1Char('d')) out += run >= 2 ? QStringLiteral("dd") : QStringLiteral("d");
        else if (c == QLatin1Char('m')) out += run >= 2 ? QStringLiteral("MM") : QStringLiteral("M");
        else if (c == QLatin1Char('y')) out += run >= 3 ? QStringLiteral("yyyy") : QStringLiteral("yy");
        else out += QString(run, c);
        i += run;
    }
    return out;
}

QString formatDate(const QDate& date, const QString& picture) {
    if (!date.isValid()) return QString();
    return date.toString(toQtDateFormat(picture));
}

QDate parseDate(const QString& text, const QString& picture) {
    QDate d = QDate::fromString(text.trimmed(), toQtDateFormat(picture));
    if (d.isValid() && picture.count(QLatin1Char('y')) < 3 && d.year() < 1950) d = d.addYears(100);
    return d;
}

double toDayCount(const QDateTime& dt) {
    static const QDate epoch(1899, 12, 30);
    const double days = static_cast<double>(epoch.daysTo(dt.date()));
    return days + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

QDateTime fromDayCount(double days) {
    static const QDate epoch(1899, 12, 30);
    const auto whole = static_cast<qint64>(std::floor(days));
    const double frac = days - static_cast<double>(whole);
    return QDateTime(epoch.addDays(whole), QTime::fromMSecsSinceStartOfDay(static_cast<int>(std::lround(frac * 86400000.0))));
}

}  // namespace qor
