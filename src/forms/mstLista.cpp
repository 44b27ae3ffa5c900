/*
 * Builds the list window on TmstMaster: an eight-button navigator over a grid whose rows are
 * edited in place. setListDataset binds one dataset to the navigator and the grid, and runs
 * dtsDBDataChange on cursor moves, resets, inserts and removals. dtsDBDataChange writes the row
 * count to panel 0 and the last writer to panel 2. Activation and the Refresh button commit and
 * re-read the window's datasets, Delete is handled here with its own confirmation, and closing is
 * refused while a row is edited.
 */
#include "forms/mstLista.h"

#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/DatasetModel.h"
#include "db/DisplayFormat.h"
#include "forms/DBGrid.h"
#include "forms/Dialogs.h"
#include "forms/StatusPanels.h"
#include "forms/WriterText.h"
#include "system/Context.h"
#include "system/dtmSistema.h"

#include <QHeaderView>
#include <QVBoxLayout>

TmstLista::TmstLista(Context& context, const QString& name, QWidget* parent)
    : TmstMaster(context, name, parent, {140, 0, 260}) {
    setWindowTitle(QStringLiteral("Lista"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowContextHelpButtonHint |
                   Qt::WindowCloseButtonHint);

    navPrincipal = new DBNavigator({DBNavigator::First, DBNavigator::Last, DBNavigator::Insert,
                                    DBNavigator::Edit, DBNavigator::Post, DBNavigator::Cancel,
                                    DBNavigator::Delete, DBNavigator::Refresh},
                                   this);
    navPrincipal->setObjectName(QStringLiteral("navPrincipal"));
    navPrincipal->beforeAction = [this](DBNavigator::Button b) {
        return navPrincipalBeforeAction(b);
    };
    clientLayout()->addWidget(navPrincipal);

    grdLista = new DBGrid(this);
    grdLista->setObjectName(QStringLiteral("grdLista"));
    grdLista->setEditable(true);
    grdLista->setDialogs(context.dialogs);
    grdLista->setShowGrid(true);
    grdLista->setWordWrap(true);
    grdLista->horizontalHeader()->setStretchLastSection(true);
    clientLayout()->addWidget(grdLista, 1);

    // Panel 2 shows this column heading until a current row supplies the writer.
    stbStatus->setPanelText(2, QStringLiteral("USUARIO - DATA HORA"));
    resize(640, 460);
}

void TmstLista::setListDataset(Dataset* dataset) {
    m_list = dataset;
    addDataset(dataset);
    navPrincipal->setDataset(dataset);
    grdLista->setDataset(dataset);
    grdLista->setEditable(true);
    connect(dataset, &Dataset::currentChanged, this, [this] { dtsDBDataChange(); });
    connect(dataset, &Dataset::reset, this, [this] { dtsDBDataChange(); });
    // Inserted and removed rows change the count, so the status bar is refreshed for them too.
    connect(dataset, &Dataset::rowsInserted, this, [this] { dtsDBDataChange(); });
    connect(dataset, &Dataset::rowsRemoved, this, [this] { dtsDBDataChange(); });
    dtsDBDataChange();
}

bool TmstLista::isEditing() const {
    return m_list && m_list->isEditing();
}

// Every key is reported as used, so the base class never moves to the next control on Enter nor
// closes on Esc.
bool TmstLista::FormKeyDown(QKeyEvent*) {
    return true; // nothing: Enter belongs to the grid, Esc does not close a list
}

void TmstLista::FormActivate() {
    TmstMaster::FormActivate();
    // With the default limit, each activation re-reads every registered dataset that is not being
    // edited.
    commitAndReread();
}

bool TmstLista::navPrincipalBeforeAction(DBNavigator::Button button) {
    switch (button) {
    case DBNavigator::Delete:
        // deleteRecord runs only after the user confirms; a false result from it shows the in-use
        // message.
        if (dialogs().confirm(QStringLiteral("Deseja apagar este registro?")) &&
            !m_list->deleteRecord())
            dialogs().message(
                QStringLiteral(
                    "Este registro está sendo utilizado pelo sistema e não pode ser apagado"),
                Dialogs::Kind::Confirmation);
        navPrincipal->updateButtons();
        return false; // the navigator's own delete never runs
    case DBNavigator::Refresh:
        // The commit comes first, so the navigator's own refresh then reads the committed state.
        commitAndReread();
        return true; // then the list itself is re-read
    default:
        return true;
    }
}

void TmstLista::dtsDBDataChange() {
    if (!m_list || !m_list->isActive()) return;
    // The writer needs the user table open and a current row; the row count below is updated
    // either way.
    if (sistema() && sistema()->tblUsuarios().isActive() && m_list->recNo() >= 0)
        stbStatus->setPanelText(2, WriterText::of(*sistema(), *m_list));
    stbStatus->setPanelText(0, QStringLiteral("Registros: ") +
                                   DisplayFormat::apply(m_list->recordCount(), FieldType::Integer,
                                                        QStringLiteral("#,##0")));
}

bool TmstLista::FormCloseQuery() {
    if (isEditing()) {
        dialogs().message(
            QStringLiteral("Existem alterações pendendes, clique em CONFIRMAR ou CANCELAR"));
        return false;
    }
    return true;
}

void TmstLista::FormClose() {
    // Ends the transaction with a commit as the list closes.
    if (sistema()) sistema()->connection().refreshReads();
    TmstMaster::FormClose();
}
