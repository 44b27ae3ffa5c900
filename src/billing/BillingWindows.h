#pragma once
#include "billing/frmFaturamento.h"

class WindowRegistry;

// The windows of billing and collection, by class name: slip printing (kept hidden for the
// run), collection printing and the billing run. `printer` prints the run's bank slips;
// without one they go through the slip printing window.
namespace BillingWindows {
void registerAll(WindowRegistry& windows, TfrmFaturamento::SlipPrinter printer = {});
}
