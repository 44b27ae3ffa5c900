/*
 * Builds one sunken label per entry in `widths`, in order, so a panel number is an index into
 * m_panels. Reading a number out of range gives an empty text, and writing to one does nothing.
 */
#include "forms/StatusPanels.h"

#include <QLabel>

StatusPanels::StatusPanels(const QVector<int>& widths, QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(false);
    for (int w : widths) {
        auto* label = new QLabel(this);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setContentsMargins(4, 0, 4, 0);
        // Widths of 0 or less stretch. For example, {80, 0} makes panel 0 exactly 80 px wide and
        // lets panel 1 take the rest.
        if (w > 0) {
            label->setFixedWidth(w);
            addWidget(label);
        } else {
            addWidget(label, 1);
        }
        m_panels << label;
    }
}

QString StatusPanels::panelText(int panel) const {
    return panel >= 0 && panel < m_panels.size() ? m_panels[panel]->text() : QString();
}

void StatusPanels::setPanelText(int panel, const QString& text) {
    if (panel >= 0 && panel < m_panels.size()) m_panels[panel]->setText(text);
}
