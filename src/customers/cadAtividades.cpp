/*
 * Opens the CRM module's activities list if it is closed and shows it in the base list window's
 * grid as one editable column, "Descrição", 60 wide.
 */
#include "customers/cadAtividades.h"

#include "customers/dtmAmbrel.h"
#include "db/DatasetModel.h"
#include "forms/DBGrid.h"
#include "system/Context.h"

TcadAtividades::TcadAtividades(Context& context, QWidget* parent)
    : TmstLista(context, QStringLiteral("TcadAtividades"), parent) {
    setWindowTitle(QStringLiteral("Atividades"));
    Dataset& d = context.ambrel->tblAtividades;
    // Only a closed list is opened, so one that another window already has open is left as it is.
    if (!d.isActive())
        d.open();
    setListDataset(&d);
    DatasetModel::Column descricao;
    descricao.field = QStringLiteral("TX_DESCRICAO");
    descricao.title = QStringLiteral("Descrição");
    descricao.width = 60;
    grdLista->datasetModel()->setColumns({descricao});
}
