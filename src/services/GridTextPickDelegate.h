#pragma once
#include <QStringList>
#include <QStyledItemDelegate>

// A text column of an editable grid whose editor is a combo box: the text is typed, or one
// of the offered texts is picked (only the text is copied). What is chosen is written as
// typed text is, so the column's size and character rules still apply.
class GridTextPickDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    GridTextPickDelegate(const QStringList& texts, QObject* parent = nullptr);

    const QStringList& texts() const { return m_texts; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    QStringList m_texts;
};
