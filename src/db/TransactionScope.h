#pragma once
#include <QList>

namespace Firebird {
class ITransaction;
}
class Connection;

// Groups the statements run on a connection while it lives into one read-write,
// read-committed transaction. Nothing is kept unless commit() succeeds: going out of scope
// uncommitted, or any statement failing inside it, rolls the whole transaction back.
// A scope opened while another is active joins it (the outer scope decides).
class TransactionScope {
public:
    explicit TransactionScope(Connection& connection);
    ~TransactionScope();
    TransactionScope(const TransactionScope&) = delete;
    TransactionScope& operator=(const TransactionScope&) = delete;

    bool commit();
    void rollback();

    bool isActive() const;
    // True once a statement in the scope failed; the transaction is already rolled back.
    bool failed() const;

    // For Query: the transaction of the outermost scope (null once it ended).
    Firebird::ITransaction* transaction() const;
    // Called by Query when a statement in the scope fails.
    void markFailed();

private:
    Connection& m_connection;
    TransactionScope* m_outer = nullptr;
    Firebird::ITransaction* m_tx = nullptr;
    bool m_failed = false;
    bool m_done = false;
};
