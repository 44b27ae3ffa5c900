/*
 * Row sources for reports behind one interface of first, next and value. DatasetPipeline walks a
 * Dataset's current record or all of its rows. FieldValuePipeline answers from getter callbacks
 * for a set number of records. MemoryPipeline serves rows kept in lists. ReportPipelines holds
 * pipelines by pointer and finds them by name regardless of case.
 */
#include "reports/ReportPipeline.h"

#include "db/Dataset.h"

FieldType ReportPipeline::fieldType(const QString& field) const {
    // The base guesses from the current value, so a null value falls to String.
    return typeOf(value(field));
}

QString ReportPipeline::displayFormat(const QString&) const {
    return {};
}

// Example: QDate gives Date and Short gives Integer. A string, an invalid QVariant or any unlisted
// type gives String.
FieldType ReportPipeline::typeOf(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        return FieldType::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Double;
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    case QMetaType::QDate:
        return FieldType::Date;
    case QMetaType::QTime:
        return FieldType::Time;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    case QMetaType::Bool:
        return FieldType::Boolean;
    default:
        return FieldType::String;
    }
}

// --- DatasetPipeline -------------------------------------------------------------------

DatasetPipeline::DatasetPipeline(const QString& name, Dataset& dataset, Rows rows)
    : ReportPipeline(name), m_dataset(dataset), m_rows(rows) {}

void DatasetPipeline::begin() {
    // Remembers the record so end can return there after walking all rows.
    m_saved = m_dataset.recNo();
}

void DatasetPipeline::end() {
    // Only Rows::All moves the cursor, so only then is it restored. A negative saved record leaves
    // the cursor where the walk ended.
    if (m_rows == Rows::All && m_saved >= 0 && m_dataset.recNo() != m_saved)
        m_dataset.setRecNo(m_saved);
}

bool DatasetPipeline::first() {
    if (!m_dataset.isActive() || m_dataset.isEmpty()) return false;
    // Current yields the record the dataset is already on, without moving it. A negative recNo
    // means there is none.
    if (m_rows == Rows::Current) return m_dataset.recNo() >= 0;
    return m_dataset.first();
}

bool DatasetPipeline::next() {
    // Current mode has a single row.
    if (m_rows == Rows::Current) return false;
    return m_dataset.next();
}

QVariant DatasetPipeline::value(const QString& field) const {
    return m_dataset.value(field);
}

FieldType DatasetPipeline::fieldType(const QString& field) const {
    const int i = m_dataset.fieldIndex(field);
    // A field the dataset lacks is Unknown, unlike the base class, which would guess.
    return i < 0 ? FieldType::Unknown : m_dataset.fieldDef(i).type;
}

QString DatasetPipeline::displayFormat(const QString& field) const {
    const int i = m_dataset.fieldIndex(field);
    return i < 0 ? QString() : m_dataset.fieldDef(i).displayFormat;
}

QStringList DatasetPipeline::fieldNames() const {
    QStringList names;
    for (const FieldDef& f : m_dataset.fieldDefs())
        names << f.name;
    return names;
}

// --- FieldValuePipeline ----------------------------------------------------------------

FieldValuePipeline::FieldValuePipeline(const QString& name, int recordCount)
    : ReportPipeline(name), m_count(recordCount) {}

void FieldValuePipeline::addField(const QString& field, Getter getter, FieldType type, int size) {
    // Keys are upper-cased so lookups ignore case. Adding a field again replaces its definition
    // but keeps its first position in m_order.
    const QString key = field.toUpper();
    if (!m_fields.contains(key)) m_order << key;
    m_fields.insert(key, Def{std::move(getter), type, size});
}

bool FieldValuePipeline::first() {
    m_at = 0;
    // m_at only counts records and is never passed to the getters. Example: with a count of 3,
    // first and two nexts return true and the third next returns false. With a count of 0, first
    // is false.
    return m_count > 0;
}

bool FieldValuePipeline::next() {
    return ++m_at < m_count;
}

QVariant FieldValuePipeline::value(const QString& field) const {
    const auto it = m_fields.constFind(field.toUpper());
    if (it == m_fields.constEnd() || !it->getter) return {};
    QVariant v = it->getter();
    // A positive size cuts strings only. Example: size 5 turns "Ordem de serviço" into "Ordem".
    if (it->size > 0 && v.typeId() == QMetaType::QString) v = v.toString().left(it->size);
    return v;
}

FieldType FieldValuePipeline::fieldType(const QString& field) const {
    const auto it = m_fields.constFind(field.toUpper());
    return it == m_fields.constEnd() ? FieldType::Unknown : it->type;
}

// --- MemoryPipeline --------------------------------------------------------------------

MemoryPipeline::MemoryPipeline(const QString& name, const QStringList& fields)
    : ReportPipeline(name), m_fields(fields) {
    // If two names differ only in case, the later index wins.
    for (int i = 0; i < fields.size(); ++i)
        m_index.insert(fields[i].toUpper(), i);
}

void MemoryPipeline::addRow(const QVariantList& values) {
    m_rows << values;
}

bool MemoryPipeline::first() {
    m_at = 0;
    return !m_rows.isEmpty();
}

bool MemoryPipeline::next() {
    // m_at stops at the row count, so repeated next calls stay false and value returns null.
    if (m_at < int(m_rows.size())) ++m_at;
    return m_at < int(m_rows.size());
}

QVariant MemoryPipeline::value(const QString& field) const {
    if (m_at < 0 || m_at >= int(m_rows.size())) return {};
    const int i = m_index.value(field.toUpper(), -1);
    // QList::value gives a null QVariant when a row has fewer values than there are fields.
    return i < 0 ? QVariant() : m_rows[m_at].value(i);
}

// --- ReportPipelines -------------------------------------------------------------------

void ReportPipelines::add(ReportPipeline* pipeline) {
    // A null pipeline is ignored. Names may repeat; find returns the first one added.
    if (pipeline) m_list << pipeline;
}

void ReportPipelines::addDefault(ReportPipeline* pipeline) {
    // A default is skipped when a pipeline of that name is already present, so one the caller
    // added first takes its place.
    if (pipeline && !find(pipeline->name())) m_list << pipeline;
}

ReportPipeline* ReportPipelines::find(const QString& name) const {
    // The first match in insertion order wins.
    for (ReportPipeline* p : m_list)
        if (p->name().compare(name, Qt::CaseInsensitive) == 0) return p;
    return nullptr;
}
