/*
 * Fills the box from a list-source dataset, each item showing one field's display text and
 * carrying the key field's value as its data, and writes the chosen item's data into the bound
 * field through the FieldLink. Filling runs at once, or, when fill-when-shown is set and the box
 * is hidden, waits for the first show, popup or choose(). A reset of the list source fills it
 * again. load() selects the item whose data matches the field's value, and does nothing while a
 * fill is pending.
 */
#include "forms/DBLookupCombo.h"

#include "db/Dataset.h"
#include "forms/FieldLink.h"
#include "forms/KeyRules.h"

DBLookupCombo::DBLookupCombo(QWidget* parent)
    : QComboBox(parent), m_link(new FieldLink(this, [this] { load(); })) {
    keyrules::markDataAware(this, keyrules::Kind::Field);
    connect(this, &QComboBox::activated, this, &DBLookupCombo::chosen);
}

void DBLookupCombo::setListSource(Dataset* list, const QString& keyField,
                                  const QString& listField) {
    // Drops the reset connection to the previous list, so an old source no longer refills this
    // box.
    disconnect(m_listReset);
    m_list = list;
    m_keyField = keyField;
    m_listField = listField;
    if (list) m_listReset = connect(list, &Dataset::reset, this, &DBLookupCombo::fillNowOrWhenShown);
    fillNowOrWhenShown();
}

void DBLookupCombo::fillNowOrWhenShown() {
    if (m_fillWhenShown && !isVisible()) {
        m_fillPending = true;
        return;
    }
    fill();
}

void DBLookupCombo::showEvent(QShowEvent* event) {
    if (m_fillPending) fill();
    QComboBox::showEvent(event);
}

void DBLookupCombo::showPopup() {
    if (m_fillPending) fill();
    QComboBox::showPopup();
}

void DBLookupCombo::bind(Dataset* dataset, const QString& field) {
    m_link->bind(dataset, field);
}

void DBLookupCombo::setTag(int tag) {
    keyrules::setTag(this, tag);
}

bool DBLookupCombo::choose(const QString& text) {
    if (m_fillPending) fill();
    const int i = findText(text);
    if (i < 0) return false;
    setCurrentIndex(i);
    emit activated(i);
    return true;
}

void DBLookupCombo::fill() {
    m_fillPending = false;
    // Clearing and adding items changes the current index; with signals blocked, those changes are
    // not announced.
    const bool wasBlocked = blockSignals(true);
    clear();
    if (m_list && m_list->isActive()) {
        // Lookup lists are short catalogs: read them whole.
        m_list->fetchAll();
        const int key = m_list->fieldIndex(m_keyField);
        const int shown = m_list->fieldIndex(m_listField);
        for (int row = 0; key >= 0 && shown >= 0 && row < m_list->fetchedCount(); ++row)
            addItem(m_list->displayTextAt(row, shown), m_list->valueAt(row, key));
    }
    blockSignals(wasBlocked);
    // The refilled list has no selection until the field's value is looked up again.
    load();
}

void DBLookupCombo::chosen(int index) {
    if (m_link->loading() || index < 0) return;
    // A refused write puts the field's own value back on show.
    if (!m_link->write(itemData(index))) load();
}

void DBLookupCombo::load() {
    if (m_fillPending) return; // shown when the list is read
    const QVariant v = m_link->value();
    int found = -1;
    // A null value, or one no item carries, leaves the index at -1, which shows no item; matching
    // compares as strings, so a key 3 finds an item holding "3".
    for (int i = 0; !v.isNull() && i < count() && found < 0; ++i)
        if (itemData(i).toString() == v.toString()) found = i;
    setCurrentIndex(found);
}
