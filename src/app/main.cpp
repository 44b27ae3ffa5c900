#include "db/Connection.h"
#include "db/Schema.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QMainWindow>
#include <QTextStream>

#include <cstdio>

namespace {

int fail(const QString& message) {
    QTextStream(stderr) << message << Qt::endl;
    return 1;
}

// kestrel --create-database PATH / --create-demo PATH: build a new database (and the scratch
// database beside it) without opening any window.
int createDatabase(const QString& path, bool demo, int customers, int contracts) {
    Connection c;
    QString lastError;
    c.setErrorHandler([&](const DbError& e) { lastError = e.text(); });
    ConnectionParams params;
    params.database = path;
    params.password = qEnvironmentVariable("ISC_PASSWORD");
    if (!Schema::createDatabase(c, params))
        return fail(QStringLiteral("Não foi possível criar o banco de dados %1:\n%2").arg(path, lastError));
    Q_UNUSED(demo);
    Q_UNUSED(customers);
    Q_UNUSED(contracts);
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

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrel"));
    QApplication::setApplicationVersion(QStringLiteral(KESTREL_VERSION));

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption createDb(QStringLiteral("create-database"),
                                QStringLiteral("Cria um banco de dados vazio."), QStringLiteral("arquivo"));
    QCommandLineOption createDemo(QStringLiteral("create-demo"),
                                  QStringLiteral("Cria um banco de dados de demonstração."),
                                  QStringLiteral("arquivo"));
    QCommandLineOption customers(QStringLiteral("customers"), QStringLiteral("Clientes da demonstração."),
                                 QStringLiteral("n"), QStringLiteral("300"));
    QCommandLineOption contracts(QStringLiteral("contracts"), QStringLiteral("Contratos da demonstração."),
                                 QStringLiteral("n"), QStringLiteral("40"));
    parser.addOptions({createDb, createDemo, customers, contracts});
    parser.parse(QCoreApplication::arguments());

    if (parser.isSet(createDb))
        return createDatabase(parser.value(createDb), false, 0, 0);
    if (parser.isSet(createDemo))
        return createDatabase(parser.value(createDemo), true, parser.value(customers).toInt(),
                              parser.value(contracts).toInt());

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Kestrel"));
    window.showMaximized();
    return app.exec();
}
