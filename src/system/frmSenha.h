#pragma once
#include "forms/mstMaster.h"

class LoginController;
class QLineEdit;
class QPushButton;

// "Mudança de Senha": the new password typed twice, when the user must change it at login.
// Accepted means the new password was acceptable and has been stored.
class TfrmSenha : public TmstMaster {
    Q_OBJECT
public:
    TfrmSenha(Context& context, LoginController& login, QWidget* parent = nullptr);

    QLineEdit* edtSenha = nullptr;
    QLineEdit* edtConfirmacao = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancelar = nullptr;

    void btnOKClick();

private:
    LoginController& m_login;
};
