/*
 * Hands out test database files. The main or temp schema is built once into a template file named
 * after a hash of its script, and every fresh database is a uniquely named copy of that template.
 * A lock file serialises the building between test processes. The template is built under a
 * ".building" name and renamed only on success, because a failure ends the process through qFatal.
 * The server variants move a fresh copy into the server's directory and return the path prefixed
 * with KESTREL_TEST_SERVER and a colon.
 */
#include "support/TestDb.h"

#include "db/Schema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QUuid>

#include <unistd.h>

namespace testdb {

QString workDir() { return QStringLiteral(KESTREL_TEST_WORKDIR); }

namespace {

QString templateFor(bool temp) {
    const QString script = temp ? Schema::tempScript() : Schema::mainScript();
    // The first 12 hex digits of the script's SHA-1 name the template, so a changed script gets a
    // new template instead of reusing an old one.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(script.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
    const QString path = workDir() + QStringLiteral("/template-%1-%2.fdb")
                                         .arg(temp ? QStringLiteral("temp") : QStringLiteral("main"), hash);
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    lock.lock();
    if (!QFile::exists(path)) {
        const QString building = path + QStringLiteral(".building");
        // Removes a ".building" file left by an interrupted run before building again.
        QFile::remove(building);
        Connection c;
        ConnectionParams p;
        p.database = building;
        const bool ok = temp ? Schema::createTempDatabase(c, p, false)
                             : Schema::createDatabase(c, p, false);
        c.close();
        if (!ok)
            qFatal("could not build the test database template: %s",
                   qPrintable(c.lastError().text() + QStringLiteral(" / ") + c.lastError().sql));
        // The rename happens while the lock is held, so other processes waiting on the lock find
        // the finished file.
        QFile::rename(building, path);
    }
    return path;
}

QString copyOf(const QString& templ, const QString& name) {
    const QString path = workDir() + QStringLiteral("/%1-%2-%3.fdb")
                                         .arg(name)
                                         .arg(::getpid())
                                         .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    QFile::remove(path);
    if (!QFile::copy(templ, path))
        qFatal("could not copy the test database template");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                    QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther);
    return path;
}

} // namespace

QString freshDatabase(const QString& name) { return copyOf(templateFor(false), name); }

QString freshTempDatabase(const QString& name) { return copyOf(templateFor(true), name); }

bool openFresh(Connection& c, const QString& name, QList<DbError>* errors) {
    // A null errors pointer installs no handler.
    if (errors)
        c.setErrorHandler([errors](const DbError& e) { errors->append(e); });
    ConnectionParams p;
    p.database = freshDatabase(name);
    return c.open(p);
}

bool serverAvailable() {
    // Both variables must be set and non-empty.
    return !qEnvironmentVariableIsEmpty("KESTREL_TEST_SERVER") &&
           !qEnvironmentVariableIsEmpty("KESTREL_TEST_SERVER_DIR");
}

ConnectionParams serverParams(const QString& database) {
    ConnectionParams p;
    p.database = database;
    p.password = qEnvironmentVariable("ISC_PASSWORD");
    return p;
}

QString freshServerDatabase(const QString& name) {
    const QString dir = qEnvironmentVariable("KESTREL_TEST_SERVER_DIR");
    const QString local = freshDatabase(name);
    const QString target = dir + QLatin1Char('/') + QFileInfo(local).fileName();
    QFile::remove(target);
    QFile::copy(local, target);
    QFile::remove(local);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                      QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther);
    // The local copy is removed, so only the file in the server directory remains.
    return qEnvironmentVariable("KESTREL_TEST_SERVER") + QLatin1Char(':') + target;
}

} // namespace testdb
