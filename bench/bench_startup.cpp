// Start-up to the login window on the demo database scaled to 100,000 customers, embedded,
// beside a raw program that shows a window of the same kind after attaching and running one
// query. Each start is a fresh process; raw and program start in alternating pairs and the
// time is taken from main() to the login window painted.
//
//   bench_startup [--database=FILE] [google benchmark flags]
//   bench_startup --once=raw|kestrel --database=FILE    (one start; used by the pairs)
// Without --database the demo database of bench_customer_list is used
// ($TMPDIR/kestrel-bench/demo-100000.fdb, built by it when missing).
#include "RawFirebird.h"
#include "Paired.h"

#include "app/Startup.h"
#include "forms/ScriptedDialogs.h"
#include "shell/frmKestrel.h"
#include "system/frmLogin.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>

#include <cstdio>
#include <cstring>

namespace {

QString g_database;
QElapsedTimer g_clock;

// Takes the time when the login window (the program's, or `target`) is first painted.
class LoginShown : public QObject {
public:
    QObject* target = nullptr;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && (o == target || qobject_cast<TfrmLogin*>(o))) {
            printf("ms=%.3f\n", double(g_clock.nsecsElapsed()) / 1e6);
            fflush(stdout);
            std::_Exit(0);
        }
        return false;
    }
};

int rawStart() {
    raw::Db db(QFile::encodeName(g_database).toStdString());
    raw::Status st;
    Firebird::IStatement* s = db.prepare("SELECT COUNT(*) FROM SIS_USUARIOS");
    Firebird::IMessageMetadata* m = s->getOutputMetadata(&st);
    raw::Layout l(m);
    std::vector<unsigned char> buf(l.size);
    s->execute(&st, db.tx, nullptr, nullptr, m, buf.data());
    s->free(&st);
    QWidget main;
    main.setWindowTitle(QStringLiteral("Kestrel"));
    main.show();
    QDialog login(&main);
    login.setWindowTitle(QStringLiteral("Acesso ao Sistema"));
    auto* form = new QFormLayout(&login);
    form->addRow(QStringLiteral("Usuário"), new QLineEdit(&login));
    form->addRow(QStringLiteral("Senha"), new QLineEdit(&login));
    form->addRow(new QPushButton(QStringLiteral("OK"), &login));
    LoginShown watch;
    watch.target = &login;
    qApp->installEventFilter(&watch);
    login.show();
    return QApplication::exec();
}

int kestrelStart() {
    QTemporaryDir folder;
    QFile ini(folder.path() + QStringLiteral("/sistema.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write(QStringLiteral("[Dados]\nDir=%1\n[Sistema]\nAjustarDataHora=false\n").arg(g_database).toUtf8());
    ini.close();
    ScriptedDialogs dialogs;
    KestrelSession session(dialogs, folder.path(), {}, QStringLiteral("1.0.0"), QStringLiteral("Gestão de Serviços"));
    if (!session.start()) {
        fprintf(stderr, "start failed: %s\n", qPrintable(dialogs.lastText()));
        return 1;
    }
    // As main() does: the main window shown, and its timer brings up the login window. The
    // time is taken when that window has been shown and painted.
    LoginShown watch;
    qApp->installEventFilter(&watch);
    session.mainWindow()->show();
    QTimer::singleShot(10000, [] {
        fprintf(stderr, "no login window within 10 s\n");
        std::_Exit(1);
    });
    return QApplication::exec();
}

void BM_StartupToLogin(benchmark::State& state) {
    const QString self = QCoreApplication::applicationFilePath();
    const QStringList db{QStringLiteral("--database=") + g_database};
    paired::Result r;
    for (auto _ : state)
        r.add(paired::figureOf(self, QStringList{QStringLiteral("--once=raw")} + db, QStringLiteral("ms")) / 1e3,
              paired::figureOf(self, QStringList{QStringLiteral("--once=kestrel")} + db, QStringLiteral("ms")) / 1e3);
    paired::report(state, "start-up to the login window", r);
}
BENCHMARK(BM_StartupToLogin)->Unit(benchmark::kMillisecond)->Iterations(9)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    g_clock.start();
    QString mode;
    for (int i = 1; i < argc; ++i) {
        if (strncmp(argv[i], "--database=", 11) == 0)
            g_database = QString::fromLocal8Bit(argv[i] + 11);
        else if (strncmp(argv[i], "--once=", 7) == 0)
            mode = QString::fromLocal8Bit(argv[i] + 7);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (g_database.isEmpty()) g_database = QDir::tempPath() + QStringLiteral("/kestrel-bench/demo-100000.fdb");
    if (mode == QLatin1String("raw")) return rawStart();
    if (mode == QLatin1String("kestrel")) return kestrelStart();
    if (!QFile::exists(g_database)) {
        fprintf(stderr, "no database at %s (bench_customer_list builds it)\n", qPrintable(g_database));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
