// The customer window on a large register, driven the way a user drives it: open it until the
// first rows show, jump to a letter, run a selection by name, come back to the window at the
// last row (the re-read on activation), and read every row. Prints each step's median over
// the runs and the peak memory of the process.
//   bench_customer_window --database=FILE [--runs=N] [--pictures=FOLDER] [--open-only]
// --open-only stops each run once the first rows show (to profile the opening alone).
// With --pictures, a picture of every page of the window (and of its sub-pages) is saved
// there first, to look at the layout on real data.
// Make the file with "kestrel --create-demo FILE --customers 100000"; the first opening of
// the first run is the cold one (a fresh process, nothing cached by the program).
#include "customers/CrmWindows.h"
#include "customers/cadClientes.h"
#include "customers/dtmAmbrel.h"
#include "db/Dataset.h"
#include "db/DatasetModel.h"
#include "finance/dtmQuennet.h"
#include "forms/DBGrid.h"
#include "forms/ScriptedDialogs.h"
#include "forms/WindowRegistry.h"
#include "system/Context.h"
#include "system/dtmSistema.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

long peakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Lets the window paint what the step left, as the event loop does before the user sees it.
void settle() {
    QApplication::processEvents();
    QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString database;
    int runs = 5;
    QString pictures;
    bool openOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (strncmp(argv[i], "--database=", 11) == 0)
            database = QString::fromLocal8Bit(argv[i] + 11);
        else if (strncmp(argv[i], "--runs=", 7) == 0)
            runs = std::max(1, atoi(argv[i] + 7));
        else if (strcmp(argv[i], "--open-only") == 0)
            openOnly = true;
        else if (strncmp(argv[i], "--pictures=", 11) == 0)
            pictures = QString::fromLocal8Bit(argv[i] + 11);
    }
    if (database.isEmpty() || !QFile::exists(database)) {
        std::fprintf(stderr, "usage: bench_customer_window --database=FILE [--runs=N]\n"
                             "make FILE with: kestrel --create-demo FILE --customers 100000\n");
        return 2;
    }

    QTemporaryDir folder;
    QFile ini(folder.path() + QStringLiteral("/sistema.ini"));
    if (!ini.open(QIODevice::WriteOnly)) return 1;
    ini.write(QStringLiteral("[Dados]\nDir=%1\n[Sistema]\nAjustarDataHora=false\n")
                  .arg(database)
                  .toUtf8());
    ini.close();

    QElapsedTimer total;
    total.start();
    ScriptedDialogs dialogs;
    TdtmSistema sistema(dialogs, folder.path(), QStringList{}, QStringLiteral("1.0.0"));
    if (!sistema.DataModuleCreate()) {
        std::fprintf(stderr, "cannot start: %s\n", qPrintable(dialogs.lastText()));
        return 1;
    }
    sistema.CurrentUserId = 1;
    TdtmQuennet quennet(sistema);
    TdtmAmbrel ambrel(sistema, quennet);
    if (!quennet.DataModuleCreate() || !ambrel.DataModuleCreate()) return 1;
    WindowRegistry windows;
    CrmWindows::registerAll(windows);
    Context context;
    context.dialogs = &dialogs;
    context.sistema = &sistema;
    context.quennet = &quennet;
    context.ambrel = &ambrel;
    context.windows = &windows;
    const double startupMs = total.nsecsElapsed() / 1e6;

    if (!pictures.isEmpty()) {
        std::unique_ptr<TcadClientes> w(qobject_cast<TcadClientes*>(
            windows.create(QStringLiteral("TcadClientes"), context, nullptr)));
        if (!w) return 1;
        w->show();
        settle();
        int n = 0;
        for (int page = 0; page < w->pcClientes->count(); ++page) {
            w->pcClientes->setCurrentIndex(page);
            settle();
            const QList<QTabWidget*> inner = w->pcClientes->widget(page)->findChildren<QTabWidget*>();
            const int sub = inner.isEmpty() ? 1 : inner.first()->count();
            for (int i = 0; i < sub; ++i) {
                if (!inner.isEmpty()) inner.first()->setCurrentIndex(i);
                settle();
                w->grab().save(QStringLiteral("%1/clientes-%2.png").arg(pictures).arg(++n, 2, 10,
                                                                                QLatin1Char('0')));
            }
        }
        w->close();
    }

    std::map<std::string, std::vector<double>> steps;
    const char* order[] = {"open to first rows", "  of which building the window", "letter jump (M)", "selection by name",
                           "re-read on activation at the last row", "read every row"};
    int rowsRead = 0;
    QElapsedTimer t;
    for (int run = 0; run < runs; ++run) {
        t.start();
        std::unique_ptr<TcadClientes> w(qobject_cast<TcadClientes*>(
            windows.create(QStringLiteral("TcadClientes"), context, nullptr)));
        if (!w) return 1;
        steps["  of which building the window"].push_back(t.nsecsElapsed() / 1e6);
        w->show();
        QApplication::setActiveWindow(w.get());
        settle();
        if (quennet.tblClientes.fetchedCount() == 0) {
            std::fprintf(stderr, "the window showed no customer\n");
            return 1;
        }
        steps["open to first rows"].push_back(t.nsecsElapsed() / 1e6);
        if (openOnly) {
            w->close();
            continue;
        }

        t.start();
        QTest::mouseClick(w->btnLetras.at('M' - 'A'), Qt::LeftButton);
        settle();
        steps["letter jump (M)"].push_back(t.nsecsElapsed() / 1e6);

        w->pcClientes->setCurrentWidget(w->tabSelecionar);
        settle();
        auto* nome = w->findChild<QLineEdit*>(QStringLiteral("sel_Nome"));
        if (!nome) return 1;
        nome->setFocus();
        QTest::keyClicks(nome, QStringLiteral("SILVA"));
        t.start();
        QTest::mouseClick(w->btnSelecionar, Qt::LeftButton);
        settle();
        steps["selection by name"].push_back(t.nsecsElapsed() / 1e6);
        nome->clear();
        QTest::mouseClick(w->btnSelecionar, Qt::LeftButton); // back to every customer
        settle();

        quennet.tblClientes.last();
        settle();
        t.start();
        QApplication::setActiveWindow(nullptr);
        QApplication::setActiveWindow(w.get());
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(w.get(), &activate);
        settle();
        steps["re-read on activation at the last row"].push_back(t.nsecsElapsed() / 1e6);

        t.start();
        quennet.tblClientes.first();
        rowsRead = quennet.tblClientes.recordCount();
        quennet.tblClientes.last();
        settle();
        steps["read every row"].push_back(t.nsecsElapsed() / 1e6);

        w->close();
        w.reset();
        settle();
    }

    std::printf("customer window, %d customers, %d runs (module start-up %.1f ms)\n", rowsRead,
                runs, startupMs);
    for (const char* name : order) {
        const auto& v = steps[name];
        if (v.empty()) continue;
        std::printf("  %-40s first %8.1f ms   median %8.1f ms\n", name, v.front(), median(v));
    }
    std::printf("  peak memory %ld MB\n", peakRssMb());
    return 0;
}
