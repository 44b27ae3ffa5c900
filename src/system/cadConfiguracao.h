#pragma once
#include "db/Dataset.h"
#include "forms/mstMaster.h"

class DBComboBox;
class DBLookupCombo;
class QPushButton;

// "Configuração": the service module's settings in the single row of SRV_CONFIGURACAO (the
// kind of business, and the job functions of technicians and attendants), saved together
// with the stock module's configuration row. Both rows are in edit while the window is
// active, so it is left through "Con&firmar" or "&Cancelar" only.
class TcadConfiguracao : public TmstMaster {
    Q_OBJECT
public:
    explicit TcadConfiguracao(Context& context, QWidget* parent = nullptr);

    Dataset tblConfiguracao;        // SRV_CONFIGURACAO
    Dataset tblConfiguracaoEstoque; // STR_CONFIGURACAO
    Dataset tblFuncoes;             // HMN_FUNCOES by TX_DESCRICAO

    DBComboBox* cboAplicacao = nullptr;
    DBLookupCombo* cboFuncaoOperador = nullptr;
    DBLookupCombo* cboFuncaoAtendente = nullptr;
    QPushButton* btnConfirmar = nullptr;
    QPushButton* btnCancelar = nullptr;

    void FormActivate() override;
    bool FormCloseQuery() override;
    void btnConfirmarClick();
    void btnCancelarClick();
};
