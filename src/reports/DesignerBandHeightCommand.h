#pragma once
#include "reports/DesignerBandRef.h"

#include <QUndoCommand>

class DesignerDocument;

// A band's height, set by dragging its lower edge or typing it; one drag is one edit.
class DesignerBandHeightCommand : public QUndoCommand {
public:
    DesignerBandHeightCommand(DesignerDocument& doc, const DesignerBandRef& ref, double before,
                              double after, int session);

    void redo() override;
    void undo() override;
    int id() const override { return 2; }
    bool mergeWith(const QUndoCommand* other) override;
    int session() const { return m_session; }

private:
    DesignerDocument& m_doc;
    DesignerBandRef m_ref;
    double m_before, m_after;
    int m_session;
};
