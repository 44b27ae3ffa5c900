#pragma once
#include "forms/mstLista.h"

// "Natureza dos Serviços": the service natures an invoice names, by fiscal code.
class TcadNaturezaServicos : public TmstLista {
    Q_OBJECT
public:
    explicit TcadNaturezaServicos(Context& context, QWidget* parent = nullptr);
};
