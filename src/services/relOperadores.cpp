#include "services/relOperadores.h"

#include "core/Clock.h"
#include "db/Dataset.h"
#include "services/OrderReportRun.h"
#include "services/RelatoriosOrdens.h"
#include "services/ServiceControls.h"
#include "services/dtmKestrel.h"
#include "system/Context.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using servicecontrols::onEnter;

TrelOperadores::TrelOperadores(Context& context, QWidget* parent)
    : TmstMaster(context, QStringLiteral("TrelOperadores"), parent) {
    setWindowTitle(QStringLiteral("Relatório de Ordens de Serviço por Operador"));
    TdtmKestrel& k = *context.kestrel;
    // Datasets that are already open are left untouched. tblTecnicos is refreshed afterwards so
    // that the combo below is filled from its current rows.
    for (Dataset* d : {&k.tblListaClientes, &k.tblOrdens, &k.tblConfiguracao, &k.tblTecnicos, &k.tblTiposOrdens})
        if (!d->isActive())
            d->open();
    k.tblTecnicos.refresh();

    auto* periodo = new QGroupBox(QStringLiteral(" Período "), this);
    auto* p = new QHBoxLayout(periodo);
    for (QDateEdit** d : {&edtInicio, &edtFim}) {
        *d = new QDateEdit(Clock::today(), periodo);
        (*d)->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        (*d)->setCalendarPopup(true);
    }
    edtInicio->setObjectName(QStringLiteral("edtInicio"));
    edtFim->setObjectName(QStringLiteral("edtFim"));
    p->addWidget(edtInicio);
    p->addWidget(new QLabel(QStringLiteral("até"), periodo));
    p->addWidget(edtFim);
    clientLayout()->addWidget(periodo);

    auto* tecnico = new QGroupBox(QStringLiteral(" Técnico "), this);
    auto* t = new QHBoxLayout(tecnico);
    chkTodos = new QCheckBox(QStringLiteral("Todos"), tecnico);
    chkTodos->setObjectName(QStringLiteral("chkTodos"));
    chkTodos->setChecked(true);
    cbxTecnico = new QComboBox(tecnico);
    cbxTecnico->setObjectName(QStringLiteral("cbxTecnico"));
    Dataset& tecnicos = k.tblTecnicos;
    // The loop below stops at fetchedCount, so every row must be fetched first or the combo would
    // list only part of the technicians.
    tecnicos.fetchAll();
    // Each item shows TX_NOME and carries ID_TECNICO as its data, which btnVisualizarClick binds
    // as :ID_TECNICO.
    for (int row = 0; row < tecnicos.fetchedCount(); ++row)
        cbxTecnico->addItem(tecnicos.valueAt(row, tecnicos.fieldIndex(QStringLiteral("TX_NOME"))).toString(),
                            tecnicos.valueAt(row, tecnicos.fieldIndex(QStringLiteral("ID_TECNICO"))));
    cbxTecnico->setCurrentIndex(-1);
    t->addWidget(chkTodos);
    t->addWidget(cbxTecnico, 1);
    clientLayout()->addWidget(tecnico);

    auto* buttons = new QHBoxLayout;
    btnVisualizar = new QPushButton(QStringLiteral("&Visualizar"), this);
    btnVisualizar->setObjectName(QStringLiteral("btnVisualizar"));
    btnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    buttons->addStretch(1);
    buttons->addWidget(btnVisualizar);
    buttons->addWidget(btnFechar);
    clientLayout()->addLayout(buttons);

    onEnter(chkTodos, [this] {
        chkTodos->setChecked(true);
        cbxTecnico->setCurrentIndex(-1);
    });
    onEnter(cbxTecnico, [this] { chkTodos->setChecked(false); });
    connect(btnVisualizar, &QPushButton::clicked, this, &TrelOperadores::btnVisualizarClick);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::close);
}

void TrelOperadores::btnVisualizarClick() {
    // One row per service line of an order issued in the period; the order's type gives the
    // commission rate, so orders without a type are left out.
    QString sql = QStringLiteral(
        "SELECT SRV_ORDENS.*, SRV_ORDENS_SERVICOS.ID_SERVICO, SRV_ORDENS_SERVICOS.VL_TOTAL AS VL_TOTAL_OPERADOR, "
        "(SRV_ORDENS_SERVICOS.VL_TOTAL * SRV_TIPOSORDENS.PR_COMISSAO / 100) AS VL_COMISSAO, "
        "CTR_CLIENTES.TX_NOME AS TX_CLIENTE, SRV_EQUIPAMENTOS.TX_DESCRICAO AS TX_EQUIPAMENTO, "
        "SRV_TIPOSORDENS.TX_DESCRICAO AS TX_TIPOORDEM "
        "FROM SRV_ORDENS JOIN SRV_ORDENS_SERVICOS ON SRV_ORDENS_SERVICOS.ID_ORDEMSERVICO = SRV_ORDENS.ID_ORDEMSERVICO "
        "JOIN SRV_TIPOSORDENS ON SRV_TIPOSORDENS.ID_TIPOORDEM = SRV_ORDENS.ID_TIPOORDEM "
        "LEFT JOIN CTR_CLIENTES ON CTR_CLIENTES.ID_CLIENTE = SRV_ORDENS.ID_CLIENTE "
        "LEFT JOIN SRV_EQUIPAMENTOS ON SRV_EQUIPAMENTOS.ID_EQUIPAMENTO = SRV_ORDENS.ID_EQUIPAMENTO "
        "WHERE SRV_ORDENS.DT_EMISSAO >= :INICIO AND SRV_ORDENS.DT_EMISSAO < :FIM");
    QVariantMap params;
    m_titulo.clear();
    if (!chkTodos->isChecked() && cbxTecnico->currentIndex() >= 0) {
        sql += QStringLiteral(" AND SRV_ORDENS_SERVICOS.ID_TECNICO = :ID_TECNICO");
        params.insert(QStringLiteral("ID_TECNICO"), cbxTecnico->currentData());
        m_titulo = cbxTecnico->currentText().trimmed();
    }
    // Sorting by order number, then item, keeps each order's service lines together and in their
    // entered order.
    sql += QStringLiteral(" ORDER BY SRV_ORDENS.CD_ORDEMSERVICO, SRV_ORDENS_SERVICOS.ID_ITEM");
    // Uses the editors' displayed text in dd/MM/yyyy, so the printed period matches what the user
    // sees.
    m_periodo = QStringLiteral("Período: ") + edtInicio->text() + QStringLiteral(" a ") + edtFim->text();
    // The raw dates go along separately from the display texts. The rows returned by preview
    // replace the previous m_rows.
    m_rows = orderreport::preview(context(), this, QStringLiteral("Relatório de Ordens de Serviço por Operador"),
                                  relatoriosordens::operadores(), sql, params, edtInicio->date(), edtFim->date(),
                                  m_titulo, m_periodo);
}
