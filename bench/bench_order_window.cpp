// The service order window on a large order list, driven the way a user drives it: open it
// (it stands on the last order, so the whole list is read), add an order with one service line,
// generate its 12 receivables, and print nothing. Prints each step's median over the runs.
//   bench_order_window [--orders=N] [--runs=N]
#include "customers/CrmWindows.h"
#include "customers/dtmAmbrel.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "db/Schema.h"
#include "db/TransactionScope.h"
#include "finance/dtmQuennet.h"
#include "forms/DBNavigator.h"
#include "forms/ScriptedDialogs.h"
#include "forms/WindowRegistry.h"
#include "services/ServicesWindows.h"
#include "services/dtmKestrel.h"
#include "services/movOrdensServico.h"
#include "system/Context.h"
#include "system/dtmSistema.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

// Sorts a copy; for an even count it returns the upper middle value, e.g. {5, 2, 8, 1} sorts to
// {1, 2, 5, 8} and gives 5, and an empty vector gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A second pass handles events posted while the first pass ran, so timed steps include follow-up
// work.
void settle() {
    QApplication::processEvents();
    QApplication::processEvents();
}

// Keys of the stored orders and lines, far above what the counters give the window.
constexpr int kFirstKey = 1000000;

// A database with `orders` orders of 50 customers, each with two service lines.
bool fill(const QString& path, int orders) {
    // Unlike the other benchmarks, createDatabase is called here with its third argument false;
    // every insert then runs in one scope, committed only if none failed.
    QFile::remove(path);
    Connection c;
    ConnectionParams p;
    p.database = path;
    p.password = qEnvironmentVariable("ISC_PASSWORD");
    if (!Schema::createDatabase(c, p, false))
        return false;
    TransactionScope scope(c);
    // Customers 1 to 50, which the orders cycle through.
    Query customer(c, QStringLiteral("INSERT INTO CTR_CLIENTES (ID_CLIENTE, TX_NOME) VALUES (:ID, :NOME)"));
    for (int i = 1; i <= 50; ++i) {
        customer.bindAll({{QStringLiteral("ID"), i}, {QStringLiteral("NOME"), QStringLiteral("CLIENTE %1").arg(i)}});
        if (!customer.exec())
            return false;
    }
    Query order(c, QStringLiteral("INSERT INTO SRV_ORDENS (ID_ORDEMSERVICO, CD_ORDEMSERVICO, ID_CLIENTE, TP_SITUACAO, "
                                  "DT_EMISSAO, VL_TOTAL, TL_DESCRICAO) VALUES (:ID, :CD, :CLI, 'A', :DT, 300, "
                                  "'REVISÃO PERIÓDICA')"));
    Query line(c, QStringLiteral("INSERT INTO SRV_ORDENS_SERVICOS (ID_ITEM, ID_ORDEMSERVICO, TX_DESCRICAO, "
                                 "NR_QUANTIDADE, VL_UNITARIO, VL_TOTAL) VALUES (:ID, :O, 'SERVIÇO', 1, 150, 150)"));
    const QDate first(2020, 1, 1);
    for (int i = 1; i <= orders; ++i) {
        // Customer i%50+1 cycles, e.g. i=49 gives 50 and i=50 gives 1; the date moves one day
        // every 20 orders, e.g. i=19 gives 2020-01-01 and i=20 gives 2020-01-02.
        order.bindAll({{QStringLiteral("ID"), kFirstKey + i},
                       {QStringLiteral("CD"), QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'))},
                       {QStringLiteral("CLI"), i % 50 + 1},
                       {QStringLiteral("DT"), first.addDays(i / 20).startOfDay()}});
        if (!order.exec())
            return false;
        for (int k = 0; k < 2; ++k) {
            // Line keys kFirstKey+i*2+k stay unique: order 1 gets 1000002 and 1000003, order 2
            // gets 1000004 and 1000005.
            line.bindAll({{QStringLiteral("ID"), kFirstKey + i * 2 + k}, {QStringLiteral("O"), kFirstKey + i}});
            if (!line.exec())
                return false;
        }
    }
    // Any failed exec has already returned false, so reaching the commit means every row was
    // inserted.
    return scope.commit();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int orders = 20000;
    int runs = 5;
    for (int i = 1; i < argc; ++i) {
        // A non-numeric value gives 0 from atoi, which std::max raises to 1.
        if (strncmp(argv[i], "--orders=", 9) == 0)
            orders = std::max(1, atoi(argv[i] + 9));
        else if (strncmp(argv[i], "--runs=", 7) == 0)
            runs = std::max(1, atoi(argv[i] + 7));
    }
    const QString dir = QDir::tempPath() + QStringLiteral("/kestrel-bench");
    QDir().mkpath(dir);
    const QString database = dir + QStringLiteral("/orders.fdb");
    QElapsedTimer t;
    t.start();
    if (!fill(database, orders)) {
        std::fprintf(stderr, "cannot build the database\n");
        return 1;
    }
    std::printf("database with %d orders: %.0f ms\n", orders, t.nsecsElapsed() / 1e6);

    QTemporaryDir folder;
    QFile ini(folder.path() + QStringLiteral("/sistema.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    ini.write(QStringLiteral("[Dados]\nDir=%1\n[Sistema]\nAjustarDataHora=false\n").arg(database).toUtf8());
    ini.close();
    ScriptedDialogs dialogs;
    TdtmSistema sistema(dialogs, folder.path(), QStringList{}, QStringLiteral("1.0.0"));
    // On failure, the last text shown through the scripted dialogs is printed to explain why.
    if (!sistema.DataModuleCreate()) {
        std::fprintf(stderr, "cannot start: %s\n", qPrintable(dialogs.lastText()));
        return 1;
    }
    sistema.CurrentUserId = 1;
    TdtmQuennet quennet(sistema);
    TdtmAmbrel ambrel(sistema, quennet);
    TdtmKestrel kestrel(sistema, quennet);
    // quennet must be created before ambrel and kestrel, which were constructed with it.
    if (!quennet.DataModuleCreate() || !ambrel.DataModuleCreate() || !kestrel.DataModuleCreate())
        return 1;
    // Term 900 and form 900 go in through the live connection; the new order names both at the
    // ID_FORMARECEBIMENTO and ID_PRAZORECEBIMENTO steps.
    sistema.connection().execute(QStringLiteral(
        "INSERT INTO CTR_PRAZOSRECEBIMENTO (ID_PRAZORECEBIMENTO, TX_DESCRICAO, TP_PRAZO, NR_PARCELAS, NR_PRAZO_1, "
        "NR_PRAZO_2, NR_PRAZO_3, NR_PRAZO_4, NR_PRAZO_5, NR_PRAZO_6, NR_PRAZO_7, NR_PRAZO_8, NR_PRAZO_9, NR_PRAZO_10, "
        "NR_PRAZO_11, NR_PRAZO_12) VALUES (900, '12X', 'P', 12, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330, "
        "360)"));
    sistema.connection().execute(QStringLiteral(
        "INSERT INTO CTR_FORMASRECEBIMENTO (ID_FORMARECEBIMENTO, TX_DESCRICAO) VALUES (900, 'BOLETO')"));
    WindowRegistry windows;
    CrmWindows::registerAll(windows);
    ServicesWindows::registerAll(windows);
    Context context;
    context.dialogs = &dialogs;
    context.sistema = &sistema;
    context.quennet = &quennet;
    context.ambrel = &ambrel;
    context.kestrel = &kestrel;
    context.windows = &windows;

    // The map groups samples by step name, and names fixes the order in which they are printed.
    std::map<std::string, std::vector<double>> steps;
    const char* names[] = {"open on the last order", "add an order with a service line", "generate 12 receivables",
                           "generate them again (replace)"};
    for (int run = 0; run < runs; ++run) {
        // QElapsedTimer::start also restarts a running timer, so each step is measured from here.
        t.start();
        std::unique_ptr<TmovOrdensServico> w(
            qobject_cast<TmovOrdensServico*>(windows.create(QStringLiteral("TmovOrdensServico"), context, nullptr)));
        // create or qobject_cast yields null if the window cannot be built as TmovOrdensServico;
        // the benchmark then stops.
        if (!w)
            return 1;
        w->show();
        QApplication::setActiveWindow(w.get());
        settle();
        steps[names[0]].push_back(t.nsecsElapsed() / 1e6);

        t.start();
        // The navigator's Insert starts a new order, whose fields and line are then set on the
        // datasets directly, not through widgets.
        w->navPrincipal->click(DBNavigator::Insert);
        Dataset& o = kestrel.tblOrdens;
        o.setValue(QStringLiteral("ID_CLIENTE"), 1);
        Dataset& lines = kestrel.tblOrdensServicos;
        lines.append();
        lines.setValue(QStringLiteral("TX_DESCRICAO"), QStringLiteral("SERVIÇO"));
        lines.setValue(QStringLiteral("NR_QUANTIDADE"), 2);
        lines.setValue(QStringLiteral("VL_UNITARIO"), 150.25);
        lines.post();
        o.setValue(QStringLiteral("DT_TERMINO"), QDate(2026, 1, 10).startOfDay());
        o.setValue(QStringLiteral("ID_FORMARECEBIMENTO"), 900);
        o.setValue(QStringLiteral("ID_PRAZORECEBIMENTO"), 900);
        settle();
        steps[names[1]].push_back(t.nsecsElapsed() / 1e6);

        // Two presses per run: the first is stored under "generate 12 receivables", the second
        // under "generate them again (replace)".
        for (int press = 0; press < 2; ++press) {
            t.start();
            QTest::mouseClick(w->btnLancarRecebimentos, Qt::LeftButton);
            settle();
            steps[names[2 + press]].push_back(t.nsecsElapsed() / 1e6);
        }
        // After the second press there must still be 12 receivables; otherwise every dialog text,
        // joined with '|', is printed and the program exits.
        if (kestrel.tblOrdensRecebimentos.recordCount() != 12) {
            std::fprintf(stderr, "expected 12 receivables, found %d: %s\n", kestrel.tblOrdensRecebimentos.recordCount(),
                         qPrintable(dialogs.texts().join(QLatin1Char('|'))));
            return 1;
        }
        // Post saves the new order before the window is closed and deleted.
        w->navPrincipal->click(DBNavigator::Post);
        w->close();
    }
    // Each name is left-aligned in 36 columns.
    for (const char* name : names)
        std::printf("%-36s median %8.1f ms over %d runs\n", name, median(steps[name]), runs);
    return 0;
}
