#pragma once
#include "forms/mstLista.h"

class QAction;
class QMenuBar;

// "Segmentos": the customers' segments in an editable grid; "Ferramentas" → "Importar
// Segmentos" adds the descriptions of a text file, one per line.
class TcadSegmentos : public TmstLista {
    Q_OBJECT
public:
    explicit TcadSegmentos(Context& context, QWidget* parent = nullptr);

    QMenuBar* mnuPrincipal = nullptr;
    QAction* mnuImportarSegmentos = nullptr;
    void mnuImportarSegmentosClick();
};
