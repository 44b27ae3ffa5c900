#include "forms/KeyRules.h"

#include <QKeyEvent>
#include <QVariant>
#include <QWidget>

namespace keyrules {

namespace {
const char* const kKind = "kestrelDataAware";
const char* const kTag = "Tag";
} // namespace

void markDataAware(QWidget* control, Kind kind) {
    control->setProperty(kKind, int(kind) + 1);
}

void setTag(QWidget* control, int tag) {
    control->setProperty(kTag, tag);
}

int tag(const QWidget* control) {
    return control->property(kTag).toInt();
}

bool keepsEnter(const QWidget* focus) {
    // Walk up to the data-aware control the focused widget is part of (a combo's line edit,
    // a grid's cell editor), stopping at the window.
    for (const QWidget* w = focus; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        const int kind = w->property(kKind).toInt();
        if (kind == 0) continue;
        switch (Kind(kind - 1)) {
        case Kind::Memo:
        case Kind::Grid:
            return true;
        case Kind::Field:
            return tag(w) == 1;
        }
    }
    return false;
}

bool isEnter(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

bool isEscape(const QKeyEvent* event) {
    return event->key() == Qt::Key_Escape;
}

} // namespace keyrules
