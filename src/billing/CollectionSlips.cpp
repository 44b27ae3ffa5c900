/*
 * Selects the open receivables a collection print covers and turns them into report rows.
 * selectSql builds one SELECT from the column lists below and the criteria, collecting every value
 * as a named parameter. read runs it and hands each record, keyed by column name, to a callback
 * together with the customer and receivable fields the slip arithmetic needs. pipelineRow then
 * flattens a row and its computed slip fields into the order pipelineFields names. The query, the
 * field names and the row builder all share these column lists, so their order must stay the same
 * in all three.
 */
#include "billing/CollectionSlips.h"

#include "db/Connection.h"
#include "db/Query.h"

namespace {

// Firebird takes at most 1,500 values in one IN list.
constexpr int kInListSize = 1000;

// Receivable columns are selected with the R. prefix and copied into each report row in this
// order. VL_BOLETO_DESCONTO_FIXO is among them so pipelineRow can derive VL_LIQUIDO from it.
const QStringList kReceivableColumns = {
    QStringLiteral("ID_RECEBIMENTO"), QStringLiteral("ID_CONTA_CREDITO"),
    QStringLiteral("ID_CENTROCUSTO"), QStringLiteral("TX_DESCRICAO"),
    QStringLiteral("TX_REFERENCIA"),  QStringLiteral("CD_CREDITO"),
    QStringLiteral("DT_EMISSAO"),     QStringLiteral("DT_VENCIMENTO"),
    QStringLiteral("VL_DOCUMENTO"),   QStringLiteral("NR_PARCELA"),
    QStringLiteral("NR_PARCELAS"),    QStringLiteral("TL_MENSAGENS"),
    QStringLiteral("TL_INSTRUCOES"),  QStringLiteral("TL_OBSERVACAO"),
    QStringLiteral("VL_BOLETO_DESCONTO_FIXO")};

// Customer columns are selected with the C. prefix and placed in each report row right after the
// receivable's.
const QStringList kCustomerColumns = {
    QStringLiteral("ID_CLIENTE"),       QStringLiteral("CD_CLIENTE"),
    QStringLiteral("TX_NOME"),          QStringLiteral("TX_ENDERECO"),
    QStringLiteral("NR_NUMERO"),        QStringLiteral("TX_COMPLEMENTO"),
    QStringLiteral("TX_BAIRRO"),        QStringLiteral("TX_CIDADE"),
    QStringLiteral("TX_ESTADO"),        QStringLiteral("TX_CEP"),
    QStringLiteral("TX_CNPJ"),          QStringLiteral("TX_CPF"),
    QStringLiteral("TX_IE"),            QStringLiteral("TP_CLIENTE"),
    QStringLiteral("TX_COB_ENDERECO"),  QStringLiteral("NR_COB_NUMERO"),
    QStringLiteral("TX_COB_COMPLEMENTO"), QStringLiteral("TX_COB_BAIRRO"),
    QStringLiteral("TX_COB_CIDADE"),    QStringLiteral("TX_COB_ESTADO"),
    QStringLiteral("TX_COB_CEP"),       QStringLiteral("TP_CORRESPONDENCIA")};

// The seven fields of the father, the mother and the person responsible.
const QStringList kPersonFields = {QStringLiteral("NOME"),     QStringLiteral("CPF"),
                                   QStringLiteral("ENDERECO"), QStringLiteral("BAIRRO"),
                                   QStringLiteral("CIDADE"),   QStringLiteral("ESTADO"),
                                   QStringLiteral("CEP")};
// Combined with kPersonFields into column names such as TX_PAI_NOME or TX_RESP_CEP. These columns
// are selected and read into the person records, but they are not part of the report row.
const QStringList kPersons = {QStringLiteral("PAI"), QStringLiteral("MAE"),
                              QStringLiteral("RESP")};

// The slip fields every document may print, after the selected columns.
const QStringList kSlipColumns = {
    QStringLiteral("TX_CENTROCUSTO"),         QStringLiteral("VL_LIQUIDO"),
    QStringLiteral("VL_MULTA"),               QStringLiteral("TX_COBRANCA_NOME"),
    QStringLiteral("TX_COBRANCA_DOCUMENTO"),  QStringLiteral("TX_COBRANCA_ENDERECO"),
    QStringLiteral("NR_COBRANCA_NUMERO"),     QStringLiteral("TX_COBRANCA_COMPLEMENTO"),
    QStringLiteral("TX_COBRANCA_BAIRRO"),     QStringLiteral("TX_COBRANCA_CIDADE"),
    QStringLiteral("TX_COBRANCA_ESTADO"),     QStringLiteral("TX_COBRANCA_CEP"),
    QStringLiteral("CD_BANCO"),               QStringLiteral("TX_CARTEIRA"),
    QStringLiteral("TX_NOSSO_NUMERO"),        QStringLiteral("TX_AGENCIA_CODIGO"),
    QStringLiteral("TX_CODIGO_BARRAS"),       QStringLiteral("TX_REPRESENTACAO"),
    QStringLiteral("TX_CODIGO_BANCO"),        QStringLiteral("TX_VENCIMENTO"),
    QStringLiteral("TX_EXTENSO"),             QStringLiteral("TX_CEDENTE"),
    QStringLiteral("TX_LOCALPAGAMENTO_1"),    QStringLiteral("TX_LOCALPAGAMENTO_2")};

// Maps a null column to an empty QString, so absent customer data reads as empty text.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// Accepts a column typed either as a timestamp or as a date and keeps only the date; null gives an
// invalid QDate.
QDate dateOf(const QVariant& v) {
    if (v.isNull()) return {};
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}

} // namespace

// Every criterion's value goes into params under the same name its placeholder uses, so the caller
// must bind the whole map before executing.
QString CollectionSlips::selectSql(const SlipCriteria& c, QVariantMap* params) {
    QStringList columns;
    for (const QString& f : kReceivableColumns) columns << QStringLiteral("R.") + f;
    for (const QString& f : kCustomerColumns) columns << QStringLiteral("C.") + f;
    for (const QString& p : kPersons)
        for (const QString& f : kPersonFields)
            columns << QStringLiteral("C.TX_%1_%2").arg(p, f);
    // The cost centre's title is aliased so it reaches the row as TX_CENTROCUSTO, the name
    // kSlipColumns lists first.
    columns << QStringLiteral("CC.TX_TITULO AS TX_CENTROCUSTO");

    // A receivable whose debit account is no customer's is selected too: its print stops
    // with a message instead of leaving that receivable out without a word.
    QString sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                  QStringLiteral(
                      " FROM CTR_RECEBIMENTOS R"
                      " LEFT JOIN CTR_CLIENTES C ON R.ID_CONTA_DEBITO = C.ID_PLANOCONTA"
                      " LEFT JOIN CTR_CENTROSCUSTO CC ON CC.ID_CENTROCUSTO = R.ID_CENTROCUSTO"
                      " WHERE 1=1 AND R.DT_RECEBIMENTO IS NULL AND R.TP_RECEBIMENTO = 'R'"
                      " AND R.TP_SITUACAO = 'A' AND R.CD_CREDITO IS NOT NULL AND R.CD_CREDITO <> ''");
    // Appends one filter as " AND <clause> :<name>" and records its value under that name. For
    // example, a from date adds " AND R.DT_VENCIMENTO >= :DT_DE".
    auto add = [&](const QString& clause, const QString& name, const QVariant& value) {
        sql += QStringLiteral(" AND ") + clause + QStringLiteral(" :") + name;
        params->insert(name, value);
    };
    if (!c.ID_RECEBIMENTO.isNull()) add(QStringLiteral("R.ID_RECEBIMENTO ="), QStringLiteral("ID_RECEBIMENTO"), c.ID_RECEBIMENTO);
    if (!c.receivables.isEmpty()) {
        QStringList groups;
        // Splits the ids into IN lists of kInListSize joined by OR, with parameters named by
        // overall index. For example, 2,500 ids make three lists: R0–R999, R1000–R1999 and
        // R2000–R2499.
        for (int start = 0; start < c.receivables.size(); start += kInListSize) {
            QStringList names;
            for (int i = start; i < qMin(int(c.receivables.size()), start + kInListSize); ++i) {
                const QString name = QStringLiteral("R%1").arg(i);
                names << QLatin1Char(':') + name;
                params->insert(name, c.receivables[i]);
            }
            groups << QStringLiteral("R.ID_RECEBIMENTO IN (%1)").arg(names.join(QStringLiteral(", ")));
        }
        // The OR of the lists is parenthesised so it acts as one condition beside the other ANDed
        // filters.
        sql += QStringLiteral(" AND (") + groups.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    // A document filter also requires the origin code, and TP_LANCAMENTO is bound even when it is
    // empty.
    if (!c.ID_LANCAMENTO.isNull()) {
        add(QStringLiteral("R.ID_LANCAMENTO ="), QStringLiteral("ID_LANCAMENTO"), c.ID_LANCAMENTO);
        add(QStringLiteral("R.TP_LANCAMENTO ="), QStringLiteral("TP_LANCAMENTO"), c.TP_LANCAMENTO);
    }
    if (c.from.isValid()) add(QStringLiteral("R.DT_VENCIMENTO >="), QStringLiteral("DT_DE"), c.from);
    if (c.to.isValid()) add(QStringLiteral("R.DT_VENCIMENTO <="), QStringLiteral("DT_ATE"), c.to);
    if (!c.ID_CONTA_CREDITO.isNull())
        add(QStringLiteral("R.ID_CONTA_CREDITO ="), QStringLiteral("ID_CONTA_CREDITO"), c.ID_CONTA_CREDITO);
    if (!c.ID_CLIENTE.isNull()) add(QStringLiteral("C.ID_CLIENTE ="), QStringLiteral("ID_CLIENTE"), c.ID_CLIENTE);
    if (!c.ID_CENTROCUSTO.isNull())
        add(QStringLiteral("R.ID_CENTROCUSTO ="), QStringLiteral("ID_CENTROCUSTO"), c.ID_CENTROCUSTO);
    // Sorting by customer name first keeps each customer's documents together, then by due date
    // ascending, or descending with dueDescending.
    sql += c.dueDescending ? QStringLiteral(" ORDER BY C.TX_NOME, R.DT_VENCIMENTO DESC")
                           : QStringLiteral(" ORDER BY C.TX_NOME, R.DT_VENCIMENTO");
    return sql;
}

// Collects every row into rows, which is cleared first. The callback never stops the read, so
// false here only comes from the database side, and rows then keep whatever was read before the
// failure.
bool CollectionSlips::read(Connection& connection, const SlipCriteria& criteria, QList<Row>* rows) {
    rows->clear();
    return read(connection, criteria, [rows](const Row& row) {
        rows->append(row);
        return true;
    });
}

// Binds the parameters selectSql produced, then copies each record into a Row keyed by the field
// names, which are read once before the loop.
bool CollectionSlips::read(Connection& connection, const SlipCriteria& criteria,
                           const std::function<bool(const Row&)>& each) {
    QVariantMap params;
    Query q(connection, selectSql(criteria, &params));
    q.bindAll(params);
    if (!q.exec()) return false;
    const int n = q.fieldCount();
    QStringList names;
    for (int i = 0; i < n; ++i) names << q.fields()[i].name;
    while (q.next()) {
        Row row;
        for (int i = 0; i < n; ++i) row.values.insert(names[i], q.value(i));
        const QVariantMap& v = row.values;
        // A null ID_CLIENTE is taken to mean the left join found no customer for the receivable's
        // debit account.
        row.hasCustomer = !v.value(QStringLiteral("ID_CLIENTE")).isNull();
        SlipCustomer& c = row.customer;
        c.TX_NOME = text(v.value(QStringLiteral("TX_NOME")));
        c.TP_CLIENTE = text(v.value(QStringLiteral("TP_CLIENTE")));
        c.TX_CPF = text(v.value(QStringLiteral("TX_CPF")));
        c.TX_CNPJ = text(v.value(QStringLiteral("TX_CNPJ")));
        c.TX_COB_ENDERECO = text(v.value(QStringLiteral("TX_COB_ENDERECO")));
        const QVariant number = v.value(QStringLiteral("NR_COB_NUMERO"));
        // The number is set only when the column has one, so a null leaves NR_COB_NUMERO at its
        // default.
        if (!number.isNull()) c.NR_COB_NUMERO = number.toInt();
        c.TX_COB_COMPLEMENTO = text(v.value(QStringLiteral("TX_COB_COMPLEMENTO")));
        c.TX_COB_BAIRRO = text(v.value(QStringLiteral("TX_COB_BAIRRO")));
        c.TX_COB_CIDADE = text(v.value(QStringLiteral("TX_COB_CIDADE")));
        c.TX_COB_ESTADO = text(v.value(QStringLiteral("TX_COB_ESTADO")));
        c.TX_COB_CEP = text(v.value(QStringLiteral("TX_COB_CEP")));
        c.TP_CORRESPONDENCIA = text(v.value(QStringLiteral("TP_CORRESPONDENCIA")));
        // Fills father, mother and responsible person in the order of kPersons, reading
        // TX_PAI_NOME, TX_PAI_CPF and so on.
        SlipPerson* persons[] = {&c.pai, &c.mae, &c.resp};
        for (int p = 0; p < 3; ++p) {
            auto f = [&](const char* field) {
                return text(v.value(QStringLiteral("TX_%1_%2").arg(kPersons[p], QLatin1String(field))));
            };
            *persons[p] = SlipPerson{f("NOME"),   f("CPF"),    f("ENDERECO"), f("BAIRRO"),
                                     f("CIDADE"), f("ESTADO"), f("CEP")};
        }
        row.receivable.CD_CREDITO = text(v.value(QStringLiteral("CD_CREDITO")));
        row.receivable.DT_VENCIMENTO = dateOf(v.value(QStringLiteral("DT_VENCIMENTO")));
        // A null amount reads as 0.00, since a null QVariant converts to 0.0.
        row.receivable.VL_DOCUMENTO = Money::fromDouble(v.value(QStringLiteral("VL_DOCUMENTO")).toDouble());
        // A false answer from the callback ends the read at once and is reported as false.
        if (!each(row)) return false;
    }
    // Reports failure when the query flagged an error while fetching, even after some rows were
    // delivered.
    return !q.failed();
}

// When several bank accounts point to the same chart account, the one with the lowest
// ID_CONTABANCARIA is taken. A null id, a failed query or no match all give nothing, and a null id
// never queries.
std::optional<SlipAccount> CollectionSlips::bankAccount(Connection& connection,
                                                        const QVariant& idPlanoConta) {
    if (idPlanoConta.isNull()) return std::nullopt;
    Query q(connection,
            QStringLiteral("SELECT FIRST 1 * FROM CTR_CONTASBANCARIAS WHERE ID_PLANOCONTA = :ID "
                           "ORDER BY ID_CONTABANCARIA"));
    q.bind(QStringLiteral("ID"), idPlanoConta);
    if (!q.exec() || !q.next()) return std::nullopt;
    SlipAccount a;
    // The whole row is kept by column name for the printed documents, while the fields below feed
    // the slip arithmetic.
    for (int i = 0; i < q.fieldCount(); ++i) a.row.insert(q.fields()[i].name, q.value(i));
    auto t = [&](const char* f) { return text(a.row.value(QLatin1String(f))); };
    a.slip.CD_COBRANCA = t("CD_COBRANCA");
    a.slip.CD_BANCO = t("CD_BANCO");
    a.slip.CD_BANCO_DV = t("CD_BANCO_DV");
    a.slip.CD_AGENCIA = t("CD_AGENCIA");
    a.slip.CD_AGENCIA_DV = t("CD_AGENCIA_DV");
    a.slip.CD_CONTA = t("CD_CONTA");
    a.slip.CD_CONTA_DV = t("CD_CONTA_DV");
    a.slip.CD_CONVENIO = t("CD_CONVENIO");
    // A null collection charge reads as zero.
    a.slip.VL_COBRANCA = Money::fromDouble(a.row.value(QStringLiteral("VL_COBRANCA")).toDouble());
    return a;
}

// Names come in the order pipelineRow emits its values, so the two must change together.
QStringList CollectionSlips::pipelineFields() {
    return kReceivableColumns + kCustomerColumns + kSlipColumns;
}

// Values are emitted by position to match pipelineFields: the receivable columns, the customer
// columns, then the kSlipColumns values in their listed order.
QVariantList CollectionSlips::pipelineRow(const Row& row, const SlipFields& f,
                                          const SlipAccount* account) {
    QVariantList out;
    out.reserve(kReceivableColumns.size() + kCustomerColumns.size() + kSlipColumns.size());
    for (const QString& c : kReceivableColumns) out << row.values.value(c);
    for (const QString& c : kCustomerColumns) out << row.values.value(c);
    const Money value = row.receivable.VL_DOCUMENTO;
    // VL_LIQUIDO is the value less the fixed slip discount, with a null discount counting as zero.
    // For example, 150.00 with 10.00 off gives 140.00.
    const Money fixedDiscount =
        Money::fromDouble(row.values.value(QStringLiteral("VL_BOLETO_DESCONTO_FIXO")).toDouble());
    // The fine printed on collection documents is a fixed 2 %, whatever is configured.
    const Money fine = value + value * 2.0 / 100.0;
    // VL_MULTA is the value with 2 % added, so 150.00 gives 153.00. An absent payer number becomes
    // a null variant.
    out << row.values.value(QStringLiteral("TX_CENTROCUSTO")) << (value - fixedDiscount).toDouble()
        << fine.toDouble() << f.TX_COBRANCA_NOME << f.TX_COBRANCA_DOCUMENTO
        << f.TX_COBRANCA_ENDERECO
        << (f.NR_COBRANCA_NUMERO ? QVariant(*f.NR_COBRANCA_NUMERO) : QVariant())
        << f.TX_COBRANCA_COMPLEMENTO << f.TX_COBRANCA_BAIRRO << f.TX_COBRANCA_CIDADE
        << f.TX_COBRANCA_ESTADO << f.TX_COBRANCA_CEP << f.CD_BANCO << f.TX_CARTEIRA
        << f.TX_NOSSO_NUMERO << f.TX_AGENCIA_CODIGO << f.TX_CODIGO_BARRAS << f.TX_REPRESENTACAO
        << f.TX_CODIGO_BANCO << f.TX_VENCIMENTO << f.TX_EXTENSO;
    // With no receiving account the last three fields come out null. The account's TX_TITULAR
    // fills the TX_CEDENTE position.
    const QVariantMap none;
    const QVariantMap& a = account ? account->row : none;
    out << a.value(QStringLiteral("TX_TITULAR")) << a.value(QStringLiteral("TX_LOCALPAGAMENTO_1"))
        << a.value(QStringLiteral("TX_LOCALPAGAMENTO_2"));
    return out;
}
