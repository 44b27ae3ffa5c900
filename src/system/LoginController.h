#pragma once
#include <QString>

class TdtmSistema;

// What the login and password-change windows do, without the windows: finding the user,
// checking the password, counting failures, blocked and deactivated accounts, the forced
// password change and the remembered login name.
class LoginController {
public:
    enum class Outcome { Stay, LoggedIn, Ended };
    enum class Focus { Name, Password, None };
    enum class ChangeOutcome { Stay, Accepted };

    explicit LoginController(TdtmSistema& sistema);

    // The window is shown: the failure count starts again. False when there is no user at
    // all (the window closes at once and the program ends).
    bool FormShow();
    // The remembered login name to put in the name box.
    QString rememberedName() const;

    // "&OK" with what was typed; `focus` tells which box gets the focus when staying.
    Outcome btnOKClick(const QString& name, const QString& password, Focus* focus = nullptr);
    bool loggedIn() const { return m_loggedIn; }
    int failures() const { return m_failures; }

    // After a successful login: whether the user must choose a new password now.
    bool mustChangePassword() const { return m_mustChange; }
    // The password window's "&OK": refuses the old password and differing boxes.
    ChangeOutcome validateNewPassword(const QString& first, const QString& second) const;
    // Stores the new password (TX_SENHA, TX_SENHA2, TP_ALTERAR_LOGON "N"). False when it
    // could not be stored (the user has been told why); the login is then not complete.
    bool applyNewPassword(const QString& first, const QString& second);
    // The password window was cancelled: the program ends.
    void passwordChangeCancelled();
    // The login window closes: without a login the program ends.
    void FormClose();

    // Where the last login name is remembered between runs.
    static void rememberName(const QString& name);

private:
    TdtmSistema& m_sistema;
    int m_failures = 0;
    bool m_loggedIn = false;
    bool m_mustChange = false;
    int m_userId = 0;
    QString m_currentPassword;
};
