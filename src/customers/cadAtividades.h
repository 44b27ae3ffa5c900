#pragma once
#include "forms/mstLista.h"

// "Atividades": the customers' activities in an editable grid.
class TcadAtividades : public TmstLista {
    Q_OBJECT
public:
    explicit TcadAtividades(Context& context, QWidget* parent = nullptr);
};
