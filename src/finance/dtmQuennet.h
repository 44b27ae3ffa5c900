#pragma once
#include "core/Instalments.h"
#include "core/Money.h"
#include "db/Dataset.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class TdtmSistema;

// The financial data module shared by the product line: the financial configuration, the
// chart of accounts and its filtered lists, bank and cash accounts, cost centres, document
// and receipt types, slip messages, customers with their detail tables, receivables, payment
// methods and instalment terms. Every rule that applies when one of these rows is written
// hangs on the events of its dataset, so it holds whichever window edits the row.
class TdtmQuennet {
public:
    explicit TdtmQuennet(TdtmSistema& sistema);
    ~TdtmQuennet();
    TdtmQuennet(const TdtmQuennet&) = delete;
    TdtmQuennet& operator=(const TdtmQuennet&) = delete;

    // Seeds the customer numbering and opens the configuration and the small catalogs the
    // lookups read. False when the configuration could not be read.
    bool DataModuleCreate();

    TdtmSistema& sistema() { return m_sistema; }

    // "C" while the customer window (or the financial maintenance window) is open: saving a
    // customer, bank or cash account then keeps its mirror account in the chart of accounts.
    QString AccountSyncMode;

    // Charges of the per-customer receivables list; nothing in this program sets them.
    double CustomerListDailyRate = 0;
    double CustomerListFineRate = 0;

    // --- configuration and chart of accounts -----------------------------------------------
    Dataset tblConfiguracao;
    Dataset tblPlanoContas;
    Dataset tblContasDebito;
    Dataset tblContasCredito;
    Dataset tblContasCorrente;
    Dataset tblContasReceitas;
    Dataset tblContasDespesas;
    Dataset tblReceitasSinteticas;
    Dataset tblContasBancarias;
    Dataset tblContasCaixa;
    Dataset tblCentrosCusto;
    // Every cost centre, inactive ones too: the configuration window edits their situation.
    Dataset tblCentrosCustoTodos;
    Dataset tblTiposDocumentos;
    Dataset tblTiposRecebimento;
    Dataset tblMensagens;

    // --- customers ---------------------------------------------------------------------------
    Dataset tblClientes;
    Dataset tblClientesContatos;
    Dataset tblClientesComerciais;
    Dataset tblClientesBancos;
    Dataset tblClientesRelacoes;
    Dataset tblClientesCheques;
    Dataset tblClientesSpc;
    // Descriptions shown by the customer's TX_SEGMENTO and TX_ATIVIDADE.
    Dataset tblSegmentosClientes;
    Dataset tblAtividadesClientes;

    // --- receivables -------------------------------------------------------------------------
    Dataset tblRecebimentos;
    Dataset tblClientesRecebimentos;

    // --- payment methods and instalment terms -------------------------------------------------
    Dataset tblFormasRecebimento;
    Dataset tblFormasRecebimentoPrazos;
    Dataset tblFormasRecebimentoTaxas;
    Dataset tblPrazosRecebimento;
    Dataset tblPrazosRecebimentoParc;
    Dataset tblPrazosRecebimentoFixo;

    // A value of the configuration row; null when there is no row.
    QVariant Configuracao(const QString& field) const;

    // The group an account's classification falls in ("A", "P", "R", "D" or empty).
    QString AccountGroup(const QString& classification) const;

    // Whether a current account (an ID_PLANOCONTA) stands for a bank or a cash account, and
    // the key of that row in CTR_CONTASBANCARIAS or CTR_CONTASCAIXA.
    enum class CurrentAccountKind { None, Bank, Cash };
    CurrentAccountKind KindOfCurrentAccount(const QVariant& idPlanoConta, int* rowId = nullptr);

    // Puts tblClientes on the customer (opening it when needed); false when it is not found.
    bool LocateCustomer(const QVariant& idCliente);

    // Recomputes the credit position of the current customer (put in edit when it is not).
    void RefreshCreditPosition();

    // The term row of tblPrazosRecebimento as the instalment rule reads it.
    InstalmentTerm CurrentTerm() const;
    // The instalments of a total with the term `idPrazo` (a row of tblPrazosRecebimento, which
    // is left standing on it); none when the term is not found.
    QList<Instalment> GenerateInstalments(const QVariant& idPrazo, Money total, const QDate& base,
                                          const QString& documentCode);

    // Regenerates the receivables of one document as a whole: `receivables` is the document's
    // receivables list (a dataset over CTR_RECEBIMENTOS that selects exactly that document's
    // rows); every row of it is deleted and one receivable per entry of `rows` is appended,
    // after the customer's mirror account, origin code and origin key. All of it happens in
    // one transaction: on any failure nothing changes and the list shows the old rows again.
    // The list's own handlers run inside that transaction, so they must not re-read other
    // datasets (a cursor opened there ends with it).
    struct ReceivableDocument {
        QVariant ID_CLIENTE;     // tblClientes is put on it; its ID_PLANOCONTA is the debit account
        QString TP_LANCAMENTO;   // origin code
        QVariant ID_LANCAMENTO;  // origin key
        QVariantMap common;      // columns every receivable of the document takes
    };
    bool RegenerateReceivables(Dataset& receivables, const ReceivableDocument& document,
                               const QList<QVariantMap>& rows);
    // The same over the module's own list of the document's receivables (rows of that origin
    // code and key).
    bool RegenerateReceivables(const ReceivableDocument& document, const QList<QVariantMap>& rows);
    // The columns one instalment gives its receivable.
    static QVariantMap InstalmentValues(const Instalment& instalment);

    // Gives a dataset over CTR_RECEBIMENTOS the rules of tblRecebimentos: key and defaults on
    // insert, settlement and stamp on post, the amounts due today.
    void WireReceivableRules(Dataset& d);
    // The rules themselves (the key and the save stamp are the shared conventions').
    void tblRecebimentosAfterInsert(Dataset& d);
    bool tblRecebimentosBeforePost(Dataset& d);
    void tblRecebimentosCalcFields(Dataset& d);

private:
    void wireEvents();
    void defineFields();
    void tblPlanoContasAfterInsert(Dataset& d);
    bool tblPlanoContasBeforePost(Dataset& d);
    void tblPlanoContasAfterPost(Dataset& d);
    void tblContasBancariasAfterInsert(Dataset& d);
    bool tblContasBancariasBeforePost(Dataset& d);
    void tblContasCaixaAfterInsert(Dataset& d);
    bool tblContasCaixaBeforePost(Dataset& d);
    // Deleting a bank or cash account deletes its mirror account.
    bool rememberAccountBeforeDelete(Dataset& d);
    void deleteAccountAfterDelete(Dataset& d);
    // A mirror account created for an insert that is then cancelled is removed again.
    void dropPendingMirror(Dataset& d);
    void tblCentrosCustoAfterInsert(Dataset& d);
    void tblCentrosCustoAfterPost(Dataset& d);
    void tblContasReceitasCalcFields(Dataset& d);
    void tblContasDespesasCalcFields(Dataset& d);

    void tblClientesAfterInsert(Dataset& d);
    bool tblClientesBeforePost(Dataset& d);
    void tblClientesAfterPost(Dataset& d);
    void tblClientesAfterCancel(Dataset& d);
    bool tblClientesBeforeDelete(Dataset& d);
    void tblClientesAfterDelete(Dataset& d);
    void tblClientesCalcFields(Dataset& d);
    void tblClientesRecebimentosCalcFields(Dataset& d);

    void tblPrazosRecebimentoParcAfterInsert(Dataset& d);
    bool tblPrazosRecebimentoParcBeforePost(Dataset& d);
    void tblPrazosRecebimentoFixoAfterInsert(Dataset& d);
    bool tblPrazosRecebimentoFixoBeforePost(Dataset& d);

    // The mirror account of a customer, bank or cash account: created when `create` (its key
    // goes into the owner's ID_PLANOCONTA), then titled and set to `situation`. False when
    // writing it failed.
    bool syncMirrorAccount(Dataset& owner, bool create, const QString& classification,
                           const QString& currentAccount, const QString& title, const QString& situation);
    // Whether saving `owner` must create its mirror account (a retried insert reuses the one
    // its failed save created).
    bool needsMirror(Dataset& owner, bool orWhenEmpty) const;
    bool openAccount(const QVariant& idPlanoConta);
    // The columns that decide which lists show an account.
    struct AccountKind {
        QString type, group, current;
    };
    static AccountKind accountKind(const Dataset& d);
    // Re-reads the chart and the open account lists that can hold an account of `kind`
    // (all of them when null).
    void refreshAccountLists(const AccountKind* kind);
    void deleteAccount(const QVariant& idPlanoConta);
    void refreshIfOpen(Dataset& d);

    TdtmSistema& m_sistema;
    // One account of the chart, by key: how the module writes mirror accounts without reading
    // the whole chart.
    Dataset qryPlanoConta;
    // The receivables of one document (TP_LANCAMENTO, ID_LANCAMENTO).
    Dataset qryDocumentoRecebimentos;
    // Key of the account of a customer being deleted, between BeforeDelete and AfterDelete.
    QVariant m_deletedAccount;
    // Mirror accounts created for inserts not yet saved, by owning dataset: a retried save
    // reuses its account and a cancelled insert removes it.
    QHash<const Dataset*, QVariant> m_pendingMirror;
};
