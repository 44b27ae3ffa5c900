/*
 * A login window that holds its own LoginController and leaves every decision to it. Showing the
 * window asks the controller to prepare and fills in the remembered name. OK hands the typed name
 * and password to the controller, which says whether to stay, accept or reject. Every close passes
 * once through done(), where FormClose lets the controller end the program when nobody logged in,
 * or runs TfrmSenha first when the password must change. An application-wide event filter makes
 * Esc end the program and Enter in a box move focus.
 */
#include "system/frmLogin.h"

#include "forms/Dialogs.h"
#include "forms/KeyRules.h"
#include "system/Context.h"
#include "system/dtmSistema.h"
#include "system/frmSenha.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

TfrmLogin::TfrmLogin(Context& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_login(*context.sistema) {
    setObjectName(QStringLiteral("TfrmLogin"));
    setWindowTitle(QStringLiteral("Acesso ao Sistema"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* grid = new QGridLayout(this);
    edtUsuario = new QLineEdit(this);
    edtUsuario->setObjectName(QStringLiteral("edtUsuario"));
    edtUsuario->setMaxLength(20);
    edtSenha = new QLineEdit(this);
    edtSenha->setObjectName(QStringLiteral("edtSenha"));
    edtSenha->setEchoMode(QLineEdit::Password);
    edtSenha->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // shown as "*"
    edtSenha->setMaxLength(20);
    grid->addWidget(new QLabel(QStringLiteral("Nome do Usuário"), this), 0, 0);
    grid->addWidget(edtUsuario, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Senha de Acesso"), this), 2, 0);
    grid->addWidget(edtSenha, 3, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    for (QPushButton* b : {btnOK, btnCancelar}) {
        b->setAutoDefault(true); // Enter on a button presses it; in a box it moves on
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, 4, 0);
    grid->setRowMinimumHeight(4, 40);
    connect(btnOK, &QPushButton::clicked, this, &TfrmLogin::btnOKClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // The width is fixed at 320 and the height is taken from the layout's hint, so this call must
    // come after every widget is added.
    setFixedSize(QSize(320, sizeHint().height()));
    // Keys typed anywhere in the window reach the window first.
    qApp->installEventFilter(this);
}

TfrmLogin::~TfrmLogin() {
    // The filter was installed on the application, so it has to be removed here or qApp would keep
    // calling eventFilter on a destroyed window.
    qApp->removeEventFilter(this);
}

void TfrmLogin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs after the base showEvent, so the window is already showing when FormShow sets the
    // focus.
    FormShow();
}

void TfrmLogin::FormShow() {
    // Re-arms done() so a window shown again can close again.
    m_closing = false;
    // The reject is queued for the event loop rather than called from inside showEvent.
    if (!m_login.FormShow()) {
        // No user at all: the window closes at once (the controller has ended the program).
        QTimer::singleShot(0, this, [this] { reject(); });
        return;
    }
    edtUsuario->setText(m_login.rememberedName());
    edtSenha->clear();
    edtUsuario->setFocus();
}

void TfrmLogin::btnOKClick() {
    // The controller sets the focus only when it keeps the window open; anything but Password
    // sends the user to the name box.
    LoginController::Focus focus = LoginController::Focus::None;
    switch (m_login.btnOKClick(edtUsuario->text(), edtSenha->text(), &focus)) {
    case LoginController::Outcome::Stay:
        if (focus == LoginController::Focus::Password) {
            edtSenha->setFocus();
            // Selecting the text lets the next typing replace what was refused.
            edtSenha->selectAll();
        } else {
            edtUsuario->setFocus();
            edtUsuario->selectAll();
        }
        return;
    case LoginController::Outcome::LoggedIn:
        // accept() goes through done(), where FormClose may still turn the result into Rejected.
        accept();
        return;
    case LoginController::Outcome::Ended:
        reject();
        return;
    }
}

void TfrmLogin::done(int result) {
    // Closing can be requested again while FormClose is running (it may run a second modal
    // window); only the first request counts until FormShow clears the flag.
    if (m_closing) return;
    m_closing = true;
    QDialog::done(result);
    // The result passed in is replaced: what exec() returns comes from FormClose.
    setResult(FormClose() ? QDialog::Accepted : QDialog::Rejected);
}

bool TfrmLogin::FormClose() {
    Dialogs& dialogs = *m_context.dialogs;
    // Esc or the controller has already ended the program, so nothing more is asked.
    if (dialogs.programEnded()) return false;
    if (!m_login.loggedIn()) {
        m_login.FormClose(); // ends the program
        return false;
    }
    if (!m_login.mustChangePassword()) return true;
    TfrmSenha senha(m_context, m_login, parentWidget());
    // The window stores the new password itself and closes with OK only when it is stored.
    if (senha.exec() != QDialog::Accepted || m_login.mustChangePassword()) {
        m_login.passwordChangeCancelled();
        return false;
    }
    return true;
}

bool TfrmLogin::eventFilter(QObject* watched, QEvent* event) {
    // The filter sees every object's events, so it acts only on key presses to widgets while this
    // window is visible.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() && isVisible()) {
        auto* w = static_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        const QWidget* first = focusWidget() ? focusWidget() : this;
        // Only the widget holding focus in this window, or the window itself when nothing has
        // focus, is handled. A key passed on to parent widgets or typed in another window is not
        // handled a second time.
        if (w == first && w->window() == this) {
            if (keyrules::isEscape(key)) {
                // The program is ended before reject(), so FormClose finds programEnded() true and
                // returns at once.
                m_context.dialogs->endProgram(1);
                reject();
                return true;
            }
            // Only line edits move on; on a button, Enter falls through and presses the button,
            // which is auto-default.
            if (keyrules::isEnter(key) && qobject_cast<QLineEdit*>(w)) {
                focusNextChild();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmLogin::keyPressEvent(QKeyEvent* event) {
    if (keyrules::isEscape(event)) return; // handled above: Esc ends the program
    QDialog::keyPressEvent(event);
}
