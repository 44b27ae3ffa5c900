/*
 * Stores a before and an after copy of the same elements. Redo and undo only hand one copy or the
 * other to the document's applyElements. A later command with the same non-zero session and the
 * same references folds into this one, which keeps its own before and takes the latest after.
 */
#include "reports/DesignerElementsCommand.h"

#include "reports/DesignerDocument.h"

DesignerElementsCommand::DesignerElementsCommand(DesignerDocument& doc, const QString& text,
                                                 const QList<DesignerElementRef>& refs,
                                                 const QList<ReportElement>& before,
                                                 const QList<ReportElement>& after, int session)
    : QUndoCommand(text), m_doc(doc), m_refs(refs), m_before(before), m_after(after),
      m_session(session) {}

void DesignerElementsCommand::redo() {
    m_doc.applyElements(m_refs, m_after);
}

void DesignerElementsCommand::undo() {
    m_doc.applyElements(m_refs, m_before);
}

bool DesignerElementsCommand::mergeWith(const QUndoCommand* other) {
    const auto* o = static_cast<const DesignerElementsCommand*>(other);
    // Session 0 never merges, so one-off edits stay separate. The static_cast relies on QUndoStack
    // calling mergeWith only for a command whose id matches.
    if (m_session == 0 || o->m_session != m_session || o->m_refs != m_refs) return false;
    m_after = o->m_after;
    // A drag that ends where it began is no edit at all.
    setObsolete(m_after == m_before);
    return true;
}
