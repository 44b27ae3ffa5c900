#pragma once
#include "reports/DesignerBandRef.h"
#include "reports/DesignerElementPainter.h"

#include <QGraphicsItem>

#include <memory>

class ReportPipelines;

// One element on the canvas, a child of its band's item, placed in millimetres from the
// band's top-left corner. It draws what prints, a faint frame, and when selected its eight
// resize handles.
class DesignerElementItem : public QGraphicsItem {
public:
    enum { Type = UserType + 2 };
    // Handles clockwise from the top-left corner.
    enum Handle { None = -1, TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left };

    DesignerElementItem(const DesignerElementRef& ref, const ReportElement& element,
                        const QString& sectionPipeline, const ReportPipelines* data,
                        QGraphicsItem* parent);

    int type() const override { return Type; }
    const DesignerElementRef& ref() const { return m_ref; }
    const ReportElement& element() const { return m_element; }
    void setElement(const ReportElement& element);

    // The text the element shows now (the field's name, or its data when shown).
    QString shownText() const { return painterFor().text(); }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // The handle under a point in item coordinates, handles being `size` millimetres wide.
    Handle handleAt(const QPointF& pos, double size) const;
    // The rectangle after dragging handle `h` by `delta` (each edge may then be snapped).
    static QRectF resized(const QRectF& r, Handle h, const QPointF& delta);
    static bool movesLeft(Handle h) { return h == TopLeft || h == Left || h == BottomLeft; }
    static bool movesRight(Handle h) { return h == TopRight || h == Right || h == BottomRight; }
    static bool movesTop(Handle h) { return h == TopLeft || h == Top || h == TopRight; }
    static bool movesBottom(Handle h) { return h == BottomLeft || h == Bottom || h == BottomRight; }

private:
    QRectF frame() const { return QRectF(QPointF(0, 0), m_element.rect.size()); }
    QPointF handlePos(Handle h) const;
    const DesignerElementPainter& painterFor() const;

    DesignerElementRef m_ref;
    ReportElement m_element;
    QString m_sectionPipeline;
    const ReportPipelines* m_data;
    mutable std::unique_ptr<DesignerElementPainter> m_painter; // laid out again after a change
};
