/*
 * Checks the receivables rules. GenerateInstalments turns an InstalmentTerm, an amount, a base
 * date and a document code into dated receivables. The Clamp functions bound term fields. The
 * receivables namespace decides settlement, delay, charges and list amounts. TP_PRAZO selects the
 * term kind: "P" gives NR_PARCELAS instalments with day offsets, "F" gives one receivable on a
 * fixed day of the month, and any other kind gives nothing.
 */
#include "core/Instalments.h"
#include "core/ReceivableRules.h"

#include <gtest/gtest.h>

namespace {

Money M(const char* text) { return *Money::parse(QString::fromUtf8(text)); }

// Offsets fill NR_PRAZO from index 0. Slots not listed keep their default, which the instalment
// tests below show is treated as zero days.
InstalmentTerm instalments(int n, std::initializer_list<int> offsets) {
    InstalmentTerm t;
    t.TP_PRAZO = "P";
    t.NR_PARCELAS = n;
    int k = 0;
    for (int o : offsets)
        t.NR_PRAZO[k++] = o;
    return t;
}

InstalmentTerm fixedDay(int day) {
    InstalmentTerm t;
    t.TP_PRAZO = "F";
    t.NR_DIA = day;
    return t;
}

// Each due date is the base plus that instalment's offset in days: 10/01/2025 + 30 = 09/02, + 60 =
// 11/03 and + 90 = 10/04. Codes are the document code, a hyphen and a letter from A.
TEST(GenerateInstalments, ThreeInstalmentsAfterOffsets) {
    auto list = GenerateInstalments(instalments(3, {30, 60, 90}), M("300"), QDate(2025, 1, 10), "00042");
    ASSERT_EQ(list.size(), 3);
    const QDate dues[] = {QDate(2025, 2, 9), QDate(2025, 3, 11), QDate(2025, 4, 10)};
    const char* codes[] = {"00042-A", "00042-B", "00042-C"};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(list[k].NR_PARCELA, k + 1);
        EXPECT_EQ(list[k].NR_PARCELAS, 3);
        EXPECT_EQ(list[k].VL_DOCUMENTO, M("100"));
        EXPECT_EQ(list[k].DT_VENCIMENTO, dues[k]);
        EXPECT_EQ(list[k].CD_DEBITO, codes[k]);
    }
}

// Each instalment is the total divided by the count at four decimals, with no remainder spread. So
// 100 over three gives 33,3333 each, summing to 99,9999. Twelve instalments end at letter L. A
// zero count, a default count and an unknown kind all give an empty list.
TEST(GenerateInstalments, AmountsKeepFourDecimalsWithoutRemainder) {
    auto three = GenerateInstalments(instalments(3, {}), M("100"), QDate(2025, 1, 10), "7");
    ASSERT_EQ(three.size(), 3);
    for (const auto& i : three) {
        EXPECT_EQ(i.VL_DOCUMENTO, M("33,3333"));
        EXPECT_EQ(i.DT_VENCIMENTO, QDate(2025, 1, 10)); // empty offsets count as 0
    }
    auto twelve = GenerateInstalments(instalments(12, {}), M("1000"), QDate(2025, 1, 10), "X");
    ASSERT_EQ(twelve.size(), 12);
    EXPECT_EQ(twelve.last().CD_DEBITO, "X-L");
    EXPECT_EQ(twelve.last().VL_DOCUMENTO, M("83,3333"));
    EXPECT_TRUE(GenerateInstalments(instalments(0, {}), M("100"), QDate(2025, 1, 10), "7").isEmpty());
    InstalmentTerm empty;
    empty.TP_PRAZO = "P";
    EXPECT_TRUE(GenerateInstalments(empty, M("100"), QDate(2025, 1, 10), "7").isEmpty());
    InstalmentTerm other;
    other.TP_PRAZO = "X";
    EXPECT_TRUE(GenerateInstalments(other, M("100"), QDate(2025, 1, 10), "7").isEmpty());
}

// A fixed-day term gives one receivable without instalment numbers and with the plain document
// code. Its due date is day NR_DIA in the month of base + 31 days, cut to that month's last day.
// For example, 05/03/2025 + 31 = 05/04, and April has no 31st, so 30/04. Likewise 20/01 + 31 =
// 20/02 gives 05/02, which is earlier than base + 31.
TEST(GenerateInstalments, FixedDayInTheMonthOfBasePlus31) {
    struct Case {
        int day;
        QDate base;
        QDate due;
    } cases[] = {
        {5, QDate(2025, 1, 20), QDate(2025, 2, 5)},    // earlier than base + 31
        {10, QDate(2025, 1, 25), QDate(2025, 2, 10)},
        {10, QDate(2025, 4, 3), QDate(2025, 5, 10)},
        {31, QDate(2025, 3, 5), QDate(2025, 4, 30)},   // April has no 31st: its last day
        {30, QDate(2024, 1, 29), QDate(2024, 2, 29)},
        {31, QDate(2024, 12, 15), QDate(2025, 1, 31)},
    };
    for (const auto& c : cases) {
        auto list = GenerateInstalments(fixedDay(c.day), M("150,5"), c.base, "00009");
        ASSERT_EQ(list.size(), 1);
        EXPECT_EQ(list[0].DT_VENCIMENTO, c.due) << c.day << " " << c.base.toString().toStdString();
        EXPECT_EQ(list[0].VL_DOCUMENTO, M("150,5"));
        EXPECT_EQ(list[0].CD_DEBITO, "00009");
        EXPECT_FALSE(list[0].NR_PARCELA.has_value());
        EXPECT_FALSE(list[0].NR_PARCELAS.has_value());
    }
}

// The bounds asserted: count 0..12, first offset at least 0, fixed day 1..31.
TEST(InstalmentTermLimits, ClampedOnSave) {
    EXPECT_EQ(ClampInstalmentCount(15), 12);
    EXPECT_EQ(ClampInstalmentCount(-1), 0);
    EXPECT_EQ(ClampInstalmentCount(5), 5);
    EXPECT_EQ(ClampFirstOffset(-3), 0);
    EXPECT_EQ(ClampFixedDay(0), 1);
    EXPECT_EQ(ClampFixedDay(40), 31);
}

// Each call passes the current situation, a priority flag, the document value of 100, the received
// amount and the same three further amounts. Without priority 97,50 settles ("B") and 97,46 does
// not. With "S", 97,46 and 97,55 both settle while 97,44 does not, a five-cent window. "B" goes
// back to "A" when the amounts stop settling, and "C" is returned unchanged.
TEST(Settlement, ExactOrWithinFiveCentsForPriority) {
    using receivables::SettlementSituation;
    auto situation = [](const char* sit, const char* prio, const char* received) {
        return SettlementSituation(sit, prio, M("100"), M(received), M("5"), M("2"), M("0,5"));
    };
    EXPECT_EQ(situation("A", "", "97,50"), "B");
    EXPECT_EQ(situation("A", "", "97,46"), "A");
    EXPECT_EQ(situation("A", "S", "97,46"), "B");
    EXPECT_EQ(situation("A", "S", "97,55"), "B");
    EXPECT_EQ(situation("A", "S", "97,44"), "A");
    EXPECT_EQ(situation("B", "", "97,51"), "A"); // reopened when amounts no longer settle
    EXPECT_EQ(situation("C", "", "97,50"), "C");
    // Absent amounts count as zero, so all-empty settles, while a document of 10 with nothing
    // received stays open.
    EXPECT_EQ(SettlementSituation("A", "", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                  std::nullopt),
              "B"); // all empty counts as zero
    EXPECT_EQ(SettlementSituation("A", "", M("10"), std::nullopt, std::nullopt, std::nullopt, std::nullopt),
              "A");
}

// Arguments are due date, today, value, discount, daily interest in percent and fine. When the due
// date falls on a weekend, the days up to Monday are taken off the delay. Three days late on 100
// at 0,33 % gives 0,99 interest; the fine of 2 is added and the discount drops out, so 102,99 is
// due.
TEST(AmountsDueToday, WeekendGraceAndCharges) {
    using receivables::AmountsDueToday;
    // Due Saturday 2025-03-01, seen Monday: 2 - 2 = 0 days.
    auto sat = AmountsDueToday(QDate(2025, 3, 1), QDate(2025, 3, 3), M("100"), M("3"), 0.33, 2);
    EXPECT_EQ(sat.NR_DIAS_ATRASO, 0);
    EXPECT_EQ(sat.VL_JUROS_ATUAL, Money());
    EXPECT_EQ(sat.VL_MULTA_ATUAL, Money());
    EXPECT_EQ(sat.VL_DESCONTO_ATUAL, M("3"));
    EXPECT_EQ(sat.VL_DEVIDO, M("97"));
    // Due Sunday, seen Tuesday: 2 - 1 = 1 day.
    EXPECT_EQ(AmountsDueToday(QDate(2025, 3, 2), QDate(2025, 3, 4), M("100"), M("0"), 0.33, 2).NR_DIAS_ATRASO, 1);
    // Due Friday, seen Monday: 3 days.
    auto fri = AmountsDueToday(QDate(2025, 2, 28), QDate(2025, 3, 3), M("100"), M("3"), 0.33, 2);
    EXPECT_EQ(fri.NR_DIAS_ATRASO, 3);
    EXPECT_EQ(fri.VL_JUROS_ATUAL, M("0,99"));
    EXPECT_EQ(fri.VL_MULTA_ATUAL, M("2"));
    EXPECT_EQ(fri.VL_DESCONTO_ATUAL, Money());
    EXPECT_EQ(fri.VL_DEVIDO, M("102,99"));
    // Cent rounding of the interest: 1 day × 123,45 × 0,33 % = 0,407385 -> 0,41.
    EXPECT_EQ(AmountsDueToday(QDate(2025, 3, 3), QDate(2025, 3, 4), M("123,45"), M("0"), 0.33, 0).VL_JUROS_ATUAL,
              M("0,41"));
    // Not yet due.
    auto ahead = AmountsDueToday(QDate(2025, 3, 10), QDate(2025, 3, 3), M("100"), M("0"), 0.33, 2);
    // Not yet due: the delay is 0 and nothing is added to the 100.
    EXPECT_EQ(ahead.NR_DIAS_ATRASO, 0);
    EXPECT_EQ(ahead.VL_DEVIDO, M("100"));
}

// No weekend rule applies here: Saturday to Monday is 2 days. Interest and fine are zero unless
// given. With a rate of 0,5 % over 2 days on 100 the interest is 1, and the fine of 2 makes the
// total 103.
TEST(CustomerList, PlainDaysAndZeroRates) {
    using receivables::CustomerListAmountsToday;
    auto late = CustomerListAmountsToday(QDate(2025, 3, 1), QDate(2025, 3, 3), M("100"));
    EXPECT_EQ(late.NR_DIAS_ATRASO, 2); // no weekend rule here
    EXPECT_EQ(late.VL_CALCULO_DEBITO, M("100"));
    auto ahead = CustomerListAmountsToday(QDate(2025, 3, 10), QDate(2025, 3, 3), M("100"));
    EXPECT_EQ(ahead.NR_DIAS_ATRASO, 0);
    EXPECT_EQ(ahead.VL_CALCULO_DEBITO, M("100"));
    auto rated = CustomerListAmountsToday(QDate(2025, 3, 1), QDate(2025, 3, 3), M("100"), 0.5, 2);
    EXPECT_EQ(rated.VL_CALCULO_JUROS, M("1"));
    EXPECT_EQ(rated.VL_CALCULO_DEBITO, M("103"));
}

// ListTax of 150 is 3. AmountInWordsText wraps the words in parentheses, keeps the trailing space
// of the words, and for a negative amount adds " negativo" after it.
TEST(ReceivableList, TaxAndWords) {
    EXPECT_EQ(receivables::ListTax(M("150")), M("3"));
    EXPECT_EQ(receivables::AmountInWordsText(M("2")), "(dois reais )");
    EXPECT_EQ(receivables::AmountInWordsText(M("-2")), "(dois reais  negativo)");
}

} // namespace
