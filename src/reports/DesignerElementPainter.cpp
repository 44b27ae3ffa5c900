/*
 * Lays one element out with the report renderer and keeps the resulting display list for the
 * canvas. The constructor builds a throwaway template whose detail band holds only the element.
 * Without data it uses the placeholder form from designView; with data it wraps every pipeline in
 * a DesignerFirstRowPipeline. paint draws the first page, or a named placeholder when that page is
 * empty.
 */
#include "reports/DesignerElementPainter.h"

#include "reports/DesignerFirstRowPipeline.h"
#include "reports/ReportRenderer.h"

#include <QPainter>

#include <memory>
#include <vector>

namespace {

// About 0.353 mm per point: 25.4 mm per inch over 72 points per inch.
constexpr double kMmPerPoint = 25.4 / 72.0;

// Only these two types get a placeholder; for any other type an empty layout draws nothing.
QString typeName(ReportElement::Type t) {
    switch (t) {
    case ReportElement::Type::Image:
        return QStringLiteral("Imagem");
    case ReportElement::Type::Barcode:
        return QStringLiteral("Código de Barras");
    default:
        return QString();
    }
}

// What the design view shows in place of data.
ReportElement designView(const ReportElement& e) {
    ReportElement d = e;
    switch (e.type) {
    case ReportElement::Type::Field:
        d.type = ReportElement::Type::Label;
        d.text = QStringLiteral("[%1]").arg(e.field);
        d.stretch = false;
        break;
    case ReportElement::Type::Calc:
        d.type = ReportElement::Type::Label;
        // A count shows a fixed word; any other calc shows Soma(...) of its field.
        d.text = e.calc == ReportElement::Calc::Count ? QStringLiteral("Contagem")
                                                      : QStringLiteral("Soma(%1)").arg(e.field);
        break;
    case ReportElement::Type::Memo:
        if (!e.field.isEmpty()) {
            d.field.clear();
            d.text = QStringLiteral("[%1]").arg(e.field);
        }
        break;
    case ReportElement::Type::Barcode:
        // A barcode bound to a field, or one with no text, gets a sample value: 20 digits for
        // I2of5 and 10 for every other symbology.
        if (!e.field.isEmpty() || e.text.isEmpty()) {
            d.field.clear();
            d.text = e.symbology == QLatin1String("I2of5") ? QStringLiteral("01234567890123456789")
                                                           : QStringLiteral("1234567890");
        }
        break;
    case ReportElement::Type::Image:
        d.field.clear();
        break;
    default:
        break;
    }
    // A memo laid out on its own would grow past its frame; the canvas shows its frame.
    if (d.type == ReportElement::Type::Memo) {
        d.type = ReportElement::Type::Label;
        d.wordWrap = true;
    }
    d.stretch = false;
    d.visible = true;
    return d;
}

} // namespace

DesignerElementPainter::DesignerElementPainter(const ReportElement& element,
                                               const QString& sectionPipeline,
                                               const ReportPipelines* data)
    : m_element(element) {
    ReportTemplate t;
    t.page.size = QStringLiteral("Custom");
    // The page is 1 mm wider than the element and 1000 mm taller, with no margins, so the element
    // lies on the first page at the origin. The max(1.0, ...) gives a zero-size element a valid
    // page.
    t.page.width = std::max(1.0, element.rect.width() + 1);
    t.page.height = std::max(1.0, element.rect.height() + 1) + 1000;
    t.page.marginLeft = t.page.marginTop = t.page.marginRight = t.page.marginBottom = 0;
    // With data, a memo becomes a word-wrapped field, or a label when it has no field, mirroring
    // what designView does to a memo.
    ReportElement e = data ? element : designView(element);
    if (data && e.type == ReportElement::Type::Memo) { // keep to the frame, as above
        e.type = ReportElement::Type::Field;
        e.wordWrap = true;
        if (e.field.isEmpty()) e.type = ReportElement::Type::Label;
    }
    if (data) e.stretch = false;
    // Forced visible so that a hidden element still shows on the canvas.
    e.visible = true;
    e.rect.moveTopLeft(QPointF(0, 0));
    t.body.detail.enabled = true;
    t.body.detail.height = e.rect.height();
    t.body.detail.elements << e;

    ReportPipelines pipelines;
    std::vector<std::unique_ptr<DesignerFirstRowPipeline>> rows;
    if (data) {
        t.body.pipeline = sectionPipeline;
        for (ReportPipeline* p : data->all()) {
            rows.push_back(std::make_unique<DesignerFirstRowPipeline>(*p));
            pipelines.add(rows.back().get());
        }
        // Only the detail prints, once for the first row; a section without rows prints it too.
        if (!pipelines.find(sectionPipeline))
            t.body.pipeline.clear();
        else if (ReportPipeline* p = pipelines.find(sectionPipeline)) {
            p->begin();
            const bool any = p->first();
            p->end();
            if (!any) t.body.pipeline.clear();
        }
    }
    // rows owns the wrappers that pipelines points to; both stay alive until render returns, and
    // m_doc keeps the result.
    ReportRenderer renderer(t, pipelines);
    m_doc = renderer.render();
}

void DesignerElementPainter::paint(QPainter& painter) const {
    const QRectF frame(QPointF(0, 0), m_element.rect.size());
    const bool empty = m_doc.pages.isEmpty() || m_doc.pages.first().items.isEmpty();
    if (empty) {
        // Nothing to draw yet (an image from a field, a barcode without data): a placeholder.
        const QString name = typeName(m_element.type);
        if (!name.isEmpty()) {
            painter.save();
            painter.setPen(QPen(QColor(150, 150, 150), 0, Qt::DashLine));
            painter.setBrush(QColor(240, 240, 240));
            painter.drawRect(frame);
            QFont f(QStringLiteral("Arial"));
            f.setPixelSize(30);
            // The 30 px font at a 0.1 scale is 3 mm high; the frame is multiplied by 10 to match.
            painter.scale(0.1, 0.1);
            painter.setFont(f);
            painter.setPen(QColor(110, 110, 110));
            const QString label =
                m_element.field.isEmpty()
                    ? name
                    : name + QStringLiteral("\n[") + m_element.field + QLatin1Char(']');
            painter.drawText(
                QRectF(frame.x() * 10, frame.y() * 10, frame.width() * 10, frame.height() * 10),
                Qt::AlignCenter | Qt::TextWordWrap, label);
            painter.restore();
        }
        return;
    }
    painter.save();
    // The display list is in points; scaling by kMmPerPoint fits it to the millimetre painter.
    painter.scale(kMmPerPoint, kMmPerPoint);
    m_doc.paintPage(painter, 0);
    painter.restore();
}

QString DesignerElementPainter::text() const {
    QStringList lines;
    // Only the text items of the first page count, one line each; a document with no pages gives
    // an empty string.
    if (!m_doc.pages.isEmpty())
        for (const ReportItem& it : m_doc.pages.first().items)
            if (it.kind == ReportItem::Kind::Text) lines << it.text;
    return lines.join(QLatin1Char('\n'));
}
