/*
 * Bills every active contract with a positive monthly value into one new receivable, all inside
 * one transaction. Run reads the configuration rates, the slip messages and the active contracts
 * first, reserves one block of keys, then walks the contracts. Each receiving account's counter is
 * looked up and locked the first time a contract uses it and is kept in a hash; its numbers rise
 * per receivable and are written back after the loop. A cancelled progress callback or any failed
 * statement ends the run before commit, so nothing is kept. EarlierRunCount counts the receivables
 * already written with the month's reference and description.
 */
#include "billing/BillingRun.h"

#include "core/Clock.h"
#include "core/CommonFunctions.h"
#include "core/Formats.h"
#include "core/ReceivableRules.h"
#include "core/SlipMessages.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "db/TransactionScope.h"
#include "system/dtmSistema.h"

#include <QHash>
#include <vector>

namespace {

// One active contract row with its customer and the classification of its credit account;
// ID_CONTA_DEBITO is filled from the customer's CL.ID_PLANOCONTA.
struct Contract {
    QVariant ID_CONTRATO, ID_CONTA_CREDITO, ID_CONTA_RECEITA, ID_CENTROCUSTO, ID_FORMARECEBIMENTO, ID_CONTA_DEBITO;
    QString CD_CONTRATO, TX_NOME, CD_CLASSIFICACAO;
    Money VL_MENSAL;
    QDate DT_VENCIMENTO, DT_NASCIMENTO;
};

// None is cached for an account that matches neither classification or has no account row, so that
// account is not queried again.
enum class Kind { None, Bank, Cash };

// A receiving account's counter: read and locked at its first use, written at the end.
struct Counter {
    Kind kind = Kind::None;
    int id = 0; // ID_CONTABANCARIA or ID_CONTACAIXA
    // The last number handed out: it starts from CD_DOCUMENTO and is incremented before each use.
    int last = 0;
    QString description;
    QVariant fee; // VL_COBRANCA of a bank account
};

// Pads to at least five digits, e.g. 42 gives "00042"; 123456 keeps all six digits.
QString fiveDigits(int n) { return QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0')); }

// The whole text as a number, 0 when empty or not a number.
int documentNumber(const QVariant& v) {
    bool ok = false;
    // " 00042 " gives 42, while "A12" or an empty value gives 0, so that counter starts again at
    // 1.
    const int n = v.toString().trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Constant values: type 'R', the three flags 'N' and launch type 'CTR'. ID_LANCAMENTO reuses the
// receivable's own key, and :HOJE fills both DT_LANCAMENTO and DT_EMISSAO.
const char* const kInsert =
    "INSERT INTO CTR_RECEBIMENTOS (ID_RECEBIMENTO, TP_RECEBIMENTO, TP_SITUACAO, DT_LANCAMENTO, TP_CONFERIDO, "
    "TP_CONTABILIZAR, TP_CUSTO, TP_LANCAMENTO, ID_LANCAMENTO, ID_CONTA_DEBITO, ID_CENTROCUSTO, ID_CONTA_CREDITO, "
    "ID_CONTA_RECEITA, ID_FORMA_CREDITO, VL_DOCUMENTO, PR_BOLETO_JUROS, PR_BOLETO_MULTA, PR_BOLETO_DESCONTO_DIA, "
    "PR_BOLETO_DESCONTO_FIXO, VL_BOLETO_TAXA, DT_EMISSAO, TX_DESCRICAO, TX_REFERENCIA, DT_VENCIMENTO, "
    "TL_MENSAGENS, CD_CREDITO, ID_USUARIO, DT_ATUALIZACAO) VALUES (:ID_RECEBIMENTO, 'R', :TP_SITUACAO, :HOJE, "
    "'N', 'N', 'N', 'CTR', :ID_RECEBIMENTO, :ID_CONTA_DEBITO, :ID_CENTROCUSTO, :ID_CONTA_CREDITO, "
    ":ID_CONTA_RECEITA, :ID_FORMA_CREDITO, :VL_DOCUMENTO, :PR_JUROS, :PR_MULTA, :PR_DESCONTO_DIA, "
    ":PR_DESCONTO_FIXO, :VL_BOLETO_TAXA, :HOJE, :TX_DESCRICAO, :TX_REFERENCIA, :DT_VENCIMENTO, :TL_MENSAGENS, "
    ":CD_CREDITO, :ID_USUARIO, :AGORA)";

} // namespace

BillingRun::BillingRun(TdtmSistema& sistema) : m_sistema(sistema) {}

// The count includes every matching receivable of type 'R' and launch 'CTR', whatever its
// situation.
int BillingRun::EarlierRunCount(const BillingMonth& month) {
    return m_sistema.connection()
        .scalar(QStringLiteral("SELECT COUNT(*) FROM CTR_RECEBIMENTOS WHERE TP_RECEBIMENTO = 'R' AND "
                               "TP_LANCAMENTO = 'CTR' AND TX_REFERENCIA = :REFERENCIA AND TX_DESCRICAO = :DESCRICAO"),
                {{QStringLiteral("REFERENCIA"), month.TX_REFERENCIA}, {QStringLiteral("DESCRICAO"), month.TX_DESCRICAO}})
        .toInt();
}

BillingRun::Outcome BillingRun::Run(const BillingMonth& month, const Progress& progress) {
    Outcome out;
    Connection& conn = m_sistema.connection();
    // Midnight of today fills the launch and issue dates; now fills DT_ATUALIZACAO.
    const QDateTime today = Clock::today().startOfDay();
    const QDateTime now = Clock::now();

    // Every return before the commit leaves status Failed, the default, unless it is set to
    // Cancelled, and the scope undoes the writes.
    TransactionScope scope(conn);
    if (scope.failed())
        return out;

    // The configuration: account classifications and the slip charges.
    QString bankClass, cashClass;
    // Interest, fine, per-day discount and fixed discount, in the order bound below. All stay zero
    // when the configuration table has no row.
    double rate[4] = {0, 0, 0, 0};
    {
        Query cfg(conn, QStringLiteral("SELECT FIRST 1 CD_CONTA_CONTASBANCARIAS, CD_CONTA_CONTASCAIXA, PR_JUROS, "
                                       "PR_MULTA, PR_DESCONTO_DIA, PR_DESCONTO_FIXO FROM CTR_CONFIGURACAO"));
        if (!cfg.exec())
            return out;
        if (cfg.next()) {
            bankClass = cfg.value(0).toString();
            cashClass = cfg.value(1).toString();
            for (int i = 0; i < 4; ++i)
                rate[i] = cfg.value(2 + i).toDouble();
        }
    }
    // Used only to build the messages of receivables on bank-classified accounts.
    QList<SlipMessageRow> messages;
    {
        Query m(conn, QStringLiteral("SELECT TX_MENSAGEM, TP_MES FROM CTR_MENSAGENS ORDER BY TX_MENSAGEM"));
        if (!m.exec())
            return out;
        while (m.next())
            messages.append({m.value(0).toString(), m.value(1).toString()});
    }
    // The LEFT JOINs keep contracts without a customer or plan account. Such a contract has an
    // empty classification, so it gets no counter and no number.
    std::vector<Contract> contracts;
    {
        Query c(conn, QStringLiteral(
                          "SELECT C.ID_CONTRATO, C.CD_CONTRATO, C.VL_MENSAL, C.DT_VENCIMENTO, C.ID_CONTA_CREDITO, "
                          "C.ID_CONTA_RECEITA, C.ID_CENTROCUSTO, C.ID_FORMARECEBIMENTO, CL.TX_NOME, CL.ID_PLANOCONTA, "
                          "CL.DT_NASCIMENTO, P.CD_CLASSIFICACAO FROM SRV_CONTRATOS C "
                          "LEFT JOIN CTR_CLIENTES CL ON CL.ID_CLIENTE = C.ID_CLIENTE "
                          "LEFT JOIN CTR_PLANOCONTAS P ON P.ID_PLANOCONTA = C.ID_CONTA_CREDITO "
                          "WHERE C.TP_SITUACAO = 'A'"));
        if (!c.exec())
            return out;
        while (c.next()) {
            Contract k;
            k.ID_CONTRATO = c.value(0);
            k.CD_CONTRATO = c.value(1).toString();
            k.VL_MENSAL = Money::fromDouble(c.value(2).toDouble());
            k.DT_VENCIMENTO = c.value(3).toDate();
            k.ID_CONTA_CREDITO = c.value(4);
            k.ID_CONTA_RECEITA = c.value(5);
            k.ID_CENTROCUSTO = c.value(6);
            k.ID_FORMARECEBIMENTO = c.value(7);
            k.TX_NOME = c.value(8).toString();
            k.ID_CONTA_DEBITO = c.value(9);
            k.DT_NASCIMENTO = c.value(10).toDate();
            k.CD_CLASSIFICACAO = c.value(11).toString();
            contracts.push_back(std::move(k));
        }
    }

    // One block of keys for the receivables the run may write.
    int toWrite = 0;
    // This must use the same filter as the loop, because the loop takes a key only for these
    // contracts. Example: of 10 contracts, 2 with value zero and 1 without a due date, 7 keys are
    // reserved.
    for (const Contract& k : contracts)
        toWrite += k.VL_MENSAL > Money() && k.DT_VENCIMENTO.isValid() ? 1 : 0;
    // A first key of 0 is taken as failure.
    int nextKey = toWrite > 0 ? m_sistema.GetNextIds(QStringLiteral("CTR_RECEBIMENTOS"), toWrite) : 0;
    if (toWrite > 0 && nextKey == 0)
        return out;

    QHash<qlonglong, Counter> counters; // by ID_CONTA_CREDITO
    // Sets ok to false only when a statement fails. It returns null for a contract with no credit
    // account or classification, and for an account that matches no class or row. A classification
    // equal to both configured codes counts as bank, because bank is checked first.
    const auto counterOf = [&](const Contract& k, bool* ok) -> Counter* {
        *ok = true;
        if (k.ID_CONTA_CREDITO.isNull() || k.CD_CLASSIFICACAO.isEmpty())
            return nullptr;
        const qlonglong account = k.ID_CONTA_CREDITO.toLongLong();
        auto found = counters.find(account);
        if (found != counters.end())
            return found->kind == Kind::None ? nullptr : &*found;
        Counter counter;
        const bool bank = k.CD_CLASSIFICACAO == bankClass;
        const bool cash = !bank && k.CD_CLASSIFICACAO == cashClass;
        if (cash || bank) {
            Query q(conn, cash ? QStringLiteral("SELECT FIRST 1 ID_CONTACAIXA, TX_DESCRICAO, NULL "
                                                "FROM CTR_CONTASCAIXA WHERE ID_PLANOCONTA = :ID")
                               : QStringLiteral("SELECT FIRST 1 ID_CONTABANCARIA, TX_DESCRICAO, VL_COBRANCA "
                                                "FROM CTR_CONTASBANCARIAS WHERE ID_PLANOCONTA = :ID"));
            q.bind(QStringLiteral("ID"), account);
            if (!q.exec()) {
                *ok = false;
                return nullptr;
            }
            if (q.next()) {
                counter.kind = cash ? Kind::Cash : Kind::Bank;
                counter.id = q.value(0).toInt();
                counter.description = q.value(1).toString();
                counter.fee = q.value(2);
                q.close();
                // Locked for the run, then read: the numbers stay consecutive whoever else
                // numbers documents of this account.
                const QString table = cash ? QStringLiteral("CTR_CONTASCAIXA") : QStringLiteral("CTR_CONTASBANCARIAS");
                const QString key = cash ? QStringLiteral("ID_CONTACAIXA") : QStringLiteral("ID_CONTABANCARIA");
                bool read = false;
                *ok = conn.execute(QStringLiteral("UPDATE %1 SET CD_DOCUMENTO = CD_DOCUMENTO WHERE %2 = :ID")
                                       .arg(table, key),
                                   {{QStringLiteral("ID"), counter.id}});
                // An unreadable value makes the run fail rather than number from 0.
                counter.last = documentNumber(
                    conn.scalar(QStringLiteral("SELECT CD_DOCUMENTO FROM %1 WHERE %2 = :ID").arg(table, key),
                                {{QStringLiteral("ID"), counter.id}}, &read));
                *ok = *ok && read;
            }
        }
        // The returned pointer is used only for the current contract, because a later insert into
        // the hash may move its entries.
        auto it = counters.insert(account, counter);
        return counter.kind == Kind::None ? nullptr : &*it;
    };

    // Prepared once and rebound for each contract.
    Query insert(conn, QLatin1String(kInsert));
    if (!insert.prepare())
        return out;
    const int count = int(contracts.size());
    bool ok = true;
    for (int i = 0; ok && i < count; ++i) {
        const Contract& k = contracts[size_t(i)];
        // Position is 1-based. Cancelling returns at once without commit, so everything written so
        // far is undone.
        if (progress && !progress(i + 1, count, k.TX_NOME)) {
            out.status = Outcome::Status::Cancelled;
            return out; // the scope undoes everything
        }
        // Zero or negative values are neither logged nor counted as skipped.
        if (!(k.VL_MENSAL > Money()))
            continue;
        if (!k.DT_VENCIMENTO.isValid()) {
            ++out.skipped;
            out.log << k.TX_NOME + QStringLiteral(" - contrato ") + k.CD_CONTRATO +
                           QStringLiteral(" sem primeiro vencimento: não faturado");
            continue;
        }
        // Looked up only after the due-date check, so skipped contracts never lock an account row.
        Counter* counter = counterOf(k, &ok);
        if (!ok)
            break;
        const QDate due = BillingDueDate(k.DT_VENCIMENTO, month.billingDate);
        const bool bank = counter && counter->kind == Kind::Bank;
        // Only bank-classified accounts get slip messages; the others store null TL_MENSAGENS.
        const QString texts = bank ? BuildSlipMessages(messages, QStringLiteral("0"), due, k.DT_NASCIMENTO,
                                                       k.VL_MENSAL, rate[0], rate[1], rate[2], rate[3])
                                   : QString();
        QString number;
        // Example: CD_DOCUMENTO "00041" gives last 41, so this receivable gets "00042" and the
        // account's next one gets "00043". Without a counter CD_CREDITO stays null.
        if (counter)
            number = fiveDigits(++counter->last);
        // Keys are consumed only by rows actually written, so the reserved block is always large
        // enough.
        const int key = nextKey++;
        insert.bind(QStringLiteral("ID_RECEBIMENTO"), key);
        // The save rule of a receivable: nothing received yet, so it is open.
        insert.bind(QStringLiteral("TP_SITUACAO"),
                    receivables::SettlementSituation(QStringLiteral("A"), QString(), k.VL_MENSAL, std::nullopt,
                                                     std::nullopt, std::nullopt, std::nullopt));
        insert.bind(QStringLiteral("HOJE"), today);
        insert.bind(QStringLiteral("ID_CONTA_DEBITO"), k.ID_CONTA_DEBITO);
        insert.bind(QStringLiteral("ID_CENTROCUSTO"), k.ID_CENTROCUSTO);
        insert.bind(QStringLiteral("ID_CONTA_CREDITO"), k.ID_CONTA_CREDITO);
        insert.bind(QStringLiteral("ID_CONTA_RECEITA"), k.ID_CONTA_RECEITA);
        insert.bind(QStringLiteral("ID_FORMA_CREDITO"), k.ID_FORMARECEBIMENTO);
        insert.bind(QStringLiteral("VL_DOCUMENTO"), k.VL_MENSAL.toDouble());
        insert.bind(QStringLiteral("PR_JUROS"), rate[0]);
        insert.bind(QStringLiteral("PR_MULTA"), rate[1]);
        insert.bind(QStringLiteral("PR_DESCONTO_DIA"), rate[2]);
        insert.bind(QStringLiteral("PR_DESCONTO_FIXO"), rate[3]);
        // The bank account's VL_COBRANCA; null for cash accounts and unnumbered receivables.
        insert.bind(QStringLiteral("VL_BOLETO_TAXA"), bank ? counter->fee : QVariant());
        insert.bind(QStringLiteral("TX_DESCRICAO"), month.TX_DESCRICAO);
        insert.bind(QStringLiteral("TX_REFERENCIA"), month.TX_REFERENCIA);
        insert.bind(QStringLiteral("DT_VENCIMENTO"), due.startOfDay());
        insert.bind(QStringLiteral("TL_MENSAGENS"), texts.isEmpty() ? QVariant() : QVariant(texts));
        insert.bind(QStringLiteral("CD_CREDITO"), number.isEmpty() ? QVariant() : QVariant(number));
        insert.bind(QStringLiteral("ID_USUARIO"), m_sistema.CurrentUserId);
        insert.bind(QStringLiteral("AGORA"), now);
        ok = insert.exec();
        if (!ok)
            break;
        ++out.billed;
        // Only receivables on bank accounts are returned as slips to print.
        if (bank)
            out.slips.append({key, counter->id, counter->description, k.TX_NOME, number});
        out.log << k.TX_NOME + QStringLiteral(" - ") + formats::date(due) + QStringLiteral(" - ") +
                       formats::number(k.VL_MENSAL.toDouble(), 2);
    }
    // The accounts end at the last number the run gave.
    for (auto it = counters.cbegin(); ok && it != counters.cend(); ++it) {
        if (it->kind == Kind::None)
            continue;
        const bool cash = it->kind == Kind::Cash;
        // Stores the counter as five digits with user and time. A counter enters the hash only
        // when a contract reaches its lookup, and the loop breaks before a failed insert could
        // leave it unused.
        ok = conn.execute(QStringLiteral("UPDATE %1 SET CD_DOCUMENTO = :NUMERO, ID_USUARIO = :USUARIO, "
                                         "DT_ATUALIZACAO = :AGORA WHERE %2 = :ID")
                              .arg(cash ? QStringLiteral("CTR_CONTASCAIXA") : QStringLiteral("CTR_CONTASBANCARIAS"),
                                   cash ? QStringLiteral("ID_CONTACAIXA") : QStringLiteral("ID_CONTABANCARIA")),
                          {{QStringLiteral("NUMERO"), fiveDigits(it->last)},
                           {QStringLiteral("USUARIO"), m_sistema.CurrentUserId},
                           {QStringLiteral("AGORA"), now},
                           {QStringLiteral("ID"), it->id}});
    }
    // A failure zeroes billed and clears the slips, since nothing was committed; skipped and the
    // log lines stay as they were.
    if (!ok || !scope.commit()) {
        out.status = Outcome::Status::Failed;
        out.billed = 0;
        out.slips.clear();
        return out;
    }
    out.status = Outcome::Status::Billed;
    out.log << QStringLiteral("%1 contrato(s) faturado(s), %2 sem primeiro vencimento não faturado(s).")
                   .arg(out.billed)
                   .arg(out.skipped);
    return out;
}
