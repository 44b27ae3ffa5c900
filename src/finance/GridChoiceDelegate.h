#pragma once
#include <QList>
#include <QPair>
#include <QStyledItemDelegate>

class Dataset;

// A grid column that stores a code and shows its text ("A" shows "Ativo"), edited with a
// drop-down list; or, as a check box, a yes/no flag stored as "S" or "N".
class GridChoiceDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // (text shown, code stored) in list order.
    GridChoiceDelegate(const QList<QPair<QString, QString>>& choices, QObject* parent = nullptr);
    static GridChoiceDelegate* checkBox(QObject* parent = nullptr);
    // The rows of `list` at this moment: `textField` shown, `keyField` stored.
    static GridChoiceDelegate* fromDataset(Dataset& list, const QString& keyField, const QString& textField,
                                           QObject* parent = nullptr);

    const QList<QPair<QString, QString>>& choices() const { return m_choices; }
    QString textOf(const QVariant& code) const;

    QString displayText(const QVariant& value, const QLocale& locale) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    QList<QPair<QString, QString>> m_choices;
    bool m_check = false;
    const QEvent* m_lastClick = nullptr;
    quint64 m_lastClickTime = 0;
};
