/*
 * Sets up the customer-profile list over the shared tblPerfisClientes dataset, opening it only if
 * no other window already has, and shows its description, code and situation columns.
 */
#include "customers/cadPerfisClientes.h"

#include "customers/dtmAmbrel.h"
#include "db/DatasetModel.h"
#include "finance/GridChoiceDelegate.h"
#include "forms/DBGrid.h"
#include "system/Context.h"

TcadPerfisClientes::TcadPerfisClientes(Context& context, QWidget* parent)
    : TmstLista(context, QStringLiteral("TcadPerfisClientes"), parent) {
    setWindowTitle(QStringLiteral("Perfis de Clientes"));
    Dataset& d = context.ambrel->tblPerfisClientes;
    if (!d.isActive())
        d.open();
    setListDataset(&d);
    DatasetModel::Column descricao, codigo, situacao;
    descricao.field = QStringLiteral("TX_DESCRICAO");
    descricao.title = QStringLiteral("Descrição");
    descricao.width = 50;
    codigo.field = QStringLiteral("CD_PERFIL");
    codigo.title = QStringLiteral("Código");
    codigo.width = 10;
    situacao.field = QStringLiteral("TP_SITUACAO");
    situacao.title = QStringLiteral("Situação");
    situacao.width = 10;
    grdLista->datasetModel()->setColumns({descricao, codigo, situacao});
    // Column index 2 is the situation column set just above. It stores "A" or "I", and the
    // delegate shows these as "Ativo" and "Inativo", so the situation must stay third in
    // setColumns.
    grdLista->setItemDelegateForColumn(
        2, new GridChoiceDelegate({{QStringLiteral("Ativo"), QStringLiteral("A")}, {QStringLiteral("Inativo"), QStringLiteral("I")}},
                                  grdLista));
}
