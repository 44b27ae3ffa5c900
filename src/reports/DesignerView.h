#pragma once
#include "reports/DesignerBandRef.h"

#include <QGraphicsView>
#include <QHash>

#include <optional>

class DesignerBandItem;
class DesignerDocument;
class DesignerElementItem;
class ReportPipelines;

// The canvas: the page at true scale (scene units are millimetres) with its margins, the
// bands one under another, and the elements as they print. It turns the mouse and the
// keyboard into edits of the document: select (click, Ctrl/Shift click, rubber band),
// move, resize, snap, resize bands by their bar, and drop new elements on a band.
class DesignerView : public QGraphicsView {
    Q_OBJECT
public:
    explicit DesignerView(DesignerDocument& doc, QWidget* parent = nullptr);
    ~DesignerView() override;

    // The report's data, shown in the elements when `show` is on.
    void setData(const ReportPipelines* data, bool show);
    bool showsData() const { return m_showData; }
    void setSnapToGrid(bool on);
    bool snapsToGrid() const { return m_snapToGrid; }
    static constexpr double kGrid = 1.0;     // millimetres, also the arrow keys' step
    static constexpr double kFineStep = 0.1; // arrow keys with Shift

    // The selection, the first selected first (it is what Align lines the others up with).
    QList<DesignerElementRef> selection() const { return m_order; }
    void selectElements(const QList<DesignerElementRef>& refs);

    // The band new elements, groups and sub-reports go to.
    DesignerBandRef currentBand() const { return m_current; }
    void setCurrentBand(const DesignerBandRef& ref);

    // The next click on a band puts an element of this kind there; nothing disarms.
    void armTool(std::optional<ReportElement::Type> type);
    std::optional<ReportElement::Type> armedTool() const { return m_tool; }

    // Pixels per millimetre at 100 %.
    double baseScale() const;
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);

    // Where a point of a band (millimetres from its top-left corner) is in the viewport.
    QPoint viewportPoint(const DesignerBandRef& band, const QPointF& mm) const;
    DesignerBandItem* bandItem(const DesignerBandRef& ref) const;
    DesignerElementItem* elementItem(const DesignerElementRef& ref) const;

signals:
    void selectionChanged();
    void currentBandChanged();
    void dropRequested(ReportElement::Type type, const DesignerBandRef& band, const QPointF& mm);
    void deleteRequested();
    void pointerAt(const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    enum class Drag { None, Move, Resize, Band };

    void rebuild();
    void relayout();
    void onElementsChanged(const QList<DesignerElementRef>& refs);
    void onBandHeightChanged(const DesignerBandRef& ref);
    void onSceneSelection();
    DesignerBandItem* bandAt(const QPointF& scenePos, bool barOnly) const;
    DesignerElementItem* elementAt(const QPointF& scenePos) const;
    // Snapping against the other elements of `band` (those not being dragged).
    class DesignerSnapper snapperFor(const DesignerBandRef& band) const;
    void moveSelection(const QPointF& delta, int session, bool snap);
    void resizeSelection(const QPointF& delta);
    // A move that ended over another band takes the elements there.
    bool moveToBand(DesignerBandItem* target);

    DesignerDocument& m_doc;
    QGraphicsScene* m_scene;
    QGraphicsRectItem* m_page = nullptr;
    QList<QGraphicsItem*> m_guides;
    QList<DesignerBandItem*> m_bands;
    QHash<QString, DesignerElementItem*> m_elements; // by a key of the reference
    QList<DesignerElementRef> m_order;
    DesignerBandRef m_current;
    const ReportPipelines* m_data = nullptr;
    bool m_showData = false;
    bool m_snapToGrid = true;
    double m_zoom = 1.0;
    std::optional<ReportElement::Type> m_tool;
    bool m_rebuilding = false;

    // The drag under way.
    Drag m_drag = Drag::None;
    QPointF m_pressScene;
    int m_session = 0;
    QList<DesignerElementRef> m_dragRefs;
    QList<QRectF> m_dragStart;
    DesignerElementItem* m_dragItem = nullptr;
    bool m_clickOnly =
        false; // a press on one of several selected: a click without a move keeps it alone
    int m_handle = -1;
    DesignerBandItem* m_dragBand = nullptr;
    double m_bandStart = 0;
};
