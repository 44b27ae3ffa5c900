#pragma once
#include <QTableView>

class Dataset;
class DatasetModel;
class Dialogs;

// A grid over a dataset. Editable grids take Enter as Tab (next column, then the first
// column of the next row), insert a row with Insert or with Down on the last row, and ask
// before Esc throws away a changed row. It keeps Enter and Esc for itself.
class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);

    void setDataset(Dataset* dataset);
    Dataset* dataset() const;
    DatasetModel* datasetModel() const { return m_model; }
    void setEditable(bool on);
    bool isEditable() const { return m_editable; }
    // For the question before a changed row is discarded.
    void setDialogs(Dialogs* dialogs) { m_dialogs = dialogs; }
    // Moves to the next cell as Enter does.
    void moveToNextCell();
    // Sets every column to its width, and widens a cut text column where the grid has room
    // once the events at hand are handled (a grid's rows are often read again several times
    // in a row; they are measured once).
    void applyColumnWidths();
    // Hands the cell being typed to the dataset; false when the field refused it (the editor
    // stays open with what was typed).
    Q_INVOKABLE bool commitTyped();
    // A cell's editor is open.
    bool isTyping() const { return state() == EditingState; }
    bool commitEditor(QWidget* editor,
                      QAbstractItemDelegate::EndEditHint then = QAbstractItemDelegate::NoHint);
    // Writes the text typed into a cell (the grid's editors call it).
    void writeCell(const QString& text, QAbstractItemModel* model, const QModelIndex& index);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyboardSearch(const QString& search) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    using QTableView::edit;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    bool discardRow();
    void layColumns(bool widenCut);

    DatasetModel* m_model = nullptr;
    Dialogs* m_dialogs = nullptr;
    bool m_editable = false;
    bool m_typed = false;   // the user typed into the row being edited
    bool m_refused = false; // the last cell written was refused
    bool m_pressedOnCurrent = false;
    bool m_widenPending = false;
};
