#pragma once
#include <QAbstractTableModel>
#include <QPointer>
#include <QString>
#include <QVector>

class Dataset;
class QItemSelectionModel;

// A grid's view of a dataset: chosen columns with titles, widths and display formats,
// rows read as the view scrolls (canFetchMore/fetchMore), cells edited through the
// dataset (edit on the first change, post when the view leaves the row or submits),
// and the current row kept in step with the dataset both ways.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString title;  // the field's display label when empty
        int width = 0;  // characters; the field's display width when 0
        QString format; // "#,##0.00", "0.00%", "dd/mm/yyyy"; the field's format when empty
        bool readOnly = false;
    };

    explicit DatasetModel(Dataset* dataset, QObject* parent = nullptr);

    Dataset* dataset() const { return m_dataset; }
    // No columns set shows every field of the dataset.
    void setColumns(const QVector<Column>& columns);
    // Shows no column until setColumns() or showAllFieldsIfPending(): a grid built over a
    // table of a hundred fields and then given three columns never lays out the hundred.
    void setColumnsPending() { m_pending = true; }
    void showAllFieldsIfPending();
    void addColumn(const QString& field, const QString& title = {}, int width = 0,
                   const QString& format = {});
    const QVector<Column>& columns() const { return m_columns; }
    void setEditable(bool on) { m_editable = on; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    bool submit() override; // posts a pending edit
    void revert() override; // cancels it

    int fieldOfColumn(int column) const;
    int currentRow() const;
    bool setCurrentRow(int row);
    // Keeps a view's current row and the dataset's current row together.
    void attachSelectionModel(QItemSelectionModel* selection);

signals:
    void currentRowChanged(int row);

private:
    void connectDataset();
    void syncSelection();
    QVector<Column> effectiveColumns() const;

    QPointer<Dataset> m_dataset;
    QVector<Column> m_columns;
    QVector<int> m_fields; // field index of each column
    QPointer<QItemSelectionModel> m_selection;
    bool m_editable = true;
    bool m_syncing = false;
    bool m_pending = false;
};
