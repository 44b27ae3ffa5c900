#include "forms/DBMemo.h"

#include "db/Dataset.h"
#include "forms/FieldLink.h"
#include "forms/KeyRules.h"

DBMemo::DBMemo(QWidget* parent)
    : QPlainTextEdit(parent), m_link(new FieldLink(this, [this] { load(); })) {
    keyrules::markDataAware(this, keyrules::Kind::Memo);
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_link->loading()) return;
        const QString t = toPlainText();
        if (!m_link->write(t.isEmpty() ? QVariant() : QVariant(t))) load();
    });
}

void DBMemo::bind(Dataset* dataset, const QString& field) {
    m_link->bind(dataset, field);
}

void DBMemo::load() {
    const QString t = m_link->value().toString();
    if (t != toPlainText()) setPlainText(t);
}
