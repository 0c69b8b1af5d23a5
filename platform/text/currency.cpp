/*
 * Parses, rounds, computes and formats amounts held as a 64-bit count of ten-thousandths. Text
 * comes in through parseText, which all the parse variants share, and goes out through toString.
 * Sums and integer products pass through checkedAdd and checkedMul, while products of two amounts
 * and quotients are worked out in 128 bits and checked before narrowing. A result out of range
 * throws CurrencyOverflow, whereas malformed text gives nullopt.
 */
#include "currency.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qor {
namespace {

// Indexed by 4 - decimals, it gives the raw step of a rounding: two decimals give 100, none give
// 10000.
constexpr std::int64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000};

// The builtin returns true when the exact sum does not fit, so a wrapped value is not returned.
std::int64_t checkedAdd(std::int64_t a, std::int64_t b) {
    std::int64_t r;
    if (__builtin_add_overflow(a, b, &r)) throw CurrencyOverflow("Dépassement de capacité d'un montant");
    return r;
}

std::int64_t checkedMul(std::int64_t a, std::int64_t b) {
    std::int64_t r;
    if (__builtin_mul_overflow(a, b, &r)) throw CurrencyOverflow("Dépassement de capacité d'un montant");
    return r;
}

// Rounds a count of 10^-4 units to a multiple of 10^(4-decimals), half away from zero.
std::int64_t roundTo(std::int64_t v, int decimals) {
    if (decimals >= 4) return v;
    if (decimals < 0) decimals = 0;
    // With 12350 (1.2350) at two decimals the step is 100, q is 123 and rem is 50; twice 50
    // reaches the step, so the result is 12400. The remainder has the sign of v, so -12350 takes
    // the other branch and gives -12400.
    const std::int64_t step = kPow10[4 - decimals];
    std::int64_t q = v / step;
    const std::int64_t rem = v % step;
    if (rem * 2 >= step) ++q;
    else if (rem * 2 <= -step) --q;
    // Rounding away from zero near the limits can leave the 64-bit range, hence the checked
    // product.
    return checkedMul(q, step);
}

}  // namespace

Currency Currency::fromUnits(std::int64_t units) { return Currency(checkedMul(units, kScale)); }

Currency Currency::fromDouble(double value) {
    const double scaled = std::round(value * kScale);
    // The bound lies just under the 64-bit maximum, so the cast below is defined. NaN and
    // infinities are stopped by the first test.
    if (!std::isfinite(scaled) || std::fabs(scaled) > 9.2e18)
        throw CurrencyOverflow("Dépassement de capacité d'un montant");
    return Currency(static_cast<std::int64_t>(scaled));
}

std::optional<Currency> Currency::parse(const char* s, std::size_t n) { return parseText(s, n, true); }

std::optional<Currency> Currency::parseDecimal(const char* s, std::size_t n) { return parseText(s, n, false); }

// Reads "-1,23456" as units 1 and frac 2345; the fifth decimal, 6, sets roundUp, giving 12346 and
// then -12346. Digits on one side of the separator are enough: ".5" is 5000 and "12," is 120000. A
// well-formed number that is too large throws instead of returning nullopt.
std::optional<Currency> Currency::parseText(const char* s, std::size_t n, bool exponent) {
    std::size_t i = 0;
    while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
    while (n > i && (s[n - 1] == ' ' || s[n - 1] == '\t')) --n;
    bool negative = false;
    if (i < n && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    std::int64_t units = 0;
    bool anyDigit = false;
    while (i < n && s[i] >= '0' && s[i] <= '9') {
        units = checkedAdd(checkedMul(units, 10), s[i] - '0');
        anyDigit = true;
        ++i;
    }
    std::int64_t frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    if (i < n && (s[i] == '.' || s[i] == ',')) {
        ++i;
        while (i < n && s[i] >= '0' && s[i] <= '9') {
            if (fracDigits < 4) {
                frac = frac * 10 + (s[i] - '0');
                ++fracDigits;
            } else if (fracDigits == 4) {
                // The fifth decimal alone decides the rounding; fracDigits then stays at 5, so
                // later ones are checked as digits and otherwise ignored.
                roundUp = s[i] >= '5';
                ++fracDigits;
            }
            anyDigit = true;
            ++i;
        }
    }
    // Exponent notation, as the server may print a DOUBLE column: digits on both sides of the "e"
    // and nothing after the exponent's digits.
    if (exponent && anyDigit && i < n && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < n && (s[j] == '-' || s[j] == '+')) ++j;
        const std::size_t firstExponentDigit = j;
        while (j < n && s[j] >= '0' && s[j] <= '9') ++j;
        // The exponent needs a digit and must end the text: "1e" and "1e5x" stop here.
        if (j == firstExponentDigit || j != n) return std::nullopt;
        // The text is read again from its start, sign included, so `negative` is not applied on
        // this path. The copy also gives strtod the terminating zero that s need not have.
        // "1.5e+3" gives 15000000 raw.
        std::string plain(s, n);
        std::replace(plain.begin(), plain.end(), ',', '.');
        return fromDouble(std::strtod(plain.c_str(), nullptr));
    }
    if (!anyDigit || i != n) return std::nullopt;
    // Brings shorter decimals to four places: "1.5" has frac 5, which becomes 5000.
    while (fracDigits < 4) {
        frac *= 10;
        ++fracDigits;
    }
    std::int64_t v = checkedAdd(checkedMul(units, kScale), frac + (roundUp ? 1 : 0));
    return Currency(negative ? -v : v);
}

std::optional<Currency> Currency::parse(const QString& text) {
    const QByteArray b = text.toLatin1();
    return parse(b.constData(), static_cast<std::size_t>(b.size()));
}

std::optional<Currency> Currency::parseDecimal(const QString& text) {
    const QByteArray b = text.toLatin1();
    return parseDecimal(b.constData(), static_cast<std::size_t>(b.size()));
}

QString Currency::toString(int decimals) const {
    if (decimals < 0) decimals = 0;
    if (decimals > 4) decimals = 4;
    // Rounded first, so the sign is that of the printed value: -0.0004 at two decimals gives
    // "0.00", without a minus.
    const std::int64_t v = roundTo(value_, decimals);
    const bool negative = v < 0;
    // Work on the unsigned magnitude so that the minimum value formats too.
    const std::uint64_t mag = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    const std::uint64_t units = mag / kScale;
    std::uint64_t frac = mag % kScale;
    QString out = negative ? QStringLiteral("-") : QString();
    out += QString::number(units);
    if (decimals > 0) {
        frac /= static_cast<std::uint64_t>(kPow10[4 - decimals]);
        out += QLatin1Char('.');
        // Padded on the left, or 0.05 would lose its zero: raw 500 at two decimals leaves frac 5,
        // written "05".
        out += QString::number(frac).rightJustified(decimals, QLatin1Char('0'));
    }
    return out;
}

std::string Currency::toSqlText() const { return toString(4).toStdString(); }

Currency Currency::rounded(int decimals) const { return Currency(roundTo(value_, decimals)); }

Currency Currency::truncated(int decimals) const {
    if (decimals >= 4) return *this;
    if (decimals < 0) decimals = 0;
    const std::int64_t step = kPow10[4 - decimals];
    // Integer division drops the remainder toward zero for both signs: -12399 at two decimals
    // gives -12300.
    return Currency(value_ / step * step);
}

Currency Currency::operator-() const {
    // The minimum has no positive counterpart in 64 bits.
    if (value_ == std::numeric_limits<std::int64_t>::min())
        throw CurrencyOverflow("Dépassement de capacité d'un montant");
    return Currency(-value_);
}

Currency& Currency::operator+=(Currency other) {
    // checkedAdd throws before the assignment, so a failed addition leaves the amount as it was.
    value_ = checkedAdd(value_, other.value_);
    return *this;
}

Currency& Currency::operator-=(Currency other) { return *this += -other; }

Currency operator*(Currency a, std::int64_t factor) { return Currency(checkedMul(a.value_, factor)); }

Currency Currency::multipliedBy(Currency factor) const {
    __extension__ using Wide = __int128;
    // Both operands carry the scale, so the product carries it twice and one division by kScale
    // takes it out: 10.00 by 1.196 is 100000 * 11960 / 10000 = 119600, or 11.96.
    const Wide p = static_cast<Wide>(value_) * factor.value_;
    Wide q = p / kScale;
    const Wide rem = p % kScale;
    if (rem * 2 >= kScale) ++q;
    else if (rem * 2 <= -kScale) --q;
    if (q > std::numeric_limits<std::int64_t>::max() || q < std::numeric_limits<std::int64_t>::min())
        throw CurrencyOverflow("Dépassement de capacité d'un montant");
    return Currency(static_cast<std::int64_t>(q));
}

Currency Currency::dividedBy(std::int64_t divisor) const {
    if (divisor == 0) throw std::domain_error("Division par zéro");
    // In 128 bits: the minimum by -1 and twice a large remainder do not overflow there.
    __extension__ using Wide = __int128;
    const Wide v = value_, d = divisor;
    Wide q = v / d;
    const Wide rem = v % d;
    const Wide absRem2 = (rem < 0 ? -rem : rem) * 2;
    const Wide absDiv = d < 0 ? -d : d;
    // The direction comes from the signs of rem and d, because q may be 0 and have none: raw -1 by
    // 2 gives q 0 and rem -1, and becomes -1. Raw 20000 by 3 gives 6666 with remainder 2; twice 2
    // reaches 3, so the result is 6667.
    if (rem != 0 && absRem2 >= absDiv) q += ((rem < 0) == (d < 0)) ? 1 : -1;
    if (q > std::numeric_limits<std::int64_t>::max() || q < std::numeric_limits<std::int64_t>::min())
        throw CurrencyOverflow("Dépassement de capacité d'un montant");
    return Currency(static_cast<std::int64_t>(q));
}

}  // namespace qor
