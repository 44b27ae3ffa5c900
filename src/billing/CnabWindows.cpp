/*
 * Registers the remittance and return windows under their class names; each factory builds a new
 * window for the given context and parent and ignores the extra argument.
 */
#include "billing/CnabWindows.h"

#include "billing/frmRemessaCobranca.h"
#include "billing/frmRetornoCobranca.h"
#include "forms/WindowRegistry.h"

void CnabWindows::registerAll(WindowRegistry& windows) {
    windows.add(QStringLiteral("TfrmRemessaCobranca"), [](Context& c, QWidget* parent, const QVariant&) {
        return new TfrmRemessaCobranca(c, parent);
    });
    windows.add(QStringLiteral("TfrmRetornoCobranca"), [](Context& c, QWidget* parent, const QVariant&) {
        return new TfrmRetornoCobranca(c, parent);
    });
}
