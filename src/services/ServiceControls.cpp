/*
 * Factory helpers for the service forms. Each factory creates a data-bound control, names it as a
 * prefix plus its field, and binds it to a dataset field, setting any choices or list source
 * before binding. `place()` pairs a control with a right-aligned caption in a grid. The focus
 * hooks install event filters parented to the control, so each hook lives as long as its control.
 */
#include "services/ServiceControls.h"

#include "forms/DBComboBox.h"
#include "forms/DBDateEdit.h"
#include "forms/DBEdit.h"
#include "forms/DBLookupCombo.h"
#include "forms/DBMemo.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>

namespace servicecontrols {

// Returns the caption so callers can keep it and change its text later. The buddy link lets the
// caption's mnemonic move the focus to the control.
QLabel* place(QGridLayout* grid, int row, int column, const QString& caption, QWidget* control, int span) {
    auto* l = new QLabel(caption);
    l->setBuddy(control);
    grid->addWidget(l, row, column, Qt::AlignRight);
    grid->addWidget(control, row, column + 1, 1, span);
    return l;
}

namespace {

// Watches one control's focus: a lost focus first hands the typed text over, then runs the
// window's handler.
class ExitWatcher : public QObject {
public:
    // Parenting to the control deletes the watcher along with it.
    ExitWatcher(QWidget* control, std::function<void()> handler)
        : QObject(control), m_handler(std::move(handler)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Focus passing to a part of the control (a grid's cell editor) is not leaving it.
        auto* w = static_cast<QWidget*>(watched);
        QWidget* now = QApplication::focusWidget();
        // Losing focus counts only when the new focus widget is outside the control. A null focus
        // widget, such as when the focus leaves the application, also counts as leaving.
        if (event->type() == QEvent::FocusOut && !(now && w->isAncestorOf(now))) {
            // `commitTyped()` is invoked only on controls whose meta-object declares it; other
            // widgets just get the handler.
            if (watched->metaObject()->indexOfMethod("commitTyped()") >= 0)
                QMetaObject::invokeMethod(watched, "commitTyped");
            if (m_handler)
                m_handler();
        }
        // Returning false lets the control still handle the focus event itself.
        return false;
    }

private:
    std::function<void()> m_handler;
};

class EnterWatcher : public QObject {
public:
    EnterWatcher(QWidget* control, std::function<void()> handler) : QObject(control), m_handler(std::move(handler)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Focus returning with PopupFocusReason, as when a drop-down closes its list, is not
        // treated as entering.
        if (event->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason &&
            m_handler)
            m_handler();
        return false;
    }

private:
    std::function<void()> m_handler;
};

// Sets the object name to prefix + field, e.g. "edt_" and TX_PLACA give "edt_TX_PLACA", and hands
// the widget back for chaining.
template <class W>
W* named(W* w, const QString& prefix, const QString& field) {
    w->setObjectName(prefix + field);
    return w;
}
} // namespace

DBEdit* edit(Dataset* d, const QString& field, QWidget* parent) {
    auto* e = named(new DBEdit(parent), QStringLiteral("edt_"), field);
    e->bind(d, field);
    return e;
}

DBDateEdit* date(Dataset* d, const QString& field, QWidget* parent) {
    auto* e = named(new DBDateEdit(parent), QStringLiteral("edt_"), field);
    e->bind(d, field);
    return e;
}

DBMemo* memo(Dataset* d, const QString& field, QWidget* parent) {
    auto* e = named(new DBMemo(parent), QStringLiteral("mmo_"), field);
    e->bind(d, field);
    return e;
}

DBComboBox* choice(Dataset* d, const QString& field, const QList<QPair<QString, QString>>& choices,
                   QWidget* parent) {
    auto* c = named(new DBComboBox(parent), QStringLiteral("cbx_"), field);
    c->setChoices(choices);
    c->bind(d, field);
    return c;
}

DBLookupCombo* lookup(Dataset* d, const QString& field, Dataset* list, const QString& keyField,
                      const QString& listField, QWidget* parent) {
    // Lookups share the "cbx_" prefix with plain choice combos.
    auto* c = named(new DBLookupCombo(parent), QStringLiteral("cbx_"), field);
    c->setListSource(list, keyField, listField);
    c->bind(d, field);
    return c;
}

// Each call installs a separate watcher, so registering twice on one control runs both handlers.
void onExit(QWidget* control, std::function<void()> handler) {
    control->installEventFilter(new ExitWatcher(control, std::move(handler)));
}

void onEnter(QWidget* control, std::function<void()> handler) {
    control->installEventFilter(new EnterWatcher(control, std::move(handler)));
}

} // namespace servicecontrols
