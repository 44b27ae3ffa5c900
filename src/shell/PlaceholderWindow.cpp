#include "shell/PlaceholderWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

PlaceholderWindow::PlaceholderWindow(Context& context, const QString& windowName,
                                     const QString& caption, QWidget* parent)
    : TmstMaster(context, windowName, parent, {0}, false) {
    setWindowTitle(caption);
    auto* label = new QLabel(text(caption), this);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    clientLayout()->addWidget(label, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(ok);
    clientLayout()->addLayout(row);
    // Fixed starting size; the label has word wrap so a long caption wraps inside this width.
    resize(420, 160);
}

// Static, so the message can be built without creating the window; the caption is inserted between
// quotes.
QString PlaceholderWindow::text(const QString& caption) {
    return QStringLiteral("A janela \"%1\" ainda não está disponível nesta versão do Kestrel.")
        .arg(caption);
}
