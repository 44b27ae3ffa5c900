#include "app/Startup.h"
#include "forms/QtDialogs.h"
#include "shell/DesktopSetup.h"
#include "shell/SingleInstance.h"
#include "shell/frmKestrel.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QScreen>
#include <QTextStream>

#include <csignal>

namespace {

const QString kDescription = QStringLiteral("Gestão de Serviços");

// The embedded database engine takes over SIGTERM and SIGINT when it starts, and then a
// "kill" leaves the program running. Give them back their ordinary meaning: end the
// process. Every write has been committed when it was made, so nothing is lost.
void endOnTerminate() {
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}

// Creating a database needs no display: it runs as a console program.
int createFromCommandLine(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption createDb(QStringLiteral("create-database"),
                                QStringLiteral("Cria um banco de dados vazio."),
                                QStringLiteral("arquivo"));
    QCommandLineOption createDemo(QStringLiteral("create-demo"),
                                  QStringLiteral("Cria um banco de dados de demonstração."),
                                  QStringLiteral("arquivo"));
    QCommandLineOption customers(QStringLiteral("customers"),
                                 QStringLiteral("Clientes da demonstração."), QStringLiteral("n"),
                                 QStringLiteral("300"));
    QCommandLineOption contracts(QStringLiteral("contracts"),
                                 QStringLiteral("Contratos da demonstração."), QStringLiteral("n"),
                                 QStringLiteral("40"));
    parser.addOptions({createDb, createDemo, customers, contracts});
    parser.process(app);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (parser.isSet(createDb))
        return startup::createDatabase(parser.value(createDb), false, 0, 0, out, err);
    return startup::createDatabase(parser.value(createDemo), true, parser.value(customers).toInt(),
                                   parser.value(contracts).toInt(), out, err);
}

} // namespace

int main(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg.startsWith("--create-database") || arg.startsWith("--create-demo") ||
            arg == "--help" || arg == "-h")
            return createFromCommandLine(argc, argv);
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrel"));
    QApplication::setApplicationVersion(QStringLiteral(KESTREL_VERSION));
    QApplication::setOrganizationName(QStringLiteral("Talvoren"));
    DesktopSetup::apply();

    QtDialogs qtDialogs;
    Dialogs& dialogs = qtDialogs;

    // One copy per user unless the user asks for another.
    SingleInstance instance;
    if (!instance.shouldStart(dialogs)) return 0;

    const QString programFolder = QCoreApplication::applicationDirPath();
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();

    // The data modules and the windows that live for the whole run, in the start-up order.
    KestrelSession session(dialogs, programFolder, arguments, QStringLiteral(KESTREL_VERSION),
                           kDescription);
    if (!session.start()) return 1;
    TfrmKestrel& frmKestrel = *session.mainWindow();
    QObject::connect(&instance, &SingleInstance::raiseRequested, &frmKestrel,
                     &TfrmKestrel::bringToFront);
    endOnTerminate();

    // Maximised; also where no window manager does it (a bare X display).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        frmKestrel.setGeometry(screen->availableGeometry());
    frmKestrel.showMaximized();
    return app.exec();
}
