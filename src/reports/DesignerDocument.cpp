/*
 * Turns edits into commands on the undo stack. Pushing a command runs its redo, which calls an
 * apply function here that writes the template and emits the matching signal. The change functions
 * push nothing when an edit changes nothing, except to close a drag.
 */
#include "reports/DesignerDocument.h"

#include "reports/DesignerBandHeightCommand.h"
#include "reports/DesignerElementsCommand.h"
#include "reports/DesignerLayoutCommand.h"

DesignerDocument::DesignerDocument(const ReportTemplate& layout, QObject* parent)
    : QObject(parent), m_layout(layout) {}

void DesignerDocument::changeElements(const QString& text, const QList<DesignerElementRef>& refs,
                                      const QList<ReportElement>& after, int session) {
    QList<DesignerElementRef> changed;
    QList<ReportElement> before, values;
    // Refs and values pair by position. Surplus entries in the longer list are ignored, and refs
    // that no longer resolve are dropped together with their value.
    for (int i = 0; i < refs.size() && i < after.size(); ++i) {
        const ReportElement* e = element(refs[i]);
        if (!e) continue;
        changed << refs[i];
        before << *e;
        values << after[i];
    }
    // An edit that changes nothing is left out (a click without a move), unless it takes a
    // drag back to where it started: the drag's command must learn that too.
    if (changed.isEmpty()) return;
    if (before == values) {
        const auto* top =
            m_undo.index() > 0
                ? dynamic_cast<const DesignerElementsCommand*>(m_undo.command(m_undo.index() - 1))
                : nullptr;
        if (session == 0 || !top || top->session() != session) return;
    }
    m_undo.push(new DesignerElementsCommand(*this, text, changed, before, values, session));
}

void DesignerDocument::changeBandHeight(const DesignerBandRef& ref, double height, int session) {
    const ReportBand* b = band(ref);
    if (!b) return;
    // Negative heights are clamped, e.g. a drag to -3 mm is stored as 0.
    height = std::max(0.0, height);
    // An unchanged height is pushed only after a command of the same nonzero session, so its merge
    // returns the drag's after height to the start and marks the drag obsolete.
    if (b->height == height) {
        const auto* top =
            m_undo.index() > 0
                ? dynamic_cast<const DesignerBandHeightCommand*>(m_undo.command(m_undo.index() - 1))
                : nullptr;
        if (session == 0 || !top || top->session() != session) return;
    }
    // b->height is still the old height here, so it becomes the command's before value.
    m_undo.push(new DesignerBandHeightCommand(*this, ref, b->height, height, session));
}

void DesignerDocument::changeLayout(const QString& text, const ReportTemplate& after) {
    if (after == m_layout) return;
    m_undo.push(new DesignerLayoutCommand(*this, text, m_layout, after));
}

void DesignerDocument::reset(const ReportTemplate& layout) {
    // History goes first, since its commands hold values and references for the old template.
    m_undo.clear();
    m_layout = layout;
    emit layoutReplaced();
}

void DesignerDocument::applyElements(const QList<DesignerElementRef>& refs,
                                     const QList<ReportElement>& values) {
    for (int i = 0; i < refs.size(); ++i)
        if (ReportElement* e = refs[i].element(m_layout)) *e = values[i];
    emit elementsChanged(refs);
}

void DesignerDocument::applyBandHeight(const DesignerBandRef& ref, double height) {
    if (ReportBand* b = ref.band(m_layout)) {
        b->height = height;
        emit bandHeightChanged(ref);
    }
}

void DesignerDocument::applyLayout(const ReportTemplate& layout) {
    m_layout = layout;
    emit layoutReplaced();
}
