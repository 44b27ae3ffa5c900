#pragma once
#include "forms/mstMaster.h"

class DBGrid;
class QPushButton;

// "Selecionar Série de Notas de Serviço": the active series in a grid; "OK" or a double
// click accepts with the chosen series current in the services module's series list,
// "&Fechar" gives up.
class TfrmSelecionarSerieServicos : public TmstMaster {
    Q_OBJECT
public:
    explicit TfrmSelecionarSerieServicos(Context& context, QWidget* parent = nullptr);

    DBGrid* grdSeries = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnFechar = nullptr;

    void btnOKClick();
};
