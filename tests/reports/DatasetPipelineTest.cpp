/*
 * Checks that ReportRenderer walks real Dataset objects through DatasetPipeline. It covers a
 * master dataset of groups with a detail dataset of users linked to it, and the system pipelines
 * for the company row and program values. SetUp empties SIS_USUARIOS and SIS_GRUPOS and inserts
 * three groups, two with users and one without, so the output of each group's sub-report can be
 * predicted. Each test builds a ReportTemplate by hand, renders it and compares the text items in
 * page order.
 */
#include "ReportsFixture.h"

#include "db/Dataset.h"
#include "reports/ReportRenderer.h"
#include "reports/SystemPipelines.h"

#include <QBuffer>
#include <QImage>

namespace {

// A field element 60 by 5 placed at x on the band's top edge; the field name may carry a pipeline
// prefix.
ReportElement fieldAt(const QString& f, double x) {
    ReportElement e;
    e.type = ReportElement::Type::Field;
    e.field = f;
    e.rect = QRectF(x, 0, 60, 5);
    return e;
}

// Collects the text items of every page in order, skipping images and other kinds.
QStringList texts(const ReportDocument& doc) {
    QStringList out;
    for (const ReportPage& p : doc.pages)
        for (const ReportItem& it : p.items)
            if (it.kind == ReportItem::Kind::Text) out << it.text;
    return out;
}

class DatasetPipelineTest : public ReportsTest {
protected:
    void SetUp() override {
        ReportsTest::SetUp();
        Connection& c = sistema->connection();
        ASSERT_TRUE(c.execute(QStringLiteral("DELETE FROM SIS_USUARIOS")));
        ASSERT_TRUE(c.execute(QStringLiteral("DELETE FROM SIS_GRUPOS")));
        // User IDs start at 10 and keep counting across groups: Ana 10, Bruno 11, Carla 12. Vendas
        // gets no users.
        int user = 10;
        for (const auto& [group, name, users] :
             {std::tuple{1, "Financeiro", QStringList{"Ana", "Bruno"}},
              {2, "Oficina", QStringList{"Carla"}},
              {3, "Vendas", QStringList{}}}) {
            ASSERT_TRUE(c.execute(
                QStringLiteral("INSERT INTO SIS_GRUPOS (ID_GRUPO, TX_DESCRICAO) VALUES (:G, :D)"),
                {{"G", group}, {"D", QString::fromUtf8(name)}}));
            for (const QString& u : users)
                ASSERT_TRUE(c.execute(
                    QStringLiteral("INSERT INTO SIS_USUARIOS (ID_USUARIO, TX_NOME, ID_GRUPO) "
                                   "VALUES (:U, :N, :G)"),
                    {{"U", user++}, {"N", u}, {"G", group}}));
        }
    }
};

// A sub-report over a detail dataset that follows its master: each group prints its own
// users, and the master stands where the window left it afterwards.
TEST_F(DatasetPipelineTest, AllRowsWithAFollowingDetailAndThePositionGivenBack) {
    // Groups sort by name as Financeiro, Oficina, Vendas. setMasterSource feeds the current
    // group's ID_GRUPO into the users query's :ID_GRUPO.
    Dataset grupos(sistema->connection());
    grupos.setSql(QStringLiteral("SELECT * FROM SIS_GRUPOS ORDER BY TX_DESCRICAO"));
    Dataset usuarios(sistema->connection());
    usuarios.setSql(
        QStringLiteral("SELECT * FROM SIS_USUARIOS WHERE ID_GRUPO = :ID_GRUPO ORDER BY TX_NOME"));
    usuarios.setMasterSource(&grupos, {{QStringLiteral("ID_GRUPO"), QStringLiteral("ID_GRUPO")}});
    ASSERT_TRUE(grupos.open());
    ASSERT_TRUE(usuarios.open());
    // Row 1 is Oficina; the render must leave both datasets there afterwards.
    ASSERT_TRUE(grupos.setRecNo(1));
    DatasetPipeline pGrupos(QStringLiteral("Grupos"), grupos);
    DatasetPipeline pUsuarios(QStringLiteral("Usuarios"), usuarios);
    ReportPipelines pipelines;
    pipelines.add(&pGrupos);
    pipelines.add(&pUsuarios);

    ReportTemplate t;
    t.body.pipeline = QStringLiteral("Grupos");
    t.body.detail.enabled = true;
    t.body.detail.height = 6;
    t.body.detail.elements << fieldAt(QStringLiteral("TX_DESCRICAO"), 0);
    ReportSection sub;
    sub.pipeline = QStringLiteral("Usuarios");
    sub.detail.enabled = true;
    sub.detail.height = 5;
    sub.detail.elements << fieldAt(QStringLiteral("Usuarios.TX_NOME"), 10);
    // A Count in the sub-report summary prints each group's number of detail rows: 2, 1 and 0 in
    // the expected list.
    ReportElement count;
    count.type = ReportElement::Type::Calc;
    count.calc = ReportElement::Calc::Count;
    count.rect = QRectF(10, 0, 30, 5);
    sub.summary.enabled = true;
    sub.summary.height = 5;
    sub.summary.elements << count;
    t.body.detail.subreports << sub;

    const ReportDocument doc = ReportRenderer(t, pipelines).render();
    EXPECT_EQ(texts(doc), (QStringList{"Financeiro", "Ana", "Bruno", "2", "Oficina", "Carla", "1",
                                       "Vendas", "0"}));
    // After rendering every row, the master is back on row 1 and the detail has followed it to
    // Carla.
    EXPECT_EQ(grupos.recNo(), 1);
    EXPECT_EQ(grupos.value(QStringLiteral("TX_DESCRICAO")).toString(), QStringLiteral("Oficina"));
    EXPECT_EQ(usuarios.value(QStringLiteral("TX_NOME")).toString(), QStringLiteral("Carla"));

    // The current row only (a form of the order on screen).
    DatasetPipeline current(QStringLiteral("Grupos"), grupos, DatasetPipeline::Rows::Current);
    ReportPipelines one;
    one.add(&current);
    one.add(&pUsuarios);
    // Only Oficina and its one user print, so the sub-report still follows the current master row.
    EXPECT_EQ(texts(ReportRenderer(t, one).render()), (QStringList{"Oficina", "Carla", "1"}));

    // A sub-report that prints nothing without rows.
    t.body.detail.subreports[0].printWhenEmpty = false;
    // With printWhenEmpty false, Vendas loses its whole sub-report, summary included, so the
    // trailing 0 disappears.
    EXPECT_EQ(texts(ReportRenderer(t, pipelines).render()),
              (QStringList{"Financeiro", "Ana", "Bruno", "2", "Oficina", "Carla", "1", "Vendas"}));
}

// The company row (with its logo from the blob column) and the program's own values.
TEST_F(DatasetPipelineTest, EmpresaAndSistemaPipelines) {
    // A 60 by 30 PNG goes into BL_LOGOMARCA; the image count below matches on that size.
    QImage logo(60, 30, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    logo.save(&buf, "PNG");
    ASSERT_TRUE(sistema->connection().execute(
        QStringLiteral(
            "UPDATE SIS_EMPRESA SET TX_NOME = 'Oficina Ação', TX_CNPJ = '12.345.678/0001-95', "
            "BL_LOGOMARCA = :L"),
        {{"L", png}}));
    // The expected header text keeps only the first ten characters of this version string.
    sistema->ProgramVersion = QStringLiteral("2.3.4-abcdefghijk");
    // SystemPipelines supplies the Empresa and Sistema pipelines that the header fields name by
    // prefix.
    SystemPipelines system(*sistema);
    ReportPipelines pipelines;
    system.addTo(pipelines);
    ReportTemplate t;
    t.pageHeader.enabled = true;
    t.pageHeader.height = 30;
    ReportElement image;
    image.type = ReportElement::Type::Image;
    image.field = QStringLiteral("Empresa.BL_LOGOMARCA");
    image.rect = QRectF(150, 0, 40, 20);
    t.pageHeader.elements << fieldAt(QStringLiteral("Empresa.TX_NOME"), 0)
                          << fieldAt(QStringLiteral("Empresa.TX_CNPJ"), 0)
                          << fieldAt(QStringLiteral("Sistema.CD_VERSAO"), 0)
                          << fieldAt(QStringLiteral("Sistema.TX_SISTEMA"), 0) << image;
    const ReportDocument doc = ReportRenderer(t, pipelines).render();
    EXPECT_EQ(texts(doc),
              (QStringList{"Oficina Ação", "12.345.678/0001-95", "2.3.4-abcd", "Talvoren"}));
    int images = 0;
    for (const ReportItem& it : doc.pages[0].items)
        images += it.kind == ReportItem::Kind::Image && it.image.size() == QSize(60, 30);
    EXPECT_EQ(images, 1);
}

} // namespace
