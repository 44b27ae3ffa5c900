/*
 * Registers each window of the services area with the window registry under its class name. Each
 * entry is a factory lambda that builds the window from the shared context and the parent widget.
 * Every factory except the invoice entry ignores the opening argument; "TmovNotas" passes it on to
 * its window as the series. The name strings are the keys the registry is asked for, so they must
 * match what callers open.
 */
#include "services/ServicesWindows.h"

#include "forms/WindowRegistry.h"
#include "services/cadNaturezaServicos.h"
#include "services/cadSeriesServicos.h"
#include "services/cadServicos.h"
#include "services/cadTecnicos.h"
#include "services/cadTiposOrdens.h"
#include "services/cadVeiculos.h"
#include "services/cadVendedores.h"
#include "services/frmSelecionarSerieServicos.h"
#include "services/movContratos.h"
#include "services/movNotas.h"
#include "services/movOrcamentos.h"
#include "services/movOrdensServico.h"
#include "services/relOperadores.h"
#include "services/relOrdensServico.h"

// Fourteen registrations in all; catalogs, movement windows, reports and the series selector all
// use the same lambda shape.
void ServicesWindows::registerAll(WindowRegistry& windows) {
    // The lambda gets the context by reference and the parent; its unnamed QVariant is the opening
    // argument these windows do not take.
    windows.add(QStringLiteral("TcadServicos"),
                [](Context& c, QWidget* parent, const QVariant&) { return new TcadServicos(c, parent); });
    windows.add(QStringLiteral("TcadTiposOrdens"),
                [](Context& c, QWidget* parent, const QVariant&) { return new TcadTiposOrdens(c, parent); });
    windows.add(QStringLiteral("TcadTecnicos"),
                [](Context& c, QWidget* parent, const QVariant&) { return new TcadTecnicos(c, parent); });
    windows.add(QStringLiteral("TcadVendedores"),
                [](Context& c, QWidget* parent, const QVariant&) { return new TcadVendedores(c, parent); });
    windows.add(QStringLiteral("TcadVeiculos"),
                [](Context& c, QWidget* parent, const QVariant&) { return new TcadVeiculos(c, parent); });
    windows.add(QStringLiteral("TmovOrcamentos"),
                [](Context& c, QWidget* parent, const QVariant&) { return new TmovOrcamentos(c, parent); });
    windows.add(QStringLiteral("TmovOrdensServico"),
                [](Context& c, QWidget* parent, const QVariant&) { return new TmovOrdensServico(c, parent); });
    // "Relatórios" opens the order report for "Ordens de Serviço" and "Notas de Serviço" alike.
    windows.add(QStringLiteral("TrelOrdensServico"),
                [](Context& c, QWidget* parent, const QVariant&) { return new TrelOrdensServico(c, parent); });
    // The per-operator report is a window of its own, separate from the order report above it.
    windows.add(QStringLiteral("TrelOperadores"),
                [](Context& c, QWidget* parent, const QVariant&) { return new TrelOperadores(c, parent); });
    windows.add(QStringLiteral("TmovContratos"),
                [](Context& c, QWidget* parent, const QVariant&) { return new TmovContratos(c, parent); });
    windows.add(QStringLiteral("TcadSeriesServicos"),
                [](Context& c, QWidget* parent, const QVariant&) { return new TcadSeriesServicos(c, parent); });
    windows.add(QStringLiteral("TcadNaturezaServicos"),
                [](Context& c, QWidget* parent, const QVariant&) { return new TcadNaturezaServicos(c, parent); });
    // The series selector is registered like the others, with no argument; it is the only
    // registration whose lambda body is spread over several lines.
    windows.add(QStringLiteral("TfrmSelecionarSerieServicos"), [](Context& c, QWidget* parent, const QVariant&) {
        return new TfrmSelecionarSerieServicos(c, parent);
    });
    // The argument is the series' key; without one, the series current in the series list.
    windows.add(QStringLiteral("TmovNotas"),
                [](Context& c, QWidget* parent, const QVariant& serie) { return new TmovNotas(c, serie, parent); });
}
