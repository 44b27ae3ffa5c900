#pragma once
#include <QString>

class Dialogs;
class QWidget;
class ReportPipelines;
class TdtmSistema;
struct ReportTemplate;

// Opens the report designer on the template stored under `reportName` (the built-in
// template is stored first when there is none) and returns when the user closes it. True
// when the stored template was saved, so the caller generates the report again. `data`,
// when given, lists the fields and shows the report's data in the designer.
bool EditReport(TdtmSistema& sistema, Dialogs& dialogs, const QString& reportName,
                const ReportTemplate& builtIn, QWidget* parent,
                const ReportPipelines* data = nullptr);
