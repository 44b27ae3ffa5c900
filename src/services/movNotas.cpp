/*
 * Edits the service invoices of one series. The invoice table is reopened restricted to that
 * series, and its labour lines, material lines and receivables are detail datasets of the base
 * record window. Edits in the line grids and in the discount, tax and retention boxes go through
 * SomarItens and CalcularTotal, which rewrite the invoice's totals while it is being edited.
 * Leaving the order, cost centre or price table boxes copies lines and values from other tables.
 * Receivables, cancelling and deleting each run inside one TransactionScope, and printing marks
 * the invoice as issued. The constructor saves the invoice table's SQL and FormClose puts it back.
 */
#include "services/movNotas.h"

#include "core/CommonFunctions.h"
#include "core/Formats.h"
#include "core/SlipMessages.h"
#include "db/DatasetModel.h"
#include "db/Query.h"
#include "db/TransactionScope.h"
#include "finance/dtmQuennet.h"
#include "forms/DBComboBox.h"
#include "forms/DBDateEdit.h"
#include "forms/DBEdit.h"
#include "forms/DBGrid.h"
#include "forms/DBLookupCombo.h"
#include "forms/DBMemo.h"
#include "forms/Dialogs.h"
#include "forms/StatusPanels.h"
#include "forms/WindowRegistry.h"
#include "reports/PreviewReport.h"
#include "services/NotasRelatorios.h"
#include "services/ServiceControls.h"
#include "services/dtmKestrel.h"
#include "system/Context.h"
#include "system/dtmSistema.h"

#include <QActionGroup>
#include <QApplication>
#include <QTimer>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

using namespace servicecontrols;

namespace {

// The letter written into TP_COBRANCA of each receivable under a fixed payment term.
const QString S = QStringLiteral("S");

// Builds a QString from UTF-8, so accented captions written as plain char literals keep their
// letters.
QString str(const char* s) { return QString::fromUtf8(s); }

// Ctrl+Del on a grid: `handler` (deleting the current line).
class DeleteKeyWatcher : public QObject {
public:
    // The watcher is created as a child of the grid, so Qt deletes it together with the grid.
    DeleteKeyWatcher(QObject* parent, std::function<void()> handler) : QObject(parent), m_handler(std::move(handler)) {}
    // Only Ctrl+Delete is consumed; every other key, plain Delete included, passes on to the grid.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Delete || !(key->modifiers() & Qt::ControlModifier))
            return false;
        m_handler();
        return true;
    }

private:
    std::function<void()> m_handler;
};

// Runs `handler` when the focus leaves a grid, its cell editors included, for a control
// outside it.
void onGridExit(QWidget* grid, std::function<void()> handler) {
    // Listens to the application-wide focus change. The grid is the context object, so the
    // connection ends when the grid is destroyed. A move between a cell editor and the grid counts
    // as inside, so only leaving the grid altogether runs the handler.
    QObject::connect(qApp, &QApplication::focusChanged, grid, [grid, handler](QWidget* old, QWidget* now) {
        auto inside = [grid](QWidget* w) { return w && (w == grid || grid->isAncestorOf(w)); };
        if (inside(old) && !inside(now))
            handler();
    });
}

// The field is read as a double, so a null field becomes 0.0 before it is turned into Money.
Money moneyOf(const QVariant& v) { return Money::fromDouble(v.toDouble()); }

// Yes/No choices for the retained-at-source boxes, storing S or N.
const QList<QPair<QString, QString>>& simNao() {
    static const QList<QPair<QString, QString>> choices{{QStringLiteral("Sim"), QStringLiteral("S")},
                                                        {QStringLiteral("Não"), QStringLiteral("N")}};
    return choices;
}

// Any letter other than A, E or X, the empty one included, shows no text.
QString situationText(const QString& letter) {
    if (letter == QLatin1String("A"))
        return QStringLiteral("Aguardando");
    if (letter == QLatin1String("E"))
        return QStringLiteral("Emitida");
    if (letter == QLatin1String("X"))
        return QStringLiteral("Cancelada");
    return QString();
}

// Parses day/month/four-digit-year text after trimming it; any other text gives an invalid date,
// which the selection treats as no limit.
QDate dateOf(const QString& text) { return QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy")); }

} // namespace

TmovNotas::TmovNotas(Context& context, const QVariant& serie, QWidget* parent)
    : TmstCadastro(context, QStringLiteral("TmovNotas"), parent) {
    TdtmKestrel& kes = k();
    Dataset& series = kes.tblSeries;
    if (!series.isActive())
        series.open();
    // With no series passed in, the series table's current row supplies it; with an empty table it
    // stays null.
    m_serie = serie;
    if (m_serie.isNull() && !series.isEmpty())
        m_serie = series.value(QStringLiteral("ID_SERIE"));
    // The code is kept for the title and the printed form; when the series is not found, the title
    // names no series and m_serieCode stays empty.
    if (!m_serie.isNull() && series.locate(QStringLiteral("ID_SERIE"), m_serie)) {
        m_serieCode = series.value(QStringLiteral("CD_SERIE")).toString();
        setWindowTitle(QStringLiteral("Notas de Serviço - Série: ") + m_serieCode + QStringLiteral(" - ") +
                       series.value(QStringLiteral("TX_DESCRICAO")).toString());
    } else {
        setWindowTitle(QStringLiteral("Notas de Serviço"));
    }
    kes.NotasSerie = m_serie;

    // Lookup tables of both modules are opened before the pages bind controls to them.
    for (Dataset* d : {&kes.tblListaClientes, &kes.tblNatureza, &kes.tblServicos, &kes.tblProdutos,
                       &kes.tblConfiguracaoEstoque, &kes.tblVendedoresEstoque})
        if (!d->isActive())
            d->open();
    TdtmQuennet& q = *context.quennet;
    for (Dataset* d : {&q.tblCentrosCusto, &q.tblContasCorrente, &q.tblContasReceitas, &q.tblPrazosRecebimento,
                       &q.tblFormasRecebimento, &q.tblTiposDocumentos})
        if (!d->isActive())
            d->open();
    // A separate customer dataset, so the active-only filter applied while cbxCliente has the
    // focus does not change the module's customer list.
    m_clientes = std::make_unique<Dataset>(context.sistema->connection());
    m_clientes->setSql(QStringLiteral("SELECT ID_CLIENTE, TX_NOME, TP_SITUACAO FROM CTR_CLIENTES ORDER BY TX_NOME"));
    m_clientes->setFilter(
        [](const Dataset& d) { return d.value(QStringLiteral("TP_SITUACAO")).toString() == QLatin1String("A"); });
    m_clientes->open();
    // A separate list of service orders; buildHeader rebuilds its filter each time cbxOrdemServico
    // gets the focus.
    m_ordens = std::make_unique<Dataset>(context.sistema->connection());
    m_ordens->setSql(QStringLiteral("SELECT ID_ORDEMSERVICO, CD_ORDEMSERVICO, ID_CLIENTE, TP_SITUACAO, "
                                    "TP_SITUACAO_SERVICOS FROM SRV_ORDENS ORDER BY CD_ORDEMSERVICO"));
    m_ordens->open();

    // The window shows the series' invoices only; the module's list is given back on close.
    m_savedSql = notas().sql();
    for (Dataset* d : {&kes.tblNotasServicos, &kes.tblNotasProdutos, &kes.tblNotasRecebimentos})
        d->setPostMasterOnInsert(true);
    // Opens the invoice list on the series before the three detail datasets are opened.
    openList(QString(), {});
    for (Dataset* d : {&kes.tblNotasServicos, &kes.tblNotasProdutos, &kes.tblNotasRecebimentos})
        if (!d->isActive())
            d->open();

    // The build order matters: buildMenus places btnImprimirBoletos, which buildReceivablesPage
    // creates, and the tab indexes 1 to 3 used by the later pages assume the earlier ones are
    // already inserted.
    buildHeader();
    buildLabourPage();
    buildMaterialsPage();
    buildTaxesPage();
    buildReceivablesPage();
    buildSelectionPage();
    buildMenus();

    setRecordDataset(&notas());
    // The search page of the base window searches by name; invoices are found on "Selecionar".
    pcClientes->setTabVisible(pcClientes->indexOf(TabSheet2), false);
    // The two line tables and the receivables become detail datasets of the record window.
    for (Dataset* d : {&kes.tblNotasServicos, &kes.tblNotasProdutos, &kes.tblNotasRecebimentos})
        addDataset(d);
    // Each state change of the invoice updates the enabled pages, the number box and the situation
    // label, and each field change goes through dtsDBDataChange.
    connect(&notas(), &Dataset::stateChanged, this, [this] { stateChanged(); });
    connect(&notas(), &Dataset::fieldChanged, this, [this](int) { dtsDBDataChange(); });
    connect(navPrincipal, &DBNavigator::clicked, this, [this](DBNavigator::Button b) {
        if (b == DBNavigator::Insert || b == DBNavigator::Edit)
            edtDataEmissao->setFocus();
    });
    // The list is ordered by CD_NOTA, so the window opens on the last invoice in that order.
    notas().last();
    // Called directly, because moving to the last row is not a state change.
    stateChanged();
    resize(980, 700);
}

TmovNotas::~TmovNotas() = default;

TdtmKestrel& TmovNotas::k() const { return *context().kestrel; }
Dataset& TmovNotas::notas() const { return k().tblNotas; }
// Name of this series' number counter, used to check and return invoice numbers when an invoice is
// deleted.
QString TmovNotas::counter() const { return TdtmKestrel::SerieCounter(m_serie); }

// Rebuilds the invoice query. The conditions go right after the series test, so they must begin
// with " AND", and each params entry is bound by name. Returns whether the table opened.
bool TmovNotas::openList(const QString& conditions, const QVariantMap& params) {
    Dataset& n = notas();
    n.close();
    n.setSql(QStringLiteral("SELECT * FROM SRV_NOTAS WHERE ID_SERIE = :ID_SERIE") + conditions +
             QStringLiteral(" ORDER BY CD_NOTA"));
    n.setParam(QStringLiteral("ID_SERIE"), m_serie);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        n.setParam(it.key(), it.value());
    return n.open();
}

// ------------------------------------------------------------------------------ layout

void TmovNotas::buildHeader() {
    Dataset* n = &notas();
    TdtmKestrel& kes = k();
    grpCabecalho = new QGroupBox(this);
    auto* g = new QGridLayout(grpCabecalho);
    edtDataEmissao = date(n, QStringLiteral("DT_EMISSAO"), grpCabecalho);
    place(g, 0, 0, QStringLiteral("Data de Emissão"), edtDataEmissao);
    cbxCliente = lookup(n, QStringLiteral("ID_CLIENTE"), m_clientes.get(), QStringLiteral("ID_CLIENTE"),
                        QStringLiteral("TX_NOME"), grpCabecalho);
    place(g, 0, 2, QStringLiteral("Cliente"), cbxCliente, 3);
    edtNumero = edit(n, QStringLiteral("CD_NOTA"), grpCabecalho);
    place(g, 1, 0, QStringLiteral("Nº da Nota"), edtNumero);
    cbxOrdemServico = lookup(n, QStringLiteral("ID_ORDEMSERVICO"), m_ordens.get(), QStringLiteral("ID_ORDEMSERVICO"),
                             QStringLiteral("CD_ORDEMSERVICO"), grpCabecalho);
    place(g, 1, 2, QStringLiteral("Ordem Serviço"), cbxOrdemServico);
    lblSituacao = new QLabel(grpCabecalho);
    lblSituacao->setObjectName(QStringLiteral("lblSituacao"));
    place(g, 1, 4, QStringLiteral("Situação"), lblSituacao);
    cbxCentroCusto = lookup(n, QStringLiteral("ID_CENTROCUSTO"), &context().quennet->tblCentrosCusto,
                            QStringLiteral("ID_CENTROCUSTO"), QStringLiteral("TX_TITULO"), grpCabecalho);
    place(g, 2, 0, QStringLiteral("Centro de Custo"), cbxCentroCusto, 5);
    cbxNatureza = lookup(n, QStringLiteral("ID_NATUREZA"), &kes.tblNatureza, QStringLiteral("ID_NATUREZA"),
                         QStringLiteral("TX_DESCRICAO"), grpCabecalho);
    place(g, 3, 0, QStringLiteral("Natureza do Serviço"), cbxNatureza, 3);
    // A second box on the same ID_NATUREZA field shows the nature's TX_CODIGO next to its
    // description; choosing in either box sets the same field.
    cbxCodigoFiscal = lookup(n, QStringLiteral("ID_NATUREZA"), &kes.tblNatureza, QStringLiteral("ID_NATUREZA"),
                             QStringLiteral("TX_CODIGO"), grpCabecalho);
    cbxCodigoFiscal->setObjectName(QStringLiteral("cbxCodigoFiscal"));
    g->addWidget(cbxCodigoFiscal, 3, 4);
    memDescricao = memo(n, QStringLiteral("TL_DESCRICAO"), grpCabecalho);
    memDescricao->setMaximumHeight(60);
    place(g, 4, 0, QStringLiteral("Descrição dos Serviços"), memDescricao, 5);
    clientLayout()->insertWidget(clientLayout()->indexOf(pcClientes), grpCabecalho);

    // Only active customers are offered while the box has the focus.
    onEnter(cbxCliente, [this] { m_clientes->setFiltered(true); });
    onExit(cbxCliente, [this] { m_clientes->setFiltered(false); });
    // Orders that can be invoiced: closed ones, or the customer's with services waiting.
    onEnter(cbxOrdemServico, [this] {
        // The customer is read when the box gets the focus and captured by value, so the filter
        // uses the customer of that moment; with no customer only orders with situation E pass.
        const QVariant customer = notas().value(QStringLiteral("ID_CLIENTE"));
        m_ordens->setFilter([customer](const Dataset& d) {
            return d.value(QStringLiteral("TP_SITUACAO")).toString() == QLatin1String("E") ||
                   (d.value(QStringLiteral("TP_SITUACAO_SERVICOS")).toString() == QLatin1String("A") &&
                    !customer.isNull() && d.value(QStringLiteral("ID_CLIENTE")) == customer);
        });
        m_ordens->setFiltered(true);
    });
    // The filter is dropped before cbxOrdemServicoExit copies the order, which it reads from the
    // database and not from this list.
    onExit(cbxOrdemServico, [this] {
        m_ordens->setFiltered(false);
        cbxOrdemServicoExit();
    });
    // Remembers the cost centre on entry, so cbxCentroCustoExit can tell whether it changed.
    onEnter(cbxCentroCusto, [this] { m_centroOnEnter = notas().value(QStringLiteral("ID_CENTROCUSTO")); });
    onExit(cbxCentroCusto, [this] { cbxCentroCustoExit(); });
}

// Builds one lines tab, shared by labour (products false) and materials (products true): the grid
// over `lines`, its signals and the totals rows. The flag picks the grid name, the captions and
// the invoice fields; false gives VL_SERVICOS, PR_SERVICOS_DESCONTO, VL_SERVICOS_DESCONTO and
// VL_SERVICOS_TOTAL.
QWidget* TmovNotas::linesPage(QWidget* page, DBGrid*& grid, Dataset& lines, bool products) {
    Dataset* n = &notas();
    auto* v = new QVBoxLayout(page);
    grid = new DBGrid(page);
    grid->setObjectName(products ? QStringLiteral("grdProdutos") : QStringLiteral("grdServicos"));
    grid->setDataset(&lines);
    grid->setEditable(true);
    grid->setDialogs(&dialogs());
    DatasetModel* m = grid->datasetModel();
    m->setColumns({});
    m->addColumn(QStringLiteral("TX_DESCRICAO"), products ? QStringLiteral("Descrição dos Insumos")
                                                          : QStringLiteral("Descrição dos Serviços"),
                 60);
    m->addColumn(QStringLiteral("NR_QUANTIDADE"), QStringLiteral("Quantidade"), 10, QStringLiteral("#,##0.00"));
    m->addColumn(QStringLiteral("VL_UNITARIO"), QStringLiteral("Valor Unitário"), 12, QStringLiteral("#,##0.00"));
    m->addColumn(QStringLiteral("PR_DESCONTO"), QStringLiteral("Desc."), 6, QStringLiteral("#,##0.00"));
    m->addColumn(QStringLiteral("VL_TOTAL"), QStringLiteral("Valor Total"), 12, QStringLiteral("#,##0.00"));
    v->addWidget(grid, 1);
    // A change to quantity, unit price or discount recomputes the line total.
    connect(&lines, &Dataset::fieldChanged, this, [this, &lines](int f) { lineFieldChanged(lines, f); });
    // When a line is posted or cancelled, the dataset returns to Browse and the invoice totals are
    // summed again.
    connect(&lines, &Dataset::stateChanged, this, [this](Dataset::State s) {
        if (s == Dataset::State::Browse)
            SomarItens();
    });
    connect(&lines, &Dataset::reset, this, [this] { showLineCount(); });
    // Leaving the grid posts the current line and removes blank lines; Ctrl+Delete deletes the
    // current line.
    onGridExit(grid, [this, &lines, products] { leaveLines(lines, products); });
    grid->installEventFilter(new DeleteKeyWatcher(grid, [this, &lines] { deleteLine(lines); }));

    auto* totals = new QGridLayout;
    const QString prefix = products ? QStringLiteral("PRODUTOS") : QStringLiteral("SERVICOS");
    DBEdit* valor = edit(n, QStringLiteral("VL_") + prefix, page);
    // The gross value is read-only, because SomarItens fills it from the lines.
    valor->setReadOnly(true);
    place(totals, 0, 0, products ? QStringLiteral("Valor Insumos") : QStringLiteral("Valor Mão de Obra"), valor);
    DBEdit* percent = edit(n, QStringLiteral("PR_") + prefix + QStringLiteral("_DESCONTO"), page);
    place(totals, 0, 2, QStringLiteral("Desconto (%)"), percent);
    DBEdit* desconto = edit(n, QStringLiteral("VL_") + prefix + QStringLiteral("_DESCONTO"), page);
    place(totals, 0, 4, QStringLiteral("Valor Desconto"), desconto);
    DBEdit* total = edit(n, QStringLiteral("VL_") + prefix + QStringLiteral("_TOTAL"), page);
    total->setReadOnly(true);
    place(totals, 0, 6, products ? QStringLiteral("Vlr Total Insumos") : QStringLiteral("Vlr Total Mão Obra"), total);
    // The second row shows the invoice-wide gross value, retentions and net value in columns 0, 2
    // and 4, the same on both pages.
    int col = 0;
    for (const auto& [caption, field] : {std::pair{"Valor Bruto", "VL_TOTAL"}, {"Valor Retenções", "VL_RETENCOES"},
                                         {"Valor Total da Nota", "VL_NOTA"}}) {
        DBEdit* e = edit(n, QLatin1String(field), page);
        e->setReadOnly(true);
        place(totals, 1, col, str(caption), e);
        col += 2;
    }
    v->addLayout(totals);
    // Leaving the percent box keeps the percentage and recomputes the value; leaving the value box
    // tells CalcularTotal the value was typed, so the percentage is derived from it and written
    // back.
    onExit(percent, [this, products] {
        CalcularTotal(products ? DiscountField::ProductsPercent : DiscountField::ServicesPercent);
    });
    onExit(desconto, [this, products] {
        CalcularTotal(products ? DiscountField::ProductsValue : DiscountField::ServicesValue);
    });
    if (products) {
        edtProdutosDesconto = percent;
        edtProdutosValorDesconto = desconto;
    } else {
        edtServicosDesconto = percent;
        edtServicosValorDesconto = desconto;
    }
    return page;
}

void TmovNotas::buildLabourPage() {
    // The base window's first tab becomes the labour page.
    tabMaoObra = TabSheet1;
    pcClientes->setTabText(pcClientes->indexOf(TabSheet1), QStringLiteral("&Mão de Obra"));
    linesPage(TabSheet1, grdServicos, k().tblNotasServicos, false);
}

void TmovNotas::buildMaterialsPage() {
    tabInsumos = new QWidget;
    pcClientes->insertTab(1, tabInsumos, QStringLiteral("Insumos"));
    linesPage(tabInsumos, grdProdutos, k().tblNotasProdutos, true);
    // The price tables the stock configuration names.
    QList<QPair<QString, QString>> tables;
    Dataset& cfg = k().tblConfiguracaoEstoque;
    // Each of the price tables A to F whose TX_TABELA_ name in the stock configuration is not
    // blank becomes a choice that stores its letter; with an empty configuration no choice is
    // offered.
    for (const char* letter : {"A", "B", "C", "D", "E", "F"}) {
        const QString name =
            cfg.isEmpty() ? QString() : cfg.value(QStringLiteral("TX_TABELA_") + QLatin1String(letter)).toString();
        if (!name.trimmed().isEmpty())
            tables << qMakePair(name, QString::fromLatin1(letter));
    }
    cbxTabela = choice(&notas(), QStringLiteral("TP_TABELA"), tables, tabInsumos);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Tabela de Preços"), tabInsumos));
    row->addWidget(cbxTabela);
    row->addStretch(1);
    // The static_cast relies on linesPage having given the tab a QVBoxLayout; index 0 puts the
    // price table row above the grid.
    static_cast<QVBoxLayout*>(tabInsumos->layout())->insertLayout(0, row);
    // Remembers the table on entry, for cbxTabelaExit.
    onEnter(cbxTabela, [this] { m_tabelaOnEnter = notas().value(QStringLiteral("TP_TABELA")); });
    onExit(cbxTabela, [this] { cbxTabelaExit(); });
}

void TmovNotas::buildTaxesPage() {
    Dataset* n = &notas();
    tabImpostos = new QWidget;
    pcClientes->insertTab(2, tabImpostos, QStringLiteral("Impostos"));
    auto* g = new QGridLayout(tabImpostos);
    // Each tax row names its fields by a suffix and the members to fill: INSS gives PR_INSS,
    // VL_INSS and TP_INSS_RETIDO, and its boxes go into edtPrINSS and cbxRetidoINSS.
    struct Tax {
        const char* caption;
        const char* name;
        DBEdit** rate;
        DBComboBox** retained;
    };
    const Tax taxes[] = {{"INSS  (%)", "INSS", &edtPrINSS, &cbxRetidoINSS},
                         {"IRRF  (%)", "IRRF", &edtPrIRRF, &cbxRetidoIRRF},
                         {"ISS (%)", "ISS", &edtPrISS, &cbxRetidoISS},
                         {"Ret. Federais (%)", "FEDERAIS", &edtPrFederais, &cbxRetidoFederais}};
    int row = 0;
    for (const Tax& t : taxes) {
        const QString name = QLatin1String(t.name);
        *t.rate = edit(n, QStringLiteral("PR_") + name, tabImpostos);
        place(g, row, 0, str(t.caption), *t.rate);
        DBEdit* value = edit(n, QStringLiteral("VL_") + name, tabImpostos);
        value->setReadOnly(true);
        place(g, row, 2, QStringLiteral("Valor"), value);
        *t.retained = choice(n, QStringLiteral("TP_") + name + QStringLiteral("_RETIDO"), simNao(), tabImpostos);
        place(g, row, 4, QStringLiteral("Retido na Fonte"), *t.retained);
        // Leaving any rate or retained box recomputes every total, with no discount field named.
        onExit(*t.rate, [this] { CalcularTotal(); });
        onExit(*t.retained, [this] { CalcularTotal(); });
        ++row;
    }
    edtBaseINSS = edit(n, QStringLiteral("PR_INSS_BASE"), tabImpostos);
    place(g, row, 0, QStringLiteral("Base para Cálculo (%)"), edtBaseINSS);
    edtDeducaoINSS = edit(n, QStringLiteral("VL_INSS_DEDUCAO"), tabImpostos);
    place(g, row, 2, QStringLiteral("Valor para Dedução"), edtDeducaoINSS);
    DBEdit* retencoes = edit(n, QStringLiteral("VL_RETENCOES"), tabImpostos);
    retencoes->setReadOnly(true);
    place(g, row, 4, QStringLiteral("Valor das Retenções"), retencoes);
    ++row;
    place(g, row, 0, QStringLiteral("Período Apuração"), date(n, QStringLiteral("DT_APURACAO"), tabImpostos));
    place(g, row, 2, QStringLiteral("Data Vencimento"), date(n, QStringLiteral("DT_IRRF"), tabImpostos));
    cbxLei = choice(n, QStringLiteral("TX_FEDERAIS_LEI"),
                    {{QStringLiteral("10.833/03"), QStringLiteral("10.833/03")},
                     {QStringLiteral("9.430/96"), QStringLiteral("9.430/96")}},
                    tabImpostos);
    place(g, row, 4, QStringLiteral("Referente Lei"), cbxLei);
    ++row;
    btnImprimirDARF = new QPushButton(QStringLiteral("Imprimir DARF"), tabImpostos);
    btnImprimirDARF->setObjectName(QStringLiteral("btnImprimirDARF"));
    g->addWidget(btnImprimirDARF, row, 5);
    // The empty row after the button takes the spare height, so the fields stay at the top.
    g->setRowStretch(row + 1, 1);
    // The base, the deduction and the law choice also recompute the totals when left; the two date
    // boxes do not.
    for (QWidget* w : std::initializer_list<QWidget*>{edtBaseINSS, edtDeducaoINSS, cbxLei})
        onExit(w, [this] { CalcularTotal(); });
    connect(btnImprimirDARF, &QPushButton::clicked, this, &TmovNotas::btnImprimirDARFClick);
}

void TmovNotas::buildReceivablesPage() {
    Dataset* n = &notas();
    TdtmQuennet& q = *context().quennet;
    tabRecebimentos = new QWidget;
    pcClientes->insertTab(3, tabRecebimentos, QStringLiteral("Recebimentos"));
    auto* v = new QVBoxLayout(tabRecebimentos);
    auto* g = new QGridLayout;
    cbxContaCredito = lookup(n, QStringLiteral("ID_CONTA_CREDITO"), &q.tblContasCorrente,
                             QStringLiteral("ID_PLANOCONTA"), QStringLiteral("TX_TITULO"), tabRecebimentos);
    place(g, 0, 0, QStringLiteral("Conta de Recebimento"), cbxContaCredito);
    cbxPrazo = lookup(n, QStringLiteral("ID_PRAZORECEBIMENTO"), &q.tblPrazosRecebimento,
                      QStringLiteral("ID_PRAZORECEBIMENTO"), QStringLiteral("TX_DESCRICAO"), tabRecebimentos);
    place(g, 0, 2, QStringLiteral("Prazo de Recebimento"), cbxPrazo);
    cbxForma = lookup(n, QStringLiteral("ID_FORMARECEBIMENTO"), &q.tblFormasRecebimento,
                      QStringLiteral("ID_FORMARECEBIMENTO"), QStringLiteral("TX_DESCRICAO"), tabRecebimentos);
    place(g, 1, 0, QStringLiteral("Forma de Recebimento"), cbxForma);
    // The salesman is stored in ID_VENDEDOR but matched against ID_FUNCIONARIO in the stock
    // salesmen list.
    cbxVendedor = lookup(n, QStringLiteral("ID_VENDEDOR"), &k().tblVendedoresEstoque, QStringLiteral("ID_FUNCIONARIO"),
                         QStringLiteral("TX_NOME"), tabRecebimentos);
    place(g, 1, 2, QStringLiteral("Vendedor"), cbxVendedor);
    cbxContaReceita = lookup(n, QStringLiteral("ID_CONTA_RECEITA"), &q.tblContasReceitas,
                             QStringLiteral("ID_PLANOCONTA"), QStringLiteral("TX_TITULO"), tabRecebimentos);
    place(g, 2, 0, QStringLiteral("Tipo de Serviço"), cbxContaReceita);
    cbxTipoDocumento = lookup(n, QStringLiteral("ID_TIPODOCUMENTO"), &q.tblTiposDocumentos,
                              QStringLiteral("ID_TIPODOCUMENTO"), QStringLiteral("TX_DESCRICAO"), tabRecebimentos);
    place(g, 2, 2, QStringLiteral("Tipo de Documento"), cbxTipoDocumento);
    v->addLayout(g);
    grdRecebimentos = new DBGrid(tabRecebimentos);
    grdRecebimentos->setObjectName(QStringLiteral("grdRecebimentos"));
    grdRecebimentos->setDataset(&k().tblNotasRecebimentos);
    // The receivables grid is read-only; its rows change only through the generation, cancelling,
    // unlinking and deleting methods.
    grdRecebimentos->setEditable(false);
    DatasetModel* m = grdRecebimentos->datasetModel();
    m->setColumns({});
    m->addColumn(QStringLiteral("CD_DEBITO"), QStringLiteral("Doc.Débito"), 12);
    m->addColumn(QStringLiteral("DT_VENCIMENTO"), QStringLiteral("Data Vencimento"), 10, QStringLiteral("dd/mm/yyyy"));
    m->addColumn(QStringLiteral("VL_DOCUMENTO"), QStringLiteral("Valor Documento"), 12, QStringLiteral("#,##0.00"));
    m->addColumn(QStringLiteral("CD_CREDITO"), QStringLiteral("Doc.Crédito"), 12);
    m->addColumn(QStringLiteral("DT_RECEBIMENTO"), QStringLiteral("Data Recebimento"), 10,
                 QStringLiteral("dd/mm/yyyy"));
    m->addColumn(QStringLiteral("VL_RECEBIMENTO"), QStringLiteral("Valor Recebimento"), 12,
                 QStringLiteral("#,##0.00"));
    m->addColumn(QStringLiteral("NR_PARCELA"), QStringLiteral("Nr.Parc."), 5);
    m->addColumn(QStringLiteral("NR_PARCELAS"), QStringLiteral("Qt.Parc."), 5);
    v->addWidget(grdRecebimentos, 1);
    auto* buttons = new QHBoxLayout;
    btnLancarRecebimentos = new QPushButton(QStringLiteral("Lançar Recebimentos"), tabRecebimentos);
    btnLancarRecebimentos->setObjectName(QStringLiteral("btnLancarRecebimentos"));
    // Parented to the window and not added to this tab: buildMenus puts it in the button row
    // beside the navigator, so it is reachable whichever tab is open.
    btnImprimirBoletos = new QPushButton(QStringLiteral("Imprimir Boletos"), this);
    btnImprimirBoletos->setObjectName(QStringLiteral("btnImprimirBoletos"));
    buttons->addWidget(btnLancarRecebimentos);
    buttons->addStretch(1);
    v->addLayout(buttons);
    connect(btnLancarRecebimentos, &QPushButton::clicked, this, &TmovNotas::btnLancarRecebimentosClick);
    connect(btnImprimirBoletos, &QPushButton::clicked, this, &TmovNotas::btnImprimirBoletosClick);
}

void TmovNotas::buildSelectionPage() {
    tabSelecionar = new QWidget;
    // addTab puts the selection page last, after the base window's own pages.
    pcClientes->addTab(tabSelecionar, QStringLiteral("Selecionar"));
    auto* v = new QVBoxLayout(tabSelecionar);
    auto* g = new QGridLayout;
    edtSelNota = new QLineEdit(tabSelecionar);
    edtSelNota->setObjectName(QStringLiteral("edtSelNota"));
    edtSelNota->setMaxLength(10); // CD_NOTA
    place(g, 0, 0, QStringLiteral("Nº Nota"), edtSelNota);
    edtSelDataInicio = new QLineEdit(tabSelecionar);
    edtSelDataInicio->setObjectName(QStringLiteral("edtSelDataInicio"));
    place(g, 0, 2, QStringLiteral("Data  Entrada"), edtSelDataInicio);
    edtSelDataFim = new QLineEdit(tabSelecionar);
    edtSelDataFim->setObjectName(QStringLiteral("edtSelDataFim"));
    place(g, 0, 4, QStringLiteral("a"), edtSelDataFim);
    cbxSelSituacao = new QComboBox(tabSelecionar);
    cbxSelSituacao->setObjectName(QStringLiteral("cbxSelSituacao"));
    // The empty first entry of each box means no condition; btnSelecionarClick skips empty,
    // invalid or null data.
    cbxSelSituacao->addItem(QString(), QString());
    for (const char* s : {"A", "E", "X"})
        cbxSelSituacao->addItem(situationText(QLatin1String(s)), QLatin1String(s));
    place(g, 1, 0, QStringLiteral("Situação"), cbxSelSituacao);
    cbxSelCliente = new QComboBox(tabSelecionar);
    cbxSelCliente->setObjectName(QStringLiteral("cbxSelCliente"));
    cbxSelCliente->addItem(QString(), QVariant());
    Dataset& clientes = k().tblListaClientes;
    // The customer and cost-centre boxes are filled once, when the window is built, from every
    // fetched row.
    clientes.fetchAll();
    for (int r = 0; r < clientes.fetchedCount(); ++r)
        cbxSelCliente->addItem(clientes.valueAt(r, clientes.fieldIndex(QStringLiteral("TX_NOME"))).toString(),
                               clientes.valueAt(r, clientes.fieldIndex(QStringLiteral("ID_CLIENTE"))));
    place(g, 1, 2, QStringLiteral("Cliente"), cbxSelCliente, 3);
    cbxSelCentroCusto = new QComboBox(tabSelecionar);
    cbxSelCentroCusto->setObjectName(QStringLiteral("cbxSelCentroCusto"));
    cbxSelCentroCusto->addItem(QString(), QVariant());
    Dataset& centros = context().quennet->tblCentrosCusto;
    centros.fetchAll();
    for (int r = 0; r < centros.fetchedCount(); ++r)
        cbxSelCentroCusto->addItem(centros.valueAt(r, centros.fieldIndex(QStringLiteral("TX_TITULO"))).toString(),
                                   centros.valueAt(r, centros.fieldIndex(QStringLiteral("ID_CENTROCUSTO"))));
    place(g, 2, 0, QStringLiteral("Centro de Custo"), cbxSelCentroCusto, 3);
    btnSelecionar = new QPushButton(QStringLiteral("&Selecionar"), tabSelecionar);
    btnSelecionar->setObjectName(QStringLiteral("btnSelecionar"));
    btnTodos = new QPushButton(QStringLiteral("Todos"), tabSelecionar);
    btnTodos->setObjectName(QStringLiteral("btnTodos"));
    g->addWidget(btnSelecionar, 2, 4);
    g->addWidget(btnTodos, 2, 5);
    v->addLayout(g);
    grdSelecao = new DBGrid(tabSelecionar);
    grdSelecao->setObjectName(QStringLiteral("grdSelecao"));
    // The selection grid shows the same invoice dataset as the record window, so picking a row
    // here moves the current invoice.
    grdSelecao->setDataset(&notas());
    grdSelecao->setEditable(false);
    DatasetModel* m = grdSelecao->datasetModel();
    m->setColumns({});
    m->addColumn(QStringLiteral("CD_NOTA"), QStringLiteral("Nº Nota"), 10);
    m->addColumn(QStringLiteral("DT_EMISSAO"), QStringLiteral("Data Emissão"), 10, QStringLiteral("dd/mm/yyyy"));
    m->addColumn(QStringLiteral("TX_CLIENTE"), QStringLiteral("Cliente"), 40);
    m->addColumn(QStringLiteral("VL_TOTAL"), QStringLiteral("Valor Total"), 12, QStringLiteral("#,##0.00"));
    m->addColumn(QStringLiteral("TP_SITUACAO"), QStringLiteral("Situação"), 8);
    v->addWidget(grdSelecao, 1);
    connect(btnSelecionar, &QPushButton::clicked, this, &TmovNotas::btnSelecionarClick);
    connect(btnTodos, &QPushButton::clicked, this, &TmovNotas::btnTodosClick);
}

void TmovNotas::buildMenus() {
    auto* bar = new QMenuBar(this);
    clientLayout()->setMenuBar(bar);
    QMenu* situacao = bar->addMenu(QStringLiteral("Situação"));
    mnuCancelarNota = situacao->addAction(QStringLiteral("Cancelar Nota de Serviço"));
    mnuDesvincularOrdem = situacao->addAction(QStringLiteral("Desvincular Ordem de Serviço"));
    QMenu* impressao = bar->addMenu(QStringLiteral("Impressão"));
    mnuNotaServico = impressao->addAction(QStringLiteral("Nota de Serviço"));
    QMenu* ferramentas = bar->addMenu(QStringLiteral("Ferramentas"));
    mnuAcertarServicos = ferramentas->addAction(QStringLiteral("Acertar Serviços"));
    QMenu* inss = bar->addMenu(QStringLiteral("Cálculo INSS"));
    auto* mode = new QActionGroup(this);
    mnuSobreValorTotal = inss->addAction(QStringLiteral("Sobre o Valor Total"));
    mnuSobreMaoObra = inss->addAction(QStringLiteral("Sobre a Mão de Obra"));
    // The two INSS modes are exclusive, and "Sobre o Valor Total" starts checked; CalcularTotal
    // reads mnuSobreMaoObra each time it runs, so a switch takes effect at the next recalculation.
    for (QAction* a : {mnuSobreValorTotal, mnuSobreMaoObra}) {
        a->setCheckable(true);
        mode->addAction(a);
    }
    mnuSobreValorTotal->setChecked(true);
    connect(mnuCancelarNota, &QAction::triggered, this, &TmovNotas::mnuCancelarNotaClick);
    connect(mnuDesvincularOrdem, &QAction::triggered, this, &TmovNotas::mnuDesvincularOrdemClick);
    // The "Nota de Serviço" menu entry and the Imprimir button share btnImprimirClick.
    connect(mnuNotaServico, &QAction::triggered, this, &TmovNotas::btnImprimirClick);
    connect(mnuAcertarServicos, &QAction::triggered, this, &TmovNotas::mnuAcertarServicosClick);

    // Buttons beside the navigator.
    btnImprimir = new QPushButton(QStringLiteral("&Imprimir"), this);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    btnNotaEletronica = new QPushButton(QStringLiteral("Emitir Nota Fiscal Eletrônica"), this);
    btnNotaEletronica->setObjectName(QStringLiteral("btnNotaEletronica"));
    auto* row = new QHBoxLayout;
    row->addWidget(btnImprimir);
    row->addWidget(btnImprimirBoletos);
    row->addWidget(btnNotaEletronica);
    row->addStretch(1);
    clientLayout()->addLayout(row);
    connect(btnImprimir, &QPushButton::clicked, this, &TmovNotas::btnImprimirClick);
}

// ------------------------------------------------------------------------------ state

void TmovNotas::stateChanged() {
    // Runs on every invoice state change: the header and the labour, taxes and receivables pages
    // accept input only while the invoice is being edited or inserted.
    const bool editing = notas().isEditing();
    grpCabecalho->setEnabled(editing);
    for (QWidget* page : {tabMaoObra, tabImpostos, tabRecebimentos})
        page->setEnabled(editing);
    // An automatic series numbers the invoice itself.
    m_automatic = k().SerieAutoNumbered(m_serie);
    // Must come after m_automatic is refreshed, because dtsDBDataChange reads it to lock the
    // number box.
    dtsDBDataChange();
}

// Runs the base handler first, then applies the number box lock, the situation label and the line
// count.
void TmovNotas::dtsDBDataChange() {
    TmstCadastro::dtsDBDataChange();
    if (!lblSituacao)
        return; // still being built
    // Applied after the box reloaded itself from the field.
    edtNumero->setFocusPolicy(m_automatic ? Qt::NoFocus : Qt::StrongFocus);
    QTimer::singleShot(0, edtNumero, [this] {
        if (m_automatic)
            edtNumero->setReadOnly(true);
    });
    const QString letter = notas().value(QStringLiteral("TP_SITUACAO")).toString();
    lblSituacao->setText(situationText(letter));
    // A cancelled invoice (X) shows its label in red; any other situation clears the style.
    lblSituacao->setStyleSheet(letter == QLatin1String("X") ? QStringLiteral("color: red;") : QString());
    showLineCount();
}

// Panel 0 shows the labour and material line counts, e.g. "Linhas: 3/0" for three labour lines and
// no material; a closed table counts as 0, and without a status bar nothing is shown.
void TmovNotas::showLineCount() {
    if (!stbStatus)
        return;
    stbStatus->setPanelText(0, QStringLiteral("Linhas: %1/%2")
                                   .arg(k().tblNotasServicos.isActive() ? k().tblNotasServicos.recordCount() : 0)
                                   .arg(k().tblNotasProdutos.isActive() ? k().tblNotasProdutos.recordCount() : 0));
}

void TmovNotas::FormClose() {
    TmstCadastro::FormClose();
    // Every filter goes: the module's list of invoices is whole again.
    Dataset& n = notas();
    // The base close runs first; then the invoice table is closed and given back the SQL saved by
    // the constructor, and it is left closed.
    n.close();
    n.setSql(m_savedSql);
    m_clientes->setFiltered(false);
    m_ordens->setFiltered(false);
}

// ------------------------------------------------------------------------------ lines and totals

void TmovNotas::lineFieldChanged(Dataset& lines, int field) {
    if (!lines.isEditing())
        return;
    const QString name = lines.fieldDef(field).name;
    if (name != QLatin1String("NR_QUANTIDADE") && name != QLatin1String("VL_UNITARIO") &&
        name != QLatin1String("PR_DESCONTO"))
        return;
    const Money total = InvoiceLineTotal(lines.value(QStringLiteral("NR_QUANTIDADE")).toDouble(),
                                         lines.value(QStringLiteral("VL_UNITARIO")).toDouble(),
                                         lines.value(QStringLiteral("PR_DESCONTO")).toDouble());
    lines.setValue(QStringLiteral("VL_TOTAL"), total.toDouble());
    // The invoice totals are summed only when the line total is positive; otherwise they wait
    // until the line is posted and the Browse state sums them.
    if (total > Money())
        SomarItens();
}

// Runs only while the invoice is edited. It sums VL_TOTAL over each line table into VL_SERVICOS
// and VL_PRODUTOS, e.g. labour lines of 100.00, 50.00 and 25.00 give VL_SERVICOS 175.00, then
// recomputes every total with no discount field named.
void TmovNotas::SomarItens() {
    Dataset& n = notas();
    if (!n.isEditing())
        return;
    auto sum = [](Dataset& lines) {
        Money s;
        if (!lines.isActive())
            return s;
        // fetchAll makes every line count, not only the rows fetched so far.
        lines.fetchAll();
        const int f = lines.fieldIndex(QStringLiteral("VL_TOTAL"));
        for (int row = 0; row < lines.fetchedCount(); ++row)
            s += moneyOf(lines.isEditing() && row == lines.recNo() ? lines.value(f) : lines.valueAt(row, f));
        return s;
    };
    n.setValue(QStringLiteral("VL_SERVICOS"), sum(k().tblNotasServicos).toDouble());
    n.setValue(QStringLiteral("VL_PRODUTOS"), sum(k().tblNotasProdutos).toDouble());
    CalcularTotal(DiscountField::None);
    showLineCount();
}

// Copies the invoice's amounts, percentages and retained flags into InvoiceTotals, lets the
// non-member function compute the rest and writes eleven results back; `left` names the discount
// box the user just left.
void TmovNotas::CalcularTotal(DiscountField left) {
    Dataset& n = notas();
    if (!n.isEditing())
        return;
    auto m = [&n](const char* f) { return moneyOf(n.value(QLatin1String(f))); };
    auto d = [&n](const char* f) { return n.value(QLatin1String(f)).toDouble(); };
    auto s = [&n](const char* f) { return n.value(QLatin1String(f)).toString(); };
    InvoiceTotals t;
    t.VL_SERVICOS = m("VL_SERVICOS");
    t.PR_SERVICOS_DESCONTO = d("PR_SERVICOS_DESCONTO");
    t.VL_SERVICOS_DESCONTO = m("VL_SERVICOS_DESCONTO");
    t.VL_PRODUTOS = m("VL_PRODUTOS");
    t.PR_PRODUTOS_DESCONTO = d("PR_PRODUTOS_DESCONTO");
    t.VL_PRODUTOS_DESCONTO = m("VL_PRODUTOS_DESCONTO");
    t.PR_INSS = d("PR_INSS");
    t.TP_INSS_RETIDO = s("TP_INSS_RETIDO");
    t.PR_INSS_BASE = d("PR_INSS_BASE");
    t.VL_INSS_DEDUCAO = m("VL_INSS_DEDUCAO");
    t.PR_IRRF = d("PR_IRRF");
    t.TP_IRRF_RETIDO = s("TP_IRRF_RETIDO");
    t.PR_ISS = d("PR_ISS");
    t.TP_ISS_RETIDO = s("TP_ISS_RETIDO");
    t.PR_FEDERAIS = d("PR_FEDERAIS");
    t.TP_FEDERAIS_RETIDO = s("TP_FEDERAIS_RETIDO");
    // The leading :: calls the non-member CalcularTotal and not this method; on an overflow every
    // invoice field is left as it was.
    try {
        ::CalcularTotal(t, left, mnuSobreMaoObra->isChecked() ? InssBase::Labour : InssBase::TotalValue);
    } catch (const MoneyOverflow&) {
        dialogs().message(QStringLiteral("O valor calculado é grande demais."), Dialogs::Kind::Warning);
        return;
    }
    // The percentage as its column keeps it (three decimals).
    auto percent = [](double p) { return std::round(p * 1000.0) / 1000.0; };
    // The percentage is written back only when a discount value was typed; 12.34567 is stored as
    // 12.346.
    if (left == DiscountField::ServicesValue)
        n.setValue(QStringLiteral("PR_SERVICOS_DESCONTO"), percent(t.PR_SERVICOS_DESCONTO));
    if (left == DiscountField::ProductsValue)
        n.setValue(QStringLiteral("PR_PRODUTOS_DESCONTO"), percent(t.PR_PRODUTOS_DESCONTO));
    const std::pair<const char*, Money> out[] = {
        {"VL_SERVICOS_DESCONTO", t.VL_SERVICOS_DESCONTO}, {"VL_SERVICOS_TOTAL", t.VL_SERVICOS_TOTAL},
        {"VL_PRODUTOS_DESCONTO", t.VL_PRODUTOS_DESCONTO}, {"VL_PRODUTOS_TOTAL", t.VL_PRODUTOS_TOTAL},
        {"VL_TOTAL", t.VL_TOTAL},   {"VL_INSS", t.VL_INSS},         {"VL_IRRF", t.VL_IRRF},
        {"VL_ISS", t.VL_ISS},       {"VL_FEDERAIS", t.VL_FEDERAIS}, {"VL_RETENCOES", t.VL_RETENCOES},
        {"VL_NOTA", t.VL_NOTA}};
    // Each computed amount is written back, so the read-only total boxes show the new values.
    for (const auto& [field, value] : out)
        n.setValue(QLatin1String(field), value.toDouble());
}

// Called when the focus leaves a lines grid: it posts the current line, deletes the invoice's
// stored lines that have neither a product or service nor a description, and reads the grid again.
// A failed post stops here.
void TmovNotas::leaveLines(Dataset& lines, bool products) {
    if (lines.isEditing() && !lines.post())
        return;
    const QVariant id = notas().value(QStringLiteral("ID_NOTA"));
    // With no ID_NOTA there is no stored line to delete.
    if (id.isNull())
        return;
    const QString sql = products ? QStringLiteral("DELETE FROM SRV_NOTAS_PRODUTOS WHERE (ID_PRODUTO IS NULL AND "
                                                  "TX_DESCRICAO IS NULL) AND ID_NOTA = :ID_NOTA")
                                 : QStringLiteral("DELETE FROM SRV_NOTAS_SERVICOS WHERE (ID_SERVICO IS NULL AND "
                                                  "TX_DESCRICAO IS NULL) AND ID_NOTA = :ID_NOTA");
    if (context().sistema->connection().execute(sql, {{QStringLiteral("ID_NOTA"), id}}))
        lines.refresh();
    // The totals are summed even when the delete failed.
    SomarItens();
}

// Asks first, and only while the invoice is being edited; a line that was never posted is
// cancelled instead of deleted.
void TmovNotas::deleteLine(Dataset& lines) {
    if (!notas().isEditing() || lines.isEmpty() || !dialogs().confirm(QStringLiteral("Deseja apagar este registro?")))
        return;
    if (lines.state() == Dataset::State::Insert)
        lines.cancel();
    else if (!lines.deleteRecord())
        return;
    SomarItens();
}

// Appends one line with the given values and posts it; a failed post cancels, so the dataset is
// not left in Insert for the next line.
bool TmovNotas::appendLine(Dataset& lines, const QVariantMap& values) {
    if (!lines.append())
        return false;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        lines.setValue(it.key(), it.value());
    if (lines.post())
        return true;
    lines.cancel();
    return false;
}

// ------------------------------------------------------------------------------ order and contract

void TmovNotas::cbxOrdemServicoExit() {
    Dataset& n = notas();
    if (!n.isEditing())
        return;
    const QVariant customer = n.value(QStringLiteral("ID_CLIENTE"));
    const QVariant order = n.value(QStringLiteral("ID_ORDEMSERVICO"));
    Dataset& servicos = k().tblNotasServicos;
    if (!customer.isNull() && !order.isNull() && servicos.recordCount() == 0) {
        Connection& c = context().sistema->connection();
        const QVariantMap key{{QStringLiteral("ID"), order}};
        Query o(c, QStringLiteral("SELECT TL_DESCRICAO, ID_FORMARECEBIMENTO, ID_PRAZORECEBIMENTO, VL_SERVICOS, "
                                  "PR_SERVICOS_DESCONTO, VL_SERVICOS_DESCONTO, VL_SERVICOS_TOTAL FROM SRV_ORDENS "
                                  "WHERE ID_ORDEMSERVICO = :ID"));
        o.bindAll(key);
        if (o.exec() && o.next()) {
            for (const char* f : {"TL_DESCRICAO", "ID_FORMARECEBIMENTO", "ID_PRAZORECEBIMENTO", "VL_SERVICOS",
                                  "PR_SERVICOS_DESCONTO", "VL_SERVICOS_DESCONTO", "VL_SERVICOS_TOTAL"})
                n.setValue(QLatin1String(f), o.value(QLatin1String(f)));
            o.close();
            // All of the order's rows are read into lists, and each query is done before any line
            // is appended.
            QList<QVariantMap> labour, material;
            Query ls(c, QStringLiteral("SELECT ID_SERVICO, TX_DESCRICAO, NR_QUANTIDADE, VL_UNITARIO, VL_TOTAL, "
                                       "PR_DESCONTO FROM SRV_ORDENS_SERVICOS WHERE ID_ORDEMSERVICO = :ID "
                                       "ORDER BY ID_ITEM"));
            ls.bindAll(key);
            if (ls.exec())
                while (ls.next())
                    labour << QVariantMap{{QStringLiteral("ID_SERVICO"), ls.value(0)},
                                          {QStringLiteral("TX_DESCRICAO"), ls.value(1)},
                                          {QStringLiteral("NR_QUANTIDADE"), ls.value(2)},
                                          {QStringLiteral("VL_UNITARIO"), ls.value(3)},
                                          {QStringLiteral("VL_TOTAL"), ls.value(4)},
                                          {QStringLiteral("PR_DESCONTO"), ls.value(5)},
                                          {QStringLiteral("ID_ORDEMSERVICO"), order}};
            // Material lines take the product's name as their description.
            Query lp(c, QStringLiteral("SELECT o.ID_PRODUTO, o.NR_QUANTIDADE, o.VL_UNITARIO, o.VL_TOTAL, "
                                       "o.PR_DESCONTO, p.TX_DESCRICAO FROM SRV_ORDENS_PRODUTOS o LEFT JOIN "
                                       "STR_PRODUTOS p ON p.ID_PRODUTO = o.ID_PRODUTO WHERE o.ID_ORDEMSERVICO = :ID "
                                       "ORDER BY o.ID_ITEM"));
            lp.bindAll(key);
            // Material descriptions are cut to 100 characters; a product with no match gives an
            // empty description.
            if (lp.exec())
                while (lp.next())
                    material << QVariantMap{{QStringLiteral("ID_PRODUTO"), lp.value(0)},
                                            {QStringLiteral("NR_QUANTIDADE"), lp.value(1)},
                                            {QStringLiteral("VL_UNITARIO"), lp.value(2)},
                                            {QStringLiteral("VL_TOTAL"), lp.value(3)},
                                            {QStringLiteral("PR_DESCONTO"), lp.value(4)},
                                            {QStringLiteral("TX_DESCRICAO"), lp.value(5).toString().left(100)},
                                            {QStringLiteral("ID_ORDEMSERVICO"), order}};
            for (const QVariantMap& line : labour)
                appendLine(servicos, line);
            for (const QVariantMap& line : material)
                appendLine(k().tblNotasProdutos, line);
            // The order's products are invoiced now.
            c.execute(QStringLiteral("UPDATE SRV_ORDENS SET TP_SITUACAO_PRODUTOS = 'T' WHERE ID_ORDEMSERVICO = :ID"),
                      key);
        }
    }
    // The totals are summed whether or not anything was copied.
    SomarItens();
}

// Unlinks the invoice from its order. Labour lines and the invoice's receivables are deleted in
// one transaction while material lines stay; then the order, payment, salesman and related keys
// are cleared and the invoice is left in Edit.
void TmovNotas::mnuDesvincularOrdemClick() {
    Dataset& n = notas();
    if (n.value(QStringLiteral("ID_ORDEMSERVICO")).isNull()) {
        dialogs().message(str("Esta NOTA não está vinculada a uma ORDEM DE SERVIÇO"));
        return;
    }
    const QVariantMap key{{QStringLiteral("ID_NOTA"), n.value(QStringLiteral("ID_NOTA"))}};
    Connection& c = context().sistema->connection();
    {
        TransactionScope scope(c);
        const bool ok =
            !scope.failed() && c.execute(QStringLiteral("DELETE FROM SRV_NOTAS_SERVICOS WHERE ID_NOTA = :ID_NOTA"), key) &&
            c.execute(QStringLiteral("DELETE FROM CTR_RECEBIMENTOS R WHERE ") + TdtmKestrel::InvoiceReceivablesCondition,
                      key) &&
            scope.commit();
        // A failed transaction returns before any dataset is touched.
        if (!ok)
            return;
    }
    k().tblNotasServicos.refresh();
    k().tblNotasRecebimentos.refresh();
    // Clearing the keys needs the invoice in Edit; if it cannot enter Edit, the deletions stand
    // but the keys are kept.
    if (!n.isEditing() && !n.edit())
        return;
    for (const char* f : {"ID_ORDEMSERVICO", "ID_CONTA_RECEITA", "ID_TIPODOCUMENTO", "ID_COMISSAO", "ID_VENDEDOR",
                          "ID_FORMARECEBIMENTO", "ID_PRAZORECEBIMENTO"})
        n.setValue(QLatin1String(f), QVariant());
    SomarItens();
}

// Offers to load the pattern from the first HDS_CONTRATOS row of the new cost centre, in
// TX_DESCRICAO order: its description, nature and tax fields go into the invoice, and its service
// and input lines are appended after the invoice's existing lines.
void TmovNotas::cbxCentroCustoExit() {
    Dataset& n = notas();
    const QVariant centro = n.value(QStringLiteral("ID_CENTROCUSTO"));
    // Asked once per change: tabbing through the field again does not load the pattern twice.
    if (!n.isEditing() || centro.isNull() || centro == m_centroOnEnter)
        return;
    // Recorded before the query, so a cost centre with no pattern, or a declined question, is not
    // asked about again until the cost centre changes.
    m_centroOnEnter = centro;
    Connection& c = context().sistema->connection();
    Query ct(c, QStringLiteral("SELECT ID_CONTRATO, TL_DESCRICAO, ID_NATUREZA, PR_INSS, VL_INSS, TP_INSS_RETIDO, "
                               "PR_INSS_BASE, VL_INSS_DEDUCAO, PR_ISS, VL_ISS, TP_ISS_RETIDO, PR_FEDERAIS, "
                               "VL_FEDERAIS, TP_FEDERAIS_RETIDO, PR_IRRF, VL_IRRF, TP_IRRF_RETIDO FROM HDS_CONTRATOS "
                               "WHERE ID_CENTROCUSTO = :ID ORDER BY TX_DESCRICAO"));
    ct.bind(QStringLiteral("ID"), centro);
    if (!ct.exec() || !ct.next())
        return;
    QVariantMap pattern;
    for (const char* f : {"TL_DESCRICAO", "ID_NATUREZA", "PR_INSS", "VL_INSS", "TP_INSS_RETIDO", "PR_INSS_BASE",
                          "VL_INSS_DEDUCAO", "PR_ISS", "VL_ISS", "TP_ISS_RETIDO", "PR_FEDERAIS", "VL_FEDERAIS",
                          "TP_FEDERAIS_RETIDO", "PR_IRRF", "VL_IRRF", "TP_IRRF_RETIDO"})
        pattern.insert(QLatin1String(f), ct.value(QLatin1String(f)));
    const QVariant contrato = ct.value(QStringLiteral("ID_CONTRATO"));
    ct.close();
    if (!dialogs().confirm(str("Deseja carregar o padrão de nota de serviços?")))
        return;
    for (auto it = pattern.cbegin(); it != pattern.cend(); ++it)
        n.setValue(it.key(), it.value());
    // Copies each row of the given contract-lines table into the invoice lines through appendLine;
    // a line that fails to post is dropped and the next one is tried.
    auto copy = [&](const QString& table, Dataset& lines) {
        Query l(c, QStringLiteral("SELECT TX_DESCRICAO, TX_UNIDADE, NR_QUANTIDADE, VL_UNITARIO, VL_TOTAL FROM ") +
                       table + QStringLiteral(" WHERE ID_CONTRATO = :ID"));
        l.bind(QStringLiteral("ID"), contrato);
        QList<QVariantMap> rows;
        if (l.exec())
            while (l.next())
                rows << QVariantMap{{QStringLiteral("TX_DESCRICAO"), l.value(0)},
                                    {QStringLiteral("TX_UNIDADE"), l.value(1)},
                                    {QStringLiteral("NR_QUANTIDADE"), l.value(2)},
                                    {QStringLiteral("VL_UNITARIO"), l.value(3)},
                                    {QStringLiteral("VL_TOTAL"), l.value(4)}};
        for (const QVariantMap& row : rows)
            appendLine(lines, row);
    };
    copy(QStringLiteral("HDS_CONTRATOS_SERVICOS"), k().tblNotasServicos);
    copy(QStringLiteral("HDS_CONTRATOS_INSUMOS"), k().tblNotasProdutos);
    SomarItens();
}

// Reprices the material lines when the price table changed while editing: each line whose product
// is found takes the product's VL_VENDA_ price for that letter (table B reads VL_VENDA_B), and its
// total is recomputed.
void TmovNotas::cbxTabelaExit() {
    Dataset& n = notas();
    const QString table = n.value(QStringLiteral("TP_TABELA")).toString();
    if (!n.isEditing() || table.isEmpty() || n.value(QStringLiteral("TP_TABELA")) == m_tabelaOnEnter)
        return;
    m_tabelaOnEnter = n.value(QStringLiteral("TP_TABELA"));
    Dataset& lines = k().tblNotasProdutos;
    // When there are lines the user must confirm; declining keeps the new table letter but the old
    // prices.
    if (lines.recordCount() > 0 &&
        !dialogs().confirm(str("Todos os valores dos produtos serão alterados para a tabela selecionada. Confirma?")))
        return;
    Dataset& produtos = k().tblProdutos;
    const QString priceField = QStringLiteral("VL_VENDA_") + table.left(1);
    // Lines are visited by position with setRecNo, so the dataset ends on the last line.
    for (int row = 0; row < lines.recordCount(); ++row) {
        lines.setRecNo(row);
        const QVariant product = lines.value(QStringLiteral("ID_PRODUTO"));
        // Lines with no product, products not found and prices of 0 or less keep their values.
        if (product.isNull() || !produtos.locate(QStringLiteral("ID_PRODUTO"), product))
            continue;
        const double price = produtos.value(priceField).toDouble();
        if (price <= 0 || !lines.edit())
            continue;
        lines.setValue(QStringLiteral("VL_UNITARIO"), price);
        lines.setValue(QStringLiteral("VL_TOTAL"),
                       InvoiceLineTotal(lines.value(QStringLiteral("NR_QUANTIDADE")).toDouble(), price,
                                        lines.value(QStringLiteral("PR_DESCONTO")).toDouble())
                           .toDouble());
        // A line that fails to post is cancelled and the loop goes on.
        if (!lines.post())
            lines.cancel();
    }
    SomarItens();
}

// For every invoice in the current list, replaces the labour line descriptions with the service
// name from SRV_SERVICOS; lines whose service is not found keep theirs. Each invoice is its own
// statement, with no transaction.
void TmovNotas::mnuAcertarServicosClick() {
    Dataset& n = notas();
    // The invoice must be in Browse first; fetchAll then makes every listed invoice part of the
    // loop.
    if (!n.checkBrowseMode())
        return;
    n.fetchAll();
    Connection& c = context().sistema->connection();
    const int id = n.fieldIndex(QStringLiteral("ID_NOTA"));
    for (int row = 0; row < n.fetchedCount(); ++row)
        c.execute(QStringLiteral("UPDATE SRV_NOTAS_SERVICOS l SET l.TX_DESCRICAO = (SELECT s.TX_DESCRICAO FROM "
                                 "SRV_SERVICOS s WHERE s.ID_SERVICO = l.ID_SERVICO) WHERE l.ID_NOTA = :ID_NOTA AND "
                                 "EXISTS (SELECT 1 FROM SRV_SERVICOS s WHERE s.ID_SERVICO = l.ID_SERVICO)"),
                  {{QStringLiteral("ID_NOTA"), n.valueAt(row, id)}});
    k().tblNotasServicos.refresh();
}

// ------------------------------------------------------------------------------ receivables

void TmovNotas::btnLancarRecebimentosClick() {
    Dataset& n = notas();
    const std::pair<const char*, const char*> required[] = {
        {"ID_FORMARECEBIMENTO", "Selecione a Forma de Recebimento"},
        {"ID_PRAZORECEBIMENTO", "Selecione o Prazo de Recebimento"},
        {"ID_CONTA_CREDITO", "Selecione a Conta de Recebimento"}};
    for (const auto& [field, text] : required)
        if (n.value(QLatin1String(field)).isNull()) {
            dialogs().message(str(text));
            return;
        }
    // The receivables belong to a stored invoice.
    if (n.state() == Dataset::State::Insert && (!n.post() || !n.edit()))
        return;
    auto v = [&n](const char* f) { return n.value(QLatin1String(f)); };
    const QDate issued = v("DT_EMISSAO").toDate();
    const QString code = v("CD_NOTA").toString();
    TdtmQuennet& q = *context().quennet;
    const QList<Instalment> instalments =
        q.GenerateInstalments(v("ID_PRAZORECEBIMENTO"), moneyOf(v("VL_NOTA")), issued, code);
    // TP_PRAZO is read from the current row of tblPrazosRecebimento. A fixed term (F) sets
    // TP_SITUACAO A, TP_COBRANCA S and the invoice's issue date and account on each row; any other
    // term copies CD_DEBITO into CD_CREDITO.
    const bool fixed = q.tblPrazosRecebimento.value(QStringLiteral("TP_PRAZO")).toString() == QLatin1String("F");
    QList<QVariantMap> rows;
    for (const Instalment& i : instalments) {
        QVariantMap r = TdtmQuennet::InstalmentValues(i);
        if (fixed) {
            r.insert(QStringLiteral("TP_SITUACAO"), QStringLiteral("A"));
            r.insert(QStringLiteral("DT_EMISSAO"), v("DT_EMISSAO"));
            r.insert(QStringLiteral("ID_CONTA_CREDITO"), v("ID_CONTA_CREDITO"));
            r.insert(QStringLiteral("TP_COBRANCA"), S);
        } else {
            r.insert(QStringLiteral("CD_CREDITO"), i.CD_DEBITO);
        }
        rows << r;
    }

    // Bank collection: the receiving account numbers the documents and gives the slip charges.
    Connection& c = context().sistema->connection();
    QVariant bankId;
    qlonglong number = 0;
    Query bank(c, QStringLiteral("SELECT ID_CONTABANCARIA, ID_FORMARECEBIMENTO, TP_DOCUMENTO, CD_DOCUMENTO, "
                                 "VL_COBRANCA FROM CTR_CONTASBANCARIAS WHERE ID_PLANOCONTA = :ID"));
    bank.bind(QStringLiteral("ID"), v("ID_CONTA_CREDITO"));
    // Bank collection applies when the account on this chart key uses the invoice's payment method
    // and has TP_DOCUMENTO "A"; otherwise the rows keep the values set above.
    if (bank.exec() && bank.next() && bank.value(1) == v("ID_FORMARECEBIMENTO") &&
        bank.value(2).toString() == QLatin1String("A")) {
        bankId = bank.value(0);
        // The counter text is trimmed before conversion, and text that does not convert gives 0.
        number = bank.value(3).toString().trimmed().toLongLong();
        const QVariant fee = bank.value(4);
        bank.close();
        const double juros = q.Configuracao(QStringLiteral("PR_JUROS")).toDouble();
        const double multa = q.Configuracao(QStringLiteral("PR_MULTA")).toDouble();
        const double descontoDia = q.Configuracao(QStringLiteral("PR_DESCONTO_DIA")).toDouble();
        const double descontoFixo = q.Configuracao(QStringLiteral("PR_DESCONTO_FIXO")).toDouble();
        QList<SlipMessageRow> messages;
        Query m(c, QStringLiteral("SELECT TX_MENSAGEM, TP_MES FROM CTR_MENSAGENS ORDER BY TX_MENSAGEM"));
        if (m.exec())
            while (m.next())
                messages << SlipMessageRow{m.value(0).toString(), m.value(1).toString()};
        // The customer's birth date feeds the slip messages; a customer not found gives an invalid
        // date.
        const QDate birth =
            q.LocateCustomer(v("ID_CLIENTE")) ? q.tblClientes.value(QStringLiteral("DT_NASCIMENTO")).toDate() : QDate();
        // Each row takes the next number and charges that are percentages of its value: with
        // CD_DOCUMENTO 120 and PR_JUROS 2, a first row of 200.00 gets CD_CREDITO 00121 and
        // VL_BOLETO_JUROS 4.00.
        for (QVariantMap& r : rows) {
            ++number;
            const Money value = moneyOf(r.value(QStringLiteral("VL_DOCUMENTO")));
            const QDate due = r.value(QStringLiteral("DT_VENCIMENTO")).toDate();
            r.insert(QStringLiteral("PR_BOLETO_JUROS"), juros);
            r.insert(QStringLiteral("PR_BOLETO_MULTA"), multa);
            r.insert(QStringLiteral("PR_BOLETO_DESCONTO_DIA"), descontoDia);
            r.insert(QStringLiteral("PR_BOLETO_DESCONTO_FIXO"), descontoFixo);
            // The messages begin with the invoice number line, followed after a carriage return by
            // the text built from CTR_MENSAGENS for this due date, value and rates.
            r.insert(QStringLiteral("TL_MENSAGENS"),
                     QStringLiteral("NOTA FISCAL Nº ") + code + QLatin1Char('\r') +
                         BuildSlipMessages(messages, QStringLiteral("1"), due, birth, value, juros, multa,
                                           descontoDia, descontoFixo));
            r.insert(QStringLiteral("VL_BOLETO_JUROS"), (value * juros / 100).toDouble());
            r.insert(QStringLiteral("VL_BOLETO_MULTA"), (value * multa / 100).toDouble());
            r.insert(QStringLiteral("VL_BOLETO_DESCONTO_DIA"), (value * descontoDia / 100).toDouble());
            r.insert(QStringLiteral("VL_BOLETO_DESCONTO_FIXO"), (value * descontoFixo / 100).toDouble());
            r.insert(QStringLiteral("CD_CREDITO"), QStringLiteral("%1").arg(number, 5, 10, QLatin1Char('0')));
            r.insert(QStringLiteral("VL_BOLETO_TAXA"), fee);
        }
    }
    // The insert rule reads the customer's mirror account: the customer list stands on it
    // before the transaction starts.
    q.LocateCustomer(v("ID_CLIENTE"));

    Dataset& recs = k().tblNotasRecebimentos;
    // The receivables must be in Browse before the transaction, and fetchAll loads every row so
    // the loop below deletes them all.
    if (!recs.checkBrowseMode())
        return;
    recs.fetchAll();
    bool ok = false;
    {
        // The old receivables, the new ones and the account's number: all or nothing.
        TransactionScope scope(c);
        ok = !scope.failed();
        // Deletes from the first row until the table is empty; the first failed delete ends the
        // loop with ok false.
        while (ok && !recs.isEmpty()) {
            recs.first();
            ok = recs.deleteRecord();
        }
        for (const QVariantMap& r : rows) {
            // The first failed append or post stops the inserts.
            if (!ok || !(ok = recs.append()))
                break;
            for (auto it = r.cbegin(); it != r.cend(); ++it)
                recs.setValue(it.key(), it.value());
            ok = recs.post();
        }
        // The account keeps the last number used, in the same transaction as the rows.
        if (ok && !bankId.isNull())
            ok = c.execute(QStringLiteral("UPDATE CTR_CONTASBANCARIAS SET CD_DOCUMENTO = :NUMERO WHERE "
                                          "ID_CONTABANCARIA = :ID"),
                           {{QStringLiteral("NUMERO"), QStringLiteral("%1").arg(number, 5, 10, QLatin1Char('0'))},
                            {QStringLiteral("ID"), bankId}});
        ok = ok && scope.commit();
    }
    // A row left in Insert by a failed step is cancelled; the grid is read again in every case.
    if (!ok) {
        if (recs.isEditing())
            recs.cancel();
    }
    recs.refresh();
}

// Opens the registered charge printing window on this invoice, passing its id, the "SRV" and "C"
// codes and a print flag.
void TmovNotas::btnImprimirBoletosClick() {
    Dataset& n = notas();
    const QVariant account = n.value(QStringLiteral("ID_CONTA_CREDITO"));
    if (account.isNull()) {
        dialogs().message(str("Você deve selecionar uma conta corrente antes de imprimir o boleto."));
        return;
    }
    Dataset& correntes = context().quennet->tblContasCorrente;
    // The current-account list is read again before the locate, so it matches the database at this
    // moment.
    correntes.refresh();
    if (!correntes.locate(QStringLiteral("ID_PLANOCONTA"), account)) {
        dialogs().message(str("Selecione a Conta de Crédito"));
        return;
    }
    const QString window = QStringLiteral("TfrmCobrancaImpressao");
    // Without a window registry, or when the registry lacks that window, a warning is shown
    // instead.
    if (!context().windows || !context().windows->contains(window)) {
        dialogs().message(str("A impressão de cobranças não está disponível nesta instalação."),
                          Dialogs::Kind::Warning);
        return;
    }
    context().windows->open(window, context(), this,
                            QVariantMap{{QStringLiteral("ID_LANCAMENTO"), n.value(QStringLiteral("ID_NOTA"))},
                                        {QStringLiteral("TP_LANCAMENTO"), QStringLiteral("SRV")},
                                        {QStringLiteral("TP_DOCUMENTO"), QStringLiteral("C")},
                                        {QStringLiteral("IMPRIMIR"), true}});
}

// ------------------------------------------------------------------------------ printing

void TmovNotas::btnImprimirClick() {
    Dataset& n = notas();
    if (n.isEditing()) {
        dialogs().message(str("A NOTA DE SERVIÇO deve ser confirmada antes da impressão"));
        return;
    }
    if (n.isEmpty())
        return;
    if (n.value(QStringLiteral("TP_SITUACAO")).toString() == QLatin1String("X")) {
        dialogs().message(str("ESTA NOTA DE SERVIÇO FOI CANCELADA E NÃO PODE SER EMITIDA"));
        return;
    }
    // The first 15 labour lines; the rows left blank stay on the form.
    MemoryPipeline lista(QStringLiteral("Lista"), {QStringLiteral("TX_DESCRICAO"), QStringLiteral("VL_TOTAL")});
    Dataset& servicos = k().tblNotasServicos;
    servicos.fetchAll();
    const int descricao = servicos.fieldIndex(QStringLiteral("TX_DESCRICAO"));
    const int total = servicos.fieldIndex(QStringLiteral("VL_TOTAL"));
    // The list always gets exactly 15 rows: with 4 labour lines it holds those 4 and 11 blank
    // rows, and lines past the 15th are left out.
    for (int row = 0; row < 15; ++row) {
        if (row < servicos.fetchedCount())
            lista.addRow({servicos.valueAt(row, descricao), servicos.valueAt(row, total)});
        else
            lista.addRow({QVariant(), QVariant()});
    }
    TdtmQuennet& q = *context().quennet;
    if (!q.LocateCustomer(n.value(QStringLiteral("ID_CLIENTE")))) {
        dialogs().message(str("O CLIENTE SELECIONADO NÃO FOI LOCALIZADO PARA IMPRESSÃO"));
        return;
    }
    Dataset& centros = q.tblCentrosCusto;
    const QVariant centro = n.value(QStringLiteral("ID_CENTROCUSTO"));
    if (centro.isNull() || !centros.locate(QStringLiteral("ID_CENTROCUSTO"), centro)) {
        dialogs().message(str("O CENTRO DE CUSTO SELECIONADO NÃO FOI LOCALIZADO PARA IMPRESSÃO"));
        return;
    }
    // Only the tax fields are copied for the retention texts; the rest of InvoiceTotals keeps its
    // defaults.
    auto d = [&n](const char* f) { return n.value(QLatin1String(f)).toDouble(); };
    auto s = [&n](const char* f) { return n.value(QLatin1String(f)).toString(); };
    InvoiceTotals t;
    t.PR_INSS = d("PR_INSS");
    t.VL_INSS = Money::fromDouble(d("VL_INSS"));
    t.TP_INSS_RETIDO = s("TP_INSS_RETIDO");
    t.PR_IRRF = d("PR_IRRF");
    t.VL_IRRF = Money::fromDouble(d("VL_IRRF"));
    t.TP_IRRF_RETIDO = s("TP_IRRF_RETIDO");
    t.PR_ISS = d("PR_ISS");
    t.VL_ISS = Money::fromDouble(d("VL_ISS"));
    t.TP_ISS_RETIDO = s("TP_ISS_RETIDO");
    t.PR_FEDERAIS = d("PR_FEDERAIS");
    t.VL_FEDERAIS = Money::fromDouble(d("VL_FEDERAIS"));
    t.TP_FEDERAIS_RETIDO = s("TP_FEDERAIS_RETIDO");
    t.TX_FEDERAIS_LEI = s("TX_FEDERAIS_LEI");
    t.VL_RETENCOES = Money::fromDouble(d("VL_RETENCOES"));
    t.VL_NOTA = Money::fromDouble(d("VL_NOTA"));
    FieldValuePipeline retencoes(QStringLiteral("Retencoes"));
    // Both texts stay empty when there are no retentions.
    const QString retained = t.VL_RETENCOES > Money() ? RetentionsText(t) : QString();
    const QString net = t.VL_RETENCOES > Money() ? RetentionsNetText(t) : QString();
    retencoes.addField(QStringLiteral("TL_RETENCOES"), [retained] { return retained; });
    retencoes.addField(QStringLiteral("TL_RETENCOES_LIQUIDO"), [net] { return net; });

    FieldValuePipeline serie(QStringLiteral("Serie"));
    const QString serieCode = m_serieCode;
    serie.addField(QStringLiteral("CD_SERIE"), [serieCode] { return serieCode; });
    DatasetPipeline nota(QStringLiteral("Nota"), n, DatasetPipeline::Rows::Current);
    DatasetPipeline cliente(QStringLiteral("Cliente"), q.tblClientes, DatasetPipeline::Rows::Current);
    DatasetPipeline recebimentos(QStringLiteral("Recebimentos"), k().tblNotasRecebimentos);
    DatasetPipeline linhasServicos(QStringLiteral("Servicos"), servicos);
    DatasetPipeline linhasProdutos(QStringLiteral("Produtos"), k().tblNotasProdutos);
    Report report{QStringLiteral("Formulário de Notas de Serviço - Série: ") + m_serieCode,
                  BuiltInInvoiceForm(QStringLiteral("Formulário de Notas de Serviço - Série: ") + m_serieCode), {}};
    for (ReportPipeline* p : std::initializer_list<ReportPipeline*>{&nota, &cliente, &recebimentos, &linhasServicos,
                                                                    &linhasProdutos, &lista, &retencoes, &serie})
        report.pipelines.add(p);
    TdtmSistema& sis = *context().sistema;
    // The located customer's name and e-mail are stored on the system module before the preview
    // opens.
    sis.EmailRecipientName = q.tblClientes.value(QStringLiteral("TX_NOME")).toString();
    sis.EmailRecipientAddress = q.tblClientes.value(QStringLiteral("TX_EMAIL")).toString();
    PreviewReport(context(), report, this);
    // After the preview the invoice is marked E; if the post fails, the change is cancelled.
    if (n.edit()) {
        n.setValue(QStringLiteral("TP_SITUACAO"), QStringLiteral("E"));
        if (!n.post())
            n.cancel();
    }
}

// Previews the DARF form from the current invoice and its located customer; a customer not found
// stops it.
void TmovNotas::btnImprimirDARFClick() {
    Dataset& n = notas();
    TdtmQuennet& q = *context().quennet;
    if (!q.LocateCustomer(n.value(QStringLiteral("ID_CLIENTE")))) {
        dialogs().message(str("O CLIENTE SELECIONADO NÃO FOI LOCALIZADO PARA IMPRESSÃO"));
        return;
    }
    DatasetPipeline nota(QStringLiteral("Nota"), n, DatasetPipeline::Rows::Current);
    DatasetPipeline cliente(QStringLiteral("Cliente"), q.tblClientes, DatasetPipeline::Rows::Current);
    Report report{QStringLiteral("DARF"), BuiltInDarf(), {}};
    report.pipelines.add(&nota);
    report.pipelines.add(&cliente);
    PreviewReport(context(), report, this);
}

// ------------------------------------------------------------------------------ cancel and delete

void TmovNotas::mnuCancelarNotaClick() {
    // Cancels the current invoice by setting TP_SITUACAO to X and deleting its receivables in one
    // transaction. It is refused while editing or on an empty list. On failure the edit is
    // cancelled and the invoice read again; the receivables and the label are refreshed either
    // way.
    Dataset& n = notas();
    if (n.isEditing()) {
        dialogs().message(pendingChangesText(), Dialogs::Kind::Confirmation);
        return;
    }
    if (n.isEmpty())
        return;
    Connection& c = context().sistema->connection();
    bool ok = false;
    {
        TransactionScope scope(c);
        ok = !scope.failed() && n.edit();
        if (ok) {
            n.setValue(QStringLiteral("TP_SITUACAO"), QStringLiteral("X"));
            ok = n.post();
        }
        // ID_NOTA is read after the post, from the same row.
        ok = ok && c.execute(QStringLiteral("DELETE FROM CTR_RECEBIMENTOS R WHERE ") + TdtmKestrel::InvoiceReceivablesCondition,
                             {{QStringLiteral("ID_NOTA"), n.value(QStringLiteral("ID_NOTA"))}});
        ok = ok && scope.commit();
    }
    if (!ok) {
        if (n.isEditing())
            n.cancel();
        n.refresh();
    }
    k().tblNotasRecebimentos.refresh();
    dtsDBDataChange();
}

// Every button but Delete goes to the base window. Delete is handled here and always returns
// false, so the navigator's own delete never runs.
bool TmovNotas::navPrincipalBeforeAction(DBNavigator::Button button) {
    if (button != DBNavigator::Delete)
        return TmstCadastro::navPrincipalBeforeAction(button);
    Dataset& n = notas();
    if (isEditing()) {
        dialogs().message(pendingChangesText(), Dialogs::Kind::Confirmation);
        return false;
    }
    if (n.isEmpty())
        return false;
    if (n.value(QStringLiteral("TP_SITUACAO")).toString() == QLatin1String("X")) {
        dialogs().message(str("Esta NOTA DE SERVIÇO foi CANCELADA e não pode ser APAGADA."));
        return false;
    }
    // Only an invoice whose number IsCurrentNumber accepts for the series counter can be deleted;
    // any other one can only be cancelled.
    if (!context().sistema->IsCurrentNumber(counter(), n.value(QStringLiteral("CD_NOTA")).toString())) {
        dialogs().message(str("Esta NOTA DE SERVIÇO não pode mais ser apagada, somente CANCELADA."));
        return false;
    }
    if (dialogs().confirm(str("Todos os serviços e recebimentos lançados serão apagados. Confirma?")))
        deleteInvoice();
    navPrincipal->updateButtons();
    return false;
}

// Deletes the labour and material lines, the receivables and the invoice, then returns the number
// to the series counter, all in one transaction. returned starts true, so the message tells the
// two failures apart: a failed delete shows the first text, a refused ReturnNumber the second.
bool TmovNotas::deleteInvoice() {
    Dataset& n = notas();
    TdtmSistema& sis = *context().sistema;
    Connection& c = sis.connection();
    const QVariantMap key{{QStringLiteral("ID_NOTA"), n.value(QStringLiteral("ID_NOTA"))}};
    const QString number = n.value(QStringLiteral("CD_NOTA")).toString();
    bool deleted = false;
    bool returned = true;
    {
        // Lines, receivables, the invoice and its number together: a refusal leaves it whole.
        TransactionScope scope(c);
        deleted = !scope.failed() &&
                  c.execute(QStringLiteral("DELETE FROM SRV_NOTAS_SERVICOS WHERE ID_NOTA = :ID_NOTA"), key) &&
                  c.execute(QStringLiteral("DELETE FROM SRV_NOTAS_PRODUTOS WHERE ID_NOTA = :ID_NOTA"), key) &&
                  c.execute(QStringLiteral("DELETE FROM CTR_RECEBIMENTOS R WHERE ") + TdtmKestrel::InvoiceReceivablesCondition,
                            key) &&
                  n.deleteRecord();
        if (deleted)
            returned = sis.ReturnNumber(counter(), number);
        deleted = deleted && returned && scope.commit();
    }
    if (!deleted) {
        n.refresh();
        dialogs().message(returned ? str("Não foi possível APAGAR completamente esta NOTA DE SERVIÇO.")
                                   : str("Ocorreu um ERRO no CANCELAMENTO da numeração."),
                          Dialogs::Kind::Warning);
    }
    // The detail tables are read again in every case.
    for (Dataset* d : {&k().tblNotasServicos, &k().tblNotasProdutos, &k().tblNotasRecebimentos})
        d->refresh();
    return deleted;
}

// ------------------------------------------------------------------------------ selection

void TmovNotas::btnSelecionarClick() {
    if (isEditing()) {
        dialogs().message(pendingChangesText(), Dialogs::Kind::Confirmation);
        return;
    }
    // The fixed " AND 1 = 1" makes the conditions start with AND even when no box is filled, as
    // openList needs.
    QString where = QStringLiteral(" AND 1 = 1");
    QVariantMap params;
    const QString nota = edtSelNota->text().trimmed();
    if (!nota.isEmpty()) {
        where += QStringLiteral(" AND CD_NOTA = :CD_NOTA");
        params.insert(QStringLiteral("CD_NOTA"), nota);
    }
    // The empty first entry carries an invalid QVariant, so both tests skip it.
    if (cbxSelCentroCusto->currentData().isValid() && !cbxSelCentroCusto->currentData().isNull()) {
        where += QStringLiteral(" AND ID_CENTROCUSTO = :ID_CENTROCUSTO");
        params.insert(QStringLiteral("ID_CENTROCUSTO"), cbxSelCentroCusto->currentData());
    }
    if (cbxSelCliente->currentData().isValid() && !cbxSelCliente->currentData().isNull()) {
        where += QStringLiteral(" AND ID_CLIENTE = :ID_CLIENTE");
        params.insert(QStringLiteral("ID_CLIENTE"), cbxSelCliente->currentData());
    }
    const QDate from = dateOf(edtSelDataInicio->text());
    if (from.isValid()) {
        where += QStringLiteral(" AND DT_EMISSAO >= :DT_INICIO");
        params.insert(QStringLiteral("DT_INICIO"), from.startOfDay());
    }
    const QDate to = dateOf(edtSelDataFim->text());
    if (to.isValid()) {
        // The whole last day counts.
        where += QStringLiteral(" AND DT_EMISSAO < :DT_FIM");
        // An end date D is sent as midnight of the day after D and compared with <, so an issue at
        // any hour of D is included.
        params.insert(QStringLiteral("DT_FIM"), to.addDays(1).startOfDay());
    }
    // The situation data is A, E or X, or empty for the blank entry.
    const QString situacao = cbxSelSituacao->currentData().toString();
    if (!situacao.isEmpty()) {
        where += QStringLiteral(" AND TP_SITUACAO = :TP_SITUACAO");
        params.insert(QStringLiteral("TP_SITUACAO"), situacao);
    }
    openList(where, params);
    if (notas().isEmpty()) {
        dialogs().message(str("NÃO EXISTEM REGISTROS PARA ESTA SELEÇÃO"));
        openList(QString(), {});
    }
    notas().first();
}

// Drops every selection condition and moves to the first invoice of the series; refused while
// editing.
void TmovNotas::btnTodosClick() {
    if (isEditing()) {
        dialogs().message(pendingChangesText(), Dialogs::Kind::Confirmation);
        return;
    }
    openList(QString(), {});
    notas().first();
}
