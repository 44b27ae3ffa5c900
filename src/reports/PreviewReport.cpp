/*
 * Sends a report either to a modal, maximized viewer or straight to a PDF file. The PDF path loads
 * the stored template, adds the system pipelines to a copy of the report's pipelines, renders, and
 * reports any failure to the user itself.
 */
#include "reports/PreviewReport.h"

#include "forms/Dialogs.h"

#include "reports/ReportRenderer.h"
#include "reports/ReportTemplateStore.h"
#include "reports/SystemPipelines.h"
#include "reports/frmVisualizarRelatorio.h"
#include "system/dtmSistema.h"

#include <memory>

void PreviewReport(Context& context, Report& report, QWidget* parent) {
    // Freed when it closes, whatever happened inside.
    auto viewer = std::make_unique<TfrmVisualizarRelatorio>(context, report, parent);
    viewer->setWindowState(viewer->windowState() | Qt::WindowMaximized);
    viewer->exec();
}

bool ReportToPdf(TdtmSistema& sistema, Report& report, const QString& fileName) {
    ReportTemplateStore store(sistema);
    // The template is looked up by the report's name, and the built-in layout is passed along for
    // the case where none is stored yet.
    const ReportTemplate layout = store.load(report.templateName, report.builtIn).layout;
    // If the program ended while loading, nothing is rendered and false comes back without a
    // message.
    if (sistema.programEnded()) return false;
    SystemPipelines system(sistema);
    ReportPipelines pipelines = report.pipelines;
    system.addTo(pipelines);
    const ReportDocument::PdfResult result =
        ReportRenderer(layout, pipelines).savePdf(fileName, report.templateName);
    // The reason is shown here, so callers only need the returned flag.
    if (!result.written()) sistema.dialogs().message(result.error, Dialogs::Kind::Error);
    return result.written();
}
