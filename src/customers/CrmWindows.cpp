/*
 * Registers five window factories under their class names. Each factory builds its window from the
 * shared Context and the parent. Only the export window and the customer window read the argument.
 */
#include "customers/CrmWindows.h"

#include "customers/cadAtividades.h"
#include "customers/cadClientes.h"
#include "customers/cadPerfisClientes.h"
#include "customers/cadSegmentos.h"
#include "customers/frmExportarClientes.h"
#include "forms/WindowRegistry.h"

#include <QTabWidget>

void CrmWindows::registerAll(WindowRegistry& windows) {
    // Opened by the customer window with its "Selecionar" criteria (a CustomerCriteria).
    windows.add(QStringLiteral("TfrmExportarClientes"),
                [](Context& c, QWidget* parent, const QVariant& argument) {
                    // An argument that is not a CustomerCriteria, an empty QVariant among them,
                    // opens the export with default-constructed criteria.
                    return new TfrmExportarClientes(c, parent,
                                                    argument.canConvert<CustomerCriteria>()
                                                        ? argument.value<CustomerCriteria>()
                                                        : CustomerCriteria());
                });
    // This window and the remaining ones ignore the argument.
    windows.add(QStringLiteral("TcadPerfisClientes"), [](Context& c, QWidget* parent, const QVariant&) {
        return new TcadPerfisClientes(c, parent);
    });
    windows.add(QStringLiteral("TcadSegmentos"), [](Context& c, QWidget* parent, const QVariant&) {
        return new TcadSegmentos(c, parent);
    });
    // The argument, when given, is the caption of the page to show first ("&Cadastro").
    windows.add(QStringLiteral("TcadClientes"),
                [](Context& c, QWidget* parent, const QVariant& page) {
                    auto* w = new TcadClientes(c, parent);
                    // When no argument is given, setInitialPage receives an empty string.
                    w->setInitialPage(page.toString());
                    return w;
                });
    windows.add(QStringLiteral("TcadAtividades"), [](Context& c, QWidget* parent, const QVariant&) {
        return new TcadAtividades(c, parent);
    });
}
