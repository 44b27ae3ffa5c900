#pragma once
#include "reports/ReportTemplate.h"

#include <QString>

#include <memory>
#include <optional>

class Dataset;
class TdtmSistema;

// Report templates kept in SIS_RELATORIOS, one row per template name: TX_RELATORIO is the
// name a report looks for (exactly), TL_RELATORIO the template. A report that finds no row
// stores its built-in template under its name, so every later preview, on every
// workstation, loads the row, and a layout changed in the designer is what prints next.
class ReportTemplateStore {
public:
    explicit ReportTemplateStore(TdtmSistema& sistema);
    ~ReportTemplateStore();

    // The longest name the table holds; longer names are cut to it for finding and storing.
    static constexpr int kNameSize = 100;

    enum class Source { Stored, Created, BuiltInUnreadable, BuiltInUnsaved };
    struct Loaded {
        ReportTemplate layout;
        Source source = Source::Stored;
        QString error; // why a stored template could not be read
    };
    // The template stored under `name`; on first use `builtIn` is stored under that name
    // and returned. A stored text this program cannot read is left alone and the built-in
    // template is used (source BuiltInUnreadable).
    Loaded load(const QString& name, const ReportTemplate& builtIn);
    // Only reads: nothing when no row holds the name.
    std::optional<ReportTemplate> find(const QString& name, QString* error = nullptr);
    // Writes `layout` into the row of `name` (adding the row when there is none).
    bool save(const QString& name, const ReportTemplate& layout);

    // The dataset over the rows of one name (the "Relatorios" data of the reports).
    Dataset& tblRelatorios() { return *m_tblRelatorios; }

private:
    bool locate(const QString& name);

    TdtmSistema& m_sistema;
    std::unique_ptr<Dataset> m_tblRelatorios;
};
