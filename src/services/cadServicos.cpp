/*
 * Shows the service catalog in the inherited list grid, opening the shared table first when it is
 * closed.
 */
#include "services/cadServicos.h"

#include "db/DatasetModel.h"
#include "forms/DBGrid.h"
#include "services/dtmKestrel.h"
#include "system/Context.h"

TcadServicos::TcadServicos(Context& context, QWidget* parent)
    : TmstLista(context, QStringLiteral("TcadServicos"), parent) {
    setWindowTitle(QStringLiteral("Serviços"));
    Dataset& d = context.kestrel->tblServicos;
    if (!d.isActive())
        d.open();
    setListDataset(&d);
    DatasetModel* m = grdLista->datasetModel();
    // Dropping any earlier columns leaves the four columns added below, in this order.
    m->setColumns({});
    m->addColumn(QStringLiteral("CD_SERVICO"), QStringLiteral("Código"), 12);
    m->addColumn(QStringLiteral("TX_DESCRICAO"), QStringLiteral("Descrição"), 70);
    m->addColumn(QStringLiteral("TX_UNIDADE"), QStringLiteral("Un."), 3);
    m->addColumn(QStringLiteral("VL_SERVICO"), QStringLiteral("Valor"), 10);
}
