#pragma once
#include "forms/mstLista.h"

// "Vendedores": the service sellers with their commission and situation in an editable grid.
class TcadVendedores : public TmstLista {
    Q_OBJECT
public:
    explicit TcadVendedores(Context& context, QWidget* parent = nullptr);
};
