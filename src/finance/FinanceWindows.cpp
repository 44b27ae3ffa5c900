/*
 * Registers the three financial windows with the WindowRegistry under their class names. Each
 * factory builds a new window from the Context and parent and ignores the QVariant argument, so
 * these windows take no opening parameter.
 */
#include "finance/FinanceWindows.h"

#include "finance/cadConfiguracaoFinanceira.h"
#include "finance/cadFormasRecebimento.h"
#include "finance/cadFormasRecebimentoEditar.h"
#include "finance/cadPrazosRecebimento.h"
#include "forms/WindowRegistry.h"

void FinanceWindows::registerAll(WindowRegistry& windows) {
    windows.add(QStringLiteral("TcadFormasRecebimento"), [](Context& c, QWidget* parent, const QVariant&) {
        return new TcadFormasRecebimento(c, parent);
    });
    windows.add(QStringLiteral("TcadPrazosRecebimento"), [](Context& c, QWidget* parent, const QVariant&) {
        return new TcadPrazosRecebimento(c, parent);
    });
    windows.add(QStringLiteral("TcadConfiguracaoFinanceira"), [](Context& c, QWidget* parent, const QVariant&) {
        return new TcadConfiguracaoFinanceira(c, parent);
    });
}
