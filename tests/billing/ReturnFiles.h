/*
 * Assembles return files from cnab::Record lines, each field placed by its first and last
 * position, then joins them with cnab::JoinLines. cnab240 writes a file header, a batch header, a
 * T and a U segment per occurrence, a batch trailer and a file trailer. cnab400 writes a header,
 * one detail per occurrence and a trailer; build picks one by layout. Keys must already be in the
 * file's form. Counts and sequence numbers are computed as lines are appended, so records must be
 * added in this order.
 */
#pragma once
#include "billing/Cnab240.h"
#include "billing/CnabLayout.h"
#include "core/CommonFunctions.h"

#include <QStringList>

// Return files as the banks send them, built field by field from the published layouts
// (positions of the FEBRABAN CNAB 240 segments T and U, and of Bradesco's and Itaú's CNAB 400
// return records), for the reader's tests.
namespace returnfiles {

// One title's occurrence. Default Money and empty texts are written as they are into their
// positions, and reasons goes into the record's reasons field as text.
struct Occurrence {
    QString code;
    QString key; // the nosso número as the file carries it (cnab::FileNossoNumero)
    QString document;
    QDate due;
    Money value, paid, interest, discount;
    QDate date, credit;
    QString reasons;
};

inline QByteArray cnab240(const cnab::Beneficiary& b, const QDate& date, const QList<Occurrence>& list) {
    using cnab::Record;
    QStringList lines;
    Record h(240);
    h.number(1, 3, b.bank);
    h.number(4, 8, 0);
    h.number(18, 18, 2);
    h.number(19, 32, b.document);
    h.text(33, 52, cnab240::AgreementField(b));
    h.text(53, 72, cnab240::AccountBlock(b));
    h.number(143, 143, 2);
    h.date8(144, 151, date);
    h.number(158, 163, 5);
    lines << h.line();
    Record bh(240);
    bh.number(1, 3, b.bank);
    bh.number(4, 7, 1);
    bh.number(8, 8, 1);
    bh.text(9, 9, QStringLiteral("T"));
    lines << bh.line();
    // Numbers the segments of the single batch; T and U each take the next number, so with eight
    // occurrences the last U is 16.
    int seq = 0;
    for (const Occurrence& o : list) {
        Record t(240);
        t.number(1, 3, b.bank);
        t.number(4, 7, 1);
        t.number(8, 8, 3);
        t.number(9, 13, ++seq);
        t.text(14, 14, QStringLiteral("T"));
        t.number(16, 17, o.code);
        t.text(18, 37, cnab240::AccountBlock(b));
        t.text(38, 57, cnab240::NossoNumeroField(b.bank, o.key));
        t.text(59, 73, o.document);
        t.date8(74, 81, o.due);
        t.money(82, 96, o.value);
        // Every title carries the same 2,50 fee.
        t.money(199, 213, Money::fromCents(250));
        t.text(214, 223, o.reasons);
        lines << t.line();
        Record u(240);
        u.number(1, 3, b.bank);
        u.number(4, 7, 1);
        u.number(8, 8, 3);
        u.number(9, 13, ++seq);
        u.text(14, 14, QStringLiteral("U"));
        u.number(16, 17, o.code);
        u.money(18, 32, o.interest);
        u.money(33, 47, o.discount);
        u.money(48, 62, Money());
        u.money(78, 92, o.paid);
        u.money(93, 107, o.paid);
        u.date8(138, 145, o.date);
        u.date8(146, 153, o.credit);
        lines << u.line();
    }
    Record bt(240);
    bt.number(1, 3, b.bank);
    bt.number(4, 7, 1);
    bt.number(8, 8, 5);
    // Segments plus the batch header and this trailer: 18 for eight occurrences.
    bt.number(18, 23, seq + 2);
    lines << bt.line();
    Record ft(240);
    ft.number(1, 3, b.bank);
    ft.number(4, 7, 9999);
    ft.number(8, 8, 9);
    ft.number(18, 23, 1);
    // Taken before the trailer is appended, so the count includes the trailer itself: 20 lines for
    // eight occurrences.
    ft.number(24, 29, lines.size() + 1);
    lines << ft.line();
    return cnab::JoinLines(lines);
}

inline QByteArray cnab400(const cnab::Beneficiary& b, const QDate& date, const QList<Occurrence>& list) {
    using cnab::Record;
    // Only the header's account fields, the key's positions and the reasons field differ between
    // Itaú and the other banks.
    const bool itau = b.bank == QLatin1String("341");
    QStringList lines;
    Record h(400);
    h.text(1, 26, QStringLiteral("02RETORNO01COBRANCA"));
    if (itau) {
        h.number(27, 30, b.agency);
        h.number(31, 32, 0);
        h.number(33, 37, b.account);
        h.number(38, 38, b.accountDigit);
    } else {
        h.number(27, 46, b.agreement);
    }
    h.number(77, 79, b.bank);
    h.date6(95, 100, date);
    h.number(395, 400, 1);
    lines << h.line();
    for (const Occurrence& o : list) {
        Record d(400);
        d.number(1, 1, 1);
        d.number(2, 3, 2);
        d.number(4, 17, b.document);
        if (itau) {
            d.number(18, 21, b.agency);
            d.number(24, 28, b.account);
            d.text(83, 94, o.key);
            d.text(378, 385, o.reasons);
        } else {
            // Splits the key: its first two characters, zero-padded to three, open a 17-position
            // block with agency, account and digit. The rest goes to 71-82; for 0900000000123P
            // that is 09 here and 00000000123P there.
            d.text(21, 37, QLatin1Char('0') + common::ZeroPad(o.key.left(2), 3) + common::ZeroPad(b.agency, 5) +
                               common::ZeroPad(b.account, 7) + b.accountDigit);
            d.text(71, 82, o.key.mid(2));
            d.text(319, 328, o.reasons);
        }
        d.number(109, 110, o.code);
        d.date6(111, 116, o.date);
        d.text(117, 126, o.document);
        d.date6(147, 152, o.due);
        d.money(153, 165, o.value);
        d.money(176, 188, Money::fromCents(250));
        d.money(228, 240, Money());
        d.money(241, 253, o.discount);
        d.money(254, 266, o.paid);
        d.money(267, 279, o.interest);
        d.date6(296, 301, o.credit);
        // The sequence equals the line's place: header 1, each detail its own line number, which
        // the reader checks for order.
        d.number(395, 400, lines.size() + 1);
        lines << d.line();
    }
    Record t(400);
    t.text(1, 1, QStringLiteral("9"));
    // With eight occurrences the trailer is number 10.
    t.number(395, 400, lines.size() + 1);
    lines << t.line();
    return cnab::JoinLines(lines);
}

inline QByteArray build(cnab::Layout layout, const cnab::Beneficiary& b, const QDate& date,
                        const QList<Occurrence>& list) {
    return layout == cnab::Layout::Cnab240 ? cnab240(b, date, list) : cnab400(b, date, list);
}

} // namespace returnfiles
