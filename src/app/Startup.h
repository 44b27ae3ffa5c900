#pragma once
#include "forms/WindowRegistry.h"
#include "system/Context.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class Dialogs;
class QTextStream;
class QWidget;
class TdtmAmbrel;
class TdtmCep;
class TdtmQuennet;
class TdtmSistema;
class TdtmTemp;
class TfrmKestrel;

// The program's start-up, shared by main() and the tests that start the program as it
// starts for the user.
namespace startup {

// The windows of every area, by name. A menu item whose window is not registered opens a
// placeholder; adding a window is one line in Startup.cpp.
void registerWindows(WindowRegistry& windows);

// kestrel --create-database PATH / --create-demo PATH: builds a new database and the scratch
// database beside it (an existing scratch database is kept). Returns the process exit code;
// progress goes to `out`, failures to `err`.
int createDatabase(const QString& path, bool demo, int customers, int contracts, QTextStream& out,
                   QTextStream& err);

} // namespace startup

// The data modules and the windows that live for the whole run, created in the start-up
// order and destroyed in the reverse order.
class KestrelSession {
public:
    KestrelSession(Dialogs& dialogs, const QString& programFolder, const QStringList& arguments,
                   const QString& version, const QString& description);
    ~KestrelSession();
    KestrelSession(const KestrelSession&) = delete;
    KestrelSession& operator=(const KestrelSession&) = delete;

    // Creates the data modules and the fixed windows behind the splash window. False when
    // the program ended (the reason was shown through Dialogs).
    bool start();

    Context& context() { return m_context; }
    WindowRegistry& windows() { return m_windows; }
    TdtmSistema& sistema() { return *m_sistema; }
    TfrmKestrel* mainWindow() { return m_main.get(); }

private:
    Dialogs& m_dialogs;
    QString m_version;
    QString m_description;
    std::unique_ptr<TdtmSistema> m_sistema;
    WindowRegistry m_windows;
    Context m_context;
    std::unique_ptr<TdtmTemp> m_temp;
    std::unique_ptr<TdtmCep> m_cep;
    std::unique_ptr<TdtmQuennet> m_quennet;
    std::unique_ptr<TdtmAmbrel> m_ambrel;
    std::unique_ptr<TdtmKestrel> m_kestrel;
    // Windows go before the data modules they read.
    std::unique_ptr<TfrmKestrel> m_main;
    QPointer<QWidget> m_relBoletos;
    QPointer<QWidget> m_exportarClientes;
};
