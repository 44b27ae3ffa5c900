/*
 * Reads the two shipped schema scripts from Qt resources, builds a database from one of them, and
 * works out where the scratch database lives beside the main one. Both create functions go through
 * loadSchema, which creates the file, runs the script, drops the new database if the script fails,
 * and can reopen the connection with forced writes switched on.
 */
#include "db/Schema.h"

#include <QFile>

namespace {
// A resource that cannot be opened gives an empty QString instead of an error, so the caller gets
// no separate signal that the script was missing.
QString readResource(const QString& name) {
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

bool loadSchema(Connection& c, const ConnectionParams& params, const QString& script,
                bool forcedWrites) {
    if (!c.create(params))
        return false;
    // A failed script drops the database that create() just made before returning false, so a
    // failed call does not leave a half-defined file in place.
    if (!c.executeScript(script)) {
        c.dropDatabase();
        return false;
    }
    // Forced writes are set on a copy of the params and applied by closing and reopening, so the
    // caller's params are left unchanged; if the reopen fails, the function returns false after
    // close().
    if (forcedWrites) {
        ConnectionParams p = params;
        p.forcedWrites = 1;
        c.close();
        if (!c.open(p))
            return false;
    }
    return true;
}
} // namespace

QString Schema::mainScript() { return readResource(QStringLiteral(":/schema/kestrel.sql")); }

QString Schema::tempScript() { return readResource(QStringLiteral(":/schema/temp.sql")); }

QString Schema::tempDatabasePathFor(const QString& databasePath) {
    // Taking the later of the two separators handles mixed slashes, and lastIndexOf gives -1 when
    // a separator is absent. For example, "srv:C:\dados\kestrel.gdb" cuts after the last backslash
    // and becomes "srv:C:\dados\temp.gdb".
    const qsizetype cut = std::max(databasePath.lastIndexOf(QLatin1Char('/')),
                                   databasePath.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        return databasePath.left(cut + 1) + QStringLiteral("temp.gdb");
    const qsizetype colon = databasePath.indexOf(QLatin1Char(':'));
    ConnectionParams asParams;
    asParams.database = databasePath;
    // With no folder part, a remote name such as "srv:kestrel.gdb" keeps its server prefix and
    // becomes "srv:temp.gdb"; any other name becomes plain "temp.gdb".
    if (asParams.isRemote() && colon >= 0)
        return databasePath.left(colon + 1) + QStringLiteral("temp.gdb");
    return QStringLiteral("temp.gdb");
}

bool Schema::createDatabase(Connection& connection, const ConnectionParams& params,
                            bool forcedWrites) {
    return loadSchema(connection, params, mainScript(), forcedWrites);
}

bool Schema::createTempDatabase(Connection& connection, const ConnectionParams& params,
                                bool forcedWrites) {
    return loadSchema(connection, params, tempScript(), forcedWrites);
}
