#pragma once
#include <QDialog>

class QLabel;
class QProgressBar;

// The progress window of long imports: shown non-modally, its user sets the caption, the
// message, the gauge's maximum and its progress, and closes it when done (closing frees it).
class TfrmGauge : public QDialog {
    Q_OBJECT
public:
    explicit TfrmGauge(QWidget* parent = nullptr);

    QLabel* txtMensagem = nullptr;
    QProgressBar* Gauge = nullptr;

    void setMessage(const QString& text);
    void setMaximum(int maximum);
    // Advances the gauge and lets the window repaint while the caller keeps working.
    void setProgress(int progress);
};
