// The customer list as the customer window opens it: SELECT * FROM CTR_CLIENTES over
// 100,000 demo-sized customers (about 40 of the ~250 columns filled, the rest NULL).
//   bench_dataset [--rows=N] [google benchmark flags]
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/DatasetModel.h"
#include "db/Query.h"
#include "db/Schema.h"
#include "db/TransactionScope.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

// Number of rows fill inserts and the source of the locate targets, name(g_rows - 7); main sets it
// from --rows before filling.
int g_rows = 100000;
// Set by main once the database is filled; every benchmark opens its datasets and queries on it.
Connection* g_conn = nullptr;

// ru_maxrss is in kilobytes on Linux, so this is the process's peak resident memory in whole
// megabytes.
long peakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

// name() and fill() index these with hard-coded moduli matching their sizes, 16 first names and 14
// surnames, so changing a list means changing those moduli too.
const char* const kFirst[] = {"Ana", "Bruno", "Carla", "Diego", "Eduarda", "Fábio", "Gabriela", "Heitor",
                              "Isabela", "João", "Larissa", "Marcos", "Natália", "Otávio", "Paula", "Rafael"};
const char* const kLast[] = {"Silva", "Santos", "Oliveira", "Souza", "Rodrigues", "Ferreira", "Alves",
                             "Pereira", "Lima", "Gomes", "Costa", "Ribeiro", "Martins", "Carvalho"};
const char* const kCity[] = {"São Paulo", "Campinas", "Belo Horizonte", "Curitiba", "Porto Alegre",
                             "Recife", "Salvador", "Goiânia", "Florianópolis", "Ribeirão Preto"};
// Paired with kCity by position, since both are picked with i % 10.
const char* const kState[] = {"SP", "SP", "MG", "PR", "RS", "PE", "BA", "GO", "SC", "SP"};

// Example: i = 20 gives kFirst[4], kLast[1], kLast[2] and the number, "Eduarda Santos Oliveira
// 20"; the trailing number makes every name unique, so an exact locate matches one row.
QString name(int i) {
    return QStringLiteral("%1 %2 %3 %4")
        .arg(QString::fromUtf8(kFirst[i % 16]), QString::fromUtf8(kLast[(i / 16) % 14]),
             QString::fromUtf8(kLast[(i / 7) % 14]))
        .arg(i);
}

// Inserts every row through one prepared INSERT inside one transaction and returns the commit's
// result; a failed exec returns false at once, before the commit.
bool fill(Connection& c, int rows) {
    const QStringList cols = {"ID_CLIENTE",      "CD_CLIENTE",
                              "TX_NOME",         "TX_FANTASIA",
                              "TP_CLIENTE",      "TP_SITUACAO",
                              "TP_CADASTRO",     "DT_CADASTRO",
                              "TX_CPF",          "TX_CNPJ",
                              "TX_CI",           "TX_IE",
                              "DT_NASCIMENTO",   "TX_ENDERECO",
                              "NR_NUMERO",       "TX_COMPLEMENTO",
                              "TX_BAIRRO",       "TX_CIDADE",
                              "TX_ESTADO",       "TX_CEP",
                              "TX_PAIS",         "TX_TELEFONE",
                              "TX_CELULAR",      "TX_EMAIL",
                              "TX_CONTATO",      "TP_CORRESPONDENCIA",
                              "TX_COB_ENDERECO", "NR_COB_NUMERO",
                              "TX_COB_BAIRRO",   "TX_COB_CIDADE",
                              "TX_COB_ESTADO",   "TX_COB_CEP",
                              "ID_VENDEDOR",     "PR_DESCONTO",
                              "NR_VENCIMENTO_1", "VL_MENSALIDADE_1",
                              "VL_LIMITE",       "TP_FATURAMENTO",
                              "TX_PROFISSAO",    "ID_USUARIO",
                              "DT_ATUALIZACAO"};
    // Each placeholder is the column name after a colon, so bindAll can match the map's keys to
    // the statement.
    QStringList marks;
    for (const QString& col : cols)
        marks << QLatin1Char(':') + col;
    TransactionScope scope(c);
    Query q(c, QStringLiteral("INSERT INTO CTR_CLIENTES (%1) VALUES (%2)")
                   .arg(cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    // A fixed timestamp makes the data identical on every run; DT_CADASTRO goes back from it by i
    // % 2000 days, at most 1999.
    const QDateTime when(QDate(2024, 5, 17), QTime(9, 30));
    for (int i = 1; i <= rows; ++i) {
        // Every fourth row is a company with CNPJ, IE and a fantasy name; the others are people
        // with CPF, CI and birth date, and the columns of the other kind stay NULL.
        const bool company = i % 4 == 0;
        const QString city = QString::fromUtf8(kCity[i % 10]);
        const QString street = QStringLiteral("Rua %1 %2").arg(QString::fromUtf8(kLast[i % 14])).arg(i % 900);
        // Example: i = 12345 gives 10000 + 12345 = 22345 and 12345 % 1000 = 345, so "22345-345".
        const QString cep = QStringLiteral("%1-%2").arg(10000 + i % 89999, 5, 10, QLatin1Char('0')).arg(i % 1000, 3, 10, QLatin1Char('0'));
        // TP_SITUACAO is "X" only when i is a multiple of 17; the columns not listed in cols are
        // left NULL.
        QVariantMap v{
            {"ID_CLIENTE", i},
            {"CD_CLIENTE", QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'))},
            {"TX_NOME", name(i)},
            {"TX_FANTASIA", company ? name(i).left(20) : QVariant()},
            {"TP_CLIENTE", company ? "J" : "F"},
            {"TP_SITUACAO", i % 17 ? "A" : "X"},
            {"TP_CADASTRO", "C"},
            {"DT_CADASTRO", when.addDays(-(i % 2000))},
            {"TX_CPF", company ? QVariant()
                               : QStringLiteral("%1.%2.%3-%4")
                                     .arg(100 + i % 899)
                                     .arg(200 + i % 700)
                                     .arg(300 + i % 600)
                                     .arg(i % 90 + 10)},
            {"TX_CNPJ", company ? QStringLiteral("%1.%2.%3/0001-%4")
                                      .arg(10 + i % 89)
                                      .arg(100 + i % 899)
                                      .arg(200 + i % 700)
                                      .arg(i % 90 + 10)
                                : QVariant()},
            {"TX_CI", company ? QVariant() : QStringLiteral("%1").arg(10000000 + i)},
            {"TX_IE", company ? QStringLiteral("%1").arg(110000000000LL + i) : QVariant()},
            {"DT_NASCIMENTO", company ? QVariant() : QVariant(QDateTime(QDate(1950 + i % 50, 1 + i % 12, 1 + i % 28), QTime(0, 0)))},
            {"TX_ENDERECO", street}, {"NR_NUMERO", i % 3000}, {"TX_COMPLEMENTO", i % 3 ? QVariant() : QStringLiteral("Apto %1").arg(i % 300)},
            {"TX_BAIRRO", QStringLiteral("Centro")}, {"TX_CIDADE", city}, {"TX_ESTADO", kState[i % 10]},
            {"TX_CEP", cep}, {"TX_PAIS", QStringLiteral("Brasil")},
            {"TX_TELEFONE", QStringLiteral("(11) 3%1-%2").arg(100 + i % 899).arg(1000 + i % 8999)},
            {"TX_CELULAR", QStringLiteral("(11) 9%1-%2").arg(1000 + i % 8999).arg(1000 + i % 8999)},
            {"TX_EMAIL", QStringLiteral("cliente%1@exemplo.com.br").arg(i)},
            {"TX_CONTATO", QString::fromUtf8(kFirst[(i + 3) % 16])}, {"TP_CORRESPONDENCIA", "P"},
            {"TX_COB_ENDERECO", street}, {"NR_COB_NUMERO", i % 3000}, {"TX_COB_BAIRRO", QStringLiteral("Centro")},
            {"TX_COB_CIDADE", city}, {"TX_COB_ESTADO", kState[i % 10]}, {"TX_COB_CEP", cep},
            {"ID_VENDEDOR", 1 + i % 12}, {"PR_DESCONTO", (i % 5) * 2.5}, {"NR_VENCIMENTO_1", 1 + i % 28},
            {"VL_MENSALIDADE_1", 89.9 + (i % 40) * 10}, {"VL_LIMITE", 1000.0 * (1 + i % 10)},
            {"TP_FATURAMENTO", "S"}, {"TX_PROFISSAO", i % 2 ? QStringLiteral("Comerciante") : QVariant()},
            {"ID_USUARIO", 1}, {"DT_ATUALIZACAO", when}};
        q.bindAll(v);
        if (!q.exec())
            return false;
    }
    return scope.commit();
}

// The unordered statement shared by the open, scroll and locate benchmarks; refreshAt uses its own
// ordered one.
void openCustomers(Dataset& ds) {
    ds.setSql(QStringLiteral("SELECT * FROM CTR_CLIENTES"));
    ds.open();
}

// Opening the list and rendering its first screen through the grid model.
void BM_OpenAndShowFirst50(benchmark::State& state) {
    for (auto _ : state) {
        // A fresh Dataset each iteration, so each timing includes opening the statement.
        Dataset ds(*g_conn);
        openCustomers(ds);
        DatasetModel model(&ds);
        model.setColumns({{"CD_CLIENTE", "Código", 8, {}, false},
                          {"TX_NOME", "Nome", 40, {}, false},
                          {"TX_CPF", "CPF", 14, {}, false},
                          {"TX_CNPJ", "CNPJ", 18, {}, false},
                          {"TX_CIDADE", "Cidade", 20, {}, false},
                          {"TX_ESTADO", "UF", 2, {}, false},
                          {"TX_TELEFONE", "Telefone", 14, {}, false},
                          {"DT_CADASTRO", "Cadastro", 10, "dd/mm/yyyy", false},
                          {"VL_LIMITE", "Limite", 12, "#,##0.00", false}});
        qsizetype chars = 0;
        // Reads at most 50 rows, fewer if the model has fewer; summing the text lengths and
        // passing the sum to DoNotOptimize keeps these reads from being optimized away.
        for (int r = 0; r < 50 && r < model.rowCount(); ++r)
            for (int col = 0; col < model.columnCount(); ++col)
                chars += model.index(r, col).data().toString().size();
        benchmark::DoNotOptimize(chars);
        // Shows how many rows the dataset had read from the cursor to serve this first screen.
        state.counters["fetched"] = ds.fetchedCount();
    }
}

// Opening and scrolling to the last row: every row read and packed.
void BM_ScrollToEnd(benchmark::State& state) {
    for (auto _ : state) {
        Dataset ds(*g_conn);
        openCustomers(ds);
        // Moving to the last row makes the dataset read every row before the value and recordCount
        // are taken.
        ds.last();
        benchmark::DoNotOptimize(ds.value(QStringLiteral("TX_NOME")));
        state.counters["rows"] = ds.recordCount();
        // Taken while every row is held, so it shows the memory of the whole list.
        state.counters["peak_rss_mb"] = double(peakRssMb());
    }
}

// The floor: the same statement read with a bare cursor, nothing kept.
void BM_CursorOnlyBaseline(benchmark::State& state) {
    for (auto _ : state) {
        // Only counts rows and keeps no values, the lower bound the dataset benchmarks are
        // compared against.
        Query q(*g_conn, QStringLiteral("SELECT * FROM CTR_CLIENTES"));
        q.exec();
        int n = 0;
        while (q.next())
            ++n;
        state.counters["rows"] = n;
    }
}

// Locating a customer by name: from a fresh open (reads up to the row) and on a list
// already read (searching the packed rows only).
void BM_LocateByNameFromOpen(benchmark::State& state) {
    // With --rows of 7 or less the target is name(0) or below, a row fill never inserted, so the
    // run reports not found.
    const QString target = name(g_rows - 7);
    for (auto _ : state) {
        Dataset ds(*g_conn);
        openCustomers(ds);
        if (!ds.locate(QStringLiteral("TX_NOME"), target))
            state.SkipWithError("not found");
    }
}

void BM_LocateByNameLoaded(benchmark::State& state) {
    Dataset ds(*g_conn);
    openCustomers(ds);
    // Every row is read before the timed loop, so the iterations measure only searching rows
    // already held.
    ds.fetchAll();
    const QString exact = name(g_rows - 7);
    // With the default 100,000 rows the target is name(99993), "Isabela Ferreira Ferreira 99993";
    // its first 12 characters, lower-cased, plus "zz" give "isabela ferrzz", which no name starts
    // with, and the lower case exercises the case-insensitive flag.
    const QString prefix = name(g_rows - 7).left(12).toLower() + QStringLiteral("zz");
    for (auto _ : state) {
        // Each iteration starts from the first row, so every pass repeats the same search.
        ds.first();
        const bool found = ds.locate(QStringLiteral("TX_NOME"), exact);
        // A prefix nobody has: the incremental search scans every row.
        const bool none = ds.locate(QStringLiteral("TX_NOME"), prefix, Dataset::CaseInsensitive | Dataset::Prefix);
        // The run is an error if the exact name is missing or the impossible prefix matches.
        if (!found || none)
            state.SkipWithError("unexpected locate result");
    }
}

// Re-reading the list as a window does each time it is activated, standing on the first
// row and on the last one (the customer window's order, by name): both keep their row.
void refreshAt(benchmark::State& state, bool atLast) {
    Dataset ds(*g_conn);
    // Ordered by name, so the first and last rows are the first and last customers alphabetically.
    ds.setSql(QStringLiteral("SELECT * FROM CTR_CLIENTES ORDER BY TX_NOME"));
    ds.open();
    // With atLast every row is read before timing starts.
    if (atLast) ds.last();
    // The row's key is taken once; after each refresh the dataset must still stand on a row with
    // the same ID_CLIENTE, or the run reports an error.
    const QVariant key = ds.value(QStringLiteral("ID_CLIENTE"));
    for (auto _ : state) {
        if (!ds.refresh() || ds.value(QStringLiteral("ID_CLIENTE")) != key)
            state.SkipWithError("refresh lost the row");
    }
    // The record number after the last refresh shows which position was kept, the first row or the
    // last.
    state.counters["position"] = ds.recNo();
}
void BM_RefreshAtFirstRow(benchmark::State& state) {
    refreshAt(state, false);
}
void BM_RefreshAtLastRow(benchmark::State& state) {
    refreshAt(state, true);
}

BENCHMARK(BM_OpenAndShowFirst50)->Unit(benchmark::kMillisecond);
// The benchmarks that read the whole list run a fixed three iterations; the others let the library
// choose.
BENCHMARK(BM_ScrollToEnd)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CursorOnlyBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LocateByNameFromOpen)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LocateByNameLoaded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshAtFirstRow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshAtLastRow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Only --rows= is read here, before benchmark::Initialize sees the arguments.
    for (int i = 1; i < argc; ++i)
        if (strncmp(argv[i], "--rows=", 7) == 0)
            g_rows = atoi(argv[i] + 7);
    // The process id keeps concurrent runs apart, and removing a leftover file of that name lets
    // the database be created fresh.
    const QString path = QDir::tempPath() + QStringLiteral("/kestrel-bench-dataset-%1.fdb").arg(getpid());
    QFile::remove(path);
    Connection c;
    ConnectionParams p;
    p.database = path;
    if (!Schema::createDatabase(c, p, false)) {
        fprintf(stderr, "could not create %s: %s\n", qPrintable(path), qPrintable(c.lastError().text()));
        return 1;
    }
    // If filling fails the new database is dropped before exiting, as it is after the benchmarks.
    if (!fill(c, g_rows)) {
        fprintf(stderr, "could not fill customers: %s\n", qPrintable(c.lastError().text()));
        c.dropDatabase();
        return 1;
    }
    c.refreshReads();
    fprintf(stderr, "%d customers ready; peak RSS before the benchmarks %ld MB\n", g_rows, peakRssMb());
    g_conn = &c;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fprintf(stderr, "peak RSS %ld MB\n", peakRssMb());
    c.dropDatabase();
    return 0;
}
