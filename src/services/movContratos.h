#pragma once
#include "forms/mstCadastro.h"

class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBGrid;
class DBLookupCombo;
class DBMemo;
class DBNavigator;
class QAction;
class QGroupBox;
class QMenuBar;
class QPushButton;

// "Contratos": the service contracts with their monthly receivables. "Lançar Recebimentos"
// replaces the contract's receivables with one per month in one transaction; "Apagar" takes
// the contract, its receivables and its service items away in one transaction.
class TmovContratos : public TmstCadastro {
    Q_OBJECT
public:
    explicit TmovContratos(Context& context, QWidget* parent = nullptr);

    QMenuBar* mnuPrincipal = nullptr;
    QAction* mnuAtivos = nullptr;
    QAction* mnuInativos = nullptr;
    QAction* mnuCancelados = nullptr;
    QAction* mnuRelacaoContratos = nullptr;

    QGroupBox* grpCabecalho = nullptr;
    DBLookupCombo* cbxCliente = nullptr;
    DBComboBox* cbxSituacao = nullptr;
    DBEdit* edtDescricao = nullptr;
    DBEdit* edtContrato = nullptr;
    DBEdit* edtValorTotal = nullptr;
    DBEdit* edtMeses = nullptr;
    DBEdit* edtValorMensal = nullptr;
    DBDateEdit* edtVencimento = nullptr;

    QWidget* tabContrato = nullptr;
    QWidget* pnlContrato = nullptr; // the contract page's fields, editable while editing
    DBDateEdit* edtDataContrato = nullptr;
    DBDateEdit* edtDataInicio = nullptr;
    DBDateEdit* edtDataTermino = nullptr;
    DBLookupCombo* cbxVendedor = nullptr;
    DBMemo* mmoContrato = nullptr;
    QPushButton* btnImprimirContrato = nullptr;

    QWidget* tabObservacoes = nullptr;
    DBMemo* mmoObservacoes = nullptr;

    QWidget* tabRecebimentos = nullptr;
    DBLookupCombo* cbxContaRecebimento = nullptr;
    DBLookupCombo* cbxReceita = nullptr;
    DBLookupCombo* cbxFormaRecebimento = nullptr;
    DBLookupCombo* cbxPrazoRecebimento = nullptr;
    DBLookupCombo* cbxCentroCusto = nullptr;
    DBGrid* grdRecebimentos = nullptr;
    DBNavigator* navRecebimentos = nullptr;
    QPushButton* btnLancarRecebimentos = nullptr;

    bool navPrincipalBeforeAction(DBNavigator::Button button) override;
    void btnLancarRecebimentosClick();
    void btnImprimirContratoClick();
    void mnuRelacaoContratosClick();
    // "A", "I" or empty (every situation).
    void selectSituation(const QString& situation);

private:
    Dataset& contratos();
    void enableEditing(bool editing);
    bool deleteContract();
};
