#pragma once
#include "forms/mstMaster.h"

#include <QList>
#include <QString>

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Faturamento": bills every active service contract for one month ("Referência", mm/yyyy)
// in one transaction, with a progress window that can cancel it, and prints the run's bank
// slips at the end, one preview per receiving bank account.
class TfrmFaturamento : public TmstMaster {
    Q_OBJECT
public:
    // Prints the slips of one bank account (ID_CONTABANCARIA) for the given receivables
    // (ID_RECEBIMENTO) in one preview. Set at start-up by the slip printing module.
    using SlipPrinter = std::function<void(Context& context, int idContaBancaria, const QList<int>& idRecebimentos,
                                           QWidget* parent)>;

    explicit TfrmFaturamento(Context& context, QWidget* parent = nullptr, SlipPrinter printer = {});

    QLineEdit* edtReferencia = nullptr;
    QPushButton* btnGerarFaturamento = nullptr;
    QPlainTextEdit* mmoLog = nullptr;

    void btnGerarFaturamentoClick();

private:
    void appendLog(const QString& line);
    SlipPrinter m_printer;
};
