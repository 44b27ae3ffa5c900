#pragma once
#include "core/SlipFields.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

class Connection;

// Which open receivables print as collection documents. Every criterion left empty takes
// no part in the selection; every value reaches the SQL as a bound parameter.
struct SlipCriteria {
    QVariant ID_RECEBIMENTO;  // one receivable
    QList<int> receivables;   // several receivables (a billing run's new ones)
    QVariant ID_LANCAMENTO;   // the receivables of one document...
    QString TP_LANCAMENTO;    // ...of this origin code
    QDate from, to;           // due-date range
    QVariant ID_CONTA_CREDITO; // receiving account (its ID_PLANOCONTA)
    QVariant ID_CLIENTE;
    QVariant ID_CENTROCUSTO;
    bool dueDescending = false; // order "I": latest due dates first
};

// The receiving bank account of a slip: the values the slip arithmetic reads and the row
// the printed documents show (beneficiary, places of payment, bank name, description).
struct SlipAccount {
    SlipBankAccount slip;
    QVariantMap row;
};

// Reads the receivables a collection print selects, with their customers, and computes the
// fields of each printed document.
class CollectionSlips {
public:
    // One selected receivable: the columns of the receivable, its customer and cost centre
    // (customer columns null when the receivable's debit account is no customer's).
    struct Row {
        QVariantMap values;
        bool hasCustomer = false;
        SlipCustomer customer;
        SlipReceivable receivable;
    };

    // Open receivables (not received, kind "R", situation "A", with a document number)
    // narrowed by `criteria`, ordered by customer name and due date.
    static QString selectSql(const SlipCriteria& criteria, QVariantMap* params);
    // False when the database refused the selection (the error handler has spoken).
    static bool read(Connection& connection, const SlipCriteria& criteria, QList<Row>* rows);
    // The same rows one at a time, none kept: `each` sees every row in order, and answering
    // false stops the reading (read then answers false too).
    static bool read(Connection& connection, const SlipCriteria& criteria,
                     const std::function<bool(const Row&)>& each);

    // The bank account whose mirror account is `idPlanoConta`; nothing when there is none.
    static std::optional<SlipAccount> bankAccount(Connection& connection,
                                                  const QVariant& idPlanoConta);

    // The fields of every printed collection document, as the report pipelines name them.
    static QStringList pipelineFields();
    // One row of those fields: the receivable's columns, its customer's, the derived values
    // VL_LIQUIDO and VL_MULTA, the slip fields and the receiving account's beneficiary and
    // places of payment (TX_CEDENTE, TX_LOCALPAGAMENTO_1, TX_LOCALPAGAMENTO_2).
    static QVariantList pipelineRow(const Row& row, const SlipFields& fields,
                                    const SlipAccount* account);
};
