#pragma once
#include "db/Connection.h"

#include <QString>
#include <QStringList>

// Fresh databases for tests: every call gets a new file copied from a schema template that
// is built once per build tree (and rebuilt when the schema changes).
namespace testdb {

// A new, empty database with the whole schema; returns its path.
QString freshDatabase(const QString& name);
// A new scratch (slip work tables) database.
QString freshTempDatabase(const QString& name);
// Opens `c` on a fresh database and collects every reported error in `errors` (if given).
bool openFresh(Connection& c, const QString& name, QList<DbError>* errors = nullptr);

// The Firebird server the TCP tests use: "host" from KESTREL_TEST_SERVER, files in the
// folder KESTREL_TEST_SERVER_DIR (writable by the server), password in ISC_PASSWORD.
bool serverAvailable();
// A fresh database on the server, as "host:/dir/name.fdb".
QString freshServerDatabase(const QString& name);
ConnectionParams serverParams(const QString& database);

QString workDir();
} // namespace testdb
