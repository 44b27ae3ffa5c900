#pragma once
#include "reports/ReportTemplate.h"

#include <QList>
#include <QStringList>
#include <QVariantList>

class Connection;

// The customers' mailing labels: one row per label (the blank ones the sheet has already
// used first), and the built-in layout of "Etiquetas de Clientes" (Letter paper, three
// columns of ten labels).
namespace etiquetas {

// The fields of a label row, in order (tblEtiquetas).
QStringList fields();

// The labels of the marked customers (TP_SELECIONADO = 'S') among those of `condition`
// (a WHERE clause over CTR_CLIENTES, or empty, with its bound `params`), ordered by name:
// one per customer, or with `contacts` one per contact marked for printing. Preceded by
// `position` − 1 blank labels. False when the database refused the reading.
bool build(Connection& connection, const QString& condition, const QVariantMap& params,
           bool contacts, int position, QList<QVariantList>& rows);

ReportTemplate builtInLayout();

} // namespace etiquetas
