#pragma once
#include <QDialog>

class QLabel;
class QTimer;

// The splash window: borderless, 500 x 300, black, centred, with the program's description
// and "Versão %s". At start-up it is shown while the data modules are created; from "Sobre"
// it is modal and closes on a click or after ten seconds (tmrClose).
class TfrmSplash : public QDialog {
    Q_OBJECT
public:
    TfrmSplash(const QString& description, const QString& version, QWidget* parent = nullptr);

    QLabel* imgSplash = nullptr;
    QLabel* lblDescricao = nullptr;
    QLabel* txtVersao = nullptr;
    QTimer* tmrClose = nullptr;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
