#pragma once
#include "reports/DesignerBandRef.h"
#include "reports/ReportTemplate.h"

#include <QObject>
#include <QUndoStack>

// The template being designed and its undo history. Every edit goes through a command on
// the stack; the commands call the apply functions, which change the template and tell the
// canvas and the property panel what changed.
class DesignerDocument : public QObject {
    Q_OBJECT
public:
    explicit DesignerDocument(const ReportTemplate& layout, QObject* parent = nullptr);

    const ReportTemplate& layout() const { return m_layout; }
    QUndoStack& undoStack() { return m_undo; }

    const ReportElement* element(const DesignerElementRef& ref) const {
        return ref.element(m_layout);
    }
    const ReportBand* band(const DesignerBandRef& ref) const { return ref.band(m_layout); }

    // A new drag session: the commands pushed with one session number merge into one edit.
    int newSession() { return ++m_session; }

    // Edits, each one undoable command. `session` 0 never merges.
    void changeElements(const QString& text, const QList<DesignerElementRef>& refs,
                        const QList<ReportElement>& after, int session = 0);
    void changeBandHeight(const DesignerBandRef& ref, double height, int session = 0);
    // Anything that adds, removes or reorders elements, bands, groups or sub-reports.
    void changeLayout(const QString& text, const ReportTemplate& after);

    // Replaces the template without history (after loading or saving elsewhere).
    void reset(const ReportTemplate& layout);

    // Called by the commands.
    void applyElements(const QList<DesignerElementRef>& refs, const QList<ReportElement>& values);
    void applyBandHeight(const DesignerBandRef& ref, double height);
    void applyLayout(const ReportTemplate& layout);

signals:
    void elementsChanged(const QList<DesignerElementRef>& refs);
    void bandHeightChanged(const DesignerBandRef& ref);
    void layoutReplaced();

private:
    ReportTemplate m_layout;
    QUndoStack m_undo;
    int m_session = 0;
};
