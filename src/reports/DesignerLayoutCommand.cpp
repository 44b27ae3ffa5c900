/*
 * Keeps two whole copies of the template, and redo or undo hands one of them to the document's
 * applyLayout, so each step replaces the layout entirely.
 */
#include "reports/DesignerLayoutCommand.h"

#include "reports/DesignerDocument.h"

DesignerLayoutCommand::DesignerLayoutCommand(DesignerDocument& doc, const QString& text,
                                             const ReportTemplate& before,
                                             const ReportTemplate& after)
    : QUndoCommand(text), m_doc(doc), m_before(before), m_after(after) {}

void DesignerLayoutCommand::redo() {
    m_doc.applyLayout(m_after);
}

void DesignerLayoutCommand::undo() {
    m_doc.applyLayout(m_before);
}
