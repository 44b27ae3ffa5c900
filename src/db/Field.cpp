/*
 * Implements Field's reads and writes by forwarding to the dataset at a stored column index. Every
 * call checks that index against the dataset's field count, so a stale or missing field reads as
 * NULL and rejects writes. The as... methods coerce whatever type the dataset holds into the
 * requested one.
 */
#include "db/Field.h"

#include "db/Dataset.h"
#include "db/RowCodec.h"
#include <cmath>

bool Field::isValid() const {
    return m_dataset && m_index >= 0 && m_index < m_dataset->fieldCount();
}

const FieldDef& Field::def() const {
    // An invalid handle gets a shared, default-constructed definition, so callers can read def()
    // without checking first.
    static const FieldDef none;
    return isValid() ? m_dataset->fieldDef(m_index) : none;
}

QVariant Field::value() const {
    return isValid() ? m_dataset->value(m_index) : QVariant();
}

bool Field::isNull() const {
    return value().isNull();
}

QString Field::asString() const {
    const QVariant v = value();
    if (v.isNull()) return {};
    switch (def().type) {
    case FieldType::String:
    case FieldType::TextBlob:
        return v.toString();
    default:
        // Non-text types read as their display text, with the display format applied.
        return displayText();
    }
}

qlonglong Field::asInteger() const {
    const QVariant v = value();
    // Doubles round half away from zero, so 2.5 gives 3. Text is trimmed and read as an integer,
    // giving 0 when it is not one.
    if (v.typeId() == QMetaType::Double) return qlonglong(std::llround(v.toDouble()));
    if (v.typeId() == QMetaType::QString) return v.toString().trimmed().toLongLong();
    return v.toLongLong();
}

double Field::asDouble() const {
    const QVariant v = value();
    if (v.typeId() == QMetaType::QString) // read the one way typed numbers are read; else 0
        return RowCodec::numberFromText(v.toString()).value_or(0.0);
    return v.toDouble();
}

Money Field::asMoney() const {
    return Money::fromDouble(asDouble());
}

QDateTime Field::asDateTime() const {
    const QVariant v = value();
    // A plain date reads as the start of that day.
    if (v.typeId() == QMetaType::QDate) return v.toDate().startOfDay();
    return v.toDateTime();
}

QDate Field::asDate() const {
    return asDateTime().date();
}

bool Field::asBoolean() const {
    const QVariant v = value();
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    // Text is trimmed and compared uppercased, so " s" is also true.
    return v.toString().trimmed().toUpper() == QLatin1String("S");
}

QString Field::displayText() const {
    return isValid() ? m_dataset->displayText(m_index) : QString();
}

bool Field::setValue(const QVariant& v) const {
    // Fails without touching the dataset when the handle is invalid.
    return isValid() && m_dataset->setValue(m_index, v);
}
