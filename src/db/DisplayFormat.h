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
};
