// Exporting every customer of the demo database scaled to 100,000 customers, as the export
// window writes it: the full register and the e-mail list, to .xlsx and to CSV.
//   bench_customers_export [--database=FILE] [--customers=N] [google benchmark flags]
// With --database the file is used as it is (make it with "kestrel --create-demo FILE
// --customers 100000"), so that the peak memory printed at the end is the export's own;
// otherwise a demo database is built first in the temporary folder.
#include "customers/CustomerExport.h"
#include "db/Connection.h"
#include "db/Schema.h"
#include "system/DemoDatabase.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

// Set by main before benchmark::Initialize and read by every exportAll run, so all three
// benchmarks export through this one open connection.
Connection* g_conn = nullptr;

// On Linux getrusage reports ru_maxrss in kilobytes, so dividing by 1024 gives whole megabytes,
// rounded down; it is the process's high-water mark and never falls between calls.
long peakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

void exportAll(benchmark::State& state, CustomerExport::Kind kind, CustomerExport::Format format) {
    // The process id keeps two concurrent runs from writing the same file, and the extension comes
    // from the format; every iteration of one benchmark overwrites this same path.
    const QString file = QDir::tempPath() + QStringLiteral("/kestrel-bench-export-%1.%2")
                                                .arg(getpid())
                                                .arg(CustomerExport::extension(format));
    // Built once from default criteria, outside the timed loop, so the timing covers only the
    // write.
    const CustomerSelectionSql all = CustomerSelection::build(CustomerCriteria());
    int rows = 0;
    for (auto _ : state) {
        QString message;
        // rows is filled by the write; on failure the export's own message is reported, falling
        // back to the connection's last error when that message is empty, and the loop stops.
        if (!CustomerExport::write(*g_conn, kind, format, all, file, &message, &rows)) {
            state.SkipWithError(
                qPrintable(message.isEmpty() ? g_conn->lastError().text() : message));
            break;
        }
    }
    // The counters are set after the loop, so they describe the last file written, read before it
    // is removed; peak RSS includes all earlier work, which is why --database skips building the
    // demo in this process.
    state.counters["rows"] = rows;
    state.counters["MB_file"] = double(QFileInfo(file).size()) / (1024.0 * 1024.0);
    state.counters["peak_RSS_MB"] = double(peakRssMb());
    QFile::remove(file);
}

void BM_FullRegisterXlsx(benchmark::State& s) {
    exportAll(s, CustomerExport::Kind::FullRegister, CustomerExport::Format::Excel);
}
void BM_FullRegisterCsv(benchmark::State& s) {
    exportAll(s, CustomerExport::Kind::FullRegister, CustomerExport::Format::CsvSemicolon);
}
void BM_EmailListXlsx(benchmark::State& s) {
    exportAll(s, CustomerExport::Kind::EmailList, CustomerExport::Format::Excel);
}

// Two fixed iterations per export keep a 100,000-customer run short.
BENCHMARK(BM_FullRegisterXlsx)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FullRegisterCsv)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_EmailListXlsx)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString database;
    int customers = 100000;
    for (int i = 1; i < argc; ++i) {
        if (strncmp(argv[i], "--database=", 11) == 0)
            database = QString::fromLocal8Bit(argv[i] + 11);
        else if (strncmp(argv[i], "--customers=", 12) == 0)
            customers = atoi(argv[i] + 12);
    }
    Connection c;
    ConnectionParams p;
    // The password comes from the ISC_PASSWORD environment variable and is empty when that is
    // unset.
    p.password = qEnvironmentVariable("ISC_PASSWORD");
    // True when no --database was given; only then is a temporary database created, filled and
    // dropped at the end.
    const bool own = database.isEmpty();
    if (own) {
        p.database =
            QDir::tempPath() + QStringLiteral("/kestrel-bench-export-%1.fdb").arg(getpid());
        // Removes any leftover file with the same pid-based name before the database is created
        // there.
        QFile::remove(p.database);
        if (!Schema::createDatabase(c, p, false)) {
            fprintf(stderr, "could not create %s: %s\n", qPrintable(p.database),
                    qPrintable(c.lastError().text()));
            return 1;
        }
        DemoOptions o;
        o.customers = customers;
        QString error;
        // If the fill fails, the half-filled database is dropped before exiting, so the temporary
        // file is not left behind.
        if (!DemoDatabase::fill(c, o, &error)) {
            fprintf(stderr, "could not fill the demo: %s\n", qPrintable(error));
            c.dropDatabase();
            return 1;
        }
    } else {
        p.database = database;
        if (!c.open(p)) {
            fprintf(stderr, "could not open %s: %s\n", qPrintable(database),
                    qPrintable(c.lastError().text()));
            return 1;
        }
    }
    // Printed before the benchmarks so it can be compared with the peak printed after them; the
    // count is the number of customers every export reads.
    fprintf(stderr, "customers: %s; peak RSS before the export %ld MB\n",
            qPrintable(c.scalar(QStringLiteral("SELECT COUNT(*) FROM CTR_CLIENTES")).toString()),
            peakRssMb());
    g_conn = &c;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fprintf(stderr, "peak RSS %ld MB\n", peakRssMb());
    if (own) c.dropDatabase();
    return 0;
}
