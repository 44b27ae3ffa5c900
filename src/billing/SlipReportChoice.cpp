/*
 * Picks which collection report prints for a receiving account, and prints it. choose looks up the
 * bank account first, then decides in a fixed order: the delivery receipt wins over everything, a
 * trade bill comes before any account check, and only after that is the account's chart entry
 * examined. print turns the choice into a report over the given rows plus a one-row ContaBancaria
 * pipeline.
 */
#include "billing/SlipReportChoice.h"

#include "billing/SlipTemplates.h"
#include "reports/PreviewReport.h"
#include "system/Context.h"

#include "db/Connection.h"
#include "finance/dtmQuennet.h"
#include "system/dtmSistema.h"

QString SlipReportChoice::deliveryReceiptName() { return QStringLiteral("Comprovante de Entrega"); }

SlipReportChoice SlipReportChoice::choose(TdtmQuennet& quennet, const QVariant& idContaCredito,
                                          const QString& documentKind, bool deliveryReceipt) {
    SlipReportChoice out;
    Connection& c = quennet.sistema().connection();
    // The bank account is looked up for every outcome, so even a delivery receipt or a trade bill
    // carries the bank account's row when one exists.
    out.account = CollectionSlips::bankAccount(c, idContaCredito);
    if (deliveryReceipt) {
        out.outcome = Outcome::Print;
        out.design = SlipDesign::ComprovanteEntrega;
        out.templateName = deliveryReceiptName();
        return out;
    }
    if (documentKind == QLatin1String("D")) {
        out.outcome = Outcome::Print;
        out.design = SlipDesign::Duplicata;
        // Without a bank account the name ends in a bare trailing space.
        out.templateName =
            QStringLiteral("Cobrança Duplicata ") +
            (out.account ? out.account->row.value(QStringLiteral("TX_DESCRICAO")).toString() : QString());
        return out;
    }
    // The receiving account must be an active current account of the chart.
    const QVariant classification = c.scalar(
        QStringLiteral("SELECT CD_CLASSIFICACAO FROM CTR_PLANOCONTAS WHERE ID_PLANOCONTA = :ID "
                       "AND TP_CONTA = 'A' AND TP_CONTACORRENTE = 'S' AND TP_SITUACAO = 'A'"),
        {{QStringLiteral("ID"), idContaCredito}});
    // A null id, or a chart account that is not an active current account, both give
    // NotCurrentAccount.
    if (idContaCredito.isNull() || classification.isNull()) {
        out.outcome = Outcome::NotCurrentAccount;
        return out;
    }
    const QString code = classification.toString();
    // An empty classification never matches, even against an empty configured code. A match with
    // the cash-account code prints a receipt named after the first cash account by ID_CONTACAIXA.
    if (!code.isEmpty() && code == quennet.Configuracao(QStringLiteral("CD_CONTA_CONTASCAIXA")).toString()) {
        const QVariant cash = c.scalar(
            QStringLiteral("SELECT FIRST 1 TX_DESCRICAO FROM CTR_CONTASCAIXA WHERE ID_PLANOCONTA = :ID "
                           "ORDER BY ID_CONTACAIXA"),
            {{QStringLiteral("ID"), idContaCredito}});
        out.outcome = Outcome::Print;
        out.design = SlipDesign::Recibo;
        out.templateName = QStringLiteral("Cobrança Recibo ") + cash.toString();
        return out;
    }
    // The bank-account code also needs a bank account row, and its TP_COBRANCA picks the design.
    // For example, "B" with description D gives "Cobrança Boletos D".
    if (!code.isEmpty() &&
        code == quennet.Configuracao(QStringLiteral("CD_CONTA_CONTASBANCARIAS")).toString() && out.account) {
        const QString kind = out.account->row.value(QStringLiteral("TP_COBRANCA")).toString();
        const QString description = out.account->row.value(QStringLiteral("TX_DESCRICAO")).toString();
        if (kind == QLatin1String("F")) {
            out.design = SlipDesign::Formulario;
            out.templateName = QStringLiteral("Cobrança Formulário ") + description;
        } else if (kind == QLatin1String("B")) {
            out.design = SlipDesign::Boletos;
            out.templateName = QStringLiteral("Cobrança Boletos ") + description;
        } else if (kind == QLatin1String("C")) {
            out.design = SlipDesign::Carnes;
            out.templateName = QStringLiteral("Cobrança Carnês ") + description;
        } else {
            return out; // NoReport
        }
        out.outcome = Outcome::Print;
    }
    // Reached when the classification matches neither configured code, or matches the bank code
    // with no bank account; the outcome stays NoReport.
    return out;
}

bool SlipReportChoice::print(Context& context, QWidget* parent, ReportPipeline& rows,
                             const QString& pdfFile) const {
    if (outcome != Outcome::Print) return false;
    const QVariantMap none;
    // Without a bank account the single ContaBancaria row still exists, with all four of its
    // values null.
    const QVariantMap& a = account ? account->row : none;
    MemoryPipeline conta(QStringLiteral("ContaBancaria"),
                         {QStringLiteral("TX_BANCO"), QStringLiteral("TX_DESCRICAO"),
                          QStringLiteral("TX_TITULAR"), QStringLiteral("VL_COBRANCA")});
    conta.addRow({a.value(QStringLiteral("TX_BANCO")), a.value(QStringLiteral("TX_DESCRICAO")),
                  a.value(QStringLiteral("TX_TITULAR")), a.value(QStringLiteral("VL_COBRANCA"))});
    conta.first(); // read beside the rows, always on its one row
    Report report{templateName, slipTemplates::forDesign(design), {}};
    report.pipelines.add(&rows);
    report.pipelines.add(&conta);
    // With a file name, the result is whatever the PDF writer reports; a preview always counts as
    // shown.
    if (!pdfFile.isEmpty()) return ReportToPdf(*context.sistema, report, pdfFile);
    PreviewReport(context, report, parent);
    return true;
}
