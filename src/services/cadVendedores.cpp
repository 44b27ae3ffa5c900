/*
 * Shows the services module's seller table in the inherited list window, opening the shared
 * dataset if it is closed and replacing the grid's columns with name, commission and situation.
 */
#include "services/cadVendedores.h"

#include "db/DatasetModel.h"
#include "forms/DBGrid.h"
#include "services/dtmKestrel.h"
#include "system/Context.h"

TcadVendedores::TcadVendedores(Context& context, QWidget* parent)
    : TmstLista(context, QStringLiteral("TcadVendedores"), parent) {
    setWindowTitle(QStringLiteral("Vendedores"));
    Dataset& d = context.kestrel->tblVendedores;
    if (!d.isActive())
        d.open();
    setListDataset(&d);
    DatasetModel* m = grdLista->datasetModel();
    // Clears any existing columns first, so only the three below appear.
    m->setColumns({});
    m->addColumn(QStringLiteral("TX_NOME"), QStringLiteral("Nome"), 60);
    m->addColumn(QStringLiteral("PR_COMISSAO"), QStringLiteral("Comissão"), 10, QStringLiteral("0.0%"));
    m->addColumn(QStringLiteral("TP_SITUACAO"), QStringLiteral("Situação"), 10);
}
