/*
 * Loads the stored template and warns when the built-in one had to stand in for an unreadable
 * stored copy. It then runs the designer window modally in a local event loop until the window
 * signals closed, and returns whether it saved.
 */
#include "reports/DesignerEntry.h"

#include "forms/Dialogs.h"
#include "reports/ReportTemplateStore.h"
#include "reports/frmEditarRelatorio.h"
#include "system/dtmSistema.h"

#include <QEventLoop>

bool EditReport(TdtmSistema& sistema, Dialogs& dialogs, const QString& reportName,
                const ReportTemplate& builtIn, QWidget* parent, const ReportPipelines* data) {
    ReportTemplateStore store(sistema);
    const ReportTemplateStore::Loaded loaded = store.load(reportName, builtIn);
    // If the program ended during loading, no window is opened and false is returned.
    if (sistema.programEnded()) return false;
    if (loaded.source == ReportTemplateStore::Source::BuiltInUnreadable)
        dialogs.message(
            QStringLiteral(
                "O modelo gravado do relatório \"%1\" não pôde ser lido. O modelo padrão foi "
                "aberto; ao salvar, ele substituirá o gravado.")
                .arg(reportName),
            Dialogs::Kind::Warning);
    TfrmEditarRelatorio window(sistema, dialogs, reportName, loaded.layout, builtIn, data, parent);
    window.setWindowModality(Qt::ApplicationModal);
    // This call blocks until closed fires, so the window on this stack frame lives through the
    // whole editing session.
    QEventLoop loop;
    QObject::connect(&window, &TfrmEditarRelatorio::closed, &loop, &QEventLoop::quit);
    window.showMaximized();
    loop.exec();
    return window.saved();
}
