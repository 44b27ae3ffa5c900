/*
 * Binds a combo box to a coded field: each item's data holds the code, choosing an item writes it,
 * and reloading selects the matching item.
 */
#include "forms/DBComboBox.h"

#include "db/Dataset.h"
#include "forms/FieldLink.h"
#include "forms/KeyRules.h"

DBComboBox::DBComboBox(QWidget* parent)
    : QComboBox(parent), m_link(new FieldLink(this, [this] { load(); })) {
    keyrules::markDataAware(this, keyrules::Kind::Field);
    connect(this, &QComboBox::activated, this, &DBComboBox::chosen);
}

void DBComboBox::setChoices(const QList<QPair<QString, QString>>& choices) {
    clear();
    for (const auto& c : choices)
        addItem(c.first, c.second);
    load();
}

void DBComboBox::bind(Dataset* dataset, const QString& field) {
    m_link->bind(dataset, field);
}

void DBComboBox::setTag(int tag) {
    keyrules::setTag(this, tag);
}

bool DBComboBox::choose(const QString& text) {
    const int i = findText(text);
    if (i < 0) return false;
    setCurrentIndex(i);
    // setCurrentIndex does not emit activated, so emitting it here writes the choice as a user's
    // pick would be written.
    emit activated(i);
    return true;
}

void DBComboBox::chosen(int index) {
    if (m_link->loading() || index < 0) return;
    if (!m_link->write(itemData(index))) load();
}

void DBComboBox::load() {
    const QVariant v = m_link->value();
    // A null or unknown code gives -1, an empty box.
    setCurrentIndex(v.isNull() ? -1 : findData(v.toString()));
}
