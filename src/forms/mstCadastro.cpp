/*
 * Builds the registration window on TmstMaster: a ten-button navigator, then a tab widget with a
 * record page and a search page whose grid lists names. setRecordDataset binds one dataset to the
 * navigator, the grid and dtsDBDataChange, which keeps status panel 1 on the current row's writer.
 * navPrincipalBeforeAction vets every navigator button and refuses moving, inserting, deleting and
 * refreshing while the record is edited. Activation and closing commit the transaction and re-read
 * the window's datasets through the base class. Typing on the search page locates a record by
 * prefix and completes the box.
 */
#include "forms/mstCadastro.h"

#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/DatasetModel.h"
#include "forms/DBGrid.h"
#include "forms/Dialogs.h"
#include "forms/StatusPanels.h"
#include "forms/WriterText.h"
#include "system/Context.h"
#include "system/dtmSistema.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

TmstCadastro::TmstCadastro(Context& context, const QString& name, QWidget* parent)
    : TmstMaster(context, name, parent, {120, 220, 120, 120, 0}), m_readsBeforeOpening(Dataset::readCounter()) {
    setWindowTitle(QStringLiteral("Cadastro"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    navPrincipal = new DBNavigator({DBNavigator::First, DBNavigator::Prior, DBNavigator::Next,
                                    DBNavigator::Last, DBNavigator::Insert, DBNavigator::Edit,
                                    DBNavigator::Post, DBNavigator::Cancel, DBNavigator::Delete,
                                    DBNavigator::Refresh},
                                   this);
    navPrincipal->setObjectName(QStringLiteral("navPrincipal"));
    // The handler is virtual, so descendants can add their own checks; a false result cancels the
    // button's action.
    navPrincipal->beforeAction = [this](DBNavigator::Button b) {
        return navPrincipalBeforeAction(b);
    };
    clientLayout()->addWidget(navPrincipal);

    pcClientes = new QTabWidget(this);
    pcClientes->setObjectName(QStringLiteral("pcClientes"));
    pcClientes->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: 130px; }"));
    TabSheet1 = new QWidget(pcClientes);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget(pcClientes);
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    pcClientes->addTab(TabSheet1, QStringLiteral("&Cadastro"));
    pcClientes->addTab(TabSheet2, QStringLiteral("&Procurar"));
    clientLayout()->addWidget(pcClientes, 1);

    auto* search = new QVBoxLayout(TabSheet2);
    edtProcurar = new QLineEdit(TabSheet2);
    edtProcurar->setObjectName(QStringLiteral("edtProcurar"));
    grdProcurar = new DBGrid(TabSheet2);
    grdProcurar->setObjectName(QStringLiteral("grdProcurar"));
    search->addWidget(edtProcurar);
    search->addWidget(grdProcurar, 1);
    // textEdited fires only on user typing, so the setText call in edtProcurarChange does not call
    // back into the handler.
    connect(edtProcurar, &QLineEdit::textEdited, this, &TmstCadastro::edtProcurarChange);
    connect(pcClientes, &QTabWidget::currentChanged, this, &TmstCadastro::pcClientesChange);
    resize(760, 520);
}

QString TmstCadastro::pendingChangesText() {
    return QStringLiteral("Existem alterações pendentes, clique em CONFIRMAR ou CANCELAR.");
}

void TmstCadastro::setRecordDataset(Dataset* dataset) {
    m_record = dataset;
    // Registering the dataset lets commitAndReread re-read it on activation.
    addDataset(dataset);
    navPrincipal->setDataset(dataset);
    grdProcurar->setDataset(dataset);
    DatasetModel* model = grdProcurar->datasetModel();
    // The search grid shows a single column, TX_NOME labelled Nome.
    model->setColumns(
        {DatasetModel::Column{QStringLiteral("TX_NOME"), QStringLiteral("Nome"), 98, {}, true}});
    grdProcurar->horizontalHeader()->setStretchLastSection(true);
    // A click on any header sorts by the search field, whatever column was clicked, and does
    // nothing while editing.
    connect(grdProcurar->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int) {
        if (m_record && !isEditing()) m_record->setOrderBy(m_searchField);
    });
    connect(dataset, &Dataset::currentChanged, this, [this] { dtsDBDataChange(); });
    connect(dataset, &Dataset::reset, this, [this] { dtsDBDataChange(); });
    // Returning to Browse after a post or a cancel refreshes the writer shown.
    connect(dataset, &Dataset::stateChanged, this, [this](Dataset::State s) {
        if (s == Dataset::State::Browse) dtsDBDataChange();
    });
    // Fills panel 1 for the row current at binding time.
    dtsDBDataChange();
}

bool TmstCadastro::isEditing() const {
    return m_record && m_record->isEditing();
}

void TmstCadastro::showEvent(QShowEvent* event) {
    pcClientes->setCurrentIndex(0); // FormShow: the record page first
    TmstMaster::showEvent(event);
}

void TmstCadastro::FormActivate() {
    TmstMaster::FormActivate();
    // The first activation follows the opening at once: what the window read while it was
    // built and shown is not read again (what it found open from before is).
    commitAndReread(m_activatedBefore ? kNoneFresh : m_readsBeforeOpening);
    // commitAndReread re-reads only datasets whose readStamp is at or below the limit. If the
    // count was 40 at construction, a dataset read at 41 while building is skipped, and one read
    // at 40 or earlier is re-read. Every later activation passes kNoneFresh, so it re-reads each
    // dataset that is not being edited.
    m_activatedBefore = true;
    showIdentification();
}

void TmstCadastro::showIdentification() {
    // Without the system module there is no connection to look the identification up.
    if (!sistema()) return;
    const QVariant id = sistema()->connection().scalar(
        QStringLiteral(
            "SELECT TX_IDENTIFICACAO FROM QLT_IDENTIFICACOES WHERE TX_FORMULARIO = :FORMULARIO"),
        {{QStringLiteral("FORMULARIO"), windowTitle()}});
    // When no row matches, panel 4 keeps what it had.
    if (!id.isNull()) stbStatus->setPanelText(4, id.toString());
}

bool TmstCadastro::FormKeyDown(QKeyEvent* event) {
    // Returning true marks the key as used, so the base class never closes the window on Esc.
    if (event->key() == Qt::Key_Escape) return true; // Esc does nothing in a registration window
    return TmstMaster::FormKeyDown(event);
}

bool TmstCadastro::navPrincipalBeforeAction(DBNavigator::Button button) {
    using B = DBNavigator;
    switch (button) {
    case B::First:
    case B::Prior:
    case B::Next:
    case B::Last:
    case B::Insert:
        // Leaving or adding a record mid-edit would post or lose the typed values, so the user
        // must first confirm or cancel.
        if (isEditing()) {
            dialogs().message(pendingChangesText(), Dialogs::Kind::Confirmation);
            return false;
        }
        return true;
    case B::Edit:
        return true;
    case B::Post:
        // The control being typed in hands its value over when it loses the focus.
        selectNext();
        return true;
    case B::Cancel:
        // Declining keeps the edit open.
        return dialogs().confirm(QStringLiteral("Deseja cancelar as modificações?"));
    case B::Delete:
        if (isEditing()) {
            dialogs().message(pendingChangesText(), Dialogs::Kind::Confirmation);
            return false;
        }
        // deleteRecord runs only after the user confirms; a false result from it shows the in-use
        // message.
        if (dialogs().confirm(QStringLiteral("Deseja apagar este registro?")) &&
            !m_record->deleteRecord())
            dialogs().message(
                QStringLiteral("Este registro está sendo utilizado pelo sistema ou contém "
                               "dependências e não pode ser apagado"),
                Dialogs::Kind::Confirmation);
        // The buttons are refreshed because the record set may have changed even though the
        // navigator's action is cancelled.
        navPrincipal->updateButtons();
        return false; // the navigator's own delete never runs
    case B::Refresh:
        // The commit and re-read run before the editing check; commitAndReread skips a dataset
        // being edited, and the refresh is then refused.
        commitAndReread();
        if (isEditing()) {
            dialogs().message(pendingChangesText(), Dialogs::Kind::Confirmation);
            return false;
        }
        return true;
    }
    // Any button not listed above is allowed.
    return true;
}

void TmstCadastro::dtsDBDataChange() {
    // The writer is looked up while the user table is open (it is, once the program started).
    if (!m_record || !sistema() || !sistema()->tblUsuarios().isActive()) return;
    // The writer's name is cut to 12 characters to fit the panel.
    stbStatus->setPanelText(1, WriterText::of(*sistema(), *m_record, 12));
}

bool TmstCadastro::FormCloseQuery() {
    // done calls this before closing by any route, so an open edit keeps the window open.
    if (isEditing()) {
        dialogs().message(pendingChangesText(), Dialogs::Kind::Confirmation);
        return false;
    }
    return true;
}

void TmstCadastro::FormClose() {
    if (m_record) {
        // Edits are discarded first, so the record the window was left on can still be located
        // after the filter is lifted.
        if (m_record->isEditing()) m_record->cancel();
        // Lifting the filter keeps the record the window was left on: openers read it back.
        if (m_record->isFiltered()) {
            const QStringList keys = m_record->keyFields();
            // An empty dataset gives no key values, and then nothing is located.
            const QVariantList at = m_record->isEmpty() ? QVariantList() : m_record->keyValues();
            m_record->setFiltered(false);
            // The record is located only when there is one value for every key field.
            if (!at.isEmpty() && at.size() == keys.size()) m_record->locate(keys, at);
        }
    }
    // Ends the transaction with a commit as the window closes.
    if (sistema()) sistema()->connection().refreshReads();
    TmstMaster::FormClose();
}

void TmstCadastro::pcClientesChange(int page) {
    // The focus moves only when the box is visible, because a hidden widget cannot take the focus.
    if (page == pcClientes->indexOf(TabSheet2) && edtProcurar->isVisible()) edtProcurar->setFocus();
}

void TmstCadastro::edtProcurarChange(const QString& text) {
    // Incremental search on the name: the box completes the name it found, the rest selected.
    const bool grew = text.size() > m_lastSearch.size();
    m_lastSearch = text;
    // m_lastSearch is stored before these early returns, so the next keystroke is always compared
    // with the latest text.
    if (!m_record || text.isEmpty() || isEditing()) return;
    if (!m_record->locate(m_searchField, text, Dataset::CaseInsensitive | Dataset::Prefix))
        return;
    const QString found = m_record->value(m_searchField).toString();
    // For example, if the text is "ab" and "abcd" is found, the box shows "abcd" with "cd"
    // selected (start 2, length 2), so the next typed character replaces the suggestion.
    if (grew && found.size() > text.size()) {
        edtProcurar->setText(text + found.mid(text.size()));
        edtProcurar->setSelection(text.size(), found.size() - text.size());
    }
}
