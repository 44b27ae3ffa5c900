#include "core/Formats.h"

#include <QStringList>

namespace formats {

QString money(Money value, int decimals) { return value.toString(decimals, true); }

QString money(double value, int decimals) { return Money::fromDouble(value).toString(decimals, true); }

QString currency(Money value) {
    const QString shown = value.toString(2, true);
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

std::optional<Money> parseMoney(const QString& text) { return Money::parse(text); }

std::optional<QDate> parseDate(const QString& text) {
    const QStringList parts = text.trimmed().split(QLatin1Char('/'));
    if (parts.size() != 3)
        return std::nullopt;
    bool okD = false, okM = false, okY = false;
    int day = parts[0].toInt(&okD);
    int month = parts[1].toInt(&okM);
    int year = parts[2].toInt(&okY);
    if (!okD || !okM || !okY || parts[0].size() > 2 || parts[1].size() > 2)
        return std::nullopt;
    if (parts[2].size() == 2)
        year += 2000;
    else if (parts[2].size() != 4)
        return std::nullopt;
    QDate d(year, month, day);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

std::optional<double> parsePercent(const QString& text) {
    QString t = text.trimmed();
    if (t.endsWith(QLatin1Char('%')))
        t.chop(1);
    auto m = Money::parse(t);
    if (!m)
        return std::nullopt;
    return m->toDouble();
}

} // namespace formats
