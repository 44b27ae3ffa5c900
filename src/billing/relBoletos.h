#pragma once
#include "billing/CollectionSlips.h"
#include "forms/mstMaster.h"

#include <QString>

class QWidget;

// "Impressão de Boletos": the slip printing of the billing run. Created hidden at start-up
// and kept for the whole run; the billing run, contract and invoice windows find it with
// find() and call Imprimir. Each print selects the open receivables, writes them with their
// slip fields into a work table of the scratch database (dropped again once the report is
// closed), and previews the report of the receiving account. The selected rows go to the work
// table as they are read, never all held in memory at once.
class TrelBoletos : public TmstMaster {
    Q_OBJECT
public:
    explicit TrelBoletos(Context& context, QWidget* parent = nullptr);

    // What to print: the selection (one receivable, a list, a launch, a due-date range, a
    // customer, a cost centre, the receiving account) and the print's options.
    struct Selecao {
        SlipCriteria criteria;
        QString documentKind = QStringLiteral("C");
        bool contraApresentacao = false; // due on presentation
        bool comprovanteEntrega = false; // the delivery receipt instead of the documents
    };

    // Prints the selected receivables: previews the report, or writes it to `pdfFile` when
    // one is given. False when nothing was printed; the user has been told why (no
    // receivables, an account that is no active current account, a receivable without
    // customer) except when the account prints no collection document.
    bool Imprimir(const Selecao& selecao, const QString& pdfFile = {});
    // The slips of these receivables.
    bool ImprimirRecebimentos(const QList<int>& idsRecebimento, const QString& pdfFile = {});
    // The open slips of one receiving account (its ID_PLANOCONTA), optionally within a
    // due-date range.
    bool ImprimirConta(const QVariant& idContaCredito, const QDate& from = {}, const QDate& to = {},
                       const QString& pdfFile = {});

    // The work table of the print under way (empty between prints).
    const QString& workTable() const { return m_workTable; }

    // The instance the start-up created, or null when this run has none.
    static TrelBoletos* find();

private:

    QString m_workTable;
};
