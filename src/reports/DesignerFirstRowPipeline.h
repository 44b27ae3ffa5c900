#pragma once
#include "reports/ReportPipeline.h"

// Another pipeline under the same name, cut to its first row: the designer shows a report's
// data on the canvas without walking every row.
class DesignerFirstRowPipeline : public ReportPipeline {
public:
    explicit DesignerFirstRowPipeline(ReportPipeline& inner)
        : ReportPipeline(inner.name()), m_inner(inner) {}

    void begin() override { m_inner.begin(); }
    void end() override { m_inner.end(); }
    bool first() override { return m_inner.first(); }
    bool next() override { return false; }
    QVariant value(const QString& field) const override { return m_inner.value(field); }
    FieldType fieldType(const QString& field) const override { return m_inner.fieldType(field); }
    QString displayFormat(const QString& field) const override {
        return m_inner.displayFormat(field);
    }
    QStringList fieldNames() const override { return m_inner.fieldNames(); }

private:
    ReportPipeline& m_inner;
};
