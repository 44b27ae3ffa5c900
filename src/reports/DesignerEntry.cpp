#include "reports/DesignerEntry.h"

#include "reports/ReportTemplateStore.h"
#include "reports/frmEditarRelatorio.h"

#include <QEventLoop>

bool EditReport(TdtmSistema& sistema, Dialogs& dialogs, const QString& reportName, const ReportTemplate& builtIn,
                QWidget* parent, const ReportPipelines* data) {
    ReportTemplateStore store(sistema);
    const ReportTemplateStore::Loaded loaded = store.load(reportName, builtIn);
    TfrmEditarRelatorio window(sistema, dialogs, reportName, loaded.layout, builtIn, data, parent);
    window.setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    QObject::connect(&window, &TfrmEditarRelatorio::closed, &loop, &QEventLoop::quit);
    window.showMaximized();
    loop.exec();
    return window.saved();
}
