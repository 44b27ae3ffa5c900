// The monthly billing run on the demo database scaled to 10,000 active contracts, half of
// them on a bank account (slip messages and numbers) and half on a cash account, without
// printing; beside it the floor: the same receivable rows inserted with one prepared
// statement in one transaction.
#include "billing/BillingRun.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "db/Schema.h"
#include "db/TransactionScope.h"
#include "forms/ScriptedDialogs.h"
#include "system/DemoDatabase.h"
#include "system/dtmSistema.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <unistd.h>

namespace {

constexpr int kContracts = 10000;
TdtmSistema* g_sistema = nullptr;
// Month counter shared by both benchmarks. BM_BillingRun increments it before each run, so its
// three iterations bill months 01, 02 and 03 of 2025. BM_PreparedInsertFloor reads the value the
// billing benchmark left to find that run's rows.
int g_month = 0;

// One list serves both the SELECT and the INSERT. Splitting it on ", " gives the names in the same
// order, so read.value(i) and bind(names[i]) refer to the same column.
const char* const kColumns =
    "TP_RECEBIMENTO, TP_SITUACAO, DT_LANCAMENTO, TP_CONFERIDO, TP_CONTABILIZAR, TP_CUSTO, TP_LANCAMENTO, "
    "ID_CONTA_DEBITO, ID_CENTROCUSTO, ID_CONTA_CREDITO, ID_CONTA_RECEITA, ID_FORMA_CREDITO, VL_DOCUMENTO, "
    "PR_BOLETO_JUROS, PR_BOLETO_MULTA, PR_BOLETO_DESCONTO_DIA, PR_BOLETO_DESCONTO_FIXO, VL_BOLETO_TAXA, DT_EMISSAO, "
    "TX_DESCRICAO, TX_REFERENCIA, DT_VENCIMENTO, TL_MENSAGENS, CD_CREDITO, ID_USUARIO, DT_ATUALIZACAO";

void BM_BillingRun(benchmark::State& state) {
    int billed = 0;
    for (auto _ : state) {
        ++g_month;
        BillingRun run(*g_sistema);
        // The month is padded to two digits: g_month 3 gives "03/2025". BillingMonthOf's result is
        // dereferenced straight away, so the string must be one it accepts.
        const BillingRun::Outcome out =
            run.Run(*BillingMonthOf(QStringLiteral("%1/2025").arg(g_month, 2, 10, QLatin1Char('0'))));
        // Any status other than Billed ends the benchmark with an error, so no counters are
        // reported for a failed run.
        if (out.status != BillingRun::Outcome::Status::Billed) {
            state.SkipWithError("the run failed");
            return;
        }
        // Only the last run's count is kept; each run bills the same set of active contracts.
        billed = out.billed;
    }
    state.counters["receivables"] = billed;
    // kIsIterationInvariantRate multiplies the count by the iterations and divides by the elapsed
    // time. The counter is therefore receivables billed per second.
    state.counters["rows/s"] = benchmark::Counter(double(billed), benchmark::Counter::kIsIterationInvariantRate);
}
// Real time is used so that time spent waiting on the database counts, not just this thread's CPU
// time.
BENCHMARK(BM_BillingRun)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The rows of the last run, read back and inserted again under new keys.
void BM_PreparedInsertFloor(benchmark::State& state) {
    // Reading the rows back happens once, before the timed loop, so only the inserts are measured.
    Connection& c = g_sistema->connection();
    const QString columns = QLatin1String(kColumns);
    const QStringList names = columns.split(QStringLiteral(", "));
    QList<QVariantList> rows;
    {
        Query read(c, QStringLiteral("SELECT %1 FROM CTR_RECEBIMENTOS WHERE TP_LANCAMENTO = 'CTR' AND "
                                     "TX_REFERENCIA = :R")
                          .arg(columns));
        read.bind(QStringLiteral("R"), QStringLiteral("%1/2025").arg(g_month, 2, 10, QLatin1Char('0')));
        if (!read.exec()) {
            state.SkipWithError("read failed");
            return;
        }
        while (read.next()) {
            QVariantList row;
            for (int i = 0; i < names.size(); ++i)
                row << read.value(i);
            rows << row;
        }
    }
    QStringList params;
    for (const QString& n : names)
        params << QLatin1Char(':') + n;
    // The single :ID placeholder fills both ID_RECEBIMENTO and ID_LANCAMENTO with the same key.
    Query insert(c, QStringLiteral("INSERT INTO CTR_RECEBIMENTOS (ID_RECEBIMENTO, ID_LANCAMENTO, %1) VALUES "
                                   "(:ID, :ID, %2)")
                        .arg(columns, params.join(QStringLiteral(", "))));
    // Keys keep rising across iterations, so each iteration inserts under keys no earlier
    // iteration used.
    int key = 50000000;
    for (auto _ : state) {
        // Each iteration is one transaction holding every row. When the commit fails, the error is
        // flagged but the loop goes on.
        TransactionScope scope(c);
        for (const QVariantList& row : std::as_const(rows)) {
            insert.bind(QStringLiteral("ID"), ++key);
            for (int i = 0; i < names.size(); ++i)
                insert.bind(names[i], row[i]);
            if (!insert.exec()) {
                state.SkipWithError("insert failed");
                return;
            }
        }
        if (!scope.commit())
            state.SkipWithError("commit failed");
    }
    state.counters["receivables"] = double(rows.size());
    state.counters["rows/s"] =
        benchmark::Counter(double(rows.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PreparedInsertFloor)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The demo with its contracts all active, alternately on its first bank and first cash account.
bool prepare(const QString& path) {
    Connection c;
    ConnectionParams p;
    p.database = path;
    p.password = qEnvironmentVariable("ISC_PASSWORD");
    // Removes any file left at this path before the database is created afresh.
    QFile::remove(path);
    if (!Schema::createDatabase(c, p, true))
        return false;
    DemoOptions o;
    o.customers = 2000;
    o.contracts = kContracts;
    QString error;
    if (!DemoDatabase::fill(c, o, &error)) {
        fprintf(stderr, "demo: %s\n", qPrintable(error));
        return false;
    }
    const QVariant bank = c.scalar(QStringLiteral("SELECT FIRST 1 ID_PLANOCONTA FROM CTR_CONTASBANCARIAS "
                                                  "ORDER BY ID_CONTABANCARIA"));
    const QVariant cash =
        c.scalar(QStringLiteral("SELECT FIRST 1 ID_PLANOCONTA FROM CTR_CONTASCAIXA ORDER BY ID_CONTACAIXA"));
    // Even contract ids get the bank account and odd ones the cash account. For example, contract
    // 4 goes to the bank and contract 5 to cash, so the 10,000 contracts split in half.
    return c.execute(QStringLiteral("UPDATE SRV_CONTRATOS SET TP_SITUACAO = 'A', ID_CONTA_CREDITO = "
                                    "CASE WHEN MOD(ID_CONTRATO, 2) = 0 THEN :BANCO ELSE :CAIXA END"),
                     {{QStringLiteral("BANCO"), bank}, {QStringLiteral("CAIXA"), cash}});
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The process id in the file name gives each run its own database file.
    const QString path = QDir::tempPath() + QStringLiteral("/kestrel-bench-billing-%1.fdb").arg(getpid());
    if (!prepare(path)) {
        fprintf(stderr, "could not prepare %s\n", qPrintable(path));
        return 1;
    }
    QTemporaryDir dir;
    QFile ini(dir.path() + QStringLiteral("/sistema.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    // The ini points the system module at the prepared file; the system reads its data location
    // from here.
    ini.write(QStringLiteral("[Dados]\nDir=%1\n[Sistema]\nAjustarDataHora=false\n").arg(path).toUtf8());
    ini.close();
    ScriptedDialogs dialogs;
    auto sistema = std::make_unique<TdtmSistema>(dialogs, dir.path(), QStringList{}, QString());
    // When startup fails, the scripted dialogs hold the message the module would have shown.
    if (!sistema->DataModuleCreate()) {
        fprintf(stderr, "could not start: %s\n", qPrintable(dialogs.lastText()));
        return 1;
    }
    g_sistema = sistema.get();
    // Printing the active count confirms that prepare() left every contract active before timing
    // starts.
    fprintf(stderr, "active contracts: %s\n",
            qPrintable(sistema->connection()
                           .scalar(QStringLiteral("SELECT COUNT(*) FROM SRV_CONTRATOS WHERE TP_SITUACAO = 'A'"))
                           .toString()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The database is dropped only on this normal path; the early returns above leave the file
    // behind.
    sistema->connection().dropDatabase();
    return 0;
}
