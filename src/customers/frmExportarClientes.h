#pragma once
#include "customers/CustomerExport.h"
#include "customers/CustomerSelection.h"

#include <QDialog>

class QGroupBox;
class QPushButton;
class QRadioButton;
struct Context;

// "Exportar Cadastro Excel": writes the customers chosen by the customer window's
// "Selecionar" criteria as an e-mail list or as the full register, to an Excel workbook or a
// CSV file. The customer window opens it with its criteria of the moment.
class TfrmExportarClientes : public QDialog {
    Q_OBJECT
public:
    TfrmExportarClientes(Context& context, QWidget* parent = nullptr,
                         const CustomerCriteria& criteria = CustomerCriteria());

    void setCriteria(const CustomerCriteria& criteria) { m_criteria = criteria; }
    const CustomerCriteria& criteria() const { return m_criteria; }

    CustomerExport::Format format() const;
    CustomerExport::Kind kind() const;

    QRadioButton* rbExcel;
    QRadioButton* rbCsvVirgula;
    QRadioButton* rbCsvPontoVirgula;
    QRadioButton* rbListaEmails;
    QRadioButton* rbCadastroCompleto;
    QPushButton* btnExportar;

    void btnExportarClick();

private:
    Context& m_context;
    CustomerCriteria m_criteria;
};
