#pragma once
#include "core/Money.h"
#include "db/FieldDef.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

class Dataset;

// A handle on one field of a dataset's current row, as data modules use it:
//   tblOrdens.fieldByName("TP_SITUACAO").setValue("A");
//   if (tblClientes.fieldByName("TX_CNPJ").isNull()) ...
// The handle stays valid while the dataset keeps its field list (until it is reopened
// on other SQL). A handle on a missing field reads as NULL and refuses writes.
class Field {
public:
    Field() = default;
    Field(Dataset* dataset, int index) : m_dataset(dataset), m_index(index) {}

    bool isValid() const;
    int index() const { return m_index; }
    const FieldDef& def() const;
    QString name() const { return def().name; }

    QVariant value() const;
    bool isNull() const;
    QString asString() const;      // NULL reads as ""
    qlonglong asInteger() const;   // NULL reads as 0
    double asDouble() const;       // NULL reads as 0
    Money asMoney() const;         // the double taken as money (four decimals)
    QDateTime asDateTime() const;  // NULL reads as an invalid date
    QDate asDate() const;
    bool asBoolean() const;        // "S" (and true) is yes, anything else no
    // The value as shown: the field's display format applied.
    QString displayText() const;

    bool setValue(const QVariant& v) const;
    bool setValue(Money m) const { return setValue(QVariant(m.toDouble())); }
    bool clear() const { return setValue(QVariant()); }

private:
    Dataset* m_dataset = nullptr;
    int m_index = -1;
};
