#pragma once
#include "forms/mstLista.h"

// "Perfis de Clientes": the customer profiles in an editable grid.
class TcadPerfisClientes : public TmstLista {
    Q_OBJECT
public:
    explicit TcadPerfisClientes(Context& context, QWidget* parent = nullptr);
};
