#pragma once
#include "reports/ReportTemplate.h"

// The built-in layout of the printed quote, "Formulário de Orçamento de Serviços": stored
// under that name the first time the quote is printed, then redesigned per installation. It
// reads the pipelines "Orcamentos", "OrcamentosProdutos", "OrcamentosServicos", "Clientes",
// "ClientesContatos" and "Empresa" (the logo).
ReportTemplate QuoteFormLayout();
