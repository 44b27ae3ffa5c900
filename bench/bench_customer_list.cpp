// The customer list as the customer window reads it - tblClientes of the financial data
// module (ordered by name, with its calculated and lookup fields) through a DatasetModel -
// beside a raw program reading the same rows with the Firebird client library, on the demo
// database scaled to 100,000 customers. Each figure is taken in a fresh process (the first
// screen of a first open is what the user waits for; the peak memory is the process's own),
// raw and program in alternating pairs.
//
//   bench_customer_list [--database=FILE] [google benchmark flags]
// Without --database the demo database is built once (about two minutes) at
// $TMPDIR/kestrel-bench/demo-100000.fdb and kept for later runs.
//   bench_customer_list --once=MODE --database=FILE    (one measurement; used by the pairs)
// MODE is raw-first, kestrel-first (the first 50 rows shown), raw-all or kestrel-all (every
// row read, then the last screen shown).
#include "RawFirebird.h"
#include "Paired.h"

#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/DatasetModel.h"
#include "db/Schema.h"
#include "finance/dtmQuennet.h"
#include "forms/ScriptedDialogs.h"
#include "system/DemoDatabase.h"
#include "system/dtmSistema.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>

namespace {

// Set from --database or to the default path in main. The parent passes it to every child process
// it starts, and the child opens it in once().
QString g_database;
// Rows per screen. The first-screen modes read and show this many rows; the all-rows modes show
// this many from the end.
const int kScreen = 50;

// Returns getrusage's peak resident size, which is in kilobytes on Linux; once() divides it by
// 1024 to get megabytes.
long peakRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The columns the list shows: data, calculated (address, registration) and lookup (segment).
const QVector<DatasetModel::Column> kColumns = {
    {QStringLiteral("CD_CLIENTE"), QStringLiteral("Código"), 8, {}, true},
    {QStringLiteral("TX_NOME"), QStringLiteral("Nome"), 40, {}, true},
    {QStringLiteral("TX_FANTASIA"), QStringLiteral("Fantasia"), 30, {}, true},
    {QStringLiteral("TX_INSCRICAO"), QStringLiteral("Inscrição"), 16, {}, true},
    {QStringLiteral("TX_ENDERECO_COMPLETO"), QStringLiteral("Endereço"), 40, {}, true},
    {QStringLiteral("TX_CIDADE"), QStringLiteral("Cidade"), 20, {}, true},
    {QStringLiteral("TX_ESTADO"), QStringLiteral("UF"), 2, {}, true},
    {QStringLiteral("TX_SEGMENTO"), QStringLiteral("Segmento"), 20, {}, true},
    {QStringLiteral("DT_CADASTRO"), QStringLiteral("Cadastro"), 10, QStringLiteral("dd/mm/yyyy"), true},
};

// ----------------------------------------------------------------------------------- raw

struct RawList {
    // Members are built in declaration order, so db is attached and its transaction started before
    // the constructor body reads the segments.
    raw::Db db;
    // Set by run() from the customer cursor's metadata. column() and show() dereference it, so
    // run() must set it first.
    raw::Layout* layout = nullptr;
    raw::PackedRows rows;
    QHash<qint64, QString> segments;
    QStringDecoder decode{QStringDecoder::Encoding::Latin1};
    // Indexes into the customer message, found by alias in run() before any row is shown.
    int cCodigo, cNome, cFantasia, cIm, cIe, cEndereco, cNumero, cComplemento, cCidade, cEstado,
        cSegmento, cCadastro;

    // The segment lookup is filled in the constructor, which once() runs before starting its
    // timer.
    explicit RawList(const std::string& path) : db(path) {
        // The segment names, read once.
        raw::Status st;
        Firebird::IStatement* s = db.prepare("SELECT ID_SEGMENTO, TX_DESCRICAO FROM CRM_SEGMENTOS");
        Firebird::IMessageMetadata* m = s->getOutputMetadata(&st);
        raw::Layout l(m);
        std::vector<unsigned char> buf(l.size);
        Firebird::IResultSet* rs = s->openCursor(&st, db.tx, nullptr, nullptr, m, 0);
        while (rs->fetchNext(&st, buf.data()) == Firebird::IStatus::RESULT_OK)
            segments.insert(integer(l, buf.data(), 0), text(l, buf.data(), 1));
        rs->close(&st);
        s->free(&st);
    }
    // Reads a 2-, 4- or 8-byte integer by the column's length, with no scale applied. NULL gives
    // 0.
    static qint64 integer(const raw::Layout& l, const unsigned char* b, int c) {
        if (l.isNull(b, size_t(c))) return 0;
        const auto& col = l.cols[size_t(c)];
        if (col.length == 2) return *reinterpret_cast<const int16_t*>(b + col.offset);
        if (col.length == 4) return *reinterpret_cast<const int32_t*>(b + col.offset);
        return *reinterpret_cast<const int64_t*>(b + col.offset);
    }
    // VARYING text is a 2-byte length followed by the bytes. CHAR text has trailing blanks
    // trimmed, so CHAR(10) "SP" with eight blanks gives "SP". NULL gives an empty string.
    QString text(const raw::Layout& l, const unsigned char* b, int c) {
        if (l.isNull(b, size_t(c))) return {};
        const auto& col = l.cols[size_t(c)];
        const char* v = reinterpret_cast<const char*>(b + col.offset);
        if (col.type == SQL_VARYING) return decode(QByteArrayView(v + 2, *reinterpret_cast<const uint16_t*>(v)));
        int n = int(col.length);
        while (n > 0 && v[n - 1] == ' ') --n;
        return decode(QByteArrayView(v, n));
    }
    int column(const char* name) {
        raw::Status st;
        for (size_t i = 0; i < layout->cols.size(); ++i)
            if (strcmp(layout->meta->getAlias(&st, unsigned(i)), name) == 0) return int(i);
        return -1;
    }
    // One screen of the list as text, from a message buffer.
    qsizetype show(const unsigned char* b) {
        // Builds the calculated fields by hand. A zero or NULL number is left out of the address:
        // "Rua A 12 apto" with a number, "Rua A apto" without.
        const qint64 number = integer(*layout, b, cNumero);
        // The registration shows TX_IM when it is non-empty and falls back to TX_IE otherwise.
        const QString im = text(*layout, b, cIm);
        QString date;
        // A dialect 1 DATE is a timestamp; only its date part is decoded for display.
        if (!layout->isNull(b, size_t(cCadastro))) {
            ISC_TIMESTAMP ts = *reinterpret_cast<const ISC_TIMESTAMP*>(b + layout->cols[size_t(cCadastro)].offset);
            unsigned y, mo, d;
            raw::master()->getUtilInterface()->decodeDate(ts.timestamp_date, &y, &mo, &d);
            date = QDate(int(y), int(mo), int(d)).toString(QStringLiteral("dd/MM/yyyy"));
        }
        const QString cells[] = {
            text(*layout, b, cCodigo), text(*layout, b, cNome), text(*layout, b, cFantasia),
            im.isEmpty() ? text(*layout, b, cIe) : im,
            text(*layout, b, cEndereco) + QLatin1Char(' ') + (number ? QString::number(number) + QLatin1Char(' ') : QString()) +
                text(*layout, b, cComplemento),
            text(*layout, b, cCidade), text(*layout, b, cEstado), segments.value(integer(*layout, b, cSegmento)), date};
        // Returns the total characters shown, so the formatting cannot be skipped and both sides
        // produce a comparable figure.
        qsizetype n = 0;
        for (const QString& s : cells) n += s.size();
        return n;
    }
    // Reads `limit` rows (all when negative) into the packed rows; returns the text shown.
    qsizetype run(int limit) {
        raw::Status st;
        // SELECT * reads every column; column() then finds the few that the list shows.
        Firebird::IStatement* s = db.prepare("SELECT * FROM CTR_CLIENTES ORDER BY TX_NOME");
        Firebird::IMessageMetadata* m = s->getOutputMetadata(&st);
        layout = new raw::Layout(m);
        cCodigo = column("CD_CLIENTE"), cNome = column("TX_NOME"), cFantasia = column("TX_FANTASIA");
        cIm = column("TX_IM"), cIe = column("TX_IE"), cEndereco = column("TX_ENDERECO");
        cNumero = column("NR_NUMERO"), cComplemento = column("TX_COMPLEMENTO"), cCidade = column("TX_CIDADE");
        cEstado = column("TX_ESTADO"), cSegmento = column("ID_SEGMENTO"), cCadastro = column("DT_CADASTRO");
        std::vector<unsigned char> buf(layout->size);
        Firebird::IResultSet* rs = s->openCursor(&st, db.tx, nullptr, nullptr, m, 0);
        qsizetype shown = 0;
        // A ring of 50 message copies, used only when every row is read.
        std::vector<std::vector<unsigned char>> lastScreen(kScreen);
        while ((limit < 0 || int(rows.size()) < limit) &&
               rs->fetchNext(&st, buf.data()) == Firebird::IStatus::RESULT_OK) {
            rows.append(*layout, buf.data());
            // First-screen mode formats each fetched row. All-rows mode copies the buffer into
            // slot rows.size() % 50: with 100,000 rows the slots end holding rows 99,951 to
            // 100,000 in rotated order, which the sum ignores.
            if (limit >= 0) shown += show(buf.data());
            else lastScreen[rows.size() % kScreen] = buf;
        }
        // Empty slots are skipped, so a table of fewer than 50 rows shows only what it has.
        if (limit < 0)
            for (const auto& b : lastScreen)
                if (!b.empty()) shown += show(b.data());
        rs->close(&st);
        s->free(&st);
        return shown;
    }
};

// ------------------------------------------------------------------------------- Kestrel

struct KestrelList {
    QTemporaryDir folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<TdtmSistema> sistema;
    std::unique_ptr<TdtmQuennet> quennet;

    explicit KestrelList(const QString& path) {
        QFile ini(folder.path() + QStringLiteral("/sistema.ini"));
        ini.open(QIODevice::WriteOnly);
        ini.write(QStringLiteral("[Dados]\nDir=%1\n[Sistema]\nAjustarDataHora=false\n").arg(path).toUtf8());
        ini.close();
        sistema = std::make_unique<TdtmSistema>(dialogs, folder.path(), QStringList{}, QStringLiteral("1.0.0"));
        if (!sistema->DataModuleCreate()) return;
        quennet = std::make_unique<TdtmQuennet>(*sistema);
        // A failed financial module leaves quennet null, which once() checks before running.
        if (!quennet->DataModuleCreate()) quennet.reset();
    }
    qsizetype run(bool all) {
        Dataset& c = quennet->tblClientes;
        c.open();
        DatasetModel model(&c);
        model.setColumns(kColumns);
        int first = 0;
        if (all) {
            // Fetches until the model reports nothing more, which reads every row. first is then
            // rowCount minus 50: 100,000 rows give first = 99,950.
            while (model.canFetchMore({}))
                model.fetchMore({});
            first = std::max(0, model.rowCount() - kScreen);
        }
        qsizetype shown = 0;
        // Reading data() for every cell makes the model produce the calculated and lookup fields;
        // the string lengths are summed as on the raw side.
        for (int r = first; r < first + kScreen && r < model.rowCount(); ++r)
            for (int col = 0; col < model.columnCount(); ++col)
                shown += model.index(r, col).data().toString().size();
        return shown;
    }
};

// One measurement in this process: prints "ms=<time> peak_mb=<peak RSS> text=<characters>".
int once(const QString& mode) {
    // A "-all" suffix reads every row; any other suffix shows the first screen. A "raw" prefix
    // picks the raw reader; anything else picks the program.
    const bool all = mode.endsWith(QLatin1String("-all"));
    qsizetype shown = 0;
    QElapsedTimer t;
    if (mode.startsWith(QLatin1String("raw"))) {
        RawList l(QFile::encodeName(g_database).toStdString());
        // The timer starts after attaching and setup, here and on the program's side. Only the
        // list read and display are timed.
        t.start();
        shown = l.run(all ? -1 : kScreen);
    } else {
        KestrelList l(g_database);
        if (!l.quennet) {
            fprintf(stderr, "could not start on %s: %s\n", qPrintable(g_database), qPrintable(l.dialogs.lastText()));
            return 1;
        }
        t.start();
        shown = l.run(all);
    }
    const double ms = double(t.nsecsElapsed()) / 1e6;
    // The peak covers the whole process, setup included, unlike the time.
    printf("ms=%.3f peak_mb=%.1f text=%lld\n", ms, double(peakRssKb()) / 1024.0, (long long)shown);
    return 0;
}

// Each iteration starts a raw child and then a program child for the times. When memory is asked
// for, it starts two more for the peaks, so the all-rows benchmark runs four processes per pair.
void inFreshProcesses(benchmark::State& state, const char* name, const char* what, bool memory) {
    const QString self = QCoreApplication::applicationFilePath();
    const QStringList db{QStringLiteral("--database=") + g_database};
    paired::Result times, peaks;
    for (auto _ : state) {
        const double r = paired::figureOf(self, QStringList{QStringLiteral("--once=raw-%1").arg(what)} + db, QStringLiteral("ms"));
        const double k = paired::figureOf(self, QStringList{QStringLiteral("--once=kestrel-%1").arg(what)} + db, QStringLiteral("ms"));
        // The children report milliseconds; they are converted to seconds because report()
        // multiplies by 1e3.
        times.add(r / 1e3, k / 1e3);
        if (memory) {
            peaks.add(paired::figureOf(self, QStringList{QStringLiteral("--once=raw-%1").arg(what)} + db, QStringLiteral("peak_mb")),
                      paired::figureOf(self, QStringList{QStringLiteral("--once=kestrel-%1").arg(what)} + db, QStringLiteral("peak_mb")));
        }
    }
    paired::report(state, name, times);
    if (memory) {
        // The peaks are medianed directly rather than through report(), so they get their own
        // counters.
        state.counters["raw_peak_mb"] = paired::median(peaks.raw);
        state.counters["kestrel_peak_mb"] = paired::median(peaks.kestrel);
        fprintf(stderr, "%s: peak memory raw %.0f MB, Kestrel %.0f MB\n", name,
                paired::median(peaks.raw), paired::median(peaks.kestrel));
    }
}

void BM_FirstScreenFreshProcess(benchmark::State& state) { inFreshProcesses(state, "customer list, first 50 rows, fresh process", "first", false); }
void BM_AllRowsFreshProcess(benchmark::State& state) { inFreshProcesses(state, "customer list, all rows, fresh process", "all", true); }

// Odd iteration counts make each median a middle element; with 9 pairs it is the fifth value after
// sorting.
BENCHMARK(BM_FirstScreenFreshProcess)->Unit(benchmark::kMillisecond)->Iterations(9)->UseRealTime();
BENCHMARK(BM_AllRowsFreshProcess)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

bool ensureDemo(const QString& path) {
    // An existing file is reused as it stands, which spares later runs the two-minute build.
    if (QFile::exists(path)) return true;
    QDir().mkpath(QFileInfo(path).path());
    fprintf(stderr, "building the demo database with 100,000 customers at %s\n", qPrintable(path));
    Connection c;
    ConnectionParams p;
    p.database = path;
    QString error;
    if (Schema::createDatabase(c, p, false) && DemoDatabase::fill(c, DemoOptions{100000, 40}, &error)) return true;
    // When the build fails, the partial file is removed so the next run builds it again.
    fprintf(stderr, "could not build it: %s %s\n", qPrintable(error), qPrintable(c.lastError().text()));
    QFile::remove(path);
    return false;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString mode;
    for (int i = 1; i < argc; ++i) {
        // The flags are scanned by hand before benchmark::Initialize; argv itself is left
        // unchanged here.
        if (strncmp(argv[i], "--database=", 11) == 0)
            g_database = QString::fromLocal8Bit(argv[i] + 11);
        else if (strncmp(argv[i], "--once=", 7) == 0)
            mode = QString::fromLocal8Bit(argv[i] + 7);
    }
    if (g_database.isEmpty()) g_database = QDir::tempPath() + QStringLiteral("/kestrel-bench/demo-100000.fdb");
    // Child mode takes one measurement and exits with its status, without starting the benchmark
    // library.
    if (!mode.isEmpty()) return once(mode);
    // The demo database is built before the benchmarks start, so no timed pair pays for the build.
    if (!ensureDemo(g_database)) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
