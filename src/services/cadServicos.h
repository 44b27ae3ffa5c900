#pragma once
#include "forms/mstLista.h"

// "Serviços": the service catalog (code, description, unit and price) in an editable grid.
class TcadServicos : public TmstLista {
    Q_OBJECT
public:
    explicit TcadServicos(Context& context, QWidget* parent = nullptr);
};
