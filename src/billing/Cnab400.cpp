/*
 * Writes a CNAB 400 remittance for Bradesco or Itaú, taking Itaú's layout when the beneficiary's
 * bank is "341" and Bradesco's otherwise. Write emits the header, then a detail record for each
 * title whose nosso número FileNossoNumero accepts (for Itaú, plus a fine record when the title
 * has a fine value), then a trailer. Every record carries its own 1-based line number in positions
 * 395-400. All fields go through cnab::Record, so text is blank-padded and numbers zero-padded to
 * their position ranges.
 */
#include "billing/Cnab400.h"

#include "core/CommonFunctions.h"

using cnab::Record;
using common::ZeroPad;

namespace cnab400 {

namespace {
constexpr int W = 400;
// A CPF has 11 digits, so any longer document is taken as a company's CNPJ.
bool isCompany(const QString& document) { return document.size() > 11; }

QString header(const cnab::Remittance& r) {
    const cnab::Beneficiary& b = r.beneficiary;
    Record h(W);
    h.number(1, 1, 0);
    h.number(2, 2, 1);
    h.text(3, 9, QStringLiteral("REMESSA"));
    h.number(10, 11, 1);
    h.text(12, 26, QStringLiteral("COBRANCA"));
    // read400 checks these positions against the account: Bradesco's agreement in 27-46, and for
    // the other bank the agency in 27-30 and the account in 33-37.
    if (b.bank == QLatin1String("237")) {
        h.number(27, 46, b.agreement);
        h.text(47, 76, b.name);
        h.number(77, 79, b.bank);
        h.text(80, 94, QStringLiteral("BRADESCO"));
        h.date6(95, 100, r.date);
        h.text(109, 110, QStringLiteral("MX"));
        h.number(111, 117, r.sequence);
    } else {
        h.number(27, 30, b.agency);
        h.number(31, 32, 0);
        h.number(33, 37, b.account);
        h.number(38, 38, b.accountDigit);
        h.text(47, 76, b.name);
        h.number(77, 79, b.bank);
        h.text(80, 94, QStringLiteral("BANCO ITAU SA"));
        h.date6(95, 100, r.date);
    }
    h.number(395, 400, 1);
    return h.line();
}

void payer(Record& d, const cnab::Title& t, bool itau) {
    d.number(219, 220, t.payerIsCompany ? 2 : 1);
    d.number(221, 234, t.payerDocument);
    // Itaú gives the name 30 characters and adds district, city and state; Bradesco gives it 40
    // and sends only the address and postal code.
    if (itau) {
        d.text(235, 264, t.payerName);
        d.text(275, 314, t.payerAddress);
        d.text(315, 326, t.payerDistrict);
        d.number(327, 334, t.payerPostalCode);
        d.text(335, 349, t.payerCity);
        d.text(350, 351, t.payerState);
    } else {
        d.text(235, 274, t.payerName);
        d.text(275, 314, t.payerAddress);
        d.number(327, 334, t.payerPostalCode);
    }
}
} // namespace

// Example: portfolio "09", agency "1234", account "56789" and digit "0" give "0", "009", "01234",
// "0056789", "0", 17 characters filling 21-37; read400 reads the portfolio's last two digits back
// from 23-24.
QString BradescoBeneficiary(const cnab::Beneficiary& b) {
    return QLatin1Char('0') + ZeroPad(b.portfolio, 3) + ZeroPad(b.agency, 5) +
           ZeroPad(b.account, 7) + ZeroPad(b.accountDigit, 1);
}

QByteArray Write(const cnab::Remittance& r) {
    const cnab::Beneficiary& b = r.beneficiary;
    const bool itau = b.bank == QLatin1String("341");
    QStringList lines;
    lines.reserve(r.titles.size() * 2 + 2);
    lines << header(r);
    for (const cnab::Title& t : r.titles) {
        // A title whose nosso número lacks the bank's shape gets an empty key and is left out
        // without notice; Validate reports it beforehand.
        const QString key = cnab::FileNossoNumero(b.bank, t.nossoNumero);
        if (key.isEmpty())
            continue;
        Record d(W);
        d.number(1, 1, 1);
        if (itau) {
            d.number(2, 3, isCompany(b.document) ? 2 : 1);
            d.number(4, 17, b.document);
            d.number(18, 21, b.agency);
            d.number(22, 23, 0);
            d.number(24, 28, b.account);
            d.number(29, 29, b.accountDigit);
            d.number(34, 37, 0);
            d.text(38, 62, t.control);
            // The Itaú key is carteira, 8 digits and DAC: "109/12345678-0" gives "109123456780",
            // so 63-70 get "12345678", 84-86 get "109", and the DAC is not sent.
            d.number(63, 70, key.mid(3, 8));
            d.number(71, 83, 0);
            d.number(84, 86, key.left(3));
            d.text(108, 108, QStringLiteral("I"));
        } else {
            d.number(2, 20, 0); // no automatic debit
            d.text(21, 37, BradescoBeneficiary(b));
            d.text(38, 62, t.control);
            d.number(63, 65, 0);
            if (t.finePercent > 0) {
                d.number(66, 66, 2);
                // The percentage keeps two decimals: 2.5% becomes 250, written "0250".
                d.number(67, 70, qRound64(t.finePercent * 100));
            } else {
                d.number(66, 70, 0);
            }
            // The Bradesco key is 14 characters with two carteira digits first, so mid(2) leaves
            // 12; text lets a "P" check digit through.
            d.text(71, 82, key.mid(2)); // number (11) and its digit, which may be "P"
            d.money(83, 92, t.discountPerDay);
            d.number(93, 93, 2); // the beneficiary prints the slip
            d.text(94, 94, QStringLiteral("N"));
            d.number(106, 106, 2);
        }
        d.number(109, 110, 1); // remessa
        d.text(111, 120, t.documentNumber);
        d.date6(121, 126, t.due);
        d.money(127, 139, t.value);
        d.number(140, 147, 0);
        d.number(148, 149, 1); // duplicata
        d.text(150, 150, QStringLiteral("N"));
        d.date6(151, 156, t.issue);
        if (t.protestDays > 0) {
            // Itaú marks protest with code 9 and puts the days in 392-393; Bradesco uses code 6
            // with the days in 159-160.
            d.number(157, 158, itau ? 9 : 6);
            d.number(159, 160, itau ? 0 : t.protestDays);
            if (itau)
                d.number(392, 393, t.protestDays);
        } else {
            d.number(157, 160, 0);
        }
        d.money(161, 173, t.interestPerDay);
        // With no discount the date is invalid, and date6 writes zeros.
        d.date6(174, 179, t.discount.isZero() ? QDate() : t.due);
        d.money(180, 192, t.discount);
        d.number(193, 218, 0);
        payer(d, t, itau);
        d.number(395, 400, lines.size() + 1);
        lines << d.line();
        // Itaú's fine record, dated the day after the due date, follows its detail record and
        // takes the next sequence number.
        if (itau && !t.fineValue.isZero()) {
            Record m(W);
            m.number(1, 1, 2);
            m.number(2, 2, 1); // value in reais
            m.date8(3, 10, t.due.addDays(1));
            m.money(11, 23, t.fineValue);
            m.number(395, 400, lines.size() + 1);
            lines << m.line();
        }
    }
    Record tr(W);
    tr.number(1, 1, 9);
    tr.number(395, 400, lines.size() + 1);
    lines << tr.line();
    return cnab::JoinLines(lines);
}

} // namespace cnab400
