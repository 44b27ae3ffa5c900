/*
 * Canvas item for one band: it paints grid dots and label-column guides over the band's area, then
 * the bar below with the caption and height. Each setter stores its value and repaints; only a
 * height change alters the geometry.
 */
#include "reports/DesignerBandItem.h"

#include "core/Formats.h"

#include <QPainter>

DesignerBandItem::DesignerBandItem(const DesignerBandRef& ref, const QString& caption, double width,
                                   double height, double grid)
    : m_ref(ref), m_caption(caption), m_width(width), m_height(height), m_grid(grid) {
    // A z of -1 keeps the band behind sibling items left at z 0.
    setZValue(-1);
}

void DesignerBandItem::setHeight(double height) {
    prepareGeometryChange();
    m_height = height;
    update();
}

void DesignerBandItem::setCurrent(bool current) {
    m_current = current;
    update();
}

void DesignerBandItem::setGrid(double grid) {
    m_grid = grid;
    update();
}

void DesignerBandItem::setColumns(int count, double width, double gap) {
    m_columns = count;
    // Without a given width the columns share the band: width 190, 3 columns and gap 5 give (190 -
    // 10) / 3 = 60 mm each.
    m_columnWidth = width > 0 ? width : (m_width - gap * (count - 1)) / std::max(1, count);
    m_columnGap = gap;
    update();
}

QRectF DesignerBandItem::boundingRect() const {
    return QRectF(0, 0, m_width, m_height + kBarHeight);
}

void DesignerBandItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    // Pixels per millimetre. Dots 5 mm apart are drawn from 1.6 px/mm upward, where they sit 8 px
    // apart.
    const double px = std::max(0.01, painter->worldTransform().m11());
    // Grid dots every 5 mm when they are far enough apart to help.
    if (m_grid > 0 && 5.0 * px >= 8) {
        painter->setPen(QPen(QColor(205, 205, 225), 0));
        for (double y = 0; y <= m_height + 0.001; y += 5.0)
            for (double x = 0; x <= m_width + 0.001; x += 5.0)
                painter->drawPoint(QPointF(x, y));
    }
    if (m_columns > 1) {
        painter->setPen(QPen(QColor(230, 140, 60), 0, Qt::DashLine));
        for (int i = 0; i < m_columns; ++i) {
            const double left = i * (m_columnWidth + m_columnGap);
            painter->drawLine(QPointF(left + m_columnWidth, 0),
                              QPointF(left + m_columnWidth, m_height));
            // The first column's left edge is the band's own edge, so only later columns draw one.
            if (i > 0) painter->drawLine(QPointF(left, 0), QPointF(left, m_height));
        }
    }
    const QRectF b = bar();
    painter->setPen(QPen(QColor(150, 150, 150), 0));
    painter->setBrush(m_current ? QColor(196, 214, 240) : QColor(225, 225, 225));
    painter->drawRect(b);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(30);
    painter->save();
    // At a tenth of the scale the 30 px font is 3 mm high, and the insets of 15 and 30 leave 1.5
    // mm on each side.
    painter->scale(0.1, 0.1);
    painter->setFont(f);
    painter->setPen(QColor(60, 60, 60));
    const QString text =
        QStringLiteral("\u25B2 %1 (%2 mm)").arg(m_caption, formats::number(m_height, 1));
    painter->drawText(QRectF(b.x() * 10 + 15, b.y() * 10, b.width() * 10 - 30, b.height() * 10),
                      Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
}
