#pragma once
#include "forms/mstLista.h"

// "Tipos de Ordens": the order types with the technicians' commission, the default mark and the situation.
class TcadTiposOrdens : public TmstLista {
    Q_OBJECT
public:
    explicit TcadTiposOrdens(Context& context, QWidget* parent = nullptr);
};
