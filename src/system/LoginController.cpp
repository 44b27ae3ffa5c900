/*
 * Holds the login window's logic against SIS_USUARIOS, using the connection and dialogs of the
 * shared TdtmSistema. FormShow resets the state, and btnOKClick may be called repeatedly. The
 * failure count persists across those calls, and the third failure ends the program. A successful
 * login writes the user's id, name, group and backup reminder into TdtmSistema. When
 * mustChangePassword() is true afterwards, the password window calls validateNewPassword and then
 * applyNewPassword, or passwordChangeCancelled.
 */
#include "system/LoginController.h"

#include "core/Clock.h"
#include "db/Query.h"
#include "forms/Dialogs.h"
#include "system/dtmSistema.h"

#include <QSettings>

namespace {
// The same fixed names are used in each call, so rememberName and rememberedName read and write
// one store.
QSettings userSettings() { return QSettings(QStringLiteral("Talvoren"), QStringLiteral("Kestrel")); }
} // namespace

LoginController::LoginController(TdtmSistema& sistema) : m_sistema(sistema) {}

bool LoginController::FormShow() {
    m_failures = 0;
    m_loggedIn = false;
    m_mustChange = false;
    const int users =
        m_sistema.connection().scalar(QStringLiteral("SELECT COUNT(*) FROM SIS_USUARIOS")).toInt();
    // No user rows at all: FormClose finds no login and ends the program.
    if (users == 0) {
        FormClose();
        return false;
    }
    return true;
}

QString LoginController::rememberedName() const {
    QSettings s = userSettings();
    // On a first run the entry is created empty, so the name box starts blank.
    if (!s.contains(QStringLiteral("Usuario")))
        s.setValue(QStringLiteral("Usuario"), QString());
    return s.value(QStringLiteral("Usuario")).toString();
}

void LoginController::rememberName(const QString& name) {
    QSettings s = userSettings();
    s.setValue(QStringLiteral("Usuario"), name);
}

LoginController::Outcome LoginController::btnOKClick(const QString& name, const QString& password,
                                                     Focus* focus) {
    if (focus)
        *focus = Focus::None;
    // Stored before the lookup, so even an unknown name is remembered for the next run.
    rememberName(name);
    Dialogs& dialogs = m_sistema.dialogs();

    Query q(m_sistema.connection(),
            QStringLiteral("SELECT ID_USUARIO, TX_NOME, TX_SENHA, ID_GRUPO, TP_AVISO_BACKUP, TP_BLOQUEADA, "
                           "TP_DESATIVADA, TP_ALTERAR_LOGON FROM SIS_USUARIOS WHERE TX_USUARIO = :NOME"));
    bool found = false;
    // Upper case first, then lower case, then exactly as typed.
    for (const QString& candidate : {name.toUpper(), name.toLower(), name}) {
        q.bind(QStringLiteral("NOME"), candidate);
        // A failed query returns Stay without counting a failure; the connection's error handler
        // reports it.
        if (!q.exec())
            return Outcome::Stay;
        if (q.next()) {
            found = true;
            break;
        }
    }
    // Each wrong name or password counts: the counter goes 1, 2, 3, and the third failure ends the
    // program instead of moving the focus.
    auto failure = [&](const QString& text, Focus where) {
        dialogs.message(text, Dialogs::Kind::Warning);
        if (++m_failures >= 3) {
            dialogs.endProgram(1);
            return Outcome::Ended;
        }
        if (focus)
            *focus = where;
        return Outcome::Stay;
    };
    if (!found)
        return failure(QStringLiteral("USUÁRIO INEXISTENTE"), Focus::Name);
    // Both sides are upper-cased, so a typed "abc" matches a stored "ABC".
    if (q.value(2).toString().toUpper() != password.toUpper())
        return failure(QStringLiteral("SENHA INCORRETA"), Focus::Password);
    // Blocked and deactivated accounts end the program at once, whatever the failure count. They
    // are checked only after the password matches.
    if (q.value(5).toString() == QLatin1String("S")) {
        dialogs.message(QStringLiteral("Conta de usuário bloqueada"), Dialogs::Kind::Warning);
        dialogs.endProgram(1);
        return Outcome::Ended;
    }
    if (q.value(6).toString() == QLatin1String("S")) {
        dialogs.message(QStringLiteral("Conta de usuário desativada"), Dialogs::Kind::Warning);
        dialogs.endProgram(1);
        return Outcome::Ended;
    }
    // Column indexes follow the SELECT list: 0 id, 1 name, 2 password, 3 group, 4 backup reminder,
    // 5 blocked, 6 deactivated, 7 forced change.
    m_userId = q.value(0).toInt();
    m_sistema.CurrentGroupId = q.value(3).toInt();
    m_sistema.CurrentUserId = m_userId;
    m_sistema.CurrentUserName = q.value(1).toString();
    m_sistema.BackupReminder = q.value(4).toString();
    m_currentPassword = q.value(2).toString();
    m_mustChange = q.value(7).toString() == QLatin1String("S");
    m_loggedIn = true;
    return Outcome::LoggedIn;
}

// The old-password test comes first, so typing the old password in both boxes shows that message
// rather than the mismatch.
LoginController::ChangeOutcome LoginController::validateNewPassword(const QString& first,
                                                                    const QString& second) const {
    // Letter case counts here, unlike at login.
    if (first == m_currentPassword) {
        m_sistema.dialogs().message(QStringLiteral("A SENHA DIGITADA NÃO PODE SER IGUAL A SENHA ANTERIOR."));
        return ChangeOutcome::Stay;
    }
    if (first != second) {
        m_sistema.dialogs().message(QStringLiteral("AS SENHAS DIGITADAS NÃO COINCIDEM."));
        return ChangeOutcome::Stay;
    }
    return ChangeOutcome::Accepted;
}

bool LoginController::applyNewPassword(const QString& first, const QString& second) {
    Query q(
        m_sistema.connection(),
        QStringLiteral("UPDATE SIS_USUARIOS SET TX_SENHA = :SENHA, TX_SENHA2 = :SENHA2, "
                       "TP_ALTERAR_LOGON = 'N', DT_ATUALIZACAO = :AGORA WHERE ID_USUARIO = :ID"));
    q.bindAll({{QStringLiteral("SENHA"), first},
               {QStringLiteral("SENHA2"), second},
               {QStringLiteral("AGORA"), Clock::now()},
               {QStringLiteral("ID"), m_userId}});
    if (!q.exec()) return false; // the error handler has told the user why
    if (q.rowsAffected() == 0) {
        // Another workstation removed this user meanwhile: there is nothing to change.
        m_sistema.dialogs().message(
            QStringLiteral("A nova senha não foi gravada: o usuário não foi encontrado."),
            Dialogs::Kind::Warning);
        return false;
    }
    // In-memory state changes only after the row is written, so a failed store keeps
    // mustChangePassword() true.
    m_currentPassword = first;
    m_mustChange = false;
    return true;
}

void LoginController::passwordChangeCancelled() { m_sistema.dialogs().endProgram(1); }

// After a successful login, closing the window does nothing.
void LoginController::FormClose() {
    if (!m_loggedIn)
        m_sistema.dialogs().endProgram(1);
}
