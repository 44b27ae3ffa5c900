/*
 * Display and input formats built on Money::toString and QDate::toString. The second toString
 * argument turns thousands grouping on; number passes false to leave it off. The readers parse
 * typed amounts, percentages and dates. parseDate takes the current year from Clock::today to
 * expand two-digit years.
 */
#include "core/Formats.h"

#include "core/Clock.h"

namespace formats {

QString money(Money value, int decimals) { return value.toString(decimals, true); }

QString money(double value, int decimals) { return Money::fromDouble(value).toString(decimals, true); }

QString currency(Money value) {
    const QString shown = value.toString(2, true);
    // The minus sign is moved ahead of the symbol, as in "-R$ 1,50".
    return shown.startsWith(QLatin1Char('-')) ? QStringLiteral("-R$ ") + shown.mid(1)
                                              : QStringLiteral("R$ ") + shown;
}

QString number(double value, int decimals) {
    return Money::fromDouble(value).toString(decimals, false);
}

QString percent(double value, int decimals) {
    return Money::fromDouble(value).toString(decimals, true) + QLatin1Char('%');
}

QString date(const QDate& d) {
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString monthYear(const QDate& d) {
    return d.isValid() ? d.toString(QStringLiteral("MM/yyyy")) : QString();
}

std::optional<Money> parseMoney(const QString& text, QString* error) {
    return Money::parse(text, error);
}

namespace {

// A run of one to maxDigits plain digits, as a number; -1 when it is anything else.
int plainNumber(QStringView s, int maxDigits) {
    if (s.isEmpty() || s.size() > maxDigits) return -1;
    int n = 0;
    for (QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return -1;
        n = n * 10 + (c.unicode() - '0');
    }
    return n;
}

} // namespace

// Example with 2026: the lowest year is 1976. yy 99 gives 1976 − 76 + 99 = 1999, which stays; yy
// 30 gives 1930, below 1976, so 2030.
int expandTwoDigitYear(int yy, int currentYear) {
    const int lowest = currentYear - 50;
    int year = lowest - lowest % 100 + yy; // same century as the lowest year allowed
    if (year < lowest) year += 100;
    return year;
}

std::optional<QDate> parseDate(const QString& text) {
    const QString trimmed = text.trimmed();
    const QStringView t(trimmed);
    const qsizetype first = t.indexOf(QLatin1Char('/'));
    const qsizetype second = first < 0 ? -1 : t.indexOf(QLatin1Char('/'), first + 1);
    // Both slashes are required. A third slash falls into the year text, which then fails the
    // digit check.
    if (second < 0) return std::nullopt;
    const int day = plainNumber(t.mid(0, first), 2);
    const int month = plainNumber(t.mid(first + 1, second - first - 1), 2);
    const QStringView yearText = t.mid(second + 1);
    int year = plainNumber(yearText, 4);
    if (day < 0 || month < 0 || year < 0) return std::nullopt;
    // Years of one or three digits, and four-digit years starting with 0, are refused.
    if (yearText.size() == 2)
        year = expandTwoDigitYear(year, Clock::today().year());
    else if (yearText.size() != 4 || yearText.front() == QLatin1Char('0'))
        return std::nullopt;
    const QDate d(year, month, day);
    // QDate rejects days that do not exist, such as 31/04 or 29/02 outside a leap year.
    if (!d.isValid()) return std::nullopt;
    return d;
}

std::optional<double> parsePercent(const QString& text, QString* error) {
    QString t = text.trimmed();
    if (t.endsWith(QLatin1Char('%'))) t.chop(1);
    auto m = Money::parse(t, error);
    if (!m) return std::nullopt;
    return m->toDouble();
}

} // namespace formats
