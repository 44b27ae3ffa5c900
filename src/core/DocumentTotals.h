#pragma once
#include "core/Money.h"

#include <QList>
#include <QString>

// Totals of service orders and quotes, and of service invoices with the taxes the customer
// withholds.

// Which discount field the user has just left; None when the sums changed.
enum class DiscountField { None, ServicesPercent, ServicesValue, ProductsPercent, ProductsValue };

// Order and quote: t = quantity × unit price (a product line's price first taken to 0,0001),
// total = t − t × discount % / 100, each step at four decimals.
Money OrderLineTotal(double quantity, double unitPrice, double discountPercent, bool productLine);
// Sum of line totals (each addition at four decimals).
Money SumLines(const QList<Money>& lineTotals);

struct OrderTotals {
    Money VL_SERVICOS;
    double PR_SERVICOS_DESCONTO = 0;
    Money VL_SERVICOS_DESCONTO;
    Money VL_SERVICOS_TOTAL;
    Money VL_PRODUTOS;
    double PR_PRODUTOS_DESCONTO = 0;
    Money VL_PRODUTOS_DESCONTO;
    Money VL_PRODUTOS_TOTAL;
    Money VL_TOTAL;
};

// The discount value is what counts: a changed sum keeps the discount value, and the
// percentage follows the value only when the value field was left (and the sum is positive).
void ApplyOrderDiscounts(OrderTotals& t, DiscountField left);

// Invoice line: quantity × unit price at four decimals, less its discount, cent-rounded with
// common::RoundCents.
Money InvoiceLineTotal(double quantity, double unitPrice, double discountPercent);

enum class InssBase { TotalValue, Labour }; // "Sobre o Valor Total" / "Sobre a Mão de Obra"

struct InvoiceTotals {
    Money VL_SERVICOS;
    double PR_SERVICOS_DESCONTO = 0;
    Money VL_SERVICOS_DESCONTO;
    Money VL_SERVICOS_TOTAL;
    Money VL_PRODUTOS;
    double PR_PRODUTOS_DESCONTO = 0;
    Money VL_PRODUTOS_DESCONTO;
    Money VL_PRODUTOS_TOTAL;
    Money VL_TOTAL;

    double PR_INSS = 0;
    QString TP_INSS_RETIDO;
    double PR_INSS_BASE = 100;
    Money VL_INSS_DEDUCAO;
    Money VL_INSS;
    double PR_IRRF = 0;
    QString TP_IRRF_RETIDO;
    Money VL_IRRF;
    double PR_ISS = 0;
    QString TP_ISS_RETIDO;
    Money VL_ISS;
    double PR_FEDERAIS = 0;
    QString TP_FEDERAIS_RETIDO;
    QString TX_FEDERAIS_LEI;
    Money VL_FEDERAIS;

    Money VL_RETENCOES;
    Money VL_NOTA;
};

// Discounts, totals, the four withheld taxes (only those marked "S"), VL_RETENCOES and VL_NOTA.
// A withholding never goes below zero (a deduction larger than the INSS base withholds nothing).
void CalcularTotal(InvoiceTotals& n, DiscountField left, InssBase inssBase);

// The withholding block printed on the invoice: empty without retentions, else "RETENÇÕES:"
// and one line per retained tax, each ended by a carriage return.
QString RetentionsText(const InvoiceTotals& n);
// The same lines, an empty line and "VALOR LÍQUIDO: " with the net value.
QString RetentionsNetText(const InvoiceTotals& n);
