// GetNextId calls per second, embedded and over TCP against the local Firebird server
// (KESTREL_TEST_SERVER, KESTREL_TEST_SERVER_DIR and ISC_PASSWORD as the test script sets them).
#include "db/Schema.h"
#include "forms/ScriptedDialogs.h"
#include "system/dtmSistema.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Creates a database at `path` (a bare path or host:path) and a program folder naming it.
std::unique_ptr<TdtmSistema> startOn(const QString& database, const QString& filePath,
                                     QTemporaryDir& folder, ScriptedDialogs& dialogs) {
    QFile::remove(filePath);
    Connection c;
    ConnectionParams p;
    p.database = filePath;
    if (!Schema::createDatabase(c, p, true))
        return nullptr;
    c.close();
    QFile::setPermissions(filePath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther |
                                        QFile::ReadGroup | QFile::WriteGroup);
    QFile ini(folder.path() + QStringLiteral("/sistema.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write(QStringLiteral("[Dados]\nDir=%1\n[Sistema]\nAjustarDataHora=false\n").arg(database).toUtf8());
    ini.close();
    auto s = std::make_unique<TdtmSistema>(dialogs, folder.path(), QStringList{}, QString());
    if (!s->DataModuleCreate())
        return nullptr;
    return s;
}

void drawKeys(benchmark::State& state, TdtmSistema* s) {
    if (!s) {
        state.SkipWithError("could not start on the database");
        return;
    }
    int last = 0;
    for (auto _ : state)
        last = s->GetNextId(QStringLiteral("CTR_RECEBIMENTOS"));
    if (last == 0)
        state.SkipWithError("GetNextId failed");
    state.counters["calls/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_GetNextIdEmbedded(benchmark::State& state) {
    QTemporaryDir folder;
    ScriptedDialogs dialogs;
    const QString file = QDir::tempPath() + QStringLiteral("/kestrel-bench-numbering.fdb");
    auto s = startOn(file, file, folder, dialogs);
    drawKeys(state, s.get());
}
BENCHMARK(BM_GetNextIdEmbedded)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_GetNextIdTcp(benchmark::State& state) {
    const QString host = qEnvironmentVariable("KESTREL_TEST_SERVER");
    const QString dir = qEnvironmentVariable("KESTREL_TEST_SERVER_DIR");
    if (host.isEmpty() || dir.isEmpty()) {
        state.SkipWithError("no Firebird server configured");
        return;
    }
    QTemporaryDir folder;
    ScriptedDialogs dialogs;
    const QString file = dir + QStringLiteral("/bench-numbering.fdb");
    auto s = startOn(host + QLatin1Char(':') + file, file, folder, dialogs);
    drawKeys(state, s.get());
}
BENCHMARK(BM_GetNextIdTcp)->Iterations(2000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
