#include "reports/PreviewReport.h"

#include "reports/frmVisualizarRelatorio.h"

#include <memory>

void PreviewReport(Context& context, Report& report, QWidget* parent) {
    // Freed when it closes, whatever happened inside.
    auto viewer = std::make_unique<TfrmVisualizarRelatorio>(context, report, parent);
    viewer->setWindowState(viewer->windowState() | Qt::WindowMaximized);
    viewer->exec();
}
