#pragma once
#include "billing/frmFaturamento.h"

class WindowRegistry;

// The windows of the billing area, by class name: the billing run. `printer` prints the
// run's bank slips; without one the run lists the slips it would print.
namespace BillingWindows {
void registerAll(WindowRegistry& windows, TfrmFaturamento::SlipPrinter printer = {});
}
