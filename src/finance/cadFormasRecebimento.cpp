/*
 * Lists the payment methods in an editable grid over tblFormasRecebimento, with a "Detalhes"
 * button that opens TcadFormasRecebimentoEditar on the current row. The constructor opens every
 * dataset that this window and the detail window read, skipping any that are already active, so
 * the editor's lookups and grids find their rows. Choice delegates show readable names for the
 * stored codes. The button puts the current method in edit before the editor runs.
 */
#include "finance/cadFormasRecebimento.h"

#include "db/DatasetModel.h"
#include "finance/GridChoiceDelegate.h"
#include "finance/cadFormasRecebimentoEditar.h"
#include "finance/dtmQuennet.h"
#include "forms/DBGrid.h"
#include "system/Context.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Builds one grid column description. readOnly defaults to false, so a column stays editable
// unless a caller says otherwise.
DatasetModel::Column col(const QString& field, const QString& title, int width, bool readOnly = false) {
    DatasetModel::Column c;
    c.field = field;
    c.title = title;
    c.width = width;
    c.readOnly = readOnly;
    return c;
}
} // namespace

TcadFormasRecebimento::TcadFormasRecebimento(Context& context, QWidget* parent)
    : TmstLista(context, QStringLiteral("TcadFormasRecebimento"), parent), m_quennet(*context.quennet) {
    setWindowTitle(QStringLiteral("Formas de Recebimento"));
    // What the window and its detail window read.
    for (Dataset* d : {&m_quennet.tblFormasRecebimento, &m_quennet.tblFormasRecebimentoTaxas,
                       &m_quennet.tblFormasRecebimentoPrazos, &m_quennet.tblPrazosRecebimento,
                       &m_quennet.tblReceitasSinteticas, &m_quennet.tblContasDespesas, &m_quennet.tblContasCredito,
                       &m_quennet.tblContasCorrente, &m_quennet.tblCentrosCusto})
        if (!d->isActive())
            d->open();
    setListDataset(&m_quennet.tblFormasRecebimento);
    grdLista->datasetModel()->setColumns({col(QStringLiteral("TX_DESCRICAO"), QStringLiteral("Descrição"), 40),
                                          col(QStringLiteral("CD_FORMARECEBIMENTO"), QStringLiteral("Código Cupom Fiscal"), 20),
                                          col(QStringLiteral("TP_LIMITE"), QStringLiteral("Limite"), 6),
                                          col(QStringLiteral("TP_SITUACAO"), QStringLiteral("Situação"), 10)});
    // Delegate indexes follow the order given to setColumns. Column 1 is CD_FORMARECEBIMENTO,
    // shown with the names from fiscalCodes. Column 2 is TP_LIMITE, shown as a check box. Column 3
    // is TP_SITUACAO, shown as Ativo/Inativo and stored as A/I.
    grdLista->setItemDelegateForColumn(1, new GridChoiceDelegate(fiscalCodes(), grdLista));
    grdLista->setItemDelegateForColumn(2, GridChoiceDelegate::checkBox(grdLista));
    grdLista->setItemDelegateForColumn(
        3, new GridChoiceDelegate({{QStringLiteral("Ativo"), QStringLiteral("A")}, {QStringLiteral("Inativo"), QStringLiteral("I")}},
                                  grdLista));

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    btnDetalhes = new QPushButton(QStringLiteral("Detalhes"), this);
    btnDetalhes->setObjectName(QStringLiteral("btnDetalhes"));
    btnDetalhes->setAutoDefault(false);
    row->addWidget(btnDetalhes);
    clientLayout()->addLayout(row);
    connect(btnDetalhes, &QPushButton::clicked, this, &TcadFormasRecebimento::btnDetalhesClick);
}

// Each pair is the name shown in the grid, then the value stored in the field. The list is built
// anew on every call.
QList<QPair<QString, QString>> TcadFormasRecebimento::fiscalCodes() {
    return {{QStringLiteral("Dinheiro"), QStringLiteral("01")},
            {QStringLiteral("Cheque"), QStringLiteral("02")},
            {QStringLiteral("Cartão de Crédito"), QStringLiteral("03")},
            {QStringLiteral("Cartão de Débito"), QStringLiteral("04")},
            {QStringLiteral("Crédito Loja"), QStringLiteral("05")},
            {QStringLiteral("Vale Alimentação"), QStringLiteral("10")},
            {QStringLiteral("Vale Refeição"), QStringLiteral("11")},
            {QStringLiteral("Vale Presente"), QStringLiteral("12")},
            {QStringLiteral("Vale Combustível"), QStringLiteral("13")},
            {QStringLiteral("Outros"), QStringLiteral("99")}};
}

void TcadFormasRecebimento::btnDetalhesClick() {
    Dataset& m = m_quennet.tblFormasRecebimento;
    // Nothing opens when there is no current row (recNo below zero) or when edit() fails, so the
    // editor only starts on a method already in edit.
    if (m.recNo() < 0 || !m.edit())
        return;
    TcadFormasRecebimentoEditar editor(context(), this);
    editor.exec();
    // Runs after the modal editor returns, whether the user confirmed or cancelled.
    dtsDBDataChange();
}
