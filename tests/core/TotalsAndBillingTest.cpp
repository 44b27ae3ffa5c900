/*
 * Checks the money rules behind order and invoice totals, boleto slip messages and contract
 * billing by feeding fixed inputs and comparing them with hand-worked results. M dereferences the
 * result of Money::parse, so every literal passed to it must parse, and the literals use a comma
 * as the decimal separator. U builds a QString from UTF-8 so accented expectations compare
 * correctly. Order totals keep four decimals, while invoice lines, discounts and withholdings
 * round to cents. ApplyOrderDiscounts and CalcularTotal are called repeatedly on the same struct,
 * so each step sees the values the previous one left.
 */
#include "core/ContractBilling.h"
#include "core/DocumentTotals.h"
#include "core/SlipMessages.h"

#include <gtest/gtest.h>

namespace {

Money M(const char* text) { return *Money::parse(QString::fromUtf8(text)); }
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Order lines keep four decimals; the last flag decides whether the price or only the product is
// rounded, and both routes give 20,001 for 10,00049 × 2.
TEST(OrderTotals, LineTotalsAndSums) {
    EXPECT_EQ(OrderLineTotal(2, 10.005, 10, false), M("18,009")); // t = 20,01
    EXPECT_EQ(OrderLineTotal(2, 10.00049, 0, true), M("20,001"));  // price first to 10,0005
    EXPECT_EQ(OrderLineTotal(2, 10.00049, 0, false), M("20,001"));  // 20,00098 at four decimals
    EXPECT_EQ(OrderLineTotal(3, 33.3333, 0, false), M("99,9999"));
    // SumLines adds exactly: 18,009 + 100 + 0,0001 keeps all four decimals.
    EXPECT_EQ(SumLines({M("18,009"), M("100"), M("0,0001")}), M("118,0091"));
}

// The DiscountField argument names the field just edited, which is the one the other is recomputed
// from; otherwise the stored discount value, not the percentage, drives the total.
TEST(OrderTotals, DiscountValueIsWhatCounts) {
    OrderTotals t;
    t.VL_SERVICOS = M("200");
    t.PR_SERVICOS_DESCONTO = 10;
    // ServicesPercent derives the value from the percentage: 10% of 200 is 20, so the total is
    // 180.
    ApplyOrderDiscounts(t, DiscountField::ServicesPercent);
    EXPECT_EQ(t.VL_SERVICOS_DESCONTO, M("20"));
    EXPECT_EQ(t.VL_TOTAL, M("180"));
    // A line of 100,00 more: the discount value stays 20,00.
    t.VL_SERVICOS = M("300");
    // None touches neither discount field, so the 20 stays and the total becomes 300 − 20.
    ApplyOrderDiscounts(t, DiscountField::None);
    EXPECT_EQ(t.VL_SERVICOS_DESCONTO, M("20"));
    EXPECT_EQ(t.VL_SERVICOS_TOTAL, M("280"));
    EXPECT_EQ(t.VL_TOTAL, M("280"));
    EXPECT_EQ(t.PR_SERVICOS_DESCONTO, 10);
    // Leaving the value recomputes the percentage against the sum.
    ApplyOrderDiscounts(t, DiscountField::ServicesValue);
    EXPECT_DOUBLE_EQ(t.PR_SERVICOS_DESCONTO, 6.6667);
    // Products add to the total; a value typed with a zero sum keeps the percentage.
    t.PR_PRODUTOS_DESCONTO = 5;
    t.VL_PRODUTOS_DESCONTO = M("7");
    // VL_PRODUTOS is zero, so no percentage can be derived and 5 stays; the products total is 0 −
    // 7, pulling the grand total from 280 to 273.
    ApplyOrderDiscounts(t, DiscountField::ProductsValue);
    EXPECT_EQ(t.PR_PRODUTOS_DESCONTO, 5);
    EXPECT_EQ(t.VL_PRODUTOS_TOTAL, M("-7"));
    EXPECT_EQ(t.VL_TOTAL, M("273"));
}

// Invoice lines take the percentage off quantity × price and round to cents: 2 × 150 = 300, less
// 10% is 270.
TEST(InvoiceTotals, LineRuleAndLabourSum) {
    const Money a = InvoiceLineTotal(2, 150, 10);
    const Money b = InvoiceLineTotal(1, 99.99, 0);
    EXPECT_EQ(a, M("270"));
    EXPECT_EQ(b, M("99,99"));
    EXPECT_EQ(a + b, M("369,99"));
    EXPECT_EQ(InvoiceLineTotal(3, 10.005, 0), M("30,02")); // 30,015 -> 30,02 by cent rounding
    EXPECT_EQ(InvoiceLineTotal(1, 10.01, 50), M("5,01"));  // 5,005 -> 5,01
}

// Starts an invoice with only the services sum set, so each case controls every other input.
InvoiceTotals invoice(const char* services) {
    InvoiceTotals n;
    n.VL_SERVICOS = M(services);
    return n;
}

// Each case withholds INSS at 11% on a base that is a share of the services less a deduction; in
// case two, 1000 × 50% = 500, less 100 is 400, and 11% of that is 44.
TEST(InvoiceTotals, Withholdings) {
    struct Case {
        const char* services;
        const char* discount;
        double base;
        const char* deduction;
        InssBase mode;
        const char* inss;
    } cases[] = {
        {"1000", "0", 100, "0", InssBase::TotalValue, "110"},
        {"1000", "0", 50, "100", InssBase::TotalValue, "44"},
        {"800", "0", 100, "0", InssBase::Labour, "88"},
        {"1000", "200", 100, "0", InssBase::Labour, "110"},     // gross labour, before discount
        {"1000", "200", 100, "0", InssBase::TotalValue, "88"},
        {"100", "0", 100, "500", InssBase::TotalValue, "0"},    // never negative
        {"123,45", "0", 100, "0", InssBase::TotalValue, "13,58"}, // 13,5795
    };
    for (const auto& c : cases) {
        InvoiceTotals n = invoice(c.services);
        n.VL_SERVICOS_DESCONTO = M(c.discount);
        n.TP_INSS_RETIDO = "S";
        n.PR_INSS = 11;
        n.PR_INSS_BASE = c.base;
        n.VL_INSS_DEDUCAO = M(c.deduction);
        // With a 200 discount, Labour still yields 110 from the gross 1000, while TotalValue taxes
        // 800 and yields 88.
        CalcularTotal(n, DiscountField::None, c.mode);
        EXPECT_EQ(n.VL_INSS, M(c.inss)) << c.services << " " << c.base << " " << c.deduction;
        // Only INSS is flagged here, so the net value is the total less INSS alone.
        EXPECT_EQ(n.VL_NOTA, n.VL_TOTAL - n.VL_INSS);
    }

    InvoiceTotals n = invoice("1000");
    n.PR_IRRF = 1.5;
    n.PR_ISS = 5;
    n.PR_FEDERAIS = 4.65;
    n.PR_INSS = 11;
    CalcularTotal(n, DiscountField::None, InssBase::TotalValue);
    EXPECT_EQ(n.VL_RETENCOES, Money()); // rates without "S" withhold nothing
    EXPECT_EQ(n.VL_NOTA, M("1000"));
    EXPECT_EQ(RetentionsText(n), "");
    EXPECT_EQ(RetentionsNetText(n), "");

    // Once flagged, each tax is withheld on the 1000: 15 + 50 + 46,5 = 111,5, leaving 888,5; INSS
    // stays unflagged and out.
    n.TP_IRRF_RETIDO = "S";
    n.TP_ISS_RETIDO = "S";
    n.TP_FEDERAIS_RETIDO = "S";
    n.TX_FEDERAIS_LEI = "10.833/03";
    CalcularTotal(n, DiscountField::None, InssBase::TotalValue);
    EXPECT_EQ(n.VL_IRRF, M("15"));
    EXPECT_EQ(n.VL_ISS, M("50"));
    EXPECT_EQ(n.VL_FEDERAIS, M("46,5"));
    EXPECT_EQ(n.VL_RETENCOES, M("111,5"));
    EXPECT_EQ(n.VL_NOTA, M("888,5"));
    // Each line ends with a carriage return, and the federal line is labelled with TX_FEDERAIS_LEI
    // rather than a tax name; the net text adds a blank line and the net value.
    const QString lines = U("RETENÇÕES:\rIRRF - 1,50% - R$ 15,00\rISS - 5,00% - R$ 50,00\r"
                            "LEI 10.833/03 - 4,65% - R$ 46,50\r");
    EXPECT_EQ(RetentionsText(n), lines);
    EXPECT_EQ(RetentionsNetText(n), lines + U("\rVALOR LÍQUIDO: 888,50"));
}

TEST(InvoiceTotals, DiscountsRoundToCents) {
    InvoiceTotals n = invoice("333,33");
    n.PR_SERVICOS_DESCONTO = 3.5; // 11,66655 -> 11,67
    n.VL_PRODUTOS = M("1000");
    n.VL_PRODUTOS_DESCONTO = M("25");
    CalcularTotal(n, DiscountField::ServicesPercent, InssBase::TotalValue);
    EXPECT_EQ(n.VL_SERVICOS_DESCONTO, M("11,67"));
    EXPECT_EQ(n.VL_SERVICOS_TOTAL, M("321,66"));
    // The services total of 321,66 plus products of 1000 − 25 = 975 gives 1296,66.
    EXPECT_EQ(n.VL_TOTAL, M("1296,66"));
    CalcularTotal(n, DiscountField::ProductsValue, InssBase::TotalValue);
    // A products value of 25 against 1000 gives 2,5%.
    EXPECT_DOUBLE_EQ(n.PR_PRODUTOS_DESCONTO, 2.5);
}

// As the March cases show, TD rows always apply, AN rows only in the birthday month, and two-digit
// codes only when they match the due month.
QList<SlipMessageRow> catalog() {
    return {{"A - SEMPRE", "TD"}, {"B - ANIVERSARIO", "AN"}, {"C - MARCO", "03"}, {"D - ABRIL", "04"}};
}

TEST(SlipMessages, CatalogLinesAndCharges) {
    const QDate due(2024, 3, 10);
    // Birthday month equals the due month; the March row applies, April's does not.
    EXPECT_EQ(BuildSlipMessages(catalog(), "0", due, QDate(1980, 3, 25), M("150"), 0, 0, 0, 0),
              "A - SEMPRE\rB - ANIVERSARIO\rC - MARCO\r");
    EXPECT_EQ(BuildSlipMessages(catalog(), "0", due, QDate(1980, 5, 25), M("150"), 0, 0, 0, 0),
              "A - SEMPRE\rC - MARCO\r");
    EXPECT_EQ(BuildSlipMessages(catalog(), "0", due, QDate(), M("150"), 0, 0, 0, 0),
              "A - SEMPRE\rC - MARCO\r");

    // The four numbers after the amount are percentages of 150: 1% per day is 1,50, a 2% fine is
    // 3,00 and 0,5% per day is 0,75; with "0", the 10% fixed discount writes no line.
    EXPECT_EQ(BuildSlipMessages({}, "0", due, QDate(), M("150"), 1, 2, 0.5, 10),
              U("APÓS VENCIMENTO COBRAR R$ 1,50 POR DIA DE ATRASO\r"
                "APOS VENCIMENTO COBRAR MULTA DE R$ 3,00\r"
                "CONCEDER DESCONTO DE R$ 0,75 POR DIA DE ANTECIPACAO\r"));
    // Both "1" and an empty mode write the fixed discount, 10% of 150, valid up to the due date.
    EXPECT_EQ(BuildSlipMessages({}, "1", due, QDate(), M("150"), 0, 0, 0, 10),
              U("ATÉ 10/03/2024 CONCEDER DESCONTO DE R$ 15,00\r"));
    EXPECT_EQ(BuildSlipMessages({}, "", due, QDate(), M("150"), 0, 0, 0, 10),
              U("ATÉ 10/03/2024 CONCEDER DESCONTO DE R$ 15,00\r"));
    // Mode "2" states the net payment instead, 1500 − 150, formatted with a thousands dot.
    EXPECT_EQ(BuildSlipMessages({}, "2", due, QDate(), M("1500"), 0, 0, 0, 10),
              U("PAGAMENTO ATÉ 10/03/2024 VALOR DE R$ 1.350,00\r"));
}

// Due dates keep the 31st where a month has one and fall to the last day elsewhere, so February
// gives 29 in 2024 and 28 in 2023.
TEST(ContractBilling, TwelveMonthsFromTheThirtyFirst) {
    ContractTerms c{"C-01", "Manutencao", 12, M("100"), QDate(2024, 1, 31)};
    auto list = ContractMonthlyInstalments(c, {});
    ASSERT_EQ(list.size(), 12);
    const int lastDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(list[i].DT_VENCIMENTO, QDate(2024, i + 1, lastDays[i]));
        EXPECT_EQ(list[i].DT_EMISSAO, list[i].DT_VENCIMENTO);
        EXPECT_EQ(list[i].NR_PARCELA, i + 1);
        EXPECT_EQ(list[i].NR_PARCELAS, 12);
        EXPECT_EQ(list[i].VL_DOCUMENTO, M("100"));
        EXPECT_EQ(list[i].CD_DEBITO, "C-01");
        // Empty slip terms leave the interest unset on each instalment.
        EXPECT_FALSE(list[i].charges.VL_BOLETO_JUROS.has_value());
    }
    EXPECT_EQ(list[1].TX_REFERENCIA, "02/2024");
    EXPECT_EQ(list[1].TX_DESCRICAO, "Manutencao 02/2024");
    c.DT_VENCIMENTO = QDate(2023, 1, 31);
    EXPECT_EQ(ContractMonthlyInstalments(c, {})[1].DT_VENCIMENTO, QDate(2023, 2, 28));
    c.NR_MESES = 0;
    // Zero months yields no instalments at all.
    EXPECT_TRUE(ContractMonthlyInstalments(c, {}).isEmpty());
}

TEST(ContractBilling, SlipCharges) {
    // From 100, the contract interest of 0,1 is a thirtieth of 3% and the fine of 2 is 2%; zero
    // discount rates leave those fields unset.
    auto contract = ContractSlipCharges(M("100"), {3, 2, 0, 0});
    EXPECT_EQ(contract.VL_BOLETO_JUROS, M("0,1"));
    EXPECT_EQ(contract.VL_BOLETO_MULTA, M("2"));
    EXPECT_FALSE(contract.VL_BOLETO_DESCONTO_DIA.has_value());
    EXPECT_FALSE(contract.VL_BOLETO_DESCONTO_FIXO.has_value());
    EXPECT_EQ(ContractSlipCharges(M("100"), {0, 0, 1.5, 5}).VL_BOLETO_DESCONTO_DIA, M("0,05"));
    // Invoice charges apply the rates directly at four decimals: 3% of 33,3333 is 0,999999,
    // expected as 1. A zero rate gives a zero amount rather than an unset one.
    auto inv = InvoiceSlipCharges(M("33,3333"), {3, 2, 0, 5});
    EXPECT_EQ(inv.VL_BOLETO_JUROS, M("1"));
    EXPECT_EQ(inv.VL_BOLETO_MULTA, M("0,6667"));
    EXPECT_EQ(inv.VL_BOLETO_DESCONTO_DIA, Money());
    EXPECT_EQ(inv.VL_BOLETO_DESCONTO_FIXO, M("1,6667"));
}

TEST(ContractBilling, BillingRunMonthAndDueDay) {
    // A MM/YYYY reference yields the first day of that month, a billing date on the first of the
    // next month and an uppercase month description.
    auto feb = BillingMonthOf("02/2024");
    ASSERT_TRUE(feb.has_value());
    EXPECT_EQ(feb->reference, QDate(2024, 2, 1));
    EXPECT_EQ(feb->billingDate, QDate(2024, 3, 1));
    EXPECT_EQ(feb->TX_DESCRICAO, U("SERVIÇOS FEVEREIRO/2024"));
    EXPECT_EQ(feb->TX_REFERENCIA, "02/2024");
    EXPECT_EQ(BillingDueDate(QDate(2023, 5, 31), feb->billingDate), QDate(2024, 3, 30));

    auto jan = BillingMonthOf("01/2024");
    EXPECT_EQ(BillingDueDate(QDate(2023, 1, 30), jan->billingDate), QDate(2024, 2, 28));
    auto dec = BillingMonthOf("12/2024");
    // December rolls the billing date into January of the following year.
    EXPECT_EQ(dec->billingDate, QDate(2025, 1, 1));
    EXPECT_EQ(dec->TX_DESCRICAO, U("SERVIÇOS DEZEMBRO/2024"));
    EXPECT_EQ(BillingMonthOf("03/2024")->TX_DESCRICAO, U("SERVIÇOS MARÇO/2024"));
    // The due day is taken from the first date and placed in the billing date's month: day 10
    // gives 10 January 2025.
    EXPECT_EQ(BillingDueDate(QDate(2023, 5, 10), dec->billingDate), QDate(2025, 1, 10));
    EXPECT_EQ(BillingMonthOf("3/2024")->reference, QDate(2024, 3, 1));
    // These are rejected: empty or blank parts, months outside 1 to 12, non-digits or signs, years
    // other than four digits or with a leading zero, and extra parts. A one-digit month such as
    // 3/2024 is accepted.
    for (const char* bad : {"", "  /    ", "00/2024", "13/2024", "ab/2024", "01/+024", "01/0024",
                            "+1/2024", "01/20245", "01/2024/1", "01/024"})
        EXPECT_FALSE(BillingMonthOf(bad).has_value()) << bad;
}

} // namespace
