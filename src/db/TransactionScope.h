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

    // While one lives, statements on the connection run outside the active scope, each in
    // its own short transaction committed at once. Keys are drawn this way, so no
    // workstation waits for another one's document to be saved.
    class Outside {
    public:
        explicit Outside(Connection& connection);
        ~Outside();
        Outside(const Outside&) = delete;
        Outside& operator=(const Outside&) = delete;

    private:
        Connection& m_connection;
        TransactionScope* m_saved;
    };

    // While one lives, a statement that fails inside the active scope leaves the
    // transaction usable (the engine undoes the statement alone) instead of rolling it all
    // back, so the caller can retry it. failed() tells whether one did fail.
    class Tolerant {
    public:
        explicit Tolerant(Connection& connection);
        ~Tolerant();
        Tolerant(const Tolerant&) = delete;
        Tolerant& operator=(const Tolerant&) = delete;
        bool failed() const;
        void reset();

    private:
        TransactionScope* m_top;
        bool m_failedBefore = false;
    };

private:
    static TransactionScope* swapActive(Connection& connection, TransactionScope* scope);
    TransactionScope* top();
    int m_tolerant = 0;
    bool m_toleratedFailure = false;

    Connection& m_connection;
    TransactionScope* m_outer = nullptr;
    Firebird::ITransaction* m_tx = nullptr;
    bool m_failed = false;
    bool m_done = false;
};
