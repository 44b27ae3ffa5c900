/*
 * Checks Money and the formats helpers. Money is a fixed-point amount kept as a signed 64-bit
 * count of units worth 0,0001 each, so "1.234,56" is 12345600 units. Money::parse is the one
 * reader of typed amounts and returns an empty optional plus a reason the user can read.
 * Arithmetic rounds each result to four decimals, halves to even, and throws MoneyOverflow instead
 * of wrapping. The TypedDates fixture fixes the program's Clock so that parseDate resolves
 * two-digit years against a known year, and clears it after each test.
 */
#include "core/Money.h"
#include "core/Clock.h"
#include "core/CommonFunctions.h"
#include "core/Formats.h"

#include <QVariant>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>

namespace {

// Dereferences the parse result without checking it, so it may only be given text that parse
// accepts.
Money M(const char* text) { return *Money::parse(QString::fromUtf8(text)); }

// Halves go to the even unit. 0.00015 is 1.5 units and becomes 2, 0.00025 is 2.5 units and also
// becomes 2, and 0.00005 is 0.5 and becomes 0. Anything below half a unit, like 1e-9, is 0.
TEST(Money, FromDoubleRoundsToFourDecimalsHalvesToEven) {
    struct Case {
        double in;
        std::int64_t units;
    } cases[] = {
        {10.005, 100050},  {0.00005, 0},      {0.00015, 2},       {0.00025, 2},
        {-0.00015, -2},    {33.33333, 333333}, {1234.56, 12345600}, {0.1, 1000},
        {2.675, 26750},    {-2.345, -23450},  {1e-9, 0},           {123456789.1234, 1234567891234},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Money::fromDouble(c.in).units(), c.units) << c.in;
}

// Each operator rounds its own result, so chains differ from exact arithmetic. 100 × 0,33 = 33,
// then × 3 = 99. 1,0001 × 0,5 = 0,50005, which is 5000.5 units and goes to the even 5000. Dividing
// by an int zero, a zero Money or 0.0 throws std::domain_error.
TEST(Money, ArithmeticRoundsEachStepHalvesToEven) {
    // 100 / 3 keeps four decimals and loses the remainder.
    EXPECT_EQ(Money(100) / 3, M("33,3333"));
    EXPECT_EQ(M("0,0001") / 2, Money());         // 0.00005 -> 0 (even)
    EXPECT_EQ(M("0,0003") / 2, M("0,0002"));     // 0.00015 -> 0.0002
    EXPECT_EQ(M("-0,0003") / 2, M("-0,0002"));
    EXPECT_EQ(M("10,005") * 2, M("20,01"));
    EXPECT_EQ(M("20,01") * 0.1, M("2,001"));
    EXPECT_EQ(M("1,0001") * M("0,5"), M("0,5")); // 0.50005 -> 0.5000
    EXPECT_EQ(M("1,0003") * M("0,5"), M("0,5002")); // 0.50015 -> 0.5002
    EXPECT_EQ(M("100") * 0.33 * 3, M("99"));
    EXPECT_EQ(M("20") / M("200"), M("0,1"));
    EXPECT_EQ(M("1") / M("3"), M("0,3333"));
    EXPECT_EQ(M("10") / 0.3, M("33,3333"));
    EXPECT_EQ(M("10") / 2.5, M("4"));
    EXPECT_EQ(M("1,5") + M("2,25") - M("0,75"), M("3"));
    EXPECT_THROW(Money(1) / 0, std::domain_error);
    EXPECT_THROW(Money(1) / Money(), std::domain_error);
    EXPECT_THROW(Money(1) / 0.0, std::domain_error);
}

TEST(Money, ComparesAndConverts) {
    EXPECT_LT(M("1,2345"), M("1,2346"));
    EXPECT_GT(Money(), M("-0,0001"));
    EXPECT_EQ(M("2,5"), Money::fromDouble(2.5));
    EXPECT_EQ(M("0,1").toDouble(), 0.1);
    EXPECT_EQ(M("-1234,5678").toDouble(), -1234.5678);
    EXPECT_EQ(M("-0,5").toDouble(), -0.5);
}

// All four decimals decide. 2,345 is an exact half and goes to the even cent 2,34, and 2,355 goes
// to 2,36. 2,3451 lies above the half and goes to 2,35. Negatives mirror this.
TEST(Money, RoundedToCentsHalvesToEven) {
    EXPECT_EQ(M("2,345").roundedToCents(), M("2,34"));
    EXPECT_EQ(M("2,355").roundedToCents(), M("2,36"));
    EXPECT_EQ(M("2,3451").roundedToCents(), M("2,35"));
    EXPECT_EQ(M("-2,345").roundedToCents(), M("-2,34"));
    EXPECT_EQ(M("-2,3451").roundedToCents(), M("-2,35"));
}

// toString rounds differently from roundedToCents: halves go away from zero (0,125 gives 0,13). A
// carry reaches the thousands (999,999 gives 1.000,00), and a result that rounds to zero loses its
// sign. The arguments set the number of decimals and switch the thousands dots off.
TEST(Money, FormatsBrazilianStyle) {
    EXPECT_EQ(M("1234,56").toString(), "1.234,56");
    EXPECT_EQ(M("1234567,8").toString(), "1.234.567,80");
    EXPECT_EQ(M("-1234,5").toString(), "-1.234,50");
    EXPECT_EQ(M("999,999").toString(), "1.000,00");
    EXPECT_EQ(M("0,125").toString(), "0,13"); // display rounds halves away from zero
    EXPECT_EQ(M("-0,001").toString(), "0,00");
    EXPECT_EQ(M("12,3456").toString(4), "12,3456");
    EXPECT_EQ(M("1234,5").toString(2, false), "1234,50");
    EXPECT_EQ(M("123").toString(0), "123");
}

// parse accepts an optional leading minus, an integer part that is either plain digits or dot
// groups of exactly three, and one comma with one to four decimals. Leading zeros are allowed only
// without dots. A dot not followed by a group of three is refused as a thousands error, so "12.34"
// and "0.125" are not read as 12,34 or 0,125.
TEST(Money, ReadsTypedAmountsByOneRule) {
    struct Accepted {
        const char* text;
        std::int64_t units;
    } accepted[] = {
        {"1.234,56", 12345600},
        {"1234,56", 12345600},
        {"1.234.567", 12345670000},
        {"-12,5", -125000},
        {" -1.234.567,8 ", -12345678000},
        {"0,0001", 1},
        {"1234", 12340000},
        {",5", 5000},
        {"0,5", 5000},
        {"00,50", 5000},
        {"123.456", 1234560000},
        {"-0", 0},
        {"99.999.999.999.999,9999", 999999999999999999},
        {"00000000000000012", 120000},
    };
    for (const auto& c : accepted) {
        // The error starts non-empty so that its text shows in the message if parse refuses an
        // accepted case.
        QString error = "untouched";
        const auto m = Money::parse(QString::fromUtf8(c.text), &error);
        ASSERT_TRUE(m.has_value()) << c.text << ": " << error.toStdString();
        EXPECT_EQ(m->units(), c.units) << c.text;
    }

    // Each refusal says why, in words a user reads; the fragment names the reason.
    struct Refused {
        const char* text;
        const char* reason;
    } refused[] = {
        {"", "Informe"},
        {"   ", "Informe"},
        {"-", "Informe"},
        {"1.23,4", "milhares"},
        {"12.34", "milhares"},
        {"0.125", "milhares"},
        {"1..234", "milhares"},
        {".123", "milhares"},
        {"1.", "milhares"},
        {"1234.567", "milhares"},
        {"01.234", "milhares"},
        {"1,2,3", "mais de uma vírgula"},
        {"1,", "Faltam os decimais"},
        {"1,23456", "quatro casas"},
        {"1,2.3", "Depois da vírgula"},
        {"12a", "algarismos"},
        {"+5", "algarismos"},
        {"- 5", "algarismos"},
        {"1 234", "algarismos"},
        {"R$ 5", "algarismos"},
        {"1e3", "algarismos"},
        {"--5", "algarismos"},
        {"100.000.000.000.000", "grande demais"},
        {"999999999999999", "grande demais"},
    };
    for (const auto& c : refused) {
        QString error;
        EXPECT_FALSE(Money::parse(QString::fromUtf8(c.text), &error).has_value()) << c.text;
        // Only a fragment of each message is checked, so the wording may change as long as the
        // named reason stays.
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason)))
            << c.text << ": " << error.toStdString();
    }
    // The amount helpers of the display formats read the same way.
    EXPECT_FALSE(formats::parseMoney("0.125").has_value());
    // The percent reader follows the same grouping rule before a trailing "%": "12.5%" is refused,
    // while "1.012,50 %" gives 1012.5.
    EXPECT_FALSE(formats::parsePercent("12.5%").has_value());
    EXPECT_EQ(formats::parsePercent("1.012,50 %"), 1012.5);
}

// max is the largest int64 unit count and min is its negation, so min is one above int64's minimum
// and negating that minimum is a separate overflow case. 1e15 would need 1e19 units, beyond
// int64's roughly 9,22e18, while 9e14 needs 9e18 and fits. NaN throws std::domain_error rather
// than MoneyOverflow. A failing += leaves its left side unchanged.
TEST(Money, LeavingTheRangeThrowsInsteadOfWrapping) {
    const Money max = Money::fromUnits(std::numeric_limits<std::int64_t>::max());
    const Money min = -max;
    const Money unit = Money::fromUnits(1);
    EXPECT_THROW(max + unit, MoneyOverflow);
    EXPECT_THROW(min - unit, MoneyOverflow);
    EXPECT_THROW(min + -unit, MoneyOverflow);
    EXPECT_THROW(-Money::fromUnits(std::numeric_limits<std::int64_t>::min()), MoneyOverflow);
    EXPECT_THROW(max * 2, MoneyOverflow);
    EXPECT_THROW(min * 2, MoneyOverflow);
    EXPECT_THROW(max * Money(2), MoneyOverflow);
    EXPECT_THROW(max * 1.5, MoneyOverflow);
    EXPECT_THROW(Money(1) * 1e30, MoneyOverflow);
    EXPECT_THROW(Money(1000000) * 1e12, MoneyOverflow);
    EXPECT_THROW(max / 0.5, MoneyOverflow);
    EXPECT_THROW(Money(1) / 1e-30, MoneyOverflow);
    EXPECT_THROW(max / Money::fromUnits(1), MoneyOverflow);
    EXPECT_THROW(Money::fromCents(std::numeric_limits<std::int64_t>::max() / 10), MoneyOverflow);
    EXPECT_THROW(Money::fromDouble(1e15), MoneyOverflow);
    EXPECT_THROW(Money::fromDouble(-1e300), MoneyOverflow);
    EXPECT_THROW(Money::fromDouble(std::numeric_limits<double>::infinity()), MoneyOverflow);
    EXPECT_THROW(Money::fromDouble(std::nan("")), std::domain_error);
    EXPECT_THROW(common::RoundCents(max), MoneyOverflow);
    Money sum = max;
    EXPECT_THROW(sum += unit, MoneyOverflow);
    EXPECT_EQ(sum, max); // left as it was
    // A 14-digit amount typed into a percentage box, applied to an amount: an error the
    // caller can catch as the standard overflow, not a wrong number.
    const Money typed = *Money::parse("99.999.999.999.999");
    EXPECT_THROW(typed * typed, std::overflow_error);
    EXPECT_THROW(typed * 100000, std::overflow_error);

    // Right at the edges nothing throws.
    EXPECT_EQ((max - unit) + unit, max);
    EXPECT_EQ(min.abs(), max);
    EXPECT_EQ(Money::fromDouble(900000000000000.0).units(), 9000000000000000000);
    EXPECT_EQ((Money(1) * 1e14).units(), 1000000000000000000);
    // roundedToCents works on multiples of 100 units, and the maximum ends in 807, which rounds
    // down to 800, so it stays in range.
    EXPECT_EQ(max.roundedToCents().units(), 9223372036854775800);
}

// fromValue and value<Money> only compile when Money is declared to Qt's meta-type system, and
// canConvert confirms the stored type is recognised.
TEST(Money, TravelsInAQVariant) {
    QVariant v = QVariant::fromValue(M("12,34"));
    ASSERT_TRUE(v.canConvert<Money>());
    EXPECT_EQ(v.value<Money>(), M("12,34"));
}

// formats::money prints 2.675 as 2,68 even though that double lies just below 2.675. currency puts
// the minus before "R$", number prints no thousands dots, and an invalid QDate prints as an empty
// string.
TEST(Formats, MoneyPercentAndDates) {
    EXPECT_EQ(formats::money(1234.5), "1.234,50");
    EXPECT_EQ(formats::money(2.675), "2,68");
    EXPECT_EQ(formats::currency(M("1,5")), "R$ 1,50");
    EXPECT_EQ(formats::currency(M("-1234,5")), "-R$ 1.234,50");
    EXPECT_EQ(formats::number(1234.5, 2), "1234,50");
    EXPECT_EQ(formats::percent(12.5), "12,50%");
    EXPECT_EQ(formats::percent(0.33, 4), "0,3300%");
    EXPECT_EQ(formats::date(QDate(2025, 2, 3)), "03/02/2025");
    EXPECT_EQ(formats::date(QDate()), "");
    EXPECT_EQ(formats::monthYear(QDate(2024, 2, 29)), "02/2024");
    EXPECT_EQ(formats::parsePercent("12,5%"), 12.5);
    EXPECT_FALSE(formats::parsePercent("abc").has_value());
}

// today() fixes Clock at 10:00 on the given day. TearDown sets an empty QDateTime so that no fixed
// date reaches later tests.
class TypedDates : public ::testing::Test {
protected:
    void TearDown() override { Clock::setFixed(QDateTime()); }
    static void today(int y, int m, int d) {
        Clock::setFixed(QDateTime(QDate(y, m, d), QTime(10, 0)));
    }
};

// With the year fixed at 2026, two-digit years fall between 50 years back and 49 ahead. Day and
// month take one or two plain digits. The year takes exactly two or four, with no sign, space or
// exponent. Impossible days such as 31/04 or 29/02/2025 are refused.
TEST_F(TypedDates, AcceptedAndRefused) {
    today(2026, 3, 15);
    struct Accepted {
        const char* text;
        QDate date;
    } accepted[] = {
        {"03/02/2025", QDate(2025, 2, 3)},
        {"3/2/2025", QDate(2025, 2, 3)},
        {" 29/02/2024 ", QDate(2024, 2, 29)},
        {"3/2/25", QDate(2025, 2, 3)},
        {"01/01/99", QDate(1999, 1, 1)},
        {"01/01/76", QDate(1976, 1, 1)}, // 50 years back is the earliest
        {"01/01/75", QDate(2075, 1, 1)}, // 49 years ahead is the latest
        {"31/12/00", QDate(2000, 12, 31)},
        {"15/08/26", QDate(2026, 8, 15)},
        {"01/01/1900", QDate(1900, 1, 1)},
        {"31/12/9999", QDate(9999, 12, 31)},
    };
    for (const auto& c : accepted)
        EXPECT_EQ(formats::parseDate(QString::fromLatin1(c.text)), c.date) << c.text;

    for (const char* bad : {"01/01/+024",  "01/01/0024",  "01/01/024",
                            "01/01/+24",   "01/01/-24",   "01/01/ 24",
                            "+1/01/2024",  "-1/01/2024",  "01/+1/2024",
                            "01/ 1/2024",  "001/01/2024", "01/001/2024",
                            "01/01/20245", "01/01/2",     "1/1",
                            "1/1/2024/1",  "//2024",      "31/04/2025",
                            "29/02/2025",  "00/01/2025",  "01/00/2025",
                            "01/13/2025",  "2025-02-03",  "a1/01/2024",
                            "01/01/1e3",   "01.01.2024",  ""})
        EXPECT_FALSE(formats::parseDate(QString::fromLatin1(bad)).has_value()) << bad;
}

// The year chosen is the one ending in yy inside [current − 50, current + 49]. For 2080, 30 gives
// 2030 (50 back) and 29 gives 2129 (49 ahead). Moving today to 2080 shows that parseDate takes the
// current year from Clock.
TEST_F(TypedDates, TwoDigitYearsFollowTheProgramsClock) {
    struct Case {
        int currentYear;
        int yy;
        int year;
    } cases[] = {
        {2026, 99, 1999}, {2026, 76, 1976}, {2026, 75, 2075}, {2026, 0, 2000},
        {2080, 30, 2030}, {2080, 29, 2129}, {2080, 99, 2099}, {1990, 40, 1940},
        {1990, 39, 2039}, {2000, 50, 1950}, {2000, 49, 2049},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formats::expandTwoDigitYear(c.yy, c.currentYear), c.year)
            << c.currentYear << " " << c.yy;
    today(2080, 6, 1);
    EXPECT_EQ(formats::parseDate("01/01/99"), QDate(2099, 1, 1));
    EXPECT_EQ(formats::parseDate("01/01/29"), QDate(2129, 1, 1));
}

} // namespace
