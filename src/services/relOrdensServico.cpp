/*
 * Builds the filter window of the service order report and turns its choices into one SQL query
 * for the order report preview. The constructor opens the module's tables, fills the customer list
 * and wires the Enter and activation handlers. Choosing a customer drives fillEquipment, which
 * rebuilds the serial-number and description combos in step, so that one index names the same
 * equipment in both. btnVisualizarClick reads the checkboxes, combos, dates and reference buttons,
 * appends conditions and named parameters, keeps the title and period texts and stores the row
 * count the preview returns.
 */
#include "services/relOrdensServico.h"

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
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using servicecontrols::onEnter;

namespace {

// Each picker starts on Clock::today(), shows day/month/year and opens a calendar popup.
QDateEdit* datePicker(const char* name, QWidget* parent) {
    auto* d = new QDateEdit(Clock::today(), parent);
    d->setObjectName(QLatin1String(name));
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    return d;
}

// An active dataset counts as open without reopening; otherwise the result of open() is returned,
// and the constructor ignores it.
bool ensureOpen(Dataset& d) { return d.isActive() || d.open(); }

} // namespace

TrelOrdensServico::TrelOrdensServico(Context& context, QWidget* parent)
    : TmstMaster(context, QStringLiteral("TrelOrdensServico"), parent) {
    setWindowTitle(QStringLiteral("Relatório de Ordens de Serviço"));
    TdtmKestrel& k = *context.kestrel;
    // The tables are opened first; the customer and equipment lists are then refreshed so the
    // combos filled below see their current rows.
    for (Dataset* d : {&k.tblListaClientes, &k.tblOrdens, &k.tblConfiguracao, &k.tblTecnicos, &k.tblEquipamentos})
        ensureOpen(*d);
    k.tblListaClientes.refresh();
    k.tblEquipamentos.refresh();

    grpCliente = new QGroupBox(QStringLiteral(" Cliente "), this);
    auto* c = new QHBoxLayout(grpCliente);
    chkClienteTodos = new QCheckBox(QStringLiteral("Todos"), grpCliente);
    chkClienteTodos->setObjectName(QStringLiteral("chkClienteTodos"));
    chkClienteTodos->setChecked(true);
    cbxCliente = new QComboBox(grpCliente);
    cbxCliente->setObjectName(QStringLiteral("cbxCliente"));
    Dataset& clientes = k.tblListaClientes;
    // Everything is fetched before the loop, whose bound is fetchedCount().
    clientes.fetchAll();
    // Each item shows TX_NOME and carries ID_CLIENTE as its data; fillEquipment and the query read
    // that ID back through currentData().
    for (int row = 0; row < clientes.fetchedCount(); ++row)
        cbxCliente->addItem(clientes.valueAt(row, clientes.fieldIndex(QStringLiteral("TX_NOME"))).toString(),
                            clientes.valueAt(row, clientes.fieldIndex(QStringLiteral("ID_CLIENTE"))));
    cbxCliente->setCurrentIndex(-1);
    c->addWidget(chkClienteTodos);
    c->addWidget(cbxCliente, 1);
    clientLayout()->addWidget(grpCliente);

    grpEquipamento = new QGroupBox(QStringLiteral(" Equipamento "), this);
    auto* e = new QHBoxLayout(grpEquipamento);
    chkEquipamentoTodos = new QCheckBox(QStringLiteral("Todos"), grpEquipamento);
    chkEquipamentoTodos->setObjectName(QStringLiteral("chkEquipamentoTodos"));
    chkEquipamentoTodos->setChecked(true);
    cbxSerie = new QComboBox(grpEquipamento);
    cbxSerie->setObjectName(QStringLiteral("cbxSerie"));
    cbxEquipamento = new QComboBox(grpEquipamento);
    cbxEquipamento->setObjectName(QStringLiteral("cbxEquipamento"));
    e->addWidget(chkEquipamentoTodos);
    e->addWidget(cbxSerie);
    e->addWidget(cbxEquipamento, 1);
    grpEquipamento->setEnabled(false);
    clientLayout()->addWidget(grpEquipamento);

    auto* periodo = new QGroupBox(QStringLiteral(" Período "), this);
    auto* p = new QHBoxLayout(periodo);
    edtInicio = datePicker("edtInicio", periodo);
    edtFim = datePicker("edtFim", periodo);
    p->addWidget(edtInicio);
    p->addWidget(new QLabel(QStringLiteral("até"), periodo));
    p->addWidget(edtFim);
    clientLayout()->addWidget(periodo);

    auto* referencia = new QGroupBox(QStringLiteral(" Referência "), this);
    auto* r = new QHBoxLayout(referencia);
    rbEmissao = new QRadioButton(QStringLiteral("Emissão"), referencia);
    rbEmissao->setObjectName(QStringLiteral("rbEmissao"));
    rbEmissao->setChecked(true);
    rbEncerramento = new QRadioButton(QStringLiteral("Encerramento"), referencia);
    rbEncerramento->setObjectName(QStringLiteral("rbEncerramento"));
    r->addWidget(rbEmissao);
    r->addWidget(rbEncerramento);
    clientLayout()->addWidget(referencia);

    btnVisualizar = new QPushButton(QStringLiteral("&Visualizar"), this);
    btnVisualizar->setObjectName(QStringLiteral("btnVisualizar"));
    clientLayout()->addWidget(btnVisualizar);

    onEnter(chkClienteTodos, [this] { clienteTodosEnter(); });
    onEnter(cbxCliente, [this] { clienteEnter(); });
    onEnter(chkEquipamentoTodos, [this] { equipamentoTodosEnter(); });
    // Both combos share the same handlers, and activating either one calls equipmentChosen, which
    // moves the other to the same index.
    for (QComboBox* box : {cbxSerie, cbxEquipamento}) {
        onEnter(box, [this] { equipamentoEnter(); });
        connect(box, &QComboBox::activated, this, &TrelOrdensServico::equipmentChosen);
    }
    // A customer chosen narrows the equipment to its own.
    connect(cbxCliente, &QComboBox::activated, this, [this] {
        grpEquipamento->setEnabled(true);
        fillEquipment();
    });
    connect(btnVisualizar, &QPushButton::clicked, this, &TrelOrdensServico::btnVisualizarClick);
    fillEquipment();
}

// Returns to all customers: the selection is cleared, the equipment group is enabled and refilled
// with every equipment.
void TrelOrdensServico::clienteTodosEnter() {
    chkClienteTodos->setChecked(true);
    cbxCliente->setCurrentIndex(-1);
    grpEquipamento->setEnabled(true);
    fillEquipment();
}

void TrelOrdensServico::clienteEnter() { chkClienteTodos->setChecked(false); }

void TrelOrdensServico::equipamentoTodosEnter() {
    chkEquipamentoTodos->setChecked(true);
    cbxSerie->setCurrentIndex(-1);
    cbxEquipamento->setCurrentIndex(-1);
}

// Refilling keeps the current equipment by ID, so the chosen row stays selected.
void TrelOrdensServico::equipamentoEnter() {
    chkEquipamentoTodos->setChecked(false);
    fillEquipment();
}

void TrelOrdensServico::fillEquipment() {
    // The selection is remembered by equipment ID, not by index. Example: with ID 7 chosen, if ID
    // 7 lands at index 2 after the refill both combos move to 2; if the new customer has no ID 7,
    // findData gives -1 and nothing is selected.
    const QVariant keep = cbxEquipamento->currentData();
    const QVariant customer = chkClienteTodos->isChecked() ? QVariant() : cbxCliente->currentData();
    Dataset& e = context().kestrel->tblEquipamentos;
    e.fetchAll();
    const int id = e.fieldIndex(QStringLiteral("ID_EQUIPAMENTO"));
    const int owner = e.fieldIndex(QStringLiteral("ID_CLIENTE"));
    const int serie = e.fieldIndex(QStringLiteral("CD_SERIE"));
    const int descricao = e.fieldIndex(QStringLiteral("TX_DESCRICAO"));
    cbxSerie->clear();
    cbxEquipamento->clear();
    for (int row = 0; row < e.fetchedCount(); ++row) {
        // Owner and chosen customer are compared as 64-bit integers.
        if (!customer.isNull() && e.valueAt(row, owner).toLongLong() != customer.toLongLong())
            continue;
        // Both combos receive the same rows in the same order, so index i in one is the same
        // equipment as index i in the other.
        cbxSerie->addItem(e.valueAt(row, serie).toString(), e.valueAt(row, id));
        cbxEquipamento->addItem(e.valueAt(row, descricao).toString(), e.valueAt(row, id));
    }
    const int at = keep.isNull() ? -1 : cbxEquipamento->findData(keep);
    cbxSerie->setCurrentIndex(at);
    cbxEquipamento->setCurrentIndex(at);
}

void TrelOrdensServico::equipmentChosen(int index) {
    // Serial number and description name the same equipment.
    cbxSerie->setCurrentIndex(index);
    cbxEquipamento->setCurrentIndex(index);
}

void TrelOrdensServico::btnVisualizarClick() {
    // The chosen date column fills both %1 places, so the range applies to issue or to completion
    // date. The range is half-open (>= start, < end). :INICIO and :FIM are not put in params; the
    // two dates go to preview separately.
    const QString column = rbEncerramento->isChecked() ? QStringLiteral("DT_TERMINO") : QStringLiteral("DT_EMISSAO");
    QString sql = QStringLiteral(
                      "SELECT SRV_ORDENS.*, CTR_CLIENTES.TX_NOME AS TX_CLIENTE, SRV_EQUIPAMENTOS.TX_DESCRICAO AS "
                      "TX_EQUIPAMENTO FROM SRV_ORDENS LEFT JOIN CTR_CLIENTES ON CTR_CLIENTES.ID_CLIENTE = "
                      "SRV_ORDENS.ID_CLIENTE LEFT JOIN SRV_EQUIPAMENTOS ON SRV_EQUIPAMENTOS.ID_EQUIPAMENTO = "
                      "SRV_ORDENS.ID_EQUIPAMENTO WHERE SRV_ORDENS.%1 >= :INICIO AND SRV_ORDENS.%1 < :FIM")
                      .arg(column);
    QVariantMap params;
    QString cliente, equipamento;
    if (!chkClienteTodos->isChecked() && cbxCliente->currentIndex() >= 0) {
        cliente = cbxCliente->currentText();
        sql += QStringLiteral(" AND SRV_ORDENS.ID_CLIENTE = :ID_CLIENTE");
        params.insert(QStringLiteral("ID_CLIENTE"), cbxCliente->currentData());
    }
    // Filters by cbxEquipamento's data; cbxSerie sits on the same index, so its text matches the
    // same equipment.
    if (!chkEquipamentoTodos->isChecked() && cbxEquipamento->currentIndex() >= 0) {
        equipamento = QStringLiteral("Equipamento: ") + cbxSerie->currentText() + QLatin1Char(' ') +
                      cbxEquipamento->currentText();
        sql += QStringLiteral(" AND SRV_ORDENS.ID_EQUIPAMENTO = :ID_EQUIPAMENTO");
        params.insert(QStringLiteral("ID_EQUIPAMENTO"), cbxEquipamento->currentData());
    }
    sql += QStringLiteral(" ORDER BY SRV_ORDENS.CD_ORDEMSERVICO");
    // Example: customer "ACME" and equipment "123 Torno" give "ACME  Equipamento: 123 Torno". With
    // no customer, the leading spaces are trimmed away. With neither, the title is empty.
    m_titulo = (cliente + QStringLiteral("  ") + equipamento).trimmed();
    // Uses the pickers' displayed text, so the line reads in dd/MM/yyyy.
    m_periodo = QStringLiteral("Período: ") + edtInicio->text() + QStringLiteral(" a ") + edtFim->text();
    // The count returned by the preview becomes lastRowCount().
    m_rows = orderreport::preview(context(), this, QStringLiteral("Relatório de Ordens de Serviço"),
                                  relatoriosordens::ordensServico(), sql, params, edtInicio->date(), edtFim->date(),
                                  m_titulo, m_periodo);
}
