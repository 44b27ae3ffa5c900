#pragma once
#include "db/Query.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// Where a report reads its data: a named source of rows with named fields. The renderer
// walks a section's pipeline from its first row to its last and reads fields of any
// pipeline by name ("Pipeline.FIELD").
class ReportPipeline {
public:
    explicit ReportPipeline(const QString& name) : m_name(name) {}
    virtual ~ReportPipeline() = default;

    const QString& name() const { return m_name; }

    // Around a report's use of the pipeline: remember and give back the caller's position.
    virtual void begin() {}
    virtual void end() {}
    // To the first row; false when there is none.
    virtual bool first() = 0;
    // To the next row; false after the last.
    virtual bool next() = 0;
    virtual QVariant value(const QString& field) const = 0;
    // How the value is shown when no display format is given.
    virtual FieldType fieldType(const QString& field) const;
    virtual QString displayFormat(const QString& field) const;
    virtual QStringList fieldNames() const = 0;

    // The type a plain value stands for.
    static FieldType typeOf(const QVariant& value);

private:
    QString m_name;
};

class Dataset;

// A pipeline over a live dataset: every row (the dataset's position is given back at the
// end) or the current row only.
class DatasetPipeline : public ReportPipeline {
public:
    enum class Rows { All, Current };
    DatasetPipeline(const QString& name, Dataset& dataset, Rows rows = Rows::All);

    void begin() override;
    void end() override;
    bool first() override;
    bool next() override;
    QVariant value(const QString& field) const override;
    FieldType fieldType(const QString& field) const override;
    QString displayFormat(const QString& field) const override;
    QStringList fieldNames() const override;

    Dataset& dataset() const { return m_dataset; }

private:
    Dataset& m_dataset;
    Rows m_rows;
    int m_saved = -1;
};

// A pipeline of computed values: each field answers through a function, the same for
// every record; it declares how many records it has.
class FieldValuePipeline : public ReportPipeline {
public:
    using Getter = std::function<QVariant()>;
    FieldValuePipeline(const QString& name, int recordCount = 1);

    // A field of the given type (and text size, cut to it; 0 leaves it whole).
    void addField(const QString& field, Getter getter, FieldType type = FieldType::String,
                  int size = 0);

    bool first() override;
    bool next() override;
    QVariant value(const QString& field) const override;
    FieldType fieldType(const QString& field) const override;
    QStringList fieldNames() const override { return m_order; }

private:
    struct Def {
        Getter getter;
        FieldType type;
        int size;
    };
    QHash<QString, Def> m_fields;
    QStringList m_order;
    int m_count;
    int m_at = 0;
};

// Rows held in memory (label rows, tests, benchmarks).
class MemoryPipeline : public ReportPipeline {
public:
    MemoryPipeline(const QString& name, const QStringList& fields);

    void addRow(const QVariantList& values);
    void clear() { m_rows.clear(); }
    int rowCount() const { return int(m_rows.size()); }

    bool first() override;
    bool next() override;
    QVariant value(const QString& field) const override;
    QStringList fieldNames() const override { return m_fields; }

private:
    QStringList m_fields;
    QHash<QString, int> m_index;
    QList<QVariantList> m_rows;
    int m_at = -1;
};

// The pipelines one report reads, found by name (case does not matter). Not owned.
class ReportPipelines {
public:
    void add(ReportPipeline* pipeline);
    // Adds only when no pipeline of that name is there yet (the caller's own comes first).
    void addDefault(ReportPipeline* pipeline);
    ReportPipeline* find(const QString& name) const;
    QList<ReportPipeline*> all() const { return m_list; }

private:
    QList<ReportPipeline*> m_list;
};
