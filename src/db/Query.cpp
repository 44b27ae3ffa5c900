/*
 * Runs SQL against a Firebird attachment through the client's OO API. prepare turns ":NAME"
 * placeholders into "?" and prepares the statement in the active scope's transaction or the
 * connection's read transaction; it then records the output columns and maps each input parameter
 * to a slot per distinct name. bind fills slots, or before prepare a name table that slot() later
 * drains. exec builds the input message from the slots, picks a transaction, and either opens a
 * cursor for next and value or executes and commits its own write transaction. Failures go through
 * fail(), and the connection's generation is compared so a statement from another generation
 * counts as unprepared.
 */
#include "db/Query.h"

#include "core/Win1252.h"
#include "db/Connection.h"
#include "db/FbApi.h"
#include "db/RowCodec.h"
#include "db/TransactionScope.h"

#include <QDateTime>
#include <QHash>

#include <cmath>
#include <cstring>
#include <vector>

using namespace Firebird;

namespace {

// "$" and "_" count as name characters, so ":COD$1" is one placeholder name.
bool isIdentChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Statements whose body is PSQL use ":name" for their own variables.
bool hasPsqlBody(const QString& sql) {
    // Only the first 40 characters are examined, after uppercasing.
    const QString head = sql.trimmed().left(40).toUpper();
    return head.startsWith(QLatin1String("CREATE")) || head.startsWith(QLatin1String("ALTER")) ||
           head.startsWith(QLatin1String("RECREATE")) ||
           head.startsWith(QLatin1String("EXECUTE BLOCK"));
}

// Replaces :NAME by ? outside strings, quoted names and comments; returns the names in
// the order of the placeholders.
QString toPositional(const QString& sql, QStringList& names) {
    // Such statements are prepared as written: their ":name" references stay in place and names
    // stays empty.
    if (hasPsqlBody(sql))
        return sql;
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        // Quoted text is copied through to the matching quote, so a ":" inside 'a:b' or "X:Y" is
        // not a placeholder. An unclosed quote runs to the end.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype end = sql.indexOf(c, i + 1);
            if (end < 0)
                end = n - 1;
            out += sql.mid(i, end - i + 1);
            i = end;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            // Line comments are copied including their newline, so a ":" inside them is left
            // alone.
            qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            if (end < 0)
                end = n - 1;
            out += sql.mid(i, end - i + 1);
            i = end;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            end = end < 0 ? n - 1 : end + 1;
            out += sql.mid(i, end - i + 1);
            i = end;
        } else if (c == QLatin1Char(':') && i + 1 < n &&
                   (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_')) &&
                   (i == 0 || sql[i - 1] != QLatin1Char(':'))) {
            // A name must start with a letter or "_", and its colon must not follow another colon,
            // so "::x" is left alone. Names are uppercased: "A = :id OR B = :Id" becomes "A = ? OR
            // B = ?" with names ["ID", "ID"].
            qsizetype j = i + 1;
            while (j < n && isIdentChar(sql[j]))
                ++j;
            names << sql.mid(i + 1, j - i - 1).toUpper();
            out += QLatin1Char('?');
            // Leaves i on the name's last character; the loop step then moves past it.
            i = j - 1;
        } else if (c == QLatin1Char('?')) {
            names << QString(); // positional placeholder, bound by nobody
            // The bare "?" still takes a position, so later names keep their parameter index. Its
            // slotOf stays -1, which sends it as NULL.
            out += c;
        } else {
            out += c;
        }
    }
    return out;
}

bool isTextType(unsigned t) { return t == SQL_TEXT || t == SQL_VARYING; }

// Used to unscale NUMERIC values: a scale of 2 gives 100.
qint64 pow10(int n) {
    qint64 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

ISC_TIMESTAMP encodeTimestamp(const QDateTime& dt) {
    ISC_TIMESTAMP ts;
    const QDate d = dt.date();
    const QTime t = dt.time();
    ts.timestamp_date = fbapi::util()->encodeDate(d.year(), d.month(), d.day());
    // Firebird time fractions are ten-thousandths of a second, hence milliseconds times 10.
    // decodeTimestamp divides by 10 again, which drops any finer part.
    ts.timestamp_time =
        fbapi::util()->encodeTime(t.hour(), t.minute(), t.second(), t.msec() * 10);
    return ts;
}

QDateTime decodeTimestamp(const ISC_TIMESTAMP& ts) {
    unsigned y, mo, d, h, mi, s, frac;
    fbapi::util()->decodeDate(ts.timestamp_date, &y, &mo, &d);
    fbapi::util()->decodeTime(ts.timestamp_time, &h, &mi, &s, &frac);
    return QDateTime(QDate(int(y), int(mo), int(d)), QTime(int(h), int(mi), int(s), int(frac / 10)));
}

// The wire types into which a text parameter is parsed as a number.
bool isNumberType(unsigned t) {
    return t == SQL_SHORT || t == SQL_LONG || t == SQL_INT64 || t == SQL_FLOAT || t == SQL_DOUBLE ||
           t == SQL_D_FLOAT;
}

// A parameter value the statement cannot take: never wrapped, never guessed at; the statement
// is not run and the error goes to the connection's handler.
struct InputRefused {
    DbError error;
};

// The first code is always kArithmetic, and the specific code follows unless it is the same one.
// exec catches the throw, undoes its work and reports through fail().
[[noreturn]] void refuseInput(qint64 code, const QString& message, const QString& sql) {
    DbError e = fbapi::clientError(dbcodes::kArithmetic, message, sql);
    if (code != dbcodes::kArithmetic) e.codes << code;
    throw InputRefused{e};
}

// The wire type a value needs when the statement's own type does not take it as it is.
struct ParamShape {
    // Type codes held here have the nullable bit cleared; buildInput sets it again when it
    // rebuilds metadata.
    unsigned type = 0;
    unsigned length = 0;
    int scale = 0;
    unsigned charset = 0;
    unsigned subType = 0;
};

} // namespace

struct Query::Impl {
    Connection& connection;
    explicit Impl(Connection& c) : connection(c) {}

    IStatement* stmt = nullptr;
    // The connection generation at prepare time. When the connection's current generation differs,
    // isPrepared() is false and the statement is only released, never freed through the server.
    quint64 generation = 0;
    // The statement type from getType; it decides between a cursor and a plain execute in exec.
    unsigned stmtType = 0;
    IMessageMetadata* inMeta = nullptr;
    IMessageMetadata* outMeta = nullptr;
    // placeholderNames has one entry per "?" in order, with duplicates kept and an empty name for
    // a bare "?". uniqueNames lists each name once, in order of first appearance, and a name's
    // index there is its slot.
    QStringList placeholderNames;
    QStringList uniqueNames;
    // Values bound by name while no statement is prepared (or for names it does not have).
    QHash<QString, QVariant> bound;
    // Fixed when the statement is prepared: each placeholder's slot (the index of its name
    // among uniqueNames; -1 for a bare "?"), the slots' values as bound, and the shape and
    // place of each parameter in the statement's own input message.
    QHash<QString, int> slotIndex;
    // Indexed by input parameter. A name used twice gives two parameters with the same slot, so
    // one bind fills both.
    std::vector<int> slotOf;
    std::vector<QVariant> slotValues;
    std::vector<ParamShape> inShapes;
    // Offsets from the statement's own metadata, used when buildInput does not rebuild it.
    std::vector<unsigned> inOffset, inNullOffset;
    unsigned inLength = 0;
    // Reused by every execute.
    std::vector<ParamShape> shapes;
    // Points into slotValues, converted or a static empty value; valid only during buildInput.
    std::vector<const QVariant*> values;
    // Holds numbers parsed from text here so that values can point at them.
    std::vector<QVariant> converted;
    // Encoded bytes of the parameters sent as text, kept until the message is filled.
    std::vector<QByteArray> texts;
    std::vector<unsigned char> inBuf;

    // Column descriptions, plus the wire type, offsets, length and character set at the same
    // index, used to decode outBuf.
    QVector<FieldInfo> fields;
    std::vector<unsigned> outType, outOffset, outNullOffset, outLength, outCharset;
    // Holds one row's output message; each fetch or execute with output overwrites it.
    std::vector<unsigned char> outBuf;

    IResultSet* rs = nullptr;
    ITransaction* rowTx = nullptr; // transaction the current row was read in
    // Set when exec started a write transaction for a SELECT ... FOR UPDATE; close() commits it.
    bool rsOwnTx = false;
    bool pendingRow = false;       // a RETURNING row waiting for next()
    // Whether outBuf holds a row. Without one, isNull and the value readers treat every column as
    // NULL.
    bool haveRow = false;

    // When closing the cursor fails, its reference is dropped with release instead. Row state is
    // reset but rsOwnTx is not, because close() reads it and rowTx first.
    void releaseCursor() {
        if (rs) {
            fbapi::Status status;
            try {
                rs->close(&status);
            } catch (const FbException&) {
                rs->release();
            }
            rs = nullptr;
        }
        haveRow = false;
        pendingRow = false;
        rowTx = nullptr;
    }

    // Values bound into slots go back to the names, for the next statement prepared.
    void unslot() {
        // Only valid values go back, so a slot emptied by clearBindings leaves no stale value. The
        // slot tables are then emptied, since they describe the statement being dropped.
        for (auto it = slotIndex.cbegin(); it != slotIndex.cend(); ++it)
            if (slotValues[size_t(*it)].isValid()) bound.insert(it.key(), slotValues[size_t(*it)]);
        slotIndex.clear();
        slotOf.clear();
        slotValues.clear();
        inShapes.clear();
        inOffset.clear();
        inNullOffset.clear();
    }

    void slot(const QStringList& names) {
        fbapi::Status status;
        // Must run after inMeta is set. Values bound before prepare move from bound into their
        // slots and leave bound; names this statement does not use stay there. "A = :X OR B = :X
        // OR C = :Y" gives uniqueNames [X, Y] and slotOf [0, 0, 1].
        const unsigned count = inMeta->getCount(&status);
        for (int k = 0; k < uniqueNames.size(); ++k) slotIndex.insert(uniqueNames[k], k);
        slotValues.assign(size_t(uniqueNames.size()), QVariant());
        for (int k = 0; k < uniqueNames.size(); ++k) {
            auto it = bound.find(uniqueNames[k]);
            if (it != bound.end()) {
                slotValues[size_t(k)] = *it;
                bound.erase(it);
            }
        }
        slotOf.assign(count, -1);
        inShapes.resize(count);
        inOffset.resize(count);
        inNullOffset.resize(count);
        for (unsigned i = 0; i < count; ++i) {
            if (i < unsigned(names.size()) && !names[int(i)].isEmpty()) slotOf[i] = slotIndex.value(names[int(i)]);
            ParamShape& sh = inShapes[i];
            // "& ~1u" clears the nullable bit so the type compares against plain SQL_ codes.
            sh.type = inMeta->getType(&status, i) & ~1u;
            sh.length = inMeta->getLength(&status, i);
            sh.scale = inMeta->getScale(&status, i);
            sh.charset = inMeta->getCharSet(&status, i);
            sh.subType = inMeta->getSubType(&status, i);
            inOffset[i] = inMeta->getOffset(&status, i);
            inNullOffset[i] = inMeta->getNullOffset(&status, i);
        }
        // The length of the whole input message, used when its metadata needs no rebuild.
        inLength = inMeta->getMessageLength(&status);
    }

    void releaseStatement() {
        // The cursor goes first, and bindings are unslotted before the metadata they were read
        // through is released.
        releaseCursor();
        unslot();
        if (inMeta)
            inMeta->release();
        if (outMeta)
            outMeta->release();
        inMeta = outMeta = nullptr;
        if (stmt) {
            // Only a statement of the current generation is freed; one from another generation is
            // just released.
            if (generation == connection.generation()) {
                fbapi::Status status;
                try {
                    stmt->free(&status);
                } catch (const FbException&) {
                    stmt->release();
                }
            } else {
                stmt->release();
            }
            stmt = nullptr;
        }
        fields.clear();
    }

    void describeOutput() {
        fbapi::Status status;
        const unsigned count = outMeta->getCount(&status);
        fields.resize(int(count));
        outType.resize(count);
        outOffset.resize(count);
        outNullOffset.resize(count);
        outLength.resize(count);
        outCharset.resize(count);
        // Zero-filled to the message length once per prepare; every fetch reuses it.
        outBuf.assign(outMeta->getMessageLength(&status), 0);
        for (unsigned i = 0; i < count; ++i) {
            FieldInfo& f = fields[int(i)];
            // Aliases are uppercased so fieldIndex can compare case-insensitively.
            f.name = QString::fromUtf8(outMeta->getAlias(&status, i)).toUpper();
            f.relation = QString::fromUtf8(outMeta->getRelation(&status, i));
            f.column = QString::fromUtf8(outMeta->getField(&status, i));
            const unsigned t = outMeta->getType(&status, i) & ~1u;
            const int scale = outMeta->getScale(&status, i);
            const unsigned len = outMeta->getLength(&status, i);
            const unsigned cs = outMeta->getCharSet(&status, i);
            f.nullable = outMeta->isNullable(&status, i);
            // Firebird scales are negative for decimals, so -2 becomes scale 2. Integer types with
            // a negative scale are Numeric.
            f.scale = scale < 0 ? -scale : 0;
            f.size = int(len);
            switch (t) {
            case SQL_SHORT:
            case SQL_LONG:
            case SQL_INT64:
                f.type = scale < 0 ? FieldType::Numeric : FieldType::Integer;
                break;
            case SQL_FLOAT:
            case SQL_DOUBLE:
            case SQL_D_FLOAT:
                f.type = FieldType::Double;
                break;
            case SQL_TEXT:
            case SQL_VARYING:
                f.type = FieldType::String;
                // For character sets 4 and 3, the byte length is divided by 4 and 3 to give
                // characters: a 40-byte column in set 4 has size 10. Other sets keep the byte
                // length.
                if (cs == 4)
                    f.size = int(len / 4);
                else if (cs == 3)
                    f.size = int(len / 3);
                break;
            case SQL_TIMESTAMP:
                f.type = FieldType::DateTime;
                break;
            case SQL_TYPE_DATE:
                f.type = FieldType::Date;
                break;
            case SQL_TYPE_TIME:
                f.type = FieldType::Time;
                break;
            case SQL_BLOB:
                // Blob sub-type 1 is read as text.
                f.type = outMeta->getSubType(&status, i) == 1 ? FieldType::TextBlob : FieldType::Blob;
                break;
            case SQL_BOOLEAN:
                f.type = FieldType::Boolean;
                break;
            default:
                f.type = FieldType::Unknown;
            }
            outType[i] = t;
            outOffset[i] = outMeta->getOffset(&status, i);
            outNullOffset[i] = outMeta->getNullOffset(&status, i);
            outLength[i] = len;
            outCharset[i] = cs;
        }
    }

    // Decides each parameter's wire shape and fills the input message.
    IMessageMetadata* buildInput(ITransaction* tx, std::vector<unsigned char>& buf,
                                 const QString& sqlText) {
        // Returns metadata holding one reference the caller must release, whether it is the
        // statement's own or a rebuilt one. Shapes start from the statement's own on each call and
        // change only where a value cannot be written as declared; any change sets rebuild.
        fbapi::Status status;
        static const QVariant none;
        const unsigned count = unsigned(inShapes.size());
        shapes.assign(inShapes.begin(), inShapes.end());
        values.assign(count, &none);
        converted.resize(count);
        texts.resize(count);
        bool rebuild = false;
        for (unsigned i = 0; i < count; ++i) {
            // An unbound name or a bare "?" reads as the empty value and is sent as NULL.
            const QVariant& v = slotOf[i] >= 0 ? slotValues[size_t(slotOf[i])] : none;
            values[i] = &v;
            ParamShape& s = shapes[i];
            const bool isNull = !v.isValid() || v.isNull();
            const int vt = v.typeId();
            bool textValue = vt == QMetaType::QString || vt == QMetaType::QChar;
            if (!isNull && textValue && isNumberType(s.type)) {
                // Typed numbers are read one way only (pt-BR, as the program shows them).
                const auto n = RowCodec::numberFromText(v.toString());
                // Text that does not parse refuses the whole statement with kConversion, and
                // nothing is run.
                if (!n)
                    refuseInput(dbcodes::kConversion,
                                QStringLiteral("\"%1\" não é um número.").arg(v.toString()),
                                sqlText);
                converted[i] = *n;
                values[i] = &converted[i];
                textValue = false;
            }
            if (!isNull) {
                if (isTextType(s.type)) {
                    texts[i] = win1252::encode(v.toString());
                    // Encoded text longer than the declared length, e.g. 12 bytes for CHAR(10),
                    // turns the parameter into VARYING(12).
                    if (unsigned(texts[i].size()) > s.length) {
                        // Let the engine judge the length against the column ("string
                        // truncation") instead of overrunning the message.
                        s.type = SQL_VARYING;
                        s.length = unsigned(texts[i].size());
                        rebuild = true;
                    }
                } else if (s.type == SQL_BLOB) {
                    // written below, in the statement's transaction
                } else if (textValue || s.type == SQL_NULL ||
                           (s.type != SQL_TIMESTAMP && s.type != SQL_TYPE_DATE &&
                            s.type != SQL_TYPE_TIME && (vt == QMetaType::QDateTime ||
                                                        vt == QMetaType::QDate))) {
                    // Hand the value over as text and let the engine convert it as SQL would.
                    if (vt == QMetaType::QDateTime)
                        texts[i] = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
                    else if (vt == QMetaType::QDate)
                        texts[i] = v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
                    else if (vt == QMetaType::Double || vt == QMetaType::Float)
                        texts[i] = QByteArray::number(v.toDouble(), 'g', 17);
                    else
                        texts[i] = win1252::encode(v.toString());
                    // This branch takes text for a non-text column, parameters the engine left
                    // untyped (SQL_NULL), and dates for columns that are not dates. The parameter
                    // becomes VARYING text in kCharsetWin1252; doubles use 17 significant digits
                    // so they read back as the same double.
                    s.type = SQL_VARYING;
                    // At least one byte of length, since an empty text would otherwise give zero.
                    s.length = std::max<unsigned>(1, unsigned(texts[i].size()));
                    s.scale = 0;
                    s.charset = fbapi::kCharsetWin1252;
                    rebuild = true;
                }
            } else if (s.type == SQL_NULL) {
                // A NULL still needs a concrete type where the engine left none; VARYING(1)
                // serves.
                s.type = SQL_VARYING;
                s.length = 1;
                s.charset = fbapi::kCharsetWin1252;
                rebuild = true;
            }
        }

        IMessageMetadata* meta = inMeta;
        // Taking a reference even when nothing changes lets the caller release whatever it gets.
        meta->addRef();
        if (rebuild) {
            IMetadataBuilder* b = inMeta->getBuilder(&status);
            for (unsigned i = 0; i < count; ++i) {
                const ParamShape& s = shapes[i];
                // "| 1u" makes each parameter nullable, so its null flag can be written.
                b->setType(&status, i, s.type | 1u);
                b->setLength(&status, i, s.length);
                b->setScale(&status, i, s.scale);
                b->setCharSet(&status, i, s.charset);
                if (s.type == SQL_BLOB)
                    b->setSubType(&status, i, int(s.subType));
            }
            // Drops the reference to the statement's own metadata; the builder's result replaces
            // it.
            meta->release();
            meta = b->getMetadata(&status);
            b->release();
        }

        // The message's metadata goes with a refused or failed input.
        try {
            // Rebuilt metadata brings its own length and offsets; otherwise the ones recorded in
            // slot() are used.
            buf.assign(rebuild ? meta->getMessageLength(&status) : inLength, 0);
            for (unsigned i = 0; i < count; ++i) {
                unsigned char* base = buf.data();
                const unsigned off = rebuild ? meta->getOffset(&status, i) : inOffset[i];
                // A null flag of -1 marks NULL and 0 marks a value.
                auto* nullFlag = reinterpret_cast<short*>(
                    base + (rebuild ? meta->getNullOffset(&status, i) : inNullOffset[i]));
                const QVariant& v = *values[i];
                if (!v.isValid() || v.isNull()) {
                    *nullFlag = -1;
                    continue;
                }
                *nullFlag = 0;
                const unsigned t = shapes[i].type;
                const unsigned len = shapes[i].length;
                const int scale = shapes[i].scale;
                unsigned char* p = base + off;
                switch (t) {
                case SQL_VARYING: {
                    const QByteArray& bytes = texts[i];
                    // VARYING is a two-byte length followed by the bytes, clipped to the declared
                    // length.
                    const auto n =
                        static_cast<unsigned short>(std::min<qsizetype>(bytes.size(), len));
                    memcpy(p, &n, 2);
                    memcpy(p + 2, bytes.constData(), n);
                    break;
                }
                case SQL_TEXT: {
                    const QByteArray& bytes = texts[i];
                    // CHAR is padded with spaces to its full length.
                    memset(p, ' ', len);
                    memcpy(p, bytes.constData(), std::min<qsizetype>(bytes.size(), len));
                    break;
                }
                case SQL_SHORT:
                case SQL_LONG:
                case SQL_INT64: {
                    RowCodec::Column column;
                    // A negative wire scale marks a scaled NUMERIC. column.scale takes it as a
                    // positive decimal count, and column.size carries the width as 2, 4 or 8
                    // bytes.
                    column.type = scale < 0 ? FieldType::Numeric : FieldType::Integer;
                    column.size = t == SQL_SHORT ? 2 : t == SQL_LONG ? 4 : 8;
                    column.scale = -scale;
                    QVariant value = v;
                    // For an integer column, a double is rounded half away from zero (2.5 gives
                    // 3). A double that is not finite, or whose magnitude reaches 9.2e18, is not
                    // rounded and is passed on as non-numeric text.
                    if (column.type == FieldType::Integer &&
                        (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)) {
                        const double d = v.toDouble();
                        value = std::isfinite(d) && std::fabs(d) < 9.2e18
                                    ? QVariant(qlonglong(std::llround(d)))
                                    : QVariant(QStringLiteral("x"));
                    }
                    qint64 n = 0;
                    // When scaledInteger gives no value, the statement is refused with
                    // kNumericOutOfRange, naming the parameter (empty for a bare "?").
                    if (!RowCodec::scaledInteger(column, value, n))
                        refuseInput(dbcodes::kNumericOutOfRange,
                                    QStringLiteral("O valor %1 não cabe no parâmetro %2.")
                                        .arg(v.toString(), placeholderNames.value(int(i))),
                                    sqlText);
                    if (t == SQL_SHORT) {
                        const auto x = static_cast<short>(n);
                        memcpy(p, &x, sizeof x);
                    } else if (t == SQL_LONG) {
                        const auto x = static_cast<ISC_LONG>(n);
                        memcpy(p, &x, sizeof x);
                    } else {
                        memcpy(p, &n, sizeof n);
                    }
                    break;
                }
                case SQL_FLOAT: {
                    const float x = v.toFloat();
                    memcpy(p, &x, sizeof x);
                    break;
                }
                case SQL_DOUBLE:
                case SQL_D_FLOAT: {
                    const double x = v.toDouble();
                    memcpy(p, &x, sizeof x);
                    break;
                }
                case SQL_TIMESTAMP: {
                    // A date alone is midnight of that day: no time zone is involved.
                    const bool dateOnly = v.typeId() == QMetaType::QDate;
                    const QDateTime dt = dateOnly ? QDateTime() : v.toDateTime();
                    const QDate day = dateOnly ? v.toDate() : dt.date();
                    // Dates outside RowCodec's range refuse the statement with kDateRange; the
                    // message shows the day as dd/MM/yyyy.
                    if (!RowCodec::inDateRange(day))
                        refuseInput(
                            dbcodes::kDateRange,
                            QStringLiteral(
                                "A data %1 está fora do intervalo aceito pelo banco de dados.")
                                .arg(day.toString(QStringLiteral("dd/MM/yyyy"))),
                            sqlText);
                    ISC_TIMESTAMP ts;
                    if (dateOnly) {
                        ts.timestamp_date = fbapi::util()->encodeDate(day.year(), day.month(), day.day());
                        // A time of 0 is midnight.
                        ts.timestamp_time = 0;
                    } else {
                        ts = encodeTimestamp(dt);
                    }
                    memcpy(p, &ts, sizeof ts);
                    break;
                }
                case SQL_TYPE_DATE: {
                    // A datetime sent to a DATE parameter keeps only its date.
                    const QDate d =
                        v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
                    if (!RowCodec::inDateRange(d))
                        refuseInput(
                            dbcodes::kDateRange,
                            QStringLiteral(
                                "A data %1 está fora do intervalo aceito pelo banco de dados.")
                                .arg(d.toString(QStringLiteral("dd/MM/yyyy"))),
                            sqlText);
                    const ISC_DATE x = fbapi::util()->encodeDate(d.year(), d.month(), d.day());
                    memcpy(p, &x, sizeof x);
                    break;
                }
                case SQL_TYPE_TIME: {
                    // A datetime sent to a TIME parameter keeps only its time; milliseconds are
                    // scaled as in encodeTimestamp.
                    const QTime tm =
                        v.typeId() == QMetaType::QDateTime ? v.toDateTime().time() : v.toTime();
                    const ISC_TIME x = fbapi::util()->encodeTime(tm.hour(), tm.minute(),
                                                                 tm.second(), tm.msec() * 10);
                    memcpy(p, &x, sizeof x);
                    break;
                }
                case SQL_BOOLEAN: {
                    const unsigned char x = v.toBool() ? 1 : 0;
                    memcpy(p, &x, 1);
                    break;
                }
                case SQL_BLOB: {
                    // Byte arrays go as they are; anything else is converted with win1252::encode.
                    const QByteArray bytes = v.typeId() == QMetaType::QByteArray
                                                 ? v.toByteArray()
                                                 : win1252::encode(v.toString());
                    ISC_QUAD id;
                    // The blob is created in tx, the same transaction the statement then runs in.
                    IBlob* blob = connection.attachment()->createBlob(&status, tx, &id, 0, nullptr);
                    try {
                        // Written in 32768-byte segments: 70000 bytes go as 32768, 32768 and 4464.
                        for (qsizetype at = 0; at < bytes.size(); at += 32768) {
                            const auto n = static_cast<unsigned>(
                                std::min<qsizetype>(32768, bytes.size() - at));
                            blob->putSegment(&status, n, bytes.constData() + at);
                        }
                        blob->close(&status);
                    } catch (...) {
                        // A failed write releases the blob handle and passes the error on.
                        blob->release();
                        throw;
                    }
                    // The message carries only the blob id.
                    memcpy(p, &id, sizeof id);
                    break;
                }
                // Types without a case here are sent as NULL.
                default:
                    *nullFlag = -1;
                    break;
                }
            }
        } catch (...) {
            // exec's meta is still null when buildInput throws, so this release is the only one.
            meta->release();
            throw;
        }
        return meta;
    }
};

// Nothing touches the server until prepare or exec.
Query::Query(Connection& connection, const QString& sql)
    : m_connection(connection), m_sql(sql), d(std::make_unique<Impl>(connection)) {}

Query::~Query() { d->releaseStatement(); }

void Query::setSql(const QString& sql) {
    // Identical text keeps the prepared statement and its slots. New text releases the statement,
    // and unslot() returns bound values to the name table, so they apply to the new SQL under the
    // same names.
    if (sql == m_sql)
        return;
    d->releaseStatement();
    m_sql = sql;
}

// A statement from another connection generation counts as unprepared, so the next call prepares
// again.
bool Query::isPrepared() const { return d->stmt && d->generation == m_connection.generation(); }

bool Query::fail(const DbError& error) {
    // Marking the active scope failed makes later exec calls in that scope refuse to run. The
    // function always returns false, for use in return statements.
    m_error = error;
    if (TransactionScope* scope = m_connection.activeScope())
        scope->markFailed();
    m_connection.reportError(error);
    return false;
}

bool Query::prepare() {
    if (isPrepared())
        return true;
    // A stale statement is dropped first. releaseStatement returns its bound values to the name
    // table, so they survive the re-prepare.
    if (d->stmt)
        d->releaseStatement();
    m_error = {};
    if (!m_connection.isOpen())
        return fail(fbapi::clientError(dbcodes::kNetworkError,
                                       QStringLiteral("Não há conexão com o banco de dados."), m_sql));
    d->placeholderNames.clear();
    d->uniqueNames.clear();
    const QString positional = toPositional(m_sql, d->placeholderNames);
    // uniqueNames keeps first-appearance order, and that index becomes the slot.
    for (const QString& n : std::as_const(d->placeholderNames))
        if (!n.isEmpty() && !d->uniqueNames.contains(n))
            d->uniqueNames << n;
    TransactionScope* scope = m_connection.activeScope();
    // Preparing uses the scope's transaction when one is active, otherwise the connection's read
    // transaction. Without either, prepare returns false and sets no error here.
    ITransaction* tx = scope && scope->transaction() ? scope->transaction()
                                                     : m_connection.readTransaction();
    if (!tx)
        return false;
    fbapi::Status status;
    try {
        // The SQL text goes through win1252::encode and is prepared in kDialect with metadata
        // prefetched.
        const QByteArray text = win1252::encode(positional);
        d->stmt = m_connection.attachment()->prepare(&status, tx, unsigned(text.size()),
                                                     text.constData(), fbapi::kDialect,
                                                     IStatement::PREPARE_PREFETCH_METADATA);
        d->generation = m_connection.generation();
        d->stmtType = d->stmt->getType(&status);
        d->inMeta = d->stmt->getInputMetadata(&status);
        d->outMeta = d->stmt->getOutputMetadata(&status);
        d->describeOutput();
        // slot() needs inMeta. placeholderNames line up with the input parameters by position.
        d->slot(d->placeholderNames);
    } catch (const FbException& e) {
        // The error is built before releaseStatement so it carries the SQL text; the partly
        // prepared state is then dropped.
        const DbError err = fbapi::errorFrom(e, m_sql);
        d->releaseStatement();
        return fail(err);
    }
    return true;
}

QStringList Query::parameterNames() {
    // Before prepare, the names come from parsing the text on each call, in the same order prepare
    // would give.
    if (d->placeholderNames.isEmpty() && !m_sql.isEmpty()) {
        QStringList names;
        toPositional(m_sql, names);
        QStringList unique;
        for (const QString& n : std::as_const(names))
            if (!n.isEmpty() && !unique.contains(n))
                unique << n;
        return unique;
    }
    return d->uniqueNames;
}

void Query::bind(const QString& name, const QVariant& value) {
    // Once prepared, the name is looked up as given, then uppercased, and its slot is filled.
    // Otherwise, or for a name the statement lacks, the value waits in bound under the uppercase
    // name: bind("id", 5) fills the slot of :ID.
    if (!d->slotIndex.isEmpty()) {
        auto it = d->slotIndex.constFind(name);
        if (it == d->slotIndex.cend()) it = d->slotIndex.constFind(name.toUpper());
        if (it != d->slotIndex.cend()) {
            d->slotValues[size_t(*it)] = value;
            return;
        }
    }
    d->bound.insert(name.toUpper(), value);
}

void Query::bindAll(const QVariantMap& values) {
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        bind(it.key(), it.value());
}

void Query::clearBindings() {
    // Slots are set to invalid values, which unslot() does not carry back.
    d->bound.clear();
    for (QVariant& v : d->slotValues) v = QVariant();
}

bool Query::exec() {
    // Any open cursor and any pending RETURNING row are dropped first.
    d->releaseCursor();
    m_rowsAffected = 0;
    if (!prepare())
        return false;
    m_error = {};
    TransactionScope* scope = m_connection.activeScope();
    // In a scope that already failed, the statement is refused without reporting again; the error
    // lands only in m_error.
    if (scope && scope->failed()) {
        m_error = fbapi::clientError(dbcodes::kTxNotActive,
                                     QStringLiteral("A transação foi desfeita por um erro anterior."), m_sql);
        return false;
    }
    const bool isSelect =
        d->stmtType == isc_info_sql_stmt_select || d->stmtType == isc_info_sql_stmt_select_for_upd;
    ITransaction* tx = nullptr;
    bool ownTx = false;
    // Inside a scope, its transaction is used for every statement. Outside one, a plain SELECT
    // uses the read transaction, and anything else, including SELECT ... FOR UPDATE, starts a
    // write transaction owned by this call.
    if (scope && scope->transaction()) {
        tx = scope->transaction();
    } else if (isSelect && d->stmtType == isc_info_sql_stmt_select) {
        tx = m_connection.readTransaction();
    } else {
        tx = m_connection.startWriteTransaction();
        ownTx = true;
    }
    if (!tx)
        return false;

    fbapi::Status status;
    IMessageMetadata* meta = nullptr;
    // Undoes what the failed attempt started and hands its error on.
    auto abandon = [&](const DbError& err) {
        // Rolls back only a transaction this call started, and a failed rollback drops the handle.
        // After a commit, tx is null, so nothing is rolled back.
        if (meta) meta->release();
        if (ownTx && tx) {
            fbapi::Status st2;
            try {
                tx->rollback(&st2);
            } catch (const FbException&) {
                tx->release();
            }
        }
        d->releaseCursor();
        return err;
    };
    try {
        std::vector<unsigned char>& inBuf = d->inBuf;
        // The input is built with tx, which also receives any blob parameters written.
        meta = d->buildInput(tx, inBuf, m_sql);
        if (isSelect) {
            // rowTx records the transaction the cursor reads in, for close() to commit when this
            // call owns it.
            d->rs = d->stmt->openCursor(&status, tx, meta, inBuf.data(), d->outMeta, 0);
            d->rowTx = tx;
            // SELECT ... FOR UPDATE outside a scope owns its write transaction until the
            // cursor closes.
            d->rsOwnTx = ownTx;
        } else {
            const bool hasOutput = !d->fields.isEmpty();
            // Statements with output, such as RETURNING, write their single row straight into
            // outBuf. pendingRow lets next() hand it over once.
            d->stmt->execute(&status, tx, meta, inBuf.data(), hasOutput ? d->outMeta : nullptr,
                             hasOutput ? d->outBuf.data() : nullptr);
            // Counted when asked for: over a network the count is one more round trip.
            m_rowsAffected = -1;
            d->pendingRow = hasOutput;
            if (ownTx) {
                // An owned write transaction commits right after execute. tx is cleared so abandon
                // will not roll it back.
                tx->commit(&status);
                tx = nullptr;
            }
            d->rowTx = nullptr;
        }
        // meta is cleared so abandon does not release it twice.
        meta->release();
        meta = nullptr;
    } catch (const InputRefused& r) {
        return fail(abandon(r.error));
    } catch (const FbException& e) {
        return fail(abandon(fbapi::errorFrom(e, m_sql)));
    }
    return true;
}

qint64 Query::rowsAffected() const {
    // A value of -1 means not asked yet. The count is fetched once and cached; with no current
    // statement, or on error, it reads 0.
    if (m_rowsAffected < 0) {
        m_rowsAffected = 0;
        if (d->stmt && d->generation == m_connection.generation()) {
            fbapi::Status status;
            try {
                m_rowsAffected = qint64(d->stmt->getAffectedRecords(&status));
            } catch (const FbException&) {
            }
        }
    }
    return m_rowsAffected;
}

bool Query::next() {
    // A RETURNING row is handed out first, and only once.
    if (d->pendingRow) {
        d->pendingRow = false;
        d->haveRow = true;
        return true;
    }
    d->haveRow = false;
    if (!d->rs)
        return false;
    fbapi::Status status;
    try {
        const int rc = d->rs->fetchNext(&status, d->outBuf.data());
        // Any result other than a row ends the cursor, and close() also commits a transaction the
        // cursor owned.
        if (rc == IStatus::RESULT_OK) {
            d->haveRow = true;
            return true;
        }
        close();
        return false;
    } catch (const FbException& e) {
        const DbError err = fbapi::errorFrom(e, m_sql);
        // A failed fetch drops the cursor handle and reports through fail().
        d->rs->release();
        d->rs = nullptr;
        fail(err);
        return false;
    }
}

void Query::close() {
    // The owned transaction must be read before releaseCursor clears rowTx. A failed commit
    // releases the handle and reports the error.
    ITransaction* ownTx = d->rsOwnTx ? d->rowTx : nullptr;
    d->releaseCursor();
    if (ownTx) {
        fbapi::Status status;
        try {
            ownTx->commit(&status);
        } catch (const FbException& e) {
            ownTx->release();
            fail(fbapi::errorFrom(e, m_sql));
        }
    }
    d->rsOwnTx = false;
}

// Active while a cursor is open or a RETURNING row waits.
bool Query::isActive() const { return d->rs != nullptr || d->pendingRow; }

// Prepares on demand; a query that cannot be prepared has 0 fields.
int Query::fieldCount() { return prepare() ? int(d->fields.size()) : 0; }

const QVector<FieldInfo>& Query::fields() {
    prepare();
    return d->fields;
}

int Query::fieldIndex(const QString& name) {
    // Names are stored uppercase, so the match ignores case: "id" finds "ID". Returns -1 when the
    // name is absent.
    const QString up = name.toUpper();
    const auto& f = fields();
    for (int i = 0; i < f.size(); ++i)
        if (f[i].name == up)
            return i;
    return -1;
}

bool Query::isNull(int index) const {
    // Without a current row, or for an index out of range, every column reads as NULL.
    if (!d->haveRow || index < 0 || index >= d->fields.size())
        return true;
    short flag;
    memcpy(&flag, d->outBuf.data() + d->outNullOffset[size_t(index)], sizeof flag);
    return flag != 0;
}

quint64 Query::blobId(int index) const {
    // Returns 0 for NULL or non-blob columns.
    if (isNull(index) || d->outType[size_t(index)] != SQL_BLOB)
        return 0;
    quint64 id;
    memcpy(&id, d->outBuf.data() + d->outOffset[size_t(index)], sizeof id);
    return id;
}

QByteArrayView Query::rawValue(int index) const {
    // Returns a view into outBuf that is valid only until the next fetch or exec. CHAR loses its
    // trailing spaces, VARYING drops its length prefix, and other types give their raw bytes.
    if (isNull(index))
        return {};
    const auto i = size_t(index);
    const auto* p = reinterpret_cast<const char*>(d->outBuf.data() + d->outOffset[i]);
    switch (d->outType[i]) {
    case SQL_TEXT: {
        qsizetype n = d->outLength[i];
        while (n > 0 && p[n - 1] == ' ')
            --n;
        return QByteArrayView(p, n);
    }
    case SQL_VARYING: {
        unsigned short n;
        memcpy(&n, p, 2);
        return QByteArrayView(p + 2, n);
    }
    default:
        return QByteArrayView(p, qsizetype(d->outLength[i]));
    }
}

QVariant Query::value(int index) {
    // Scaled integers come back as doubles, e.g. a stored 12345 with scale 2 gives 123.45;
    // unscaled ones come back as qlonglong.
    if (isNull(index))
        return QVariant();
    const auto i = size_t(index);
    const unsigned char* p = d->outBuf.data() + d->outOffset[i];
    const FieldInfo& f = d->fields[index];
    switch (d->outType[i]) {
    case SQL_TEXT: {
        qsizetype n = d->outLength[i];
        while (n > 0 && p[n - 1] == ' ')
            --n;
        // CHAR text is decoded with win1252::decode after trailing spaces are trimmed.
        return win1252::decode(reinterpret_cast<const char*>(p), n);
    }
    case SQL_VARYING: {
        unsigned short n;
        memcpy(&n, p, 2);
        return win1252::decode(reinterpret_cast<const char*>(p + 2), n);
    }
    case SQL_SHORT: {
        short x;
        memcpy(&x, p, sizeof x);
        return f.scale ? QVariant(double(x) / double(pow10(f.scale))) : QVariant(qlonglong(x));
    }
    case SQL_LONG: {
        ISC_LONG x;
        memcpy(&x, p, sizeof x);
        return f.scale ? QVariant(double(x) / double(pow10(f.scale))) : QVariant(qlonglong(x));
    }
    case SQL_INT64: {
        qint64 x;
        memcpy(&x, p, sizeof x);
        return f.scale ? QVariant(double(x) / double(pow10(f.scale))) : QVariant(qlonglong(x));
    }
    case SQL_FLOAT: {
        float x;
        memcpy(&x, p, sizeof x);
        return double(x);
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double x;
        memcpy(&x, p, sizeof x);
        return x;
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        memcpy(&ts, p, sizeof ts);
        return decodeTimestamp(ts);
    }
    case SQL_TYPE_DATE: {
        ISC_DATE x;
        memcpy(&x, p, sizeof x);
        unsigned y, mo, dd;
        fbapi::util()->decodeDate(x, &y, &mo, &dd);
        return QDate(int(y), int(mo), int(dd));
    }
    case SQL_TYPE_TIME: {
        ISC_TIME x;
        memcpy(&x, p, sizeof x);
        unsigned h, mi, s, frac;
        fbapi::util()->decodeTime(x, &h, &mi, &s, &frac);
        // Fractions are ten-thousandths of a second, so dividing by 10 gives milliseconds.
        return QTime(int(h), int(mi), int(s), int(frac / 10));
    }
    case SQL_BOOLEAN:
        return *p != 0;
    case SQL_BLOB: {
        bool ok = false;
        // Blob contents are read through the connection by id. Text blobs are decoded; others are
        // returned as bytes.
        const QByteArray bytes = m_connection.readBlob(blobId(index), &ok);
        if (f.type == FieldType::TextBlob)
            return win1252::decode(bytes);
        return bytes;
    }
    default:
        // Unknown types read as an invalid QVariant.
        return QVariant();
    }
}

// An unknown name gives index -1, which reads as NULL.
QVariant Query::value(const QString& name) { return value(fieldIndex(name)); }

bool Query::run(Connection& c, const QString& sql, const QVariantMap& params) {
    // A one-off statement: the connection runs it with the given parameters.
    return c.execute(sql, params);
}
