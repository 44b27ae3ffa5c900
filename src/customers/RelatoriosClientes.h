#pragma once
#include "reports/ReportTemplate.h"

// The built-in layouts of the customer reports, used until an installation stores its own
// under the same name: the list of customers (A4 landscape) and the three record cards of
// one customer (A4 portrait).
//
// Pipelines they read: "Clientes" (the list), "Cliente" (the current customer), "Contatos",
// "Historico", "Comerciais", "Bancos", "Movimento" (sales) and "Recebimentos".
namespace relatorios {

ReportTemplate relacaoClientes(); // "Relação de Clientes"
ReportTemplate fichaCadastral();  // "Ficha Cadastral de Cliente"
ReportTemplate fichaCliente();    // "Ficha de Cliente"
ReportTemplate fichaFinanceira(); // "Ficha Financeira de Cliente"

} // namespace relatorios
