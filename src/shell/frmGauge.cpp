/*
 * Builds a fixed-size progress dialog with a message label and a navy progress bar. The setters
 * update label or bar and pump pending non-input events, so the window repaints while the caller's
 * loop keeps running.
 */
#include "shell/frmGauge.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

TfrmGauge::TfrmGauge(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmGauge"));
    // Closing deletes the dialog, so the caller must not touch it after close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(516, 142);
    auto* layout = new QVBoxLayout(this);
    txtMensagem = new QLabel(QStringLiteral("Aguarde, processando"), this);
    txtMensagem->setWordWrap(true);
    Gauge = new QProgressBar(this);
    // Percent range until setMaximum() replaces the upper bound.
    Gauge->setRange(0, 100);
    Gauge->setValue(0);
    Gauge->setTextVisible(true);
    Gauge->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: navy; }"));
    layout->addWidget(txtMensagem, 1);
    layout->addWidget(Gauge);
}

void TfrmGauge::setMessage(const QString& text) {
    txtMensagem->setText(text);
    // User input is excluded so clicks and keys are not handled while the caller's work is still
    // on the stack.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmGauge::setMaximum(int maximum) {
    Gauge->setMaximum(maximum);
}

void TfrmGauge::setProgress(int progress) {
    Gauge->setValue(progress);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
