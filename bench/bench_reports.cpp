// The report engine on a 1,000-row list (an order report: date, number, customer, a
// two-line description, amount; page header, column header, "page n of m" footer, total):
// laying the pages out, and laying out plus writing the PDF, from rows in memory and from a
// live dataset on an embedded database, and beside a raw program drawing the same text with
// QPdfWriter. Pages per second are in the counters.
//
//   build/bench/bench_reports [--rows=1000] [--keep=/tmp/report.pdf]
#include "Paired.h"

#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/Query.h"
#include "db/Schema.h"
#include "db/TransactionScope.h"
#include "reports/ReportRenderer.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>

#include <unistd.h>

namespace {

// Row count shared by the in-memory list, the raw program's rows and the database fill. It is set
// from --rows before any benchmark runs, because memoryRows and rawPdf build their rows only once,
// on their first call. A value that atoi cannot read becomes 0, which gives no rows.
int g_rows = 1000;
// Path from --keep. When it is not empty, run also writes each engine PDF there, and the paired
// benchmark copies the raw PDF beside it with ".raw.pdf" appended.
QString g_keep;
// Set by main only after the database has been created and filled. BM_PdfFromDataset dereferences
// it, so benchmarks must not run before that point.
Connection* g_conn = nullptr;

// Builds one element in template millimetres with a 9-point font. Label and System elements take s
// as literal text, and every other kind takes it as a field name. The height defaults to 4.5, the
// single-line height used throughout the report.
ReportElement element(ReportElement::Type type, const QString& s, double x, double y, double w,
                      double h = 4.5) {
    ReportElement e;
    e.type = type;
    e.rect = QRectF(x, y, w, h);
    if (type == ReportElement::Type::Label || type == ReportElement::Type::System)
        e.text = s;
    else
        e.field = s;
    e.font.size = 9;
    return e;
}

// Builds the order report for the pipeline named by its argument, so one layout serves both the
// memory pipeline and the dataset pipeline. Columns start at x 0, 21, 37, 98 and 169 with widths
// 20, 15, 60, 70 and 21. That leaves a 1 mm gap between columns, and the last one ends at 190, the
// width of the title and the rule.
ReportTemplate orderReport(const QString& pipeline) {
    using T = ReportElement::Type;
    ReportTemplate t;
    t.pageHeader.enabled = true;
    t.pageHeader.height = 16;
    ReportElement title =
        element(T::Label, QStringLiteral("Relatório de Ordens de Serviço"), 0, 0, 190, 7);
    title.font.size = 14;
    title.font.bold = true;
    title.alignment = Qt::AlignHCenter | Qt::AlignTop;
    // A zero-height line element, drawn as a horizontal rule at y 15 across the full 190 mm width.
    ReportElement line = element(T::Line, {}, 0, 15, 190, 0);
    t.pageHeader.elements << title
                          << element(T::Label, QStringLiteral("Oficina Mecânica Ação Ltda"), 0, 8,
                                     120)
                          << line;
    t.pageFooter.enabled = true;
    t.pageFooter.height = 8;
    // {page} and {pages} are placeholders that the renderer fills in. The total is only known once
    // every page has been laid out.
    ReportElement page = element(T::System, QStringLiteral("Página {page} de {pages}"), 130, 2, 60);
    page.alignment = Qt::AlignRight | Qt::AlignTop;
    t.pageFooter.elements << element(T::System, QStringLiteral("{date} {time}"), 0, 2, 60) << page;
    t.body.pipeline = pipeline;
    t.body.columnHeader.enabled = true;
    t.body.columnHeader.height = 6;
    // The header labels use the same x and width as the detail fields below, for example Cliente
    // at 37 with width 60, so each heading sits over its values.
    for (const auto& [text, x, w] : {std::tuple{"Data", 0.0, 20.0},
                                     {"Ordem", 21.0, 15.0},
                                     {"Cliente", 37.0, 60.0},
                                     {"Descrição", 98.0, 70.0},
                                     {"Valor Total", 169.0, 21.0}}) {
        ReportElement h = element(T::Label, QString::fromUtf8(text), x, 0.5, w);
        h.font.bold = true;
        t.body.columnHeader.elements << h;
    }
    t.body.detail.enabled = true;
    t.body.detail.height = 5;
    ReportElement date = element(T::Field, QStringLiteral("DT_EMISSAO"), 0, 0.25, 20);
    date.format = QStringLiteral("dd/mm/yyyy");
    // A memo can wrap, so a detail row can grow past the 5 mm band height. description() makes one
    // row in three long enough to need a second line.
    ReportElement memo = element(T::Memo, QStringLiteral("TX_DESCRICAO"), 98, 0.25, 70);
    ReportElement value = element(T::Field, QStringLiteral("VL_DOCUMENTO"), 169, 0.25, 21);
    // The section before the semicolon is for positive numbers and the section after it for
    // negative ones. Both give two decimals with grouping.
    value.format = QStringLiteral("#,0.00;-#,0.00");
    value.alignment = Qt::AlignRight | Qt::AlignTop;
    t.body.detail.elements << date << element(T::Field, QStringLiteral("CD_DEBITO"), 21, 0.25, 15)
                           << element(T::Field, QStringLiteral("TX_CLIENTE"), 37, 0.25, 60) << memo
                           << value;
    t.body.summary.enabled = true;
    t.body.summary.height = 8;
    // The Calc element sums VL_DOCUMENTO. Its box runs from 150 to 190, so the right-aligned total
    // ends at the same edge as the value column.
    ReportElement sum = element(T::Calc, QStringLiteral("VL_DOCUMENTO"), 150, 2, 40);
    sum.alignment = Qt::AlignRight | Qt::AlignTop;
    t.body.summary.elements << element(T::Label, QStringLiteral("Valor Total"), 100, 2, 40) << sum;
    return t;
}

// Rows where i divides by 3 get a description that wraps in the 70 mm memo column; the others get
// a short one. For example, i = 4 gives 10000 * (4 % 9 + 1) = 50000 km.
QString description(int i) {
    return i % 3 == 0
               ? QStringLiteral(
                     "Troca de óleo e filtros; revisão dos freios, alinhamento e balanceamento "
                     "das quatro rodas")
               : QStringLiteral("Revisão de %1 km").arg(10000 * (i % 9 + 1));
}

// The static rows are filled on the first call, while still empty, so later calls time only
// rendering. The values match fill and rawPdf. The code is zero-padded to five digits (i = 7 gives
// "00007"), and the value is 150 + (i % 1000) / 100, so i = 250 gives 152.50.
MemoryPipeline& memoryRows() {
    static MemoryPipeline rows(QStringLiteral("Ordens"),
                               {QStringLiteral("DT_EMISSAO"), QStringLiteral("CD_DEBITO"),
                                QStringLiteral("TX_CLIENTE"), QStringLiteral("TX_DESCRICAO"),
                                QStringLiteral("VL_DOCUMENTO")});
    if (rows.rowCount() == 0)
        for (int i = 1; i <= g_rows; ++i)
            rows.addRow({QDateTime(QDate(2026, 1, 1).addDays(i % 365), QTime()),
                         QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')),
                         QStringLiteral("Cliente de Teste Número %1").arg(i), description(i),
                         150.0 + (i % 1000) / 100.0});
    return rows;
}

// Each iteration renders the template and, when pdf is true, writes the PDF. pages keeps the last
// iteration's count. As an iteration-invariant rate, the counter becomes pages times iterations
// divided by total time, which is pages per second.
void run(benchmark::State& state, ReportPipeline& pipeline, bool pdf) {
    ReportPipelines pipelines;
    pipelines.add(&pipeline);
    const ReportTemplate t = orderReport(pipeline.name());
    const QString file =
        QDir::tempPath() + QStringLiteral("/kestrel-bench-report-%1.pdf").arg(getpid());
    int pages = 0;
    for (auto _ : state) {
        ReportDocument doc = ReportRenderer(t, pipelines).render();
        pages = doc.pageCount();
        // A failed write marks the benchmark as errored, but the loop still runs to the end.
        if (pdf && !doc.writePdf(file)) state.SkipWithError("could not write the PDF");
        // The kept copy is written inside the loop, so its time counts in every iteration.
        if (!g_keep.isEmpty() && pdf) doc.writePdf(g_keep);
    }
    // The size comes from the last iteration's file and is read before that file is removed.
    if (pdf) state.counters["PDF MB"] = double(QFile(file).size()) / 1e6;
    QFile::remove(file);
    state.counters["pages"] = pages;
    state.counters["pages/s"] =
        benchmark::Counter(double(pages), benchmark::Counter::kIsIterationInvariantRate);
}


// The raw program: a QPdfWriter and a QPainter drawing the same text at the same places as
// a program written for this one list would (A4, 10 mm margins, the same fonts): the memo
// heights measured once to break the pages, then every page drawn.
void rawPdf(const QString& file) {
    // Points per millimetre: 72 points per inch over 25.4 mm, about 2.835. Every template
    // millimetre below is multiplied by this.
    const double mm = 72.0 / 25.4; // points
    QPdfWriter pdf(file);
    pdf.setResolution(1200);
    // Zero page margins, because the 10 mm margins are added by hand through left and top.
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter p(&pdf);
    // At 1200 dpi this gives k of about 16.67. After scaling, one painter unit is one point, so
    // the mm factor applies directly.
    const double k = pdf.logicalDpiX() / 72.0;
    p.scale(k, k); // points from here on
    auto font = [](double pt, bool bold) {
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPointSizeF(pt);
        f.setBold(bold);
        return f;
    };
    const QFont title = font(14, true), plain = font(9, false), bold = font(9, true);
    // The same rows as the memory pipeline, kept as a program for this list would keep them.
    struct Row {
        QDate date;
        QString code, customer, memo;
        double value;
    };
    // Static, so the rows are built only on the first call and later pairs time only measuring and
    // drawing. The values are the same as in memoryRows.
    static std::vector<Row> rows;
    if (rows.empty())
        for (int i = 1; i <= g_rows; ++i)
            rows.push_back({QDate(2026, 1, 1).addDays(i % 365), QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')),
                            QStringLiteral("Cliente de Teste Número %1").arg(i), description(i), 150.0 + (i % 1000) / 100.0});
    const int count = int(rows.size());
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    // A4 is 297 mm tall, so content runs from 10 mm down to 287 mm, 190 mm wide.
    const double left = 10 * mm, top = 10 * mm, width = 190 * mm, bottom = (297 - 10) * mm;
    const double headerH = 16 * mm, columnsH = 6 * mm, detailH = 5 * mm, footerH = 8 * mm;
    // Measure: each row's height (the memo may take two lines), then the page breaks.
    QFontMetricsF fm(plain);
    std::vector<double> heights(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Measures the memo wrapped at 70 mm. The 1e6 height keeps the box from cutting the
        // measured height short.
        const double h = fm.boundingRect(QRectF(0, 0, 70 * mm, 1e6), Qt::TextWordWrap, rows[size_t(i)].memo).height();
        // A row takes the larger of 5 mm and the memo height plus its 0.25 mm top offset. A
        // one-line memo keeps 5 mm, and a two-line memo makes the row taller.
        heights[size_t(i)] = std::max(detailH, h + 0.25 * mm);
    }
    // Holds the index of each page's first row; page 0 starts at row 0. A row that would reach
    // into the footer band starts a new page, and y goes back to just under the column headers.
    std::vector<int> pageStarts{0};
    double y = top + headerH + columnsH;
    for (size_t i = 0; i < heights.size(); ++i) {
        if (y + heights[i] > bottom - footerH) {
            pageStarts.push_back(int(i));
            y = top + headerH + columnsH;
        }
        y += heights[i];
    }
    // The page count is known before any drawing, so every footer can print "n of m".
    const int pages = int(pageStarts.size());
    // One time stamp, taken once and used on all pages.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    // A running sum across all pages, printed only after the last page's rows.
    double total = 0;
    for (int pg = 0; pg < pages; ++pg) {
        if (pg > 0) pdf.newPage();
        p.setFont(title);
        p.drawText(QRectF(left, top, width, 7 * mm), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Relatório de Ordens de Serviço"));
        p.setFont(plain);
        p.drawText(QRectF(left, top + 8 * mm, 120 * mm, 4.5 * mm), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Oficina Mecânica Ação Ltda"));
        p.drawLine(QPointF(left, top + 15 * mm), QPointF(left + width, top + 15 * mm));
        p.setFont(bold);
        const double cy = top + headerH + 0.5 * mm;
        for (const auto& [text, x, w] : {std::tuple{"Data", 0.0, 20.0}, {"Ordem", 21.0, 15.0}, {"Cliente", 37.0, 60.0},
                                         {"Descrição", 98.0, 70.0}, {"Valor Total", 169.0, 21.0}})
            p.drawText(QRectF(left + x * mm, cy, w * mm, 4.5 * mm), Qt::AlignLeft | Qt::AlignTop, QString::fromUtf8(text));
        p.setFont(plain);
        y = top + headerH + columnsH;
        // The last page ends at count; every other page ends where the next one starts.
        const int end = pg + 1 < pages ? pageStarts[size_t(pg + 1)] : count;
        for (int i = pageStarts[size_t(pg)]; i < end; ++i) {
            const Row& r = rows[size_t(i)];
            const double ry = y + 0.25 * mm;
            total += r.value;
            p.drawText(QRectF(left, ry, 20 * mm, 4.5 * mm), Qt::AlignLeft | Qt::AlignTop, r.date.toString(QStringLiteral("dd/MM/yyyy")));
            p.drawText(QRectF(left + 21 * mm, ry, 15 * mm, 4.5 * mm), Qt::AlignLeft | Qt::AlignTop, r.code);
            p.drawText(QRectF(left + 37 * mm, ry, 60 * mm, 4.5 * mm), Qt::AlignLeft | Qt::AlignTop, r.customer);
            p.drawText(QRectF(left + 98 * mm, ry, 70 * mm, heights[size_t(i)]), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, r.memo);
            // The Brazilian locale gives a comma for decimals and a dot for grouping. For example,
            // 1234.5 becomes 1.234,50.
            p.drawText(QRectF(left + 169 * mm, ry, 21 * mm, 4.5 * mm), Qt::AlignRight | Qt::AlignTop, br.toString(r.value, 'f', 2));
            y += heights[size_t(i)];
        }
        if (pg + 1 == pages) {
            p.drawText(QRectF(left + 100 * mm, y + 2 * mm, 40 * mm, 4.5 * mm), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Valor Total"));
            p.drawText(QRectF(left + 150 * mm, y + 2 * mm, 40 * mm, 4.5 * mm), Qt::AlignRight | Qt::AlignTop, br.toString(total, 'f', 2));
        }
        // Footer text sits 2 mm into the 8 mm band above the bottom margin.
        const double fy = bottom - footerH + 2 * mm;
        p.drawText(QRectF(left, fy, 60 * mm, 4.5 * mm), Qt::AlignLeft | Qt::AlignTop, stamp);
        p.drawText(QRectF(left + 130 * mm, fy, 60 * mm, 4.5 * mm), Qt::AlignRight | Qt::AlignTop,
                   QStringLiteral("Página %1 de %2").arg(pg + 1).arg(pages));
    }
    // Ending the painter finishes the PDF file.
    p.end();
}

// The list to PDF beside the raw program (alternating pairs, wall-clock medians).
void BM_PdfFromMemoryVsRaw(benchmark::State& state) {
    ReportPipelines pipelines;
    pipelines.add(&memoryRows());
    const ReportTemplate t = orderReport(memoryRows().name());
    const QString file = QDir::tempPath() + QStringLiteral("/kestrel-bench-report-%1.pdf").arg(getpid());
    const QString rawFile = QDir::tempPath() + QStringLiteral("/kestrel-bench-report-raw-%1.pdf").arg(getpid());
    int pages = 0;
    // The raw program is passed first and the engine's render and write second, each writing its
    // own file.
    paired::run(
        state, "1,000-row list to PDF", [&] { rawPdf(rawFile); },
        [&] {
            ReportDocument doc = ReportRenderer(t, pipelines).render();
            pages = doc.pageCount();
            if (!doc.writePdf(file)) state.SkipWithError("could not write the PDF");
        });
    // Page count and file sizes come from the last pair's outputs and are read before the files
    // are removed.
    state.counters["pages"] = pages;
    state.counters["PDF_MB"] = double(QFile(file).size()) / 1e6;
    state.counters["raw_PDF_MB"] = double(QFile(rawFile).size()) / 1e6;
    // Copied before removal. The engine's PDF is not kept in this benchmark.
    if (!g_keep.isEmpty()) QFile::copy(rawFile, g_keep + QStringLiteral(".raw.pdf"));
    QFile::remove(file);
    QFile::remove(rawFile);
}

void BM_LayoutFromMemory(benchmark::State& state) {
    // Layout only, with no PDF, to separate rendering cost from writing cost.
    run(state, memoryRows(), false);
}
void BM_PdfFromMemory(benchmark::State& state) {
    run(state, memoryRows(), true);
}

// The client name is built in SQL from the debit account id, so the dataset has the same five
// field names as the memory rows. fill sets that id to 1000 + i, so row 1 reads "Cliente de Teste
// Número 1001".
void BM_PdfFromDataset(benchmark::State& state) {
    Dataset ds(*g_conn);
    ds.setSql(QStringLiteral("SELECT R.DT_EMISSAO, R.CD_DEBITO, R.TX_DESCRICAO, R.VL_DOCUMENTO, "
                             "'Cliente de Teste Número ' || R.ID_CONTA_DEBITO AS TX_CLIENTE "
                             "FROM CTR_RECEBIMENTOS R ORDER BY R.ID_RECEBIMENTO"));
    if (!ds.open()) {
        state.SkipWithError("could not open the rows");
        return;
    }
    // Named "Ordens" like the memory rows, so the template that run builds from pipeline.name()
    // binds to it.
    DatasetPipeline pipeline(QStringLiteral("Ordens"), ds);
    run(state, pipeline, true);
}

// Nine timed pairs measured in wall-clock time, since the comparison is about elapsed time.
BENCHMARK(BM_PdfFromMemoryVsRaw)->Unit(benchmark::kMillisecond)->Iterations(9)->UseRealTime();
BENCHMARK(BM_LayoutFromMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfFromMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfFromDataset)->Unit(benchmark::kMillisecond);

// Inserts all account rows first, then the receivables that refer to them, inside one transaction.
// It returns false at the first failed insert, before commit.
bool fill(Connection& c, int rows) {
    Query q(
        c, QStringLiteral(
               "INSERT INTO CTR_RECEBIMENTOS (ID_RECEBIMENTO, TP_LANCAMENTO, ID_LANCAMENTO, "
               "TX_DESCRICAO, ID_CONTA_DEBITO, DT_EMISSAO, DT_VENCIMENTO, VL_DOCUMENTO, CD_DEBITO) "
               "VALUES (:ID, 'SRV', :ID, :DESCRICAO, :CONTA, :EMISSAO, :EMISSAO, :VALOR, "
               ":DOCUMENTO)"));
    TransactionScope scope(c);
    // The customers' accounts the receivables refer to.
    Query account(
        c, QStringLiteral(
               "INSERT INTO CTR_PLANOCONTAS (ID_PLANOCONTA, TX_TITULO) VALUES (:ID, :TITULO)"));
    // The account ids 1000 + i are the values later bound to CONTA, which becomes ID_CONTA_DEBITO.
    for (int i = 1; i <= rows; ++i) {
        account.bind(QStringLiteral("ID"), 1000 + i);
        account.bind(QStringLiteral("TITULO"), QStringLiteral("Cliente %1").arg(i));
        if (!account.exec()) return false;
    }
    for (int i = 1; i <= rows; ++i) {
        q.bind(QStringLiteral("ID"), i);
        q.bind(QStringLiteral("DESCRICAO"), description(i));
        q.bind(QStringLiteral("CONTA"), 1000 + i);
        // EMISSAO appears twice in the statement, so this one value fills both DT_EMISSAO and
        // DT_VENCIMENTO.
        q.bind(QStringLiteral("EMISSAO"), QDate(2026, 1, 1).addDays(i % 365));
        q.bind(QStringLiteral("VALOR"), 150.0 + (i % 1000) / 100.0);
        q.bind(QStringLiteral("DOCUMENTO"), QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')));
        if (!q.exec()) return false;
    }
    return scope.commit();
}

} // namespace

int main(int argc, char** argv) {
    // Uses the offscreen platform when none is set, so the benchmark runs without a display. A
    // setting already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Flags are read after QApplication is built. Flags that are not recognised here are left for
    // benchmark::Initialize.
    for (int i = 1; i < argc; ++i) {
        if (strncmp(argv[i], "--rows=", 7) == 0)
            g_rows = atoi(argv[i] + 7);
        else if (strncmp(argv[i], "--keep=", 7) == 0)
            g_keep = QString::fromLocal8Bit(argv[i] + 7);
    }
    const QString path =
        QDir::tempPath() + QStringLiteral("/kestrel-bench-reports-%1.fdb").arg(getpid());
    // Removes any file left behind under this process id, so the database is created fresh.
    QFile::remove(path);
    Connection c;
    ConnectionParams p;
    p.database = path;
    if (!Schema::createDatabase(c, p, false) || !fill(c, g_rows)) {
        fprintf(stderr, "could not prepare %s: %s\n", qPrintable(path),
                qPrintable(c.lastError().text()));
        c.dropDatabase();
        return 1;
    }
    c.refreshReads();
    g_conn = &c;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The database is dropped after all benchmarks have finished.
    c.dropDatabase();
    return 0;
}
