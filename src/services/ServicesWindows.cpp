#include "services/ServicesWindows.h"

#include "forms/WindowRegistry.h"
#include "services/cadServicos.h"
#include "services/cadTecnicos.h"
#include "services/cadTiposOrdens.h"
#include "services/cadVeiculos.h"
#include "services/cadVendedores.h"
#include "services/movContratos.h"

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
    windows.add(QStringLiteral("TmovContratos"),
                [](Context& c, QWidget* parent, const QVariant&) { return new TmovContratos(c, parent); });
}
