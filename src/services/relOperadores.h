#pragma once
#include "forms/mstMaster.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QPushButton;

// "Relatório de Ordens de Serviço por Operador": the service lines of the orders issued in a
// period, narrowed to one technician, each with the commission of its order's type.
class TrelOperadores : public TmstMaster {
    Q_OBJECT
public:
    explicit TrelOperadores(Context& context, QWidget* parent = nullptr);

    QDateEdit* edtInicio = nullptr;
    QDateEdit* edtFim = nullptr;
    QCheckBox* chkTodos = nullptr;
    QComboBox* cbxTecnico = nullptr;
    QPushButton* btnVisualizar = nullptr;
    QPushButton* btnFechar = nullptr;

    void btnVisualizarClick();

    QString TX_TITULO() const { return m_titulo; }
    QString TX_PERIODO() const { return m_periodo; }
    int lastRowCount() const { return m_rows; }

private:
    QString m_titulo;
    QString m_periodo;
    int m_rows = 0;
};
