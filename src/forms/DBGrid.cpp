#include "forms/DBGrid.h"

#include "db/Dataset.h"
#include "db/DatasetModel.h"
#include "forms/Dialogs.h"
#include "forms/KeyRules.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>

namespace {
// Enter inside a cell editor hands the value over and goes on to the next cell, as Tab.
class EnterAsTabDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    bool eventFilter(QObject* editor, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            keyrules::isEnter(static_cast<QKeyEvent*>(event))) {
            auto* w = static_cast<QWidget*>(editor);
            emit commitData(w);
            emit closeEditor(w, QAbstractItemDelegate::EditNextItem);
            return true;
        }
        return QStyledItemDelegate::eventFilter(editor, event);
    }
};
} // namespace

DBGrid::DBGrid(QWidget* parent) : QTableView(parent) {
    keyrules::markDataAware(this, keyrules::Kind::Grid);
    setAlternatingRowColors(true);
    QPalette p = palette();
    p.setColor(QPalette::AlternateBase, QColor(0xFF, 0xFF, 0xE1)); // light yellow
    setPalette(p);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    auto* delegate = new EnterAsTabDelegate(this);
    setItemDelegate(delegate);
    connect(delegate, &QAbstractItemDelegate::commitData, this, [this] { m_typed = true; });
    setEditable(false);
}

void DBGrid::setDataset(Dataset* dataset) {
    delete m_model;
    m_model = new DatasetModel(dataset, this);
    m_model->setEditable(m_editable);
    setModel(m_model);
    m_model->attachSelectionModel(selectionModel());
    connect(m_model, &QAbstractItemModel::modelReset, this, &DBGrid::applyColumnWidths);
    if (dataset) connect(dataset, &Dataset::stateChanged, this, [this] { m_typed = false; });
    connect(m_model, &QAbstractItemModel::headerDataChanged, this, &DBGrid::applyColumnWidths);
    applyColumnWidths();
}

void DBGrid::applyColumnWidths() {
    // Columns as wide as their width in characters of the grid's font; the titles always
    // show (the model's size hint gives widths only).
    horizontalHeader()->setMinimumHeight(fontMetrics().height() + 8);
    if (!m_model) return;
    const int charWidth = fontMetrics().averageCharWidth();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const QSize hint = m_model->headerData(c, Qt::Horizontal, Qt::SizeHintRole).toSize();
        if (hint.width() > 0)
            horizontalHeader()->resizeSection(c, (hint.width() - 8) / 8 * charWidth + 12);
    }
}

Dataset* DBGrid::dataset() const {
    return m_model ? m_model->dataset() : nullptr;
}

void DBGrid::setEditable(bool on) {
    m_editable = on;
    if (m_model) m_model->setEditable(on);
    setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                             QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                       : QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(on ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    setWordWrap(true);
}

void DBGrid::moveToNextCell() {
    if (!m_model || m_model->columnCount() == 0) return;
    QModelIndex cur = currentIndex();
    if (!cur.isValid()) {
        setCurrentIndex(m_model->index(0, 0));
        return;
    }
    int row = cur.row();
    int col = cur.column() + 1;
    if (col >= m_model->columnCount()) {
        col = 0;
        ++row;
        if (row >= m_model->rowCount()) {
            if (m_editable && dataset() && dataset()->append())
                row = m_model->rowCount() - 1;
            else
                row = cur.row();
        }
    }
    setCurrentIndex(m_model->index(row, col));
}

bool DBGrid::discardRow() {
    Dataset* ds = dataset();
    if (!ds || !ds->isEditing()) return false;
    // A new row holds only what the data module filled in until the user types into it.
    const bool changed = m_typed || (ds->state() == Dataset::State::Edit && ds->isModified());
    if (changed && m_dialogs &&
        !m_dialogs->confirmOkCancel(QStringLiteral("Abandona as alterações nesse registro?")))
        return true;
    ds->cancel();
    return true;
}

void DBGrid::keyPressEvent(QKeyEvent* event) {
    if (keyrules::isEnter(event)) {
        moveToNextCell();
        return;
    }
    if (m_editable && event->key() == Qt::Key_Escape) {
        discardRow();
        return;
    }
    if (m_editable && dataset() && dataset()->isActive()) {
        if (event->key() == Qt::Key_Insert) {
            dataset()->insert();
            return;
        }
        if (event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier && m_model &&
            (m_model->rowCount() == 0 || currentIndex().row() == m_model->rowCount() - 1) &&
            dataset()->allFetched() && !dataset()->isEditing()) {
            const int col = std::max(0, currentIndex().column());
            if (dataset()->append()) setCurrentIndex(m_model->index(m_model->rowCount() - 1, col));
            return;
        }
    }
    QTableView::keyPressEvent(event);
}
