#include "forms/DBEdit.h"

#include "core/DocumentChecks.h"
#include "db/Dataset.h"
#include "db/DisplayFormat.h"
#include "forms/FieldLink.h"
#include "forms/KeyRules.h"
#include "forms/TypedInput.h"

#include <QFocusEvent>
#include <QRegularExpression>

DBEdit::DBEdit(QWidget* parent)
    : QLineEdit(parent), m_link(new FieldLink(this, [this] { load(); })) {
    keyrules::markDataAware(this, keyrules::Kind::Field);
    connect(this, &QLineEdit::textEdited, this, &DBEdit::edited);
    connect(this, &QLineEdit::editingFinished, this, &DBEdit::updateRecord);
}

void DBEdit::bind(Dataset* dataset, const QString& field) {
    m_link->bind(dataset, field);
}

void DBEdit::setEditMask(const QString& mask) {
    setInputMask(mask);
    load();
}

void DBEdit::setTag(int tag) {
    keyrules::setTag(this, tag);
}

QString DBEdit::maskCPF() {
    return documents::cpfInputMask();
}
QString DBEdit::maskCNPJ() {
    return documents::cnpjInputMask();
}
QString DBEdit::maskCEP() {
    return QStringLiteral("99999-999;_");
}
QString DBEdit::maskHour() {
    return QStringLiteral("99:99;_");
}
QString DBEdit::maskMonthYear() {
    return QStringLiteral("99/9999;_");
}

bool DBEdit::writesAtOnce() const {
    Dataset* ds = m_link->dataset();
    const int i = m_link->fieldIndex();
    return ds && i >= 0 && ds->fieldDef(i).type == FieldType::String;
}

QVariant DBEdit::typedValue() const {
    QString t = text();
    if (!inputMask().isEmpty()) {
        // Only the mask's punctuation left: nothing was typed.
        QString bare = t;
        bare.remove(QRegularExpression(QStringLiteral("[\\s.\\-/:]")));
        if (bare.isEmpty()) return QVariant();
        return t;
    }
    if (t.isEmpty()) return QVariant();
    return t;
}

void DBEdit::edited(const QString&) {
    if (m_link->loading()) return;
    if (writesAtOnce()) {
        if (!m_link->write(typedValue())) load();
        return;
    }
    if (m_link->startEdit())
        m_dirty = true;
    else
        load();
}

bool DBEdit::updateRecord() {
    if (!m_dirty) return true;
    m_dirty = false;
    const bool ok = m_link->write(typedValue());
    load(); // the value as the field formats it, or the field's value again when refused
    return ok;
}

void DBEdit::load() {
    Dataset* ds = m_link->dataset();
    // Another field of the row changed: what is typed here and not yet written stays.
    if (m_dirty && ds && ds->isEditing()) return;
    m_dirty = false;
    setEnabled(ds == nullptr || ds->isActive());
    const int i = m_link->fieldIndex();
    const bool readOnly = ds && i >= 0 && ds->fieldDef(i).readOnly;
    // The display format ("25.000,00", "15,00%") while the box is only shown; while the user
    // types in it, the plain value ("25000,00"), which reads back as the same amount.
    const QString shown =
        m_typing && !readOnly && inputMask().isEmpty() && m_link->hasRow() && i >= 0
            ? DisplayFormat::editText(ds->value(i), ds->fieldDef(i).type,
                                      ds->fieldDef(i).displayFormat)
            : m_link->displayText();
    if (shown != text()) setText(shown);
    setReadOnly(readOnly);
    typedinput::limitToField(this, ds, i, false); // the field refuses the rest
}

void DBEdit::focusInEvent(QFocusEvent* event) {
    m_typing = true;
    if (!m_dirty) load(); // before the base class selects the text a Tab lands on
    QLineEdit::focusInEvent(event);
}

void DBEdit::focusOutEvent(QFocusEvent* event) {
    // A context menu of the box keeps it in the user's hands.
    if (event->reason() != Qt::PopupFocusReason) m_typing = false;
    QLineEdit::focusOutEvent(event); // a changed value is written on leaving (editingFinished)
    if (!m_typing && !m_dirty) load();
}
