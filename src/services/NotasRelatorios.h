#pragma once
#include "reports/ReportTemplate.h"

#include <QString>

// Built-in layouts of the service invoice window's documents, stored under their names the
// first time they are previewed.
//
// The invoice form reads the pipelines "Nota" (the invoice), "Cliente", "Lista" (15 rows of
// labour lines), "Recebimentos", "Retencoes" (TL_RETENCOES, TL_RETENCOES_LIQUIDO) and the
// company's "Empresa".
ReportTemplate BuiltInInvoiceForm(const QString& name);
// The federal tax payment form (DARF, receipt code 1708) over "Nota" and "Cliente".
ReportTemplate BuiltInDarf();
