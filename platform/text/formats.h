#pragma once
// Number and date formats of the suite: decimal separator ".", thousands grouped with the
// regional separator, date formats written the way CONSTANTES.FORMAT_DATE stores them ("dd/mm/yyyy").
#include <QDate>
#include <QDateTime>
#include <QString>

#include "currency.h"

namespace qor {

struct NumberFormat {
    QChar decimalSeparator = QLatin1Char('.');
    QChar thousandsSeparator = QChar(0x202F);  // narrow no-break space, the French regional grouping
};

// The program-wide number format (set once at start-up from the regional settings).
NumberFormat& programNumberFormat();

// Formats with a picture of the kind the suite uses: "0", "0.00", "0,.00", "#,##0.00", "0.####".
// "," anywhere before the decimal point asks for thousands grouping; "0" after it is a required digit,
// "#" an optional one. Rounded half away from zero.
QString formatMask(Currency amount, const QString& mask, const NumberFormat& fmt = programNumberFormat());
// Amount with `decimals` decimals and thousands grouped.
QString formatAmount(Currency amount, int decimals, const NumberFormat& fmt = programNumberFormat());

// Reads a typed or pasted number. The whole text must be one: an optional sign, digits, one decimal
// mark ("." or ","; when both appear the last one is the mark and the other groups thousands, in
// groups of three), blanks and the regional thousands separator anywhere. No exponent: "1e5", "e" or
// "1e5x" are not numbers. Not a number (or beyond an amount's range): nullopt.
std::optional<Currency> readNumber(const QString& text, const NumberFormat& fmt = programNumberFormat());

// Date format pictures in the Delphi style ("dd/mm/yyyy", "d/m/yy", "yyyy-mm-dd") <-> Qt's.
QString toQtDateFormat(const QString& picture);
QString formatDate(const QDate& date, const QString& picture);
// Reads a date written with `picture`; a two-digit year is 1950..2049. Not a date: an invalid QDate.
QDate parseDate(const QString& text, const QString& picture);
// Day count of the office-suite epoch (30 December 1899), as dBase and spreadsheet files carry it.
double toDayCount(const QDateTime& dt);
// To the nearest millisecond; a count outside years 1..9999 (or not finite) gives an invalid QDateTime.
QDateTime fromDayCount(double days);

}  // namespace qor
