/*
 * Turns a generated report's page lists into drawing on any QPainter. Fonts are interned in a
 * per-document list and built ten times too large. paintPage draws one page under a one-tenth
 * scale. paintTo and savePdf walk a page range: the first onto a paged device, the second through
 * ReportPdfFile, so a cancelled or failed PDF leaves no file. Every index an item carries must
 * come from fontIndex on this same document before paintPage reads it.
 */
#include "reports/ReportDocument.h"

#include "reports/ReportFonts.h"
#include "reports/ReportPdfFile.h"

#include <QPagedPaintDevice>
#include <QPainter>

int ReportDocument::fontIndex(const QString& family, double pointSize, bool bold, bool italic,
                              bool underline) {
    // Example: 9 pt becomes 90 pixels; 0.04 pt rounds to 0 and is raised to 1 pixel.
    const int pixels = std::max(1, int(std::lround(pointSize * kFontScale)));
    // An identical style already listed is reused, so items of the same style share one index.
    for (int i = 0; i < m_fonts.size(); ++i) {
        const QFont& f = m_fonts[i];
        if (f.family() == family && f.pixelSize() == pixels && f.bold() == bold &&
            f.italic() == italic && f.underline() == underline)
            return i;
    }
    // The substitutions are registered before the font is created, so a missing Arial resolves to
    // its metric twin.
    ReportFonts::useMetricCompatibleFaces();
    QFont f(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    // Unhinted outlines: the same advances on the screen, the printer and the PDF.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    m_fonts << f;
    // Fonts are only appended, so indexes already handed out stay valid.
    return int(m_fonts.size() - 1);
}

QPageLayout ReportDocument::pageLayout() const {
    // Example: 842×595 points is wide, so it becomes a 595×842 size marked Landscape. A square
    // page counts as portrait.
    const bool wide = pageSize.width() > pageSize.height();
    const QSizeF portrait = wide ? pageSize.transposed() : pageSize;
    return QPageLayout(QPageSize(portrait, QPageSize::Point),
                       wide ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

void ReportDocument::paintPage(QPainter& p, int page) const {
    // A page outside the document paints nothing, so callers need not check the index.
    if (page < 0 || page >= pages.size()) return;
    const double k = kFontScale;
    p.save();
    // Coordinates are multiplied by ten through `scaled` and fonts are ten times their size. The
    // one-tenth scale brings both back to points.
    p.scale(1.0 / k, 1.0 / k);
    auto scaled = [k](const QRectF& r) {
        return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k);
    };
    int currentFont = -1;
    // Together with currentFont (-1 forces the first set), this caches what the painter holds, so
    // runs of text skip repeated setFont and setPen calls.
    QColor textPen; // the pen set for text; invalid once anything else changed it
    QVector<QRectF> bars;
    for (const ReportItem& it : pages[page].items) {
        switch (it.kind) {
        case ReportItem::Kind::Text:
            if (it.font != currentFont) {
                p.setFont(m_fonts[it.font]);
                currentFont = it.font;
            }
            // An invalid cache means another item changed the pen, so the colour is set again even
            // if it is unchanged.
            if (!textPen.isValid() || textPen != it.color) {
                p.setPen(it.color);
                textPen = it.color;
            }
            // Each item is one line already broken by the layout. DontClip keeps overhanging
            // glyphs from being cut at the rectangle.
            p.drawText(scaled(it.rect), it.flags | Qt::TextSingleLine | Qt::TextDontClip, it.text);
            break;
        case ReportItem::Kind::Line:
            textPen = QColor();
            // Pen widths are in points, so they get the same ×10 as coordinates. Flat caps stop
            // the line at its exact ends.
            p.setPen(QPen(it.color, it.penWidth * k, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(QPointF(it.rect.left() * k, it.rect.top() * k),
                       QPointF(it.rect.right() * k, it.rect.bottom() * k));
            break;
        case ReportItem::Kind::Rect:
            textPen = QColor();
            p.setPen(it.penWidth > 0 ? QPen(it.color, it.penWidth * k) : QPen(Qt::NoPen));
            p.setBrush(it.fill.isValid() ? QBrush(it.fill) : QBrush(Qt::NoBrush));
            p.drawRect(scaled(it.rect));
            p.setBrush(Qt::NoBrush);
            break;
        case ReportItem::Kind::Image:
            p.drawImage(scaled(it.rect), it.image);
            break;
        case ReportItem::Kind::Bars:
            textPen = QColor();
            if (it.bars) {
                // All the bars as one filled path.
                bars.clear();
                bars.reserve(it.bars->size());
                for (const QRectF& b : *it.bars)
                    bars << scaled(b.translated(it.rect.topLeft()));
                p.setPen(Qt::NoPen);
                p.setBrush(it.color);
                // The vector is reused across Bars items and drawn in a single call.
                p.drawRects(bars.constData(), int(bars.size()));
                p.setBrush(Qt::NoBrush);
            }
            break;
        }
    }
    p.restore();
}

bool ReportDocument::paintTo(QPainter& painter, QPagedPaintDevice& device, int from, int to,
                             const Progress& progress) const {
    // Example: on a 5-page document, 0..0 gives 1..5 and 2..9 gives 2..5. A `from` past the last
    // page paints nothing and returns true.
    if (from <= 0) from = 1;
    if (to <= 0 || to > pageCount()) to = pageCount();
    // Logical DPI over 72 maps points to device units, separately per axis for devices with
    // unequal resolutions.
    const double scale = device.logicalDpiX() / 72.0;
    const double scaleY = device.logicalDpiY() / 72.0;
    for (int i = from; i <= to; ++i) {
        // Returning false stops before this page; pages already sent stay on the device.
        if (progress && !progress(i, pageCount())) return false;
        // The device starts on a page, so a new one is needed only between pages.
        if (i > from) device.newPage();
        painter.save();
        painter.scale(scale, scaleY);
        paintPage(painter, i - 1);
        painter.restore();
    }
    return true;
}

ReportDocument::PdfResult ReportDocument::savePdf(const QString& fileName, const QString& title,
                                                  const Progress& progress, int from,
                                                  int to) const {
    ReportPdfFile file(fileName);
    // On a file that never began, finish returns Failed with begin's reason.
    if (!file.begin(pageLayout(), title)) return file.finish(false);
    if (from <= 0) from = 1;
    if (to <= 0 || to > pageCount()) to = pageCount();
    bool done = true;
    // A cancel ends the loop, and finish(false) discards the temporary file, giving Cancelled.
    for (int i = from; i <= to && done; ++i) {
        if (progress && !progress(i, pageCount()))
            done = false;
        else
            file.addPage(*this, i - 1);
    }
    return file.finish(done);
}

bool ReportDocument::writePdf(const QString& fileName, const QString& title,
                              const Progress& progress) const {
    // Cancelled and Failed both become false here, and the error text is dropped.
    return savePdf(fileName, title, progress).written();
}
