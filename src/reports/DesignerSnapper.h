#pragma once
#include <QList>
#include <QRectF>

// Where a dragged edge comes to rest: on an edge of another element when one is near
// (within `tolerance`), else on the grid (when the grid is on). All in millimetres.
class DesignerSnapper {
public:
    double grid = 0;      // 0: no grid
    double tolerance = 0; // how near an element's edge pulls
    QList<double> xs, ys; // the other elements' left and right, top and bottom edges

    // Adds the edges of `r`.
    void addEdges(const QRectF& r);

    // A position on one axis.
    double snapX(double x) const { return snap(x, xs); }
    double snapY(double y) const { return snap(y, ys); }
    // The offset that puts a moved rectangle on the nearest edge (either of its sides), or its
    // top-left corner on the grid.
    QPointF snapMove(const QRectF& moved) const;

private:
    double snap(double v, const QList<double>& edges) const;
    double onGrid(double v) const;
};
