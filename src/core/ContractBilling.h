#pragma once
#include "core/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// Monthly receivables of a service contract and the dates of the monthly billing run.

struct SlipChargeRates { // CTR_CONFIGURACAO
    double PR_JUROS = 0;
    double PR_MULTA = 0;
    double PR_DESCONTO_DIA = 0;
    double PR_DESCONTO_FIXO = 0;
};

struct SlipCharges { // empty when the rate is not positive
    std::optional<Money> VL_BOLETO_JUROS;
    std::optional<Money> VL_BOLETO_MULTA;
    std::optional<Money> VL_BOLETO_DESCONTO_DIA;
    std::optional<Money> VL_BOLETO_DESCONTO_FIXO;
};

// Contract receivables: interest and daily discount are monthly rates spread over 30 days.
SlipCharges ContractSlipCharges(Money value, const SlipChargeRates& rates);
// Invoice receivables: every charge is value × rate / 100, no division by 30, always filled.
SlipCharges InvoiceSlipCharges(Money value, const SlipChargeRates& rates);

struct ContractTerms { // SRV_CONTRATOS
    QString CD_CONTRATO;
    QString TX_DESCRICAO;
    int NR_MESES = 0;
    Money VL_MENSAL;
    QDate DT_VENCIMENTO; // first due date; its day is every instalment's due day
};

struct ContractInstalment {
    QString CD_DEBITO;
    int NR_PARCELA = 0;
    int NR_PARCELAS = 0;
    Money VL_DOCUMENTO;
    QDate DT_VENCIMENTO;
    QString TX_REFERENCIA; // "mm/yyyy"
    QDate DT_EMISSAO;      // the due date
    QString TX_DESCRICAO;  // contract description + " " + reference
    SlipCharges charges;
};

// One receivable per month: the first due date plus i months (a shorter month gives its last
// day). Nothing when NR_MESES ≤ 0.
QList<ContractInstalment> ContractMonthlyInstalments(const ContractTerms& c,
                                                     const SlipChargeRates& rates);

// The billing run for the month "mm/yyyy".
struct BillingMonth {
    QDate reference;   // first day of the billed month
    QDate billingDate; // first day of the following month
    QString TX_DESCRICAO;  // "SERVIÇOS MARÇO/2024"
    QString TX_REFERENCIA; // "03/2024"
};
// "mm/yyyy" (also "m/yyyy" and "mm/yy", the year as formats::parseDate reads it). No value when
// the text is not a valid month (blank, month 00 or 13, a signed or zero-padded year).
std::optional<BillingMonth> BillingMonthOf(const QString& referencia);
// The due day of the contract's first due date in the billing date's month: day 0 becomes 1,
// 31 becomes 30, and in February 29 and 30 become 28 (leap years too).
QDate BillingDueDate(const QDate& contractFirstDue, const QDate& billingDate);
QString MonthName(int month); // "JANEIRO" .. "DEZEMBRO"
