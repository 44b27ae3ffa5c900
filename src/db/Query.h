#pragma once
#include "db/DbError.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

class Connection;

enum class FieldType {
    Unknown,
    Integer,  // SMALLINT, INTEGER, BIGINT without scale -> qlonglong
    Numeric,  // NUMERIC/DECIMAL stored as scaled integer -> double (exact to its scale)
    Double,   // FLOAT, DOUBLE PRECISION (and NUMERIC(p>9) in dialect 1) -> double
    String,   // CHAR, VARCHAR -> QString (CHAR padding removed)
    DateTime, // DATE of dialect 1, TIMESTAMP -> QDateTime
    Date,     // DATE of dialect 3 -> QDate
    Time,     // TIME -> QTime
    TextBlob, // BLOB SUB_TYPE TEXT -> QString
    Blob,     // other blobs -> QByteArray
    Boolean,  // BOOLEAN -> bool
};

struct FieldInfo {
    QString name;     // alias, upper case as the engine reports it
    QString relation; // table it comes from, empty for expressions
    QString column;   // column name in that table
    FieldType type = FieldType::Unknown;
    int size = 0;  // characters for strings, bytes otherwise
    int scale = 0; // decimal places of a Numeric
    bool nullable = true;
};

// A prepared SQL statement with :NAMED parameters. SELECTs open a cursor read row by row
// with next(); other statements run at once (a RETURNING clause gives one row).
// Failures go to the connection's error handler; the caller sees false.
class Query {
public:
    explicit Query(Connection& connection, const QString& sql = {});
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void setSql(const QString& sql);
    const QString& sql() const { return m_sql; }
    bool prepare();
    bool isPrepared() const;

    // Parameter names in order of first appearance, upper case.
    QStringList parameterNames();
    // A null QVariant binds SQL NULL. Names are case-insensitive.
    void bind(const QString& name, const QVariant& value);
    void bindAll(const QVariantMap& values);
    void clearBindings();

    bool exec();
    bool next();
    void close();
    bool isActive() const; // a cursor is open or a RETURNING row is pending

    int fieldCount();
    const QVector<FieldInfo>& fields();
    int fieldIndex(const QString& name); // -1 when absent; case-insensitive

    // Values of the current row; blobs are read when asked for.
    QVariant value(int index);
    QVariant value(const QString& name);
    bool isNull(int index) const;
    // Id of a blob column of the current row (0 for NULL), for reading it later.
    quint64 blobId(int index) const;
    // The bytes of a non-null column of the current row as the engine sent them: text
    // without its length word or CHAR padding (Windows-1252); numbers, dates and blob ids
    // in their wire layout (see FieldInfo::size). Lets the dataset pack rows without
    // converting every value. Empty for NULL.
    QByteArrayView rawValue(int index) const;

    // Rows the last INSERT, UPDATE or DELETE wrote.
    qint64 rowsAffected() const;
    bool failed() const { return !m_error.isEmpty(); }
    const DbError& error() const { return m_error; }

    // One-shot helpers.
    static bool run(Connection& c, const QString& sql, const QVariantMap& params = {});

private:
    struct Impl;
    bool fail(const DbError& error);
    Connection& m_connection;
    QString m_sql;
    mutable qint64 m_rowsAffected = 0; // -1: not asked for yet
    DbError m_error;
    std::unique_ptr<Impl> d;
};
