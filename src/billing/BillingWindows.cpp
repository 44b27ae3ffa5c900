#include "billing/BillingWindows.h"

#include "billing/frmCobrancaImpressao.h"
#include "billing/relBoletos.h"
#include "forms/WindowRegistry.h"

namespace {

// The run's slips of one receiving account, in one preview.
void printThroughSlipWindow(Context&, int, const QList<int>& idRecebimentos, QWidget*) {
    if (TrelBoletos* slips = TrelBoletos::find()) slips->ImprimirRecebimentos(idRecebimentos);
}

} // namespace

void BillingWindows::registerAll(WindowRegistry& windows, TfrmFaturamento::SlipPrinter printer) {
    // Created hidden at start-up and kept for the run.
    windows.add(QStringLiteral("TrelBoletos"), [](Context& c, QWidget* parent, const QVariant&) {
        return new TrelBoletos(c, parent);
    });
    // The argument carries the caller's parameters (see TfrmCobrancaImpressao::Parametros).
    windows.add(QStringLiteral("TfrmCobrancaImpressao"), [](Context& c, QWidget* parent, const QVariant& argument) {
        return new TfrmCobrancaImpressao(c, parent, TfrmCobrancaImpressao::Parametros::fromArgument(argument));
    });
    if (!printer) printer = printThroughSlipWindow;
    windows.add(QStringLiteral("TfrmFaturamento"), [printer](Context& c, QWidget* parent, const QVariant&) {
        return new TfrmFaturamento(c, parent, printer);
    });
}
