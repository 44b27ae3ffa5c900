#pragma once
#include "core/ContractBilling.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class TdtmSistema;

// The monthly billing run: one receivable for every active service contract, numbered from
// its receiving bank or cash account, with the slip messages for bank accounts. The whole
// run is one transaction: every contract of the month is billed or none is, so a run that
// fails or is cancelled can simply be run again. Keys are drawn as one block beforehand, in
// their own short transaction, and the account rows it numbers are the only rows it locks:
// other workstations keep saving orders and customers while it runs.
class BillingRun {
public:
    explicit BillingRun(TdtmSistema& sistema);

    // A bank slip the run made, for printing after the run.
    struct Slip {
        int ID_RECEBIMENTO = 0;
        int ID_CONTABANCARIA = 0;
        QString TX_CONTA; // the bank account's description
        QString TX_CLIENTE;
        QString CD_CREDITO;
    };
    struct Outcome {
        enum class Status { Billed, Cancelled, Failed };
        Status status = Status::Failed;
        int billed = 0;
        int skipped = 0; // contracts without a first due date
        QStringList log; // one line per billed or skipped contract, then the totals
        QList<Slip> slips;
    };
    // Called before each contract (1-based position, number of contracts, customer name);
    // false stops the run and undoes it.
    using Progress = std::function<bool(int position, int count, const QString& customer)>;

    // How many receivables an earlier run wrote for this month (same reference month and
    // description).
    int EarlierRunCount(const BillingMonth& month);
    Outcome Run(const BillingMonth& month, const Progress& progress = {});

private:
    TdtmSistema& m_sistema;
};
