/*
 * Shows instalment terms and fixed-day terms on two tab pages, reusing the base window's single
 * list grid and moving it onto whichever page is current. pgcPrazosChange saves any row being
 * typed, points the list at the page's dataset and rebuilds the columns and delegates. Once the
 * base window allows the close, tblPrazosRecebimento is refreshed so that anything reading it sees
 * the edits.
 */
#include "finance/cadPrazosRecebimento.h"

#include "db/DatasetModel.h"
#include "finance/GridChoiceDelegate.h"
#include "finance/dtmQuennet.h"
#include "forms/DBGrid.h"
#include "system/Context.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace {
DatasetModel::Column col(const QString& field, const QString& title, int width, bool readOnly = false) {
    DatasetModel::Column c;
    c.field = field;
    c.title = title;
    c.width = width;
    c.readOnly = readOnly;
    return c;
}
} // namespace

TcadPrazosRecebimento::TcadPrazosRecebimento(Context& context, QWidget* parent)
    : TmstLista(context, QStringLiteral("TcadPrazosRecebimento"), parent), m_quennet(*context.quennet) {
    setWindowTitle(QStringLiteral("Prazos de Recebimento"));
    for (Dataset* d : {&m_quennet.tblPrazosRecebimentoParc, &m_quennet.tblPrazosRecebimentoFixo})
        if (!d->isActive())
            d->open();
    addDataset(&m_quennet.tblPrazosRecebimentoFixo);

    pgcPrazos = new QTabWidget(this);
    pgcPrazos->setObjectName(QStringLiteral("pgcPrazos"));
    tbsParcelados = new QWidget(pgcPrazos);
    tbsDiasFixos = new QWidget(pgcPrazos);
    new QVBoxLayout(tbsParcelados);
    new QVBoxLayout(tbsDiasFixos);
    pgcPrazos->addTab(tbsParcelados, QStringLiteral("Parcelados"));
    pgcPrazos->addTab(tbsDiasFixos, QStringLiteral("Dias Fixos"));
    // replaceWidget takes grdLista out of the client layout and returns its layout item, which the
    // caller must delete. The grid itself is then placed on a page by pgcPrazosChange.
    delete clientLayout()->replaceWidget(grdLista, pgcPrazos); // the returned item is ours
    clientLayout()->setStretchFactor(pgcPrazos, 1);
    connect(pgcPrazos, &QTabWidget::currentChanged, this, &TcadPrazosRecebimento::pgcPrazosChange);
    // Called by hand for page 0, because addTab already made that page current before
    // currentChanged was connected.
    pgcPrazosChange(0);
    resize(900, 460);
}

void TcadPrazosRecebimento::pgcPrazosChange(int page) {
    // A row being typed on the page left behind is saved (or dropped when untouched).
    if (dtsDB() && dtsDB()->isEditing())
        dtsDB()->checkBrowseMode();
    // Delegates stay attached to column indexes across pages, and clearing the first 16 covers all
    // 15 Parcelados columns. Without this, returning from Dias Fixos would leave its situation
    // delegate on column 2, which is Pr 1.
    for (int c = 0; c < 16; ++c)
        grdLista->setItemDelegateForColumn(c, nullptr);
    const QList<QPair<QString, QString>> situations = {{QStringLiteral("Ativo"), QStringLiteral("A")},
                                                       {QStringLiteral("Inativo"), QStringLiteral("I")}};
    QVector<DatasetModel::Column> columns = {col(QStringLiteral("TX_DESCRICAO"), QStringLiteral("Descrição"), 30)};
    if (page == 0) {
        setListDataset(&m_quennet.tblPrazosRecebimentoParc);
        columns.append(col(QStringLiteral("NR_PARCELAS"), QStringLiteral("Parcelas"), 7));
        // Adds twelve term columns, NR_PRAZO_1 to NR_PRAZO_12, titled Pr 1 to Pr 12.
        for (int k = 1; k <= 12; ++k)
            columns.append(col(QStringLiteral("NR_PRAZO_%1").arg(k), QStringLiteral("Pr %1").arg(k), 5));
        // Adding the grid to this page's layout moves it off the other page.
        tbsParcelados->layout()->addWidget(grdLista);
    } else {
        setListDataset(&m_quennet.tblPrazosRecebimentoFixo);
        columns.append(col(QStringLiteral("NR_DIA"), QStringLiteral("Dia"), 5));
        tbsDiasFixos->layout()->addWidget(grdLista);
    }
    columns.append(col(QStringLiteral("TP_SITUACAO"), QStringLiteral("Situação"), 10));
    grdLista->datasetModel()->setColumns(columns);
    // The situation column is always last: index 14 of 15 columns on Parcelados, index 2 of 3 on
    // Dias Fixos.
    grdLista->setItemDelegateForColumn(int(columns.size()) - 1, new GridChoiceDelegate(situations, grdLista));
}

bool TcadPrazosRecebimento::FormCloseQuery() {
    if (!TmstLista::FormCloseQuery())
        return false;
    // Refreshed only when the base window lets the close go ahead.
    m_quennet.tblPrazosRecebimento.refresh();
    return true;
}
