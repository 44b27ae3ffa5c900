#include "forms/mstMaster.h"

#include "db/Connection.h"
#include "db/Dataset.h"
#include "forms/Dialogs.h"
#include "forms/KeyRules.h"
#include "forms/StatusPanels.h"
#include "forms/TypedInput.h"
#include "system/Context.h"
#include "system/dtmSistema.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QVBoxLayout>

TmstMaster::TmstMaster(Context& context, const QString& name, QWidget* parent,
                       const QVector<int>& statusPanels, bool recordFormName)
    : QDialog(parent), m_context(context) {
    setObjectName(name);
    setWindowTitle(QStringLiteral("Master "));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose, false); // the opener frees it (WindowRegistry::open)

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_client = new QVBoxLayout;
    m_client->setContentsMargins(8, 8, 8, 8);
    m_client->setSpacing(6);
    outer->addLayout(m_client, 1);
    stbStatus = new StatusPanels(statusPanels, this);
    outer->addWidget(stbStatus);

    if (recordFormName && context.sistema) context.sistema->CurrentFormName = name;
    // Keys reach the window before the focused control.
    qApp->installEventFilter(this);
}

TmstMaster::~TmstMaster() {
    qApp->removeEventFilter(this);
}

Dialogs& TmstMaster::dialogs() const {
    return *m_context.dialogs;
}

TdtmSistema* TmstMaster::sistema() const {
    return m_context.sistema;
}

void TmstMaster::restoreCursor() {
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void TmstMaster::waitCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TmstMaster::FormActivate() {
    restoreCursor();
}

bool TmstMaster::FormCloseQuery() {
    return true;
}

void TmstMaster::FormClose() {
    restoreCursor();
}

void TmstMaster::addDataset(Dataset* dataset) {
    if (dataset && !m_datasets.contains(dataset)) m_datasets << dataset;
}

void TmstMaster::commitAndReread(quint64 freshSince) {
    if (m_context.sistema) m_context.sistema->connection().refreshReads();
    for (const QPointer<Dataset>& ds : std::as_const(m_datasets))
        if (ds && ds->isActive() && !ds->isEditing() && ds->readStamp() <= freshSince)
            ds->refresh();
}

void TmstMaster::selectNext() {
    focusNextChild();
}

bool TmstMaster::FormKeyDown(QKeyEvent* event) {
    if (keyrules::isEnter(event)) {
        selectNext();
        return true;
    }
    if (keyrules::isEscape(event)) {
        close();
        return true;
    }
    return false;
}

void TmstMaster::done(int result) {
    // Every way out (buttons, Esc, the close box) asks the window first.
    if (m_closing) return;
    // The value being typed is handed over first: a pending change keeps the window open,
    // a refused value too.
    if (!typedinput::commitFocused(this)) return;
    if (!FormCloseQuery()) return;
    m_closing = true;
    FormClose();
    QDialog::done(result);
    m_closing = false;
}

bool TmstMaster::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) FormActivate();
    return QDialog::event(event);
}

bool TmstMaster::eventFilter(QObject* watched, QEvent* event) {
    if (isActionTrigger(watched, event) && !typedinput::commitFocused(this))
        return true; // the value typed was refused: the action does not run
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        // Only the first delivery counts: a key a control leaves unused travels up to its
        // parents, and a control that keeps Enter keeps it even when it does nothing with it.
        const QWidget* first = focusWidget() ? focusWidget() : this;
        if (w == first && w->window() == this &&
            (keyrules::isEnter(key) || keyrules::isEscape(key)) && !keyrules::keepsEnter(w) &&
            isEnabled()) {
            if (FormKeyDown(key)) return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TmstMaster::isActionTrigger(QObject* watched, QEvent* event) const {
    // The moments a menu item, a tool button or a shortcut of this window acts: the control
    // being typed in keeps the focus through them, so it has not handed its value over yet.
    const QEvent::Type t = event->type();
    if (t == QEvent::Shortcut) {
        const auto* action = qobject_cast<QAction*>(watched);
        if (!action) return false;
        for (QObject* o = action->parent(); o; o = o->parent())
            if (o == this) return true;
        return false;
    }
    if (t != QEvent::MouseButtonRelease && t != QEvent::KeyPress) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w) return false;
    const bool menu = qobject_cast<QMenu*>(w) || qobject_cast<QMenuBar*>(w);
    if (!menu && !qobject_cast<QToolButton*>(w)) return false;
    QWidget* owner = w;
    while (auto* m = qobject_cast<QMenu*>(owner)) { // a pop-up menu belongs to what opened it
        QWidget* up = m->parentWidget();
        if (!up) return false;
        owner = up;
    }
    if (owner->window() != this) return false;
    if (t == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        return menu && (keyrules::isEnter(key) || key->key() == Qt::Key_Space ||
                        (!key->text().isEmpty() && key->text().at(0).isLetterOrNumber()));
    }
    return true;
}

void TmstMaster::keyPressEvent(QKeyEvent* event) {
    // Enter and Esc are the window's (FormKeyDown): no default button, no reject on Esc.
    if (keyrules::isEnter(event) || keyrules::isEscape(event)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
