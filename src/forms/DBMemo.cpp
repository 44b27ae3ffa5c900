/*
 * Writes the memo's whole text to the bound field on every change, storing empty text as NULL, and
 * shows the field's text again when the FieldLink calls load().
 */
#include "forms/DBMemo.h"

#include "db/Dataset.h"
#include "forms/FieldLink.h"
#include "forms/KeyRules.h"

#include <QTextCursor>

DBMemo::DBMemo(QWidget* parent)
    : QPlainTextEdit(parent), m_link(new FieldLink(this, [this] { load(); })) {
    keyrules::markDataAware(this, keyrules::Kind::Memo);
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_link->loading()) return;
        const QString t = toPlainText();
        // load() calls setPlainText, which fires textChanged again; without this flag, the
        // reverted text would be written back.
        if (m_reverting) return;
        if (!m_link->write(t.isEmpty() ? QVariant() : QVariant(t))) {
            // Refused (with its message): back to the field's text, the caret where it was.
            const int caret = textCursor().position();
            m_reverting = true;
            load();
            m_reverting = false;
            QTextCursor c = textCursor();
            // The field's text can be shorter than what was typed; a caret at 12 in a 10-character
            // text goes to 10.
            c.setPosition(std::min(caret, int(toPlainText().size())));
            setTextCursor(c);
        }
    });
}

void DBMemo::bind(Dataset* dataset, const QString& field) {
    m_link->bind(dataset, field);
}

void DBMemo::load() {
    const QString t = m_link->value().toString();
    // Only a different text is set, so an unchanged memo keeps its caret and fires no textChanged.
    if (t != toPlainText()) setPlainText(t);
}
