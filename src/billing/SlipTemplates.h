#pragma once
#include "billing/SlipReportChoice.h"
#include "reports/ReportTemplate.h"

// The built-in layouts of the collection documents, stored under their template names the
// first time each is printed. Every one reads its rows from the pipeline "Boletos" (the
// receivables with their slip fields) and the receiving account from "ContaBancaria"
// (TX_BANCO, VL_COBRANCA); letterheads come from "Empresa".
namespace slipTemplates {

// Three parts on one page: delivery receipt, payer's receipt, clearing slip with barcode.
ReportTemplate boletos();
// Three instalments a page, each a stub and a clearing slip with barcode.
ReportTemplate carnes();
// Only the values, placed on the bank's pre-printed form.
ReportTemplate formulario();
// Cash receipt, two a page.
ReportTemplate recibo();
// Trade bill, two a page.
ReportTemplate duplicata();
// One list of the documents handed over, for the payers' signatures.
ReportTemplate comprovanteEntrega();

ReportTemplate forDesign(SlipDesign design);

} // namespace slipTemplates
