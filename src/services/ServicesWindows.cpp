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
#include "services/movNotas.h"

void ServicesWindows::registerAll(WindowRegistry& windows) {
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
    windows.add(QStringLiteral("TcadSeriesServicos"),
                [](Context& c, QWidget* parent, const QVariant&) { return new TcadSeriesServicos(c, parent); });
    windows.add(QStringLiteral("TcadNaturezaServicos"),
                [](Context& c, QWidget* parent, const QVariant&) { return new TcadNaturezaServicos(c, parent); });
    windows.add(QStringLiteral("TfrmSelecionarSerieServicos"), [](Context& c, QWidget* parent, const QVariant&) {
        return new TfrmSelecionarSerieServicos(c, parent);
    });
    // The argument is the series' key; without one, the series current in the series list.
    windows.add(QStringLiteral("TmovNotas"),
                [](Context& c, QWidget* parent, const QVariant& serie) { return new TmovNotas(c, serie, parent); });
}
