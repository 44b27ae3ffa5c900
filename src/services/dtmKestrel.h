#pragma once
#include "core/DocumentTotals.h"
#include "db/Dataset.h"

#include <QString>
#include <QVariant>

class TdtmSistema;
class TdtmQuennet;

// The services data module: service orders with their product, service and receivable
// lines, service quotes with their lines, the catalogs orders and quotes point to (services,
// technicians, sellers, order types, equipment, vehicles), the one-row service configuration
// with its attendants, and the contract, invoice, series and nature tables. Every rule that
// applies when one of these rows is written hangs on its dataset, so it holds whichever
// window edits the row; the totals of a whole document are the windows' (core/DocumentTotals).
class TdtmKestrel {
public:
    TdtmKestrel(TdtmSistema& sistema, TdtmQuennet& quennet);
    ~TdtmKestrel();
    TdtmKestrel(const TdtmKestrel&) = delete;
    TdtmKestrel& operator=(const TdtmKestrel&) = delete;

    // The configuration row, the "SNF" receivables relabelled "SRV", and the numbering rows
    // of quotes, orders and invoices seeded from their last documents. False when the
    // configuration could not be read or written.
    bool DataModuleCreate();

    TdtmSistema& sistema() { return m_sistema; }
    TdtmQuennet& quennet() { return m_quennet; }

    // The launch type of service-order receivables. Invoices and contracts use "SRV"; orders
    // keep their own code so their receivables are never replaced with those of an invoice
    // or contract that happens to share the key.
    static const QString OrderLaunchType;
    // The WHERE condition (table alias R, parameter :ID_CONTRATO) of a contract's own
    // receivables: its key under "SRV", never an invoice's whose key is the same.
    static const QString ContractReceivablesCondition;
    // The receivables of one invoice (parameter :ID_NOTA, table alias R): never a contract's
    // that shares its key.
    static const QString InvoiceReceivablesCondition;

    // --- service orders ------------------------------------------------------------------------
    Dataset tblOrdens;
    Dataset tblOrdensProdutos;
    Dataset tblOrdensServicos;
    Dataset tblOrdensRecebimentos;

    // --- service quotes ------------------------------------------------------------------------
    Dataset tblOrcamentos;
    Dataset tblOrcamentosProdutos;
    Dataset tblOrcamentosServicos;

    // --- catalogs ------------------------------------------------------------------------------
    Dataset tblServicos;
    Dataset tblTecnicos;
    Dataset tblVendedores;
    Dataset tblTiposOrdens;
    Dataset tblEquipamentos;
    // The equipment of the customer current in the financial module's customer list.
    Dataset tblClientesEquipamentos;
    Dataset tblVeiculos;

    // --- configuration -------------------------------------------------------------------------
    Dataset tblConfiguracao;
    // Employees of the configured attendant function (read only; follows tblConfiguracao).
    Dataset tblAtendentes;

    // --- contracts, invoices, series and natures ----------------------------------------------
    Dataset tblContratos;
    Dataset tblContratosServicos;
    Dataset tblContratosRecebimentos;
    Dataset tblNotas;
    Dataset tblNotasServicos;
    Dataset tblNotasProdutos;
    Dataset tblNotasRecebimentos;
    Dataset tblSeries;
    Dataset tblNatureza;

    // --- read from other modules of the line ---------------------------------------------------
    // Customers by name (ID_CLIENTE, TX_NOME): the lookups and drop-downs of the documents.
    Dataset tblListaClientes;
    // Products of the stock module, with the six sale prices.
    Dataset tblProdutos;
    // The stock configuration (names of the price tables).
    Dataset tblConfiguracaoEstoque;
    // The stock and sales module's sellers.
    Dataset tblVendedoresEstoque;

    // A value of the service configuration row; null when there is none.
    QVariant Configuracao(const QString& field) const;

    // Totals of an order or a quote, over its header and line datasets (four-decimal money).
    // The line being edited gets VL_TOTAL = quantity × price less its discount; true when
    // that total is above zero, the case in which the sum of its kind is recomputed.
    static bool CalcularItem(Dataset& line, bool productLine);
    // VL_SERVICOS (or VL_PRODUTOS) = the sum of the lines' VL_TOTAL, the line being edited
    // with its pending value; then the totals with no discount field named. A header not
    // being edited is edited and posted.
    static void SomarItens(Dataset& header, Dataset& lines, bool productLines);
    // Discounts and totals after the user left `left` (None when a sum changed).
    static void CalcularTotal(Dataset& header, DiscountField left);

    // The handlers of the rules (public so the tests and windows can see what they are).
    void tblOrdensAfterInsert(Dataset& d);
    bool tblOrdensBeforePost(Dataset& d);
    void tblOrdensCalcFields(Dataset& d);
    void tblOrdensRecebimentosAfterInsert(Dataset& d);
    bool tblOrdensRecebimentosBeforePost(Dataset& d);
    void tblContratosRecebimentosAfterInsert(Dataset& d);
    void tblOrcamentosAfterInsert(Dataset& d);
    bool tblOrcamentosBeforePost(Dataset& d);
    void tblVeiculosCalcFields(Dataset& d);

    // The invoicing-status word of a letter ("A" "Aguardando", "X" "Cancelado",
    // "T" "Faturado Total", "P" "Faturado Parcial"; anything else empty).
    static QString InvoicingStatusText(const QString& letter);

    // --- invoices -------------------------------------------------------------------------------
    // The series new invoices are made in (the invoice window sets it when it opens).
    QVariant NotasSerie;
    // The numbering counter of an invoice series: "SRV_NOTAS_" + the key with three digits.
    static QString SerieCounter(const QVariant& idSerie);
    // Whether the series counter numbers automatically (a counter not made yet will be).
    bool SerieAutoNumbered(const QVariant& idSerie);
    void tblNotasAfterInsert(Dataset& d);
    bool tblNotasBeforePost(Dataset& d);
    void tblNotasRecebimentosAfterInsert(Dataset& d);

private:
    void defineDatasets();
    void wireEvents();
    // Reads the configuration; adds the row with key 1 when it is missing.
    bool ensureConfiguration();

    TdtmSistema& m_sistema;
    TdtmQuennet& m_quennet;
};
