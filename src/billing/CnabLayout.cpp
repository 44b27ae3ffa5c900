/*
 * Holds the validation and fixed-width record helpers shared by the CNAB writers and the return
 * reader. Validate and TitleProblems decide whether a remittance is complete, using
 * FileNossoNumero, which the writers also use to build each title's nosso número and which return
 * keys are matched against. Record fills a blank line by 1-based inclusive positions, and
 * JoinLines turns records into Latin-1 bytes. Field, MoneyField, Date8 and Date6 read the same
 * positions back.
 */
#include "billing/CnabLayout.h"

#include "core/CommonFunctions.h"

namespace cnab {

bool Supports(const QString& bank, Layout layout) {
    static const QStringList banks240 = {"001", "033", "104", "237", "341"};
    static const QStringList banks400 = {"237", "341"};
    return (layout == Layout::Cnab240 ? banks240 : banks400).contains(bank);
}

QString LayoutName(Layout layout) {
    return layout == Layout::Cnab240 ? QStringLiteral("CNAB 240") : QStringLiteral("CNAB 400");
}

namespace {
// An empty string does not count as all digits, so blank values fail every check that uses this.
bool allDigits(const QString& s) {
    for (QChar c : s)
        if (!c.isDigit())
            return false;
    return !s.isEmpty();
}
} // namespace

// Only digits and "P" survive, so "109/12345678-0" becomes "109123456780".
QString FileNossoNumero(const QString& bank, const QString& printed) {
    QString key;
    for (QChar c : printed)
        if (c.isDigit() || c == QLatin1Char('P'))
            key += c;
    // body drops the last character, the check digit, so Bradesco accepts a "P" there while every
    // other bank requires all digits.
    const QString body = key.left(key.size() - 1);
    if (bank == QLatin1String("001")) // convênio and sequence, 17 digits
        return key.size() == 17 && allDigits(key) ? key : QString();
    if (bank == QLatin1String("104")) // "14" + 15 digits; its check digit is not sent
        return key.size() == 18 && allDigits(key) ? key.left(17) : QString();
    if (bank == QLatin1String("033")) // 12 digits and the check digit
        return key.size() == 13 && allDigits(key) ? key : QString();
    // The printed text must also contain "/", though the key drops it.
    if (bank == QLatin1String("341")) // carteira 3 + 8 digits + DAC, as "109/12345678-0"
        return printed.contains(QLatin1Char('/')) && key.size() == 12 && allDigits(key) ? key
                                                                                         : QString();
    if (bank == QLatin1String("237")) // carteira 2 + 11 digits + check digit (a digit or P)
        return printed.contains(QLatin1Char('/')) && key.size() == 14 && allDigits(body) ? key
                                                                                        : QString();
    return QString();
}

QStringList TitleProblems(const QString& bank, const Title& t) {
    QStringList missing;
    if (FileNossoNumero(bank, t.nossoNumero).isEmpty())
        missing << QStringLiteral("sem nosso número");
    if (t.payerDocument.isEmpty())
        missing << QStringLiteral("cliente sem CPF/CNPJ");
    // Only the length is checked, not whether the characters are digits.
    if (t.payerPostalCode.size() != 8)
        missing << QStringLiteral("cliente sem CEP");
    if (!t.due.isValid())
        missing << QStringLiteral("sem vencimento");
    if (t.value.isNegative() || t.value.isZero())
        missing << QStringLiteral("sem valor");
    return missing;
}

QStringList Validate(const Remittance& r) {
    QStringList problems;
    const Beneficiary& b = r.beneficiary;
    if (!Supports(b.bank, r.layout))
        problems << QStringLiteral("Conta: o banco %1 não tem leiaute %2").arg(b.bank, LayoutName(r.layout));
    if (b.agreement.trimmed().isEmpty())
        problems << QStringLiteral("Conta: sem convênio");
    if (b.agency.trimmed().isEmpty() || b.account.trimmed().isEmpty())
        problems << QStringLiteral("Conta: sem agência ou conta");
    if (b.document.isEmpty())
        problems << QStringLiteral("Empresa: sem CNPJ");
    for (const Title& t : r.titles) {
        const QStringList missing = TitleProblems(b.bank, t);
        // All of a title's problems go on one line after its document number.
        if (!missing.isEmpty())
            problems << QStringLiteral("Título %1: ").arg(t.documentNumber) + missing.join(QStringLiteral(", "));
    }
    return problems;
}

void Record::put(int from, int to, const QString& value) {
    const int width = to - from + 1;
    Q_ASSERT(from >= 1 && to <= m_line.size() && width > 0);
    // The replacement is always exactly width characters, cut by left or padded with blanks, so
    // the line never changes length; (3, 9) covers 7 characters.
    m_line.replace(from - 1, width, value.left(width).leftJustified(width, QLatin1Char(' ')));
}

void Record::text(int from, int to, const QString& value) {
    QString plain = common::RemoveAccents(value).toUpper();
    // Anything outside printable ASCII becomes a blank, so JoinLines' Latin-1 conversion loses
    // nothing.
    for (QChar& c : plain)
        if (c.unicode() < 32 || c.unicode() > 126)
            c = QLatin1Char(' ');
    put(from, to, plain);
}

void Record::number(int from, int to, const QString& digits) {
    // If the padded value is longer than the field, put keeps its leftmost characters.
    put(from, to, common::ZeroPad(digits, to - from + 1));
}

void Record::money(int from, int to, Money value) {
    // Cents, rounded half away from zero as the slip rounds them.
    const Money rounded = value.roundedToCents();
    number(from, to, QString::number(rounded.units() / 100));
}

void Record::date8(int from, int to, const QDate& d) {
    // An invalid date gives an empty string, which becomes all zeros.
    number(from, to, d.isValid() ? d.toString(QStringLiteral("ddMMyyyy")) : QString());
}

void Record::date6(int from, int to, const QDate& d) {
    number(from, to, d.isValid() ? d.toString(QStringLiteral("ddMMyy")) : QString());
}

QByteArray JoinLines(const QStringList& lines) {
    QByteArray out;
    // Each record is assumed to have the first line's width, plus two bytes for CRLF.
    out.reserve(lines.size() * (lines.isEmpty() ? 0 : lines.first().size() + 2));
    for (const QString& l : lines) {
        out += l.toLatin1();
        out += "\r\n";
    }
    return out;
}

QString Field(const QString& line, int from, int to) {
    return line.mid(from - 1, to - from + 1);
}

bool MoneyField(const QString& line, int from, int to, Money* out) {
    const QString f = Field(line, from, to).trimmed();
    // A blank field reads as zero and succeeds; a field with any non-digit leaves out unchanged
    // and returns false. Example: "000000000012345" gives 12345 cents.
    if (f.isEmpty()) {
        *out = Money();
        return true;
    }
    if (!allDigits(f))
        return false;
    *out = Money::fromCents(f.toLongLong());
    return true;
}

QDate Date8(const QString& text) {
    return QDate::fromString(text, QStringLiteral("ddMMyyyy"));
}

QDate Date6(const QString& text) {
    // "000000" passes the digit check but gives month 0, an invalid date; the year is always 2000
    // plus the last two digits.
    if (text.size() != 6 || !allDigits(text))
        return QDate();
    return QDate(2000 + text.mid(4, 2).toInt(), text.mid(2, 2).toInt(), text.left(2).toInt());
}

} // namespace cnab
