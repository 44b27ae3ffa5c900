#pragma once
#include "forms/mstMaster.h"

class DBCheckBox;
class DBEdit;
class DBGrid;
class DBLookupCombo;
class DBNavigator;
class QPushButton;
class TdtmQuennet;

// "Formas de Recebimento" (details): the current payment method's accounts, fee, discount
// and flags, its fees per cost centre and the terms allowed with it. The method is in edit
// while the window is open; "Confirmar" saves it, "Cancelar" throws its changes away.
class TcadFormasRecebimentoEditar : public TmstMaster {
    Q_OBJECT
public:
    explicit TcadFormasRecebimentoEditar(Context& context, QWidget* parent = nullptr);

    DBLookupCombo* cboContaReceita = nullptr;
    DBEdit* edtTaxa = nullptr;
    DBLookupCombo* cboContaDespesa = nullptr;
    DBLookupCombo* cboContaCredito = nullptr;
    DBLookupCombo* cboContaCorrente = nullptr;
    DBLookupCombo* cboPrazoRecebimento = nullptr;
    DBEdit* edtDesconto = nullptr;
    DBCheckBox* chkImpressao = nullptr;
    DBCheckBox* chkCliente = nullptr;
    DBCheckBox* chkJuros = nullptr;
    DBCheckBox* chkMulta = nullptr;
    DBGrid* grdTaxas = nullptr;
    DBNavigator* navTaxas = nullptr;
    DBGrid* grdPrazos = nullptr;
    DBNavigator* navPrazos = nullptr;
    QPushButton* btnConfirmar = nullptr;
    QPushButton* btnCancelar = nullptr;

    void FormActivate() override;
    // Leaving by Esc or the close box is "Cancelar".
    void FormClose() override;
    void btnConfirmarClick();
    void btnCancelarClick();

private:
    TdtmQuennet& m_quennet;
};
