// GetNextId calls per second, embedded and over TCP against the local Firebird server
// (KESTREL_TEST_SERVER, KESTREL_TEST_SERVER_DIR and ISC_PASSWORD as the test script sets them),
// beside a raw program on the same database: one UPDATE ... RETURNING prepared once, executed
// and committed per key. Raw and GetNextId run in alternating batches of keys; the rates are
// per wall-clock second (the work is waiting on the server and the disk).
#include "RawFirebird.h"
#include "Paired.h"

#include "db/Schema.h"
#include "forms/ScriptedDialogs.h"
#include "system/dtmSistema.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const int kBatch = 100;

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

// The raw program: the counter's UPDATE ... RETURNING prepared once, a commit per key.
class RawCounter {
public:
    RawCounter(const QString& database, const char* table)
        : m_db(QFile::encodeName(database).toStdString(), qEnvironmentVariable("ISC_PASSWORD").toStdString()) {
        raw::Status st;
        m_stmt = m_db.prepare("UPDATE SIS_CODIGOS SET ID_CODIGO = COALESCE(ID_CODIGO, 0) + 1, "
                              "DT_ATUALIZACAO = ? WHERE TX_TABELA = ? RETURNING ID_CODIGO");
        m_in = std::make_unique<raw::Layout>(m_stmt->getInputMetadata(&st));
        m_out = std::make_unique<raw::Layout>(m_stmt->getOutputMetadata(&st));
        m_inBuf.assign(m_in->size, 0);
        m_outBuf.assign(m_out->size, 0);
        const auto& name = m_in->cols[1];
        const uint16_t len = uint16_t(strlen(table));
        memcpy(m_inBuf.data() + name.offset, &len, 2);
        memcpy(m_inBuf.data() + name.offset + 2, table, len);
    }
    ~RawCounter() {
        raw::Status st;
        m_stmt->free(&st);
    }
    int next() {
        raw::Status st;
        const QDateTime now = QDateTime::currentDateTime();
        ISC_TIMESTAMP ts;
        ts.timestamp_date = raw::master()->getUtilInterface()->encodeDate(
            unsigned(now.date().year()), unsigned(now.date().month()), unsigned(now.date().day()));
        ts.timestamp_time = ISC_TIME(now.time().msecsSinceStartOfDay() * 10);
        memcpy(m_inBuf.data() + m_in->cols[0].offset, &ts, sizeof ts);
        m_stmt->execute(&st, m_db.tx, m_in->meta, m_inBuf.data(), m_out->meta, m_outBuf.data());
        m_db.commit();
        return *reinterpret_cast<const int32_t*>(m_outBuf.data() + m_out->cols[0].offset);
    }

private:
    raw::Db m_db;
    Firebird::IStatement* m_stmt = nullptr;
    std::unique_ptr<raw::Layout> m_in, m_out;
    std::vector<unsigned char> m_inBuf, m_outBuf;
};

void drawKeys(benchmark::State& state, const char* name, TdtmSistema* s, const QString& database) {
    if (!s) {
        state.SkipWithError("could not start on the database");
        return;
    }
    // Two counters of the same table kind, so that neither waits for the other's row.
    s->GetNextId(QStringLiteral("CTR_RECEBIMENTOS"));
    s->GetNextId(QStringLiteral("CTR_PAGAMENTOS"));
    RawCounter raw(database, "CTR_PAGAMENTOS");
    int last = 0, lastRaw = 0;
    paired::run(
        state, name,
        [&] {
            for (int i = 0; i < kBatch; ++i) lastRaw = raw.next();
        },
        [&] {
            for (int i = 0; i < kBatch; ++i) last = s->GetNextId(QStringLiteral("CTR_RECEBIMENTOS"));
        },
        kBatch, " calls/s");
    if (last == 0 || lastRaw == 0)
        state.SkipWithError("a counter failed");
}

void BM_GetNextIdEmbedded(benchmark::State& state) {
    QTemporaryDir folder;
    ScriptedDialogs dialogs;
    const QString file = QDir::tempPath() + QStringLiteral("/kestrel-bench-numbering.fdb");
    auto s = startOn(file, file, folder, dialogs);
    drawKeys(state, "GetNextId embedded", s.get(), file);
}
BENCHMARK(BM_GetNextIdEmbedded)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    drawKeys(state, "GetNextId TCP", s.get(), host + QLatin1Char(':') + file);
}
BENCHMARK(BM_GetNextIdTcp)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
