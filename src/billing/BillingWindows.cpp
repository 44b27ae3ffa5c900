#include "billing/BillingWindows.h"

#include "forms/WindowRegistry.h"

void BillingWindows::registerAll(WindowRegistry& windows, TfrmFaturamento::SlipPrinter printer) {
    windows.add(QStringLiteral("TfrmFaturamento"), [printer](Context& c, QWidget* parent, const QVariant&) {
        return new TfrmFaturamento(c, parent, printer);
    });
}
