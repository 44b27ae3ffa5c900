#include "billing/BillingWindows.h"

#include "billing/frmCobrancaImpressao.h"
#include "billing/relBoletos.h"
#include "forms/WindowRegistry.h"

void BillingWindows::registerAll(WindowRegistry& windows) {
    // Created hidden at start-up and kept for the run.
    windows.add(QStringLiteral("TrelBoletos"), [](Context& c, QWidget* parent, const QVariant&) {
        return new TrelBoletos(c, parent);
    });
    // The argument carries the caller's parameters (see TfrmCobrancaImpressao::Parametros).
    windows.add(QStringLiteral("TfrmCobrancaImpressao"), [](Context& c, QWidget* parent, const QVariant& argument) {
        return new TfrmCobrancaImpressao(c, parent, TfrmCobrancaImpressao::Parametros::fromArgument(argument));
    });
}
