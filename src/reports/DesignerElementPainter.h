#pragma once
#include "reports/ReportDocument.h"
#include "reports/ReportTemplate.h"

class QPainter;
class ReportPipelines;

// Draws one element on the designer's canvas the way it prints: the element is laid out on
// its own by the report renderer, and its display list is painted in millimetres. Without
// data a field shows its name in brackets and a barcode a sample value.
class DesignerElementPainter {
public:
    // `sectionPipeline` is the pipeline of the element's section (for unqualified fields);
    // `data` null draws the design view.
    DesignerElementPainter(const ReportElement& element, const QString& sectionPipeline,
                           const ReportPipelines* data);

    // Paints with the painter in millimetres, the element's top-left corner at the origin.
    void paint(QPainter& painter) const;
    // The text the element shows (the renderer's lines joined), for tests and hints.
    QString text() const;

private:
    ReportElement m_element;
    ReportDocument m_doc;
};
