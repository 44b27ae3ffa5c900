#pragma once
#include "forms/mstMaster.h"

class QPlainTextEdit;

// "Notas das Versões": the release notes pane (read only).
class TfrmNotas : public TmstMaster {
    Q_OBJECT
public:
    explicit TfrmNotas(Context& context, QWidget* parent = nullptr);
    QPlainTextEdit* memNotas = nullptr;
};
