#pragma once
#include "db/Query.h"

#include <QString>
#include <QVariant>

// Display formats in the product line's notation, shown the pt-BR way:
// numbers "#,##0.00" (grouping when the pattern has ",", as many decimals as it has after
// ".", literal text such as "%" kept), dates and times "dd/mm/yyyy", "dd/mm/yyyy hh:nn"
// ("nn", or "mm" right after "hh", is minutes).
class DisplayFormat {
public:
    static QString apply(const QVariant& value, FieldType type, const QString& format);
    // The text shown when no format is set: numbers with "," decimals, dates "dd/mm/yyyy"
    // (with the time when it is not midnight).
    static QString plain(const QVariant& value, FieldType type);
    // The format a field shows by the convention of its column prefix when nothing else sets
    // one: VL_ money "#,##0.00", PR_ percentages "0.00%", HR_ times "hh:mm", dates
    // "dd/mm/yyyy". Empty for anything else.
    static QString defaultFor(const QString& fieldName, FieldType type);
    // The text an edit box holds while the user types in it: numbers without grouping or
    // literal text, at least as many decimals as the format shows and never fewer than the
    // value has ("25000,00", "2,125"), so that the text reads back as the same value.
    static QString editText(const QVariant& value, FieldType type, const QString& format);
};
