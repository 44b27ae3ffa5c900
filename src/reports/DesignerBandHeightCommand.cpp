/*
 * Undoable change of one band's height. Redo and undo pass the stored after or before height to
 * the document, and merging keeps a whole drag as one step.
 */
#include "reports/DesignerBandHeightCommand.h"

#include "reports/DesignerDocument.h"

DesignerBandHeightCommand::DesignerBandHeightCommand(DesignerDocument& doc,
                                                     const DesignerBandRef& ref, double before,
                                                     double after, int session)
    : QUndoCommand(QStringLiteral("Altura da banda")), m_doc(doc), m_ref(ref), m_before(before),
      m_after(after), m_session(session) {}

void DesignerBandHeightCommand::redo() {
    m_doc.applyBandHeight(m_ref, m_after);
}

void DesignerBandHeightCommand::undo() {
    m_doc.applyBandHeight(m_ref, m_before);
}

bool DesignerBandHeightCommand::mergeWith(const QUndoCommand* other) {
    const auto* o = static_cast<const DesignerBandHeightCommand*>(other);
    // Session 0 never merges, and a later command of the same session that targets another band
    // stays separate.
    if (m_session == 0 || o->m_session != m_session || !(o->m_ref == m_ref)) return false;
    m_after = o->m_after;
    // A drag that ends where it began is no edit at all.
    setObsolete(m_after == m_before);
    return true;
}
