/*
 * Shows the shared service-nature table in the inherited list grid, opening the table first when
 * it is closed.
 */
#include "services/cadNaturezaServicos.h"

#include "db/DatasetModel.h"
#include "forms/DBGrid.h"
#include "services/dtmKestrel.h"
#include "system/Context.h"

TcadNaturezaServicos::TcadNaturezaServicos(Context& context, QWidget* parent)
    : TmstLista(context, QStringLiteral("TcadNaturezaServicos"), parent) {
    setWindowTitle(QStringLiteral("Natureza dos Serviços"));
    Dataset& d = context.kestrel->tblNatureza;
    if (!d.isActive())
        d.open();
    setListDataset(&d);
    DatasetModel* m = grdLista->datasetModel();
    // Clearing the model's columns first leaves exactly the fiscal code and description columns.
    m->setColumns({});
    m->addColumn(QStringLiteral("TX_CODIGO"), QStringLiteral("Código Fiscal"), 12);
    m->addColumn(QStringLiteral("TX_DESCRICAO"), QStringLiteral("Descrição"), 80);
}
