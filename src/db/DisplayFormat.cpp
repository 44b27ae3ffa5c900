#include "db/DisplayFormat.h"

#include "core/Formats.h"
#include "core/Money.h"

#include <QDateTime>
#include <QLocale>

namespace {

bool isNumber(FieldType t) {
    return t == FieldType::Integer || t == FieldType::Numeric || t == FieldType::Double;
}

// "dd/mm/yyyy hh:nn:ss" -> Qt's "dd/MM/yyyy HH:mm:ss".
QString qtDatePattern(const QString& f) {
    QString out;
    bool afterHour = false;
    for (qsizetype i = 0; i < f.size();) {
        const QChar c = f[i].toLower();
        qsizetype n = 1;
        while (i + n < f.size() && f[i + n].toLower() == c)
            ++n;
        const QString run(n, c);
        if (c == QLatin1Char('m')) {
            out += afterHour ? QString(n, QLatin1Char('m')) : QString(n, QLatin1Char('M'));
            afterHour = false;
        } else if (c == QLatin1Char('n')) {
            out += QString(n, QLatin1Char('m'));
        } else if (c == QLatin1Char('h')) {
            out += QString(n, QLatin1Char('H'));
            afterHour = true;
        } else if (c == QLatin1Char('d') || c == QLatin1Char('y') || c == QLatin1Char('s')) {
            out += run;
            if (c != QLatin1Char('s'))
                afterHour = false;
        } else if (c.isLetter()) {
            out += QLatin1Char('\'') + f.mid(i, n) + QLatin1Char('\'');
        } else {
            out += f.mid(i, n);
        }
        i += n;
    }
    return out;
}

QString number(double v, const QString& f) {
    // Literal text before and after the digit pattern is kept as it is.
    qsizetype first = 0;
    while (first < f.size() && !QStringLiteral("#0,.").contains(f[first]))
        ++first;
    qsizetype last = f.size();
    while (last > first && !QStringLiteral("#0,.").contains(f[last - 1]))
        --last;
    const QString pattern = f.mid(first, last - first);
    const qsizetype dot = pattern.indexOf(QLatin1Char('.'));
    const int decimals = dot < 0 ? 0 : int(pattern.size() - dot - 1);
    const bool group = pattern.left(dot < 0 ? pattern.size() : dot).contains(QLatin1Char(','));
    QString digits;
    if (decimals <= 4) {
        digits = Money::fromDouble(v).toString(decimals, group);
    } else {
        digits = QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', decimals);
        if (!group)
            digits.remove(QLatin1Char('.'));
    }
    return f.left(first) + digits + f.mid(last);
}

} // namespace

QString DisplayFormat::plain(const QVariant& value, FieldType type) {
    if (!value.isValid() || value.isNull())
        return {};
    switch (type) {
    case FieldType::Integer:
        return QString::number(value.toLongLong());
    case FieldType::Numeric:
    case FieldType::Double: {
        QString s = QString::number(value.toDouble(), 'g', 15);
        return s.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    case FieldType::DateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.time() == QTime(0, 0) ? formats::date(dt.date())
                                        : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case FieldType::Date:
        return formats::date(value.toDate());
    case FieldType::Time:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("S") : QStringLiteral("N");
    case FieldType::Blob:
        return {};
    default:
        return value.toString();
    }
}

QString DisplayFormat::apply(const QVariant& value, FieldType type, const QString& format) {
    if (!value.isValid() || value.isNull())
        return {};
    if (format.isEmpty())
        return plain(value, type);
    if (isNumber(type))
        return number(value.toDouble(), format);
    if (type == FieldType::DateTime || type == FieldType::Date || type == FieldType::Time) {
        const QString qt = qtDatePattern(format);
        if (type == FieldType::Date)
            return value.toDate().toString(qt);
        if (type == FieldType::Time)
            return value.toTime().toString(qt);
        return value.toDateTime().toString(qt);
    }
    return plain(value, type);
}
