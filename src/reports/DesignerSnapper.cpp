/*
 * Snaps dragged positions in millimetres. nearest() tries every pair of a candidate side and a
 * collected edge and keeps the smallest offset within tolerance. snap() and snapMove() use that
 * offset when one exists and otherwise fall back to the grid. Edges from addEdges() must be in xs
 * and ys before snapping.
 */
#include "reports/DesignerSnapper.h"

#include <cmath>
#include <optional>

namespace {

// The smallest offset that brings one of `sides` onto one of `edges`.
std::optional<double> nearest(std::initializer_list<double> sides, const QList<double>& edges,
                              double tolerance) {
    std::optional<double> best;
    for (const double side : sides)
        for (const double e : edges) {
            const double d = e - side;
            if (std::abs(d) <= tolerance && (!best || std::abs(d) < std::abs(*best))) best = d;
        }
    return best;
}

} // namespace

void DesignerSnapper::addEdges(const QRectF& r) {
    xs << r.left() << r.right();
    ys << r.top() << r.bottom();
}

double DesignerSnapper::onGrid(double v) const {
    // With a grid of 5, 12.4 becomes round(2.48) * 5 = 10 and 13 becomes 15; a grid of 0 returns
    // the value unchanged.
    return grid > 0 ? std::round(v / grid) * grid : v;
}

double DesignerSnapper::snap(double v, const QList<double>& edges) const {
    if (auto d = nearest({v}, edges, tolerance)) return v + *d;
    return onGrid(v);
}

QPointF DesignerSnapper::snapMove(const QRectF& moved) const {
    QPointF offset;
    if (auto d = nearest({moved.left(), moved.right()}, xs, tolerance))
        offset.setX(*d);
    else
        offset.setX(onGrid(moved.left()) - moved.left());
    if (auto d = nearest({moved.top(), moved.bottom()}, ys, tolerance))
        offset.setY(*d);
    else
        offset.setY(onGrid(moved.top()) - moved.top());
    return offset;
}
