#pragma once
#include <QStatusBar>
#include <QVector>

class QLabel;

// A status bar of fixed panels addressed by number, as the windows' status lines are
// described: panel 0 the record count, panel 1 the last writer, and so on.
class StatusPanels : public QStatusBar {
    Q_OBJECT
public:
    // `widths` in pixels; 0 stretches the panel.
    explicit StatusPanels(const QVector<int>& widths, QWidget* parent = nullptr);

    int panelCount() const { return int(m_panels.size()); }
    QString panelText(int panel) const;
    void setPanelText(int panel, const QString& text);

private:
    QVector<QLabel*> m_panels;
};
