#pragma once
#include "billing/CollectionSlips.h"

#include <QString>
#include <QVariant>

#include <optional>

class QWidget;
class ReportPipeline;
class TdtmQuennet;
struct Context;

// The collection documents a receiving account prints.
enum class SlipDesign { Boletos, Carnes, Formulario, Recibo, Duplicata, ComprovanteEntrega };

// Which report prints a set of collection documents: by the first receivable's receiving
// account and the document kind, under the template name of that account.
struct SlipReportChoice {
    enum class Outcome {
        Print,             // templateName and design are set
        NotCurrentAccount, // "Conta de crédito não cadastrada corretamente."
        NoReport           // an active current account that prints no document: nothing shown
    };
    Outcome outcome = Outcome::NoReport;
    SlipDesign design = SlipDesign::Boletos;
    QString templateName;
    // The receiving bank account (none for a cash account).
    std::optional<SlipAccount> account;

    // documentKind "C" (collection) or "D" (trade bill); with `deliveryReceipt` only the
    // delivery receipt prints, whatever the account.
    static SlipReportChoice choose(TdtmQuennet& quennet, const QVariant& idContaCredito,
                                   const QString& documentKind, bool deliveryReceipt);

    // Prints the chosen report over `rows` (the pipeline "Boletos") with the receiving
    // account as "ContaBancaria": previewed, or written to `pdfFile` when one is given.
    // False when nothing was shown or written.
    bool print(Context& context, QWidget* parent, ReportPipeline& rows,
               const QString& pdfFile = {}) const;

    // The template name of the delivery receipt.
    static QString deliveryReceiptName();
};
