#pragma once
#include "db/Connection.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include <initializer_list>

// One fresh database per test suite; each test opens its own connection to it, recording
// every error the connection reports, and may drop the tables an earlier test left.
class SuiteDatabaseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    // Drops the tables if they exist; the errors of the missing ones are forgotten.
    void dropTables(std::initializer_list<const char*> tables);
    static const QString& databasePath();

    Connection c;
    QList<DbError> errors;

private:
    static QString s_path;
};
