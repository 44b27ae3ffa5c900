#pragma once
#include "billing/CnabLayout.h"

#include <QByteArray>

// Reads a bank collection file of either layout: recognises the bank and the layout from its
// header, checks every line (width, record kinds, sequence, trailer counts) and gives the
// titles it names with their occurrences. The bank's return files are what the program
// settles from; its own remittance files read back the same way (as "Entrada").
namespace cnab {

enum class Occurrence { Sent, Confirmed, Rejected, Paid, WrittenOff, Protested, Other };

struct ReturnEntry {
    int line = 0;       // 1-based line of the title's (first) record
    QString code;       // the bank's occurrence code ("06")
    Occurrence kind = Occurrence::Other;
    QString reasons;    // the bank's reason codes, as given
    QString nossoNumero; // the file key (FileNossoNumero)
    QString documentNumber;
    QDate due;
    Money value;
    Money paid;
    Money interest; // interest and fine charged
    Money discount; // discount and rebate granted
    Money fee;      // the bank's charge
    QDate occurrenceDate;
    QDate creditDate;
};

struct ReturnFile {
    Layout layout = Layout::Cnab240;
    QString bank;
    bool remittance = false; // a remittance file, not the bank's return
    int sequence = 0;
    QDate date;
    QList<ReturnEntry> entries;
    // Set when the file is refused: the 1-based line and what is wrong with it.
    int errorLine = 0;
    QString error;
    bool ok() const { return error.isEmpty(); }
    // "Linha 3: ..." or empty.
    QString message() const;
};

// `expected`, when given, is the account the file must belong to: a file of another bank or
// another account is refused.
ReturnFile ReadCollectionFile(const QByteArray& data, const Beneficiary* expected = nullptr);

// How a paid title compares with what was due: -1 paid below, 0 exact, 1 paid above.
// What is due is the value less the discount plus the interest the bank charged.
int PaidComparison(const ReturnEntry& entry);
// "Entrada confirmada", "Liquidação a menor", ...
QString OccurrenceText(const ReturnEntry& entry);

} // namespace cnab
