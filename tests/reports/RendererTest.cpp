/*
 * Tests ReportRenderer end to end. Templates are built over in-memory pipelines and laid out into
 * a ReportDocument of pages and items. The results are checked either on those items (positions in
 * points, texts in drawing order) or on the PDF read back from disk. The small builders take
 * millimetres; positions are compared after converting at 72 / 25.4 points per millimetre, and the
 * default page leaves 277 mm between its top and bottom margins. Some tests call pdftoppm, zbarimg
 * and pdfinfo, or lower a POSIX file-size limit. The RendererTest fixture gives each test its own
 * temporary folder for the PDFs it writes.
 */
#include "ReportsFixture.h"

#include "core/Money.h"
#include "reports/ReportRenderer.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QRegularExpression>

#include <sys/resource.h>

#include <csignal>

namespace {

// Builds an element of any type. Label and System take the string as literal text, and System text
// may hold placeholders such as {page}; every other type takes it as a field name. The rect is in
// millimetres, relative to its band.
ReportElement text(ReportElement::Type type, const QString& textOrField, double x, double y,
                   double w, double h) {
    ReportElement e;
    e.type = type;
    e.rect = QRectF(x, y, w, h);
    if (type == ReportElement::Type::Label || type == ReportElement::Type::System)
        e.text = textOrField;
    else
        e.field = textOrField;
    return e;
}
// A label 60 × 5 mm unless told otherwise.
ReportElement label(const QString& s, double x, double y, double w = 60, double h = 5) {
    return text(ReportElement::Type::Label, s, x, y, w, h);
}
ReportElement field(const QString& f, double x, double y, double w = 60, double h = 5,
                    const QString& format = {}) {
    ReportElement e = text(ReportElement::Type::Field, f, x, y, w, h);
    e.format = format;
    return e;
}
// Every band built here is enabled, with the given height in millimetres.
ReportBand band(double height, const QList<ReportElement>& elements) {
    ReportBand b;
    b.enabled = true;
    b.height = height;
    b.elements = elements;
    return b;
}

// A failed write is recorded as a non-fatal failure and the path is still returned, so readPdf can
// be chained onto the call.
QString renderToPdf(const ReportDocument& doc, const QString& file) {
    EXPECT_TRUE(doc.writePdf(file));
    return file;
}

// Texts of a page in drawing order.
QStringList pageTexts(const ReportDocument& doc, int page) {
    // Only Text items are kept; bars, images and other kinds are skipped.
    QStringList out;
    for (const ReportItem& it : doc.pages[page].items)
        if (it.kind == ReportItem::Kind::Text) out << it.text;
    return out;
}

// Searches the pages in order and returns the first Text item whose text matches exactly, writing
// its page index when asked. It returns nullptr when nothing matches and leaves *pageOut
// untouched. The pointer refers into doc and is valid only while doc lives.
const ReportItem* findText(const ReportDocument& doc, const QString& s, int* pageOut = nullptr) {
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const ReportItem& it : doc.pages[p].items)
            if (it.kind == ReportItem::Kind::Text && it.text == s) {
                if (pageOut) *pageOut = p;
                return &it;
            }
    return nullptr;
}

class RendererTest : public ::testing::Test {
protected:
    // The folder is deleted with the fixture, so each test's PDFs go with it.
    QTemporaryDir dir;
    QString file(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
};

TEST(ReportFormat, DisplayFormatsWithSections) {
    struct Case {
        QVariant value;
        FieldType type;
        const char* format;
        const char* expected;
    };
    // Formats split into sections by ";": positive, negative, zero. "-#,0.00" prints the absolute
    // value after a literal minus, "(#,0.00)" wraps it in parentheses, and a third section
    // replaces zero outright. "." groups thousands and "," marks decimals, so 1234.567 rounds to
    // "1.234,57". In dates "mm" is the month and "nn" the minutes. A null value prints nothing
    // even with a format.
    const Case cases[] = {
        {1234.5, FieldType::Double, "#,##0.00", "1.234,50"},
        {-1234.5, FieldType::Double, "#,0.00;-#,0.00", "-1.234,50"},
        {1234.567, FieldType::Double, "#,0.00;-#,0.00", "1.234,57"},
        {-2.5, FieldType::Double, "#,0.00;(#,0.00)", "(2,50)"},
        {0.0, FieldType::Double, "#,0.00;-#,0.00;zero", "zero"},
        {42, FieldType::Integer, "", "42"},
        {QDateTime(QDate(2026, 2, 3), QTime(14, 5)), FieldType::DateTime, "dd/mm/yyyy",
         "03/02/2026"},
        {QDateTime(QDate(2026, 2, 3), QTime(14, 5)), FieldType::DateTime, "dd/mm/yyyy hh:nn",
         "03/02/2026 14:05"},
        {QVariant(), FieldType::Double, "#,##0.00", ""},
        {QStringLiteral("Ação"), FieldType::String, "", "Ação"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportRenderer::formatValue(c.value, c.type, QString::fromUtf8(c.format)),
                  QString::fromUtf8(c.expected))
            << c.format;
}

// A list of 120 rows with page header, column header, footer with "page n of m" and a
// summary total: the PDF holds the text and the pages the renderer counted.
TEST_F(RendererTest, ListReportToPdfWithPageNumbersAndTotal) {
    MemoryPipeline rows(QStringLiteral("Ordens"),
                        {QStringLiteral("CD_ORDEM"), QStringLiteral("TX_CLIENTE"),
                         QStringLiteral("VL_TOTAL"), QStringLiteral("DT_EMISSAO")});
    double total = 0;
    // Row 7 is negative; every other row is i × 10.5. Total: 10.5 × (7260 − 7) − 50.25 = 76106.25.
    for (int i = 1; i <= 120; ++i) {
        const double v = i == 7 ? -50.25 : i * 10.5;
        total += v;
        // CD_ORDEM is zero-padded to five digits. DT_EMISSAO is 1 January plus i days, so row 1
        // shows 02/01/2026.
        rows.addRow({QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')),
                     QStringLiteral("Cliente Número %1").arg(i), v,
                     QDateTime(QDate(2026, 1, 1).addDays(i), QTime())});
    }
    // A pipeline with one value, reached from the page header by its qualified name
    // Configuracao.TX_PERIODO.
    FieldValuePipeline config(QStringLiteral("Configuracao"));
    config.addField(QStringLiteral("TX_PERIODO"),
                    [] { return QStringLiteral("Período: 01/01/2026 a 30/04/2026"); });
    ReportPipelines pipelines;
    pipelines.add(&rows);
    pipelines.add(&config);

    ReportTemplate t;
    t.pageHeader = band(15, {label(QStringLiteral("Relatório de Ordens de Serviço"), 0, 0, 120, 7),
                             field(QStringLiteral("Configuracao.TX_PERIODO"), 0, 8, 120)});
    // An 8 mm footer with the print date on the left and page n of m on the right.
    t.pageFooter = band(
        8, {text(ReportElement::Type::System, QStringLiteral("Impresso em {date}"), 0, 2, 60, 5),
            text(ReportElement::Type::System, QStringLiteral("Página {page} de {pages}"), 130, 2,
                 60, 5)});
    t.pageFooter.elements[1].alignment = Qt::AlignRight | Qt::AlignTop;
    t.body.pipeline = QStringLiteral("Ordens");
    t.body.columnHeader = band(6, {label(QStringLiteral("Data"), 0, 0, 25),
                                   label(QStringLiteral("Ordem Serviço"), 26, 0, 25),
                                   label(QStringLiteral("Cliente"), 52, 0, 80),
                                   label(QStringLiteral("Valor Total"), 150, 0, 40)});
    // The two-section format makes row 7 print "-50,25".
    ReportElement value =
        field(QStringLiteral("VL_TOTAL"), 150, 0, 40, 5, QStringLiteral("#,0.00;-#,0.00"));
    value.alignment = Qt::AlignRight | Qt::AlignTop;
    // The date field is qualified with its pipeline and the others are not; both forms resolve to
    // the body's pipeline.
    t.body.detail = band(
        5, {field(QStringLiteral("Ordens.DT_EMISSAO"), 0, 0, 25, 5, QStringLiteral("dd/mm/yyyy")),
            field(QStringLiteral("CD_ORDEM"), 26, 0, 25),
            field(QStringLiteral("TX_CLIENTE"), 52, 0, 80), value});
    // Calc is left at its default, and the grand-total check below relies on that default summing
    // VL_TOTAL.
    ReportElement sum = text(ReportElement::Type::Calc, QStringLiteral("VL_TOTAL"), 150, 1, 40, 5);
    sum.alignment = Qt::AlignRight | Qt::AlignTop;
    // With Calc::Count and no field it counts rows. The 120 prints at x = 60, just left of the
    // "Valor Total" label at x = 100.
    ReportElement count = text(ReportElement::Type::Calc, QString(), 60, 1, 40, 5);
    count.calc = ReportElement::Calc::Count;
    t.body.summary = band(8, {label(QStringLiteral("Valor Total"), 100, 1, 40), sum, count});

    ReportRenderer r(t, pipelines);
    // A fixed print time keeps "{date}" predictable: 06/05/2026.
    r.setPrintTime(QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)));
    const ReportDocument doc = r.render();
    ASSERT_TRUE(doc.complete);
    // 120 rows of 5 mm plus the headers and footer need at least three pages.
    ASSERT_GE(doc.pageCount(), 3);
    const PdfText pdf = readPdf(renderToPdf(doc, file(QStringLiteral("lista.pdf"))));
    // "{pages}" was filled from the renderer's count, so the PDF's own page count must match it.
    EXPECT_EQ(pdf.pages, doc.pageCount());
    const QString n = QString::number(doc.pageCount());
    for (int p = 1; p <= doc.pageCount(); ++p)
        EXPECT_TRUE(pdf.text.contains(QStringLiteral("Página %1 de %2").arg(p).arg(n))) << p;
    EXPECT_EQ(pdf.text.count(QStringLiteral("Relatório de Ordens de Serviço")), doc.pageCount());
    EXPECT_EQ(pdf.text.count(QStringLiteral("Ordem Serviço")),
              doc.pageCount()); // column header on every page
    EXPECT_TRUE(pdf.text.contains(QStringLiteral("Impresso em 06/05/2026")));
    EXPECT_TRUE(pdf.text.contains(QStringLiteral("Período: 01/01/2026 a 30/04/2026")));
    EXPECT_TRUE(pdf.text.contains(QStringLiteral("Cliente Número 120")));
    EXPECT_TRUE(pdf.text.contains(QStringLiteral("02/01/2026")));
    EXPECT_TRUE(pdf.text.contains(QStringLiteral("-50,25")));
    EXPECT_TRUE(pdf.text.contains(QStringLiteral("1.260,00"))); // row 120
    // The expected total, 76106.25, is formatted by Money with two decimals rather than written by
    // hand.
    EXPECT_TRUE(pdf.text.contains(Money::fromDouble(total).toString(2, true)));
    // The count 120 and the label share the summary line and come out in that order.
    EXPECT_TRUE(pdf.text.contains(QRegularExpression(QStringLiteral("\\b120\\s+Valor Total"))));
    // Rows never spill into the footer: the last detail line of page 1 ends above it.
    double lowest = 0;
    // The bottom of the lowest client-name item on page 1, in points.
    for (const ReportItem& it : doc.pages[0].items)
        if (it.kind == ReportItem::Kind::Text &&
            it.text.startsWith(QLatin1String("Cliente Número")))
            lowest = std::max(lowest, it.rect.bottom());
    // Page height minus the 10 mm bottom margin and the 8 mm footer, in points, with a hundredth
    // of a point for rounding.
    EXPECT_LE(lowest, doc.pageSize.height() - (10 + 8) * 72 / 25.4 + 0.01);
}

// A memo longer than a page splits between its lines, continues on the next pages, and the
// elements under it follow it.
TEST_F(RendererTest, MemoStretchesOverPageBreaks) {
    MemoryPipeline rows(QStringLiteral("Ordens"),
                        {QStringLiteral("CD_ORDEM"), QStringLiteral("TL_DESCRICAO")});
    // 150 lines separated by "\r", far more than one page holds.
    QStringList lines;
    for (int i = 1; i <= 150; ++i)
        lines << QStringLiteral("linha %1 da descrição").arg(i, 3, 10, QLatin1Char('0'));
    // Short memos before and after the long one show that the break does not disturb the rows
    // around it.
    rows.addRow({QStringLiteral("00001"), QStringLiteral("curta")});
    rows.addRow({QStringLiteral("00002"), lines.join(QLatin1Char('\r'))});
    rows.addRow({QStringLiteral("00003"), QStringLiteral("depois")});
    ReportPipelines pipelines;
    pipelines.add(&rows);
    ReportTemplate t;
    t.pageFooter = band(8, {text(ReportElement::Type::System,
                                 QStringLiteral("Página {page} de {pages}"), 0, 0, 60, 5)});
    t.body.pipeline = QStringLiteral("Ordens");
    // In the template the memo is only 5 mm tall and bordered on all sides; it must grow with its
    // text.
    ReportElement memo =
        text(ReportElement::Type::Memo, QStringLiteral("TL_DESCRICAO"), 30, 0, 120, 5);
    memo.border = ReportBorder{true, true, true, true};
    // The label at y = 6 sits under the memo and must move down with it.
    t.body.detail = band(12, {field(QStringLiteral("CD_ORDEM"), 0, 0, 25), memo,
                              label(QStringLiteral("fim da ordem"), 30, 6, 60)});
    ReportRenderer r(t, pipelines);
    const ReportDocument doc = r.render();
    ASSERT_GE(doc.pageCount(), 3);
    const PdfText pdf = readPdf(renderToPdf(doc, file(QStringLiteral("memo.pdf"))));
    EXPECT_EQ(pdf.pages, doc.pageCount());
    // Each line appears exactly once: nothing repeated at a break, nothing lost.
    for (const QString& l : lines)
        EXPECT_EQ(pdf.text.count(l), 1) << l.toStdString();
    // Order kept: line 150, then its "fim da ordem", then the next order.
    const qsizetype last = pdf.text.indexOf(lines.last());
    const qsizetype end2 =
        pdf.text.indexOf(QStringLiteral("fim da ordem"), pdf.text.indexOf(QStringLiteral("00002")));
    EXPECT_LT(pdf.text.indexOf(lines.first()), last);
    EXPECT_GT(pdf.text.indexOf(QStringLiteral("fim da ordem"), last), last);
    EXPECT_GT(pdf.text.indexOf(QStringLiteral("00003")), last);
    // Guards that "fim da ordem" appears after "00002" at all.
    EXPECT_GT(end2, 0);
    // The first order fits whole on page 1; the long one starts there too and goes on.
    int page = -1;
    ASSERT_TRUE(findText(doc, lines.first(), &page));
    EXPECT_EQ(page, 0);
    ASSERT_TRUE(findText(doc, lines.last(), &page));
    EXPECT_EQ(page, doc.pageCount() - 1);
    // No line is drawn under the page footer's top.
    const double footerTop = doc.pageSize.height() - (10 + 8) * 72 / 25.4;
    for (int p = 0; p < doc.pageCount(); ++p) {
        for (const ReportItem& it : doc.pages[p].items) {
            if (it.kind == ReportItem::Kind::Text && it.text.startsWith(QLatin1String("linha"))) {
                EXPECT_LE(it.rect.bottom(), footerTop + 0.01) << it.text.toStdString();
            }
        }
    }
}

// The same text broken in a narrow and a wide memo, on every row: each memo keeps its own
// lines, row after row (texts already broken are reused, never across widths).
TEST_F(RendererTest, RepeatedTextIsBrokenForEachWidth) {
    MemoryPipeline rows(QStringLiteral("Boletos"), {QStringLiteral("TL_INSTRUCOES")});
    const QString instructions = QStringLiteral(
        "NÃO RECEBER APÓS 30 DIAS DO VENCIMENTO. APÓS O VENCIMENTO COBRAR MULTA DE 2% E JUROS DE 1% AO MÊS");
    // Three identical rows, so any reuse of broken lines across widths would show from the second
    // row on.
    for (int i = 0; i < 3; ++i) rows.addRow({instructions});
    ReportPipelines pipelines;
    pipelines.add(&rows);
    ReportTemplate t;
    t.body.pipeline = QStringLiteral("Boletos");
    // Two memos of the same field, 30 mm and 120 mm wide, both on the band's top edge.
    t.body.detail = band(40, {text(ReportElement::Type::Memo, QStringLiteral("TL_INSTRUCOES"), 0, 0, 30, 5),
                              text(ReportElement::Type::Memo, QStringLiteral("TL_INSTRUCOES"), 60, 0, 120, 5)});
    const ReportDocument doc = ReportRenderer(t, pipelines).render();
    ASSERT_EQ(doc.pageCount(), 1);
    QList<QStringList> narrow(3), wide(3);
    QList<double> rowTops; // where each row's memos start (a memo's height follows its lines)
    // Both memos of a row start with a "NÃO" line at the same top, so the distinct tops give one
    // entry per row.
    for (const ReportItem& it : doc.pages[0].items)
        if (it.kind == ReportItem::Kind::Text && it.text.startsWith(QStringLiteral("NÃO")) &&
            !rowTops.contains(it.rect.top()))
            rowTops << it.rect.top();
    ASSERT_EQ(rowTops.size(), 3);
    // Each text goes to the last row whose top it has reached. It goes to the narrow memo when it
    // starts left of 50 mm, a point that lies between the two memos' x positions.
    for (const ReportItem& it : doc.pages[0].items) {
        if (it.kind != ReportItem::Kind::Text) continue;
        int row = 0;
        while (row + 1 < rowTops.size() && it.rect.top() >= rowTops[row + 1]) ++row;
        (it.rect.left() < 50 * 72 / 25.4 ? narrow : wide)[row] << it.text;
    }
    // The narrow memo breaks into more lines than the wide one.
    EXPECT_GT(narrow[0].size(), wide[0].size());
    EXPECT_GE(wide[0].size(), 1);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(narrow[row], narrow[0]) << row;
        EXPECT_EQ(wide[row], wide[0]) << row;
        // Joining the lines with spaces gives back the text, so breaks fall only at spaces and no
        // word is dropped or split.
        EXPECT_EQ(narrow[row].join(QLatin1Char(' ')), instructions);
        EXPECT_EQ(wide[row].join(QLatin1Char(' ')), instructions);
    }
}

// Mailing labels: three columns, filled across then down.
TEST_F(RendererTest, ThreeColumnLabels) {
    MemoryPipeline rows(QStringLiteral("Etiquetas"),
                        {QStringLiteral("TX_NOME"), QStringLiteral("TX_CIDADE")});
    for (int i = 1; i <= 31; ++i)
        rows.addRow({QStringLiteral("Etiqueta %1").arg(i), QStringLiteral("Cidade %1").arg(i)});
    ReportPipelines pipelines;
    pipelines.add(&rows);
    ReportTemplate t;
    // 5 mm side margins leave 200 mm, enough for 3 × 63.5 + 2 × 3 = 196.5 mm.
    t.page.marginLeft = t.page.marginRight = 5;
    t.page.marginTop = t.page.marginBottom = 10;
    t.body.pipeline = QStringLiteral("Etiquetas");
    // Three columns 63.5 mm wide with 3 mm between them, so each column starts 66.5 mm after the
    // one before.
    t.body.columns = ReportColumns{3, 63.5, 3.0, ReportColumns::Direction::AcrossThenDown};
    t.body.detail = band(25.4, {field(QStringLiteral("TX_NOME"), 2, 2, 58),
                                field(QStringLiteral("TX_CIDADE"), 2, 8, 58)});
    t.body.summary = band(6, {label(QStringLiteral("Fim das etiquetas"), 0, 0, 60)});
    ReportRenderer r(t, pipelines);
    const ReportDocument doc = r.render();
    // 277 mm of paper holds 10 rows of 25.4 mm: 30 labels on page 1, the 31st on page 2.
    ASSERT_EQ(doc.pageCount(), 2);
    const double mm = 72 / 25.4;
    auto at = [&](int i, int* p) { return findText(doc, QStringLiteral("Etiqueta %1").arg(i), p); };
    int p1 = -1, p2 = -1, p3 = -1, p4 = -1, p31 = -1;
    const ReportItem *a = at(1, &p1), *b = at(2, &p2), *c = at(3, &p3), *d = at(4, &p4),
                     *e = at(31, &p31);
    ASSERT_TRUE(a && b && c && d && e);
    // The 5 mm left margin plus the field's own 2 mm; the columns then step by 66.5 mm.
    EXPECT_NEAR(a->rect.left(), (5 + 2) * mm, 0.01);
    EXPECT_NEAR(b->rect.left(), (5 + 2 + 66.5) * mm, 0.01);
    EXPECT_NEAR(c->rect.left(), (5 + 2 + 133) * mm, 0.01);
    EXPECT_DOUBLE_EQ(a->rect.top(), b->rect.top());
    EXPECT_DOUBLE_EQ(a->rect.top(), c->rect.top());
    // Label 4 opens the second row in the first column, one band height (25.4 mm) lower.
    EXPECT_NEAR(d->rect.top() - a->rect.top(), 25.4 * mm, 0.01);
    EXPECT_DOUBLE_EQ(d->rect.left(), a->rect.left());
    EXPECT_EQ(p1, 0);
    EXPECT_EQ(p31, 1);
    // The 10 mm top margin plus the field's 2 mm: the 31st label starts page 2.
    EXPECT_NEAR(e->rect.top(), (10 + 2) * mm, 0.01);
    // The summary goes under the last (incomplete) row.
    const ReportItem* end = findText(doc, QStringLiteral("Fim das etiquetas"));
    ASSERT_TRUE(end);
    // One band height below the top margin, right under the row that holds only label 31.
    EXPECT_NEAR(end->rect.top(), (10 + 25.4) * mm, 0.01);
    const PdfText pdf = readPdf(renderToPdf(doc, file(QStringLiteral("etiquetas.pdf"))));
    // The extracted text reads the first row across before any later row.
    EXPECT_TRUE(pdf.text.contains(
        QRegularExpression(QStringLiteral("Etiqueta 1\\s+Etiqueta 2\\s+Etiqueta 3\\n"))));
    EXPECT_TRUE(pdf.text.contains(
        QRegularExpression(QStringLiteral("Cidade 4\\s+Cidade 5\\s+Cidade 6\\n"))));
}

// Groups with header, footer and their own totals; a sub-report of each row's lines,
// matched to the master row by its key.
TEST_F(RendererTest, GroupsTotalsAndSubReports) {
    MemoryPipeline orders(
        QStringLiteral("Ordens"),
        {QStringLiteral("ID_ORDEM"), QStringLiteral("TX_CIDADE"), QStringLiteral("VL_TOTAL")});
    orders.addRow({1, QStringLiteral("Campinas"), 100.0});
    orders.addRow({2, QStringLiteral("Campinas"), 50.5});
    orders.addRow({3, QStringLiteral("Santos"), 20.0});
    // Order 1's lines are not adjacent: "Limpeza C" comes after a line of order 2. The sub-report
    // must therefore filter by key, not rely on row order.
    MemoryPipeline lines(QStringLiteral("Servicos"),
                         {QStringLiteral("ID_ORDEM"), QStringLiteral("TX_DESCRICAO")});
    lines.addRow({1, QStringLiteral("Troca de peça A")});
    lines.addRow({2, QStringLiteral("Revisão B")});
    lines.addRow({1, QStringLiteral("Limpeza C")});
    ReportPipelines pipelines;
    pipelines.add(&orders);
    pipelines.add(&lines);

    ReportTemplate t;
    t.body.pipeline = QStringLiteral("Ordens");
    ReportGroup city;
    // The group field is qualified with its pipeline; the header's field is not.
    city.field = QStringLiteral("Ordens.TX_CIDADE");
    city.header = band(6, {label(QStringLiteral("Cidade:"), 0, 0, 20),
                           field(QStringLiteral("TX_CIDADE"), 20, 0, 60)});
    ReportElement groupSum =
        text(ReportElement::Type::Calc, QStringLiteral("VL_TOTAL"), 100, 0, 40, 5);
    // A count with no field counts the group's rows.
    ReportElement groupCount = text(ReportElement::Type::Calc, QString(), 150, 0, 20, 5);
    groupCount.calc = ReportElement::Calc::Count;
    city.footer = band(6, {label(QStringLiteral("Total de"), 0, 0, 20),
                           field(QStringLiteral("TX_CIDADE"), 20, 0, 60), groupSum, groupCount});
    t.body.groups << city;
    t.body.detail = band(6, {label(QStringLiteral("Ordem"), 0, 0, 20),
                             field(QStringLiteral("ID_ORDEM"), 20, 0, 20)});
    ReportSection sub;
    sub.pipeline = QStringLiteral("Servicos");
    // Matches ID_ORDEM in the sub-report's rows to ID_ORDEM in the current master row.
    sub.links << ReportLink{QStringLiteral("ID_ORDEM"), QStringLiteral("ID_ORDEM")};
    sub.title = band(5, {label(QStringLiteral("SERVIÇOS"), 10, 0, 40)});
    sub.detail = band(5, {field(QStringLiteral("Servicos.TX_DESCRICAO"), 10, 0, 80)});
    // The sub-report hangs off the detail band, so it runs once per order, after that order's
    // detail.
    t.body.detail.subreports << sub;
    ReportElement total =
        text(ReportElement::Type::Calc, QStringLiteral("VL_TOTAL"), 100, 0, 40, 5);
    t.body.summary = band(6, {label(QStringLiteral("Total geral"), 0, 0, 40), total});

    const ReportDocument doc = ReportRenderer(t, pipelines).render();
    ASSERT_EQ(doc.pageCount(), 1);
    const QStringList got = pageTexts(doc, 0);
    // Campinas: 100 + 50.5 = 150,50 over 2 orders. Santos: 20,00 over 1. Grand total: 170,50.
    // Order 3 has no lines, yet its "SERVIÇOS" title still prints.
    const QStringList expected = {
        "Cidade:",     "Campinas", "Ordem",    "1",        "SERVIÇOS",  "Troca de peça A",
        "Limpeza C",   "Ordem",    "2",        "SERVIÇOS", "Revisão B", "Total de",
        "Campinas",    "150,50",   "2",        "Cidade:",  "Santos",    "Ordem",
        "3",           "SERVIÇOS", "Total de", "Santos",   "20,00",     "1",
        "Total geral", "170,50"};
    EXPECT_EQ(got, expected);
}

// Interleaved 2 of 5 and QR codes are drawn as bars that a reader decodes from the PDF.
TEST_F(RendererTest, BarcodesReadBackFromThePrintedPage) {
    const QString slip = QStringLiteral("23793381286000782713695000063305975520000370000");
    const QString digits44 = QStringLiteral("23795975500000370003381260007827139500006330");
    MemoryPipeline data(QStringLiteral("Boletos"),
                        {QStringLiteral("CD_BARRAS"), QStringLiteral("TX_URL")});
    // 44 digits is an even count, which Interleaved 2 of 5 needs because it encodes digits in
    // pairs.
    data.addRow({digits44, QStringLiteral("https://kestrel.example/boleto/123")});
    ReportPipelines pipelines;
    pipelines.add(&data);
    ReportTemplate t;
    t.body.pipeline = QStringLiteral("Boletos");
    ReportElement i25 =
        text(ReportElement::Type::Barcode, QStringLiteral("CD_BARRAS"), 10, 10, 120, 13);
    // The narrowest bar is 0.254 mm.
    i25.moduleWidth = 0.254;
    ReportElement qr = text(ReportElement::Type::Barcode, QStringLiteral("TX_URL"), 10, 40, 40, 40);
    qr.symbology = QStringLiteral("QR");
    // With no field, the element's literal text is what would be encoded.
    ReportElement bad = text(ReportElement::Type::Barcode, QString(), 10, 90, 60, 10);
    bad.text = QStringLiteral("not digits"); // cannot be encoded: nothing drawn
    t.body.detail = band(120, {i25, qr, bad});
    const ReportDocument doc = ReportRenderer(t, pipelines).render();
    int barItems = 0;
    for (const ReportItem& it : doc.pages[0].items)
        barItems += it.kind == ReportItem::Kind::Bars;
    // Only the two encodable values produce bar items.
    EXPECT_EQ(barItems, 2);
    const QString pdf = renderToPdf(doc, file(QStringLiteral("barras.pdf")));
    QProcess ppm;
    // Rasterizes the single page at 300 dpi into barras.png; -singlefile drops the page-number
    // suffix. At that resolution the 0.254 mm module, 0.01 inch, is exactly 3 pixels.
    ppm.start(QStringLiteral("pdftoppm"),
              {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
               QStringLiteral("-singlefile"), pdf, file(QStringLiteral("barras"))});
    ASSERT_TRUE(ppm.waitForFinished(60000));
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"),
               {QStringLiteral("-q"), file(QStringLiteral("barras.png"))});
    ASSERT_TRUE(zbar.waitForFinished(60000));
    const QString read = QString::fromUtf8(zbar.readAllStandardOutput());
    EXPECT_TRUE(read.contains(QStringLiteral("I2/5:") + digits44)) << read.toStdString();
    EXPECT_TRUE(read.contains(QStringLiteral("QR-Code:https://kestrel.example/boleto/123")))
        << read.toStdString();
    Q_UNUSED(slip);
}

// An image from a blob field keeps its proportions inside its box; an embedded one too.
TEST_F(RendererTest, ImagesFromFieldAndEmbedded) {
    // 200 × 100 pixels: a 2:1 image.
    QImage logo(200, 100, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    logo.save(&buf, "PNG");
    FieldValuePipeline empresa(QStringLiteral("Empresa"));
    // The lambda holds its own copy of png and returns it on each call.
    empresa.addField(
        QStringLiteral("BL_LOGOMARCA"), [png] { return png; }, FieldType::Blob);
    ReportPipelines pipelines;
    pipelines.add(&empresa);
    ReportTemplate t;
    // Both images get a 40 × 40 mm box.
    ReportElement fromField =
        text(ReportElement::Type::Image, QStringLiteral("Empresa.BL_LOGOMARCA"), 0, 0, 40, 40);
    ReportElement embedded = text(ReportElement::Type::Image, QString(), 50, 0, 40, 40);
    embedded.field.clear();
    // Embedded data with Stretch fills the whole box.
    embedded.imageData = png;
    embedded.imageScale = ReportElement::ImageScale::Stretch;
    // The images sit in the page header, so no body pipeline is needed.
    t.pageHeader = band(45, {fromField, embedded});
    const ReportDocument doc = ReportRenderer(t, pipelines).render();
    QVector<QRectF> images;
    for (const ReportItem& it : doc.pages[0].items)
        if (it.kind == ReportItem::Kind::Image) images << it.rect;
    ASSERT_EQ(images.size(), 2);
    const double mm = 72 / 25.4;
    // The field image keeps its ratio and fits the box width: 40 × 20 mm. That leaves (40 − 20) /
    // 2 = 10 mm above it, under the 10 mm top margin.
    EXPECT_NEAR(images[0].width(), 40 * mm, 0.01);
    EXPECT_NEAR(images[0].height(), 20 * mm, 0.01);     // 2:1 kept
    EXPECT_NEAR(images[0].top(), (10 + 10) * mm, 0.01); // centred in the box
    EXPECT_NEAR(images[1].height(), 40 * mm, 0.01);
}

// A section without a pipeline prints its detail (and its sub-reports) once; one whose
// pipeline the report was not given prints no rows.
TEST_F(RendererTest, SectionsWithoutRows) {
    MemoryPipeline lines(QStringLiteral("Linhas"), {QStringLiteral("TX")});
    lines.addRow({QStringLiteral("linha")});
    ReportPipelines pipelines;
    pipelines.add(&lines);
    ReportTemplate t;
    // The body has no pipeline, so its detail, which has no elements of its own, runs once and
    // carries both sub-reports.
    t.body.title = band(5, {label(QStringLiteral("Título"), 0, 0)});
    ReportSection sub;
    sub.pipeline = QStringLiteral("Linhas");
    sub.detail = band(5, {field(QStringLiteral("TX"), 0, 0)});
    t.body.detail.subreports << sub;
    ReportSection missing;
    missing.pipeline = QStringLiteral("NaoExiste");
    missing.detail = band(5, {label(QStringLiteral("nunca"), 0, 0)});
    // A sub-report whose pipeline is missing still prints its summary.
    missing.summary = band(5, {label(QStringLiteral("Sem linhas"), 0, 0)});
    t.body.detail.subreports << missing;
    t.body.summary = band(5, {label(QStringLiteral("Fim"), 0, 0)});
    const ReportDocument doc = ReportRenderer(t, pipelines).render();
    // The title, the one row of Linhas, the missing section's summary (never its detail), then the
    // body summary.
    EXPECT_EQ(pageTexts(doc, 0), (QStringList{"Título", "linha", "Sem linhas", "Fim"}));
}

// Page flow: groups that start a new page and repeat their header on the pages they go on
// to, a page header left off the first page, a detail row per page, labels down the columns.
TEST_F(RendererTest, PageFlowOptions) {
    MemoryPipeline rows(QStringLiteral("Linhas"), {QStringLiteral("GRUPO"), QStringLiteral("N")});
    // Group A holds rows 1–50 and group B rows 51–60.
    for (int i = 1; i <= 60; ++i)
        rows.addRow({i <= 50 ? QStringLiteral("A") : QStringLiteral("B"), i});
    ReportPipelines pipelines;
    pipelines.add(&rows);
    // The page index of the first match, or −1 when there is none.
    auto pageOf = [](const ReportDocument& doc, const QString& text) {
        int p = -1;
        findText(doc, text, &p);
        return p;
    };
    // The number of exact text matches across all pages.
    auto count = [](const ReportDocument& doc, const QString& text) {
        int n = 0;
        for (const ReportPage& page : doc.pages)
            for (const ReportItem& it : page.items)
                n += it.kind == ReportItem::Kind::Text && it.text == text;
        return n;
    };

    ReportTemplate t;
    t.pageHeader = band(10, {label(QStringLiteral("Cabeçalho"), 0, 0)});
    // With no page header on page 1, two of the three pages get it, the first on index 1.
    t.pageHeader.printOnFirstPage = false;
    t.body.pipeline = QStringLiteral("Linhas");
    ReportGroup g;
    g.field = QStringLiteral("GRUPO");
    g.header =
        band(6, {field(QStringLiteral("GRUPO"), 0, 0, 20), label(QStringLiteral("grupo"), 30, 0)});
    g.footer = band(6, {label(QStringLiteral("fim do grupo"), 0, 0)});
    // Each group starts a new page, and its header repeats on every page it continues on.
    g.newPage = true;
    g.reprintHeader = true;
    t.body.groups << g;
    t.body.detail = band(10, {field(QStringLiteral("N"), 0, 0)});
    const ReportDocument doc = ReportRenderer(t, pipelines).render();
    // 277 mm hold 26 rows of 10 mm under the group header: A fills pages 1 and 2, B starts page 3.
    EXPECT_EQ(doc.pageCount(), 3);
    EXPECT_EQ(count(doc, QStringLiteral("Cabeçalho")), 2);
    EXPECT_EQ(pageOf(doc, QStringLiteral("Cabeçalho")), 1);
    EXPECT_EQ(count(doc, QStringLiteral("grupo")), 3); // A, A again on page 2, B
    EXPECT_EQ(pageOf(doc, QStringLiteral("51")), 2);
    // The B group's header field shows "B" on page 3 (index 2), together with its first row, 51.
    EXPECT_EQ(pageOf(doc, QStringLiteral("B")), 2);
    // Group footers print once per group, not once per page.
    EXPECT_EQ(count(doc, QStringLiteral("fim do grupo")), 2);

    ReportTemplate perRow;
    perRow.body.pipeline = QStringLiteral("Linhas");
    perRow.body.detail = band(10, {field(QStringLiteral("N"), 0, 0)});
    // A page break after each row: 60 rows give 60 pages, and the summary shares the last row's
    // page instead of adding one.
    perRow.body.detail.newPageAfter = true;
    perRow.body.summary = band(5, {label(QStringLiteral("Fim"), 0, 0)});
    const ReportDocument cards = ReportRenderer(perRow, pipelines).render();
    EXPECT_EQ(cards.pageCount(), 60);
    EXPECT_EQ(pageOf(cards, QStringLiteral("60")), 59);
    EXPECT_EQ(pageOf(cards, QStringLiteral("Fim")), 59);

    ReportTemplate down;
    down.body.pipeline = QStringLiteral("Linhas");
    // Two columns 90 mm wide with 10 mm between them give a 100 mm pitch, filled down first.
    down.body.columns = ReportColumns{2, 90, 10, ReportColumns::Direction::DownThenAcross};
    // Bands of 27.7 mm: 277 / 27.7 = 10 per column and 20 per page. 60 rows fill 3 pages, and row
    // 21 opens page 2.
    down.body.detail = band(27.7, {field(QStringLiteral("N"), 0, 0)});
    const ReportDocument labels = ReportRenderer(down, pipelines).render();
    // Ten labels down the first column, the next ten down the second, then a new page.
    EXPECT_EQ(labels.pageCount(), 3);
    const ReportItem* first = findText(labels, QStringLiteral("1"));
    const ReportItem* tenth = findText(labels, QStringLiteral("10"));
    const ReportItem* eleventh = findText(labels, QStringLiteral("11"));
    ASSERT_TRUE(first && tenth && eleventh);
    EXPECT_DOUBLE_EQ(first->rect.left(), tenth->rect.left());
    EXPECT_DOUBLE_EQ(eleventh->rect.top(), first->rect.top());
    EXPECT_NEAR(eleventh->rect.left() - first->rect.left(), 100 * 72 / 25.4, 0.01);
    EXPECT_EQ(pageOf(labels, QStringLiteral("21")), 1);
}

// A group header never ends a page alone: with no room for its first row under it, the
// header goes to the next page with that row (and so do the headers of the groups it opens).
TEST_F(RendererTest, GroupHeaderMovesToTheNextPageWithItsFirstRow) {
    auto pageOf = [](const ReportDocument& doc, const QString& text) {
        int p = -1;
        findText(doc, text, &p);
        return p;
    };
    struct Case {
        const char* name;
        int rowsBefore;   // rows of the first city before the second one opens
        bool nested;      // a district group inside the city group
        int expectedPage; // where the second city's header and first row print
    };
    // 277 mm: the first city's header (6 mm) and 26 rows of 10 mm leave 11 mm, room for the
    // next header but not for its row; 25 rows leave 21 mm, room for both.
    const Case cases[] = {
        {"header alone at the foot moves", 26, false, 1},
        {"header with its row fits and stays", 25, false, 0},
        {"two headers move together", 25, true, 1},
        {"two headers with their row fit", 24, true, 0},
    };
    // Nested with 25 rows: 6 + 5 + 250 = 261 mm leaves 16 mm, room for the two headers (11) but
    // not with their row (21). With 24 rows 26 mm are left, which is enough.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows of a first city, then three rows of a second city that opens a new group. In the
        // nested cases a district group sits inside the city group.
        MemoryPipeline rows(
            QStringLiteral("Linhas"),
            {QStringLiteral("CIDADE"), QStringLiteral("BAIRRO"), QStringLiteral("N")});
        for (int i = 1; i <= c.rowsBefore; ++i)
            rows.addRow({QStringLiteral("Campinas"), QStringLiteral("Centro"), i});
        for (int i = 1; i <= 3; ++i)
            rows.addRow({QStringLiteral("Santos"), QStringLiteral("Gonzaga"), 100 + i});
        ReportPipelines pipelines;
        pipelines.add(&rows);
        ReportTemplate t;
        t.body.pipeline = QStringLiteral("Linhas");
        ReportGroup city;
        city.field = QStringLiteral("CIDADE");
        city.header = band(6, {field(QStringLiteral("CIDADE"), 0, 0)});
        t.body.groups << city;
        if (c.nested) {
            ReportGroup district;
            district.field = QStringLiteral("BAIRRO");
            district.header = band(5, {field(QStringLiteral("BAIRRO"), 10, 0)});
            t.body.groups << district;
        }
        t.body.detail = band(10, {field(QStringLiteral("N"), 20, 0)});
        const ReportDocument doc = ReportRenderer(t, pipelines).render();
        EXPECT_EQ(pageOf(doc, QStringLiteral("Santos")), c.expectedPage);
        EXPECT_EQ(pageOf(doc, QStringLiteral("101")), c.expectedPage);
        if (c.nested) {
            EXPECT_EQ(pageOf(doc, QStringLiteral("Gonzaga")), c.expectedPage);
        }
        // The first city's last row always stays on page 1.
        EXPECT_EQ(pageOf(doc, QString::number(c.rowsBefore)), 0);
        if (c.expectedPage == 1) { // the page the header left keeps nothing of the new group
            // When the headers move, page 1 ends with that row and page 2 begins with the new
            // city's header.
            EXPECT_EQ(pageTexts(doc, 0).last(), QString::number(c.rowsBefore));
            EXPECT_EQ(pageTexts(doc, 1).first(), QStringLiteral("Santos"));
        }
    }

    // An outer header repeated on the next page comes first, then the inner one that moved.
    MemoryPipeline rows(QStringLiteral("Linhas"),
                        {QStringLiteral("CIDADE"), QStringLiteral("BAIRRO"), QStringLiteral("N")});
    for (int i = 1; i <= 25; ++i)
        rows.addRow({QStringLiteral("Campinas"), QStringLiteral("Centro"), i});
    // Same city, new district: only the inner group opens.
    rows.addRow({QStringLiteral("Campinas"), QStringLiteral("Taquaral"), 200});
    ReportPipelines pipelines;
    pipelines.add(&rows);
    ReportTemplate t;
    t.body.pipeline = QStringLiteral("Linhas");
    ReportGroup city;
    city.field = QStringLiteral("CIDADE");
    city.header = band(6, {field(QStringLiteral("CIDADE"), 0, 0)});
    // Only the city header repeats on a new page.
    city.reprintHeader = true;
    ReportGroup district;
    district.field = QStringLiteral("BAIRRO");
    district.header = band(6, {field(QStringLiteral("BAIRRO"), 10, 0)});
    t.body.groups << city << district;
    t.body.detail = band(10, {field(QStringLiteral("N"), 20, 0)});
    // 6 + 6 + 250 mm leave 15 mm: the "Taquaral" header (6) fits, its row (10) does not.
    const ReportDocument doc = ReportRenderer(t, pipelines).render();
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(pageTexts(doc, 0).last(), QStringLiteral("25"));
    // Page 2 holds the repeated city header, then the moved district header, then its row.
    EXPECT_EQ(pageTexts(doc, 1), (QStringList{"Campinas", "Taquaral", "200"}));
}

// A PDF is written whole or not at all: a folder that cannot be written and a disk that
// fills up (a file-size limit stands in for it) fail with the reason, leave no file and keep
// an older file of that name as it was.
TEST_F(RendererTest, PdfIsWrittenWholeOrNotAtAll) {
    MemoryPipeline rows(QStringLiteral("Linhas"), {QStringLiteral("N")});
    // 400 rows of 5 mm, a PDF larger than the 8192-byte limit set below.
    for (int i = 0; i < 400; ++i)
        rows.addRow({QStringLiteral("Linha de relatório número %1").arg(i)});
    ReportPipelines pipelines;
    pipelines.add(&rows);
    ReportTemplate t;
    t.body.pipeline = QStringLiteral("Linhas");
    t.body.detail = band(5, {field(QStringLiteral("N"), 0, 0, 150)});
    const ReportDocument doc = ReportRenderer(t, pipelines).render();

    // A regular file used as if it were a folder, so the path under it cannot be created.
    const QString notAFolder = file(QStringLiteral("arquivo.txt"));
    {
        QFile f(notAFolder);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString inFile = notAFolder + QStringLiteral("/relatorio.pdf");
    ReportDocument::PdfResult r = doc.savePdf(inFile);
    EXPECT_EQ(r.status, ReportDocument::PdfResult::Status::Failed);
    EXPECT_EQ(r.error, QStringLiteral("Não foi possível criar o arquivo \"%1\": a pasta não "
                                      "existe ou não permite gravação.")
                           .arg(inFile));

    // An older file with the target's name, which a failed save must leave as it was.
    const QString target = file(QStringLiteral("relatorio.pdf"));
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("versão anterior");
    }
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Caps the files this process writes at 8192 bytes; the hard limit stays as it was.
    small.rlim_cur = 8192;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN); // a failed write, not a killed process
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    r = doc.savePdf(target);
    // The limit and the handler are restored straight after the call, before any assertion could
    // end the test with the cap still set.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(r.status, ReportDocument::PdfResult::Status::Failed);
    EXPECT_EQ(r.error, QStringLiteral("O arquivo \"%1\" não pôde ser gravado por completo "
                                      "(disco cheio ou sem permissão de gravação).")
                           .arg(target));
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(kept.readAll()), QStringLiteral("versão anterior"));
    kept.close();
    // The listing is sorted by name and holds only the two files the test made, so nothing from
    // the failed save remains.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              (QStringList{"arquivo.txt", "relatorio.pdf"}))
        << "no temporary file left behind";

    // With room, the same call replaces the file with the whole PDF.
    r = doc.savePdf(target);
    ASSERT_TRUE(r.written()) << r.error.toStdString();
    EXPECT_EQ(readPdf(target).pages, doc.pageCount());
}

// The renderer's own PDF: written page by page when no text shows the page count, laid out
// whole first when one does; either way the same text and pages as the document's PDF, and a
// cancel leaves no file.
TEST_F(RendererTest, RendererWritesThePdfPageByPage) {
    MemoryPipeline rows(QStringLiteral("Ordens"),
                        {QStringLiteral("CD_ORDEM"), QStringLiteral("TL_DESCRICAO")});
    QStringList lines;
    for (int i = 1; i <= 80; ++i)
        lines << QStringLiteral("linha %1 da descrição").arg(i, 3, 10, QLatin1Char('0'));
    // Every 60th row (60, 120, 180) carries an 80-line memo; the others hold one word.
    for (int i = 1; i <= 200; ++i)
        rows.addRow({QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')),
                     i % 60 == 0 ? lines.join(QLatin1Char('\r')) : QStringLiteral("curta")});
    ReportPipelines pipelines;
    pipelines.add(&rows);
    ReportTemplate t;
    t.body.pipeline = QStringLiteral("Ordens");
    t.body.detail = band(6, {field(QStringLiteral("CD_ORDEM"), 0, 0, 25),
                             text(ReportElement::Type::Memo, QStringLiteral("TL_DESCRICAO"), 30,
                                  0, 120, 5)});
    // Runs once without "{pages}" and once with it, covering both ways the renderer writes its
    // PDF.
    for (const QString& footer :
         {QStringLiteral("Página {page}"), QStringLiteral("Página {page} de {pages}")}) {
        t.pageFooter = band(8, {text(ReportElement::Type::System, footer, 130, 2, 60, 5)});
        const ReportDocument doc = ReportRenderer(t, pipelines).render();
        ASSERT_GE(doc.pageCount(), 5);
        const QString whole = file(QStringLiteral("inteiro.pdf"));
        const QString paged = file(QStringLiteral("paginado.pdf"));
        // The reference PDF comes from the fully rendered document; a fresh renderer's own savePdf
        // is then compared with it.
        ASSERT_TRUE(doc.savePdf(whole).written());
        const ReportDocument::PdfResult r = ReportRenderer(t, pipelines).savePdf(paged);
        ASSERT_TRUE(r.written()) << r.error.toStdString();
        const PdfText a = readPdf(whole), b = readPdf(paged);
        EXPECT_EQ(b.pages, doc.pageCount()) << footer.toStdString();
        EXPECT_EQ(b.text, a.text) << footer.toStdString();
        // On the last page the page number and the page count both equal pageCount(), so "de" is
        // followed by the same number.
        const QString last = footer.contains(QLatin1String("{pages}"))
                                 ? QStringLiteral("Página %1 de %1").arg(doc.pageCount())
                                 : QStringLiteral("Página %1").arg(doc.pageCount());
        EXPECT_TRUE(b.text.contains(last)) << footer.toStdString();
        EXPECT_TRUE(b.text.contains(QStringLiteral("linha 080 da descrição")));
    }
    t.pageFooter = band(8, {text(ReportElement::Type::System, QStringLiteral("Página {page}"),
                                 130, 2, 60, 5)});
    ReportRenderer cancelling(t, pipelines);
    // The callback receives the number of pages made so far; returning false once two are done
    // cancels the save.
    cancelling.setProgress([](int pages) { return pages < 2; });
    const QString cancelled = file(QStringLiteral("cancelado.pdf"));
    EXPECT_EQ(cancelling.savePdf(cancelled).status, ReportDocument::PdfResult::Status::Cancelled);
    // A cancelled save leaves no file behind.
    EXPECT_FALSE(QFile::exists(cancelled));
}

TEST_F(RendererTest, GenerationCanBeCancelled) {
    MemoryPipeline rows(QStringLiteral("Linhas"), {QStringLiteral("N")});
    // 5000 rows of 5 mm run to far more than three pages, so the stop can only come from the
    // callback.
    for (int i = 0; i < 5000; ++i)
        rows.addRow({i});
    ReportPipelines pipelines;
    pipelines.add(&rows);
    ReportTemplate t;
    t.body.pipeline = QStringLiteral("Linhas");
    t.body.detail = band(5, {field(QStringLiteral("N"), 0, 0)});
    ReportRenderer r(t, pipelines);
    int calls = 0;
    // Counts the calls and allows work to go on until three pages exist.
    r.setProgress([&](int pages) {
        ++calls;
        return pages < 3;
    });
    const ReportDocument doc = r.render();
    EXPECT_FALSE(doc.complete);
    // The pages made before the cancel are kept, and the document is marked incomplete.
    EXPECT_EQ(doc.pageCount(), 3);
    EXPECT_GT(calls, 0);
}

} // namespace

namespace {

// pdfinfo reports "Page size:" followed by width, "x" and height in points, then further words.
// mid(10) skips that 10-character label and section keeps the first three words. The result is
// empty when no such line appears.
QString pdfPageSize(const QString& file) {
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file});
    info.waitForFinished(30000);
    for (const QString& line :
         QString::fromUtf8(info.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Page size:")))
            return line.mid(10).trimmed().section(QLatin1Char(' '), 0, 2);
    return {};
}

TEST_F(RendererTest, PaperSizeAndOrientationReachThePdf) {
    struct Case {
        const char* size;
        ReportPageSetup::Orientation orientation;
        const char* expected;
    };
    // A4 landscape swaps 595 × 842 into 842 × 595 points, and Letter is 612 × 792. Custom takes
    // width and height in millimetres: 100 × 72 / 25.4 ≈ 283.5 and 50 × 72 / 25.4 ≈ 141.7 points,
    // expected as 283 and 142.
    const Case cases[] = {
        {"A4", ReportPageSetup::Orientation::Landscape, "842 x 595"},
        {"Letter", ReportPageSetup::Orientation::Portrait, "612 x 792"},
        {"Custom", ReportPageSetup::Orientation::Portrait, "283 x 142"}, // 100 x 50 mm
    };
    // With no pipelines, the summary prints once with no rows.
    ReportPipelines none;
    for (const Case& c : cases) {
        ReportTemplate t;
        t.page.size = QString::fromLatin1(c.size);
        // Width and height are set in every case; only the Custom expectation depends on them.
        t.page.width = 100;
        t.page.height = 50;
        t.page.orientation = c.orientation;
        // 5 mm margins leave 40 mm on the 50 mm custom page, room for the 10 mm summary band.
        t.page.marginTop = t.page.marginBottom = 5;
        t.body.summary = band(10, {label(QStringLiteral("Fim"), 0, 0)});
        const ReportDocument doc = ReportRenderer(t, none).render();
        // Every case writes the same file name, overwriting the one before.
        const QString f = renderToPdf(doc, file(QStringLiteral("papel.pdf")));
        EXPECT_EQ(pdfPageSize(f), QString::fromLatin1(c.expected)) << c.size;
        EXPECT_TRUE(readPdf(f).text.contains(QStringLiteral("Fim"))) << c.size;
    }
}

} // namespace
