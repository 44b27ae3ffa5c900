/*
 * Lists the order types in the inherited grid, opening the shared table when needed, with
 * description, commission, default mark and situation.
 */
#include "services/cadTiposOrdens.h"

#include "db/DatasetModel.h"
#include "finance/GridChoiceDelegate.h"
#include "forms/DBGrid.h"
#include "services/dtmKestrel.h"
#include "system/Context.h"

TcadTiposOrdens::TcadTiposOrdens(Context& context, QWidget* parent)
    : TmstLista(context, QStringLiteral("TcadTiposOrdens"), parent) {
    setWindowTitle(QStringLiteral("Tipos de Ordens"));
    Dataset& d = context.kestrel->tblTiposOrdens;
    if (!d.isActive())
        d.open();
    setListDataset(&d);
    DatasetModel* m = grdLista->datasetModel();
    m->setColumns({});
    m->addColumn(QStringLiteral("TX_DESCRICAO"), QStringLiteral("Descrição"), 72);
    // "0.0%" shows the commission percentage with one decimal.
    m->addColumn(QStringLiteral("PR_COMISSAO"), QStringLiteral("Comissão"), 5, QStringLiteral("0.0%"));
    m->addColumn(QStringLiteral("TP_PADRAO"), QStringLiteral("Padrão"), 1);
    m->addColumn(QStringLiteral("TP_SITUACAO"), QStringLiteral("Situação"), 10);
    // Column 2 is TP_PADRAO, edited as a check box.
    grdLista->setItemDelegateForColumn(2, GridChoiceDelegate::checkBox(grdLista));
    // Column 3 is TP_SITUACAO, shown as "Ativo"/"Inativo" and stored as "A"/"I".
    grdLista->setItemDelegateForColumn(
        3, new GridChoiceDelegate({{QStringLiteral("Ativo"), QStringLiteral("A")},
                                   {QStringLiteral("Inativo"), QStringLiteral("I")}},
                                  grdLista));
}
