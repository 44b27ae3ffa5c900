#pragma once
#include "reports/ReportTemplate.h"

#include <QUndoCommand>

class DesignerDocument;

// An edit of the template's structure (elements added, removed or pasted; bands, groups
// and sub-reports added, removed or reordered; the built-in template put back): the whole
// template is swapped, so references held by older commands stay true.
class DesignerLayoutCommand : public QUndoCommand {
public:
    DesignerLayoutCommand(DesignerDocument& doc, const QString& text, const ReportTemplate& before,
                          const ReportTemplate& after);

    void redo() override;
    void undo() override;

private:
    DesignerDocument& m_doc;
    ReportTemplate m_before, m_after;
};
