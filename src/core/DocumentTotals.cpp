/*
 * Computes line and document totals for orders, quotes and service invoices, then the taxes an
 * invoice customer withholds and the printed retention block. Line totals are summed by SumLines,
 * and the sums go into an OrderTotals or InvoiceTotals. ApplyOrderDiscounts and CalcularTotal then
 * derive one discount field from its partner, depending on which field the user left, and
 * recompute every total. CalcularTotal also rounds the discounts to cents and fills in the
 * withholdings and VL_NOTA. RetentionsText and RetentionsNetText only read those computed fields,
 * so CalcularTotal must run before them.
 */
#include "core/DocumentTotals.h"

#include "core/CommonFunctions.h"
#include "core/Formats.h"

using common::RoundCents;

// A product line turns its unit price into Money before multiplying; a service line multiplies the
// doubles first. Example: quantity 2, price 10, discount 15 gives t = 20 and a total of 20 − 3 =
// 17.
Money OrderLineTotal(double quantity, double unitPrice, double discountPercent, bool productLine) {
    const Money t = productLine ? Money::fromDouble(unitPrice) * quantity
                                : Money::fromDouble(quantity * unitPrice);
    return t - t * (discountPercent / 100.0);
}

// An empty list gives a default-constructed Money.
Money SumLines(const QList<Money>& lineTotals) {
    Money sum;
    for (Money m : lineTotals)
        sum += m;
    return sum;
}

namespace {

// Percentage a discount value is of its sum, at four decimals.
double percentOf(Money discount, Money sum) { return (discount * 100 / sum).toDouble(); }

} // namespace

// Leaving a percent field recomputes the value from it. Leaving a value field recomputes the
// percent, but only for a positive sum. With None, both are kept and only the totals move.
void ApplyOrderDiscounts(OrderTotals& t, DiscountField left) {
    switch (left) {
    case DiscountField::ServicesPercent:
        t.VL_SERVICOS_DESCONTO = t.VL_SERVICOS * (t.PR_SERVICOS_DESCONTO / 100.0);
        break;
    case DiscountField::ServicesValue:
        // A zero or negative sum keeps the old percentage rather than dividing by it.
        if (t.VL_SERVICOS > Money())
            t.PR_SERVICOS_DESCONTO = percentOf(t.VL_SERVICOS_DESCONTO, t.VL_SERVICOS);
        break;
    case DiscountField::ProductsPercent:
        t.VL_PRODUTOS_DESCONTO = t.VL_PRODUTOS * (t.PR_PRODUTOS_DESCONTO / 100.0);
        break;
    case DiscountField::ProductsValue:
        if (t.VL_PRODUTOS > Money())
            t.PR_PRODUTOS_DESCONTO = percentOf(t.VL_PRODUTOS_DESCONTO, t.VL_PRODUTOS);
        break;
    case DiscountField::None:
        break;
    }
    // The totals are recomputed on every call, whichever branch ran.
    t.VL_SERVICOS_TOTAL = t.VL_SERVICOS - t.VL_SERVICOS_DESCONTO;
    t.VL_PRODUTOS_TOTAL = t.VL_PRODUTOS - t.VL_PRODUTOS_DESCONTO;
    t.VL_TOTAL = t.VL_SERVICOS_TOTAL + t.VL_PRODUTOS_TOTAL;
}

// Example: 3 × 9.99 = 29.97, less 10 % (2.997), is 26.973, which is rounded to 26.97.
Money InvoiceLineTotal(double quantity, double unitPrice, double discountPercent) {
    Money total = Money::fromDouble(quantity * unitPrice);
    total = total - total * discountPercent / 100;
    return RoundCents(total);
}

namespace {

// Only an exact "S" counts; an empty, lowercase or other flag means not retained.
bool retained(const QString& flag) { return flag == QLatin1String("S"); }

// A negative result, such as a deduction above the base, withholds nothing rather than a negative
// amount.
Money withheld(Money base, double percent) {
    const Money v = RoundCents(base * percent / 100);
    return v.isNegative() ? Money() : v;
}

} // namespace

// Uses the same field logic as ApplyOrderDiscounts, but the discounts are cent-rounded before any
// total is taken from them.
void CalcularTotal(InvoiceTotals& n, DiscountField left, InssBase inssBase) {
    switch (left) {
    case DiscountField::ServicesPercent:
        n.VL_SERVICOS_DESCONTO = n.VL_SERVICOS * n.PR_SERVICOS_DESCONTO / 100;
        break;
    case DiscountField::ServicesValue:
        if (n.VL_SERVICOS > Money())
            n.PR_SERVICOS_DESCONTO = percentOf(n.VL_SERVICOS_DESCONTO, n.VL_SERVICOS);
        break;
    case DiscountField::ProductsPercent:
        n.VL_PRODUTOS_DESCONTO = n.VL_PRODUTOS * n.PR_PRODUTOS_DESCONTO / 100;
        break;
    case DiscountField::ProductsValue:
        if (n.VL_PRODUTOS > Money())
            n.PR_PRODUTOS_DESCONTO = percentOf(n.VL_PRODUTOS_DESCONTO, n.VL_PRODUTOS);
        break;
    case DiscountField::None:
        break;
    }
    // The rounding runs in every case, None included, so a typed discount value with more decimals
    // is cut to cents here.
    n.VL_SERVICOS_DESCONTO = RoundCents(n.VL_SERVICOS_DESCONTO);
    n.VL_PRODUTOS_DESCONTO = RoundCents(n.VL_PRODUTOS_DESCONTO);
    n.VL_SERVICOS_TOTAL = n.VL_SERVICOS - n.VL_SERVICOS_DESCONTO;
    n.VL_PRODUTOS_TOTAL = n.VL_PRODUTOS - n.VL_PRODUTOS_DESCONTO;
    n.VL_TOTAL = n.VL_SERVICOS_TOTAL + n.VL_PRODUTOS_TOTAL;

    // Cleared first so that an INSS not marked as retained ends at zero.
    n.VL_INSS = Money();
    // Example with the total-value base: a VL_TOTAL of 1000 at PR_INSS_BASE 50, less a deduction
    // of 100, gives a base of 400; at PR_INSS 11 this withholds 44.
    if (retained(n.TP_INSS_RETIDO)) {
        // "Sobre a Mão de Obra" takes the gross labour value, before its discount.
        const Money base = inssBase == InssBase::TotalValue
                               ? n.VL_TOTAL * n.PR_INSS_BASE / 100 - n.VL_INSS_DEDUCAO
                               : n.VL_SERVICOS - n.VL_INSS_DEDUCAO;
        n.VL_INSS = withheld(base, n.PR_INSS);
    }
    // IRRF, ISS and the federal taxes are all taken from VL_TOTAL, which is already after both
    // discounts.
    n.VL_IRRF = retained(n.TP_IRRF_RETIDO) ? withheld(n.VL_TOTAL, n.PR_IRRF) : Money();
    n.VL_ISS = retained(n.TP_ISS_RETIDO) ? withheld(n.VL_TOTAL, n.PR_ISS) : Money();
    n.VL_FEDERAIS = retained(n.TP_FEDERAIS_RETIDO) ? withheld(n.VL_TOTAL, n.PR_FEDERAIS) : Money();
    n.VL_RETENCOES = n.VL_INSS + n.VL_IRRF + n.VL_ISS + n.VL_FEDERAIS;
    // VL_NOTA is the net amount the customer pays after every withholding.
    n.VL_NOTA = n.VL_TOTAL - n.VL_RETENCOES;
}

namespace {

// Each line ends in '\r'. The federal line's label carries the law text from TX_FEDERAIS_LEI.
QString retentionLines(const InvoiceTotals& n) {
    QString text = QStringLiteral("RETENÇÕES:\r");
    auto line = [&text](const QString& label, double rate, Money amount) {
        text += label + formats::money(rate) + QStringLiteral("% - R$ ") + formats::money(amount) +
                QLatin1Char('\r');
    };
    if (retained(n.TP_INSS_RETIDO))
        line(QStringLiteral("INSS - "), n.PR_INSS, n.VL_INSS);
    if (retained(n.TP_IRRF_RETIDO))
        line(QStringLiteral("IRRF - "), n.PR_IRRF, n.VL_IRRF);
    if (retained(n.TP_ISS_RETIDO))
        line(QStringLiteral("ISS - "), n.PR_ISS, n.VL_ISS);
    if (retained(n.TP_FEDERAIS_RETIDO))
        line(QStringLiteral("LEI ") + n.TX_FEDERAIS_LEI + QStringLiteral(" - "), n.PR_FEDERAIS,
             n.VL_FEDERAIS);
    return text;
}

} // namespace

QString RetentionsText(const InvoiceTotals& n) {
    // The block is decided by the summed amount, so retained flags whose amounts are all zero
    // print nothing.
    return n.VL_RETENCOES > Money() ? retentionLines(n) : QString();
}

QString RetentionsNetText(const InvoiceTotals& n) {
    if (!(n.VL_RETENCOES > Money()))
        return QString();
    // The retention lines already end in '\r'; the extra '\r' leaves one empty line before the net
    // value.
    return retentionLines(n) + QLatin1Char('\r') + QStringLiteral("VALOR LÍQUIDO: ") +
           formats::money(n.VL_NOTA);
}
