#pragma once
#include "db/Query.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QVariant>
#include <QVector>

#include <optional>

class Connection;

// Packs one row of a dataset into a single QByteArray: a bitmap of the columns that hold
// a value, then each value in column order. Numbers, dates and blob ids keep the engine's
// wire layout (so a fetched row is copied, not converted), text is a length and its
// Windows-1252 bytes - or, for a text read from the database that an earlier column of the
// row already holds, that column's number. A blob holds either its id (read when asked for)
// or, once written by the program, its contents. NULL columns take one bit, which keeps the
// wide, mostly empty tables of the product line small in memory.
class RowCodec {
public:
    struct Column {
        FieldType type = FieldType::Unknown;
        int size = 0;  // wire bytes for numbers and dates; characters for text
        int scale = 0; // decimals of a scaled integer
    };

    void setColumns(const QVector<Column>& columns);
    int columnCount() const { return int(m_columns.size()); }
    const Column& column(int i) const { return m_columns[i]; }

    // A row with every column NULL.
    QByteArray emptyRow() const;

    // Packs the current row of `q`: its columns fill this codec's first columns, the rest
    // stay NULL and may be added afterwards with put().
    void beginRow(QByteArray& out) const;
    void putFromQuery(QByteArray& out, const Query& q, int queryColumns) const;
    // Appends a value; columns must be put in increasing order after beginRow().
    // A null variant leaves the column NULL. Returns false when `v` cannot be held.
    bool put(QByteArray& out, int col, const QVariant& v) const;
    // Appends a column's packed bytes as read by raw() from another row of this codec.
    void putRaw(QByteArray& out, int col, QByteArrayView packed) const;

    bool isNull(const QByteArray& row, int col) const;
    // The packed bytes of a column (empty for NULL).
    QByteArrayView raw(const QByteArray& row, int col) const;
    // The value as Query::value() gives it; blobs stored by id are read through `c`.
    QVariant value(const QByteArray& row, int col, Connection* c) const;

    // Converts a value to what a column of `type` holds (text to numbers and dates,
    // Money to double); false when it cannot be read as such.
    static bool coerce(FieldType type, const QVariant& in, QVariant& out);
    // A number typed as text: pt-BR only ("1.234,56", "2,5%"); nothing for anything else.
    static std::optional<double> numberFromText(const QString& text);
    // The wire integer of an Integer or Numeric column for `v` (already coerced); false when
    // it does not fit the column (2, 4 or 8 bytes) - never wrapped.
    static bool scaledInteger(const Column& column, const QVariant& v, qint64& n);
    // The dates the database keeps: 01/01/0100 to 31/12/9999.
    static bool inDateRange(const QDate& d);
    static QDate minDate();
    static QDate maxDate();
    // The first character of `text` that Windows-1252 cannot hold (empty when all fit).
    static QString unencodable(const QString& text);

private:
    QVector<Column> m_columns;
    QVector<int> m_fixed; // wire bytes of fixed-size columns; 0 for text, -1 for blobs
    int m_bitmapBytes = 0;
};
