#pragma once
#include "reports/DesignerBandRef.h"

#include <QUndoCommand>

class DesignerDocument;

// Changes one or more elements in place (position, size, any property): redo puts the new
// values, undo the old ones. The commands of one drag merge, so a drag is one edit.
class DesignerElementsCommand : public QUndoCommand {
public:
    DesignerElementsCommand(DesignerDocument& doc, const QString& text,
                            const QList<DesignerElementRef>& refs,
                            const QList<ReportElement>& before, const QList<ReportElement>& after,
                            int session);

    void redo() override;
    void undo() override;
    int id() const override { return 1; }
    bool mergeWith(const QUndoCommand* other) override;
    int session() const { return m_session; }

private:
    DesignerDocument& m_doc;
    QList<DesignerElementRef> m_refs;
    QList<ReportElement> m_before, m_after;
    int m_session;
};
