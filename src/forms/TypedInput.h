#pragma once
#include <QString>

#include <functional>

class Dataset;
class Dialogs;
class QLineEdit;
class QWidget;

// What the user types reaches the dataset before any button, menu or close acts on it, and
// a value the column cannot hold is refused where it is typed, with a message naming the
// field. Data-aware controls that hold typed text not yet written declare
//   Q_INVOKABLE bool commitTyped();
// which writes it and answers false when it was refused.
namespace typedinput {

// The dialogs of the window `control` sits on (a base window), or null.
Dialogs* dialogsFor(const QWidget* control);
// Shows why a typed value was refused.
void refuse(const QWidget* control, const QString& message);
// Hands what the focused control inside `window` holds (a box, a memo, a grid cell being
// typed) to its dataset; false when the value was refused and the action must stop.
bool commitFocused(QWidget* window);
// Runs a step that writes typed input; an exception thrown under it (an amount that
// overflows, a failing rule) is shown as a message instead of ending the program.
bool guarded(const QWidget* control, const std::function<bool()>& step);
// Stops a line edit at the column's size (text fields of `dataset`); with `codePage` it also
// keeps out, with a message, characters the database's code page cannot hold.
void limitToField(QLineEdit* edit, Dataset* dataset, int field, bool codePage);

} // namespace typedinput
