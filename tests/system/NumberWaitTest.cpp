// A document number another workstation's open transaction holds: the draw waits for it,
// and after the lock time-out says so instead of failing on the first conflict.
#include "db/Query.h"
#include "db/TransactionScope.h"
#include "forms/ScriptedDialogs.h"
#include "support/TestDb.h"
#include "system/dtmSistema.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace {

// A started system data module on `db` (a server database).
struct Workstation {
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<TdtmSistema> sistema;
    bool start(const QString& db) {
        QFile ini(dir.path() + QStringLiteral("/sistema.ini"));
        if (!ini.open(QIODevice::WriteOnly)) return false;
        ini.write(
            QStringLiteral("[Dados]\nDir=%1\n[Sistema]\nAjustarDataHora=false\n").arg(db).toUtf8());
        ini.close();
        sistema = std::make_unique<TdtmSistema>(dialogs, dir.path(), QStringList{}, QString());
        return sistema->DataModuleCreate();
    }
};

// The other workstation: draws a number inside its document's transaction and keeps the
// transaction open until told (on standard input) to commit at once or after a moment.
TEST(NumberHolder, Hold) {
    const QString db = qEnvironmentVariable("KESTREL_HOLDER_DB");
    if (db.isEmpty()) GTEST_SKIP() << "only run as a child of another test";
    Workstation w;
    ASSERT_TRUE(w.start(db));
    for (std::string line; std::getline(std::cin, line);) {
        if (line == "QUIT") break;
        TransactionScope scope(w.sistema->connection());
        const QString number = w.sistema->GetNextNumber(QStringLiteral("T_NOTAS"));
        std::cout << "HELD " << number.toStdString() << std::endl;
        std::getline(std::cin, line);
        if (line == "LATER") QThread::msleep(1500); // the other workstation is waiting meanwhile
        const bool committed = scope.commit();
        std::cout << (committed ? "COMMITTED" : "FAILED") << " " << w.dialogs.shown.size()
                  << std::endl;
    }
}

TEST(NumberWait, WaitsForAnotherWorkstationsDocumentAndThenSaysItIsBusy) {
    if (!testdb::serverAvailable()) GTEST_SKIP() << "no Firebird server configured";
    const QString db = testdb::freshServerDatabase(QStringLiteral("numberwait"));
    Workstation here;
    ASSERT_TRUE(here.start(db));
    ASSERT_EQ(here.sistema->GetNextNumber(QStringLiteral("T_NOTAS")), QStringLiteral("00001"));

    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KESTREL_HOLDER_DB"), db);
    other.setProcessEnvironment(env);
    other.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=NumberHolder.Hold")});
    ASSERT_TRUE(other.waitForStarted());
    auto readLine = [&other](const char* prefix) {
        for (;;) {
            while (!other.canReadLine())
                if (!other.waitForReadyRead(60000)) return QString();
            const QString line = QString::fromUtf8(other.readLine()).trimmed();
            if (line.startsWith(QLatin1String(prefix))) return line;
        }
    };
    auto tell = [&other](const char* line) {
        other.write(line);
        other.write("\n");
        other.waitForBytesWritten();
    };

    // The other workstation holds number 00002 in its open transaction: this one waits the
    // lock time-out, then is told the counter is busy. Its document's transaction goes on.
    tell("DRAW");
    ASSERT_EQ(readLine("HELD"), QStringLiteral("HELD 00002"));
    {
        TransactionScope scope(here.sistema->connection());
        bool ok = true;
        EXPECT_EQ(here.sistema->GetNextNumber(QStringLiteral("T_NOTAS"), &ok), QString());
        EXPECT_FALSE(ok);
        ASSERT_EQ(here.dialogs.shown.size(), 1);
        EXPECT_EQ(here.dialogs.shown[0].kind, Dialogs::Kind::Warning);
        EXPECT_TRUE(here.dialogs.lastText().contains(QLatin1String("T_NOTAS")));
        EXPECT_TRUE(here.dialogs.lastText().contains(QStringLiteral("outra estação")));
        EXPECT_FALSE(here.dialogs.ended);
        EXPECT_FALSE(scope.failed());
        EXPECT_TRUE(scope.commit());
    }
    tell("NOW");
    EXPECT_TRUE(readLine("COMMITTED").startsWith(QLatin1String("COMMITTED 0")));

    // Held again and committed while this one waits: the draw waits, retries and gets the
    // next number, inside its own transaction, with nothing shown.
    here.dialogs.clear();
    tell("DRAW");
    ASSERT_EQ(readLine("HELD"), QStringLiteral("HELD 00003"));
    tell("LATER");
    {
        TransactionScope scope(here.sistema->connection());
        bool ok = false;
        EXPECT_EQ(here.sistema->GetNextNumber(QStringLiteral("T_NOTAS"), &ok),
                  QStringLiteral("00004"));
        EXPECT_TRUE(ok);
        EXPECT_TRUE(scope.commit());
    }
    EXPECT_TRUE(here.dialogs.shown.isEmpty()) << here.dialogs.texts().join('|').toStdString();
    EXPECT_TRUE(readLine("COMMITTED").startsWith(QLatin1String("COMMITTED 0")));
    tell("QUIT");
    ASSERT_TRUE(other.waitForFinished(60000));
    EXPECT_EQ(here.sistema->connection()
                  .scalar(QStringLiteral(
                      "SELECT CD_NUMERACAO FROM SIS_NUMERACAO WHERE TX_TABELA = 'T_NOTAS'"))
                  .toString(),
              QStringLiteral("00004"));
}

} // namespace
