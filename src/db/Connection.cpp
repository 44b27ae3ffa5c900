/*
 * Manages one Firebird attachment through the OO API. open, create and reconnect all go through
 * attach, which builds the DPB and bumps m_generation on success; releaseAll and dropDatabase bump
 * it too. SELECTs share one lazily started read-only transaction that refreshReads renews, while
 * writes get their own transaction from startWriteTransaction. Every FbException is turned into a
 * DbError and passed to reportError, which stores it and hands it to the handler or to the Qt log.
 */
#include "db/Connection.h"

#include "core/Win1252.h"
#include "db/FbApi.h"
#include "db/Query.h"
#include "db/TransactionScope.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtDebug>

using namespace Firebird;

bool ConnectionParams::isRemote() const {
    // "host:path" or "host/port:path"; a Windows drive letter ("C:\...") is not a host.
    static const QRegularExpression remote(QStringLiteral("^[^:/\\\\]{2,}(/[0-9A-Za-z_]+)?:"));
    return remote.match(database).hasMatch();
}

Connection::Connection() = default;

Connection::~Connection() { close(); }

bool Connection::open(const ConnectionParams& params) {
    // Closing first releases any previous attachment and read transaction before the new
    // parameters replace the old ones.
    close();
    m_params = params;
    return attach(false, 0);
}

bool Connection::create(const ConnectionParams& params, int pageSize) {
    close();
    m_params = params;
    return attach(true, pageSize);
}

bool Connection::reconnect() {
    releaseAll();
    return attach(false, 0);
}

bool Connection::attach(bool createNew, int pageSize) {
    fbapi::Status status;
    IXpbBuilder* dpb = nullptr;
    try {
        dpb = fbapi::util()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertInt(&status, isc_dpb_sql_dialect, static_cast<int>(fbapi::kDialect));
        dpb->insertString(&status, isc_dpb_lc_ctype, "WIN1252");
        // User name and password are encoded as WIN1252 to match the lc_ctype sent just above.
        dpb->insertString(&status, isc_dpb_user_name, win1252::encode(m_params.user).constData());
        if (!m_params.password.isEmpty())
            dpb->insertString(&status, isc_dpb_password,
                              win1252::encode(m_params.password).constData());
        if (m_params.connectTimeoutSeconds > 0)
            dpb->insertInt(&status, isc_dpb_connect_timeout, m_params.connectTimeoutSeconds);
        // Never fall back silently from one mode to the other: a bare path is the
        // in-process engine, a host name is a server.
        QByteArray config = m_params.isRemote() ? "Providers=Remote" : "Providers=Engine12";
        // The cache size is passed only to the in-process engine; a server keeps its own setting.
        if (!m_params.isRemote() && m_params.cachePages > 0)
            config += "\nDefaultDbCachePages=" + QByteArray::number(m_params.cachePages);
        dpb->insertString(&status, isc_dpb_config, config.constData());
        if (createNew) {
            dpb->insertInt(&status, isc_dpb_page_size, pageSize);
            dpb->insertString(&status, isc_dpb_set_db_charset, "WIN1252");
            // Without forced writes the schema loads quickly; whoever creates a database
            // for real use turns them back on (see Schema).
            dpb->insertInt(&status, isc_dpb_force_write, m_params.forcedWrites == 1 ? 1 : 0);
        } else if (m_params.forcedWrites >= 0) {
            dpb->insertInt(&status, isc_dpb_force_write, m_params.forcedWrites);
        }
        // A remote name goes to the server as WIN1252; a local path uses the file system's
        // encoding.
        const QByteArray path = m_params.isRemote() ? win1252::encode(m_params.database)
                                                    : QFile::encodeName(m_params.database);
        IProvider* provider = fbapi::master()->getDispatcher();
        const unsigned len = dpb->getBufferLength(&status);
        const unsigned char* buf = dpb->getBuffer(&status);
        // The inner try releases the provider on both paths, and the rethrow lets the outer
        // handler dispose of the DPB and report the error.
        try {
            m_attachment = createNew ? provider->createDatabase(&status, path.constData(), len, buf)
                                     : provider->attachDatabase(&status, path.constData(), len, buf);
        } catch (...) {
            provider->release();
            throw;
        }
        provider->release();
        dpb->dispose();
        dpb = nullptr;
    } catch (const FbException& e) {
        if (dpb)
            dpb->dispose();
        m_attachment = nullptr;
        DbError err = fbapi::errorFrom(e);
        // The hint is added only for a local file that exists, whose I/O error text mentions
        // "lock".
        if (!m_params.isRemote() && err.firstCode() == dbcodes::kIoError &&
            QFileInfo::exists(m_params.database) && err.text().contains(QLatin1String("lock"))) {
            err.messages << QStringLiteral(
                "O arquivo de dados já está aberto por outro programa nesta máquina. "
                "Para usar o mesmo banco de dados em várias estações ao mesmo tempo, "
                "use um servidor Firebird (servidor:caminho do arquivo).");
        }
        reportError(err);
        return false;
    }
    // The generation changes only on success; a failed attach leaves m_attachment null.
    ++m_generation;
    return true;
}

void Connection::endReadTransaction() {
    if (!m_readTx)
        return;
    fbapi::Status status;
    try {
        // If the commit throws, the handle is released instead, so the read transaction is always
        // dropped.
        m_readTx->commit(&status);
    } catch (const FbException&) {
        m_readTx->release();
    }
    m_readTx = nullptr;
}

void Connection::releaseAll() {
    if (m_scope) {
        // The open scope is marked failed before the attachment it uses goes away.
        m_scope->markFailed();
    }
    endReadTransaction();
    if (m_attachment) {
        fbapi::Status status;
        try {
            m_attachment->detach(&status);
        } catch (const FbException&) {
            m_attachment->release();
        }
        m_attachment = nullptr;
    }
    // Bumped even when nothing was open, so statements prepared earlier always re-prepare.
    ++m_generation;
}

void Connection::close() { releaseAll(); }

bool Connection::dropDatabase() {
    if (!m_attachment)
        return false;
    // The shared read transaction is ended before the drop. If the drop fails, the attachment
    // stays open.
    endReadTransaction();
    fbapi::Status status;
    try {
        m_attachment->dropDatabase(&status);
        m_attachment = nullptr;
        ++m_generation;
        return true;
    } catch (const FbException& e) {
        reportError(fbapi::errorFrom(e));
        return false;
    }
}

bool Connection::isOpen() const { return m_attachment != nullptr; }

void Connection::setErrorHandler(ErrorHandler handler) { m_handler = std::move(handler); }

void Connection::reportError(const DbError& error) {
    m_lastError = error;
    if (m_handler) {
        m_handler(error);
        return;
    }
    qWarning().noquote() << "database error" << error.codes << error.text()
                         << (error.sql.isEmpty() ? QString() : QStringLiteral("in: ") + error.sql);
}

ITransaction* Connection::startTransaction(bool write) {
    fbapi::Status status;
    IXpbBuilder* tpb = nullptr;
    try {
        tpb = fbapi::util()->getXpbBuilder(&status, IXpbBuilder::TPB, nullptr, 0);
        tpb->insertTag(&status, write ? isc_tpb_write : isc_tpb_read);
        tpb->insertTag(&status, isc_tpb_read_committed);
        tpb->insertTag(&status, isc_tpb_rec_version);
        // Readers never wait; writers wait a while for another workstation's lock.
        tpb->insertTag(&status, write ? isc_tpb_wait : isc_tpb_nowait);
        if (write && m_params.lockTimeoutSeconds > 0)
            tpb->insertInt(&status, isc_tpb_lock_timeout, m_params.lockTimeoutSeconds);
        ITransaction* tx = m_attachment->startTransaction(&status, tpb->getBufferLength(&status),
                                                          tpb->getBuffer(&status));
        tpb->dispose();
        return tx;
    } catch (const FbException& e) {
        if (tpb)
            tpb->dispose();
        reportError(fbapi::errorFrom(e));
        return nullptr;
    }
}

ITransaction* Connection::readTransaction() {
    // Gives null when there is no attachment or the start failed; the next call tries again.
    if (!m_readTx && m_attachment)
        m_readTx = startTransaction(false);
    return m_readTx;
}

ITransaction* Connection::startWriteTransaction() {
    if (!m_attachment) {
        // Without an attachment, the failure is reported as a network error before returning null.
        reportError(fbapi::clientError(dbcodes::kNetworkError,
                                       QStringLiteral("Não há conexão com o banco de dados.")));
        return nullptr;
    }
    return startTransaction(true);
}

void Connection::refreshReads() {
    if (!m_readTx)
        return;
    fbapi::Status status;
    try {
        // commitRetaining keeps the same handle. On failure the handle is dropped, so the next
        // readTransaction starts a fresh one.
        m_readTx->commitRetaining(&status);
    } catch (const FbException& e) {
        m_readTx->release();
        m_readTx = nullptr;
        reportError(fbapi::errorFrom(e));
    }
}

bool Connection::execute(const QString& sql, const QVariantMap& params) {
    Query q(*this, sql);
    q.bindAll(params);
    return q.exec();
}

QVariant Connection::scalar(const QString& sql, const QVariantMap& params, bool* ok) {
    Query q(*this, sql);
    q.bindAll(params);
    QVariant result;
    bool good = q.exec();
    // A statement that returns no row gives a null QVariant with ok true; ok is false when
    // executing or fetching failed.
    if (good && q.next())
        result = q.value(0);
    good = good && !q.failed();
    if (ok)
        *ok = good;
    return result;
}

bool Connection::executeScript(const QString& script, bool ignoreErrors) {
    bool allGood = true;
    for (const QString& statement : fbapi::splitScript(script)) {
        if (!execute(statement)) {
            allGood = false;
            if (!ignoreErrors)
                return false;
        }
    }
    return allGood;
}

QByteArray Connection::readBlob(quint64 blobId, bool* ok) {
    QByteArray data;
    if (ok)
        *ok = false;
    // Blob id 0 reads as empty data with ok true, and no transaction is touched.
    if (blobId == 0) {
        if (ok)
            *ok = true;
        return data;
    }
    // Inside a TransactionScope the blob is read through that scope's transaction, so blobs it
    // wrote are visible; otherwise the shared read transaction is used.
    ITransaction* tx = m_scope && m_scope->transaction() ? m_scope->transaction() : readTransaction();
    if (!tx)
        return data;
    ISC_QUAD id;
    static_assert(sizeof id == sizeof blobId);
    memcpy(&id, &blobId, sizeof id);
    fbapi::Status status;
    IBlob* blob = nullptr;
    try {
        blob = m_attachment->openBlob(&status, tx, &id, 0, nullptr);
        char buffer[32768];
        for (;;) {
            unsigned got = 0;
            const int rc = blob->getSegment(&status, sizeof buffer, buffer, &got);
            // RESULT_SEGMENT means the segment was larger than the 32 KiB buffer and the rest
            // follows in the next call; any other result, such as no more data, ends the loop.
            if (rc == IStatus::RESULT_OK || rc == IStatus::RESULT_SEGMENT)
                data.append(buffer, got);
            else
                break;
        }
        blob->close(&status);
        // Cleared after a successful close, so release() runs only when an exception struck while
        // the blob was open.
        blob = nullptr;
        if (ok)
            *ok = true;
    } catch (const FbException& e) {
        if (blob)
            blob->release();
        reportError(fbapi::errorFrom(e));
    }
    return data;
}
