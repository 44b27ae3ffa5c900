/*
 * Shows every invoice series in the inherited list grid, with its code, description and situation,
 * opening the shared table when needed.
 */
#include "services/cadSeriesServicos.h"

#include "db/DatasetModel.h"
#include "finance/GridChoiceDelegate.h"
#include "forms/DBGrid.h"
#include "services/dtmKestrel.h"
#include "system/Context.h"

TcadSeriesServicos::TcadSeriesServicos(Context& context, QWidget* parent)
    : TmstLista(context, QStringLiteral("TcadSeriesServicos"), parent) {
    setWindowTitle(QStringLiteral("Séries de Notas de Serviço"));
    Dataset& d = context.kestrel->tblSeries;
    if (!d.isActive())
        d.open();
    // The invoice entry leaves the list on the active series; the register shows them all.
    d.setFiltered(false);
    setListDataset(&d);
    DatasetModel* m = grdLista->datasetModel();
    m->setColumns({});
    m->addColumn(QStringLiteral("CD_SERIE"), QStringLiteral("Série"), 10);
    m->addColumn(QStringLiteral("TX_DESCRICAO"), QStringLiteral("Descrição"), 60);
    m->addColumn(QStringLiteral("TP_SITUACAO"), QStringLiteral("Situação"), 10);
    // Column 2 is TP_SITUACAO, the third added. The delegate offers "Ativo"/"Inativo" and stores
    // "A"/"I".
    grdLista->setItemDelegateForColumn(
        2, new GridChoiceDelegate({{QStringLiteral("Ativo"), QStringLiteral("A")},
                                   {QStringLiteral("Inativo"), QStringLiteral("I")}},
                                  grdLista));
}
