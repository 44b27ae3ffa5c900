#include "shell/frmNotas.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TfrmNotas::TfrmNotas(Context& context, QWidget* parent)
    : TmstMaster(context, QStringLiteral("TfrmNotas"), parent) {
    setWindowTitle(QStringLiteral("Notas das Versões"));
    memNotas = new QPlainTextEdit(this);
    memNotas->setReadOnly(true);
    memNotas->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    memNotas->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    clientLayout()->addWidget(memNotas);
    resize(640, 480);
}
