// Bank slips of one account to one PDF: the billing run's slip printing (selection, slip
// fields, work table in the scratch database, three-part slip layout with barcode, PDF).
//
//   build/bench/bench_slips                      in-process runs, pages/s in the counters
//   build/bench/bench_slips --prepare=DIR [--slips=1000]
//                                                 a database, scratch database and sistema.ini
//   /usr/bin/time -v build/bench/bench_slips --whole=DIR --out=FILE.pdf
//                                                 the whole process as a user meets it: start,
//                                                 attach, modules, print, exit
// Compare with bench_slips_raw (the same page drawn with QPdfWriter alone).
#include "billing/relBoletos.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "db/Schema.h"
#include "db/TransactionScope.h"
#include "finance/dtmQuennet.h"
#include "forms/QtDialogs.h"
#include "system/Context.h"
#include "system/dtmSistema.h"
#include "system/dtmTemp.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

// Number of clients, receivables and slips, set by --slips. The pages/s counter counts this many
// pages per iteration.
int g_slips = 1000;
// One account id is used for the chart-of-accounts row, the bank account's ID_PLANOCONTA, every
// receivable's ID_CONTA_CREDITO and the print call.
constexpr int kAccount = 9001;

// Creates a fresh database, a scratch database and sistema.ini in dir. It returns false if any
// step fails.
bool prepare(const QString& dir) {
    QDir().mkpath(dir);
    const QString db = dir + QStringLiteral("/kestrel.fdb");
    const QString tempDb = dir + QStringLiteral("/temp.fdb");
    // The old files are removed first so the create calls start from nothing.
    QFile::remove(db);
    QFile::remove(tempDb);
    Connection c;
    ConnectionParams p;
    p.database = db;
    if (!Schema::createDatabase(c, p, false)) return false;
    Connection t;
    ConnectionParams tp;
    tp.database = tempDb;
    if (!Schema::createTempDatabase(t, tp, false)) return false;
    // The scratch database only has to exist; the print run attaches to it through sistema.ini.
    t.close();
    TransactionScope scope(c);
    bool ok = c.execute(QStringLiteral(
        "INSERT INTO CTR_CONFIGURACAO (ID_CONFIGURACAO, CD_CONTA_ATIVO, CD_CONTA_PASSIVO, CD_CONTA_RECEITAS, "
        "CD_CONTA_DESPESAS, CD_CONTA_CLIENTES, CD_CONTA_CONTASBANCARIAS, CD_CONTA_CONTASCAIXA) "
        "VALUES (1, '1', '2', '3', '4', '1.1.03', '1.1.02', '1.1.01')"));
    // Each insert is chained with ok &&, so nothing more runs after the first failure.
    ok = ok && c.execute(QStringLiteral(
                  "INSERT INTO CTR_PLANOCONTAS (ID_PLANOCONTA, TX_TITULO, CD_CLASSIFICACAO, TP_CONTA, TP_GRUPO, "
                  "TP_CONTACORRENTE, TP_SITUACAO) VALUES (:ID, 'Itaú Centro', '1.1.02', 'A', 'A', 'S', 'A')"),
              {{QStringLiteral("ID"), kAccount}});
    ok = ok && c.execute(QStringLiteral(
                  "INSERT INTO CTR_CONTASBANCARIAS (ID_CONTABANCARIA, TX_DESCRICAO, ID_PLANOCONTA, TP_SITUACAO, "
                  "TX_TITULAR, TX_BANCO, CD_BANCO, CD_BANCO_DV, CD_AGENCIA, CD_CONTA, CD_CONTA_DV, TP_COBRANCA, "
                  "VL_COBRANCA, CD_COBRANCA, TX_LOCALPAGAMENTO_1, TX_LOCALPAGAMENTO_2) VALUES (1, 'Itaú Centro', "
                  ":P, 'A', 'Oficina Mecânica Ação Ltda', 'Banco Itaú S.A.', '341', '7', '0057', '12345', '7', "
                  "'B', 2.5, '341-109', 'ATÉ O VENCIMENTO PAGUE EM QUALQUER BANCO', "
                  "'APÓS O VENCIMENTO SOMENTE NO ITAÚ')"),
              {{QStringLiteral("P"), kAccount}});
    // For each client: a chart account with id 100000 + i, a client row pointing to it, and a
    // receivable debiting that account and crediting kAccount.
    Query plano(c, QStringLiteral("INSERT INTO CTR_PLANOCONTAS (ID_PLANOCONTA, TX_TITULO, CD_CLASSIFICACAO, "
                                  "TP_CONTA, TP_GRUPO, TP_SITUACAO) VALUES (:ID, :T, '1.1.03', 'A', 'A', 'A')"));
    Query cliente(c, QStringLiteral(
                         "INSERT INTO CTR_CLIENTES (ID_CLIENTE, CD_CLIENTE, TX_NOME, TP_CLIENTE, TX_CNPJ, "
                         "ID_PLANOCONTA, TX_COB_ENDERECO, NR_COB_NUMERO, TX_COB_BAIRRO, TX_COB_CIDADE, "
                         "TX_COB_ESTADO, TX_COB_CEP) VALUES (:ID, :CD, :NOME, 'J', '11.222.333/0001-81', :P, "
                         "'Rua das Acácias', :N, 'Centro', 'Campinas', 'SP', '13010-000')"));
    Query rec(c, QStringLiteral(
                     "INSERT INTO CTR_RECEBIMENTOS (ID_RECEBIMENTO, TP_RECEBIMENTO, TP_SITUACAO, TP_LANCAMENTO, "
                     "ID_LANCAMENTO, CD_CREDITO, DT_EMISSAO, DT_VENCIMENTO, VL_DOCUMENTO, NR_PARCELA, NR_PARCELAS, "
                     "TX_DESCRICAO, TX_REFERENCIA, TL_INSTRUCOES, TL_MENSAGENS, ID_CONTA_CREDITO, ID_CONTA_DEBITO) "
                     "VALUES (:ID, 'R', 'A', 'CTR', :ID, :DOC, :EMISSAO, :VENC, :VALOR, 1, 1, 'Manutenção mensal', "
                     "'01/2026', 'NÃO RECEBER APÓS 30 DIAS DO VENCIMENTO', :MSG, :CONTA, :DEBITO)"));
    // ok is also checked in the loop condition, so the loop stops at the first failed insert.
    for (int i = 1; ok && i <= g_slips; ++i) {
        plano.bind(QStringLiteral("ID"), 100000 + i);
        plano.bind(QStringLiteral("T"), QStringLiteral("Cliente %1").arg(i));
        cliente.bind(QStringLiteral("ID"), i);
        cliente.bind(QStringLiteral("CD"), QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')));
        cliente.bind(QStringLiteral("NOME"), QStringLiteral("Cliente Comércio e Serviços %1 Ltda").arg(i));
        cliente.bind(QStringLiteral("P"), 100000 + i);
        cliente.bind(QStringLiteral("N"), i);
        rec.bind(QStringLiteral("ID"), i);
        rec.bind(QStringLiteral("DOC"), QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')));
        rec.bind(QStringLiteral("EMISSAO"), QDate(2026, 1, 2));
        // Due dates spread over 28 days from a base date; for example, i = 30 gives 30 % 28 = 2
        // days after it.
        rec.bind(QStringLiteral("VENC"), QDate(2026, 2, 10).addDays(i % 28));
        rec.bind(QStringLiteral("VALOR"), 150.0 + (i % 1000) / 100.0);
        rec.bind(QStringLiteral("MSG"), QStringLiteral("CONTRATO %1\rAPÓS O VENCIMENTO MULTA DE R$ 3,00").arg(i));
        rec.bind(QStringLiteral("CONTA"), kAccount);
        rec.bind(QStringLiteral("DEBITO"), 100000 + i);
        ok = plano.exec() && cliente.exec() && rec.exec();
    }
    ok = ok && scope.commit();
    c.close();
    QFile ini(dir + QStringLiteral("/sistema.ini"));
    ok = ok && ini.open(QIODevice::WriteOnly);
    // sistema.ini points the modules at both databases and turns off AjustarDataHora.
    ini.write(QStringLiteral("[Dados]\nDir=%1\n[Temp]\nDir=%2\n[Sistema]\nAjustarDataHora=false\n")
                  .arg(db, tempDb)
                  .toUtf8());
    return ok;
}

// The modules of a run on the prepared folder, and the slip window.
struct Run {
    QtDialogs dialogs;
    std::unique_ptr<TdtmSistema> sistema;
    std::unique_ptr<TdtmQuennet> quennet;
    std::unique_ptr<TdtmTemp> temp;
    Context context;
    std::unique_ptr<TrelBoletos> rel;

    // Order matters: sistema is created first because temp and quennet are built from it. The
    // context is filled only once all three exist, and rel comes last because it takes the
    // context. It returns false at the first module whose DataModuleCreate fails.
    bool start(const QString& dir) {
        sistema = std::make_unique<TdtmSistema>(dialogs, dir + QLatin1Char('/'), QStringList{},
                                                QStringLiteral("1.0.0"));
        if (!sistema->DataModuleCreate()) return false;
        temp = std::make_unique<TdtmTemp>(*sistema);
        if (!temp->DataModuleCreate()) return false;
        quennet = std::make_unique<TdtmQuennet>(*sistema);
        if (!quennet->DataModuleCreate()) return false;
        context.dialogs = &dialogs;
        context.sistema = sistema.get();
        context.temp = temp.get();
        context.quennet = quennet.get();
        rel = std::make_unique<TrelBoletos>(context);
        return true;
    }
    // Resets in an explicit order: the slip window first, since it holds the context, then the
    // modules, with sistema last because the others were built from it.
    ~Run() {
        rel.reset();
        quennet.reset();
        temp.reset();
        sistema.reset();
    }
};

// Set by main before the benchmarks run; both prepare and BM_SlipsToPdf use it.
QString g_dir;

// Every iteration writes the same PDF path, replacing the previous file.
void BM_SlipsToPdf(benchmark::State& state) {
    Run run;
    if (!run.start(g_dir)) {
        state.SkipWithError("could not start");
        return;
    }
    const QString pdf = g_dir + QStringLiteral("/boletos.pdf");
    for (auto _ : state)
        if (!run.rel->ImprimirConta(kAccount, {}, {}, pdf)) state.SkipWithError("print failed");
    // kIsRate divides by the elapsed time. For example, 1000 slips times 3 iterations over 6 s
    // gives 500 pages/s.
    state.counters["pages/s"] =
        benchmark::Counter(double(g_slips) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SlipsToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QElapsedTimer clock;
    // The clock starts before QApplication, so the time printed by --whole covers the whole
    // process start.
    clock.start();
    QApplication app(argc, argv);
    QString prepareDir, wholeDir, out;
    for (int i = 1; i < argc; ++i) {
        if (strncmp(argv[i], "--slips=", 8) == 0) g_slips = atoi(argv[i] + 8);
        else if (strncmp(argv[i], "--prepare=", 10) == 0) prepareDir = QString::fromLocal8Bit(argv[i] + 10);
        else if (strncmp(argv[i], "--whole=", 8) == 0) wholeDir = QString::fromLocal8Bit(argv[i] + 8);
        else if (strncmp(argv[i], "--out=", 6) == 0) out = QString::fromLocal8Bit(argv[i] + 6);
    }
    // Prepare mode only builds the folder and exits without running any benchmark.
    if (!prepareDir.isEmpty()) {
        if (!prepare(prepareDir)) {
            fprintf(stderr, "could not prepare %s\n", qPrintable(prepareDir));
            return 1;
        }
        return 0;
    }
    // Whole mode prints once and reports the time since the start of main, including attaching and
    // module creation.
    if (!wholeDir.isEmpty()) {
        Run run;
        if (!run.start(wholeDir)) return 1;
        const bool ok = run.rel->ImprimirConta(kAccount, {}, {}, out);
        fprintf(stderr, "%s in %lld ms\n", ok ? "printed" : "FAILED", clock.elapsed());
        return ok ? 0 : 1;
    }
    g_dir = QDir::tempPath() + QStringLiteral("/kestrel-bench-slips-%1").arg(getpid());
    if (!prepare(g_dir)) {
        fprintf(stderr, "could not prepare %s\n", qPrintable(g_dir));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Removes the folder along with both databases, sistema.ini and boletos.pdf.
    QDir(g_dir).removeRecursively();
    return 0;
}
