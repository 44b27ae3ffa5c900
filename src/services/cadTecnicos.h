#pragma once
#include "forms/mstLista.h"

// "Técnicos": the technicians with their situation (Ativo/Inativo) in an editable grid.
class TcadTecnicos : public TmstLista {
    Q_OBJECT
public:
    explicit TcadTecnicos(Context& context, QWidget* parent = nullptr);
};
