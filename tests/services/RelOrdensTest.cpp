/*
 * Tests two service-order reports, one by operator (TrelOperadores) and one by order
 * (TrelOrdensServico), by setting their filters as a user would and reading the rendered report
 * back as text. SetUp seeds two customers, one order type with 10 % commission, two technicians,
 * one piece of equipment per customer and three orders, with order and line writing those rows
 * directly. preview presses a report's button and saves the viewer's document to a numbered PDF
 * once its pages are ready. It then closes the viewer and converts the PDF with pdftotext, so
 * assertions can look for formatted values.
 */
#include "KestrelFixture.h"
#include "ServicesUi.h"

#include "reports/frmVisualizarRelatorio.h"
#include "services/relOperadores.h"
#include "services/relOrdensServico.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QProcess>
#include <QRadioButton>
#include <QTimer>

using namespace servicesui;

namespace {

class RelOrdensTest : public KestrelFixture {
protected:
    void SetUp() override {
        KestrelFixture::SetUp();
        ASSERT_TRUE(newCustomer(QStringLiteral("ACME SERVIÇOS")));
        acme = quennet->tblClientes.value(QStringLiteral("ID_CLIENTE")).toInt();
        ASSERT_TRUE(newCustomer(QStringLiteral("BETA LTDA")));
        beta = quennet->tblClientes.value(QStringLiteral("ID_CLIENTE")).toInt();
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SRV_TIPOSORDENS (ID_TIPOORDEM, TX_DESCRICAO, PR_COMISSAO) "
                                        "VALUES (1, 'INSTALAÇÃO', 10)")));
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SRV_TECNICOS (ID_TECNICO, TX_NOME, TP_SITUACAO) VALUES (1, "
                                        "'JOÃO', 'A')")));
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SRV_TECNICOS (ID_TECNICO, TX_NOME, TP_SITUACAO) VALUES (2, "
                                        "'PEDRO', 'A')")));
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SRV_EQUIPAMENTOS (ID_EQUIPAMENTO, CD_SERIE, TX_DESCRICAO, "
                                        "ID_CLIENTE) VALUES (1, 'SN-1', 'COMPRESSOR', :C)"),
                         {{"C", acme}}));
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SRV_EQUIPAMENTOS (ID_EQUIPAMENTO, CD_SERIE, TX_DESCRICAO, "
                                        "ID_CLIENTE) VALUES (2, 'SN-2', 'BOMBA', :C)"),
                         {{"C", beta}}));
        // 00001: ACME, issued 01/03/2025, two lines by JOÃO (100 + 200), commission 10 %.
        order(1, "00001", acme, QDate(2025, 3, 1), QDate(), 300, 1, 1);
        line(1, 1, 1, 100);
        line(2, 1, 1, 200);
        // 00002: BETA, issued 10/03/2025, closed 12/03/2025, no order type.
        order(2, "00002", beta, QDate(2025, 3, 10), QDate(2025, 3, 12), 50, 0, 2);
        line(3, 2, 2, 50);
        // 00003: ACME, issued before the period.
        order(3, "00003", acme, QDate(2025, 2, 1), QDate(), 70, 1, 1);
        line(4, 3, 1, 70);
    }

    void order(int id, const char* number, int customer, const QDate& issued, const QDate& closed, double total,
               int type, int equipment) {
        // A zero type or an invalid closing date is stored as NULL, and CD_SERIE is built from the
        // equipment id so that it matches SN-1 or SN-2 from SetUp.
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SRV_ORDENS (ID_ORDEMSERVICO, CD_ORDEMSERVICO, ID_CLIENTE, "
                                        "DT_EMISSAO, DT_TERMINO, VL_TOTAL, ID_TIPOORDEM, ID_EQUIPAMENTO, CD_SERIE, "
                                        "TP_SITUACAO, TL_DESCRICAO) VALUES (:I, :N, :C, :E, :T, :V, :TP, :EQ, :S, "
                                        "'A', 'PEDIDO')"),
                         {{"I", id},
                          {"N", QLatin1String(number)},
                          {"C", customer},
                          {"E", issued.startOfDay()},
                          {"T", closed.isValid() ? QVariant(closed.startOfDay()) : QVariant()},
                          {"V", total},
                          {"TP", type ? QVariant(type) : QVariant()},
                          {"EQ", equipment},
                          {"S", QStringLiteral("SN-%1").arg(equipment)}}));
    }
    void line(int item, int orderId, int technician, double total) {
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SRV_ORDENS_SERVICOS (ID_ITEM, ID_ORDEMSERVICO, ID_TECNICO, "
                                        "TX_DESCRICAO, VL_TOTAL) VALUES (:I, :O, :T, 'SERVIÇO', :V)"),
                         {{"I", item}, {"O", orderId}, {"T", technician}, {"V", total}}));
    }

    template <class W>
    std::unique_ptr<W> open(const char* name, const QVariant& argument = {}) {
        // The optional argument is handed to the window when it is created; the unique_ptr owns
        // the window.
        auto* w = qobject_cast<W*>(windows.create(QLatin1String(name), context, nullptr, argument));
        if (w)
            showActive(w);
        return std::unique_ptr<W>(w);
    }

    // Types a date into a picker as the user does, "dd/mm/yyyy" from the day on.
    void typeDate(QDateEdit* edit, const QString& text) {
        edit->setFocus();
        QApplication::processEvents();
        // Selecting the day section makes the typed digits start at the day, and tab leaves the
        // editor so the date is taken.
        edit->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(edit, text);
        tab();
    }

    // Presses "&Visualizar" and returns the text of the report the viewer shows.
    QString preview(QPushButton* button) {
        // m_runs numbers each PDF so that later previews in one test never read an earlier file.
        const QString pdf = folder.path() + QStringLiteral("/relatorio-%1.pdf").arg(++m_runs);
        bool saved = false;
        // The click runs the viewer modally, so the work is done by a timer polling every 20 ms
        // inside that loop. It waits until the active modal widget is the viewer, is no longer
        // busy and has pages, then saves the document and closes the viewer.
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* v = qobject_cast<TfrmVisualizarRelatorio*>(QApplication::activeModalWidget());
            if (!v || v->isBusy() || v->pageCount() == 0)
                return;
            saved = v->document().savePdf(pdf, QStringLiteral("Relatorio")).written();
            v->close();
        });
        poll.start();
        QTest::mouseClick(button, Qt::LeftButton);
        poll.stop();
        showActive(button->window()); // the report window is active again, as after closing the viewer

        // The result is empty text when the viewer never produced pages; pdftotext's exit status
        // is not checked, so a failed conversion also yields empty or partial text.
        if (!saved)
            return QString();
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    int acme = 0;
    int beta = 0;
    int m_runs = 0;
};

// The period 01/03 to 10/03 keeps only order 00001, since 00002 has no order type and 00003 was
// issued in February. Its two lines give rows of 100 and 200, with 10 % commissions of 10 and 20
// (sum 30), and each row shows the order total of 300, which sums to 600.
TEST_F(RelOrdensTest, TechnicianReportWithCommissionsAndSums) {
    auto w = open<TrelOperadores>("TrelOperadores");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Relatório de Ordens de Serviço por Operador"));
    typeDate(w->edtInicio, QStringLiteral("01/03/2025"));
    typeDate(w->edtFim, QStringLiteral("10/03/2025"));
    ASSERT_EQ(w->edtInicio->date(), QDate(2025, 3, 1));
    const QString text = preview(w->btnVisualizar);
    // The order without a type has no rows; the one before the period neither.
    EXPECT_EQ(w->lastRowCount(), 2);
    EXPECT_EQ(w->TX_TITULO(), QString());
    EXPECT_EQ(w->TX_PERIODO(), QStringLiteral("Período: 01/03/2025 a 10/03/2025"));
    for (const char* expected : {"Relatório de Ordens de Serviço por Operador", "Período: 01/03/2025 a 10/03/2025",
                                 "ACME SERVIÇOS", "INSTALAÇÃO", "Valor Comissão", "100,00", "200,00", "10,00", "20,00",
                                 "600,00", "30,00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("300,00")), 3) << text.toStdString(); // two rows and the services sum
    EXPECT_FALSE(text.contains(QStringLiteral("BETA LTDA")));

    // One technician: the title is its name; the end date equal to the issue date still counts.
    typeDate(w->edtFim, QStringLiteral("01/03/2025"));
    w->cbxTecnico->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(w->chkTodos->isChecked());
    w->cbxTecnico->setCurrentIndex(w->cbxTecnico->findText(QStringLiteral("PEDRO")));
    preview(w->btnVisualizar);
    // PEDRO's only line is on order 00002, which is typeless and now outside the period, so there
    // are no rows.
    EXPECT_EQ(w->lastRowCount(), 0);
    w->cbxTecnico->setCurrentIndex(w->cbxTecnico->findText(QStringLiteral("JOÃO")));
    const QString joao = preview(w->btnVisualizar);
    EXPECT_EQ(w->lastRowCount(), 2);
    // With a technician chosen, the title becomes that technician's name.
    EXPECT_EQ(w->TX_TITULO(), QStringLiteral("JOÃO"));
    EXPECT_TRUE(joao.contains(QStringLiteral("JOÃO")));
}

TEST_F(RelOrdensTest, OrderReportByCustomerEquipmentAndReference) {
    // Passes 'Notas de Serviço' as the window argument, while the title stays 'Relatório de Ordens
    // de Serviço'.
    auto w = open<TrelOrdensServico>("TrelOrdensServico", QStringLiteral("Notas de Serviço"));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Relatório de Ordens de Serviço"));
    typeDate(w->edtInicio, QStringLiteral("01/03/2025"));
    typeDate(w->edtFim, QStringLiteral("10/03/2025"));

    // Filtered by a customer: its orders, its equipment only.
    w->cbxCliente->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(w->chkClienteTodos->isChecked());
    w->cbxCliente->setCurrentIndex(w->cbxCliente->findText(QStringLiteral("ACME SERVIÇOS")));
    // activated is emitted by hand because setCurrentIndex does not emit it; the window reacts by
    // enabling the equipment filter for the chosen customer.
    emit w->cbxCliente->activated(w->cbxCliente->currentIndex());
    ASSERT_TRUE(w->grpEquipamento->isEnabled());
    w->cbxEquipamento->setFocus();
    QApplication::processEvents();
    // ACME owns only SN-1, so the equipment list has a single entry.
    EXPECT_EQ(w->cbxEquipamento->count(), 1);
    w->cbxEquipamento->setCurrentIndex(0);
    emit w->cbxEquipamento->activated(0);
    const QString first = preview(w->btnVisualizar);
    // Order 00003 is also ACME's on SN-1 but was issued before the period, so there is one row.
    EXPECT_EQ(w->lastRowCount(), 1);
    EXPECT_EQ(w->TX_TITULO(), QStringLiteral("ACME SERVIÇOS  Equipamento: SN-1 COMPRESSOR"));
    for (const char* expected : {"Relatório de Ordens de Serviço", "ACME SERVIÇOS Equipamento: SN-1 COMPRESSOR",
                                 "00001", "COMPRESSOR", "PEDIDO", "300,00"})
        EXPECT_TRUE(first.contains(QString::fromUtf8(expected))) << expected << "\n" << first.toStdString();

    // "Todos" again for both: the title is empty and both orders of the period are listed.
    w->chkClienteTodos->setFocus();
    w->chkEquipamentoTodos->setFocus();
    QApplication::processEvents();
    const QString all = preview(w->btnVisualizar);
    EXPECT_EQ(w->lastRowCount(), 2);
    EXPECT_EQ(w->TX_TITULO(), QString());
    EXPECT_TRUE(all.contains(QStringLiteral("350,00"))) << all.toStdString();

    // By completion date only the closed order, the end date counting whole.
    typeDate(w->edtFim, QStringLiteral("12/03/2025"));
    // By completion date, 12/03/2025 keeps 00002, which closed that day, while 00001 and 00003
    // have no closing date.
    QTest::mouseClick(w->rbEncerramento, Qt::LeftButton);
    const QString closed = preview(w->btnVisualizar);
    EXPECT_EQ(w->lastRowCount(), 1);
    EXPECT_TRUE(closed.contains(QStringLiteral("BETA LTDA")));
    EXPECT_FALSE(closed.contains(QStringLiteral("ACME")));
}

} // namespace
