#pragma once
#include "db/DbError.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace Firebird {
class IAttachment;
class ITransaction;
} // namespace Firebird

// Where and as whom to connect. A database name that is a bare path opens the file with
// the in-process engine; "host:path" or "host/port:path" reaches a Firebird server.
struct ConnectionParams {
    QString database;
    QString user = QStringLiteral("SYSDBA");
    QString password; // from sistema.ini or ISC_PASSWORD; never logged
    int connectTimeoutSeconds = 15;
    int lockTimeoutSeconds = 10; // how long a write waits for another workstation's lock
    int forcedWrites = -1;       // -1 leaves the database's setting, 0 off, 1 on
    // Pages the in-process engine caches for this database when this is the first
    // attachment to it in the process; 0 keeps the engine's default (2048 pages).
    int cachePages = 0;

    bool isRemote() const;
};

// One attachment to a Firebird database, SQL dialect 1, character set WIN1252.
//
// Transactions: a statement outside a TransactionScope runs in its own short
// read-committed transaction that commits at once; SELECTs read through one long
// read-only read-committed transaction, which holds nothing back for other workstations.
// Every failure is delivered to the installed error handler and the caller sees `false`.
class Connection {
public:
    using ErrorHandler = std::function<void(const DbError&)>;

    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool open(const ConnectionParams& params);
    // Creates a new database file (dialect 1, WIN1252) and stays attached to it.
    bool create(const ConnectionParams& params, int pageSize = 8192);
    // Closes and opens again with the same parameters (after a broken network link).
    bool reconnect();
    void close();
    // Removes the database file of the open connection (tests and failed creations).
    bool dropDatabase();

    bool isOpen() const;
    bool isEmbedded() const { return !m_params.isRemote(); }
    const ConnectionParams& params() const { return m_params; }

    // The handler sees every database error; without one they go to the Qt log.
    void setErrorHandler(ErrorHandler handler);
    ErrorHandler errorHandler() const { return m_handler; }
    // The last error reported through this connection (cleared by clearError()).
    const DbError& lastError() const { return m_lastError; }
    void clearError() { m_lastError = {}; }

    // Runs one statement without a result set, binding :NAMED parameters from `params`.
    bool execute(const QString& sql, const QVariantMap& params = {});
    // Runs one statement and returns the first column of its first row (null if none).
    QVariant scalar(const QString& sql, const QVariantMap& params = {}, bool* ok = nullptr);
    // Runs a script of statements separated by ';' (lines starting with "--" are comments),
    // each in its own transaction. Stops at the first failure unless `ignoreErrors`.
    bool executeScript(const QString& script, bool ignoreErrors = false);

    // Reads a stored blob by its id (as read from a result set).
    QByteArray readBlob(quint64 blobId, bool* ok = nullptr);

    // Commits the shared read transaction and starts a new one (the next reads see
    // everything committed by other workstations). Open cursors are closed by this.
    void refreshReads();

    // Sent to the error handler; also used by Query and TransactionScope.
    void reportError(const DbError& error);
    // Changes each time the attachment is replaced, so prepared statements know to re-prepare.
    quint64 generation() const { return m_generation; }

    // For Query and TransactionScope.
    Firebird::IAttachment* attachment() const { return m_attachment; }
    Firebird::ITransaction* readTransaction();
    Firebird::ITransaction* startWriteTransaction();
    class TransactionScope* activeScope() const { return m_scope; }

private:
    friend class TransactionScope;
    bool attach(bool createNew, int pageSize);
    Firebird::ITransaction* startTransaction(bool write);
    void endReadTransaction();
    void releaseAll();

    ConnectionParams m_params;
    Firebird::IAttachment* m_attachment = nullptr;
    Firebird::ITransaction* m_readTx = nullptr;
    TransactionScope* m_scope = nullptr;
    ErrorHandler m_handler;
    DbError m_lastError;
    quint64 m_generation = 0;
};
