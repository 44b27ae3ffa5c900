#pragma once
#include "db/Connection.h"
#include "db/Query.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Dataset;
class Dialogs;

// The system data module: the one database connection, the configuration read from
// sistema.ini, the logged-in user's state, the error log and the translation of database
// errors, the start-up seeding of the system tables, record numbering and access rights.
class TdtmSistema {
public:
    // `programFolder` holds sistema.ini and the log folder; `arguments` are the program's
    // command-line arguments without the program name.
    TdtmSistema(Dialogs& dialogs, const QString& programFolder, const QStringList& arguments,
                const QString& programVersion);
    ~TdtmSistema();
    TdtmSistema(const TdtmSistema&) = delete;
    TdtmSistema& operator=(const TdtmSistema&) = delete;

    // Reads sistema.ini, connects, checks the version, adjusts the clock and seeds the
    // system tables. False when the program ended (the reason was shown through Dialogs).
    bool DataModuleCreate();

    // Shared state read by every module.
    int CurrentUserId = 0;
    QString CurrentUserName;
    int CurrentGroupId = 0;
    QString BackupReminder;
    QString ModuleName = QStringLiteral("KESTREL");
    QString CurrentFormName;
    QString ProgramVersion;
    QString ProgramFolder; // with a trailing separator
    QString DatabasePath;
    QString TempDatabasePath;
    QString EmailRecipientName;
    QString EmailRecipientAddress;
    bool AdjustClock = true;

    Connection& connection() { return m_connection; }
    Dialogs& dialogs() { return m_dialogs; }
    bool programEnded() const;

    // Connection routine and version check (run after every connect).
    bool tmrConexaoTimer();
    bool IBODatabaseAfterConnect();
    // The connection's error handler: logs, translates and decides.
    void IBODatabaseError(const DbError& error);
    QString logFilePath(const QDate& day) const;

    QDateTime GetServerDateTime();
    // Runs one statement; a failure is ignored without any message.
    bool IB_Script(const QString& sql, const QVariantMap& params = {});
    // The ad-hoc query other modules use: set its SQL, bind, exec, read, close.
    Query& qryConsulta() { return *m_qryConsulta; }

    // Numbering of keys and document numbers.
    int GetNextId(const QString& counter);
    // The first of `count` consecutive keys drawn at once (0 when none could be drawn).
    int GetNextIds(const QString& counter, int count);
    // The next number of a document type; empty when the type is numbered by hand.
    // `ok` is false when no number could be given (the user has been told).
    QString GetNextNumber(const QString& documentType, bool* ok = nullptr);
    bool IsCurrentNumber(const QString& documentType, const QString& number);
    bool ReturnNumber(const QString& documentType, const QString& number);
    bool IsAutoNumbered(const QString& documentType);
    // Seeds a document type's numbering row from the last document of its table when the
    // row is missing (run by the data modules at creation).
    void SeedNumbering(const QString& documentType, const QString& description,
                       const QString& numberColumn);

    // Whether the logged-in user's group may use the access entry `code`.
    bool CheckAccess(const QString& code);

    // Start-up seeding of the user tables (administrator group and MASTER user).
    void SeedUsers();
    static QString defaultPassword() { return QStringLiteral("MASTER"); }

    // Normalises a document number to at least five digits ("00000" for non-numeric text).
    static QString formatNumber(const QString& text);

    // The system tables, as live datasets with their handlers. The user and access tables
    // are opened at start-up and stay open.
    Dataset& tblEmpresa() { return *m_tblEmpresa; }
    Dataset& tblVersao() { return *m_tblVersao; }
    Dataset& tblImpressoras() { return *m_tblImpressoras; }
    Dataset& tblBackup() { return *m_tblBackup; }
    Dataset& tblInternet() { return *m_tblInternet; }
    Dataset& tblIdentificacaoISO() { return *m_tblIdentificacaoISO; }
    Dataset& tblNumeracao() { return *m_tblNumeracao; }
    Dataset& tblUsuarios() { return *m_tblUsuarios; }
    Dataset& tblGrupos() { return *m_tblGrupos; }
    Dataset& tblAcessos() { return *m_tblAcessos; }
    Dataset& tblGruposAcessos() { return *m_tblGruposAcessos; }
    Dataset& tblGruposUsuarios() { return *m_tblGruposUsuarios; }

private:
    void createDatasets();
    void writeLog(const DbError& error);
    // The reconnect question, asked until the user gives up or the connection is back.
    void askToReconnect(const QString& question);
    void seedSystemRows();
    bool retrying(const QString& counter, const std::function<bool()>& step);

    Dialogs& m_dialogs;
    QStringList m_arguments;
    Connection m_connection;
    ConnectionParams m_connectionParams;
    std::unique_ptr<Query> m_qryConsulta;
    std::unique_ptr<Query> m_qryNextId; // GetNextId's counter update, prepared once
    std::unique_ptr<Dataset> m_tblEmpresa, m_tblVersao, m_tblImpressoras, m_tblBackup, m_tblInternet,
        m_tblIdentificacaoISO, m_tblNumeracao, m_tblUsuarios, m_tblGrupos, m_tblAcessos,
        m_tblGruposAcessos, m_tblGruposUsuarios;
    int m_silence = 0; // > 0 while errors are expected (script runner, counter retries)
    DbError m_silencedError;
    bool m_reconnecting = false;
};

// Sets this machine's clock; skipped silently when the process may not.
void SetLocalDateTime(const QDateTime& t);
// The computer's name, at most 15 characters.
QString ComputerName();
