#pragma once
#include <QMetaType>
#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

// Exact money with four decimals, held as a count of ten-thousandths. Every arithmetic step
// and every conversion from double rounds to the nearest 0.0001, halves to even, so stored
// amounts come out the same on every workstation. Doubles enter through their shortest
// decimal text (10.005 is taken as 10.005, not as 10.00499999...).
class Money {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Money() = default;
    // An integer amount of whole currency units (Money(5) is 5,00).
    constexpr Money(int whole) : m_units(std::int64_t(whole) * Scale) {}
    static Money fromDouble(double value);
    static constexpr Money fromUnits(std::int64_t tenThousandths) {
        Money m;
        m.m_units = tenThousandths;
        return m;
    }
    static constexpr Money fromCents(std::int64_t cents) { return fromUnits(cents * 100); }

    constexpr std::int64_t units() const { return m_units; }
    double toDouble() const;
    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }
    Money abs() const { return fromUnits(m_units < 0 ? -m_units : m_units); }

    // To two decimals, halves to even.
    Money roundedToCents() const;

    // "1.234,56": "." for thousands, "," for decimals, a leading "-" when negative. The shown
    // digits are rounded halves away from zero, the way printed amounts are read.
    QString toString(int decimals = 2, bool groupThousands = true) const;
    // Reads "1.234,56", "1234,56", "-12", " 0,5 "; up to four decimals; thousands groups must
    // be whole. Anything else gives no value.
    static std::optional<Money> parse(const QString& text);

    Money operator-() const { return fromUnits(-m_units); }
    Money operator+(Money o) const { return fromUnits(m_units + o.m_units); }
    Money operator-(Money o) const { return fromUnits(m_units - o.m_units); }
    Money operator*(Money o) const;
    Money operator*(double factor) const;
    Money operator*(int factor) const { return fromUnits(m_units * factor); }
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
    std::int64_t m_units = 0;
};

inline Money operator*(double f, Money m) { return m * f; }
inline Money operator*(int f, Money m) { return m * f; }

Q_DECLARE_METATYPE(Money)
