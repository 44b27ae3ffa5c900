// The service invoice window on a large series: a fresh database with 20,000 invoices of one
// series (two labour lines each), then, over several runs, opening the window until it stands
// on the last invoice, a selection by number, and "Lançar Recebimentos" with a 12-instalment
// term on a bank account that numbers the slips. Prints each step's median.
//   bench_invoice_window [--invoices=N] [--runs=N]
#include "db/Connection.h"
#include "db/Query.h"
#include "db/Schema.h"
#include "db/TransactionScope.h"
#include "finance/dtmQuennet.h"
#include "forms/ScriptedDialogs.h"
#include "forms/WindowRegistry.h"
#include "services/ServicesWindows.h"
#include "services/dtmKestrel.h"
#include "services/movNotas.h"
#include "system/Context.h"
#include "system/dtmSistema.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Takes the vector by value so sorting leaves the caller's samples alone; for an even count it
// returns the upper middle value, e.g. {3, 1, 4, 2} sorts to {1, 2, 3, 4} and index 2 gives 3, and
// an empty vector gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Returns the success of Connection::execute so the setup inserts below can be chained with && and
// stop at the first failure.
bool run(Connection& c, const QString& sql, const QVariantMap& params = {}) { return c.execute(sql, params); }

// Removes any earlier file, then builds every row inside one TransactionScope: accounts, customer,
// receipt form, a 12-instalment term at 30-day steps, a bank account, series 1 and its numbering
// row, then the invoices.
bool fill(const QString& path, int invoices) {
    QFile::remove(path);
    Connection c;
    ConnectionParams p;
    p.database = path;
    p.password = qEnvironmentVariable("ISC_PASSWORD");
    if (!Schema::createDatabase(c, p, true))
        return false;
    TransactionScope scope(c);
    bool ok = run(c, QStringLiteral("INSERT INTO CTR_PLANOCONTAS (ID_PLANOCONTA, TX_TITULO, TP_CONTA, TP_SITUACAO, "
                                    "TP_CONTACORRENTE) VALUES (801, 'BANCO', 'A', 'A', 'S')")) &&
              run(c, QStringLiteral("INSERT INTO CTR_PLANOCONTAS (ID_PLANOCONTA, TX_TITULO) VALUES (802, 'CLIENTE')")) &&
              run(c, QStringLiteral("INSERT INTO CTR_CLIENTES (ID_CLIENTE, TX_NOME, TP_SITUACAO, ID_PLANOCONTA) "
                                    "VALUES (1, 'CLIENTE DE TESTE', 'A', 802)")) &&
              run(c, QStringLiteral("INSERT INTO CTR_FORMASRECEBIMENTO (ID_FORMARECEBIMENTO, TX_DESCRICAO) VALUES "
                                    "(601, 'BOLETO')")) &&
              run(c, QStringLiteral("INSERT INTO CTR_PRAZOSRECEBIMENTO (ID_PRAZORECEBIMENTO, TX_DESCRICAO, TP_PRAZO, "
                                    "NR_PARCELAS, NR_PRAZO_1, NR_PRAZO_2, NR_PRAZO_3, NR_PRAZO_4, NR_PRAZO_5, "
                                    "NR_PRAZO_6, NR_PRAZO_7, NR_PRAZO_8, NR_PRAZO_9, NR_PRAZO_10, NR_PRAZO_11, "
                                    "NR_PRAZO_12) VALUES (701, '12X', 'P', 12, 30, 60, 90, 120, 150, 180, 210, 240, "
                                    "270, 300, 330, 360)")) &&
              run(c, QStringLiteral("INSERT INTO CTR_CONTASBANCARIAS (ID_CONTABANCARIA, TX_DESCRICAO, ID_PLANOCONTA, "
                                    "ID_FORMARECEBIMENTO, TP_DOCUMENTO, CD_DOCUMENTO) VALUES (901, 'BANCO', 801, 601, "
                                    "'A', '00000')")) &&
              run(c, QStringLiteral("INSERT INTO SRV_SERIES (ID_SERIE, CD_SERIE, TX_DESCRICAO, TP_SITUACAO) VALUES "
                                    "(1, '1', 'Série 1', 'A')")) &&
              run(c, QStringLiteral("INSERT INTO SIS_NUMERACAO (TX_TABELA, TP_AUTOMATICO, CD_NUMERACAO) VALUES "
                                    "('SRV_NOTAS_001', 'S', :N)"),
                  {{QStringLiteral("N"), QStringLiteral("%1").arg(invoices, 5, 10, QLatin1Char('0'))}});
    // Prepared once and rebound per invoice; every invoice uses series 1, customer 1, form 601,
    // term 701 and credit account 801, with totals of 1200 that equal its two 600 lines.
    Query nota(c, QStringLiteral("INSERT INTO SRV_NOTAS (ID_NOTA, CD_NOTA, ID_SERIE, TP_SITUACAO, DT_EMISSAO, "
                                 "ID_CLIENTE, VL_SERVICOS, VL_SERVICOS_TOTAL, VL_TOTAL, VL_NOTA, ID_FORMARECEBIMENTO, "
                                 "ID_PRAZORECEBIMENTO, ID_CONTA_CREDITO) VALUES (:ID, :CD, 1, 'A', :DT, 1, 1200, "
                                 "1200, 1200, 1200, 601, 701, 801)"));
    // Each line is one unit at 600, so the two lines of an invoice add up to its 1200.
    Query linha(c, QStringLiteral("INSERT INTO SRV_NOTAS_SERVICOS (ID_ITEM, ID_NOTA, TX_DESCRICAO, NR_QUANTIDADE, "
                                  "VL_UNITARIO, VL_TOTAL) VALUES (:ID, :NOTA, 'Serviço prestado', 1, 600, 600)"));
    // Having ok in the loop condition stops the fill at the first failed insert.
    for (int i = 1; ok && i <= invoices; ++i) {
        nota.bind(QStringLiteral("ID"), i);
        // The number is zero-padded to five digits, e.g. 7 gives "00007"; arg's width is a
        // minimum, so numbers above 99999 print wider rather than being cut.
        nota.bind(QStringLiteral("CD"), QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')));
        // Issue dates cycle through 365 days from 2025-01-01, e.g. invoice 366 gets addDays(1),
        // which is 2025-01-02.
        nota.bind(QStringLiteral("DT"), QDateTime(QDate(2025, 1, 1).addDays(i % 365), QTime()));
        ok = nota.exec();
        for (int k = 0; ok && k < 2; ++k) {
            // Item keys i*2+k never collide across invoices: invoice 1 gets 2 and 3, invoice 2
            // gets 4 and 5.
            linha.bind(QStringLiteral("ID"), i * 2 + k);
            linha.bind(QStringLiteral("NOTA"), i);
            ok = linha.exec();
        }
    }
    // A SIS_CODIGOS row for SRV_ORDENS set 10 above the invoice count; like everything else it is
    // written only if every earlier step succeeded.
    ok = ok && run(c, QStringLiteral("INSERT INTO SIS_CODIGOS (TX_TABELA, ID_CODIGO) VALUES ('SRV_ORDENS', :N)"),
                   {{QStringLiteral("N"), invoices + 10}});
    // The scope is committed only when every insert succeeded.
    return ok && scope.commit();
}

} // namespace

int main(int argc, char** argv) {
    // Uses Qt's offscreen platform unless the caller chose one, so the windows can be shown
    // without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int invoices = 20000;
    int runs = 5;
    // Unknown arguments are ignored; a non-numeric value makes atoi return 0, which std::max
    // raises to 1.
    for (int i = 1; i < argc; ++i) {
        if (strncmp(argv[i], "--invoices=", 11) == 0)
            invoices = std::max(1, atoi(argv[i] + 11));
        else if (strncmp(argv[i], "--runs=", 7) == 0)
            runs = std::max(1, atoi(argv[i] + 7));
    }
    // A fixed path under the temp directory, so each run first deletes and rebuilds the same file.
    const QString dir = QDir::tempPath() + QStringLiteral("/kestrel-bench");
    QDir().mkpath(dir);
    const QString database = dir + QStringLiteral("/invoices.fdb");
    QElapsedTimer t;
    t.start();
    if (!fill(database, invoices)) {
        std::fprintf(stderr, "cannot make the database\n");
        return 1;
    }
    // The build time is printed on its own and takes no part in the medians.
    std::printf("database with %d invoices: %.0f ms\n", invoices, t.nsecsElapsed() / 1e6);

    // The folder holds sistema.ini naming the database and is passed to TdtmSistema below;
    // QTemporaryDir deletes it when main returns.
    QTemporaryDir folder;
    QFile ini(folder.path() + QStringLiteral("/sistema.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    ini.write(QStringLiteral("[Dados]\nDir=%1\n[Sistema]\nAjustarDataHora=false\n").arg(database).toUtf8());
    ini.close();
    ScriptedDialogs dialogs;
    // Construction order follows the dependencies: quennet takes sistema, and kestrel takes both.
    // DataModuleCreate runs in the same order and short-circuits on the first failure.
    TdtmSistema sistema(dialogs, folder.path(), QStringList{}, QStringLiteral("1.0.0"));
    if (!sistema.DataModuleCreate())
        return 1;
    sistema.CurrentUserId = 1;
    TdtmQuennet quennet(sistema);
    TdtmKestrel kestrel(sistema, quennet);
    if (!quennet.DataModuleCreate() || !kestrel.DataModuleCreate())
        return 1;
    // The registry has to hold the service windows before create can build TmovNotas by name; the
    // context carries pointers to stack objects that outlive every window.
    WindowRegistry windows;
    ServicesWindows::registerAll(windows);
    Context context;
    context.dialogs = &dialogs;
    context.sistema = &sistema;
    context.quennet = &quennet;
    context.kestrel = &kestrel;
    context.windows = &windows;

    std::vector<double> open, select, receivables;
    for (int r = 0; r < runs; ++r) {
        t.restart();
        // The unique_ptr deletes the window at the end of each run, so every run opens a fresh
        // one.
        std::unique_ptr<TmovNotas> w(
            qobject_cast<TmovNotas*>(windows.create(QStringLiteral("TmovNotas"), context, nullptr, 1)));
        // The open time covers creation, show and one pass of the event loop.
        w->show();
        QApplication::processEvents();
        open.push_back(t.nsecsElapsed() / 1e6);

        // The number typed is that of the middle invoice, e.g. 20000 invoices give "10000"; the
        // timer restarts after the typing, so only the click and the events it raises are
        // measured.
        w->pcClientes->setCurrentWidget(w->tabSelecionar);
        w->edtSelNota->setText(QStringLiteral("%1").arg(invoices / 2, 5, 10, QLatin1Char('0')));
        t.restart();
        QTest::mouseClick(w->btnSelecionar, Qt::LeftButton);
        QApplication::processEvents();
        select.push_back(t.nsecsElapsed() / 1e6);
        // Untimed: btnTodos is clicked and tblNotas is moved to its last record before editing.
        QTest::mouseClick(w->btnTodos, Qt::LeftButton);
        kestrel.tblNotas.last();

        // Edit mode and the Recebimentos tab are set before the timer restarts, so only the button
        // click is measured.
        w->navPrincipal->click(DBNavigator::Edit);
        w->pcClientes->setCurrentWidget(w->tabRecebimentos);
        t.restart();
        QTest::mouseClick(w->btnLancarRecebimentos, Qt::LeftButton);
        QApplication::processEvents();
        receivables.push_back(t.nsecsElapsed() / 1e6);
        // Term 701 has 12 instalments; a different count is reported, but the run goes on and its
        // time is still recorded.
        if (kestrel.tblNotasRecebimentos.recordCount() != 12)
            std::fprintf(stderr, "expected 12 receivables, got %d\n", kestrel.tblNotasRecebimentos.recordCount());
        // Posting before closing saves the edit; the unique_ptr then deletes the window.
        w->navPrincipal->click(DBNavigator::Post);
        w->close();
    }
    std::printf("open on the last invoice: %.1f ms\n", median(open));
    std::printf("selection by number:      %.1f ms\n", median(select));
    std::printf("12 receivables with slips: %.1f ms\n", median(receivables));
    return 0;
}
