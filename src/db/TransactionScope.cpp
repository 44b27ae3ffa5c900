/*
 * Shares one engine transaction per connection between nested scopes. The first scope starts a
 * write transaction and records itself in connection.m_scope; later scopes keep it as m_outer and
 * pass transaction(), failure and rollback on to it. Only the outermost scope commits or releases
 * the engine transaction, and an inner rollback marks it failed. Outside clears the active scope
 * and restores it afterwards. Tolerant keeps a counter on the outermost scope so that, while one
 * lives, a failure sets a flag instead of rolling back.
 */
#include "db/TransactionScope.h"

#include "db/Connection.h"
#include "db/FbApi.h"

using namespace Firebird;

// A joining scope keeps m_tx null and relies on m_outer. Inside an Outside the active scope is
// null, so a scope opened there starts its own transaction.
TransactionScope::TransactionScope(Connection& connection) : m_connection(connection) {
    if (connection.m_scope) {
        m_outer = connection.m_scope;
        return;
    }
    m_tx = connection.startWriteTransaction();
    // Even when the start fails, the scope registers itself. Nested scopes then join it and report
    // failed(), and commit() returns false.
    if (!m_tx)
        m_failed = true;
    connection.m_scope = this;
}

TransactionScope::~TransactionScope() {
    if (!m_done)
        rollback();
}

static TransactionScope* outermost(TransactionScope* s, TransactionScope* outer) {
    return outer ? outer : s;
}

bool TransactionScope::isActive() const {
    if (m_outer)
        return !m_done && m_outer->isActive();
    return !m_done && m_tx != nullptr;
}

bool TransactionScope::failed() const { return m_outer ? (m_failed || m_outer->failed()) : m_failed; }

ITransaction* TransactionScope::transaction() const {
    if (m_outer)
        return m_outer->transaction();
    return m_done ? nullptr : m_tx;
}

TransactionScope* TransactionScope::top() {
    TransactionScope* s = this;
    while (s->m_outer)
        s = s->m_outer;
    return s;
}

TransactionScope* TransactionScope::swapActive(Connection& connection, TransactionScope* scope) {
    TransactionScope* previous = connection.m_scope;
    connection.m_scope = scope;
    return previous;
}

TransactionScope::Outside::Outside(Connection& connection)
    : m_connection(connection), m_saved(swapActive(connection, nullptr)) {}

TransactionScope::Outside::~Outside() {
    swapActive(m_connection, m_saved);
}

TransactionScope::Tolerant::Tolerant(Connection& connection)
    : m_top(connection.activeScope() ? connection.activeScope()->top() : nullptr) {
    if (m_top) {
        ++m_top->m_tolerant;
        m_failedBefore = m_top->m_toleratedFailure;
        m_top->m_toleratedFailure = false;
    }
}

TransactionScope::Tolerant::~Tolerant() {
    if (m_top) {
        --m_top->m_tolerant;
        m_top->m_toleratedFailure = m_failedBefore;
    }
}

bool TransactionScope::Tolerant::failed() const {
    return m_top && m_top->m_toleratedFailure;
}

void TransactionScope::Tolerant::reset() {
    if (m_top) m_top->m_toleratedFailure = false;
}

// Order matters here. While any Tolerant lives on the outermost scope, only its flag is set and
// the transaction survives. Otherwise an inner scope marks itself and forwards to the top, and the
// top rolls the engine transaction back.
void TransactionScope::markFailed() {
    TransactionScope* top = outermost(this, m_outer);
    if (top->m_tolerant > 0 && !top->m_done) {
        top->m_toleratedFailure = true;
        return;
    }
    if (top != this) {
        m_failed = true;
        top->markFailed();
        return;
    }
    m_failed = true;
    if (m_tx) {
        fbapi::Status status;
        try {
            // If rollback throws, the interface is released instead. In both cases m_tx is
            // cleared, so a later commit() returns false.
            m_tx->rollback(&status);
        } catch (const FbException&) {
            m_tx->release();
        }
        m_tx = nullptr;
    }
}

bool TransactionScope::commit() {
    // A repeated commit() or a commit() after rollback() only reports the stored result.
    if (m_done)
        return !m_failed;
    m_done = true;
    // An inner commit settles nothing. It reports whether the shared transaction is still sound,
    // and the outermost scope decides.
    if (m_outer)
        return !failed();
    // Unregistering before the commit means the next scope on the connection starts a fresh
    // transaction, whatever the outcome.
    if (m_connection.m_scope == this)
        m_connection.m_scope = nullptr;
    if (m_failed || !m_tx)
        return false;
    fbapi::Status status;
    try {
        m_tx->commit(&status);
        m_tx = nullptr;
        return true;
    } catch (const FbException& e) {
        // A failed commit rolls back and passes the engine error to the connection before
        // returning false.
        m_failed = true;
        try {
            fbapi::Status st2;
            m_tx->rollback(&st2);
        } catch (const FbException&) {
            m_tx->release();
        }
        m_tx = nullptr;
        m_connection.reportError(fbapi::errorFrom(e));
        return false;
    }
}

void TransactionScope::rollback() {
    if (m_done)
        return;
    m_done = true;
    if (m_outer) {
        // An inner unit cannot be undone alone: the whole transaction goes.
        m_outer->markFailed();
        return;
    }
    if (m_connection.m_scope == this)
        m_connection.m_scope = nullptr;
    if (m_tx) {
        fbapi::Status status;
        try {
            m_tx->rollback(&status);
        } catch (const FbException&) {
            m_tx->release();
        }
        m_tx = nullptr;
    }
}
