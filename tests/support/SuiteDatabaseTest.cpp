/*
 * Each test suite gets one database file copied from the template, and each test opens its own
 * connection to that file, with the connection's errors collected in errors.
 */
#include "support/SuiteDatabaseTest.h"

#include "support/TestDb.h"

#include <QFile>

QString SuiteDatabaseTest::s_path;

void SuiteDatabaseTest::SetUpTestSuite() {
    const auto* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
    // The file is named after the running suite, or "suite" when none is running.
    s_path = testdb::freshDatabase(QString::fromLatin1(suite ? suite->name() : "suite"));
}

void SuiteDatabaseTest::TearDownTestSuite() {
    QFile::remove(s_path);
    s_path.clear();
}

const QString& SuiteDatabaseTest::databasePath() { return s_path; }

void SuiteDatabaseTest::SetUp() {
    c.setErrorHandler([this](const DbError& e) { errors << e; });
    ConnectionParams p;
    p.database = s_path;
    ASSERT_TRUE(c.open(p));
}

void SuiteDatabaseTest::dropTables(std::initializer_list<const char*> tables) {
    for (const char* t : tables)
        c.execute(QStringLiteral("DROP TABLE %1").arg(QLatin1String(t)));
    // Errors are cleared so that dropping a table that does not exist leaves nothing behind.
    errors.clear();
}
