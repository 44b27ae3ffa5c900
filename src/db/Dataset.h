#pragma once
#include "db/DbError.h"
#include "db/Field.h"
#include "db/FieldDef.h"
#include "db/RowCodec.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

class Connection;
class Query;

// A live, editable query: the component every data module builds its tables on.
//
//   Dataset tblClientes(conn);
//   tblClientes.setSql("SELECT * FROM CTR_CLIENTES WHERE TP_SITUACAO = :SITUACAO");
//   tblClientes.setParam("SITUACAO", "A");
//   tblClientes.afterInsert = [&](Dataset& d) { d.setValue("ID_CLIENTE", sistema.getNextId(...));
//   }; tblClientes.open(); tblClientes.edit(); tblClientes.setValue("TX_NOME", name);
//   tblClientes.post();
//
// The update table and key columns come from the statement (its FROM table and that
// table's primary key) unless declared. Inserts, edits and deletes become INSERT, UPDATE
// and DELETE statements with bound parameters; a write the database refuses goes to the
// connection's error handler and leaves the dataset as it was (still editing, the user's
// values kept), with `false` to the caller.
//
// Rows are read from the open cursor as they are needed (a batch at a time) and held
// packed, one byte array per row. Moving to the last row, counting, locating or
// filtering past what was read reads on.
//
// Events: the Before... guards return false to abort the operation; the After...
// handlers and onCalcFields cannot abort. A handler that throws aborts the operation too
// (an insert or edit whose After... handler throws is undone; a write already made stays),
// and what went wrong goes to the connection's error handler as kHandlerFailure. Order, as the data
// modules expect it:
//   insert/append: [post the master when it is itself being inserted], beforeInsert,
//                  afterInsert, afterScroll
//   edit:          beforeEdit, afterEdit
//   post:          beforePost, (write), onCalcFields, afterPost
//   cancel:        beforeCancel, afterCancel
//   delete:        beforeDelete, (write), afterDelete, afterScroll
//   moving:        (post or cancel a pending edit), afterScroll
// onCalcFields runs for a row when its calculated fields are first read (a grid shows it,
// it becomes current, a filter or locate looks at them) and after every change of a field
// while editing; a row read again from the database is calculated again.
class Dataset : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    enum LocateOption { Exact = 0, CaseInsensitive = 1, Prefix = 2 };
    Q_DECLARE_FLAGS(LocateOptions, LocateOption)

    using Guard = std::function<bool(Dataset&)>;
    using Handler = std::function<void(Dataset&)>;
    // Sees the candidate row through value(); true keeps it.
    using FilterPredicate = std::function<bool(const Dataset&)>;
    // A detail parameter and the master field it follows.
    struct Link {
        QString param;
        QString masterField;
    };

    // An UPDATE by key that found no row: another workstation deleted or re-keyed it. The
    // error handler is told, the edit is dropped and the rows are read again.
    static constexpr qint64 kRowNotFound = dbcodes::kRowNotFound;

    explicit Dataset(Connection& connection, QObject* parent = nullptr);
    ~Dataset() override;
    Dataset(const Dataset&) = delete;
    Dataset& operator=(const Dataset&) = delete;

    Connection& connection() const { return m_conn; }

    // --- definition ------------------------------------------------------------------
    // Replacing the SQL of an open dataset reopens it.
    bool setSql(const QString& sql);
    const QString& sql() const { return m_sql; }
    // The SQL as run: with the ORDER BY of setOrderBy().
    QString effectiveSql() const;
    // Field names of the key; empty derives the update table's primary key.
    void setKeyFields(const QStringList& fields);
    QStringList keyFields() const { openIfDeferred(); return m_keys; }
    void setUpdateTable(const QString& table);
    QString updateTable() const { openIfDeferred(); return m_table; }

    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;
    // Replaces the statement's ORDER BY by `orderBy` (column names with ASC/DESC, comma
    // separated; empty removes it) and reopens an open dataset. False for anything else.
    bool setOrderBy(const QString& orderBy);
    const QString& orderBy() const { return m_orderBy; }
    // Rows read from the cursor at a time.
    void setFetchBatch(int rows) { m_batch = rows > 0 ? rows : 1; }

    // Calculated fields are filled by onCalcFields; lookup fields show `resultField` of the
    // row of `lookup` whose `lookupKeyField` equals this dataset's `keyField`. Both are
    // declared before opening and kept across reopening.
    void addCalculatedField(const QString& name, FieldType type = FieldType::String, int size = 60);
    void addLookupField(const QString& name, const QString& keyField, Dataset* lookup,
                        const QString& lookupKeyField, const QString& resultField, int size = 60);

    // Field settings, kept by name across reopening (may be given before the first open).
    void setDisplayLabel(const QString& field, const QString& label);
    // A field without a format of its own shows the one of its column prefix (DisplayFormat).
    void setDisplayFormat(const QString& field, const QString& format);
    void setDisplayWidth(const QString& field, int characters);
    void setReadOnly(const QString& field, bool readOnly);
    void setRequired(const QString& field, bool required);

    // --- lifecycle ---------------------------------------------------------------------
    bool open();
    // Opens when first read (a value, a row, the field list, a count, a move, a locate), so
    // that a list a data module keeps ready costs nothing until a window or a lookup uses it.
    // Until then the dataset counts as open and refresh() has nothing to read again. The
    // opening itself sends no signals: whoever reads it sees the rows as if they had been
    // there from the start. close() cancels it.
    void openOnFirstUse();
    // Every run of a dataset's statement (opening, re-reading, following a master) counts
    // one; readStamp() is the count at this dataset's last run.
    static quint64 readCounter();
    quint64 readStamp() const { return m_readStamp; }
    void close(); // a pending edit is cancelled
    bool isActive() const { return m_state != State::Inactive || m_openOnUse; }
    // Reads the rows again and stands on the row with the same key (or the same position).
    bool refresh();

    State state() const { return m_openOnUse ? State::Browse : m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    // A field was set since edit() or insert().
    bool isModified() const { return m_modified; }

    // --- navigation (a pending edit is posted first, or cancelled when untouched) --------
    bool first();
    bool last();
    bool next();  // false at the end, and eof() becomes true
    bool prior(); // false at the start, and bof() becomes true
    int moveBy(int distance); // the distance actually moved
    bool bof() const { openIfDeferred(); return m_bof; }
    bool eof() const { openIfDeferred(); return m_eof; }
    bool isEmpty() const { openIfDeferred(); return visibleCount() == 0; }
    // Rows that pass the filter; reads every row.
    int recordCount();
    int recNo() const { openIfDeferred(); return m_cur; } // 0-based position of the current row; -1 if none
    bool setRecNo(int row);
    // Locates from the first row; the current row stays where it was when nothing matches.
    bool locate(const QString& field, const QVariant& value, LocateOptions options = Exact);
    bool locate(const QStringList& fields, const QVariantList& values, LocateOptions options = Exact);

    // Rows read so far (that pass the filter), and reading on.
    int fetchedCount() const { openIfDeferred(); return visibleCount(); }
    bool allFetched() const { openIfDeferred(); return m_allFetched; }
    // After a refresh that kept the position lazily, the rows past the ones read again are
    // those read before; each is read again as it becomes current.
    bool hasKeptRows() const { return m_staleFrom >= 0 && m_staleFrom < int(m_rows.size()); }
    bool fetchMore(); // one batch; false when nothing more came
    void fetchAll();

    // --- editing ---------------------------------------------------------------------------
    bool insert(); // before the current row
    bool append(); // after the last row (reads every row)
    bool edit();
    bool post();
    bool cancel();
    bool deleteRecord();
    // Posts a pending edit (cancels it when nothing was set); false when the post failed.
    bool checkBrowseMode();

    // --- fields ----------------------------------------------------------------------------
    int fieldCount() const { openIfDeferred(); return int(m_fields.size()); }
    int fieldIndex(const QString& name) const;
    const FieldDef& fieldDef(int index) const;
    const QVector<FieldDef>& fieldDefs() const { openIfDeferred(); return m_fields; }
    Field field(int index) { return Field(this, index); }
    Field fieldByName(const QString& name); // logs and returns an invalid handle when absent

    // Values of the current row (the one being edited while editing).
    QVariant value(int field) const;
    QVariant value(const QString& field) const;
    bool isNull(const QString& field) const { return value(field).isNull(); }
    // Only while editing (calculated fields only inside onCalcFields). Text is cut to the
    // field's size; numbers and dates accept pt-BR text ("1.234,56", "31/12/2026").
    // A number or date the column cannot hold (out of its range, a date the database does
    // not keep) or a value the field's own rule refuses is never wrapped: it is refused, the
    // reason goes to the connection's error handler and setValue() returns false. Text that
    // is not a number or date at all gives false without a report.
    bool setValue(int field, const QVariant& value);
    bool setValue(const QString& field, const QVariant& value);
    // Why `value` cannot be set into `field`, in words that name the field; empty when it
    // can. `typed` applies the rules of typed input as well (text size, character set),
    // which bound controls check before they write. `coerced` receives the converted value.
    QString checkValue(int field, const QVariant& value, bool typed = true,
                       QVariant* coerced = nullptr) const;
    // The data module's own rule for a field (a day offset, a document number): the reason
    // a value is refused, or empty. Kept by name across reopening.
    using FieldRule = std::function<QString(const QVariant& value)>;
    void setFieldRule(const QString& field, FieldRule rule);
    QString displayText(int field) const;
    // Whether post() writes the field (a data field of the update table, not read-only).
    bool isWritable(int field) const;
    // Any row by position, for grids; `format` overrides the field's display format.
    QVariant valueAt(int row, int field) const;
    QString displayTextAt(int row, int field, const QString& format = {}) const;
    QVariantList keyValues() const;

    // --- client-side filter ------------------------------------------------------------------
    void setFilter(FilterPredicate predicate); // applies at once when filtering is on
    void setFiltered(bool on);
    bool isFiltered() const { return m_filtered; }

    // --- master-detail -------------------------------------------------------------------------
    // The detail's parameters follow `master`'s current row: it re-reads when they change.
    // A new detail row gets the master values in its fields named as the parameters.
    void setMasterSource(Dataset* master, const QList<Link>& links);
    Dataset* master() const { return m_master; }
    // Inserting a detail while the master is itself being inserted posts the master first
    // and puts it back in edit, so no detail row refers to an unsaved master (on by default).
    void setPostMasterOnInsert(bool on) { m_postMasterOnInsert = on; }

    // --- events --------------------------------------------------------------------------------
    Guard beforeInsert, beforeEdit, beforePost, beforeCancel, beforeDelete;
    Handler afterInsert, afterEdit, afterPost, afterCancel, afterDelete, afterOpen, afterScroll;
    Handler onCalcFields;

signals:
    // For models and bound controls. Row numbers are positions among the visible rows.
    void aboutToReset();
    void reset(); // opened, closed, re-read or filtered
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted(int first, int last);
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved(int first, int last);
    void rowChanged(int row); // values of a row changed (set, posted, cancelled)
    void currentChanged(int row);
    void stateChanged(Dataset::State state);
    void fieldChanged(int field); // a value of the current row was set

private:
    enum BufFlag : quint8 { Loaded = 1, Modified = 2 };

    void openIfDeferred() const {
        if (m_openOnUse) const_cast<Dataset*>(this)->openDeferred();
    }
    void openDeferred();

    int visibleCount() const { return m_filtered ? int(m_visible.size()) : int(m_rows.size()); }
    int rowIndex(int pos) const { return m_filtered ? m_visible[size_t(pos)] : pos; }
    const QByteArray& rowAt(int pos) const { return m_rows[size_t(rowIndex(pos))]; }
    int storedCount() const { return m_storedCount; }

    enum class Reopen { Open, KeepPosition, KeepPositionLazily };
    bool execute(bool keepPosition) {
        return execute(keepPosition ? Reopen::KeepPosition : Reopen::Open);
    }
    bool execute(Reopen mode);
    bool canRefreshLazily() const;
    int stitchPrevious(std::vector<QByteArray>& previous, int previousPos);
    bool sameKey(const QByteArray& a, const QByteArray& b) const;
    bool rereadRow(int pos, bool* gone);
    bool mergeBatch(int rows);
    void removeStale(int first, int last);
    void describeFields();
    void deriveUpdateTarget();
    bool fetchBatch(int rows);
    bool ensureFetched(int visibleRows);
    QByteArray packFetched();
    void appendCalculated(QByteArray& row) const;
    // Rows are packed without their calculated fields; onCalcFields runs for a row when one
    // of them is first read (the row is shown, becomes current, is filtered or located).
    void ensureCalculated(const QByteArray& row) const {
        if (m_calcMark >= 0 && m_codec.isNull(row, m_calcMark))
            appendCalculated(const_cast<QByteArray&>(row));
    }
    void calculateEditBuffer();
    bool passesFilter(const QByteArray& row) const;
    void rebuildVisible();
    bool readyToInsert();
    bool insertRowAt(int pos, const QByteArray& row);
    void removeRowAt(int pos);
    void moveTo(int pos);
    void clearBuffer();
    void setState(State s);
    QVariant storedValue(const QByteArray& row, int field) const;
    QVariant lookupValue(int field) const;
    void invalidateLookups();
    int findRow(const QVector<int>& fields, const QVariantList& values, LocateOptions options);
    bool rowMatches(const QByteArray& row, int field, const QVariant& needle, LocateOptions options) const;
    QString keyText(const QVariantList& values) const;
    QString keyTextOf(const QByteArray& row) const;
    bool runGuard(const Guard& g);
    bool runHandler(const Handler& h); // false when the handler threw (and it was reported)
    void reportFailure(qint64 code, const QString& message);
    void reportHandlerFailure(const std::exception* e);
    Query* writeQuery(const QString& sql);
    QVariantList masterValues() const;
    void masterChanged(bool force);
    void applySettings(FieldDef& f) const;

    Connection& m_conn;
    QString m_sql;
    QString m_orderBy;
    QStringList m_declaredKeys;
    QString m_declaredTable;
    QStringList m_keys;
    QString m_table;
    QVariantMap m_params;
    int m_batch = 100;

    std::unique_ptr<Query> m_query;
    QVector<FieldDef> m_fields;
    QHash<QString, int> m_fieldIndex;
    QVector<FieldDef> m_declared; // calculated and lookup fields
    struct Settings {
        QString label, format;
        int width = -1;
        int readOnly = -1, required = -1;
    };
    QHash<QString, Settings> m_settings;
    QHash<QString, FieldRule> m_rules;
    int m_dataCount = 0;
    int m_storedCount = 0; // data and calculated fields: the packed columns
    int m_calcMark = -1;   // packed column set once a row's calculated fields are in it
    RowCodec m_codec;

    std::vector<QByteArray> m_rows;
    // After a refresh far down the rows: rows from this index on are the ones read before
    // it, kept in place while the re-opened cursor reads on and replaces them (merged by
    // key). -1 when every row comes from the open cursor.
    int m_staleFrom = -1;
    std::unique_ptr<Query> m_keyQuery; // one row by key, for re-reading a kept row
    std::vector<int> m_visible;
    bool m_filtered = false;
    FilterPredicate m_filter;
    int m_cur = -1;
    bool m_bof = true;
    bool m_eof = true;
    bool m_allFetched = true;
    State m_state = State::Inactive;
    bool m_openOnUse = false; // openOnFirstUse() and not read yet
    QSet<QString> m_postedKeys; // rows this dataset inserted while its cursor was open
    QByteArray m_scratch;

    std::vector<QVariant> m_buf;
    std::vector<quint8> m_bufFlags;
    bool m_modified = false;
    bool m_inCalc = false;
    bool m_rereading = false;
    quint64 m_readStamp = 0; // readCounter() when the statement last ran
    bool m_resetting = false; // between aboutToReset() and reset(): no row signals
    bool m_calcFailureShown = false; // onCalcFields threw during this reading

    // Reading a row other than the current one (rows being read, filtered or located).
    mutable const QByteArray* m_ctxRow = nullptr;
    mutable std::vector<QVariant>* m_ctxCalc = nullptr;
    mutable QHash<int, QHash<QString, QVariant>> m_lookupCache;

    QHash<QString, std::shared_ptr<Query>> m_writes;

    QPointer<Dataset> m_master;
    QList<Link> m_links;
    QVariantList m_linkValues;
    QList<QMetaObject::Connection> m_masterConnections;
    bool m_postMasterOnInsert = true;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Dataset::LocateOptions)
