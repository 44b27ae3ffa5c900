/*
 * Shows the document's layout as a page with one band item per enabled band stacked down it, each
 * carrying its elements as child items, all in millimetres scaled to screen pixels. rebuild()
 * throws the scene away and builds it again from the layout, while onElementsChanged and
 * onBandHeightChanged patch items in place. m_order keeps the selection in the order it was made,
 * its first element anchoring zoom and the current band. A left press starts a move, resize or
 * band-height drag whose edits all carry one document session, and releasing a move may carry the
 * selection into another band.
 */
#include "reports/DesignerView.h"

#include "core/Formats.h"
#include "reports/DesignerBandItem.h"
#include "reports/DesignerDocument.h"
#include "reports/DesignerElementItem.h"
#include "reports/DesignerElementsCommand.h"
#include "reports/DesignerSnapper.h"

#include <QGraphicsRectItem>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <functional>

namespace {

// Joins every subreport step, then the band's slot, group and index, then the element index, so
// equal refs give equal keys in m_elements; with no path, slot value 2, group 0 and element 3 give
// "2.0#3".
QString keyOf(const DesignerElementRef& ref) {
    QString k;
    for (const DesignerSubreportStep& s : ref.band.path)
        k += QStringLiteral("%1.%2.%3/").arg(int(s.slot)).arg(s.group).arg(s.index);
    return k +
           QStringLiteral("%1.%2#%3").arg(int(ref.band.slot)).arg(ref.band.group).arg(ref.index);
}

// Pixels a pointer may miss an edge or a handle by.
constexpr double kPickPixels = 6.0;

} // namespace

DesignerView::DesignerView(DesignerDocument& doc, QWidget* parent)
    : QGraphicsView(parent), m_doc(doc), m_scene(new QGraphicsScene(this)) {
    setScene(m_scene);
    setBackgroundBrush(QColor(128, 128, 128));
    setDragMode(RubberBandDrag);
    setRubberBandSelectionMode(Qt::IntersectsItemShape);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                   QPainter::SmoothPixmapTransform);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setTransform(QTransform::fromScale(baseScale(), baseScale()));
    connect(m_scene, &QGraphicsScene::selectionChanged, this, &DesignerView::onSceneSelection);
    connect(&m_doc, &DesignerDocument::elementsChanged, this, &DesignerView::onElementsChanged);
    connect(&m_doc, &DesignerDocument::bandHeightChanged, this, &DesignerView::onBandHeightChanged);
    connect(&m_doc, &DesignerDocument::layoutReplaced, this, &DesignerView::rebuild);
    const QList<DesignerBandRef> bands = DesignerBandRef::enabledBands(m_doc.layout());
    // New elements go to the detail when there is one.
    for (const DesignerBandRef& b : bands)
        if (b.path.isEmpty() && b.slot == DesignerBandSlot::Detail) m_current = b;
    // If no enabled top-level detail band was found, the first enabled band becomes current; with
    // no enabled band at all, m_current keeps its default.
    if (!(m_current.band(m_doc.layout()) && m_current.band(m_doc.layout())->enabled) &&
        !bands.isEmpty())
        m_current = bands.first();
    rebuild();
}

// Cuts off the scene's signals before the scene, a child of this view, is destroyed, so selection
// signals sent while its items go do not reach onSceneSelection on a view being torn down.
DesignerView::~DesignerView() {
    disconnect(m_scene, nullptr, this, nullptr);
}

// Pixels per millimetre at zoom 1: at 96 logical dpi this is 96 / 25.4, about 3.78.
double DesignerView::baseScale() const {
    return logicalDpiX() / 25.4;
}

void DesignerView::setZoom(double zoom) {
    // Zoom stays between a quarter and eight; the view then centres on the first selected element,
    // if any.
    m_zoom = std::clamp(zoom, 0.25, 8.0);
    setTransform(QTransform::fromScale(baseScale() * m_zoom, baseScale() * m_zoom));
    if (!m_order.isEmpty())
        if (DesignerElementItem* item = elementItem(m_order.first())) centerOn(item);
}

void DesignerView::setData(const ReportPipelines* data, bool show) {
    m_data = data;
    // Data is shown only when asked for and a pipeline set is given; either way every element item
    // is built again with the new source.
    m_showData = show && data;
    rebuild();
}

void DesignerView::setSnapToGrid(bool on) {
    m_snapToGrid = on;
    for (DesignerBandItem* b : m_bands)
        b->setGrid(on ? kGrid : 0);
}

DesignerBandItem* DesignerView::bandItem(const DesignerBandRef& ref) const {
    for (DesignerBandItem* b : m_bands)
        if (b->ref() == ref) return b;
    return nullptr;
}

DesignerElementItem* DesignerView::elementItem(const DesignerElementRef& ref) const {
    return m_elements.value(keyOf(ref));
}

QPoint DesignerView::viewportPoint(const DesignerBandRef& band, const QPointF& mm) const {
    const DesignerBandItem* b = bandItem(band);
    return b ? mapFromScene(b->mapToScene(mm)) : QPoint();
}

void DesignerView::rebuild() {
    // The selection is set aside before m_order is cleared so it can be restored once the new
    // items exist; m_rebuilding stops onSceneSelection from rewriting m_order while the scene
    // changes.
    const QList<DesignerElementRef> keep = m_order;
    m_rebuilding = true;
    m_drag = Drag::None;
    m_dragItem = nullptr;
    m_dragBand = nullptr;
    // Clearing deletes every item, including the page, band items, element items and guides, so
    // the lists that point to them are emptied straight after.
    m_scene->clear();
    m_bands.clear();
    m_elements.clear();
    m_guides.clear();
    m_order.clear();
    const ReportTemplate& t = m_doc.layout();
    const QSizeF paper = t.page.paperSize();
    m_page = m_scene->addRect(QRectF(QPointF(0, 0), paper), QPen(QColor(60, 60, 60), 0), Qt::white);
    m_page->setZValue(-3);
    const double width = paper.width() - t.page.marginLeft - t.page.marginRight;
    const QList<DesignerBandRef> refs = DesignerBandRef::enabledBands(t);
    // A current band that is no longer enabled falls back to the first enabled band, or to an
    // empty ref when there is none.
    if (!refs.contains(m_current)) m_current = refs.isEmpty() ? DesignerBandRef() : refs.first();
    for (const DesignerBandRef& ref : refs) {
        const ReportBand* band = ref.band(t);
        const ReportSection* section = ref.section(t);
        auto* item = new DesignerBandItem(ref, ref.caption(t), width, band->height,
                                          m_snapToGrid ? kGrid : 0);
        item->setCurrent(ref == m_current);
        if (ref.slot == DesignerBandSlot::Detail && section && section->columns.count > 1)
            item->setColumns(section->columns.count, section->columns.width, section->columns.gap);
        m_scene->addItem(item);
        m_bands << item;
        const QString pipeline = section && !ref.isPageBand() ? section->pipeline : t.body.pipeline;
        for (int i = 0; i < band->elements.size(); ++i) {
            const DesignerElementRef er{ref, i};
            // Each element item is a child of its band item, so when relayout moves a band, its
            // elements move with it.
            auto* e = new DesignerElementItem(er, band->elements[i], pipeline,
                                              m_showData ? m_data : nullptr, item);
            m_elements.insert(keyOf(er), e);
        }
    }
    relayout();
    m_rebuilding = false;
    // What was selected and still exists stays selected.
    QList<DesignerElementRef> still;
    for (const DesignerElementRef& r : keep)
        if (elementItem(r)) still << r;
    selectElements(still);
    emit currentBandChanged();
}

void DesignerView::relayout() {
    // Stacks the bands from the top margin, each taking its height plus a caption bar: with a top
    // margin of 10 and bands of 20 and 30, the second starts at 30 + kBarHeight. The page grows
    // past the paper when the bands do, and the guides are drawn again to match.
    const ReportTemplate& t = m_doc.layout();
    const QSizeF paper = t.page.paperSize();
    double y = t.page.marginTop;
    for (DesignerBandItem* b : m_bands) {
        b->setPos(t.page.marginLeft, y);
        y += b->height() + DesignerBandItem::kBarHeight;
    }
    const double height = std::max(paper.height(), y + t.page.marginBottom);
    m_page->setRect(0, 0, paper.width(), height);
    for (QGraphicsItem* g : m_guides)
        delete g;
    m_guides.clear();
    const QPen guide(QColor(120, 160, 220), 0, Qt::DashLine);
    const double right = paper.width() - t.page.marginRight, bottom = height - t.page.marginBottom;
    m_guides << m_scene->addLine(t.page.marginLeft, 0, t.page.marginLeft, height, guide)
             << m_scene->addLine(right, 0, right, height, guide)
             << m_scene->addLine(0, t.page.marginTop, paper.width(), t.page.marginTop, guide)
             << m_scene->addLine(0, bottom, paper.width(), bottom, guide);
    for (QGraphicsItem* g : m_guides)
        g->setZValue(-2);
    m_scene->setSceneRect(m_page->rect().adjusted(-10, -10, 10, 10));
}

void DesignerView::onElementsChanged(const QList<DesignerElementRef>& refs) {
    // Only the named items are updated, in place, so selection and drag state survive.
    for (const DesignerElementRef& r : refs)
        if (DesignerElementItem* item = elementItem(r))
            if (const ReportElement* e = m_doc.element(r)) item->setElement(*e);
    emit selectionChanged(); // the panel shows the new values
}

void DesignerView::onBandHeightChanged(const DesignerBandRef& ref) {
    if (DesignerBandItem* b = bandItem(ref))
        if (const ReportBand* band = m_doc.band(ref)) b->setHeight(band->height);
    // A band's new height shifts every band below it, so the whole stack is laid out again.
    relayout();
    emit currentBandChanged();
}

void DesignerView::onSceneSelection() {
    // Ignored while the view itself is changing the scene, so m_order stays as the caller set it.
    if (m_rebuilding) return;
    QList<DesignerElementRef> now;
    for (QGraphicsItem* i : m_scene->selectedItems())
        if (i->type() == DesignerElementItem::Type)
            now << static_cast<DesignerElementItem*>(i)->ref();
    // Elements that are still selected keep their old places and newly selected ones go to the
    // end, so the first one picked stays first: with m_order [A, B] and now {C, A}, m_order
    // becomes [A, C].
    QList<DesignerElementRef> order;
    for (const DesignerElementRef& r : m_order)
        if (now.contains(r)) order << r;
    for (const DesignerElementRef& r : now)
        if (!order.contains(r)) order << r;
    m_order = order;
    emit selectionChanged();
}

void DesignerView::selectElements(const QList<DesignerElementRef>& refs) {
    // m_rebuilding keeps onSceneSelection quiet during the individual setSelected calls, so
    // m_order follows the order of refs minus those with no item, and the current band follows the
    // first of them.
    m_rebuilding = true;
    m_scene->clearSelection();
    for (const DesignerElementRef& r : refs)
        if (DesignerElementItem* i = elementItem(r)) i->setSelected(true);
    m_rebuilding = false;
    m_order.clear();
    for (const DesignerElementRef& r : refs)
        if (elementItem(r)) m_order << r;
    if (!m_order.isEmpty()) setCurrentBand(m_order.first().band);
    emit selectionChanged();
}

void DesignerView::setCurrentBand(const DesignerBandRef& ref) {
    if (ref == m_current) return;
    m_current = ref;
    for (DesignerBandItem* b : m_bands)
        b->setCurrent(b->ref() == ref);
    emit currentBandChanged();
}

void DesignerView::armTool(std::optional<ReportElement::Type> type) {
    m_tool = type;
    viewport()->setCursor(type ? Qt::CrossCursor : Qt::ArrowCursor);
}

DesignerBandItem* DesignerView::bandAt(const QPointF& p, bool barOnly) const {
    // A point on a band's caption bar always counts, and with barOnly false a point in its area
    // counts too; the first match in stacking order wins.
    for (DesignerBandItem* b : m_bands) {
        const QPointF local = b->mapFromScene(p);
        if (b->bar().contains(local) || (!barOnly && b->area().contains(local))) return b;
    }
    return nullptr;
}

DesignerElementItem* DesignerView::elementAt(const QPointF& p) const {
    for (QGraphicsItem* i :
         m_scene->items(p, Qt::IntersectsItemShape, Qt::DescendingOrder, transform()))
        if (i->type() == DesignerElementItem::Type) return static_cast<DesignerElementItem*>(i);
    return nullptr;
}

DesignerSnapper DesignerView::snapperFor(const DesignerBandRef& band) const {
    DesignerSnapper s;
    s.grid = m_snapToGrid ? kGrid : 0;
    // Six pixels converted to millimetres at the current scale: at 96 dpi and zoom 1 this is 6 /
    // 3.78, about 1.6 mm.
    s.tolerance = kPickPixels / transform().m11();
    if (const ReportBand* b = m_doc.band(band)) {
        // The dragged elements are left out so they never snap to their own starting positions.
        for (int i = 0; i < b->elements.size(); ++i)
            if (!m_dragRefs.contains(DesignerElementRef{band, i})) s.addEdges(b->elements[i].rect);
        // The band's own edges pull too.
        const QSizeF paper = m_doc.layout().page.paperSize();
        // In band coordinates, the band spans the printable width between the margins and its own
        // height.
        s.addEdges(QRectF(
            0, 0, paper.width() - m_doc.layout().page.marginLeft - m_doc.layout().page.marginRight,
            b->height));
    }
    return s;
}

void DesignerView::mousePressEvent(QMouseEvent* event) {
    const QPointF p = mapToScene(event->position().toPoint());
    if (event->button() != Qt::LeftButton) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    setFocus();
    if (m_tool) {
        // With a tool armed, a press inside a band drops a new element at the band-local point,
        // rounded to the grid when snapping is on; a press anywhere else is simply swallowed.
        if (DesignerBandItem* b = bandAt(p, false)) {
            QPointF at = b->mapFromScene(p);
            if (m_snapToGrid)
                at =
                    QPointF(std::round(at.x() / kGrid) * kGrid, std::round(at.y() / kGrid) * kGrid);
            const ReportElement::Type type = *m_tool;
            const DesignerBandRef band = b->ref(); // a copy: adding builds the scene again
            armTool(std::nullopt);
            setCurrentBand(band);
            emit dropRequested(type, band, at);
        }
        event->accept();
        return;
    }
    m_pressScene = p;
    // A handle of a selected element first: it may stick out of the element.
    const double handle = kPickPixels * 1.5 / transform().m11();
    for (const DesignerElementRef& r : m_order) {
        DesignerElementItem* item = elementItem(r);
        if (!item) continue;
        const int h = item->handleAt(item->mapFromScene(p), handle);
        if (h != DesignerElementItem::None) {
            // A resize drags only the element whose handle was hit, even within a larger
            // selection.
            m_drag = Drag::Resize;
            m_dragItem = item;
            m_handle = h;
            m_dragRefs = {r};
            m_dragStart = {item->element().rect};
            // Every edit of this drag carries this session, and moveToBand uses it to recognise
            // the drag's own edit.
            m_session = m_doc.newSession();
            event->accept();
            return;
        }
    }
    if (DesignerElementItem* item = elementAt(p)) {
        // Ctrl toggles, Shift adds, and a plain click on an unselected element selects only that
        // element.
        const bool toggle = event->modifiers() & Qt::ControlModifier;
        const bool add = event->modifiers() & Qt::ShiftModifier;
        if (toggle) {
            item->setSelected(!item->isSelected());
        } else if (add) {
            item->setSelected(true);
        } else if (!item->isSelected()) {
            m_scene->clearSelection();
            item->setSelected(true);
        } else {
            // A plain press on an element already in a larger selection keeps the selection so the
            // group can be dragged; if the pointer then moves less than three pixels, the release
            // narrows the selection to this element.
            m_clickOnly = m_order.size() > 1;
        }
        setCurrentBand(item->ref().band);
        if (item->isSelected()) {
            m_drag = Drag::Move;
            m_dragItem = item;
            m_dragRefs = m_order;
            m_dragStart.clear();
            // Start rectangles are saved in m_dragRefs order, so each move places the elements at
            // start plus the whole delta rather than adding up steps.
            for (const DesignerElementRef& r : m_dragRefs)
                m_dragStart << m_doc.element(r)->rect;
            m_session = m_doc.newSession();
        }
        event->accept();
        return;
    }
    if (DesignerBandItem* b = bandAt(p, true)) {
        setCurrentBand(b->ref());
        m_drag = Drag::Band;
        m_dragBand = b;
        m_bandStart = b->height();
        m_session = m_doc.newSession();
        event->accept();
        return;
    }
    if (DesignerBandItem* b = bandAt(p, false)) setCurrentBand(b->ref());
    // Empty paper: the rubber band (Ctrl adds to the selection).
    if (!(event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
        m_scene->clearSelection();
    QGraphicsView::mousePressEvent(event);
}

void DesignerView::moveSelection(const QPointF& delta, int session, bool snap) {
    QPointF d = delta;
    // Only the pressed element is snapped, and the resulting extra offset moves every element:
    // with tolerance 1.5, a left edge starting at 10 and dragged 4.3 to 14.3 near an edge at 15
    // gains 0.7, so all elements move by 5.
    if (snap && m_dragItem) {
        const int anchor = int(m_dragRefs.indexOf(m_dragItem->ref()));
        if (anchor >= 0) {
            const DesignerSnapper s = snapperFor(m_dragItem->ref().band);
            d += s.snapMove(m_dragStart[anchor].translated(d));
        }
    }
    QList<ReportElement> after;
    for (int i = 0; i < m_dragRefs.size(); ++i) {
        ReportElement e = *m_doc.element(m_dragRefs[i]);
        e.rect.moveTopLeft(m_dragStart[i].topLeft() + d);
        after << e;
    }
    m_doc.changeElements(QStringLiteral("Mover"), m_dragRefs, after, session);
}

void DesignerView::resizeSelection(const QPointF& delta) {
    const auto h = DesignerElementItem::Handle(m_handle);
    QRectF r = DesignerElementItem::resized(m_dragStart.first(), h, delta);
    const DesignerSnapper s = snapperFor(m_dragRefs.first().band);
    // Each side that the handle moves is snapped but never past the opposite side, so sizes stay
    // non-negative: a left side snapping to 20 while the right is at 18 stops at 18.
    if (DesignerElementItem::movesLeft(h)) r.setLeft(std::min(s.snapX(r.left()), r.right()));
    if (DesignerElementItem::movesRight(h)) r.setRight(std::max(s.snapX(r.right()), r.left()));
    if (DesignerElementItem::movesTop(h)) r.setTop(std::min(s.snapY(r.top()), r.bottom()));
    if (DesignerElementItem::movesBottom(h)) r.setBottom(std::max(s.snapY(r.bottom()), r.top()));
    ReportElement e = *m_doc.element(m_dragRefs.first());
    e.rect = r;
    m_doc.changeElements(QStringLiteral("Redimensionar"), m_dragRefs, {e}, m_session);
}

void DesignerView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = mapToScene(event->position().toPoint());
    // The status text gives band-local millimetres; y is capped at the band height, so points
    // below the area read as its bottom.
    if (DesignerBandItem* b = bandAt(p, false)) {
        const QPointF at = b->mapFromScene(p);
        emit pointerAt(QStringLiteral("%1  x %2 mm  y %3 mm")
                           .arg(b->ref().caption(m_doc.layout()), formats::number(at.x(), 1),
                                formats::number(std::min(at.y(), b->height()), 1)));
    }
    const QPointF delta = p - m_pressScene;
    if (m_clickOnly && QLineF(mapFromScene(p), mapFromScene(m_pressScene)).length() >= 3)
        m_clickOnly = false;
    switch (m_drag) {
    case Drag::Move:
        moveSelection(delta, m_session, true);
        break;
    case Drag::Resize:
        resizeSelection(delta);
        break;
    case Drag::Band: {
        // Heights never go below zero and are rounded to the grid when snapping is on; were kGrid
        // 5, 12.4 would become 10.
        double h = std::max(0.0, m_bandStart + delta.y());
        if (m_snapToGrid) h = std::round(h / kGrid) * kGrid;
        m_doc.changeBandHeight(m_dragBand->ref(), h, m_session);
        break;
    }
    case Drag::None: {
        // The pointer tells what a press would do.
        Qt::CursorShape shape = m_tool ? Qt::CrossCursor : Qt::ArrowCursor;
        const double handle = kPickPixels * 1.5 / transform().m11();
        // Over the selected elements' handles, the cursor shows the resize direction, with a later
        // element in m_order winning over an earlier one; a missing item gives -1, which matches
        // no handle.
        for (const DesignerElementRef& r : m_order) {
            DesignerElementItem* item = elementItem(r);
            const int h = item ? item->handleAt(item->mapFromScene(p), handle) : -1;
            if (h == DesignerElementItem::TopLeft || h == DesignerElementItem::BottomRight)
                shape = Qt::SizeFDiagCursor;
            else if (h == DesignerElementItem::TopRight || h == DesignerElementItem::BottomLeft)
                shape = Qt::SizeBDiagCursor;
            else if (h == DesignerElementItem::Left || h == DesignerElementItem::Right)
                shape = Qt::SizeHorCursor;
            else if (h == DesignerElementItem::Top || h == DesignerElementItem::Bottom)
                shape = Qt::SizeVerCursor;
        }
        if (shape == Qt::ArrowCursor && bandAt(p, true) && !elementAt(p)) shape = Qt::SplitVCursor;
        viewport()->setCursor(shape);
        QGraphicsView::mouseMoveEvent(event);
        return;
    }
    }
    event->accept();
}

bool DesignerView::moveToBand(DesignerBandItem* target) {
    // Elements are carried over only when the whole selection lies in one band and is dropped on a
    // different band; returning false leaves the drag's normal edit in place.
    const DesignerBandRef from = m_dragItem->ref().band;
    if (!target || target->ref() == from) return false;
    const DesignerBandRef to = target->ref(); // the items go when the scene is built again
    for (const DesignerElementRef& r : m_dragRefs)
        if (!(r.band == from)) return false; // a selection across bands stays in its bands
    DesignerBandItem* source = bandItem(from);
    const int anchor = int(m_dragRefs.indexOf(m_dragItem->ref()));
    if (!source || anchor < 0) return false;
    const QPointF delta =
        m_doc.element(m_dragRefs[anchor])->rect.topLeft() - m_dragStart[anchor].topLeft();
    // The drag's own edit gives way to one edit that moves the elements across.
    QUndoStack& undo = m_doc.undoStack();
    const auto* top =
        undo.index() > 0
            ? dynamic_cast<const DesignerElementsCommand*>(undo.command(undo.index() - 1))
            : nullptr;
    // When the newest undo command belongs to this drag, it is undone, so the layout copy below
    // holds the elements at their start places; delta was read first and is reapplied.
    if (top && top->session() == m_session) undo.undo();
    // The shift re-expresses y from the source band in the target band: a start y of 5 in a band
    // at 50, dragged down 70 into a band at 120, lands at 5 + 70 - 70 = 5.
    const double shift = source->scenePos().y() - target->scenePos().y();
    ReportTemplate t = m_doc.layout();
    ReportBand* src = from.band(t);
    ReportBand* dst = to.band(t);
    QList<int> indices;
    for (const DesignerElementRef& r : m_dragRefs)
        indices << r.index;
    // Indices are removed from the highest down so that takeAt never shifts one still to come;
    // prepend restores ascending order before the elements are appended to the end of the target
    // band.
    std::sort(indices.begin(), indices.end(), std::greater<int>());
    QList<ReportElement> moved;
    for (const int i : indices) {
        ReportElement e = src->elements.takeAt(i);
        e.rect.translate(delta + QPointF(0, shift));
        moved.prepend(e);
    }
    QList<DesignerElementRef> refs;
    for (const ReportElement& e : moved) {
        dst->elements << e;
        refs << DesignerElementRef{to, int(dst->elements.size() - 1)};
    }
    // m_order is emptied because its indices now name other elements, so a rebuild from the new
    // layout cannot reselect them.
    m_order.clear();
    m_doc.changeLayout(QStringLiteral("Mover para outra banda"), t);
    selectElements(refs);
    setCurrentBand(to);
    return true;
}

void DesignerView::mouseReleaseEvent(QMouseEvent* event) {
    if (m_drag != Drag::None && event->button() == Qt::LeftButton) {
        const QPointF p = mapToScene(event->position().toPoint());
        // Only a move released inside another band's area, not on its bar, may change band; a
        // successful carry cancels the click-only narrowing.
        DesignerBandItem* over = m_drag == Drag::Move && m_dragItem ? bandAt(p, false) : nullptr;
        if (over && over->area().contains(over->mapFromScene(p)) && moveToBand(over))
            m_clickOnly = false;
        if (m_clickOnly && m_dragItem) {
            const DesignerElementRef only = m_dragItem->ref();
            selectElements({only});
        }
        m_clickOnly = false;
        m_drag = Drag::None;
        m_dragItem = nullptr;
        m_dragBand = nullptr;
        m_dragRefs.clear();
        m_dragStart.clear();
        m_session = 0;
        event->accept();
        return;
    }
    QGraphicsView::mouseReleaseEvent(event);
}

void DesignerView::keyPressEvent(QKeyEvent* event) {
    QPointF d;
    switch (event->key()) {
    case Qt::Key_Left:
        d = {-1, 0};
        break;
    case Qt::Key_Right:
        d = {1, 0};
        break;
    case Qt::Key_Up:
        d = {0, -1};
        break;
    case Qt::Key_Down:
        d = {0, 1};
        break;
    case Qt::Key_Delete:
        emit deleteRequested();
        event->accept();
        return;
    case Qt::Key_Escape:
        if (m_tool)
            armTool(std::nullopt);
        else
            selectElements({});
        event->accept();
        return;
    default:
        QGraphicsView::keyPressEvent(event);
        return;
    }
    event->accept();
    if (m_order.isEmpty()) return;
    // Shift steps by kFineStep and otherwise by kGrid; Ctrl changes the size instead of the
    // position, and the size never drops below zero.
    d *= (event->modifiers() & Qt::ShiftModifier) ? kFineStep : kGrid;
    QList<ReportElement> after;
    for (const DesignerElementRef& r : m_order) {
        ReportElement e = *m_doc.element(r);
        if (event->modifiers() & Qt::ControlModifier) // Ctrl: the size, not the place
            e.rect.setSize(QSizeF(std::max(0.0, e.rect.width() + d.x()),
                                  std::max(0.0, e.rect.height() + d.y())));
        else
            e.rect.translate(d);
        after << e;
    }
    m_doc.changeElements(event->modifiers() & Qt::ControlModifier ? QStringLiteral("Redimensionar")
                                                                  : QStringLiteral("Mover"),
                         m_order, after);
}

void DesignerView::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        // Ctrl with the wheel zooms in by a quarter or out by a fifth for each event, and a zero
        // delta zooms out; 1.0 goes to 1.25, then 1.5625, and setZoom keeps the result within its
        // limits.
        setZoom(m_zoom * (event->angleDelta().y() > 0 ? 1.25 : 0.8));
        event->accept();
        return;
    }
    QGraphicsView::wheelEvent(event);
}
