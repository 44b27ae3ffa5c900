/*
 * Packs database rows into compact byte arrays and reads values back out of them. A row starts
 * with a null bitmap, one bit per column, set when the column holds a value. The values of only
 * the non-null columns follow, in column order: fixed-width numbers, dates and flags;
 * varint-length texts, which may instead point to an identical earlier text; and blobs, held
 * either as an id to fetch later or inline. setColumns must run first, since it fixes each
 * column's width. Rows are started with beginRow or emptyRow, filled in increasing column order by
 * putFromQuery, put or putRaw, and read with raw, value and isNull.
 */
#include "db/RowCodec.h"

#include "core/Formats.h"
#include "core/Money.h"
#include "core/Win1252.h"
#include "db/Connection.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

namespace {

constexpr qint64 kJulianOfDayZero = 2400001; // Firebird counts days from 1858-11-17

// A text this long or longer, read again in a later column of the same row, is kept once.
constexpr int kShortestShared = 3;

// Powers of ten for a Numeric's scale; a zero or negative count gives 1, and scale 2 gives 100.
qint64 pow10(int n) {
    qint64 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

// Writes n seven bits at a time, lowest group first, with the high bit marking that more bytes
// follow: 300 becomes 0xAC 0x02, and any value below 128 takes one byte.
void putVarint(QByteArray& out, quint32 n) {
    while (n >= 0x80) {
        out.append(char((n & 0x7F) | 0x80));
        n >>= 7;
    }
    out.append(char(n));
}

// Reads what putVarint wrote and leaves p just past its last byte, which is how raw() steps over
// length prefixes.
quint32 readVarint(const char*& p) {
    quint32 n = 0;
    int shift = 0;
    for (;;) {
        const auto b = static_cast<unsigned char>(*p++);
        n |= quint32(b & 0x7F) << shift;
        if (!(b & 0x80)) return n;
        shift += 7;
    }
}

// memcpy lets values be read at any offset of a packed row, where they are seldom aligned; the
// bytes are in host order, as store() appends them.
template <typename T> T load(const char* p) {
    T x;
    memcpy(&x, p, sizeof x);
    return x;
}

template <typename T> void store(QByteArray& out, T x) {
    out.append(reinterpret_cast<const char*>(&x), sizeof x);
}

// Dates are days from the engine's day zero and times are tenths of milliseconds since midnight:
// 01:00:00 is 3,600,000 ms and so 36,000,000. decodeTime divides by ten again, dropping any
// sub-millisecond digit.
qint32 encodeDate(const QDate& d) {
    return qint32(d.toJulianDay() - kJulianOfDayZero);
}
quint32 encodeTime(const QTime& t) {
    return quint32(t.msecsSinceStartOfDay()) * 10u;
}
QDate decodeDate(qint32 d) {
    return QDate::fromJulianDay(qint64(d) + kJulianOfDayZero);
}
QTime decodeTime(quint32 t) {
    return QTime::fromMSecsSinceStartOfDay(int(t / 10u));
}

// Reads a number the way coerce accepts one: a Money through its own value, a text only in the
// program's typed form (numberFromText), anything else through QVariant; *ok is false when it is
// not a number.
double toDouble(const QVariant& v, bool* ok) {
    if (v.typeId() == qMetaTypeId<Money>()) {
        *ok = true;
        return v.value<Money>().toDouble();
    }
    if (v.typeId() == QMetaType::QString) {
        const auto n = RowCodec::numberFromText(v.toString());
        *ok = n.has_value();
        return n.value_or(0.0);
    }
    return v.toDouble(ok);
}

// The largest magnitude of a scaled integer of `bytes` wire bytes.
qint64 wireMax(int bytes) {
    // Any width other than 2 or 4 is the 8-byte form, as setColumns makes it; scaledInteger also
    // allows -max-1, the two's-complement minimum.
    return bytes == 2 ? 32767 : bytes == 4 ? 2147483647 : std::numeric_limits<qint64>::max();
}

} // namespace

// Gives each column a stored width: a positive byte count for fixed values, 0 for length-prefixed
// text and -1 for blobs. Integers and Numerics keep a 2- or 4-byte width and widen any other size
// to 8. size is then overwritten with that width, so put() and value() pick the same store and
// load. Ten columns need (10+7)/8 = 2 bitmap bytes.
void RowCodec::setColumns(const QVector<Column>& columns) {
    m_columns = columns;
    m_fixed.resize(columns.size());
    for (int i = 0; i < columns.size(); ++i) {
        const Column& c = columns[i];
        switch (c.type) {
        case FieldType::String:
            m_fixed[i] = 0;
            break;
        case FieldType::Blob:
        case FieldType::TextBlob:
            m_fixed[i] = -1;
            break;
        case FieldType::Integer:
        case FieldType::Numeric:
            m_fixed[i] = (c.size == 2 || c.size == 4) ? c.size : 8;
            break;
        case FieldType::Double:
            m_fixed[i] = c.size == 4 ? 4 : 8;
            break;
        case FieldType::DateTime:
            m_fixed[i] = 8;
            break;
        case FieldType::Date:
        case FieldType::Time:
            m_fixed[i] = 4;
            break;
        case FieldType::Boolean:
            m_fixed[i] = 1;
            break;
        case FieldType::Unknown:
            m_fixed[i] = 0; // never holds a value
            break;
        }
        m_columns[i].size = m_fixed[i] > 0 ? m_fixed[i] : c.size;
    }
    m_bitmapBytes = int((columns.size() + 7) / 8);
}

// A row whose bitmap is all zero: every column NULL, with no value bytes after it.
QByteArray RowCodec::emptyRow() const {
    return QByteArray(m_bitmapBytes, '\0');
}

// Starts a row for putFromQuery, put or putRaw to append to: the bitmap is cleared to all NULL,
// with nothing after it.
void RowCodec::beginRow(QByteArray& out) const {
    out.resize(m_bitmapBytes); // keeps the capacity of a reused buffer
    out.fill('\0');
}

// Copies the current row of q in the engine's own bytes, converting no value; queryColumns must
// not exceed the columns given to setColumns, since m_columns and m_fixed are indexed by it.
void RowCodec::putFromQuery(QByteArray& out, const Query& q, int queryColumns) const {
    // Texts already put in this row, chained by length, so that a text repeated in a later
    // column (the billing and delivery addresses copied from the main one, a phone number
    // given twice) is kept once and the later column only names the first.
    struct Text {
        int col, start, size, next;
    };
    // Up to 256 texts are remembered per row, hashed by length into 32 chains; once the table is
    // full, later texts are still written but can no longer be pointed to.
    constexpr int kTexts = 256, kChains = 32;
    Text texts[kTexts];
    int chain[kChains];
    std::fill(std::begin(chain), std::end(chain), -1);
    int textCount = 0;
    char* bits = out.data();
    for (int i = 0; i < queryColumns; ++i) {
        const QByteArrayView v = q.rawValue(i); // no data pointer at all for NULL
        if (!v.data() || m_columns[i].type == FieldType::Unknown) continue;
        // Sets bit i of the bitmap: column 10 is bit 2 of byte 1.
        bits[i >> 3] = char(bits[i >> 3] | (1 << (i & 7)));
        const int fixed = m_fixed[i];
        if (fixed > 0) {
            out.append(v.data(), std::min<qsizetype>(v.size(), fixed));
        } else if (fixed == 0) {
            const int size = int(v.size());
            int same = -1;
            if (size >= kShortestShared) {
                // Walks only the chain for this length, comparing bytes: a 12-byte text and a
                // 44-byte one share chain 12, hence the size check.
                for (int t = chain[size % kChains]; t >= 0 && same < 0; t = texts[t].next)
                    if (texts[t].size == size &&
                        memcmp(out.constData() + texts[t].start, v.data(), size_t(size)) == 0)
                        same = texts[t].col;
            }
            if (same >= 0) {
                // The low bit marks a reference: a text equal to column 3's is written as varint
                // 7, while a fresh 20-byte text gets the prefix 40.
                putVarint(out, quint32(same) << 1 | 1u);
            } else {
                putVarint(out, quint32(size) << 1);
                if (size >= kShortestShared && textCount < kTexts) {
                    // start is taken after the length prefix is appended, so it points at the text
                    // bytes themselves.
                    texts[textCount] = {i, int(out.size()), size, chain[size % kChains]};
                    chain[size % kChains] = textCount++;
                }
                out.append(v.data(), size);
            }
        } else {
            // A blob from a query is stored as tag 0 followed by its 8-byte id, and is read only
            // when value() asks for it.
            out.append('\0');
            out.append(v.data(), 8); // the blob id
        }
        // Appending can reallocate the buffer, so the bitmap pointer is taken again after every
        // column.
        bits = out.data();
    }
}

// Appends an already packed value, such as a view from raw(), as column col. A text gets a fresh
// length prefix and is never a reference; a blob's view already holds its tag and length.
void RowCodec::putRaw(QByteArray& out, int col, QByteArrayView packed) const {
    out[col >> 3] = char(out[col >> 3] | (1 << (col & 7)));
    if (m_fixed[col] == 0) putVarint(out, quint32(packed.size()) << 1);
    out.append(packed.data(), packed.size());
}

// Stores a user value in column col after coerce(). A NULL result leaves the bit clear and
// succeeds. A value that cannot be stored clears the bit again and returns false with nothing
// appended, so the row stays readable.
bool RowCodec::put(QByteArray& out, int col, const QVariant& in) const {
    QVariant v;
    const Column& c = m_columns[col];
    if (!coerce(c.type, in, v)) return false;
    if (v.isNull() || c.type == FieldType::Unknown) return true;
    out[col >> 3] = char(out[col >> 3] | (1 << (col & 7)));
    switch (c.type) {
    case FieldType::Integer:
    case FieldType::Numeric: {
        qint64 n = 0;
        // 40000 in a 2-byte column exceeds 32767 and is refused here, before any cast.
        if (!scaledInteger(c, v, n)) {
            out[col >> 3] = char(out[col >> 3] & ~(1 << (col & 7)));
            return false; // never wrapped into the column
        }
        if (c.size == 2)
            store<qint16>(out, qint16(n));
        else if (c.size == 4)
            store<qint32>(out, qint32(n));
        else
            store<qint64>(out, n);
        break;
    }
    case FieldType::Double:
        if (c.size == 4)
            store<float>(out, v.toFloat());
        else
            store<double>(out, v.toDouble());
        break;
    case FieldType::String: {
        // Text put by hand is never shared with another column; unencodable() reports characters
        // that would not survive this encoding.
        const QByteArray bytes = win1252::encode(v.toString());
        putVarint(out, quint32(bytes.size()) << 1);
        out.append(bytes);
        break;
    }
    case FieldType::DateTime: {
        const QDateTime dt = v.toDateTime();
        // Dates outside 0100-01-01 to 9999-12-31 are refused, as they are for a Date column.
        if (!inDateRange(dt.date())) {
            out[col >> 3] = char(out[col >> 3] & ~(1 << (col & 7)));
            return false;
        }
        store<qint32>(out, encodeDate(dt.date()));
        store<quint32>(out, encodeTime(dt.time()));
        break;
    }
    case FieldType::Date:
        if (!inDateRange(v.toDate())) {
            out[col >> 3] = char(out[col >> 3] & ~(1 << (col & 7)));
            return false;
        }
        store<qint32>(out, encodeDate(v.toDate()));
        break;
    case FieldType::Time:
        store<quint32>(out, encodeTime(v.toTime()));
        break;
    case FieldType::Boolean:
        out.append(v.toBool() ? '\1' : '\0');
        break;
    case FieldType::TextBlob:
    case FieldType::Blob: {
        const QByteArray bytes =
            c.type == FieldType::TextBlob ? win1252::encode(v.toString()) : v.toByteArray();
        // Tag 1 marks bytes held in the row itself, unlike the tag 0 ids that putFromQuery writes;
        // the length is not shifted, since a blob is never a reference.
        out.append('\1');
        putVarint(out, quint32(bytes.size()));
        out.append(bytes);
        break;
    }
    case FieldType::Unknown:
        break;
    }
    return true;
}

// A column out of range, or a row shorter than its bitmap, reads as NULL.
bool RowCodec::isNull(const QByteArray& row, int col) const {
    if (col < 0 || col >= m_columns.size() || row.size() < m_bitmapBytes) return true;
    return !(static_cast<unsigned char>(row[col >> 3]) & (1 << (col & 7)));
}

// Finds a column by walking every earlier column whose bit is set and skipping its bytes, so the
// cost grows with the column index.
QByteArrayView RowCodec::raw(const QByteArray& row, int col) const {
    if (isNull(row, col)) return {};
    const auto* bits = reinterpret_cast<const unsigned char*>(row.constData());
    const char* p = row.constData() + m_bitmapBytes;
    for (int i = 0; i < col; ++i) {
        const unsigned char b = bits[i >> 3];
        // For col 20 with bitmap byte 0 all zero, i jumps from 0 to 8 at once; i + 8 <= col stops
        // a skip from passing col.
        if ((i & 7) == 0 && b == 0 && i + 8 <= col) {
            i += 7; // eight NULL columns take no bytes
            continue;
        }
        if (!(b & (1 << (i & 7)))) continue;
        const int fixed = m_fixed[i];
        if (fixed > 0) {
            p += fixed;
        } else if (fixed == 0) {
            const quint32 n = readVarint(p);
            if (!(n & 1u)) p += n >> 1; // else the text is another column's
        } else if (*p++ == 0) {
            p += 8;
        } else {
            const quint32 n = readVarint(p);
            p += n;
        }
    }
    const int fixed = m_fixed[col];
    if (fixed > 0) return QByteArrayView(p, fixed);
    if (fixed == 0) {
        const quint32 n = readVarint(p);
        // Only texts written out in full are ever pointed to, so this recursion goes one level
        // deep.
        if (n & 1u) return raw(row, int(n >> 1)); // the same text as that earlier column
        return QByteArrayView(p, qsizetype(n >> 1));
    }
    const char* start = p;
    // A blob's view keeps its tag: 9 bytes for an id, or tag, length and data when inline, so
    // putRaw can copy it whole.
    if (*p++ == 0) return QByteArrayView(start, 9);
    const quint32 n = readVarint(p);
    return QByteArrayView(start, (p - start) + qsizetype(n));
}

// Converts a stored column back to a QVariant. c is used only to fetch a blob held as an id; no
// connection, a zero id or a failed read gives a null QVariant.
QVariant RowCodec::value(const QByteArray& row, int col, Connection* c) const {
    const QByteArrayView r = raw(row, col);
    // An empty text is still a value: r is empty but the bit is set, so it decodes to an empty
    // QString.
    if (r.isEmpty() && isNull(row, col)) return QVariant();
    const Column& k = m_columns[col];
    const char* p = r.data();
    switch (k.type) {
    case FieldType::Integer:
    case FieldType::Numeric: {
        const qint64 n = k.size == 2   ? load<qint16>(p)
                         : k.size == 4 ? load<qint32>(p)
                                       : load<qint64>(p);
        // A 4-byte Numeric of scale 2 holding 12345 gives 123.45.
        if (k.type == FieldType::Numeric) return double(n) / double(pow10(k.scale));
        return qlonglong(n);
    }
    case FieldType::Double:
        return k.size == 4 ? double(load<float>(p)) : load<double>(p);
    case FieldType::String:
        return win1252::decode(p, r.size());
    case FieldType::DateTime:
        return QDateTime(decodeDate(load<qint32>(p)), decodeTime(load<quint32>(p + 4)));
    case FieldType::Date:
        return decodeDate(load<qint32>(p));
    case FieldType::Time:
        return decodeTime(load<quint32>(p));
    case FieldType::Boolean:
        return *p != 0;
    case FieldType::TextBlob:
    case FieldType::Blob: {
        QByteArray bytes;
        if (*p == 0) {
            const quint64 id = load<quint64>(p + 1);
            if (!c || id == 0) return QVariant();
            bool ok = false;
            bytes = c->readBlob(id, &ok);
            if (!ok) return QVariant();
        } else {
            const char* q = p + 1;
            const quint32 n = readVarint(q);
            bytes = QByteArray(q, qsizetype(n));
        }
        if (k.type == FieldType::TextBlob) return win1252::decode(bytes);
        return bytes;
    }
    case FieldType::Unknown:
        break;
    }
    return QVariant();
}

// Turns an input of any type into the type put() stores for the column. An invalid or null input,
// or blank text for a non-text type, gives a null out and true, which clears the column. false
// means the input cannot be read as that type.
bool RowCodec::coerce(FieldType type, const QVariant& in, QVariant& out) {
    out = QVariant();
    if (!in.isValid() || in.isNull()) return true;
    const int t = in.typeId();
    const bool isText = t == QMetaType::QString;
    if (isText && type != FieldType::String && type != FieldType::TextBlob &&
        in.toString().trimmed().isEmpty())
        return true; // an empty text clears a number or a date
    bool ok = true;
    switch (type) {
    case FieldType::Integer: {
        // Doubles and Money are rounded half away from zero, so 2.5 becomes 3, but a typed text
        // with a fraction is refused.
        if (t == QMetaType::Double || t == QMetaType::Float || t == qMetaTypeId<Money>() ||
            isText) {
            const double d = toDouble(in, &ok);
            if (!ok || !std::isfinite(d)) return false;
            if (isText && d != std::floor(d)) return false;
            if (std::fabs(d) >= 9.2e18) return false; // beyond any integer column
            out = qlonglong(std::llround(d));
        } else {
            out = in.toLongLong(&ok);
        }
        return ok;
    }
    case FieldType::Numeric:
    case FieldType::Double: {
        const double d = toDouble(in, &ok);
        if (!ok || !std::isfinite(d)) return false;
        out = d;
        return true;
    }
    case FieldType::String:
    case FieldType::TextBlob:
        out = in.toString();
        return true;
    case FieldType::Blob:
        out = t == QMetaType::QString ? win1252::encode(in.toString()) : in.toByteArray();
        return true;
    case FieldType::DateTime:
    case FieldType::Date: {
        QDateTime dt;
        if (t == QMetaType::QDate)
            dt = in.toDate().startOfDay();
        else if (t == QMetaType::QDateTime)
            dt = in.toDateTime();
        else if (isText) {
            const QString s = in.toString().trimmed();
            // Text is tried first as a date in its first ten characters, then as a time from the
            // twelfth character on, as HH:mm:ss or HH:mm. If the date reads but the time fits
            // neither format, the text is refused.
            if (const auto d = formats::parseDate(s.left(10)); d && s.size() <= 10)
                dt = d->startOfDay();
            else if (d) {
                const QTime tm = QTime::fromString(s.mid(11), QStringLiteral("HH:mm:ss"));
                const QTime tm2 =
                    tm.isValid() ? tm : QTime::fromString(s.mid(11), QStringLiteral("HH:mm"));
                dt = tm2.isValid() ? QDateTime(*d, tm2) : QDateTime();
            } else if (!s.startsWith(QLatin1Char('0')) && !s.startsWith(QLatin1Char('+')) &&
                       !s.startsWith(QLatin1Char('-'))) {
                // Text the program writes itself ("2026-03-04"); never a signed or
                // zero-padded year.
                dt = QDateTime::fromString(s, Qt::ISODate);
            }
        }
        if (!dt.isValid()) return false;
        // A Date column drops any time of day given with the value.
        out = type == FieldType::Date ? QVariant(dt.date()) : QVariant(dt);
        return true;
    }
    case FieldType::Time: {
        // A QDateTime gives its time of day; typed text is read as HH:mm:ss, then as HH:mm.
        QTime tm = t == QMetaType::QDateTime ? in.toDateTime().time() : in.toTime();
        if (isText) {
            tm = QTime::fromString(in.toString().trimmed(), QStringLiteral("HH:mm:ss"));
            if (!tm.isValid())
                tm = QTime::fromString(in.toString().trimmed(), QStringLiteral("HH:mm"));
        }
        if (!tm.isValid()) return false;
        out = tm;
        return true;
    }
    case FieldType::Boolean:
        if (isText) {
            const QString s = in.toString().trimmed().toUpper();
            // Any other text, "N" included, is false, so a Boolean never fails to coerce.
            out = s == QLatin1String("S") || s == QLatin1String("TRUE") || s == QLatin1String("1");
        } else {
            out = in.toBool();
        }
        return true;
    case FieldType::Unknown:
        return true;
    }
    return false;
}

std::optional<double> RowCodec::numberFromText(const QString& text) {
    // The program's one reading of typed numbers: pt-BR ("1.234,56"), as the money type reads
    // it, with the "%" a percentage is shown with. A "." is never a decimal point: "0.125"
    // and "1.5" are refused rather than read as 125 or 1,5 depending on the digits.
    QString t = text.trimmed();
    // "12,5%" is read as 12.5, not 0.125; the sign is dropped only for the leading-zero check
    // below.
    if (t.endsWith(QLatin1Char('%'))) t = t.chopped(1).trimmed();
    const QString whole = t.section(QLatin1Char(','), 0, 0);
    QString digits = whole;
    if (digits.startsWith(QLatin1Char('-'))) digits = digits.mid(1).trimmed();
    // "-0.500,00" leaves digits "0.500" and is refused here; "1.234,56" goes on to Money::parse.
    if (digits.contains(QLatin1Char('.')) && digits.startsWith(QLatin1Char('0')))
        return std::nullopt; // a thousands group never follows a leading zero
    const auto m = Money::parse(t);
    if (!m) return std::nullopt;
    return m->toDouble();
}

// Numerics are multiplied by 10^scale and rounded, so 12.34 at scale 2 becomes 1234; Integers are
// taken as they are. Either way the result must fit the column's width: 30,000,000.00 at scale 2
// in 4 bytes is 3,000,000,000, which is above 2147483647 and so refused.
bool RowCodec::scaledInteger(const Column& c, const QVariant& v, qint64& n) {
    const double d = c.type == FieldType::Numeric ? v.toDouble() * double(pow10(c.scale)) : 0.0;
    if (c.type == FieldType::Numeric) {
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return false;
        n = std::llround(d);
    } else {
        bool ok = false;
        n = v.toLongLong(&ok);
        if (!ok) return false;
    }
    const qint64 max = wireMax(c.size);
    return n <= max && n >= -max - 1;
}

// Rejects invalid dates and dates outside minDate() to maxDate(), the range put() accepts for Date
// and DateTime columns.
bool RowCodec::inDateRange(const QDate& d) {
    return d.isValid() && d >= minDate() && d <= maxDate();
}

QDate RowCodec::minDate() {
    return QDate(100, 1, 1);
}

QDate RowCodec::maxDate() {
    return QDate(9999, 12, 31);
}

// Returns the first character that does not survive a Windows-1252 round trip, with both halves of
// a surrogate pair returned together, or an empty string when all of text encodes.
QString RowCodec::unencodable(const QString& text) {
    const QString back = win1252::decode(win1252::encode(text));
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (back[i] == text[i]) continue;
        if (text[i].isHighSurrogate() && i + 1 < text.size())
            return text.mid(i, 2); // an emoji and the like: one character of two halves
        return text.mid(i, 1);
    }
    return {};
}
