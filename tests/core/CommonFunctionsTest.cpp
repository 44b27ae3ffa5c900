/*
 * Unit tests for the common helpers: cent rounding, text padding and cleaning, month arithmetic,
 * hour text conversion and CPF/CNPJ validation. Tables of cases are looped over, and the input is
 * streamed on failure so a failing case names itself.
 */
#include "core/CommonFunctions.h"

#include <gtest/gtest.h>

using namespace common;

namespace {

// Parses comma-decimal text and dereferences the result unchecked, so every case string must
// parse.
Money M(const char* text) { return *Money::parse(QString::fromUtf8(text)); }

// Adds 0,005 and truncates toward zero. For example, -2,3451 becomes -2,3401 and then -2,34, while
// 0,0049 becomes 0,0099 and then 0.
TEST(RoundCents, TruncatesAfterAddingHalfACent) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"2,345", "2,35"},   {"-2,345", "-2,34"}, {"0,005", "0,01"}, {"0,0049", "0"},
                 {"2,3449", "2,34"},  {"-2,3451", "-2,34"}, {"-2,3551", "-2,35"},
                 {"0,99", "0,99"},    {"1234,5678", "1234,57"}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundCents(M(c.in)), M(c.out)) << c.in;
}

// PadLeft never shortens its input. ZeroPad keeps the rightmost digits when the input is too long,
// so "123456" at width 3 gives "456". RemoveAccents leaves Ñ, Å and ý as they are.
TEST(TextFunctions, PadAndClean) {
    EXPECT_EQ(PadLeft("  12 ", 5), "   12");
    EXPECT_EQ(PadLeft("123456", 3), "123456");
    EXPECT_EQ(ZeroPad("123", 5), "00123");
    EXPECT_EQ(ZeroPad("123456", 3), "456");
    EXPECT_EQ(ZeroPad("", 3), "000");
    EXPECT_EQ(OnlyDigits("01.234-567 x"), "01234567");
    EXPECT_EQ(ReplaceChar("1.234.567", '.', ','), "1,234,567");
    EXPECT_EQ(RemoveAccents(QString::fromUtf8("ÀÁÂÃÄ Ç ÈÉÊË ÌÍÎÏ ÒÓÔÕÖ ÙÚÛÜ àáâãä ç èéêë ìíîï òóôõö ùúûü")),
              "AAAAA C EEEE IIII OOOOO UUUU aaaaa c eeee iiii ooooo uuuu");
    EXPECT_EQ(RemoveAccents(QString::fromUtf8("São João Ñandú Å ý")), QString::fromUtf8("Sao Joao Ñandu Å ý"));
}

// Days past a month's end clamp to its last day. For example, 31 April 2023 gives 30 April, and 31
// January plus one month gives 28 February.
TEST(DateFunctions, MonthArithmetic) {
    EXPECT_EQ(FirstDayOfMonth(3, 2025), QDate(2025, 3, 1));
    EXPECT_EQ(LastDayOfMonth(2, 2024), QDate(2024, 2, 29));
    EXPECT_EQ(LastDayOfMonth(2, 2023), QDate(2023, 2, 28));
    EXPECT_EQ(LastDayOfMonth(12, 2023), QDate(2023, 12, 31));
    EXPECT_EQ(LastDayOfMonth(4, 2023), QDate(2023, 4, 30));
    EXPECT_EQ(MonthOfDate(QDate(2023, 7, 9)), 7);
    EXPECT_EQ(YearOfDate(QDate(2023, 7, 9)), 2023);
    EXPECT_EQ(SafeEncodeDate(2023, 4, 31), QDate(2023, 4, 30));
    EXPECT_EQ(SafeEncodeDate(2024, 2, 31), QDate(2024, 2, 29));
    EXPECT_EQ(NextMonthSameDay(QDate(2023, 1, 31)), QDate(2023, 2, 28));
    EXPECT_EQ(NextMonthSameDay(QDate(2023, 12, 15)), QDate(2024, 1, 15));
    EXPECT_EQ(PreviousMonthSameDay(QDate(2023, 3, 31)), QDate(2023, 2, 28));
    EXPECT_EQ(PreviousMonthSameDay(QDate(2023, 1, 15)), QDate(2022, 12, 15));
}

// Text without a colon or with non-digits yields 0. Output pads hours to three characters with a
// leading space, which hours of 100 or more fill.
TEST(TimeFunctions, MinutesAndTexts) {
    EXPECT_EQ(TimeToMinutes("1:30"), 90);
    EXPECT_EQ(TimeToMinutes(" 01:30"), 90);
    EXPECT_EQ(TimeToMinutes("100:05"), 6005);
    EXPECT_EQ(TimeToMinutes("130"), 0);
    EXPECT_EQ(TimeToMinutes("ab:cd"), 0);
    EXPECT_EQ(HourFractionToMinutes(0.5), 30);
    struct Case {
        int minutes;
        const char* text;
    } cases[] = {{90, " 01:30"}, {600, " 10:00"}, {6000, "100:00"}, {0, " 00:00"},
                 {59, " 00:59"}, {61, " 01:01"}, {1439, " 23:59"}, {6001, "100:01"}};
    for (const auto& c : cases)
        EXPECT_EQ(MinutesToTime(c.minutes), c.text) << c.minutes;
    // Every whole minute of a day survives the trip through the text.
    for (int n = 0; n < 24 * 60; ++n)
        ASSERT_EQ(TimeToMinutes(MinutesToTime(n)), n) << n;
}

// Accepts eleven bare digits or the exact ddd.ddd.ddd-dd layout; any other punctuation or length
// fails.
TEST(TaxpayerNumbers, Cpf) {
    EXPECT_TRUE(IsValidCPF("529.982.247-25"));
    EXPECT_TRUE(IsValidCPF("52998224725"));
    EXPECT_TRUE(IsValidCPF("00000000000")); // repeated digits pass the check digits
    EXPECT_TRUE(IsValidCPF("111.111.111-11"));
    EXPECT_FALSE(IsValidCPF("529.982.247-24"));
    EXPECT_FALSE(IsValidCPF("52998224715"));
    EXPECT_FALSE(IsValidCPF("529.982.24725")); // 13 characters
    EXPECT_FALSE(IsValidCPF("529-982.247-25"));
    EXPECT_FALSE(IsValidCPF("5299822472A"));
    EXPECT_FALSE(IsValidCPF(""));
}

// Letters may stand in the first twelve positions, in either case, but the two check digits must
// be digits.
TEST(TaxpayerNumbers, CnpjDigitsAndLetters) {
    EXPECT_TRUE(IsValidCNPJ("11.222.333/0001-81"));
    EXPECT_TRUE(IsValidCNPJ("11222333000181"));
    EXPECT_TRUE(IsValidCNPJ("00000000000000"));
    EXPECT_FALSE(IsValidCNPJ("11.222.333.0001-81")); // "." where "/" belongs
    EXPECT_FALSE(IsValidCNPJ("11222333000182"));
    EXPECT_FALSE(IsValidCNPJ("1122233300018"));
    // Alphanumeric CNPJ (federal revenue's published example) in every accepted form.
    EXPECT_TRUE(IsValidCNPJ("12ABC34501DE35"));
    EXPECT_TRUE(IsValidCNPJ("12.ABC.345/01DE-35"));
    EXPECT_TRUE(IsValidCNPJ("12.abc.345/01de-35"));
    EXPECT_FALSE(IsValidCNPJ("12ABC34501DE36"));
    EXPECT_FALSE(IsValidCNPJ("12ABC34501DF35"));
    EXPECT_FALSE(IsValidCNPJ("12ABC34501DE3A")); // check digits are digits
    EXPECT_FALSE(IsValidCNPJ("12ABC34501D#35"));
}

} // namespace
