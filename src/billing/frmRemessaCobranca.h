#pragma once
#include "billing/BankCollection.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
struct Context;

// "Remessa de Cobrança": the bank-collection receivables of a bank account that were not yet
// sent, to tick and write into the bank's remittance file.
class TfrmRemessaCobranca : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRemessaCobranca(Context& context, QWidget* parent = nullptr);

    QComboBox* cmbContas;
    QLabel* lblLeiaute;
    QTableWidget* grdTitulos;
    QLabel* lblTotal;
    QPushButton* btnMarcarTodos;
    QPushButton* btnGerar;
    QPushButton* btnFechar;

    void cmbContasChange();
    void btnMarcarTodosClick();
    void btnGerarClick();

    const QList<BankCollection::Pending>& titles() const { return m_titles; }

private:
    void showTotal();
    QList<BankCollection::Pending> ticked() const;

    Context& m_context;
    BankCollection m_collection;
    QList<BankCollection::Account> m_accounts;
    QList<BankCollection::Pending> m_titles;
};
