/*
 * Gives a grid column a combo-box editor that offers a fixed list of texts but still accepts free
 * typing. The editor is filled from the cell only if the user has not already typed into it. The
 * result goes back through the owning DBGrid's writeCell when the delegate's parent is a DBGrid,
 * and otherwise straight into the model's edit role.
 */
#include "services/GridTextPickDelegate.h"

#include "forms/DBGrid.h"

#include <QComboBox>
#include <QLineEdit>

GridTextPickDelegate::GridTextPickDelegate(const QStringList& texts, QObject* parent)
    : QStyledItemDelegate(parent), m_texts(texts) {}

QWidget* GridTextPickDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    // NoInsert keeps typed text out of the list, so each editor offers exactly m_texts.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(m_texts);
    return combo;
}

void GridTextPickDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo || combo->lineEdit()->isModified())
        return; // keys typed as the editor opened stay
    combo->setEditText(index.data(Qt::EditRole).toString());
}

void GridTextPickDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo)
        return;
    // Going through the grid applies the same writing path that typed text takes.
    if (auto* grid = qobject_cast<DBGrid*>(parent()))
        grid->writeCell(combo->currentText(), model, index);
    else
        model->setData(index, combo->currentText(), Qt::EditRole);
}
