#include "app/Startup.h"

#include "billing/BillingWindows.h"
#include "billing/CnabWindows.h"
#include "customers/CrmWindows.h"
#include "customers/dtmAmbrel.h"
#include "customers/dtmCep.h"
#include "db/Connection.h"
#include "db/Schema.h"
#include "finance/FinanceWindows.h"
#include "finance/dtmQuennet.h"
#include "forms/Dialogs.h"
#include "shell/frmGauge.h"
#include "shell/frmKestrel.h"
#include "shell/frmSplash.h"
#include "system/DemoDatabase.h"
#include "system/IniFile.h"
#include "system/cadConfiguracao.h"
#include "system/dtmSistema.h"
#include "system/dtmTemp.h"
#include "services/ServicesWindows.h"
#include "services/dtmKestrel.h"

#include <QApplication>
#include <QTextStream>

namespace startup {

void registerWindows(WindowRegistry& windows) {
    FinanceWindows::registerAll(windows);
    BillingWindows::registerAll(windows);
    CrmWindows::registerAll(windows);
    ServicesWindows::registerAll(windows);
    CnabWindows::registerAll(windows);
    windows.add(QStringLiteral("TcadConfiguracao"),
                [](Context& c, QWidget* parent, const QVariant&) {
                    return new TcadConfiguracao(c, parent);
                });
    // The progress window of long imports (shown non-modally by its user).
    windows.add(QStringLiteral("TfrmGauge"),
                [](Context&, QWidget* parent, const QVariant&) { return new TfrmGauge(parent); });
}

int createDatabase(const QString& path, bool demo, int customers, int contracts, QTextStream& out,
                   QTextStream& err) {
    auto fail = [&](const QString& message) {
        err << message << Qt::endl;
        return 1;
    };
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
    c.close();

    // The scratch database is shared by every database of the folder: one that is already
    // there (and opens) is kept as it is.
    Connection temp;
    temp.setErrorHandler([&](const DbError& e) { lastError = e.text(); });
    ConnectionParams tempParams = params;
    tempParams.database = Schema::tempDatabasePathFor(path);
    if (Schema::createTempDatabase(temp, tempParams)) {
        out << "Banco de dados criado: " << path << Qt::endl;
        return 0;
    }
    const QString createError = lastError;
    ConnectionParams existing = tempParams;
    existing.forcedWrites = -1;
    if (temp.open(existing) &&
        temp.scalar(QStringLiteral(
                        "SELECT COUNT(*) FROM RDB$FIELDS WHERE RDB$FIELD_NAME = 'TX_EXTENSO'"))
                .toInt() > 0) {
        out << "Banco de dados criado: " << path << Qt::endl;
        out << "Banco de dados temporário existente mantido: " << tempParams.database << Qt::endl;
        return 0;
    }
    return fail(QStringLiteral("Não foi possível criar o banco de dados %1:\n%2")
                    .arg(tempParams.database, createError));
}

} // namespace startup

KestrelSession::KestrelSession(Dialogs& dialogs, const QString& programFolder,
                               const QStringList& arguments, const QString& version,
                               const QString& description)
    : m_dialogs(dialogs), m_version(version), m_description(description),
      m_sistema(std::make_unique<TdtmSistema>(dialogs, programFolder, arguments, version)) {
    startup::registerWindows(m_windows);
    m_context.dialogs = &dialogs;
    m_context.sistema = m_sistema.get();
    m_context.windows = &m_windows;
}

KestrelSession::~KestrelSession() {
    delete m_relBoletos.data();
    delete m_exportarClientes.data();
    m_main.reset();
    m_kestrel.reset();
    m_ambrel.reset();
    m_quennet.reset();
    m_cep.reset();
    m_temp.reset();
    m_sistema.reset();
}

bool KestrelSession::start() {
    if (!m_sistema->DataModuleCreate()) return false;
    m_main = std::make_unique<TfrmKestrel>(m_context);
    m_main->setVersionInfo(m_description, m_version);
    IniFile ini;
    if (ini.load(m_sistema->ProgramFolder + QStringLiteral("sistema.ini")) &&
        ini.contains(QStringLiteral("Sistema"), QStringLiteral("Backup")))
        m_main->setBackupCommand(ini.value(QStringLiteral("Sistema"), QStringLiteral("Backup")));

    auto splash = std::make_unique<TfrmSplash>(m_description, m_version);
    // Windows created hidden and kept for the whole run, when this version has them.
    m_relBoletos = m_windows.create(QStringLiteral("TrelBoletos"), m_context, m_main.get());
    // The scratch database is optional (failures are silent) and attached when a print first
    // needs it; that first print also drops the work tables left behind more than a day ago.
    m_temp = std::make_unique<TdtmTemp>(*m_sistema);
    m_context.temp = m_temp.get();
    m_exportarClientes =
        m_windows.create(QStringLiteral("TfrmExportarClientes"), m_context, m_main.get());

    splash->show();
    splash->repaint();
    QApplication::processEvents();

    // The remaining data modules, in their order (postal codes, CRM, financial, human
    // resources, stock, services, production, labour outsourcing): those this version has.
    m_cep = std::make_unique<TdtmCep>(*m_sistema);
    m_cep->DataModuleCreate();
    m_context.cep = m_cep.get();
    m_quennet = std::make_unique<TdtmQuennet>(*m_sistema);
    if (!m_quennet->DataModuleCreate() || m_dialogs.programEnded()) return false;
    m_context.quennet = m_quennet.get();
    // The CRM module reads the financial one, so it follows it.
    m_ambrel = std::make_unique<TdtmAmbrel>(*m_sistema, *m_quennet);
    if (!m_ambrel->DataModuleCreate() || m_dialogs.programEnded()) return false;
    m_context.ambrel = m_ambrel.get();
    // Services (after human resources and stock, before production).
    m_kestrel = std::make_unique<TdtmKestrel>(*m_sistema, *m_quennet);
    if (!m_kestrel->DataModuleCreate() || m_dialogs.programEnded()) return false;
    m_context.kestrel = m_kestrel.get();
    return !m_dialogs.programEnded();
}
