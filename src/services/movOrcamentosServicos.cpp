/*
 * Builds a small window with a word-wrapping memo bound to TX_DESCRICAO of the current
 * tblOrcamentosServicos row, and a Fechar button beneath it. Closing through that button first
 * commits what is in the editor, so the full text reaches the line's field.
 */
#include "services/movOrcamentosServicos.h"

#include "forms/DBMemo.h"
#include "services/dtmKestrel.h"
#include "system/Context.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TmovOrcamentosServicos::TmovOrcamentosServicos(Context& context, QWidget* parent)
    : TmstMaster(context, QStringLiteral("TmovOrcamentosServicos"), parent, {}, false) {
    setWindowTitle(QStringLiteral("Serviços"));
    mmoDescricao = new DBMemo(this);
    mmoDescricao->setObjectName(QStringLiteral("mmoDescricao"));
    mmoDescricao->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The memo edits the row that is current in tblOrcamentosServicos when the text is committed,
    // so that line must stay current while the window is open.
    mmoDescricao->bind(&context.kestrel->tblOrcamentosServicos, QStringLiteral("TX_DESCRICAO"));
    btnFechar = new QPushButton(QStringLiteral("Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    clientLayout()->addWidget(mmoDescricao, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnFechar);
    clientLayout()->addLayout(buttons);
    connect(btnFechar, &QPushButton::clicked, this, &TmovOrcamentosServicos::btnFecharClick);
    resize(480, 220);
}

void TmovOrcamentosServicos::btnFecharClick() {
    // Runs before close() so the text still in the editor is written to the field while the window
    // and its binding still exist.
    mmoDescricao->commitTyped();
    close();
}
