/*
 * Tests the CRM list windows for profiles, activities and segments, opened by name through the
 * fixture's window registry and driven through their navigators, grid models and menu actions.
 * Each test checks window titles, column headers, table contents afterwards and the texts of the
 * dialogs shown. The segment import test registers its own progress window, a plain dialog that
 * records its title, first message, maximum and every value. The deletion test makes one customer
 * reference a segment, an activity and a profile, then checks that those rows survive a delete
 * while an unused segment goes.
 */
#include "customers/CrmFixture.h"

#include "customers/CrmWindows.h"
#include "customers/cadAtividades.h"
#include "customers/cadPerfisClientes.h"
#include "customers/cadSegmentos.h"
#include "customers/dtmAmbrel.h"
#include "db/DatasetModel.h"
#include "finance/GridChoiceDelegate.h"
#include "forms/DBGrid.h"
#include "forms/DBNavigator.h"
#include "forms/WindowRegistry.h"
#include "system/Context.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

class CrmWindowsTest : public CrmFixture {
protected:
    template <class W>
    std::unique_ptr<W> open(const char* name) {
        // qobject_cast gives null when the registry returns nothing or another type, which callers
        // catch with ASSERT_TRUE.
        auto* w = qobject_cast<W*>(windows.create(QLatin1String(name), context, nullptr));
        if (w) {
            w->show();
            // The window is shown, made active and given an event pass, so it is ready before
            // buttons are clicked.
            QApplication::setActiveWindow(w);
            QApplication::processEvents();
        }
        // Created with no parent, so the returned pointer is the only owner.
        return std::unique_ptr<W>(w);
    }
    static QStringList titles(DBGrid* grid) {
        QStringList out;
        for (int c = 0; c < grid->datasetModel()->columnCount(); ++c)
            out << grid->datasetModel()->headerData(c, Qt::Horizontal).toString();
        return out;
    }
};

TEST_F(CrmWindowsTest, ProfilesAndActivities) {
    auto perfis = open<TcadPerfisClientes>("TcadPerfisClientes");
    ASSERT_TRUE(perfis);
    EXPECT_EQ(perfis->windowTitle(), QStringLiteral("Perfis de Clientes"));
    EXPECT_EQ(titles(perfis->grdLista), QStringList({"Descrição", "Código", "Situação"}));
    // Insert puts tblPerfisClientes into Insert; the description is then set through the grid's
    // model at the current row, column 0.
    perfis->navPrincipal->click(DBNavigator::Insert);
    Dataset& p = ambrel->tblPerfisClientes;
    ASSERT_EQ(p.state(), Dataset::State::Insert);
    DatasetModel* model = perfis->grdLista->datasetModel();
    ASSERT_TRUE(model->setData(model->index(p.recNo(), 0), QStringLiteral("Cliente Ouro")));
    perfis->navPrincipal->click(DBNavigator::Post);
    // Column 2 shows the situation through a choice delegate; a new profile is stored as 'A',
    // shown as "Ativo", which the count confirms.
    auto* situation = qobject_cast<GridChoiceDelegate*>(perfis->grdLista->itemDelegateForColumn(2));
    ASSERT_NE(situation, nullptr);
    EXPECT_EQ(situation->textOf(p.value(QStringLiteral("TP_SITUACAO"))), QStringLiteral("Ativo"));
    EXPECT_EQ(count(QStringLiteral("CRM_PERFISCLIENTES"), QStringLiteral("TP_SITUACAO = 'A'")), 1);

    auto atividades = open<TcadAtividades>("TcadAtividades");
    ASSERT_TRUE(atividades);
    EXPECT_EQ(atividades->windowTitle(), QStringLiteral("Atividades"));
    EXPECT_EQ(titles(atividades->grdLista), QStringList({"Descrição"}));
}

TEST_F(CrmWindowsTest, ImportingSegmentsAsksForTheFileAndShowsTheProgress) {
    // The program's progress window: a label and a gauge.
    QString caption, firstMessage;
    int maximum = -1;
    QList<int> progress;
    // The factory captures locals by reference; the first valueChanged stores the title and label
    // text, so they show what the import set before its first step.
    windows.add(QStringLiteral("TfrmGauge"), [&](Context&, QWidget* parent, const QVariant&) {
        auto* gauge = new QDialog(parent);
        auto* layout = new QVBoxLayout(gauge);
        auto* label = new QLabel(gauge);
        auto* bar = new QProgressBar(gauge);
        layout->addWidget(label);
        layout->addWidget(bar);
        QObject::connect(bar, &QProgressBar::valueChanged, gauge, [&, gauge, label, bar](int v) {
            if (caption.isEmpty()) {
                caption = gauge->windowTitle();
                firstMessage = label->text();
            }
            maximum = bar->maximum();
            progress << v;
        });
        return gauge;
    });

    auto segmentos = open<TcadSegmentos>("TcadSegmentos");
    ASSERT_TRUE(segmentos);
    EXPECT_EQ(segmentos->windowTitle(), QStringLiteral("Segmentos"));
    EXPECT_EQ(titles(segmentos->grdLista), QStringList({"Descrição"}));
    ASSERT_NE(segmentos->mnuImportarSegmentos, nullptr);
    EXPECT_EQ(segmentos->mnuImportarSegmentos->text(), QStringLiteral("Importar Segmentos"));

    // No file chosen: nothing happens.
    segmentos->mnuImportarSegmentos->trigger();
    EXPECT_EQ(count(QStringLiteral("CRM_SEGMENTOS")), 0);
    EXPECT_TRUE(caption.isEmpty());

    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/segmentos.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Four lines, one empty and one repeated: the gauge counts to 4, while only Hotelaria and
    // Hospitais become rows.
    f.write("Hotelaria\n\nHospitais\nHotelaria\n");
    f.close();
    dialogs.fileNames.enqueue(path);
    segmentos->mnuImportarSegmentos->trigger();
    EXPECT_EQ(count(QStringLiteral("CRM_SEGMENTOS")), 2);
    EXPECT_EQ(caption, QStringLiteral("Importação de Segmentos"));
    EXPECT_EQ(firstMessage, QStringLiteral("Importando Segmentos"));
    EXPECT_EQ(maximum, 4);
    EXPECT_EQ(progress.last(), 4);
    // The list shows what was imported.
    EXPECT_EQ(ambrel->tblSegmentos.recordCount(), 2);
    EXPECT_TRUE(ambrel->tblSegmentos.locate(QStringLiteral("TX_DESCRICAO"), QStringLiteral("Hospitais")));
}

} // namespace

namespace {

// A segment, an activity or a profile that customers use cannot be deleted: the database
// refuses and the list window says so; unused ones go.
TEST_F(CrmWindowsTest, ClassificationsInUseAreNotDeleted) {
    // Fixed IDs let the customer below reference these rows.
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO CRM_SEGMENTOS (ID_SEGMENTO, TX_DESCRICAO) VALUES (1, 'Usado')")));
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO CRM_SEGMENTOS (ID_SEGMENTO, TX_DESCRICAO) VALUES (2, 'Livre')")));
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO CRM_ATIVIDADES (ID_ATIVIDADE, TX_DESCRICAO) VALUES (1, 'Usada')")));
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO CRM_PERFISCLIENTES (ID_PERFIL, TX_DESCRICAO) VALUES (1, 'Usado')")));
    ASSERT_TRUE(newCustomer(QStringLiteral("Cliente"),
                            {{"ID_SEGMENTO", 1}, {"ID_ATIVIDADE", 1}, {"ID_PERFIL", 1}}));
    const QString integrity = QStringLiteral(
        "Houve uma violação de integridade no sistema. Não é possível realizar esta operação.");
    const QString inUse =
        QStringLiteral("Este registro está sendo utilizado pelo sistema e não pode ser apagado");
    const QString ask = QStringLiteral("Deseja apagar este registro?");

    auto segmentos = open<TcadSegmentos>("TcadSegmentos");
    ASSERT_TRUE(segmentos);
    Dataset& s = ambrel->tblSegmentos;
    ASSERT_TRUE(s.locate(QStringLiteral("TX_DESCRICAO"), QStringLiteral("Usado")));
    dialogs.clear();
    // true answers the delete confirmation.
    dialogs.answers.enqueue(true);
    segmentos->navPrincipal->button(DBNavigator::Delete)->click();
    // Confirmation, then the integrity message, then the in-use message; the row and the grid's
    // two rows stay.
    EXPECT_EQ(dialogs.texts(), (QStringList{ask, integrity, inUse}));
    EXPECT_FALSE(dialogs.ended);
    EXPECT_EQ(count(QStringLiteral("CRM_SEGMENTOS")), 2);
    EXPECT_EQ(segmentos->grdLista->datasetModel()->rowCount(), 2);
    EXPECT_EQ(s.value(QStringLiteral("TX_DESCRICAO")).toString(), QStringLiteral("Usado"));

    ASSERT_TRUE(s.locate(QStringLiteral("TX_DESCRICAO"), QStringLiteral("Livre")));
    dialogs.clear();
    dialogs.answers.enqueue(true);
    segmentos->navPrincipal->button(DBNavigator::Delete)->click();
    // The unused segment needs only the confirmation and is deleted.
    EXPECT_EQ(dialogs.texts(), QStringList{ask});
    EXPECT_EQ(count(QStringLiteral("CRM_SEGMENTOS")), 1);
    segmentos->close();

    // The same for an activity and a profile.
    auto atividades = open<TcadAtividades>("TcadAtividades");
    ASSERT_TRUE(atividades);
    dialogs.clear();
    dialogs.answers.enqueue(true);
    // The only activity is the used one, so it is the current record and its delete is refused in
    // the same way.
    atividades->navPrincipal->button(DBNavigator::Delete)->click();
    EXPECT_EQ(dialogs.texts(), (QStringList{ask, integrity, inUse}));
    atividades->close();
    auto perfis = open<TcadPerfisClientes>("TcadPerfisClientes");
    ASSERT_TRUE(perfis);
    dialogs.clear();
    dialogs.answers.enqueue(true);
    perfis->navPrincipal->button(DBNavigator::Delete)->click();
    EXPECT_EQ(dialogs.texts(), (QStringList{ask, integrity, inUse}));
    // Both referenced rows remain, one in each table.
    EXPECT_EQ(count(QStringLiteral("CRM_ATIVIDADES")) + count(QStringLiteral("CRM_PERFISCLIENTES")),
              2);
}

} // namespace
