/*
 * Runs connection checks against a Firebird server over TCP, plus one embedded-mode check. The
 * ServerTest fixture skips when no server is configured and records each DbError the connection
 * reports. Tests can therefore assert both that a call failed and what its first error code was.
 * The embedded test starts this same binary again as a child process, filtered to EmbeddedHolder,
 * which opens the file and keeps it open. The parent can then see its own open refused.
 */
#include "db/Connection.h"
#include "db/Query.h"
#include "db/TransactionScope.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

namespace {

// The same connection checks over TCP against a Firebird server.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testdb::serverAvailable())
            GTEST_SKIP() << "no Firebird server configured (KESTREL_TEST_SERVER)";
        // The tests count these: each failing call must report exactly one error.
        c.setErrorHandler([this](const DbError& e) { errors << e; });
    }
    Connection c;
    QList<DbError> errors;
};

TEST_F(ServerTest, RoundTripScopeAndDuplicateKeyOverTcp) {
    ASSERT_TRUE(c.open(testdb::serverParams(testdb::freshServerDatabase(QStringLiteral("tcp")))))
        << errors.value(0).text().toStdString();
    EXPECT_FALSE(c.isEmbedded());
    ASSERT_TRUE(c.execute(QStringLiteral(
        "CREATE TABLE T_TCP (ID INTEGER NOT NULL PRIMARY KEY, TX_NOME VARCHAR(40), DT_DATA DATE, "
        "TL_MEMO BLOB SUB_TYPE 1)")));
    // Read back as a QDateTime and compared whole, time of day included.
    const QDateTime when(QDate(2025, 2, 22), QTime(8, 30));
    {
        TransactionScope scope(c);
        // Fifty inserts inside one scope, with non-ASCII text in both the VARCHAR and the text
        // blob, committed together.
        for (int i = 1; i <= 50; ++i)
            ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO T_TCP VALUES (:ID, :N, :D, :M)"),
                                  {{"ID", i}, {"N", QStringLiteral("São Paulo %1").arg(i)},
                                   {"D", when}, {"M", QStringLiteral("memo çé %1").arg(i)}}));
        ASSERT_TRUE(scope.commit());
    }
    Query q(c, QStringLiteral("SELECT * FROM T_TCP WHERE ID = :ID"));
    q.bind(QStringLiteral("ID"), 7);
    ASSERT_TRUE(q.exec());
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(QStringLiteral("TX_NOME")).toString(), QStringLiteral("São Paulo 7"));
    EXPECT_EQ(q.value(QStringLiteral("DT_DATA")).toDateTime(), when);
    EXPECT_EQ(q.value(QStringLiteral("TL_MEMO")).toString(), QStringLiteral("memo çé 7"));

    // ID 7 already exists from the loop, so this insert must fail with a single unique-key error.
    EXPECT_FALSE(c.execute(QStringLiteral("INSERT INTO T_TCP (ID) VALUES (7)")));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].firstCode(), dbcodes::kUniqueKey);
}

TEST_F(ServerTest, ConcurrentUpdateFromAnotherWorkstationIsAConflict) {
    const QString db = testdb::freshServerDatabase(QStringLiteral("tcp-conflict"));
    ASSERT_TRUE(c.open(testdb::serverParams(db)));
    ASSERT_TRUE(c.execute(QStringLiteral("CREATE TABLE T_C (ID INTEGER NOT NULL PRIMARY KEY, N INTEGER)")));
    ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO T_C VALUES (1, 0)")));
    // A second connection to the same database acts as the other workstation. Its one-second lock
    // timeout makes the blocked update fail quickly instead of waiting.
    Connection other;
    QList<DbError> otherErrors;
    other.setErrorHandler([&](const DbError& e) { otherErrors << e; });
    ConnectionParams p = testdb::serverParams(db);
    p.lockTimeoutSeconds = 1;
    ASSERT_TRUE(other.open(p));
    // c's update stays uncommitted inside the scope, so the row is still locked when other tries
    // to change it.
    TransactionScope scope(c);
    ASSERT_TRUE(c.execute(QStringLiteral("UPDATE T_C SET N = 1 WHERE ID = 1")));
    EXPECT_FALSE(other.execute(QStringLiteral("UPDATE T_C SET N = 2 WHERE ID = 1")));
    ASSERT_EQ(otherErrors.size(), 1);
    EXPECT_EQ(otherErrors[0].firstCode(), dbcodes::kDeadlock);
    // The first connection can still commit after the other one's failure.
    EXPECT_TRUE(scope.commit());
}

TEST_F(ServerTest, WrongPasswordAndMissingFileAreReported) {
    // A path to a file that does not exist must report kIoError.
    ConnectionParams p = testdb::serverParams(QStringLiteral("localhost:/tmp/kestrel-tcp-tests/none.fdb"));
    EXPECT_FALSE(c.open(p));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].firstCode(), dbcodes::kIoError);

    errors.clear();
    p = testdb::serverParams(testdb::freshServerDatabase(QStringLiteral("tcp-pw")));
    p.password = QStringLiteral("errada");
    EXPECT_FALSE(c.open(p));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].firstCode(), dbcodes::kLoginFailed);
    // The password never appears in what is reported.
    EXPECT_FALSE(errors[0].text().contains(QStringLiteral("errada")));
}

// Run by EmbeddedFileOpenInAnotherProcess in a second process: holds the file open.
TEST(EmbeddedHolder, HoldDatabaseOpen) {
    // Does nothing unless started by FileOpenInAnotherProcessIsRefusedClearly, which puts the file
    // path in KESTREL_HOLD_DB.
    const QString path = qEnvironmentVariable("KESTREL_HOLD_DB");
    if (path.isEmpty())
        GTEST_SKIP() << "only run as the second process of another test";
    Connection c;
    ConnectionParams p;
    p.database = path;
    ASSERT_TRUE(c.open(p));
    ASSERT_TRUE(c.scalar(QStringLiteral("SELECT 1 FROM RDB$DATABASE")).isValid());
    // Printed only after the query succeeds and flushed at once, so the parent reading stdout
    // knows the file is open. The sleep keeps it open while the parent tries.
    printf("HOLDING\n");
    fflush(stdout);
    QThread::sleep(5);
}

TEST(EmbeddedOpen, FileOpenInAnotherProcessIsRefusedClearly) {
    const QString path = testdb::freshDatabase(QStringLiteral("held"));
    QProcess holder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KESTREL_HOLD_DB"), path);
    holder.setProcessEnvironment(env);
    // Starts this test executable again with a gtest filter, so only the holder test runs in the
    // child.
    holder.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=EmbeddedHolder.HoldDatabaseOpen")});
    QElapsedTimer t;
    t.start();
    QByteArray out;
    // Polls the child's stdout in 200 ms steps for up to 20 seconds, until it prints HOLDING.
    while (!out.contains("HOLDING") && t.elapsed() < 20000) {
        holder.waitForReadyRead(200);
        out += holder.readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains("HOLDING")) << out.constData();

    Connection c;
    QList<DbError> errors;
    c.setErrorHandler([&](const DbError& e) { errors << e; });
    ConnectionParams p;
    p.database = path;
    EXPECT_FALSE(c.open(p));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].firstCode(), dbcodes::kIoError);
    // The message must point the user to the Firebird server, worded in the program's language.
    EXPECT_TRUE(errors[0].text().contains(QStringLiteral("servidor Firebird"))) << errors[0].text().toStdString();
    // Waits for the child to exit and release the file before deleting it.
    holder.waitForFinished(20000);
    QFile::remove(path);
}

} // namespace
