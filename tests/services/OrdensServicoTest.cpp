/*
 * Drives the service-order window through its user interface against a test database and checks
 * what it stores, shows and refuses. Each test seeds rows with plain SQL through exec, opens the
 * window with openWindow and moves the order dataset with locate. It then acts through navigator
 * clicks, tab clicks, menu actions, typing and combo choices, processing events so the window's
 * reactions finish before each check. Dialogs the window raises are recorded in dialogs, whose
 * answers queue must be filled before any action that asks a question. Results are read back both
 * from the tables and from the datasets behind the window.
 */
#include "KestrelFixture.h"
#include "ServicesUi.h"

#include "forms/DBComboBox.h"
#include "forms/DBDateEdit.h"
#include "forms/StatusPanels.h"
#include "forms/DBEdit.h"
#include "forms/DBLookupCombo.h"
#include "reports/frmVisualizarRelatorio.h"
#include "services/movOrdensServico.h"

#include <QGroupBox>
#include <QLabel>
#include <QProcess>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

using namespace servicesui;

namespace {

// Adds two customers and one order type to the shared fixture, plus helpers that seed orders and
// service lines and reproduce user actions on the window.
class OrdensServicoTest : public KestrelFixture {
protected:
    void SetUp() override {
        // The base SetUp must run first so the database and datasets exist before any row is
        // inserted.
        KestrelFixture::SetUp();
        // acme gets the city RECIFE, which the printed order form is later expected to show.
        ASSERT_TRUE(newCustomer(QStringLiteral("ACME SERVIÇOS"), {{QStringLiteral("TX_CIDADE"), QStringLiteral("RECIFE")}}));
        // The id is read from the current record of quennet->tblClientes, so each read must come
        // right after its own newCustomer call.
        acme = quennet->tblClientes.value(QStringLiteral("ID_CLIENTE")).toInt();
        ASSERT_TRUE(newCustomer(QStringLiteral("BETA LTDA")));
        beta = quennet->tblClientes.value(QStringLiteral("ID_CLIENTE")).toInt();
        // Order type 1 is the one every row written by order() refers to.
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SRV_TIPOSORDENS (ID_TIPOORDEM, TX_DESCRICAO, PR_COMISSAO) "
                                        "VALUES (1, 'MANUTENÇÃO', 10)")));
    }

    // The window is created by its registered class name; if creation or the cast fails, the
    // result is empty and nothing is shown.
    std::unique_ptr<TmovOrdensServico> openWindow() {
        auto* w = qobject_cast<TmovOrdensServico*>(windows.create(QStringLiteral("TmovOrdensServico"), context, nullptr));
        if (w)
            showActive(w);
        // The returned pointer owns the window, so it is destroyed when the test ends.
        return std::unique_ptr<TmovOrdensServico>(w);
    }

    // An order as stored data: number, customer, status and total.
    void order(int id, const char* number, const char* status, double total = 0, int customer = 0) {
        // A customer of 0 falls back to acme, so an order without a customer needs a later UPDATE;
        // every order is issued on 1 March 2025 at midnight with order type 1.
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SRV_ORDENS (ID_ORDEMSERVICO, CD_ORDEMSERVICO, ID_CLIENTE, "
                                        "TP_SITUACAO, DT_EMISSAO, VL_TOTAL, ID_TIPOORDEM) VALUES (:ID, :CD, :CLI, :S, "
                                        ":DT, :T, 1)"),
                         {{"ID", id},
                          {"CD", QLatin1String(number)},
                          {"CLI", customer ? customer : acme},
                          {"S", QLatin1String(status)},
                          {"DT", QDateTime(QDate(2025, 3, 1), QTime())},
                          {"T", total}}));
    }
    // Keys far above the counters', so lines the window adds never meet them.
    void serviceLine(int item, int orderId, const char* description, double total) {
        // Quantity is 1 and unit price equals total, so the line total is exactly the amount
        // passed in.
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SRV_ORDENS_SERVICOS (ID_ITEM, ID_ORDEMSERVICO, TX_DESCRICAO, "
                                        "NR_QUANTIDADE, VL_UNITARIO, VL_TOTAL) VALUES (:I, :O, :D, 1, :T, :T)"),
                         {{"I", 1000 + item}, {"O", orderId}, {"D", QString::fromUtf8(description)}, {"T", total}}));
    }
    // Clicks the centre of the page's tab on the real tab bar, as a user would, rather than
    // setting the current page directly.
    void clickTab(TmovOrdensServico* w, QWidget* page) {
        QTabBar* bar = w->pcClientes->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(w->pcClientes->indexOf(page)).center());
        // Events are processed so the reactions to the page change have run before the caller
        // checks anything.
        QApplication::processEvents();
    }
    void menu(QAction* action) {
        // The action is triggered directly and events processed, so any modal it opens must be
        // handled from a timer.
        action->trigger();
        QApplication::processEvents();
    }
    // The dataset behind the window's orders, used to locate records and read values as the window
    // sees them.
    Dataset& ordens() { return kestrel->tblOrdens; }

    // Customer ids read in SetUp; they stay 0 only until SetUp has run.
    int acme = 0;
    int beta = 0;
};

// With two open orders, the window opens in browse on the last one, so the header and every record
// page are disabled and only the selection page can be used.
TEST_F(OrdensServicoTest, OpensOnTheLastOrderInSelectionWithTheRecordPagesDisabled) {
    order(1, "00001", "A");
    order(2, "00002", "A");
    auto w = openWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Ordens de Serviço"));
    EXPECT_EQ(w->pcClientes->currentWidget(), w->tabSelecionar);
    QStringList pages;
    for (int i = 0; i < w->pcClientes->count(); ++i)
        pages << w->pcClientes->tabText(i);
    EXPECT_EQ(pages, (QStringList{"Descrição", "Serviços", "&Produtos", "&Recebimentos", "Histórico", "Selecionar"}));
    // 00002 is current because the window moves to the last record of the selection when it opens.
    EXPECT_EQ(ordens().value(QStringLiteral("CD_ORDEMSERVICO")).toString(), QStringLiteral("00002"));
    EXPECT_FALSE(w->grpCabecalho->isEnabled());
    for (QWidget* page : {w->tabDescricao, w->tabServicos, w->tabProdutos, w->tabRecebimentos, w->tabHistorico})
        EXPECT_FALSE(page->isEnabled());
    EXPECT_TRUE(w->tabSelecionar->isEnabled());
    // Application "S": neither equipment nor vehicle.
    EXPECT_FALSE(w->cbxEquipamento->isVisibleTo(w.get()));
    EXPECT_FALSE(w->cbxVeiculo->isVisibleTo(w.get()));
}

// The new order is written to the database as soon as the user leaves the header for the Services
// page, while the dataset stays in edit; cancelling afterwards only drops the unposted changes.
TEST_F(OrdensServicoTest, EnteringServicesPostsTheNewOrderAndCancelKeepsIt) {
    auto w = openWindow();
    click(w->navPrincipal, DBNavigator::Insert);
    EXPECT_TRUE(w->grpCabecalho->isEnabled());
    // Insert puts the focus on the issue-date edit.
    EXPECT_EQ(QApplication::focusWidget(), w->edtEmissao);
    ASSERT_TRUE(choose(w->cbxCliente, QStringLiteral("ACME SERVIÇOS")));
    clickTab(w.get(), w->tabServicos);
    // One row exists already, numbered 00001 as the first order in an empty table, although Post
    // was never clicked.
    EXPECT_EQ(count(QStringLiteral("SRV_ORDENS")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT CD_ORDEMSERVICO FROM SRV_ORDENS")).toString(), QStringLiteral("00001"));
    EXPECT_EQ(ordens().state(), Dataset::State::Edit);
    dialogs.answers.enqueue(true); // "Deseja cancelar as modificações?"
    click(w->navPrincipal, DBNavigator::Cancel);
    // The row survives the cancel because it was posted when the page changed.
    EXPECT_EQ(count(QStringLiteral("SRV_ORDENS")), 1);
    EXPECT_FALSE(ordens().isEditing());
    // Header and line pages go back to disabled; receivables and history stay usable.
    EXPECT_FALSE(w->grpCabecalho->isEnabled());
    EXPECT_FALSE(w->tabServicos->isEnabled());
    EXPECT_TRUE(w->tabRecebimentos->isEnabled());
    EXPECT_TRUE(w->tabHistorico->isEnabled());
}

TEST_F(OrdensServicoTest, StatusGuardsColoursAndDeletingWithLinesAndReceivables) {
    order(1, "00001", "X");
    order(2, "00002", "E");
    order(3, "00003", "A", 50);
    // Order 3 gets one service line, one product line and one receivable of type 'SOS' that points
    // at it through ID_LANCAMENTO.
    serviceLine(1, 3, "TROCA", 50);
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SRV_ORDENS_PRODUTOS (ID_ITEM, ID_ORDEMSERVICO, NR_QUANTIDADE) "
                                    "VALUES (1, 3, 1)")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO CTR_RECEBIMENTOS (ID_RECEBIMENTO, ID_LANCAMENTO, TP_LANCAMENTO, "
                                    "VL_DOCUMENTO) VALUES (1, 3, 'SOS', 50)")));
    // A receivable of another document with the same key stays.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO CTR_RECEBIMENTOS (ID_RECEBIMENTO, ID_LANCAMENTO, TP_LANCAMENTO, "
                                    "VL_DOCUMENTO) VALUES (2, 3, 'SRV', 70)")));
    auto w = openWindow();
    // One row per locked status: the expected refusals for edit, close and delete, in that order,
    // and the button colour of the status combo.
    struct Case {
        int id;
        const char* modify;
        const char* close;
        const char* remove;
        QColor colour;
    };
    const Case cases[] = {
        {1, "NÃO É POSSÍVEL MODIFICAR UMA ORDEM CANCELADA", "Esta Ordem foi CANCELADA e não pode ser ENCERRADA",
         "NÃO É POSSÍVEL APAGAR UMA ORDEM CANCELADA", Qt::red},
        {2, "NÃO É POSSÍVEL MODIFICAR UMA ORDEM ENCERRADA", "Esta Ordem já está ENCERRADA",
         "NÃO É POSSÍVEL APAGAR UMA ORDEM ENCERRADA", Qt::yellow},
    };
    // For cancelled order 1 and closed order 2, Edit, Encerrar and Delete must each be refused
    // with its own message, leaving the dataset in browse.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(ordens().locate(QStringLiteral("ID_ORDEMSERVICO"), c.id));
        // Events are processed after the locate so the status colour is updated before it is read.
        QApplication::processEvents();
        EXPECT_EQ(w->cbxSituacao->palette().color(QPalette::Button), c.colour);
        dialogs.clear();
        click(w->navPrincipal, DBNavigator::Edit);
        menu(w->mnuEncerrar);
        click(w->navPrincipal, DBNavigator::Delete);
        EXPECT_EQ(dialogs.texts(), (QStringList{QString::fromUtf8(c.modify), QString::fromUtf8(c.close),
                                                QString::fromUtf8(c.remove)}));
        EXPECT_EQ(ordens().state(), Dataset::State::Browse);
    }
    // All three orders still exist after the refused deletes.
    EXPECT_EQ(count(QStringLiteral("SRV_ORDENS")), 3);

    // A closed order can be cancelled; a cancelled one not again.
    dialogs.clear();
    // The loop ends on order 2, which is closed, so this cancel applies to it and turns it to X
    // with a red combo.
    menu(w->mnuCancelarOrdem);
    EXPECT_EQ(scalar(QStringLiteral("SELECT TP_SITUACAO FROM SRV_ORDENS WHERE ID_ORDEMSERVICO = 2")).toString(),
              QStringLiteral("X"));
    EXPECT_EQ(w->cbxSituacao->palette().color(QPalette::Button), QColor(Qt::red));
    menu(w->mnuCancelarOrdem);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("ESTA ORDEM JÁ ESTÁ CANCELADA")});

    // An open order goes with its lines and its own receivables, without a question.
    ASSERT_TRUE(ordens().locate(QStringLiteral("ID_ORDEMSERVICO"), 3));
    dialogs.clear();
    // An open order is deleted without any confirmation being asked.
    click(w->navPrincipal, DBNavigator::Delete);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(count(QStringLiteral("SRV_ORDENS"), QStringLiteral("ID_ORDEMSERVICO = 3")), 0);
    EXPECT_EQ(count(QStringLiteral("SRV_ORDENS_SERVICOS")), 0);
    EXPECT_EQ(count(QStringLiteral("SRV_ORDENS_PRODUTOS")), 0);
    // Only the 'SRV' receivable remains: the delete matched both ID_LANCAMENTO 3 and type 'SOS',
    // not the key alone.
    EXPECT_EQ(count(QStringLiteral("CTR_RECEBIMENTOS")), 1);
    EXPECT_EQ(count(QStringLiteral("CTR_RECEBIMENTOS"), QStringLiteral("TP_LANCAMENTO = 'SRV'")), 1);

    // "Encerrar" on an open order closes it at once.
    order(4, "00004", "A");
    // Refresh is needed because order 4 was inserted by SQL after the window had loaded its rows.
    click(w->navPrincipal, DBNavigator::Refresh);
    ASSERT_TRUE(ordens().locate(QStringLiteral("ID_ORDEMSERVICO"), 4));
    menu(w->mnuEncerrar);
    EXPECT_EQ(scalar(QStringLiteral("SELECT TP_SITUACAO FROM SRV_ORDENS WHERE ID_ORDEMSERVICO = 4")).toString(),
              QStringLiteral("E"));
}

// A quote's lines and values are added to an order that already has its own line, and leaving the
// quote box again with the same quote adds nothing.
TEST_F(OrdensServicoTest, ApprovedQuoteIsCopiedOnceAfterTheOrdersOwnLines) {
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO STR_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, "
                                    "TX_UNIDADE_ESTOQUE, VL_VENDA_A) VALUES (1, 'P-1', 'FILTRO', 'UN', 30)")));
    // Three quotes with the same values: 1 for acme in status P, 2 for acme in status A, 3 for
    // beta in status P.
    for (const auto& [id, number, customer, status] :
         {std::tuple{1, "00001", acme, "P"}, std::tuple{2, "00002", acme, "A"}, std::tuple{3, "00003", beta, "P"}})
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SRV_ORCAMENTOS (ID_ORCAMENTO, CD_ORCAMENTO, ID_CLIENTE, "
                                        "TP_SITUACAO, VL_SERVICOS, VL_SERVICOS_DESCONTO, VL_SERVICOS_TOTAL, "
                                        "VL_PRODUTOS, VL_PRODUTOS_TOTAL, VL_TOTAL, NR_PRAZO, TL_DESCRICAO, "
                                        "ID_CENTROCUSTO) VALUES (:I, :N, :C, :S, 300, 10, 290, 60, 60, 350, 15, "
                                        "'TROCA DE FILTROS', 9)"),
                         {{"I", id}, {"N", QLatin1String(number)}, {"C", customer}, {"S", QLatin1String(status)}}));
    // Only quote 1 gets lines: two services of 100 and 200, and one product of 2 × 30 = 60.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SRV_ORCAMENTOS_SERVICOS (ID_ITEM, ID_ORCAMENTO, TX_DESCRICAO, "
                                    "NR_QUANTIDADE, VL_UNITARIO, VL_TOTAL) VALUES (1, 1, 'REVISÃO', 1, 100, 100)")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SRV_ORCAMENTOS_SERVICOS (ID_ITEM, ID_ORCAMENTO, TX_DESCRICAO, "
                                    "NR_QUANTIDADE, VL_UNITARIO, VL_TOTAL) VALUES (2, 1, 'LIMPEZA', 2, 100, 200)")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SRV_ORCAMENTOS_PRODUTOS (ID_ITEM, ID_ORCAMENTO, ID_PRODUTO, "
                                    "NR_QUANTIDADE, VL_UNITARIO, VL_TOTAL) VALUES (1, 1, 1, 2, 30, 60)")));
    order(5, "00005", "A", 40, acme);
    serviceLine(1, 5, "DIAGNÓSTICO", 40);
    // Order 6 gets acme through the default and then loses its customer with the UPDATE below.
    order(6, "00006", "A", 0, 0);
    ASSERT_TRUE(exec(QStringLiteral("UPDATE SRV_ORDENS SET ID_CLIENTE = NULL WHERE ID_ORDEMSERVICO = 6")));
    auto w = openWindow();

    // Without a customer no quote is offered.
    ASSERT_TRUE(ordens().locate(QStringLiteral("ID_ORDEMSERVICO"), 6));
    click(w->navPrincipal, DBNavigator::Edit);
    // Focusing the quote box on an order with no customer is refused, sends the focus to the
    // customer box and leaves the quotes dataset unfiltered.
    w->cbxOrcamento->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Antes de selecionar o ORÇAMENTO você deve selecionar o CLIENTE."));
    EXPECT_EQ(QApplication::focusWidget(), w->cbxCliente);
    EXPECT_FALSE(kestrel->tblOrcamentos.isFiltered());
    // Post leaves edit state so the next locate can move the dataset.
    click(w->navPrincipal, DBNavigator::Post);

    ASSERT_TRUE(ordens().locate(QStringLiteral("ID_ORDEMSERVICO"), 5));
    click(w->navPrincipal, DBNavigator::Edit);
    w->cbxOrcamento->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(w->cbxOrcamento->count(), 1); // the customer's approved quote only
    dialogs.clear();
    // Choosing the quote copies its lines and values without asking anything.
    ASSERT_TRUE(choose(w->cbxOrcamento, QStringLiteral("00001")));
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join('|').toStdString();
    // Leaving the box again with the same quote copies nothing more.
    w->cbxOrcamento->setFocus();
    QApplication::processEvents();
    tab();
    click(w->navPrincipal, DBNavigator::Post);
    // Three service lines: the order's own DIAGNÓSTICO plus the quote's REVISÃO and LIMPEZA, so a
    // second copy would have made five.
    EXPECT_EQ(count(QStringLiteral("SRV_ORDENS_SERVICOS"), QStringLiteral("ID_ORDEMSERVICO = 5")), 3);
    EXPECT_EQ(count(QStringLiteral("SRV_ORDENS_PRODUTOS"), QStringLiteral("ID_ORDEMSERVICO = 5")), 1);
    auto value = [this](const char* field) {
        return scalar(QStringLiteral("SELECT %1 FROM SRV_ORDENS WHERE ID_ORDEMSERVICO = 5").arg(QLatin1String(field)));
    };
    EXPECT_DOUBLE_EQ(value("VL_SERVICOS").toDouble(), 340.0); // 40 + 100 + 200
    // 330 = 340 less the quote's services discount of 10.
    EXPECT_DOUBLE_EQ(value("VL_SERVICOS_TOTAL").toDouble(), 330.0);
    EXPECT_DOUBLE_EQ(value("VL_PRODUTOS").toDouble(), 60.0);
    // 390 = 330 for services after discount + 60 for products.
    EXPECT_DOUBLE_EQ(value("VL_TOTAL").toDouble(), 390.0);
    // Description, cost centre and term come from the quote as well.
    EXPECT_EQ(value("TL_DESCRICAO").toString(), QStringLiteral("TROCA DE FILTROS"));
    EXPECT_EQ(value("ID_CENTROCUSTO").toInt(), 9);
    EXPECT_EQ(value("NR_PRAZO").toInt(), 15);
    // Copying the quote leaves its own status at P.
    EXPECT_EQ(scalar(QStringLiteral("SELECT TP_SITUACAO FROM SRV_ORCAMENTOS WHERE ID_ORCAMENTO = 1")).toString(),
              QStringLiteral("P"));
    // The quotes dataset is unfiltered again once the choice is done.
    EXPECT_EQ(kestrel->tblOrcamentos.isFiltered(), false);
}

TEST_F(OrdensServicoTest, ReceivablesOfAThreeInstalmentTermAreReplacedOnASecondPress) {
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO CTR_FORMASRECEBIMENTO (ID_FORMARECEBIMENTO, TX_DESCRICAO, "
                                    "TP_SITUACAO) VALUES (1, 'BOLETO', 'A')")));
    // Payment form BOLETO and a three-instalment term at 30, 60 and 90 days.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO CTR_PRAZOSRECEBIMENTO (ID_PRAZORECEBIMENTO, TX_DESCRICAO, TP_PRAZO, "
                                    "NR_PARCELAS, NR_PRAZO_1, NR_PRAZO_2, NR_PRAZO_3) VALUES (1, '30/60/90', 'P', 3, "
                                    "30, 60, 90)")));
    order(7, "00007", "A", 100);
    auto w = openWindow();
    ASSERT_TRUE(ordens().locate(QStringLiteral("ID_ORDEMSERVICO"), 7));
    click(w->navPrincipal, DBNavigator::Edit);
    clickTab(w.get(), w->tabRecebimentos);

    // The three refusals, each sending the focus to what is missing.
    QTest::mouseClick(w->btnLancarRecebimentos, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Informe a Data de Término"));
    EXPECT_EQ(QApplication::focusWidget(), w->edtTermino);
    // 10012024 typed into the date edit is 10 January 2024, the completion date that becomes each
    // receivable's issue date and the base of its due dates.
    type(w->edtTermino, QStringLiteral("10012024"));
    QTest::mouseClick(w->btnLancarRecebimentos, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Informe a Forma de Recebimento"));
    EXPECT_EQ(QApplication::focusWidget(), w->cbxFormaRecebimento);
    ASSERT_TRUE(choose(w->cbxFormaRecebimento, QStringLiteral("BOLETO")));
    QTest::mouseClick(w->btnLancarRecebimentos, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Informe o Prazo de Recebimento"));
    ASSERT_TRUE(choose(w->cbxPrazoRecebimento, QStringLiteral("30/60/90")));
    // None of the three refusals writes a receivable.
    EXPECT_EQ(count(QStringLiteral("CTR_RECEBIMENTOS")), 0);

    // The customer's ID_PLANOCONTA, which each receivable must carry as ID_CONTA_DEBITO.
    const int account = scalar(QStringLiteral("SELECT ID_PLANOCONTA FROM CTR_CLIENTES WHERE ID_CLIENTE = :C"),
                               {{"C", acme}})
                            .toInt();
    // Pressing twice must leave the same three rows, so the second press replaces the receivables
    // of the first instead of adding to them.
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        dialogs.clear();
        QTest::mouseClick(w->btnLancarRecebimentos, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join('|').toStdString();
        Query rows(sistema->connection(),
                   QStringLiteral("SELECT CD_DEBITO, VL_DOCUMENTO, DT_VENCIMENTO, DT_EMISSAO, TP_SITUACAO, "
                                  "TP_LANCAMENTO, ID_LANCAMENTO, NR_PARCELA, NR_PARCELAS, ID_CONTA_DEBITO, "
                                  "TX_DESCRICAO FROM CTR_RECEBIMENTOS ORDER BY NR_PARCELA"));
        ASSERT_TRUE(rows.exec());
        // Instalment codes are the order number followed by a letter per instalment.
        const QStringList codes{"00007-A", "00007-B", "00007-C"};
        // From 10 January 2024: +30 days is 9 February, +60 is 10 March because 2024 has 29
        // February, +90 is 9 April.
        const QList<QDate> due{QDate(2024, 2, 9), QDate(2024, 3, 10), QDate(2024, 4, 9)};
        int n = 0;
        while (rows.next()) {
            ASSERT_LT(n, 3);
            EXPECT_EQ(rows.value(0).toString(), codes[n]);
            // The order total of 100 is split into three equal amounts, compared as Money rather
            // than as raw doubles.
            EXPECT_EQ(Money::fromDouble(rows.value(1).toDouble()), Money::fromUnits(333333));
            EXPECT_EQ(rows.value(2).toDateTime().date(), due[n]);
            EXPECT_EQ(rows.value(3).toDateTime().date(), QDate(2024, 1, 10));
            EXPECT_EQ(rows.value(4).toString(), QStringLiteral("A"));
            EXPECT_EQ(rows.value(5).toString(), QStringLiteral("SOS"));
            EXPECT_EQ(rows.value(6).toInt(), 7);
            EXPECT_EQ(rows.value(7).toInt(), n + 1);
            EXPECT_EQ(rows.value(8).toInt(), 3);
            EXPECT_EQ(rows.value(9).toInt(), account);
            // The description names the order number.
            EXPECT_EQ(rows.value(10).toString(), QStringLiteral("Ordem de Serviço nº 00007"));
            ++n;
        }
        EXPECT_EQ(n, 3);
        // The window's receivables dataset shows the same three rows.
        EXPECT_EQ(kestrel->tblOrdensRecebimentos.recordCount(), 3);
    }
}

TEST_F(OrdensServicoTest, BarcodeLinesArePricedAtOnceAndUnknownCodesRefused) {
    // Product 1 has a barcode and prices in table A (12.5) and table B (10); product 2 has only a
    // table A price of 40.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO STR_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, CD_EAN, "
                                    "TX_UNIDADE_ESTOQUE, VL_VENDA_A, VL_VENDA_B) VALUES (1, 'P-1', 'FILTRO', "
                                    "'7891000100103', 'UN', 12.5, 10)")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO STR_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, "
                                    "TX_UNIDADE_ESTOQUE, VL_VENDA_A) VALUES (2, 'P-2', 'CORREIA', 'PC', 40)")));
    // The configuration names table A VAREJO and table B ATACADO, the names the price-table combo
    // offers.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO STR_CONFIGURACAO (ID_CONFIGURACAO, TX_TABELA_A, TX_TABELA_B) "
                                    "VALUES (1, 'VAREJO', 'ATACADO')")));
    order(8, "00008", "A");
    auto w = openWindow();
    ASSERT_TRUE(ordens().locate(QStringLiteral("ID_ORDEMSERVICO"), 8));
    click(w->navPrincipal, DBNavigator::Edit);
    clickTab(w.get(), w->tabProdutos);
    Dataset& lines = kestrel->tblOrdensProdutos;
    click(w->navProdutos, DBNavigator::Insert);
    // Typing the barcode into column 0 of the new line and tabbing out looks the product up.
    typeCell(w->grdProdutos, lines.recNo(), 0, QStringLiteral("7891000100103"));
    tab();
    QApplication::processEvents();
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join('|').toStdString();
    // The line is written with the table A price and the product's unit as soon as the code is
    // accepted.
    EXPECT_EQ(count(QStringLiteral("SRV_ORDENS_PRODUTOS"), QStringLiteral("ID_PRODUTO = 1 AND VL_UNITARIO = 12.5 "
                                                                         "AND TX_UNIDADE = 'UN'")),
              1);
    // A new line waits for the next code, its code cell open.
    EXPECT_EQ(lines.state(), Dataset::State::Insert);
    EXPECT_EQ(w->grdProdutos->currentIndex().column(), 0);

    // The code cell's editor is already open on the new line, so the keys go to the focused editor
    // rather than through typeCell.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("999"));
    tab();
    QApplication::processEvents();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("CÓDIGO NÃO CADASTRADO")});
    // An unknown code gives one message and one beep, and the line keeps no product.
    EXPECT_EQ(dialogs.beeps, 1);
    EXPECT_TRUE(lines.value(QStringLiteral("ID_PRODUTO")).isNull());

    // Picking by code takes the table-A price; quantity 3 gives the line total and the sums.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("P-2"));
    tab();
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(lines.value(QStringLiteral("VL_UNITARIO")).toDouble(), 40.0);
    typeCell(w->grdProdutos, lines.recNo(), 2, QStringLiteral("3"));
    tab();
    click(w->navProdutos, DBNavigator::Post);
    // 132.5 = 12.5 for the barcode line + 3 × 40 for the P-2 line.
    EXPECT_DOUBLE_EQ(ordens().value(QStringLiteral("VL_PRODUTOS")).toDouble(), 132.5);

    // Deleting a line recomputes the sums at once.
    dialogs.answers.enqueue(true);
    ASSERT_TRUE(lines.locate(QStringLiteral("ID_PRODUTO"), 2));
    click(w->navProdutos, DBNavigator::Delete);
    // The line delete asks for confirmation, answered yes from the queue.
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Deseja apagar este registro?"));
    // Only the 12.5 line remains.
    EXPECT_DOUBLE_EQ(ordens().value(QStringLiteral("VL_PRODUTOS")).toDouble(), 12.5);

    // Another price table re-prices the lines that have a price in it, and the sums follow.
    clickTab(w.get(), w->tabRecebimentos);
    // The yes answer is queued for the confirmation that the table change asks.
    dialogs.answers.enqueue(true);
    ASSERT_TRUE(choose(w->cbxTabela, QStringLiteral("ATACADO")));
    EXPECT_EQ(dialogs.lastText(),
              QStringLiteral("Todos os valores dos produtos serão alterados para a tabela selecionada. Confirma?"));
    // The remaining line takes its table B price of 10; with no services, the total equals the
    // products.
    EXPECT_DOUBLE_EQ(ordens().value(QStringLiteral("VL_PRODUTOS")).toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(ordens().value(QStringLiteral("VL_TOTAL")).toDouble(), 10.0);
}

TEST_F(OrdensServicoTest, ServiceLinesTakeTheCatalogPriceAndEmptyLinesGoWhenTheGridIsLeft) {
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SRV_SERVICOS (ID_SERVICO, CD_SERVICO, TX_DESCRICAO, VL_SERVICO) "
                                    "VALUES (1, 'S1', 'ALINHAMENTO', 80)")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SRV_TECNICOS (ID_TECNICO, TX_NOME, TP_SITUACAO) VALUES (1, 'JOÃO', "
                                    "'A')")));
    order(9, "00009", "A");
    auto w = openWindow();
    ASSERT_TRUE(ordens().locate(QStringLiteral("ID_ORDEMSERVICO"), 9));
    click(w->navPrincipal, DBNavigator::Edit);
    clickTab(w.get(), w->tabServicos);
    Dataset& lines = kestrel->tblOrdensServicos;
    click(w->navServicos, DBNavigator::Insert);
    // Typing the catalog description picks the service and its price of 80.
    typeCell(w->grdServicos, lines.recNo(), 0, QStringLiteral("ALINHAMENTO"));
    tab();
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(lines.value(QStringLiteral("VL_UNITARIO")).toDouble(), 80.0);
    typeCell(w->grdServicos, lines.recNo(), 1, QStringLiteral("2"));
    tab();
    // 160 = quantity 2 × unit price 80, computed when the quantity cell is left.
    EXPECT_DOUBLE_EQ(lines.value(QStringLiteral("VL_TOTAL")).toDouble(), 160.0);
    click(w->navServicos, DBNavigator::Post);
    // An empty line is dropped when the grid is left.
    click(w->navServicos, DBNavigator::Insert);
    click(w->navServicos, DBNavigator::Post);
    // Posting an empty line stores it, so two rows exist until the focus leaves the grid.
    EXPECT_EQ(count(QStringLiteral("SRV_ORDENS_SERVICOS")), 2);
    // Moving the focus to the discount edit leaves the grid, which deletes the empty line from the
    // table and from the dataset.
    w->edtServicosValorDesconto->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(count(QStringLiteral("SRV_ORDENS_SERVICOS")), 1);
    EXPECT_EQ(lines.recordCount(), 1);
    // A discount value gives the percentage and the totals.
    type(w->edtServicosValorDesconto, QStringLiteral("16"));
    // 16 of 160 is 10 percent, and 160 − 16 = 144 as the total, since there are no products.
    EXPECT_DOUBLE_EQ(ordens().value(QStringLiteral("PR_SERVICOS_DESCONTO")).toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(ordens().value(QStringLiteral("VL_TOTAL")).toDouble(), 144.0);
    // Status panel 2 carries the line-count text.
    EXPECT_TRUE(w->stbStatus->panelText(2).startsWith(QStringLiteral("Linhas: ")));
}

TEST_F(OrdensServicoTest, EquipmentOfTheCustomerWarrantyAndTerms) {
    // Application 'E' shows the equipment box; the configuration dataset is refreshed so the
    // window reads the new value when it opens.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE SRV_CONFIGURACAO SET TP_APLICACAO = 'E'")));
    kestrel->tblConfiguracao.refresh();
    // Equipment 1 is acme's, with a warranty ending on 1 March 2025, the day every order is
    // issued; equipment 2 is beta's, with no warranty date.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SRV_EQUIPAMENTOS (ID_EQUIPAMENTO, CD_SERIE, TX_DESCRICAO, "
                                    "ID_CLIENTE, DT_GARANTIA) VALUES (1, 'SN-1', 'COMPRESSOR', :C, :D)"),
                     {{"C", acme}, {"D", QDateTime(QDate(2025, 3, 1), QTime())}}));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SRV_EQUIPAMENTOS (ID_EQUIPAMENTO, CD_SERIE, TX_DESCRICAO, "
                                    "ID_CLIENTE) VALUES (2, 'SN-2', 'BOMBA', :C)"),
                     {{"C", beta}}));
    order(10, "00010", "A");
    auto w = openWindow();
    EXPECT_TRUE(w->cbxEquipamento->isVisible());
    EXPECT_FALSE(w->cbxVeiculo->isVisible());
    ASSERT_TRUE(ordens().locate(QStringLiteral("ID_ORDEMSERVICO"), 10));
    click(w->navPrincipal, DBNavigator::Edit);
    w->cbxEquipamento->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(w->cbxEquipamento->count(), 1); // the customer's equipment only
    ASSERT_TRUE(w->cbxEquipamento->choose(QStringLiteral("COMPRESSOR")));
    tab();
    // Choosing the equipment copies its serial number into the order.
    EXPECT_EQ(ordens().value(QStringLiteral("CD_SERIE")).toString(), QStringLiteral("SN-1"));
    EXPECT_EQ(ordens().value(QStringLiteral("TP_GARANTIA")).toString(), QStringLiteral("S")); // ends on the issue day
    // Under warranty, the label is shown and the warranty-days edit is hidden.
    EXPECT_TRUE(w->lblEmGarantia->isVisible());
    EXPECT_FALSE(w->edtGarantia->isVisible());
    EXPECT_FALSE(kestrel->tblEquipamentos.isFiltered());

    // Delivery term both ways.
    type(w->edtPrazo, QStringLiteral("15"));
    // 15 days after the issue date of 1 March 2025 is 16 March.
    EXPECT_EQ(ordens().value(QStringLiteral("DT_ENTREGA")).toDateTime().date(), QDate(2025, 3, 16));
    type(w->edtEntrega, QStringLiteral("21032025"));
    // From 1 March to 21 March is 20 days, written back into the term.
    EXPECT_EQ(ordens().value(QStringLiteral("NR_PRAZO")).toInt(), 20);

    // Warranty days need the completion date; then order and equipment get the end.
    ASSERT_TRUE(ordens().setValue(QStringLiteral("TP_GARANTIA"), QStringLiteral("N")));
    // With TP_GARANTIA set to N in the dataset, the warranty-days edit becomes visible once events
    // are processed.
    QApplication::processEvents();
    ASSERT_TRUE(w->edtGarantia->isVisible());
    type(w->edtGarantia, QStringLiteral("90"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Para lançar a GARANTIA você deve informar a DATA DE TÉRMINO"));
    // Without a completion date, the warranty days are refused and no end date is set.
    EXPECT_TRUE(ordens().value(QStringLiteral("DT_GARANTIA")).isNull());
    type(w->edtTermino, QStringLiteral("10012024"));
    type(w->edtGarantia, QStringLiteral("90"));
    // 90 days after 10 January 2024: 21 to the end of January, 29 in February, 31 in March, then 9
    // more, giving 9 April.
    EXPECT_EQ(ordens().value(QStringLiteral("DT_GARANTIA")).toDateTime().date(), QDate(2024, 4, 9));
    // The same end date is written to the chosen equipment row.
    EXPECT_EQ(scalar(QStringLiteral("SELECT DT_GARANTIA FROM SRV_EQUIPAMENTOS WHERE ID_EQUIPAMENTO = 1"))
                  .toDateTime()
                  .date(),
              QDate(2024, 4, 9));
}

TEST_F(OrdensServicoTest, VehiclesOfTheCustomerAndTheVehicleBroughtBackFromItsWindow) {
    // Application 'V' shows the vehicle box instead, again read from the refreshed configuration
    // dataset.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE SRV_CONFIGURACAO SET TP_APLICACAO = 'V'")));
    kestrel->tblConfiguracao.refresh();
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SRV_VEICULOS (ID_VEICULO, TX_PLACA, TX_MODELO, ID_CLIENTE) VALUES "
                                    "(1, 'ABC1234', 'GOL', :C)"),
                     {{"C", acme}}));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SRV_VEICULOS (ID_VEICULO, TX_PLACA, TX_MODELO, ID_CLIENTE) VALUES "
                                    "(2, 'XYZ9876', 'UNO', :C)"),
                     {{"C", beta}}));
    order(12, "00012", "A");
    auto w = openWindow();
    EXPECT_TRUE(w->cbxVeiculo->isVisible());
    EXPECT_FALSE(w->cbxEquipamento->isVisible());
    ASSERT_TRUE(ordens().locate(QStringLiteral("ID_ORDEMSERVICO"), 12));
    click(w->navPrincipal, DBNavigator::Edit);
    w->cbxVeiculo->setFocus();
    QApplication::processEvents();
    // Only acme's vehicle is offered.
    EXPECT_EQ(w->cbxVeiculo->count(), 1);
    // Vehicles are listed as plate / model.
    ASSERT_TRUE(w->cbxVeiculo->choose(QStringLiteral("ABC1234 / GOL")));
    tab();
    EXPECT_EQ(ordens().value(QStringLiteral("ID_VEICULO")).toInt(), 1);
    EXPECT_FALSE(kestrel->tblVeiculos.isFiltered());

    // The vehicles window is left on another vehicle: the order takes it.
    QTimer::singleShot(0, [this] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_TRUE(modal);
        EXPECT_EQ(modal->windowTitle(), QStringLiteral("Veículos"));
        QApplication::processEvents(); // shown and activated first
        QApplication::processEvents();
        kestrel->tblVeiculos.locate(QStringLiteral("ID_VEICULO"), 2);
        modal->close();
    });
    QTest::mouseClick(w->btnEquipamento, Qt::LeftButton);
    // The order takes the vehicle that was current when the window closed, even though it belongs
    // to another customer, and stays in edit.
    EXPECT_EQ(ordens().value(QStringLiteral("ID_VEICULO")).toInt(), 2);
    EXPECT_EQ(ordens().state(), Dataset::State::Edit);
}

TEST_F(OrdensServicoTest, SelectionByDatesCustomerAndNumber) {
    // Order 1 for acme issued on 1 March, and order 2 for beta, cancelled, moved to 5 March.
    order(1, "00001", "A", 0, acme);
    order(2, "00002", "X", 0, beta);
    ASSERT_TRUE(exec(QStringLiteral("UPDATE SRV_ORDENS SET DT_EMISSAO = :D WHERE ID_ORDEMSERVICO = 2"),
                     {{"D", QDateTime(QDate(2025, 3, 5), QTime())}}));
    auto w = openWindow();
    // An end date of 1 March keeps order 1, stored at midnight of that day, and drops order 2 of 5
    // March.
    type(w->edtSelFim, QStringLiteral("01/03/2025"));
    QTest::mouseClick(w->btnSelecionar, Qt::LeftButton);
    EXPECT_EQ(ordens().recordCount(), 1); // the end date includes its own day
    EXPECT_EQ(ordens().value(QStringLiteral("CD_ORDEMSERVICO")).toString(), QStringLiteral("00001"));
    // Customer beta and number 00001 together match no order.
    w->edtSelFim->clear();
    w->cbxSelCliente->setCurrentIndex(w->cbxSelCliente->findText(QStringLiteral("BETA LTDA")));
    type(w->edtSelNumero, QStringLiteral("00001"));
    QTest::mouseClick(w->btnSelecionar, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("NÃO EXISTEM REGISTROS PARA ESTA SELEÇÃO"));
    // After the empty result, the window drops the filter and shows both orders again.
    EXPECT_FALSE(ordens().isFiltered());
    EXPECT_EQ(ordens().recordCount(), 2);
}

TEST_F(OrdensServicoTest, PrintsTheOrderFormThroughItsBuiltInLayout) {
    // A main contact whose name and phone the form must show.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO CTR_CLIENTES_CONTATOS (ID_CONTATO, ID_CLIENTE, TX_NOME, "
                                    "TX_COMERCIAL, TP_PRINCIPAL) VALUES (1, :C, 'MARIA', '3333-4444', 'S')"),
                     {{"C", acme}}));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO STR_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO) VALUES (1, "
                                    "'P-1', 'FILTRO DE AR')")));
    order(11, "00011", "A", 1234.5);
    // The UPDATE has no WHERE clause, so it sets these values on every order; only order 11 exists
    // here.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE SRV_ORDENS SET VL_SERVICOS_TOTAL = 1200, VL_PRODUTOS_TOTAL = 34.5, "
                                    "TL_DESCRICAO = 'NÃO LIGA', TL_OBSERVACOES = 'RETIRAR NA LOJA'")));
    serviceLine(1, 11, "REVISÃO COMPLETA", 1200);
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SRV_ORDENS_PRODUTOS (ID_ITEM, ID_ORDEMSERVICO, ID_PRODUTO, "
                                    "NR_QUANTIDADE, TX_UNIDADE, VL_UNITARIO, VL_TOTAL) VALUES (1, 11, 1, 3, 'UN', "
                                    "11.5, 34.5)")));
    auto w = openWindow();
    const QString pdf = folder.path() + QStringLiteral("/ordem.pdf");
    bool saved = false;
    // The print menu opens the viewer modally and blocks, so a timer polls every 20 ms from inside
    // that loop until the viewer is idle with at least one page, then saves it as PDF and closes
    // it.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* v = qobject_cast<TfrmVisualizarRelatorio*>(QApplication::activeModalWidget());
        if (!v || v->isBusy() || v->pageCount() == 0)
            return;
        saved = v->document().savePdf(pdf, QStringLiteral("Ordem")).written();
        v->close();
    });
    poll.start();
    menu(w->mnuImprimirOrdem);
    // Stopped once the modal returns, so it cannot act on later windows.
    poll.stop();
    ASSERT_TRUE(saved);
    QProcess p;
    // pdftotext with -layout writes the PDF's text to standard output; the test needs that tool
    // installed and finished within 30 seconds.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // Amounts are expected in Brazilian format, with dot thousands and comma decimals, e.g.
    // 1.234,50.
    for (const char* expected : {"ORDEM DE SERVIÇO", "00011", "01/03/2025", "ACME SERVIÇOS", "RECIFE", "MARIA",
                                 "3333-4444", "NÃO LIGA", "PRODUTOS", "P-1", "FILTRO DE AR", "11,50", "34,50",
                                 "SERVIÇOS", "REVISÃO COMPLETA", "1.200,00", "VALOR TOTAL", "1.234,50",
                                 "RETIRAR NA LOJA", "OBSERVAÇÕES:"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // The built-in layout is registered in SIS_RELATORIOS under its title exactly once.
    EXPECT_EQ(count(QStringLiteral("SIS_RELATORIOS"), QStringLiteral("TX_RELATORIO = 'Formulário de Ordem de Serviço'")),
              1);
}

} // namespace
