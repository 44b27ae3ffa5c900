/*
 * Builds the receivables of a payment term. Term "P" splits the total evenly into up to 12
 * instalments, each due at its own day offset from the base date. Term "F" makes one receivable
 * for the whole total, due on a fixed day in the month reached 31 days after the base. Any other
 * term type gives an empty list.
 */
#include "core/Instalments.h"

#include "core/CommonFunctions.h"

#include <algorithm>

QList<Instalment> GenerateInstalments(const InstalmentTerm& term, Money total, const QDate& base,
                                      const QString& documentCode) {
    QList<Instalment> out;
    if (term.TP_PRAZO == QLatin1String("P")) {
        // The catalog keeps the count within 0..12; a row written elsewhere is held to it too.
        const int n = std::clamp(term.NR_PARCELAS.value_or(0), 0, 12);
        if (n == 0)
            return out;
        // Each instalment gets the same amount, total / n.
        const Money amount = total / n;
        for (int k = 1; k <= n; ++k) {
            Instalment i;
            i.NR_PARCELA = k;
            i.NR_PARCELAS = n;
            i.VL_DOCUMENTO = amount;
            // NR_PRAZO is indexed from 0 for instalment 1. A missing offset makes that instalment
            // due on the base date itself.
            i.DT_VENCIMENTO = base.addDays(term.NR_PRAZO[k - 1].value_or(0));
            // The suffix letters run from A for the first instalment to L for the twelfth.
            i.CD_DEBITO = documentCode + QLatin1Char('-') + QChar('A' + k - 1);
            out.append(i);
        }
    } else if (term.TP_PRAZO == QLatin1String("F")) {
        const QDate month = base.addDays(31);
        Instalment i;
        i.VL_DOCUMENTO = total;
        i.CD_DEBITO = documentCode;
        i.DT_VENCIMENTO = common::SafeEncodeDate(month.year(), month.month(),
                                                 ClampFixedDay(term.NR_DIA.value_or(1)));
        out.append(i);
    }
    return out;
}

int ClampInstalmentCount(int count) { return std::clamp(count, 0, 12); }
int ClampFirstOffset(int days) { return std::max(days, 0); }
int ClampFixedDay(int day) { return std::clamp(day, 1, 31); }
