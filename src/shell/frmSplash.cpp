#include "shell/frmSplash.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

TfrmSplash::TfrmSplash(const QString& description, const QString& version, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmSplash"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(500, 300);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);

    auto* layout = new QVBoxLayout(this);
    imgSplash = new QLabel(this);
    imgSplash->setAlignment(Qt::AlignCenter);
    imgSplash->setText(QStringLiteral("KESTREL"));
    QFont big = font();
    big.setPointSize(36);
    big.setBold(true);
    imgSplash->setFont(big);
    imgSplash->setStyleSheet(QStringLiteral("color: #f0b400;"));
    lblDescricao = new QLabel(description, this);
    lblDescricao->setAlignment(Qt::AlignCenter);
    QFont mid = font();
    mid.setPointSize(14);
    lblDescricao->setFont(mid);
    txtVersao = new QLabel(QStringLiteral("Versão %1").arg(version), this);
    txtVersao->setAlignment(Qt::AlignCenter);
    layout->addWidget(imgSplash, 1);
    layout->addWidget(lblDescricao);
    layout->addWidget(txtVersao);

    tmrClose = new QTimer(this);
    tmrClose->setInterval(10000);
    tmrClose->setSingleShot(true);
    connect(tmrClose, &QTimer::timeout, this, &QDialog::accept);

    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TfrmSplash::mousePressEvent(QMouseEvent*) {
    accept();
}
