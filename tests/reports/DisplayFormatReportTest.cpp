/*
 * Checks that report fields and sums with no format of their own print by the convention of their
 * column prefix, read back as text from the written PDF, and that the reports' Arial resolves to
 * the expected face even in a process whose font configuration has no aliases. Before each test
 * the fixture inserts two clients. fieldAt places 35 mm-wide field elements side by side, so the
 * extracted PDF text keeps the column order. The font check starts a disabled test of this same
 * binary as a child process, with an environment that points fontconfig at a bare configuration
 * file, and reads the family name the child prints.
 */
#include "ReportsFixture.h"

#include "db/Dataset.h"
#include "reports/DesignerElementPainter.h"
#include "reports/ReportFonts.h"
#include "reports/ReportRenderer.h"

#include <QFontInfo>
#include <QTime>

#include <cstdio>

namespace {

// Builds a Field element 35 mm wide and 5 mm tall on the band's top edge. With x stepping by 35,
// the columns touch without overlapping, so each value lands in its own slot of the printed line.
// An empty format leaves formatting to the renderer.
ReportElement fieldAt(const QString& field, double x, const QString& format = {}) {
    ReportElement e;
    e.type = ReportElement::Type::Field;
    e.field = field;
    e.rect = QRectF(x, 0, 35, 5);
    e.format = format;
    return e;
}

class DisplayFormatReport : public ReportsTest {
protected:
    void SetUp() override {
        ReportsTest::SetUp();
        // Stops early when the base fixture has already failed, because the inserts below need its
        // connection.
        if (HasFatalFailure()) return;
        Connection& c = sistema->connection();
        // Two clients whose values exercise thousands separators and fractional percentages.
        // Through VL_SALDO = limite / 2 they also produce a third decimal: 1000.25 / 2 = 500.125
        // and 462.25 / 2 = 231.125.
        const struct {
            int id;
            double limite;
            double desconto;
            const char* nome;
        } rows[] = {{1, 1000.25, 7.5, "Ana"}, {2, 462.25, 12, "Bruno"}};
        // A fatal failure here makes gtest skip the test body, so the test never runs against a
        // partly filled table. DT_CADASTRO takes its day from the id, giving 1 and 2 March 2024.
        for (const auto& r : rows)
            ASSERT_TRUE(c.execute(
                QStringLiteral(
                    "INSERT INTO CTR_CLIENTES (ID_CLIENTE, TX_NOME, VL_LIMITE, "
                    "PR_DESCONTO, VL_SALDO, DT_CADASTRO) VALUES (:I, :N, :L, :D, :S, :C)"),
                {{"I", r.id},
                 {"N", QString::fromLatin1(r.nome)},
                 {"L", r.limite},
                 {"D", r.desconto},
                 {"S", r.limite / 2},
                 {"C", QDate(2024, 3, r.id)}}));
    }
};

// Fields and sums with no format of their own print by the convention of their column
// prefix; a template's own format still wins. Read back from the PDF, as a user sees it.
TEST_F(DisplayFormatReport, FieldsAndSumsPrintByTheirPrefixUnlessTheTemplateSetsAFormat) {
    // ORDER BY keeps Ana before Bruno, the two lines that line() later finds by name.
    Dataset clientes(sistema->connection());
    clientes.setSql(QStringLiteral("SELECT ID_CLIENTE, TX_NOME, VL_LIMITE, PR_DESCONTO, VL_SALDO, "
                                   "DT_CADASTRO FROM CTR_CLIENTES ORDER BY ID_CLIENTE"));
    ASSERT_TRUE(clientes.open());
    DatasetPipeline pClientes(QStringLiteral("Clientes"), clientes);
    // Values a window computes (no dataset behind them, so no field definition either).
    FieldValuePipeline totais(QStringLiteral("Totais"));
    // The lambdas are called at render time. A FieldValuePipeline has no field definition to take
    // a format from, so the declared types Double and Time are all the renderer has to go on.
    totais.addField(
        QStringLiteral("VL_TOTAL"), [] { return QVariant(1462.5); }, FieldType::Double);
    // The value carries seconds (14:05:59), yet the expected summary shows "14:05", so the default
    // time display drops them.
    totais.addField(
        QStringLiteral("HR_EMISSAO"), [] { return QVariant(QTime(14, 5, 59)); }, FieldType::Time);
    ReportPipelines pipelines;
    pipelines.add(&pClientes);
    pipelines.add(&totais);

    ReportTemplate t;
    t.body.pipeline = QStringLiteral("Clientes");
    t.body.detail.enabled = true;
    t.body.detail.height = 6;
    // Name, limit, discount and date carry no format. VL_SALDO carries an explicit three-decimal
    // format, which must win over its prefix.
    t.body.detail.elements << fieldAt(QStringLiteral("TX_NOME"), 0)
                           << fieldAt(QStringLiteral("VL_LIMITE"), 35)
                           << fieldAt(QStringLiteral("PR_DESCONTO"), 70)
                           << fieldAt(QStringLiteral("DT_CADASTRO"), 105)
                           << fieldAt(QStringLiteral("VL_SALDO"), 140, QStringLiteral("#,##0.000"));
    // The sum reuses the VL_LIMITE slot at x = 35 and is turned into a Calc, so it prints 1000.25
    // + 462.25 = 1462.5 as "1.462,50" under the limit column.
    ReportElement sum = fieldAt(QStringLiteral("VL_LIMITE"), 35);
    sum.type = ReportElement::Type::Calc;
    sum.calc = ReportElement::Calc::Sum;
    t.body.summary.enabled = true;
    t.body.summary.height = 6;
    t.body.summary.elements << sum << fieldAt(QStringLiteral("Totais.VL_TOTAL"), 70)
                            << fieldAt(QStringLiteral("Totais.HR_EMISSAO"), 105);

    ReportRenderer renderer(t, pipelines);
    const ReportDocument doc = renderer.render();
    const QString pdf = path(QStringLiteral("formatos.pdf"));
    // The assertions read the written PDF, as a viewer would show it, rather than the in-memory
    // items.
    ASSERT_TRUE(doc.writePdf(pdf));
    const QString text = readPdf(pdf).text;
    // Returns the first extracted line whose trimmed text starts with the prefix. Runs of
    // whitespace are collapsed so each column gap compares as one space. Returns an empty string
    // when no line matches.
    const auto line = [&text](const QString& starting) {
        for (const QString& l : text.split(QLatin1Char('\n')))
            if (l.trimmed().startsWith(starting)) return l.simplified();
        return QString();
    };
    // For Ana: 1000.25 becomes "1.000,25", 7.5 becomes "7,50%", 2024-03-01 becomes "01/03/2024",
    // and 500.125 under "#,##0.000" becomes "500,125".
    EXPECT_EQ(line(QStringLiteral("Ana")), QStringLiteral("Ana 1.000,25 7,50% 01/03/2024 500,125"));
    EXPECT_EQ(line(QStringLiteral("Bruno")),
              QStringLiteral("Bruno 462,25 12,00% 02/03/2024 231,125"));
    // The summary line starts with the sum. VL_TOTAL is also 1462.5, so both read "1.462,50". On
    // failure the whole extracted text is streamed to show what the PDF held.
    EXPECT_EQ(line(QStringLiteral("1.462,50")), QStringLiteral("1.462,50 1.462,50 14:05"))
        << text.toStdString();

    // The designer draws a field with the report's data through the same renderer.
    ReportElement total = fieldAt(QStringLiteral("Totais.VL_TOTAL"), 0);
    // The painter gets "Clientes" as its default pipeline. The qualified field name still reaches
    // the Totais pipeline, and the value is formatted as in the report.
    EXPECT_EQ(DesignerElementPainter(total, QStringLiteral("Clientes"), &pipelines).text(),
              QStringLiteral("1.462,50"));
}

// The child of the test below: how the reports' Arial resolves in this process.
TEST(ReportFonts, DISABLED_ArialAsReportsDrawIt) {
    // The DISABLED prefix keeps this out of normal runs; the test below starts it in a child
    // process. It prints the family that QFontInfo resolves for the document's Arial at size 10
    // with the three flags off.
    ReportDocument doc;
    const QFont& arial = doc.font(doc.fontIndex(QStringLiteral("Arial"), 10, false, false, false));
    std::printf("family=%s\n", QFontInfo(arial).family().toUtf8().constData());
}

// Templates are laid out in Arial. On a machine whose font configuration does not map Arial
// to its metric twin, the reports still use Liberation Sans rather than a wider face.
TEST(ReportFonts, ArialIsLiberationSansEvenWithoutTheSystemsAliases) {
    // QTemporaryDir deletes the config file and its cache when the test ends.
    QTemporaryDir dir;
    const QString conf = dir.path() + QStringLiteral("/fonts.conf");
    QFile f(conf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A minimal fontconfig file: one font directory, a private cache, and none of the alias rules
    // a system configuration would add.
    f.write(QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                           "<fontconfig><dir>/usr/share/fonts</dir><cachedir>%1/cache</cachedir>"
                           "</fontconfig>\n")
                .arg(dir.path())
                .toUtf8());
    f.close();
    // FONTCONFIG_FILE makes fontconfig load this file instead of the system one. Only the child
    // processes get this environment; this process keeps its own fonts.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FONTCONFIG_FILE"), conf);

    // Without the aliases the font configuration itself picks another face.
    QProcess match;
    // This is the precondition. If fc-match already chose that face under the bare config, the
    // child's result would not show the reports doing their own mapping.
    match.setProcessEnvironment(env);
    match.start(QStringLiteral("fc-match"), {QStringLiteral("Arial")});
    ASSERT_TRUE(match.waitForFinished(30000));
    ASSERT_FALSE(QString::fromUtf8(match.readAllStandardOutput())
                     .contains(QStringLiteral("Liberation Sans")));

    QProcess child;
    child.setProcessEnvironment(env);
    // Runs this same binary with only the disabled test selected, so the bare configuration is in
    // force from the child's start, before it resolves any font.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=ReportFonts.DISABLED_ArialAsReportsDrawIt")});
    ASSERT_TRUE(child.waitForFinished(60000));
    // Matches the whole "family=...\n" line, so a longer family name that merely begins the same
    // way does not pass.
    EXPECT_TRUE(QString::fromUtf8(child.readAllStandardOutput())
                    .contains(QStringLiteral("family=Liberation Sans\n")));
}

} // namespace
