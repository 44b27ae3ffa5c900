// Writing and reading receivables through the connection layer: 100,000 rows with one
// prepared INSERT and bound parameters, in one transaction scope and with a commit per row,
// then read back in full; the writes beside a raw program doing the same (alternating pairs).
#include "RawFirebird.h"
#include "Paired.h"

#include "db/Connection.h"
#include "db/Query.h"
#include "db/Schema.h"
#include "db/TransactionScope.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>

namespace {

// Named parameters; the type 'SRV', 12 instalments, credit account 15, the two percentages and
// user 1 are the same for every row.
const QString kInsert = QStringLiteral(
    "INSERT INTO CTR_RECEBIMENTOS (ID_RECEBIMENTO, TP_LANCAMENTO, ID_LANCAMENTO, NR_PARCELA, "
    "NR_PARCELAS, TX_DESCRICAO, ID_CONTA_DEBITO, ID_CONTA_CREDITO, DT_EMISSAO, DT_VENCIMENTO, "
    "VL_DOCUMENTO, PR_BOLETO_JUROS, PR_BOLETO_MULTA, CD_DEBITO, ID_USUARIO, DT_ATUALIZACAO) "
    "VALUES (:ID, 'SRV', :ORIGEM, :PARCELA, 12, :DESCRICAO, :DEBITO, 15, :EMISSAO, :VENCIMENTO, "
    ":VALOR, 0.33, 2, :DOCUMENTO, 1, :AGORA)");

// Gives <temp>/kestrel-bench/<name>.fdb; mkpath succeeds when the folder exists. The name "scope"
// is shared with BM_ReadBack.
QString databaseFor(const char* name) {
    const QString dir = QDir::tempPath() + QStringLiteral("/kestrel-bench");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".fdb");
}

bool freshDatabase(Connection& c, const QString& path) {
    QFile::remove(path);
    ConnectionParams p;
    p.database = path;
    p.password = qEnvironmentVariable("ISC_PASSWORD");
    // Forced writes on, as a real database has them.
    if (!Schema::createDatabase(c, p, true)) return false;
    // The accounts the rows refer to (customers 1000..5999, the bank account 15).
    TransactionScope scope(c);
    // Accounts 1000 to 5999 and 15 are inserted in one scope, so no row inserted later refers to a
    // missing account.
    Query account(
        c, QStringLiteral(
               "INSERT INTO CTR_PLANOCONTAS (ID_PLANOCONTA, TX_TITULO) VALUES (:ID, :TITULO)"));
    for (int id = 1000; id < 6000; ++id) {
        account.bind(QStringLiteral("ID"), id);
        account.bind(QStringLiteral("TITULO"), QStringLiteral("Cliente %1").arg(id));
        if (!account.exec()) return false;
    }
    account.bind(QStringLiteral("ID"), 15);
    account.bind(QStringLiteral("TITULO"), QStringLiteral("Banco"));
    return account.exec() && scope.commit();
}

// Every value comes from i, e.g. i=25 gives ORIGEM 3, PARCELA 2, DEBITO 1025, due 2026-02-05,
// VALOR 150.25 and DOCUMENTO "000025". The function returns false at the first failed exec.
bool insertRows(Query& q, int first, int count) {
    // Read once, so all rows of a batch share DT_ATUALIZACAO.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate issue(2026, 1, 5);
    for (int i = first; i < first + count; ++i) {
        q.bind(QStringLiteral("ID"), i);
        q.bind(QStringLiteral("ORIGEM"), i / 12 + 1);
        q.bind(QStringLiteral("PARCELA"), i % 12 + 1);
        q.bind(QStringLiteral("DESCRICAO"), QStringLiteral("Mensalidade do contrato %1").arg(i / 12 + 1));
        q.bind(QStringLiteral("DEBITO"), 1000 + i % 5000);
        q.bind(QStringLiteral("EMISSAO"), issue);
        q.bind(QStringLiteral("VENCIMENTO"), issue.addMonths(i % 12));
        q.bind(QStringLiteral("VALOR"), 150.0 + (i % 1000) / 100.0);
        q.bind(QStringLiteral("DOCUMENTO"), QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')));
        q.bind(QStringLiteral("AGORA"), now);
        if (!q.exec())
            return false;
    }
    return true;
}

// The raw program: the same INSERT with positional parameters, prepared once, the values
// written straight into the input message.
class RawInsert {
public:
    // Opens its own connection to the same file, with the ISC_PASSWORD password, and prepares the
    // same INSERT with its parameters in the order of kInsert.
    explicit RawInsert(const QString& database)
        : m_db(QFile::encodeName(database).toStdString(), qEnvironmentVariable("ISC_PASSWORD").toStdString()) {
        raw::Status st;
        m_stmt = m_db.prepare(
            "INSERT INTO CTR_RECEBIMENTOS (ID_RECEBIMENTO, TP_LANCAMENTO, ID_LANCAMENTO, NR_PARCELA, "
            "NR_PARCELAS, TX_DESCRICAO, ID_CONTA_DEBITO, ID_CONTA_CREDITO, DT_EMISSAO, DT_VENCIMENTO, "
            "VL_DOCUMENTO, PR_BOLETO_JUROS, PR_BOLETO_MULTA, CD_DEBITO, ID_USUARIO, DT_ATUALIZACAO) "
            "VALUES (?, 'SRV', ?, ?, 12, ?, ?, 15, ?, ?, ?, 0.33, 2, ?, 1, ?)");
        m_in = std::make_unique<raw::Layout>(m_stmt->getInputMetadata(&st));
    }
    ~RawInsert() {
        raw::Status st;
        m_stmt->free(&st);
    }
    // Writes the values of insertRows by position (0 to 9 follow the ? order). With commitEach it
    // commits after every row; the final commit always closes the batch.
    void insert(int first, int count, bool commitEach) {
        raw::Status st;
        raw::Params p(*m_in);
        const QDateTime now = QDateTime::currentDateTime();
        const QDate issue(2026, 1, 5);
        char text[80];
        for (int i = first; i < first + count; ++i) {
            p.setInt(0, i);
            p.setInt(1, i / 12 + 1);
            p.setInt(2, i % 12 + 1);
            // One text buffer serves both text parameters; snprintf's return value gives the
            // length passed to setText.
            p.setText(3, text, size_t(snprintf(text, sizeof text, "Mensalidade do contrato %d", i / 12 + 1)));
            p.setInt(4, 1000 + i % 5000);
            // The issue and due dates carry a time of 0, while DT_ATUALIZACAO gets milliseconds
            // since midnight.
            p.setTimestamp(5, issue.year(), issue.month(), issue.day(), 0);
            const QDate due = issue.addMonths(i % 12);
            p.setTimestamp(6, due.year(), due.month(), due.day(), 0);
            p.setDouble(7, 150.0 + (i % 1000) / 100.0);
            p.setText(8, text, size_t(snprintf(text, sizeof text, "%06d", i)));
            p.setTimestamp(9, now.date().year(), now.date().month(), now.date().day(), now.time().msecsSinceStartOfDay());
            // There is no output message, since the INSERT returns nothing.
            m_stmt->execute(&st, m_db.tx, m_in->meta, p.buf.data(), nullptr, nullptr);
            if (commitEach) m_db.commit();
        }
        m_db.commit();
    }

private:
    raw::Db m_db;
    Firebird::IStatement* m_stmt = nullptr;
    std::unique_ptr<raw::Layout> m_in;
};

// Raw and the program insert in turn into one database (each pair its own key range), the
// program through a Query with named parameters inside a TransactionScope or with a
// commit per row.
void insertPairs(benchmark::State& state, const char* name, bool oneScope) {
    const int rows = int(state.range(0));
    Connection c;
    const QString path = databaseFor(name);
    if (!freshDatabase(c, path)) {
        state.SkipWithError("could not create the database");
        return;
    }
    // The Query is prepared once on c; raw writes to the same file through its own connection.
    Query q(c, kInsert);
    RawInsert raw(path);
    // next is shared by both closures, so whichever batch runs takes the next block of rows keys,
    // e.g. with 1000 rows the first batch takes 1 to 1000 and the second 1001 to 2000.
    int next = 1;
    bool ok = true;
    paired::run(
        state, name,
        [&] {
            raw.insert(next, rows, !oneScope);
            next += rows;
        },
        [&] {
            if (oneScope) {
                TransactionScope scope(c);
                // The calls come before && ok, so they still run after a failure, and ok stays
                // false once any batch fails; a failed insertRows skips the commit.
                ok = insertRows(q, next, rows) && scope.commit() && ok;
            } else {
                ok = insertRows(q, next, rows) && ok;
            }
            next += rows;
        },
        rows, " rows/s");
    // Checked once, after all pairs.
    if (!ok) state.SkipWithError("insert failed");
}

void BM_InsertInOneScope(benchmark::State& state) {
    insertPairs(state, "scope", true);
}
// 100,000 rows per batch, three iterations, timed on the wall clock.
BENCHMARK(BM_InsertInOneScope)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_InsertAutocommit(benchmark::State& state) {
    insertPairs(state, "autocommit", false);
}
// A commit per row waits for the disk; 100,000 of them take minutes, so the figure is
// taken on 1,000 rows and is a rate.
BENCHMARK(BM_InsertAutocommit)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ReadBack(benchmark::State& state) {
    Connection c;
    ConnectionParams p;
    p.database = databaseFor("scope");
    // Reads the file left by BM_InsertInOneScope and skips if it is missing or will not open.
    if (!QFile::exists(p.database) || !c.open(p)) {
        state.SkipWithError("run BM_InsertInOneScope first");
        return;
    }
    qint64 rows = 0;
    for (auto _ : state) {
        // Prepared again in each iteration; the VL_DOCUMENTO index is looked up once per pass, and
        // the sum is kept alive with DoNotOptimize.
        Query q(c, QStringLiteral("SELECT * FROM CTR_RECEBIMENTOS"));
        q.exec();
        rows = 0;
        double sum = 0;
        const int valor = q.fieldIndex(QStringLiteral("VL_DOCUMENTO"));
        while (q.next()) {
            sum += q.value(valor).toDouble();
            ++rows;
        }
        benchmark::DoNotOptimize(sum);
    }
    // The count comes from the last pass; kIsIterationInvariantRate multiplies it by the
    // iterations and divides by the elapsed time.
    state.counters["rows"] = double(rows);
    state.counters["rows/s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReadBack)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    // The Qt application object is created before any benchmark runs.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
