#pragma once
#include "core/Money.h"

#include <QDate>
#include <QString>
#include <optional>

// Rules of a receivable (CTR_RECEBIMENTOS) that need no database.
namespace receivables {

// The situation a receivable takes when it is saved. Only "A" (open) and "B" (settled) are
// recomputed: settled when received − (amount − discount + fine + interest) is exactly 0, or
// within ±0,05 for a priority receivable (TP_PRIORIDADE "S"). Empty amounts count as zero.
// Any other situation is returned unchanged.
QString SettlementSituation(const QString& situation, const QString& priority,
                            std::optional<Money> VL_DOCUMENTO, std::optional<Money> VL_RECEBIMENTO,
                            std::optional<Money> VL_DESCONTO, std::optional<Money> VL_MULTA,
                            std::optional<Money> VL_JUROS);

struct AmountsToday {
    int NR_DIAS_ATRASO = 0;
    Money VL_JUROS_ATUAL;
    Money VL_MULTA_ATUAL;
    Money VL_DESCONTO_ATUAL;
    Money VL_DEVIDO;
};

// The financial list's view of a receivable today. A due date on a Saturday or Sunday may be
// paid on the Monday without charges. PR_JUROS is a daily percentage; both rates are the
// configuration's current ones.
AmountsToday AmountsDueToday(const QDate& DT_VENCIMENTO, const QDate& today, Money VL_DOCUMENTO,
                             Money VL_BOLETO_DESCONTO_FIXO, double PR_JUROS, double PR_MULTA);

struct CustomerListAmounts {
    int NR_DIAS_ATRASO = 0;
    Money VL_CALCULO_JUROS;
    Money VL_CALCULO_MULTA;
    Money VL_CALCULO_DEBITO;
};

// The per-customer list: plain days late (no weekend rule), charges from the two rates the
// list holds (zero in this program, so the debit is the amount).
CustomerListAmounts CustomerListAmountsToday(const QDate& DT_VENCIMENTO, const QDate& today,
                                             Money VL_DOCUMENTO, double dailyRate = 0,
                                             double fineRate = 0);

// VL_IMPOSTO of the list: 2 % of the amount.
Money ListTax(Money VL_DOCUMENTO);
// "(" + words + ")", or the words of the absolute value and " negativo)" for a negative amount.
QString AmountInWordsText(Money value);

} // namespace receivables
