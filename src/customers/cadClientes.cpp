/*
 * Implements the customer register window: a record form over the shared customer dataset, with
 * detail grids, list choices, search, selection marks, reports and labels. The constructor opens
 * the datasets, builds the menus and each page in turn, then hands the main and detail datasets to
 * the base register, which drives the navigator. The editing areas are enabled from Insert or Edit
 * until Post or Cancel. Which customers the list holds is kept in m_listWhere and m_listParams,
 * set by applyList and reused by the duplicate-document check, the letter jumps, the list report
 * and the labels, so each works on the list shown. Most list actions are refused while a record is
 * open.
 */
#include "customers/cadClientes.h"

#include "core/Formats.h"
#include "customers/CustomerFieldChecks.h"
#include "customers/CustomerSelection.h"
#include "customers/dtmCep.h"

#include "core/CommonFunctions.h"
#include "core/DocumentChecks.h"
#include "customers/EtiquetasClientes.h"
#include "customers/RelatoriosClientes.h"
#include "customers/dtmAmbrel.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/DatasetModel.h"
#include "db/Query.h"
#include "db/TransactionScope.h"
#include "finance/GridChoiceDelegate.h"
#include "finance/dtmQuennet.h"
#include "forms/DBCheckBox.h"
#include "forms/DBComboBox.h"
#include "forms/DBDateEdit.h"
#include "forms/DBEdit.h"
#include "forms/DBGrid.h"
#include "forms/DBLookupCombo.h"
#include "forms/DBMemo.h"
#include "forms/DBNavigator.h"
#include "forms/Dialogs.h"
#include "forms/FieldLink.h"
#include "forms/KeyRules.h"
#include "forms/StatusPanels.h"
#include "forms/WindowRegistry.h"
#include "reports/PreviewReport.h"
#include "reports/Report.h"
#include "system/Context.h"
#include "system/dtmSistema.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStringListModel>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

// Reads a list of the values in use the first time its box takes the focus after the window
// was opened or came back to the front: each list is a scan of the whole register, which
// opening the window or coming back to it should not wait for.
class UsedValuesOnFocus : public QObject {
public:
    // Parented to the edit, so it goes away with it; the filter stays installed for the edit's
    // whole life.
    UsedValuesOnFocus(QWidget* edit, Dataset* list) : QObject(edit), m_list(list) {
        edit->installEventFilter(this);
    }
    // Called on each activation of the window; the next focus-in reads the list again.
    void expire() { m_fresh = false; }

protected:
    // Always returns false, so the focus event still reaches the edit. Only the first focus-in
    // after expire() reads the list; later ones pass straight through.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusIn && !m_fresh) {
            m_fresh = true;
            // A list read before is refreshed and one never read is opened; either way the values
            // and counts are brought up to date.
            if (m_list->isActive())
                m_list->refresh();
            else
                m_list->open();
        }
        return false;
    }

private:
    // The used-value list, owned by the window, not by this object.
    Dataset* m_list;
    // Starts false, so the very first focus reads the list even before any expire() call.
    bool m_fresh = false;
};

namespace {

// The value TP_SELECIONADO takes when a row is marked; "N" is written when clearing the mark.
const QString S = QStringLiteral("S");

// Trimmed, so a field holding only spaces counts as empty in the required-field, blank-field and
// email checks.
QString text(const Dataset& d, const char* field) {
    return d.value(QLatin1String(field)).toString().trimmed();
}

// A label and its control in the next cells of a grid layout.
template <class W>
W* place(QGridLayout* grid, int row, int column, const QString& caption, W* control, int span = 1,
         QLabel** label = nullptr) {
    // The label's buddy is the control, so the caption's mnemonic focuses it. The control takes
    // column + 1 and spans span columns, which is why callers step the column by two per pair;
    // label hands the caption back for later retitling, as relabel does.
    auto* l = new QLabel(caption);
    l->setBuddy(control);
    grid->addWidget(l, row, column, Qt::AlignRight);
    grid->addWidget(control, row, column + 1, 1, span);
    if (label) *label = l;
    return control;
}

DBEdit* boundEdit(Dataset* d, const char* field, QWidget* parent) {
    auto* e = new DBEdit(parent);
    // Each bound edit gets an object name built from its field, edt_ followed by the field name.
    e->setObjectName(QStringLiteral("edt_") + QLatin1String(field));
    e->bind(d, QLatin1String(field));
    return e;
}

DBDateEdit* boundDate(Dataset* d, const char* field, QWidget* parent) {
    auto* e = new DBDateEdit(parent);
    e->bind(d, QLatin1String(field));
    return e;
}

DBComboBox* boundChoice(Dataset* d, const char* field,
                        const QList<QPair<QString, QString>>& choices, QWidget* parent) {
    auto* c = new DBComboBox(parent);
    c->setChoices(choices);
    c->bind(d, QLatin1String(field));
    c->setTag(1);
    return c;
}

DBLookupCombo* boundLookup(Dataset* d, const char* field, Dataset* list, const char* key,
                           const char* shown, QWidget* parent) {
    auto* c = new DBLookupCombo(parent);
    c->setFillWhenShown(true); // most sit on pages the user may never open
    c->setListSource(list, QLatin1String(key), QLatin1String(shown));
    c->bind(d, QLatin1String(field));
    c->setTag(1);
    return c;
}

// Also taken out of the tab order, so tabbing passes over values the user cannot change.
DBEdit* readOnly(DBEdit* e) {
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

// A detail grid with its own navigator (their insert button only moves into the grid).
DBNavigator* detailNavigator(DBGrid* grid, Dataset* d, QWidget* parent, Dialogs* dialogs) {
    // The grid edits in place and reports through the window's dialogs; the navigator acts on the
    // same dataset.
    grid->setDataset(d);
    grid->setEditable(true);
    grid->setDialogs(dialogs);
    auto* nav = new DBNavigator({DBNavigator::First, DBNavigator::Prior, DBNavigator::Next,
                                 DBNavigator::Last, DBNavigator::Insert, DBNavigator::Delete,
                                 DBNavigator::Edit, DBNavigator::Post, DBNavigator::Cancel,
                                 DBNavigator::Refresh},
                                parent);
    nav->setDataset(d);
    // beforeAction returning true lets the navigator carry out the button; for Insert it returns
    // false after moving the focus, so the navigator itself never adds the row.
    nav->beforeAction = [grid](DBNavigator::Button b) {
        if (b != DBNavigator::Insert) return true;
        grid->setFocus();
        return false;
    };
    return nav;
}

// The 27 two-letter state codes offered, after an empty entry, in the billing and delivery address
// state choices.
const QStringList kStates = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO",
                             "MA", "MG", "MS", "MT", "PA", "PB", "PE", "PI", "PR",
                             "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

} // namespace

TcadClientes::TcadClientes(Context& context, QWidget* parent)
    : TmstCadastro(context, QStringLiteral("cadClientes"), parent) {
    setObjectName(QStringLiteral("cadClientes"));
    setWindowTitle(QStringLiteral("Clientes"));
    // Cleared again in FormClose, so the mode holds only while this window is open.
    q().AccountSyncMode = QStringLiteral("C");
    // The list is read again for this window when it shows (the active customers); what an
    // earlier use left in it (every row, perhaps) is let go before the grids are bound to it.
    q().tblClientes.close();
    // A customer row has some two hundred columns: the list reads a screenful at a time
    // (the grid asks for more as it scrolls; reading every row still goes in thousands).
    q().tblClientes.setFetchBatch(40);
    // The lookup and detail datasets must exist before the pages are built: the build functions
    // bind controls to tblVendedores, tblEquipamentos and the used-value lists.
    openDatasets();

    // Order matters: buildHeader looks up pcClientes in the client layout, buildInformacoes to
    // buildSelecionar insert their tabs at indexes 1 to 5, and buildProcurar rewires edtProcurar
    // and fills TabSheet2 from the base.
    buildMenus();
    buildHeader();
    buildCadastro();
    buildInformacoes();
    buildEnderecos();
    buildFinanceiro();
    buildFaturamento();
    buildSelecionar();
    buildProcurar();
    // Only created here; setEditingAreas enables and disables it with the other pages, and
    // showEvent hides its tab.
    tabHistorico = new QWidget(pcClientes);
    tabHistorico->setObjectName(QStringLiteral("tabHistorico"));

    // The main dataset and the detail datasets registered here are the ones the base register
    // works with.
    setRecordDataset(&q().tblClientes);
    for (Dataset* d :
         {&q().tblClientesContatos, &q().tblClientesComerciais, &q().tblClientesBancos,
          &q().tblClientesRecebimentos, tblEquipamentos})
        addDataset(d);
    // Name, fantasy name and code, the first three search options.
    grdProcurar->datasetModel()->setColumns(
        {{QStringLiteral("TX_NOME"), QStringLiteral("Nome"), 60, {}, true},
         {QStringLiteral("TX_FANTASIA"), QStringLiteral("Fantasia"), 40, {}, true},
         {QStringLiteral("CD_CLIENTE"), QStringLiteral("Código"), 10, {}, true}});

    // Shows the name of the list on screen; its "shown" property also marks that the first
    // showEvent has run.
    m_listPanel = new QLabel(stbStatus);
    m_listPanel->setObjectName(QStringLiteral("stbLista"));
    m_listPanel->setMinimumWidth(110);
    stbStatus->addPermanentWidget(m_listPanel);

    Dataset& c = q().tblClientes;
    // Reactions while a field is typed: the customer kind swaps captions and bindings, the email
    // enables its button, and a new limit may colour the available limit.
    connect(&c, &Dataset::fieldChanged, this, [this, &c](int f) {
        const QString name = c.fieldDef(f).name;
        if (name == QLatin1String("TP_CLIENTE")) relabel();
        if (name == QLatin1String("TX_EMAIL")) updateEmailButtons();
        if (name == QLatin1String("VL_LIMITE")) updateLimitColour();
    });
    // The limit at the start of each edit or insert is kept, so edtLimiteExit recalculates the
    // credit position only when the value really changed.
    connect(&c, &Dataset::stateChanged, this, [this, &c](Dataset::State s) {
        if (s == Dataset::State::Edit || s == Dataset::State::Insert)
            m_limitBefore = c.value(QStringLiteral("VL_LIMITE"));
    });
    // Moving through the contacts, or reading them again, re-decides whether the contact's email
    // button is usable.
    connect(&q().tblClientesContatos, &Dataset::currentChanged, this,
            [this] { updateEmailButtons(); });
    connect(&q().tblClientesContatos, &Dataset::reset, this, [this] { updateEmailButtons(); });
    connect(navPrincipal, &DBNavigator::clicked, this, [this](DBNavigator::Button b) {
        // A save the database refused leaves the customer open for correction.
        if ((b == DBNavigator::Post || b == DBNavigator::Cancel) && isEditing())
            setEditingAreas(true);
    });
    // Browsing is the starting state: the pages stay disabled until Insert or Edit.
    setEditingAreas(false);
    resize(980, 700);
}

TcadClientes::~TcadClientes() = default;

TdtmQuennet& TcadClientes::q() const {
    return *context().quennet;
}
TdtmAmbrel* TcadClientes::ambrel() const {
    return context().ambrel;
}

void TcadClientes::openDatasets() {
    Connection& conn = sistema()->connection();
    // The districts, cities and states customers already use.
    auto used = [&](const char* column) {
        // One row per distinct value with its count, grouped over every customer row; the key is
        // the value column itself.
        auto* d = new Dataset(conn, this);
        d->setSql(
            QStringLiteral(
                "SELECT %1, COUNT(*) AS NR_QUANTIDADE FROM CTR_CLIENTES GROUP BY %1 ORDER BY %1")
                .arg(QLatin1String(column)));
        d->setKeyFields({QLatin1String(column)});
        return d; // read when its box first takes the focus
    };
    // Created here but not opened.
    tblBairros = used("TX_BAIRRO");
    tblCidades = used("TX_CIDADE");
    tblEstados = used("TX_ESTADO");
    // Follows the current customer through :ID_CLIENTE from the main dataset.
    tblEquipamentos = new Dataset(conn, this);
    tblEquipamentos->setSql(QStringLiteral(
        "SELECT * FROM SRV_EQUIPAMENTOS WHERE ID_CLIENTE = :ID_CLIENTE ORDER BY TX_DESCRICAO"));
    tblEquipamentos->setMasterSource(
        &q().tblClientes, {{QStringLiteral("ID_CLIENTE"), QStringLiteral("ID_CLIENTE")}});
    // The customer's sales, for the record card (read only while it prints).
    tblMovimento = new Dataset(conn, this);
    tblMovimento->setSql(QStringLiteral(
        "SELECT * FROM STR_CLIENTES_MOVIMENTO WHERE ID_CLIENTE = :ID_CLIENTE ORDER BY DT_VENDA"));
    tblMovimento->setMasterSource(&q().tblClientes,
                                  {{QStringLiteral("ID_CLIENTE"), QStringLiteral("ID_CLIENTE")}});
    tblVendedores = new Dataset(conn, this);
    tblVendedores->setSql(
        QStringLiteral("SELECT ID_VENDEDOR, TX_NOME FROM STR_VENDEDORES ORDER BY TX_NOME"));
    // Opened at once: the "Vendedor" lookup on the Faturamento page and the Selecionar list both
    // read it.
    tblVendedores->open();

    // Datasets shared with other windows are opened only when closed, so one already in use keeps
    // its rows and position.
    for (Dataset* d :
         {&q().tblClientesContatos, &q().tblClientesComerciais, &q().tblClientesBancos,
          &q().tblClientesRecebimentos, &q().tblCentrosCusto, &q().tblFormasRecebimento,
          &q().tblPrazosRecebimento, &q().tblContasReceitas, &q().tblContasCorrente})
        if (!d->isActive()) d->open();
    tblEquipamentos->open();
    // Without the CRM module the profile, segment, activity, place and history lists are not
    // opened, and the controls that would show them are left unbound.
    if (ambrel())
        for (Dataset* d :
             {&ambrel()->tblPerfisClientes, &ambrel()->tblSegmentos, &ambrel()->tblAtividades,
              &ambrel()->tblPaises, &ambrel()->tblEstados, &ambrel()->tblCidades,
              &ambrel()->tblBairros, &ambrel()->tblClientesHistorico})
            if (!d->isActive()) d->open();
}

// ------------------------------------------------------------------------------------ layout

void TcadClientes::buildMenus() {
    // Not native, so the bar stays inside the window; setMenuBar puts it above the window's
    // layout.
    mnuPrincipal = new QMenuBar(this);
    mnuPrincipal->setNativeMenuBar(false);
    layout()->setMenuBar(mnuPrincipal);
    // A null slot leaves the action unconnected.
    auto add = [this](QMenu* menu, const char* caption, void (TcadClientes::*slot)()) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        if (slot) connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QMenu* opcoes = mnuPrincipal->addMenu(QStringLiteral("Opções"));
    mnuBuscarCep = add(opcoes, "Buscar pelo CEP", &TcadClientes::buscarCep);
    // F2 works anywhere in the window, matching the "CEP [F2]" caption on the record page.
    mnuBuscarCep->setShortcut(QKeySequence(Qt::Key_F2));
    mnuBuscarCep->setShortcutContext(Qt::WindowShortcut);

    QMenu* selecionar = mnuPrincipal->addMenu(QStringLiteral("Selecionar"));
    // The group makes the three situation choices exclusive of one another.
    auto* situations = new QActionGroup(this);
    mnuAtivos = selecionar->addAction(QStringLiteral("Ativos"));
    mnuInativos = selecionar->addAction(QStringLiteral("Inativos"));
    mnuBloqueados = selecionar->addAction(QStringLiteral("Bloqueados"));
    for (QAction* a : {mnuAtivos, mnuInativos, mnuBloqueados}) {
        a->setCheckable(true);
        situations->addAction(a);
    }
    // mostrarSituacao checks the menu item only after the list was read, so a refused change keeps
    // the old check.
    connect(mnuAtivos, &QAction::triggered, this, [this] { mostrarSituacao(QStringLiteral("A")); });
    connect(mnuInativos, &QAction::triggered, this,
            [this] { mostrarSituacao(QStringLiteral("I")); });
    connect(mnuBloqueados, &QAction::triggered, this,
            [this] { mostrarSituacao(QStringLiteral("B")); });
    mnuSemEmail = add(selecionar, "Clientes sem E-Mail", &TcadClientes::mnuSemEmailClick);

    QMenu* operacoes = mnuPrincipal->addMenu(QStringLiteral("Operações"));
    mnuConverterPotencial = add(operacoes, "Converter Cliente para Potencial",
                                &TcadClientes::mnuConverterPotencialClick);

    QMenu* impressao = mnuPrincipal->addMenu(QStringLiteral("Impressão"));
    auto report = [&](const char* caption) {
        QAction* a = impressao->addAction(QString::fromUtf8(caption));
        // The menu text is what imprimirRelatorio compares, so renaming a caption changes which
        // report it picks. Captions starting with "Etiquetas" go to the labels, and "Contatos" in
        // them gives one label per contact.
        const QString name = a->text();
        connect(a, &QAction::triggered, this, [this, name] { imprimirRelatorio(name); });
        return a;
    };
    mnuRelacao = report("Relação de Clientes");
    mnuFichaCliente = report("Ficha do Cliente");
    mnuFichaCadastral = report("Ficha Cadastral");
    mnuFichaFinanceira = report("Ficha Financeira");
    mnuEtiquetasNome = report("Etiquetas para Mala Direta (Nome)");
    mnuEtiquetasContatos = report("Etiquetas para Mala Direta (Contatos)");

    QMenu* ferramentas = mnuPrincipal->addMenu(QStringLiteral("Ferramentas"));
    mnuImportarHistorico =
        ferramentas->addAction(QStringLiteral("Importar Histórico")); // no action
    mnuVerificarIbge =
        add(ferramentas, "Verificar Códigos IBGE", &TcadClientes::mnuVerificarIbgeClick);
    mnuSemIbge =
        add(ferramentas, "Mostrar Clientes sem Codigo IBGE", &TcadClientes::mnuSemIbgeClick);

    QMenu* exportar = mnuPrincipal->addMenu(QStringLiteral("Exportar"));
    mnuExportar = exportar->addAction(QStringLiteral("Lista de Clientes"));
    // The Selecionar criteria travel as a QVariant, which the CustomerCriteria metatype
    // declaration allows; exporting is refused while a record is open.
    connect(mnuExportar, &QAction::triggered, this, [this] {
        if (isEditing()) {
            dialogs().message(pendingChangesText(), Dialogs::Kind::Confirmation);
            return;
        }
        if (context().windows)
            context().windows->open(QStringLiteral("TfrmExportarClientes"), context(), this,
                                    QVariant::fromValue(criteria()));
    });
}

void TcadClientes::buildHeader() {
    Dataset* c = &q().tblClientes;
    grpCabecalho = new QGroupBox(this);
    grpCabecalho->setObjectName(QStringLiteral("grpCabecalho"));
    auto* g = new QGridLayout(grpCabecalho);
    // lblNome is kept so relabel can switch the caption between "Nome" and "Razão Social".
    edtNome = place(g, 0, 0, QStringLiteral("Nome / Razão Social"), boundEdit(c, "TX_NOME", this),
                    1, &lblNome);
    cbxSituacao = place(g, 0, 2, QStringLiteral("Situação"),
                        boundChoice(c, "TP_SITUACAO",
                                    {{QStringLiteral("Ativo"), QStringLiteral("A")},
                                     {QStringLiteral("Inativo"), QStringLiteral("I")},
                                     {QStringLiteral("Bloqueado"), QStringLiteral("B")}},
                                    this));
    edtFantasia =
        place(g, 1, 0, QStringLiteral("Nome Fantasia"), boundEdit(c, "TX_FANTASIA", this));
    edtCodigo = place(g, 1, 2, QStringLiteral("Código"), boundEdit(c, "CD_CLIENTE", this));
    g->setColumnStretch(1, 1);
    // Leaving the name or the fantasy name looks for duplicates, only while inserting.
    connect(edtNome, &QLineEdit::editingFinished, this, &TcadClientes::edtNomeExit);
    connect(edtFantasia, &QLineEdit::editingFinished, this, &TcadClientes::edtFantasiaExit);

    auto* letters = new QHBoxLayout;
    letters->setSpacing(1);
    // One button per letter from A to Z, kept out of the tab order, each jumping the list to the
    // names with that initial.
    for (char ch = 'A'; ch <= 'Z'; ++ch) {
        auto* b = new QToolButton(this);
        b->setText(QString(QChar(ch)));
        b->setObjectName(QStringLiteral("btnLetra") + QChar(ch));
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(false);
        b->setMinimumWidth(26);
        connect(b, &QToolButton::clicked, this, [this, ch] { btnLetraClick(QChar(ch)); });
        letters->addWidget(b);
        btnLetras << b;
    }
    letters->addStretch(1);
    // Above the pages, below the navigator.
    const int at = clientLayout()->indexOf(pcClientes);
    // Inserting at pcClientes' own index pushes the pages down; the letters then go at at + 1,
    // between the header and the pages.
    clientLayout()->insertWidget(at, grpCabecalho);
    clientLayout()->insertLayout(at + 1, letters);
}

void TcadClientes::buildCadastro() {
    Dataset* c = &q().tblClientes;
    QWidget* p = TabSheet1;
    auto* v = new QVBoxLayout(p);
    auto* g = new QGridLayout;
    v->addLayout(g);
    edtEndereco = place(g, 0, 0, QStringLiteral("Endereço"), boundEdit(c, "TX_ENDERECO", p), 3);
    edtNumero = place(g, 0, 4, QStringLiteral("Número"), boundEdit(c, "NR_NUMERO", p));
    edtComplemento =
        place(g, 0, 6, QStringLiteral("Complemento"), boundEdit(c, "TX_COMPLEMENTO", p));
    edtBairro = place(g, 1, 0, QStringLiteral("Bairro"), boundEdit(c, "TX_BAIRRO", p));
    edtCidade = place(g, 1, 2, QStringLiteral("Cidade"), boundEdit(c, "TX_CIDADE", p));
    edtEstado = place(g, 1, 4, QStringLiteral("Estado"), boundEdit(c, "TX_ESTADO", p));
    edtCep = place(g, 1, 6, QStringLiteral("CEP [F2]"), boundEdit(c, "TX_CEP", p));
    // The CEP mask also applies to the billing and delivery address CEP fields.
    edtCep->setEditMask(DBEdit::maskCEP());
    edtPais = place(g, 2, 0, QStringLiteral("País"), boundEdit(c, "TX_PAIS", p));
    edtCodigoPais = place(g, 2, 2, QStringLiteral("Código Pais"), boundEdit(c, "CD_PAIS", p));
    auto* email = new QHBoxLayout;
    edtEmail = boundEdit(c, "TX_EMAIL", p);
    btnEmail = new QPushButton(QStringLiteral("Enviar"), p);
    btnEmail->setObjectName(QStringLiteral("btnEmail"));
    email->addWidget(edtEmail, 1);
    email->addWidget(btnEmail);
    g->addWidget(new QLabel(QStringLiteral("E-Mail")), 2, 4, Qt::AlignRight);
    g->addLayout(email, 2, 5, 1, 3);
    edtTelefone = place(g, 3, 0, QStringLiteral("Telefones"), boundEdit(c, "TX_TELEFONE", p));
    edtCelular = place(g, 3, 2, QStringLiteral("Celular"), boundEdit(c, "TX_CELULAR", p));
    edtFax = place(g, 3, 4, QStringLiteral("FAX"), boundEdit(c, "TX_FAX", p));
    edtWebSite = place(g, 3, 6, QStringLiteral("Web Site"), boundEdit(c, "TX_WEBSITE", p));
    cbxTipoCliente = place(g, 4, 0, QStringLiteral("Tipo de Cliente"),
                           boundChoice(c, "TP_CLIENTE",
                                       {{QStringLiteral("Física"), QStringLiteral("F")},
                                        {QStringLiteral("Jurídica"), QStringLiteral("J")}},
                                       p));
    // The document, identity and date edits are created unbound; relabel binds them to CPF, CI and
    // birth date or to CNPJ, IE and foundation date once the customer's kind is known.
    edtDocumento = place(g, 4, 2, QStringLiteral("CNPJ"), new DBEdit(p), 1, &lblDocumento);
    edtDocumento->setObjectName(QStringLiteral("edtDocumento"));
    edtIdentidade =
        place(g, 4, 4, QStringLiteral("Inscrição Estadual"), new DBEdit(p), 1, &lblIdentidade);
    edtInscricaoMunicipal =
        place(g, 4, 6, QStringLiteral("Inscrição Municipal"), boundEdit(c, "TX_IM", p));
    edtData = place(g, 5, 0, QStringLiteral("Data de Fundação"), new DBDateEdit(p), 1, &lblData);
    auto* perfil = new QHBoxLayout;
    // Without the CRM module the profile box is a plain unbound combo, so the page still lays out.
    cbxPerfil = ambrel() ? boundLookup(c, "ID_PERFIL", &ambrel()->tblPerfisClientes, "ID_PERFIL",
                                       "TX_DESCRICAO", p)
                         : new DBLookupCombo(p);
    btnPerfil = new QPushButton(QStringLiteral("..."), p);
    btnPerfil->setMaximumWidth(30);
    perfil->addWidget(cbxPerfil, 1);
    perfil->addWidget(btnPerfil);
    g->addWidget(new QLabel(QStringLiteral("Perfil")), 5, 2, Qt::AlignRight);
    g->addLayout(perfil, 5, 3);
    edtDataCadastro =
        place(g, 5, 4, QStringLiteral("Data Cadastro"), boundDate(c, "DT_CADASTRO", p));
    edtDataCadastro->setReadOnly(true);
    edtDataCadastro->setFocusPolicy(Qt::NoFocus);
    // Column 3 holds the profile box and its button; the call after the loop overrides its stretch
    // to twice that of the other value columns.
    for (int col : {1, 3, 5, 7})
        g->setColumnStretch(col, 1);
    g->setColumnStretch(3, 2);

    grdContatos = new DBGrid(p);
    grdContatos->setObjectName(QStringLiteral("grdContatos"));
    navContatos = detailNavigator(grdContatos, &q().tblClientesContatos, p, &dialogs());
    navContatos->setObjectName(QStringLiteral("navContatos"));
    grdContatos->datasetModel()->setColumns(
        {{QStringLiteral("TX_NOME"), QStringLiteral("Nome"), 30, {}, false},
         {QStringLiteral("TX_SETOR"), QStringLiteral("Setor / Cargo"), 18, {}, false},
         {QStringLiteral("TX_COMERCIAL"), QStringLiteral("Telefone / Ramal"), 16, {}, false},
         {QStringLiteral("TX_CELULAR"), QStringLiteral("Celular"), 14, {}, false},
         {QStringLiteral("TX_EMAIL"), QStringLiteral("E-Mail"), 24, {}, false},
         {QStringLiteral("DT_NASCIMENTO"), QStringLiteral("Nascimento"), 10, {}, false},
         {QStringLiteral("TP_IMPRESSAO"), QStringLiteral("Impr."), 5, {}, false},
         {QStringLiteral("TP_PRINCIPAL"), QStringLiteral("Princ."), 5, {}, false}});
    // Columns 6 and 7 are "Impr." and "Princ.", shown as check boxes; the indexes follow the
    // column list above.
    grdContatos->setItemDelegateForColumn(6, GridChoiceDelegate::checkBox(grdContatos));
    grdContatos->setItemDelegateForColumn(7, GridChoiceDelegate::checkBox(grdContatos));
    grdContatos->applyColumnWidths();
    auto* contactBar = new QHBoxLayout;
    btnEmailContato = new QPushButton(QStringLiteral("Enviar E-Mail ao Contato"), p);
    btnEmailContato->setObjectName(QStringLiteral("btnEmailContato"));
    contactBar->addWidget(navContatos);
    contactBar->addStretch(1);
    contactBar->addWidget(btnEmailContato);
    v->addLayout(contactBar);
    v->addWidget(grdContatos, 1);

    connect(btnEmail, &QPushButton::clicked, this, &TcadClientes::btnEmailClick);
    connect(btnEmailContato, &QPushButton::clicked, this, &TcadClientes::btnEmailContatoClick);
    auto openCatalog = [this](const QString& window) {
        if (context().windows) context().windows->open(window, context(), this);
    };
    connect(btnPerfil, &QPushButton::clicked, this,
            [=] { openCatalog(QStringLiteral("TcadPerfisClientes")); });
    connect(edtCidade, &QLineEdit::editingFinished, this, &TcadClientes::edtCidadeExit);
    connect(edtDocumento, &QLineEdit::editingFinished, this, &TcadClientes::verificarDocumento);
    // For an individual ("F") this box holds the identity card, so the registration check runs
    // only for other kinds.
    connect(edtIdentidade, &QLineEdit::editingFinished, this, [this] {
        if (q().tblClientes.value(QStringLiteral("TP_CLIENTE")).toString() != QLatin1String("F"))
            verificarInscricao();
    });
    // edtEstado gets two handlers: this state check and, with the CRM module, the catalog check
    // below; Qt runs them in the order they were connected.
    connect(edtEstado, &QLineEdit::editingFinished, this, &TcadClientes::verificarEstado);
    if (ambrel()) {
        // With the CRM module, a district, state or country not yet in its catalog is added there
        // when the box is left.
        connect(edtBairro, &QLineEdit::editingFinished, this,
                [this] { catalogExit(edtBairro, ambrel()->tblBairros, tblBairros); });
        connect(edtEstado, &QLineEdit::editingFinished, this,
                [this] { catalogExit(edtEstado, ambrel()->tblEstados, tblEstados); });
        connect(edtPais, &QLineEdit::editingFinished, this,
                [this] { catalogExit(edtPais, ambrel()->tblPaises, nullptr); });
    }
    // The lists of values already in use, offered while typing.
    auto offer = [this](DBEdit* edit, Dataset* list, const QString& field) {
        // The completer's list is rebuilt from the dataset each time it resets, skipping empty
        // values; the first call fills it from whatever is read at that moment.
        auto* model = new QStringListModel(edit);
        auto* completer = new QCompleter(model, edit);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        edit->setCompleter(completer);
        auto fill = [model, list, field] {
            QStringList values;
            const int f = list->fieldIndex(field);
            // The field index is tested in the loop condition, so a list without that field gives
            // an empty completion list.
            for (int r = 0; f >= 0 && r < list->fetchedCount(); ++r) {
                const QString v = list->valueAt(r, f).toString();
                if (!v.isEmpty()) values << v;
            }
            model->setStringList(values);
        };
        connect(list, &Dataset::reset, edit, fill);
        fill();
        // Only the three used-value lists get a reader on focus; the country catalog is opened
        // with the CRM module instead.
        if (list == tblBairros || list == tblCidades || list == tblEstados)
            m_usedValues << new UsedValuesOnFocus(edit, list);
    };
    offer(edtBairro, tblBairros, QStringLiteral("TX_BAIRRO"));
    offer(edtCidade, tblCidades, QStringLiteral("TX_CIDADE"));
    offer(edtEstado, tblEstados, QStringLiteral("TX_ESTADO"));
    if (ambrel()) offer(edtPais, &ambrel()->tblPaises, QStringLiteral("TX_NOME"));
}

void TcadClientes::buildInformacoes() {
    Dataset* c = &q().tblClientes;
    tabInformacoes = new QWidget(pcClientes);
    tabInformacoes->setObjectName(QStringLiteral("tabInformacoes"));
    // Each page goes into its tab before it is filled: a filled page moved into the tabs'
    // stack takes every control on it through the change of parent again.
    pcClientes->insertTab(1, tabInformacoes, QStringLiteral("Informações"));
    // The sub-pages "Adicionais", "Comerciais" and "Equipamentos" live in a tab widget of their
    // own inside this page.
    auto* v = new QVBoxLayout(tabInformacoes);
    pcInformacoes = new QTabWidget(tabInformacoes);
    v->addWidget(pcInformacoes);

    tabAdicionais = new QWidget(pcInformacoes);
    pcInformacoes->addTab(tabAdicionais, QStringLiteral("Adicionais"));
    auto* g = new QGridLayout(tabAdicionais);
    memSocios = place(g, 0, 0, QStringLiteral("Sócios"), new DBMemo(tabAdicionais), 3);
    memSocios->bind(c, QStringLiteral("TL_SOCIOS"));
    // The new button is written through the pointer, so btnSegmento and btnAtividade exist before
    // they are connected below.
    auto lookupWithButton = [&](int row, const QString& caption, DBLookupCombo* combo,
                                QPushButton** button) {
        auto* h = new QHBoxLayout;
        *button = new QPushButton(QStringLiteral("..."), tabAdicionais);
        (*button)->setMaximumWidth(30);
        h->addWidget(combo, 1);
        h->addWidget(*button);
        g->addWidget(new QLabel(caption), row, 0, Qt::AlignRight);
        g->addLayout(h, row, 1, 1, 3);
    };
    cbxSegmento = ambrel() ? boundLookup(c, "ID_SEGMENTO", &ambrel()->tblSegmentos, "ID_SEGMENTO",
                                         "TX_DESCRICAO", tabAdicionais)
                           : new DBLookupCombo(tabAdicionais);
    cbxAtividade = ambrel() ? boundLookup(c, "ID_ATIVIDADE", &ambrel()->tblAtividades,
                                          "ID_ATIVIDADE", "TX_DESCRICAO", tabAdicionais)
                            : new DBLookupCombo(tabAdicionais);
    lookupWithButton(1, QStringLiteral("Segmento"), cbxSegmento, &btnSegmento);
    lookupWithButton(2, QStringLiteral("Atividade"), cbxAtividade, &btnAtividade);
    memObservacoes =
        place(g, 3, 0, QStringLiteral("Observações Cadastrais"), new DBMemo(tabAdicionais), 3);
    memObservacoes->bind(c, QStringLiteral("TL_OBSERVACOES_1"));
    chkInternet = new DBCheckBox(QStringLiteral("Acesso On-Line"), tabAdicionais);
    chkInternet->bind(c, QStringLiteral("TP_INTERNET"));
    g->addWidget(chkInternet, 4, 1);
    edtLogin = place(g, 5, 0, QStringLiteral("Login"), boundEdit(c, "TX_LOGIN", tabAdicionais));
    edtSenha = place(g, 5, 2, QStringLiteral("Senha"), boundEdit(c, "TX_SENHA", tabAdicionais));
    // The password is bound like any other field; only its display is masked.
    edtSenha->setEchoMode(QLineEdit::Password);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    // Rows 0 and 3, the two memos, take the spare height.
    g->setRowStretch(0, 1);
    g->setRowStretch(3, 1);
    auto openCatalog = [this](const QString& window) {
        if (context().windows) context().windows->open(window, context(), this);
    };
    connect(btnSegmento, &QPushButton::clicked, this,
            [=] { openCatalog(QStringLiteral("TcadSegmentos")); });
    connect(btnAtividade, &QPushButton::clicked, this,
            [=] { openCatalog(QStringLiteral("TcadAtividades")); });

    tabComerciais = new QWidget(pcInformacoes);
    pcInformacoes->addTab(tabComerciais, QStringLiteral("Comerciais"));
    auto* cv = new QVBoxLayout(tabComerciais);
    memComerciais = new DBMemo(tabComerciais);
    memComerciais->bind(c, QStringLiteral("TL_OBSERVACOES_2"));
    memComerciais->setMaximumHeight(70);
    cv->addWidget(memComerciais);
    grdComerciais = new DBGrid(tabComerciais);
    grdComerciais->setObjectName(QStringLiteral("grdComerciais"));
    navComerciais =
        detailNavigator(grdComerciais, &q().tblClientesComerciais, tabComerciais, &dialogs());
    grdComerciais->datasetModel()->setColumns(
        {{QStringLiteral("TX_EMPRESA"), QStringLiteral("Empresa"), 30, {}, false},
         {QStringLiteral("TX_TELEFONE"), QStringLiteral("Telefone"), 14, {}, false},
         {QStringLiteral("TX_CONTATO"), QStringLiteral("Contato"), 20, {}, false},
         {QStringLiteral("TX_DESDE"), QStringLiteral("Desde"), 10, {}, false},
         {QStringLiteral("TX_OBSERVACOES"), QStringLiteral("Observações"), 30, {}, false}});
    grdComerciais->applyColumnWidths();
    cv->addWidget(new QLabel(QStringLiteral("Referências Comerciais")));
    cv->addWidget(navComerciais);
    cv->addWidget(grdComerciais, 1);
    grdBancos = new DBGrid(tabComerciais);
    grdBancos->setObjectName(QStringLiteral("grdBancos"));
    navBancos = detailNavigator(grdBancos, &q().tblClientesBancos, tabComerciais, &dialogs());
    grdBancos->datasetModel()->setColumns(
        {{QStringLiteral("TX_BANCO"), QStringLiteral("Banco"), 24, {}, false},
         {QStringLiteral("CD_BANCO"), QStringLiteral("Nº"), 4, {}, false},
         {QStringLiteral("CD_AGENCIA"), QStringLiteral("Ag."), 8, {}, false},
         {QStringLiteral("CD_CONTA"), QStringLiteral("Conta"), 10, {}, false},
         {QStringLiteral("TP_CHEQUE"), QStringLiteral("Cheque"), 6, {}, false},
         {QStringLiteral("TX_DESDE"), QStringLiteral("Desde"), 10, {}, false},
         {QStringLiteral("TX_CONTATO"), QStringLiteral("Contato"), 20, {}, false}});
    // Column 4 is "Cheque", shown as a check box.
    grdBancos->setItemDelegateForColumn(4, GridChoiceDelegate::checkBox(grdBancos));
    grdBancos->applyColumnWidths();
    cv->addWidget(new QLabel(QStringLiteral("Referências Bancárias")));
    cv->addWidget(navBancos);
    cv->addWidget(grdBancos, 1);

    tabEquipamentos = new QWidget(pcInformacoes);
    pcInformacoes->addTab(tabEquipamentos, QStringLiteral("Equipamentos"));
    auto* ev = new QVBoxLayout(tabEquipamentos);
    grdEquipamentos = new DBGrid(tabEquipamentos);
    grdEquipamentos->setObjectName(QStringLiteral("grdEquipamentos"));
    // No navigator here: the equipment list is for looking at.
    grdEquipamentos->setDataset(tblEquipamentos);
    grdEquipamentos->datasetModel()->setColumns(
        {{QStringLiteral("TX_DESCRICAO"), QStringLiteral("Descrição"), 40, {}, true},
         {QStringLiteral("CD_SERIE"), QStringLiteral("Nº Série"), 16, {}, true},
         {QStringLiteral("DT_COMPRA"), QStringLiteral("Data Compra"), 10, {}, true},
         {QStringLiteral("DT_GARANTIA"), QStringLiteral("Data Garantia"), 10, {}, true}});
    grdEquipamentos->applyColumnWidths();
    ev->addWidget(grdEquipamentos);
}

void TcadClientes::buildEnderecos() {
    Dataset* c = &q().tblClientes;
    tabEnderecos = new QWidget(pcClientes);
    tabEnderecos->setObjectName(QStringLiteral("tabEnderecos"));
    pcClientes->insertTab(2, tabEnderecos, QStringLiteral("&Endereços"));
    auto* v = new QVBoxLayout(tabEnderecos);
    // The empty first choice lets a state be left unset.
    QList<QPair<QString, QString>> states;
    states << qMakePair(QString(), QString());
    for (const QString& uf : kStates)
        states << qMakePair(uf, uf);
    // Builds one address group whose field names come from putting the infix into each pattern:
    // with "COB", "TX_%1_ENDERECO" becomes TX_COB_ENDERECO.
    auto block = [&](AddressBlock& b, const QString& title, const QString& infix) {
        auto field = [&](const char* pattern) {
            // Returns a temporary byte array; the bound controls take its characters within the
            // same full expression, while it is still alive.
            return QString::fromLatin1(pattern).arg(infix).toLatin1();
        };
        b.group = new QGroupBox(title, tabEnderecos);
        auto* g = new QGridLayout(b.group);
        b.endereco = place(g, 0, 0, QStringLiteral("Endereço"),
                           boundEdit(c, field("TX_%1_ENDERECO"), b.group), 3);
        b.numero =
            place(g, 0, 4, QStringLiteral("Número"), boundEdit(c, field("NR_%1_NUMERO"), b.group));
        b.complemento = place(g, 1, 0, QStringLiteral("Complemento"),
                              boundEdit(c, field("TX_%1_COMPLEMENTO"), b.group));
        b.bairro = place(g, 1, 2, QStringLiteral("Bairro"),
                         boundEdit(c, field("TX_%1_BAIRRO"), b.group), 3);
        b.cidade =
            place(g, 2, 0, QStringLiteral("Cidade"), boundEdit(c, field("TX_%1_CIDADE"), b.group));
        b.estado = place(g, 2, 2, QStringLiteral("Estado"),
                         boundChoice(c, field("TX_%1_ESTADO"), states, b.group));
        b.cep = place(g, 2, 4, QStringLiteral("CEP"), boundEdit(c, field("TX_%1_CEP"), b.group));
        b.cep->setEditMask(DBEdit::maskCEP());
        b.contato = place(g, 3, 0, QStringLiteral("Contato"),
                          boundEdit(c, field("TX_%1_CONTATO"), b.group), 3);
        b.principal = new DBCheckBox(QStringLiteral("Igual ao endereço principal"), b.group);
        // bind takes a QString, so the bytes are turned back into text.
        b.principal->bind(c, QString::fromLatin1(field("TP_%1_PRINCIPAL")));
        g->addWidget(b.principal, 3, 4, 1, 2);
        g->setColumnStretch(1, 2);
        g->setColumnStretch(3, 1);
        g->setColumnStretch(5, 1);
        v->addWidget(b.group);
    };
    block(cobranca, QStringLiteral(" Cobrança "), QStringLiteral("COB"));
    block(entrega, QStringLiteral(" Entrega "), QStringLiteral("ENT"));
    v->addStretch(1);
}

void TcadClientes::buildFinanceiro() {
    Dataset* c = &q().tblClientes;
    tabFinanceiro = new QWidget(pcClientes);
    tabFinanceiro->setObjectName(QStringLiteral("tabFinanceiro"));
    pcClientes->insertTab(3, tabFinanceiro, QStringLiteral("&Financeiro"));
    auto* v = new QVBoxLayout(tabFinanceiro);
    // The fields sit on a widget of their own so setEditingAreas can disable them while the
    // receivables grid below stays usable.
    m_financeiroCampos = new QWidget(tabFinanceiro);
    auto* g = new QGridLayout(m_financeiroCampos);
    g->setContentsMargins(0, 0, 0, 0);
    v->addWidget(m_financeiroCampos);
    QWidget* p = m_financeiroCampos;
    edtLimite = place(g, 0, 0, QStringLiteral("Limite de Crédito"), boundEdit(c, "VL_LIMITE", p));
    edtDisponivel = place(g, 0, 2, QStringLiteral("Limite Disponível"),
                          readOnly(boundEdit(c, "VL_DISPONIVEL", p)));
    edtComprasTotal = place(g, 0, 4, QStringLiteral("Total de Compras"),
                            readOnly(boundEdit(c, "VL_COMPRAS_TOTAL", p)));
    edtComprasMedio = place(g, 0, 6, QStringLiteral("Média de Compras"),
                            readOnly(boundEdit(c, "VL_COMPRAS_MEDIO", p)));
    edtSaldo =
        place(g, 1, 0, QStringLiteral("Saldo Devedor"), readOnly(boundEdit(c, "VL_SALDO", p)));
    edtDataSaldo = place(g, 1, 2, QStringLiteral("Data Saldo"), boundDate(c, "DT_SALDO", p));
    edtUltimaCompra = place(g, 1, 4, QStringLiteral("Última Compra"),
                            readOnly(boundEdit(c, "VL_COMPRAS_ULTIMA", p)));
    edtDataCompra = place(g, 1, 6, QStringLiteral("Data Compra"), boundDate(c, "DT_COMPRA", p));
    // The balance and purchase dates are shown, not edited.
    for (DBDateEdit* d : {edtDataSaldo, edtDataCompra}) {
        d->setReadOnly(true);
        d->setFocusPolicy(Qt::NoFocus);
    }
    // Leaving the limit recalculates the credit position when the value changed.
    connect(edtLimite, &QLineEdit::editingFinished, this, &TcadClientes::edtLimiteExit);
    grdRecebimentos = new DBGrid(tabFinanceiro);
    grdRecebimentos->setObjectName(QStringLiteral("grdRecebimentos"));
    grdRecebimentos->setDataset(&q().tblClientesRecebimentos);
    grdRecebimentos->datasetModel()->setColumns(
        {{QStringLiteral("DT_EMISSAO"), QStringLiteral("Dt.Emissão"), 10, {}, true},
         {QStringLiteral("TX_DESCRICAO"), QStringLiteral("Descrição"), 30, {}, true},
         {QStringLiteral("CD_CREDITO"), QStringLiteral("Doc.Aceite"), 10, {}, true},
         {QStringLiteral("DT_VENCIMENTO"), QStringLiteral("Dt.Vencimento"), 10, {}, true},
         {QStringLiteral("VL_DOCUMENTO"), QStringLiteral("Vlr.Documento"), 12, {}, true},
         {QStringLiteral("DT_RECEBIMENTO"), QStringLiteral("Dt.Recebimento"), 10, {}, true},
         {QStringLiteral("CD_DEBITO"), QStringLiteral("Doc.Baixa"), 10, {}, true},
         {QStringLiteral("VL_RECEBIMENTO"), QStringLiteral("Vlr.Recebimento"), 12, {}, true},
         {QStringLiteral("NR_PARCELA"), QStringLiteral("Nr.Parc."), 5, {}, true},
         {QStringLiteral("NR_PARCELAS"), QStringLiteral("Tot.Parc."), 5, {}, true}});
    grdRecebimentos->applyColumnWidths();
    v->addWidget(grdRecebimentos, 1);
}

void TcadClientes::buildFaturamento() {
    Dataset* c = &q().tblClientes;
    tabFaturamento = new QWidget(pcClientes);
    tabFaturamento->setObjectName(QStringLiteral("tabFaturamento"));
    pcClientes->insertTab(4, tabFaturamento, QStringLiteral("Faturamento"));
    QWidget* p = tabFaturamento;
    auto* v = new QVBoxLayout(p);
    auto* g = new QGridLayout;
    v->addLayout(g);
    cbxTipoVenda = place(g, 0, 0, QStringLiteral("Tipo de Venda"),
                         boundChoice(c, "TP_VENDA",
                                     {{QStringLiteral("Consumidor"), QStringLiteral("C")},
                                      {QStringLiteral("Revenda"), QStringLiteral("R")}},
                                     p));
    cbxBeneficiamento =
        place(g, 0, 2, QStringLiteral("Tipo de Beneficiamento"),
              boundChoice(c, "TP_BENEFICIAMENTO",
                          {{QStringLiteral("Total por Nota"), QStringLiteral("N")},
                           {QStringLiteral("Total por Quantidade"), QStringLiteral("Q")}},
                          p));
    edtPontoVenda =
        place(g, 1, 0, QStringLiteral("Ponto de Venda"), boundEdit(c, "ID_PONTOVENDA", p));
    // Starts with no choices; rebuildPriceTables fills it from the configuration's table names
    // when the window first shows.
    cbxTabela = place(g, 1, 2, QStringLiteral("Tabela"), boundChoice(c, "TP_TABELA", {}, p));
    cbxFormaRecebimento = place(g, 2, 0, QStringLiteral("Forma de Recebimento Padrão"),
                                boundLookup(c, "ID_FORMARECEBIMENTO", &q().tblFormasRecebimento,
                                            "ID_FORMARECEBIMENTO", "TX_DESCRICAO", p));
    cbxPrazoRecebimento = place(g, 2, 2, QStringLiteral("Prazo de Recebimento Padrão"),
                                boundLookup(c, "ID_PRAZORECEBIMENTO", &q().tblPrazosRecebimento,
                                            "ID_PRAZORECEBIMENTO", "TX_DESCRICAO", p));
    cbxVendedor = place(g, 3, 0, QStringLiteral("Vendedor"),
                        boundLookup(c, "ID_VENDEDOR", tblVendedores, "ID_VENDEDOR", "TX_NOME", p));
    cbxCentroCusto = place(g, 3, 2, QStringLiteral("Centro de Custo"),
                           boundLookup(c, "ID_CENTROCUSTO", &q().tblCentrosCusto, "ID_CENTROCUSTO",
                                       "TX_DESCRICAO", p));
    edtRota = place(g, 4, 0, QStringLiteral("Rota da Entrega Padrão"), boundEdit(c, "ID_ROTA", p));
    edtCodigoCidade =
        place(g, 4, 2, QStringLiteral("Código Cidade IBGE"), boundEdit(c, "CD_CIDADE", p));
    edtCfop = place(g, 5, 0, QStringLiteral("CFOP Padrão"), boundEdit(c, "ID_CFOP", p));
    edtIndicacao = place(g, 5, 2, QStringLiteral("Indicação"), boundEdit(c, "ID_INDICACAO", p));
    cbxContaReceita = place(
        g, 6, 0, QStringLiteral("Conta de Receita / Tipo de Venda"),
        boundLookup(c, "ID_CONTA_RECEITA", &q().tblContasReceitas, "ID_PLANOCONTA", "TX_TITULO", p),
        3);
    cbxContaCredito = place(
        g, 7, 0, QStringLiteral("Conta de Crédito"),
        boundLookup(c, "ID_CONTA_CREDITO", &q().tblContasCorrente, "ID_PLANOCONTA", "TX_TITULO", p),
        3);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    // The monthly billing flag, due day and monthly value.
    grpCobrancaMensal = new QGroupBox(QStringLiteral("Cobrança Mensal"), p);
    auto* m = new QGridLayout(grpCobrancaMensal);
    chkCobranca = new DBCheckBox(QStringLiteral("Cobrança Mensal"), grpCobrancaMensal);
    chkCobranca->bind(c, QStringLiteral("TP_COBRANCA"));
    m->addWidget(chkCobranca, 0, 0, 1, 2);
    edtDiaVencimento = place(m, 1, 0, QStringLiteral("Dia Vencimento"),
                             boundEdit(c, "NR_VENCIMENTO_1", grpCobrancaMensal));
    edtValorMensal = place(m, 1, 2, QStringLiteral("Valor Mensal"),
                           boundEdit(c, "VL_MENSALIDADE_1", grpCobrancaMensal));
    v->addWidget(grpCobrancaMensal);
    v->addStretch(1);
}

void TcadClientes::buildSelecionar() {
    tabSelecionar = new QWidget(pcClientes);
    tabSelecionar->setObjectName(QStringLiteral("tabSelecionar"));
    pcClientes->insertTab(5, tabSelecionar, QStringLiteral("Selecionar"));
    QWidget* p = tabSelecionar;
    auto* h = new QHBoxLayout(p);
    auto* g = new QGridLayout;
    h->addLayout(g);
    int row = 0;
    // Each control is registered in criterios under its caption, which criteria(),
    // fillSelecionarLists and btnSelecionarClick look it up by, so changing a caption means
    // changing all those lookups.
    auto criterion = [&](const QString& caption, QWidget* w) {
        w->setObjectName(QStringLiteral("sel_") + caption);
        g->addWidget(new QLabel(caption), row, 0, Qt::AlignRight);
        g->addWidget(w, row++, 1);
        criterios.insert(caption, w);
    };
    auto* situacao = new QComboBox(p);
    situacao->addItems({QStringLiteral("Todos"), QStringLiteral("Ativos"),
                        QStringLiteral("Inativos"), QStringLiteral("Bloqueados")});
    criterion(QStringLiteral("Situação"), situacao);
    for (const char* caption : {"Nome", "Endereço", "Telefone", "Bairro", "Cidade", "Estado",
                                "Dia Inicio", "Dia Término", "Mês Nascimento"})
        criterion(QString::fromUtf8(caption), new QLineEdit(p));
    // Filled each time the page is entered, by fillSelecionarLists.
    for (const char* caption : {"Perfil", "Vendedor", "Loja", "Segmento"})
        criterion(QString::fromUtf8(caption), new QComboBox(p));
    auto* periodo = new QWidget(p);
    auto* ph = new QHBoxLayout(periodo);
    ph->setContentsMargins(0, 0, 0, 0);
    auto* inicio = new QLineEdit(periodo);
    inicio->setObjectName(QStringLiteral("sel_PeriodoInicio"));
    // Two digits, two digits and four digits, with "_" as the blank; criteria() hands the text to
    // formats::parseDate.
    inicio->setInputMask(QStringLiteral("99/99/9999;_"));
    auto* fim = new QLineEdit(periodo);
    fim->setObjectName(QStringLiteral("sel_PeriodoFim"));
    fim->setInputMask(QStringLiteral("99/99/9999;_"));
    ph->addWidget(inicio);
    ph->addWidget(new QLabel(QStringLiteral("a")));
    ph->addWidget(fim);
    // The pair is registered under "Período de Venda" as one container; criteria() reads the two
    // edits by object name instead.
    criterion(QStringLiteral("Período de Venda"), periodo);
    btnSelecionar = new QPushButton(QStringLiteral("&Selecionar"), p);
    btnSelecionar->setObjectName(QStringLiteral("btnSelecionar"));
    g->addWidget(btnSelecionar, row++, 1);
    g->setRowStretch(row, 1);
    connect(btnSelecionar, &QPushButton::clicked, this, &TcadClientes::btnSelecionarClick);

    auto* right = new QVBoxLayout;
    h->addLayout(right, 1);
    grdSelecao = new DBGrid(p);
    grdSelecao->setObjectName(QStringLiteral("grdSelecao"));
    // Shows the same dataset as the main list, so a double click toggles TP_SELECIONADO on the
    // current customer.
    grdSelecao->setDataset(&q().tblClientes);
    grdSelecao->datasetModel()->setColumns(
        {{QStringLiteral("TX_NOME"), QStringLiteral("Nome"), 40, {}, true},
         {QStringLiteral("TX_FANTASIA"), QStringLiteral("Nome Fantasia"), 25, {}, true},
         {QStringLiteral("TP_SELECIONADO"), QStringLiteral("Sel."), 4, {}, true}});
    grdSelecao->applyColumnWidths();
    right->addWidget(grdSelecao, 1);
    auto* marks = new QHBoxLayout;
    btnMarcarTodos = new QPushButton(QStringLiteral("Marcar Todos"), p);
    btnDesmarcarTodos = new QPushButton(QStringLiteral("Desmarcar Todos"), p);
    marks->addWidget(btnMarcarTodos);
    marks->addWidget(btnDesmarcarTodos);
    marks->addStretch(1);
    right->addLayout(marks);
    connect(btnMarcarTodos, &QPushButton::clicked, this, [this] { marcarTodos(true); });
    connect(btnDesmarcarTodos, &QPushButton::clicked, this, [this] { marcarTodos(false); });
    connect(grdSelecao, &QAbstractItemView::doubleClicked, this,
            &TcadClientes::grdSelecaoDoubleClick);
    // The choice lists are read again each time the page is entered, picking up profiles,
    // segments, sellers or stores added elsewhere.
    connect(pcClientes, &QTabWidget::currentChanged, this, [this](int) {
        if (pcClientes->currentWidget() == tabSelecionar) fillSelecionarLists();
    });
}

void TcadClientes::buildProcurar() {
    // The base searches by name as the box is typed in; here the option chosen decides.
    disconnect(edtProcurar, &QLineEdit::textEdited, this, nullptr);
    // procurar searches the column of the chosen option.
    connect(edtProcurar, &QLineEdit::textEdited, this, &TcadClientes::procurar);
    grpProcurarPor = new QGroupBox(QStringLiteral(" Procurar por: "), TabSheet2);
    auto* h = new QHBoxLayout(grpProcurarPor);
    rgpProcurarPor = new QButtonGroup(this);
    int id = 0;
    // Button ids 0 to 4 are the indexes of procurar's column table and of orderColumn's cases, so
    // the captions must keep this order.
    for (const char* caption : {"Nome", "Fantasia", "Código", "CPF", "CNPJ"}) {
        auto* r = new QRadioButton(QString::fromUtf8(caption), grpProcurarPor);
        rgpProcurarPor->addButton(r, id++);
        h->addWidget(r);
    }
    h->addStretch(1);
    rgpProcurarPor->button(0)->setChecked(true);
    // Needs TabSheet2's layout to be a vertical box; the group goes on top of it.
    static_cast<QVBoxLayout*>(TabSheet2->layout())->insertWidget(0, grpProcurarPor);
    connect(rgpProcurarPor, &QButtonGroup::idClicked, this, [this] { procurarPorChange(); });
    // Entering the search page applies the chosen ordering again and goes to the first customer.
    connect(pcClientes, &QTabWidget::currentChanged, this, [this](int) {
        if (pcClientes->currentWidget() == TabSheet2) procurarPorChange();
    });
}

// ----------------------------------------------------------------------------- life cycle

void TcadClientes::showEvent(QShowEvent* event) {
    // Read before the base handler runs and set only after it, so the setup below happens on the
    // first show only.
    const bool first = !m_listPanel->property("shown").toBool();
    TmstCadastro::showEvent(event);
    if (!first) return;
    m_listPanel->setProperty("shown", true);
    applyCodeNumbering();
    // The price-table names come from the configuration row, read once per window.
    rebuildPriceTables();
    pcInformacoes->setTabVisible(pcInformacoes->indexOf(tabEquipamentos), true);
    pcClientes->setTabVisible(pcClientes->indexOf(tabHistorico), false);
    // The active customers are the first list shown.
    mostrarSituacao(QStringLiteral("A"));
    applyAccessRights();
    // When m_initialPage is set, the tab whose text matches it exactly, "&" mnemonics included,
    // becomes current.
    for (int i = 0; !m_initialPage.isEmpty() && i < pcClientes->count(); ++i)
        if (pcClientes->tabText(i) == m_initialPage) pcClientes->setCurrentIndex(i);
}

// Each activation expires the used-value lists; they are read at the next focus, not on activation
// itself.
void TcadClientes::FormActivate() {
    TmstCadastro::FormActivate();
    for (UsedValuesOnFocus* u : std::as_const(m_usedValues))
        u->expire();
}

void TcadClientes::FormClose() {
    TmstCadastro::FormClose();
    q().AccountSyncMode.clear();
}

// When the system numbers CTR_CLIENTES itself, the code cannot be typed: read-only, out of the tab
// order and shaded with the button colour.
void TcadClientes::applyCodeNumbering() {
    const bool automatic = sistema()->IsAutoNumbered(QStringLiteral("CTR_CLIENTES"));
    edtCodigo->setReadOnly(automatic);
    edtCodigo->setFocusPolicy(automatic ? Qt::NoFocus : Qt::StrongFocus);
    QPalette pal = edtCodigo->palette();
    pal.setColor(QPalette::Base,
                 automatic ? palette().color(QPalette::Button) : palette().color(QPalette::Base));
    edtCodigo->setPalette(pal);
}

// Tables A to F with a non-blank name in the first configuration row become choices, the name
// shown and the letter stored; with no row, or no names, the list is empty.
void TcadClientes::rebuildPriceTables() {
    QList<QPair<QString, QString>> tables;
    Query cfg(sistema()->connection(), QStringLiteral("SELECT FIRST 1 * FROM STR_CONFIGURACAO"));
    if (cfg.exec() && cfg.next()) {
        for (char letter = 'A'; letter <= 'F'; ++letter) {
            const QString name = cfg.value(QStringLiteral("TX_TABELA_") + QChar(letter)).toString();
            if (!name.trimmed().isEmpty()) tables << qMakePair(name, QString(QChar(letter)));
        }
    }
    cbxTabela->setChoices(tables);
}

// Each button is shown only when the user has the matching access code; a hidden button still
// exists.
void TcadClientes::applyAccessRights() {
    TdtmSistema* s = sistema();
    navPrincipal->button(DBNavigator::Insert)
        ->setVisible(s->CheckAccess(QStringLiteral("06.01.01.01")));
    navPrincipal->button(DBNavigator::Edit)
        ->setVisible(s->CheckAccess(QStringLiteral("06.01.01.02")));
    navPrincipal->button(DBNavigator::Delete)
        ->setVisible(s->CheckAccess(QStringLiteral("06.01.01.03")));
}

// Enter in the search box opens the record page on the customer found, and the key goes no
// further.
bool TcadClientes::FormKeyDown(QKeyEvent* event) {
    if (keyrules::isEnter(event) && edtProcurar->hasFocus()) {
        pcClientes->setCurrentWidget(TabSheet1);
        return true;
    }
    return TmstCadastro::FormKeyDown(event);
}

// ------------------------------------------------------------------------- editing state

void TcadClientes::setEditingAreas(bool on) {
    // Mirrored for editingAreasEnabled.
    m_areasEnabled = on;
    // "Informações" keeps its sub-page tabs and "&Financeiro" its receivables list usable, so
    // the equipment and the receivables (both read-only) can be looked at while browsing.
    for (QWidget* w : {static_cast<QWidget*>(grpCabecalho), tabAdicionais, tabComerciais,
                       tabEnderecos, TabSheet1, m_financeiroCampos, tabHistorico})
        w->setEnabled(on);
}

bool TcadClientes::editingAreasEnabled() const {
    return m_areasEnabled;
}

// Every change of current row or data re-derives captions, email buttons and the limit colour.
void TcadClientes::dtsDBDataChange() {
    TmstCadastro::dtsDBDataChange();
    if (!edtDocumento || !q().tblClientes.isActive()) return; // still being built, or closed
    relabel();
    updateEmailButtons();
    updateLimitColour();
}

// Any kind other than "F" is treated as a company.
void TcadClientes::relabel() {
    Dataset* c = &q().tblClientes;
    const bool person = c->value(QStringLiteral("TP_CLIENTE")).toString() == QLatin1String("F");
    lblNome->setText(person ? QStringLiteral("Nome") : QStringLiteral("Razão Social"));
    lblDocumento->setText(person ? QStringLiteral("CPF") : QStringLiteral("CNPJ"));
    lblIdentidade->setText(person ? QStringLiteral("Carteira Identidade")
                                  : QStringLiteral("Inscrição Estadual"));
    lblData->setText(person ? QStringLiteral("Data Nascimento")
                            : QStringLiteral("Data de Fundação"));
    const QString document = person ? QStringLiteral("TX_CPF") : QStringLiteral("TX_CNPJ");
    // Rebinding only when the document field really changes means moving between customers of the
    // same kind leaves bindings and mask as they are.
    if (edtDocumento->link().fieldName() != document) {
        edtDocumento->bind(c, document);
        edtDocumento->setEditMask(person ? DBEdit::maskCPF() : DBEdit::maskCNPJ());
        edtIdentidade->bind(c, person ? QStringLiteral("TX_CI") : QStringLiteral("TX_IE"));
        edtData->bind(c, person ? QStringLiteral("DT_NASCIMENTO") : QStringLiteral("DT_FUNDACAO"));
    }
}

// The contact button needs a contact row with an email; an empty or closed contact list disables
// it.
void TcadClientes::updateEmailButtons() {
    if (!q().tblClientes.isActive()) return;
    btnEmail->setEnabled(!text(q().tblClientes, "TX_EMAIL").isEmpty());
    Dataset& k = q().tblClientesContatos;
    btnEmailContato->setEnabled(k.isActive() && !k.isEmpty() && !text(k, "TX_EMAIL").isEmpty());
}

// A negative limit turns the available-limit text red.
void TcadClientes::updateLimitColour() {
    if (q().tblClientes.value(QStringLiteral("VL_LIMITE")).toDouble() < 0) m_limitRed = true;
    if (!m_limitRed) return;
    QPalette pal = edtDisponivel->palette();
    pal.setColor(QPalette::Text, Qt::red);
    edtDisponivel->setPalette(pal);
}

// ------------------------------------------------------------------------------ navigator

bool TcadClientes::navPrincipalBeforeAction(DBNavigator::Button button) {
    // Returns whether the navigator should carry out the button itself; Insert, Edit and Delete
    // are done here and return false.
    Dataset& c = q().tblClientes;
    switch (button) {
    case DBNavigator::Insert:
        if (!TmstCadastro::navPrincipalBeforeAction(button)) return false;
        adicionar();
        return false; // the record was appended above, or refused
    case DBNavigator::Edit:
        // An empty list has nothing to edit.
        if (!TmstCadastro::navPrincipalBeforeAction(button) || c.isEmpty()) return false;
        // The pages are enabled before edit() so the record page can be shown; a refused edit
        // disables them again.
        setEditingAreas(true);
        pcClientes->setCurrentWidget(TabSheet1);
        if (!c.edit()) {
            setEditingAreas(false);
            return false;
        }
        edtNome->setFocus();
        return false;
    case DBNavigator::Post:
        if (!TmstCadastro::navPrincipalBeforeAction(button)) return false;
        // The name is the one field a customer cannot be saved without.
        if (text(c, "TX_NOME").isEmpty()) {
            dialogs().message(QStringLiteral("Não é possível cadastrar um cliente sem o NOME"));
            edtNome->setFocus();
            return false;
        }
        // Only a warning: the loop stops at the first blank field, so the message shows at most
        // once, and the save goes on.
        for (const char* f : {"TX_ENDERECO", "TX_BAIRRO", "TX_CIDADE", "TX_ESTADO", "TX_CEP"}) {
            if (text(c, f).isEmpty()) {
                dialogs().message(
                    QStringLiteral(
                        "ATENÇÃO: existem campos principais em branco, clique OK para prosseguir."),
                    Dialogs::Kind::Warning);
                break;
            }
        }
        // Disabled before the navigator posts; if the post is refused, the clicked handler in the
        // constructor enables them again.
        setEditingAreas(false);
        return true;
    case DBNavigator::Cancel:
        if (!TmstCadastro::navPrincipalBeforeAction(button)) return false;
        setEditingAreas(false);
        return true;
    // Done by apagar, so the customer's details go in the same transaction.
    case DBNavigator::Delete:
        if (isEditing()) {
            dialogs().message(pendingChangesText(), Dialogs::Kind::Confirmation);
            return false;
        }
        apagar();
        navPrincipal->updateButtons();
        return false; // the navigator's own delete never runs
    default:
        return TmstCadastro::navPrincipalBeforeAction(button);
    }
}

// Joins the list's own WHERE, in parentheses, and an extra condition with AND. With m_listWhere
// "TP_SITUACAO = :SITUACAO" and extra "TX_CPF = :DOCUMENTO_NOVO" it gives " WHERE (TP_SITUACAO =
// :SITUACAO) AND TX_CPF = :DOCUMENTO_NOVO"; with both empty it gives an empty string.
QString TcadClientes::listCondition(const QString& extra) const {
    QStringList parts;
    if (!m_listWhere.isEmpty()) parts << QStringLiteral("(%1)").arg(m_listWhere);
    if (!extra.isEmpty()) parts << extra;
    return parts.isEmpty() ? QString()
                           : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

// Returns true once a new row was appended; every refusal returns false with the pages left
// disabled.
bool TcadClientes::adicionar() {
    Dataset& c = q().tblClientes;
    const std::optional<QString> answer =
        dialogs().input(QStringLiteral("Novo Cliente"),
                        QStringLiteral("Digite sem pontos e traços o CNPJ ou CPF"), QString());
    // Cancelling the prompt adds nothing; an empty answer adds a customer without a document.
    if (!answer) return false;
    const QString typed = answer->trimmed();
    // 11 characters are taken as a CPF and 14 as a CNPJ; any other non-empty length is refused.
    if (!typed.isEmpty() && typed.size() != 11 && typed.size() != 14) {
        dialogs().message(QStringLiteral("Documento inválido. Digite sem pontos e traços."));
        return false;
    }
    QString column, formatted, kind;
    if (typed.size() == 14) {
        column = QStringLiteral("TX_CNPJ");
        formatted = documents::maskCNPJ(typed);
        kind = QStringLiteral("J");
    } else if (typed.size() == 11) {
        column = QStringLiteral("TX_CPF");
        formatted = documents::maskCPF(typed);
        kind = QStringLiteral("F");
    }
    if (!column.isEmpty()) {
        // Among the customers of the list shown: asked of the database by its index, so a
        // long list need not be read through.
        QVariantMap params = m_listParams;
        // The list's own parameters come along because listCondition repeats the list's WHERE.
        params.insert(QStringLiteral("DOCUMENTO_NOVO"), formatted);
        const QVariant found = sistema()->connection().scalar(
            QStringLiteral("SELECT FIRST 1 ID_CLIENTE FROM CTR_CLIENTES") +
                listCondition(column + QStringLiteral(" = :DOCUMENTO_NOVO")),
            params);
        // The duplicate check comes before validation, so a document already stored is reported as
        // a duplicate even when it is not valid.
        if (!found.isNull()) {
            dialogs().message(QStringLiteral("Este cliente já está cadastrado"));
            return false;
        }
        const bool valid = kind == QLatin1String("J") ? common::IsValidCNPJ(formatted)
                                                      : common::IsValidCPF(formatted);
        if (!valid) {
            dialogs().message(kind == QLatin1String("J") ? QStringLiteral("CNPJ Inválido")
                                                         : QStringLiteral("CPF Inválido"));
            return false;
        }
    }
    // Pages enabled before append; a refused append disables them again.
    setEditingAreas(true);
    pcClientes->setCurrentWidget(TabSheet1);
    if (!c.append()) {
        setEditingAreas(false);
        return false;
    }
    if (!column.isEmpty()) {
        // Setting TP_CLIENTE goes through fieldChanged to relabel, which binds edtDocumento to the
        // column just filled.
        c.setValue(column, formatted);
        c.setValue(QStringLiteral("TP_CLIENTE"), kind);
    }
    // Cleared so the duplicate-name warnings can fire again for this new customer.
    m_lastNameWarning.clear();
    m_lastTradeWarning.clear();
    edtNome->setFocus();
    return true;
}

// Deletes the current customer and its details after confirmation; a refusal anywhere keeps
// everything.
void TcadClientes::apagar() {
    Dataset& c = q().tblClientes;
    if (c.isEmpty()) return;
    if (!dialogs().confirm(QStringLiteral("Todos dados desse CLIENTE serão apagados. Confirma?")))
        return;
    Connection& conn = sistema()->connection();
    // The one parameter every DELETE below uses.
    const QVariantMap id{{QStringLiteral("ID_CLIENTE"), c.value(QStringLiteral("ID_CLIENTE"))}};
    bool deleted = false;
    {
        // The contacts, references and history go with the customer or not at all: a
        // customer still in use keeps every detail row.
        TransactionScope scope(conn);
        // ok && keeps each later DELETE from running once one has failed.
        bool ok = true;
        for (const char* table : {"CTR_CLIENTES_CONTATOS", "CTR_CLIENTES_COMERCIAIS",
                                  "CTR_CLIENTES_BANCOS", "CRM_CLIENTES_HISTORICO"}) {
            ok = ok && conn.execute(QStringLiteral("DELETE FROM %1 WHERE ID_CLIENTE = :ID_CLIENTE")
                                        .arg(QLatin1String(table)),
                                    id);
        }
        // The customer row goes last, after its details, and commit is reached only if every step
        // before succeeded.
        deleted = ok && c.deleteRecord() && scope.commit();
    }
    // Any failure, a refused commit included, is reported as the customer being referenced; the
    // detail lists are read again so they show the rows that were kept.
    if (!deleted) {
        dialogs().message(QStringLiteral(
            "Este CLIENTE está sendo referenciado no sistema e não pode ser apagado"));
        for (Dataset* d :
             {&q().tblClientesContatos, &q().tblClientesComerciais, &q().tblClientesBancos})
            d->refresh();
        if (ambrel()) ambrel()->tblClientesHistorico.refresh();
    }
}

// --------------------------------------------------------------------------------- fields

void TcadClientes::edtNomeExit() {
    // The name is taken from the edit's text, not from the dataset.
    Dataset& c = q().tblClientes;
    const QString name = edtNome->text().trimmed();
    // Only while inserting, and only once per distinct name: m_lastNameWarning stops the same name
    // warning again at each exit.
    if (c.state() != Dataset::State::Insert || name.isEmpty() || name == m_lastNameWarning) return;
    m_lastNameWarning = name;
    // STARTING WITH takes the typed text as it is: "%" and "_" are plain characters.
    Query qry(
        sistema()->connection(),
        QStringLiteral(
            "SELECT FIRST 1 CD_CLIENTE, TX_NOME FROM CTR_CLIENTES WHERE UPPER(TX_NOME COLLATE "
            "PXW_INTL850) STARTING WITH :NOME"));
    // Both sides are upper-cased, so the prefix match ignores case; only the first match found is
    // named.
    qry.bind(QStringLiteral("NOME"), name.toUpper());
    if (qry.exec() && qry.next())
        dialogs().message(QStringLiteral("Nome em DUPLICIDADE: ") +
                          qry.value(QStringLiteral("TX_NOME")).toString());
}

void TcadClientes::edtFantasiaExit() {
    Dataset& c = q().tblClientes;
    const QString name = edtFantasia->text().trimmed();
    // Same rule as for the name, with its own remembered text.
    if (c.state() != Dataset::State::Insert || name.isEmpty() || name == m_lastTradeWarning) return;
    m_lastTradeWarning = name;
    Query qry(
        sistema()->connection(),
        QStringLiteral(
            "SELECT FIRST 1 CD_CLIENTE, TX_FANTASIA FROM CTR_CLIENTES WHERE UPPER(TX_FANTASIA "
            "COLLATE PXW_INTL850) STARTING WITH :NOME"));
    qry.bind(QStringLiteral("NOME"), name.toUpper());
    if (qry.exec() && qry.next())
        dialogs().message(QStringLiteral("Nome Fantasia em DUPLICIDADE: ") +
                          qry.value(QStringLiteral("TX_FANTASIA")).toString());
}

// Used for district, state and country; the catalog's table name comes from the dataset itself.
void TcadClientes::catalogExit(DBEdit* edit, Dataset& catalog, Dataset* usedList) {
    if (!ambrel() || !isEditing()) return;
    const QString value = edit->text().trimmed();
    if (value.isEmpty()) return;
    // WIN_PTBR compares without case and accents: "sao paulo" is "São Paulo".
    const QVariant known = sistema()->connection().scalar(
        QStringLiteral("SELECT FIRST 1 TX_NOME FROM %1 WHERE TX_NOME COLLATE WIN_PTBR = :NOME")
            .arg(catalog.updateTable()),
        {{QStringLiteral("NOME"), value}});
    // A value with no catalog row is added; after a successful add the used-value list, when there
    // is one, is read again.
    if (known.isNull() && ambrel()->AddToCatalog(catalog, value) && usedList) usedList->refresh();
}

// Fills the state and IBGE code from the city catalog when the typed city identifies one row.
void TcadClientes::edtCidadeExit() {
    Dataset& c = q().tblClientes;
    if (!isEditing()) return;
    const QString city = edtCidade->text().trimmed();
    if (city.isEmpty()) return;
    // The catalog row whose name is the city typed (without regard to case or accents); of
    // cities of the same name, the one of the state already filled in.
    Query qry(
        sistema()->connection(),
        QStringLiteral(
            "SELECT FIRST 2 TX_ESTADO, CD_IBGE FROM CRM_CIDADES WHERE TX_NOME COLLATE WIN_PTBR = "
            ":CIDADE AND (CAST(:ESTADO AS VARCHAR(2)) IS NULL OR TX_ESTADO = :ESTADO) "
            "ORDER BY ID_CIDADE"));
    // With a state filled, only that state's cities match; with it empty the ESTADO parameter is
    // null and every state matches.
    const QString state = text(c, "TX_ESTADO");
    qry.bind(QStringLiteral("CIDADE"), city);
    qry.bind(QStringLiteral("ESTADO"), state.isEmpty() ? QVariant() : QVariant(state));
    QList<QPair<QString, QString>> rows;
    if (qry.exec())
        while (qry.next())
            rows << qMakePair(qry.value(0).toString(), qry.value(1).toString());
    // Exactly one match fills the state and the IBGE code, each only when empty. Two matches are
    // ambiguous and change nothing; FIRST 2 is enough to tell one from many. No match offers the
    // city to the catalog.
    if (rows.size() == 1) {
        if (state.isEmpty() && !rows[0].first.isEmpty())
            c.setValue(QStringLiteral("TX_ESTADO"), rows[0].first);
        if (text(c, "CD_CIDADE").isEmpty() && !rows[0].second.isEmpty())
            c.setValue(QStringLiteral("CD_CIDADE"), rows[0].second);
    } else if (rows.isEmpty() && ambrel()) {
        catalogExit(edtCidade, ambrel()->tblCidades, tblCidades);
    }
}

// Recalculates the credit position when the limit changed since the edit began.
void TcadClientes::edtLimiteExit() {
    Dataset& c = q().tblClientes;
    if (!isEditing()) return;
    const QVariant now = c.value(QStringLiteral("VL_LIMITE"));
    updateLimitColour();
    // Both value and nullness must match to skip: empty to 0 counts as a change, since both give
    // 0.0 but only one is null.
    if (now.toDouble() == m_limitBefore.toDouble() && now.isNull() == m_limitBefore.isNull())
        return;
    // Updated so a second exit with the same value does not recalculate again.
    m_limitBefore = now;
    q().RefreshCreditPosition();
}

// Opens a mailto: link to the trimmed address through the dialogs helper; an empty address does
// nothing.
void TcadClientes::btnEmailClick() {
    const QString email = text(q().tblClientes, "TX_EMAIL");
    if (!email.isEmpty()) dialogs().openUrl(QUrl(QStringLiteral("mailto:") + email));
}

void TcadClientes::btnEmailContatoClick() {
    const QString email = text(q().tblClientesContatos, "TX_EMAIL");
    if (!email.isEmpty()) dialogs().openUrl(QUrl(QStringLiteral("mailto:") + email));
}

// -------------------------------------------------------------------------------- lists

static bool reopen(Dataset& c, const QString& where, const QString& order);

// Replaces the list with the customers of where, read with params in the current search ordering;
// refused while a record is open.
bool TcadClientes::applyList(const QString& where, const QVariantMap& params, const QString& name) {
    Dataset& c = q().tblClientes;
    if (isEditing()) {
        dialogs().message(pendingChangesText(), Dialogs::Kind::Confirmation);
        return false;
    }
    // A "Sem E-Mail" filter is dropped, since the new list replaces it.
    c.setFiltered(false);
    m_listWhere = where;
    m_listParams = params;
    // A letter jump's partial read does not apply to the new list.
    m_jumpFrom.clear();
    // The parameters are set on the dataset before the reopen, so the new statement finds them.
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        c.setParam(it.key(), it.value());
    // Closed first, so the new statement and its ordering are read once.
    const bool ok = reopen(c, listCondition({}), orderColumn());
    // Name and panel are set even when the read failed; the return value tells the caller.
    m_listName = name;
    m_listPanel->setText(name);
    return ok;
}

// The customers of `where` in `order`, read once.
static bool reopen(Dataset& c, const QString& where, const QString& order) {
    // Closed first so the statement and order set next take effect on the open.
    c.close();
    c.setSql(QStringLiteral("SELECT * FROM CTR_CLIENTES") + where);
    c.setOrderBy(order);
    return c.open();
}

// The three situations are "A", "I" and "B"; anything else is shown as "Bloqueados".
void TcadClientes::mostrarSituacao(const QString& situacao) {
    const QString name = situacao == QLatin1String("A")   ? QStringLiteral("Ativos")
                         : situacao == QLatin1String("I") ? QStringLiteral("Inativos")
                                                          : QStringLiteral("Bloqueados");
    // Most customers are active: reading them in the list's order and passing over the few
    // others gives the first screen at once, where the situation index would first collect
    // every active customer ("|| ''" keeps the engine off that index). The inactive and the
    // blocked are few, and their index finds them.
    const QString condition = situacao == QLatin1String("A") ? QStringLiteral("TP_SITUACAO || '' = :SITUACAO")
                                                             : QStringLiteral("TP_SITUACAO = :SITUACAO");
    // Only after a successful read is the matching menu item checked.
    if (!applyList(condition, {{QStringLiteral("SITUACAO"), situacao}}, name))
        return;
    (situacao == QLatin1String("A")   ? mnuAtivos
     : situacao == QLatin1String("I") ? mnuInativos
                                      : mnuBloqueados)
        ->setChecked(true);
}

// Filters the rows of the current list on screen rather than running a new query.
void TcadClientes::mnuSemEmailClick() {
    Dataset& c = q().tblClientes;
    if (isEditing()) {
        dialogs().message(pendingChangesText(), Dialogs::Kind::Confirmation);
        return;
    }
    // isEmpty without trimming: a stored address of spaces is not treated as missing here.
    c.setFilter(
        [](const Dataset& d) { return d.value(QStringLiteral("TX_EMAIL")).toString().isEmpty(); });
    c.setFiltered(true);
    // Moves to the first row that passes the filter.
    c.first();
    m_listName = QStringLiteral("Sem E-Mail");
    m_listPanel->setText(m_listName);
}

// An empty name clears the status panel, and no situation stays checked, since this list is none
// of them.
void TcadClientes::mnuSemIbgeClick() {
    if (applyList(QStringLiteral("CD_CIDADE IS NULL"), {}, QString()))
        for (QAction* a : {mnuAtivos, mnuInativos, mnuBloqueados})
            a->setChecked(false);
}

QString TcadClientes::listName() const {
    return m_listName;
}

// Options 0, 3 and 4 (name, CPF, CNPJ) all order by name; before buildProcurar the group is null
// and name order is used.
QString TcadClientes::orderColumn() const {
    switch (rgpProcurarPor ? rgpProcurarPor->checkedId() : 0) {
    case 1:
        return QStringLiteral("TX_FANTASIA");
    case 2:
        return QStringLiteral("CD_CLIENTE");
    default:
        return QStringLiteral("TX_NOME");
    }
}

// Moves the list to the first name with the given initial.
void TcadClientes::btnLetraClick(QChar letter) {
    Dataset& c = q().tblClientes;
    if (isEditing()) {
        dialogs().message(pendingChangesText(), Dialogs::Kind::Confirmation);
        return;
    }
    if (!c.isActive()) return;
    const QString upper(letter.toUpper()), lower(letter.toLower());
    // The database route is taken only for a name-ordered, unfiltered list, where the first name
    // with the initial in SQL order is also the first in the list. Otherwise the dataset's rows
    // are searched for a name starting with the letter, ignoring case.
    const bool byName = c.orderBy() == QLatin1String("TX_NOME") && !c.isFiltered();
    if (!byName) {
        // Another ordering or a filtered list: look through the list itself.
        c.locate(QStringLiteral("TX_NOME"), upper, Dataset::CaseInsensitive | Dataset::Prefix);
        return;
    }
    // Asked of the database through the name index: the first name of the list with that
    // initial.
    QVariantMap params = m_listParams;
    // The list's own parameters plus both cases of the letter, since the query tries each case.
    params.insert(QStringLiteral("LETRA_MAIUSCULA"), upper);
    params.insert(QStringLiteral("LETRA_MINUSCULA"), lower);
    Query first(sistema()->connection(),
                QStringLiteral("SELECT FIRST 1 TX_NOME, ID_CLIENTE FROM CTR_CLIENTES") +
                    listCondition(QStringLiteral(
                        "(TX_NOME STARTING WITH :LETRA_MAIUSCULA OR TX_NOME STARTING "
                        "WITH :LETRA_MINUSCULA)")) +
                    QStringLiteral(" ORDER BY TX_NOME"));
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        first.bind(it.key(), it.value());
    // No customer of the list has that initial: the position stays.
    if (!first.exec() || !first.next()) return; // nobody with that initial: stay
    const QString target = first.value(0).toString();
    const QVariant targetId = first.value(1);
    // Already read: move there.
    const int idField = c.fieldIndex(QStringLiteral("ID_CLIENTE"));
    // Scans only the rows already fetched, returning -1 when the target is not among them.
    auto findRead = [&]() {
        for (int r = 0; r < c.fetchedCount(); ++r)
            if (c.valueAt(r, idField) == targetId) return r;
        return -1;
    };
    // With no partial read, or a partial read starting at or before the target, the target may
    // already be fetched.
    if (m_jumpFrom.isEmpty() || target >= m_jumpFrom) {
        const int row = findRead();
        // A row found is used unless it is the last one fetched while more remain; that case falls
        // through to reading from the target.
        if (row >= 0 && (row < c.fetchedCount() - 1 || c.allFetched())) {
            c.setRecNo(row);
            return;
        }
    }
    // Far down a long list: read it again from that name on, so the rows before it need not
    // be read through (the whole list comes back with any list choice or an earlier letter).
    if (!m_jumpFrom.isEmpty() && target < m_jumpFrom) {
        // The target lies before the partial read's first name: the full list is read again from
        // the top and searched, and if the target is still not fetched the code goes on to read
        // from it.
        m_jumpFrom.clear();
        reopen(c, listCondition({}), QStringLiteral("TX_NOME"));
        const int row = findRead();
        if (row >= 0) {
            c.setRecNo(row);
            return;
        }
    }
    // The list is read from the target name on, and m_jumpFrom remembers where it starts. After a
    // jump to "M", pressing "S" can stay in this read, while "C" brings the full list back.
    m_jumpFrom = target;
    // Set before the reopen so the new statement finds it.
    c.setParam(QStringLiteral("NOME_INICIAL"), target);
    reopen(c, listCondition(QStringLiteral("TX_NOME >= :NOME_INICIAL")), QStringLiteral("TX_NOME"));
}

// Applies the search option's ordering to the list and goes to its first row.
void TcadClientes::procurarPorChange() {
    Dataset& c = q().tblClientes;
    if (isEditing() || !c.isActive()) return;
    // A partial letter read only holds names from m_jumpFrom on, so changing the order after a
    // jump reads the whole list again; otherwise only the order changes.
    if (c.orderBy() != orderColumn()) {
        if (!m_jumpFrom.isEmpty()) {
            m_jumpFrom.clear();
            reopen(c, listCondition({}), orderColumn());
        } else {
            c.setOrderBy(orderColumn());
        }
    }
    c.first();
}

// Goes to the first row whose chosen column starts with the typed text, ignoring case, among the
// list's rows.
void TcadClientes::procurar(const QString& typed) {
    Dataset& c = q().tblClientes;
    if (typed.isEmpty() || isEditing() || !c.isActive()) return;
    static const char* columns[] = {"TX_NOME", "TX_FANTASIA", "CD_CLIENTE", "TX_CPF", "TX_CNPJ"};
    // checkedId gives -1 when no option is checked; clamp turns that into 0, the name.
    const int option = std::clamp(rgpProcurarPor->checkedId(), 0, 4);
    c.locate(QLatin1String(columns[option]), typed, Dataset::CaseInsensitive | Dataset::Prefix);
}

// ---------------------------------------------------------------------------- operations

void TcadClientes::marcarTodos(bool marcar) {
    // Sets or clears the mark on every customer of the list, one post per row.
    Dataset& c = q().tblClientes;
    if (isEditing()) {
        dialogs().message(pendingChangesText(), Dialogs::Kind::Confirmation);
        return;
    }
    waitCursor();
    // "S" to mark, "N" to clear.
    const QString mark = marcar ? S : QStringLiteral("N");
    // Rows already carrying the mark are skipped. A refused edit or post stops the walk, and the
    // rows already posted keep the new mark.
    for (bool more = c.first(); more && !c.eof(); more = c.next()) {
        if (c.value(QStringLiteral("TP_SELECIONADO")).toString() == mark) continue;
        if (!c.edit()) break;
        c.setValue(QStringLiteral("TP_SELECIONADO"), mark);
        if (!c.post()) {
            c.cancel();
            break;
        }
    }
    restoreCursor();
}

void TcadClientes::grdSelecaoDoubleClick() {
    Dataset& c = q().tblClientes;
    // Anything but "S" becomes "S"; a refused post is cancelled so the row is not left open.
    if (isEditing() || c.isEmpty() || !c.edit()) return;
    c.setValue(QStringLiteral("TP_SELECIONADO"),
               text(c, "TP_SELECIONADO") == S ? QStringLiteral("N") : S);
    if (!c.post()) c.cancel();
}

// Copies the current customer, its contacts and its history into the prospects and makes the
// customer inactive.
void TcadClientes::mnuConverterPotencialClick() {
    Dataset& c = q().tblClientes;
    TdtmAmbrel* crm = ambrel();
    // Needs the CRM module and a current customer.
    if (!crm || c.isEmpty()) return;
    if (isEditing()) {
        dialogs().message(pendingChangesText(), Dialogs::Kind::Confirmation);
        return;
    }
    waitCursor();
    // The prospect, its contacts and history, and the customer made inactive, as one.
    TransactionScope scope(sistema()->connection());
    Dataset& p = crm->tblPotenciais;
    // ok carries the first failure through every later step; once it is false, the copies and the
    // final edit do nothing.
    bool ok = (p.isActive() || p.open()) && p.append();
    if (ok) {
        for (const char* f :
             {"TX_NOME",    "TX_FANTASIA", "TX_ENDERECO", "TX_BAIRRO",    "TX_CIDADE",
              "TX_ESTADO",  "TX_PAIS",     "TX_CEP",      "TX_CONTATO",   "TX_TELEFONE",
              "TX_CELULAR", "TX_FAX",      "TX_EMAIL",    "TX_WEBSITE",   "TX_CNPJ",
              "TX_IE",      "TX_CPF",      "TX_CI",       "ID_ATIVIDADE", "ID_SEGMENTO"})
            p.setValue(QLatin1String(f), c.value(QLatin1String(f)));
        // The customer kind becomes the prospect's TP_POTENCIAL.
        p.setValue(QStringLiteral("TP_POTENCIAL"), c.value(QStringLiteral("TP_CLIENTE")));
        ok = p.post();
    }
    // Appends one target row per source row, copying the listed fields, and stops at the first
    // refused append or post.
    auto copy = [&](Dataset& from, Dataset& to, std::initializer_list<const char*> fields) {
        if (!ok) return;
        if (!to.isActive()) to.open();
        for (bool more = from.first(); ok && more && !from.eof(); more = from.next()) {
            ok = to.append();
            if (!ok) break;
            for (const char* f : fields)
                to.setValue(QLatin1String(f), from.value(QLatin1String(f)));
            ok = to.post();
        }
    };
    copy(q().tblClientesContatos, crm->tblPotenciaisContatos,
         {"TX_NOME", "TX_SETOR", "TX_COMERCIAL", "TX_CELULAR", "TX_EMAIL", "DT_NASCIMENTO",
          "TP_IMPRESSAO", "TP_PRINCIPAL"});
    // The history copied is whatever rows tblClientesHistorico holds at this moment.
    copy(crm->tblClientesHistorico, crm->tblPotenciaisHistorico,
         {"DT_HISTORICO", "HR_HISTORICO", "ID_ACAO", "ID_FUNCIONARIO", "TX_CONTATO", "ID_SITUACAO",
          "TL_OBSERVACOES"});
    // The customer is made inactive last, in the same transaction.
    if (ok && c.edit()) {
        c.setValue(QStringLiteral("TP_SITUACAO"), QStringLiteral("I"));
        ok = c.post();
    } else {
        ok = false;
    }
    // On any failure, open edits are cancelled before the rollback, then the customer and prospect
    // lists are read again so they match the database.
    if (!ok || !scope.commit()) {
        for (Dataset* d : {&c, &p, &crm->tblPotenciaisContatos, &crm->tblPotenciaisHistorico})
            if (d->isEditing()) d->cancel();
        scope.rollback();
        for (Dataset* d : {&c, &p})
            d->refresh();
    }
    restoreCursor();
}

// Fills CD_CIDADE for the customers of the list from the city catalog, by name.
void TcadClientes::mnuVerificarIbgeClick() {
    Dataset& c = q().tblClientes;
    if (isEditing()) {
        dialogs().message(pendingChangesText(), Dialogs::Kind::Confirmation);
        return;
    }
    waitCursor();
    // Prepared once; only the parameter changes from customer to customer.
    Query city(
        sistema()->connection(),
        QStringLiteral(
            "SELECT FIRST 2 CD_IBGE FROM CRM_CIDADES WHERE UPPER(TX_NOME COLLATE PXW_INTL850) = "
            ":CIDADE"));
    // A code is written only when exactly one catalog city has the upper-cased name and its code
    // differs from the stored one; FIRST 2 is enough to tell one match from several.
    for (bool more = c.first(); more && !c.eof(); more = c.next()) {
        const QString name = text(c, "TX_CIDADE").toUpper();
        if (name.isEmpty()) continue;
        city.bind(QStringLiteral("CIDADE"), name);
        QStringList codes;
        if (city.exec())
            while (city.next())
                codes << city.value(0).toString();
        // Zero or several matches, or the same code, leave the customer as it is.
        if (codes.size() != 1 || codes[0] == text(c, "CD_CIDADE")) continue;
        if (!c.edit()) break;
        c.setValue(QStringLiteral("CD_CIDADE"), codes[0]);
        if (!c.post()) {
            c.cancel();
            break;
        }
    }
    restoreCursor();
}

// ------------------------------------------------------------------------------- hooks

void TcadClientes::buscarCep() {
    // Fills the address from the CEP through the lookup module, when there is one.
    if (!context().cep) return;
    // Taken before the lookup; it decides where the focus lands afterwards.
    const bool onCadastro = pcClientes->currentWidget() == TabSheet1;
    Dataset& c = q().tblClientes;
    // A lookup that fills nothing leaves the window as it was.
    if (!context().cep->BuscarPeloCep(c)) return;
    // What "Modificar" does, then the house number, which the lookup never fills.
    setEditingAreas(true);
    // The number box gets the focus only when the record page was showing.
    edtNome->setFocus();
    if (onCadastro) edtNumero->setFocus();
}

namespace {
// A check that failed is a message only; the record can still be saved.
void showCheck(Dialogs& dialogs, const FieldCheck& check, QWidget* field) {
    // refocus decides whether the focus also goes back to the field.
    if (!check.failed()) return;
    dialogs.message(check.message);
    if (check.refocus) field->setFocus();
}
} // namespace

// Each field check runs only while the customer is being edited or inserted.
void TcadClientes::verificarDocumento() {
    if (!q().tblClientes.isEditing()) return;
    showCheck(dialogs(), CustomerFieldChecks::documentLeft(q().tblClientes), edtDocumento);
}
void TcadClientes::verificarInscricao() {
    if (!q().tblClientes.isEditing()) return;
    showCheck(dialogs(), CustomerFieldChecks::registrationLeft(q().tblClientes), edtIdentidade);
}
void TcadClientes::verificarEstado() {
    if (!q().tblClientes.isEditing()) return;
    showCheck(dialogs(), CustomerFieldChecks::stateLeft(q().tblClientes), edtEstado);
}
// Reads the Selecionar page's controls into the criteria, as typed.
CustomerCriteria TcadClientes::criteria() const {
    CustomerCriteria k;
    // Controls are found by caption in criterios; a missing control, or one of another type, gives
    // an empty value.
    auto text = [this](const char* caption) {
        auto* e = qobject_cast<QLineEdit*>(criterios.value(QString::fromUtf8(caption)));
        return e ? e->text() : QString();
    };
    // currentData is the key fillSelecionarLists stored; the empty first item gives a null
    // QVariant.
    auto chosen = [this](const char* caption) {
        auto* b = qobject_cast<QComboBox*>(criterios.value(QString::fromUtf8(caption)));
        return b ? b->currentData() : QVariant();
    };
    // QStringList::value gives an empty string for an index out of range, such as -1, which means
    // no situation criterion.
    if (auto* sit = qobject_cast<QComboBox*>(criterios.value(QStringLiteral("Situação"))))
        k.situacao =
            QStringList{QString(), QStringLiteral("A"), QStringLiteral("I"), QStringLiteral("B")}
                .value(sit->currentIndex());
    k.nome = text("Nome");
    k.endereco = text("Endereço");
    k.telefone = text("Telefone");
    k.bairro = text("Bairro");
    k.cidade = text("Cidade");
    k.estado = text("Estado");
    k.diaInicio = text("Dia Inicio");
    k.diaTermino = text("Dia Término");
    k.mesNascimento = text("Mês Nascimento");
    k.idPerfil = chosen("Perfil");
    k.idVendedor = chosen("Vendedor");
    k.idCentroCusto = chosen("Loja");
    k.idSegmento = chosen("Segmento");
    // A date that does not parse becomes a null QDate.
    if (auto* from = findChild<QLineEdit*>(QStringLiteral("sel_PeriodoInicio")))
        k.vendaInicio = formats::parseDate(from->text()).value_or(QDate());
    if (auto* to = findChild<QLineEdit*>(QStringLiteral("sel_PeriodoFim")))
        k.vendaFim = formats::parseDate(to->text()).value_or(QDate());
    return k;
}

void TcadClientes::fillSelecionarLists() {
    // Each list starts with an empty item: no criterion.
    auto fill = [this](const char* caption, Dataset* list, const char* key, const char* text) {
        // The key is stored as item data and the text shown.
        auto* box = qobject_cast<QComboBox*>(criterios.value(QString::fromUtf8(caption)));
        if (!box || !list) return;
        // The chosen key survives the rebuild: findData returns -1 when it has gone, and max(0,
        // ...) then falls back to the empty item.
        const QVariant kept = box->currentData();
        box->clear();
        box->addItem(QString(), QVariant());
        // A list that cannot be opened leaves only the empty item.
        if (!list->isActive() && !list->open()) return;
        // Every row, not just the first batch fetched.
        list->fetchAll();
        const int k = list->fieldIndex(QLatin1String(key));
        const int t = list->fieldIndex(QLatin1String(text));
        for (int row = 0; k >= 0 && t >= 0 && row < list->fetchedCount(); ++row)
            box->addItem(list->valueAt(row, t).toString(), list->valueAt(row, k));
        box->setCurrentIndex(std::max(0, box->findData(kept)));
    };
    if (ambrel()) {
        fill("Perfil", &ambrel()->tblPerfisClientes, "ID_PERFIL", "TX_DESCRICAO");
        fill("Segmento", &ambrel()->tblSegmentos, "ID_SEGMENTO", "TX_DESCRICAO");
    }
    fill("Vendedor", tblVendedores, "ID_VENDEDOR", "TX_NOME");
    fill("Loja", &q().tblCentrosCusto, "ID_CENTROCUSTO", "TX_TITULO");
}

// Reads the list chosen on the Selecionar page.
void TcadClientes::btnSelecionarClick() {
    const CustomerSelectionSql sel = CustomerSelection::build(criteria());
    // A day or month that is not a number is refused with a message before anything reaches the
    // database.
    if (!sel.ok) {
        dialogs().message(sel.error);
        const char* field =
            sel.invalidField == CustomerSelectionSql::Field::DiaInicio    ? "Dia Inicio"
            : sel.invalidField == CustomerSelectionSql::Field::DiaTermino ? "Dia Término"
                                                                          : "Mês Nascimento";
        // The invalid field maps back to its caption in criterios to take the focus.
        if (QWidget* w = criterios.value(QString::fromUtf8(field))) w->setFocus();
        return;
    }
    // Each clause starts with " AND ", so "1=1" gives them something to follow; applyList then
    // puts the whole in parentheses wherever it is reused.
    if (!applyList(QStringLiteral("1=1") + sel.where, sel.params, QStringLiteral("Seleção")))
        return;
    // The birth-date order is set on the list already opened.
    if (sel.byBirthDate) q().tblClientes.setOrderBy(QStringLiteral("DT_NASCIMENTO"));
}
// Prints the report named by the menu caption.
void TcadClientes::imprimirRelatorio(const QString& report) {
    // Labels go first: imprimirEtiquetas makes its own editing check.
    if (report.startsWith(QLatin1String("Etiquetas"))) {
        imprimirEtiquetas(report.contains(QLatin1String("Contatos")));
        return;
    }
    if (isEditing()) {
        dialogs().message(pendingChangesText(), Dialogs::Kind::Confirmation);
        return;
    }
    if (report == QStringLiteral("Relação de Clientes")) {
        // The customers of the list shown, read for the report alone (walking the list on
        // screen would re-read every customer's details on the way).
        const QStringList fields{QStringLiteral("CD_CLIENTE"),  QStringLiteral("TX_NOME"),
                                 QStringLiteral("TX_ENDERECO"), QStringLiteral("TX_BAIRRO"),
                                 QStringLiteral("TX_CIDADE"),   QStringLiteral("TX_ESTADO"),
                                 QStringLiteral("TX_TELEFONE"), QStringLiteral("TX_EMAIL"),
                                 QStringLiteral("TX_CONTATO")};
        // currentCondition turns a "Sem E-Mail" filter into SQL too, so the report matches the
        // list shown; m_listParams supplies its parameters.
        const QString condition = currentCondition();
        Query list(
            sistema()->connection(),
            QStringLiteral("SELECT %1 FROM CTR_CLIENTES%2 ORDER BY TX_NOME")
                .arg(fields.join(QStringLiteral(", ")),
                     condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition));
        list.bindAll(m_listParams);
        if (!list.exec()) return;
        // The pipeline's columns are the selected fields, in the order the values are added.
        MemoryPipeline pipeline(QStringLiteral("Clientes"), fields);
        while (list.next()) {
            QVariantList values;
            for (int i = 0; i < fields.size(); ++i)
                values << list.value(i);
            pipeline.addRow(values);
        }
        // r holds the pipeline's address, so the pipeline must stay in scope until the preview is
        // done.
        Report r{QStringLiteral("Relação de Clientes"), relatorios::relacaoClientes(), {}};
        r.pipelines.add(&pipeline);
        PreviewReport(context(), r, this);
        return;
    }
    Dataset& c = q().tblClientes;
    // A card needs a current customer.
    if (c.isEmpty()) return;
    Report r;
    // Any other caption, "Ficha Financeira" included, gives the financial card.
    if (report == QLatin1String("Ficha Cadastral"))
        r = Report{QStringLiteral("Ficha Cadastral de Cliente"), relatorios::fichaCadastral(), {}};
    else if (report == QLatin1String("Ficha do Cliente"))
        r = Report{QStringLiteral("Ficha de Cliente"), relatorios::fichaCliente(), {}};
    else
        r = Report{
            QStringLiteral("Ficha Financeira de Cliente"), relatorios::fichaFinanceira(), {}};
    waitCursor();
    // Opened just for the preview and closed after it.
    tblMovimento->open();
    Dataset* historico = ambrel() ? &ambrel()->tblClientesHistorico : nullptr;
    // The card shows the history entries marked for it.
    if (historico) {
        // Removed again after the preview.
        historico->setFilter([](const Dataset& d) {
            return d.value(QStringLiteral("TP_SELECIONADO")).toString() == S;
        });
        historico->setFiltered(true);
    }
    // Rows::Current gives the card only the current customer; the other pipelines read their
    // datasets as they stand.
    DatasetPipeline cliente(QStringLiteral("Cliente"), c, DatasetPipeline::Rows::Current);
    DatasetPipeline contatos(QStringLiteral("Contatos"), q().tblClientesContatos);
    DatasetPipeline comerciais(QStringLiteral("Comerciais"), q().tblClientesComerciais);
    DatasetPipeline bancos(QStringLiteral("Bancos"), q().tblClientesBancos);
    DatasetPipeline recebimentos(QStringLiteral("Recebimentos"), q().tblClientesRecebimentos);
    DatasetPipeline movimento(QStringLiteral("Movimento"), *tblMovimento);
    for (ReportPipeline* p : std::initializer_list<ReportPipeline*>{
             &cliente, &contatos, &comerciais, &bancos, &recebimentos, &movimento})
        r.pipelines.add(p);
    // History is added only with the CRM module; the unique_ptr keeps it alive until the function
    // returns, past the preview.
    std::unique_ptr<DatasetPipeline> history;
    if (historico) {
        history = std::make_unique<DatasetPipeline>(QStringLiteral("Historico"), *historico);
        r.pipelines.add(history.get());
    }
    restoreCursor();
    PreviewReport(context(), r, this);
    if (historico) historico->setFiltered(false);
    tblMovimento->close();
}

// The list's WHERE text, without " WHERE ", or empty when the list has no condition.
QString TcadClientes::currentCondition() const {
    QString condition = m_listWhere;
    // Only the "Sem E-Mail" filter is turned into SQL. With "TP_SITUACAO = :SITUACAO" the result
    // is "(TP_SITUACAO = :SITUACAO) AND (TX_EMAIL = '' OR TX_EMAIL IS NULL)".
    if (q().tblClientes.isFiltered() && m_listName == QLatin1String("Sem E-Mail"))
        condition = (condition.isEmpty() ? QString() : QStringLiteral("(%1) AND ").arg(condition)) +
                    QStringLiteral("(TX_EMAIL = '' OR TX_EMAIL IS NULL)");
    return condition;
}

// Prints labels for the marked customers of the list shown, one per customer or, with contatos,
// one per contact marked for printing.
void TcadClientes::imprimirEtiquetas(bool contatos) {
    if (isEditing()) {
        dialogs().message(pendingChangesText(), Dialogs::Kind::Confirmation);
        return;
    }
    const std::optional<QString> answer =
        dialogs().input(QStringLiteral("Impressão de Etiquetas"),
                        QStringLiteral("Posição de Impressão"), QStringLiteral("1"));
    // Cancelling the prompt prints nothing.
    if (!answer) return;
    bool number = false;
    const int position = answer->trimmed().toInt(&number);
    // Only 1 to 30, the label slots of a sheet; 7 leaves six blank labels before the first
    // customer.
    if (!number || position < 1 || position > 30) {
        dialogs().message(
            QStringLiteral("Posição de Impressão inválida: digite um número de 1 a 30."),
            Dialogs::Kind::Warning);
        return;
    }
    // The marked customers of the list shown (the whole list, whatever letter it was read
    // from), asked of the database instead of filtering the list on screen.
    if (!etiquetas::build(sistema()->connection(), currentCondition(), m_listParams, contatos,
                          position, m_etiquetas))
        return;
    // The rows are kept in m_etiquetas and copied into the pipeline one by one.
    MemoryPipeline pipeline(QStringLiteral("Etiquetas"), etiquetas::fields());
    for (const QVariantList& label : std::as_const(m_etiquetas))
        pipeline.addRow(label);
    // The built-in layout is used under the name "Etiquetas de Clientes".
    Report report{QStringLiteral("Etiquetas de Clientes"), etiquetas::builtInLayout(), {}};
    report.pipelines.add(&pipeline);
    PreviewReport(context(), report, this);
}
