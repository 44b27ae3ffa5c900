/*
 * Keeps a check box in step with an S/N field through a FieldLink: toggling writes S or N, and
 * reloads go through load.
 */
#include "forms/DBCheckBox.h"

#include "db/Dataset.h"
#include "forms/FieldLink.h"
#include "forms/KeyRules.h"

DBCheckBox::DBCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent), m_link(new FieldLink(this, [this] { load(); })) {
    keyrules::markDataAware(this, keyrules::Kind::Field);
    connect(this, &QCheckBox::toggled, this, [this](bool on) {
        if (m_link->loading()) return;
        // A refused write reloads, so the box shows the stored value again.
        if (!m_link->write(on ? QStringLiteral("S") : QStringLiteral("N"))) load();
    });
}

void DBCheckBox::bind(Dataset* dataset, const QString& field) {
    m_link->bind(dataset, field);
}

void DBCheckBox::load() {
    setChecked(m_link->value().toString() == QLatin1String("S"));
}
