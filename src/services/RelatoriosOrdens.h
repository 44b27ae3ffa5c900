#pragma once
#include "reports/ReportTemplate.h"

// The built-in layouts of the order reports, used until an installation stores its own under
// the same name. Both read the rows of "Ordens" and the filter title and period line of the
// field-value pipeline "Configuracao" (TX_TITULO, TX_PERIODO).
namespace relatoriosordens {

// "Relatório de Ordens de Serviço": one line per order, the sum of the order totals.
ReportTemplate ordensServico();
// "Relatório de Ordens de Serviço por Operador": one line per service line with its
// commission; sums of the line values, of the order totals (once per line) and of the
// commissions.
ReportTemplate operadores();

} // namespace relatoriosordens
