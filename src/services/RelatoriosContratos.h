#pragma once
#include "reports/ReportTemplate.h"

// Built-in layouts of the contract window's printouts.
namespace relatoriosContratos {

// "Relação de Contratos" over the pipeline "Contratos" (CD_CONTRATO, TX_DESCRICAO, TX_CLIENTE).
ReportTemplate relacaoContratos();
// "Contrato de Serviços": the contract text (pipeline "Contrato", TL_CONTRATO) under the company
// letterhead.
ReportTemplate contrato();

} // namespace relatoriosContratos
