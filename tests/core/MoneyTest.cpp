#include "core/Formats.h"
#include "core/Money.h"

#include <QVariant>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

Money M(const char* text) { return *Money::parse(QString::fromUtf8(text)); }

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

TEST(Money, RoundedToCentsHalvesToEven) {
    EXPECT_EQ(M("2,345").roundedToCents(), M("2,34"));
    EXPECT_EQ(M("2,355").roundedToCents(), M("2,36"));
    EXPECT_EQ(M("2,3451").roundedToCents(), M("2,35"));
    EXPECT_EQ(M("-2,345").roundedToCents(), M("-2,34"));
    EXPECT_EQ(M("-2,3451").roundedToCents(), M("-2,35"));
}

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

TEST(Money, ParsesBrazilianText) {
    EXPECT_EQ(Money::parse("1.234,56"), Money::fromCents(123456));
    EXPECT_EQ(Money::parse(" -1.234.567,8 "), Money::fromCents(-123456780));
    EXPECT_EQ(Money::parse("0,0001"), Money::fromUnits(1));
    EXPECT_EQ(Money::parse("1234"), Money(1234));
    EXPECT_EQ(Money::parse(",5"), Money::fromCents(50));
    for (const char* bad : {"", "-", "1,", "1.23,00", "12.3456,00", "1,23456", "1a", "1,2,3", ".123"})
        EXPECT_FALSE(Money::parse(QString::fromLatin1(bad)).has_value()) << bad;
}

TEST(Money, TravelsInAQVariant) {
    QVariant v = QVariant::fromValue(M("12,34"));
    ASSERT_TRUE(v.canConvert<Money>());
    EXPECT_EQ(v.value<Money>(), M("12,34"));
}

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
    EXPECT_EQ(formats::parseDate("03/02/2025"), QDate(2025, 2, 3));
    EXPECT_EQ(formats::parseDate("3/2/25"), QDate(2025, 2, 3));
    EXPECT_FALSE(formats::parseDate("31/04/2025").has_value());
    EXPECT_FALSE(formats::parseDate("2025-02-03").has_value());
    EXPECT_EQ(formats::parsePercent("12,5%"), 12.5);
    EXPECT_FALSE(formats::parsePercent("abc").has_value());
}

} // namespace
