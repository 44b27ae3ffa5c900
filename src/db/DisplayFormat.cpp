/*
 * Turns field values into display text. apply picks a path by field type: numbers go through a
 * digit-pattern parser that keeps literal prefix and suffix text, and dates and times go through a
 * translation of the product's date pattern into Qt's. plain is the fallback when no format is
 * given or the type has no formatted path. defaultFor derives a format from a column prefix, and
 * editText starts from plain and pads decimals up to the format's count.
 */
#include "db/DisplayFormat.h"

#include "core/Formats.h"
#include "core/Money.h"

#include <QDateTime>
#include <QLocale>

namespace {

// Integer, Numeric and Double share the number path in apply, defaultFor and editText.
bool isNumber(FieldType t) {
    return t == FieldType::Integer || t == FieldType::Numeric || t == FieldType::Double;
}

// "dd/mm/yyyy hh:nn:ss" -> Qt's "dd/MM/yyyy HH:mm:ss".
QString qtDatePattern(const QString& f) {
    // Letters are compared lowercased, so case in the format does not matter; "hh:mm" becomes
    // "HH:mm" because that "mm" follows an hour run.
    QString out;
    // An "h" run sets this and an "m", "d" or "y" run clears it. Separators and "s" runs leave it
    // alone, so the "mm" in "hh:mm" still sees the hour.
    bool afterHour = false;
    for (qsizetype i = 0; i < f.size();) {
        const QChar c = f[i].toLower();
        qsizetype n = 1;
        // Collects a run of the same letter, e.g. "yyyy" gives n = 4.
        while (i + n < f.size() && f[i + n].toLower() == c)
            ++n;
        // Built from the lowercased letter, so "DD" emits "dd".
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
            if (c != QLatin1Char('s')) afterHour = false;
        } else if (c.isLetter()) {
            // Any other letter is quoted so Qt prints it literally instead of reading it as a
            // field.
            out += QLatin1Char('\'') + f.mid(i, n) + QLatin1Char('\'');
        } else {
            // Non-letters such as separators and spaces pass through as they are.
            out += f.mid(i, n);
        }
        i += n;
    }
    return out;
}

// The digit pattern of a number format and the literal text around it ("0.00%": "0.00"
// between "" and "%").
struct NumberPattern {
    qsizetype first = 0;
    qsizetype last = 0;
    int decimals = 0;
    bool group = false;
};

// The pattern runs from the first to the last of "#", "0", "," or "."; everything outside it is
// literal. "0.00%" gives first 0, last 4, pattern "0.00", dot at 1 and 2 decimals without
// grouping. A format with none of those characters leaves first = last = size, so the pattern is
// empty with no decimals.
NumberPattern numberPattern(const QString& f) {
    NumberPattern p;
    while (p.first < f.size() && !QStringLiteral("#0,.").contains(f[p.first]))
        ++p.first;
    p.last = f.size();
    while (p.last > p.first && !QStringLiteral("#0,.").contains(f[p.last - 1]))
        --p.last;
    const QString pattern = f.mid(p.first, p.last - p.first);
    const qsizetype dot = pattern.indexOf(QLatin1Char('.'));
    p.decimals = dot < 0 ? 0 : int(pattern.size() - dot - 1);
    // Only a "," before the decimal point turns grouping on.
    p.group = pattern.left(dot < 0 ? pattern.size() : dot).contains(QLatin1Char(','));
    return p;
}

QString number(double v, const QString& f) {
    const NumberPattern p = numberPattern(f);
    QString digits;
    // Up to four decimals go through Money's formatting; more go through the Brazilian locale.
    // When the pattern has no ",", the locale's "." group separators are removed: 1234.5 with six
    // decimals gives "1.234,500000", or "1234,500000" ungrouped.
    if (p.decimals <= 4) {
        digits = Money::fromDouble(v).toString(p.decimals, p.group);
    } else {
        digits = QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', p.decimals);
        if (!p.group) digits.remove(QLatin1Char('.'));
    }
    // Literal text goes back around the digits unchanged; the value is not scaled for a "%"
    // suffix.
    return f.left(p.first) + digits + f.mid(p.last);
}

} // namespace

QString DisplayFormat::plain(const QVariant& value, FieldType type) {
    // NULL and invalid values show as empty text for every type.
    if (!value.isValid() || value.isNull()) return {};
    switch (type) {
    case FieldType::Integer:
        return QString::number(value.toLongLong());
    case FieldType::Numeric:
    case FieldType::Double: {
        // Uses fifteen significant digits, then "." becomes ",": 2.5 gives "2,5", and an exponent
        // form such as "1e+20" stays as it is.
        QString s = QString::number(value.toDouble(), 'g', 15);
        return s.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    case FieldType::DateTime: {
        const QDateTime dt = value.toDateTime();
        // Midnight shows the date alone; any other time adds "HH:mm:ss".
        return dt.time() == QTime(0, 0) ? formats::date(dt.date())
                                        : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case FieldType::Date:
        return formats::date(value.toDate());
    case FieldType::Time:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case FieldType::Boolean:
        // Shows "S" or "N", the same letter Field::asBoolean reads as true.
        return value.toBool() ? QStringLiteral("S") : QStringLiteral("N");
    case FieldType::Blob:
        // Binary blobs have no text form.
        return {};
    default:
        return value.toString();
    }
}

QString DisplayFormat::apply(const QVariant& value, FieldType type, const QString& format) {
    if (!value.isValid() || value.isNull()) return {};
    if (format.isEmpty()) return plain(value, type);
    if (isNumber(type)) return number(value.toDouble(), format);
    if (type == FieldType::DateTime || type == FieldType::Date || type == FieldType::Time) {
        const QString qt = qtDatePattern(format);
        if (type == FieldType::Date) return value.toDate().toString(qt);
        if (type == FieldType::Time) return value.toTime().toString(qt);
        return value.toDateTime().toString(qt);
    }
    // Strings, booleans, blobs and other types ignore the format.
    return plain(value, type);
}

QString DisplayFormat::defaultFor(const QString& fieldName, FieldType type) {
    // The prefix test ignores case, so "vl_total" matches "VL_".
    const auto prefixed = [&fieldName](const char* prefix) {
        return fieldName.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
    };
    // Numbers without a VL_ or PR_ prefix get no format and show plain.
    if (isNumber(type)) {
        if (prefixed("VL_")) return QStringLiteral("#,##0.00");
        if (prefixed("PR_")) return QStringLiteral("0.00%");
        return {};
    }
    // HR_ applies only to Time and DateTime; a Date field gets "dd/mm/yyyy" whatever its name.
    if ((type == FieldType::Time || type == FieldType::DateTime) && prefixed("HR_"))
        return QStringLiteral("hh:mm");
    if (type == FieldType::Date) return QStringLiteral("dd/mm/yyyy");
    return {};
}

QString DisplayFormat::editText(const QVariant& value, FieldType type, const QString& format) {
    // Starting from the plain text means no grouping and no literal text.
    QString text = plain(value, type);
    // NULL values, integers, non-numbers and unformatted fields keep the plain text.
    if (text.isEmpty() || type == FieldType::Integer || !isNumber(type) || format.isEmpty())
        return text;
    // Pads but never trims. 25000 with "#,##0.00" has no ",", so ",00" is added, giving
    // "25000,00"; 2.125 already has 3 decimals, which is at least 2, so it stays "2,125".
    const int decimals = numberPattern(format).decimals;
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    const int has = comma < 0 ? 0 : int(text.size() - comma - 1);
    if (has < decimals) {
        if (comma < 0) text += QLatin1Char(',');
        text += QString(decimals - has, QLatin1Char('0'));
    }
    return text;
}
