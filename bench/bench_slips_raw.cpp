// The floor for bench_slips: one slip page (the program's three-part slip, laid out once)
// drawn 1,000 times straight onto a QPdfWriter with plain QPainter calls — no database, no
// report engine in the loop.
//
//   /usr/bin/time -v build/bench/bench_slips_raw [--pages=1000] [--out=/tmp/raw.pdf] [--engine]
// --engine writes the same pages through the report engine's PDF writer instead.
#include "billing/CollectionSlips.h"
#include "billing/SlipTemplates.h"
#include "reports/ReportRenderer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>

#include <cstring>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    int pages = 1000;
    bool engine = false;
    QString out = QStringLiteral("/tmp/kestrel-slips-raw.pdf");
    for (int i = 1; i < argc; ++i) {
        if (strncmp(argv[i], "--pages=", 8) == 0) pages = atoi(argv[i] + 8);
        else if (strncmp(argv[i], "--out=", 6) == 0) out = QString::fromLocal8Bit(argv[i] + 6);
        else if (strcmp(argv[i], "--engine") == 0) engine = true;
    }

    // One slip's page, laid out once.
    MemoryPipeline rows(QStringLiteral("Boletos"), CollectionSlips::pipelineFields());
    // One row in pipeline field order. The barcode and representation fields get fixed strings,
    // VL_ fields get 250.0, DT_ fields get a date, and every other field gets the same client
    // name.
    QVariantList row;
    for (const QString& f : CollectionSlips::pipelineFields()) {
        if (f == QLatin1String("TX_CODIGO_BARRAS"))
            row << QStringLiteral("34198468000000250001091234567800057123457000");
        else if (f == QLatin1String("TX_REPRESENTACAO"))
            row << QStringLiteral("34191.09123 34567.800056 71234.570001 8 46800000025000");
        else if (f.startsWith(QLatin1String("VL_")))
            row << 250.0;
        else if (f.startsWith(QLatin1String("DT_")))
            row << QDateTime(QDate(2026, 2, 10), QTime());
        else
            row << QStringLiteral("Cliente Comércio e Serviços Ltda");
    }
    rows.addRow(row);
    ReportPipelines pipelines;
    pipelines.add(&rows);
    // Rendered once, so the timed loop below only draws the items that are already placed.
    const ReportDocument doc = ReportRenderer(slipTemplates::boletos(), pipelines).render();
    const ReportPage& page = doc.pages.first();

    if (engine) {
        // The same pages written by the report engine's PDF writer, for comparison.
        ReportDocument many = doc;
        // Copies the first page pages − 1 times, so the engine writes as many pages as the raw
        // loop draws.
        for (int n = 1; n < pages; ++n) many.pages.append(doc.pages.first());
        QElapsedTimer t;
        t.start();
        many.writePdf(out);
        fprintf(stderr, "engine write %lld ms; %d pages in %lld ms\n", t.elapsed(), pages, clock.elapsed());
        return 0;
    }
    QPdfWriter writer(out);
    writer.setPageLayout(doc.pageLayout());
    // At 72 dpi one device unit is one point, so item rects can be drawn without scaling.
    writer.setResolution(72); // device units are points, as the page's items
    QPainter p(&writer);
    QList<QFont> fonts;
    // Builds a font list indexed like it.font. An index with no text item gets a default QFont so
    // later indices stay aligned. The loop stops at the first unused index above 64. If the items
    // use 0 and 2, the list holds 0 and 2 as real fonts, defaults for 1 and 3 to 64, and ends at
    // 65 entries.
    for (int i = 0;; ++i) {
        const ReportItem* found = nullptr;
        for (const ReportItem& it : page.items)
            if (it.kind == ReportItem::Kind::Text && it.font == i) found = &it;
        if (!found && i > 64) break;
        if (!found) {
            fonts << QFont();
            continue;
        }
        QFont f = doc.font(i);
        // Divides the stored pixel size by kFontScale and rounds, with a minimum of 1.
        f.setPixelSize(qMax(1, qRound(f.pixelSize() / ReportDocument::kFontScale)));
        fonts << f;
    }
    QElapsedTimer t;
    t.start();
    // Only this loop is timed, to measure drawing and writing alone.
    for (int n = 0; n < pages; ++n) {
        if (n > 0) writer.newPage();
        for (const ReportItem& it : page.items) {
            switch (it.kind) {
            case ReportItem::Kind::Text:
                // fonts.value gives a default QFont for an index outside the list.
                p.setFont(fonts.value(it.font));
                p.setPen(it.color);
                p.drawText(it.rect, it.flags, it.text);
                break;
            case ReportItem::Kind::Line:
                p.setPen(QPen(it.color, it.penWidth));
                p.drawLine(it.rect.topLeft(), it.rect.bottomRight());
                break;
            case ReportItem::Kind::Rect:
                p.setPen(it.penWidth > 0 ? QPen(it.color, it.penWidth) : QPen(Qt::NoPen));
                p.setBrush(it.fill.isValid() ? QBrush(it.fill) : QBrush(Qt::NoBrush));
                p.drawRect(it.rect);
                break;
            case ReportItem::Kind::Bars:
                if (it.bars)
                    for (const QRectF& b : *it.bars) p.fillRect(b.translated(it.rect.topLeft()), Qt::black);
                break;
            case ReportItem::Kind::Image:
                p.drawImage(it.rect, it.image);
                break;
            }
        }
    }
    p.end();
    fprintf(stderr, "raw write %lld ms\n", t.elapsed());
    fprintf(stderr, "%d pages in %lld ms\n", pages, clock.elapsed());
    return 0;
}
