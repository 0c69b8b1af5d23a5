#pragma once
// Exact money: a 64-bit count of ten-thousandths, the precision every amount of the suite carries.
#include <QString>
#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace qor {

class CurrencyOverflow : public std::overflow_error {
public:
    using std::overflow_error::overflow_error;
};

class Currency {
public:
    static constexpr std::int64_t kScale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(std::int64_t tenThousandths) { return Currency(tenThousandths); }
    static Currency fromUnits(std::int64_t units);
    // Nearest ten-thousandth, half away from zero. Only for values that really are floating (rates).
    static Currency fromDouble(double value);
    // Exact parse of a decimal text: optional sign, digits, optional "." or "," and decimals.
    // Decimals beyond the fourth are rounded half away from zero. Empty or malformed: nullopt.
    // The whole text must be the number (blanks around it aside). A server prints large or tiny
    // DOUBLE values with an exponent ("1.5e+20"): that form is read too, when it has digits before
    // the "e" and after it; "e", "-e" or "1e5x" are not numbers.
    static std::optional<Currency> parse(const QString& text);
    static std::optional<Currency> parse(const char* text, std::size_t length);
    // The same without the exponent form: what a person types or pastes ("1e5" is not a number).
    static std::optional<Currency> parseDecimal(const QString& text);
    static std::optional<Currency> parseDecimal(const char* text, std::size_t length);

    constexpr std::int64_t raw() const { return value_; }
    double toDouble() const { return static_cast<double>(value_) / kScale; }
    // Plain decimal text with exactly `decimals` digits (0..4) after ".", rounded half away from zero.
    QString toString(int decimals = 4) const;
    // The same, with "." as decimal point, suitable for a DECIMAL parameter.
    std::string toSqlText() const;

    // Rounded to `decimals` (0..4) decimals, half away from zero.
    Currency rounded(int decimals) const;
    // Cut toward zero at `decimals` decimals.
    Currency truncated(int decimals) const;

    Currency operator-() const;
    Currency& operator+=(Currency other);
    Currency& operator-=(Currency other);
    friend Currency operator+(Currency a, Currency b) { return a += b; }
    friend Currency operator-(Currency a, Currency b) { return a -= b; }
    friend Currency operator*(Currency a, std::int64_t factor);
    // Product with a decimal factor given as a Currency (e.g. a rate), rounded to ten-thousandths.
    Currency multipliedBy(Currency factor) const;
    // Quotient by an integer, rounded half away from zero. Never traps: a zero divisor raises
    // std::domain_error ("Division par zéro"), a quotient out of range (the minimum by -1)
    // raises CurrencyOverflow.
    Currency dividedBy(std::int64_t divisor) const;

    constexpr auto operator<=>(const Currency&) const = default;
    constexpr bool isZero() const { return value_ == 0; }
    Currency abs() const { return value_ < 0 ? -*this : *this; }

private:
    static std::optional<Currency> parseText(const char* text, std::size_t length, bool exponent);
    constexpr explicit Currency(std::int64_t v) : value_(v) {}
    std::int64_t value_ = 0;
};

}  // namespace qor
