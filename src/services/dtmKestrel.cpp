/*
 * Builds the services data module: the constructor first gives each dataset its query, lookups and
 * master link in defineDatasets, then wireEvents hangs the insert, post and calculated-field rules
 * on them. Order, quote and invoice rules draw keys and numbers from TdtmSistema counters and
 * stamp the user and time on post. Receivables of orders, contracts and invoices all live in
 * CTR_RECEBIMENTOS and are told apart by launch type and the invoice-ownership test. Static
 * helpers recompute line, sum and discount totals of a header being edited, and DataModuleCreate
 * prepares the configuration row, old receivables and numbering rows at start-up.
 */
#include "services/dtmKestrel.h"

#include "core/Clock.h"
#include "finance/dtmQuennet.h"
#include "system/DatasetConventions.h"
#include "system/dtmSistema.h"

#include <cmath>

// Order receivables use this launch type instead of "SRV", so the contract and invoice conditions
// below, which require "SRV", never pick up an order's rows.
const QString TdtmKestrel::OrderLaunchType = QStringLiteral("SOS");

// Contract and invoice receivables share the launch type "SRV" and their keys come from
// different counters, so a contract key may equal an invoice key. A row with the contract's
// key is the invoice's when that invoice exists and the row carries the invoice's document
// code (its number, or number-letter, as the invoice writes it) and no reference month,
// which every generated contract receivable has.
static const QString invoiceOwnsRow = QStringLiteral(
    "EXISTS (SELECT 1 FROM SRV_NOTAS N WHERE N.ID_NOTA = R.ID_LANCAMENTO AND COALESCE(R.TX_REFERENCIA, '') = '' "
    "AND (R.CD_DEBITO = N.CD_NOTA OR R.CD_DEBITO STARTING WITH N.CD_NOTA || '-' OR R.TX_DESCRICAO = N.CD_NOTA))");

// Example: a contract and an invoice both keyed 57; a row keyed 57 with CD_DEBITO "1203-B",
// invoice 57 numbered "1203" and an empty TX_REFERENCIA passes invoiceOwnsRow, so the NOT drops it
// here and the invoice condition keeps it.
const QString TdtmKestrel::ContractReceivablesCondition =
    QStringLiteral("R.ID_LANCAMENTO = :ID_CONTRATO AND R.TP_LANCAMENTO = 'SRV' AND R.TP_RECEBIMENTO = 'R' AND NOT ") +
    invoiceOwnsRow;

// The complement of the contract's: every "SRV" receivable of the invoice's key, except a
// contract's of the same key (one with a reference month, or without the invoice's number).
const QString TdtmKestrel::InvoiceReceivablesCondition =
    QStringLiteral("R.ID_LANCAMENTO = :ID_NOTA AND R.TP_LANCAMENTO = 'SRV' AND R.TP_RECEBIMENTO = 'R' AND ("
                   "NOT EXISTS (SELECT 1 FROM SRV_CONTRATOS K WHERE K.ID_CONTRATO = R.ID_LANCAMENTO) OR ") +
    invoiceOwnsRow + QStringLiteral(")");

namespace {

// The status letter the insert rules below write to TP_SITUACAO and, for orders, to both invoicing
// statuses; InvoicingStatusText reads it as "Aguardando".
const QString A = QStringLiteral("A");

// Midnight of Clock's current day, so emission and quote dates carry no time of day.
QDateTime startOfToday() { return Clock::today().startOfDay(); }

// Binds the detail's query parameter param to masterField of the master's current row; every
// master link below uses this one form.
void follow(Dataset& detail, Dataset& master, const QString& param, const QString& masterField) {
    detail.setMasterSource(&master, {{param, masterField}});
}

} // namespace

// Each dataset is built from the parameter sistema, not m_sistema: members are initialized in
// declaration order and m_sistema is declared after every dataset, so it is not yet bound here.
TdtmKestrel::TdtmKestrel(TdtmSistema& sistema, TdtmQuennet& quennet)
    : tblOrdens(sistema.connection()), tblOrdensProdutos(sistema.connection()),
      tblOrdensServicos(sistema.connection()), tblOrdensRecebimentos(sistema.connection()),
      tblOrcamentos(sistema.connection()), tblOrcamentosProdutos(sistema.connection()),
      tblOrcamentosServicos(sistema.connection()), tblServicos(sistema.connection()),
      tblTecnicos(sistema.connection()), tblVendedores(sistema.connection()), tblTiposOrdens(sistema.connection()),
      tblEquipamentos(sistema.connection()), tblClientesEquipamentos(sistema.connection()),
      tblVeiculos(sistema.connection()), tblConfiguracao(sistema.connection()), tblAtendentes(sistema.connection()),
      tblContratos(sistema.connection()), tblContratosServicos(sistema.connection()),
      tblContratosRecebimentos(sistema.connection()), tblNotas(sistema.connection()),
      tblNotasServicos(sistema.connection()), tblNotasProdutos(sistema.connection()),
      tblNotasRecebimentos(sistema.connection()), tblSeries(sistema.connection()), tblNatureza(sistema.connection()),
      tblListaClientes(sistema.connection()), tblProdutos(sistema.connection()),
      tblConfiguracaoEstoque(sistema.connection()), tblVendedoresEstoque(sistema.connection()), m_sistema(sistema),
      m_quennet(quennet) {
    // Runs once every member is bound, so m_quennet's lists are reachable; queries, lookups and
    // links are all defined before any rule is attached.
    defineDatasets();
    wireEvents();
}

TdtmKestrel::~TdtmKestrel() = default;

void TdtmKestrel::defineDatasets() {
    // Lists read from other modules.
    tblListaClientes.setSql(QStringLiteral("SELECT ID_CLIENTE, TX_NOME FROM CTR_CLIENTES ORDER BY TX_NOME"));
    // Only the columns the lookups and price lists need, yet writable: updates go to STR_PRODUTOS
    // keyed by ID_PRODUTO.
    tblProdutos.setSql(QStringLiteral(
        "SELECT ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, CD_EAN, TX_UNIDADE_ESTOQUE, VL_VENDA_A, VL_VENDA_B, "
        "VL_VENDA_C, VL_VENDA_D, VL_VENDA_E, VL_VENDA_F FROM STR_PRODUTOS ORDER BY TX_DESCRICAO"));
    tblProdutos.setUpdateTable(QStringLiteral("STR_PRODUTOS"));
    tblProdutos.setKeyFields({QStringLiteral("ID_PRODUTO")});
    tblConfiguracaoEstoque.setSql(QStringLiteral("SELECT * FROM STR_CONFIGURACAO"));
    tblVendedoresEstoque.setSql(QStringLiteral("SELECT * FROM STR_VENDEDORES ORDER BY TX_NOME"));

    // Catalogs.
    tblServicos.setSql(QStringLiteral("SELECT * FROM SRV_SERVICOS ORDER BY TX_DESCRICAO"));
    tblTecnicos.setSql(QStringLiteral("SELECT * FROM SRV_TECNICOS ORDER BY TX_NOME"));
    tblVendedores.setSql(QStringLiteral("SELECT * FROM SRV_VENDEDORES ORDER BY TX_NOME"));
    // Commission shown as a percentage; the sellers window's grid column repeats the same format.
    tblVendedores.setDisplayFormat(QStringLiteral("PR_COMISSAO"), QStringLiteral("0.0%"));
    tblTiposOrdens.setSql(QStringLiteral("SELECT * FROM SRV_TIPOSORDENS ORDER BY TX_DESCRICAO"));
    tblTiposOrdens.setDisplayFormat(QStringLiteral("PR_COMISSAO"), QStringLiteral("0.0%"));
    tblEquipamentos.setSql(QStringLiteral("SELECT * FROM SRV_EQUIPAMENTOS ORDER BY TX_DESCRICAO"));
    // Same table as tblEquipamentos, narrowed to one customer whose ID_CLIENTE follows the
    // financial module's customer list.
    tblClientesEquipamentos.setSql(
        QStringLiteral("SELECT * FROM SRV_EQUIPAMENTOS WHERE ID_CLIENTE = :ID_CLIENTE ORDER BY TX_DESCRICAO"));
    follow(tblClientesEquipamentos, m_quennet.tblClientes, QStringLiteral("ID_CLIENTE"), QStringLiteral("ID_CLIENTE"));
    tblVeiculos.setSql(QStringLiteral("SELECT * FROM SRV_VEICULOS"));
    // Filled per row by tblVeiculosCalcFields.
    tblVeiculos.addCalculatedField(QStringLiteral("TX_DESCRICAO"), FieldType::String, 60);

    // Configuration and attendants.
    tblConfiguracao.setSql(QStringLiteral("SELECT * FROM SRV_CONFIGURACAO"));
    // Only employees whose function is the configured attendant function; the parameter comes from
    // the configuration row through the link below.
    tblAtendentes.setSql(QStringLiteral(
        "SELECT ID_FUNCIONARIO, CD_FUNCIONARIO, TX_NOME, TP_SITUACAO, ID_FUNCAO, ID_USUARIO, DT_ATUALIZACAO "
        "FROM HMN_FUNCIONARIOS WHERE ID_FUNCAO = :ID_FUNCAO_ATENDENTE ORDER BY TX_NOME"));
    follow(tblAtendentes, tblConfiguracao, QStringLiteral("ID_FUNCAO_ATENDENTE"),
           QStringLiteral("ID_FUNCAO_ATENDENTE"));
    // Every selected column is locked, so the list can be browsed but not edited.
    for (const char* f : {"ID_FUNCIONARIO", "CD_FUNCIONARIO", "TX_NOME", "TP_SITUACAO", "ID_FUNCAO", "ID_USUARIO",
                          "DT_ATUALIZACAO"})
        tblAtendentes.setReadOnly(QLatin1String(f), true);

    // Adapts the char literals below to addLookupField: field name, key field in d, list dataset,
    // its key, the value shown and the display size.
    const auto lookup = [](Dataset& d, const char* name, const char* key, Dataset* list, const char* listKey,
                           const char* result, int size) {
        d.addLookupField(QLatin1String(name), QLatin1String(key), list, QLatin1String(listKey),
                         QLatin1String(result), size);
    };

    // Service orders.
    tblOrdens.setSql(QStringLiteral("SELECT * FROM SRV_ORDENS ORDER BY CD_ORDEMSERVICO"));
    // The order's display names, each read from its list by the order's key column; the receiving
    // terms and forms come from the quennet module.
    lookup(tblOrdens, "TX_CLIENTE", "ID_CLIENTE", &tblListaClientes, "ID_CLIENTE", "TX_NOME", 40);
    lookup(tblOrdens, "TX_PRAZORECEBIMENTO", "ID_PRAZORECEBIMENTO", &m_quennet.tblPrazosRecebimento,
           "ID_PRAZORECEBIMENTO", "TX_DESCRICAO", 40);
    lookup(tblOrdens, "TX_FORMARECEBIMENTO", "ID_FORMARECEBIMENTO", &m_quennet.tblFormasRecebimento,
           "ID_FORMARECEBIMENTO", "TX_DESCRICAO", 40);
    lookup(tblOrdens, "TX_ATENDENTE", "ID_ATENDENTE", &tblAtendentes, "ID_FUNCIONARIO", "TX_NOME", 60);
    lookup(tblOrdens, "TX_EQUIPAMENTO", "ID_EQUIPAMENTO", &tblEquipamentos, "ID_EQUIPAMENTO", "TX_DESCRICAO", 60);
    lookup(tblOrdens, "TX_TIPOORDEM", "ID_TIPOORDEM", &tblTiposOrdens, "ID_TIPOORDEM", "TX_DESCRICAO", 60);
    // Text of TP_SITUACAO_PRODUTOS and TP_SITUACAO_SERVICOS, filled by tblOrdensCalcFields.
    tblOrdens.addCalculatedField(QStringLiteral("TX_SITUACAO_PRODUTOS"), FieldType::String, 40);
    tblOrdens.addCalculatedField(QStringLiteral("TX_SITUACAO_SERVICOS"), FieldType::String, 40);
    // Hours are shown through a ##:## mask over the stored value.
    for (const char* f : {"HR_AGENDAMENTO", "HR_CHEGADA", "HR_SAIDA"})
        tblOrdens.setDisplayFormat(QLatin1String(f), QStringLiteral("##:##"));

    tblOrdensProdutos.setSql(
        QStringLiteral("SELECT * FROM SRV_ORDENS_PRODUTOS WHERE ID_ORDEMSERVICO = :ID_ORDEMSERVICO"));
    tblOrdensServicos.setSql(
        QStringLiteral("SELECT * FROM SRV_ORDENS_SERVICOS WHERE ID_ORDEMSERVICO = :ID_ORDEMSERVICO"));
    // Both line tables take their :ID_ORDEMSERVICO from the order current in tblOrdens.
    for (Dataset* d : {&tblOrdensProdutos, &tblOrdensServicos})
        follow(*d, tblOrdens, QStringLiteral("ID_ORDEMSERVICO"), QStringLiteral("ID_ORDEMSERVICO"));
    // Two lookups over the same ID_PRODUTO: one shows the description, the next the product code.
    lookup(tblOrdensProdutos, "TX_PRODUTO", "ID_PRODUTO", &tblProdutos, "ID_PRODUTO", "TX_DESCRICAO", 60);
    lookup(tblOrdensProdutos, "CD_PRODUTO", "ID_PRODUTO", &tblProdutos, "ID_PRODUTO", "CD_PRODUTO", 60);
    lookup(tblOrdensServicos, "CD_SERVICO", "ID_SERVICO", &tblServicos, "ID_SERVICO", "CD_SERVICO", 20);
    lookup(tblOrdensServicos, "TX_TECNICO", "ID_TECNICO", &tblTecnicos, "ID_TECNICO", "TX_NOME", 60);

    // The order's receivables: its key under the order launch type.
    tblOrdensRecebimentos.setSql(QStringLiteral(
        "SELECT * FROM CTR_RECEBIMENTOS WHERE ID_LANCAMENTO = :ID_ORDEMSERVICO AND TP_LANCAMENTO = :TP_LANCAMENTO "
        "ORDER BY NR_PARCELA, DT_VENCIMENTO"));
    // The launch type is fixed here and never taken from the master; only the order key changes
    // with the current order.
    tblOrdensRecebimentos.setParam(QStringLiteral("TP_LANCAMENTO"), OrderLaunchType);
    follow(tblOrdensRecebimentos, tblOrdens, QStringLiteral("ID_ORDEMSERVICO"), QStringLiteral("ID_ORDEMSERVICO"));

    // Service quotes.
    tblOrcamentos.setSql(QStringLiteral("SELECT * FROM SRV_ORCAMENTOS ORDER BY CD_ORCAMENTO"));
    lookup(tblOrcamentos, "TX_PRODUTO", "ID_PRODUTO", &tblProdutos, "ID_PRODUTO", "TX_DESCRICAO", 60);
    lookup(tblOrcamentos, "TX_FORMARECEBIMENTO", "ID_FORMARECEBIMENTO", &m_quennet.tblFormasRecebimento,
           "ID_FORMARECEBIMENTO", "TX_DESCRICAO", 40);
    lookup(tblOrcamentos, "TX_PRAZORECEBIMENTO", "ID_PRAZORECEBIMENTO", &m_quennet.tblPrazosRecebimento,
           "ID_PRAZORECEBIMENTO", "TX_DESCRICAO", 40);
    lookup(tblOrcamentos, "TX_CLIENTE", "ID_CLIENTE", &tblListaClientes, "ID_CLIENTE", "TX_NOME", 40);
    // Discount percentages are shown with up to two decimals, the precision percentColumn stores.
    for (const char* f : {"PR_SERVICOS_DESCONTO", "PR_PRODUTOS_DESCONTO"})
        tblOrcamentos.setDisplayFormat(QLatin1String(f), QStringLiteral("###.##%"));
    tblOrcamentosProdutos.setSql(
        QStringLiteral("SELECT * FROM SRV_ORCAMENTOS_PRODUTOS WHERE ID_ORCAMENTO = :ID_ORCAMENTO"));
    tblOrcamentosServicos.setSql(
        QStringLiteral("SELECT * FROM SRV_ORCAMENTOS_SERVICOS WHERE ID_ORCAMENTO = :ID_ORCAMENTO"));
    for (Dataset* d : {&tblOrcamentosProdutos, &tblOrcamentosServicos})
        follow(*d, tblOrcamentos, QStringLiteral("ID_ORCAMENTO"), QStringLiteral("ID_ORCAMENTO"));
    lookup(tblOrcamentosProdutos, "CD_PRODUTO", "ID_PRODUTO", &tblProdutos, "ID_PRODUTO", "CD_PRODUTO", 60);
    lookup(tblOrcamentosProdutos, "TX_PRODUTO", "ID_PRODUTO", &tblProdutos, "ID_PRODUTO", "TX_DESCRICAO", 60);
    tblOrcamentosServicos.setDisplayFormat(QStringLiteral("PR_DESCONTO"), QStringLiteral("###.##%"));

    // Contracts.
    tblContratos.setSql(QStringLiteral("SELECT * FROM SRV_CONTRATOS ORDER BY CD_CONTRATO"));
    lookup(tblContratos, "TX_CLIENTE", "ID_CLIENTE", &tblListaClientes, "ID_CLIENTE", "TX_NOME", 60);
    tblContratosServicos.setSql(
        QStringLiteral("SELECT * FROM SRV_CONTRATOS_SERVICOS WHERE ID_CONTRATO = :ID_CONTRATO"));
    follow(tblContratosServicos, tblContratos, QStringLiteral("ID_CONTRATO"), QStringLiteral("ID_CONTRATO"));
    // Alias R is required because ContractReceivablesCondition names its columns through it; rows
    // come in installment, then due-date order.
    tblContratosRecebimentos.setSql(QStringLiteral("SELECT * FROM CTR_RECEBIMENTOS R WHERE ") +
                                    ContractReceivablesCondition + QStringLiteral(" ORDER BY NR_PARCELA, DT_VENCIMENTO"));
    // Writes go to CTR_RECEBIMENTOS by ID_RECEBIMENTO, the key keyed() fills on insert.
    tblContratosRecebimentos.setUpdateTable(QStringLiteral("CTR_RECEBIMENTOS"));
    tblContratosRecebimentos.setKeyFields({QStringLiteral("ID_RECEBIMENTO")});
    // Supplies :ID_CONTRATO from the current contract.
    follow(tblContratosRecebimentos, tblContratos, QStringLiteral("ID_CONTRATO"), QStringLiteral("ID_CONTRATO"));

    // Invoices, series and natures.
    tblSeries.setSql(QStringLiteral("SELECT * FROM SRV_SERIES ORDER BY CD_SERIE"));
    tblNatureza.setSql(QStringLiteral("SELECT * FROM SRV_NATUREZA ORDER BY TX_CODIGO"));
    tblNotas.setSql(QStringLiteral("SELECT * FROM SRV_NOTAS ORDER BY CD_NOTA"));
    lookup(tblNotas, "TX_CLIENTE", "ID_CLIENTE", &tblListaClientes, "ID_CLIENTE", "TX_NOME", 60);
    // The nature shown twice from one key: its description and its fiscal code.
    lookup(tblNotas, "TX_NATUREZA", "ID_NATUREZA", &tblNatureza, "ID_NATUREZA", "TX_DESCRICAO", 100);
    lookup(tblNotas, "TX_CODIGO_FISCAL", "ID_NATUREZA", &tblNatureza, "ID_NATUREZA", "TX_CODIGO", 10);
    tblNotasServicos.setSql(QStringLiteral("SELECT * FROM SRV_NOTAS_SERVICOS WHERE ID_NOTA = :ID_NOTA"));
    tblNotasProdutos.setSql(QStringLiteral("SELECT * FROM SRV_NOTAS_PRODUTOS WHERE ID_NOTA = :ID_NOTA"));
    // Same alias R as the contract query; the condition takes :ID_NOTA from the link below.
    tblNotasRecebimentos.setSql(QStringLiteral("SELECT * FROM CTR_RECEBIMENTOS R WHERE ") +
                                InvoiceReceivablesCondition);
    tblNotasRecebimentos.setUpdateTable(QStringLiteral("CTR_RECEBIMENTOS"));
    tblNotasRecebimentos.setKeyFields({QStringLiteral("ID_RECEBIMENTO")});
    for (Dataset* d : {&tblNotasServicos, &tblNotasProdutos, &tblNotasRecebimentos})
        follow(*d, tblNotas, QStringLiteral("ID_NOTA"), QStringLiteral("ID_NOTA"));
}

void TdtmKestrel::wireEvents() {
    TdtmSistema& sis = m_sistema;
    // Attaches keying from the named counter plus the user and time stamp on post; defaults, when
    // given, are passed on to keyOnInsert.
    auto keyed = [&sis](Dataset& d, const char* keyField, const char* counter,
                        std::function<void(Dataset&)> defaults = {}) {
        conventions::keyOnInsert(d, sis, QLatin1String(keyField), QLatin1String(counter), std::move(defaults));
        conventions::stampOnPost(d, sis);
    };
    // Default for the catalogs whose new rows start in situation A.
    const auto active = [](Dataset& d) { d.setValue(QStringLiteral("TP_SITUACAO"), A); };

    // Orders and their lines.
    tblOrdens.afterInsert = [this](Dataset& d) { tblOrdensAfterInsert(d); };
    tblOrdens.beforePost = [this](Dataset& d) { return tblOrdensBeforePost(d); };
    tblOrdens.onCalcFields = [this](Dataset& d) { tblOrdensCalcFields(d); };
    keyed(tblOrdensProdutos, "ID_ITEM", "SRV_ORDENS_PRODUTOS");
    keyed(tblOrdensServicos, "ID_ITEM", "SRV_ORDENS_SERVICOS");
    // Order receivables likewise key themselves in their afterInsert and stamp in their
    // beforePost.
    tblOrdensRecebimentos.afterInsert = [this](Dataset& d) { tblOrdensRecebimentosAfterInsert(d); };
    tblOrdensRecebimentos.beforePost = [this](Dataset& d) { return tblOrdensRecebimentosBeforePost(d); };

    // Quotes and their lines.
    tblOrcamentos.afterInsert = [this](Dataset& d) { tblOrcamentosAfterInsert(d); };
    tblOrcamentos.beforePost = [this](Dataset& d) { return tblOrcamentosBeforePost(d); };
    keyed(tblOrcamentosProdutos, "ID_ITEM", "SRV_ORCAMENTOS_PRODUTOS");
    keyed(tblOrcamentosServicos, "ID_ITEM", "SRV_ORCAMENTOS_SERVICOS");

    // Catalogs.
    keyed(tblServicos, "ID_SERVICO", "SRV_SERVICOS");
    keyed(tblTecnicos, "ID_TECNICO", "SRV_TECNICOS", active);
    keyed(tblVendedores, "ID_VENDEDOR", "SRV_VENDEDORES", active);
    keyed(tblTiposOrdens, "ID_TIPOORDEM", "SRV_TIPOSORDENS");
    keyed(tblEquipamentos, "ID_EQUIPAMENTO", "SRV_EQUIPAMENTOS");
    // Customer equipment is the same table as tblEquipamentos, so it draws from the same counter.
    keyed(tblClientesEquipamentos, "ID_EQUIPAMENTO", "SRV_EQUIPAMENTOS");
    keyed(tblVeiculos, "ID_VEICULO", "SRV_VEICULOS");
    tblVeiculos.onCalcFields = [this](Dataset& d) { tblVeiculosCalcFields(d); };

    // Contracts, invoices, series and natures: keys and the audit stamp (the documents' own
    // rules belong to their windows' owners).
    keyed(tblContratos, "ID_CONTRATO", "SRV_CONTRATOS");
    keyed(tblContratosServicos, "ID_ITEM", "SRV_CONTRATOS_SERVICOS");
    // The contract handler goes in as keyed's defaults, so it sets no ID_RECEBIMENTO of its own.
    keyed(tblContratosRecebimentos, "ID_RECEBIMENTO", "CTR_RECEBIMENTOS",
          [this](Dataset& d) { tblContratosRecebimentosAfterInsert(d); });
    // Invoice keys share the service orders' counter; the number comes from the series'.
    conventions::keyOnInsert(tblNotas, sis, QStringLiteral("ID_NOTA"), QStringLiteral("SRV_ORDENS"),
                             [this](Dataset& d) { tblNotasAfterInsert(d); });
    // Invoices get no stampOnPost here: tblNotasBeforePost stamps before numbering.
    tblNotas.beforePost = [this](Dataset& d) { return tblNotasBeforePost(d); };
    keyed(tblNotasServicos, "ID_ITEM", "SRV_NOTAS_SERVICOS");
    keyed(tblNotasProdutos, "ID_ITEM", "SRV_NOTAS_PRODUTOS");
    // The handler draws its own key; only the stamp is attached through conventions.
    tblNotasRecebimentos.afterInsert = [this](Dataset& d) { tblNotasRecebimentosAfterInsert(d); };
    conventions::stampOnPost(tblNotasRecebimentos, sis);
    keyed(tblSeries, "ID_SERIE", "SRV_SERIES", active);
    keyed(tblNatureza, "ID_NATUREZA", "SRV_NATUREZA");
}

// ------------------------------------------------------------------------------ rules

void TdtmKestrel::tblOrdensAfterInsert(Dataset& d) {
    // The same SRV_ORDENS counter that invoice keys draw from in wireEvents.
    d.setValue(QStringLiteral("ID_ORDEMSERVICO"), m_sistema.GetNextId(QStringLiteral("SRV_ORDENS")));
    d.setValue(QStringLiteral("TP_SITUACAO"), A);
    d.setValue(QStringLiteral("DT_EMISSAO"), startOfToday());
    // Both invoicing statuses start at A, which tblOrdensCalcFields shows as "Aguardando".
    d.setValue(QStringLiteral("TP_SITUACAO_SERVICOS"), A);
    d.setValue(QStringLiteral("TP_SITUACAO_PRODUTOS"), A);
}

namespace {

// A new document takes its number when first posted (a manual type keeps what was typed);
// an existing one is never renumbered. False when no number could be given.
bool numberNewDocument(Dataset& d, TdtmSistema& sistema, const QString& documentType, const QString& numberField) {
    // Only a row being inserted is numbered; editing an existing order returns true and leaves its
    // code alone.
    if (d.state() != Dataset::State::Insert)
        return true;
    bool ok = false;
    const QString number = sistema.GetNextNumber(documentType, &ok);
    // A failed counter read makes the caller refuse the post.
    if (!ok)
        return false;
    // An empty number leaves the field as typed, so a manual numbering keeps the user's code.
    if (!number.isEmpty())
        d.setValue(numberField, number);
    return true;
}

// Who and when: the system's current user and the clock's now, written on every post.
void stamp(Dataset& d, TdtmSistema& sistema) {
    d.setValue(QStringLiteral("ID_USUARIO"), sistema.CurrentUserId);
    d.setValue(QStringLiteral("DT_ATUALIZACAO"), Clock::now());
}

} // namespace

bool TdtmKestrel::tblOrdensBeforePost(Dataset& d) {
    // Stamps before numbering; numbering's result decides whether the post goes ahead.
    stamp(d, m_sistema);
    return numberNewDocument(d, m_sistema, QStringLiteral("SRV_ORDENS"), QStringLiteral("CD_ORDEMSERVICO"));
}

// Exact, case-sensitive match: "a" or "A " gives an empty string, as does a null status converted
// to text.
QString TdtmKestrel::InvoicingStatusText(const QString& letter) {
    if (letter == QLatin1String("A"))
        return QStringLiteral("Aguardando");
    if (letter == QLatin1String("X"))
        return QStringLiteral("Cancelado");
    if (letter == QLatin1String("T"))
        return QStringLiteral("Faturado Total");
    if (letter == QLatin1String("P"))
        return QStringLiteral("Faturado Parcial");
    return QString();
}

void TdtmKestrel::tblOrdensCalcFields(Dataset& d) {
    d.setValue(QStringLiteral("TX_SITUACAO_PRODUTOS"),
               InvoicingStatusText(d.value(QStringLiteral("TP_SITUACAO_PRODUTOS")).toString()));
    d.setValue(QStringLiteral("TX_SITUACAO_SERVICOS"),
               InvoicingStatusText(d.value(QStringLiteral("TP_SITUACAO_SERVICOS")).toString()));
}

void TdtmKestrel::tblOrdensRecebimentosAfterInsert(Dataset& d) {
    // Keyed at insert from CTR_RECEBIMENTOS, the counter keyed() also uses for contract
    // receivables.
    d.setValue(QStringLiteral("ID_RECEBIMENTO"), m_sistema.GetNextId(QStringLiteral("CTR_RECEBIMENTOS")));
    // Ties the receivable to the order current in tblOrdens, matching the :ID_ORDEMSERVICO the
    // list follows, under the order launch type.
    d.setValue(QStringLiteral("ID_LANCAMENTO"), tblOrdens.value(QStringLiteral("ID_ORDEMSERVICO")));
    d.setValue(QStringLiteral("TP_LANCAMENTO"), OrderLaunchType);
    d.setValue(QStringLiteral("TP_RECEBIMENTO"), QStringLiteral("R"));
    d.setValue(QStringLiteral("TP_SITUACAO"), A);
}

bool TdtmKestrel::tblOrdensRecebimentosBeforePost(Dataset& d) {
    stamp(d, m_sistema);
    // The customer's mirror account, read in whatever transaction the write runs in.
    const QVariant customer = tblOrdens.value(QStringLiteral("ID_CLIENTE"));
    QVariant account;
    // With no customer the account stays null and clears ID_CONTA_DEBITO; a failed read refuses
    // the post rather than saving without the account.
    if (!customer.isNull()) {
        bool ok = false;
        account = m_sistema.connection().scalar(
            QStringLiteral("SELECT ID_PLANOCONTA FROM CTR_CLIENTES WHERE ID_CLIENTE = :ID_CLIENTE"),
            {{QStringLiteral("ID_CLIENTE"), customer}}, &ok);
        if (!ok)
            return false;
    }
    // Account, emission date and description are rewritten on every post, so changes to the order
    // reach a receivable when it is posted again.
    d.setValue(QStringLiteral("ID_CONTA_DEBITO"), account);
    d.setValue(QStringLiteral("DT_EMISSAO"), tblOrdens.value(QStringLiteral("DT_TERMINO")));
    // For example, order code 1520 gives "Ordem de Serviço nº 1520".
    d.setValue(QStringLiteral("TX_DESCRICAO"),
               QStringLiteral("Ordem de Serviço nº ") + tblOrdens.value(QStringLiteral("CD_ORDEMSERVICO")).toString());
    return true;
}

// Fills a new contract receivable from the contract current in tblContratos; passed to keyed() as
// its defaults, so the key comes from there.
void TdtmKestrel::tblContratosRecebimentosAfterInsert(Dataset& d) {
    const auto from = [this](const char* field) { return tblContratos.value(QLatin1String(field)); };
    d.setValue(QStringLiteral("ID_LANCAMENTO"), from("ID_CONTRATO"));
    d.setValue(QStringLiteral("TP_LANCAMENTO"), QStringLiteral("SRV"));
    d.setValue(QStringLiteral("TP_SITUACAO"), A);
    d.setValue(QStringLiteral("TP_RECEBIMENTO"), QStringLiteral("R"));
    const QVariant customer = from("ID_CLIENTE");
    // The account is read at insert time and only when the contract names a customer; otherwise
    // ID_CONTA_DEBITO is left as it was.
    if (!customer.isNull())
        d.setValue(QStringLiteral("ID_CONTA_DEBITO"),
                   m_sistema.connection().scalar(
                       QStringLiteral("SELECT ID_PLANOCONTA FROM CTR_CLIENTES WHERE ID_CLIENTE = :ID_CLIENTE"),
                       {{QStringLiteral("ID_CLIENTE"), customer}}));
    // Accounting fields copied under the same names from the contract.
    for (const char* f : {"ID_CONTA_CREDITO", "ID_CONTA_RECEITA", "ID_CENTROCUSTO", "ID_TIPODOCUMENTO"})
        d.setValue(QLatin1String(f), from(f));
    // Both payment forms take the contract's single receiving form.
    d.setValue(QStringLiteral("ID_FORMA_DEBITO"), from("ID_FORMARECEBIMENTO"));
    d.setValue(QStringLiteral("ID_FORMA_CREDITO"), from("ID_FORMARECEBIMENTO"));
    d.setValue(QStringLiteral("DT_LANCAMENTO"), from("DT_CONTRATO"));
    d.setValue(QStringLiteral("DT_EMISSAO"), from("DT_CONTRATO"));
    // The contract code as description, where invoice receivables carry CD_NOTA.
    d.setValue(QStringLiteral("TX_DESCRICAO"), from("CD_CONTRATO"));
}

void TdtmKestrel::tblOrcamentosAfterInsert(Dataset& d) {
    // Key from the SRV_ORCAMENTOS counter, status A, and today's date at midnight.
    d.setValue(QStringLiteral("ID_ORCAMENTO"), m_sistema.GetNextId(QStringLiteral("SRV_ORCAMENTOS")));
    d.setValue(QStringLiteral("TP_SITUACAO"), A);
    d.setValue(QStringLiteral("DT_ORCAMENTO"), startOfToday());
}

bool TdtmKestrel::tblOrcamentosBeforePost(Dataset& d) {
    stamp(d, m_sistema);
    // Same numbering rule as orders, under the SRV_ORCAMENTOS document type.
    return numberNewDocument(d, m_sistema, QStringLiteral("SRV_ORCAMENTOS"), QStringLiteral("CD_ORCAMENTO"));
}

// ------------------------------------------------------------------------------ invoices

QString TdtmKestrel::SerieCounter(const QVariant& idSerie) {
    // Key padded to at least three digits: idSerie 7 gives "SRV_NOTAS_007", 1234 gives
    // "SRV_NOTAS_1234", and a null key reads as 0, "SRV_NOTAS_000".
    return QStringLiteral("SRV_NOTAS_") + QStringLiteral("%1").arg(idSerie.toLongLong(), 3, 10, QLatin1Char('0'));
}

bool TdtmKestrel::SerieAutoNumbered(const QVariant& idSerie) {
    const QString counter = SerieCounter(idSerie);
    bool ok = false;
    // Counts the numbering rows registered under this counter name.
    const QVariant rows = m_sistema.connection().scalar(
        QStringLiteral("SELECT COUNT(*) FROM SIS_NUMERACAO WHERE TX_TABELA = :TABELA"),
        {{QStringLiteral("TABELA"), counter}}, &ok);
    // A counter with no row yet counts as automatic; a failed count falls through to
    // IsAutoNumbered instead.
    if (ok && rows.toInt() == 0)
        return true; // GetNextNumber makes it automatic on first use
    return m_sistema.IsAutoNumbered(counter);
}

void TdtmKestrel::tblNotasAfterInsert(Dataset& d) {
    // New invoices take the series held in NotasSerie; a null series leads to the counter
    // SRV_NOTAS_000 in tblNotasBeforePost.
    d.setValue(QStringLiteral("ID_SERIE"), NotasSerie);
    d.setValue(QStringLiteral("TP_SITUACAO"), A);
    d.setValue(QStringLiteral("PR_INSS_BASE"), 100);
    d.setValue(QStringLiteral("DT_EMISSAO"), startOfToday());
}

bool TdtmKestrel::tblNotasBeforePost(Dataset& d) {
    stamp(d, m_sistema);
    // The counter comes from the row's ID_SERIE at post time, so a series changed before the first
    // post numbers from the new series.
    return numberNewDocument(d, m_sistema, SerieCounter(d.value(QStringLiteral("ID_SERIE"))),
                             QStringLiteral("CD_NOTA"));
}

void TdtmKestrel::tblNotasRecebimentosAfterInsert(Dataset& d) {
    auto nota = [this](const char* f) { return tblNotas.value(QLatin1String(f)); };
    // Keyed at insert from the shared CTR_RECEBIMENTOS counter, like order receivables.
    d.setValue(QStringLiteral("ID_RECEBIMENTO"), m_sistema.GetNextId(QStringLiteral("CTR_RECEBIMENTOS")));
    d.setValue(QStringLiteral("ID_LANCAMENTO"), nota("ID_NOTA"));
    d.setValue(QStringLiteral("TP_LANCAMENTO"), QStringLiteral("SRV"));
    d.setValue(QStringLiteral("TP_SITUACAO"), A);
    d.setValue(QStringLiteral("TP_RECEBIMENTO"), QStringLiteral("R"));
    // The customer's mirror account, as the financial module's customer list holds it.
    Dataset& clientes = m_quennet.tblClientes;
    // Read from the financial customer list, not by query; when LocateCustomer fails,
    // ID_CONTA_DEBITO is left untouched.
    if (m_quennet.LocateCustomer(nota("ID_CLIENTE")))
        d.setValue(QStringLiteral("ID_CONTA_DEBITO"), clientes.value(QStringLiteral("ID_PLANOCONTA")));
    for (const char* f : {"ID_CONTA_CREDITO", "ID_CONTA_RECEITA", "ID_CENTROCUSTO", "ID_TIPODOCUMENTO"})
        d.setValue(QLatin1String(f), nota(f));
    d.setValue(QStringLiteral("ID_FORMA_DEBITO"), nota("ID_FORMARECEBIMENTO"));
    d.setValue(QStringLiteral("ID_FORMA_CREDITO"), nota("ID_FORMARECEBIMENTO"));
    d.setValue(QStringLiteral("DT_LANCAMENTO"), nota("DT_EMISSAO"));
    d.setValue(QStringLiteral("DT_EMISSAO"), nota("DT_EMISSAO"));
    // CD_NOTA as description is one of the marks invoiceOwnsRow uses to tell this row from a
    // contract's of the same key.
    d.setValue(QStringLiteral("TX_DESCRICAO"), nota("CD_NOTA"));
}

// A plate "P" and model "M" give "P / M"; with both null the text is " / ".
void TdtmKestrel::tblVeiculosCalcFields(Dataset& d) {
    d.setValue(QStringLiteral("TX_DESCRICAO"), d.value(QStringLiteral("TX_PLACA")).toString() + QStringLiteral(" / ") +
                                                   d.value(QStringLiteral("TX_MODELO")).toString());
}

// ------------------------------------------------------------------------------ totals

namespace {

Money moneyOf(const QVariant& v) { return Money::fromDouble(v.toDouble()); }

// A percentage as its column keeps it, with two decimals.
double percentColumn(double percent) { return std::round(percent * 100.0) / 100.0; }

} // namespace

bool TdtmKestrel::CalcularItem(Dataset& line, bool productLine) {
    // Only a line being edited is totalled; otherwise nothing is written and the result is false.
    if (!line.isEditing())
        return false;
    const Money total = OrderLineTotal(line.value(QStringLiteral("NR_QUANTIDADE")).toDouble(),
                                       line.value(QStringLiteral("VL_UNITARIO")).toDouble(),
                                       line.value(QStringLiteral("PR_DESCONTO")).toDouble(), productLine);
    line.setValue(QStringLiteral("VL_TOTAL"), total.toDouble());
    // False for a zero or negative total, the case in which no sum is recomputed.
    return total > Money();
}

void TdtmKestrel::SomarItens(Dataset& header, Dataset& lines, bool productLines) {
    // Without an active header nothing is summed or written.
    if (!header.isActive())
        return;
    Money sum;
    if (lines.isActive()) {
        // Fetches every row so the loop covers the whole detail, not just what was loaded.
        lines.fetchAll();
        const int field = lines.fieldIndex(QStringLiteral("VL_TOTAL"));
        for (int row = 0; row < lines.fetchedCount(); ++row)
            sum += moneyOf(lines.isEditing() && row == lines.recNo() ? lines.value(field) : lines.valueAt(row, field));
    }
    // When the header is already in edit, the sum stays in that edit; otherwise this opens and
    // closes one.
    const bool wasEditing = header.isEditing();
    // If the header cannot be put in edit, the sum is dropped.
    if (!wasEditing && !header.edit())
        return;
    header.setValue(productLines ? QStringLiteral("VL_PRODUTOS") : QStringLiteral("VL_SERVICOS"), sum.toDouble());
    CalcularTotal(header, DiscountField::None);
    // A failed post is cancelled, discarding the sum and totals just written.
    if (!wasEditing && !header.post())
        header.cancel();
}

void TdtmKestrel::CalcularTotal(Dataset& header, DiscountField left) {
    // Needs a header in edit; SomarItens puts it there when needed.
    if (!header.isEditing())
        return;
    auto m = [&header](const char* f) { return moneyOf(header.value(QLatin1String(f))); };
    OrderTotals t;
    t.VL_SERVICOS = m("VL_SERVICOS");
    t.PR_SERVICOS_DESCONTO = header.value(QStringLiteral("PR_SERVICOS_DESCONTO")).toDouble();
    t.VL_SERVICOS_DESCONTO = m("VL_SERVICOS_DESCONTO");
    t.VL_PRODUTOS = m("VL_PRODUTOS");
    t.PR_PRODUTOS_DESCONTO = header.value(QStringLiteral("PR_PRODUTOS_DESCONTO")).toDouble();
    t.VL_PRODUTOS_DESCONTO = m("VL_PRODUTOS_DESCONTO");
    // ApplyOrderDiscounts works on the copy in t; the header changes only through the writes
    // below.
    ApplyOrderDiscounts(t, left);
    // Only what the rule computed is written back, so an untouched percentage keeps its value.
    switch (left) {
    // Percentage left: the value follows it, and the percentage stays as typed.
    case DiscountField::ServicesPercent:
        header.setValue(QStringLiteral("VL_SERVICOS_DESCONTO"), t.VL_SERVICOS_DESCONTO.toDouble());
        break;
    // Value left: the percentage follows, stored with two decimals by percentColumn.
    case DiscountField::ServicesValue:
        header.setValue(QStringLiteral("PR_SERVICOS_DESCONTO"), percentColumn(t.PR_SERVICOS_DESCONTO));
        break;
    case DiscountField::ProductsPercent:
        header.setValue(QStringLiteral("VL_PRODUTOS_DESCONTO"), t.VL_PRODUTOS_DESCONTO.toDouble());
        break;
    case DiscountField::ProductsValue:
        header.setValue(QStringLiteral("PR_PRODUTOS_DESCONTO"), percentColumn(t.PR_PRODUTOS_DESCONTO));
        break;
    case DiscountField::None:
        break;
    }
    // The three totals are written in every case, None included.
    header.setValue(QStringLiteral("VL_SERVICOS_TOTAL"), t.VL_SERVICOS_TOTAL.toDouble());
    header.setValue(QStringLiteral("VL_PRODUTOS_TOTAL"), t.VL_PRODUTOS_TOTAL.toDouble());
    header.setValue(QStringLiteral("VL_TOTAL"), t.VL_TOTAL.toDouble());
}

// ------------------------------------------------------------------------------ start-up

bool TdtmKestrel::ensureConfiguration() {
    // Opens the configuration if needed; a failed open ends start-up with false.
    if (!tblConfiguracao.isActive() && !tblConfiguracao.open())
        return false;
    // An existing row is kept as it is, whatever its key.
    if (!tblConfiguracao.isEmpty())
        return true;
    if (!tblConfiguracao.append())
        return false;
    // A missing configuration is created with key 1 and nothing else set.
    tblConfiguracao.setValue(QStringLiteral("ID_CONFIGURACAO"), 1);
    if (tblConfiguracao.post())
        return true;
    // After a failed post the append is cancelled and the table reread; the result is true only if
    // a row is now there.
    tblConfiguracao.cancel();
    // Another workstation starting at the same moment may have added it.
    return tblConfiguracao.refresh() && !tblConfiguracao.isEmpty();
}

bool TdtmKestrel::DataModuleCreate() {
    // Nothing else runs without a configuration row; the relabelling that follows matches no rows
    // once it has run, so repeated start-ups change nothing.
    if (!ensureConfiguration())
        return false;
    // Old service-invoice receivables carry the former launch type.
    m_sistema.IB_Script(
        QStringLiteral("UPDATE CTR_RECEBIMENTOS SET TP_LANCAMENTO = 'SRV' WHERE TP_LANCAMENTO = 'SNF'"));
    // Numbering rows of quotes, orders and invoices, each named with the code field it numbers;
    // invoices are numbered at post through the per-series names of SerieCounter.
    m_sistema.SeedNumbering(QStringLiteral("SRV_ORCAMENTOS"), QStringLiteral("Orçamentos de Serviço"),
                            QStringLiteral("CD_ORCAMENTO"));
    m_sistema.SeedNumbering(QStringLiteral("SRV_ORDENS"), QStringLiteral("Ordens de Serviço"),
                            QStringLiteral("CD_ORDEMSERVICO"));
    m_sistema.SeedNumbering(QStringLiteral("SRV_NOTAS"), QStringLiteral("Notas de Serviço"),
                            QStringLiteral("CD_NOTA"));
    // The configuration stays open: the attendants follow it, read when first used.
    tblAtendentes.openOnFirstUse();
    return true;
}

QVariant TdtmKestrel::Configuracao(const QString& field) const {
    // Null while the configuration is closed or empty; otherwise the field of its current row.
    if (!tblConfiguracao.isActive() || tblConfiguracao.isEmpty())
        return QVariant();
    return tblConfiguracao.value(field);
}
