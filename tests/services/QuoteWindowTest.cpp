/*
 * Drives the service-quote window TmovOrcamentos the way a user does, through the fixture's
 * clicks, typing, grid-cell edits and queued dialog answers. It checks the results both on the
 * window's datasets and in the database through count and scalar. SetUp creates one customer whose
 * id every test uses. storedQuote writes quotes straight to the tables for tests that start from
 * stored data, and open creates the window by class name and makes it active. Each test opens its
 * own window, owned by a unique_ptr, so between tests only what SetUp builds is shared.
 */
#include "KestrelFixture.h"
#include "ServicesUi.h"

#include "finance/GridChoiceDelegate.h"
#include "forms/DBComboBox.h"
#include "forms/DBDateEdit.h"
#include "forms/DBEdit.h"
#include "forms/DBLookupCombo.h"
#include "forms/DBMemo.h"
#include "reports/frmVisualizarRelatorio.h"
#include "services/movOrcamentos.h"
#include "services/movOrcamentosServicos.h"

#include <QAction>
#include <QGroupBox>
#include <QPrinter>
#include <QProcess>
#include <QTabWidget>
#include <QTimer>

using namespace servicesui;

namespace {

class QuoteWindowTest : public KestrelFixture {
protected:
    void SetUp() override {
        KestrelFixture::SetUp();
        // The sync mode is set only while the customer is created and cleared right after, so the
        // tests themselves run with it empty.
        quennet->AccountSyncMode = QStringLiteral("C");
        ASSERT_TRUE(newCustomer(QStringLiteral("Padaria Aurora"),
                                {{QStringLiteral("TX_ENDERECO"), QStringLiteral("Rua das Flores, 12")},
                                 {QStringLiteral("TX_CIDADE"), QStringLiteral("Campinas")}}));
        // Once newCustomer succeeds, the new customer is the current record of tblClientes, so its
        // id is read from there.
        customer = quennet->tblClientes.value(QStringLiteral("ID_CLIENTE")).toInt();
        quennet->AccountSyncMode.clear();
    }
    std::unique_ptr<TmovOrcamentos> open() {
        // The window is created by its registered class name, and qobject_cast yields null if that
        // name makes something else, which the callers' ASSERT_TRUE then stops on. The returned
        // unique_ptr owns the window, so it is destroyed when the test ends.
        auto* w = qobject_cast<TmovOrcamentos*>(windows.create(QStringLiteral("TmovOrcamentos"), context, nullptr));
        if (w)
            showActive(w);
        return std::unique_ptr<TmovOrcamentos>(w);
    }
    // A stored quote in `situation` with one service line of 50.00.
    int storedQuote(const char* number, const char* situation) {
        // Each key comes from GetNextId for its table, so several stored quotes in one test get
        // distinct ids.
        const int id = sistema->GetNextId(QStringLiteral("SRV_ORCAMENTOS"));
        // EXPECT rather than ASSERT because this helper returns a value and gtest's fatal
        // assertions only work in void functions; a failed insert is reported, but the id is still
        // returned.
        EXPECT_TRUE(exec(QStringLiteral("INSERT INTO SRV_ORCAMENTOS (ID_ORCAMENTO, CD_ORCAMENTO, TP_SITUACAO, "
                                        "ID_CLIENTE, DT_ORCAMENTO) VALUES (:I, :N, :S, :C, '2025-03-01')"),
                         {{QStringLiteral("I"), id},
                          {QStringLiteral("N"), QLatin1String(number)},
                          {QStringLiteral("S"), QLatin1String(situation)},
                          {QStringLiteral("C"), customer}}));
        // Only the line's VL_TOTAL of 50 is stored; the quote's own sums are not filled in here,
        // which is why ThePrintedQuote sets them with an UPDATE.
        EXPECT_TRUE(exec(QStringLiteral("INSERT INTO SRV_ORCAMENTOS_SERVICOS (ID_ITEM, ID_ORCAMENTO, TX_DESCRICAO, "
                                        "VL_TOTAL) VALUES (:I, :O, 'Serviço', 50)"),
                         {{QStringLiteral("I"), sistema->GetNextId(QStringLiteral("SRV_ORCAMENTOS_SERVICOS"))},
                          {QStringLiteral("O"), id}}));
        return id;
    }
    // Reads a header amount from the quote dataset in memory rather than the database, so it sees
    // values the window has computed but not yet posted.
    double header(const char* field) { return kestrel->tblOrcamentos.value(QLatin1String(field)).toDouble(); }
    // Leaves the line grid the way the user does: into another box of the window.
    static void leaveGrid(QWidget* to) {
        // Moving focus to another widget starts the grid's focus-out handling; the second
        // processEvents pass lets events posted during the first one run before the test looks at
        // the tables.
        to->setFocus();
        QApplication::processEvents();
        QApplication::processEvents();
    }

    // Fills the selection period's start and end editors in that order; callers pass digits only,
    // such as 01032025 for 01/03/2025.
    static void edtSelDates(TmovOrcamentos* w, const QString& from, const QString& to) {
        type(w->edtSelDataInicial, from);
        type(w->edtSelDataFinal, to);
    }

    // Id of the customer created in SetUp; it stays 0 until then.
    int customer = 0;
};

// Follows one new quote from insert to post: the first service line posts the header, line totals
// apply a percent discount, blank lines are pruned when the grid loses focus, and a header
// discount survives new lines. Deletions and long descriptions keep the sums current.
TEST_F(QuoteWindowTest, ANewQuoteIsPostedByItsFirstLineAndKeepsItsTotals) {
    auto w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Orçamentos de Serviço"));
    // The window opens on the services page with the header and the services page disabled until a
    // quote is inserted or edited.
    EXPECT_EQ(w->pcClientes->currentWidget(), w->tabServicos);
    QStringList pages;
    for (int i = 0; i < w->pcClientes->count(); ++i)
        pages << w->pcClientes->tabText(i);
    EXPECT_EQ(pages, QStringList({"Serviços", "&Produtos", "Condições", "Selecionar"}));
    EXPECT_FALSE(w->grpCabecalho->isEnabled());
    EXPECT_FALSE(w->tabServicos->isEnabled());

    click(w->navPrincipal, DBNavigator::Insert);
    Dataset& q = kestrel->tblOrcamentos;
    ASSERT_EQ(q.state(), Dataset::State::Insert);
    EXPECT_TRUE(w->grpCabecalho->isEnabled());
    EXPECT_TRUE(w->tabServicos->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), w->edtData);
    ASSERT_TRUE(choose(w->cbxCliente, QStringLiteral("Padaria Aurora")));

    // The first line posts the quote, which takes its number.
    Dataset& s = kestrel->tblOrcamentosServicos;
    // Inserting a line while the header is still in Insert posts the header first, so the header
    // moves to Edit and is numbered 00001, with no other quote stored.
    click(w->navServicos, DBNavigator::Insert);
    EXPECT_EQ(q.state(), Dataset::State::Edit);
    EXPECT_EQ(q.value(QStringLiteral("CD_ORCAMENTO")).toString(), QStringLiteral("00001"));
    EXPECT_EQ(count(QStringLiteral("SRV_ORCAMENTOS")), 1);
    typeCell(w->grdServicos, s.recNo(), 0, QStringLiteral("Troca de óleo"));
    typeCell(w->grdServicos, s.recNo(), 1, QStringLiteral("2"));
    // Columns 0, 1, 3 and 4 take description, quantity, unit value and discount percent as typed
    // here; 10,005 uses the comma as decimal separator.
    typeCell(w->grdServicos, s.recNo(), 3, QStringLiteral("10,005"));
    typeCell(w->grdServicos, s.recNo(), 4, QStringLiteral("10"));
    // Clicking another cell commits the last edit, so the line total is computed before it is
    // read.
    clickCell(w->grdServicos, s.recNo(), 0);
    // 2 × 10.005 is 20.01, and less 10 % that is 18.009; the header's VL_SERVICOS already follows
    // the line before it is posted.
    EXPECT_DOUBLE_EQ(s.value(QStringLiteral("VL_TOTAL")).toDouble(), 18.009); // t = 20.01
    EXPECT_DOUBLE_EQ(header("VL_SERVICOS"), 18.009);
    click(w->navServicos, DBNavigator::Post);
    ASSERT_EQ(s.state(), Dataset::State::Browse);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT VL_TOTAL FROM SRV_ORCAMENTOS_SERVICOS")).toDouble(), 18.009);

    // Leaving the grid keeps a line with only a description and removes one with neither
    // service nor description.
    click(w->navServicos, DBNavigator::Insert);
    typeCell(w->grdServicos, s.recNo(), 0, QStringLiteral("Visita técnica"));
    click(w->navServicos, DBNavigator::Post);
    click(w->navServicos, DBNavigator::Insert);
    // This line has a quantity but neither service nor description, so it is posted now and
    // removed later when the grid loses focus.
    typeCell(w->grdServicos, s.recNo(), 1, QStringLiteral("3"));
    click(w->navServicos, DBNavigator::Post);
    // All three lines are in the table before the grid is left, so the pruning happens on
    // focus-out, not on post.
    EXPECT_EQ(count(QStringLiteral("SRV_ORCAMENTOS_SERVICOS")), 3);
    leaveGrid(w->edtDescontoServicos);
    EXPECT_EQ(count(QStringLiteral("SRV_ORCAMENTOS_SERVICOS")), 2);
    EXPECT_EQ(count(QStringLiteral("SRV_ORCAMENTOS_SERVICOS"), QStringLiteral("TX_DESCRICAO = 'Visita técnica'")), 1);
    EXPECT_EQ(s.recordCount(), 2);

    // 10 % of 200.00 is 20.00; a new line of 100.00 keeps the 20.00.
    clickCell(w->grdServicos, 0, 3);
    typeKeys(QStringLiteral("100"));
    clickCell(w->grdServicos, 0, 4);
    typeKeys(QStringLiteral("0"));
    click(w->navServicos, DBNavigator::Post);
    EXPECT_DOUBLE_EQ(header("VL_SERVICOS"), 200.0);
    type(w->edtDescontoServicos, QStringLiteral("10"));
    EXPECT_DOUBLE_EQ(header("VL_SERVICOS_DESCONTO"), 20.0);
    EXPECT_DOUBLE_EQ(header("VL_TOTAL"), 180.0);
    click(w->navServicos, DBNavigator::Insert);
    typeCell(w->grdServicos, s.recNo(), 0, QStringLiteral("Alinhamento"));
    typeCell(w->grdServicos, s.recNo(), 1, QStringLiteral("1"));
    typeCell(w->grdServicos, s.recNo(), 3, QStringLiteral("100"));
    click(w->navServicos, DBNavigator::Post);
    // The services sum grows to 300 while the discount stays at the stored amount of 20 instead of
    // becoming 10 % of 300, so the total is 300 − 20 = 280.
    EXPECT_DOUBLE_EQ(header("VL_SERVICOS"), 300.0);
    EXPECT_DOUBLE_EQ(header("VL_SERVICOS_DESCONTO"), 20.0);
    EXPECT_DOUBLE_EQ(header("VL_TOTAL"), 280.0);
    // The total editor shows the same amount with a comma and two decimals.
    EXPECT_EQ(w->edtTotalOrcamentoServicos->text(), QStringLiteral("280,00"));

    // Deleting a line recomputes the sums at once ("Não" keeps it).
    dialogs.answers.enqueue(false);
    click(w->navServicos, DBNavigator::Delete);
    EXPECT_EQ(s.recordCount(), 3);
    // The current line is the 100.00 one just posted, so removing it brings the sums back to 200
    // and 180, with the discount of 20 kept.
    dialogs.answers.enqueue(true);
    click(w->navServicos, DBNavigator::Delete);
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Deseja apagar este registro?"));
    EXPECT_EQ(s.recordCount(), 2);
    EXPECT_DOUBLE_EQ(header("VL_SERVICOS"), 200.0);
    EXPECT_DOUBLE_EQ(header("VL_TOTAL"), 180.0);

    // "Descrição" edits the long description of the line.
    whenModal<TmovOrcamentosServicos>([](TmovOrcamentosServicos* d) {
        d->mmoDescricao->setFocus();
        d->mmoDescricao->selectAll();
        typeKeys(QStringLiteral("Troca de óleo e filtro"));
        QTest::mouseClick(d->btnFechar, Qt::LeftButton);
    });
    QTest::mouseClick(w->btnDescricao, Qt::LeftButton);
    // The dialog wrote into the current line of the services dataset, which is read back here.
    EXPECT_EQ(s.value(QStringLiteral("TX_DESCRICAO")).toString(), QStringLiteral("Troca de óleo e filtro"));

    // "Inserir" right after it posts the described line and starts a new one, which takes its
    // key and its values (the window manager gives the quote window back its activation when
    // the modal one closes).
    showActive(w.get());
    click(w->navServicos, DBNavigator::Insert);
    // The described line is in the table exactly once, so Insert posted it together with its
    // edited description.
    EXPECT_EQ(count(QStringLiteral("SRV_ORCAMENTOS_SERVICOS"), QStringLiteral("TX_DESCRICAO = :D"),
                    {{QStringLiteral("D"), QStringLiteral("Troca de óleo e filtro")}}),
              1);
    ASSERT_EQ(s.state(), Dataset::State::Insert);
    typeCell(w->grdServicos, s.recNo(), 0, QStringLiteral("Lavagem"));
    typeCell(w->grdServicos, s.recNo(), 1, QStringLiteral("1"));
    typeCell(w->grdServicos, s.recNo(), 3, QStringLiteral("50"));
    // The description of a line not yet posted, then the next line.
    whenModal<TmovOrcamentosServicos>([](TmovOrcamentosServicos* d) {
        d->mmoDescricao->setFocus();
        d->mmoDescricao->selectAll();
        typeKeys(QStringLiteral("Lavagem completa"));
        QTest::mouseClick(d->btnFechar, Qt::LeftButton);
    });
    // This time the dialog edits a line still in Insert; the next Insert must post it with its
    // description, which the count of 'Lavagem completa' checks.
    QTest::mouseClick(w->btnDescricao, Qt::LeftButton);
    showActive(w.get());
    click(w->navServicos, DBNavigator::Insert);
    ASSERT_EQ(s.state(), Dataset::State::Insert);
    typeCell(w->grdServicos, s.recNo(), 0, QStringLiteral("Polimento"));
    typeCell(w->grdServicos, s.recNo(), 1, QStringLiteral("1"));
    typeCell(w->grdServicos, s.recNo(), 3, QStringLiteral("25"));
    click(w->navServicos, DBNavigator::Post);
    ASSERT_EQ(s.state(), Dataset::State::Browse);
    EXPECT_EQ(count(QStringLiteral("SRV_ORCAMENTOS_SERVICOS")), 4);
    EXPECT_EQ(count(QStringLiteral("SRV_ORCAMENTOS_SERVICOS"), QStringLiteral("TX_DESCRICAO = 'Lavagem completa'")), 1);
    // The lines now come to 200 + 0 + 50 + 25 = 275, and the kept discount of 20 leaves 255.
    EXPECT_DOUBLE_EQ(header("VL_SERVICOS"), 275.0);
    EXPECT_DOUBLE_EQ(header("VL_TOTAL"), 255.0);

    // Posting the header returns the window to Browse and disables the services page again.
    click(w->navPrincipal, DBNavigator::Post);
    ASSERT_EQ(q.state(), Dataset::State::Browse);
    EXPECT_FALSE(w->tabServicos->isEnabled());
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT VL_TOTAL FROM SRV_ORCAMENTOS")).toDouble(), 255.0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID_CLIENTE FROM SRV_ORCAMENTOS")).toInt(), customer);
}

// Covers the products page, where a product chosen in the grid fills price and unit; the
// conditions page, where the term sets the delivery date; and the seller list.
TEST_F(QuoteWindowTest, ProductsConditionsAndSeller) {
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO STR_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, "
                                    "TX_UNIDADE_ESTOQUE, VL_VENDA_A, VL_VENDA_B) VALUES (1, 'P-9', 'Filtro de ar', "
                                    "'UN', 35.5, 40)")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SRV_VENDEDORES (ID_VENDEDOR, TX_NOME, TP_SITUACAO) "
                                    "VALUES (77, 'Vera Serviços', 'A')")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO STR_VENDEDORES (ID_VENDEDOR, TX_NOME, ID_FUNCIONARIO) "
                                    "VALUES (5, 'Vendedor da Loja', 9)")));
    auto w = open();
    ASSERT_TRUE(w);
    click(w->navPrincipal, DBNavigator::Insert);
    // The quote date is fixed so the delivery date can be checked: 01/03/2024 plus 15 days is
    // 16/03/2024.
    w->edtData->pick(QDate(2024, 3, 1));
    w->pcClientes->setCurrentWidget(w->tabProdutos);
    QApplication::processEvents();

    Dataset& p = kestrel->tblOrcamentosProdutos;
    click(w->navProdutos, DBNavigator::Insert);
    clickCell(w->grdProdutos, p.recNo(), 1);
    clickCell(w->grdProdutos, p.recNo(), 1); // the current cell opens its list
    // The list is the combo editor the grid opened, and the product is picked by its description.
    auto* box = w->grdProdutos->findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    box->setCurrentIndex(box->findText(QStringLiteral("Filtro de ar")));
    // Tab commits the choice; the line then takes the product id, the unit and VL_VENDA_A (35.5),
    // not VL_VENDA_B.
    tab();
    EXPECT_EQ(p.value(QStringLiteral("ID_PRODUTO")).toInt(), 1);
    EXPECT_DOUBLE_EQ(p.value(QStringLiteral("VL_UNITARIO")).toDouble(), 35.5);
    EXPECT_EQ(p.value(QStringLiteral("TX_UNIDADE")).toString(), QStringLiteral("UN"));
    // Column 0 shows the product code through a GridChoiceDelegate, which turns the stored id into
    // its text.
    auto* code = qobject_cast<GridChoiceDelegate*>(w->grdProdutos->itemDelegateForColumn(0));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->textOf(p.value(QStringLiteral("ID_PRODUTO"))), QStringLiteral("P-9"));
    typeCell(w->grdProdutos, p.recNo(), 2, QStringLiteral("3"));
    click(w->navProdutos, DBNavigator::Post);
    // 3 × 35.5 = 106.5 for the line, and with no services that is both the products sum and the
    // quote total.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT VL_TOTAL FROM SRV_ORCAMENTOS_PRODUTOS")).toDouble(), 106.5);
    EXPECT_DOUBLE_EQ(header("VL_PRODUTOS"), 106.5);
    EXPECT_DOUBLE_EQ(header("VL_TOTAL"), 106.5);

    // Conditions: the delivery date follows the term, the seller is a service seller.
    w->pcClientes->setCurrentWidget(w->tabCondicoes);
    QApplication::processEvents();
    type(w->edtPrazo, QStringLiteral("15"));
    EXPECT_EQ(kestrel->tblOrcamentos.value(QStringLiteral("DT_ENTREGA")).toDate(), QDate(2024, 3, 16));
    // The seller list leaves out sellers of STR_VENDEDORES and offers those of SRV_VENDEDORES.
    EXPECT_EQ(w->cbxVendedor->findText(QStringLiteral("Vendedor da Loja")), -1);
    ASSERT_TRUE(choose(w->cbxVendedor, QStringLiteral("Vera Serviços")));
    click(w->navPrincipal, DBNavigator::Post);
    // The post must raise no dialog; any text shown is printed with the failure.
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID_VENDEDOR FROM SRV_ORCAMENTOS")).toInt(), 77);
    EXPECT_EQ(scalar(QStringLiteral("SELECT NR_PRAZO FROM SRV_ORCAMENTOS")).toInt(), 15);
}

// Cancelled (X) and closed (E) quotes refuse Edit and Delete with one message each and stay in
// Browse. The status menu then moves a quote between statuses, after which the quote can be edited
// and deleted without a question.
TEST_F(QuoteWindowTest, StatusFromAnyStatusAndTheModifyAndDeleteGuards) {
    storedQuote("00010", "X");
    const int encerrado = storedQuote("00011", "E");
    auto w = open();
    ASSERT_TRUE(w);
    Dataset& q = kestrel->tblOrcamentos;
    struct Case {
        const char* number;
        const char* modify;
        const char* remove;
    } cases[] = {{"00010", "NÃO É POSSÍVEL MODIFICAR UM ORÇAMENTO CANCELADO", "NÃO É POSSÍVEL APAGAR UMA ORÇAMENTO CANCELADO"},
                 {"00011", "NÃO É POSSÍVEL MODIFICAR UM ORÇAMENTO ENCERRADO", "NÃO É POSSÍVEL APAGAR UM ORÇAMENTO ENCERRADA"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        ASSERT_TRUE(q.locate(QStringLiteral("CD_ORCAMENTO"), QLatin1String(c.number)));
        dialogs.clear();
        click(w->navPrincipal, DBNavigator::Edit);
        click(w->navPrincipal, DBNavigator::Delete);
        // Both refusals are shown, edit first, and neither the dataset nor the table changes.
        EXPECT_EQ(dialogs.texts(), QStringList({QString::fromUtf8(c.modify), QString::fromUtf8(c.remove)}));
        EXPECT_EQ(q.state(), Dataset::State::Browse);
        EXPECT_FALSE(w->grpCabecalho->isEnabled());
    }
    EXPECT_EQ(count(QStringLiteral("SRV_ORCAMENTOS")), 2);

    // Approving a cancelled quote makes it "P", after which it can be modified.
    ASSERT_TRUE(q.locate(QStringLiteral("CD_ORCAMENTO"), QStringLiteral("00010")));
    const struct {
        QAction* item;
        const char* letter;
    } moves[] = {{w->mnuAprovado, "P"}, {w->mnuReprovado, "R"}, {w->mnuCancelarOrcamento, "X"}, {w->mnuAprovado, "P"}};
    for (const auto& m : moves) {
        m.item->trigger();
        EXPECT_EQ(scalar(QStringLiteral("SELECT TP_SITUACAO FROM SRV_ORCAMENTOS WHERE CD_ORCAMENTO = '00010'")).toString(),
                  QLatin1String(m.letter));
    }
    dialogs.clear();
    click(w->navPrincipal, DBNavigator::Edit);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(q.state(), Dataset::State::Edit);
    EXPECT_TRUE(w->tabServicos->isEnabled());
    click(w->navPrincipal, DBNavigator::Post);

    // Deleting: no question, the lines and the quote together.
    click(w->navPrincipal, DBNavigator::Delete);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    // The approved quote and its line are gone, while the closed quote and its own line remain.
    EXPECT_EQ(count(QStringLiteral("SRV_ORCAMENTOS")), 1);
    EXPECT_EQ(count(QStringLiteral("SRV_ORCAMENTOS_SERVICOS")), 1);
    EXPECT_EQ(count(QStringLiteral("SRV_ORCAMENTOS_SERVICOS"), QStringLiteral("ID_ORCAMENTO = :I"),
                    {{QStringLiteral("I"), encerrado}}),
              1);
}

// Narrows the quote list by customer, status, number and period, and checks that a selection
// matching nothing ends with both quotes listed.
TEST_F(QuoteWindowTest, SelectionNarrowsTheList) {
    storedQuote("00001", "A");
    storedQuote("00002", "P");
    auto w = open();
    ASSERT_TRUE(w);
    Dataset& q = kestrel->tblOrcamentos;
    w->pcClientes->setCurrentWidget(w->tabSelecionar);
    QApplication::processEvents();
    EXPECT_NE(w->cbxSelCliente->findText(QStringLiteral("Padaria Aurora")), -1);
    // Aprovado keeps only quote 00002, which was stored with status P.
    w->cbxSelSituacao->setCurrentIndex(w->cbxSelSituacao->findText(QStringLiteral("Aprovado")));
    QTest::mouseClick(w->btnSelecionar, Qt::LeftButton);
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.value(QStringLiteral("CD_ORCAMENTO")).toString(), QStringLiteral("00002"));

    // Number 00001 together with Aprovado matches nothing: the message is shown, and afterwards
    // the list holds both quotes.
    type(w->edtSelNumero, QStringLiteral("00001"));
    QTest::mouseClick(w->btnSelecionar, Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("NÃO EXISTEM REGISTROS PARA ESTA SELEÇÃO")});
    EXPECT_EQ(q.recordCount(), 2);

    // The status goes back to the first entry and both dates are set to 01/03/2025, the date of
    // every stored quote; with 00001 still typed as the number, one row is left.
    w->cbxSelSituacao->setCurrentIndex(0);
    edtSelDates(w.get(), QStringLiteral("01032025"), QStringLiteral("01032025"));
    QTest::mouseClick(w->btnSelecionar, Qt::LeftButton);
    EXPECT_EQ(q.recordCount(), 1);
    QTest::mouseClick(w->btnTodos, Qt::LeftButton);
    EXPECT_EQ(q.recordCount(), 2);
}

// Prints an approved quote to a PDF and checks its text. The report name must be registered in
// SIS_RELATORIOS, and the page must show the header, the customer address, the product and service
// lines, and the totals.
TEST_F(QuoteWindowTest, ThePrintedQuote) {
    const int id = storedQuote("00042", "P");
    // The header amounts are set by hand: 50 of services plus 1,234.50 of products gives 1,284.50.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE SRV_ORCAMENTOS SET VL_SERVICOS = 50, VL_SERVICOS_TOTAL = 50, "
                                    "VL_PRODUTOS_TOTAL = 1234.5, VL_TOTAL = 1284.5, NR_PRAZO = 15, "
                                    "TL_DESCRICAO = 'Reforma do forno' WHERE ID_ORCAMENTO = :I"),
                     {{QStringLiteral("I"), id}}));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO STR_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO) "
                                    "VALUES (1, 'P-9', 'Resistência 220V')")));
    // One product line of 3 × 411.50 = 1,234.50, matching VL_PRODUTOS_TOTAL.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SRV_ORCAMENTOS_PRODUTOS (ID_ITEM, ID_ORCAMENTO, ID_PRODUTO, "
                                    "NR_QUANTIDADE, TX_UNIDADE, VL_UNITARIO, VL_TOTAL) VALUES (1, :I, 1, 3, 'UN', "
                                    "411.5, 1234.5)"),
                     {{QStringLiteral("I"), id}}));
    auto w = open();
    ASSERT_TRUE(w);
    const QString pdf = folder.path() + QStringLiteral("/orcamento.pdf");
    whenModal<TfrmVisualizarRelatorio>([&](TfrmVisualizarRelatorio* v) {
        const auto print = [&pdf, v] {
            // The chooser sets the printer to PDF output into the test folder instead of letting
            // the user choose a printer.
            v->setPrinterChooser([&pdf](QPrinter& printer, int) {
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(pdf);
                return true;
            });
            v->btnImprimir->trigger();
            v->close();
        };
        // The preview may be making its pages, and this step may run from inside that work
        // (its progress lets events through), where waiting would hold it up: print once
        // it has finished instead.
        if (!v->isBusy() && v->pageCount() > 0)
            print();
        else
            QObject::connect(v, &TfrmVisualizarRelatorio::generated, v, print,
                             Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    });
    QTest::mouseClick(w->btnImprimir, Qt::LeftButton);
    EXPECT_EQ(count(QStringLiteral("SIS_RELATORIOS"), QStringLiteral("TX_RELATORIO = :N"),
                    {{QStringLiteral("N"), QStringLiteral("Formulário de Orçamento de Serviços")}}),
              1);
    QProcess p;
    // With -layout, pdftotext keeps the page's columns, and "-" sends the text to standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // Amounts are expected with a dot for thousands and a comma for decimals, such as 1.234,50.
    for (const char* expected : {"ORÇAMENTO DE SERVIÇO", "00042", "01/03/2025", "Padaria Aurora", "Rua das Flores, 12",
                                 "Reforma do forno", "DESCRIÇÃO DOS PRODUTOS E/OU SERVIÇOS", "Resistência 220V",
                                 "P-9", "411,50", "DESCRIÇÃO DOS SERVIÇOS", "Serviço", "50,00", "1.234,50",
                                 "VALOR TOTAL DA ORDEM DE SERVIÇO:", "1.284,50"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

} // namespace
