/*
 * Adapts a Dataset to Qt's table model for grids. Rows are the dataset's visible rows read so far,
 * and columns are either every field in field order or a chosen list whose field indexes are
 * cached in m_fields. The dataset's reset and row signals are turned into the model's reset,
 * insert, remove and dataChanged notifications. Cell edits go back through the dataset: move to
 * the row, edit(), then setValue(). The current row is kept in step with an attached selection
 * model both ways, with m_syncing stopping a move made on one side from coming back from the
 * other.
 */
#include "db/DatasetModel.h"

#include "db/Dataset.h"

#include <QItemSelectionModel>
#include <QSize>

#include <exception>

DatasetModel::DatasetModel(Dataset* dataset, QObject* parent)
    : QAbstractTableModel(parent), m_dataset(dataset) {
    connectDataset();
}

void DatasetModel::connectDataset() {
    Dataset* ds = m_dataset;
    if (!ds)
        return;
    // The dataset's row numbers are already positions among visible rows, so they pass straight to
    // the model's begin/end calls under the invisible root.
    connect(ds, &Dataset::aboutToReset, this, [this] { beginResetModel(); });
    connect(ds, &Dataset::reset, this, [this] {
        // Chosen columns are looked up again by name because reopening may put fields at other
        // positions; with no chosen columns there is nothing cached to resolve.
        if (m_columns.isEmpty())
            m_fields.clear();
        else
            setColumns(m_columns); // field positions may differ after reopening
        endResetModel();
    });
    connect(ds, &Dataset::rowsAboutToBeInserted, this, [this](int f, int l) { beginInsertRows({}, f, l); });
    connect(ds, &Dataset::rowsInserted, this, [this] { endInsertRows(); });
    connect(ds, &Dataset::rowsAboutToBeRemoved, this, [this](int f, int l) { beginRemoveRows({}, f, l); });
    connect(ds, &Dataset::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(ds, &Dataset::rowChanged, this, [this](int row) {
        // A row of -1 or a grid with no columns would give invalid indexes, so nothing is emitted;
        // otherwise the whole row, from the first column to the last, is marked changed.
        if (row >= 0 && columnCount() > 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(ds, &Dataset::currentChanged, this, [this](int row) {
        emit currentRowChanged(row);
        // m_syncing is raised while the selection moves so the selection's own currentRowChanged
        // handler does not call setRecNo() back on the dataset.
        if (m_selection && !m_syncing && row >= 0 && columnCount() > 0) {
            m_syncing = true;
            // The user's current column is kept; an invalid current index has column -1, which
            // becomes 0.
            const int col = std::max(0, m_selection->currentIndex().column());
            m_selection->setCurrentIndex(index(row, col), QItemSelectionModel::ClearAndSelect |
                                                               QItemSelectionModel::Rows);
            m_syncing = false;
        }
    });
}

void DatasetModel::showAllFieldsIfPending() {
    if (!m_pending)
        return;
    // The reset makes columnCount() stop returning 0, so the view lays out every field, then the
    // dataset's current row is selected.
    beginResetModel();
    m_pending = false;
    endResetModel();
    syncSelection();
}

void DatasetModel::syncSelection() {
    const int row = m_dataset ? m_dataset->recNo() : -1;
    // With no columns index(row, 0) would be invalid, and a negative recNo() means no current row.
    if (!m_selection || m_syncing || row < 0 || columnCount() == 0)
        return;
    m_syncing = true;
    m_selection->setCurrentIndex(index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_syncing = false;
}

void DatasetModel::setColumns(const QVector<Column>& columns) {
    const bool wasPending = m_pending;
    // Clearing m_pending inside the reset makes columnCount() jump from 0 to the new count within
    // one reset.
    if (wasPending) { // the view has laid out no column yet: it takes these as a reset
        beginResetModel();
        m_pending = false;
    }
    m_columns = columns;
    m_fields.clear();
    // A null dataset maps every column to -1, which data() shows as empty.
    for (const Column& c : std::as_const(m_columns))
        m_fields << (m_dataset ? m_dataset->fieldIndex(c.field) : -1);
    if (wasPending) {
        endResetModel();
        syncSelection();
        return;
    }
    // Outside a pending state only the headers are announced as changed.
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void DatasetModel::addColumn(const QString& field, const QString& title, int width, const QString& format) {
    beginResetModel();
    // m_pending is cleared first so the nested setColumns() does not begin a second reset inside
    // this one.
    m_pending = false;
    QVector<Column> cols = m_columns;
    cols << Column{field, title, width, format, false};
    setColumns(cols);
    endResetModel();
}

int DatasetModel::fieldOfColumn(int column) const {
    // With chosen columns, e.g. {"TX_NOME"}, column 0 maps to fieldIndex("TX_NOME"); without them
    // column n is field n.
    if (!m_columns.isEmpty())
        return column >= 0 && column < m_fields.size() ? m_fields[column] : -1;
    return m_dataset && column < m_dataset->fieldCount() ? column : -1;
}

int DatasetModel::rowCount(const QModelIndex& parent) const {
    // Only rows read so far are counted; more arrive through fetchMore() as the view scrolls.
    return parent.isValid() || !m_dataset ? 0 : m_dataset->fetchedCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid() || !m_dataset || m_pending)
        return 0;
    return m_columns.isEmpty() ? m_dataset->fieldCount() : int(m_columns.size());
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !m_dataset)
        return {};
    const int field = fieldOfColumn(index.column());
    if (field < 0)
        return {};
    const FieldDef& f = m_dataset->fieldDef(field);
    // A column's own format overrides the field's display format; an empty one falls back to it.
    const QString format = m_columns.isEmpty() ? QString() : m_columns[index.column()].format;
    switch (role) {
    case Qt::DisplayRole:
        try {
            return m_dataset->displayTextAt(index.row(), field, format);
        } catch (const std::exception&) {
            return QStringLiteral("####"); // a stored value its format cannot show (an amount
                                           // beyond the money type) must not end the program
        }
    case Qt::EditRole:
        return m_dataset->valueAt(index.row(), field);
    case Qt::TextAlignmentRole:
        // Numeric fields are right-aligned; every other type is left-aligned.
        if (f.type == FieldType::Integer || f.type == FieldType::Numeric || f.type == FieldType::Double)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || !m_dataset)
        return QAbstractTableModel::headerData(section, orientation, role);
    const int field = fieldOfColumn(section);
    const FieldDef& f = m_dataset->fieldDef(field);
    const Column* c = m_columns.isEmpty() || section >= m_columns.size() ? nullptr : &m_columns[section];
    if (role == Qt::DisplayRole)
        return c && !c->title.isEmpty() ? c->title : f.label();
    if (role == Qt::SizeHintRole) {
        // A width of 10 characters gives a size hint of 10 * 8 + 8 = 88 pixels; zero or less gives
        // no size hint.
        const int chars = c && c->width > 0 ? c->width : f.displayWidth;
        if (chars > 0)
            return QSize(chars * 8 + 8, 0); // about one average character of the grid's font
    }
    return {};
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags fl = QAbstractTableModel::flags(index);
    const int field = fieldOfColumn(index.column());
    const bool columnReadOnly = !m_columns.isEmpty() && m_columns[index.column()].readOnly;
    // A cell is editable only when the model allows editing, its column is not read-only and
    // post() would write its field.
    if (m_editable && m_dataset && !columnReadOnly && m_dataset->isWritable(field))
        fl |= Qt::ItemIsEditable;
    return fl;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || !m_dataset || !(flags(index) & Qt::ItemIsEditable))
        return false;
    Dataset* ds = m_dataset;
    // The dataset must stand on the edited row first; a refused move (a pending post that failed)
    // ends the edit with false.
    if (ds->recNo() != index.row() && !ds->setRecNo(index.row()))
        return false;
    // Edit mode starts on the first change of a row; setValue() may still refuse the value and
    // report why.
    if (!ds->isEditing() && !ds->edit())
        return false;
    return ds->setValue(fieldOfColumn(index.column()), value);
}

bool DatasetModel::canFetchMore(const QModelIndex& parent) const {
    // Rows kept from before a refresh are already there to show: a view scrolled to them must
    // not read the whole cursor again batch after batch (each kept row is read again when it
    // becomes current, the rest when the list moves past them).
    return !parent.isValid() && m_dataset && m_dataset->isActive() && !m_dataset->allFetched() &&
           !m_dataset->hasKeptRows();
}

void DatasetModel::fetchMore(const QModelIndex& parent) {
    if (canFetchMore(parent))
        m_dataset->fetchMore();
}

// True when there is nothing to post to, the pending edit was posted (or dropped untouched), or
// the dataset is closed.
bool DatasetModel::submit() { return !m_dataset || m_dataset->checkBrowseMode() || !m_dataset->isActive(); }

void DatasetModel::revert() {
    // Cancels whatever edit is pending, an insert included.
    if (m_dataset)
        m_dataset->cancel();
}

int DatasetModel::currentRow() const { return m_dataset ? m_dataset->recNo() : -1; }

// False without a dataset or when the dataset refuses to move.
bool DatasetModel::setCurrentRow(int row) { return m_dataset && m_dataset->setRecNo(row); }

void DatasetModel::attachSelectionModel(QItemSelectionModel* selection) {
    m_selection = selection;
    if (!selection)
        return;
    // A view submits its model whenever its current row changes, also when the dataset itself
    // moved, which would cancel a row just inserted elsewhere. The dataset posts a pending
    // edit itself when the view moves it to another row.
    disconnect(selection, SIGNAL(currentRowChanged(QModelIndex, QModelIndex)), this, SLOT(submit()));
    // A row the user picks in the view becomes the dataset's current row, under m_syncing so the
    // dataset's currentChanged echo does not move the selection again.
    connect(selection, &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (m_syncing || !current.isValid() || !m_dataset)
                    return;
                m_syncing = true;
                if (!m_dataset->setRecNo(current.row()) && m_selection) {
                    // The dataset could not leave its row (a refused post): the view goes back.
                    const int back = m_dataset->recNo();
                    // m_syncing is still set here, so putting the view back on the dataset's row
                    // does not run this handler again.
                    if (back >= 0)
                        m_selection->setCurrentIndex(index(back, current.column()),
                                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                }
                m_syncing = false;
            });
}
