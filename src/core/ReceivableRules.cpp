/*
 * Computes receivable figures from plain values, with no database: the situation after saving, the
 * amounts the financial list and the per-customer list show for today, the list's tax and the
 * amount in words. The functions share no state and may be called in any order.
 */
#include "core/ReceivableRules.h"

#include "core/CommonFunctions.h"
#include "core/Extenso.h"

namespace receivables {

QString SettlementSituation(const QString& situation, const QString& priority,
                            std::optional<Money> documento, std::optional<Money> recebimento,
                            std::optional<Money> desconto, std::optional<Money> multa,
                            std::optional<Money> juros) {
    if (situation != QLatin1String("A") && situation != QLatin1String("B"))
        return situation;
    // For example, an amount of 100,00 with a discount of 5,00, a fine of 2,00 and interest of
    // 1,00, received as 98,00, gives d = 0 and so "B".
    const Money d = recebimento.value_or(Money()) -
                    (documento.value_or(Money()) - desconto.value_or(Money()) +
                     multa.value_or(Money()) + juros.value_or(Money()));
    bool settled;
    if (priority == QLatin1String("S")) {
        // 5 cents is 500 units. A d of -0,04 settles a priority receivable but leaves any other
        // one open.
        const Money tolerance = Money::fromCents(5);
        settled = d >= -tolerance && d <= tolerance;
    } else {
        settled = d.isZero();
    }
    return settled ? QStringLiteral("B") : QStringLiteral("A");
}

AmountsToday AmountsDueToday(const QDate& due, const QDate& today, Money documento,
                             Money descontoFixo, double prJuros, double prMulta) {
    AmountsToday a;
    // Positive only when today is after the due date. An invalid due date counts as 0 days, so no
    // charges apply and the fixed discount does.
    int days = due.isValid() ? int(due.daysTo(today)) : 0;
    if (days > 0) {
        // A Saturday due date paid on Monday is 2 days late, which becomes 0. Paid on Tuesday it
        // is 3 − 2 = 1 day late, so lateness is counted from the Monday.
        if (due.dayOfWeek() == Qt::Saturday)
            days -= 2;
        else if (due.dayOfWeek() == Qt::Sunday)
            days -= 1;
    }
    if (days > 0) {
        a.NR_DIAS_ATRASO = days;
        a.VL_DESCONTO_ATUAL = Money();
        // For example, 1000,00 × 3 days × 0,033 gives 99,00, and dividing by 100 gives 0,99 before
        // the cent rounding.
        a.VL_JUROS_ATUAL = common::RoundCents(documento * days * prJuros / 100);
        a.VL_MULTA_ATUAL = common::RoundCents(documento * prMulta / 100);
        a.VL_DEVIDO = documento + a.VL_JUROS_ATUAL + a.VL_MULTA_ATUAL;
    } else {
        a.NR_DIAS_ATRASO = 0;
        a.VL_DESCONTO_ATUAL = descontoFixo;
        a.VL_DEVIDO = documento - descontoFixo;
    }
    return a;
}

CustomerListAmounts CustomerListAmountsToday(const QDate& due, const QDate& today,
                                             Money documento, double dailyRate, double fineRate) {
    CustomerListAmounts a;
    const int days = due.isValid() ? int(due.daysTo(today)) : 0;
    // Only a due date still ahead skips the charges. On the due date itself (0 days) the interest
    // is zero but the fine term is still computed.
    if (days < 0) {
        a.VL_CALCULO_DEBITO = documento;
        return a;
    }
    a.NR_DIAS_ATRASO = days;
    a.VL_CALCULO_JUROS = documento * dailyRate * days / 100;
    a.VL_CALCULO_MULTA = documento * fineRate / 100;
    a.VL_CALCULO_DEBITO = documento + a.VL_CALCULO_JUROS + a.VL_CALCULO_MULTA;
    return a;
}

// Multiplying by the integer 2 is exact, and the division by 100 rounds halves to even at 0,0001.
// For example, 123,45 gives 2,469.
Money ListTax(Money documento) { return documento * 2 / 100; }

QString AmountInWordsText(Money value) {
    if (value.isNegative())
        return QLatin1Char('(') + TExtenso::ofAmount(value.abs()) + QStringLiteral(" negativo)");
    return QLatin1Char('(') + TExtenso::ofAmount(value) + QLatin1Char(')');
}

} // namespace receivables
