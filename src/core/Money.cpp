#include "core/Money.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace {

using i128 = __int128;

// num / den rounded to the nearest integer, halves to even.
i128 divRoundHalfEven(i128 num, i128 den) {
    if (den == 0)
        throw std::domain_error("Money: division by zero");
    if (den < 0) {
        num = -num;
        den = -den;
    }
    i128 q = num / den; // truncates toward zero
    i128 r = num % den; // same sign as num
    i128 twice = (r < 0 ? -r : r) * 2;
    if (twice > den || (twice == den && (q % 2) != 0))
        q += (num < 0 ? -1 : 1);
    return q;
}

// num / den rounded halves away from zero.
i128 divRoundHalfAway(i128 num, i128 den) {
    i128 q = num / den;
    i128 r = num % den;
    if ((r < 0 ? -r : r) * 2 >= den)
        q += (num < 0 ? -1 : 1);
    return q;
}

i128 pow10(int n) {
    i128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// A finite double as mantissa × 10^exponent, taken from its shortest round-trip text, so
// that a value typed as 10.005 is worked with as exactly 10.005.
struct Decimal {
    std::int64_t mantissa = 0;
    int exponent = 0;
};

Decimal toDecimal(double value) {
    if (std::isnan(value)) throw std::domain_error("Money: value is not a number");
    if (std::isinf(value)) throw MoneyOverflow();
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    // Form: [-]d[.ddd]e[+-]xx
    Decimal d;
    bool negative = false;
    int fractionDigits = 0;
    bool inFraction = false;
    const char* p = buf;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    for (; p < res.ptr && *p != 'e'; ++p) {
        if (*p == '.') {
            inFraction = true;
            continue;
        }
        d.mantissa = d.mantissa * 10 + (*p - '0');
        if (inFraction)
            ++fractionDigits;
    }
    int exp = 0;
    if (p < res.ptr && *p == 'e')
        std::from_chars(p[1] == '+' ? p + 2 : p + 1, res.ptr, exp);
    d.exponent = exp - fractionDigits;
    if (negative)
        d.mantissa = -d.mantissa;
    return d;
}

constexpr i128 MaxUnits = std::numeric_limits<std::int64_t>::max();

std::int64_t checked(i128 v) {
    if (v > MaxUnits || v < -MaxUnits) throw MoneyOverflow();
    return static_cast<std::int64_t>(v);
}

// units × (mantissa × 10^exponent), rounded to whole units halves to even.
std::int64_t scaleByDecimal(i128 units, Decimal d) {
    if (units == 0 || d.mantissa == 0)
        return 0;
    i128 product = units * d.mantissa; // |units| < 2^63, |mantissa| < 10^17: fits
    if (d.exponent >= 0) {
        // A non-zero product times 10^19 or more is beyond the range; below that, compare
        // before multiplying so the 128-bit product cannot wrap either.
        if (d.exponent > 18) throw MoneyOverflow();
        const i128 factor = pow10(d.exponent);
        if ((product < 0 ? -product : product) > MaxUnits / factor) throw MoneyOverflow();
        return checked(product * factor);
    }
    // The product is below 10^37, so a divisor beyond that rounds to zero.
    if (-d.exponent > 37)
        return 0;
    return checked(divRoundHalfEven(product, pow10(-d.exponent)));
}

} // namespace

Money Money::fromDouble(double value) {
    return fromUnits(scaleByDecimal(Scale, toDecimal(value)));
}

double Money::toDouble() const {
    // Through the decimal text, so 0,1 gives the double closest to 0.1.
    char buf[40];
    std::int64_t whole = m_units / Scale;
    std::int64_t frac = m_units % Scale;
    if (frac < 0)
        frac = -frac;
    int n = std::snprintf(buf, sizeof buf, "%s%lld.%04lld", (m_units < 0 && whole == 0) ? "-" : "",
                          static_cast<long long>(whole), static_cast<long long>(frac));
    double out = 0;
    std::from_chars(buf, buf + n, out);
    return out;
}

Money Money::roundedToCents() const {
    return fromUnits(checked(divRoundHalfEven(m_units, 100) * 100));
}

QString Money::toString(int decimals, bool groupThousands) const {
    if (decimals < 0)
        decimals = 0;
    if (decimals > 4)
        decimals = 4;
    i128 scaled = divRoundHalfAway(m_units, pow10(4 - decimals));
    bool negative = scaled < 0;
    if (negative)
        scaled = -scaled;
    i128 divisor = pow10(decimals);
    auto whole = static_cast<unsigned long long>(scaled / divisor);
    auto frac = static_cast<unsigned long long>(scaled % divisor);

    QString digits = QString::number(whole);
    if (groupThousands) {
        for (int i = int(digits.size()) - 3; i > 0; i -= 3)
            digits.insert(i, QLatin1Char('.'));
    }
    QString out = negative ? QStringLiteral("-") + digits : digits;
    if (decimals > 0)
        out += QLatin1Char(',') + QString::number(frac).rightJustified(decimals, QLatin1Char('0'));
    return out;
}

namespace {

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

std::optional<Money> refuse(QString* error, const char* why) {
    if (error) *error = QString::fromUtf8(why);
    return std::nullopt;
}

} // namespace

std::optional<Money> Money::parse(const QString& input, QString* error) {
    const QString text = input.trimmed();
    const QChar* p = text.constData();
    const QChar* const end = p + text.size();
    if (p == end) return refuse(error, "Informe um valor.");
    const bool negative = *p == QLatin1Char('-');
    if (negative) ++p;

    // The whole part: digits, with "." between groups of three when grouped.
    std::int64_t whole = 0;
    int wholeDigits = 0; // significant digits, leading zeros left out
    int groupLength = 0; // digits since the last "." (or the start)
    int digitsSeen = 0;
    bool grouped = false;
    bool leadingZero = false; // the first group starts with "0"
    for (; p != end && *p != QLatin1Char(','); ++p) {
        if (*p == QLatin1Char('.')) {
            // The first group has one to three digits and no leading zero ("0.125" is not
            // a thousand); every later group exactly three.
            if (grouped ? groupLength != 3 : (groupLength == 0 || groupLength > 3 || leadingZero))
                return refuse(error, "O ponto separa os milhares em grupos de três algarismos, "
                                     "como em 1.234.567,89; os decimais vêm depois da vírgula.");
            grouped = true;
            groupLength = 0;
            continue;
        }
        if (!isDigit(*p))
            return refuse(error, "O valor só pode ter algarismos, o ponto dos milhares e a "
                                 "vírgula dos decimais, como em 1.234,56.");
        if (digitsSeen == 0 && *p == QLatin1Char('0')) leadingZero = true;
        ++digitsSeen;
        ++groupLength;
        const int digit = p->unicode() - '0';
        if (wholeDigits > 0 || digit != 0) ++wholeDigits;
        whole = whole * 10 + digit;
        if (wholeDigits > 14)
            return refuse(error, "O valor é grande demais (no máximo 14 algarismos antes da "
                                 "vírgula).");
    }
    if (grouped && groupLength != 3)
        return refuse(error, "O ponto separa os milhares em grupos de três algarismos, "
                             "como em 1.234.567,89; os decimais vêm depois da vírgula.");

    // The decimals: one to four digits after the one comma.
    std::int64_t fraction = 0;
    int decimals = 0;
    if (p != end) { // at the comma
        ++p;
        if (p == end) return refuse(error, "Faltam os decimais depois da vírgula.");
        for (; p != end; ++p) {
            if (*p == QLatin1Char(','))
                return refuse(error, "O valor tem mais de uma vírgula; a vírgula separa só "
                                     "os decimais.");
            if (!isDigit(*p))
                return refuse(error, "Depois da vírgula vêm só os algarismos dos decimais.");
            if (++decimals > 4) return refuse(error, "O valor tem mais de quatro casas decimais.");
            fraction = fraction * 10 + (p->unicode() - '0');
        }
    } else if (digitsSeen == 0) {
        return refuse(error, "Informe um valor.");
    }
    for (int i = decimals; i < 4; ++i)
        fraction *= 10;

    const std::int64_t units = whole * Scale + fraction; // below 10^18: no overflow
    return fromUnits(negative ? -units : units);
}

Money Money::operator*(Money o) const {
    return fromUnits(checked(divRoundHalfEven(i128(m_units) * o.m_units, Scale)));
}

Money Money::operator*(double factor) const {
    return fromUnits(scaleByDecimal(m_units, toDecimal(factor)));
}

Money Money::operator/(Money divisor) const {
    return fromUnits(checked(divRoundHalfEven(i128(m_units) * Scale, divisor.m_units)));
}

Money Money::operator/(int divisor) const {
    return fromUnits(checked(divRoundHalfEven(m_units, divisor)));
}

Money Money::operator/(double divisor) const {
    Decimal d = toDecimal(divisor);
    if (d.mantissa == 0)
        throw std::domain_error("Money: division by zero");
    // units / (mantissa × 10^e) = units × 10^-e / mantissa
    if (d.exponent <= 0) {
        if (-d.exponent > 18) { // keeps units × 10^-e inside 128 bits
            const long double q = std::roundl(static_cast<long double>(m_units) / divisor);
            if (!(std::fabs(q) <= static_cast<long double>(MaxUnits))) throw MoneyOverflow();
            return fromUnits(static_cast<std::int64_t>(q));
        }
        return fromUnits(checked(divRoundHalfEven(i128(m_units) * pow10(-d.exponent), d.mantissa)));
    }
    if (d.exponent > 20) // the divisor exceeds twice any amount
        return Money();
    return fromUnits(checked(divRoundHalfEven(i128(m_units), i128(d.mantissa) * pow10(d.exponent))));
}
