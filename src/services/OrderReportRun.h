#pragma once
#include <QDate>
#include <QString>
#include <QVariantMap>

struct Context;
class QWidget;
struct ReportTemplate;

// One run of an order report: the rows of `sql` (its :INICIO and :FIM bound to the period,
// the end taken as a whole day) become the pipeline "Ordens", the title and period line the
// field-value pipeline "Configuracao", and the report is previewed. Returns the rows listed.
namespace orderreport {

int preview(Context& context, QWidget* parent, const QString& reportName, const ReportTemplate& builtIn,
            const QString& sql, QVariantMap params, const QDate& start, const QDate& end, const QString& title,
            const QString& period);

} // namespace orderreport
