#pragma once
#include "reports/ReportPipeline.h"

#include <memory>

class TdtmSistema;

// The pipelines every template may use: "Empresa", the company row of SIS_EMPRESA (for
// letterheads and the logo), and "Sistema", the program's version (CD_VERSAO), file name
// (TX_MODULO) and maker (TX_SISTEMA), each a text of ten characters, the same on every
// record (it declares 99,999,999 of them).
class SystemPipelines {
public:
    explicit SystemPipelines(TdtmSistema& sistema);
    ~SystemPipelines();

    // Adds both to `pipelines`, each unless one of the same name is there already.
    void addTo(ReportPipelines& pipelines);
    ReportPipeline& empresa() { return *m_empresa; }
    ReportPipeline& sistema() { return *m_sistema; }

private:
    TdtmSistema& m_dtm;
    std::unique_ptr<DatasetPipeline> m_empresa;
    std::unique_ptr<FieldValuePipeline> m_sistema;
};
