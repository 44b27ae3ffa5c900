#pragma once
#include <QMetaType>
#include <QString>
#include <compare>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>

// An amount that does not fit Money's range (about ±922 trillion with four decimals). Every
// operation that could leave the range throws it instead of wrapping around: +, -, unary -, the
// products and quotients, roundedToCents(), fromCents() and fromDouble() (an infinite double
// too). Code that works on amounts a user typed catches it and shows a message; a division by
// zero is std::domain_error, a separate fault.
class MoneyOverflow : public std::overflow_error {
public:
    MoneyOverflow() : std::overflow_error("Money: amount out of range") {}
};

// Exact money with four decimals, held as a count of ten-thousandths. Every arithmetic step
// and every conversion from double rounds to the nearest 0.0001, halves to even, so stored
// amounts come out the same on every workstation. Doubles enter through their shortest
// decimal text (10.005 is taken as 10.005, not as 10.00499999...). A result outside the range
// throws MoneyOverflow (above); it never wraps around to another amount.
class Money {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Money() = default;
    // An integer amount of whole currency units (Money(5) is 5,00); every int fits.
    constexpr Money(int whole) : m_units(std::int64_t(whole) * Scale) {}
    // NaN throws std::domain_error; an infinite or too large value MoneyOverflow.
    static Money fromDouble(double value);
    static constexpr Money fromUnits(std::int64_t tenThousandths) {
        Money m;
        m.m_units = tenThousandths;
        return m;
    }
    static constexpr Money fromCents(std::int64_t cents) {
        std::int64_t units = 0;
        if (__builtin_mul_overflow(cents, std::int64_t(100), &units)) throw MoneyOverflow();
        return fromUnits(units);
    }

    constexpr std::int64_t units() const { return m_units; }
    double toDouble() const;
    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }
    Money abs() const { return m_units < 0 ? -*this : *this; }

    // To two decimals, halves to even.
    Money roundedToCents() const;

    // "1.234,56": "." for thousands, "," for decimals, a leading "-" when negative. The shown
    // digits are rounded halves away from zero, the way printed amounts are read.
    QString toString(int decimals = 2, bool groupThousands = true) const;
    // The one reading of a typed amount: "," separates the decimals (one to four of them) and
    // "." only groups the thousands, every group after the first exactly three digits and the
    // first one to three digits without a leading zero; a "-" may lead, spaces around are
    // ignored. "1.234,56", "1234,56", "1.234.567", "-12,5", ",5" are read; "1.23,4", "12.34",
    // "0.125", "1..234", "1,2,3", "12a", "+5" and "" are not. The whole part holds at most 14
    // digits. On refusal no value is returned and, when error is given, *error receives a
    // Portuguese sentence that can be shown to the user as it stands.
    static std::optional<Money> parse(const QString& text, QString* error = nullptr);

    Money operator-() const {
        if (m_units == Min) throw MoneyOverflow();
        return fromUnits(-m_units);
    }
    Money operator+(Money o) const {
        std::int64_t r = 0;
        if (__builtin_add_overflow(m_units, o.m_units, &r) || r == Min) throw MoneyOverflow();
        return fromUnits(r);
    }
    Money operator-(Money o) const {
        std::int64_t r = 0;
        if (__builtin_sub_overflow(m_units, o.m_units, &r) || r == Min) throw MoneyOverflow();
        return fromUnits(r);
    }
    Money operator*(Money o) const;
    Money operator*(double factor) const;
    Money operator*(int factor) const {
        std::int64_t r = 0;
        if (__builtin_mul_overflow(m_units, std::int64_t(factor), &r) || r == Min)
            throw MoneyOverflow();
        return fromUnits(r);
    }
    // Division by zero throws std::domain_error: callers check the divisor first.
    Money operator/(Money divisor) const;
    Money operator/(double divisor) const;
    Money operator/(int divisor) const;

    Money& operator+=(Money o) { return *this = *this + o; }
    Money& operator-=(Money o) { return *this = *this - o; }
    Money& operator*=(Money o) { return *this = *this * o; }
    Money& operator*=(double f) { return *this = *this * f; }
    Money& operator*=(int f) { return *this = *this * f; }
    Money& operator/=(Money o) { return *this = *this / o; }
    Money& operator/=(double d) { return *this = *this / d; }
    Money& operator/=(int d) { return *this = *this / d; }

    friend constexpr bool operator==(Money a, Money b) { return a.m_units == b.m_units; }
    friend constexpr auto operator<=>(Money a, Money b) { return a.m_units <=> b.m_units; }

private:
    // The lowest int64 is kept out of the range so that every amount can be negated.
    static constexpr std::int64_t Min = std::numeric_limits<std::int64_t>::min();
    std::int64_t m_units = 0;
};

inline Money operator*(double f, Money m) { return m * f; }
inline Money operator*(int f, Money m) { return m * f; }

Q_DECLARE_METATYPE(Money)
