#pragma once
#include "forms/mstLista.h"

// "Séries de Notas de Serviço": the invoice series with their situation (Ativo/Inativo).
class TcadSeriesServicos : public TmstLista {
    Q_OBJECT
public:
    explicit TcadSeriesServicos(Context& context, QWidget* parent = nullptr);
};
