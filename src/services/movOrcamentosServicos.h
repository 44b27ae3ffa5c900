#pragma once
#include "forms/mstMaster.h"

class DBMemo;
class QPushButton;

// "Serviços": the description of the current quote service line in a word-wrapping box, for
// descriptions longer than the grid column shows.
class TmovOrcamentosServicos : public TmstMaster {
    Q_OBJECT
public:
    explicit TmovOrcamentosServicos(Context& context, QWidget* parent = nullptr);

    DBMemo* mmoDescricao = nullptr;
    QPushButton* btnFechar = nullptr;
    void btnFecharClick();
};
