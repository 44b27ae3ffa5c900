#pragma once
#include "forms/mstLista.h"

class QPushButton;
class TdtmQuennet;

// "Formas de Recebimento": the payment methods in an editable grid; "Detalhes" edits the
// current method's accounts, fees and allowed terms in TcadFormasRecebimentoEditar.
class TcadFormasRecebimento : public TmstLista {
    Q_OBJECT
public:
    explicit TcadFormasRecebimento(Context& context, QWidget* parent = nullptr);

    QPushButton* btnDetalhes = nullptr;
    void btnDetalhesClick();

    // The fiscal payment-type codes of "Código Cupom Fiscal".
    static QList<QPair<QString, QString>> fiscalCodes();

private:
    TdtmQuennet& m_quennet;
};
