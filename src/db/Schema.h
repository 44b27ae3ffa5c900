#pragma once
#include "db/Connection.h"

#include <QString>

// The database definition the program ships: the shared database and the scratch
// database that holds the bank-slip work tables.
class Schema {
public:
    static QString mainScript();
    static QString tempScript();

    // The scratch database lives beside the main one unless sistema.ini says otherwise:
    // the folder part of the database name followed by "temp.gdb" (server prefix kept).
    static QString tempDatabasePathFor(const QString& databasePath);

    // Creates a new database file with the whole schema and leaves `connection` attached.
    // Forced writes are switched on at the end unless `forcedWrites` is false (test files).
    static bool createDatabase(Connection& connection, const ConnectionParams& params,
                               bool forcedWrites = true);
    // Creates the scratch database with its domains, leaving `connection` attached to it.
    static bool createTempDatabase(Connection& connection, const ConnectionParams& params,
                                   bool forcedWrites = true);
};
