/*
 * Computes the rates charged on slips, the monthly instalments of a contract, and the month and
 * due dates of a billing run. Instalments take their charges from ContractSlipCharges, while the
 * billing-run functions stand apart from them.
 */
#include "core/ContractBilling.h"

#include "core/CommonFunctions.h"
#include "core/Formats.h"

namespace {
std::optional<Money> charge(Money value, double rate, int spreadDays, bool onlyPositive) {
    // The negated test also drops a NaN rate; with onlyPositive false a zero rate gives a zero
    // charge.
    if (onlyPositive && !(rate > 0))
        return std::nullopt;
    // Example: 300 at 2 % is 6, and with spreadDays 30 it becomes 0,20 per day.
    Money v = value * rate / 100;
    if (spreadDays > 1)
        v = v / spreadDays;
    return v;
}
} // namespace

SlipCharges ContractSlipCharges(Money value, const SlipChargeRates& r) {
    return {charge(value, r.PR_JUROS, 30, true), charge(value, r.PR_MULTA, 1, true),
            charge(value, r.PR_DESCONTO_DIA, 30, true), charge(value, r.PR_DESCONTO_FIXO, 1, true)};
}

SlipCharges InvoiceSlipCharges(Money value, const SlipChargeRates& r) {
    return {charge(value, r.PR_JUROS, 1, false), charge(value, r.PR_MULTA, 1, false),
            charge(value, r.PR_DESCONTO_DIA, 1, false), charge(value, r.PR_DESCONTO_FIXO, 1, false)};
}

QList<ContractInstalment> ContractMonthlyInstalments(const ContractTerms& c,
                                                     const SlipChargeRates& rates) {
    QList<ContractInstalment> out;
    for (int i = 0; i < c.NR_MESES; ++i) {
        ContractInstalment r;
        r.CD_DEBITO = c.CD_CONTRATO;
        // Parcels are numbered from 1, and each carries the full monthly value and charges
        // computed from it.
        r.NR_PARCELA = i + 1;
        r.NR_PARCELAS = c.NR_MESES;
        r.VL_DOCUMENTO = c.VL_MENSAL;
        // Always counted from the first due date, so 31/01 gives 28/02 and then 31/03 again.
        r.DT_VENCIMENTO = c.DT_VENCIMENTO.addMonths(i);
        r.TX_REFERENCIA = formats::monthYear(r.DT_VENCIMENTO);
        r.DT_EMISSAO = r.DT_VENCIMENTO;
        r.TX_DESCRICAO = c.TX_DESCRICAO + QLatin1Char(' ') + r.TX_REFERENCIA;
        r.charges = ContractSlipCharges(r.VL_DOCUMENTO, rates);
        out.append(r);
    }
    return out;
}

QString MonthName(int month) {
    static const char* const names[12] = {"JANEIRO", "FEVEREIRO", "MARÇO",    "ABRIL",
                                          "MAIO",    "JUNHO",     "JULHO",    "AGOSTO",
                                          "SETEMBRO", "OUTUBRO",  "NOVEMBRO", "DEZEMBRO"};
    return month >= 1 && month <= 12 ? QString::fromUtf8(names[month - 1]) : QString();
}

std::optional<BillingMonth> BillingMonthOf(const QString& referencia) {
    // The month's first day, read as every typed date is read (no signs, no zero-padded
    // years, a two-digit year near today).
    const auto first = formats::parseDate(QStringLiteral("01/") + referencia.trimmed());
    if (!first)
        return std::nullopt;
    const int month = first->month(), year = first->year();
    BillingMonth b;
    b.reference = *first;
    // From a first day, the next month's same day is always its first day; December gives 1
    // January of the next year.
    b.billingDate = common::NextMonthSameDay(b.reference);
    b.TX_DESCRICAO = QStringLiteral("SERVIÇOS ") + MonthName(month) + QLatin1Char('/') +
                     QString::number(year).rightJustified(4, QLatin1Char('0'));
    b.TX_REFERENCIA = formats::monthYear(b.reference);
    return b;
}

QDate BillingDueDate(const QDate& contractFirstDue, const QDate& billingDate) {
    int d = contractFirstDue.day();
    // An invalid first due date has day() 0 in Qt, so it falls back to day 1.
    if (d == 0)
        d = 1;
    if (d >= 31)
        d = 30;
    // Example: a first due on 31/01 gives day 30, so 30/04 in April and 28/02 in February; for a
    // valid billingDate the day always exists.
    if (billingDate.month() == 2 && d >= 29)
        d = 28;
    return QDate(billingDate.year(), billingDate.month(), d);
}
