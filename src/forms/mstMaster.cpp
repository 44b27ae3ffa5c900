#include "forms/mstMaster.h"

#include "db/Connection.h"
#include "db/Dataset.h"
#include "forms/Dialogs.h"
#include "forms/KeyRules.h"
#include "forms/StatusPanels.h"
#include "system/Context.h"
#include "system/dtmSistema.h"

#include <QApplication>
#include <QKeyEvent>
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

void TmstMaster::commitAndReread() {
    if (m_context.sistema) m_context.sistema->connection().refreshReads();
    for (const QPointer<Dataset>& ds : std::as_const(m_datasets))
        if (ds && ds->isActive() && !ds->isEditing()) ds->refresh();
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

void TmstMaster::keyPressEvent(QKeyEvent* event) {
    // Enter and Esc are the window's (FormKeyDown): no default button, no reject on Esc.
    if (keyrules::isEnter(event) || keyrules::isEscape(event)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
