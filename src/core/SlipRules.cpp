/*
 * Computes the pieces of a boleto from digit strings: the due-date factor, the value field and the
 * modulo check digits. Barcode assembles them into 44 digits. TypeableLine reorders those into
 * three M10-checked fields, the barcode check digit and the factor-and-value block.
 * BarcodeFromTypeableLine undoes that reordering.
 */
#include "core/SlipRules.h"

#include "core/CommonFunctions.h"

namespace slip {

namespace {
const QDate FactorBase(1997, 10, 7);
// Numeric value of the character at i; meaningful only for '0' to '9'.
int d(const QString& s, qsizetype i) { return s[i].unicode() - '0'; }
} // namespace

QString DueDateFactor(const QDate& due) {
    if (!due.isValid())
        return QStringLiteral("0000");
    const qint64 days = FactorBase.daysTo(due);
    if (days < 0)
        return QStringLiteral("0000");
    if (days <= 9999)
        return common::ZeroPad(QString::number(days), 4);
    // Past 9999 days the factor cycles through 1000 to 9999: day 10000 gives 1000, day 18999 gives
    // 9999 and day 19000 gives 1000 again.
    return QString::number(1000 + (days - 10000) % 9000);
}

int M10(const QString& digits) {
    int sum = 0, weight = 2;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        const int p = d(digits, i) * weight;
        // A product of 2 × 8 = 16 adds 1 + 6 = 7. For "123" the sum is 6 + 2 + 2 = 10, the
        // remainder is 0 and the check digit is 0.
        sum += p / 10 + p % 10;
        weight = weight == 2 ? 1 : 2;
    }
    const int r = sum % 10;
    return r == 0 ? 0 : 10 - r;
}

namespace {
// Raw weighted sum, with weights running 2, 3 … maxWeight from the rightmost digit and then
// restarting at 2; callers take the remainder themselves.
int weightedMod11(const QString& digits, int maxWeight) {
    int sum = 0, weight = 2;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        sum += d(digits, i) * weight;
        weight = weight == maxWeight ? 2 : weight + 1;
    }
    return sum;
}
} // namespace

int M11A(const QString& digits) {
    const int dv = 11 - weightedMod11(digits, 9) % 11;
    // Remainders 0 and 1 give 11 and 10, and both are mapped to 1, so the barcode digit is never
    // 0.
    return dv >= 10 ? 1 : dv;
}

int M11S(const QString& digits) {
    const int r = weightedMod11(digits, 9) % 11;
    return r < 2 ? 0 : 11 - r;
}

QString M11B7(const QString& digits) {
    // The sum is multiplied before the remainder is taken: a sum of 25 gives 250 mod 11 = 8.
    const int dv = 10 * weightedMod11(digits, 7) % 11;
    return dv == 10 ? QStringLiteral("P") : QString::number(dv);
}

QString ValueField(Money value) {
    if (value.isNegative()) return QString();
    const QString text = value.toString(2, false); // "1234,50"
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma > 8) return QString(); // would lose its leading digits: the barcode of another amount
    // For 7,05 the integer part "7" is padded to "00000007" and the cents "05" follow, giving
    // "0000000705".
    return common::ZeroPad(text.left(comma), 8) + text.mid(comma + 1);
}

QString JulianDueDate(const QDate& due) {
    return common::ZeroPad(QString::number(due.dayOfYear()), 3) +
           QString::number(due.year()).right(1);
}

QString InsertBarcodeCheckDigit(const QString& digits43) {
    // The check digit is computed over the 43 digits without it and becomes the fifth character,
    // so the result has 44.
    return digits43.left(4) + QString::number(M11A(digits43)) + digits43.mid(4);
}

QString Barcode(const QString& bank, const QString& factor, const QString& value,
                const QString& freeField) {
    return InsertBarcodeCheckDigit(bank + QLatin1Char('9') + factor + value + freeField);
}

QString TypeableLine(const QString& barcode) {
    // bank + currency + free field + check digit + factor + value
    const QString r = barcode.left(4) + barcode.mid(19, 25) + barcode.mid(4, 1) + barcode.mid(5, 14);
    // In r, positions 0–3 are bank and currency, 4–28 the free field, 29 the barcode check digit
    // and 30–43 factor and value. Each of the first three blocks gets its own M10 digit.
    const QString b1 = r.mid(0, 9) + QString::number(M10(r.mid(0, 9)));
    const QString b2 = r.mid(9, 10) + QString::number(M10(r.mid(9, 10)));
    const QString b3 = r.mid(19, 10) + QString::number(M10(r.mid(19, 10)));
    const QString b4 = r.mid(29, 1);
    const QString b5 = r.mid(30, 14);
    return b1.left(5) + '.' + b1.mid(5) + ' ' + b2.left(5) + '.' + b2.mid(5) + ' ' + b3.left(5) +
           '.' + b3.mid(5) + ' ' + b4 + ' ' + b5;
}

QString BarcodeFromTypeableLine(const QString& line) {
    const QString digits = common::OnlyDigits(line);
    if (digits.size() != 47)
        return QString();
    // Drop the three field check digits (positions 10, 21 and 32) to get back the 44.
    const QString r = digits.mid(0, 9) + digits.mid(10, 10) + digits.mid(21, 10) + digits.mid(32);
    // Back to barcode order: bank and currency, check digit, factor and value, then the free
    // field.
    return r.left(4) + r.mid(29, 1) + r.mid(30, 14) + r.mid(4, 25);
}

} // namespace slip
