#pragma once
#include "reports/Report.h"

class QWidget;
struct Context;

// Preview, print, PDF and e-mail of a report whose layout is the template stored under the
// report's name: opens the viewer modally and returns when the user closes it. The caller
// prepares the report's data (its pipelines) first; the e-mail panel starts with
// EmailRecipientName and EmailRecipientAddress of the system module.
void PreviewReport(Context& context, Report& report, QWidget* parent = nullptr);
