#pragma once
#include "forms/mstMaster.h"

#include <QDate>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QPushButton;
class QRadioButton;

// "Relatório de Ordens de Serviço": the orders of a period by issue or completion date,
// narrowed to a customer and to one of its equipment, one line per order.
class TrelOrdensServico : public TmstMaster {
    Q_OBJECT
public:
    explicit TrelOrdensServico(Context& context, QWidget* parent = nullptr);

    QGroupBox* grpCliente = nullptr;
    QCheckBox* chkClienteTodos = nullptr;
    QComboBox* cbxCliente = nullptr;
    QGroupBox* grpEquipamento = nullptr;
    QCheckBox* chkEquipamentoTodos = nullptr;
    QComboBox* cbxSerie = nullptr;
    QComboBox* cbxEquipamento = nullptr;
    QDateEdit* edtInicio = nullptr;
    QDateEdit* edtFim = nullptr;
    QRadioButton* rbEmissao = nullptr;
    QRadioButton* rbEncerramento = nullptr;
    QPushButton* btnVisualizar = nullptr;

    void btnVisualizarClick();

    // The texts of the last report: the filter title and the period line.
    QString TX_TITULO() const { return m_titulo; }
    QString TX_PERIODO() const { return m_periodo; }
    // Rows the last report listed.
    int lastRowCount() const { return m_rows; }

private:
    void clienteTodosEnter();
    void clienteEnter();
    void equipamentoTodosEnter();
    void equipamentoEnter();
    // The equipment offered: the chosen customer's, or all of them without a customer.
    void fillEquipment();
    void equipmentChosen(int index);

    QString m_titulo;
    QString m_periodo;
    int m_rows = 0;
};
