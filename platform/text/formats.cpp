#include "formats.h"

#include <QStringList>
#include <cmath>

#include "french_locale.h"

namespace qor {

QLocale frenchLocale() { return QLocale(QLocale::French, QLocale::France); }

NumberFormat frenchNumberFormat() {
    NumberFormat fmt;
    const QString group = frenchLocale().groupSeparator();
    if (group.size() == 1 && group.at(0) != fmt.decimalSeparator) fmt.thousandsSeparator = group.at(0);
    return fmt;
}

NumberFormat& programNumberFormat() {
    static NumberFormat fmt = frenchNumberFormat();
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

namespace {

bool isBlank(QChar c) {
    return c.isSpace() || c == QChar(0x00A0) || c == QChar(0x202F) || c == QChar(0x2009);
}

bool isMark(QChar c) { return c == QLatin1Char('.') || c == QLatin1Char(','); }

// Digits grouped by `sep`: one to three digits, then groups of exactly three.
bool wellGrouped(const QString& digits, QChar sep) {
    const QStringList groups = digits.split(sep);
    if (groups.size() < 2) return true;
    if (groups.first().isEmpty() || groups.first().size() > 3) return false;
    for (qsizetype i = 1; i < groups.size(); ++i)
        if (groups[i].size() != 3) return false;
    return true;
}

}  // namespace

std::optional<Currency> readNumber(const QString& text, const NumberFormat& fmt) {
    // Blanks, and the regional thousands separator when it is neither "." nor ",", only group digits.
    const bool regionalGroupIsMark = isMark(fmt.thousandsSeparator) && fmt.thousandsSeparator != fmt.decimalSeparator;
    QString t;
    t.reserve(text.size());
    for (QChar c : text) {
        if (isBlank(c)) continue;
        if (!regionalGroupIsMark && c == fmt.thousandsSeparator && c != fmt.decimalSeparator) continue;
        t += c;
    }
    QString sign;
    if (!t.isEmpty() && (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+'))) {
        sign = t.left(1);
        t.remove(0, 1);
    }
    // What is left holds digits and marks only: no second sign, no exponent, no letter.
    for (QChar c : t)
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && !isMark(c)) return std::nullopt;
    const int dots = static_cast<int>(t.count(QLatin1Char('.')));
    const int commas = static_cast<int>(t.count(QLatin1Char(',')));
    // The decimal mark: when both "." and "," appear, the last one (it must then be alone of its kind and
    // the other kind groups thousands before it). One kind alone: a single one is the decimal mark unless it
    // is the regional thousands separator; repeated, it groups thousands.
    QChar mark, group;
    if (dots > 0 && commas > 0) {
        mark = t.lastIndexOf(QLatin1Char('.')) > t.lastIndexOf(QLatin1Char(',')) ? QLatin1Char('.') : QLatin1Char(',');
        group = mark == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
        if (t.count(mark) != 1) return std::nullopt;
    } else if (dots + commas > 0) {
        const QChar only = dots > 0 ? QLatin1Char('.') : QLatin1Char(',');
        if (dots + commas > 1 || (regionalGroupIsMark && only == fmt.thousandsSeparator)) group = only;
        else mark = only;
    }
    const qsizetype at = mark.isNull() ? -1 : t.indexOf(mark);
    const QString units = at < 0 ? t : t.left(at);
    const QString decimals = at < 0 ? QString() : t.mid(at + 1);
    if (!group.isNull() && (decimals.contains(group) || !wellGrouped(units, group))) return std::nullopt;
    QString plain = sign + units;
    if (!group.isNull()) plain.remove(group);
    if (at >= 0) plain += QLatin1Char('.') + decimals;
    try {
        return Currency::parseDecimal(plain);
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
    return frenchLocale().toString(date, toQtDateFormat(picture));
}

namespace {

// Reads exactly `width` digits, or one or two when `width` is 0.
bool readDigits(const QString& text, qsizetype& pos, int width, int& value) {
    const int most = width > 0 ? width : 2;
    int count = 0;
    value = 0;
    while (count < most && pos < text.size() && text[pos] >= QLatin1Char('0') && text[pos] <= QLatin1Char('9')) {
        value = value * 10 + (text[pos].unicode() - u'0');
        ++pos;
        ++count;
    }
    return width > 0 ? count == width : count > 0;
}

}  // namespace

QDate parseDate(const QString& text, const QString& picture) {
    // Read field by field so that a two-digit year takes its century before the date is checked:
    // "29/02/00" is the 29 February 2000, which exists, where 1900's does not.
    const QString t = text.trimmed();
    const QString p = toQtDateFormat(picture);
    int day = -1, month = -1, year = -1;
    qsizetype pos = 0;
    for (qsizetype i = 0; i < p.size();) {
        const QChar c = p[i];
        qsizetype run = 1;
        while (i + run < p.size() && p[i + run] == c) ++run;
        bool ok = true;
        if (c == QLatin1Char('d')) {
            ok = readDigits(t, pos, run >= 2 ? 2 : 0, day);
        } else if (c == QLatin1Char('M')) {
            ok = readDigits(t, pos, run >= 2 ? 2 : 0, month);
        } else if (c == QLatin1Char('y')) {
            ok = readDigits(t, pos, run >= 4 ? 4 : 2, year);
            // Two-digit years: 50 to 99 are 1950 to 1999, 00 to 49 are 2000 to 2049.
            if (ok && run < 4) year += year < 50 ? 2000 : 1900;
        } else {
            for (qsizetype k = 0; k < run && ok; ++k, ++pos) ok = pos < t.size() && t[pos] == c;
        }
        if (!ok) return QDate();
        i += run;
    }
    if (pos != t.size() || day < 0 || month < 0 || year < 0) return QDate();
    return QDate(year, month, day);
}

double toDayCount(const QDateTime& dt) {
    static const QDate epoch(1899, 12, 30);
    const double days = static_cast<double>(epoch.daysTo(dt.date()));
    return days + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

QDateTime fromDayCount(double days) {
    static const QDate epoch(1899, 12, 30);
    // From 1 January 0001 to 31 December 9999, as the files that carry day counts allow.
    if (!std::isfinite(days) || days < -693594.0 || days >= 2958466.0) return QDateTime();
    auto whole = static_cast<qint64>(std::floor(days));
    auto msecs = std::llround((days - static_cast<double>(whole)) * 86400000.0);
    // A time that rounds up to midnight is the start of the next day.
    if (msecs >= 86400000) {
        ++whole;
        msecs -= 86400000;
    }
    return QDateTime(epoch.addDays(whole), QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs)));
}

}  // namespace qor
