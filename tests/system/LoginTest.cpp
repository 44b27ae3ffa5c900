/*
 * These tests drive LoginController against a TdtmSistema started on a fresh database, with
 * ScriptedDialogs recording each message and whether the program was ended. SetUp writes a
 * sistema.ini pointing at that database, starts the module and inserts five users straight into
 * SIS_USUARIOS. Each test builds a controller and calls FormShow before btnOKClick, then checks
 * the Outcome, the focus, the last message shown and the module's current-user fields.
 */
#include "db/Query.h"
#include "forms/ScriptedDialogs.h"
#include "support/TestDb.h"
#include "system/LoginController.h"
#include "system/dtmSistema.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// A started system module on a fresh database with a few users besides MASTER.
class LoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With test mode on, the name remembered after a login attempt is stored apart from the
        // user's real settings.
        QStandardPaths::setTestModeEnabled(true); // remembered names go to a test location
        db = testdb::freshDatabase(QStringLiteral("login"));
        // The ini must exist before the module is created and started on the folder: Dir points at
        // the fresh database and AjustarDataHora is turned off.
        QFile ini(folder.path() + QStringLiteral("/sistema.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Dados]\nDir=%1\n[Sistema]\nAjustarDataHora=false\n").arg(db).toUtf8());
        ini.close();
        sistema = std::make_unique<TdtmSistema>(dialogs, folder.path(), QStringList{}, QString());
        ASSERT_TRUE(sistema->DataModuleCreate());
        // Besides MARIA: Joana has a mixed-case login, BLOQ is blocked, DESAT is deactivated and
        // NOVO must change its password at logon.
        addUser(100, "MARIA", "Maria da Silva", "segredo", "N", "N", "N");
        addUser(101, "Joana", "Joana Souza", "ABC", "N", "N", "N");
        addUser(102, "BLOQ", "Bloqueado", "x", "S", "N", "N");
        addUser(103, "DESAT", "Desativado", "x", "N", "S", "N");
        addUser(104, "NOVO", "Novo Usuário", "velha", "N", "N", "S");
    }
    // Last, after everything that uses the connection.
    ~LoginTest() override {
        // The module goes first so the connection is closed before the database file is removed.
        sistema.reset();
        QFile::remove(db);
    }
    void addUser(int id, const char* login, const char* name, const char* password, const char* blocked,
                 const char* inactive, const char* change) {
        // Every user gets group 5 and TP_AVISO_BACKUP 'S', the values a successful login copies
        // into CurrentGroupId and BackupReminder.
        ASSERT_TRUE(sistema->connection().execute(
            QStringLiteral("INSERT INTO SIS_USUARIOS (ID_USUARIO, TX_USUARIO, TX_NOME, TX_SENHA, ID_GRUPO, "
                           "TP_BLOQUEADA, TP_DESATIVADA, TP_ALTERAR_LOGON, TP_AVISO_BACKUP) "
                           "VALUES (:ID, :U, :N, :S, 5, :B, :D, :A, 'S')"),
            {{"ID", id}, {"U", QString::fromUtf8(login)}, {"N", QString::fromUtf8(name)},
             {"S", QString::fromUtf8(password)}, {"B", QString::fromLatin1(blocked)},
             {"D", QString::fromLatin1(inactive)}, {"A", QString::fromLatin1(change)}}));
    }
    QString db;
    QTemporaryDir folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<TdtmSistema> sistema;
};

TEST_F(LoginTest, NamesAndPasswords) {
    struct Case {
        const char* name;
        const char* password;
        LoginController::Outcome outcome;
        const char* message;
    };
    using O = LoginController::Outcome;
    const Case cases[] = {
        {"maria", "SEGREDO", O::LoggedIn, nullptr},   // upper-cased name, password without case
        {"Maria", "segredo", O::LoggedIn, nullptr},
        {"Joana", "abc", O::LoggedIn, nullptr},       // found only as typed
        {"joana", "abc", O::Stay, "USUÁRIO INEXISTENTE"},
        {"JOANA", "abc", O::Stay, "USUÁRIO INEXISTENTE"},
        {"MARIA", "errada", O::Stay, "SENHA INCORRETA"},
        {"BLOQ", "x", O::Ended, "Conta de usuário bloqueada"},
        {"DESAT", "x", O::Ended, "Conta de usuário desativada"},
    };
    for (const Case& k : cases) {
        // Each case starts with cleared dialogs and a new controller, so neither messages nor the
        // failure count carry over from the case before.
        dialogs.clear();
        LoginController login(*sistema);
        ASSERT_TRUE(login.FormShow());
        LoginController::Focus focus;
        EXPECT_EQ(login.btnOKClick(QString::fromUtf8(k.name), QString::fromUtf8(k.password), &focus), k.outcome)
            << k.name;
        EXPECT_EQ(dialogs.lastText(), k.message ? QString::fromUtf8(k.message) : QString()) << k.name;
        // Only an Ended outcome may end the program.
        EXPECT_EQ(dialogs.ended, k.outcome == O::Ended) << k.name;
        if (k.outcome == O::LoggedIn) {
            EXPECT_EQ(sistema->CurrentGroupId, 5);
            EXPECT_EQ(sistema->BackupReminder, QStringLiteral("S"));
        }
    }
    // A separate login after the loop checks that the current user's id and name come from MARIA's
    // row.
    LoginController login(*sistema);
    login.FormShow();
    login.btnOKClick(QStringLiteral("MARIA"), QStringLiteral("segredo"));
    EXPECT_EQ(sistema->CurrentUserId, 100);
    EXPECT_EQ(sistema->CurrentUserName, QStringLiteral("Maria da Silva"));
}

TEST_F(LoginTest, ThirdFailureEndsTheProgramAndTheCountRestarts) {
    LoginController login(*sistema);
    login.FormShow();
    LoginController::Focus focus;
    // A wrong password keeps the name and moves focus to the password; an unknown name sends focus
    // back to the name.
    EXPECT_EQ(login.btnOKClick(QStringLiteral("MARIA"), QStringLiteral("a"), &focus), LoginController::Outcome::Stay);
    EXPECT_EQ(focus, LoginController::Focus::Password);
    EXPECT_EQ(login.btnOKClick(QStringLiteral("NINGUEM"), QStringLiteral("a"), &focus), LoginController::Outcome::Stay);
    EXPECT_EQ(focus, LoginController::Focus::Name);
    // Two failures followed by a success end nothing.
    EXPECT_EQ(login.btnOKClick(QStringLiteral("MARIA"), QStringLiteral("segredo")), LoginController::Outcome::LoggedIn);
    EXPECT_FALSE(dialogs.ended);

    // FormShow restarts the count, so the third wrong password after it ends the program with the
    // last failure's message.
    login.FormShow(); // logoff: the count starts again
    EXPECT_EQ(login.btnOKClick(QStringLiteral("MARIA"), QStringLiteral("a")), LoginController::Outcome::Stay);
    EXPECT_EQ(login.btnOKClick(QStringLiteral("MARIA"), QStringLiteral("b")), LoginController::Outcome::Stay);
    EXPECT_EQ(login.btnOKClick(QStringLiteral("MARIA"), QStringLiteral("c")), LoginController::Outcome::Ended);
    EXPECT_TRUE(dialogs.ended);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("SENHA INCORRETA"));
}

TEST_F(LoginTest, ForcedPasswordChange) {
    LoginController login(*sistema);
    login.FormShow();
    // NOVO's stored password is "velha", so "VELHA" logging in shows the logon comparison ignores
    // case.
    ASSERT_EQ(login.btnOKClick(QStringLiteral("NOVO"), QStringLiteral("VELHA")), LoginController::Outcome::LoggedIn);
    ASSERT_TRUE(login.mustChangePassword());
    EXPECT_EQ(login.validateNewPassword(QStringLiteral("velha"), QStringLiteral("velha")),
              LoginController::ChangeOutcome::Stay);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("A SENHA DIGITADA NÃO PODE SER IGUAL A SENHA ANTERIOR."));
    EXPECT_EQ(login.validateNewPassword(QStringLiteral("nova1"), QStringLiteral("nova2")),
              LoginController::ChangeOutcome::Stay);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("AS SENHAS DIGITADAS NÃO COINCIDEM."));
    // Letter case counts when comparing with the old password.
    ASSERT_EQ(login.validateNewPassword(QStringLiteral("VELHA"), QStringLiteral("VELHA")),
              LoginController::ChangeOutcome::Accepted);
    // Applying the change must write the new password to both TX_SENHA and TX_SENHA2 and set
    // TP_ALTERAR_LOGON to 'N', giving "VELHAVELHAN" when concatenated.
    ASSERT_TRUE(login.applyNewPassword(QStringLiteral("VELHA"), QStringLiteral("VELHA")));
    EXPECT_EQ(sistema->connection()
                  .scalar(QStringLiteral("SELECT TX_SENHA || TX_SENHA2 || TP_ALTERAR_LOGON FROM SIS_USUARIOS WHERE ID_USUARIO = 104"))
                  .toString(),
              QStringLiteral("VELHAVELHAN"));
    login.FormShow();
    // Logging in with "velha" after the change again ignores case, and the forced change is no
    // longer requested.
    ASSERT_EQ(login.btnOKClick(QStringLiteral("NOVO"), QStringLiteral("velha")), LoginController::Outcome::LoggedIn);
    EXPECT_FALSE(login.mustChangePassword());

    // Cancelling the password change ends the program.
    login.passwordChangeCancelled();
    EXPECT_TRUE(dialogs.ended);
}

TEST_F(LoginTest, RememberedNameAndNoUsers) {
    LoginController login(*sistema);
    login.FormShow();
    // The typed name is remembered even when the login fails, and a new controller reads it back.
    login.btnOKClick(QStringLiteral("quem"), QStringLiteral("x"));
    EXPECT_EQ(LoginController(*sistema).rememberedName(), QStringLiteral("quem"));

    ASSERT_TRUE(sistema->connection().execute(QStringLiteral("DELETE FROM SIS_USUARIOS")));
    // With no users left, FormShow returns false and ends the program.
    EXPECT_FALSE(login.FormShow());
    EXPECT_TRUE(dialogs.ended);
}

} // namespace
