#pragma once
#include "reports/Report.h"

class QWidget;
class TdtmSistema;
struct Context;

// Preview, print, PDF and e-mail of a report whose layout is the template stored under the
// report's name: opens the viewer modally and returns when the user closes it. The caller
// prepares the report's data (its pipelines) first; the e-mail panel starts with
// EmailRecipientName and EmailRecipientAddress of the system module.
void PreviewReport(Context& context, Report& report, QWidget* parent = nullptr);

// The same report straight to a PDF file, without the viewer (documents sent by e-mail):
// the template is found or stored as for a preview. False when the file was not written
// whole; the user has then been told why, and no file of a partial report is left.
bool ReportToPdf(TdtmSistema& sistema, Report& report, const QString& fileName);
