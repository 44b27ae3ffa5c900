/*
 * Builds the financial configuration window: a tab widget whose first page edits the single
 * configuration row through DBEdits, followed by five pages that each pair a navigator with an
 * editable grid over one shared table of m_quennet. While the window is open, AccountSyncMode is
 * set to "C"; FormClose and the destructor both put back the saved value. Coded columns get
 * GridChoiceDelegates for drop-down lists or S/N check boxes. FormCloseQuery refuses to close
 * while any of these tables is still being edited.
 */
#include "finance/cadConfiguracaoFinanceira.h"

#include "db/DatasetModel.h"
#include "finance/GridChoiceDelegate.h"
#include "finance/dtmQuennet.h"
#include "forms/DBEdit.h"
#include "forms/DBGrid.h"
#include "forms/DBNavigator.h"
#include "forms/Dialogs.h"
#include "system/Context.h"

#include <QFormLayout>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
using Columns = QVector<DatasetModel::Column>;
// One compact column spec. readOnly defaults to false, so only an entry that sets it, here
// TP_GRUPO, is locked.
struct Col {
    const char* field;
    const char* title;
    int width;
    bool readOnly = false;
};
// Field names are ASCII and read as Latin-1, while titles are read as UTF-8, so accented titles
// such as "Classificação" keep their characters.
Columns columnsOf(std::initializer_list<Col> list) {
    Columns out;
    for (const Col& c : list) {
        DatasetModel::Column column;
        column.field = QLatin1String(c.field);
        column.title = QString::fromUtf8(c.title);
        column.width = c.width;
        column.readOnly = c.readOnly;
        out << column;
    }
    return out;
}
// The active/inactive codes shared by the accounts, banks, cash and cost-centre grids.
const QList<QPair<QString, QString>> kSituations = {{QStringLiteral("Ativo"), QStringLiteral("A")},
                                                    {QStringLiteral("Inativo"), QStringLiteral("I")}};
} // namespace

TcadConfiguracaoFinanceira::TcadConfiguracaoFinanceira(Context& context, QWidget* parent)
    : TmstMaster(context, QStringLiteral("TcadConfiguracaoFinanceira"), parent), m_quennet(*context.quennet) {
    setWindowTitle(QStringLiteral("Configuração Financeira"));
    // The previous mode is saved before it is overwritten, so FormClose and the destructor can
    // restore it.
    m_previousMode = m_quennet.AccountSyncMode;
    m_quennet.AccountSyncMode = QStringLiteral("C");

    // The configuration table is opened only if needed. When it is active but empty, a blank row
    // is appended and posted; if append() fails, nothing is posted.
    Dataset& cfg = m_quennet.tblConfiguracao;
    if (!cfg.isActive())
        cfg.open();
    // A new installation gets its configuration row here.
    if (cfg.isActive() && cfg.isEmpty() && cfg.append()) cfg.post();
    // Each table is opened if needed and registered with addDataset, so FormCloseQuery sees it
    // through datasets(). This loop must run before the bank page, because fromDataset reads
    // tblFormasRecebimento only when it is active.
    for (Dataset* d : {&m_quennet.tblPlanoContas, &m_quennet.tblContasBancarias,
                       &m_quennet.tblContasCaixa, &m_quennet.tblCentrosCustoTodos,
                       &m_quennet.tblMensagens, &m_quennet.tblFormasRecebimento}) {
        if (!d->isActive()) d->open();
        addDataset(d);
    }

    // The tab widget takes stretch 1 in the client layout, so it gets the window's spare height.
    pgcPaginas = new QTabWidget(this);
    pgcPaginas->setObjectName(QStringLiteral("pgcPaginas"));
    clientLayout()->addWidget(pgcPaginas, 1);
    // The configuration page gets only Edit, Post and Cancel, because it works on one existing
    // row; every list page gets all ten buttons.
    const QList<DBNavigator::Button> editing = {DBNavigator::Edit, DBNavigator::Post, DBNavigator::Cancel};
    const QList<DBNavigator::Button> all = {DBNavigator::First,  DBNavigator::Prior, DBNavigator::Next,
                                            DBNavigator::Last,   DBNavigator::Insert, DBNavigator::Delete,
                                            DBNavigator::Edit,   DBNavigator::Post,   DBNavigator::Cancel,
                                            DBNavigator::Refresh};

    // The configuration row.
    {
        auto* page = new QWidget(pgcPaginas);
        auto* layout = new QVBoxLayout(page);
        navConfiguracao = new DBNavigator(editing, page);
        navConfiguracao->setDataset(&cfg);
        layout->addWidget(navConfiguracao);
        auto* form = new QFormLayout;
        const std::pair<const char*, const char*> fields[] = {
            {"CD_CONTA_ATIVO", "Raiz do Ativo"},
            {"CD_CONTA_PASSIVO", "Raiz do Passivo"},
            {"CD_CONTA_RECEITAS", "Raiz das Receitas"},
            {"CD_CONTA_DESPESAS", "Raiz das Despesas"},
            {"CD_CONTA_CLIENTES", "Classificação das Contas de Clientes"},
            {"CD_CONTA_CONTASBANCARIAS", "Classificação das Contas Bancárias"},
            {"CD_CONTA_CONTASCAIXA", "Classificação das Contas Caixa"},
            {"CD_CONTA_FORNECEDORES", "Classificação das Contas de Fornecedores"},
            {"CD_CONTA_FUNCIONARIOS", "Classificação das Contas de Funcionários"},
            {"CD_CONTA_PAGAMENTOS", "Classificação dos Pagamentos"},
            {"PR_JUROS", "Juros ao Dia (%)"},
            {"PR_MULTA", "Multa (%)"},
            {"PR_DESCONTO_DIA", "Desconto por Dia de Antecipação (%)"},
            {"PR_DESCONTO_FIXO", "Desconto até o Vencimento (%)"},
        };
        for (const auto& [field, label] : fields) {
            auto* e = new DBEdit(page);
            // Each editor is named "edt" followed by its field, for example "edtPR_JUROS", and is
            // bound to that field of tblConfiguracao.
            e->setObjectName(QStringLiteral("edt") + QLatin1String(field));
            e->bind(&cfg, QLatin1String(field));
            form->addRow(QString::fromUtf8(label), e);
            edtConfiguracao << e;
        }
        layout->addLayout(form);
        layout->addStretch(1);
        pgcPaginas->addTab(page, QStringLiteral("Configuração"));
    }

    // A page with a navigator and an editable grid over one table.
    auto listPage = [&](const QString& title, Dataset& ds, const Columns& columns, DBGrid*& grid, DBNavigator*& nav) {
        auto* page = new QWidget(pgcPaginas);
        auto* layout = new QVBoxLayout(page);
        // The navigator and the grid are written back through the reference parameters, so the
        // member pointers are set once listPage returns.
        nav = new DBNavigator(all, page);
        nav->setDataset(&ds);
        // Deleting asks first, as every list window does; what is still in use is refused.
        nav->beforeAction = [this, nav, &ds](DBNavigator::Button button) {
            // Any button other than Delete goes ahead as usual.
            if (button != DBNavigator::Delete) return true;
            // deleteRecord runs only after the user confirms. If it returns false, the refusal
            // message is shown; declining deletes nothing and shows no message.
            if (dialogs().confirm(QStringLiteral("Deseja apagar este registro?")) &&
                !ds.deleteRecord())
                dialogs().message(
                    QStringLiteral(
                        "Este registro está sendo utilizado pelo sistema e não pode ser apagado"),
                    Dialogs::Kind::Confirmation);
            // The buttons are refreshed here because the dataset may have changed without the
            // navigator's own action running.
            nav->updateButtons();
            return false; // the navigator's own delete never runs
        };
        grid = new DBGrid(page);
        // The grid gets the window context's dialogs before its dataset and columns are set.
        grid->setDialogs(context.dialogs);
        grid->setDataset(&ds);
        grid->setEditable(true);
        // The columns go on the grid's model in list order, which is why columnOf's index into the
        // same list is the model column.
        grid->datasetModel()->setColumns(columns);
        layout->addWidget(nav);
        layout->addWidget(grid, 1);
        pgcPaginas->addTab(page, title);
        return grid;
    };
    // Returns the position of a field in the column list, or -1 when the field is not listed.
    auto columnOf = [](const Columns& columns, const char* field) {
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].field == QLatin1String(field))
                return i;
        return -1;
    };

    const Columns accounts = columnsOf({{"CD_CLASSIFICACAO", "Classificação", 14}, {"TX_TITULO", "Título", 36},
                              {"CD_PLANOCONTA", "Código", 10},          {"TP_CONTA", "Tipo", 10},
                              {"TP_GRUPO", "Grupo", 6, true},       {"TP_CONTACORRENTE", "Conta Corrente", 8},
                              {"TP_SITUACAO", "Situação", 9}});
    listPage(QStringLiteral("Plano de Contas"), m_quennet.tblPlanoContas, accounts, grdPlanoContas, navPlanoContas);
    // Account type codes: "A" shows Analítica and "S" shows Sintética.
    grdPlanoContas->setItemDelegateForColumn(
        columnOf(accounts, "TP_CONTA"),
        new GridChoiceDelegate({{QStringLiteral("Analítica"), QStringLiteral("A")},
                                {QStringLiteral("Sintética"), QStringLiteral("S")}},
                               grdPlanoContas));
    // The current-account flag is an S/N check box.
    grdPlanoContas->setItemDelegateForColumn(columnOf(accounts, "TP_CONTACORRENTE"),
                                             GridChoiceDelegate::checkBox(grdPlanoContas));
    grdPlanoContas->setItemDelegateForColumn(columnOf(accounts, "TP_SITUACAO"),
                                             new GridChoiceDelegate(kSituations, grdPlanoContas));

    // Every column the slips read.
    const Columns banks = columnsOf({{"TX_DESCRICAO", "Descrição", 30},
                                     {"TP_SITUACAO", "Situação", 9},
                                     {"TX_TITULAR", "Titular / Cedente", 30},
                                     {"TX_CNPJ", "CNPJ do Cedente", 18},
                                     {"TX_BANCO", "Banco", 20},
                                     {"CD_BANCO", "Cód. Banco", 5},
                                     {"CD_BANCO_DV", "DV", 3},
                                     {"CD_AGENCIA", "Agência", 8},
                                     {"CD_AGENCIA_DV", "DV", 3},
                                     {"CD_CONTA", "Conta", 10},
                                     {"CD_CONTA_DV", "DV", 3},
                                     {"CD_CARTEIRA", "Carteira", 5},
                                     {"CD_VARIACAO", "Variação", 5},
                                     {"CD_CONVENIO", "Convênio", 12},
                                     {"CD_CONTRATO", "Contrato", 12},
                                     {"CD_IDENTIFICADOR", "Identificador", 4},
                                     {"CD_COBRANCA", "Código de Cobrança", 12},
                                     {"TP_COBRANCA", "Documento de Cobrança", 12},
                                     {"TP_FORMATO", "Layout", 10},
                                     {"TP_REMESSA", "Remessa", 9},
                                     {"CD_DOCUMENTO", "Último Nosso Número", 10},
                                     {"TP_DOCUMENTO", "Numeração Automática", 6},
                                     {"VL_COBRANCA", "Taxa por Boleto", 10},
                                     {"ID_FORMARECEBIMENTO", "Forma de Recebimento do Boleto", 20},
                                     {"TX_LOCALPAGAMENTO_1", "Local de Pagamento 1", 40},
                                     {"TX_LOCALPAGAMENTO_2", "Local de Pagamento 2", 40}});
    listPage(QStringLiteral("Contas Bancárias"), m_quennet.tblContasBancarias, banks,
             grdContasBancarias, navContasBancarias);
    // Bank account situation uses the shared Ativo/Inativo list.
    grdContasBancarias->setItemDelegateForColumn(
        columnOf(banks, "TP_SITUACAO"), new GridChoiceDelegate(kSituations, grdContasBancarias));
    // The printed collection document of the account: slip, booklet or form.
    grdContasBancarias->setItemDelegateForColumn(
        columnOf(banks, "TP_COBRANCA"),
        new GridChoiceDelegate({{QStringLiteral("Boleto"), QStringLiteral("B")},
                                {QStringLiteral("Carnê"), QStringLiteral("C")},
                                {QStringLiteral("Formulário"), QStringLiteral("F")}},
                               grdContasBancarias));
    // The layout of the account's collection files ("Remessa de Cobrança").
    grdContasBancarias->setItemDelegateForColumn(
        columnOf(banks, "TP_REMESSA"),
        new GridChoiceDelegate({{QStringLiteral("CNAB 240"), QStringLiteral("240")},
                                {QStringLiteral("CNAB 400"), QStringLiteral("400")}},
                               grdContasBancarias));
    // Automatic numbering is an S/N check box toggled in place.
    grdContasBancarias->setItemDelegateForColumn(columnOf(banks, "TP_DOCUMENTO"),
                                                 GridChoiceDelegate::checkBox(grdContasBancarias));
    // The choices are copied from tblFormasRecebimento once, here. Payment methods added while the
    // window is open do not appear until it is rebuilt.
    grdContasBancarias->setItemDelegateForColumn(
        columnOf(banks, "ID_FORMARECEBIMENTO"),
        GridChoiceDelegate::fromDataset(m_quennet.tblFormasRecebimento, QStringLiteral("ID_FORMARECEBIMENTO"),
                                        QStringLiteral("TX_DESCRICAO"), grdContasBancarias));

    const Columns cash = columnsOf({{"TX_DESCRICAO", "Descrição", 30}, {"TP_SITUACAO", "Situação", 9},
                          {"CD_DOCUMENTO", "Último Recibo", 10}, {"TP_DOCUMENTO", "Numeração Automática", 6}});
    // Cash accounts get the same situation list and numbering check box as bank accounts.
    listPage(QStringLiteral("Contas Caixa"), m_quennet.tblContasCaixa, cash, grdContasCaixa, navContasCaixa);
    grdContasCaixa->setItemDelegateForColumn(columnOf(cash, "TP_SITUACAO"),
                                             new GridChoiceDelegate(kSituations, grdContasCaixa));
    grdContasCaixa->setItemDelegateForColumn(columnOf(cash, "TP_DOCUMENTO"),
                                             GridChoiceDelegate::checkBox(grdContasCaixa));

    const Columns centres = columnsOf({{"CD_CLASSIFICACAO", "Classificação", 10},
                                       {"TX_TITULO", "Título", 30},
                                       {"TX_NOME", "Nome", 30},
                                       {"TX_CNPJ", "CNPJ", 18},
                                       {"TX_IE", "Inscrição Estadual", 15},
                                       {"TX_IM", "Inscrição Municipal", 15},
                                       {"TX_ENDERECO", "Endereço", 30},
                                       {"NR_NUMERO", "Número", 6},
                                       {"TX_BAIRRO", "Bairro", 20},
                                       {"TX_CIDADE", "Cidade", 20},
                                       {"TX_ESTADO", "UF", 3},
                                       {"TX_CEP", "CEP", 9},
                                       {"CD_MUNICIPIO", "Código do Município", 10},
                                       {"TP_SITUACAO", "Situação", 9}});
    // Every centre, so an inactive one can be seen and made active again.
    listPage(QStringLiteral("Centros de Custo"), m_quennet.tblCentrosCustoTodos, centres,
             grdCentrosCusto, navCentrosCusto);
    // Cost-centre situation uses the shared list, so inactive centres show as Inativo.
    grdCentrosCusto->setItemDelegateForColumn(columnOf(centres, "TP_SITUACAO"),
                                              new GridChoiceDelegate(kSituations, grdCentrosCusto));

    const Columns messages = columnsOf({{"TX_MENSAGEM", "Mensagem", 60}, {"TP_MES", "Mês", 14}});
    listPage(QStringLiteral("Mensagens dos Boletos"), m_quennet.tblMensagens, messages, grdMensagens, navMensagens);
    // Month codes are "TD", "AN", then "01" to "12" with pt-BR month names. For example, m = 3
    // gives code "03".
    QList<QPair<QString, QString>> months = {{QStringLiteral("Todos os meses"), QStringLiteral("TD")},
                                             {QStringLiteral("Mês do aniversário"), QStringLiteral("AN")}};
    for (int m = 1; m <= 12; ++m)
        months.append({QLocale(QLocale::Portuguese, QLocale::Brazil).standaloneMonthName(m),
                       QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'))});
    grdMensagens->setItemDelegateForColumn(columnOf(messages, "TP_MES"), new GridChoiceDelegate(months, grdMensagens));
    // The starting size fits the wide bank grid.
    resize(900, 560);
}

// Restoring in the destructor covers a window destroyed without FormClose running.
TcadConfiguracaoFinanceira::~TcadConfiguracaoFinanceira() { m_quennet.AccountSyncMode = m_previousMode; }

// Closing is refused while any registered table is in edit mode, so an unposted row is neither
// lost nor silently kept.
bool TcadConfiguracaoFinanceira::FormCloseQuery() {
    for (const auto& d : datasets()) {
        if (d && d->isEditing()) {
            dialogs().message(QStringLiteral("Existem alterações pendendes, clique em CONFIRMAR ou CANCELAR"));
            return false;
        }
    }
    // tblConfiguracao is checked on its own because it is not among the datasets registered with
    // addDataset.
    if (m_quennet.tblConfiguracao.isEditing()) {
        dialogs().message(QStringLiteral("Existem alterações pendendes, clique em CONFIRMAR ou CANCELAR"));
        return false;
    }
    // When nothing is pending, the base class decides whether the window may close.
    return TmstMaster::FormCloseQuery();
}

void TcadConfiguracaoFinanceira::FormClose() {
    // The sync mode is restored here as well as in the destructor, so the shared object gets its
    // old value back as soon as the window closes.
    m_quennet.AccountSyncMode = m_previousMode;
    TmstMaster::FormClose();
}
