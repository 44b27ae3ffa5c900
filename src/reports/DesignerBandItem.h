#pragma once
#include "reports/DesignerBandRef.h"

#include <QGraphicsItem>

// A band on the canvas: its area at the printable width, and under it a bar with the band's
// name and height, which is the handle that resizes the band.
class DesignerBandItem : public QGraphicsItem {
public:
    enum { Type = UserType + 1 };
    static constexpr double kBarHeight = 5.0; // millimetres

    DesignerBandItem(const DesignerBandRef& ref, const QString& caption, double width,
                     double height, double grid);

    int type() const override { return Type; }
    const DesignerBandRef& ref() const { return m_ref; }
    double height() const { return m_height; }
    void setHeight(double height);
    void setCurrent(bool current);
    void setGrid(double grid);
    // Label columns: the detail prints side by side, each `width` wide with `gap` between.
    void setColumns(int count, double width, double gap);

    QRectF area() const { return QRectF(0, 0, m_width, m_height); }
    QRectF bar() const { return QRectF(0, m_height, m_width, kBarHeight); }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    DesignerBandRef m_ref;
    QString m_caption;
    double m_width, m_height, m_grid;
    bool m_current = false;
    int m_columns = 1;
    double m_columnWidth = 0, m_columnGap = 0;
};
