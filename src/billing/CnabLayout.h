#pragma once
#include "core/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

// The pieces shared by the bank collection files: the beneficiary, the titles, the record
// builder with 1-based positions as the banks' manuals give them, and the nosso número as it
// travels in a file. No database here: the remittance writers and the return reader are
// tested alone.
namespace cnab {

enum class Layout { Cnab240, Cnab400 };

// The beneficiary: the company and its bank account.
struct Beneficiary {
    QString bank;         // "001", "033", "104", "237", "341"
    QString bankName;     // printed in the headers
    QString agency;       // CD_AGENCIA as stored
    QString agencyDigit;  // CD_AGENCIA_DV
    QString account;      // CD_CONTA
    QString accountDigit; // CD_CONTA_DV
    QString agreement;    // CD_CONVENIO: the bank's code for the beneficiary
    QString portfolio;    // carteira, from the slip layout (e.g. "109", "09", "17")
    QString variation;    // CD_VARIACAO (Banco do Brasil)
    QString name;         // TX_TITULAR, else the company's name
    QString document;     // CNPJ or CPF, digits only
};

// One title as the slip shows it.
struct Title {
    QString nossoNumero;    // TX_NOSSO_NUMERO exactly as printed ("109/12345678-0")
    QString documentNumber; // CD_DEBITO, else CD_CREDITO
    QString control;        // the program's own key of the receivable, echoed by the bank
    QDate issue;
    QDate due;
    Money value;
    Money interestPerDay;     // charged per day late
    double finePercent = 0;   // fine on the value after the due date
    Money fineValue;          // the same as money
    Money discount;           // fixed discount up to the due date
    Money discountPerDay;     // discount per day of early payment (second discount)
    int protestDays = 0;
    // Payer
    bool payerIsCompany = false;
    QString payerDocument; // digits
    QString payerName;
    QString payerAddress; // street, number and complement
    QString payerDistrict;
    QString payerPostalCode; // 8 digits
    QString payerCity;
    QString payerState;
};

struct Remittance {
    Layout layout = Layout::Cnab240;
    Beneficiary beneficiary;
    int sequence = 0; // file sequence number
    QDate date;
    QTime time;
    QList<Title> titles;
};

// The banks whose files the program writes and reads, per layout.
bool Supports(const QString& bank, Layout layout);
QString LayoutName(Layout layout); // "CNAB 240" / "CNAB 400"

// The nosso número as the file carries it for that bank: the printed text without its
// punctuation, less what the layout does not transmit (Caixa's check digit). A return line
// is matched on this whole key. Empty when the printed text does not have the bank's shape.
QString FileNossoNumero(const QString& bank, const QString& printed);

// What keeps one title out of a file ("sem nosso número", "cliente sem CEP"); empty when none.
QStringList TitleProblems(const QString& bank, const Title& title);
// What is missing before a remittance can be written, one text per problem
// ("Título 123: sem nosso número"); empty when all is complete.
QStringList Validate(const Remittance& remittance);

// A fixed-width record filled by 1-based positions. Text is upper-cased, stripped of
// accents and cut or padded with blanks on the right; numbers are zero-padded on the left.
class Record {
public:
    explicit Record(int width) : m_line(width, QLatin1Char(' ')) {}
    void text(int from, int to, const QString& value);
    void number(int from, int to, const QString& digits);
    void number(int from, int to, qint64 value) { number(from, to, QString::number(value)); }
    void money(int from, int to, Money value); // cents, zero-padded
    void date8(int from, int to, const QDate& d); // ddMMyyyy, zeros when empty
    void date6(int from, int to, const QDate& d); // ddMMyy, zeros when empty
    const QString& line() const { return m_line; }

private:
    void put(int from, int to, const QString& value);
    QString m_line;
};

// Lines joined with CRLF, each ended by CRLF, in Latin-1 (the records are plain ASCII).
QByteArray JoinLines(const QStringList& lines);

// Field of a line by 1-based positions (empty beyond the end).
QString Field(const QString& line, int from, int to);
// Money from a field of cents; false when the field is not all digits.
bool MoneyField(const QString& line, int from, int to, Money* out);
// ddMMyyyy / ddMMyy (two-digit years are 20yy); an invalid date for zeros or blanks.
QDate Date8(const QString& text);
QDate Date6(const QString& text);

} // namespace cnab
