#pragma once
#include "billing/CnabLayout.h"
#include "billing/CnabReturn.h"
#include "core/SlipFields.h"

#include <QList>
#include <QString>
#include <QStringList>

class TdtmSistema;

// Registering slips with the bank and settling them from the bank's return: what the windows
// "Remessa de Cobrança" and "Retorno de Cobrança" do with the database.
class BankCollection {
public:
    explicit BankCollection(TdtmSistema& sistema) : m_sistema(sistema) {}

    struct Account {
        int id = 0;            // ID_CONTABANCARIA
        int ledgerAccount = 0; // ID_PLANOCONTA: the receivables' ID_CONTA_CREDITO
        QString description;
        cnab::Layout layout = cnab::Layout::Cnab240;
        bool layoutSet = false; // TP_REMESSA says "240" or "400"
        cnab::Beneficiary beneficiary;
        SlipBankAccount slip;
    };
    // Active bank accounts, by description.
    QList<Account> accounts();
    bool loadAccount(int id, Account* out);

    struct Pending {
        int id = 0; // ID_RECEBIMENTO
        QString customer;
        cnab::Title title;
        QString missing; // what keeps it out of a file, empty when complete
    };
    // The account's bank-collection receivables with a slip number not yet sent.
    QList<Pending> pendingTitles(const Account& account);

    struct RemittanceResult {
        bool written = false;
        QString fileName;
        int sequence = 0;
        int titles = 0;
        Money total;
        QStringList problems; // nothing was written when not empty
    };
    // Writes the file of the chosen titles and marks them sent, in one transaction that also
    // takes the file's sequence number. `target` is the file to write, or a folder to write
    // "COB<bank>_<sequence>.REM" into. The file appears under its name only once committed.
    RemittanceResult writeRemittance(const Account& account, const QList<Pending>& chosen,
                                     const QString& target);

    enum class Match { Found, NotFound, Ambiguous, AlreadySettled, AlreadyRecorded };
    struct ReturnRow {
        cnab::ReturnEntry entry;
        Match match = Match::NotFound;
        int receivable = 0;
        QString customer;
        Money documentValue;
        QString priority;
        QString status; // what processing does with it, or why it does not
        bool willWrite() const { return match == Match::Found; }
    };
    struct ReturnPreview {
        cnab::ReturnFile file;
        QList<ReturnRow> rows;
        QString error; // the file is refused
    };
    ReturnPreview previewReturn(const Account& account, const QByteArray& data);
    // Settles the paid titles and records the other occurrences, in one transaction.
    // The number of receivables written, -1 when nothing was (the transaction failed).
    int processReturn(const Account& account, const ReturnPreview& preview);

private:
    TdtmSistema& m_sistema;
};
