#pragma once
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class Dataset;
class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBLookupCombo;
class DBMemo;
class QGridLayout;
class QLabel;
class QWidget;

// Building blocks of the service windows' forms: bound controls named after their field
// ("edt_TX_PLACA") and a caption beside each in a grid.
namespace servicecontrols {

// Puts the caption in (row, column) and the control in the next `span` cells.
QLabel* place(QGridLayout* grid, int row, int column, const QString& caption, QWidget* control, int span = 1);

DBEdit* edit(Dataset* d, const QString& field, QWidget* parent);
DBDateEdit* date(Dataset* d, const QString& field, QWidget* parent);
DBMemo* memo(Dataset* d, const QString& field, QWidget* parent);
DBComboBox* choice(Dataset* d, const QString& field, const QList<QPair<QString, QString>>& choices,
                   QWidget* parent);
DBLookupCombo* lookup(Dataset* d, const QString& field, Dataset* list, const QString& keyField,
                      const QString& listField, QWidget* parent);

// Runs `handler` whenever the user leaves `control` (it loses the focus), after what was
// typed in it reached its field.
void onExit(QWidget* control, std::function<void()> handler);
// Runs `handler` whenever `control` takes the focus (not when a drop-down closes its list).
void onEnter(QWidget* control, std::function<void()> handler);

} // namespace servicecontrols
