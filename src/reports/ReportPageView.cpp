/*
 * Paints one page of a ReportDocument at logical DPI times the zoom, on a dark desk with a margin
 * and a drop shadow. setDocument and setZoom resize the widget to sizeHint, so an enclosing scroll
 * area follows the page size.
 */
#include "reports/ReportPageView.h"

#include "reports/ReportDocument.h"

#include <QPainter>

ReportPageView::ReportPageView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void ReportPageView::setDocument(const ReportDocument* document) {
    m_document = document;
    m_page = 0;
    // A new document restarts at page 0, and the widget takes that document's page size.
    resize(sizeHint());
    update();
}

void ReportPageView::setPage(int index) {
    m_page = index;
    update();
}

void ReportPageView::setZoom(double zoom) {
    m_zoom = zoom;
    resize(sizeHint());
    update();
}

double ReportPageView::baseScale() const {
    return logicalDpiX() / 72.0;
}

QSizeF ReportPageView::pageSizeAtFullScale() const {
    // Without a document, an A4 size in points still gives the widget a size.
    const QSizeF points = m_document ? m_document->pageSize : QSizeF(595, 842);
    return points * baseScale();
}

QSize ReportPageView::sizeHint() const {
    const QSizeF s = pageSizeAtFullScale() * m_zoom;
    // Example at 96 dpi and zoom 1: 595×1.333≈793.3, rounded up to 794, plus 20 gives 814 wide;
    // 842 gives 1123+20=1143 high.
    return QSize(int(std::ceil(s.width())) + 2 * kMargin, int(std::ceil(s.height())) + 2 * kMargin);
}

void ReportPageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Dark));
    if (!m_document || m_document->pageCount() == 0) return;
    const QSizeF s = pageSizeAtFullScale() * m_zoom;
    const QRectF paper(kMargin, kMargin, s.width(), s.height());
    // The shadow, 3 pixels down and right, is drawn first so the paper covers all but its edge.
    p.fillRect(paper.translated(3, 3), QColor(60, 60, 60));
    p.fillRect(paper, Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The clip keeps anything drawn past the paper off the desk.
    p.setClipRect(paper);
    p.translate(kMargin, kMargin);
    const double k = baseScale() * m_zoom;
    p.scale(k, k);
    m_document->paintPage(p, m_page);
}
