#pragma once
#include "forms/mstLista.h"

class QTabWidget;
class TdtmQuennet;

// "Prazos de Recebimento": instalment terms on the page "Parcelados" and fixed-day terms on
// the page "Dias Fixos", one grid that moves to the page shown. Closing the window re-reads
// the terms every selector lists.
class TcadPrazosRecebimento : public TmstLista {
    Q_OBJECT
public:
    explicit TcadPrazosRecebimento(Context& context, QWidget* parent = nullptr);

    QTabWidget* pgcPrazos = nullptr;
    QWidget* tbsParcelados = nullptr;
    QWidget* tbsDiasFixos = nullptr;

    // Points the navigator and the grid at the page's dataset.
    void pgcPrazosChange(int page);
    bool FormCloseQuery() override;

private:
    TdtmQuennet& m_quennet;
};
