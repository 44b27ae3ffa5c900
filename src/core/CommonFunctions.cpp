/*
 * Pure helpers with no shared state, each depending only on its arguments. MinutesToTime builds on
 * PadLeft, ZeroPad and HourFractionToMinutes, and the month steps build on SafeEncodeDate. The two
 * taxpayer-number checks share one unmasking step and one modulo-11 rule.
 */
#include "core/CommonFunctions.h"

#include <cmath>

namespace common {

Money RoundCents(Money v) {
    // In ten-thousandths: v × 100 + 0,5 is units × 100 + 5000, and C++ division truncates
    // toward zero, which is the rule the stored amounts were made with.
    std::int64_t scaled = 0;
    // Example: 1,005 is 10050 units; × 100 gives 1005000, + 5000 gives 1010000, / 10000 gives 101
    // cents, so 1,01. Either step overflowing int64 throws MoneyOverflow instead of wrapping.
    if (__builtin_mul_overflow(v.units(), std::int64_t(100), &scaled) ||
        __builtin_add_overflow(scaled, Money::Scale / 2, &scaled))
        throw MoneyOverflow();
    return Money::fromCents(scaled / Money::Scale);
}

QString PadLeft(const QString& s, int width) {
    // Only the space character is trimmed; tabs and other whitespace stay part of the text.
    qsizetype begin = 0, end = s.size();
    while (begin < end && s[begin] == QLatin1Char(' '))
        ++begin;
    while (end > begin && s[end - 1] == QLatin1Char(' '))
        --end;
    const QString trimmed = s.mid(begin, end - begin);
    return trimmed.rightJustified(width, QLatin1Char(' '), false);
}

QString ZeroPad(const QString& s, int count) {
    // A zero or negative count gives an empty text whatever s holds.
    if (count <= 0)
        return QString();
    return (QString(count, QLatin1Char('0')) + s).right(count);
}

QString RemoveAccents(const QString& s) {
    QString out = s;
    for (QChar& c : out) {
        // c is a reference, so out is changed in place; code points outside the listed ranges are
        // kept unchanged.
        const ushort u = c.unicode(); // Windows-1252 C0..FF are the same code points
        if (u >= 0xC0 && u <= 0xC4) c = QLatin1Char('A');
        else if (u == 0xC7) c = QLatin1Char('C');
        else if (u >= 0xC8 && u <= 0xCB) c = QLatin1Char('E');
        else if (u >= 0xCC && u <= 0xCF) c = QLatin1Char('I');
        else if (u >= 0xD2 && u <= 0xD6) c = QLatin1Char('O');
        else if (u >= 0xD9 && u <= 0xDC) c = QLatin1Char('U');
        else if (u >= 0xE0 && u <= 0xE4) c = QLatin1Char('a');
        else if (u == 0xE7) c = QLatin1Char('c');
        else if (u >= 0xE8 && u <= 0xEB) c = QLatin1Char('e');
        else if (u >= 0xEC && u <= 0xEF) c = QLatin1Char('i');
        else if (u >= 0xF2 && u <= 0xF6) c = QLatin1Char('o');
        else if (u >= 0xF9 && u <= 0xFC) c = QLatin1Char('u');
    }
    return out;
}

QString OnlyDigits(const QString& s) {
    QString out;
    for (QChar c : s)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out += c;
    return out;
}

QString ReplaceChar(const QString& s, QChar from, QChar to) {
    QString out = s;
    out.replace(from, to);
    return out;
}

QDate FirstDayOfMonth(int month, int year) { return QDate(year, month, 1); }

QDate LastDayOfMonth(int month, int year) {
    // Starts at the 28th, which exists in every month, and steps forward while the next day is
    // still in the month: February 2024 goes 28 -> 29 and stops before 1 March.
    QDate d(year, month, 28);
    while (d.addDays(1).month() == month)
        d = d.addDays(1);
    return d;
}

int MonthOfDate(const QDate& d) { return d.month(); }
int YearOfDate(const QDate& d) { return d.year(); }

QDate SafeEncodeDate(int year, int month, int day) {
    // Steps back at most to day 1; a day below 1 or a month outside 1..12 never makes a valid
    // date, and an invalid QDate is returned.
    for (int dd = day; dd >= 1; --dd) {
        QDate d(year, month, dd);
        if (d.isValid())
            return d;
    }
    return QDate();
}

QDate NextMonthSameDay(const QDate& d) {
    // December rolls into January of the next year; 31/01/2024 gives 29/02/2024 through
    // SafeEncodeDate.
    return d.month() == 12 ? SafeEncodeDate(d.year() + 1, 1, d.day())
                           : SafeEncodeDate(d.year(), d.month() + 1, d.day());
}

QDate PreviousMonthSameDay(const QDate& d) {
    return d.month() == 1 ? SafeEncodeDate(d.year() - 1, 12, d.day())
                          : SafeEncodeDate(d.year(), d.month() - 1, d.day());
}

int TimeToMinutes(const QString& s) {
    const qsizetype colon = s.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return 0;
    bool okH = false, okM = false;
    const int hours = s.left(colon).trimmed().toInt(&okH);
    // At most two characters after the colon are read, so "1:305" gives 90, as "1:30" does.
    const int minutes = s.mid(colon + 1, 2).trimmed().toInt(&okM);
    if (!okH || !okM)
        return 0;
    return hours * 60 + minutes;
}

int HourFractionToMinutes(double f) { return static_cast<int>(std::trunc(f / 1.666666 * 100)); }

QString MinutesToTime(int n) {
    const double x = n / 60.0;
    const double whole = std::trunc(x);
    // Half an hour becomes 0.5 / 1.666666 × 100 = 30.00001, truncated to 30.
    const int minutes = HourFractionToMinutes(x - whole);
    const int hours = static_cast<int>(whole);
    const QString text =
        PadLeft(QString::number(hours), 3) + QLatin1Char(':') + ZeroPad(QString::number(minutes), 2);
    QString compact = text;
    compact.remove(QLatin1Char(' '));
    // Hours below 10 leave four characters without spaces, e.g. "  1:30" -> "1:30", so a space and
    // a zero are put in front: " 01:30".
    if (compact.size() == 4)
        return QStringLiteral(" 0") + compact;
    return text;
}

namespace {

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The plain characters of a masked or unmasked number: the mask's punctuation must sit
// exactly where given (0-based positions), otherwise the text is refused.
bool unmask(const QString& s, int plainLength, int maskedLength,
            std::initializer_list<std::pair<int, char>> punctuation, QString& plain) {
    // A text of the plain length is taken whole without looking at its characters; the callers
    // check the digits.
    if (s.size() == plainLength) {
        plain = s;
        return true;
    }
    if (s.size() != maskedLength)
        return false;
    plain.clear();
    for (int i = 0; i < maskedLength; ++i) {
        bool isPunct = false;
        for (auto [pos, ch] : punctuation) {
            if (pos == i) {
                if (s[i] != QLatin1Char(ch))
                    return false;
                isPunct = true;
            }
        }
        if (!isPunct)
            plain += s[i];
    }
    return true;
}

int mod11Check(int sum) {
    const int r = sum % 11;
    // Example: a sum of 100 leaves 1 and gives 0; a sum of 105 leaves 6 and gives 5.
    return r < 2 ? 0 : 11 - r;
}

} // namespace

bool IsValidCPF(const QString& s) {
    QString d;
    if (!unmask(s, 11, 14, {{3, '.'}, {7, '.'}, {11, '-'}}, d))
        return false;
    int v[11];
    for (int i = 0; i < 11; ++i) {
        if (!isDigit(d[i]))
            return false;
        v[i] = d[i].unicode() - '0';
    }
    int sum = 0;
    // The first check digit runs over nine digits with weights 10 down to 2. The second runs over
    // ten digits, the first check digit included, with weights 11 down to 2.
    for (int i = 0; i < 9; ++i)
        sum += v[i] * (10 - i);
    if (mod11Check(sum) != v[9])
        return false;
    sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += v[i] * (11 - i);
    return mod11Check(sum) == v[10];
}

bool IsValidCNPJ(const QString& s) {
    QString d;
    if (!unmask(s, 14, 18, {{2, '.'}, {6, '.'}, {10, '/'}, {15, '-'}}, d))
        return false;
    int v[14];
    for (int i = 0; i < 14; ++i) {
        QChar c = d[i];
        if (i < 12 && c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = c.toUpper();
        const bool letter = i < 12 && c >= QLatin1Char('A') && c <= QLatin1Char('Z');
        if (!isDigit(c) && !letter)
            return false;
        v[i] = c.unicode() - '0'; // letters count as their code minus 48 (A = 17)
    }
    // Weights of the first and second check digit; the second covers the first check digit too.
    static const int w1[12] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int w2[13] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += v[i] * w1[i];
    if (mod11Check(sum) != v[12])
        return false;
    sum = 0;
    for (int i = 0; i < 13; ++i)
        sum += v[i] * w2[i];
    return mod11Check(sum) == v[13];
}

} // namespace common
