#pragma once

class QKeyEvent;
class QWidget;

// The keyboard rules of the program's windows. Enter moves to the next field unless the
// focused control keeps it: data-aware memos and grids always do; a data-aware edit, combo,
// lookup combo or date picker does when its Tag is 1 (multi-line texts, drop-down choices).
// Plain controls never keep Enter.
namespace keyrules {

enum class Kind { Field, Memo, Grid };

// Data-aware controls mark themselves once, at construction.
void markDataAware(QWidget* control, Kind kind);
void setTag(QWidget* control, int tag);
int tag(const QWidget* control);

// Whether the control that has the focus (or the data-aware control it belongs to, such as
// the editor inside a grid) handles Enter and Esc itself.
bool keepsEnter(const QWidget* focus);
bool isEnter(const QKeyEvent* event);
bool isEscape(const QKeyEvent* event);

} // namespace keyrules
