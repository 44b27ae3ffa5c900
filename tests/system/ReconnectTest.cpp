// A workstation whose link to the database server drops while it runs: a relay process on
// loopback stands between the program and the server, and the test kills it.
#include "core/Clock.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "forms/ScriptedDialogs.h"
#include "support/TestDb.h"
#include "system/dtmSistema.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>
#include <memory>

namespace {

const QString kLost =
    QStringLiteral("A conexão com o banco de dados foi perdida. Deseja reconectar?");

// Child process: forwards every connection made to 127.0.0.1:KESTREL_RELAY_PORT (0: any free
// port) to the local Firebird server, prints "PORT n" and runs until it is killed.
TEST(RelayProcess, Run) {
    if (qEnvironmentVariableIsEmpty("KESTREL_RELAY_PORT"))
        GTEST_SKIP() << "only run as a child of another test";
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost,
                              quint16(qEnvironmentVariableIntValue("KESTREL_RELAY_PORT"))));
    QObject::connect(&server, &QTcpServer::newConnection, [&server] {
        while (QTcpSocket* in = server.nextPendingConnection()) {
            auto* out = new QTcpSocket(in);
            QObject::connect(in, &QTcpSocket::readyRead, out, [in, out] {
                if (out->state() == QAbstractSocket::ConnectedState) out->write(in->readAll());
            });
            QObject::connect(out, &QTcpSocket::connected, in,
                             [in, out] { out->write(in->readAll()); });
            QObject::connect(out, &QTcpSocket::readyRead, in,
                             [in, out] { in->write(out->readAll()); });
            QObject::connect(in, &QTcpSocket::disconnected, out, &QTcpSocket::disconnectFromHost);
            QObject::connect(out, &QTcpSocket::disconnected, in, &QTcpSocket::disconnectFromHost);
            QObject::connect(in, &QTcpSocket::disconnected, in, &QObject::deleteLater);
            out->connectToHost(QHostAddress::LocalHost, 3050);
        }
    });
    QTextStream(stdout) << "PORT " << server.serverPort() << Qt::endl;
    QEventLoop loop;
    loop.exec(); // until killed
}

// The relay, started, killed and started again on the same port.
class Relay {
public:
    ~Relay() { kill(); }
    bool start(quint16 port = 0) {
        m_process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KESTREL_RELAY_PORT"), QString::number(port));
        m_process->setProcessEnvironment(env);
        m_process->start(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--gtest_filter=RelayProcess.Run")});
        while (m_process->waitForReadyRead(30000)) {
            while (m_process->canReadLine()) {
                const QString line = QString::fromUtf8(m_process->readLine()).trimmed();
                if (line.startsWith(QLatin1String("PORT "))) {
                    m_port = quint16(line.mid(5).toUInt());
                    return true;
                }
            }
        }
        return false;
    }
    void kill() {
        if (!m_process) return;
        m_process->kill();
        m_process->waitForFinished(30000);
        m_process.reset();
    }
    quint16 port() const { return m_port; }

private:
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
};

// Dialogs whose answer to the reconnect question runs a step first (the relay comes back).
class ReconnectDialogs : public ScriptedDialogs {
public:
    std::function<void()> beforeAnswer;
    bool confirm(const QString& text, const QString& title) override {
        if (beforeAnswer) beforeAnswer();
        return ScriptedDialogs::confirm(text, title);
    }
};

class ReconnectTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testdb::serverAvailable()) GTEST_SKIP() << "no Firebird server configured";
        ASSERT_TRUE(relay.start());
        serverDb = testdb::freshServerDatabase(QStringLiteral("relay"));
        // The same file, reached through the relay.
        const QString file = serverDb.mid(serverDb.indexOf(QLatin1Char(':')) + 1);
        QFile ini(folder.path() + QStringLiteral("/sistema.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Dados]\nDir=127.0.0.1/%1:%2\n[Sistema]\nAjustarDataHora=false\n")
                      .arg(relay.port())
                      .arg(file)
                      .toUtf8());
        ini.close();
        sistema = std::make_unique<TdtmSistema>(dialogs, folder.path(), QStringList{},
                                                QStringLiteral("2.80.220.0"));
        ASSERT_TRUE(sistema->DataModuleCreate()) << dialogs.lastText().toStdString();
        ASSERT_FALSE(sistema->connection().isEmbedded());
    }
    ~ReconnectTest() override {
        sistema.reset();
        relay.kill();
    }
    // Another workstation, straight to the server.
    bool direct(const QString& sql, const QVariantMap& params = {}) {
        Connection c;
        return c.open(testdb::serverParams(serverDb)) && c.execute(sql, params);
    }
    int companies() {
        return sistema->connection()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM SIS_EMPRESA"))
            .toInt();
    }

    Relay relay;
    QString serverDb;
    QTemporaryDir folder;
    ReconnectDialogs dialogs;
    std::unique_ptr<TdtmSistema> sistema;
};

TEST_F(ReconnectTest, ADroppedLinkAsksToReconnectAndGoesOn) {
    Dataset& empresa = sistema->tblEmpresa();
    ASSERT_TRUE(empresa.open());
    const quint16 port = relay.port();
    relay.kill();

    // Yes, once the link is back: the program goes on over the new attachment.
    dialogs.beforeAnswer = [&] { ASSERT_TRUE(relay.start(port)); };
    dialogs.answers.enqueue(true);
    companies(); // fails: the link is gone
    EXPECT_EQ(dialogs.texts(), QStringList{kLost});
    EXPECT_EQ(dialogs.shown.value(0).kind, Dialogs::Kind::Confirmation);
    EXPECT_FALSE(dialogs.ended);
    dialogs.beforeAnswer = nullptr;
    EXPECT_EQ(companies(), 1);
    // Writing through a dataset works again too.
    ASSERT_TRUE(empresa.refresh());
    ASSERT_TRUE(empresa.edit());
    empresa.setValue(QStringLiteral("TX_NOME"), QStringLiteral("Depois da queda"));
    EXPECT_TRUE(empresa.post());
    EXPECT_EQ(dialogs.shown.size(), 1) << dialogs.lastText().toStdString();
}

TEST_F(ReconnectTest, AFailedAttemptAsksAgainAndNoEndsTheProgram) {
    relay.kill();
    // Yes while the server is still out of reach, then No.
    dialogs.answers.enqueue(true);
    dialogs.answers.enqueue(false);
    companies();
    EXPECT_EQ(dialogs.texts(), QStringList({kLost, kLost}));
    EXPECT_TRUE(dialogs.ended);
}

TEST_F(ReconnectTest, ReconnectingRunsTheVersionCheckAgain) {
    const quint16 port = relay.port();
    relay.kill();
    // The database was updated meanwhile: the program's version no longer matches.
    ASSERT_TRUE(direct(QStringLiteral("UPDATE SIS_VERSAO SET CD_VERSAO = '2.81'")));
    dialogs.beforeAnswer = [&] { ASSERT_TRUE(relay.start(port)); };
    dialogs.answers.enqueue(true);
    companies();
    EXPECT_EQ(dialogs.texts(),
              QStringList({kLost, QStringLiteral("A versão do banco de dados (2.81) é diferente da "
                                                 "versão do programa (2.80.220.0). Por favor "
                                                 "atualize o seu sistema.")}));
    EXPECT_TRUE(dialogs.ended);
}

} // namespace
