/*
 * Tests the database layer against a real test database. Connection runs statements with named
 * parameters and reports each failure through an error handler. Query binds, executes and reads
 * rows and field metadata, TransactionScope groups statements, and Schema derives a temp database
 * path. ConnectionTest recreates table T_TIPOS, with one column of each type, before each test,
 * while the suite base supplies the connection c and the errors list its handler fills. The
 * ConnectionOpen tests open their own Connection to check errors on bad targets, the page cache
 * setting and remote-name parsing.
 */
#include "core/Win1252.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "db/Schema.h"
#include "db/TransactionScope.h"
#include "support/SuiteDatabaseTest.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QProcess>

namespace {

// A connection on a fresh database with one table holding every column type the program uses.
class ConnectionTest : public SuiteDatabaseTest {
protected:
    void SetUp() override {
        SuiteDatabaseTest::SetUp();
        // Stops if the base could not connect, since the table cannot be created then.
        if (HasFatalFailure())
            return;
        // Drops any T_TIPOS left behind so CREATE starts from nothing.
        dropTables({"T_TIPOS"});
        ASSERT_TRUE(c.execute(QStringLiteral(
            "CREATE TABLE T_TIPOS (ID_TIPO INTEGER NOT NULL PRIMARY KEY, NR_CURTO SMALLINT, "
            "VL_VALOR DOUBLE PRECISION, PR_TAXA NUMERIC(9,2), PR_ALIQ NUMERIC(9,3), "
            "TX_NOME VARCHAR(20), TP_FLAG CHAR(1), DT_DATA DATE, TL_MEMO BLOB SUB_TYPE 1, "
            "BL_DADOS BLOB SUB_TYPE 0)")));
    }
};

TEST_F(ConnectionTest, EveryColumnTypeRoundTripsThroughNamedParameters) {
    // A date with a time of day; the DATE column must give the time back unchanged.
    const QDateTime when(QDate(2026, 12, 31), QTime(23, 59, 58));
    QByteArray binary;
    // Every byte value from 0 to 255 for the binary blob.
    for (int i = 0; i < 256; ++i)
        binary.append(char(i));
    // A memo longer than 65535 characters, starting with an accent and a CRLF.
    const QString memo = QStringLiteral("Observação longa\r\n") + QString(70000, QLatin1Char('x'));
    ASSERT_TRUE(c.execute(
        QStringLiteral("INSERT INTO T_TIPOS VALUES (:ID, :CURTO, :VALOR, :TAXA, :ALIQ, :NOME, "
                       ":FLAG, :DATA, :MEMO, :DADOS)"),
        {{"ID", 1}, {"CURTO", -7}, {"VALOR", 1234.5678}, {"TAXA", 12.35}, {"ALIQ", 4.625},
         {"NOME", QStringLiteral("Ação € ÿ")}, {"FLAG", "S"}, {"DATA", when}, {"MEMO", memo},
         {"DADOS", binary}}));
    Query q(c, QStringLiteral("SELECT * FROM T_TIPOS WHERE ID_TIPO = :ID"));
    // Bound as "id" against :ID, so parameter names match without regard to case.
    q.bind(QStringLiteral("id"), 1);
    ASSERT_TRUE(q.exec());
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(QStringLiteral("NR_CURTO")).toInt(), -7);
    EXPECT_DOUBLE_EQ(q.value(QStringLiteral("VL_VALOR")).toDouble(), 1234.5678);
    EXPECT_DOUBLE_EQ(q.value(QStringLiteral("PR_TAXA")).toDouble(), 12.35);
    EXPECT_DOUBLE_EQ(q.value(QStringLiteral("PR_ALIQ")).toDouble(), 4.625);
    EXPECT_EQ(q.value(QStringLiteral("TX_NOME")).toString(), QStringLiteral("Ação € ÿ"));
    EXPECT_EQ(q.value(QStringLiteral("TP_FLAG")).toString(), QStringLiteral("S"));
    EXPECT_EQ(q.value(QStringLiteral("DT_DATA")).toDateTime(), when);
    EXPECT_EQ(q.value(QStringLiteral("TL_MEMO")).toString(), memo);
    EXPECT_EQ(q.value(QStringLiteral("BL_DADOS")).toByteArray(), binary);
    EXPECT_FALSE(q.next());

    // Field metadata gives each column's type, declared size and scale.
    const auto& f = q.fields();
    EXPECT_EQ(f[q.fieldIndex("TX_NOME")].type, FieldType::String);
    EXPECT_EQ(f[q.fieldIndex("TX_NOME")].size, 20);
    EXPECT_EQ(f[q.fieldIndex("PR_TAXA")].type, FieldType::Numeric);
    EXPECT_EQ(f[q.fieldIndex("PR_TAXA")].scale, 2);
    EXPECT_EQ(f[q.fieldIndex("DT_DATA")].type, FieldType::DateTime); // dialect 1 DATE
    EXPECT_EQ(f[q.fieldIndex("TL_MEMO")].type, FieldType::TextBlob);
    EXPECT_EQ(f[q.fieldIndex("BL_DADOS")].type, FieldType::Blob);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ConnectionTest, NullsAndTextForNumericParameters) {
    // The id is given as the text "2" for an integer column, and each QVariant() is stored as
    // NULL.
    ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO T_TIPOS (ID_TIPO, VL_VALOR, TX_NOME, DT_DATA) "
                                         "VALUES (:ID, :V, :N, :D)"),
                          {{"ID", QStringLiteral("2")}, {"V", QVariant()}, {"N", QVariant()},
                           {"D", QVariant()}}));
    Query q(c, QStringLiteral("SELECT VL_VALOR, TX_NOME, DT_DATA FROM T_TIPOS WHERE ID_TIPO = 2"));
    ASSERT_TRUE(q.exec());
    ASSERT_TRUE(q.next());
    // A null column reads as an invalid QVariant, not as zero or an empty string.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(q.isNull(i));
        EXPECT_FALSE(q.value(i).isValid());
    }
    // A parameter compared with IS NULL has no type of its own.
    bool ok = false;
    // The same parameter is used twice; with :X = 2 only row 2 is counted.
    const QVariant n = c.scalar(QStringLiteral("SELECT COUNT(*) FROM T_TIPOS WHERE :X IS NULL OR ID_TIPO = :X"),
                                {{"X", 2}}, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(n.toInt(), 1);
}

TEST_F(ConnectionTest, All256Win1252CodesRoundTrip) {
    QByteArray all;
    for (int i = 1; i < 256; ++i)
        all.append(char(i));
    // Decoding and re-encoding must give back every byte unchanged.
    const QString text = win1252::decode(all);
    EXPECT_EQ(win1252::encode(text), all);
    ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO T_TIPOS (ID_TIPO, TL_MEMO) VALUES (3, :T)"),
                          {{"T", text}}));
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT TL_MEMO FROM T_TIPOS WHERE ID_TIPO = 3")).toString(), text);
    // Stored as Windows-1252 bytes: the euro sign is one character of the column.
    ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO T_TIPOS (ID_TIPO, TP_FLAG) VALUES (4, :T)"),
                          {{"T", QStringLiteral("€")}}));
    // The euro sign fits CHAR(1) because it is one byte in this encoding.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT TP_FLAG FROM T_TIPOS WHERE ID_TIPO = 4")).toString(),
              QStringLiteral("€"));
}

TEST_F(ConnectionTest, ErrorsCarryTheirCodesAndLeaveNoEffect) {
    struct Case {
        const char* sql;
        QVariantMap params;
        qint64 code;
    };
    // Row 10 exists so that the first case hits the unique key.
    ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO T_TIPOS (ID_TIPO) VALUES (10)")));
    // The first two errors are named constants. The overlong string, one character past
    // VARCHAR(20), and the unknown column are given by their raw engine codes.
    const Case cases[] = {
        {"INSERT INTO T_TIPOS (ID_TIPO) VALUES (:ID)", {{"ID", 10}}, dbcodes::kUniqueKey},
        {"INSERT INTO T_TIPOS (ID_TIPO) VALUES (:ID)", {{"ID", QVariant()}}, dbcodes::kNotNull},
        {"INSERT INTO T_TIPOS (ID_TIPO, TX_NOME) VALUES (11, :N)",
         {{"N", QString(21, QLatin1Char('a'))}}, 335544321},
        {"SELECT NOPE FROM T_TIPOS", {}, 335544569},
    };
    for (const Case& k : cases) {
        // Cleared for each case, to show that each failure raises exactly one error.
        errors.clear();
        EXPECT_FALSE(c.execute(QString::fromLatin1(k.sql), k.params)) << k.sql;
        ASSERT_EQ(errors.size(), 1) << k.sql;
        EXPECT_TRUE(errors[0].has(k.code)) << k.sql << " " << errors[0].text().toStdString();
        EXPECT_FALSE(errors[0].messages.isEmpty());
    }
    // The overlong string was not stored.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM T_TIPOS WHERE ID_TIPO = 11")).toInt(), 0);
}

TEST_F(ConnectionTest, ScopeCommitsTogetherOrNotAtAll) {
    {
        TransactionScope scope(c);
        ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO T_TIPOS (ID_TIPO) VALUES (20)")));
        // the scope's own statements see its uncommitted rows
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM T_TIPOS WHERE ID_TIPO = 20")).toInt(), 1);
        EXPECT_TRUE(scope.commit());
    }
    {
        TransactionScope scope(c);
        // Deletes row 20 and inserts 21 before the duplicate fails; both must be undone.
        ASSERT_TRUE(c.execute(QStringLiteral("DELETE FROM T_TIPOS WHERE ID_TIPO = 20")));
        ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO T_TIPOS (ID_TIPO) VALUES (21)")));
        EXPECT_FALSE(c.execute(QStringLiteral("INSERT INTO T_TIPOS (ID_TIPO) VALUES (21)")));
        EXPECT_TRUE(scope.failed());
        // nothing after the failure runs, and nothing of the scope is kept
        EXPECT_FALSE(c.execute(QStringLiteral("INSERT INTO T_TIPOS (ID_TIPO) VALUES (22)")));
        EXPECT_FALSE(scope.commit());
    }
    {
        // Leaves without commit, so row 23 is rolled back.
        TransactionScope scope(c);
        ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO T_TIPOS (ID_TIPO) VALUES (23)")));
        // leaves without commit
    }
    // Of rows 20 to 23 only row 20, committed by the first scope, remains; the failed scope's
    // delete did not take.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM T_TIPOS WHERE ID_TIPO BETWEEN 20 AND 23")).toInt(), 1);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM T_TIPOS WHERE ID_TIPO = 20")).toInt(), 1);
    EXPECT_EQ(errors.size(), 1); // only the duplicate reached the handler
}

TEST_F(ConnectionTest, ReturningGivesOneRowAndAffectedCount) {
    ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO T_TIPOS (ID_TIPO, NR_CURTO) VALUES (30, 5)")));
    // RETURNING makes the update yield one row holding the new value, 5 + 1 = 6.
    Query q(c, QStringLiteral("UPDATE T_TIPOS SET NR_CURTO = NR_CURTO + 1 WHERE ID_TIPO = :ID RETURNING NR_CURTO"));
    q.bind(QStringLiteral("ID"), 30);
    ASSERT_TRUE(q.exec());
    EXPECT_EQ(q.rowsAffected(), 1);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 6);
    EXPECT_FALSE(q.next());
}

TEST_F(ConnectionTest, NamedParametersIgnoreStringsAndComments) {
    // The string ':NAO' and the names inside the line and block comments are not parameters; only
    // :ID is.
    ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO T_TIPOS (ID_TIPO, TX_NOME) VALUES (40, ':NAO')")));
    Query q(c, QStringLiteral("SELECT TX_NOME FROM T_TIPOS -- :COMENTARIO\n WHERE TX_NOME = ':NAO' "
                              "AND ID_TIPO = :ID /* :OUTRO */"));
    EXPECT_EQ(q.parameterNames(), QStringList{QStringLiteral("ID")});
    q.bind(QStringLiteral("ID"), 40);
    ASSERT_TRUE(q.exec());
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral(":NAO"));
}

TEST(ConnectionOpen, BadInputYieldsCodedErrorsWithoutFallback) {
    // 16384 bytes of 'x', which the engine cannot read as a database.
    const QString notDb = testdb::workDir() + QStringLiteral("/not-a-database.fdb");
    {
        QFile f(notDb);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(16384, 'x'));
    }
    struct Case {
        QString database;
        qint64 code;
    };
    const Case cases[] = {
        {testdb::workDir() + QStringLiteral("/does-not-exist.fdb"), dbcodes::kIoError},
        {notDb, dbcodes::kNotADatabase},
        // nothing listens on this port: the client reports the unreachable server
        {QStringLiteral("127.0.0.1/1:/tmp/x.fdb"), dbcodes::kNetworkError},
    };
    for (const Case& k : cases) {
        Connection c;
        QList<DbError> errors;
        c.setErrorHandler([&](const DbError& e) { errors << e; });
        ConnectionParams p;
        p.database = k.database;
        // Keeps the unreachable-server case from waiting long.
        p.connectTimeoutSeconds = 5;
        // Each bad target fails with exactly one error whose first code names the cause, and the
        // connection stays closed.
        EXPECT_FALSE(c.open(p)) << k.database.toStdString();
        EXPECT_FALSE(c.isOpen());
        ASSERT_EQ(errors.size(), 1);
        EXPECT_EQ(errors[0].firstCode(), k.code) << k.database.toStdString() << " "
                                                 << errors[0].text().toStdString();
    }
}

// The page cache asked for is the engine's cache of that database; without one the
// engine's default stays.
TEST(ConnectionOpen, CachePagesReachTheEngine) {
    // 64 pages must be used as given. 0 leaves the engine's default, which here is more than 64.
    for (const int pages : {64, 0}) {
        ConnectionParams p;
        // A fresh database for each case, so the cache asked for in one case cannot carry over to
        // the other.
        p.database = testdb::freshTempDatabase(QStringLiteral("cache%1").arg(pages));
        p.cachePages = pages;
        Connection c;
        ASSERT_TRUE(c.open(p));
        bool ok = false;
        // The page buffers the engine reports for the open database.
        const int buffers = c.scalar(QStringLiteral("SELECT MON$PAGE_BUFFERS FROM MON$DATABASE"), {}, &ok).toInt();
        ASSERT_TRUE(ok);
        if (pages > 0)
            EXPECT_EQ(buffers, pages);
        else
            EXPECT_GT(buffers, 64);
    }
}

TEST(ConnectionOpen, RemoteNamesAreRecognised) {
    struct Case {
        const char* name;
        bool remote;
    };
    const Case cases[] = {{"/srv/dados.fdb", false},      {"dados.fdb", false},
                          {"C:\\Talvoren\\dados.gdb", false}, {"localhost:/srv/dados.fdb", true},
                          {"srv/3051:/srv/dados.fdb", true}, {"srv:C:\\Dados\\base.gdb", true}};
    for (const Case& k : cases) {
        ConnectionParams p;
        p.database = QString::fromLatin1(k.name);
        EXPECT_EQ(p.isRemote(), k.remote) << k.name;
    }
    // The temp database sits beside the main one as temp.gdb, keeping any host prefix.
    EXPECT_EQ(Schema::tempDatabasePathFor(QStringLiteral("srv:C:\\Dados\\base.gdb")),
              QStringLiteral("srv:C:\\Dados\\temp.gdb"));
    EXPECT_EQ(Schema::tempDatabasePathFor(QStringLiteral("/srv/kestrel/dados.fdb")),
              QStringLiteral("/srv/kestrel/temp.gdb"));
}

} // namespace
