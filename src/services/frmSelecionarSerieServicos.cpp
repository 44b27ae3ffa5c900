/*
 * Shows the active service invoice series in a read-only grid and lets the user accept one. The
 * constructor opens the module's series table if needed, keeps only rows whose TP_SITUACAO is "A",
 * moves to the first one and binds the grid to that table. OK and a double click both go through
 * btnOKClick, and "&Fechar" rejects. The series chosen is the table's current row at the moment
 * the dialog is accepted, and the filter stays on after the dialog closes.
 */
#include "services/frmSelecionarSerieServicos.h"

#include "db/DatasetModel.h"
#include "forms/DBGrid.h"
#include "services/dtmKestrel.h"
#include "system/Context.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSelecionarSerieServicos::TfrmSelecionarSerieServicos(Context& context, QWidget* parent)
    : TmstMaster(context, QStringLiteral("TfrmSelecionarSerieServicos"), parent) {
    setWindowTitle(QStringLiteral("Selecionar Série de Notas de Serviço"));
    Dataset& series = context.kestrel->tblSeries;
    if (!series.isActive())
        series.open();
    // Only the active series are offered; the filter stays on for the invoice window.
    series.setFilter([](const Dataset& d) { return d.value(QStringLiteral("TP_SITUACAO")).toString() == QLatin1String("A"); });
    series.setFiltered(true);
    series.first();

    grdSeries = new DBGrid(this);
    grdSeries->setObjectName(QStringLiteral("grdSeries"));
    grdSeries->setDataset(&series);
    grdSeries->setEditable(false);
    DatasetModel* m = grdSeries->datasetModel();
    // Clears the default columns, so only the code and the description show, at widths 10 and 50.
    m->setColumns({});
    m->addColumn(QStringLiteral("CD_SERIE"), QStringLiteral("Série"), 10);
    m->addColumn(QStringLiteral("TX_DESCRICAO"), QStringLiteral("Descrição"), 50);
    clientLayout()->addWidget(grdSeries, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnFechar);
    clientLayout()->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &TfrmSelecionarSerieServicos::btnOKClick);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(grdSeries, &QAbstractItemView::doubleClicked, this, [this] { btnOKClick(); });
    resize(460, 300);
}

// With no active series there is nothing to choose, so OK and a double click leave the dialog
// open.
void TfrmSelecionarSerieServicos::btnOKClick() {
    if (context().kestrel->tblSeries.isEmpty())
        return;
    accept();
}
