/*
 * Drives the login window the way a user would, against the fixture's database with three accounts
 * added: a normal one, a blocked one and one that must change its password. Each test types into
 * the boxes with synthetic key events. It then checks the texts the scripted dialogs recorded,
 * whether the program was ended, the dialog result and, where a password changes, the stored row.
 * Windows that run their own modal loop are handled by polling timers. These are started before
 * the call that opens the window, so their callback runs inside that nested loop.
 */
#include "ShellFixture.h"
#include "support/QtPrinters.h"

#include "shell/frmKestrel.h"
#include "system/frmLogin.h"
#include "system/frmSenha.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Runs `fn` on the password window as soon as it is the modal window (it runs its own loop).
void onPasswordWindow(std::function<void(TfrmSenha*)> fn) {
    // The timer has no parent and polls every 5 ms because the password window's loop blocks the
    // caller. The check can only run from inside that loop. On the first match it stops before
    // calling fn, so fn runs once even though the window stays modal while fn works.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, fn] {
        if (auto* senha = qobject_cast<TfrmSenha*>(QApplication::activeModalWidget())) {
            timer->stop();
            // deleteLater, not delete, because this runs inside the timer's own timeout handler.
            timer->deleteLater();
            fn(senha);
        }
    });
    timer->start();
}

class LoginWindow : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        // The last two flags fill TP_BLOQUEADA and TP_ALTERAR_LOGON. The tests below rely on BLOQ
        // being refused as blocked and NOVO being sent to the password change.
        addUser(100, "MARIA", "Maria da Silva", "segredo", "N", "N");
        addUser(102, "BLOQ", "Bloqueado", "x", "S", "N");
        addUser(104, "NOVO", "Novo Usuário", "velha", "N", "S");
    }
    void addUser(int id, const char* login, const char* name, const char* password,
                 const char* blocked, const char* change) {
        // Every user goes into group 5 and is not deactivated. ASSERT_TRUE in a void helper
        // returns only from addUser, so a failed insert marks the test failed but lets it go on.
        ASSERT_TRUE(exec(
            QStringLiteral(
                "INSERT INTO SIS_USUARIOS (ID_USUARIO, TX_USUARIO, TX_NOME, TX_SENHA, ID_GRUPO, "
                "TP_BLOQUEADA, TP_DESATIVADA, TP_ALTERAR_LOGON) VALUES (:ID, :U, :N, :S, 5, :B, "
                "'N', :A)"),
            {{"ID", id},
             {"U", QString::fromUtf8(login)},
             {"N", QString::fromUtf8(name)},
             {"S", QString::fromUtf8(password)},
             {"B", QString::fromLatin1(blocked)},
             {"A", QString::fromLatin1(change)}}));
    }
    // Types into the boxes and presses "&OK" as the user does.
    static void attempt(TfrmLogin& w, const QString& name, const QString& password) {
        // Focus and clearing come first, so a second attempt on the same window replaces the name
        // it kept instead of appending to it.
        w.edtUsuario->setFocus();
        w.edtUsuario->clear();
        ui::type(w.edtUsuario, name);
        ui::key(w.edtUsuario, Qt::Key_Return); // Enter moves to the password
        // Checks that Enter moved the focus. The password keys below are sent straight to
        // edtSenha, so they land there even if this check fails.
        EXPECT_EQ(ui::focused(), w.edtSenha);
        w.edtSenha->clear();
        ui::type(w.edtSenha, password);
        w.btnOK->click();
    }
};

// Attempts fail first for an unknown name, then twice for a wrong password. Focus returns to the
// name box after the first failure and to the password box after the others. The third failure
// hides the window with Rejected and ends the program. A new window then offers the last name
// typed. Logging in as MARIA/SEGREDO against the stored maria/segredo is accepted, so the name and
// password are matched without regard to case here.
TEST_F(LoginWindow, ThreeFailuresEndTheProgramAndTheNameIsRemembered) {
    TfrmLogin w(context);
    ui::showActive(&w);
    attempt(w, QStringLiteral("ninguem"), QStringLiteral("x"));
    EXPECT_EQ(ui::focused(), w.edtUsuario);
    attempt(w, QStringLiteral("maria"), QStringLiteral("errada"));
    EXPECT_EQ(ui::focused(), w.edtSenha);
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(dialogs.ended);
    attempt(w, QStringLiteral("maria"), QStringLiteral("outra"));
    EXPECT_EQ(dialogs.texts(),
              QStringList({"USUÁRIO INEXISTENTE", "SENHA INCORRETA", "SENHA INCORRETA"}));
    EXPECT_EQ(dialogs.shown.value(0).kind, Dialogs::Kind::Warning);
    EXPECT_TRUE(dialogs.ended);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Rejected);

    // The check at 86 expects ended to be false again, so clear() resets that flag along with the
    // recorded texts.
    dialogs.clear();
    TfrmLogin again(context);
    ui::showActive(&again);
    EXPECT_EQ(again.edtUsuario->text(), QStringLiteral("maria"));
    attempt(again, QStringLiteral("MARIA"), QStringLiteral("SEGREDO"));
    EXPECT_FALSE(dialogs.ended);
    EXPECT_EQ(again.result(), QDialog::Accepted);
    // The user name kept by the system module is TX_NOME, not the login typed.
    EXPECT_EQ(sistema->CurrentUserName, QStringLiteral("Maria da Silva"));
}

// A blocked account shows its message and ends the program. Both Cancel and Esc end it without
// showing anything.
TEST_F(LoginWindow, BlockedAccountCancelAndEscEndTheProgram) {
    {
        TfrmLogin w(context);
        ui::showActive(&w);
        attempt(w, QStringLiteral("BLOQ"), QStringLiteral("x"));
        EXPECT_EQ(dialogs.texts(), QStringList{"Conta de usuário bloqueada"});
        EXPECT_TRUE(dialogs.ended);
        EXPECT_FALSE(w.isVisible());
    }
    for (bool useEsc : {false, true}) {
        dialogs.clear();
        TfrmLogin w(context);
        ui::showActive(&w);
        // Esc goes to whatever widget has the focus after showing, as a real key press would.
        if (useEsc)
            ui::key(ui::focused(), Qt::Key_Escape);
        else
            w.btnCancelar->click();
        EXPECT_TRUE(dialogs.ended) << useEsc;
        EXPECT_FALSE(w.isVisible()) << useEsc;
        EXPECT_TRUE(dialogs.texts().isEmpty()) << useEsc;
    }
}

// The poller is set before attempt because the change window opens modally inside the OK click,
// and attempt returns only after that window closes.
TEST_F(LoginWindow, ForcedPasswordChangeRefusesTheOldOneThenStoresTheNew) {
    QStringList seen;
    // The three tries happen in one callback: reusing the old password is refused, then a
    // mismatched confirmation is refused and the window stays open, then a matching new one is
    // stored. seen records only the title and the state after the second refusal.
    onPasswordWindow([&](TfrmSenha* senha) {
        seen << senha->windowTitle();
        senha->edtSenha->setText(QStringLiteral("velha"));
        senha->edtConfirmacao->setText(QStringLiteral("velha"));
        senha->btnOK->click();
        senha->edtSenha->setText(QStringLiteral("nova1"));
        senha->edtConfirmacao->setText(QStringLiteral("nova2"));
        senha->btnOK->click();
        seen << (senha->isVisible() ? "still open" : "closed");
        senha->edtConfirmacao->setText(QStringLiteral("nova1"));
        senha->btnOK->click();
    });
    TfrmLogin w(context);
    ui::showActive(&w);
    // "VELHA" logs in against the stored "velha", which leads to the forced change.
    attempt(w, QStringLiteral("NOVO"), QStringLiteral("VELHA"));
    EXPECT_EQ(seen, QStringList({"Mudança de Senha", "still open"}));
    EXPECT_EQ(dialogs.texts(), QStringList({"A SENHA DIGITADA NÃO PODE SER IGUAL A SENHA ANTERIOR.",
                                            "AS SENHAS DIGITADAS NÃO COINCIDEM."}));
    EXPECT_FALSE(dialogs.ended);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(scalar("SELECT TX_SENHA FROM SIS_USUARIOS WHERE ID_USUARIO = 104").toString(),
              QStringLiteral("nova1"));
    EXPECT_EQ(scalar("SELECT TP_ALTERAR_LOGON FROM SIS_USUARIOS WHERE ID_USUARIO = 104").toString(),
              QStringLiteral("N"));

    // Cancelling the change ends the program.
    ASSERT_TRUE(exec("UPDATE SIS_USUARIOS SET TP_ALTERAR_LOGON = 'S' WHERE ID_USUARIO = 104"));
    dialogs.clear();
    onPasswordWindow([&](TfrmSenha* senha) {
        // After the rows were reset, NOVO logs in with nova1, the password stored by the first
        // part. Cancelling the change here must reject the login and end the program.
        ui::key(senha->edtSenha, Qt::Key_Escape); // Esc closes a plain window: Cancel
    });
    TfrmLogin again(context);
    ui::showActive(&again);
    attempt(again, QStringLiteral("NOVO"), QStringLiteral("nova1"));
    EXPECT_TRUE(dialogs.ended);
    EXPECT_EQ(again.result(), QDialog::Rejected);
}

// A new password that cannot be stored never lets the user in: the window stays open, and
// giving up ends the program. Through the main window's login, as the program runs it.
TEST_F(LoginWindow, APasswordThatCannotBeStoredNeverLetsTheUserIn) {
    struct Case {
        const char* name;
        QString before; // what another workstation does while the window is open
        QString shown;
    };
    // Each case changes the database while the change window is open, so the login check passes
    // but the later write fails.
    const Case cases[] = {
        {"user deleted", QStringLiteral("DELETE FROM SIS_USUARIOS WHERE ID_USUARIO = 104"),
         QStringLiteral("A nova senha não foi gravada: o usuário não foi encontrado.")},
        // The database refuses the write with an error the program goes on after.
        {"write refused",
         QStringLiteral("CREATE TRIGGER TG_RECUSA FOR SIS_USUARIOS BEFORE UPDATE AS BEGIN "
                        "INSERT INTO SIS_EMPRESA (ID_EMPRESA, TX_NOME) VALUES (1, 'X'); END"),
         QStringLiteral(
             "Não é possível confirmar um registro duplicado. Clique OK para continuar")},
    };
    // The trigger from the second case is never dropped. The only later statement is a SELECT,
    // which an UPDATE trigger does not touch.
    for (const Case& k : cases) {
        dialogs.clear();
        QStringList seen;
        // The case's SQL runs only once the change window exists, that is, after the login was
        // accepted.
        onPasswordWindow([&](TfrmSenha* senha) {
            EXPECT_TRUE(exec(k.before)) << k.name;
            senha->edtSenha->setFocus();
            ui::type(senha->edtSenha, QStringLiteral("nova1"));
            senha->edtConfirmacao->setFocus();
            ui::type(senha->edtConfirmacao, QStringLiteral("nova1"));
            senha->btnOK->click();
            // A failed write must keep the window open. Cancel is then clicked, and that click
            // must end the program.
            seen << (senha->isVisible() ? "still open" : "closed");
            if (senha->isVisible()) senha->btnCancelar->click();
        });
        auto* login = new QTimer;
        login->setInterval(5);
        QObject::connect(login, &QTimer::timeout, [&, login] {
            if (auto* w = qobject_cast<TfrmLogin*>(QApplication::activeModalWidget())) {
                login->stop();
                login->deleteLater();
                ui::showActive(w); // offscreen, the modal window is not made active by itself
                attempt(*w, QStringLiteral("NOVO"), QStringLiteral("velha"));
            }
        });
        login->start();
        TfrmKestrel main(context);
        // The timer's slot is called directly instead of waiting for the timer.
        main.tmrLoginTimer();
        EXPECT_EQ(seen, QStringList{"still open"}) << k.name;
        EXPECT_EQ(dialogs.texts(), QStringList{k.shown}) << k.name;
        EXPECT_TRUE(dialogs.ended) << k.name;
        // The deleted account is added back with its old password, so the final check compares
        // against the same starting row.
        if (std::string(k.name) == "user deleted")
            addUser(104, "NOVO", "Novo Usuário", "velha", "N", "S");
    }
    // Nothing was changed.
    EXPECT_EQ(scalar("SELECT TX_SENHA FROM SIS_USUARIOS WHERE ID_USUARIO = 104").toString(),
              QStringLiteral("velha"));
}

} // namespace
