/*
 * Maps a grid column's stored codes to display text through a list of (text, code) pairs, or in
 * check-box mode toggles between "S" and "N". Every comparison goes through codeText, so model
 * values of any type match the string codes. Display and initStyleOption show the matching text,
 * the combo box edits by code, and editorEvent flips the flag in check mode.
 */
#include "finance/GridChoiceDelegate.h"

#include "db/Dataset.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {
// Codes compare as text: an integer key 3 and "3" are the same choice.
QString codeText(const QVariant& v) {
    if (v.isNull())
        return QString();
    // Doubles become integer text, so a key fetched as 3.0 matches "3". The fraction is dropped,
    // so 2.7 gives "2".
    if (v.typeId() == QMetaType::Double)
        return QString::number(qlonglong(v.toDouble()));
    return v.toString();
}
} // namespace

GridChoiceDelegate::GridChoiceDelegate(const QList<QPair<QString, QString>>& choices, QObject* parent)
    : QStyledItemDelegate(parent), m_choices(choices) {}

GridChoiceDelegate* GridChoiceDelegate::checkBox(QObject* parent) {
    auto* d = new GridChoiceDelegate({{QStringLiteral("Sim"), QStringLiteral("S")},
                                      {QStringLiteral("Não"), QStringLiteral("N")}},
                                     parent);
    d->m_check = true;
    return d;
}

GridChoiceDelegate* GridChoiceDelegate::fromDataset(Dataset& list, const QString& keyField, const QString& textField,
                                                    QObject* parent) {
    QList<QPair<QString, QString>> choices;
    // fetchAll loads every row first, so the list holds the whole table as it is now; rows added
    // later do not appear. An inactive dataset or an unknown field name gives an empty list.
    if (list.isActive()) {
        list.fetchAll();
        const int k = list.fieldIndex(keyField);
        const int t = list.fieldIndex(textField);
        for (int row = 0; k >= 0 && t >= 0 && row < list.fetchedCount(); ++row)
            choices.append({list.valueAt(row, t).toString(), codeText(list.valueAt(row, k))});
    }
    return new GridChoiceDelegate(choices, parent);
}

QString GridChoiceDelegate::textOf(const QVariant& code) const {
    const QString c = codeText(code);
    // With duplicate codes the first pair wins. A code with no pair, NULL included, shows as empty
    // text.
    for (const auto& [text, value] : m_choices)
        if (value == c)
            return text;
    return QString();
}

QString GridChoiceDelegate::displayText(const QVariant& value, const QLocale&) const {
    // In check mode the cell shows only the indicator set in initStyleOption, never the code.
    return m_check ? QString() : textOf(value);
}

void GridChoiceDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (m_check) {
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        // Anything other than "S", NULL included, is drawn unchecked.
        option->checkState =
            codeText(index.data(Qt::EditRole)) == QLatin1String("S") ? Qt::Checked : Qt::Unchecked;
        option->text.clear();
    } else {
        option->text = textOf(index.data(Qt::EditRole));
    }
}

QWidget* GridChoiceDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
    // Returning no editor leaves the toggling to editorEvent.
    if (m_check)
        return nullptr; // toggled in place
    auto* box = new QComboBox(parent);
    for (const auto& choice : m_choices)
        box->addItem(choice.first, choice.second);
    Q_UNUSED(option);
    Q_UNUSED(index);
    return box;
}

void GridChoiceDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    // A code not in the list gives findData -1, so nothing is selected. setModelData then writes
    // nothing, because currentIndex stays below 0.
    if (auto* box = qobject_cast<QComboBox*>(editor))
        box->setCurrentIndex(box->findData(codeText(index.data(Qt::EditRole))));
}

void GridChoiceDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    if (auto* box = qobject_cast<QComboBox*>(editor); box && box->currentIndex() >= 0)
        model->setData(index, box->currentData(), Qt::EditRole);
}

bool GridChoiceDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
    // Drop-down columns and read-only cells keep the default handling.
    if (!m_check || !(index.flags() & Qt::ItemIsEditable))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const bool click = event->type() == QEvent::MouseButtonRelease &&
                       static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    const bool space = event->type() == QEvent::KeyPress &&
                       static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
    // Returning false for other events lets the view handle them normally.
    if (!click && !space)
        return false;
    // A click on the current cell reaches the delegate twice (the view's own edit trigger,
    // then the grid's open-on-click): it toggles once.
    if (click) {
        // The same event object with the same timestamp is the repeated delivery of one click. It
        // is swallowed as handled so it does not toggle again.
        if (event == m_lastClick && static_cast<QMouseEvent*>(event)->timestamp() == m_lastClickTime)
            return true;
        m_lastClick = event;
        m_lastClickTime = static_cast<QMouseEvent*>(event)->timestamp();
    }
    const bool checked = codeText(index.data(Qt::EditRole)) == QLatin1String("S");
    // The toggle reads the current code: "S" becomes "N", and "N" or NULL becomes "S".
    return model->setData(index, checked ? QStringLiteral("N") : QStringLiteral("S"), Qt::EditRole);
}
