/*
 * Canvas item for one element: it keeps a copy of the element and a painter, built on first use,
 * that lays the element out as it prints. setElement drops that painter unless only the position
 * changed. Hit testing, handles and resizing all use a frame at the item's origin sized like the
 * element, in millimetres.
 */
#include "reports/DesignerElementItem.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>

namespace {
// Room around the frame for the handles and a line's stroke (millimetres).
constexpr double kMargin = 3.0;
} // namespace

DesignerElementItem::DesignerElementItem(const DesignerElementRef& ref,
                                         const ReportElement& element,
                                         const QString& sectionPipeline,
                                         const ReportPipelines* data, QGraphicsItem* parent)
    : QGraphicsItem(parent), m_ref(ref), m_element(element), m_sectionPipeline(sectionPipeline),
      m_data(data) {
    setFlag(ItemIsSelectable);
    setPos(element.rect.topLeft());
}

void DesignerElementItem::setElement(const ReportElement& element) {
    prepareGeometryChange();
    // Moved only: what it draws stays the same (a drag repaints without laying out again).
    ReportElement placed = m_element;
    placed.rect.moveTopLeft(element.rect.topLeft());
    // Compares the new element with the old one moved to the new corner, so only a pure move keeps
    // the cached layout.
    if (!(placed == element)) m_painter.reset();
    m_element = element;
    setPos(element.rect.topLeft());
    update();
}

const DesignerElementPainter& DesignerElementItem::painterFor() const {
    // Rebuilt lazily after construction or after a reset in setElement, since building it runs the
    // renderer.
    if (!m_painter)
        m_painter = std::make_unique<DesignerElementPainter>(m_element, m_sectionPipeline, m_data);
    return *m_painter;
}

QRectF DesignerElementItem::boundingRect() const {
    return frame().adjusted(-kMargin, -kMargin, kMargin, kMargin);
}

QPainterPath DesignerElementItem::shape() const {
    // Thin lines are still easy to pick.
    QRectF r = frame().normalized();
    const double grow = 0.8;
    // A side thinner than 1.6 mm grows 0.8 mm each way; e.g. a horizontal line of height 0 can be
    // picked within 0.8 mm above or below it.
    if (r.width() < 2 * grow) r.adjust(-grow, 0, grow, 0);
    if (r.height() < 2 * grow) r.adjust(0, -grow, 0, grow);
    QPainterPath p;
    p.addRect(r);
    return p;
}

QPointF DesignerElementItem::handlePos(Handle h) const {
    const QRectF r = frame();
    switch (h) {
    case TopLeft:
        return r.topLeft();
    case Top:
        return {r.center().x(), r.top()};
    case TopRight:
        return r.topRight();
    case Right:
        return {r.right(), r.center().y()};
    case BottomRight:
        return r.bottomRight();
    case Bottom:
        return {r.center().x(), r.bottom()};
    case BottomLeft:
        return r.bottomLeft();
    case Left:
        return {r.left(), r.center().y()};
    default:
        return {};
    }
}

DesignerElementItem::Handle DesignerElementItem::handleAt(const QPointF& pos, double size) const {
    for (int h = TopLeft; h <= Left; ++h) {
        const QPointF c = handlePos(Handle(h));
        // A point hits a handle when it lies within size/2 of the handle's centre on both axes;
        // where handles overlap, the first in enum order wins.
        if (std::abs(pos.x() - c.x()) <= size / 2 && std::abs(pos.y() - c.y()) <= size / 2)
            return Handle(h);
    }
    return None;
}

QRectF DesignerElementItem::resized(const QRectF& r, Handle h, const QPointF& d) {
    double left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();
    // Each dragged edge stops at the opposite one, so the rectangle can reach zero width or height
    // but never flips; e.g. the left edge of 10..30 moved by +25 stops at 30.
    if (movesLeft(h)) left = std::min(left + d.x(), right);
    if (movesRight(h)) right = std::max(right + d.x(), left);
    if (movesTop(h)) top = std::min(top + d.y(), bottom);
    if (movesBottom(h)) bottom = std::max(bottom + d.y(), top);
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

void DesignerElementItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    const QRectF r = frame();
    painter->save();
    // Clipped to the frame plus 1 mm, so drawn content stays by its frame.
    painter->setClipRect(r.adjusted(-1, -1, 1, 1));
    painterFor().paint(*painter);
    painter->restore();

    // Pixels per millimetre, so frames and handles keep their size at every zoom.
    const double px = std::max(0.01, painter->worldTransform().m11());
    // Hidden elements get a red frame; visible lines get no frame, since the line shows its own
    // extent.
    if (!m_element.visible || m_element.type != ReportElement::Type::Line) {
        painter->setPen(
            QPen(m_element.visible ? QColor(170, 170, 170) : QColor(200, 80, 80), 0, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(r);
    }
    if (isSelected()) {
        painter->setPen(QPen(QColor(0, 90, 200), 0, Qt::DashLine));
        painter->drawRect(r);
        // Handles are 6 px wide at any zoom; at 4 px/mm that is 1.5 mm.
        const double s = 6.0 / px;
        painter->setPen(QPen(QColor(0, 60, 160), 0));
        painter->setBrush(QColor(0, 120, 255));
        for (int h = TopLeft; h <= Left; ++h) {
            const QPointF c = handlePos(Handle(h));
            painter->drawRect(QRectF(c.x() - s / 2, c.y() - s / 2, s, s));
        }
    }
}
