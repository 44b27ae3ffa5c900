/*
 * Builds a CNAB 240 remittance file: a file header, one batch header, segments P and Q for each
 * title plus an optional segment R, then a batch trailer and a file trailer. The bank code picks
 * how the account, agreement and nosso número fields are laid out. KeyFromNossoNumeroField
 * reverses NossoNumeroField when a field is read back. Titles without a file nosso número are left
 * out of the records, the count and the total.
 */
#include "billing/Cnab240.h"

#include "core/CommonFunctions.h"

using cnab::Record;
using common::ZeroPad;

namespace cnab240 {

namespace {
// Every record is this wide.
constexpr int W = 240;

// A document longer than 11 characters counts as a company, which gives inscription type "2"; any
// shorter one gives "1".
bool isCompany(const QString& document) { return document.size() > 11; }
} // namespace

// Always 20 characters: 5+1+6+8 for bank 104, and 5+1+12+1+1 for the others.
QString AccountBlock(const cnab::Beneficiary& b) {
    if (b.bank == QLatin1String("104")) // agency, digit, beneficiary code (6), zeros
        return ZeroPad(b.agency, 5) + ZeroPad(b.agencyDigit, 1) + ZeroPad(b.agreement, 6) +
               QString(8, QLatin1Char('0'));
    return ZeroPad(b.agency, 5) + b.agencyDigit.left(1).leftJustified(1) + ZeroPad(b.account, 12) +
           b.accountDigit.left(1).leftJustified(1) + QLatin1Char(' ');
}

// 20 characters: 9+4+2+3+2 for bank 001, zeros for 104, and the agreement cut or blank-padded to
// 20 for the others.
QString AgreementField(const cnab::Beneficiary& b) {
    if (b.bank == QLatin1String("001")) // convênio (9), "0014", carteira (2), variação (3)
        return ZeroPad(b.agreement, 9) + QStringLiteral("0014") + ZeroPad(b.portfolio, 2) +
               ZeroPad(b.variation, 3) + QStringLiteral("  ");
    if (b.bank == QLatin1String("104"))
        return QString(20, QLatin1Char('0'));
    return b.agreement.left(20).leftJustified(20);
}

// Lays out a 20-character field from a key of the length each bank expects: for 033, 7 zeros plus
// 13 digits; for 237, a 14-character key (carteira 2, number 11, digit 1) gives 1+2+5+12.
QString NossoNumeroField(const QString& bank, const QString& key) {
    if (bank == QLatin1String("104")) // "00", modality and number (17), "0"
        return QStringLiteral("00") + key + QStringLiteral("0");
    if (bank == QLatin1String("033")) // zeros, then the 13 digits in 45-57
        return QString(7, QLatin1Char('0')) + key;
    if (bank == QLatin1String("341")) // carteira, number, DAC, blanks
        return key.leftJustified(20);
    if (bank == QLatin1String("237")) // carteira (3), zeros (5), number (11), digit
        return QLatin1Char('0') + key.left(2) + QStringLiteral("00000") + key.mid(2);
    return key.leftJustified(20); // Banco do Brasil: the 17 digits, left-aligned
}

// Takes back the key positions NossoNumeroField wrote: for 237, positions 1-2 and 8-19 rejoin the
// 14 characters. For other banks the trailing blanks are trimmed.
QString KeyFromNossoNumeroField(const QString& bank, const QString& f) {
    if (bank == QLatin1String("104"))
        return f.mid(2, 17);
    if (bank == QLatin1String("033"))
        return f.mid(7, 13);
    if (bank == QLatin1String("237"))
        return f.mid(1, 2) + f.mid(8, 12);
    return f.trimmed();
}

QByteArray Write(const cnab::Remittance& r) {
    const cnab::Beneficiary& b = r.beneficiary;
    const QString insc = isCompany(b.document) ? QStringLiteral("2") : QStringLiteral("1");
    // Bank 104 takes other values at positions 164-166 of the file header and 14-16 of the batch
    // header.
    const bool caixa = b.bank == QLatin1String("104");
    QStringList lines;
    // Room for up to three segments per title plus the four header and trailer records.
    lines.reserve(r.titles.size() * 3 + 4);

    Record h(W);
    h.number(1, 3, b.bank);
    h.number(4, 7, 0);
    h.number(8, 8, 0);
    h.text(18, 18, insc);
    h.number(19, 32, b.document);
    h.text(33, 52, AgreementField(b));
    h.text(53, 72, AccountBlock(b));
    h.text(73, 102, b.name);
    h.text(103, 132, b.bankName);
    h.number(143, 143, 1); // remessa
    h.date8(144, 151, r.date);
    h.number(152, 157, r.time.isValid() ? r.time.toString(QStringLiteral("HHmmss")) : QString());
    h.number(158, 163, r.sequence);
    h.number(164, 166, caixa ? QStringLiteral("101") : QStringLiteral("089"));
    h.number(167, 171, 0);
    lines << h.line();

    Record bh(W);
    bh.number(1, 3, b.bank);
    bh.number(4, 7, 1);
    bh.number(8, 8, 1);
    bh.text(9, 9, QStringLiteral("R"));
    bh.number(10, 11, 1);
    bh.number(14, 16, caixa ? QStringLiteral("060") : QStringLiteral("045"));
    bh.text(18, 18, insc);
    bh.number(19, 33, b.document);
    bh.text(34, 53, AgreementField(b));
    bh.text(54, 73, AccountBlock(b));
    bh.text(74, 103, b.name);
    bh.number(184, 191, r.sequence);
    bh.date8(192, 199, r.date);
    bh.number(200, 207, 0);
    lines << bh.line();

    // seq numbers every detail record of the batch; titles counts only the titles written.
    int seq = 0, titles = 0;
    Money total;
    // A detail record of the batch: bank, batch 1, kind 3, its number, the segment and the
    // movement "01" (entrada de título).
    const auto segment = [&](const char* name) {
        // seq is shared by all segments, so one title with an R segment takes 1, 2 and 3, and the
        // next title's P is 4.
        Record d(W);
        d.number(1, 3, b.bank);
        d.number(4, 7, 1);
        d.number(8, 8, 3);
        d.number(9, 13, ++seq);
        d.text(14, 14, QString::fromLatin1(name));
        d.number(16, 17, 1);
        return d;
    };
    for (const cnab::Title& t : r.titles) {
        const QString key = cnab::FileNossoNumero(b.bank, t.nossoNumero);
        // Such a title adds no records and is left out of the count and total in the batch
        // trailer.
        if (key.isEmpty())
            continue;
        ++titles;
        total = total + t.value;

        Record p = segment("P");
        p.text(18, 37, AccountBlock(b));
        p.text(38, 57, NossoNumeroField(b.bank, key));
        p.number(58, 58, 1);  // cobrança simples
        p.number(59, 59, 1);  // registrada
        p.number(60, 60, 1);  // tradicional
        p.number(61, 61, 2);  // the beneficiary prints the slip
        p.number(62, 62, 2);  // and delivers it
        p.text(63, 77, t.documentNumber);
        p.date8(78, 85, t.due);
        p.money(86, 100, t.value);
        p.number(101, 106, 0);
        p.number(107, 108, 2); // duplicata mercantil
        p.text(109, 109, QStringLiteral("N"));
        p.date8(110, 117, t.issue);
        // With no interest, code 3 and zeros are written; otherwise code 1, a start date one day
        // after the due date, and the value per day.
        if (t.interestPerDay.isZero()) {
            p.number(118, 118, 3); // exempt
            p.number(119, 141, 0);
        } else {
            p.number(118, 118, 1); // value per day
            p.date8(119, 126, t.due.addDays(1));
            p.money(127, 141, t.interestPerDay);
        }
        if (t.discount.isZero()) {
            p.number(142, 165, 0);
        } else {
            p.number(142, 142, 1); // fixed value up to the date
            p.date8(143, 150, t.due);
            p.money(151, 165, t.discount);
        }
        p.number(166, 195, 0);
        p.text(196, 220, t.control);
        // A positive day count is written with code 1; otherwise code 3 and zero days.
        if (t.protestDays > 0) {
            p.number(221, 221, 1);
            p.number(222, 223, t.protestDays);
        } else {
            p.number(221, 221, 3);
            p.number(222, 223, 0);
        }
        p.number(224, 224, 1);
        p.number(225, 227, 60);
        p.number(228, 229, 9); // real
        p.number(230, 239, 0);
        lines << p.line();

        Record q = segment("Q");
        q.number(18, 18, t.payerIsCompany ? 2 : 1);
        q.number(19, 33, t.payerDocument);
        q.text(34, 73, t.payerName);
        q.text(74, 113, t.payerAddress);
        q.text(114, 128, t.payerDistrict);
        q.number(129, 136, t.payerPostalCode);
        q.text(137, 151, t.payerCity);
        q.text(152, 153, t.payerState);
        q.number(154, 169, 0);
        q.number(210, 212, 0);
        lines << q.line();

        // Written only when there is a fine or a per-day discount, so a title takes two or three
        // records.
        if (!t.fineValue.isZero() || !t.discountPerDay.isZero()) {
            Record s = segment("R");
            if (t.discountPerDay.isZero()) {
                s.number(18, 41, 0);
            } else {
                s.number(18, 18, 2); // value per day of early payment
                s.date8(19, 26, t.due);
                s.money(27, 41, t.discountPerDay);
            }
            s.number(42, 65, 0);
            if (t.fineValue.isZero()) {
                s.number(66, 89, 0);
            } else {
                s.number(66, 66, 1); // fixed value
                s.date8(67, 74, t.due.addDays(1));
                s.money(75, 89, t.fineValue);
            }
            s.number(208, 231, 0);
            lines << s.line();
        }
    }

    Record bt(W);
    bt.number(1, 3, b.bank);
    bt.number(4, 7, 1);
    bt.number(8, 8, 5);
    // Example: two titles, one with an R segment, make seq 5, so the batch counts 7 records.
    bt.number(18, 23, seq + 2); // the batch's header, segments and trailer
    bt.number(24, 29, titles);  // cobrança simples: count and total
    bt.money(30, 46, total);
    bt.number(47, 115, 0);
    lines << bt.line();

    Record ft(W);
    ft.number(1, 3, b.bank);
    ft.number(4, 7, 9999);
    ft.number(8, 8, 9);
    // The file always holds one batch.
    ft.number(18, 23, 1);
    // Counts every record including this trailer: in the example above, 8 lines plus 1 gives 9.
    ft.number(24, 29, lines.size() + 1);
    ft.number(30, 35, 0);
    lines << ft.line();
    return cnab::JoinLines(lines);
}

} // namespace cnab240
