/*
 * Runs the service-order window: it binds header controls, the Descrição memos and the Serviços,
 * Produtos and Recebimentos pages to tblOrdens and its line datasets, and adds a Selecionar page
 * that filters the orders. Navigator actions toggle which pages can be edited. beforePost hooks
 * keep each line's total and the order's sums current, while m_linesQuiet turns them off during
 * bulk copying or repricing. Leaving the quote box copies a newly chosen quote into the order,
 * after posting a new order so its lines can follow. The same window splits the total into
 * receivables and prints the order with a built-in layout.
 */
#include "services/movOrdensServico.h"

#include "core/Clock.h"
#include "db/Connection.h"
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
#include "forms/FieldLink.h"
#include "forms/KeyRules.h"
#include "forms/StatusPanels.h"
#include "forms/WindowRegistry.h"
#include "reports/PreviewReport.h"
#include "services/ServiceControls.h"
#include "services/dtmKestrel.h"
#include "system/Context.h"
#include "system/dtmSistema.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace servicecontrols;

namespace {

// The letter stored in TP_GARANTIA when the order is under warranty; refreshIndicators compares
// against it.
const QString S = QStringLiteral("S");

// Reads a UTF-8 literal so accented captions keep their letters; plain ASCII field names and codes
// go through QLatin1String instead.
QString str(const char* text) { return QString::fromUtf8(text); }

// True when the dataset is already active or opening it succeeds; an active dataset is left as it
// is, with its rows and any edit, and is not refreshed.
bool ensureOpen(Dataset& d) { return d.isActive() || d.open(); }

// A grid column bound to `field` with its title and width; every column built here gets an empty
// string and false for the remaining members.
DatasetModel::Column col(const char* field, const char* title, int width) {
    return DatasetModel::Column{QLatin1String(field), QString::fromUtf8(title), width, QString(), false};
}

// Runs `entered` when the control takes the focus and `left` when it loses it to another
// control (a drop-down opening its list is neither), after the typed text reached its field.
class FocusWatcher : public QObject {
public:
    // Parented to the watched control, so the watcher is deleted with it and needs no other owner.
    FocusWatcher(QWidget* control, std::function<void()> entered, std::function<void()> left)
        : QObject(control), m_entered(std::move(entered)), m_left(std::move(left)) {}

protected:
    // Only focus changes matter, and every event, handled or not, is passed on (false), so the
    // control still receives its own focus events.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
            return false;
        // A popup taking the focus, as when a combo box opens its list, would otherwise count as
        // leaving and run the exit handler before anything was chosen.
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
            return false;
        if (event->type() == QEvent::FocusIn) {
            if (m_entered)
                m_entered();
            return false;
        }
        // When the control has a commitTyped() method it is called first, so the exit handler
        // reads the field with the text just typed rather than the earlier value; controls without
        // it are skipped by the indexOfMethod check.
        if (watched->metaObject()->indexOfMethod("commitTyped()") >= 0)
            QMetaObject::invokeMethod(watched, "commitTyped");
        if (m_left)
            m_left();
        return false;
    }

private:
    std::function<void()> m_entered, m_left;
};

// The watcher is both the event filter and a child of the control; nothing here removes it, so
// both handlers stay in place for as long as the control exists.
void onEnterExit(QWidget* control, std::function<void()> entered, std::function<void()> left) {
    control->installEventFilter(new FocusWatcher(control, std::move(entered), std::move(left)));
}

// A grid column edited in a drop-down that also takes typed text: the service descriptions
// (the text is stored), or the products by code or description (the product's key is
// stored and the column shows its code or description). `committed` hears what was typed
// and the key of the item it names (null when it names none).
class ComboCellDelegate : public QStyledItemDelegate {
public:
    using Committed = std::function<void(const QString& typed, const QVariant& key)>;
    // storesKey chooses between writing the chosen item's key (product columns, status column) and
    // writing the typed text through the grid (service description).
    ComboCellDelegate(DBGrid* grid, bool storesKey, Committed committed)
        : QStyledItemDelegate(grid), m_grid(grid), m_storesKey(storesKey), m_committed(std::move(committed)) {}

    // Items are kept in the given order; both lookups scan them from the start, so with a
    // duplicated text or key the first match wins.
    void setItems(const QList<QPair<QString, QVariant>>& items) { m_items = items; }

    // Compares keys as strings, so an integer key 7 from a dataset matches the string "7". A null
    // key never matches and gives an empty string.
    QString textOf(const QVariant& key) const {
        for (const auto& [text, value] : m_items)
            if (!key.isNull() && value.toString() == key.toString())
                return text;
        return QString();
    }
    // Exact, case-sensitive match on the whole shown text; any other text, including an empty one,
    // gives a null key.
    QVariant keyOf(const QString& text) const {
        for (const auto& [shown, value] : m_items)
            if (shown == text)
                return value;
        return QVariant();
    }

    // In key columns a known key shows its text, an unknown non-null key shows as itself, and null
    // shows empty. For example, a status letter with no word in the list is displayed as the bare
    // letter.
    QString displayText(const QVariant& value, const QLocale& locale) const override {
        if (!m_storesKey)
            return QStyledItemDelegate::displayText(value, locale);
        const QString text = textOf(value);
        return text.isEmpty() && !value.isNull() ? value.toString() : text;
    }
    // An editable combo with no completer and no insertion of typed text as a new item, so
    // whatever is typed stays free text for setModelData to resolve. The delegate filters the
    // combo's line edit to handle Enter and Tab itself.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* box = new QComboBox(parent);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setCompleter(nullptr);
        for (const auto& [text, value] : m_items)
            box->addItem(text, value);
        // Key presses go to the line edit rather than the combo, which is why the filter sits on
        // the line edit and eventFilter climbs back up to the combo.
        box->lineEdit()->installEventFilter(const_cast<ComboCellDelegate*>(this));
        return box;
    }
    // Selects the matching item when there is one (findText gives -1 otherwise, which clears the
    // selection), then sets the edit text so that free text not in the list is still shown.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* box = static_cast<QComboBox*>(editor);
        const QVariant v = index.data(Qt::EditRole);
        const QString text = m_storesKey ? textOf(v) : v.toString();
        box->setCurrentIndex(box->findText(text));
        box->setEditText(text);
    }
    // The text is trimmed first, so an item still matches when stray spaces were typed around it.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        const QString typed = static_cast<QComboBox*>(editor)->currentText().trimmed();
        const QVariant key = keyOf(typed);
        if (m_storesKey) {
            // Only a known key that differs from the stored one is written. Unknown text leaves
            // the stored product as it was, and choosing the same product again does not mark the
            // row changed. The callback still runs either way, so the window can try the text as a
            // barcode.
            if (!key.isNull() && key.toString() != index.data(Qt::EditRole).toString())
                model->setData(index, key, Qt::EditRole);
        } else {
            // The service description stores the text itself, even when it names no catalog item.
            m_grid->writeCell(typed, model, index);
        }
        // Runs after the write, with a null key when the text names no item.
        if (m_committed)
            m_committed(typed, key);
    }
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override {
        editor->setGeometry(option.rect);
    }
    // Enter commits the editor and moves to the next cell only when the commit succeeded. Tab and
    // Backtab commit while asking the grid to edit the next or previous item. Both keys are
    // consumed here, so the combo never sees them.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            QWidget* box = static_cast<QWidget*>(watched);
            // Climbs from the line edit to its combo box; when there is no combo ancestor, box
            // ends up null and the key goes to the base class.
            while (box && !qobject_cast<QComboBox*>(box))
                box = box->parentWidget();
            if (box && keyrules::isEnter(key)) {
                if (m_grid->commitEditor(box))
                    m_grid->moveToNextCell();
                return true;
            }
            if (box && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
                m_grid->commitEditor(box, key->key() == Qt::Key_Tab ? EditNextItem : EditPreviousItem);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(watched, event);
    }

private:
    DBGrid* m_grid;
    bool m_storesKey;
    Committed m_committed;
    QList<QPair<QString, QVariant>> m_items;
};

// Gives an empty list when the dataset is closed or either field is missing. Otherwise it fetches
// every row, so rows not yet read are included, and sorts by text with the locale's collation.
// stable_sort keeps equal texts in dataset order, which decides the key keyOf returns for a
// duplicated text.
QList<QPair<QString, QVariant>> itemsOf(Dataset& list, const char* textField, const char* keyField) {
    QList<QPair<QString, QVariant>> items;
    if (!list.isActive())
        return items;
    list.fetchAll();
    const int t = list.fieldIndex(QLatin1String(textField));
    const int k = list.fieldIndex(QLatin1String(keyField));
    for (int row = 0; t >= 0 && k >= 0 && row < list.fetchedCount(); ++row)
        items.append({list.valueAt(row, t).toString(), list.valueAt(row, k)});
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return QString::localeAwareCompare(a.first, b.first) < 0;
    });
    return items;
}

// No focus as well as read-only, so Tab skips computed totals; bold is used for the grand totals.
DBEdit* readOnly(DBEdit* e, bool bold = false) {
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    if (bold) {
        QFont f = e->font();
        f.setBold(true);
        e->setFont(f);
    }
    return e;
}

// A narrow "..." button placed beside a lookup to open its catalog window.
QPushButton* smallButton(const char* name, QWidget* parent) {
    auto* b = new QPushButton(QStringLiteral("..."), parent);
    b->setObjectName(QLatin1String(name));
    b->setFixedWidth(28);
    return b;
}

// The control stretches while the button keeps its width; zero margins let the pair line up with
// single controls in a grid layout.
QHBoxLayout* withButton(QWidget* control, QPushButton* button) {
    auto* h = new QHBoxLayout;
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(control, 1);
    h->addWidget(button);
    return h;
}

// Null gives an invalid QDate, which every caller treats as not filled in; otherwise the date part
// of the stored date-time.
QDate dateOf(const QVariant& v) { return v.isNull() ? QDate() : v.toDateTime().date(); }

// Words and letters for the invoicing state of services and of products, shown in the disabled
// combos on those pages.
const QList<QPair<QString, QString>> kInvoicingStates = {{QStringLiteral("Aguardando"), QStringLiteral("A")},
                                                         {QStringLiteral("Faturado Parcial"), QStringLiteral("P")},
                                                         {QStringLiteral("Faturado Total"), QStringLiteral("T")}};

} // namespace

TmovOrdensServico::TmovOrdensServico(Context& context, QWidget* parent)
    : TmstCadastro(context, QStringLiteral("TmovOrdensServico"), parent) {
    setWindowTitle(QStringLiteral("Ordens de Serviço"));
    TdtmKestrel& kk = k();
    TdtmQuennet& q = *context.quennet;
    // What the window shows and prints.
    // The catalogs and quotes are read afresh: what another window or workstation added since
    // they were first opened is offered.
    for (Dataset* d : {&kk.tblConfiguracaoEstoque, &kk.tblProdutos, &kk.tblVendedoresEstoque, &kk.tblConfiguracao,
                       &kk.tblListaClientes, &kk.tblServicos, &kk.tblTecnicos, &kk.tblAtendentes, &kk.tblTiposOrdens,
                       &kk.tblEquipamentos, &kk.tblVeiculos, &kk.tblOrcamentos, &q.tblFormasRecebimento,
                       &q.tblPrazosRecebimento})
        if (!d->isActive() || !d->isEditing())
            d->isActive() ? d->refresh() : d->open();
    // Opened only when closed; an open dataset keeps its current row and any pending edit.
    for (Dataset* d : {&kk.tblOrcamentosServicos, &kk.tblOrcamentosProdutos, &q.tblConfiguracao, &q.tblPlanoContas,
                       &q.tblClientes, &q.tblClientesContatos, &kk.tblOrdens, &kk.tblOrdensServicos,
                       &kk.tblOrdensProdutos, &kk.tblOrdensRecebimentos})
        ensureOpen(*d);

    // Toolbar: the navigator and "&Imprimir"; the menus above it.
    mnuPrincipal = new QMenuBar(this);
    QMenu* operacoes = mnuPrincipal->addMenu(QStringLiteral("Operações"));
    mnuEncerrar = operacoes->addAction(QStringLiteral("Encerrar Ordem de Serviço"));
    operacoes->addSeparator();
    mnuCancelarOrdem = operacoes->addAction(QStringLiteral("Cancelar Ordem de Serviço"));
    QMenu* impressao = mnuPrincipal->addMenu(QStringLiteral("Impressão"));
    mnuImprimirOrdem = impressao->addAction(QStringLiteral("Ordem de Serviço"));
    // The menu bar goes first in the client layout. The navigator is taken out of its place and
    // put in a toolbar row with the print button, inserted just below the menu.
    clientLayout()->insertWidget(0, mnuPrincipal);
    auto* toolbar = new QHBoxLayout;
    clientLayout()->removeWidget(navPrincipal);
    toolbar->addWidget(navPrincipal);
    btnImprimir = new QPushButton(QStringLiteral("&Imprimir"), this);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    toolbar->addWidget(btnImprimir);
    toolbar->addStretch(1);
    clientLayout()->insertLayout(1, toolbar);
    connect(mnuEncerrar, &QAction::triggered, this, &TmovOrdensServico::mnuEncerrarClick);
    connect(mnuCancelarOrdem, &QAction::triggered, this, &TmovOrdensServico::mnuCancelarOrdemClick);
    // The print menu item and the Imprimir button share one handler.
    connect(mnuImprimirOrdem, &QAction::triggered, this, &TmovOrdensServico::btnImprimirClick);
    connect(btnImprimir, &QPushButton::clicked, this, &TmovOrdensServico::btnImprimirClick);

    // The header is built first and inserted just above pcClientes, before any page is added.
    buildHeader();
    // The pages: "Descrição" takes the record page, the search page gives way to "Selecionar".
    tabDescricao = TabSheet1;
    pcClientes->setTabText(0, QStringLiteral("Descrição"));
    // Removing the tab does not delete TabSheet2; hiding it keeps it from showing as a stray child
    // of the window.
    pcClientes->removeTab(pcClientes->indexOf(TabSheet2));
    TabSheet2->hide();
    // Pages follow the call order: Descrição, Serviços, Produtos, Recebimentos, Histórico,
    // Selecionar.
    buildDescricao();
    buildServicos();
    buildProdutos();
    buildRecebimentos();
    // Histórico is an empty page here; it is only enabled or disabled with the editing state.
    tabHistorico = new QWidget(pcClientes);
    tabHistorico->setObjectName(QStringLiteral("tabHistorico"));
    pcClientes->addTab(tabHistorico, QStringLiteral("Histórico"));
    buildSelecionar();

    // tblOrdens becomes the record dataset of the inherited form behaviour.
    setRecordDataset(&kk.tblOrdens);
    // afterNavigator runs after the navigator's action, to follow whatever editing state the
    // action produced.
    connect(navPrincipal, &DBNavigator::clicked, this, &TmovOrdensServico::afterNavigator);
    // Any change to an order field, such as equipmentExit setting TP_GARANTIA, refreshes the
    // status colour and the warranty labels.
    connect(&kk.tblOrdens, &Dataset::fieldChanged, this, [this](int) { refreshIndicators(); });
    connect(pcClientes, &QTabWidget::currentChanged, this, &TmovOrdensServico::pageChanged);
    // A grid counts as left only when focus moves from the grid or one of its children (such as a
    // cell editor) to something outside it. Moving between its cells or into its own editor is not
    // a leave. The connection is kept in m_connections for the destructor to disconnect.
    m_connections << connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        for (auto [grid, product] : {std::pair{grdServicos, false}, std::pair{grdProdutos, true}})
            if (old && (old == grid || grid->isAncestorOf(old)) && !(now && (now == grid || grid->isAncestorOf(now))))
                gridLeft(grid, product);
    });
    // Replaces the line datasets' beforePost hooks; unwireLineNotifications in the destructor puts
    // the previous hooks back.
    wireLineNotifications();
    // Starts in browse state, with the header, Descrição, Serviços and Produtos disabled.
    setEditingUi(false);
    // setEditingUi only ever enables Recebimentos and Histórico, so once any edit has begun they
    // stay enabled until the window closes.
    for (QWidget* page : {tabRecebimentos, tabHistorico})
        page->setEnabled(false);
    resize(980, 700);
}

TmovOrdensServico::~TmovOrdensServico() {
    // The application-level and line-count connections are cut before the hooks are restored, so
    // no lambda capturing this runs during teardown.
    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
    unwireLineNotifications();
}

// Every non-finance dataset of the window is reached through here; there is no null check, so
// context().kestrel must be set.
TdtmKestrel& TmovOrdensServico::k() { return *context().kestrel; }
Dataset& TmovOrdensServico::ordens() { return k().tblOrdens; }

// ---------------------------------------------------------------------------------- building

void TmovOrdensServico::buildHeader() {
    TdtmKestrel& kk = k();
    Dataset* o = &kk.tblOrdens;
    grpCabecalho = new QGroupBox(this);
    grpCabecalho->setObjectName(QStringLiteral("grpCabecalho"));
    auto* g = new QGridLayout(grpCabecalho);

    // The order number is shown but never typed: read-only, no focus, bold.
    edtNumero = readOnly(edit(o, QStringLiteral("CD_ORDEMSERVICO"), grpCabecalho), true);
    place(g, 0, 0, QStringLiteral("Nº Ordem Serviço"), edtNumero);
    edtEmissao = date(o, QStringLiteral("DT_EMISSAO"), grpCabecalho);
    place(g, 0, 2, QStringLiteral("Data de Emissão"), edtEmissao);
    // Order status letters: A waiting, X cancelled, E closed. The combo only displays the status,
    // since it takes no focus and ignores the mouse; the Operações menu is what changes it.
    cbxSituacao = choice(o, QStringLiteral("TP_SITUACAO"),
                         {{QStringLiteral("Aguardando"), QStringLiteral("A")},
                          {QStringLiteral("Cancelada"), QStringLiteral("X")},
                          {QStringLiteral("Encerrada"), QStringLiteral("E")}},
                         grpCabecalho);
    cbxSituacao->setFocusPolicy(Qt::NoFocus);
    cbxSituacao->setAttribute(Qt::WA_TransparentForMouseEvents);
    place(g, 0, 4, QStringLiteral("Situação"), cbxSituacao);

    // Stores ID_CLIENTE and shows TX_NOME; the chosen customer later narrows the equipment,
    // vehicle and quote lists.
    cbxCliente = lookup(o, QStringLiteral("ID_CLIENTE"), &kk.tblListaClientes, QStringLiteral("ID_CLIENTE"),
                        QStringLiteral("TX_NOME"), grpCabecalho);
    btnCliente = smallButton("btnCliente", grpCabecalho);
    g->addWidget(new QLabel(QStringLiteral("Cliente")), 1, 0, Qt::AlignRight);
    g->addLayout(withButton(cbxCliente, btnCliente), 1, 1, 1, 3);
    // Shows CD_ORCAMENTO. While this box has focus, cbxOrcamentoEnter narrows its list to the
    // customer's quotes with status P.
    cbxOrcamento = lookup(o, QStringLiteral("ID_ORCAMENTO"), &kk.tblOrcamentos, QStringLiteral("ID_ORCAMENTO"),
                          QStringLiteral("CD_ORCAMENTO"), grpCabecalho);
    place(g, 1, 4, QStringLiteral("Nº Orçamento"), cbxOrcamento);

    cbxTipoOrdem = lookup(o, QStringLiteral("ID_TIPOORDEM"), &kk.tblTiposOrdens, QStringLiteral("ID_TIPOORDEM"),
                          QStringLiteral("TX_DESCRICAO"), grpCabecalho);
    btnTipoOrdem = smallButton("btnTipoOrdem", grpCabecalho);
    g->addWidget(new QLabel(QStringLiteral("Tipo de Ordem de Serviço")), 2, 0, Qt::AlignRight);
    g->addLayout(withButton(cbxTipoOrdem, btnTipoOrdem), 2, 1, 1, 3);
    cbxAtendente = lookup(o, QStringLiteral("ID_ATENDENTE"), &kk.tblAtendentes, QStringLiteral("ID_FUNCIONARIO"),
                          QStringLiteral("TX_NOME"), grpCabecalho);
    place(g, 2, 4, QStringLiteral("Atendente"), cbxAtendente);

    // Serial number and equipment description are two lookups on the same ID_EQUIPAMENTO field, so
    // choosing in either sets what both show.
    cbxSerie = lookup(o, QStringLiteral("ID_EQUIPAMENTO"), &kk.tblEquipamentos, QStringLiteral("ID_EQUIPAMENTO"),
                      QStringLiteral("CD_SERIE"), grpCabecalho);
    cbxSerie->setObjectName(QStringLiteral("cbx_CD_SERIE"));
    lblSerie = place(g, 3, 0, QStringLiteral("Nº de Série"), cbxSerie);
    cbxEquipamento = lookup(o, QStringLiteral("ID_EQUIPAMENTO"), &kk.tblEquipamentos,
                            QStringLiteral("ID_EQUIPAMENTO"), QStringLiteral("TX_DESCRICAO"), grpCabecalho);
    lblEquipamento = place(g, 3, 2, QStringLiteral("Equipamento"), cbxEquipamento);
    cbxVeiculo = lookup(o, QStringLiteral("ID_VEICULO"), &kk.tblVeiculos, QStringLiteral("ID_VEICULO"),
                        QStringLiteral("TX_DESCRICAO"), grpCabecalho);
    // A single button serves both equipment and vehicles. showEvent hides it unless TP_APLICACAO
    // is E or V, and btnEquipamentoClick opens the matching catalog.
    btnEquipamento = smallButton("btnEquipamento", grpCabecalho);
    lblVeiculo = new QLabel(QStringLiteral("Placa / Veículo"));
    lblVeiculo->setBuddy(cbxVeiculo);
    g->addWidget(lblVeiculo, 3, 4, Qt::AlignRight);
    g->addLayout(withButton(cbxVeiculo, btnEquipamento), 3, 5);

    // Prazo (days) and Previsão Entrega are kept in step by their exit handlers: the prazo sets
    // the delivery date from emission, and a typed delivery date sets the prazo back.
    edtPrazo = edit(o, QStringLiteral("NR_PRAZO"), grpCabecalho);
    place(g, 4, 0, QStringLiteral("Prazo de Entrega"), edtPrazo);
    edtEntrega = date(o, QStringLiteral("DT_ENTREGA"), grpCabecalho);
    place(g, 4, 2, QStringLiteral("Previsão Entrega"), edtEntrega);
    edtTermino = date(o, QStringLiteral("DT_TERMINO"), grpCabecalho);
    place(g, 4, 4, QStringLiteral("Data Término"), edtTermino);
    // Warranty days and the warranty date are hidden while the order is under warranty;
    // lblEmGarantia then takes the same cells.
    edtGarantia = edit(o, QStringLiteral("NR_GARANTIA"), grpCabecalho);
    lblGarantia = place(g, 5, 0, QStringLiteral("Garantia (dias)"), edtGarantia);
    edtDataGarantia = date(o, QStringLiteral("DT_GARANTIA"), grpCabecalho);
    lblDataGarantia = place(g, 5, 2, QStringLiteral("Data da Garantia"), edtDataGarantia);
    lblEmGarantia = new QLabel(QStringLiteral("EM GARANTIA"), grpCabecalho);
    lblEmGarantia->setObjectName(QStringLiteral("lblEmGarantia"));
    QFont bold = lblEmGarantia->font();
    bold.setBold(true);
    lblEmGarantia->setFont(bold);
    // Shares row 5, columns 0 and 1, with the warranty days; refreshIndicators shows one or the
    // other.
    g->addWidget(lblEmGarantia, 5, 0, 1, 2);
    edtRetirada = date(o, QStringLiteral("DT_RETIRADA"), grpCabecalho);
    place(g, 5, 4, QStringLiteral("Data da Retirada"), edtRetirada);
    clientLayout()->insertWidget(clientLayout()->indexOf(pcClientes), grpCabecalho);

    // The customers catalog opens with "&Cadastro" as its argument; openCatalog rereads the list
    // once open returns, so a customer added there can be chosen.
    connect(btnCliente, &QPushButton::clicked, this, [this] {
        openCatalog(QStringLiteral("TcadClientes"), &k().tblListaClientes, QStringLiteral("&Cadastro"));
    });
    connect(btnTipoOrdem, &QPushButton::clicked, this,
            [this] { openCatalog(QStringLiteral("TcadTiposOrdens"), &k().tblTiposOrdens); });
    connect(btnEquipamento, &QPushButton::clicked, this, &TmovOrdensServico::btnEquipamentoClick);
    onExit(edtPrazo, [this] { edtPrazoExit(); });
    onExit(edtEntrega, [this] { edtEntregaExit(); });
    onExit(edtGarantia, [this] { edtGarantiaExit(); });
    // Both equipment boxes share the handlers. Entering narrows tblEquipamentos to the order's
    // customer; leaving copies the serial and warranty state and lifts the filter.
    for (QWidget* w : {static_cast<QWidget*>(cbxSerie), static_cast<QWidget*>(cbxEquipamento)})
        onEnterExit(w, [this] { equipmentEnter(); }, [this] { equipmentExit(); });
    onEnterExit(cbxVeiculo, [this] { vehicleEnter(); }, [this] { vehicleExit(); });
    // The quote's enter handler records the quote on entry, so the exit handler can tell a newly
    // chosen quote from one that was already there.
    onEnterExit(cbxOrcamento, [this] { cbxOrcamentoEnter(); }, [this] { cbxOrcamentoExit(); });
}

// Three memos for description, services done and notes, followed by the scheduling date and hour
// and the visit date, arrival and departure, side by side on row 6.
void TmovOrdensServico::buildDescricao() {
    Dataset* o = &ordens();
    auto* g = new QGridLayout(tabDescricao);
    g->addWidget(new QLabel(QStringLiteral("Descrição dos Serviços")), 0, 0);
    g->addWidget(memo(o, QStringLiteral("TL_DESCRICAO"), tabDescricao), 1, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Serviços Realizados")), 2, 0);
    g->addWidget(memo(o, QStringLiteral("TL_SERVICOS"), tabDescricao), 3, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Observações")), 4, 0);
    g->addWidget(memo(o, QStringLiteral("TL_OBSERVACOES"), tabDescricao), 5, 0, 1, 2);
    auto* agenda = new QGroupBox(QStringLiteral(" Agendamento "), tabDescricao);
    auto* a = new QGridLayout(agenda);
    place(a, 0, 0, QStringLiteral("Data"), date(o, QStringLiteral("DT_AGENDAMENTO"), agenda));
    DBEdit* hora = edit(o, QStringLiteral("HR_AGENDAMENTO"), agenda);
    // Hour fields use DBEdit's shared hour mask.
    hora->setEditMask(DBEdit::maskHour());
    place(a, 0, 2, QStringLiteral("Hora"), hora);
    g->addWidget(agenda, 6, 0);
    auto* visita = new QGroupBox(QStringLiteral(" Visita "), tabDescricao);
    auto* v = new QGridLayout(visita);
    place(v, 0, 0, QStringLiteral("Data"), date(o, QStringLiteral("DT_VISITA"), visita));
    DBEdit* chegada = edit(o, QStringLiteral("HR_CHEGADA"), visita);
    chegada->setEditMask(DBEdit::maskHour());
    place(v, 0, 2, QStringLiteral("Chegada"), chegada);
    DBEdit* saida = edit(o, QStringLiteral("HR_SAIDA"), visita);
    saida->setEditMask(DBEdit::maskHour());
    place(v, 0, 4, QStringLiteral("Saída"), saida);
    g->addWidget(visita, 6, 1);
}

namespace {

// Line navigators offer only insert, delete, post and cancel; moving between lines is done in the
// grid itself.
DBNavigator* lineNavigator(const char* name, Dataset* lines, QWidget* parent) {
    auto* nav = new DBNavigator({DBNavigator::Insert, DBNavigator::Delete, DBNavigator::Post, DBNavigator::Cancel},
                                parent);
    nav->setObjectName(QLatin1String(name));
    nav->setDataset(lines);
    return nav;
}

} // namespace

void TmovOrdensServico::buildServicos() {
    TdtmKestrel& kk = k();
    Dataset* o = &kk.tblOrdens;
    tabServicos = new QWidget(pcClientes);
    tabServicos->setObjectName(QStringLiteral("tabServicos"));
    pcClientes->addTab(tabServicos, QStringLiteral("Serviços"));
    auto* page = new QVBoxLayout(tabServicos);
    grdServicos = new DBGrid(tabServicos);
    grdServicos->setObjectName(QStringLiteral("grdServicos"));
    grdServicos->setEditable(true);
    grdServicos->setDialogs(&dialogs());
    grdServicos->setDataset(&kk.tblOrdensServicos);
    // Column order matters, because delegates are attached by index: 0 is the description and 7
    // the technician.
    grdServicos->datasetModel()->setColumns({col("TX_DESCRICAO", "Descrição", 35),
                                             col("NR_QUANTIDADE", "Quant.", 3),
                                             col("TX_UNIDADE", "Un.", 3),
                                             col("VL_UNITARIO", "Valor Unitário", 11),
                                             col("VL_TOTAL", "Valor Total", 11),
                                             col("HR_INICIO", "Hr.Início", 5),
                                             col("HR_TERMINO", "Hr.Término", 5),
                                             col("ID_TECNICO", "Técnico", 25)});
    // The key of the service named by the typed description is kept in m_lastService (null when it
    // names none) for serviceDescriptionLeft to price the line; an empty text skips pricing.
    auto* descricao = new ComboCellDelegate(grdServicos, false, [this](const QString& typed, const QVariant& key) {
        m_lastService = key;
        if (!typed.isEmpty())
            serviceDescriptionLeft();
    });
    // The descriptions offered are read once, when the page is built.
    descricao->setItems(itemsOf(kk.tblServicos, "TX_DESCRICAO", "ID_SERVICO"));
    grdServicos->setItemDelegateForColumn(0, descricao);
    // The technician column stores ID_TECNICO and shows the matching TX_NOME.
    grdServicos->setItemDelegateForColumn(
        7, GridChoiceDelegate::fromDataset(kk.tblTecnicos, QStringLiteral("ID_TECNICO"), QStringLiteral("TX_NOME"),
                                           grdServicos));
    grdServicos->applyColumnWidths();
    // A column change within the same row recomputes the line, so its total follows quantity and
    // price as the user moves across. Every change of current cell also updates the line-count
    // panel.
    connect(grdServicos->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now, const QModelIndex& before) {
                if (before.isValid() && now.row() == before.row() && now.column() != before.column())
                    lineColumnLeft(grdServicos, false);
                showLineCount(k().tblOrdensServicos);
            });
    page->addWidget(grdServicos, 1);
    navServicos = lineNavigator("navServicos", &kk.tblOrdensServicos, tabServicos);
    // Delete is taken over by lineNavigatorAction, which also re-sums; every other button runs as
    // usual.
    navServicos->beforeAction = [this](DBNavigator::Button b) {
        return lineNavigatorAction(b, k().tblOrdensServicos, false);
    };
    page->addWidget(navServicos);

    auto* totals = new QGridLayout;
    place(totals, 0, 0, QStringLiteral("Valor Serviços"), readOnly(edit(o, QStringLiteral("VL_SERVICOS"), tabServicos)));
    // Percent and value discounts: leaving either one recalculates the totals, with that field
    // passed as the one the user set.
    edtServicosDesconto = edit(o, QStringLiteral("PR_SERVICOS_DESCONTO"), tabServicos);
    place(totals, 0, 2, QStringLiteral("Desconto (%)"), edtServicosDesconto);
    edtServicosValorDesconto = edit(o, QStringLiteral("VL_SERVICOS_DESCONTO"), tabServicos);
    edtServicosValorDesconto->setObjectName(QStringLiteral("edtServicosValorDesconto"));
    place(totals, 0, 4, QStringLiteral("Valor Desconto"), edtServicosValorDesconto);
    place(totals, 1, 0, QStringLiteral("Valor Total Serviços"),
          readOnly(edit(o, QStringLiteral("VL_SERVICOS_TOTAL"), tabServicos), true));
    // The services' invoicing state is read-only here; copyQuote resets it to A.
    DBComboBox* situacao = choice(o, QStringLiteral("TP_SITUACAO_SERVICOS"), kInvoicingStates, tabServicos);
    situacao->setEnabled(false);
    place(totals, 1, 2, QStringLiteral("Situação dos Serviços"), situacao);
    // VL_TOTAL also appears on the products and receivables pages; object names tell the copies
    // apart.
    DBEdit* total = readOnly(edit(o, QStringLiteral("VL_TOTAL"), tabServicos), true);
    total->setObjectName(QStringLiteral("edtTotalServicos"));
    place(totals, 1, 4, QStringLiteral("Valor Total"), total);
    page->addLayout(totals);
    onExit(edtServicosDesconto, [this] { CalcularTotal(DiscountField::ServicesPercent); });
    onExit(edtServicosValorDesconto, [this] { CalcularTotal(DiscountField::ServicesValue); });
}

void TmovOrdensServico::buildProdutos() {
    TdtmKestrel& kk = k();
    Dataset* o = &kk.tblOrdens;
    tabProdutos = new QWidget(pcClientes);
    tabProdutos->setObjectName(QStringLiteral("tabProdutos"));
    pcClientes->addTab(tabProdutos, QStringLiteral("&Produtos"));
    auto* page = new QVBoxLayout(tabProdutos);
    grdProdutos = new DBGrid(tabProdutos);
    grdProdutos->setObjectName(QStringLiteral("grdProdutos"));
    grdProdutos->setEditable(true);
    grdProdutos->setDialogs(&dialogs());
    grdProdutos->setDataset(&kk.tblOrdensProdutos);
    // Columns 0 and 1 both hold ID_PRODUTO. One delegate shows the product code and the other its
    // description, and either one can choose the product.
    grdProdutos->datasetModel()->setColumns({col("ID_PRODUTO", "Código", 12),
                                             col("ID_PRODUTO", "Descrição", 58),
                                             col("NR_QUANTIDADE", "Quant.", 8),
                                             col("VL_UNITARIO", "Valor Unitário", 11),
                                             col("PR_DESCONTO", "Desc %", 5),
                                             col("VL_TOTAL", "Valor Total", 11)});
    // The code column passes the typed text on even when it names no product, so productEditorLeft
    // can try it as a barcode.
    auto committed = [this](const QString& typed, const QVariant& key) {
        // Pricing may post the line and open the next one: after the editor closed.
        QTimer::singleShot(0, this, [this, typed, key] { productEditorLeft(typed, key); });
    };
    auto* codigo = new ComboCellDelegate(grdProdutos, true, committed);
    codigo->setItems(itemsOf(kk.tblProdutos, "CD_PRODUTO", "ID_PRODUTO"));
    // In the description column only a text naming a product acts; any other text is dropped and
    // the stored product stays.
    auto* descricao = new ComboCellDelegate(grdProdutos, true, [this](const QString&, const QVariant& key) {
        if (!key.isNull())
            QTimer::singleShot(0, this, [this, key] { productEditorLeft(QString(), key); });
    });
    descricao->setItems(itemsOf(kk.tblProdutos, "TX_DESCRICAO", "ID_PRODUTO"));
    grdProdutos->setItemDelegateForColumn(0, codigo);
    grdProdutos->setItemDelegateForColumn(1, descricao);
    grdProdutos->applyColumnWidths();
    // Same column-change recalculation and line count as the services grid, here for product
    // lines.
    connect(grdProdutos->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now, const QModelIndex& before) {
                if (before.isValid() && now.row() == before.row() && now.column() != before.column())
                    lineColumnLeft(grdProdutos, true);
                showLineCount(k().tblOrdensProdutos);
            });
    page->addWidget(grdProdutos, 1);
    navProdutos = lineNavigator("navProdutos", &kk.tblOrdensProdutos, tabProdutos);
    navProdutos->beforeAction = [this](DBNavigator::Button b) {
        return lineNavigatorAction(b, k().tblOrdensProdutos, true);
    };
    page->addWidget(navProdutos);

    auto* totals = new QGridLayout;
    place(totals, 0, 0, QStringLiteral("Valor dos Produtos"),
          readOnly(edit(o, QStringLiteral("VL_PRODUTOS"), tabProdutos)));
    edtProdutosDesconto = edit(o, QStringLiteral("PR_PRODUTOS_DESCONTO"), tabProdutos);
    place(totals, 0, 2, QStringLiteral("Desconto (% )"), edtProdutosDesconto);
    edtProdutosValorDesconto = edit(o, QStringLiteral("VL_PRODUTOS_DESCONTO"), tabProdutos);
    edtProdutosValorDesconto->setObjectName(QStringLiteral("edtProdutosValorDesconto"));
    place(totals, 0, 4, QStringLiteral("Valor Desconto"), edtProdutosValorDesconto);
    place(totals, 1, 0, QStringLiteral("Valor Total Produtos"),
          readOnly(edit(o, QStringLiteral("VL_PRODUTOS_TOTAL"), tabProdutos), true));
    // The products' invoicing state is read-only here, like that of the services.
    DBComboBox* situacao = choice(o, QStringLiteral("TP_SITUACAO_PRODUTOS"), kInvoicingStates, tabProdutos);
    situacao->setEnabled(false);
    place(totals, 1, 2, QStringLiteral("Situação dos Produtos"), situacao);
    DBEdit* total = readOnly(edit(o, QStringLiteral("VL_TOTAL"), tabProdutos), true);
    total->setObjectName(QStringLiteral("edtTotalProdutos"));
    place(totals, 1, 4, QStringLiteral("Valor Total"), total);
    page->addLayout(totals);
    onExit(edtProdutosDesconto, [this] { CalcularTotal(DiscountField::ProductsPercent); });
    onExit(edtProdutosValorDesconto, [this] { CalcularTotal(DiscountField::ProductsValue); });
}

void TmovOrdensServico::buildRecebimentos() {
    TdtmKestrel& kk = k();
    TdtmQuennet& q = *context().quennet;
    Dataset* o = &kk.tblOrdens;
    tabRecebimentos = new QWidget(pcClientes);
    tabRecebimentos->setObjectName(QStringLiteral("tabRecebimentos"));
    pcClientes->addTab(tabRecebimentos, QStringLiteral("&Recebimentos"));
    auto* page = new QVBoxLayout(tabRecebimentos);
    auto* g = new QGridLayout;
    cbxFormaRecebimento = lookup(o, QStringLiteral("ID_FORMARECEBIMENTO"), &q.tblFormasRecebimento,
                                 QStringLiteral("ID_FORMARECEBIMENTO"), QStringLiteral("TX_DESCRICAO"),
                                 tabRecebimentos);
    btnFormaRecebimento = smallButton("btnFormaRecebimento", tabRecebimentos);
    g->addWidget(new QLabel(QStringLiteral("Forma Recebimento")), 0, 0, Qt::AlignRight);
    g->addLayout(withButton(cbxFormaRecebimento, btnFormaRecebimento), 0, 1);
    cbxPrazoRecebimento = lookup(o, QStringLiteral("ID_PRAZORECEBIMENTO"), &q.tblPrazosRecebimento,
                                 QStringLiteral("ID_PRAZORECEBIMENTO"), QStringLiteral("TX_DESCRICAO"),
                                 tabRecebimentos);
    btnPrazoRecebimento = smallButton("btnPrazoRecebimento", tabRecebimentos);
    g->addWidget(new QLabel(QStringLiteral("Prazo Recebimento")), 1, 0, Qt::AlignRight);
    g->addLayout(withButton(cbxPrazoRecebimento, btnPrazoRecebimento), 1, 1);
    // Choices start empty; rebuildPriceTables fills them from the stock configuration each time
    // the window is shown.
    cbxTabela = choice(o, QStringLiteral("TP_TABELA"), {}, tabRecebimentos);
    place(g, 2, 0, QStringLiteral("Tabela de Preços"), cbxTabela);
    // Splits the order total into instalments from the payment term; see
    // btnLancarRecebimentosClick.
    btnLancarRecebimentos = new QPushButton(QStringLiteral("Lançar Recebimentos"), tabRecebimentos);
    btnLancarRecebimentos->setObjectName(QStringLiteral("btnLancarRecebimentos"));
    g->addWidget(btnLancarRecebimentos, 3, 1);
    // Totals are repeated read-only beside the terms so the amount being split is in view.
    place(g, 0, 2, QStringLiteral("Valor Produtos"),
          readOnly(edit(o, QStringLiteral("VL_PRODUTOS_TOTAL"), tabRecebimentos)));
    place(g, 1, 2, QStringLiteral("Valor Serviços"),
          readOnly(edit(o, QStringLiteral("VL_SERVICOS_TOTAL"), tabRecebimentos)));
    place(g, 2, 2, QStringLiteral("Valor Total"), readOnly(edit(o, QStringLiteral("VL_TOTAL"), tabRecebimentos), true));
    page->addLayout(g);
    grdRecebimentos = new DBGrid(tabRecebimentos);
    grdRecebimentos->setObjectName(QStringLiteral("grdRecebimentos"));
    grdRecebimentos->setEditable(true);
    grdRecebimentos->setDialogs(&dialogs());
    grdRecebimentos->setDataset(&kk.tblOrdensRecebimentos);
    grdRecebimentos->datasetModel()->setColumns({col("DT_EMISSAO", "Dt.Emissão", 12),
                                                 col("CD_DEBITO", "Doc.Débito", 14),
                                                 col("VL_DOCUMENTO", "Vlr.Documento", 12),
                                                 col("DT_VENCIMENTO", "Dt. Vencimento", 12),
                                                 col("CD_CREDITO", "Doc.Baixa", 14),
                                                 col("DT_RECEBIMENTO", "Dt.Recebimento", 12),
                                                 col("VL_RECEBIMENTO", "Vlr.Recebimento", 12),
                                                 col("NR_PARCELA", "Nº.Parc.", 5),
                                                 col("NR_PARCELAS", "Tot.Parc.", 5)});
    page->addWidget(grdRecebimentos, 1);
    // This navigator has no beforeAction, so its delete is the navigator's own and no sums are
    // redone.
    navRecebimentos = lineNavigator("navRecebimentos", &kk.tblOrdensRecebimentos, tabRecebimentos);
    page->addWidget(navRecebimentos);

    connect(btnLancarRecebimentos, &QPushButton::clicked, this, &TmovOrdensServico::btnLancarRecebimentosClick);
    connect(btnFormaRecebimento, &QPushButton::clicked, this, [this] {
        openCatalog(QStringLiteral("TcadFormasRecebimento"), &context().quennet->tblFormasRecebimento);
    });
    connect(btnPrazoRecebimento, &QPushButton::clicked, this, [this] {
        openCatalog(QStringLiteral("TcadPrazosRecebimento"), &context().quennet->tblPrazosRecebimento);
    });
    // Leaving the price table offers to reprice every product line.
    onExit(cbxTabela, [this] { cbxTabelaExit(); });
}

void TmovOrdensServico::buildSelecionar() {
    tabSelecionar = new QWidget(pcClientes);
    tabSelecionar->setObjectName(QStringLiteral("tabSelecionar"));
    pcClientes->addTab(tabSelecionar, QStringLiteral("Selecionar"));
    auto* page = new QVBoxLayout(tabSelecionar);
    auto* g = new QGridLayout;
    edtSelNumero = new QLineEdit(tabSelecionar);
    edtSelNumero->setObjectName(QStringLiteral("edtSelNumero"));
    place(g, 0, 0, QStringLiteral("Nº Ordem Serviço"), edtSelNumero);
    edtSelInicio = new QLineEdit(tabSelecionar);
    edtSelInicio->setObjectName(QStringLiteral("edtSelInicio"));
    edtSelFim = new QLineEdit(tabSelecionar);
    edtSelFim->setObjectName(QStringLiteral("edtSelFim"));
    // Dates are typed as dd/mm/aaaa; btnSelecionarClick parses them as dd/MM/yyyy and ignores a
    // date that does not parse.
    for (QLineEdit* e : {edtSelInicio, edtSelFim})
        e->setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
    place(g, 0, 2, QStringLiteral("Data de Emissão"), edtSelInicio);
    place(g, 0, 4, QStringLiteral("a"), edtSelFim);
    cbxSelSituacao = new QComboBox(tabSelecionar);
    cbxSelSituacao->setObjectName(QStringLiteral("cbxSelSituacao"));
    // An empty first item with empty data means no status condition.
    cbxSelSituacao->addItem(QString(), QString());
    for (const auto& [text, code] : QList<QPair<const char*, const char*>>{{"Aguardando", "A"},
                                                                         {"Cancelada", "X"},
                                                                         {"Faturada Produtos", "P"},
                                                                         {"Faturada Serviços", "S"},
                                                                         {"Faturada Total", "T"}})
        cbxSelSituacao->addItem(str(text), QLatin1String(code));
    place(g, 1, 0, QStringLiteral("Situação"), cbxSelSituacao);
    cbxSelCliente = new QComboBox(tabSelecionar);
    cbxSelCliente->setObjectName(QStringLiteral("cbxSelCliente"));
    // Filled each time the Selecionar page is shown, from the query set up below.
    place(g, 1, 2, QStringLiteral("Cliente"), cbxSelCliente, 3);
    btnSelecionar = new QPushButton(QStringLiteral("&Selecionar"), tabSelecionar);
    btnSelecionar->setObjectName(QStringLiteral("btnSelecionar"));
    btnTodos = new QPushButton(QStringLiteral("Todos"), tabSelecionar);
    btnTodos->setObjectName(QStringLiteral("btnTodos"));
    g->addWidget(btnSelecionar, 0, 6);
    g->addWidget(btnTodos, 1, 6);
    page->addLayout(g);
    grdSelecionar = new DBGrid(tabSelecionar);
    grdSelecionar->setObjectName(QStringLiteral("grdSelecionar"));
    grdSelecionar->setDataset(&ordens());
    // The customer column reads TX_CLIENTE from tblOrdens itself.
    grdSelecionar->datasetModel()->setColumns({col("CD_ORDEMSERVICO", "Nº Ordem", 10),
                                               col("DT_EMISSAO", "Data Emissão", 12),
                                               col("TX_CLIENTE", "Cliente", 68),
                                               col("TP_SITUACAO", "Situação", 17)});
    // The list's words for the status letters; a letter without a word shows as it is.
    auto* words = new ComboCellDelegate(grdSelecionar, true, {});
    // This delegate only translates letters for display; it has no callback.
    QList<QPair<QString, QVariant>> items;
    for (const auto& [text, code] : QList<QPair<const char*, const char*>>{
             {"Aguardando", "A"}, {"Cancelada", "C"}, {"Faturada", "F"}, {"Finalizada", "E"}, {"Orçamento", "O"},
             {"Produção", "P"}})
        items.append({str(text), QLatin1String(code)});
    words->setItems(items);
    // Column 3 is TP_SITUACAO.
    grdSelecionar->setItemDelegateForColumn(3, words);
    grdSelecionar->applyColumnWidths();
    page->addWidget(grdSelecionar, 1);

    // A separate query on the system connection, opened when Selecionar is shown and closed when
    // another page is.
    tblSelecionarCliente = std::make_unique<Dataset>(sistema()->connection());
    tblSelecionarCliente->setSql(QStringLiteral("SELECT ID_CLIENTE, TX_NOME FROM CTR_CLIENTES ORDER BY TX_NOME"));
    connect(btnSelecionar, &QPushButton::clicked, this, &TmovOrdensServico::btnSelecionarClick);
    connect(btnTodos, &QPushButton::clicked, this, &TmovOrdensServico::btnTodosClick);
}

// ------------------------------------------------------------------------------- opening

void TmovOrdensServico::showEvent(QShowEvent* event) {
    // The base class runs first. Then come the price tables, the move to the last order, which
    // equipment or vehicle controls show, and Selecionar as the starting page.
    TmstCadastro::showEvent(event);
    rebuildPriceTables();
    // Moves to the last order only when no edit is pending, so showing the window again does not
    // drop one.
    if (!ordens().isEditing())
        ordens().last();
    // TP_APLICACAO E shows serial and equipment and V shows the vehicle; any other value hides
    // them all, along with the catalog button.
    const QString aplicacao = k().Configuracao(QStringLiteral("TP_APLICACAO")).toString();
    const bool equipment = aplicacao == QLatin1String("E");
    const bool vehicle = aplicacao == QLatin1String("V");
    for (QWidget* w : {static_cast<QWidget*>(lblSerie), static_cast<QWidget*>(cbxSerie),
                       static_cast<QWidget*>(lblEquipamento), static_cast<QWidget*>(cbxEquipamento)})
        w->setVisible(equipment);
    lblVeiculo->setVisible(vehicle);
    cbxVeiculo->setVisible(vehicle);
    btnEquipamento->setVisible(equipment || vehicle);
    pcClientes->setCurrentWidget(tabSelecionar);
    refreshIndicators();
}

// Offers the tables A to F whose name field in the stock configuration (TX_TABELA_ plus the
// letter) is not blank. The letter is what TP_TABELA stores and what cbxTabelaExit appends to
// VL_VENDA_. With names only for A and C there are two choices, stored as "A" and "C"; with no
// configuration row there are none.
void TmovOrdensServico::rebuildPriceTables() {
    Dataset& estoque = k().tblConfiguracaoEstoque;
    QList<QPair<QString, QString>> tables;
    for (const char letter : {'A', 'B', 'C', 'D', 'E', 'F'}) {
        const QString name = estoque.isActive() && !estoque.isEmpty()
                                 ? estoque.value(QStringLiteral("TX_TABELA_") + QLatin1Char(letter)).toString()
                                 : QString();
        if (!name.trimmed().isEmpty())
            tables.append({name, QString(QLatin1Char(letter))});
    }
    cbxTabela->setChoices(tables);
}

// ------------------------------------------------------------------------- editing states

void TmovOrdensServico::setEditingUi(bool editing) {
    // The header and the first three pages follow the editing state both ways.
    grpCabecalho->setEnabled(editing);
    for (QWidget* page : {tabDescricao, tabServicos, tabProdutos})
        page->setEnabled(editing);
    if (editing)
        for (QWidget* page : {tabRecebimentos, tabHistorico})
            page->setEnabled(true);
}

// Edit and Delete are refused for cancelled (X) and closed (E) orders; returning false stops the
// navigator's own action.
bool TmovOrdensServico::navPrincipalBeforeAction(DBNavigator::Button button) {
    Dataset& o = ordens();
    const QString situacao = o.isActive() && !o.isEmpty() ? o.value(QStringLiteral("TP_SITUACAO")).toString() : QString();
    if (button == DBNavigator::Edit) {
        if (situacao == QLatin1String("X")) {
            dialogs().message(QStringLiteral("NÃO É POSSÍVEL MODIFICAR UMA ORDEM CANCELADA"), Dialogs::Kind::Warning);
            return false;
        }
        if (situacao == QLatin1String("E")) {
            dialogs().message(QStringLiteral("NÃO É POSSÍVEL MODIFICAR UMA ORDEM ENCERRADA"), Dialogs::Kind::Warning);
            return false;
        }
    }
    if (button == DBNavigator::Delete) {
        // Delete during an edit is refused with the pending-changes text; an empty list has
        // nothing to delete.
        if (isEditing()) {
            dialogs().message(pendingChangesText(), Dialogs::Kind::Confirmation);
            return false;
        }
        if (o.isEmpty())
            return false;
        if (situacao == QLatin1String("X")) {
            dialogs().message(QStringLiteral("NÃO É POSSÍVEL APAGAR UMA ORDEM CANCELADA"), Dialogs::Kind::Warning);
            return false;
        }
        if (situacao == QLatin1String("E")) {
            dialogs().message(QStringLiteral("NÃO É POSSÍVEL APAGAR UMA ORDEM ENCERRADA"), Dialogs::Kind::Warning);
            return false;
        }
        deleteOrder();
        // The buttons are updated whatever deleteOrder returned, so they match the dataset as it
        // now is.
        navPrincipal->updateButtons();
        return false; // the order went with its rows; the navigator's own delete never runs
    }
    // Every other button, and any case not refused above, goes through the inherited checks.
    return TmstCadastro::navPrincipalBeforeAction(button);
}

void TmovOrdensServico::afterNavigator(DBNavigator::Button button) {
    // Acts on the state after the action. Insert or Edit that actually entered editing enable the
    // pages and focus the emission date; Post or Cancel that left editing disable them. A refused
    // action changes nothing.
    if ((button == DBNavigator::Insert || button == DBNavigator::Edit) && isEditing()) {
        setEditingUi(true);
        edtEmissao->setFocus();
    } else if ((button == DBNavigator::Post || button == DBNavigator::Cancel) && !isEditing()) {
        setEditingUi(false);
    }
    refreshIndicators();
}

// Posts the order and puts it back into edit, so a new order is stored while the user carries on
// editing. Returns true when the order was not being edited, and false when either step fails.
bool TmovOrdensServico::postAndKeepEditing() {
    Dataset& o = ordens();
    if (!o.isEditing())
        return true;
    return o.post() && o.edit();
}

void TmovOrdensServico::pageChanged(int index) {
    QWidget* page = pcClientes->widget(index);
    // Each visit rereads the customers and refills the combo, with an empty first item meaning any
    // customer. Rows are read by position: 1 is TX_NOME and 0 is ID_CLIENTE, in the order of the
    // SELECT.
    if (page == tabSelecionar) {
        ensureOpen(*tblSelecionarCliente);
        tblSelecionarCliente->fetchAll();
        cbxSelCliente->clear();
        cbxSelCliente->addItem(QString(), QVariant());
        for (int row = 0; row < tblSelecionarCliente->fetchedCount(); ++row)
            cbxSelCliente->addItem(tblSelecionarCliente->valueAt(row, 1).toString(),
                                   tblSelecionarCliente->valueAt(row, 0));
    } else if (tblSelecionarCliente && tblSelecionarCliente->isActive()) {
        // Leaving Selecionar closes the query until the page is shown again.
        tblSelecionarCliente->close();
    }
    // A new order is stored (and numbered) before its lines or receivables are worked on.
    if ((page == tabServicos || page == tabProdutos || page == tabRecebimentos) &&
        ordens().state() == Dataset::State::Insert)
        postAndKeepEditing();
}

// Deletes the service lines, the product lines, the receivables launched for this order
// (ID_LANCAMENTO with OrderLaunchType) and the order row, all within one transaction scope.
bool TmovOrdensServico::deleteOrder() {
    Dataset& o = ordens();
    const QVariant id = o.value(QStringLiteral("ID_ORDEMSERVICO"));
    Connection& c = sistema()->connection();
    const QVariantMap key{{QStringLiteral("ID"), id}};
    bool ok = false;
    {
        // The lines, the receivables and the order go together or not at all.
        TransactionScope scope(c);
        // && stops at the first failure, so later statements are not run; ok is then false and the
        // scope ends without a commit.
        ok = !scope.failed() &&
             c.execute(QStringLiteral("DELETE FROM SRV_ORDENS_SERVICOS WHERE ID_ORDEMSERVICO = :ID"), key) &&
             c.execute(QStringLiteral("DELETE FROM SRV_ORDENS_PRODUTOS WHERE ID_ORDEMSERVICO = :ID"), key) &&
             c.execute(QStringLiteral("DELETE FROM CTR_RECEBIMENTOS WHERE ID_LANCAMENTO = :ID AND TP_LANCAMENTO = :TP"),
                       {{QStringLiteral("ID"), id}, {QStringLiteral("TP"), TdtmKestrel::OrderLaunchType}}) &&
             o.deleteRecord();
        ok = ok && scope.commit();
    }
    // On failure the order dataset is reread so it shows what the database still holds.
    if (!ok) {
        o.refresh();
        return false;
    }
    // On success the line and receivable datasets are reread so they drop the rows of the deleted
    // order.
    for (Dataset* d : {&k().tblOrdensServicos, &k().tblOrdensProdutos, &k().tblOrdensRecebimentos})
        d->refresh();
    return true;
}

// ---------------------------------------------------------------------------- indicators

void TmovOrdensServico::dtsDBDataChange() {
    // Inherited handling first, then the indicators for the row now current.
    TmstCadastro::dtsDBDataChange();
    refreshIndicators();
}

void TmovOrdensServico::refreshIndicators() {
    if (!cbxSituacao || !lblEmGarantia)
        return; // still being built
    Dataset& o = ordens();
    const bool row = o.isActive() && !o.isEmpty();
    const QString situacao = row ? o.value(QStringLiteral("TP_SITUACAO")).toString() : QString();
    // The default button colour, red for cancelled and yellow for closed. It is set for every
    // colour group and for the roles a combo may paint with, so it shows in any state of the
    // combo.
    QColor colour = palette().color(QPalette::Button);
    if (situacao == QLatin1String("X"))
        colour = Qt::red;
    else if (situacao == QLatin1String("E"))
        colour = Qt::yellow;
    QPalette p = cbxSituacao->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (QPalette::ColorRole role : {QPalette::Button, QPalette::Base, QPalette::Window})
            p.setColor(group, role, colour);
    cbxSituacao->setPalette(p);
    cbxSituacao->setAutoFillBackground(true);
    // Under warranty only when TP_GARANTIA is exactly "S", which equipmentExit sets.
    const bool warranty = row && o.value(QStringLiteral("TP_GARANTIA")).toString() == S;
    for (QWidget* w : {static_cast<QWidget*>(lblGarantia), static_cast<QWidget*>(edtGarantia),
                       static_cast<QWidget*>(lblDataGarantia), static_cast<QWidget*>(edtDataGarantia)})
        w->setVisible(!warranty);
    lblEmGarantia->setVisible(warranty);
}

// --------------------------------------------------------------------------- status actions

void TmovOrdensServico::mnuEncerrarClick() {
    // Closing is refused for cancelled orders and for orders already closed. Otherwise status E is
    // set and posted in one step, entering edit first when needed, and a successful post disables
    // the pages. Pending changes of an order being edited are posted along with it.
    Dataset& o = ordens();
    if (!o.isActive() || o.isEmpty())
        return;
    const QString situacao = o.value(QStringLiteral("TP_SITUACAO")).toString();
    if (situacao == QLatin1String("X")) {
        dialogs().message(QStringLiteral("Esta Ordem foi CANCELADA e não pode ser ENCERRADA"), Dialogs::Kind::Warning);
        return;
    }
    if (situacao == QLatin1String("E")) {
        dialogs().message(QStringLiteral("Esta Ordem já está ENCERRADA"), Dialogs::Kind::Warning);
        return;
    }
    if ((o.isEditing() || o.edit()) && o.setValue(QStringLiteral("TP_SITUACAO"), QStringLiteral("E")) && o.post())
        setEditingUi(false);
    refreshIndicators();
}

// Any order not already cancelled can be cancelled, closed ones included, by the same edit, set
// and post steps as closing.
void TmovOrdensServico::mnuCancelarOrdemClick() {
    Dataset& o = ordens();
    if (!o.isActive() || o.isEmpty())
        return;
    if (o.value(QStringLiteral("TP_SITUACAO")).toString() == QLatin1String("X")) {
        dialogs().message(QStringLiteral("ESTA ORDEM JÁ ESTÁ CANCELADA"), Dialogs::Kind::Warning);
        return;
    }
    if ((o.isEditing() || o.edit()) && o.setValue(QStringLiteral("TP_SITUACAO"), QStringLiteral("X")) && o.post())
        setEditingUi(false);
    refreshIndicators();
}

// ----------------------------------------------------------------------------- header fields

void TmovOrdensServico::edtPrazoExit() {
    Dataset& o = ordens();
    // Delivery date = emission date + prazo days: emission on day D with prazo 15 gives D + 15 at
    // midnight. Nothing happens when not editing or when emission or prazo is empty.
    const QDate emissao = dateOf(o.value(QStringLiteral("DT_EMISSAO")));
    const QVariant prazo = o.value(QStringLiteral("NR_PRAZO"));
    if (!o.isEditing() || !emissao.isValid() || prazo.isNull())
        return;
    o.setValue(QStringLiteral("DT_ENTREGA"), emissao.addDays(prazo.toInt()).startOfDay());
}

void TmovOrdensServico::edtEntregaExit() {
    Dataset& o = ordens();
    // The reverse of edtPrazoExit: prazo = days from emission to delivery. A delivery three days
    // before emission gives -3.
    const QDate emissao = dateOf(o.value(QStringLiteral("DT_EMISSAO")));
    const QDate entrega = dateOf(o.value(QStringLiteral("DT_ENTREGA")));
    if (!o.isEditing() || !emissao.isValid() || !entrega.isValid())
        return;
    o.setValue(QStringLiteral("NR_PRAZO"), int(emissao.daysTo(entrega)));
}

void TmovOrdensServico::edtGarantiaExit() {
    // Needs a finish date. Warranty days of 0 or less do nothing, and so does an empty value,
    // since toInt gives 0. Finish on day T with 90 days gives T + 90 in DT_GARANTIA.
    Dataset& o = ordens();
    if (!o.isEditing())
        return;
    const QDate termino = dateOf(o.value(QStringLiteral("DT_TERMINO")));
    if (!termino.isValid()) {
        dialogs().message(QStringLiteral("Para lançar a GARANTIA você deve informar a DATA DE TÉRMINO"),
                          Dialogs::Kind::Warning);
        return;
    }
    const int dias = o.value(QStringLiteral("NR_GARANTIA")).toInt();
    if (dias <= 0)
        return;
    const QDateTime fim = termino.addDays(dias).startOfDay();
    o.setValue(QStringLiteral("DT_GARANTIA"), fim);
    // The equipment keeps the warranty the order granted.
    Dataset& equipamentos = k().tblEquipamentos;
    const QVariant equipamento = o.value(QStringLiteral("ID_EQUIPAMENTO"));
    // No equipment on the order, or one not found in the list, leaves the equipment table
    // untouched.
    if (equipamento.isNull() || !equipamentos.locate(QStringLiteral("ID_EQUIPAMENTO"), equipamento))
        return;
    // If the equipment post fails, the edit is cancelled so the shared table is not left in edit
    // mode.
    if (equipamentos.edit() && equipamentos.setValue(QStringLiteral("DT_GARANTIA"), fim) && !equipamentos.post())
        equipamentos.cancel();
}

// While either equipment box has focus, the list holds only the order's customer's equipment; with
// no customer the filter admits nothing.
void TmovOrdensServico::equipmentEnter() {
    const QVariant cliente = ordens().value(QStringLiteral("ID_CLIENTE"));
    Dataset& e = k().tblEquipamentos;
    e.setFilter([cliente](const Dataset& d) {
        return !cliente.isNull() && d.value(QStringLiteral("ID_CLIENTE")).toLongLong() == cliente.toLongLong();
    });
    e.setFiltered(true);
}

// Reads the serial and warranty date of the chosen equipment while the filter still applies, then
// lifts it. TP_GARANTIA becomes S when the equipment's warranty date is on or after the order's
// emission, and N otherwise, including when either date is missing. A warranty ending on the
// emission day gives S.
void TmovOrdensServico::equipmentExit() {
    Dataset& o = ordens();
    Dataset& e = k().tblEquipamentos;
    const QVariant chosen = o.value(QStringLiteral("ID_EQUIPAMENTO"));
    QVariant serie, garantia;
    // locate runs under the customer filter, so equipment belonging to another customer is not
    // found and nothing is copied.
    const bool found = !chosen.isNull() && e.locate(QStringLiteral("ID_EQUIPAMENTO"), chosen);
    if (found) {
        serie = e.value(QStringLiteral("CD_SERIE"));
        garantia = e.value(QStringLiteral("DT_GARANTIA"));
    }
    e.setFiltered(false);
    if (!found || !o.isEditing())
        return;
    o.setValue(QStringLiteral("CD_SERIE"), serie);
    o.setValue(QStringLiteral("ID_EQUIPAMENTO"), chosen);
    const QDate emissao = dateOf(o.value(QStringLiteral("DT_EMISSAO")));
    const QDate fim = dateOf(garantia);
    o.setValue(QStringLiteral("TP_GARANTIA"),
               fim.isValid() && emissao.isValid() && fim >= emissao ? QStringLiteral("S") : QStringLiteral("N"));
    refreshIndicators();
}

// Same customer filter as equipmentEnter, here on the vehicles.
void TmovOrdensServico::vehicleEnter() {
    const QVariant cliente = ordens().value(QStringLiteral("ID_CLIENTE"));
    Dataset& v = k().tblVeiculos;
    v.setFilter([cliente](const Dataset& d) {
        return !cliente.isNull() && d.value(QStringLiteral("ID_CLIENTE")).toLongLong() == cliente.toLongLong();
    });
    v.setFiltered(true);
}

void TmovOrdensServico::vehicleExit() {
    Dataset& o = ordens();
    // The key comes from the combo itself, and only when an item is selected. The filter is lifted
    // before writing, and a null selection leaves ID_VEICULO as it was.
    const QVariant chosen = cbxVeiculo->currentIndex() >= 0 ? cbxVeiculo->currentData() : QVariant();
    k().tblVeiculos.setFiltered(false);
    if (o.isEditing() && !chosen.isNull())
        o.setValue(QStringLiteral("ID_VEICULO"), chosen);
}

// Does nothing without a window registry. With E it opens the customers catalog on its equipment
// page, rereads the equipment list and copies the current row of tblClientesEquipamentos. With V
// it opens vehicles and copies the current vehicle. Nothing is copied when the list is closed or
// empty, or when the order cannot enter edit.
void TmovOrdensServico::btnEquipamentoClick() {
    if (!context().windows)
        return;
    const QString aplicacao = k().Configuracao(QStringLiteral("TP_APLICACAO")).toString();
    Dataset& o = ordens();
    if (aplicacao == QLatin1String("E")) {
        context().windows->open(QStringLiteral("TcadClientes"), context(), this, QStringLiteral("Equipamentos"));
        Dataset& lista = k().tblClientesEquipamentos;
        k().tblEquipamentos.refresh();
        if (!lista.isActive() || lista.isEmpty() || !(o.isEditing() || o.edit()))
            return;
        o.setValue(QStringLiteral("CD_SERIE"), lista.value(QStringLiteral("CD_SERIE")));
        o.setValue(QStringLiteral("ID_EQUIPAMENTO"), lista.value(QStringLiteral("ID_EQUIPAMENTO")));
    } else if (aplicacao == QLatin1String("V")) {
        context().windows->open(QStringLiteral("TcadVeiculos"), context(), this);
        Dataset& v = k().tblVeiculos;
        if (!v.isActive() || v.isEmpty() || !(o.isEditing() || o.edit()))
            return;
        o.setValue(QStringLiteral("ID_VEICULO"), v.value(QStringLiteral("ID_VEICULO")));
    }
}

// Opens the named window with the optional argument when a registry exists; the given list is
// reread in every case.
void TmovOrdensServico::openCatalog(const QString& window, Dataset* list, const QVariant& argument) {
    if (context().windows)
        context().windows->open(window, context(), this, argument);
    if (list)
        list->refresh();
}

// ------------------------------------------------------------------------- order from a quote

void TmovOrdensServico::cbxOrcamentoEnter() {
    // Remembers the quote the order had on entry, so leaving copies only when it changed. The
    // quotes are narrowed to this customer's with status P; with no customer the list is empty
    // and, during an edit, focus goes back to the customer.
    Dataset& o = ordens();
    const QVariant cliente = o.value(QStringLiteral("ID_CLIENTE"));
    m_quoteOnEnter = o.value(QStringLiteral("ID_ORCAMENTO"));
    Dataset& q = k().tblOrcamentos;
    q.setFilter([cliente](const Dataset& d) {
        return !cliente.isNull() && d.value(QStringLiteral("ID_CLIENTE")).toLongLong() == cliente.toLongLong() &&
               d.value(QStringLiteral("TP_SITUACAO")).toString() == QLatin1String("P");
    });
    q.setFiltered(true);
    if (cliente.isNull() && o.isEditing()) {
        dialogs().message(QStringLiteral("Antes de selecionar o ORÇAMENTO você deve selecionar o CLIENTE."),
                          Dialogs::Kind::Warning);
        cbxCliente->setFocus();
    }
}

void TmovOrdensServico::cbxOrcamentoExit() {
    Dataset& o = ordens();
    // Copies only while editing, with a customer and a quote that differs as text from the one on
    // entry. Entering with quote 12 and leaving with 12 copies nothing; leaving with 15 copies
    // quote 15.
    const QVariant quote = o.value(QStringLiteral("ID_ORCAMENTO"));
    // The quote is copied when it was chosen now: leaving the box again copies nothing twice.
    if (o.isEditing() && !o.value(QStringLiteral("ID_CLIENTE")).isNull() && !quote.isNull() &&
        quote.toString() != m_quoteOnEnter.toString())
        copyQuote();
    // Cleared here whatever copyQuote did, so line totals are computed again from now on.
    m_linesQuiet = false;
    k().tblOrcamentos.setFiltered(false);
    // The current quote becomes the reference for the next time the box is left.
    m_quoteOnEnter = o.value(QStringLiteral("ID_ORCAMENTO"));
}

// tblOrcamentos is still filtered to the customer's P quotes at this point, because the exit
// handler lifts the filter only afterwards. The order's amounts, terms, notes and description are
// copied, both invoicing states are set to A, and then the quote's service and product lines are
// appended.
void TmovOrdensServico::copyQuote() {
    TdtmKestrel& kk = k();
    Dataset& o = ordens();
    Dataset& q = kk.tblOrcamentos;
    const QVariant quote = o.value(QStringLiteral("ID_ORCAMENTO"));
    if (!q.locate(QStringLiteral("ID_ORCAMENTO"), quote))
        return;
    // A new order is stored first so the copied lines can follow it; if that fails, nothing is
    // copied.
    if (o.state() == Dataset::State::Insert && !postAndKeepEditing())
        return;
    // Each field is read from the quote under the same name it has in the order.
    for (const char* f : {"ID_CENTROCUSTO", "VL_SERVICOS", "PR_SERVICOS_DESCONTO", "VL_SERVICOS_DESCONTO",
                          "VL_SERVICOS_TOTAL", "VL_PRODUTOS", "PR_PRODUTOS_DESCONTO", "VL_PRODUTOS_DESCONTO",
                          "VL_PRODUTOS_TOTAL", "VL_TOTAL", "NR_PRAZO", "ID_FORMARECEBIMENTO", "ID_PRAZORECEBIMENTO",
                          "ID_VENDEDOR", "TL_OBSERVACOES", "TL_DESCRICAO"})
        o.setValue(QLatin1String(f), q.value(QLatin1String(f)));
    o.setValue(QStringLiteral("TP_SITUACAO_SERVICOS"), QStringLiteral("A"));
    o.setValue(QStringLiteral("TP_SITUACAO_PRODUTOS"), QStringLiteral("A"));

    // Quiet mode makes beforePost skip the per-line recalculation, so each copied VL_TOTAL stays
    // as it was in the quote, and the line count is not redrawn for every row.
    m_linesQuiet = true;
    // Appends one line per source row. A failed append stops the copy, and a failed post cancels
    // that line and stops; lines already posted stay.
    auto copyLines = [](Dataset& from, Dataset& to, std::initializer_list<const char*> fields) {
        // All source rows are fetched first so fetchedCount covers the whole quote.
        from.fetchAll();
        for (int row = 0; row < from.fetchedCount(); ++row) {
            if (!to.append())
                return;
            for (const char* f : fields)
                to.setValue(QLatin1String(f), from.valueAt(row, from.fieldIndex(QLatin1String(f))));
            if (!to.post()) {
                to.cancel();
                return;
            }
        }
    };
    copyLines(kk.tblOrcamentosServicos, kk.tblOrdensServicos,
              {"ID_SERVICO", "TX_DESCRICAO", "TX_UNIDADE", "NR_QUANTIDADE", "VL_UNITARIO", "PR_DESCONTO", "VL_TOTAL"});
    // The sums are taken once after each set of lines rather than line by line.
    kk.tblOrdensServicos.first();
    SomarServicos();
    copyLines(kk.tblOrcamentosProdutos, kk.tblOrdensProdutos,
              {"ID_PRODUTO", "TX_UNIDADE", "NR_QUANTIDADE", "VL_UNITARIO", "PR_DESCONTO", "VL_TOTAL"});
    kk.tblOrdensProdutos.first();
    SomarProdutos();
    m_linesQuiet = false;
}

// ---------------------------------------------------------------------------------- totals

void TmovOrdensServico::CalcularTotal(DiscountField left) {
    // Passes the order and the discount field just left to the shared total routine.
    TdtmKestrel::CalcularTotal(ordens(), left);
}

void TmovOrdensServico::CalcularItemServico() {
    // The order's service sums are redone only when CalcularItem returns true.
    if (TdtmKestrel::CalcularItem(k().tblOrdensServicos, false))
        SomarServicos();
}

void TmovOrdensServico::SomarServicos() {
    // The order's service sums are taken from all its service lines; false selects services.
    TdtmKestrel::SomarItens(ordens(), k().tblOrdensServicos, false);
}

void TmovOrdensServico::CalcularItemProduto() {
    // Same as CalcularItemServico, for product lines (true).
    if (TdtmKestrel::CalcularItem(k().tblOrdensProdutos, true))
        SomarProdutos();
}

void TmovOrdensServico::SomarProdutos() {
    // The order's product sums are taken from all its product lines.
    TdtmKestrel::SomarItens(ordens(), k().tblOrdensProdutos, true);
}

// ----------------------------------------------------------------------------------- lines

void TmovOrdensServico::wireLineNotifications() {
    TdtmKestrel& kk = k();
    // A line being posted gets its total first (unless lines are being copied from a quote).
    m_servicosBeforePost = kk.tblOrdensServicos.beforePost;
    // The line total is computed first, then the previous hook runs and its result decides whether
    // the post goes on; with no previous hook the post proceeds.
    kk.tblOrdensServicos.beforePost = [this, previous = m_servicosBeforePost](Dataset& d) {
        if (!m_linesQuiet)
            CalcularItemServico();
        return previous ? previous(d) : true;
    };
    m_produtosBeforePost = kk.tblOrdensProdutos.beforePost;
    kk.tblOrdensProdutos.beforePost = [this, previous = m_produtosBeforePost](Dataset& d) {
        if (!m_linesQuiet)
            CalcularItemProduto();
        return previous ? previous(d) : true;
    };
    for (Dataset* lines : {&kk.tblOrdensServicos, &kk.tblOrdensProdutos})
        m_connections << connect(lines, &Dataset::currentChanged, this, [this, lines](int) {
            if (!m_linesQuiet)
                showLineCount(*lines);
        });
}

void TmovOrdensServico::unwireLineNotifications() {
    // Puts back the hooks saved during wiring; skipped when context().kestrel is null.
    if (!context().kestrel)
        return;
    k().tblOrdensServicos.beforePost = m_servicosBeforePost;
    k().tblOrdensProdutos.beforePost = m_produtosBeforePost;
}

void TmovOrdensServico::showLineCount(Dataset& lines) {
    // Status panel 2 shows how many rows the given line dataset has.
    if (lines.isActive())
        stbStatus->setPanelText(2, QStringLiteral("Linhas: ") + QString::number(lines.recordCount()));
}

void TmovOrdensServico::lineColumnLeft(DBGrid* grid, bool productLine) {
    Dataset* lines = grid->dataset();
    // Only a line being edited or inserted is recomputed; moving across columns while browsing
    // does nothing.
    if (!lines || !lines->isEditing())
        return;
    if (productLine)
        CalcularItemProduto();
    else
        CalcularItemServico();
}

void TmovOrdensServico::gridLeft(DBGrid* grid, bool productLine) {
    Dataset* lines = grid->dataset();
    // On leaving a grid, the pending line is posted first, and a refusal stops here. The order's
    // lines without a product, or without a service and with an empty description, are then
    // deleted in the database, and the dataset is reread.
    if (!lines || !lines->isActive() || ordens().isEmpty())
        return;
    if (lines->isEditing() && !lines->checkBrowseMode())
        return;
    const QVariant id = ordens().value(QStringLiteral("ID_ORDEMSERVICO"));
    if (id.isNull())
        return;
    const QString sql =
        productLine ? QStringLiteral("DELETE FROM SRV_ORDENS_PRODUTOS WHERE ID_ORDEMSERVICO = :ID AND ID_PRODUTO IS NULL")
                    : QStringLiteral("DELETE FROM SRV_ORDENS_SERVICOS WHERE ID_ORDEMSERVICO = :ID AND ID_SERVICO IS NULL "
                                     "AND (TX_DESCRICAO IS NULL OR TX_DESCRICAO = '')");
    // Counted before the delete so the reread shows whether anything went: four rows with one
    // empty product line become three, and the products are re-summed.
    const int before = lines->recordCount();
    if (!sistema()->connection().execute(sql, {{QStringLiteral("ID"), id}}))
        return;
    lines->refresh();
    // What went away no longer counts in the sums.
    if (lines->recordCount() != before) {
        if (productLine)
            SomarProdutos();
        else
            SomarServicos();
    }
}

bool TmovOrdensServico::lineNavigatorAction(DBNavigator::Button button, Dataset& lines, bool productLine) {
    // Every button but Delete proceeds. Delete asks for confirmation, then cancels a line still
    // being inserted or deletes a stored one (cancelling a pending edit first), and re-sums. Every
    // Delete path returns false, so the navigator's own delete never runs.
    if (button != DBNavigator::Delete)
        return true;
    if (!lines.isActive() || lines.isEmpty())
        return false;
    if (!dialogs().confirm(QStringLiteral("Deseja apagar este registro?")))
        return false;
    if (lines.isEditing() && lines.state() == Dataset::State::Insert) {
        lines.cancel();
    } else {
        if (lines.isEditing())
            lines.cancel();
        if (!lines.deleteRecord())
            return false;
    }
    // The sums follow the lines at once.
    if (productLine)
        SomarProdutos();
    else
        SomarServicos();
    return false;
}

void TmovOrdensServico::serviceDescriptionLeft() {
    Dataset& lines = k().tblOrdensServicos;
    // Prices the line being edited with the catalog VL_SERVICO of the service named by the
    // description. A description naming no service leaves the price as it is.
    if (m_lastService.isNull() || !lines.isEditing())
        return;
    Dataset& servicos = k().tblServicos;
    if (servicos.locate(QStringLiteral("ID_SERVICO"), m_lastService))
        lines.setValue(QStringLiteral("VL_UNITARIO"), servicos.value(QStringLiteral("VL_SERVICO")));
}

bool TmovOrdensServico::priceProductLine(const QVariant& productId) {
    // Puts the line into edit when needed, then sets the product, the price from VL_VENDA_A and
    // the stock unit. Returns false when the product is not found or the edit fails.
    Dataset& lines = k().tblOrdensProdutos;
    Dataset& produtos = k().tblProdutos;
    if (!produtos.locate(QStringLiteral("ID_PRODUTO"), productId))
        return false;
    if (!lines.isEditing() && !lines.edit())
        return false;
    lines.setValue(QStringLiteral("ID_PRODUTO"), productId);
    lines.setValue(QStringLiteral("VL_UNITARIO"), produtos.value(QStringLiteral("VL_VENDA_A")));
    lines.setValue(QStringLiteral("TX_UNIDADE"), produtos.value(QStringLiteral("TX_UNIDADE_ESTOQUE")));
    return true;
}

// Runs after the cell editor has closed, through the deferred call set up in buildProdutos.
void TmovOrdensServico::productEditorLeft(const QString& typed, const QVariant& productId) {
    Dataset& lines = k().tblOrdensProdutos;
    if (!lines.isActive())
        return;
    // A key means the text named a product, so the line is priced and nothing more happens.
    if (!productId.isNull()) {
        priceProductLine(productId);
        return;
    }
    if (typed.isEmpty())
        return;
    // Not a product code: a scanned barcode.
    Dataset& produtos = k().tblProdutos;
    // Text that is not a product code is looked up as a CD_EAN barcode.
    if (produtos.locate(QStringLiteral("CD_EAN"), typed)) {
        const QVariant found = produtos.value(QStringLiteral("ID_PRODUTO"));
        if (!priceProductLine(found))
            return;
        // One scan is one unit, so the line counts in the sums from the start.
        if (lines.value(QStringLiteral("NR_QUANTIDADE")).isNull())
            lines.setValue(QStringLiteral("NR_QUANTIDADE"), 1);
        // If the post is refused, no new line is opened.
        if (!lines.post())
            return;
        // The next code goes into a new line.
        if (lines.append()) {
            // Puts the cursor in the code cell of the new line and opens its editor, so the next
            // scan goes straight in.
            const QModelIndex cell = grdProdutos->model()->index(lines.recNo(), 0);
            grdProdutos->setCurrentIndex(cell);
            grdProdutos->setFocus();
            static_cast<QAbstractItemView*>(grdProdutos)->edit(cell);
        }
        return;
    }
    // Unknown text: beep and warn, clear the line's product, and reopen the code cell for another
    // try.
    dialogs().beep();
    dialogs().message(QStringLiteral("CÓDIGO NÃO CADASTRADO"), Dialogs::Kind::Warning);
    if (lines.isEditing() || lines.edit())
        lines.setValue(QStringLiteral("ID_PRODUTO"), QVariant());
    const QModelIndex cell = grdProdutos->model()->index(lines.recNo(), 0);
    grdProdutos->setCurrentIndex(cell);
    grdProdutos->setFocus();
    static_cast<QAbstractItemView*>(grdProdutos)->edit(cell);
}

void TmovOrdensServico::cbxTabelaExit() {
    // Reprices every product line with the chosen table's price (VL_VENDA_ plus the letter, so
    // VL_VENDA_C for table C). Lines whose product is not found, or whose price is 0 or less, keep
    // their price. A pending line is posted first, and a failed edit or post stops the loop.
    Dataset& o = ordens();
    Dataset& lines = k().tblOrdensProdutos;
    if (!lines.isActive() || lines.isEmpty())
        return;
    if (!dialogs().confirm(
            QStringLiteral("Todos os valores dos produtos serão alterados para a tabela selecionada. Confirma?")))
        return;
    const QString tabela = o.value(QStringLiteral("TP_TABELA")).toString().trimmed();
    if (tabela.isEmpty())
        return;
    if (!lines.checkBrowseMode())
        return;
    Dataset& produtos = k().tblProdutos;
    m_linesQuiet = true;
    for (bool more = lines.first(); more; more = lines.next()) {
        if (!produtos.locate(QStringLiteral("ID_PRODUTO"), lines.value(QStringLiteral("ID_PRODUTO"))))
            continue;
        const double preco = produtos.value(QStringLiteral("VL_VENDA_") + tabela).toDouble();
        if (preco <= 0)
            continue;
        if (!lines.edit())
            break;
        lines.setValue(QStringLiteral("VL_UNITARIO"), preco);
        // The total is computed here directly because quiet mode keeps beforePost from doing it.
        lines.setValue(QStringLiteral("VL_TOTAL"),
                       OrderLineTotal(lines.value(QStringLiteral("NR_QUANTIDADE")).toDouble(), preco,
                                      lines.value(QStringLiteral("PR_DESCONTO")).toDouble(), true)
                           .toDouble());
        if (!lines.post()) {
            lines.cancel();
            break;
        }
    }
    m_linesQuiet = false;
    // Back to the first line, then all product sums are taken once.
    lines.first();
    SomarProdutos();
}

// ------------------------------------------------------------------------------ receivables

void TmovOrdensServico::btnLancarRecebimentosClick() {
    // Needs the finish date, the payment method and the term, in that order, and moves focus to
    // the first one missing. The order is then posted and kept in edit, so the instalments are
    // built from stored values.
    Dataset& o = ordens();
    if (!o.isActive() || o.isEmpty())
        return;
    if (o.value(QStringLiteral("DT_TERMINO")).isNull()) {
        dialogs().message(QStringLiteral("Informe a Data de Término"), Dialogs::Kind::Warning);
        edtTermino->setFocus();
        return;
    }
    if (o.value(QStringLiteral("ID_FORMARECEBIMENTO")).isNull()) {
        dialogs().message(QStringLiteral("Informe a Forma de Recebimento"), Dialogs::Kind::Warning);
        cbxFormaRecebimento->setFocus();
        return;
    }
    if (o.value(QStringLiteral("ID_PRAZORECEBIMENTO")).isNull()) {
        dialogs().message(QStringLiteral("Informe o Prazo de Recebimento"), Dialogs::Kind::Warning);
        cbxPrazoRecebimento->setFocus();
        return;
    }
    if (!postAndKeepEditing())
        return;
    TdtmQuennet& q = *context().quennet;
    Dataset& prazos = q.tblPrazosRecebimento;
    const QVariant prazo = o.value(QStringLiteral("ID_PRAZORECEBIMENTO"));
    if (!ensureOpen(prazos) || !prazos.locate(QStringLiteral("ID_PRAZORECEBIMENTO"), prazo))
        return;
    // The instalment count comes from the term, clamped to 0..12. Instalment i reads its day
    // offset from NR_PRAZO_i, and a count of 0 gives no rows.
    const int n = std::clamp(prazos.value(QStringLiteral("NR_PARCELAS")).toInt(), 0, 12);
    const QDate termino = dateOf(o.value(QStringLiteral("DT_TERMINO")));
    const QString numero = o.value(QStringLiteral("CD_ORDEMSERVICO")).toString();
    QList<QVariantMap> rows;
    if (n > 0) {
        // Every instalment gets the same share; none absorbs the rounding.
        const Money parcela = Money::fromDouble(o.value(QStringLiteral("VL_TOTAL")).toDouble()) / n;
        for (int i = 1; i <= n; ++i) {
            const int offset = prazos.value(QStringLiteral("NR_PRAZO_%1").arg(i)).toInt();
            // The document code is the order number, a dash and a letter per instalment, so order
            // 57 with three instalments gives 57-A, 57-B and 57-C. The due date is the finish date
            // plus that instalment's offset.
            rows.append({{QStringLiteral("CD_DEBITO"), numero + QLatin1Char('-') + QChar(u'A' + (i - 1))},
                         {QStringLiteral("NR_PARCELA"), i},
                         {QStringLiteral("NR_PARCELAS"), n},
                         {QStringLiteral("VL_DOCUMENTO"), parcela.toDouble()},
                         {QStringLiteral("DT_VENCIMENTO"), termino.addDays(offset).startOfDay()}});
        }
    }
    // The receivables are tied to the order's customer, the order launch type and the order's key.
    TdtmQuennet::ReceivableDocument document{o.value(QStringLiteral("ID_CLIENTE")), TdtmKestrel::OrderLaunchType,
                                             o.value(QStringLiteral("ID_ORDEMSERVICO")), {}};
    q.RegenerateReceivables(k().tblOrdensRecebimentos, document, rows);
}

// -------------------------------------------------------------------------------- selection

void TmovOrdensServico::btnSelecionarClick() {
    // Refused while the order is being edited. Each criterion applies only when filled: number as
    // exact text, emission dates as inclusive bounds, customer by key and status by letter. An
    // order without an emission date fails any date bound.
    Dataset& o = ordens();
    if (o.isEditing()) {
        dialogs().message(pendingChangesText(), Dialogs::Kind::Confirmation);
        return;
    }
    const QString numero = edtSelNumero->text().trimmed();
    const QDate inicio = QDate::fromString(edtSelInicio->text().trimmed(), QStringLiteral("dd/MM/yyyy"));
    const QDate fim = QDate::fromString(edtSelFim->text().trimmed(), QStringLiteral("dd/MM/yyyy"));
    const QVariant cliente = cbxSelCliente->currentData();
    const QString situacao = cbxSelSituacao->currentData().toString();
    // The criteria are captured by value, so the filter keeps the values of this click.
    o.setFilter([=](const Dataset& d) {
        const QDate emissao = dateOf(d.value(QStringLiteral("DT_EMISSAO")));
        if (!numero.isEmpty() && d.value(QStringLiteral("CD_ORDEMSERVICO")).toString() != numero)
            return false;
        if (inicio.isValid() && !(emissao.isValid() && emissao >= inicio))
            return false;
        if (fim.isValid() && !(emissao.isValid() && emissao <= fim))
            return false;
        if (!cliente.isNull() && d.value(QStringLiteral("ID_CLIENTE")).toLongLong() != cliente.toLongLong())
            return false;
        if (!situacao.isEmpty() && d.value(QStringLiteral("TP_SITUACAO")).toString() != situacao)
            return false;
        return true;
    });
    o.setFiltered(true);
    // An empty result shows a message and lifts the filter, bringing back the full list.
    if (o.isEmpty()) {
        dialogs().message(QStringLiteral("NÃO EXISTEM REGISTROS PARA ESTA SELEÇÃO"), Dialogs::Kind::Information);
        o.setFiltered(false);
    }
}

void TmovOrdensServico::btnTodosClick() {
    // Lifts the filter unless the order is being edited, in which case it does nothing.
    if (!ordens().isEditing())
        ordens().setFiltered(false);
}

void TmovOrdensServico::FormClose() {
    // Lifts the filters the enter handlers may have left on the shared lists, closes the customer
    // query, and then runs the inherited close.
    for (Dataset* d : {&k().tblEquipamentos, &k().tblVeiculos, &k().tblOrcamentos})
        d->setFiltered(false);
    if (tblSelecionarCliente)
        tblSelecionarCliente->close();
    TmstCadastro::FormClose();
}

// --------------------------------------------------------------------------------- printing

namespace {

using E = ReportElement;

// The lines of one kind under their caption and column titles.
ReportSection linesSection(const QString& caption, const QString& pipeline, const char* codeField,
                           const char* descriptionCaption, const char* descriptionField) {
    // One subreport over a line pipeline: a title band with the caption and column heads ending in
    // a rule, then one detail row per line. Quantities show up to two decimals and money always
    // shows two.
    const QString money = QStringLiteral("#,##0.00");
    ReportSection s;
    s.name = caption;
    s.pipeline = pipeline;
    s.title = ReportBand::of(
        12, {E::label(caption, 0, 1, 60, 5).bold().size(10), E::label(QStringLiteral("CÓDIGO"), 0, 7, 24, 4).bold().size(8),
             E::label(str(descriptionCaption), 25, 7, 85, 4).bold().size(8),
             E::label(QStringLiteral("QUANT"), 111, 7, 16, 4).bold().size(8).align(Qt::AlignRight | Qt::AlignTop),
             E::label(QStringLiteral("UN"), 129, 7, 10, 4).bold().size(8),
             E::label(QStringLiteral("VLR.UNITÁRIO"), 140, 7, 24, 4).bold().size(8).align(Qt::AlignRight | Qt::AlignTop),
             E::label(QStringLiteral("VLR. TOTAL"), 165, 7, 25, 4).bold().size(8).align(Qt::AlignRight | Qt::AlignTop),
             E::line(0, 11.5, 190)});
    s.detail = ReportBand::of(
        4.5, {E::fieldOf(QLatin1String(codeField), 0, 0, 24, 4).size(8),
              E::fieldOf(QLatin1String(descriptionField), 25, 0, 85, 4).size(8),
              E::fieldOf(QStringLiteral("NR_QUANTIDADE"), 111, 0, 16, 4, QStringLiteral("#,##0.##"))
                  .size(8)
                  .align(Qt::AlignRight | Qt::AlignTop),
              E::fieldOf(QStringLiteral("TX_UNIDADE"), 129, 0, 10, 4).size(8),
              E::fieldOf(QStringLiteral("VL_UNITARIO"), 140, 0, 24, 4, money).size(8).align(Qt::AlignRight | Qt::AlignTop),
              E::fieldOf(QStringLiteral("VL_TOTAL"), 165, 0, 25, 4, money).size(8).align(Qt::AlignRight | Qt::AlignTop)});
    return s;
}

} // namespace

// The built-in order form on A4. A head band carries the logo, number, emission date, customer,
// contact and description. Sub-sections follow for products, services and a summary of totals with
// notes, and a page footer shows page numbers.
ReportTemplate TmovOrdensServico::builtInLayout() {
    ReportTemplate t;
    t.name = QStringLiteral("Formulário de Ordem de Serviço");
    t.page.size = QStringLiteral("A4");
    t.body.name = QStringLiteral("Ordens");
    t.body.pipeline = QStringLiteral("Ordens");
    auto caption = [](const char* text, double x, double y, double w) {
        return E::label(str(text), x, y, w, 4.5).bold().size(8);
    };
    auto value = [](const char* field, double x, double y, double w, const QString& format = {}) {
        return E::fieldOf(QLatin1String(field), x, y, w, 4.5, format).size(8);
    };
    E logo;
    logo.type = ReportElement::Type::Image;
    logo.field = QStringLiteral("Empresa.BL_LOGOMARCA");
    logo.rect = QRectF(0, 0, 40, 20);
    QList<ReportElement> head{
        logo,
        E::label(QStringLiteral("ORDEM DE SERVIÇO"), 50, 2, 90, 8).bold().size(14),
        caption("Nº", 145, 2, 10),
        E::fieldOf(QStringLiteral("CD_ORDEMSERVICO"), 155, 2, 35, 6).bold().size(12),
        caption("Emissão", 145, 10, 15),
        value("DT_EMISSAO", 160, 10, 30, QStringLiteral("dd/mm/yyyy")),
        E::line(0, 22, 190),
        caption("CLIENTE: ", 0, 24, 22),
        value("Clientes.TX_NOME", 22, 24, 168),
        caption("ENDEREÇO:", 0, 29, 22),
        value("Clientes.TX_ENDERECO", 22, 29, 168),
        caption("BAIRRO:", 0, 34, 22),
        value("Clientes.TX_BAIRRO", 22, 34, 50),
        caption("CIDADE:", 75, 34, 16),
        value("Clientes.TX_CIDADE", 91, 34, 50),
        caption("ESTADO:", 143, 34, 16),
        value("Clientes.TX_ESTADO", 159, 34, 10),
        caption("CEP:", 0, 39, 22),
        value("Clientes.TX_CEP", 22, 39, 30),
        caption("CNPJ:", 55, 39, 12),
        value("Clientes.TX_CNPJ", 67, 39, 45),
        caption("INC. ESTADUAL:", 115, 39, 28),
        value("Clientes.TX_IE", 143, 39, 47),
        caption("CONTATO:", 0, 44, 22),
        value("ClientesContatos.TX_NOME", 22, 44, 90),
        caption("TEL:", 115, 44, 10),
        value("ClientesContatos.TX_COMERCIAL", 125, 44, 65),
        caption("DESCRIÇÃO:", 0, 49, 22),
        E::memo(QStringLiteral("TL_DESCRICAO"), 22, 49, 168, 4.5).size(8),
    };
    ReportBand detail = ReportBand::of(55, head);
    // Products print before services. Product lines show TX_PRODUTO and service lines their own
    // TX_DESCRICAO.
    detail.subreports << linesSection(QStringLiteral("PRODUTOS"), QStringLiteral("OrdensProdutos"), "CD_PRODUTO",
                                      "DESCRIÇÃO DOS PRODUTOS", "TX_PRODUTO")
                      << linesSection(QStringLiteral("SERVIÇOS"), QStringLiteral("OrdensServicos"), "CD_SERVICO",
                                      "DESCRIÇÃO DOS SERVIÇOS", "TX_DESCRICAO");
    const QString money = QStringLiteral("#,##0.00");
    ReportSection summary;
    summary.name = QStringLiteral("Resumo");
    // Notes print underlined below the totals.
    E observacoes = E::memo(QStringLiteral("Ordens.TL_OBSERVACOES"), 0, 24, 190, 4.5).size(8);
    observacoes.font.underline = true;
    summary.detail = ReportBand::of(
        30, {E::line(0, 1, 190), caption("VALOR DOS SERVIÇOS", 100, 3, 50),
             value("Ordens.VL_SERVICOS_TOTAL", 150, 3, 40, money).align(Qt::AlignRight | Qt::AlignTop),
             caption("VALOR DOS PRODUTOS", 100, 8, 50),
             value("Ordens.VL_PRODUTOS_TOTAL", 150, 8, 40, money).align(Qt::AlignRight | Qt::AlignTop),
             caption("VALOR TOTAL", 100, 13, 50),
             value("Ordens.VL_TOTAL", 150, 13, 40, money).bold().align(Qt::AlignRight | Qt::AlignTop),
             caption("OBSERVAÇÕES:", 0, 19, 40), observacoes});
    detail.subreports << summary;
    t.body.detail = detail;
    // Page footer holding the page number and the page count.
    t.pageFooter = ReportBand::of(6, {E::system(QStringLiteral("Página {page} de {pages}"), 140, 1, 50)
                                          .align(Qt::AlignRight | Qt::AlignTop)});
    return t;
}

void TmovOrdensServico::btnImprimirClick() {
    Dataset& o = ordens();
    if (!o.isActive() || o.isEmpty())
        return;
    // Printing is refused with nothing to print or while edits are pending, so the form shows
    // stored values.
    if (isEditing()) {
        dialogs().message(pendingChangesText(), Dialogs::Kind::Confirmation);
        return;
    }
    TdtmKestrel& kk = k();
    TdtmQuennet& q = *context().quennet;
    // The customer (and so its contacts, the principal one first) of the order.
    q.LocateCustomer(o.value(QStringLiteral("ID_CLIENTE")));
    // The Ordens pipeline carries only the current order; the line and receivable pipelines carry
    // every row of their datasets.
    DatasetPipeline pOrdens(QStringLiteral("Ordens"), o, DatasetPipeline::Rows::Current);
    DatasetPipeline pProdutos(QStringLiteral("OrdensProdutos"), kk.tblOrdensProdutos);
    DatasetPipeline pServicos(QStringLiteral("OrdensServicos"), kk.tblOrdensServicos);
    DatasetPipeline pRecebimentos(QStringLiteral("OrdensRecebimentos"), kk.tblOrdensRecebimentos);
    MemoryPipeline noCustomer(QStringLiteral("Clientes"), {});
    MemoryPipeline noContacts(QStringLiteral("ClientesContatos"), {});
    DatasetPipeline pClientes(QStringLiteral("Clientes"), q.tblClientes, DatasetPipeline::Rows::Current);
    DatasetPipeline pContatos(QStringLiteral("ClientesContatos"), q.tblClientesContatos);
    // The stock module's carriers are not kept by this program: the pipeline is there, empty.
    MemoryPipeline pTransportadoras(QStringLiteral("Transportadoras"), {});
    // Compared by key after LocateCustomer. When the positioned customer is not the order's, or
    // the order has none, the empty Clientes and ClientesContatos pipelines are used, so no other
    // customer's data prints.
    const bool customer = !o.value(QStringLiteral("ID_CLIENTE")).isNull() &&
                          q.tblClientes.value(QStringLiteral("ID_CLIENTE")).toLongLong() ==
                              o.value(QStringLiteral("ID_CLIENTE")).toLongLong();
    Report report{QStringLiteral("Formulário de Ordem de Serviço"), builtInLayout(), {}};
    for (ReportPipeline* p : std::initializer_list<ReportPipeline*>{
             &pOrdens, &pProdutos, &pServicos, &pRecebimentos, customer ? static_cast<ReportPipeline*>(&pClientes) : &noCustomer,
             customer ? static_cast<ReportPipeline*>(&pContatos) : &noContacts, &pTransportadoras})
        report.pipelines.add(p);
    // Shows the report in the preview with the pipelines added above.
    PreviewReport(context(), report, this);
}
