#include "forms/DBGrid.h"

#include "db/Dataset.h"
#include "db/DatasetModel.h"
#include "forms/Dialogs.h"
#include "forms/KeyRules.h"
#include "forms/TypedInput.h"

#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {
// The cells of a data grid are typed as text, the way the grid shows them ("1.234,56",
// "2,5%", "31/12/2026"): a line edit that stops at the column's size and refuses characters
// the code page lacks. What is typed is checked against the field before it is written;
// a refusal shows its reason and keeps the editor open. Enter hands the value over and
// goes on to the next cell, as Tab.
class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(DBGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        if (DatasetModel* m = m_grid->datasetModel())
            typedinput::limitToField(edit, m->dataset(), m->fieldOfColumn(index.column()), true);
        return edit;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* edit = static_cast<QLineEdit*>(editor);
        DatasetModel* m = m_grid->datasetModel();
        const int field = m ? m->fieldOfColumn(index.column()) : -1;
        const bool text =
            field >= 0 && m->dataset() && m->dataset()->fieldDef(field).type == FieldType::String;
        edit->setText(index.data(text ? Qt::EditRole : Qt::DisplayRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        m_grid->writeCell(static_cast<QLineEdit*>(editor)->text(), model, index);
    }
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override {
        editor->setGeometry(option.rect);
    }
    bool eventFilter(QObject* editor, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            auto* w = static_cast<QWidget*>(editor);
            if (keyrules::isEnter(key)) {
                if (m_grid->commitEditor(w)) m_grid->moveToNextCell();
                return true;
            }
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
                m_grid->commitEditor(w,
                                     key->key() == Qt::Key_Tab ? EditNextItem : EditPreviousItem);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(editor, event);
    }

private:
    DBGrid* m_grid;
};

// The widths of titles already measured in `font`. Measuring a text is slow next to
// everything else a grid does when its rows are read again, and the same few titles come
// back at every change of record.
QHash<QString, int>& titleWidths(const QFont& font) {
    static QHash<QString, QHash<QString, int>> byFont; // used from the GUI thread only
    return byFont[font.key()];
}
} // namespace

DBGrid::DBGrid(QWidget* parent) : QTableView(parent) {
    keyrules::markDataAware(this, keyrules::Kind::Grid);
    setAlternatingRowColors(true);
    QPalette p = palette();
    p.setColor(QPalette::AlternateBase, QColor(0xFF, 0xFF, 0xE1)); // light yellow
    setPalette(p);
    setWordWrap(false); // a cut text ends in "...", never on a second line the row hides
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    setItemDelegate(new CellDelegate(this));
    setEditable(false);
}

void DBGrid::setDataset(Dataset* dataset) {
    delete m_model;
    m_model = new DatasetModel(dataset, this);
    m_model->setEditable(m_editable);
    m_model->setColumnsPending(); // the columns given next, or every field when shown without
    setModel(m_model);
    m_model->attachSelectionModel(selectionModel());
    connect(m_model, &QAbstractItemModel::modelReset, this, &DBGrid::applyColumnWidths);
    if (dataset)
        connect(dataset, &Dataset::stateChanged, this, [this](Dataset::State st) {
            m_typed = false;
            // Cancelled or saved elsewhere: a cell still open shows the row as it now is.
            if (st == Dataset::State::Browse && state() == EditingState)
                if (QWidget* editor = QApplication::focusWidget();
                    editor && viewport()->isAncestorOf(editor)) {
                    while (editor->parentWidget() != viewport())
                        editor = editor->parentWidget();
                    closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
                }
        });
    connect(m_model, &QAbstractItemModel::headerDataChanged, this, &DBGrid::applyColumnWidths);
    applyColumnWidths();
}

void DBGrid::showEvent(QShowEvent* event) {
    if (m_model) m_model->showAllFieldsIfPending();
    QTableView::showEvent(event);
    applyColumnWidths(); // the rows on screen may use the room a hidden grid could not measure
}

void DBGrid::applyColumnWidths() {
    layColumns(false);
    if (m_widenPending || !isVisible()) return;
    m_widenPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_widenPending = false;
            if (isVisible()) layColumns(true);
        },
        Qt::QueuedConnection);
}

void DBGrid::layColumns(bool widenCut) {
    // Columns as wide as their width in characters - a character of a number or a date as
    // wide as a digit, which is wider than the font's average character - and never
    // narrower than their title.
    horizontalHeader()->setMinimumHeight(fontMetrics().height() + 8);
    if (!m_model) return;
    const QFontMetrics cells = fontMetrics();
    const QFont titleFont = horizontalHeader()->font();
    QHash<QString, int>& titles = titleWidths(titleFont);
    const int textWidth = cells.averageCharWidth();
    const int digitWidth = std::max(textWidth, cells.horizontalAdvance(QLatin1Char('0')));
    const Dataset* ds = m_model->dataset();
    const int columns = m_model->columnCount();
    QVector<int> widths(columns, -1);
    QVector<bool> text(columns, false);
    int total = 0;
    for (int c = 0; c < columns; ++c) {
        const QSize hint = m_model->headerData(c, Qt::Horizontal, Qt::SizeHintRole).toSize();
        if (hint.width() <= 0) {
            total += horizontalHeader()->sectionSize(c);
            continue;
        }
        const QString header = m_model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        auto title = titles.constFind(header);
        if (title == titles.constEnd())
            title = titles.insert(header, QFontMetrics(titleFont).horizontalAdvance(header));
        const int field = m_model->fieldOfColumn(c);
        text[c] = !ds || field < 0 || ds->fieldDef(field).type == FieldType::String;
        widths[c] =
            std::max((hint.width() - 8) / 8 * (text[c] ? textWidth : digitWidth) + 12, *title + 16);
        total += widths[c];
    }
    // With room to spare, a text column whose rows on screen are cut is widened to show them
    // (numbers and dates fit their width in digits).
    int spare = widenCut ? viewport()->width() - total : 0;
    const int firstRow = rowAt(0);
    int lastRow = rowAt(viewport()->height() - 1);
    if (lastRow < 0) lastRow = m_model->rowCount() - 1;
    lastRow = std::min(lastRow, firstRow + 100);
    if (firstRow < 0) spare = 0;
    for (int c = 0; c < columns && spare > 0; ++c) {
        if (widths[c] < 0 || !text[c] || isColumnHidden(c)) continue;
        int needed = 0;
        for (int r = firstRow; r <= lastRow; ++r)
            needed = std::max(needed, cells.horizontalAdvance(
                                          m_model->index(r, c).data(Qt::DisplayRole).toString()));
        const int more = std::min(needed + 12 - widths[c], spare);
        if (more <= 0) continue;
        widths[c] += more;
        spare -= more;
    }
    for (int c = 0; c < columns; ++c)
        if (widths[c] >= 0 && horizontalHeader()->sectionSize(c) != widths[c])
            horizontalHeader()->resizeSection(c, widths[c]);
}

void DBGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    if (event->size().width() != event->oldSize().width()) applyColumnWidths();
}

Dataset* DBGrid::dataset() const {
    return m_model ? m_model->dataset() : nullptr;
}

void DBGrid::setEditable(bool on) {
    m_editable = on;
    if (m_model) m_model->setEditable(on);
    // No SelectedClicked: the view would wait a double-click time before opening the editor,
    // and keys typed meanwhile would go elsewhere. A click on the current cell opens it at
    // once (mouseReleaseEvent); a key typed on a cell starts editing it with that key.
    setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed
                       : QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(on ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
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
        // An Enter an editor of its own let through (a choice list): its value goes into the
        // row before the grid moves on, or a move onto a new row would drop it.
        if (!commitTyped()) return;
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
    if (m_editable && state() != EditingState && !event->text().isEmpty() &&
        event->text().at(0).isPrint() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
        currentIndex().isValid()) {
        // The key starts editing the current cell and is its first character; it never
        // searches the grid for another row.
        if (edit(currentIndex(), AnyKeyPressed, event)) return;
        event->ignore();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DBGrid::keyboardSearch(const QString& search) {
    if (!m_editable) // in an editable grid a typed key belongs to the cell
        QTableView::keyboardSearch(search);
}

void DBGrid::mousePressEvent(QMouseEvent* event) {
    m_pressedOnCurrent =
        currentIndex().isValid() && indexAt(event->position().toPoint()) == currentIndex();
    QTableView::mousePressEvent(event);
}

void DBGrid::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    const QModelIndex at = indexAt(event->position().toPoint());
    if (m_editable && m_pressedOnCurrent && event->button() == Qt::LeftButton && at.isValid() &&
        at == currentIndex() && state() != EditingState)
        edit(at, AllEditTriggers, event);
    m_pressedOnCurrent = false;
}

bool DBGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    Dataset* ds = dataset();
    if (m_editable && ds && ds->isActive() && index.isValid() && state() != EditingState &&
        (trigger == AllEditTriggers || (trigger & editTriggers())) && m_model &&
        (m_model->flags(index) & Qt::ItemIsEditable)) {
        // A cell being typed is a pending change of its row: the row goes into edit as the
        // editor opens (Confirmar and Cancelar offered, closing refused).
        if (ds->recNo() != index.row() && !ds->setRecNo(index.row())) return false;
        if (!ds->isEditing() && !typedinput::guarded(this, [ds] { return ds->edit(); }))
            return false;
    }
    return QTableView::edit(index, trigger, event);
}

bool DBGrid::commitTyped() {
    if (state() != EditingState) return true;
    QWidget* editor = QApplication::focusWidget();
    if (!editor || !viewport()->isAncestorOf(editor)) return true;
    while (editor->parentWidget() != viewport())
        editor = editor->parentWidget();
    return commitEditor(editor);
}

bool DBGrid::commitEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint then) {
    m_refused = false;
    commitData(editor);
    if (m_refused) {
        editor->setFocus(); // what was typed stays in the cell to be put right
        return false;
    }
    closeEditor(editor, then);
    return true;
}

void DBGrid::writeCell(const QString& text, QAbstractItemModel* model, const QModelIndex& index) {
    Dataset* ds = dataset();
    const int field = m_model ? m_model->fieldOfColumn(index.column()) : -1;
    if (!ds || field < 0) return;
    const QVariant value = text.isEmpty() ? QVariant() : QVariant(text);
    if (text ==
        index.data(ds->fieldDef(field).type == FieldType::String ? Qt::EditRole : Qt::DisplayRole)
            .toString())
        return; // the cell was opened and left as it was
    const QString refused = ds->checkValue(field, value, true);
    if (!refused.isEmpty()) {
        m_refused = true;
        typedinput::refuse(this, refused);
        return;
    }
    if (!typedinput::guarded(this, [&] { return model->setData(index, value, Qt::EditRole); }))
        m_refused = true;
    else
        m_typed = true;
}
