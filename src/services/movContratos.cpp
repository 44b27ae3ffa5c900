/*
 * Edits service contracts on the base record window: a header with customer, amounts and first due
 * date, and tabs for the contract text, notes and monthly receivables, with the base search page
 * renamed "Procurar". The contract table is the record dataset and its receivables table a detail
 * dataset. The header, the contract panel and the receivables tab accept input only while the
 * contract is in Edit or Insert. A "Selecionar" menu filters the list by situation. Deleting a
 * contract and generating its receivables each run inside one transaction, and generating also
 * advances the receiving bank account's slip counter in that transaction.
 */
#include "services/movContratos.h"

#include "core/Clock.h"
#include "core/ContractBilling.h"
#include "db/Connection.h"
#include "db/DatasetModel.h"
#include "db/Query.h"
#include "db/TransactionScope.h"
#include "finance/GridChoiceDelegate.h"
#include "finance/dtmQuennet.h"
#include "forms/DBComboBox.h"
#include "forms/DBDateEdit.h"
#include "forms/DBEdit.h"
#include "forms/DBGrid.h"
#include "forms/DBLookupCombo.h"
#include "forms/DBMemo.h"
#include "forms/DBNavigator.h"
#include "forms/Dialogs.h"
#include "reports/PreviewReport.h"
#include "reports/Report.h"
#include "services/RelatoriosContratos.h"
#include "services/ServiceControls.h"
#include "services/dtmKestrel.h"
#include "system/Context.h"
#include "system/dtmSistema.h"

#include <QActionGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace servicecontrols;

namespace {

// A key counts as empty when it is null or converts to 0, so a lookup left at 0 is treated the
// same as a blank one; text that does not convert to a number also gives 0.
bool emptyKey(const QVariant& v) { return v.isNull() || v.toLongLong() == 0; }

// Opens a dataset only when it is closed, so a table another window already opened is not opened
// again.
void openIfClosed(Dataset& d) {
    if (!d.isActive())
        d.open();
}

} // namespace

TmovContratos::TmovContratos(Context& context, QWidget* parent)
    : TmstCadastro(context, QStringLiteral("TmovContratos"), parent) {
    setWindowTitle(QStringLiteral("Contratos"));
    TdtmKestrel& k = *context.kestrel;
    TdtmQuennet& q = *context.quennet;
    // The lookup tables and the contract table are opened before any control binds to them, so the
    // combo boxes built below find their lists ready.
    for (Dataset* d : {&q.tblConfiguracao, &q.tblFormasRecebimento, &q.tblPrazosRecebimento, &q.tblContasCorrente,
                       &q.tblContasReceitas, &q.tblCentrosCusto, &q.tblContasBancarias, &k.tblListaClientes,
                       &k.tblVendedores, &k.tblContratos})
        openIfClosed(*d);
    Dataset* c = &k.tblContratos;
    Dataset* r = &k.tblContratosRecebimentos;

    mnuPrincipal = new QMenuBar(this);
    layout()->setMenuBar(mnuPrincipal);
    QMenu* selecionar = mnuPrincipal->addMenu(QStringLiteral("Selecionar"));
    auto* situations = new QActionGroup(this);
    // Each situation entry is a checkable action in one QActionGroup, which is exclusive by
    // default, so one entry stays checked; the situation letter is captured by value for the slot.
    const auto radio = [&](const char* caption, const QString& situation) {
        QAction* a = selecionar->addAction(QString::fromUtf8(caption));
        a->setCheckable(true);
        situations->addAction(a);
        connect(a, &QAction::triggered, this, [this, situation] { selectSituation(situation); });
        return a;
    };
    mnuAtivos = radio("Ativos", QStringLiteral("A"));
    mnuInativos = radio("Inativos", QStringLiteral("I"));
    // The "Cancelados" entry passes an empty situation, which selectSituation treats as turning
    // the filter off, so every contract shows.
    mnuCancelados = radio("Cancelados", QString());
    QMenu* impressao = mnuPrincipal->addMenu(QStringLiteral("Impressão"));
    mnuRelacaoContratos = impressao->addAction(QStringLiteral("Relação de Contratos"));
    connect(mnuRelacaoContratos, &QAction::triggered, this, &TmovContratos::mnuRelacaoContratosClick);

    // Header.
    grpCabecalho = new QGroupBox(this);
    auto* h = new QGridLayout(grpCabecalho);
    cbxCliente = lookup(c, QStringLiteral("ID_CLIENTE"), &k.tblListaClientes, QStringLiteral("ID_CLIENTE"),
                        QStringLiteral("TX_NOME"), grpCabecalho);
    place(h, 0, 0, QStringLiteral("Cliente"), cbxCliente, 3);
    // The situation box stores one letter per caption: A, X or E.
    cbxSituacao = choice(c, QStringLiteral("TP_SITUACAO"),
                         {{QStringLiteral("Ativo"), QStringLiteral("A")},
                          {QStringLiteral("Cancelado"), QStringLiteral("X")},
                          {QStringLiteral("Encerrado"), QStringLiteral("E")}},
                         grpCabecalho);
    place(h, 0, 4, QStringLiteral("Situação"), cbxSituacao);
    edtDescricao = edit(c, QStringLiteral("TX_DESCRICAO"), grpCabecalho);
    place(h, 1, 0, QStringLiteral("Descrição"), edtDescricao, 3);
    edtContrato = edit(c, QStringLiteral("CD_CONTRATO"), grpCabecalho);
    place(h, 1, 4, QStringLiteral("Nº Contrato"), edtContrato);
    edtValorTotal = edit(c, QStringLiteral("VL_TOTAL"), grpCabecalho);
    place(h, 2, 0, QStringLiteral("Valor Total do Contrato"), edtValorTotal);
    edtMeses = edit(c, QStringLiteral("NR_MESES"), grpCabecalho);
    place(h, 2, 2, QStringLiteral("Mêses"), edtMeses);
    edtValorMensal = edit(c, QStringLiteral("VL_MENSAL"), grpCabecalho);
    place(h, 2, 4, QStringLiteral("Valor Mensal"), edtValorMensal);
    edtVencimento = date(c, QStringLiteral("DT_VENCIMENTO"), grpCabecalho);
    place(h, 3, 0, QStringLiteral("Primeiro Vencimento"), edtVencimento);
    // The header goes into the client layout just above the tab control, so it stays visible
    // whichever tab is open.
    clientLayout()->insertWidget(clientLayout()->indexOf(pcClientes), grpCabecalho);

    // "Contrato".
    tabContrato = TabSheet1;
    pcClientes->setTabText(pcClientes->indexOf(TabSheet1), QStringLiteral("Contrato"));
    auto* page = new QVBoxLayout(TabSheet1);
    pnlContrato = new QWidget(TabSheet1);
    auto* g = new QGridLayout(pnlContrato);
    g->setContentsMargins(0, 0, 0, 0);
    edtDataContrato = date(c, QStringLiteral("DT_CONTRATO"), pnlContrato);
    place(g, 0, 0, QStringLiteral("Data do Contrato"), edtDataContrato);
    edtDataInicio = date(c, QStringLiteral("DT_INICIO"), pnlContrato);
    place(g, 0, 2, QStringLiteral("Data de Início"), edtDataInicio);
    edtDataTermino = date(c, QStringLiteral("DT_TERMINO"), pnlContrato);
    place(g, 0, 4, QStringLiteral("Data de Término"), edtDataTermino);
    cbxVendedor = lookup(c, QStringLiteral("ID_VENDEDOR"), &k.tblVendedores, QStringLiteral("ID_VENDEDOR"),
                         QStringLiteral("TX_NOME"), pnlContrato);
    // The salesman combo is created and bound to ID_VENDEDOR, but it is placed in no layout and
    // kept hidden.
    cbxVendedor->setVisible(false);
    mmoContrato = memo(c, QStringLiteral("TL_CONTRATO"), pnlContrato);
    g->addWidget(mmoContrato, 1, 0, 1, 6);
    page->addWidget(pnlContrato, 1);
    btnImprimirContrato = new QPushButton(QStringLiteral("Imprimir Contrato"), TabSheet1);
    btnImprimirContrato->setObjectName(QStringLiteral("btnImprimirContrato"));
    page->addWidget(btnImprimirContrato, 0, Qt::AlignRight);
    connect(btnImprimirContrato, &QPushButton::clicked, this, &TmovContratos::btnImprimirContratoClick);

    // "Observações".
    tabObservacoes = new QWidget(pcClientes);
    tabObservacoes->setObjectName(QStringLiteral("tabObservacoes"));
    auto* obs = new QVBoxLayout(tabObservacoes);
    mmoObservacoes = memo(c, QStringLiteral("TL_OBSERVACOES"), tabObservacoes);
    obs->addWidget(mmoObservacoes);
    // Index 1 puts the notes right after the contract page; the receivables page inserted at index
    // 2 follows, and the base window's other pages come after them.
    pcClientes->insertTab(1, tabObservacoes, QStringLiteral("Observações"));

    // "&Recebimentos".
    tabRecebimentos = new QWidget(pcClientes);
    tabRecebimentos->setObjectName(QStringLiteral("tabRecebimentos"));
    auto* rec = new QVBoxLayout(tabRecebimentos);
    auto* sel = new QGridLayout;
    // The receiving account is stored by its chart key ID_PLANOCONTA; btnLancarRecebimentosClick
    // later finds the bank account by that same key.
    cbxContaRecebimento = lookup(c, QStringLiteral("ID_CONTA_CREDITO"), &q.tblContasCorrente,
                                 QStringLiteral("ID_PLANOCONTA"), QStringLiteral("TX_TITULO"), tabRecebimentos);
    place(sel, 0, 0, QStringLiteral("Conta de Recebimento"), cbxContaRecebimento);
    cbxReceita = lookup(c, QStringLiteral("ID_CONTA_RECEITA"), &q.tblContasReceitas, QStringLiteral("ID_PLANOCONTA"),
                        QStringLiteral("TX_TITULO_RECEITA"), tabRecebimentos);
    place(sel, 0, 2, QStringLiteral("Descrição da Receita"), cbxReceita);
    cbxFormaRecebimento = lookup(c, QStringLiteral("ID_FORMARECEBIMENTO"), &q.tblFormasRecebimento,
                                 QStringLiteral("ID_FORMARECEBIMENTO"), QStringLiteral("TX_DESCRICAO"), tabRecebimentos);
    place(sel, 1, 0, QStringLiteral("Forma de Recebimento"), cbxFormaRecebimento);
    cbxPrazoRecebimento = lookup(c, QStringLiteral("ID_PRAZORECEBIMENTO"), &q.tblPrazosRecebimento,
                                 QStringLiteral("ID_PRAZORECEBIMENTO"), QStringLiteral("TX_DESCRICAO"), tabRecebimentos);
    place(sel, 1, 2, QStringLiteral("Prazo de Recebimento"), cbxPrazoRecebimento);
    cbxCentroCusto = lookup(c, QStringLiteral("ID_CENTROCUSTO"), &q.tblCentrosCusto, QStringLiteral("ID_CENTROCUSTO"),
                            QStringLiteral("TX_TITULO"), tabRecebimentos);
    place(sel, 2, 0, QStringLiteral("Centro de Custo"), cbxCentroCusto);
    rec->addLayout(sel);
    grdRecebimentos = new DBGrid(tabRecebimentos);
    grdRecebimentos->setObjectName(QStringLiteral("grdRecebimentos"));
    grdRecebimentos->setDataset(r);
    grdRecebimentos->setDialogs(&dialogs());
    grdRecebimentos->setEditable(true);
    grdRecebimentos->datasetModel()->setColumns({
        {QStringLiteral("TX_REFERENCIA"), QStringLiteral("Referência"), 8, {}, false},
        {QStringLiteral("DT_VENCIMENTO"), QStringLiteral("Dt Vencimento"), 10, QStringLiteral("dd/mm/yyyy"), false},
        {QStringLiteral("CD_CREDITO"), QStringLiteral("Nº Documento"), 10, {}, false},
        {QStringLiteral("VL_DOCUMENTO"), QStringLiteral("Valor Documento"), 12, QStringLiteral("#,##0.00"), false},
        {QStringLiteral("DT_RECEBIMENTO"), QStringLiteral("Dt Recebimento"), 10, QStringLiteral("dd/mm/yyyy"), false},
        {QStringLiteral("VL_RECEBIMENTO"), QStringLiteral("Valor Recebido"), 12, QStringLiteral("#,##0.00"), false},
        {QStringLiteral("NR_PARCELA"), QStringLiteral("Num.Parc."), 5, {}, false},
        {QStringLiteral("NR_PARCELAS"), QStringLiteral("Qtd.Parc."), 5, {}, false},
        {QStringLiteral("TP_COBRANCA"), QStringLiteral("CB"), 2, {}, false},
        {QStringLiteral("TP_NOTAFISCAL"), QStringLiteral("NF"), 2, {}, false},
        {QStringLiteral("TP_CONTABILIZAR"), QStringLiteral("Contabilizar"), 4, {}, false},
    });
    // Column 10 is TP_CONTABILIZAR, the eleventh entry of the list above, counting from 0; adding
    // or moving a column before it shifts this index.
    grdRecebimentos->setItemDelegateForColumn(10, GridChoiceDelegate::checkBox(grdRecebimentos));
    rec->addWidget(grdRecebimentos, 1);
    auto* bottom = new QHBoxLayout;
    // The receivables navigator offers only insert, delete, post and cancel; moving between rows
    // is done in the grid.
    navRecebimentos =
        new DBNavigator({DBNavigator::Insert, DBNavigator::Delete, DBNavigator::Post, DBNavigator::Cancel},
                        tabRecebimentos);
    navRecebimentos->setObjectName(QStringLiteral("navRecebimentos"));
    navRecebimentos->setDataset(r);
    bottom->addWidget(navRecebimentos);
    bottom->addStretch(1);
    btnLancarRecebimentos = new QPushButton(QStringLiteral("Lançar Recebimentos"), tabRecebimentos);
    btnLancarRecebimentos->setObjectName(QStringLiteral("btnLancarRecebimentos"));
    btnLancarRecebimentos->setToolTip(QStringLiteral("Gera Recebimentos"));
    bottom->addWidget(btnLancarRecebimentos);
    rec->addLayout(bottom);
    pcClientes->insertTab(2, tabRecebimentos, QStringLiteral("&Recebimentos"));
    connect(btnLancarRecebimentos, &QPushButton::clicked, this, &TmovContratos::btnLancarRecebimentosClick);

    // "Procurar": the description, the customer and the number.
    pcClientes->setTabText(pcClientes->indexOf(TabSheet2), QStringLiteral("Procurar"));
    // The contract table becomes the record dataset and the receivables a detail dataset of the
    // base window, with TX_DESCRICAO as the search field.
    setRecordDataset(c);
    addDataset(r);
    setSearchField(QStringLiteral("TX_DESCRICAO"));
    grdProcurar->datasetModel()->setColumns({
        {QStringLiteral("TX_DESCRICAO"), QStringLiteral("Descrição"), 50, {}, true},
        {QStringLiteral("TX_CLIENTE"), QStringLiteral("Cliente"), 40, {}, true},
        {QStringLiteral("CD_CONTRATO"), QStringLiteral("Contrato"), 10, {}, true},
    });
    // The receivables are opened only after they are registered with addDataset.
    openIfClosed(*r);

    // The editable areas follow the contract's state: enabled in Edit and Insert, locked in every
    // other state.
    connect(c, &Dataset::stateChanged, this, [this](Dataset::State s) {
        enableEditing(s == Dataset::State::Edit || s == Dataset::State::Insert);
    });
    // After Insert or Edit on the main navigator, and only if the window really entered editing,
    // the focus goes to the contract number.
    connect(navPrincipal, &DBNavigator::clicked, this, [this](DBNavigator::Button b) {
        if ((b == DBNavigator::Insert || b == DBNavigator::Edit) && isEditing())
            edtContrato->setFocus();
    });
    // Sets the initial enabled state, because stateChanged only fires on later changes.
    enableEditing(c->isEditing());
    // setChecked does not emit QAction::triggered, so the active-only filter is applied by calling
    // selectSituation directly.
    mnuAtivos->setChecked(true);
    selectSituation(QStringLiteral("A"));
    resize(860, 640);
}

Dataset& TmovContratos::contratos() { return context().kestrel->tblContratos; }

// Only the header group, the contract panel and the receivables tab follow editing; the print
// button sits outside pnlContrato and stays usable in Browse.
void TmovContratos::enableEditing(bool editing) {
    grpCabecalho->setEnabled(editing);
    pnlContrato->setEnabled(editing);
    tabRecebimentos->setEnabled(editing);
}

// An empty situation turns filtering off and leaves the last filter installed but inactive; any
// other letter replaces the filter with one that matches TP_SITUACAO exactly.
void TmovContratos::selectSituation(const QString& situation) {
    Dataset& c = contratos();
    if (situation.isEmpty()) {
        c.setFiltered(false);
        return;
    }
    c.setFilter([situation](const Dataset& d) { return d.value(QStringLiteral("TP_SITUACAO")).toString() == situation; });
    c.setFiltered(true);
}

// Returning false stops the navigator's action. Post continues to the base window only once a
// customer is chosen, Delete is always handled here, and every other button goes straight to the
// base window.
bool TmovContratos::navPrincipalBeforeAction(DBNavigator::Button button) {
    Dataset& c = contratos();
    if (button == DBNavigator::Post) {
        selectNext(); // what is being typed reaches the contract first
        // A contract in Browse passes through; only one being edited or inserted needs a customer,
        // and emptyKey makes a 0 key count as missing.
        if (c.isEditing() && emptyKey(c.value(QStringLiteral("ID_CLIENTE")))) {
            dialogs().message(QStringLiteral("Antes de confirmar você deve selecionar o cliente."),
                              Dialogs::Kind::Warning);
            cbxCliente->setFocus();
            return false;
        }
        return true;
    }
    if (button == DBNavigator::Delete) {
        // Deleting is refused while the window has unsaved changes, showing the base window's
        // pending-changes text.
        if (isEditing()) {
            dialogs().message(pendingChangesText(), Dialogs::Kind::Confirmation);
            return false;
        }
        // Nothing happens on an empty list or when the user declines; the warning appears only
        // when a confirmed deletion fails.
        if (!c.isEmpty() &&
            dialogs().confirm(QStringLiteral("Todos os produtos e recebimentos lançados serão apagados. Confirma?")) &&
            !deleteContract())
            dialogs().message(QStringLiteral("Este CONTRATO está sendo referenciado pelo programa e não pode ser apagado"),
                              Dialogs::Kind::Warning);
        // The buttons are refreshed by hand, because the deletion ran here rather than through the
        // navigator.
        navPrincipal->updateButtons();
        return false; // the navigator's own delete never runs
    }
    return TmstCadastro::navPrincipalBeforeAction(button);
}

// Runs the two DELETE statements and the record's own delete inside one TransactionScope; the &&
// chain stops at the first failure, so commit is reached only when each step succeeded.
bool TmovContratos::deleteContract() {
    Dataset& c = contratos();
    Dataset& r = context().kestrel->tblContratosRecebimentos;
    Connection& conn = sistema()->connection();
    const QVariant id = c.value(QStringLiteral("ID_CONTRATO"));
    // A receivable left in Edit or Insert is cancelled first, so the detail dataset is in Browse
    // before its rows are deleted in the database.
    if (r.isEditing())
        r.cancel();
    bool ok = false;
    {
        // The contract's own receivables and service items go with it, or nothing goes. Its
        // cost centre stays: other documents may use it.
        TransactionScope scope(conn);
        // The contract id is bound as :ID_CONTRATO into the shared TdtmKestrel condition text,
        // which is appended after the alias R.
        ok = !scope.failed() &&
             conn.execute(QStringLiteral("DELETE FROM CTR_RECEBIMENTOS R WHERE ") +
                              TdtmKestrel::ContractReceivablesCondition,
                          {{QStringLiteral("ID_CONTRATO"), id}}) &&
             conn.execute(QStringLiteral("DELETE FROM SRV_CONTRATOS_SERVICOS WHERE ID_CONTRATO = :ID_CONTRATO"),
                          {{QStringLiteral("ID_CONTRATO"), id}}) &&
             c.deleteRecord() && scope.commit();
    }
    // After a failure the contract and its receivables are read again, so the grids show what the
    // database kept.
    if (!ok) {
        c.refresh();
        r.refresh();
    }
    return ok;
}

// Regenerates the contract's receivables: it checks the contract, saves pending edits and computes
// the instalments, then in one transaction reserves slip numbers and replaces the rows.
void TmovContratos::btnLancarRecebimentosClick() {
    TdtmKestrel& k = *context().kestrel;
    TdtmQuennet& q = *context().quennet;
    Dataset& c = contratos();
    Dataset& r = k.tblContratosRecebimentos;
    // With no open contract there is nothing to generate.
    if (!c.isActive() || c.isEmpty())
        return;
    if (emptyKey(c.value(QStringLiteral("ID_FORMARECEBIMENTO")))) {
        dialogs().message(QStringLiteral("Selecione a Forma de Recebimento"), Dialogs::Kind::Warning);
        return;
    }
    if (emptyKey(c.value(QStringLiteral("ID_CLIENTE")))) {
        dialogs().message(QStringLiteral("Antes de confirmar você deve selecionar o cliente."), Dialogs::Kind::Warning);
        cbxCliente->setFocus();
        return;
    }
    // Pending receivable edits are saved before the contract's; a failed post stops here, so the
    // terms read below are the posted values.
    if (r.isEditing() && !r.post())
        return;
    if (c.isEditing() && !c.post())
        return;

    // Reads a field of the contract's current row by name.
    const auto v = [&c](const char* f) { return c.value(QLatin1String(f)); };
    ContractTerms terms;
    terms.CD_CONTRATO = v("CD_CONTRATO").toString();
    terms.TX_DESCRICAO = v("TX_DESCRICAO").toString();
    terms.NR_MESES = v("NR_MESES").toInt();
    terms.VL_MENSAL = Money::fromDouble(v("VL_MENSAL").toDouble());
    terms.DT_VENCIMENTO = v("DT_VENCIMENTO").toDate();
    SlipChargeRates rates;
    rates.PR_JUROS = q.Configuracao(QStringLiteral("PR_JUROS")).toDouble();
    rates.PR_MULTA = q.Configuracao(QStringLiteral("PR_MULTA")).toDouble();
    rates.PR_DESCONTO_DIA = q.Configuracao(QStringLiteral("PR_DESCONTO_DIA")).toDouble();
    rates.PR_DESCONTO_FIXO = q.Configuracao(QStringLiteral("PR_DESCONTO_FIXO")).toDouble();
    // Instalments are computed when the first due date is valid or when there are no months. A
    // contract with months but no valid date gets an empty list: NR_MESES 12 with a blank
    // DT_VENCIMENTO skips the computation and leads to the warning below.
    const QList<ContractInstalment> instalments =
        terms.DT_VENCIMENTO.isValid() || terms.NR_MESES <= 0 ? ContractMonthlyInstalments(terms, rates)
                                                             : QList<ContractInstalment>();
    // Only then is the user asked for the first due date, and the contract goes back to Edit so
    // the date can be typed in.
    if (instalments.isEmpty() && terms.NR_MESES > 0) {
        dialogs().message(QStringLiteral("Informe o Primeiro Vencimento"), Dialogs::Kind::Warning);
        c.edit();
        return;
    }

    Connection& conn = sistema()->connection();
    bool ok = false;
    {
        // Every database step below shares this scope; ok carries the first failure forward, so
        // later steps are skipped and commit is not reached.
        TransactionScope scope(conn);
        ok = !scope.failed();
        // Slip numbers from the receiving bank account, when it numbers automatically the
        // documents of this payment method. Its row stays locked until the receivables are in.
        QVariant bankAccount;
        // Stays 0 when the account does not number slips, and in that case CD_CREDITO is left out
        // of every row.
        int lastNumber = 0;
        Query bank(conn, QStringLiteral("SELECT FIRST 1 ID_CONTABANCARIA, ID_FORMARECEBIMENTO, TP_DOCUMENTO, "
                                        "CD_DOCUMENTO FROM CTR_CONTASBANCARIAS WHERE ID_PLANOCONTA = :ID"));
        bank.bind(QStringLiteral("ID"), v("ID_CONTA_CREDITO"));
        ok = ok && bank.exec();
        // Slips are numbered only when the first bank account on this chart key uses the
        // contract's payment method, has TP_DOCUMENTO "A", and there is at least one instalment.
        if (ok && bank.next() && bank.value(1).toLongLong() == v("ID_FORMARECEBIMENTO").toLongLong() &&
            bank.value(2).toString() == QLatin1String("A") && !instalments.isEmpty()) {
            bankAccount = bank.value(0);
            bank.close();
            ok = conn.execute(QStringLiteral("UPDATE CTR_CONTASBANCARIAS SET CD_DOCUMENTO = CD_DOCUMENTO "
                                             "WHERE ID_CONTABANCARIA = :ID"),
                              {{QStringLiteral("ID"), bankAccount}});
            // The counter is stored as text: trimming before the conversion turns "00041 " into
            // 41, and text that is not a number gives 0.
            lastNumber = conn.scalar(QStringLiteral("SELECT CD_DOCUMENTO FROM CTR_CONTASBANCARIAS "
                                                    "WHERE ID_CONTABANCARIA = :ID"),
                                     {{QStringLiteral("ID"), bankAccount}})
                             .toString()
                             .trimmed()
                             .toInt();
        }
        // Closing again here covers the path where the branch above was skipped.
        bank.close();
        QList<QVariantMap> rows;
        // Each numbered instalment takes the next number. With lastNumber 41 and three instalments
        // the rows get 00042, 00043 and 00044, and number ends at 44.
        int number = lastNumber;
        for (const ContractInstalment& i : instalments) {
            QVariantMap row;
            row.insert(QStringLiteral("CD_DEBITO"), i.CD_DEBITO);
            row.insert(QStringLiteral("NR_PARCELA"), i.NR_PARCELA);
            row.insert(QStringLiteral("NR_PARCELAS"), i.NR_PARCELAS);
            row.insert(QStringLiteral("VL_DOCUMENTO"), i.VL_DOCUMENTO.toDouble());
            row.insert(QStringLiteral("DT_VENCIMENTO"), i.DT_VENCIMENTO.startOfDay());
            row.insert(QStringLiteral("TX_REFERENCIA"), i.TX_REFERENCIA);
            row.insert(QStringLiteral("DT_EMISSAO"), i.DT_EMISSAO.startOfDay());
            row.insert(QStringLiteral("ID_CONTA_CREDITO"), v("ID_CONTA_CREDITO"));
            row.insert(QStringLiteral("TX_DESCRICAO"), i.TX_DESCRICAO);
            if (!bankAccount.isNull())
                row.insert(QStringLiteral("CD_CREDITO"), QStringLiteral("%1").arg(++number, 5, 10, QLatin1Char('0')));
            // Only the charges the instalment computation filled in are written; an empty optional
            // leaves that column out of the row.
            const std::pair<const char*, const std::optional<Money>*> charges[] = {
                {"VL_BOLETO_JUROS", &i.charges.VL_BOLETO_JUROS},
                {"VL_BOLETO_MULTA", &i.charges.VL_BOLETO_MULTA},
                {"VL_BOLETO_DESCONTO_DIA", &i.charges.VL_BOLETO_DESCONTO_DIA},
                {"VL_BOLETO_DESCONTO_FIXO", &i.charges.VL_BOLETO_DESCONTO_FIXO}};
            for (const auto& [field, charge] : charges)
                if (*charge)
                    row.insert(QLatin1String(field), (*charge)->toDouble());
            rows << row;
        }
        // The account's counter is set to the last number used, with the current user and time,
        // inside the same transaction as the rows.
        if (ok && !bankAccount.isNull())
            ok = conn.execute(QStringLiteral("UPDATE CTR_CONTASBANCARIAS SET CD_DOCUMENTO = :NUMERO, "
                                             "ID_USUARIO = :USUARIO, DT_ATUALIZACAO = :AGORA WHERE ID_CONTABANCARIA = :ID"),
                              {{QStringLiteral("NUMERO"), QStringLiteral("%1").arg(number, 5, 10, QLatin1Char('0'))},
                               {QStringLiteral("USUARIO"), sistema()->CurrentUserId},
                               {QStringLiteral("AGORA"), Clock::now()},
                               {QStringLiteral("ID"), bankAccount}});
        // The document carries the customer, the "SRV" code and the contract id;
        // RegenerateReceivables runs inside the same scope, so the commit happens only when it
        // succeeds.
        const TdtmQuennet::ReceivableDocument document{v("ID_CLIENTE"), QStringLiteral("SRV"), v("ID_CONTRATO"), {}};
        ok = ok && q.RegenerateReceivables(r, document, rows) && scope.commit();
    }
    // After a failed transaction the receivables grid is read again from the database.
    if (!ok)
        r.refresh();
    // The bank account list is read again whether or not the transaction committed, so a changed
    // CD_DOCUMENTO shows there.
    if (q.tblContasBancarias.isActive())
        q.tblContasBancarias.refresh();
    // The contract was posted above; it is put back in Edit here.
    c.edit();
}

// The list report needs the contract table in Browse; when checkBrowseMode returns false, nothing
// is printed.
void TmovContratos::mnuRelacaoContratosClick() {
    Dataset& c = contratos();
    if (!c.checkBrowseMode())
        return;
    // No Rows::Current is passed here, unlike the contract print, so the pipeline uses its default
    // row selection over the contract dataset.
    DatasetPipeline pipeline(QStringLiteral("Contratos"), c);
    Report report{QStringLiteral("Relação de Contratos"), relatoriosContratos::relacaoContratos(), {}};
    report.pipelines.add(&pipeline);
    PreviewReport(context(), report, this);
}

// Prints only the current contract, through a pipeline limited to the current row; a closed or
// empty table prints nothing.
void TmovContratos::btnImprimirContratoClick() {
    Dataset& c = contratos();
    if (!c.isActive() || c.isEmpty())
        return;
    DatasetPipeline pipeline(QStringLiteral("Contrato"), c, DatasetPipeline::Rows::Current);
    Report report{QStringLiteral("Contrato de Serviços"), relatoriosContratos::contrato(), {}};
    report.pipelines.add(&pipeline);
    PreviewReport(context(), report, this);
}
