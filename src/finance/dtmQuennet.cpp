/*
 * Holds the finance datasets that share the system connection: configuration, chart of accounts
 * and its filtered lists, bank and cash accounts, cost centres, customers with their detail
 * tables, receivables, payment methods and instalment terms. The constructor gives each dataset
 * its SQL, calculated and lookup fields, then attaches insert, post, cancel, delete and calc
 * hooks; DataModuleCreate opens the configuration and defers the lists to first use. When
 * AccountSyncMode is "C", customers, bank accounts and cash accounts keep a mirror row in the
 * chart of accounts, written through qryPlanoConta inside the owner's before-post rule and tracked
 * in m_pendingMirror until the owner's post or cancel settles it. Receivables take rates from the
 * configuration, have their situation recomputed on post, and can be replaced for a whole document
 * in one transaction.
 */
#include "finance/dtmQuennet.h"

#include "core/Clock.h"
#include "core/CommonFunctions.h"
#include "core/ReceivableRules.h"
#include "db/Query.h"
#include "db/TransactionScope.h"
#include "system/DatasetConventions.h"
#include "system/dtmSistema.h"

#include <cstdlib>

#include <optional>

namespace {

// Single-letter flag values written into the TP_ columns of several tables; S and N are the yes/no
// pair, A the situation value given to new rows.
const QString S = QStringLiteral("S");
const QString N = QStringLiteral("N");
const QString A = QStringLiteral("A");

// Reads a column as text; a null value gives an empty string, so callers cannot tell null from
// empty through this helper.
QString text(const Dataset& d, const char* field) { return d.value(QLatin1String(field)).toString(); }

std::optional<Money> moneyOrEmpty(const Dataset& d, const QString& field) {
    const QVariant v = d.value(field);
    if (v.isNull())
        return std::nullopt;
    return Money::fromDouble(v.toDouble());
}

// Null and zero both come back as a default Money, for callers that only need an amount.
Money money(const Dataset& d, const QString& field) { return moneyOrEmpty(d, field).value_or(Money()); }

// Writes each key of the map into the row, replacing whatever the column held; used by the insert
// hooks, so it runs before the user types anything.
void setDefaults(Dataset& d, const QVariantMap& defaults) {
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        d.setValue(it.key(), it.value());
}

// A key counts as missing when it is null or reads as 0; a text value that does not parse as a
// number also reads as 0, so it is treated as missing too.
bool emptyKey(const QVariant& v) { return v.isNull() || v.toLongLong() == 0; }

// Dates are stored as date-times at midnight, so rows stamped on the same day compare equal.
QDateTime startOfToday() { return Clock::today().startOfDay(); }

// A detail of the current customer: the parameter ID_CLIENTE follows tblClientes.
void linkToCustomer(Dataset& detail, Dataset& clientes) {
    detail.setMasterSource(&clientes, {{QStringLiteral("ID_CLIENTE"), QStringLiteral("ID_CLIENTE")}});
}

} // namespace

// Every dataset and query is built on the same connection taken from sistema, so the transaction
// opened in RegenerateReceivables covers all of them; m_sistema is kept for key counters,
// numbering and connection access later.
TdtmQuennet::TdtmQuennet(TdtmSistema& sistema)
    : tblConfiguracao(sistema.connection()), tblPlanoContas(sistema.connection()),
      tblContasDebito(sistema.connection()), tblContasCredito(sistema.connection()),
      tblContasCorrente(sistema.connection()), tblContasReceitas(sistema.connection()),
      tblContasDespesas(sistema.connection()), tblReceitasSinteticas(sistema.connection()),
      tblContasBancarias(sistema.connection()), tblContasCaixa(sistema.connection()),
      tblCentrosCusto(sistema.connection()), tblCentrosCustoTodos(sistema.connection()),
      tblTiposDocumentos(sistema.connection()), tblTiposRecebimento(sistema.connection()),
      tblMensagens(sistema.connection()), tblClientes(sistema.connection()),
      tblClientesContatos(sistema.connection()), tblClientesComerciais(sistema.connection()),
      tblClientesBancos(sistema.connection()), tblClientesRelacoes(sistema.connection()),
      tblClientesCheques(sistema.connection()), tblClientesSpc(sistema.connection()),
      tblSegmentosClientes(sistema.connection()), tblAtividadesClientes(sistema.connection()),
      tblRecebimentos(sistema.connection()), tblClientesRecebimentos(sistema.connection()),
      tblFormasRecebimento(sistema.connection()), tblFormasRecebimentoPrazos(sistema.connection()),
      tblFormasRecebimentoTaxas(sistema.connection()), tblPrazosRecebimento(sistema.connection()),
      tblPrazosRecebimentoParc(sistema.connection()),
      tblPrazosRecebimentoFixo(sistema.connection()), m_sistema(sistema),
      qryPlanoConta(sistema.connection()), qryDocumentoRecebimentos(sistema.connection()) {
    // Field setup comes before the hooks; nothing is opened here, and DataModuleCreate has to be
    // called before the configuration can be read.
    defineFields();
    wireEvents();
}

TdtmQuennet::~TdtmQuennet() = default;

// Gives each dataset its SQL, display formats, calculated and lookup fields and master links; no
// query runs here.
void TdtmQuennet::defineFields() {
    // Configuration and accounts.
    tblConfiguracao.setSql(QStringLiteral("SELECT * FROM  CTR_CONFIGURACAO"));
    tblConfiguracao.setDisplayFormat(QStringLiteral("PR_JUROS"), QStringLiteral("0.0000%"));
    tblConfiguracao.setDisplayFormat(QStringLiteral("PR_MULTA"), QStringLiteral("0.0%"));
    tblConfiguracao.setDisplayFormat(QStringLiteral("PR_DESCONTO_DIA"), QStringLiteral("0.000%"));
    tblConfiguracao.setDisplayFormat(QStringLiteral("PR_DESCONTO_FIXO"), QStringLiteral("0.0%"));

    tblPlanoContas.setSql(QStringLiteral("SELECT * FROM CTR_PLANOCONTAS ORDER BY CD_CLASSIFICACAO, TX_TITULO"));
    qryPlanoConta.setSql(QStringLiteral("SELECT * FROM CTR_PLANOCONTAS WHERE ID_PLANOCONTA = :ID_PLANOCONTA"));
    // The %1 slot takes one extra filter, so the five analytic lists differ only in group or
    // current-account flag while all keep analytic type and situation "A"; for example the debit
    // list becomes ... AND TP_GRUPO = 'A' ORDER BY TX_TITULO.
    const QString analytic =
        QStringLiteral("SELECT * FROM CTR_PLANOCONTAS WHERE TP_CONTA = 'A' AND TP_SITUACAO = 'A' AND %1 "
                       "ORDER BY TX_TITULO");
    tblContasDebito.setSql(analytic.arg(QStringLiteral("TP_GRUPO = 'A'")));
    tblContasCredito.setSql(analytic.arg(QStringLiteral("TP_GRUPO = 'P'")));
    tblContasCorrente.setSql(analytic.arg(QStringLiteral("TP_CONTACORRENTE = 'S'")));
    tblContasReceitas.setSql(analytic.arg(QStringLiteral("TP_GRUPO = 'R'")));
    tblContasDespesas.setSql(analytic.arg(QStringLiteral("TP_GRUPO = 'D'")));
    tblReceitasSinteticas.setSql(QStringLiteral(
        "SELECT * FROM CTR_PLANOCONTAS WHERE TP_CONTA = 'S' AND TP_GRUPO = 'R' ORDER BY TX_TITULO"));
    // These calculated columns are filled by tblContasReceitasCalcFields and
    // tblContasDespesasCalcFields, which wireEvents attaches.
    tblContasReceitas.addCalculatedField(QStringLiteral("TX_TITULO_RECEITA"), FieldType::String, 85);
    tblContasDespesas.addCalculatedField(QStringLiteral("TX_TITULO_DESPESA"), FieldType::String, 85);

    tblContasBancarias.setSql(QStringLiteral("SELECT * FROM CTR_CONTASBANCARIAS ORDER BY TX_DESCRICAO"));
    tblContasCaixa.setSql(QStringLiteral("SELECT * FROM CTR_CONTASCAIXA ORDER BY TX_DESCRICAO"));
    tblCentrosCusto.setSql(QStringLiteral("SELECT * FROM CTR_CENTROSCUSTO WHERE TP_SITUACAO = 'A' "
                                          "ORDER BY CD_CLASSIFICACAO, TX_TITULO"));
    tblCentrosCustoTodos.setSql(
        QStringLiteral("SELECT * FROM CTR_CENTROSCUSTO ORDER BY CD_CLASSIFICACAO, TX_TITULO"));
    tblTiposDocumentos.setSql(
        QStringLiteral("SELECT * FROM CTR_TIPOSDOCUMENTOS ORDER BY TX_DESCRICAO"));
    tblTiposRecebimento.setSql(
        QStringLiteral("SELECT * FROM CTR_TIPOSRECEBIMENTO ORDER BY TX_DESCRICAO"));
    tblMensagens.setSql(QStringLiteral("SELECT * FROM CTR_MENSAGENS ORDER BY ID_MENSAGEM"));

    // Customers.
    tblSegmentosClientes.setSql(QStringLiteral("SELECT ID_SEGMENTO, TX_DESCRICAO FROM CRM_SEGMENTOS"));
    tblAtividadesClientes.setSql(QStringLiteral("SELECT ID_ATIVIDADE, TX_DESCRICAO FROM CRM_ATIVIDADES"));
    tblClientes.setSql(QStringLiteral("SELECT * FROM CTR_CLIENTES ORDER BY TX_NOME"));
    tblClientes.addCalculatedField(QStringLiteral("TX_NOME_COMPLETO"), FieldType::String, 60);
    tblClientes.addCalculatedField(QStringLiteral("TX_ENDERECO_COMPLETO"), FieldType::String, 100);
    tblClientes.addCalculatedField(QStringLiteral("TX_INSCRICAO"), FieldType::String, 20);
    tblClientes.addCalculatedField(QStringLiteral("TX_ESTADOCIVIL"), FieldType::String, 20);
    // The segment and activity lookups read the two small lists, which DataModuleCreate sets to
    // open on first use.
    tblClientes.addLookupField(QStringLiteral("TX_SEGMENTO"), QStringLiteral("ID_SEGMENTO"), &tblSegmentosClientes,
                               QStringLiteral("ID_SEGMENTO"), QStringLiteral("TX_DESCRICAO"), 100);
    tblClientes.addLookupField(QStringLiteral("TX_ATIVIDADE"), QStringLiteral("ID_ATIVIDADE"), &tblAtividadesClientes,
                               QStringLiteral("ID_ATIVIDADE"), QStringLiteral("TX_DESCRICAO"), 100);

    tblClientesContatos.setSql(QStringLiteral(
        "SELECT * FROM CTR_CLIENTES_CONTATOS WHERE ID_CLIENTE = :ID_CLIENTE ORDER BY TP_PRINCIPAL DESC"));
    tblClientesComerciais.setSql(
        QStringLiteral("SELECT * FROM CTR_CLIENTES_COMERCIAIS WHERE ID_CLIENTE = :ID_CLIENTE"));
    tblClientesBancos.setSql(QStringLiteral("SELECT * FROM CTR_CLIENTES_BANCOS WHERE ID_CLIENTE = :ID_CLIENTE"));
    // The related customer's name and code come along; only the relation row is written.
    tblClientesRelacoes.setSql(QStringLiteral(
        "SELECT R.*, C.TX_NOME, C.TX_FANTASIA, C.CD_CLIENTE FROM CTR_CLIENTES_RELACOES R "
        "LEFT JOIN CTR_CLIENTES C ON C.ID_CLIENTE = R.ID_RELACAO WHERE R.ID_CLIENTE = :ID_CLIENTE "
        "ORDER BY C.TX_NOME"));
    // The query joins the related customer, so the update table and key are named here so that
    // posts write only CTR_CLIENTES_RELACOES rows keyed by ID_ITEM.
    tblClientesRelacoes.setUpdateTable(QStringLiteral("CTR_CLIENTES_RELACOES"));
    tblClientesRelacoes.setKeyFields({QStringLiteral("ID_ITEM")});
    tblClientesCheques.setSql(QStringLiteral("SELECT * FROM CTR_CLIENTES_CHEQUES WHERE ID_CLIENTE = :ID_CLIENTE"));
    tblClientesSpc.setSql(
        QStringLiteral("SELECT * FROM CTR_CLIENTES_SPC WHERE ID_CLIENTE = :ID_CLIENTE ORDER BY DT_SPC"));
    // Each detail's :ID_CLIENTE parameter follows the current customer row, so moving in
    // tblClientes reloads all six detail lists.
    for (Dataset* d : {&tblClientesContatos, &tblClientesComerciais, &tblClientesBancos, &tblClientesRelacoes,
                       &tblClientesCheques, &tblClientesSpc})
        linkToCustomer(*d, tblClientes);

    // Receivables.
    tblRecebimentos.setSql(
        QStringLiteral("SELECT * FROM CTR_RECEBIMENTOS WHERE TP_RECEBIMENTO = 'R' ORDER BY DT_VENCIMENTO"));
    qryDocumentoRecebimentos.setSql(QStringLiteral(
        "SELECT * FROM CTR_RECEBIMENTOS WHERE TP_LANCAMENTO = :TP_LANCAMENTO AND ID_LANCAMENTO = :ID_LANCAMENTO "
        "AND TP_RECEBIMENTO = 'R' ORDER BY NR_PARCELA, DT_VENCIMENTO"));
    // The full receivable list and the per-document query get the same calculated and lookup
    // columns, so WireReceivableRules can give both the same hooks.
    for (Dataset* d : {&tblRecebimentos, &qryDocumentoRecebimentos}) {
        d->addCalculatedField(QStringLiteral("NR_DIAS_ATRASO"), FieldType::Integer, 4);
        d->addCalculatedField(QStringLiteral("VL_JUROS_ATUAL"), FieldType::Double, 8);
        d->addCalculatedField(QStringLiteral("VL_MULTA_ATUAL"), FieldType::Double, 8);
        d->addCalculatedField(QStringLiteral("VL_DESCONTO_ATUAL"), FieldType::Double, 8);
        d->addCalculatedField(QStringLiteral("VL_DEVIDO"), FieldType::Double, 8);
        d->addCalculatedField(QStringLiteral("PR_IMPOSTO"), FieldType::Double, 8);
        d->addCalculatedField(QStringLiteral("VL_IMPOSTO"), FieldType::Double, 8);
        d->addCalculatedField(QStringLiteral("TX_EXTENSO"), FieldType::String, 150);
        // TX_CLIENTE is the title of the debit account, resolved only through tblContasDebito, so
        // a receivable whose account is not an active analytic group "A" account shows no name.
        d->addLookupField(QStringLiteral("TX_CLIENTE"), QStringLiteral("ID_CONTA_DEBITO"), &tblContasDebito,
                          QStringLiteral("ID_PLANOCONTA"), QStringLiteral("TX_TITULO"), 60);
        d->addLookupField(QStringLiteral("TX_CONTACORRENTE"), QStringLiteral("ID_CONTA_CREDITO"), &tblContasCorrente,
                          QStringLiteral("ID_PLANOCONTA"), QStringLiteral("TX_TITULO"), 40);
        d->addLookupField(QStringLiteral("TX_CENTROCUSTO"), QStringLiteral("ID_CENTROCUSTO"), &tblCentrosCusto,
                          QStringLiteral("ID_CENTROCUSTO"), QStringLiteral("TX_TITULO"), 40);
        d->addLookupField(QStringLiteral("TX_FORMA_CREDITO"), QStringLiteral("ID_FORMA_CREDITO"),
                          &tblFormasRecebimento, QStringLiteral("ID_FORMARECEBIMENTO"),
                          QStringLiteral("TX_DESCRICAO"), 40);
        d->addLookupField(QStringLiteral("TX_TIPODOCUMENTO"), QStringLiteral("ID_TIPODOCUMENTO"), &tblTiposDocumentos,
                          QStringLiteral("ID_TIPODOCUMENTO"), QStringLiteral("TX_DESCRICAO"), 40);
        d->addLookupField(QStringLiteral("TX_TIPORECEBIMENTO"), QStringLiteral("ID_TIPORECEBIMENTO"),
                          &tblTiposRecebimento, QStringLiteral("ID_TIPORECEBIMENTO"),
                          QStringLiteral("TX_DESCRICAO"), 40);
        d->addLookupField(QStringLiteral("TX_CONTA_RECEITA"), QStringLiteral("ID_CONTA_RECEITA"), &tblContasReceitas,
                          QStringLiteral("ID_PLANOCONTA"), QStringLiteral("TX_TITULO"), 40);
        d->setDisplayFormat(QStringLiteral("PR_BOLETO_JUROS"), QStringLiteral("0.0000%"));
        d->setDisplayFormat(QStringLiteral("PR_BOLETO_MULTA"), QStringLiteral("0.0%"));
        d->setDisplayFormat(QStringLiteral("PR_BOLETO_DESCONTO_DIA"), QStringLiteral("0.000%"));
        d->setDisplayFormat(QStringLiteral("PR_BOLETO_DESCONTO_FIXO"), QStringLiteral("0.0%"));
    }

    // Receivables of the current customer are found through the customer's account (ID_PLANOCONTA
    // bound to ID_CONTA_DEBITO), not through ID_CLIENTE.
    tblClientesRecebimentos.setSql(QStringLiteral(
        "SELECT * FROM CTR_RECEBIMENTOS WHERE ID_CONTA_DEBITO = :ID_PLANOCONTA AND TP_RECEBIMENTO = 'R'"));
    tblClientesRecebimentos.setMasterSource(&tblClientes,
                                            {{QStringLiteral("ID_PLANOCONTA"), QStringLiteral("ID_PLANOCONTA")}});
    // These columns are filled by tblClientesRecebimentosCalcFields with the customer-list rates
    // rather than the configuration ones.
    tblClientesRecebimentos.addCalculatedField(QStringLiteral("NR_DIAS_ATRASO"), FieldType::Integer, 4);
    tblClientesRecebimentos.setDisplayFormat(QStringLiteral("NR_DIAS_ATRASO"), QStringLiteral("#,##0"));
    tblClientesRecebimentos.addCalculatedField(QStringLiteral("VL_CALCULO_JUROS"), FieldType::Double, 8);
    tblClientesRecebimentos.addCalculatedField(QStringLiteral("VL_CALCULO_MULTA"), FieldType::Double, 8);
    tblClientesRecebimentos.addCalculatedField(QStringLiteral("VL_CALCULO_DEBITO"), FieldType::Double, 8);
    tblClientesRecebimentos.addLookupField(QStringLiteral("TX_CENTROCUSTO"), QStringLiteral("ID_CENTROCUSTO"),
                                           &tblCentrosCusto, QStringLiteral("ID_CENTROCUSTO"),
                                           QStringLiteral("TX_TITULO"), 40);

    // Payment methods and instalment terms.
    tblFormasRecebimento.setSql(QStringLiteral("SELECT * FROM CTR_FORMASRECEBIMENTO ORDER BY TX_DESCRICAO"));
    tblFormasRecebimento.setDisplayFormat(QStringLiteral("PR_ADMINISTRACAO"), QStringLiteral("0.00%"));
    tblFormasRecebimento.setDisplayFormat(QStringLiteral("PR_DESCONTO"), QStringLiteral("0.0%"));
    tblFormasRecebimentoPrazos.setSql(QStringLiteral(
        "SELECT * FROM CTR_FORMASRECEBIMENTO_PRAZOS WHERE ID_FORMARECEBIMENTO = :ID_FORMARECEBIMENTO"));
    tblFormasRecebimentoTaxas.setSql(QStringLiteral(
        "SELECT * FROM CTR_FORMASRECEBIMENTO_TAXAS WHERE ID_FORMARECEBIMENTO = :ID_FORMARECEBIMENTO"));
    // Both detail lists reload whenever the current payment method changes.
    for (Dataset* d : {&tblFormasRecebimentoPrazos, &tblFormasRecebimentoTaxas})
        d->setMasterSource(&tblFormasRecebimento,
                           {{QStringLiteral("ID_FORMARECEBIMENTO"), QStringLiteral("ID_FORMARECEBIMENTO")}});
    tblFormasRecebimentoPrazos.addLookupField(QStringLiteral("TX_PRAZORECEBIMENTO"),
                                              QStringLiteral("ID_PRAZORECEBIMENTO"), &tblPrazosRecebimento,
                                              QStringLiteral("ID_PRAZORECEBIMENTO"), QStringLiteral("TX_DESCRICAO"), 40);
    tblFormasRecebimentoTaxas.addLookupField(QStringLiteral("TX_CENTROCUSTO"), QStringLiteral("ID_CENTROCUSTO"),
                                             &tblCentrosCusto, QStringLiteral("ID_CENTROCUSTO"),
                                             QStringLiteral("TX_TITULO"), 60);

    // The combined list holds both instalment kinds ("P" and "F"); the other two show one kind
    // each and get their own key and post rules in wireEvents.
    tblPrazosRecebimento.setSql(QStringLiteral(
        "SELECT * FROM CTR_PRAZOSRECEBIMENTO WHERE TP_PRAZO = 'P' OR TP_PRAZO = 'F' ORDER BY TX_DESCRICAO"));
    tblPrazosRecebimentoParc.setSql(
        QStringLiteral("SELECT * FROM CTR_PRAZOSRECEBIMENTO WHERE TP_PRAZO = 'P' ORDER BY TX_DESCRICAO"));
    tblPrazosRecebimentoFixo.setSql(
        QStringLiteral("SELECT * FROM CTR_PRAZOSRECEBIMENTO WHERE TP_PRAZO = 'F' ORDER BY TX_DESCRICAO"));
    // A day offset a later receivable's due date could not be computed from (base date plus
    // the offset) is refused as it is typed; the fixed day is brought into 1..31 on save.
    for (Dataset* d : {&tblPrazosRecebimento, &tblPrazosRecebimentoParc}) {
        // Rules are set on NR_PRAZO_1 to NR_PRAZO_12; each lambda captures its own k so the
        // message names the offset it checks.
        for (int k = 1; k <= 12; ++k)
            d->setFieldRule(QStringLiteral("NR_PRAZO_%1").arg(k), [k](const QVariant& v) {
                // An empty result accepts the value: null, 0, 9999 and -9999 pass, while 10000 or
                // -10000 are refused with the message for that offset.
                return v.isNull() || std::abs(v.toLongLong()) <= 9999
                           ? QString()
                           : QStringLiteral("O prazo %1 deve ficar entre -9999 e 9999 dias.")
                                 .arg(k);
            });
    }
}

// Attaches the key, default, post, cancel, delete and calc hooks; the order of hooks on one
// dataset follows the conventions helpers, which call the given function after assigning the key.
void TdtmQuennet::wireEvents() {
    TdtmSistema& sis = m_sistema;
    // Key and defaults on insert, the row's rule and then the save stamp on post.
    auto keyed = [&sis](Dataset& d, const char* keyField, const char* counter, const QVariantMap& defaults = {}) {
        conventions::keyOnInsert(d, sis, QLatin1String(keyField), QLatin1String(counter),
                                 defaults.isEmpty() ? std::function<void(Dataset&)>()
                                                    : [defaults](Dataset& ds) { setDefaults(ds, defaults); });
    };
    // Wraps stampOnPost so the given rule runs before the row is stamped; an empty rule leaves
    // only the stamp, and a rule returning false stops the post.
    auto stamped = [&sis](Dataset& d, std::function<bool(Dataset&)> rule = {}) {
        conventions::stampOnPost(d, sis, true, std::move(rule));
    };

    keyed(tblConfiguracao, "ID_CONFIGURACAO", "CTR_CONFIGURACAO");
    stamped(tblConfiguracao);

    // The chart itself and the single-account query share one set of hooks, so a mirror account
    // appended through qryPlanoConta gets the same defaults, derived TP_GRUPO and list refresh as
    // one typed in the chart.
    for (Dataset* d : {&tblPlanoContas, &qryPlanoConta}) {
        conventions::keyOnInsert(*d, sis, QStringLiteral("ID_PLANOCONTA"), QStringLiteral("CTR_PLANOCONTAS"),
                                 [this](Dataset& ds) { tblPlanoContasAfterInsert(ds); });
        stamped(*d, [this](Dataset& ds) { return tblPlanoContasBeforePost(ds); });
        d->afterPost = [this](Dataset& ds) { tblPlanoContasAfterPost(ds); };
    }
    tblContasReceitas.onCalcFields = [this](Dataset& d) { tblContasReceitasCalcFields(d); };
    tblContasDespesas.onCalcFields = [this](Dataset& d) { tblContasDespesasCalcFields(d); };

    conventions::keyOnInsert(tblContasBancarias, sis, QStringLiteral("ID_CONTABANCARIA"),
                             QStringLiteral("CTR_CONTASBANCARIAS"),
                             [this](Dataset& d) { tblContasBancariasAfterInsert(d); });
    stamped(tblContasBancarias, [this](Dataset& d) { return tblContasBancariasBeforePost(d); });
    conventions::keyOnInsert(tblContasCaixa, sis, QStringLiteral("ID_CONTACAIXA"), QStringLiteral("CTR_CONTASCAIXA"),
                             [this](Dataset& d) { tblContasCaixaAfterInsert(d); });
    stamped(tblContasCaixa, [this](Dataset& d) { return tblContasCaixaBeforePost(d); });
    // Bank and cash accounts share the mirror lifecycle: the account key is remembered before a
    // delete and its mirror deleted after, and a pending mirror is forgotten on post or deleted on
    // cancel.
    for (Dataset* d : {&tblContasBancarias, &tblContasCaixa}) {
        d->beforeDelete = [this](Dataset& ds) { return rememberAccountBeforeDelete(ds); };
        d->afterDelete = [this](Dataset& ds) { deleteAccountAfterDelete(ds); };
        // Once the owner row is saved its mirror account is kept, so the entry only has to be
        // dropped, not undone.
        d->afterPost = [this](Dataset& ds) { m_pendingMirror.remove(&ds); };
        // Cancelling an insert after its before-post created a mirror account deletes that account
        // again, so no orphaned chart row stays behind.
        d->afterCancel = [this](Dataset& ds) { dropPendingMirror(ds); };
    }

    // Both centre lists key from the same counter and refresh each other through
    // tblCentrosCustoAfterPost.
    for (Dataset* d : {&tblCentrosCusto, &tblCentrosCustoTodos}) {
        conventions::keyOnInsert(*d, sis, QStringLiteral("ID_CENTROCUSTO"),
                                 QStringLiteral("CTR_CENTROSCUSTO"),
                                 [this](Dataset& ds) { tblCentrosCustoAfterInsert(ds); });
        stamped(*d);
        d->afterPost = [this](Dataset& ds) { tblCentrosCustoAfterPost(ds); };
    }
    // Document and receipt types start active; their key counters are named after their tables.
    keyed(tblTiposDocumentos, "ID_TIPODOCUMENTO", "CTR_TIPOSDOCUMENTOS", {{"TP_SITUACAO", A}});
    stamped(tblTiposDocumentos);
    keyed(tblTiposRecebimento, "ID_TIPORECEBIMENTO", "CTR_TIPOSRECEBIMENTO", {{"TP_SITUACAO", A}});
    stamped(tblTiposRecebimento);
    keyed(tblMensagens, "ID_MENSAGEM", "CTR_MENSAGENS");
    stamped(tblMensagens);

    // Customers.
    conventions::keyOnInsert(tblClientes, sis, QStringLiteral("ID_CLIENTE"), QStringLiteral("CTR_CLIENTES"),
                             [this](Dataset& d) { tblClientesAfterInsert(d); });
    stamped(tblClientes, [this](Dataset& d) { return tblClientesBeforePost(d); });
    tblClientes.afterPost = [this](Dataset& d) { tblClientesAfterPost(d); };
    tblClientes.afterCancel = [this](Dataset& d) { tblClientesAfterCancel(d); };
    tblClientes.beforeDelete = [this](Dataset& d) { return tblClientesBeforeDelete(d); };
    tblClientes.afterDelete = [this](Dataset& d) { tblClientesAfterDelete(d); };
    tblClientes.onCalcFields = [this](Dataset& d) { tblClientesCalcFields(d); };
    // The details' key counters are their tables' own names. The dataset itself posts a
    // customer still being inserted before a detail row is added (and puts it back in edit),
    // so the row can refer to its ID_CLIENTE.
    keyed(tblClientesContatos, "ID_CONTATO", "CTR_CLIENTES_CONTATOS");
    keyed(tblClientesComerciais, "ID_REFERENCIA", "CTR_CLIENTES_COMERCIAIS");
    keyed(tblClientesBancos, "ID_REFERENCIA", "CTR_CLIENTES_BANCOS");
    keyed(tblClientesRelacoes, "ID_ITEM", "CTR_CLIENTES_RELACOES");
    keyed(tblClientesCheques, "ID_CHEQUE", "CTR_CLIENTES_CHEQUES");
    keyed(tblClientesSpc, "ID_SPC", "CTR_CLIENTES_SPC");
    for (Dataset* d : {&tblClientesContatos, &tblClientesComerciais, &tblClientesBancos, &tblClientesRelacoes,
                       &tblClientesCheques, &tblClientesSpc})
        stamped(*d);

    // Receivables.
    WireReceivableRules(tblRecebimentos);
    // Both receivable datasets get the same key, defaults, post rule and calculated columns, so
    // rows added by RegenerateReceivables behave like rows typed in the list.
    WireReceivableRules(qryDocumentoRecebimentos);
    tblClientesRecebimentos.onCalcFields = [this](Dataset& d) { tblClientesRecebimentosCalcFields(d); };

    // Payment methods and terms.
    keyed(tblFormasRecebimento, "ID_FORMARECEBIMENTO", "CTR_FORMASRECEBIMENTO", {{"TP_SITUACAO", A}});
    stamped(tblFormasRecebimento);
    keyed(tblFormasRecebimentoPrazos, "ID_ITEM", "CTR_FORMASRECEBIMENTO_PRAZOS");
    stamped(tblFormasRecebimentoPrazos);
    keyed(tblFormasRecebimentoTaxas, "ID_ITEM", "CTR_FORMASRECEBIMENTO_TAXAS");
    stamped(tblFormasRecebimentoTaxas);

    // Instalment and fixed-day terms share one table and one counter, so keys are unique across
    // both kinds.
    conventions::keyOnInsert(tblPrazosRecebimentoParc, sis, QStringLiteral("ID_PRAZORECEBIMENTO"),
                             QStringLiteral("CTR_PRAZOSRECEBIMENTO"),
                             [this](Dataset& d) { tblPrazosRecebimentoParcAfterInsert(d); });
    stamped(tblPrazosRecebimentoParc, [this](Dataset& d) { return tblPrazosRecebimentoParcBeforePost(d); });
    conventions::keyOnInsert(tblPrazosRecebimentoFixo, sis, QStringLiteral("ID_PRAZORECEBIMENTO"),
                             QStringLiteral("CTR_PRAZOSRECEBIMENTO"),
                             [this](Dataset& d) { tblPrazosRecebimentoFixoAfterInsert(d); });
    stamped(tblPrazosRecebimentoFixo, [this](Dataset& d) { return tblPrazosRecebimentoFixoBeforePost(d); });
    // The selectors' list takes a key and whichever limits its kind has.
    keyed(tblPrazosRecebimento, "ID_PRAZORECEBIMENTO", "CTR_PRAZOSRECEBIMENTO", {{"TP_SITUACAO", A}});
    // The combined list has no kind default, so its post rule depends on TP_PRAZO: "P" gets the
    // instalment limits, "F" the fixed-day limit, and any other value is saved unchanged.
    stamped(tblPrazosRecebimento, [this](Dataset& d) {
        const QString kind = d.value(QStringLiteral("TP_PRAZO")).toString();
        if (kind == QLatin1String("P"))
            return tblPrazosRecebimentoParcBeforePost(d);
        if (kind == QLatin1String("F"))
            return tblPrazosRecebimentoFixoBeforePost(d);
        return true;
    });
}

// Gives a receivable dataset its key from the CTR_RECEBIMENTOS counter, the defaults of
// tblRecebimentosAfterInsert, the post rule with the save stamp, and the calculated columns.
void TdtmQuennet::WireReceivableRules(Dataset& d) {
    conventions::keyOnInsert(d, m_sistema, QStringLiteral("ID_RECEBIMENTO"), QStringLiteral("CTR_RECEBIMENTOS"),
                             [this](Dataset& ds) { tblRecebimentosAfterInsert(ds); });
    conventions::stampOnPost(d, m_sistema, true, [this](Dataset& ds) { return tblRecebimentosBeforePost(ds); });
    d.onCalcFields = [this](Dataset& ds) { tblRecebimentosCalcFields(ds); };
}

// Returns false only when the configuration cannot be opened; the deferred lists cannot fail here
// because they are not read yet.
bool TdtmQuennet::DataModuleCreate() {
    // Customer numbering is prepared before anything opens, so the first customer insert can draw
    // a CD_CLIENTE.
    m_sistema.SeedNumbering(QStringLiteral("CTR_CLIENTES"), QStringLiteral("Clientes"), QStringLiteral("CD_CLIENTE"));
    // The configuration is read at once because the defaults, account groups, mirror roots and
    // charge calculations all go through Configuracao.
    if (!tblConfiguracao.open())
        return false;
    // The lists the lookups and selectors read: each is read when a window or a lookup
    // first uses it, not before the login window.
    for (Dataset* d : {&tblContasDebito, &tblContasCredito, &tblContasCorrente, &tblContasReceitas,
                       &tblContasDespesas, &tblReceitasSinteticas, &tblCentrosCusto, &tblTiposDocumentos,
                       &tblTiposRecebimento, &tblFormasRecebimento, &tblPrazosRecebimento,
                       &tblSegmentosClientes, &tblAtividadesClientes})
        d->openOnFirstUse();
    return true;
}

// ------------------------------------------------------------------------------ helpers

QVariant TdtmQuennet::Configuracao(const QString& field) const {
    // A closed or empty configuration gives a null QVariant, which callers turn into an empty
    // string or 0.0 rather than an error.
    if (!tblConfiguracao.isActive() || tblConfiguracao.isEmpty())
        return QVariant();
    return tblConfiguracao.value(field);
}

// Maps a classification to a group code by its first character; for example with CD_CONTA_RECEITAS
// set to "3", classification "3.1.02" gives "R", and one that matches no root gives an empty
// group.
QString TdtmQuennet::AccountGroup(const QString& classification) const {
    // Roots are compared whole with the first character, so only one-character roots can
    // match; an empty root matches nothing.
    const QString first = classification.left(1);
    QString group;
    const std::pair<const char*, const char*> roots[] = {{"CD_CONTA_ATIVO", "A"},
                                                         {"CD_CONTA_PASSIVO", "P"},
                                                         {"CD_CONTA_RECEITAS", "R"},
                                                         {"CD_CONTA_DESPESAS", "D"}};
    // Every root is checked, so if two configured roots are equal the later one in the table wins.
    for (const auto& [column, code] : roots) {
        const QString root = Configuracao(QLatin1String(column)).toString();
        if (!root.isEmpty() && first == root)
            group = QLatin1String(code);
    }
    return group;
}

// A list being edited is left alone so a refresh does not throw away the user's unsaved row.
void TdtmQuennet::refreshIfOpen(Dataset& d) {
    if (d.isActive() && !d.isEditing())
        d.refresh();
}

// The query is closed first so the new parameter takes effect; after this call qryPlanoConta is
// positioned on that account, or empty if none matches.
bool TdtmQuennet::openAccount(const QVariant& idPlanoConta) {
    qryPlanoConta.close();
    qryPlanoConta.setParam(QStringLiteral("ID_PLANOCONTA"), idPlanoConta);
    return qryPlanoConta.open();
}

// Deletes one chart account by key, doing nothing for a missing key or an account that no longer
// exists.
void TdtmQuennet::deleteAccount(const QVariant& idPlanoConta) {
    if (emptyKey(idPlanoConta))
        return;
    if (!openAccount(idPlanoConta) || qryPlanoConta.isEmpty())
        return;
    // The account's kind is read before the delete, while the row still exists, so that only the
    // lists that could have held it are refreshed afterwards.
    const AccountKind kind = accountKind(qryPlanoConta);
    if (qryPlanoConta.deleteRecord())
        refreshAccountLists(&kind);
}

// Decides whether the owner's before-post must create an account or only retitle the existing one;
// orWhenEmpty lets an edited row without an account get one.
bool TdtmQuennet::needsMirror(Dataset& owner, bool orWhenEmpty) const {
    const bool inserting = owner.state() == Dataset::State::Insert;
    const QVariant id = owner.value(QStringLiteral("ID_PLANOCONTA"));
    // Inserting always asks for a new account; editing does so only when the caller allows it and
    // ID_PLANOCONTA is missing, as customers do and bank or cash accounts do not.
    bool create = inserting || (orWhenEmpty && emptyKey(id));
    // A save that failed after creating the account left its key in the row: use it.
    const auto pending = m_pendingMirror.constFind(&owner);
    // Example: a new customer's first post created account 57 and recorded it, but the post then
    // failed and the row is still in insert with ID_PLANOCONTA 57; on the retry the recorded 57
    // matches, so the account is retitled instead of a second one being created.
    if (create && inserting && pending != m_pendingMirror.cend() && !emptyKey(id) && pending->toLongLong() == id.toLongLong())
        create = false;
    return create;
}

// Creates or updates the owner's mirror account through qryPlanoConta and writes the new key back
// into the owner; returns false only when the account cannot be opened, appended, edited or
// posted, which stops the owner's post.
bool TdtmQuennet::syncMirrorAccount(Dataset& owner, bool create, const QString& classification,
                                    const QString& currentAccount, const QString& title,
                                    const QString& situation) {
    // The create path opens the query with a null key, which under SQL null comparison matches no
    // row, so the query is open only to append.
    if (create) {
        // These values are set after append, so they replace what the insert defaults wrote, such
        // as TP_CONTACORRENTE; TP_GRUPO is then derived from the classification by the chart's own
        // post rule.
        if (!openAccount(QVariant()) || !qryPlanoConta.append())
            return false;
        qryPlanoConta.setValue(QStringLiteral("CD_CLASSIFICACAO"), classification);
        qryPlanoConta.setValue(QStringLiteral("TP_CONTA"), A);
        qryPlanoConta.setValue(QStringLiteral("TP_ORIGEM"), QStringLiteral("D"));
        qryPlanoConta.setValue(QStringLiteral("TP_ACESSO"), S);
        qryPlanoConta.setValue(QStringLiteral("TP_CONTACORRENTE"), currentAccount);
        qryPlanoConta.setValue(QStringLiteral("TX_TITULO"), title);
        qryPlanoConta.setValue(QStringLiteral("TP_SITUACAO"), situation);
        // A failed post is cancelled so qryPlanoConta is not left in insert mode for the next
        // call.
        if (!qryPlanoConta.post()) {
            qryPlanoConta.cancel();
            return false;
        }
        // After the post the key assigned on insert is read back and copied into the owner, so the
        // owner row saves the link.
        const QVariant id = qryPlanoConta.value(QStringLiteral("ID_PLANOCONTA"));
        owner.setValue(QStringLiteral("ID_PLANOCONTA"), id);
        // Only an inserting owner is recorded; an edited owner that gained an account has no
        // cancel that could orphan it.
        if (owner.state() == Dataset::State::Insert)
            m_pendingMirror.insert(&owner, id);
        return true;
    }
    // The update path touches only title and situation; type, group and current-account flag stay
    // as created, which tblPlanoContasAfterPost relies on.
    const QVariant id = owner.value(QStringLiteral("ID_PLANOCONTA"));
    if (emptyKey(id))
        return true;
    if (!openAccount(id))
        return false;
    if (qryPlanoConta.isEmpty())
        return true; // no such account: nothing to retitle
    if (!qryPlanoConta.edit())
        return false;
    qryPlanoConta.setValue(QStringLiteral("TX_TITULO"), title);
    qryPlanoConta.setValue(QStringLiteral("TP_SITUACAO"), situation);
    if (!qryPlanoConta.post()) {
        qryPlanoConta.cancel();
        return false;
    }
    return true;
}

// Called when an owner's edit is cancelled; finding no entry means no account was created during
// this insert, so nothing is deleted.
void TdtmQuennet::dropPendingMirror(Dataset& d) {
    const auto it = m_pendingMirror.find(&d);
    if (it == m_pendingMirror.end())
        return;
    // The entry is removed before the delete so that a second cancel cannot try to delete the same
    // account again.
    const QVariant id = *it;
    m_pendingMirror.erase(it);
    deleteAccount(id);
}

// Stores the key in the single member m_deletedAccount, so the next afterDelete of any owner
// deletes the account remembered here.
bool TdtmQuennet::rememberAccountBeforeDelete(Dataset& d) {
    m_deletedAccount = d.value(QStringLiteral("ID_PLANOCONTA"));
    return true;
}

// The member is cleared before deleting, so a later afterDelete without a matching beforeDelete
// finds an empty key and does nothing.
void TdtmQuennet::deleteAccountAfterDelete(Dataset&) {
    const QVariant id = m_deletedAccount;
    m_deletedAccount.clear();
    deleteAccount(id);
}

// ------------------------------------------------------------ configuration and accounts

void TdtmQuennet::tblPlanoContasAfterInsert(Dataset& d) {
    // Chart defaults for a new row; mirror accounts created through qryPlanoConta get them too and
    // then override the ones syncMirrorAccount sets.
    setDefaults(d, {{"TP_CONTACORRENTE", N}, {"TP_SITUACAO", A}, {"TP_CUSTO", QStringLiteral("D")},
            {"TP_CONTABILIZAR", N}, {"TP_APROPRIACAO", QStringLiteral("D")}});
}

// The group is never typed: it is derived again on every post, so changing the classification or a
// configured root and saving moves the account to a new group.
bool TdtmQuennet::tblPlanoContasBeforePost(Dataset& d) {
    d.setValue(QStringLiteral("TP_GRUPO"), AccountGroup(text(d, "CD_CLASSIFICACAO")));
    return true;
}

void TdtmQuennet::tblPlanoContasAfterPost(Dataset& d) {
    // So that lookups see a new customer's account at once. A mirror account written by the
    // module keeps its type, group and current-account flag (only its title and situation
    // follow the owner), so only the lists of that kind can change; a row edited in the
    // chart itself may have changed anything.
    if (&d == &qryPlanoConta) {
        const AccountKind kind = accountKind(d);
        refreshAccountLists(&kind);
    } else {
        refreshAccountLists(nullptr);
    }
}

// Captures the three columns that decide which analytic lists can hold an account.
TdtmQuennet::AccountKind TdtmQuennet::accountKind(const Dataset& d) {
    return {d.value(QStringLiteral("TP_CONTA")).toString(), d.value(QStringLiteral("TP_GRUPO")).toString(),
            d.value(QStringLiteral("TP_CONTACORRENTE")).toString()};
}

// A null kind refreshes every list; otherwise the chart and only the lists whose filter the kind
// passes are refreshed.
void TdtmQuennet::refreshAccountLists(const AccountKind* kind) {
    if (tblPlanoContas.isActive() && !tblPlanoContas.isEditing())
        tblPlanoContas.refresh();
    // Which analytic accounts each list holds, its situation aside.
    const auto holds = [kind](const char* group, bool current) {
        if (!kind)
            return true;
        if (kind->type != QLatin1String("A"))
            return false;
        return current ? kind->current == QLatin1String("S") : kind->group == QLatin1String(group);
    };
    // The empty group for tblContasCorrente is never compared, because that entry is decided by
    // the current-account flag alone.
    const std::tuple<Dataset*, const char*, bool> lists[] = {{&tblContasDebito, "A", false},
                                                             {&tblContasCredito, "P", false},
                                                             {&tblContasCorrente, "", true},
                                                             {&tblContasDespesas, "D", false},
                                                             {&tblContasReceitas, "R", false}};
    for (const auto& [list, group, current] : lists)
        if (holds(group, current))
            refreshIfOpen(*list);
}

// Example: title "Vendas" with classification "3.1.01" shows as "Vendas (3.1.01)"; a null title or
// code leaves an empty part inside the text.
void TdtmQuennet::tblContasReceitasCalcFields(Dataset& d) {
    d.setValue(QStringLiteral("TX_TITULO_RECEITA"),
               text(d, "TX_TITULO") + QStringLiteral(" (") + text(d, "CD_CLASSIFICACAO") + QLatin1Char(')'));
}

void TdtmQuennet::tblContasDespesasCalcFields(Dataset& d) {
    d.setValue(QStringLiteral("TX_TITULO_DESPESA"),
               text(d, "TX_TITULO") + QStringLiteral(" (") + text(d, "CD_CLASSIFICACAO") + QLatin1Char(')'));
}

void TdtmQuennet::tblContasBancariasAfterInsert(Dataset& d) {
    setDefaults(d, {{"TP_SITUACAO", A}, {"TP_DOCUMENTO", S}, {"CD_DOCUMENTO", QStringLiteral("00000")},
            {"TP_IMPRESSAO_CHEQUES", QStringLiteral("W")}});
}

// Bank accounts are current accounts in the chart, so their mirror is created with
// TP_CONTACORRENTE "S" under the classification configured for banks; edits only retitle it,
// because needsMirror gets orWhenEmpty false.
bool TdtmQuennet::tblContasBancariasBeforePost(Dataset& d) {
    if (AccountSyncMode == QLatin1String("C")) {
        if (!syncMirrorAccount(d, needsMirror(d, false),
                               Configuracao(QStringLiteral("CD_CONTA_CONTASBANCARIAS")).toString(), S,
                               text(d, "TX_DESCRICAO"), text(d, "TP_SITUACAO")))
            return false;
    }
    return true;
}

void TdtmQuennet::tblContasCaixaAfterInsert(Dataset& d) {
    setDefaults(d, {{"TP_SITUACAO", A}});
}

bool TdtmQuennet::tblContasCaixaBeforePost(Dataset& d) {
    // A cash account is a current account like a bank account: it gets its mirror the same way.
    if (AccountSyncMode == QLatin1String("C")) {
        if (!syncMirrorAccount(d, needsMirror(d, false),
                               Configuracao(QStringLiteral("CD_CONTA_CONTASCAIXA")).toString(), S,
                               text(d, "TX_DESCRICAO"), text(d, "TP_SITUACAO")))
            return false;
    }
    return true;
}

// New cost centres start active and posted to the accounts.
void TdtmQuennet::tblCentrosCustoAfterInsert(Dataset& d) {
    setDefaults(d, {{"TP_SITUACAO", A}, {"TP_CONTABILIZAR", S}, {"TP_CUSTO", S}, {"TP_APROPRIACAO", QStringLiteral("D")}});
}

// Both lists follow a change: the selectors list the active centres, the configuration all.
void TdtmQuennet::tblCentrosCustoAfterPost(Dataset& d) {
    // A post in the active list refreshes it even though it is the dataset that was just saved; a
    // post in the full list refreshes the active list only when it is open and not being edited,
    // and the full list is never refreshed from here.
    if (&d == &tblCentrosCusto)
        d.refresh();
    else
        refreshIfOpen(tblCentrosCusto);
}

// Tells whether a chart account is the mirror of a bank or a cash account by comparing its whole
// classification with the configured roots, and reports the owner's key through rowId.
TdtmQuennet::CurrentAccountKind TdtmQuennet::KindOfCurrentAccount(const QVariant& idPlanoConta, int* rowId) {
    // rowId is reset first, so every early return leaves 0 there.
    if (rowId)
        *rowId = 0;
    if (emptyKey(idPlanoConta))
        return CurrentAccountKind::None;
    Connection& c = m_sistema.connection();
    const QString classification =
        c.scalar(QStringLiteral("SELECT CD_CLASSIFICACAO FROM CTR_PLANOCONTAS WHERE ID_PLANOCONTA = :ID"),
                 {{QStringLiteral("ID"), idPlanoConta}})
            .toString();
    const QString banks = Configuracao(QStringLiteral("CD_CONTA_CONTASBANCARIAS")).toString();
    const QString cash = Configuracao(QStringLiteral("CD_CONTA_CONTASCAIXA")).toString();
    CurrentAccountKind kind = CurrentAccountKind::None;
    QString sql;
    // Banks are checked before cash, so if both roots are configured alike every match is reported
    // as a bank.
    if (!classification.isEmpty() && classification == banks) {
        kind = CurrentAccountKind::Bank;
        sql = QStringLiteral("SELECT FIRST 1 ID_CONTABANCARIA FROM CTR_CONTASBANCARIAS WHERE ID_PLANOCONTA = :ID");
    } else if (!classification.isEmpty() && classification == cash) {
        kind = CurrentAccountKind::Cash;
        sql = QStringLiteral("SELECT FIRST 1 ID_CONTACAIXA FROM CTR_CONTASCAIXA WHERE ID_PLANOCONTA = :ID");
    } else {
        return CurrentAccountKind::None;
    }
    // The owner row is looked up by ID_PLANOCONTA; when none exists the kind is still returned and
    // rowId reads 0.
    const QVariant row = c.scalar(sql, {{QStringLiteral("ID"), idPlanoConta}});
    if (rowId)
        *rowId = row.toInt();
    return kind;
}

// ------------------------------------------------------------------------------ customers

void TdtmQuennet::tblClientesAfterInsert(Dataset& d) {
    // Customer defaults: both copied addresses start following the main address, and the
    // registration date is today at midnight.
    d.setValue(QStringLiteral("TP_CADASTRO"), QStringLiteral("O"));
    d.setValue(QStringLiteral("TP_SITUACAO"), A);
    d.setValue(QStringLiteral("TP_TABELA"), A);
    d.setValue(QStringLiteral("DT_CADASTRO"), startOfToday());
    d.setValue(QStringLiteral("TP_COB_PRINCIPAL"), S);
    d.setValue(QStringLiteral("TP_ENT_PRINCIPAL"), S);
}

// Runs before each customer post: draws a number on insert, syncs the mirror account, then copies
// the main address into the blocks that follow it.
bool TdtmQuennet::tblClientesBeforePost(Dataset& d) {
    const bool inserting = d.state() == Dataset::State::Insert;
    // The number is drawn, and so used up, on every insert; a typed code is kept.
    if (inserting) {
        bool ok = true;
        // A numbering failure stops the post, so no customer is saved without a drawn number.
        const QString n = m_sistema.GetNextNumber(QStringLiteral("CTR_CLIENTES"), &ok);
        if (!ok)
            return false;
        // Example: with CD_CLIENTE left blank and the counter returning "000123", the code becomes
        // "000123"; with "X1" typed, "X1" stays and "000123" is still consumed.
        if (!n.isEmpty() && text(d, "CD_CLIENTE").isEmpty())
            d.setValue(QStringLiteral("CD_CLIENTE"), n);
    }

    if (AccountSyncMode == QLatin1String("C")) {
        // A blocked customer keeps an active account; only an inactive one deactivates it.
        const QString situation = text(d, "TP_SITUACAO") == QLatin1String("I") ? QStringLiteral("I") : A;
        // Customer accounts are created with TP_CONTACORRENTE "N", so they show in the debit list
        // but never in the current-account list.
        if (!syncMirrorAccount(d, needsMirror(d, true), Configuracao(QStringLiteral("CD_CONTA_CLIENTES")).toString(),
                               N, text(d, "TX_NOME"), situation))
            return false;
    }

    // While a flag is "S" the copied address follows the main one; the contacts are kept.
    static const char* const kAddress[] = {"TX_ENDERECO", "NR_NUMERO", "TX_COMPLEMENTO", "TX_BAIRRO",
                                           "TX_CIDADE",   "TX_ESTADO", "TX_CEP"};
    // Runs after the mirror sync, so a post refused there leaves the copied addresses untouched.
    for (const char* block : {"COB", "ENT"}) {
        if (d.value(QStringLiteral("TP_%1_PRINCIPAL").arg(QLatin1String(block))).toString() != S)
            continue;
        for (const char* column : kAddress) {
            const QString source = QLatin1String(column);
            // Each main column is renamed by inserting the block after its three-letter prefix:
            // "TX_ENDERECO" becomes "TX_COB_ENDERECO" and "NR_NUMERO" becomes "NR_ENT_NUMERO".
            const QString target = source.left(3) + QLatin1String(block) + QLatin1Char('_') + source.mid(3);
            d.setValue(target, d.value(source));
        }
    }
    return true;
}

// Once the customer is saved its new account is kept.
void TdtmQuennet::tblClientesAfterPost(Dataset& d) { m_pendingMirror.remove(&d); }

// Cancelling a customer insert deletes the account its failed post had already created.
void TdtmQuennet::tblClientesAfterCancel(Dataset& d) { dropPendingMirror(d); }

// The account key is remembered in the same member the bank and cash hooks use, for
// tblClientesAfterDelete to delete.
bool TdtmQuennet::tblClientesBeforeDelete(Dataset& d) {
    m_deletedAccount = d.value(QStringLiteral("ID_PLANOCONTA"));
    return true;
}

void TdtmQuennet::tblClientesAfterDelete(Dataset& d) { deleteAccountAfterDelete(d); }

// Fills the four display columns from the current row each time it is calculated; none of them is
// stored.
void TdtmQuennet::tblClientesCalcFields(Dataset& d) {
    // Example: name "Alfa Comercio" with trade name "Alfa" gives "Alfa Comercio (Alfa)"; a blank
    // trade name gives the name exactly as stored, untrimmed.
    const QString fantasia = text(d, "TX_FANTASIA").trimmed();
    d.setValue(QStringLiteral("TX_NOME_COMPLETO"),
               fantasia.isEmpty() ? text(d, "TX_NOME")
                                  : text(d, "TX_NOME").trimmed() + QStringLiteral(" (") + fantasia + QLatin1Char(')'));

    // A null or non-numeric number reads as 0 and is left out: "Rua Um", 12, "fundos" gives "Rua
    // Um 12 fundos", while without a number it gives "Rua Um fundos".
    const qlonglong number = d.value(QStringLiteral("NR_NUMERO")).toLongLong();
    const QString street = text(d, "TX_ENDERECO");
    const QString complement = text(d, "TX_COMPLEMENTO");
    d.setValue(QStringLiteral("TX_ENDERECO_COMPLETO"),
               number != 0 ? street + QLatin1Char(' ') + QString::number(number) + QLatin1Char(' ') + complement
                           : street + QLatin1Char(' ') + complement);

    // The municipal registration is shown when present, otherwise the state one.
    const QString im = text(d, "TX_IM");
    d.setValue(QStringLiteral("TX_INSCRICAO"), im.isEmpty() ? text(d, "TX_IE") : im);

    static const QHash<QString, QString> kMarital = {{QStringLiteral("C"), QStringLiteral("Casado(a)")},
                                                     {QStringLiteral("S"), QStringLiteral("Solteiro(a)")},
                                                     {QStringLiteral("V"), QStringLiteral("Viúvo(a)")},
                                                     {QStringLiteral("D"), QStringLiteral("Desquitado(a)")},
                                                     {QStringLiteral("O"), QStringLiteral("Outros")}};
    // A code outside the five known ones, or a null code, shows an empty text.
    d.setValue(QStringLiteral("TX_ESTADOCIVIL"), kMarital.value(text(d, "TP_ESTADOCIVIL")));
}

// Moves tblClientes to the given customer, opening it first if needed; returns false for a missing
// key or when the customer is not found.
bool TdtmQuennet::LocateCustomer(const QVariant& idCliente) {
    if (emptyKey(idCliente))
        return false;
    if (!tblClientes.isActive() && !tblClientes.open())
        return false;
    // Staying on the current row avoids a locate that would move the cursor and reload the six
    // detail lists.
    if (tblClientes.value(QStringLiteral("ID_CLIENTE")).toLongLong() == idCliente.toLongLong())
        return true;
    return tblClientes.locate(QStringLiteral("ID_CLIENTE"), idCliente);
}

// Recomputes the credit and purchase figures of the current customer into its edit buffer; the row
// is put in edit and left there, so the values are saved only when the caller posts.
void TdtmQuennet::RefreshCreditPosition() {
    Dataset& c = tblClientes;
    // Nothing is done without a current row or for a customer whose limit is null, zero or
    // negative.
    if (!c.isActive() || c.recNo() < 0)
        return;
    if (money(c, QStringLiteral("VL_LIMITE")) <= Money())
        return;
    // The row must be editable to take the new values; if edit fails the figures are left as they
    // were.
    if (!c.isEditing() && !c.edit())
        return;
    const QVariant account = c.value(QStringLiteral("ID_PLANOCONTA"));
    const QVariant customer = c.value(QStringLiteral("ID_CLIENTE"));
    Connection& conn = m_sistema.connection();

    // Exposure: receivables due from five days ago on whose method counts against the limit.
    const QVariant exposure = conn.scalar(
        QStringLiteral("SELECT SUM(VL_DOCUMENTO) AS VL_RECEBIMENTOS FROM CTR_RECEBIMENTOS "
                       "WHERE DT_VENCIMENTO >= :DESDE AND ID_FORMA_DEBITO IN (SELECT ID_FORMARECEBIMENTO "
                       "FROM CTR_FORMASRECEBIMENTO WHERE TP_LIMITE = 'S') AND ID_CONTA_DEBITO = :CONTA"),
        {{QStringLiteral("DESDE"), Clock::today().addDays(-5).startOfDay()}, {QStringLiteral("CONTA"), account}});
    // When no receivable matches, the sum is null and reads as 0, so the available amount equals
    // the limit; a limit of 1000 against 350 due gives 650.
    c.setValue(QStringLiteral("VL_DISPONIVEL"),
               (money(c, QStringLiteral("VL_LIMITE")) - Money::fromDouble(exposure.toDouble())).toDouble());

    // Both sales queries use the same parameter map for the customer key.
    const QVariantMap byCustomer{{QStringLiteral("CLIENTE"), customer}};
    Query purchases(conn, QStringLiteral("SELECT SUM(VL_TOTAL) AS VL_COMPRAS, COUNT(*) AS NR_QUANTIDADE "
                                         "FROM STR_VENDAS WHERE ID_CLIENTE = :CLIENTE AND TP_SITUACAO <> 'X' "
                                         "AND TP_MOVIMENTO <> 'N'"));
    purchases.bindAll(byCustomer);
    // The total and average are written only when the count is positive, so a customer without
    // sales keeps the previous values and there is no division by zero; 900 over 3 sales gives an
    // average of 300.
    if (purchases.exec() && purchases.next()) {
        const int count = purchases.value(QStringLiteral("NR_QUANTIDADE")).toInt();
        if (count > 0) {
            const Money total = Money::fromDouble(purchases.value(QStringLiteral("VL_COMPRAS")).toDouble());
            c.setValue(QStringLiteral("VL_COMPRAS_TOTAL"), total.toDouble());
            c.setValue(QStringLiteral("VL_COMPRAS_MEDIO"), (total / count).toDouble());
        }
    }
    purchases.close();

    // Grouping by sale date and taking the first row in descending order gives the summed value of
    // the most recent date, not of a single sale.
    Query last(conn, QStringLiteral("SELECT SUM(VL_TOTAL) AS VL_COMPRAS, DT_VENDA AS DT_COMPRA FROM STR_VENDAS "
                                    "WHERE ID_CLIENTE = :CLIENTE AND TP_SITUACAO <> 'X' AND TP_MOVIMENTO <> 'N' "
                                    "GROUP BY DT_VENDA ORDER BY DT_VENDA DESC"));
    last.bindAll(byCustomer);
    if (last.exec() && last.next()) {
        c.setValue(QStringLiteral("VL_COMPRAS_ULTIMA"), last.value(QStringLiteral("VL_COMPRAS")));
        c.setValue(QStringLiteral("DT_COMPRA"), last.value(QStringLiteral("DT_COMPRA")));
    }
    last.close();

    // A null sum reads as 0, so a customer with no matching receivables gets a balance of zero
    // dated today.
    const QVariant balance = conn.scalar(QStringLiteral("SELECT SUM(VL_DOCUMENTO) AS VL_SALDO FROM CTR_RECEBIMENTOS "
                                                        "WHERE ID_CONTA_DEBITO = :CONTA AND TP_SITUACAO <> 'A'"),
                                         {{QStringLiteral("CONTA"), account}});
    c.setValue(QStringLiteral("VL_SALDO"), Money::fromDouble(balance.toDouble()).toDouble());
    c.setValue(QStringLiteral("DT_SALDO"), startOfToday());
}

// ---------------------------------------------------------------------------- receivables

void TdtmQuennet::tblRecebimentosAfterInsert(Dataset& d) {
    // Receivable defaults; TP_LANCAMENTO "CTR" marks a row not generated by another document and
    // is overwritten by RegenerateReceivables.
    d.setValue(QStringLiteral("TP_RECEBIMENTO"), QStringLiteral("R"));
    d.setValue(QStringLiteral("TP_SITUACAO"), A);
    d.setValue(QStringLiteral("DT_LANCAMENTO"), startOfToday());
    d.setValue(QStringLiteral("TP_CONFERIDO"), N);
    d.setValue(QStringLiteral("TP_CONTABILIZAR"), N);
    d.setValue(QStringLiteral("TP_CUSTO"), N);
    d.setValue(QStringLiteral("TP_LANCAMENTO"), QStringLiteral("CTR"));
    // Each boleto rate is a copy of the configuration rate made at insert time, so later changes
    // to the configuration do not alter existing receivables.
    const std::pair<const char*, const char*> charges[] = {{"PR_BOLETO_JUROS", "PR_JUROS"},
                                                           {"PR_BOLETO_MULTA", "PR_MULTA"},
                                                           {"PR_BOLETO_DESCONTO_DIA", "PR_DESCONTO_DIA"},
                                                           {"PR_BOLETO_DESCONTO_FIXO", "PR_DESCONTO_FIXO"}};
    for (const auto& [target, source] : charges) {
        const Money rate = Money::fromDouble(Configuracao(QLatin1String(source)).toDouble());
        // A closed configuration gives 0 for every rate.
        d.setValue(QLatin1String(target), common::RoundCents(rate).toDouble());
    }
}

// Runs before each receivable post, including rows appended by RegenerateReceivables.
bool TdtmQuennet::tblRecebimentosBeforePost(Dataset& d) {
    // A receipt without a credit date takes the receipt date, which may itself be null.
    if (d.isNull(QStringLiteral("DT_CREDITO")))
        d.setValue(QStringLiteral("DT_CREDITO"), d.value(QStringLiteral("DT_RECEBIMENTO")));
    const QString situation = text(d, "TP_SITUACAO");
    // The amounts are passed as optionals so an empty field stays apart from an explicit zero when
    // the situation is worked out.
    const QString settled = receivables::SettlementSituation(
        situation, text(d, "TP_PRIORIDADE"), moneyOrEmpty(d, QStringLiteral("VL_DOCUMENTO")),
        moneyOrEmpty(d, QStringLiteral("VL_RECEBIMENTO")), moneyOrEmpty(d, QStringLiteral("VL_DESCONTO")),
        moneyOrEmpty(d, QStringLiteral("VL_MULTA")), moneyOrEmpty(d, QStringLiteral("VL_JUROS")));
    if (settled != situation)
        d.setValue(QStringLiteral("TP_SITUACAO"), settled);
    // A standalone receivable becomes its own document: row 120 with no ID_LANCAMENTO gets 120, so
    // the per-document query finds it under TP_LANCAMENTO "CTR" and 120. The key was assigned on
    // insert, so it is present here.
    if (emptyKey(d.value(QStringLiteral("ID_LANCAMENTO"))))
        d.setValue(QStringLiteral("ID_LANCAMENTO"), d.value(QStringLiteral("ID_RECEBIMENTO")));
    return true;
}

void TdtmQuennet::tblRecebimentosCalcFields(Dataset& d) {
    // The charges are worked out against today's date, so the same row shows different interest
    // and totals on different days; the rates come from the configuration, not from the row's own
    // PR_BOLETO columns.
    const receivables::AmountsToday a = receivables::AmountsDueToday(
        d.value(QStringLiteral("DT_VENCIMENTO")).toDate(), Clock::today(), money(d, QStringLiteral("VL_DOCUMENTO")),
        money(d, QStringLiteral("VL_BOLETO_DESCONTO_FIXO")), Configuracao(QStringLiteral("PR_JUROS")).toDouble(),
        Configuracao(QStringLiteral("PR_MULTA")).toDouble());
    d.setValue(QStringLiteral("NR_DIAS_ATRASO"), a.NR_DIAS_ATRASO);
    d.setValue(QStringLiteral("VL_JUROS_ATUAL"), a.VL_JUROS_ATUAL.toDouble());
    d.setValue(QStringLiteral("VL_MULTA_ATUAL"), a.VL_MULTA_ATUAL.toDouble());
    d.setValue(QStringLiteral("VL_DESCONTO_ATUAL"), a.VL_DESCONTO_ATUAL.toDouble());
    d.setValue(QStringLiteral("VL_DEVIDO"), a.VL_DEVIDO.toDouble());
    // The percentage shown is a fixed 2.0 for every row; the amount beside it comes from ListTax
    // on the document value.
    d.setValue(QStringLiteral("PR_IMPOSTO"), 2.0);
    d.setValue(QStringLiteral("VL_IMPOSTO"), receivables::ListTax(money(d, QStringLiteral("VL_DOCUMENTO"))).toDouble());
    d.setValue(QStringLiteral("TX_EXTENSO"),
               receivables::AmountInWordsText(money(d, QStringLiteral("VL_RECEBIMENTO"))));
}

// The customer's receivable list uses its own daily and fine rates instead of the configuration
// ones.
void TdtmQuennet::tblClientesRecebimentosCalcFields(Dataset& d) {
    const receivables::CustomerListAmounts a = receivables::CustomerListAmountsToday(
        d.value(QStringLiteral("DT_VENCIMENTO")).toDate(), Clock::today(), money(d, QStringLiteral("VL_DOCUMENTO")),
        CustomerListDailyRate, CustomerListFineRate);
    d.setValue(QStringLiteral("NR_DIAS_ATRASO"), a.NR_DIAS_ATRASO);
    d.setValue(QStringLiteral("VL_CALCULO_JUROS"), a.VL_CALCULO_JUROS.toDouble());
    d.setValue(QStringLiteral("VL_CALCULO_MULTA"), a.VL_CALCULO_MULTA.toDouble());
    d.setValue(QStringLiteral("VL_CALCULO_DEBITO"), a.VL_CALCULO_DEBITO.toDouble());
}

// Turns one generated instalment into column values for RegenerateReceivables; an absent number or
// count becomes null, and the due date becomes a date-time at midnight.
QVariantMap TdtmQuennet::InstalmentValues(const Instalment& i) {
    QVariantMap v;
    v.insert(QStringLiteral("NR_PARCELA"), i.NR_PARCELA ? QVariant(*i.NR_PARCELA) : QVariant());
    v.insert(QStringLiteral("NR_PARCELAS"), i.NR_PARCELAS ? QVariant(*i.NR_PARCELAS) : QVariant());
    v.insert(QStringLiteral("VL_DOCUMENTO"), i.VL_DOCUMENTO.toDouble());
    v.insert(QStringLiteral("DT_VENCIMENTO"), i.DT_VENCIMENTO.startOfDay());
    v.insert(QStringLiteral("CD_DEBITO"), i.CD_DEBITO);
    return v;
}

// Replaces every row of the given receivable dataset with the given rows inside one transaction;
// on failure nothing is changed in the database and the dataset is reloaded.
bool TdtmQuennet::RegenerateReceivables(Dataset& receivables, const ReceivableDocument& document,
                                        const QList<QVariantMap>& rows) {
    // The debit account is the customer's chart account; if the customer cannot be located, every
    // new row gets a null debit account. Locating moves tblClientes to that customer.
    const QVariant debit =
        LocateCustomer(document.ID_CLIENTE) ? tblClientes.value(QStringLiteral("ID_PLANOCONTA")) : QVariant();
    if (!receivables.isActive() && !receivables.open())
        return false;
    // A row left in edit or insert must be posted or cancelled first; if that fails nothing is
    // deleted.
    if (!receivables.checkBrowseMode())
        return false;
    // Every old row is read before the transaction starts, so no cursor outlives it.
    receivables.fetchAll();

    bool ok = false;
    {
        // Every delete and post below runs on the shared connection, so they commit or undo
        // together.
        TransactionScope scope(m_sistema.connection());
        ok = !scope.failed();
        // Deletes from the first row until none is left; a failed delete stops all further work.
        while (ok && !receivables.isEmpty()) {
            receivables.first();
            ok = receivables.deleteRecord();
        }
        // An empty rows list deletes the old receivables and adds none.
        for (const QVariantMap& row : rows) {
            if (!ok || !(ok = receivables.append()))
                break;
            receivables.setValue(QStringLiteral("ID_CONTA_DEBITO"), debit);
            receivables.setValue(QStringLiteral("TP_LANCAMENTO"), document.TP_LANCAMENTO);
            receivables.setValue(QStringLiteral("ID_LANCAMENTO"), document.ID_LANCAMENTO);
            // Values are written in order, fixed fields, then the document's common values, then
            // the row's own, so a key present in both wins from the row: VL_DOCUMENTO 100 in
            // common and 40 in the row saves 40.
            for (auto it = document.common.cbegin(); it != document.common.cend(); ++it)
                receivables.setValue(it.key(), it.value());
            for (auto it = row.cbegin(); it != row.cend(); ++it)
                receivables.setValue(it.key(), it.value());
            ok = receivables.post();
            if (!ok)
                receivables.cancel();
        }
        // commit is called only when every step succeeded; otherwise the scope ends without
        // committing.
        ok = ok && scope.commit();
    }
    if (!ok) {
        // The transaction was undone: show what the database holds, the old receivables.
        if (receivables.isEditing())
            receivables.cancel();
        receivables.refresh();
    }
    return ok;
}

// Points the per-document query at the given document's receivables and replaces them; returns
// false when that query cannot be opened.
bool TdtmQuennet::RegenerateReceivables(const ReceivableDocument& document, const QList<QVariantMap>& rows) {
    qryDocumentoRecebimentos.close();
    qryDocumentoRecebimentos.setParam(QStringLiteral("TP_LANCAMENTO"), document.TP_LANCAMENTO);
    qryDocumentoRecebimentos.setParam(QStringLiteral("ID_LANCAMENTO"), document.ID_LANCAMENTO);
    if (!qryDocumentoRecebimentos.open())
        return false;
    return RegenerateReceivables(qryDocumentoRecebimentos, document, rows);
}

// ------------------------------------------------------------------ payment terms

void TdtmQuennet::tblPrazosRecebimentoParcAfterInsert(Dataset& d) {
    // A new instalment term starts with one instalment due one day after the base date.
    setDefaults(d, {{"TP_PRAZO", QStringLiteral("P")}, {"TP_SITUACAO", A}, {"NR_PARCELAS", 1}, {"NR_PRAZO_1", 1}});
}

bool TdtmQuennet::tblPrazosRecebimentoParcBeforePost(Dataset& d) {
    const QVariant count = d.value(QStringLiteral("NR_PARCELAS"));
    // Values are only written when clamping changes them, so a row already in range is posted as
    // typed; null counts and offsets are left null.
    if (!count.isNull() && ClampInstalmentCount(count.toInt()) != count.toInt())
        d.setValue(QStringLiteral("NR_PARCELAS"), ClampInstalmentCount(count.toInt()));
    const QVariant first = d.value(QStringLiteral("NR_PRAZO_1"));
    if (!first.isNull() && ClampFirstOffset(first.toInt()) != first.toInt())
        d.setValue(QStringLiteral("NR_PRAZO_1"), ClampFirstOffset(first.toInt()));
    return true;
}

void TdtmQuennet::tblPrazosRecebimentoFixoAfterInsert(Dataset& d) {
    setDefaults(d, {{"TP_PRAZO", QStringLiteral("F")}, {"TP_SITUACAO", A}});
}

// A fixed-day term always saves a day, since a null day is replaced.
bool TdtmQuennet::tblPrazosRecebimentoFixoBeforePost(Dataset& d) {
    // An empty day reads as 0, which becomes the first.
    const QVariant day = d.value(QStringLiteral("NR_DIA"));
    const int clamped = ClampFixedDay(day.toInt());
    // A null day is written even when its clamped value equals 0, so the stored column is never
    // left null.
    if (day.isNull() || clamped != day.toInt())
        d.setValue(QStringLiteral("NR_DIA"), clamped);
    return true;
}

// Reads the term in tblPrazosRecebimento's current row; a closed list or no current row gives a
// default term.
InstalmentTerm TdtmQuennet::CurrentTerm() const {
    InstalmentTerm t;
    const Dataset& d = tblPrazosRecebimento;
    if (!d.isActive() || d.recNo() < 0)
        return t;
    auto optionalInt = [&d](const QString& field) -> std::optional<int> {
        const QVariant v = d.value(field);
        return v.isNull() ? std::nullopt : std::optional<int>(v.toInt());
    };
    t.TP_PRAZO = d.value(QStringLiteral("TP_PRAZO")).toString();
    t.NR_PARCELAS = optionalInt(QStringLiteral("NR_PARCELAS"));
    // Array slot k holds column NR_PRAZO_{k+1}, so slot 0 is the first offset; a null column stays
    // unset rather than 0.
    for (int k = 0; k < 12; ++k)
        t.NR_PRAZO[size_t(k)] = optionalInt(QStringLiteral("NR_PRAZO_%1").arg(k + 1));
    t.NR_DIA = optionalInt(QStringLiteral("NR_DIA"));
    return t;
}

// Builds the instalments of a total from one term, returning an empty list for a missing key, a
// list that cannot open or a term that is not found.
QList<Instalment> TdtmQuennet::GenerateInstalments(const QVariant& idPrazo, Money total, const QDate& base,
                                                   const QString& documentCode) {
    if (emptyKey(idPrazo))
        return {};
    if (!tblPrazosRecebimento.isActive() && !tblPrazosRecebimento.open())
        return {};
    // Locating moves the shared list's cursor, so a window showing tblPrazosRecebimento ends up on
    // this term.
    if (tblPrazosRecebimento.value(QStringLiteral("ID_PRAZORECEBIMENTO")).toLongLong() != idPrazo.toLongLong() &&
        !tblPrazosRecebimento.locate(QStringLiteral("ID_PRAZORECEBIMENTO"), idPrazo))
        return {};
    // The free function of the same name does the splitting; the term is copied from the row just
    // located.
    return ::GenerateInstalments(CurrentTerm(), total, base, documentCode);
}
