#pragma once
#include "core/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <array>
#include <optional>

// An instalment term (CTR_PRAZOSRECEBIMENTO row): "P" instalments after day offsets, or
// "F" one payment on a fixed day of the month.
struct InstalmentTerm {
    QString TP_PRAZO;
    std::optional<int> NR_PARCELAS;
    std::array<std::optional<int>, 12> NR_PRAZO{}; // NR_PRAZO_1 .. NR_PRAZO_12
    std::optional<int> NR_DIA;
};

struct Instalment {
    std::optional<int> NR_PARCELA; // empty for a fixed-day term
    std::optional<int> NR_PARCELAS;
    Money VL_DOCUMENTO;
    QDate DT_VENCIMENTO;
    QString CD_DEBITO;
};

// Splits a total into the term's instalments. Kind "P": the total divided by the count at
// four decimals, the same amount for every instalment (no remainder is moved, as the stored
// receivables always were), due base + offset days, codes "<code>-A", "-B", ... Kind "F": one
// instalment of the whole total, due on the fixed day in the month of base + 31 days; a day
// the month lacks (31 in April) falls on the month's last day. Any other kind: none.
QList<Instalment> GenerateInstalments(const InstalmentTerm& term, Money total, const QDate& base,
                                      const QString& documentCode);

// The limits the term catalog applies when a term is saved.
int ClampInstalmentCount(int count); // 0..12
int ClampFirstOffset(int days);      // not below 0
int ClampFixedDay(int day);          // 1..31
