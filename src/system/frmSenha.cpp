/*
 * A password-change window built on TmstMaster: two masked boxes for the new password and its
 * confirmation. OK first asks the shared LoginController to validate the pair, then to store it;
 * the window is accepted only once the store succeeds. TfrmLogin runs it modally after a login
 * that requires a change.
 */
#include "system/frmSenha.h"

#include "forms/Dialogs.h"
#include "system/Context.h"
#include "system/LoginController.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Both boxes are built alike, with the same mask and 20-character limit as the login window's
// password box.
QLineEdit* passwordBox(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setEchoMode(QLineEdit::Password);
    e->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // shown as "*"
    e->setMaxLength(20);
    return e;
}
} // namespace

TfrmSenha::TfrmSenha(Context& context, LoginController& login, QWidget* parent)
    : TmstMaster(context, QStringLiteral("TfrmSenha"), parent), m_login(login) {
    setWindowTitle(QStringLiteral("Mudança de Senha"));
    clientLayout()->addWidget(new QLabel(QStringLiteral("Digite abaixo a sua nova senha:"), this));
    auto* form = new QFormLayout;
    edtSenha = passwordBox(this);
    edtConfirmacao = passwordBox(this);
    form->addRow(QStringLiteral("Senha"), edtSenha);
    form->addRow(QStringLiteral("Confirmação da Senha"), edtConfirmacao);
    clientLayout()->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    for (QPushButton* b : {btnOK, btnCancelar}) {
        // Neither button becomes the dialog's default.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    clientLayout()->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &TfrmSenha::btnOKClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // The window is at least 340 wide; its height comes from the layout.
    setFixedSize(sizeHint().expandedTo(QSize(340, 0)));
}

void TfrmSenha::btnOKClick() {
    // Stay means the controller refused the pair, so nothing is stored and the user types again
    // from the first box.
    if (m_login.validateNewPassword(edtSenha->text(), edtConfirmacao->text()) ==
        LoginController::ChangeOutcome::Stay) {
        edtSenha->setFocus();
        return;
    }
    // Stored here, so a password that could not be written keeps the window open: the
    // user may try again or cancel (which ends the program), never go on without it.
    if (!m_login.applyNewPassword(edtSenha->text(), edtConfirmacao->text())) {
        // If the failed store has already ended the program, the window closes Rejected, and
        // TfrmLogin treats that as a refused change.
        if (context().dialogs && context().dialogs->programEnded()) {
            reject();
            return;
        }
        edtSenha->setFocus();
        return;
    }
    accept();
}
