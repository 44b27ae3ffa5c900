#pragma once
#include "system/LoginController.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
struct Context;

// "Acesso ao Sistema": the user's name and password. Enter in a box moves to the next
// control; Esc ends the program. Without a successful login (cancelled, refused, blocked,
// third failure, or a refused password change) the program ends when the window closes;
// exec() then returns Rejected. A user who must change the password gets the password
// window right after the login.
class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    TfrmLogin(Context& context, QWidget* parent = nullptr);
    ~TfrmLogin() override;

    QLineEdit* edtUsuario = nullptr;
    QLineEdit* edtSenha = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancelar = nullptr;

    LoginController& controller() { return m_login; }
    void btnOKClick();
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormShow();
    bool FormClose();

    Context& m_context;
    LoginController m_login;
    bool m_closing = false;
};
