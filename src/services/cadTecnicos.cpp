/*
 * Lists the technicians in the inherited grid with name and situation, opening the shared table
 * when it is closed.
 */
#include "services/cadTecnicos.h"

#include "db/DatasetModel.h"
#include "finance/GridChoiceDelegate.h"
#include "forms/DBGrid.h"
#include "services/dtmKestrel.h"
#include "system/Context.h"

TcadTecnicos::TcadTecnicos(Context& context, QWidget* parent)
    : TmstLista(context, QStringLiteral("TcadTecnicos"), parent) {
    setWindowTitle(QStringLiteral("Técnicos"));
    Dataset& d = context.kestrel->tblTecnicos;
    if (!d.isActive())
        d.open();
    setListDataset(&d);
    DatasetModel* m = grdLista->datasetModel();
    m->setColumns({});
    m->addColumn(QStringLiteral("TX_NOME"), QStringLiteral("Nome"), 81);
    m->addColumn(QStringLiteral("TP_SITUACAO"), QStringLiteral("Situação"), 15);
    // Column 1 is TP_SITUACAO. The choice delegate shows "Ativo"/"Inativo" but stores "A"/"I".
    grdLista->setItemDelegateForColumn(
        1, new GridChoiceDelegate({{QStringLiteral("Ativo"), QStringLiteral("A")},
                                   {QStringLiteral("Inativo"), QStringLiteral("I")}},
                                  grdLista));
}
