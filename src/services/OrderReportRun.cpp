/*
 * Runs an SQL query over a period and previews a report on its rows. The rows are copied into the
 * in-memory pipeline "Ordens" before the query closes. The title and period text are served as
 * computed fields of "Configuracao".
 */
#include "services/OrderReportRun.h"

#include "db/Query.h"
#include "reports/PreviewReport.h"
#include "system/Context.h"
#include "system/dtmSistema.h"

namespace orderreport {

int preview(Context& context, QWidget* parent, const QString& reportName, const ReportTemplate& builtIn,
            const QString& sql, QVariantMap params, const QDate& start, const QDate& end, const QString& title,
            const QString& period) {
    params.insert(QStringLiteral("INICIO"), start.startOfDay());
    // Dates that carry a time of day still belong to their day.
    params.insert(QStringLiteral("FIM"), end.addDays(1).startOfDay());
    Query query(context.sistema->connection(), sql);
    query.bindAll(params);
    // A failed query returns 0 without previewing, the same count an empty result gives.
    if (!query.exec())
        return 0;
    QStringList names;
    for (const FieldInfo& f : query.fields())
        names << f.name;
    MemoryPipeline ordens(QStringLiteral("Ordens"), names);
    while (query.next()) {
        QVariantList row;
        for (int i = 0; i < names.size(); ++i)
            row << query.value(i);
        ordens.addRow(row);
    }
    query.close();
    FieldValuePipeline configuracao(QStringLiteral("Configuracao"));
    configuracao.addField(QStringLiteral("TX_TITULO"), [title] { return QVariant(title); });
    configuracao.addField(QStringLiteral("TX_PERIODO"), [period] { return QVariant(period); });
    Report report{reportName, builtIn, {}};
    // Both pipelines are local and registered by address, so they are only valid until this
    // function returns, after PreviewReport.
    report.pipelines.add(&ordens);
    report.pipelines.add(&configuracao);
    PreviewReport(context, report, parent);
    return ordens.rowCount();
}

} // namespace orderreport
