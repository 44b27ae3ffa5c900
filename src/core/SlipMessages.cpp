/*
 * Builds the text of a slip's message box. The catalog rows that apply to the due date come first.
 * Then come one line each for interest, fine, daily discount and fixed discount whose percentage
 * is above zero. Every amount is taken as a percentage of the slip value and formatted as
 * currency.
 */
#include "core/SlipMessages.h"

#include "core/Formats.h"

QString BuildSlipMessages(const QList<SlipMessageRow>& rows, const QString& discountMode,
                          const QDate& due, const QDate& birth, Money value, double interestPercent,
                          double finePercent, double dailyDiscountPercent,
                          double fixedDiscountPercent) {
    QString text;
    // Zero-padded so that March becomes "03", the form that month-specific catalog rows carry in
    // TP_MES.
    const QString dueMonth = QString::number(due.month()).rightJustified(2, QLatin1Char('0'));
    for (const SlipMessageRow& row : rows) {
        // A row is added once even when more than one test holds. "AN" needs a valid birth date,
        // so a customer without one never gets birthday lines.
        const bool applies = row.TP_MES == QLatin1String("TD") ||
                             (row.TP_MES == QLatin1String("AN") && birth.isValid() &&
                              due.month() == birth.month()) ||
                             row.TP_MES == dueMonth;
        if (applies)
            text += row.TX_MENSAGEM + QLatin1Char('\r');
    }
    // With a value of 200,00 and 2% this gives 4,00, which is printed as the interest per day or
    // as the fine.
    auto percentOfValue = [&value](double pct) { return value * pct / 100; };
    // The texts are printed exactly as the slips have always carried them, accents included
    // where they were and missing where they were not.
    if (interestPercent > 0)
        text += QStringLiteral("APÓS VENCIMENTO COBRAR ") +
                formats::currency(percentOfValue(interestPercent)) +
                QStringLiteral(" POR DIA DE ATRASO\r");
    if (finePercent > 0)
        text += QStringLiteral("APOS VENCIMENTO COBRAR MULTA DE ") +
                formats::currency(percentOfValue(finePercent)) + QLatin1Char('\r');
    if (dailyDiscountPercent > 0)
        text += QStringLiteral("CONCEDER DESCONTO DE ") +
                formats::currency(percentOfValue(dailyDiscountPercent)) +
                QStringLiteral(" POR DIA DE ANTECIPACAO\r");
    if (fixedDiscountPercent > 0) {
        // With a value of 200,00 and 5%, mode "1" or "" offers a discount of R$ 10,00, while mode
        // "2" prints R$ 190,00, the value less the discount.
        if (discountMode.isEmpty() || discountMode == QLatin1String("1"))
            text += QStringLiteral("ATÉ ") + formats::date(due) +
                    QStringLiteral(" CONCEDER DESCONTO DE ") +
                    formats::currency(percentOfValue(fixedDiscountPercent)) + QLatin1Char('\r');
        else if (discountMode == QLatin1String("2"))
            text += QStringLiteral("PAGAMENTO ATÉ ") + formats::date(due) +
                    QStringLiteral(" VALOR DE ") +
                    formats::currency(value - percentOfValue(fixedDiscountPercent)) +
                    QLatin1Char('\r');
    }
    return text;
}
