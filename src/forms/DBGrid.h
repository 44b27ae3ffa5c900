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
    void applyColumnWidths();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool discardRow();

    DatasetModel* m_model = nullptr;
    Dialogs* m_dialogs = nullptr;
    bool m_editable = false;
    bool m_typed = false; // the user typed into the row being edited
};
