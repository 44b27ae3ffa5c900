#include "customers/CrmWindows.h"
#include "customers/dtmAmbrel.h"
#include "customers/dtmCep.h"
#include "db/Connection.h"
#include "db/Schema.h"
#include "finance/FinanceWindows.h"
#include "finance/dtmQuennet.h"
#include "forms/QtDialogs.h"
#include "forms/WindowRegistry.h"
#include "shell/DesktopSetup.h"
#include "shell/SingleInstance.h"
#include "shell/frmKestrel.h"
#include "shell/frmSplash.h"
#include "system/Context.h"
#include "system/DemoDatabase.h"
#include "system/IniFile.h"
#include "system/cadConfiguracao.h"
#include "system/dtmSistema.h"
#include "system/dtmTemp.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QPointer>
#include <QScreen>
#include <QTextStream>

#include <memory>

#include <csignal>

namespace {

const QString kDescription = QStringLiteral("Gestão de Serviços");

int fail(const QString& message) {
    QTextStream(stderr) << message << Qt::endl;
    return 1;
}

// kestrel --create-database PATH / --create-demo PATH: build a new database (and the scratch
// database beside it) without opening any window; the demo fills it after the schema.
int createDatabase(const QString& path, bool demo, int customers, int contracts) {
    Connection c;
    QString lastError;
    c.setErrorHandler([&](const DbError& e) { lastError = e.text(); });
    ConnectionParams params;
    params.database = path;
    params.password = qEnvironmentVariable("ISC_PASSWORD");
    if (!Schema::createDatabase(c, params))
        return fail(
            QStringLiteral("Não foi possível criar o banco de dados %1:\n%2").arg(path, lastError));
    if (demo) {
        DemoOptions options;
        options.customers = customers;
        options.contracts = contracts;
        QString error;
        if (!DemoDatabase::fill(c, options, &error))
            return fail(QStringLiteral("Não foi possível preencher o banco de demonstração %1:\n%2")
                            .arg(path, error.isEmpty() ? lastError : error));
    }
    Connection temp;
    temp.setErrorHandler([&](const DbError& e) { lastError = e.text(); });
    ConnectionParams tempParams = params;
    tempParams.database = Schema::tempDatabasePathFor(path);
    if (!Schema::createTempDatabase(temp, tempParams))
        return fail(QStringLiteral("Não foi possível criar o banco de dados %1:\n%2")
                        .arg(tempParams.database, lastError));
    QTextStream(stdout) << "Banco de dados criado: " << path << Qt::endl;
    return 0;
}

// The windows of every area, by name. A menu item whose window is not registered opens a
// placeholder; adding a window is one line here.
void registerWindows(WindowRegistry& windows) {
    FinanceWindows::registerAll(windows);
    CrmWindows::registerAll(windows);
    windows.add(QStringLiteral("TcadConfiguracao"),
                [](Context& c, QWidget* parent, const QVariant&) {
                    return new TcadConfiguracao(c, parent);
                });
}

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
    if (parser.isSet(createDb)) return createDatabase(parser.value(createDb), false, 0, 0);
    return createDatabase(parser.value(createDemo), true, parser.value(customers).toInt(),
                          parser.value(contracts).toInt());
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
    TdtmSistema sistema(dialogs, programFolder, arguments, QStringLiteral(KESTREL_VERSION));
    if (!sistema.DataModuleCreate()) return 1;
    WindowRegistry windows;
    registerWindows(windows);
    Context context;
    context.dialogs = &dialogs;
    context.sistema = &sistema;
    context.windows = &windows;

    TfrmKestrel frmKestrel(context);
    frmKestrel.setVersionInfo(kDescription, QStringLiteral(KESTREL_VERSION));
    IniFile ini;
    if (ini.load(sistema.ProgramFolder + QStringLiteral("sistema.ini")) &&
        ini.contains(QStringLiteral("Sistema"), QStringLiteral("Backup")))
        frmKestrel.setBackupCommand(ini.value(QStringLiteral("Sistema"), QStringLiteral("Backup")));
    QObject::connect(&instance, &SingleInstance::raiseRequested, &frmKestrel,
                     &TfrmKestrel::bringToFront);

    auto splash = std::make_unique<TfrmSplash>(kDescription, QStringLiteral(KESTREL_VERSION));
    // Windows created hidden and kept for the whole run, when this version has them.
    QPointer<QWidget> relBoletos =
        windows.create(QStringLiteral("TrelBoletos"), context, &frmKestrel);
    TdtmTemp temp(sistema);
    temp.DataModuleCreate(); // the scratch database is optional: failures are silent
    context.temp = &temp;
    QPointer<QWidget> exportarClientes =
        windows.create(QStringLiteral("TfrmExportarClientes"), context, &frmKestrel);

    splash->show();
    splash->repaint();
    QApplication::processEvents();

    // The remaining data modules, in their order (postal codes, CRM, financial, human
    // resources, stock, services, production, labour outsourcing): those this version has.
    TdtmCep cep(sistema);
    cep.DataModuleCreate();
    context.cep = &cep;
    TdtmQuennet quennet(sistema);
    if (!quennet.DataModuleCreate() || dialogs.programEnded()) return 1;
    context.quennet = &quennet;
    // The CRM module reads the financial one, so it follows it.
    TdtmAmbrel ambrel(sistema, quennet);
    if (!ambrel.DataModuleCreate() || dialogs.programEnded()) return 1;
    context.ambrel = &ambrel;

    splash.reset();
    endOnTerminate();

    // Maximised; also where no window manager does it (a bare X display).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        frmKestrel.setGeometry(screen->availableGeometry());
    frmKestrel.showMaximized();
    const int result = app.exec();
    delete relBoletos.data();
    delete exportarClientes.data();
    return result;
}
