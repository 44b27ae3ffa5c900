#pragma once
#include "reports/ReportPipeline.h"
#include "reports/ReportTemplate.h"

#include <QString>

// What a window hands to PreviewReport: the template's name (the row of SIS_RELATORIOS
// it is kept in), the built-in layout stored under that name the first time, and the
// pipelines its data comes from. The "Empresa" and "Sistema" pipelines are added by the
// viewer unless the window gives its own.
//
//   MemoryPipeline ...; DatasetPipeline ordens("Ordens", tblOrdens,
//   DatasetPipeline::Rows::Current); Report report{QStringLiteral("Formulário de Ordem de
//   Serviço"), builtInOrderForm()}; report.pipelines.add(&ordens); PreviewReport(context, report,
//   this);
struct Report {
    QString templateName;
    ReportTemplate builtIn;
    ReportPipelines pipelines;
};
