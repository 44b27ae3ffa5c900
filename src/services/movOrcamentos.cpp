/*
 * Runs the service-quote window: a header bound to tblOrcamentos over four pages, for service
 * lines, product lines, conditions and selection, with menus to set the status and print. The
 * constructor opens the datasets, builds the pages and puts its own beforePost and afterDelete
 * handlers in front of the module's handlers; the destructor puts the module's handlers back.
 * Editing a quantity, price or discount recomputes the line through TdtmKestrel::CalcularItem and
 * then the quote's sums through SomarItens. Leaving a discount box runs CalcularTotal. Status
 * changes go through setSituation, deleting a quote removes its lines in one transaction,
 * selection filters tblOrcamentos in memory, and printing hands the quote, its lines and its
 * customer to a report preview.
 */
#include "services/movOrcamentos.h"

#include "core/Clock.h"
#include "db/DatasetModel.h"
#include "db/TransactionScope.h"
#include "finance/GridChoiceDelegate.h"
#include "finance/dtmQuennet.h"
#include "forms/DBComboBox.h"
#include "forms/DBDateEdit.h"
#include "forms/DBEdit.h"
#include "forms/DBGrid.h"
#include "forms/DBLookupCombo.h"
#include "forms/DBMemo.h"
#include "forms/Dialogs.h"
#include "forms/WindowRegistry.h"
#include "reports/PreviewReport.h"
#include "reports/Report.h"
#include "services/GridTextPickDelegate.h"
#include "services/QuoteFormLayout.h"
#include "services/ServiceControls.h"
#include "services/dtmKestrel.h"
#include "services/movOrcamentosServicos.h"
#include "system/Context.h"
#include "system/dtmSistema.h"

#include <QAction>
#include <algorithm>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace servicecontrols;

namespace {

// The status field, shared by the header combo, the navigator's edit and delete checks, the status
// menu and the selection filter.
const QString kSituacao = QStringLiteral("TP_SITUACAO");

// Reads the field name as Latin-1 and the caption as UTF-8, so accented titles such as "Descrição"
// keep their characters; columns are editable unless readOnly is given.
DatasetModel::Column column(const char* field, const char* title, int width, bool readOnly = false) {
    DatasetModel::Column c;
    c.field = QLatin1String(field);
    c.title = QString::fromUtf8(title);
    c.width = width;
    c.readOnly = readOnly;
    return c;
}

// Makes the box read-only and unfocusable so that tabbing skips it; it returns the same pointer so
// it can wrap the edit() call that makes the box.
DBEdit* readOnly(DBEdit* e) {
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

// An editable grid of a document's lines.
DBGrid* lineGrid(Dataset* lines, const char* name, Dialogs& dialogs, QWidget* page) {
    // The grid edits the lines in place and is given the window's dialogs.
    auto* grid = new DBGrid(page);
    grid->setObjectName(QLatin1String(name));
    grid->setDataset(lines);
    grid->setEditable(true);
    grid->setDialogs(&dialogs);
    return grid;
}

// The small navigator of a line grid: "Inserir", "Apagar" (after a question), "Confirmar",
// "Cancelar". Its buttons act on the grid's line without taking the focus from the grid, and
// the cell being typed reaches the line first.
DBNavigator* lineNavigator(Dataset* lines, DBGrid* grid, Dialogs& dialogs, QWidget* parent) {
    auto* nav = new DBNavigator({DBNavigator::Insert, DBNavigator::Delete, DBNavigator::Post, DBNavigator::Cancel},
                                parent);
    nav->setDataset(lines);
    nav->button(DBNavigator::Insert)->setText(QStringLiteral("Inserir"));
    nav->button(DBNavigator::Delete)->setText(QStringLiteral("Apagar"));
    for (auto b : {DBNavigator::Insert, DBNavigator::Delete, DBNavigator::Post, DBNavigator::Cancel})
        nav->button(b)->setFocusPolicy(Qt::NoFocus);
    // Returning false stops the navigator's own action. The typed cell is committed first, and
    // nothing happens if that fails. Delete is handled entirely here: after a yes the line is
    // deleted, and false is returned so the navigator does not delete a second record.
    nav->beforeAction = [lines, grid, nav, &dialogs](DBNavigator::Button b) {
        if (!grid->commitTyped())
            return false;
        if (b != DBNavigator::Delete)
            return true;
        if (dialogs.confirm(QStringLiteral("Deseja apagar este registro?")))
            lines->deleteRecord();
        // Runs whether or not the user said yes, because the navigator's own action has been
        // stopped.
        nav->updateButtons();
        return false;
    };
    return nav;
}

// Only an inactive dataset is opened; one that is already active is left as it is.
void openIfClosed(Dataset& d) {
    if (!d.isActive())
        d.open();
}

// Runs `handler` once the focus has left `grid` (and the editors inside it).
void onGridExit(DBGrid* grid, std::function<void()> handler) {
    // onExit can fire while the focus is still moving into the grid's own cell editor. The
    // zero-delay timer waits for the focus to settle, so focusWidget reports where it ended up.
    onExit(grid, [grid, handler] {
        QTimer::singleShot(0, grid, [grid, handler] {
            // Only a move to another control of the same window leaves the grid; a window
            // opened over it (a message, the description window) does not.
            QWidget* now = QApplication::focusWidget();
            // For example, opening a cell editor makes now a child of the grid, so isAncestorOf is
            // true and the handler is skipped. A null focus, as when the application is inactive,
            // is skipped too.
            if (!now || now == grid || grid->isAncestorOf(now) || now->window() != grid->window())
                return;
            handler();
        });
    });
}

} // namespace

// The datasets are opened before the pages are built because buildServicos and buildProdutos read
// every row of tblServicos and tblProdutos for their pick lists.
TmovOrcamentos::TmovOrcamentos(Context& context, QWidget* parent)
    : TmstCadastro(context, QStringLiteral("TmovOrcamentos"), parent),
      tblSelecionarCliente(context.sistema->connection()), tblPrazosOrcamento(context.sistema->connection()) {
    setWindowTitle(QStringLiteral("Orçamentos de Serviço"));
    TdtmKestrel& kes = k();
    // Both of these queries belong to this window and run on the system connection. The
    // payment-term list keeps only rows whose TP_PRAZO is 'P' or 'F'.
    tblSelecionarCliente.setSql(QStringLiteral("SELECT ID_CLIENTE, TX_NOME FROM CTR_CLIENTES ORDER BY TX_NOME"));
    tblPrazosOrcamento.setSql(QStringLiteral(
        "SELECT * FROM CTR_PRAZOSRECEBIMENTO WHERE TP_PRAZO IN ('P', 'F') ORDER BY TX_DESCRICAO"));
    for (Dataset* d : {&kes.tblOrcamentos, &kes.tblOrcamentosServicos, &kes.tblOrcamentosProdutos, &kes.tblServicos,
                       &kes.tblProdutos, &kes.tblVendedores, &kes.tblVendedoresEstoque, &kes.tblListaClientes,
                       &kes.tblConfiguracaoEstoque, &context.quennet->tblFormasRecebimento, &tblPrazosOrcamento})
        openIfClosed(*d);

    // Menus and the print button.
    mnuPrincipal = new QMenuBar(this);
    QMenu* operacoes = mnuPrincipal->addMenu(QStringLiteral("Operações"));
    mnuAprovado = operacoes->addAction(QStringLiteral("Situação: Aprovado"));
    mnuReprovado = operacoes->addAction(QStringLiteral("Situação: Reprovado"));
    operacoes->addSeparator();
    mnuCancelarOrcamento = operacoes->addAction(QStringLiteral("Cancelar Orçamento de Serviço"));
    QMenu* relatorios = mnuPrincipal->addMenu(QStringLiteral("Relatórios"));
    mnuOrcamentoServicos = relatorios->addAction(QStringLiteral("Orçamento de Serviços"));
    // The menu bar goes on the window's top layout when that layout is vertical, and otherwise on
    // the client layout.
    if (auto* top = qobject_cast<QVBoxLayout*>(layout()))
        top->setMenuBar(mnuPrincipal);
    else
        clientLayout()->setMenuBar(mnuPrincipal);
    connect(mnuAprovado, &QAction::triggered, this, &TmovOrcamentos::mnuAprovadoClick);
    connect(mnuReprovado, &QAction::triggered, this, &TmovOrcamentos::mnuReprovadoClick);
    connect(mnuCancelarOrcamento, &QAction::triggered, this, &TmovOrcamentos::mnuCancelarOrcamentoClick);
    // The report menu item and the print button share one handler.
    connect(mnuOrcamentoServicos, &QAction::triggered, this, &TmovOrcamentos::btnImprimirClick);
    btnImprimir = new QPushButton(QStringLiteral("&Imprimir"), this);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    connect(btnImprimir, &QPushButton::clicked, this, &TmovOrcamentos::btnImprimirClick);
    auto* toolbar = new QHBoxLayout;
    // The inherited navigator is taken out of the client layout and put into a toolbar row with
    // the print button. The row is inserted at index 0, so it sits above everything else.
    clientLayout()->removeWidget(navPrincipal);
    toolbar->addWidget(navPrincipal);
    toolbar->addWidget(btnImprimir);
    toolbar->addStretch(1);
    clientLayout()->insertLayout(0, toolbar);

    // The inherited second tab is dropped and the first is reused as the services page. The later
    // builders insert at indexes 1, 2 and 3, so they must run in this order to give Serviços,
    // Produtos, Condições, Selecionar.
    buildHeader();
    // The pages: "Serviços", "&Produtos", "Condições", "Selecionar".
    pcClientes->removeTab(pcClientes->indexOf(TabSheet2));
    TabSheet2->hide();
    tabServicos = TabSheet1;
    pcClientes->setTabText(pcClientes->indexOf(TabSheet1), QStringLiteral("Serviços"));
    buildServicos();
    buildProdutos();
    buildCondicoes();
    buildSelecionar();

    setRecordDataset(&kes.tblOrcamentos);
    // Runs after a navigator action. Insert and Edit enable the controls only if the quote really
    // entered editing, since the before-action check can refuse. Post and Cancel disable them only
    // once editing has ended, so a failed post leaves them enabled.
    connect(navPrincipal, &DBNavigator::clicked, this, [this](DBNavigator::Button b) {
        if (b == DBNavigator::Insert || b == DBNavigator::Edit) {
            if (k().tblOrcamentos.isEditing()) {
                setEditingControls(true);
                edtData->setFocus();
            }
        } else if ((b == DBNavigator::Post || b == DBNavigator::Cancel) && !k().tblOrcamentos.isEditing()) {
            setEditingControls(false);
        }
    });

    // The window computes a line's total as the line is posted; the module's own rule (the
    // save stamp) follows. Deleting a line recomputes the sums at once.
    m_servicesBeforePost = kes.tblOrcamentosServicos.beforePost;
    kes.tblOrcamentosServicos.beforePost = [this](Dataset& d) {
        CalcularItemServico();
        return !m_servicesBeforePost || m_servicesBeforePost(d);
    };
    m_productsBeforePost = kes.tblOrcamentosProdutos.beforePost;
    kes.tblOrcamentosProdutos.beforePost = [this](Dataset& d) {
        CalcularItemProduto();
        return !m_productsBeforePost || m_productsBeforePost(d);
    };
    m_servicesAfterDelete = kes.tblOrcamentosServicos.afterDelete;
    // The module's handler runs first, and then the sums are recomputed from the lines that are
    // left.
    kes.tblOrcamentosServicos.afterDelete = [this](Dataset& d) {
        if (m_servicesAfterDelete)
            m_servicesAfterDelete(d);
        lineDeleted(false);
    };
    m_productsAfterDelete = kes.tblOrcamentosProdutos.afterDelete;
    kes.tblOrcamentosProdutos.afterDelete = [this](Dataset& d) {
        if (m_productsAfterDelete)
            m_productsAfterDelete(d);
        lineDeleted(true);
    };

    // Nothing is editable until Insert or Edit puts the quote into editing.
    setEditingControls(false);
    pcClientes->setCurrentWidget(tabServicos);
    resize(900, 640);
}

// The installed lambdas capture this, so the module's own handlers must be put back before the
// window is gone; otherwise the shared datasets would call into a destroyed window.
TmovOrcamentos::~TmovOrcamentos() {
    TdtmKestrel& kes = k();
    kes.tblOrcamentosServicos.beforePost = m_servicesBeforePost;
    kes.tblOrcamentosProdutos.beforePost = m_productsBeforePost;
    kes.tblOrcamentosServicos.afterDelete = m_servicesAfterDelete;
    kes.tblOrcamentosProdutos.afterDelete = m_productsAfterDelete;
}

// Dereferences the module without a check, so the context must carry one.
TdtmKestrel& TmovOrcamentos::k() const { return *context().kestrel; }

// ------------------------------------------------------------------------------ layout

void TmovOrcamentos::buildHeader() {
    Dataset* q = &k().tblOrcamentos;
    grpCabecalho = new QGroupBox(this);
    grpCabecalho->setObjectName(QStringLiteral("grpCabecalho"));
    auto* g = new QGridLayout(grpCabecalho);
    // The quote number is shown but can never be typed.
    edtNumero = readOnly(edit(q, QStringLiteral("CD_ORCAMENTO"), grpCabecalho));
    place(g, 0, 0, QStringLiteral("Nº Orçamento"), edtNumero);
    edtData = date(q, QStringLiteral("DT_ORCAMENTO"), grpCabecalho);
    place(g, 0, 2, QStringLiteral("Data Orçamento"), edtData);
    // Each entry pairs the shown text with the letter that is stored; for example, choosing
    // "Aprovado" stores "P".
    cbxSituacao = choice(q, kSituacao,
                         {{QStringLiteral("Aguardando"), QStringLiteral("A")},
                          {QStringLiteral("Aprovado"), QStringLiteral("P")},
                          {QStringLiteral("Cancelado"), QStringLiteral("X")},
                          {QStringLiteral("Reprovado"), QStringLiteral("R")}},
                         grpCabecalho);
    cbxSituacao->setEnabled(false); // changed only through the menu
    place(g, 0, 4, QStringLiteral("Situação"), cbxSituacao);
    cbxCliente = lookup(q, QStringLiteral("ID_CLIENTE"), &k().tblListaClientes, QStringLiteral("ID_CLIENTE"),
                        QStringLiteral("TX_NOME"), grpCabecalho);
    btnCliente = new QPushButton(QStringLiteral("..."), grpCabecalho);
    btnCliente->setObjectName(QStringLiteral("btnCliente"));
    auto* cliente = new QHBoxLayout;
    cliente->addWidget(cbxCliente, 1);
    cliente->addWidget(btnCliente);
    g->addWidget(new QLabel(QStringLiteral("Cliente")), 1, 0, Qt::AlignRight);
    g->addLayout(cliente, 1, 1, 1, 5);
    mmoDescricao = memo(q, QStringLiteral("TL_DESCRICAO"), grpCabecalho);
    mmoDescricao->setMaximumHeight(60);
    place(g, 2, 0, QStringLiteral("Descrição"), mmoDescricao, 5);
    // The customer registry window is opened only when a window registry exists. The customer list
    // is refreshed afterwards so that new customers appear in cbxCliente.
    connect(btnCliente, &QPushButton::clicked, this, [this] {
        if (context().windows)
            context().windows->open(QStringLiteral("TcadClientes"), context(), this);
        k().tblListaClientes.refresh();
    });
    // Inserted just before the tab widget, so the header sits between the toolbar and the pages.
    clientLayout()->insertWidget(clientLayout()->indexOf(pcClientes), grpCabecalho);
}

namespace {

// The discount and total boxes under a line grid.
struct TotalsBoxes {
    // The read-only sum, the two editable discount boxes (percent and value), the read-only page
    // total and the read-only quote total.
    DBEdit *sum, *percent, *value, *total, *quote;
};

// Builds two rows: the sum and both discount boxes, then the page total with the quote total. All
// boxes are bound to the quote, not to the lines. Both pages show the same VL_TOTAL field.
TotalsBoxes totalsRow(Dataset* q, QWidget* page, QVBoxLayout* v, const char* sumField, const char* sumCaption,
                      const char* percentField, const char* valueField, const char* totalField,
                      const char* totalCaption) {
    auto* g = new QGridLayout;
    TotalsBoxes b{};
    b.sum = readOnly(edit(q, QLatin1String(sumField), page));
    place(g, 0, 0, QString::fromUtf8(sumCaption), b.sum);
    b.percent = edit(q, QLatin1String(percentField), page);
    place(g, 0, 2, QStringLiteral("Desconto (%)"), b.percent);
    b.value = edit(q, QLatin1String(valueField), page);
    place(g, 0, 4, QStringLiteral("Valor Desconto"), b.value);
    b.total = readOnly(edit(q, QLatin1String(totalField), page));
    place(g, 1, 0, QString::fromUtf8(totalCaption), b.total);
    b.quote = readOnly(edit(q, QStringLiteral("VL_TOTAL"), page));
    place(g, 1, 4, QStringLiteral("Valor Total Orçamento"), b.quote);
    v->addLayout(g);
    return b;
}

} // namespace

void TmovOrcamentos::buildServicos() {
    Dataset* lines = &k().tblOrcamentosServicos;
    auto* v = new QVBoxLayout(tabServicos);
    grdServicos = lineGrid(lines, "grdServicos", dialogs(), tabServicos);
    // Only the line total is read-only; it is filled by CalcularItemServico.
    grdServicos->datasetModel()->setColumns({column("TX_DESCRICAO", "Descrição", 65),
                                             column("NR_QUANTIDADE", "Quantidade", 9),
                                             column("TX_UNIDADE", "Un", 3),
                                             column("VL_UNITARIO", "Valor Unitário", 12),
                                             column("PR_DESCONTO", "Desc.", 5),
                                             column("VL_TOTAL", "Valor Total", 12, true)});
    // All catalog rows are fetched first, so the description column offers every service
    // description.
    QStringList descriptions;
    Dataset& catalog = k().tblServicos;
    catalog.fetchAll();
    for (int r = 0; r < catalog.fetchedCount(); ++r)
        descriptions << catalog.valueAt(r, catalog.fieldIndex(QStringLiteral("TX_DESCRICAO"))).toString();
    grdServicos->setItemDelegateForColumn(0, new GridTextPickDelegate(descriptions, grdServicos));
    v->addWidget(grdServicos, 1);

    auto* bar = new QHBoxLayout;
    navServicos = lineNavigator(lines, grdServicos, dialogs(), tabServicos);
    btnDescricao = new QPushButton(QStringLiteral("Descrição"), tabServicos);
    btnDescricao->setObjectName(QStringLiteral("btnDescricao"));
    btnDescricao->setFocusPolicy(Qt::NoFocus);
    // Like the navigator buttons, this button does not take the focus, so clicking it does not
    // leave the grid and start the exit cleanup while a line is being edited.
    connect(btnDescricao, &QPushButton::clicked, this, &TmovOrcamentos::btnDescricaoClick);
    bar->addWidget(navServicos);
    bar->addWidget(btnDescricao);
    bar->addStretch(1);
    v->addLayout(bar);

    const TotalsBoxes b = totalsRow(&k().tblOrcamentos, tabServicos, v, "VL_SERVICOS", "Valor dos Serviços",
                                    "PR_SERVICOS_DESCONTO", "VL_SERVICOS_DESCONTO", "VL_SERVICOS_TOTAL",
                                    "Valor Total Serviços");
    edtValorServicos = b.sum;
    edtDescontoServicos = b.percent;
    edtValorDescontoServicos = b.value;
    edtTotalServicos = b.total;
    edtTotalOrcamentoServicos = b.quote;
    // Each discount box tells CalcularTotal which of the two boxes was just left.
    onExit(edtDescontoServicos, [this] { CalcularTotal(DiscountField::ServicesPercent); });
    onExit(edtValorDescontoServicos, [this] { CalcularTotal(DiscountField::ServicesValue); });

    // A changed quantity, price or discount gives the line its total at once.
    connect(lines, &Dataset::fieldChanged, this, [this, lines](int field) {
        // Changes to any other field, such as the description or the unit, leave the line total
        // alone.
        const QString name = lines->fieldDef(field).name;
        if (name == QLatin1String("NR_QUANTIDADE") || name == QLatin1String("VL_UNITARIO") ||
            name == QLatin1String("PR_DESCONTO"))
            CalcularItemServico();
    });
    // Removes blank lines and re-sums once the user moves to another control of this window.
    onGridExit(grdServicos, [this] { grdServicosExit(); });
}

void TmovOrcamentos::buildProdutos() {
    Dataset* lines = &k().tblOrcamentosProdutos;
    // Inserted at index 1, right after the services page.
    tabProdutos = new QWidget(pcClientes);
    tabProdutos->setObjectName(QStringLiteral("tabProdutos"));
    pcClientes->insertTab(1, tabProdutos, QStringLiteral("&Produtos"));
    auto* v = new QVBoxLayout(tabProdutos);
    grdProdutos = lineGrid(lines, "grdProdutos", dialogs(), tabProdutos);
    // Both product columns edit the line's ID_PRODUTO, one picking by code, the other by
    // description; each shows its text.
    grdProdutos->datasetModel()->setColumns({column("ID_PRODUTO", "Código", 12),
                                             column("ID_PRODUTO", "Descrição", 58),
                                             column("NR_QUANTIDADE", "Quant.", 8),
                                             column("VL_UNITARIO", "Valor Unitário", 11),
                                             column("PR_DESCONTO", "Desc.", 5),
                                             column("VL_TOTAL", "Valor Total", 11, true)});
    // Each list holds (shown text, ID_PRODUTO) pairs built from every catalog row. The lists are
    // sorted by text, and QPair ordering breaks ties by the id, so two products with the same
    // description come out in id order.
    Dataset& products = k().tblProdutos;
    products.fetchAll();
    QList<QPair<QString, QString>> byCode, byDescription;
    for (int r = 0; r < products.fetchedCount(); ++r) {
        const QString id = products.valueAt(r, products.fieldIndex(QStringLiteral("ID_PRODUTO"))).toString();
        byCode << qMakePair(products.valueAt(r, products.fieldIndex(QStringLiteral("CD_PRODUTO"))).toString(), id);
        byDescription << qMakePair(products.valueAt(r, products.fieldIndex(QStringLiteral("TX_DESCRICAO"))).toString(),
                                   id);
    }
    std::sort(byCode.begin(), byCode.end());
    std::sort(byDescription.begin(), byDescription.end());
    grdProdutos->setItemDelegateForColumn(0, new GridChoiceDelegate(byCode, grdProdutos));
    grdProdutos->setItemDelegateForColumn(1, new GridChoiceDelegate(byDescription, grdProdutos));
    v->addWidget(grdProdutos, 1);
    navProdutos = lineNavigator(lines, grdProdutos, dialogs(), tabProdutos);
    auto* bar = new QHBoxLayout;
    bar->addWidget(navProdutos);
    bar->addStretch(1);
    v->addLayout(bar);

    const TotalsBoxes b = totalsRow(&k().tblOrcamentos, tabProdutos, v, "VL_PRODUTOS", "Valor dos Produtos",
                                    "PR_PRODUTOS_DESCONTO", "VL_PRODUTOS_DESCONTO", "VL_PRODUTOS_TOTAL",
                                    "Valor Total Produtos");
    edtValorProdutos = b.sum;
    edtDescontoProdutos = b.percent;
    edtValorDescontoProdutos = b.value;
    edtTotalProdutos = b.total;
    edtTotalOrcamentoProdutos = b.quote;
    onExit(edtDescontoProdutos, [this] { CalcularTotal(DiscountField::ProductsPercent); });
    onExit(edtValorDescontoProdutos, [this] { CalcularTotal(DiscountField::ProductsValue); });

    connect(lines, &Dataset::fieldChanged, this, [this, lines](int field) {
        const QString name = lines->fieldDef(field).name;
        // Choosing a product, by code or by description, fills in its price and unit; see
        // productChosen.
        if (name == QLatin1String("ID_PRODUTO"))
            productChosen();
        else if (name == QLatin1String("NR_QUANTIDADE") || name == QLatin1String("VL_UNITARIO") ||
                 name == QLatin1String("PR_DESCONTO"))
            CalcularItemProduto();
    });
    onGridExit(grdProdutos, [this] { grdProdutosExit(); });
}

void TmovOrcamentos::buildCondicoes() {
    Dataset* q = &k().tblOrcamentos;
    // Inserted at index 2.
    tabCondicoes = new QWidget(pcClientes);
    tabCondicoes->setObjectName(QStringLiteral("tabCondicoes"));
    pcClientes->insertTab(2, tabCondicoes, QStringLiteral("Condições"));
    auto* v = new QVBoxLayout(tabCondicoes);
    auto* g = new QGridLayout;
    edtValidade = edit(q, QStringLiteral("NR_VALIDADE"), tabCondicoes);
    place(g, 0, 0, QStringLiteral("Prazo de Validade"), edtValidade);
    edtPrazo = edit(q, QStringLiteral("NR_PRAZO"), tabCondicoes);
    place(g, 0, 2, QStringLiteral("Prazo de Entrega"), edtPrazo);
    // Leaving the delivery term box sets the delivery date from it.
    onExit(edtPrazo, [this] { edtPrazoExit(); });

    // A drop-down with the button that opens its catalog; the list is read again after.
    auto picker = [&](int row, const QString& caption, const QString& field, Dataset* list, const QString& shown,
                      const QString& window, DBLookupCombo** combo, QPushButton** button) {
        *combo = lookup(q, field, list, field, shown, tabCondicoes);
        *button = new QPushButton(QStringLiteral("..."), tabCondicoes);
        (*button)->setObjectName(QStringLiteral("btn_") + field);
        auto* h = new QHBoxLayout;
        h->addWidget(*combo, 1);
        h->addWidget(*button);
        g->addWidget(new QLabel(caption), row, 0, Qt::AlignRight);
        g->addLayout(h, row, 1, 1, 3);
        // This lambda runs after buildCondicoes returns, so it captures the list pointer and the
        // window name by value rather than by reference.
        connect(*button, &QPushButton::clicked, this, [this, list, window] {
            if (context().windows)
                context().windows->open(window, context(), this);
            list->refresh();
        });
    };
    picker(1, QStringLiteral("Vendedor"), QStringLiteral("ID_VENDEDOR"), &k().tblVendedores,
           QStringLiteral("TX_NOME"), QStringLiteral("TcadVendedores"), &cbxVendedor, &btnVendedor);
    picker(2, QStringLiteral("Forma de Recebimento"), QStringLiteral("ID_FORMARECEBIMENTO"),
           &context().quennet->tblFormasRecebimento, QStringLiteral("TX_DESCRICAO"),
           QStringLiteral("TcadFormasRecebimento"), &cbxFormaRecebimento, &btnFormaRecebimento);
    // Uses the window's own filtered payment-term query instead of a module dataset.
    picker(3, QStringLiteral("Prazo de Recebimento"), QStringLiteral("ID_PRAZORECEBIMENTO"), &tblPrazosOrcamento,
           QStringLiteral("TX_DESCRICAO"), QStringLiteral("TcadPrazosRecebimento"), &cbxPrazoRecebimento,
           &btnPrazoRecebimento);
    mmoObservacoes = memo(q, QStringLiteral("TL_OBSERVACOES"), tabCondicoes);
    place(g, 4, 0, QStringLiteral("Observações"), mmoObservacoes, 3);
    v->addLayout(g);
    v->addStretch(1);
}

void TmovOrcamentos::buildSelecionar() {
    // Inserted at index 3, the last tab.
    tabSelecionar = new QWidget(pcClientes);
    tabSelecionar->setObjectName(QStringLiteral("tabSelecionar"));
    pcClientes->insertTab(3, tabSelecionar, QStringLiteral("Selecionar"));
    auto* v = new QVBoxLayout(tabSelecionar);
    auto* g = new QGridLayout;
    edtSelNumero = new QLineEdit(tabSelecionar);
    edtSelNumero->setObjectName(QStringLiteral("edtSelNumero"));
    place(g, 0, 0, QStringLiteral("Nº Orçamento"), edtSelNumero);
    edtSelDataInicial = new QLineEdit(tabSelecionar);
    edtSelDataInicial->setObjectName(QStringLiteral("edtSelDataInicial"));
    // A date box that is empty or only partly filled does not parse as dd/MM/yyyy in
    // btnSelecionarClick, and then it sets no bound.
    edtSelDataInicial->setInputMask(QStringLiteral("99/99/9999;_"));
    place(g, 0, 2, QStringLiteral("Data Orçamento"), edtSelDataInicial);
    edtSelDataFinal = new QLineEdit(tabSelecionar);
    edtSelDataFinal->setObjectName(QStringLiteral("edtSelDataFinal"));
    edtSelDataFinal->setInputMask(QStringLiteral("99/99/9999;_"));
    place(g, 0, 4, QStringLiteral("a"), edtSelDataFinal);
    cbxSelSituacao = new QComboBox(tabSelecionar);
    cbxSelSituacao->setObjectName(QStringLiteral("cbxSelSituacao"));
    // The statuses a quote can have.
    cbxSelSituacao->addItem(QString());
    const std::pair<const char*, const char*> situations[] = {
        {"Aguardando", "A"}, {"Aprovado", "P"}, {"Cancelado", "X"}, {"Reprovado", "R"}};
    for (const auto& [text, letter] : situations)
        cbxSelSituacao->addItem(QString::fromUtf8(text), QLatin1String(letter));
    place(g, 1, 0, QStringLiteral("Situação"), cbxSelSituacao);
    cbxSelCliente = new QComboBox(tabSelecionar);
    cbxSelCliente->setObjectName(QStringLiteral("cbxSelCliente"));
    place(g, 1, 2, QStringLiteral("Cliente"), cbxSelCliente, 3);
    btnSelecionar = new QPushButton(QStringLiteral("&Selecionar"), tabSelecionar);
    btnSelecionar->setObjectName(QStringLiteral("btnSelecionar"));
    btnTodos = new QPushButton(QStringLiteral("Todos"), tabSelecionar);
    btnTodos->setObjectName(QStringLiteral("btnTodos"));
    g->addWidget(btnSelecionar, 0, 6);
    g->addWidget(btnTodos, 1, 6);
    v->addLayout(g);
    grdSelecionar = new DBGrid(tabSelecionar);
    grdSelecionar->setObjectName(QStringLiteral("grdSelecionar"));
    // The selection grid shows the same dataset that the header edits, and all its columns are
    // read-only.
    grdSelecionar->setDataset(&k().tblOrcamentos);
    grdSelecionar->datasetModel()->setColumns(
        {column("DT_ORCAMENTO", "Data", 12, true), column("TX_CLIENTE", "Cliente", 82, true),
         column("TP_SITUACAO", "Situação", 14, true)});
    v->addWidget(grdSelecionar, 1);
    connect(btnSelecionar, &QPushButton::clicked, this, &TmovOrcamentos::btnSelecionarClick);
    connect(btnTodos, &QPushButton::clicked, this, &TmovOrcamentos::btnTodosClick);

    // The customer list is read while the page is shown.
    connect(pcClientes, &QTabWidget::currentChanged, this, [this](int) {
        // Leaving the page closes the query. Showing the page rereads the customers and keeps the
        // earlier choice by ID. If that customer is gone, findData returns -1 and std::max picks
        // 0, the blank "any customer" item.
        if (pcClientes->currentWidget() != tabSelecionar) {
            tblSelecionarCliente.close();
            return;
        }
        tblSelecionarCliente.open();
        tblSelecionarCliente.fetchAll();
        const QVariant chosen = cbxSelCliente->currentData();
        cbxSelCliente->clear();
        cbxSelCliente->addItem(QString());
        for (int r = 0; r < tblSelecionarCliente.fetchedCount(); ++r)
            cbxSelCliente->addItem(tblSelecionarCliente.valueAt(r, 1).toString(), tblSelecionarCliente.valueAt(r, 0));
        cbxSelCliente->setCurrentIndex(std::max(0, cbxSelCliente->findData(chosen)));
    });
}

void TmovOrcamentos::setEditingControls(bool on) {
    // The selection page is not in this list, so it stays usable while the quote is not being
    // edited.
    for (QWidget* w : {static_cast<QWidget*>(grpCabecalho), tabServicos, tabProdutos, tabCondicoes})
        w->setEnabled(on);
}

// ------------------------------------------------------------------------------ navigator

bool TmovOrcamentos::navPrincipalBeforeAction(DBNavigator::Button button) {
    Dataset& q = k().tblOrcamentos;
    const QString situation = q.value(kSituacao).toString();
    if (button == DBNavigator::Edit && !q.isEditing() && !q.isEmpty()) {
        if (situation == QLatin1String("X")) {
            dialogs().message(QStringLiteral("NÃO É POSSÍVEL MODIFICAR UM ORÇAMENTO CANCELADO"), Dialogs::Kind::Warning);
            return false;
        }
        if (situation == QLatin1String("E")) {
            dialogs().message(QStringLiteral("NÃO É POSSÍVEL MODIFICAR UM ORÇAMENTO ENCERRADO"), Dialogs::Kind::Warning);
            return false;
        }
    }
    if (button == DBNavigator::Delete && !q.isEditing() && !q.isEmpty()) {
        if (situation == QLatin1String("X")) {
            dialogs().message(QStringLiteral("NÃO É POSSÍVEL APAGAR UMA ORÇAMENTO CANCELADO"), Dialogs::Kind::Warning);
            return false;
        }
        if (situation == QLatin1String("E")) {
            dialogs().message(QStringLiteral("NÃO É POSSÍVEL APAGAR UM ORÇAMENTO ENCERRADA"), Dialogs::Kind::Warning);
            return false;
        }
        deleteQuote();
        navPrincipal->updateButtons();
        return false;
    }
    return TmstCadastro::navPrincipalBeforeAction(button);
}

// Deletes the quote's service lines, then its product lines, then the quote record, then commits.
// The && chain stops at the first step that fails, so commit runs only after all the deletions
// have succeeded. On any failure the quote dataset is reread and false is returned.
bool TmovOrcamentos::deleteQuote() {
    Dataset& q = k().tblOrcamentos;
    const QVariant id = q.value(QStringLiteral("ID_ORCAMENTO"));
    const QVariantMap key{{QStringLiteral("ID"), id}};
    Connection& c = sistema()->connection();
    bool deleted = false;
    {
        // The lines and the quote go together or not at all.
        TransactionScope scope(c);
        deleted = c.execute(QStringLiteral("DELETE FROM SRV_ORCAMENTOS_SERVICOS WHERE ID_ORCAMENTO = :ID"), key) &&
                  c.execute(QStringLiteral("DELETE FROM SRV_ORCAMENTOS_PRODUTOS WHERE ID_ORCAMENTO = :ID"), key) &&
                  q.deleteRecord() && scope.commit();
    }
    if (!deleted) {
        q.refresh();
        return false;
    }
    return true;
}

// Once the inherited close check passes, the selection filter is removed so the shared
// tblOrcamentos is not left filtered after this window closes.
bool TmovOrcamentos::FormCloseQuery() {
    if (!TmstCadastro::FormCloseQuery())
        return false;
    k().tblOrcamentos.setFiltered(false);
    return true;
}

// ------------------------------------------------------------------------------ status

void TmovOrcamentos::setSituation(const QString& letter) {
    Dataset& q = k().tblOrcamentos;
    if (!q.isActive() || (q.isEmpty() && q.state() != Dataset::State::Insert))
        return;
    if (!q.isEditing() && !q.edit())
        return;
    q.setValue(kSituacao, letter);
    if (!q.post())
        return;
    setEditingControls(false);
    navPrincipal->updateButtons();
}

// Letters stored for each menu item: approved "P", rejected "R", cancelled "X", matching the
// header combo.
void TmovOrcamentos::mnuAprovadoClick() { setSituation(QStringLiteral("P")); }
void TmovOrcamentos::mnuReprovadoClick() { setSituation(QStringLiteral("R")); }
void TmovOrcamentos::mnuCancelarOrcamentoClick() { setSituation(QStringLiteral("X")); }

// ------------------------------------------------------------------------------ totals

void TmovOrcamentos::CalcularItemServico() {
    if (TdtmKestrel::CalcularItem(k().tblOrcamentosServicos, false))
        SomarServicos();
}

// SomarItens writes the sums of the given lines into the quote record.
void TmovOrcamentos::SomarServicos() {
    TdtmKestrel::SomarItens(k().tblOrcamentos, k().tblOrcamentosServicos, false);
}

void TmovOrcamentos::CalcularItemProduto() {
    if (TdtmKestrel::CalcularItem(k().tblOrcamentosProdutos, true))
        SomarProdutos();
}

void TmovOrcamentos::SomarProdutos() {
    TdtmKestrel::SomarItens(k().tblOrcamentos, k().tblOrcamentosProdutos, true);
}

// Passes on which discount box was left; the computation itself is done by
// TdtmKestrel::CalcularTotal.
void TmovOrcamentos::CalcularTotal(DiscountField left) { TdtmKestrel::CalcularTotal(k().tblOrcamentos, left); }

// The flag comes from the afterDelete handler of the dataset that lost a line.
void TmovOrcamentos::lineDeleted(bool productLines) {
    // The sums follow the lines that are left at once.
    if (productLines)
        SomarProdutos();
    else
        SomarServicos();
}

// Acts only while the line is being edited and the chosen ID_PRODUTO is found in the catalog; an
// unknown id changes nothing. On success it copies the product's VL_VENDA_A price and its stock
// unit into the line.
void TmovOrcamentos::productChosen() {
    Dataset& line = k().tblOrcamentosProdutos;
    Dataset& products = k().tblProdutos;
    if (!line.isEditing() || !products.locate(QStringLiteral("ID_PRODUTO"), line.value(QStringLiteral("ID_PRODUTO"))))
        return;
    line.setValue(QStringLiteral("VL_UNITARIO"), products.value(QStringLiteral("VL_VENDA_A")));
    line.setValue(QStringLiteral("TX_UNIDADE"), products.value(QStringLiteral("TX_UNIDADE_ESTOQUE")));
}

// Sets DT_ENTREGA to DT_ORCAMENTO plus NR_PRAZO days, at the start of that day. For example, a
// quote dated the 10th with NR_PRAZO 15 gets the 25th at 00:00. An empty NR_PRAZO becomes 0,
// giving the quote's own date. Nothing happens unless the quote is being edited and has a date.
void TmovOrcamentos::edtPrazoExit() {
    Dataset& q = k().tblOrcamentos;
    if (!q.isEditing() || q.isNull(QStringLiteral("DT_ORCAMENTO")))
        return;
    const QDate day = q.value(QStringLiteral("DT_ORCAMENTO")).toDate();
    q.setValue(QStringLiteral("DT_ENTREGA"), day.addDays(q.value(QStringLiteral("NR_PRAZO")).toInt()).startOfDay());
}

// If the line being edited cannot be brought back to browse mode, nothing is removed. Otherwise
// the quote's service lines with neither a service id nor a description are deleted in the
// database, the lines are reread and the services are re-summed. A quote with no ID_ORCAMENTO is
// skipped.
void TmovOrcamentos::grdServicosExit() {
    Dataset& lines = k().tblOrcamentosServicos;
    if (!lines.isActive() || (lines.isEditing() && !lines.checkBrowseMode()))
        return;
    const QVariant id = k().tblOrcamentos.value(QStringLiteral("ID_ORCAMENTO"));
    if (id.isNull())
        return;
    sistema()->connection().execute(
        QStringLiteral("DELETE FROM SRV_ORCAMENTOS_SERVICOS WHERE ID_ORCAMENTO = :ID AND ID_SERVICO IS NULL "
                       "AND (TX_DESCRICAO IS NULL OR TX_DESCRICAO = '')"),
        {{QStringLiteral("ID"), id}});
    lines.refresh();
    SomarServicos();
}

// Same cleanup as for services, but a product line counts as blank only when it has no ID_PRODUTO.
void TmovOrcamentos::grdProdutosExit() {
    Dataset& lines = k().tblOrcamentosProdutos;
    if (!lines.isActive() || (lines.isEditing() && !lines.checkBrowseMode()))
        return;
    const QVariant id = k().tblOrcamentos.value(QStringLiteral("ID_ORCAMENTO"));
    if (id.isNull())
        return;
    sistema()->connection().execute(
        QStringLiteral("DELETE FROM SRV_ORCAMENTOS_PRODUTOS WHERE ID_ORCAMENTO = :ID AND ID_PRODUTO IS NULL"),
        {{QStringLiteral("ID"), id}});
    lines.refresh();
    SomarProdutos();
}

// Commits the typed cell and requires a current line, or one being inserted. It puts that line
// into editing and then opens the description window modally on the same context.
void TmovOrcamentos::btnDescricaoClick() {
    if (!grdServicos->commitTyped())
        return;
    Dataset& lines = k().tblOrcamentosServicos;
    if (!lines.isActive() || (lines.isEmpty() && !lines.isEditing()))
        return;
    if (!lines.isEditing() && !lines.edit())
        return;
    TmovOrcamentosServicos window(context(), this);
    window.exec();
}

// ------------------------------------------------------------------------------ selection

void TmovOrcamentos::btnSelecionarClick() {
    Dataset& q = k().tblOrcamentos;
    if (!q.checkBrowseMode())
        return;
    const QVariant customer = cbxSelCliente->currentData();
    auto dateOf = [](const QLineEdit* e) { return QDate::fromString(e->text(), QStringLiteral("dd/MM/yyyy")); };
    const QDate from = dateOf(edtSelDataInicial);
    const QDate to = dateOf(edtSelDataFinal);
    const QString number = edtSelNumero->text().trimmed();
    const QString situation = cbxSelSituacao->currentData().toString();
    // Captures by value so that the predicate still has the criteria after this method returns.
    q.setFilter([=](const Dataset& d) {
        if (customer.isValid() && d.value(QStringLiteral("ID_CLIENTE")).toString() != customer.toString())
            return false;
        const QDate day = d.value(QStringLiteral("DT_ORCAMENTO")).toDate();
        if (from.isValid() && (!day.isValid() || day < from))
            return false;
        if (to.isValid() && (!day.isValid() || day > to))
            return false;
        if (!number.isEmpty() && d.value(QStringLiteral("CD_ORCAMENTO")).toString() != number)
            return false;
        if (!situation.isEmpty() && d.value(kSituacao).toString() != situation)
            return false;
        return true;
    });
    q.setFiltered(true);
    // An empty result gives a warning and removes the filter again, so the full list comes back.
    if (q.isEmpty()) {
        dialogs().message(QStringLiteral("NÃO EXISTEM REGISTROS PARA ESTA SELEÇÃO"), Dialogs::Kind::Warning);
        q.setFiltered(false);
    }
}

void TmovOrcamentos::btnTodosClick() { k().tblOrcamentos.setFiltered(false); }

// ------------------------------------------------------------------------------ printing

void TmovOrcamentos::btnImprimirClick() {
    TdtmKestrel& kes = k();
    Dataset& q = kes.tblOrcamentos;
    if (!q.isActive() || q.isEmpty() || !q.checkBrowseMode())
        return;
    Connection& c = sistema()->connection();
    // The quote's customer and its contacts, the only rows their pipelines give.
    Dataset cliente(c), contatos(c);
    cliente.setSql(QStringLiteral("SELECT * FROM CTR_CLIENTES WHERE ID_CLIENTE = :ID_CLIENTE"));
    contatos.setSql(QStringLiteral(
        "SELECT * FROM CTR_CLIENTES_CONTATOS WHERE ID_CLIENTE = :ID_CLIENTE ORDER BY TP_PRINCIPAL DESC"));
    for (Dataset* d : {&cliente, &contatos}) {
        d->setParam(QStringLiteral("ID_CLIENTE"), q.value(QStringLiteral("ID_CLIENTE")));
        d->open();
    }
    // Rows::Current gives the report only the current quote, not every quote the dataset holds.
    DatasetPipeline orcamentos(QStringLiteral("Orcamentos"), q, DatasetPipeline::Rows::Current);
    DatasetPipeline servicos(QStringLiteral("OrcamentosServicos"), kes.tblOrcamentosServicos);
    DatasetPipeline produtos(QStringLiteral("OrcamentosProdutos"), kes.tblOrcamentosProdutos);
    DatasetPipeline clientes(QStringLiteral("Clientes"), cliente);
    DatasetPipeline clientesContatos(QStringLiteral("ClientesContatos"), contatos);
    // The form's title texts, which this window leaves empty.
    FieldValuePipeline configuracao(QStringLiteral("Configuracao"));
    configuracao.addField(QStringLiteral("TX_ESTOQUE"), [] { return QString(); });
    configuracao.addField(QStringLiteral("TX_TITULO"), [] { return QString(); });
    // This program keeps no carriers: the pipeline is there for layouts that name it.
    MemoryPipeline transportadoras(QStringLiteral("Transportadoras"), {QStringLiteral("TX_NOME")});

    // Built with the quote-form layout and an empty pipeline list, which the loop below fills.
    Report report{QStringLiteral("Formulário de Orçamento de Serviços"), QuoteFormLayout(), {}};
    for (ReportPipeline* p : std::initializer_list<ReportPipeline*>{&orcamentos, &servicos, &produtos, &clientes,
                                                                    &clientesContatos, &configuracao, &transportadoras})
        report.pipelines.add(p);
    PreviewReport(context(), report, this);
}
