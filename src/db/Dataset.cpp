/*
 * Runs a SQL statement through a Query on a Connection and holds the fetched rows packed as byte
 * arrays by a RowCodec, with a current row, bof/eof flags and an edit buffer on top of them. Rows
 * are read in batches on demand (ensureFetched, fetchBatch), and with a filter on, positions seen
 * by callers map to storage indexes through m_visible. Edits live in m_buf and m_bufFlags until
 * post() writes an INSERT or UPDATE to the update table and key columns that deriveUpdateTarget
 * works out. A lazy refresh keeps the rows read before from m_staleFrom on, merges the re-opened
 * cursor over them and reads each kept row again by key as it becomes current. Guards and handlers
 * run at each step, and master-detail links, lookup and calculated fields and display settings are
 * layered on the same row storage.
 */
#include "db/Dataset.h"

#include "core/Money.h"
#include "core/Win1252.h"
#include "db/Connection.h"
#include "db/DisplayFormat.h"
#include "db/Query.h"
#include "db/TransactionScope.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QtDebug>

#include <cmath>
#include <iterator>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>

namespace {

// "de -21.474.836,48 a 21.474.836,47": what an integer or scaled column holds.
QString columnRange(const RowCodec::Column& c) {
    // A 2- or 4-byte column gets its signed maximum; every other size is treated as 64-bit.
    const std::int64_t max = c.size == 2   ? 32767
                             : c.size == 4 ? 2147483647
                                           : std::numeric_limits<std::int64_t>::max();
    // Eight-byte columns and more than four decimals get a fixed text, because the bounds would be
    // the 64-bit maximum times step, which does not fit in an int64.
    if (c.scale > 4 || c.size == 8) return QStringLiteral("valor grande demais");
    // step is Money::Scale divided by ten once per decimal, so one unit of the column's last digit
    // becomes step Money units, and the bounds are then formatted with the column's own number of
    // decimals.
    std::int64_t step = Money::Scale;
    for (int k = 0; k < c.scale; ++k)
        step /= 10;
    return QStringLiteral("de %1 a %2")
        .arg(Money::fromUnits(-(max + 1) * step).toString(c.scale),
             Money::fromUnits(max * step).toString(c.scale));
}

// The code the error handler sees for a refused value: the engine's own for the same fault.
qint64 refusalCode(const FieldDef& f, const QVariant& coerced) {
    // A null coerced value skips every range check in checkValue, so only the field's rule can
    // have refused it; that refusal is reported with the conversion code.
    if (coerced.isNull()) return dbcodes::kConversion;
    switch (f.type) {
    case FieldType::Date:
    case FieldType::DateTime:
        return dbcodes::kDateRange;
    case FieldType::String:
    case FieldType::TextBlob:
        return dbcodes::kTransliteration;
    default:
        return dbcodes::kNumericOutOfRange;
    }
}

// Shared empty definition that fieldDef() returns for an out-of-range index, so callers always
// receive a reference.
const FieldDef& missingField() {
    static const FieldDef none;
    return none;
}

// Position of the statement's own ORDER BY (outside brackets, strings and comments), or -1.
qsizetype topLevelOrderBy(const QString& sql) {
    // depth counts open brackets, so an ORDER BY inside a subquery (depth above zero) is passed
    // over; when several match at depth zero, found keeps the last one.
    int depth = 0;
    qsizetype found = -1;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        // Quoted text is skipped to the next matching quote; an unterminated quote ends the scan.
        // A doubled quote such as 'it''s' simply closes one span and opens the next.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = sql.indexOf(c, i + 1);
            i = end < 0 ? n : end;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            // A "--" comment runs to the end of its line, or of the statement when no newline
            // follows.
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (depth == 0 && (c == QLatin1Char('O') || c == QLatin1Char('o')) &&
                   (i == 0 || !sql[i - 1].isLetterOrNumber()) &&
                   sql.mid(i, 5).compare(QLatin1String("ORDER"), Qt::CaseInsensitive) == 0) {
            // The regex confirms ORDER is followed by whitespace and BY as a whole word, checking
            // at most 40 characters. Example: "select a from t order by a" returns 16, the
            // position of "order".
            static const QRegularExpression orderBy(QStringLiteral("^ORDER\\s+BY\\b"),
                                                    QRegularExpression::CaseInsensitiveOption);
            if (orderBy.match(sql.mid(i, 40)).hasMatch())
                found = i;
        }
    }
    return found;
}

// The table of "SELECT ... FROM TABLE [alias] [WHERE ...]": empty when the statement reads
// more than one table.
QString simpleFromTable(const QString& sql) {
    // Group 1 is the table after the first FROM, group 2 a word after it taken as a possible
    // alias, group 3 the rest of the statement.
    static const QRegularExpression re(
        QStringLiteral("^\\s*SELECT\\s.*?\\sFROM\\s+([A-Z0-9_$]+)(?:\\s+(?:AS\\s+)?([A-Z0-9_$]+))?"
                       "\\s*(.*)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(sql);
    if (!m.hasMatch())
        return {};
    static const QStringList clauses = {QStringLiteral("WHERE"), QStringLiteral("ORDER"),
                                        QStringLiteral("GROUP"), QStringLiteral("PLAN"),
                                        QStringLiteral("ROWS"), QStringLiteral("FOR"),
                                        QStringLiteral("HAVING"), QStringLiteral("UNION")};
    // The regex takes a clause keyword right after the table for an alias. Example: "SELECT * FROM
    // CLIENTES WHERE ID = 1" gives alias "WHERE" and rest "ID = 1", rebuilt as "WHERE ID = 1", and
    // the result is "CLIENTES". A join keyword in that place means a second table, so the result
    // is empty.
    const QString alias = m.captured(2).toUpper();
    QString rest = m.captured(3).trimmed();
    if (!alias.isEmpty() && clauses.contains(alias))
        rest = alias + QLatin1Char(' ') + rest;
    else if (alias == QLatin1String("JOIN") || alias == QLatin1String("LEFT") ||
             alias == QLatin1String("INNER") || alias == QLatin1String("RIGHT") ||
             alias == QLatin1String("FULL") || alias == QLatin1String("CROSS") ||
             alias == QLatin1String("NATURAL"))
        return {};
    // A comma or join word after a real alias also means more than one table, e.g. "SELECT * FROM
    // A X JOIN B" has alias X and rest "JOIN B".
    if (rest.startsWith(QLatin1Char(',')) || rest.startsWith(QLatin1String("JOIN"), Qt::CaseInsensitive) ||
        rest.startsWith(QLatin1String("LEFT"), Qt::CaseInsensitive) ||
        rest.startsWith(QLatin1String("INNER"), Qt::CaseInsensitive))
        return {};
    // Uppercased, so it compares directly with the relation names that describeFields uppercases.
    return m.captured(1).toUpper();
}

// Primary keys by database and table; a data module opens the same tables again and again.
QHash<QString, QStringList>& primaryKeyCache() {
    // Keys are database plus "|" plus table; an entry for database plus "|" alone marks that the
    // bulk read of that database's keys has been done. One cache serves every Dataset for the
    // whole run of the program.
    static QHash<QString, QStringList> cache;
    return cache;
}

// Two nulls count as equal whatever their types, a null never equals a non-null, and otherwise
// QVariant equality decides.
bool sameValue(const QVariant& a, const QVariant& b) {
    if (a.isNull() != b.isNull())
        return false;
    if (a.isNull())
        return true;
    return a == b;
}

} // namespace

Dataset::Dataset(Connection& connection, QObject* parent) : QObject(parent), m_conn(connection) {}

Dataset::~Dataset() {
    // Drops the links to the master's signals that setMasterSource made.
    for (const auto& c : std::as_const(m_masterConnections))
        disconnect(c);
}

// ---------------------------------------------------------------------------- definition

bool Dataset::setSql(const QString& sql) {
    // While the first open is deferred, only the statement is replaced; openDeferred will run the
    // new one.
    if (m_openOnUse) { // still opens when first used, on the new statement
        m_sql = sql;
        return true;
    }
    // An open dataset is closed and opened again on the new statement, and the result is that
    // open's result; a closed one just stores it and reports success.
    const bool wasActive = isActive();
    if (wasActive)
        close();
    m_sql = sql;
    return wasActive ? open() : true;
}

QString Dataset::effectiveSql() const {
    // A null m_orderBy means no override, so the statement runs as written. An empty but non-null
    // one, which setOrderBy stores for blank input, removes the statement's own ORDER BY and adds
    // none.
    if (m_orderBy.isNull())
        return m_sql;
    QString sql = m_sql;
    // Example: m_sql "SELECT * FROM T ORDER BY A" with m_orderBy "B DESC" becomes "SELECT * FROM T
    // ORDER BY B DESC".
    const qsizetype at = topLevelOrderBy(sql);
    if (at >= 0)
        sql.truncate(at);
    sql = sql.trimmed();
    if (!m_orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + m_orderBy;
    return sql;
}

void Dataset::setKeyFields(const QStringList& fields) {
    // Declared keys are trimmed and uppercased; on an open dataset they take effect at once,
    // otherwise at the next describeFields.
    m_declaredKeys.clear();
    for (const QString& f : fields)
        m_declaredKeys << f.trimmed().toUpper();
    if (isActive())
        deriveUpdateTarget();
}

void Dataset::setUpdateTable(const QString& table) {
    // Same rule as the keys: uppercased, applied at once only while the dataset is open.
    m_declaredTable = table.trimmed().toUpper();
    if (isActive())
        deriveUpdateTarget();
}

// Parameter names are stored uppercased, so setParam and param match regardless of case; execute
// and rereadRow bind them all with bindAll.
void Dataset::setParam(const QString& name, const QVariant& value) { m_params.insert(name.toUpper(), value); }

QVariant Dataset::param(const QString& name) const { return m_params.value(name.toUpper()); }

bool Dataset::setOrderBy(const QString& orderBy) {
    // Only a comma-separated list of column names (letters, digits, underscore, $ and dots), each
    // with an optional ASC or DESC, is accepted as text to append to the statement.
    static const QRegularExpression valid(
        QStringLiteral("^\\s*[A-Z_][A-Z0-9_$.]*(\\s+(ASC|DESC))?(\\s*,\\s*[A-Z_][A-Z0-9_$.]*(\\s+(ASC|DESC))?)*\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    if (!orderBy.trimmed().isEmpty() && !valid.match(orderBy).hasMatch()) {
        qWarning() << "Dataset: refused ORDER BY" << orderBy;
        return false;
    }
    // Blank input becomes an empty non-null string, which effectiveSql reads as dropping the
    // statement's ORDER BY.
    m_orderBy = orderBy.trimmed().isEmpty() ? QStringLiteral("") : orderBy.trimmed();
    // A deferred or closed dataset uses the new order at its next open; an open one is read again
    // at once and ends on its first row.
    if (m_openOnUse || !isActive())
        return true;
    close();
    return open();
}

void Dataset::addCalculatedField(const QString& name, FieldType type, int size) {
    // Calculated fields are stored in every packed row after the data fields; they are read-only
    // to callers, and setValue accepts them only while onCalcFields runs.
    FieldDef f;
    f.name = name.toUpper();
    f.type = type;
    f.size = size;
    f.kind = FieldDef::Kind::Calculated;
    f.readOnly = true;
    m_declared << f;
}

void Dataset::addLookupField(const QString& name, const QString& keyField, Dataset* lookup,
                             const QString& lookupKeyField, const QString& resultField, int size) {
    // Lookup fields are not stored in rows: lookupValue finds the result in lookup through
    // keyField each time they are read.
    FieldDef f;
    f.name = name.toUpper();
    f.type = FieldType::String;
    f.size = size;
    f.kind = FieldDef::Kind::Lookup;
    f.readOnly = true;
    f.keyField = keyField.toUpper();
    f.lookupDataset = lookup;
    f.lookupKeyField = lookupKeyField.toUpper();
    f.lookupResultField = resultField.toUpper();
    m_declared << f;
    // Any reset, row change, insertion or removal in the lookup dataset drops the cached
    // key-to-result maps.
    if (lookup) {
        connect(lookup, &Dataset::reset, this, &Dataset::invalidateLookups);
        connect(lookup, &Dataset::rowChanged, this, &Dataset::invalidateLookups);
        connect(lookup, &Dataset::rowsInserted, this, &Dataset::invalidateLookups);
        connect(lookup, &Dataset::rowsRemoved, this, &Dataset::invalidateLookups);
    }
}

void Dataset::setDisplayLabel(const QString& field, const QString& label) {
    // Settings are kept by uppercased name so applySettings can apply them again each time
    // describeFields rebuilds the fields; an existing field is updated at once too.
    m_settings[field.toUpper()].label = label;
    if (const int i = fieldIndex(field); i >= 0)
        m_fields[i].displayLabel = label;
}

void Dataset::setDisplayFormat(const QString& field, const QString& format) {
    m_settings[field.toUpper()].format = format;
    // An empty format restores the default that DisplayFormat derives from the field's name and
    // type.
    if (const int i = fieldIndex(field); i >= 0)
        m_fields[i].displayFormat =
            format.isEmpty() ? DisplayFormat::defaultFor(m_fields[i].name, m_fields[i].type)
                             : format;
}

void Dataset::setDisplayWidth(const QString& field, int characters) {
    m_settings[field.toUpper()].width = characters;
    if (const int i = fieldIndex(field); i >= 0)
        m_fields[i].displayWidth = characters;
}

void Dataset::setReadOnly(const QString& field, bool readOnly) {
    // 1 and 0 always override the field's own value, since applySettings applies readOnly and
    // required only when they are 0 or more.
    m_settings[field.toUpper()].readOnly = readOnly ? 1 : 0;
    if (const int i = fieldIndex(field); i >= 0)
        m_fields[i].readOnly = readOnly;
}

void Dataset::setRequired(const QString& field, bool required) {
    m_settings[field.toUpper()].required = required ? 1 : 0;
    if (const int i = fieldIndex(field); i >= 0)
        m_fields[i].required = required;
}

// The default format is set first, so a format from the settings replaces it and a field with no
// settings still gets one.
void Dataset::applySettings(FieldDef& f) const {
    // The column prefix gives the format unless the data module sets another one.
    if (f.displayFormat.isEmpty()) f.displayFormat = DisplayFormat::defaultFor(f.name, f.type);
    const auto it = m_settings.constFind(f.name);
    if (it == m_settings.cend())
        return;
    // A label that is empty but not null still replaces the field's label.
    if (!it->label.isNull())
        f.displayLabel = it->label;
    if (!it->format.isEmpty()) f.displayFormat = it->format;
    if (it->width >= 0)
        f.displayWidth = it->width;
    if (it->readOnly >= 0)
        f.readOnly = it->readOnly == 1;
    if (it->required >= 0)
        f.required = it->required == 1;
}

// ----------------------------------------------------------------------------- lifecycle

bool Dataset::open() {
    // A deferred open is run now, and the result is whether that read succeeded.
    if (m_openOnUse) {
        openDeferred();
        return isActive();
    }
    // An open dataset is not read again: open() on it only reports success.
    if (isActive())
        return true;
    return execute(false);
}

void Dataset::openOnFirstUse() {
    // Only a closed dataset can defer its first read; on an open one the call does nothing.
    if (m_state == State::Inactive) m_openOnUse = true;
}

void Dataset::openDeferred() {
    m_openOnUse = false;
    // The first read runs with this object's signals blocked, so views and detail datasets get no
    // reset, stateChanged or currentChanged from it; the earlier blocking state is restored
    // afterwards.
    const bool wasBlocked = blockSignals(true);
    execute(false);
    blockSignals(wasBlocked);
}

// Runs the statement and reads the first batch. Re-reading keeps the current row by key;
// a detail re-read for its master is not an opening (no afterOpen).
namespace {
// Process-wide count of statement runs; each execute stores the new value in m_readStamp, and
// readCounter() returns the latest value handed out.
quint64 g_reads = 0;
} // namespace

quint64 Dataset::readCounter() { return g_reads; }

bool Dataset::execute(Reopen mode) {
    m_readStamp = ++g_reads;
    // Both refresh modes keep the position. afterOpen runs only for a plain open that is not a
    // reread for the master, which masterChanged marks with m_rereading.
    const bool keepPosition = mode != Reopen::Open;
    const bool opening = !keepPosition && !m_rereading;
    // The current key is taken before the rows are cleared, since keyValues() reads the current
    // row.
    const QVariantList key = keepPosition ? keyValues() : QVariantList();
    const int oldPos = m_cur;
    const QString sql = effectiveSql();
    // One Query serves every run of this dataset; a later run closes it and gives it the statement
    // again.
    if (!m_query)
        m_query = std::make_unique<Query>(m_conn, sql);
    else {
        m_query->close();
        m_query->setSql(sql);
    }
    m_query->clearBindings();
    m_query->bindAll(m_params);
    // The master values bound now are saved so masterChanged can tell whether they changed and
    // rereadRow binds the same ones.
    m_linkValues = masterValues();
    for (int i = 0; i < m_links.size(); ++i)
        m_query->bind(m_links[i].param, m_linkValues.value(i));

    // m_resetting stops fetchBatch and rereadRow from sending per-row signals while the rows are
    // replaced; views get aboutToReset and then reset instead.
    emit aboutToReset();
    m_resetting = true;
    std::vector<QByteArray> previous;
    // For a lazy refresh the old rows move into previous, so stitchPrevious can line them up
    // behind the fresh ones.
    if (mode == Reopen::KeepPositionLazily) previous.swap(m_rows);
    m_calcFailureShown = false;
    m_rows.clear();
    m_staleFrom = -1;
    m_keyQuery.reset();
    m_visible.clear();
    m_postedKeys.clear();
    m_lookupCache.clear();
    clearBuffer();
    m_cur = -1;
    m_bof = m_eof = true;
    // On failure the dataset ends closed without a query, and reset and stateChanged are still
    // sent so views show no rows.
    if (!m_query->exec()) {
        m_allFetched = true;
        m_state = State::Inactive;
        m_query.reset();
        m_resetting = false;
        emit reset();
        emit stateChanged(m_state);
        return false;
    }
    m_allFetched = false;
    describeFields();
    m_state = State::Browse;
    ensureFetched(m_batch); // a first screen; with a filter, of passing rows

    // By default the first row becomes current, or none when nothing passed.
    int pos = visibleCount() > 0 ? 0 : -1;
    if (keepPosition) {
        // A key column missing from the new field list gives -1, which rules out the search by key
        // below.
        QVector<int> keyFields;
        for (const QString& k : std::as_const(m_keys))
            keyFields << fieldIndex(k);
        int found = -1;
        // The old current row is looked for first among the fresh rows, then stitchPrevious tries
        // to put the old rows behind them.
        if (mode == Reopen::KeepPositionLazily && oldPos >= 0 && oldPos < int(previous.size())) {
            // Among the rows read so far, then where the rows read before take over.
            for (int i = 0; i < int(m_rows.size()) && found < 0; ++i)
                if (sameKey(m_rows[size_t(i)], previous[size_t(oldPos)])) found = i;
            if (found < 0) found = stitchPrevious(previous, oldPos);
        }
        // findRow reads on through the cursor until the key is found, which can mean reading every
        // row.
        if (found < 0 && !key.isEmpty() && !keyFields.contains(-1) && !keyFields.isEmpty())
            found = findRow(keyFields, key, Exact);
        if (found >= 0) {
            pos = found;
        } else if (oldPos > 0) {
            ensureFetched(oldPos + 1);
            pos = std::min(oldPos, visibleCount() - 1);
        }
    }
    m_cur = pos;
    m_bof = pos <= 0;
    m_eof = visibleCount() == 0;
    m_resetting = false;
    emit reset();
    emit stateChanged(m_state);
    emit currentChanged(m_cur);
    // Every successful run ends with afterScroll, but afterOpen only for a real opening.
    if (opening)
        runHandler(afterOpen);
    runHandler(afterScroll);
    return true;
}

void Dataset::describeFields() {
    // Fields are laid out in a fixed order: query columns at [0, m_dataCount), calculated fields
    // at [m_dataCount, m_storedCount), lookup fields after that. Codec columns cover only the
    // stored ones, plus the calculated mark.
    const QVector<FieldInfo>& info = m_query->fields();
    QVector<FieldDef> fields;
    fields.reserve(info.size() + m_declared.size());
    QVector<RowCodec::Column> columns;
    columns.reserve(info.size() + m_declared.size());
    for (const FieldInfo& fi : info) {
        FieldDef f;
        f.name = fi.name;
        f.type = fi.type;
        f.size = fi.size;
        f.scale = fi.scale;
        f.relation = fi.relation.trimmed().toUpper();
        f.column = fi.column.trimmed().toUpper();
        // A column the engine declares NOT NULL starts out required; a setting can still change
        // that.
        f.required = !fi.nullable;
        applySettings(f);
        fields << f;
        columns << RowCodec::Column{fi.type, fi.size, fi.scale};
    }
    m_dataCount = int(fields.size());
    for (const FieldDef& d : std::as_const(m_declared)) {
        if (d.isCalculated()) {
            FieldDef f = d;
            applySettings(f);
            fields << f;
            // Calculated Integer and Double values are always stored in 8 bytes, whatever size was
            // declared.
            const int size = (f.type == FieldType::Integer || f.type == FieldType::Double) ? 8 : f.size;
            columns << RowCodec::Column{f.type, size, f.scale};
        }
    }
    m_storedCount = int(fields.size());
    m_calcMark = -1;
    // With any calculated field, a 2-byte integer column after them is the mark that
    // appendCalculated sets to 1 once a row's calculated values are stored.
    if (m_storedCount > m_dataCount) {
        m_calcMark = m_storedCount;
        columns << RowCodec::Column{FieldType::Integer, 2, 0};
    }
    for (const FieldDef& d : std::as_const(m_declared)) {
        if (d.isLookup()) {
            FieldDef f = d;
            applySettings(f);
            fields << f;
        }
    }
    m_fields = fields;
    m_fieldIndex.clear();
    // When two fields share a name, as with an ID column from each table of a join, the name finds
    // the first one.
    for (int i = 0; i < m_fields.size(); ++i)
        if (!m_fieldIndex.contains(m_fields[i].name))
            m_fieldIndex.insert(m_fields[i].name, i);
    m_codec.setColumns(columns);
    deriveUpdateTarget();
}

void Dataset::deriveUpdateTarget() {
    // The update table is, in order: the declared one, the table of a single-table statement, then
    // the one relation shared by every data field that has one. Example: fields from CLIENTES and
    // CIDADES give no table.
    m_table = m_declaredTable;
    if (m_table.isEmpty())
        m_table = simpleFromTable(m_sql);
    if (m_table.isEmpty()) {
        QString only;
        for (int i = 0; i < m_dataCount; ++i) {
            const QString& r = m_fields[i].relation;
            if (r.isEmpty())
                continue;
            if (!only.isEmpty() && only != r) {
                only.clear();
                break;
            }
            only = r;
        }
        m_table = only;
    }
    // Declared keys win; without an update table there is nothing to look keys up for.
    m_keys = m_declaredKeys;
    if (!m_keys.isEmpty() || m_table.isEmpty())
        return;
    const QString databaseKey = m_conn.params().database + QLatin1Char('|');
    const QString cacheKey = databaseKey + m_table;
    auto& cache = primaryKeyCache();
    // The first dataset of a database reads the primary keys of all its tables in one
    // statement (a table created later is looked up on its own below).
    if (!cache.contains(databaseKey)) {
        Query all(m_conn, QStringLiteral(
                              "SELECT C.RDB$RELATION_NAME, S.RDB$FIELD_NAME FROM RDB$RELATION_CONSTRAINTS C "
                              "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                              "WHERE C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                              "ORDER BY C.RDB$RELATION_NAME, S.RDB$FIELD_POSITION"));
        // If the bulk read fails, the dataset is left without keys and the marker is not stored,
        // so the next dataset tries again.
        if (!all.exec())
            return;
        QHash<QString, QStringList> keys;
        while (all.next())
            keys[all.value(0).toString().trimmed().toUpper()] << all.value(1).toString().trimmed().toUpper();
        for (auto k = keys.cbegin(); k != keys.cend(); ++k)
            cache.insert(databaseKey + k.key(), k.value());
        // The marker entry stops the bulk read from running again for this database.
        cache.insert(databaseKey, {});
    }
    auto it = cache.constFind(cacheKey);
    // A table missing from the bulk read is queried on its own; its result, even an empty list for
    // a table without a primary key, is cached so the question is not asked again.
    if (it == cache.cend()) {
        Query q(m_conn, QStringLiteral(
                            "SELECT S.RDB$FIELD_NAME FROM RDB$RELATION_CONSTRAINTS C "
                            "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                            "WHERE C.RDB$RELATION_NAME = :TABELA AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                            "ORDER BY S.RDB$FIELD_POSITION"));
        q.bind(QStringLiteral("TABELA"), m_table);
        QStringList columns;
        if (!q.exec())
            return;
        while (q.next())
            columns << q.value(0).toString().trimmed().toUpper();
        it = cache.insert(cacheKey, columns);
    }
    // Key columns as this statement names them.
    for (const QString& col : *it) {
        QString name;
        for (int i = 0; i < m_dataCount && name.isEmpty(); ++i)
            if (m_fields[i].column == col && (m_fields[i].relation == m_table || m_fields[i].relation.isEmpty()))
                name = m_fields[i].name;
        if (name.isEmpty()) {
            m_keys.clear();
            return;
        }
        m_keys << name;
    }
}

void Dataset::close() {
    // close() also cancels a deferred open. Unlike execute, it frees the row storage, and an edit
    // in progress is dropped without being posted.
    m_openOnUse = false;
    if (!isActive())
        return;
    emit aboutToReset();
    if (m_query)
        m_query->close();
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_staleFrom = -1;
    m_keyQuery.reset();
    m_visible.clear();
    m_visible.shrink_to_fit();
    m_postedKeys.clear();
    m_lookupCache.clear();
    clearBuffer();
    m_cur = -1;
    m_bof = m_eof = true;
    m_allFetched = true;
    m_state = State::Inactive;
    emit reset();
    emit stateChanged(m_state);
    emit currentChanged(-1);
}

bool Dataset::refresh() {
    if (m_openOnUse) return true; // read when first used
    // checkBrowseMode posts or cancels an edit first; a refused post stops the refresh.
    if (!isActive() || !checkBrowseMode()) return false;
    return execute(canRefreshLazily() ? Reopen::KeepPositionLazily : Reopen::KeepPosition);
}

// Re-reading from the first row up to a row far down costs as much as scrolling there. A
// single-table dataset without a filter instead re-reads its first rows, keeps the rows
// read before for the rest (the current one read again by key at once, any other when it
// becomes current) and lets the re-opened cursor replace them as reading goes on.
bool Dataset::canRefreshLazily() const {
    // The lazy path needs no filter, a key made only of stored data fields (kept rows are compared
    // by their key bytes), a single-table statement, and a current row beyond the first batch,
    // since a plain reread reaches a row within the first batch anyway.
    if (m_filtered || m_keys.isEmpty() || m_cur < m_batch || simpleFromTable(m_sql).isEmpty())
        return false;
    for (const QString& k : m_keys)
        if (fieldIndex(k) < 0 || fieldIndex(k) >= m_dataCount) return false;
    return true;
}

// Key columns are compared on their encoded bytes without decoding; a null matches only a null.
bool Dataset::sameKey(const QByteArray& a, const QByteArray& b) const {
    for (const QString& k : m_keys) {
        const int f = fieldIndex(k);
        const bool nullA = m_codec.isNull(a, f);
        if (nullA != m_codec.isNull(b, f)) return false;
        if (!nullA && m_codec.raw(a, f) != m_codec.raw(b, f)) return false;
    }
    return true;
}

// The rows just read end where one of the rows read before does: the rest of those follow
// them, kept until the cursor reaches them. Returns the current row's new position, or -1
// when the rows cannot be lined up (then the caller reads on from the first row).
int Dataset::stitchPrevious(std::vector<QByteArray>& previous, int previousPos) {
    // Nothing can be lined up when the fresh read is empty, or when it already reached the end and
    // so holds every row.
    if (m_rows.empty() || m_allFetched) return -1;
    const QByteArray& lastRead = m_rows.back();
    int at = -1;
    for (int i = 0; i < int(previous.size()) && at < 0; ++i)
        if (sameKey(previous[size_t(i)], lastRead)) at = i;
    // The line-up point must lie before the old current row. Example: 500 old rows, current 300,
    // 100 fresh rows whose last equals previous[95]: previous[0..95] is dropped, the 100 fresh
    // rows go in front, m_staleFrom is 100 and the current row's new position is 300 - 95 - 1 +
    // 100 = 304.
    if (at < 0 || at >= previousPos) return -1;
    const int read = int(m_rows.size());
    // The new list takes over the storage of the old one: with every row read, a second
    // list of them would raise the peak memory by that much again.
    previous.erase(previous.begin(), previous.begin() + at + 1);
    previous.insert(previous.begin(), std::make_move_iterator(m_rows.begin()),
                    std::make_move_iterator(m_rows.end()));
    m_rows.swap(previous);
    m_staleFrom = read;
    int pos = previousPos - at - 1 + read;
    bool gone = false;
    // The current row is read again at once; if that fails the kept rows are cut off and the
    // caller falls back to a plain reread.
    if (!rereadRow(pos, &gone)) {
        m_rows.resize(size_t(read));
        m_staleFrom = -1;
        return -1;
    }
    // Gone at another workstation: the next row takes its place (read again too).
    while (gone) {
        m_rows.erase(m_rows.begin() + pos);
        if (m_staleFrom >= int(m_rows.size())) m_staleFrom = int(m_rows.size());
        pos = std::min(pos, int(m_rows.size()) - 1);
        if (pos < m_staleFrom || !rereadRow(pos, &gone)) break;
    }
    return pos;
}

// Reads a kept row again by its key. `gone` tells that no such row exists any more.
bool Dataset::rereadRow(int pos, bool* gone) {
    *gone = false;
    if (pos < 0 || pos >= int(m_rows.size())) return false;
    if (!m_keyQuery) {
        QString inner = effectiveSql();
        const qsizetype order = topLevelOrderBy(inner);
        if (order >= 0) inner.truncate(order);
        QStringList where;
        for (int k = 0; k < m_keys.size(); ++k)
            where << QStringLiteral("KEPT_ROW.%1 = :KEPT_ROW_KEY%2").arg(m_keys[k]).arg(k);
        m_keyQuery = std::make_unique<Query>(
            m_conn, QStringLiteral("SELECT * FROM (%1) KEPT_ROW WHERE %2")
                        .arg(inner.trimmed(), where.join(QStringLiteral(" AND "))));
    }
    Query& q = *m_keyQuery;
    q.clearBindings();
    // Parameters and master links are bound as in execute, so the row qualifies by the same
    // conditions as the main cursor.
    q.bindAll(m_params);
    for (int i = 0; i < m_links.size(); ++i)
        q.bind(m_links[i].param, m_linkValues.value(i));
    const QByteArray& kept = m_rows[size_t(pos)];
    for (int k = 0; k < m_keys.size(); ++k)
        q.bind(QStringLiteral("KEPT_ROW_KEY%1").arg(k),
               m_codec.value(kept, fieldIndex(m_keys[k]), nullptr));
    if (!q.exec()) return false;
    // No row and no failure means the row is gone; a failed fetch returns false with gone left
    // false.
    if (!q.next()) {
        *gone = !q.failed();
        return !q.failed();
    }
    m_codec.beginRow(m_scratch);
    m_codec.putFromQuery(m_scratch, q, m_dataCount);
    q.close();
    // The row is stored as an exact-size copy of the scratch buffer, which is reused for the next
    // read.
    m_rows[size_t(pos)] = QByteArray(m_scratch.constData(), m_scratch.size());
    if (!m_resetting) emit rowChanged(pos);
    return true;
}

// Kept rows [first, last] are no longer where the cursor puts rows (deleted or moved at
// another workstation). A row being edited stays.
void Dataset::removeStale(int first, int last) {
    // Works from last to first so the indexes still to be removed in the range do not shift; m_cur
    // moves back once for each row removed before it. m_staleFrom is left for the caller to
    // adjust.
    for (int i = last; i >= first; --i) {
        if (i == m_cur && isEditing()) continue;
        emit rowsAboutToBeRemoved(i, i);
        m_rows.erase(m_rows.begin() + i);
        emit rowsRemoved(i, i);
        if (m_cur > i) --m_cur;
    }
}

// Reads the cursor on over the kept rows: a row that matches the next kept one replaces it,
// kept rows it skipped are gone, and a row found nowhere near is new (or moved) and goes in.
bool Dataset::mergeBatch(int rows) {
    // The current key and position are saved so the end can tell whether the current row changed.
    const QVariantList currentKey = keyValues();
    const int before = m_cur;
    int merged = 0;
    while (merged < rows) {
        if (!m_query->next()) {
            m_allFetched = true;
            break;
        }
        QByteArray row = packFetched();
        // Rows this dataset inserted are skipped here as in fetchBatch.
        if (!m_postedKeys.isEmpty() && m_postedKeys.contains(keyTextOf(row))) continue;
        ++merged;
        const int end = int(m_rows.size());
        int match = -1;
        for (int i = m_staleFrom; i < end && match < 0; ++i)
            if (sameKey(m_rows[size_t(i)], row)) match = i;
        // A match within 8 kept rows means the kept rows before it are gone. Example: m_staleFrom
        // 100, match 103: rows 100 to 102 are removed, the match now at 100 is replaced by the
        // fresh row, and m_staleFrom becomes 101.
        if (match >= 0 && match - m_staleFrom <= 8) {
            removeStale(m_staleFrom, match - 1);
            // removeStale leaves the row being edited, so the row at m_staleFrom is checked again
            // before it is replaced.
            if (m_staleFrom < int(m_rows.size()) && sameKey(m_rows[size_t(m_staleFrom)], row)) {
                // The row being edited keeps its stored bytes, which post() compares the buffer
                // against.
                if (!(m_staleFrom == m_cur && isEditing()))
                    m_rows[size_t(m_staleFrom)] = std::move(row);
                emit rowChanged(m_staleFrom);
                ++m_staleFrom;
                continue;
            }
        } else if (match >= 0) {
            const bool wasCurrent = match == m_cur;
            if (wasCurrent && isEditing()) {
                ++m_staleFrom; // left where it is while it is being edited
                continue;
            }
            removeStale(match, match);
            if (wasCurrent)
                m_cur = m_staleFrom;
            else if (m_cur >= m_staleFrom)
                ++m_cur;
            emit rowsAboutToBeInserted(m_staleFrom, m_staleFrom);
            m_rows.insert(m_rows.begin() + m_staleFrom, std::move(row));
            emit rowsInserted(m_staleFrom, m_staleFrom);
            ++m_staleFrom;
            continue;
        }
        // A row found nowhere among the kept rows is new and goes in at m_staleFrom, in front of
        // the kept rows.
        emit rowsAboutToBeInserted(m_staleFrom, m_staleFrom);
        m_rows.insert(m_rows.begin() + m_staleFrom, std::move(row));
        emit rowsInserted(m_staleFrom, m_staleFrom);
        if (m_cur >= m_staleFrom) ++m_cur;
        ++m_staleFrom;
    }
    // At the end of the cursor, every kept row not yet matched is gone.
    if (m_allFetched) {
        m_query->close();
        if (m_staleFrom < int(m_rows.size())) removeStale(m_staleFrom, int(m_rows.size()) - 1);
        m_staleFrom = -1;
    }
    if (m_cur >= int(m_rows.size())) m_cur = int(m_rows.size()) - 1;
    m_eof = m_rows.empty();
    if (m_cur != before || keyValues() != currentKey) {
        emit currentChanged(m_cur);
        // afterScroll runs only when the current key changed, not when rows were merely added or
        // removed before it.
        if (keyValues() != currentKey) runHandler(afterScroll);
    }
    // True while rows were merged or more remain, as fetchBatch returns.
    return merged > 0 || !m_allFetched;
}

// ------------------------------------------------------------------------------ fetching

QByteArray Dataset::packFetched() {
    // Only the data columns come from the query; calculated values are added later by
    // appendCalculated.
    m_codec.beginRow(m_scratch);
    m_codec.putFromQuery(m_scratch, *m_query, m_dataCount);
    return QByteArray(m_scratch.constData(), m_scratch.size());
}

// Runs onCalcFields on a packed row holding its data fields and appends the results and
// the mark that they are there.
void Dataset::appendCalculated(QByteArray& row) const {
    // calc starts as nulls, so a calculated field the handler does not set is stored null.
    std::vector<QVariant> calc(size_t(m_storedCount - m_dataCount));
    if (onCalcFields) {
        // While onCalcFields runs, value() and setValue() are pointed at this row and at calc; the
        // previous context is saved and restored so calculations nested in other row reads keep
        // working.
        const QByteArray* savedRow = m_ctxRow;
        auto* savedCalc = m_ctxCalc;
        m_ctxRow = &row;
        m_ctxCalc = &calc;
        // The const_cast lets const reads store calculated values on demand.
        auto* self = const_cast<Dataset*>(this);
        const bool wasInCalc = self->m_inCalc;
        self->m_inCalc = true;
        self->runHandler(onCalcFields);
        self->m_inCalc = wasInCalc;
        m_ctxRow = savedRow;
        m_ctxCalc = savedCalc;
    }
    for (int i = m_dataCount; i < m_storedCount; ++i)
        m_codec.put(row, i, calc[size_t(i - m_dataCount)]);
    // The mark is written last, after every calculated value has been put into the row.
    if (m_calcMark >= 0)
        m_codec.put(row, m_calcMark, 1);
}

bool Dataset::fetchBatch(int rows) {
    if (!m_query || m_allFetched) return false;
    // While kept rows remain, reading merges over them instead of appending.
    if (m_staleFrom >= 0) return mergeBatch(rows);
    // Rows are collected first, so a single pair of insert signals covers the whole batch.
    std::vector<QByteArray> fresh;
    fresh.reserve(size_t(rows));
    while (int(fresh.size()) < rows) {
        if (!m_query->next()) {
            m_allFetched = true;
            break;
        }
        QByteArray row = packFetched();
        // A row this dataset inserted may turn up again further down the open cursor.
        if (!m_postedKeys.isEmpty() && m_postedKeys.contains(keyTextOf(row)))
            continue;
        fresh.push_back(std::move(row));
    }
    if (m_allFetched)
        m_query->close();
    if (fresh.empty())
        return false;
    std::vector<int> passing;
    if (m_filtered) {
        for (size_t i = 0; i < fresh.size(); ++i)
            if (passesFilter(fresh[i]))
                passing.push_back(int(m_rows.size() + i));
    }
    const int first = visibleCount();
    const int added = m_filtered ? int(passing.size()) : int(fresh.size());
    // Insert signals are suppressed while execute or setFiltered resets the rows; views get one
    // reset instead.
    if (added > 0 && !m_resetting)
        emit rowsAboutToBeInserted(first, first + added - 1);
    for (auto& r : fresh)
        m_rows.push_back(std::move(r));
    if (m_filtered)
        m_visible.insert(m_visible.end(), passing.begin(), passing.end());
    if (added > 0 && !m_resetting)
        emit rowsInserted(first, first + added - 1);
    // True when visible rows were added or more remain, so callers keep reading through batches
    // that the filter empties.
    return added > 0 || !m_allFetched;
}

bool Dataset::ensureFetched(int visibleRows) {
    // Reads batch after batch until visibleRows rows are visible or the cursor ends, e.g. next()
    // asks for the current index plus 2 to know a following row exists.
    while (visibleCount() < visibleRows && !m_allFetched)
        fetchBatch(m_batch);
    return visibleCount() >= visibleRows;
}

bool Dataset::fetchMore() {
    openIfDeferred();
    const int before = visibleCount();
    // Keeps reading until at least one more row is visible or the cursor ends.
    while (visibleCount() == before && !m_allFetched)
        fetchBatch(m_batch);
    return visibleCount() > before;
}

void Dataset::fetchAll() {
    openIfDeferred();
    while (!m_allFetched)
        fetchBatch(std::max(m_batch, 1000));
}

// ---------------------------------------------------------------------------- navigation

void Dataset::moveTo(int pos) {
    // A row kept from before a refresh is read again as it becomes current.
    if (m_staleFrom >= 0 && pos >= m_staleFrom && !isEditing()) {
        bool gone = false;
        if (rereadRow(pos, &gone) && gone) {
            removeStale(pos, pos);
            pos = std::min(pos, int(m_rows.size()) - 1);
        }
    }
    m_cur = pos;
    emit currentChanged(pos);
    runHandler(afterScroll);
}

bool Dataset::first() {
    openIfDeferred();
    // checkBrowseMode posts or cancels an edit first; if that is refused the cursor does not move.
    if (!isActive() || !checkBrowseMode())
        return false;
    const bool any = visibleCount() > 0;
    if (any)
        moveTo(0);
    // bof is set even when there are no rows, together with eof.
    m_bof = true;
    m_eof = !any;
    return any;
}

bool Dataset::last() {
    openIfDeferred();
    if (!isActive() || !checkBrowseMode())
        return false;
    // last() reads every row first.
    fetchAll();
    const int n = visibleCount();
    if (n > 0)
        moveTo(n - 1);
    m_eof = true;
    m_bof = n == 0;
    return n > 0;
}

bool Dataset::next() {
    openIfDeferred();
    if (!isActive() || !checkBrowseMode())
        return false;
    // Example: current 9 with 10 rows read asks ensureFetched for 11, which reads on until a row
    // 10 exists or the cursor ends.
    if (m_cur + 1 < visibleCount() || ensureFetched(m_cur + 2)) {
        moveTo(m_cur + 1);
        m_bof = m_eof = false;
        return true;
    }
    m_eof = true;
    return false;
}

bool Dataset::prior() {
    openIfDeferred();
    if (!isActive() || !checkBrowseMode())
        return false;
    if (m_cur > 0) {
        moveTo(m_cur - 1);
        m_bof = m_eof = false;
        return true;
    }
    m_bof = true;
    return false;
}

int Dataset::moveBy(int distance) {
    openIfDeferred();
    if (!isActive() || distance == 0 || !checkBrowseMode())
        return 0;
    // Only forward moves fetch; the target is clamped to the rows there are.
    int target = m_cur + distance;
    if (distance > 0)
        ensureFetched(target + 1);
    const int n = visibleCount();
    m_bof = m_eof = false;
    if (target >= n) {
        target = n - 1;
        m_eof = true;
    }
    if (target < 0) {
        target = n > 0 ? 0 : -1;
        m_bof = true;
    }
    // Returns the distance actually moved. Example: current 5 and distance -10 gives target 0, bof
    // set, result -5.
    const int moved = target - m_cur;
    if (moved != 0)
        moveTo(target);
    return moved;
}

int Dataset::recordCount() {
    openIfDeferred();
    // Counting means reading every row.
    fetchAll();
    return visibleCount();
}

bool Dataset::setRecNo(int row) {
    openIfDeferred();
    if (!isActive() || row < 0)
        return false;
    // The current row returns true at once, without posting or cancelling an edit.
    if (row == m_cur)
        return true;
    if (!checkBrowseMode() || !ensureFetched(row + 1))
        return false;
    moveTo(row);
    m_bof = m_eof = false;
    return true;
}

bool Dataset::locate(const QString& field, const QVariant& value, LocateOptions options) {
    return locate(QStringList{field}, QVariantList{value}, options);
}

// All fields must exist; a missing one is warned about and fails the search.
bool Dataset::locate(const QStringList& fields, const QVariantList& values, LocateOptions options) {
    openIfDeferred();
    if (!isActive() || fields.size() != values.size() || fields.isEmpty() || !checkBrowseMode())
        return false;
    QVector<int> idx;
    for (const QString& f : fields) {
        const int i = fieldIndex(f);
        if (i < 0) {
            qWarning() << "Dataset::locate: no field" << f;
            return false;
        }
        idx << i;
    }
    const int pos = findRow(idx, values, options);
    if (pos < 0)
        return false;
    // afterScroll runs only when a different row becomes current.
    if (pos != m_cur)
        moveTo(pos);
    m_bof = m_eof = false;
    return true;
}

int Dataset::findRow(const QVector<int>& fields, const QVariantList& values, LocateOptions options) {
    // Coerce the searched values once; text searched as text.
    QVariantList needles;
    for (int k = 0; k < fields.size(); ++k) {
        const FieldDef& f = m_fields[fields[k]];
        QVariant v = values[k];
        // Text searched case-insensitively or by prefix stays the caller's text; every other
        // needle is coerced to the field's type, and a value that will not coerce finds nothing.
        if (!(options & (CaseInsensitive | Prefix)) || f.type != FieldType::String) {
            QVariant c;
            if (!RowCodec::coerce(f.type, v, c))
                return -1;
            v = c;
        }
        needles << v;
    }
    int pos = 0;
    // Scans the visible rows, then reads more and carries on from where it stopped, until a match
    // or the end of the cursor.
    for (;;) {
        for (; pos < visibleCount(); ++pos) {
            const QByteArray& row = rowAt(pos);
            bool all = true;
            for (int k = 0; k < fields.size() && all; ++k)
                all = rowMatches(row, fields[k], needles[k], options);
            if (all)
                return pos;
        }
        // fetchAll merges the kept rows away (m_staleFrom ends -1), so the second pass searches
        // only rows as the database holds them.
        if (m_staleFrom >= 0) {
            // Kept rows were searched as they were: read them all again and search anew.
            fetchAll();
            pos = 0;
            continue;
        }
        if (m_allFetched || !fetchMore()) return -1;
    }
}

bool Dataset::rowMatches(const QByteArray& row, int field, const QVariant& needle, LocateOptions options) const {
    const FieldDef& f = m_fields[field];
    // Lookup fields are not in the packed row, so they always take the decoding path.
    if (field < m_storedCount && f.type == FieldType::String && !(options & (CaseInsensitive | Prefix)) &&
        !needle.isNull()) {
        // Exact text: compare the stored bytes, no decoding per row.
        if (field >= m_dataCount) ensureCalculated(row);
        if (m_codec.isNull(row, field))
            return false;
        return m_codec.raw(row, field) == QByteArrayView(win1252::encode(needle.toString()));
    }
    const QVariant v = storedValue(row, field);
    // A null needle matches only a null value.
    if (needle.isNull())
        return v.isNull();
    if (v.isNull())
        return false;
    switch (f.type) {
    case FieldType::String:
    case FieldType::TextBlob: {
        const QString s = v.toString();
        const QString n = needle.toString();
        const Qt::CaseSensitivity cs = (options & CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        return (options & Prefix) ? s.startsWith(n, cs) : s.compare(n, cs) == 0;
    }
    case FieldType::Numeric: {
        // Numeric values are compared after rounding to the field's decimals. Example: scale 2,
        // 10.004 and 10.0 both give 1000 and match.
        const double scale = std::pow(10.0, f.scale);
        return std::llround(v.toDouble() * scale) == std::llround(needle.toDouble() * scale);
    }
    case FieldType::Double:
        return v.toDouble() == needle.toDouble();
    case FieldType::Integer:
        return v.toLongLong() == needle.toLongLong();
    default:
        return v == needle;
    }
}

// ------------------------------------------------------------------------------- editing

void Dataset::setState(State s) {
    // stateChanged is sent only on an actual change.
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged(s);
}

void Dataset::clearBuffer() {
    m_buf.clear();
    m_bufFlags.clear();
    m_modified = false;
}

bool Dataset::checkBrowseMode() {
    openIfDeferred();
    // Leaving an edit posts when something was modified and cancels otherwise; the result is that
    // post's or cancel's result.
    if (!isEditing())
        return isActive();
    return m_modified ? post() : cancel();
}

bool Dataset::edit() {
    openIfDeferred();
    if (!isActive())
        return false;
    // Asking to edit while already editing or inserting succeeds without touching the buffer.
    if (isEditing())
        return true;
    if (m_cur < 0)
        return false;
    if (!runGuard(beforeEdit))
        return false;
    // The buffer starts all null with no flags: value() keeps reading the stored row until
    // setValue marks a field Loaded.
    m_buf.assign(size_t(fieldCount()), QVariant());
    m_bufFlags.assign(size_t(fieldCount()), 0);
    m_modified = false;
    setState(State::Edit);
    if (!runHandler(afterEdit)) {
        // The edit did not start after all: the row stays as it was.
        clearBuffer();
        setState(State::Browse);
        emit rowChanged(m_cur);
        return false;
    }
    return true;
}

// What Insert and Append share: leave the current row, save a new master first (a detail
// row never refers to an unsaved master; the master goes back to edit), BeforeInsert.
bool Dataset::readyToInsert() {
    if (!isActive() || !checkBrowseMode())
        return false;
    // A master still being inserted is posted and put back into edit, so the detail's reference
    // points at a saved row; if either step fails, nothing is inserted.
    if (m_master && m_postMasterOnInsert && m_master->state() == State::Insert) {
        if (!m_master->post() || !m_master->edit())
            return false;
    }
    return runGuard(beforeInsert);
}

bool Dataset::insert() {
    if (!readyToInsert()) return false;
    // A new row never goes among rows kept from before a refresh.
    if (m_staleFrom >= 0 && m_cur >= m_staleFrom) fetchAll();
    // Inserts before the current row, or as the first row when there is none.
    return insertRowAt(m_cur < 0 ? 0 : m_cur, m_codec.emptyRow());
}

bool Dataset::append() {
    if (!readyToInsert())
        return false;
    // append() reads every row so the new one goes after the last.
    fetchAll();
    return insertRowAt(visibleCount(), m_codec.emptyRow());
}

// Puts a new, empty row at a visible position and starts inserting it.
bool Dataset::insertRowAt(int pos, const QByteArray& row) {
    const int before = m_cur;
    // The visible position maps to a storage index; past the end the row is appended to storage.
    const int at = pos < visibleCount() ? rowIndex(pos) : int(m_rows.size());
    emit rowsAboutToBeInserted(pos, pos);
    m_rows.insert(m_rows.begin() + at, row);
    if (m_staleFrom >= 0 && at < m_staleFrom) ++m_staleFrom;
    // Every storage index at or after the insertion point shifts by one, and the new row is listed
    // as visible whether or not it would pass the filter.
    if (m_filtered) {
        for (int& v : m_visible)
            if (v >= at)
                ++v;
        m_visible.insert(m_visible.begin() + pos, at);
    }
    emit rowsInserted(pos, pos);
    m_cur = pos;
    m_bof = m_eof = false;
    m_buf.assign(size_t(fieldCount()), QVariant());
    // Every field is marked Loaded, so value() reads the buffer's nulls instead of the empty
    // stored row.
    m_bufFlags.assign(size_t(fieldCount()), Loaded);
    m_modified = false;
    setState(State::Insert);
    // The detail's reference to its master.
    if (m_master) {
        const QVariantList values = masterValues();
        for (int i = 0; i < m_links.size(); ++i) {
            const int f = fieldIndex(m_links[i].param);
            if (f >= 0 && f < m_dataCount) {
                QVariant v;
                RowCodec::coerce(m_fields[f].type, values.value(i), v);
                m_buf[size_t(f)] = v;
                m_bufFlags[size_t(f)] = Loaded | Modified;
            }
        }
    }
    calculateEditBuffer();
    emit currentChanged(m_cur);
    // The new row's defaults could not be set: the row is removed and the previous position is
    // restored as far as the rows allow.
    if (!runHandler(afterInsert)) {
        // The new row's defaults could not be set: no half-made row, back where it was.
        clearBuffer();
        setState(State::Browse);
        removeRowAt(m_cur);
        m_cur = std::min(before, visibleCount() - 1);
        m_bof = m_cur <= 0;
        m_eof = visibleCount() == 0;
        emit currentChanged(m_cur);
        return false;
    }
    runHandler(afterScroll);
    return true;
}

void Dataset::removeRowAt(int pos) {
    // Undoes insertRowAt's bookkeeping: the storage indexes after the removed row shift back by
    // one.
    const int at = rowIndex(pos);
    emit rowsAboutToBeRemoved(pos, pos);
    m_rows.erase(m_rows.begin() + at);
    if (m_staleFrom >= 0 && at < m_staleFrom) --m_staleFrom;
    if (m_filtered) {
        m_visible.erase(m_visible.begin() + pos);
        for (int& v : m_visible)
            if (v > at)
                --v;
    }
    emit rowsRemoved(pos, pos);
}

bool Dataset::setValue(const QString& field, const QVariant& value) {
    const int i = fieldIndex(field);
    if (i < 0) {
        qWarning() << "Dataset::setValue: no field" << field;
        return false;
    }
    return setValue(i, value);
}

bool Dataset::setValue(int field, const QVariant& value) {
    openIfDeferred();
    if (field < 0 || field >= fieldCount())
        return false;
    const FieldDef& f = m_fields[field];
    // During onCalcFields a calculated field takes its value here: into calc during
    // appendCalculated, into the edit buffer during calculateEditBuffer.
    if (f.isCalculated() && m_inCalc) {
        QVariant v;
        if (!RowCodec::coerce(f.type, value, v))
            return false;
        if (m_ctxCalc) {
            (*m_ctxCalc)[size_t(field - m_dataCount)] = v;
        } else if (isEditing()) {
            m_buf[size_t(field)] = v;
            m_bufFlags[size_t(field)] |= Loaded;
        }
        return true;
    }
    // Otherwise only an editing dataset accepts a value, and only for a writable data field
    // outside a calculation.
    if (!isEditing() || f.readOnly || f.isLookup() || f.isCalculated() || m_inCalc) {
        qWarning() << "Dataset::setValue: cannot set" << f.name << "now";
        return false;
    }
    QVariant v;
    // typed is false, so neither length nor encoding is checked; text that is too long is cut
    // instead. Example: size 10, "ABCDEFGHIJKL" is stored as "ABCDEFGHIJ".
    const QString refused = checkValue(field, value, false, &v);
    if (!refused.isEmpty()) {
        // A value that is not a number or a date at all is only refused (the caller learns
        // it from the result, a bound control shows checkValue()'s words); one that is but
        // does not fit, or that the field's rule refuses, is reported.
        if (RowCodec::coerce(f.type, value, v)) reportFailure(refusalCode(f, v), refused);
        return false;
    }
    if (f.type == FieldType::String && f.size > 0 && !v.isNull() && v.toString().size() > f.size)
        v = v.toString().left(f.size);
    m_buf[size_t(field)] = v;
    m_bufFlags[size_t(field)] = Loaded | Modified;
    m_modified = true;
    // Calculated fields are worked out again after every change.
    calculateEditBuffer();
    emit fieldChanged(field);
    emit rowChanged(m_cur);
    return true;
}

void Dataset::setFieldRule(const QString& field, FieldRule rule) {
    // An empty rule removes the field's rule.
    if (rule)
        m_rules.insert(field.toUpper(), std::move(rule));
    else
        m_rules.remove(field.toUpper());
}

// Returns an empty string for an accepted value, otherwise the message for the user. The checks
// run in order: conversion, range by type, then the field's rule on the coerced value.
QString Dataset::checkValue(int field, const QVariant& value, bool typed, QVariant* coerced) const {
    openIfDeferred();
    if (field < 0 || field >= fieldCount()) return QStringLiteral("O campo não existe.");
    const FieldDef& f = m_fields[field];
    const QString name = f.label();
    QVariant v;
    if (!RowCodec::coerce(f.type, value, v)) {
        switch (f.type) {
        case FieldType::Date:
        case FieldType::DateTime:
            return QStringLiteral("\"%1\" não é uma data válida para o campo %2.")
                .arg(value.toString(), name);
        case FieldType::Time:
            return QStringLiteral("\"%1\" não é uma hora válida para o campo %2.")
                .arg(value.toString(), name);
        case FieldType::Integer:
            return QStringLiteral("\"%1\" não é um número inteiro válido para o campo %2.")
                .arg(value.toString(), name);
        default:
            return QStringLiteral("\"%1\" não é um número válido para o campo %2.")
                .arg(value.toString(), name);
        }
    }
    if (coerced) *coerced = v;
    if (!v.isNull()) {
        switch (f.type) {
        case FieldType::Integer:
        case FieldType::Numeric:
            if (f.kind == FieldDef::Kind::Data) {
                RowCodec::Column c;
                c.type = f.type;
                // Data fields only; a size other than 2 or 4 is checked as an 8-byte column.
                c.size = f.size == 2 || f.size == 4 ? f.size : 8;
                c.scale = f.scale;
                qint64 n = 0;
                if (!RowCodec::scaledInteger(c, v, n))
                    return QStringLiteral("O valor %1 não cabe no campo %2 (%3).")
                        .arg(value.toString(), name, columnRange(c));
            }
            break;
        case FieldType::Double:
            // Amounts go through the money type, which holds fourteen whole digits.
            if (std::fabs(v.toDouble()) >= 1e14)
                return QStringLiteral("O valor %1 é grande demais para o campo %2.")
                    .arg(value.toString(), name);
            break;
        case FieldType::Date:
        case FieldType::DateTime: {
            const QDate d = f.type == FieldType::Date ? v.toDate() : v.toDateTime().date();
            if (!RowCodec::inDateRange(d))
                return QStringLiteral(
                           "A data %1 do campo %2 está fora do intervalo aceito (%3 a %4).")
                    .arg(d.toString(QStringLiteral("dd/MM/yyyy")), name,
                         RowCodec::minDate().toString(QStringLiteral("dd/MM/yyyy")),
                         RowCodec::maxDate().toString(QStringLiteral("dd/MM/yyyy")));
            break;
        }
        case FieldType::String:
        case FieldType::TextBlob:
            // Only text typed by the user is checked for unencodable characters and length.
            if (typed) {
                const QString t = v.toString();
                if (const QString bad = RowCodec::unencodable(t); !bad.isEmpty())
                    return QStringLiteral("O caractere \"%1\" não pode ser gravado no campo %2.")
                        .arg(bad, name);
                if (f.type == FieldType::String && f.size > 0 && t.size() > f.size)
                    return QStringLiteral("O campo %1 aceita no máximo %2 caracteres.")
                        .arg(name)
                        .arg(f.size);
            }
            break;
        default:
            break;
        }
    }
    if (const auto rule = m_rules.constFind(f.name.toUpper());
        rule != m_rules.constEnd() && *rule) {
        const QString why = (*rule)(v);
        if (!why.isEmpty()) return why;
    }
    return {};
}

// onCalcFields over the row being edited.
void Dataset::calculateEditBuffer() {
    // Calculated fields are reset to null and marked Loaded, so the handler starts from nothing
    // and value() reads the buffer. m_inCalc keeps a setValue inside the handler from starting
    // another calculation.
    if (m_storedCount == m_dataCount)
        return;
    for (int i = m_dataCount; i < m_storedCount; ++i) {
        m_buf[size_t(i)] = QVariant();
        m_bufFlags[size_t(i)] = Loaded;
    }
    if (!onCalcFields || m_inCalc)
        return;
    m_inCalc = true;
    runHandler(onCalcFields);
    m_inCalc = false;
}

bool Dataset::post() {
    if (!isEditing())
        return isActive();
    // beforePost can refuse, and the edit then stays open.
    if (!runGuard(beforePost))
        return false;
    const bool inserting = m_state == State::Insert;
    const int idx = rowIndex(m_cur);
    const QByteArray& original = m_rows[size_t(idx)];

    QStringList columns;
    QVariantList values;
    for (int i = 0; i < m_dataCount; ++i) {
        // Only fields that are modified and writable are written; on an update, a value equal to
        // the stored one is left out too (blobs are always written). Example: setting NAME from
        // "A" to "A" writes nothing, yet the row is still rebuilt and afterPost runs.
        if (!(m_bufFlags[size_t(i)] & Modified) || !isWritable(i))
            continue;
        const QVariant& v = m_buf[size_t(i)];
        if (!inserting && m_fields[i].type != FieldType::Blob && m_fields[i].type != FieldType::TextBlob &&
            sameValue(v, m_codec.value(original, i, nullptr)))
            continue;
        columns << m_fields[i].column;
        values << v;
    }

    bool wrote = true;
    // An insert always runs, as DEFAULT VALUES when no field was set.
    if (inserting || !columns.isEmpty()) {
        if (m_table.isEmpty()) {
            reportFailure(0, QStringLiteral("Não há tabela de atualização para gravar este registro."));
            return false;
        }
        QString sql;
        if (inserting) {
            QStringList marks;
            for (int k = 0; k < columns.size(); ++k)
                marks << QStringLiteral(":V%1").arg(k);
            sql = columns.isEmpty()
                      ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_table)
                      : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(m_table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        } else {
            if (m_keys.isEmpty()) {
                reportFailure(0, QStringLiteral("Não há colunas-chave para gravar em %1.").arg(m_table));
                return false;
            }
            QStringList sets, where;
            for (int k = 0; k < columns.size(); ++k)
                sets << QStringLiteral("%1 = :V%2").arg(columns[k]).arg(k);
            // The WHERE binds the original key values, so an edit that changes a key column still
            // finds its row.
            for (int k = 0; k < m_keys.size(); ++k)
                where << QStringLiteral("%1 = :K%2").arg(m_fields[fieldIndex(m_keys[k])].column).arg(k);
            sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                      .arg(m_table, sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND ")));
        }
        Query* q = writeQuery(sql);
        q->clearBindings();
        for (int k = 0; k < values.size(); ++k)
            q->bind(QStringLiteral("V%1").arg(k), values[k]);
        if (!inserting)
            for (int k = 0; k < m_keys.size(); ++k)
                q->bind(QStringLiteral("K%1").arg(k), m_codec.value(original, fieldIndex(m_keys[k]), nullptr));
        wrote = q->exec();
        // No row updated: the edit is dropped and the dataset refreshed to show what the database
        // holds.
        if (wrote && !inserting && q->rowsAffected() == 0) {
            reportFailure(kRowNotFound,
                          QStringLiteral("O registro não foi encontrado: foi excluído ou alterado em outra estação."));
            // Nothing of this edit can be written: drop it and show what the database holds.
            clearBuffer();
            setState(State::Browse);
            emit rowChanged(m_cur);
            refresh();
            return false;
        }
    }
    // A failed write leaves the dataset in edit with its buffer.
    if (!wrote)
        return false;

    // The stored row is rebuilt from the buffer for Loaded fields and from the original bytes for
    // the rest, so it shows the edit even for fields that were not written.
    QByteArray row;
    m_codec.beginRow(row);
    for (int i = 0; i < m_dataCount; ++i) {
        if (m_bufFlags[size_t(i)] & Loaded)
            m_codec.put(row, i, m_buf[size_t(i)]);
        else if (!m_codec.isNull(original, i))
            m_codec.putRaw(row, i, m_codec.raw(original, i));
    }
    if (m_storedCount > m_dataCount)
        appendCalculated(row);
    m_rows[size_t(idx)] = QByteArray(row.constData(), row.size());
    // While rows are still unread, the inserted row's key is remembered so the open cursor's copy
    // of it is skipped when it turns up.
    if (inserting && !m_allFetched && !m_keys.isEmpty())
        m_postedKeys.insert(keyTextOf(m_rows[size_t(idx)]));
    clearBuffer();
    setState(State::Browse);
    emit rowChanged(m_cur);
    runHandler(afterPost);
    return true;
}

bool Dataset::cancel() {
    if (!isEditing())
        return isActive();
    // beforeCancel can refuse, and the edit then stays open.
    if (!runGuard(beforeCancel))
        return false;
    const bool inserting = m_state == State::Insert;
    clearBuffer();
    setState(State::Browse);
    // A cancelled insert removes its row; the current position stays, clamped to the last row.
    if (inserting) {
        removeRowAt(m_cur);
        m_cur = std::min(m_cur, visibleCount() - 1);
        m_bof = m_cur <= 0;
        m_eof = visibleCount() == 0;
        emit currentChanged(m_cur);
    } else {
        emit rowChanged(m_cur);
    }
    runHandler(afterCancel);
    return true;
}

bool Dataset::deleteRecord() {
    openIfDeferred();
    if (!isActive() || m_cur < 0) return false;
    // The row and whatever the data module's handlers delete with it (a mirror account, say)
    // go in one transaction: if any of it is refused, nothing is deleted.
    std::optional<TransactionScope> scope;
    // Only a stored row needs the transaction; a row still being inserted is only removed from
    // memory.
    if (m_state != State::Insert) scope.emplace(m_conn);
    if (!runGuard(beforeDelete)) return false;
    const int pos = m_cur;
    const bool stored = m_state != State::Insert;
    // The row and its storage index are saved so a failed commit can put the row back.
    const QByteArray removed = rowAt(pos);
    const int storageIndex = rowIndex(pos);
    if (m_state != State::Insert) {
        if (m_table.isEmpty() || m_keys.isEmpty()) {
            reportFailure(0, QStringLiteral("Não há tabela ou colunas-chave para excluir este registro."));
            return false;
        }
        const QByteArray& row = rowAt(m_cur);
        QStringList where;
        for (int k = 0; k < m_keys.size(); ++k)
            where << QStringLiteral("%1 = :K%2").arg(m_fields[fieldIndex(m_keys[k])].column).arg(k);
        Query* q = writeQuery(QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_table, where.join(QStringLiteral(" AND "))));
        q->clearBindings();
        for (int k = 0; k < m_keys.size(); ++k)
            q->bind(QStringLiteral("K%1").arg(k), m_codec.value(row, fieldIndex(m_keys[k]), nullptr));
        // A row another workstation already deleted is gone either way.
        if (!q->exec())
            return false;
    }
    clearBuffer();
    setState(State::Browse);
    removeRowAt(m_cur);
    // If the last visible row was deleted, more are read so a following row can become current.
    if (m_cur >= visibleCount())
        ensureFetched(m_cur + 1);
    m_cur = std::min(m_cur, visibleCount() - 1);
    m_bof = m_cur <= 0;
    m_eof = visibleCount() == 0;
    runHandler(afterDelete);
    // The commit comes after afterDelete, so whatever the handler deletes goes in the same
    // transaction; if it fails the row returns at its old storage index.
    if (stored && !scope->commit()) {
        // Undone in the database: the row is back where it was.
        const int at = std::min(storageIndex, int(m_rows.size()));
        emit rowsAboutToBeInserted(pos, pos);
        m_rows.insert(m_rows.begin() + at, removed);
        if (m_filtered) {
            for (int& v : m_visible)
                if (v >= at) ++v;
            m_visible.insert(m_visible.begin() + std::min(pos, int(m_visible.size())), at);
        }
        emit rowsInserted(pos, pos);
        m_cur = pos;
        m_bof = m_cur <= 0;
        m_eof = false;
        emit currentChanged(m_cur);
        runHandler(afterScroll);
        return false;
    }
    emit currentChanged(m_cur);
    runHandler(afterScroll);
    return true;
}

Query* Dataset::writeQuery(const QString& sql) {
    // Statements are cached by their text; at 16 entries the whole cache is cleared before a new
    // one is added.
    auto it = m_writes.find(sql);
    if (it == m_writes.end()) {
        if (m_writes.size() >= 16)
            m_writes.clear();
        it = m_writes.insert(sql, std::make_shared<Query>(m_conn, sql));
    }
    return it->get();
}

// -------------------------------------------------------------------------------- fields

int Dataset::fieldIndex(const QString& name) const {
    openIfDeferred();
    // The exact name is tried first, then its uppercase form.
    auto it = m_fieldIndex.constFind(name);
    if (it == m_fieldIndex.cend())
        it = m_fieldIndex.constFind(name.toUpper());
    return it == m_fieldIndex.cend() ? -1 : *it;
}

const FieldDef& Dataset::fieldDef(int index) const {
    openIfDeferred();
    return index >= 0 && index < m_fields.size() ? m_fields[index] : missingField();
}

Field Dataset::fieldByName(const QString& name) {
    const int i = fieldIndex(name);
    if (i < 0)
        qWarning() << "Dataset::fieldByName: no field" << name;
    // A missing name gives a Field with index -1.
    return Field(this, i);
}

QVariant Dataset::storedValue(const QByteArray& row, int field) const {
    // Lookup fields are looked up with this row as the context row, not the current one.
    if (field >= m_storedCount) {
        const QByteArray* saved = m_ctxRow;
        m_ctxRow = &row;
        const QVariant v = lookupValue(field);
        m_ctxRow = saved;
        return v;
    }
    if (field >= m_dataCount) ensureCalculated(row);
    return m_codec.value(row, field, &m_conn);
}

QVariant Dataset::value(const QString& field) const {
    const int i = fieldIndex(field);
    if (i < 0) {
        qWarning() << "Dataset::value: no field" << field;
        return QVariant();
    }
    return value(i);
}

QVariant Dataset::value(int field) const {
    openIfDeferred();
    if (field < 0 || field >= fieldCount())
        return QVariant();
    if (m_fields[field].isLookup())
        return lookupValue(field);
    // Sources in order: lookup, then the context row (with the calc vector while calculating),
    // then the edit buffer for Loaded fields, then the stored current row.
    if (m_ctxRow) {
        if (field >= m_dataCount) {
            if (m_ctxCalc) return (*m_ctxCalc)[size_t(field - m_dataCount)];
            ensureCalculated(*m_ctxRow);
        }
        return m_codec.value(*m_ctxRow, field, &m_conn);
    }
    if (m_cur < 0 || m_cur >= visibleCount())
        return QVariant();
    if (isEditing() && (m_bufFlags[size_t(field)] & Loaded))
        return m_buf[size_t(field)];
    const QByteArray& row = rowAt(m_cur);
    if (field >= m_dataCount) ensureCalculated(row);
    return m_codec.value(row, field, &m_conn);
}

QVariant Dataset::lookupValue(int field) const {
    const FieldDef& f = m_fields[field];
    Dataset* ds = f.lookupDataset;
    const QVariant key = value(fieldIndex(f.keyField));
    if (!ds || key.isNull() || !ds->isActive())
        return QVariant();
    auto it = m_lookupCache.find(field);
    // On first use per field the whole lookup dataset is read into a map from key text to result;
    // with duplicate keys the first row wins. execute, close and invalidateLookups clear the maps.
    if (it == m_lookupCache.end()) {
        QHash<QString, QVariant> map;
        const int k = ds->fieldIndex(f.lookupKeyField);
        const int r = ds->fieldIndex(f.lookupResultField);
        if (k < 0 || r < 0)
            return QVariant();
        ds->fetchAll();
        for (int pos = 0; pos < ds->fetchedCount(); ++pos) {
            const QString kt = ds->valueAt(pos, k).toString();
            if (!map.contains(kt))
                map.insert(kt, ds->valueAt(pos, r));
        }
        it = m_lookupCache.insert(field, map);
    }
    // Matching is on text, so the key and lookup key must convert to the same string.
    return it->value(key.toString());
}

void Dataset::invalidateLookups() {
    m_lookupCache.clear();
    if (isActive() && m_cur >= 0)
        emit rowChanged(m_cur);
}

QString Dataset::displayText(int field) const {
    return DisplayFormat::apply(value(field), fieldDef(field).type, fieldDef(field).displayFormat);
}

bool Dataset::isWritable(int field) const {
    // Writable means a data field that is not read-only and has a column name in the update table.
    openIfDeferred();
    if (field < 0 || field >= m_dataCount)
        return false;
    const FieldDef& f = m_fields[field];
    return !f.readOnly && !f.column.isEmpty() && !m_table.isEmpty() && f.relation == m_table;
}

QVariant Dataset::valueAt(int row, int field) const {
    openIfDeferred();
    if (row < 0 || row >= visibleCount() || field < 0 || field >= fieldCount())
        return QVariant();
    // The current row without a context goes through value(), so an edit in progress is seen.
    if (row == m_cur && !m_ctxRow)
        return value(field);
    const QByteArray* saved = m_ctxRow;
    auto* savedCalc = m_ctxCalc;
    m_ctxRow = &rowAt(row);
    // m_ctxCalc is cleared so another row's calculated fields come from that row's stored bytes.
    m_ctxCalc = nullptr;
    const QVariant v = value(field);
    m_ctxRow = saved;
    m_ctxCalc = savedCalc;
    return v;
}

QString Dataset::displayTextAt(int row, int field, const QString& format) const {
    const FieldDef& f = fieldDef(field);
    return DisplayFormat::apply(valueAt(row, field), f.type, format.isEmpty() ? f.displayFormat : format);
}

QVariantList Dataset::keyValues() const {
    openIfDeferred();
    QVariantList out;
    // No current row gives an empty list.
    if (m_cur < 0)
        return out;
    for (const QString& k : m_keys)
        out << value(fieldIndex(k));
    return out;
}

QString Dataset::keyText(const QVariantList& values) const {
    QStringList parts;
    for (const QVariant& v : values)
        parts << (v.isNull() ? QStringLiteral("\x01") : v.toString());
    return parts.join(QLatin1Char('\x1f'));
}

QString Dataset::keyTextOf(const QByteArray& row) const {
    QVariantList values;
    for (const QString& k : m_keys)
        values << m_codec.value(row, fieldIndex(k), nullptr);
    return keyText(values);
}

// -------------------------------------------------------------------------------- filter

bool Dataset::passesFilter(const QByteArray& row) const {
    if (!m_filter)
        return true;
    // The predicate reads fields through value() with this row as the context.
    const QByteArray* saved = m_ctxRow;
    auto* savedCalc = m_ctxCalc;
    m_ctxRow = &row;
    m_ctxCalc = nullptr;
    bool keep = true;
    try {
        keep = m_filter(*this);
    } catch (...) {
        keep = true;
    }
    m_ctxRow = saved;
    m_ctxCalc = savedCalc;
    return keep;
}

void Dataset::rebuildVisible() {
    // Lists the storage index of every passing row; unfiltered, the list is left empty.
    m_visible.clear();
    if (!m_filtered)
        return;
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (passesFilter(m_rows[i]))
            m_visible.push_back(int(i));
}

void Dataset::setFilter(FilterPredicate predicate) {
    m_filter = std::move(predicate);
    // A new predicate is applied at once only while filtering is on.
    if (m_filtered)
        setFiltered(true);
}

void Dataset::setFiltered(bool on) {
    // An edit must end first; kept rows are read in full so the filter sees current data.
    if (isActive() && !checkBrowseMode()) return;
    if (m_staleFrom >= 0) fetchAll();
    emit aboutToReset();
    m_resetting = true;
    m_filtered = on;
    rebuildVisible();
    // Show at least a first screen of passing rows.
    if (isActive())
        ensureFetched(m_batch);
    // Changing the filter always moves to the first passing row.
    m_cur = visibleCount() > 0 ? 0 : -1;
    m_bof = true;
    m_eof = visibleCount() == 0;
    m_resetting = false;
    emit reset();
    if (isActive()) {
        emit currentChanged(m_cur);
        runHandler(afterScroll);
    }
}

// ------------------------------------------------------------------------- master-detail

void Dataset::setMasterSource(Dataset* master, const QList<Link>& links) {
    for (const auto& c : std::as_const(m_masterConnections))
        disconnect(c);
    m_masterConnections.clear();
    m_master = master;
    m_links = links;
    // Link names are uppercased. The three connections reread on the master's row change, on a
    // change to the master's current row and, forced, on its reset.
    for (Link& l : m_links) {
        l.param = l.param.toUpper();
        l.masterField = l.masterField.toUpper();
    }
    if (!master)
        return;
    m_masterConnections << connect(master, &Dataset::currentChanged, this, [this] { masterChanged(false); });
    m_masterConnections << connect(master, &Dataset::rowChanged, this, [this](int row) {
        if (m_master && row == m_master->recNo())
            masterChanged(false);
    });
    m_masterConnections << connect(master, &Dataset::reset, this, [this] { masterChanged(true); });
}

QVariantList Dataset::masterValues() const {
    QVariantList out;
    for (const Link& l : m_links)
        out << ((m_master && m_master->isActive()) ? m_master->value(l.masterField) : QVariant());
    return out;
}

void Dataset::masterChanged(bool force) {
    // Not yet read or closed: nothing to reread.
    if (!isActive() || m_openOnUse) // not read yet: read for the master's row when first used
        return;
    const QVariantList values = masterValues();
    bool same = values.size() == m_linkValues.size();
    for (int i = 0; same && i < values.size(); ++i)
        same = sameValue(values[i], m_linkValues[i]);
    // Without a change in the link values only a forced reread runs.
    if (same && !force)
        return;
    // A pending edit is posted or cancelled; when the post is refused, the edit is cancelled.
    if (isEditing() && !checkBrowseMode())
        cancel();
    // m_rereading keeps afterOpen from running for this reread.
    m_rereading = true;
    execute(false);
    m_rereading = false;
}

// -------------------------------------------------------------------------------- events

bool Dataset::runGuard(const Guard& g) {
    if (!g)
        return true;
    // A guard that throws is reported and counts as a refusal.
    try {
        return g(*this);
    } catch (const std::exception& e) {
        reportHandlerFailure(&e);
    } catch (...) {
        reportHandlerFailure(nullptr);
    }
    return false;
}

bool Dataset::runHandler(const Handler& h) {
    if (!h) return true;
    // Returns false when the handler throws. m_calcFailureShown is reset by each execute, so
    // calculation failures are reported once per read.
    try {
        h(*this);
        return true;
    } catch (const std::exception& e) {
        // A calculation that fails for one row fails for the next ones too: say it once
        // per reading, not once per row.
        if (&h != &onCalcFields || !m_calcFailureShown) reportHandlerFailure(&e);
    } catch (...) {
        if (&h != &onCalcFields || !m_calcFailureShown) reportHandlerFailure(nullptr);
    }
    if (&h == &onCalcFields) m_calcFailureShown = true;
    return false;
}

namespace {
// What went wrong in a handler, in the user's words.
QString describeFailure(const std::exception* e) {
    // Division by zero is recognised from the message text, other kinds by the exception's type;
    // anything else shows its own what() text.
    if (!e) return QStringLiteral("erro inesperado");
    const QString what = QString::fromLocal8Bit(e->what());
    if (what.contains(QLatin1String("division by zero"), Qt::CaseInsensitive) ||
        what.contains(QLatin1String("divide by zero"), Qt::CaseInsensitive))
        return QStringLiteral("divisão por zero");
    if (dynamic_cast<const std::overflow_error*>(e) ||
        dynamic_cast<const std::underflow_error*>(e) || dynamic_cast<const std::range_error*>(e) ||
        dynamic_cast<const std::out_of_range*>(e))
        return QStringLiteral("um valor está fora dos limites permitidos");
    if (dynamic_cast<const std::bad_alloc*>(e)) return QStringLiteral("memória insuficiente");
    if (dynamic_cast<const std::domain_error*>(e) || dynamic_cast<const std::invalid_argument*>(e))
        return QStringLiteral("um valor não é válido para o cálculo");
    return what.isEmpty() ? QStringLiteral("erro inesperado") : what;
}
} // namespace

// A handler threw: the operation that ran it is abandoned; the error handler tells the user.
void Dataset::reportHandlerFailure(const std::exception* e) {
    DbError err;
    err.codes << dbcodes::kHandlerFailure;
    // The first message is for the user; the second names the table, or the object name, with the
    // exception's own text.
    err.messages << QStringLiteral(
                        "Não foi possível concluir esta operação: %1.\r\rOs dados ficaram como "
                        "estavam.")
                        .arg(describeFailure(e));
    err.messages << QStringLiteral("%1: %2").arg(m_table.isEmpty() ? objectName() : m_table,
                                                 e ? QString::fromLocal8Bit(e->what())
                                                   : QStringLiteral("exceção desconhecida"));
    m_conn.reportError(err);
}

void Dataset::reportFailure(qint64 code, const QString& message) {
    DbError e;
    // A code of 0 adds no code, so the report carries only the message.
    if (code)
        e.codes << code;
    e.messages << message;
    e.clientRaised = true;
    m_conn.reportError(e);
}
