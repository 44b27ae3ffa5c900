#include "system/dtmSistema.h"

#include "core/Clock.h"
#include "db/Dataset.h"
#include "db/Schema.h"
#include "db/TransactionScope.h"
#include "forms/Dialogs.h"
#include "system/DatasetConventions.h"
#include "system/IniFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <ctime>

namespace {
constexpr int kEmbeddedCachePages = 256;

const QString kUpdating = QStringLiteral(
    "O Talvoren está sendo atualizado no momento.\r\rPor favor, aguarde alguns instantes para "
    "tentar novamente.");
const QString kNoIni = QStringLiteral(
    "Não foi encontrado o arquivo de configuração SISTEMA.INI.\r\rPor favor verifique o "
    "diretório do executável ou as propriedades do atalho.");
const QString kVersion = QStringLiteral(
    "A versão do banco de dados (%1) é diferente da versão do programa (%2). Por favor atualize "
    "o seu sistema.");

enum class Then { Continue, End, Reconnect };
struct Translation {
    qint64 code;
    const char* text;
    Dialogs::Kind kind;
    Then then;
};

const char* const kHostNotFound = "O endereço IP do servidor especificado no arquivo INI não foi "
                                  "encontrado.\r\rPor favor, contacte o administrador da rede.";
const char* const kLostLink = "A conexão com o banco de dados foi perdida. Deseja reconectar?";

// The messages the program shows for database errors. Every code of the status vector is
// looked up, first code first; the general network code 335544721 ("unable to complete
// network request") applies only when no code more precise is in the vector, so an unknown
// host and a link dropped under a running program get their own rows.
const Translation kTranslations[] = {
    {335544333,
     "O banco de dados parece estar inconsistente.\r\rPor favor, contacte o administrador do "
     "sistema.",
     Dialogs::Kind::Error, Then::End},
    {335544335,
     "O banco de dados parece estar corrompido.\r\rPor favor, contacte o administrador do sistema.",
     Dialogs::Kind::Error, Then::End},
    {335544336, "Este registro está em uso por outro usuário. Clique OK para continuar",
     Dialogs::Kind::Warning, Then::Continue},
    {335544345, "Ocorreu uma atualização simultânea de registro.", Dialogs::Kind::Warning,
     Then::Continue},
    {dbcodes::kRowNotFound,
     "Este registro foi excluído ou alterado em outra estação e não pôde ser gravado.\r\rOs dados "
     "serão "
     "lidos novamente.",
     Dialogs::Kind::Warning, Then::Continue},
    {335544375,
     "Servidor de banco de dados Firebird não disponível.\rPor favor, contacte o administrador do "
     "sistema.",
     Dialogs::Kind::Error, Then::End},
    {335544404,
     "O banco de dados está corrompido.\r\rPor favor, contacte o administrador do sistema.",
     Dialogs::Kind::Error, Then::End},
    {335544466,
     "Houve uma violação de integridade no sistema. Não é possível realizar esta operação.",
     Dialogs::Kind::Warning, Then::Continue},
    {335544665, "Não é possível confirmar um registro duplicado. Clique OK para continuar",
     Dialogs::Kind::Warning, Then::Continue},
    {dbcodes::kHostLookup, kHostNotFound, Dialogs::Kind::Error, Then::End},
    {dbcodes::kHostUnknown, kHostNotFound, Dialogs::Kind::Error, Then::End},
    {dbcodes::kLostConnection, kLostLink, Dialogs::Kind::Confirmation, Then::Reconnect},
    {dbcodes::kNetReadError, kLostLink, Dialogs::Kind::Confirmation, Then::Reconnect},
    {dbcodes::kNetWriteError, kLostLink, Dialogs::Kind::Confirmation, Then::Reconnect},
};
const QString kOtherError = QStringLiteral(
    "Ocorreu uma inconsistência ao realizar esta operação.\r\rA execução do sistema será "
    "interrompida neste momento.\r\rPor favor, comunique esta ocorrência ao administrador do "
    "sistema.");

// Waited for another transaction's lock for the whole lock time-out.
constexpr qint64 kLockTimeout = 335544510;

const Translation* translationFor(const DbError& e) {
    for (const qint64 code : e.codes) {
        for (const Translation& t : kTranslations)
            if (t.code == code) return &t;
    }
    return nullptr;
}

// Why the database could not be opened at all, in the user's words; empty when the codes
// say nothing more precise than the general table. A server sends its operating system's
// words for the file error rather than its number, so those are read as a last resort.
QString attachFailure(const DbError& e, const QString& database, bool embedded) {
    const QString tail =
        QStringLiteral("\r\rVerifique o banco de dados indicado no arquivo SISTEMA.INI ou "
                       "contacte o administrador do sistema.");
    const QFileInfo file(database);
    const QString text = e.text();
    const bool fileError = e.has(dbcodes::kIoError);
    if (e.has(dbcodes::kLoginFailed))
        return QStringLiteral(
                   "O servidor de banco de dados recusou o usuário ou a senha de acesso ao "
                   "banco:\r%1"
                   "\r\rVerifique a senha no arquivo SISTEMA.INI ou contacte o administrador do "
                   "sistema.")
            .arg(database);
    if ((embedded && file.isDir()) || e.osErrors.contains(EISDIR) ||
        (fileError && text.contains(QLatin1String("Is a directory"))))
        return QStringLiteral("O banco de dados indicado é uma pasta, não um arquivo de dados:\r%1")
                   .arg(database) +
               tail;
    if ((embedded && !file.exists()) || (fileError && e.osErrors.contains(ENOENT)) ||
        (fileError && (text.contains(QLatin1String("No such file or directory")) ||
                       text.contains(QLatin1String("cannot find the file")))))
        return QStringLiteral("O arquivo do banco de dados não foi encontrado:\r%1").arg(database) +
               tail;
    if (e.has(dbcodes::kNotADatabase))
        return QStringLiteral("O arquivo indicado não é um banco de dados:\r%1").arg(database) +
               tail;
    // A file the engine may read but not write: "no permission for read-write access".
    if (e.has(dbcodes::kNoPermission) || e.has(dbcodes::kReadOnlyDatabase) ||
        (fileError &&
         (e.osErrors.contains(EACCES) || e.osErrors.contains(EROFS) || e.osErrors.contains(EPERM))))
        return QStringLiteral(
                   "O arquivo do banco de dados não pode ser gravado (somente leitura ou sem "
                   "permissão):\r%1")
                   .arg(database) +
               tail;
    return {};
}

// The words for a value the database (or the program before it) refused; empty for any
// other failure.
QString valueRefusal(const DbError& e) {
    static const qint64 kValueCodes[] = {dbcodes::kArithmetic,        dbcodes::kNumericOutOfRange,
                                         dbcodes::kStringTruncation,  dbcodes::kDateRange,
                                         dbcodes::kTransliteration,   dbcodes::kConversion};
    const bool value = std::any_of(std::begin(kValueCodes), std::end(kValueCodes),
                                   [&](qint64 c) { return e.has(c); });
    if (e.firstCode() == dbcodes::kNotNull) {
        // validation error for column "TABELA"."CAMPO", value "*** null ***"
        static const QRegularExpression column(QStringLiteral("\\.\"([A-Z0-9_$]+)\""));
        const QRegularExpressionMatch m = column.match(e.text());
        return m.hasMatch() ? QStringLiteral("O campo %1 deve ser preenchido.\r\rO registro não "
                                             "foi gravado.")
                                  .arg(m.captured(1))
                            : QStringLiteral("Um campo obrigatório não foi preenchido.\r\rO "
                                             "registro não foi gravado.");
    }
    if (!value) return {};
    if (e.clientRaised && !e.messages.value(0).isEmpty()) return e.messages.first();
    return QStringLiteral("Um valor informado não cabe no seu campo ou não é válido para ele.\r\r"
                          "A operação não foi realizada.");
}

bool isConflict(const DbError& e) {
    return e.firstCode() == dbcodes::kDeadlock || e.firstCode() == dbcodes::kLockConflict ||
           e.firstCode() == dbcodes::kUniqueKey || e.firstCode() == dbcodes::kUniqueIndex;
}

} // namespace

TdtmSistema::TdtmSistema(Dialogs& dialogs, const QString& programFolder,
                         const QStringList& arguments, const QString& programVersion)
    : ProgramVersion(programVersion), m_dialogs(dialogs), m_arguments(arguments) {
    ProgramFolder = QDir::cleanPath(programFolder) + QLatin1Char('/');
    m_connection.setErrorHandler([this](const DbError& e) { IBODatabaseError(e); });
    m_qryConsulta = std::make_unique<Query>(m_connection);
    createDatasets();
}

TdtmSistema::~TdtmSistema() = default;

void TdtmSistema::createDatasets() {
    auto make = [this](const char* sql) {
        auto ds = std::make_unique<Dataset>(m_connection);
        ds->setSql(QString::fromLatin1(sql));
        return ds;
    };
    using namespace conventions;
    m_tblEmpresa = make("SELECT * FROM SIS_EMPRESA");
    stampOnPost(*m_tblEmpresa, *this);
    m_tblVersao = make("SELECT * FROM SIS_VERSAO");
    m_tblImpressoras = make("SELECT * FROM SIS_IMPRESSORAS ORDER BY TX_DESCRICAO");
    keyOnInsert(*m_tblImpressoras, *this, QStringLiteral("ID_IMPRESSORA"), QStringLiteral("SIS_IMPRESSORAS"));
    stampOnPost(*m_tblImpressoras, *this);
    m_tblImpressoras->setDisplayLabel(QStringLiteral("TX_DESCRICAO"), QStringLiteral("Descrição"));
    m_tblImpressoras->setDisplayLabel(QStringLiteral("TX_PORTA"), QStringLiteral("Porta"));
    m_tblBackup = make("SELECT * FROM SIS_BACKUP");
    stampOnPost(*m_tblBackup, *this);
    m_tblInternet = make("SELECT * FROM SIS_INTERNET");
    stampOnPost(*m_tblInternet, *this);
    m_tblIdentificacaoISO = make("SELECT * FROM QLT_IDENTIFICACOES");
    // This table's counter carries its own name, not the table's.
    keyOnInsert(*m_tblIdentificacaoISO, *this, QStringLiteral("ID_IDENTIFICACAO"), QStringLiteral("SIS_IDENTIFICACAO"));
    stampOnPost(*m_tblIdentificacaoISO, *this);

    m_tblNumeracao = make("SELECT * FROM SIS_NUMERACAO ORDER BY TX_DESCRICAO");
    // The current number is typed by hand: only a whole number the next document number can
    // still follow (it is read as an integer and written back with one more).
    m_tblNumeracao->setFieldRule(QStringLiteral("CD_NUMERACAO"), [](const QVariant& v) {
        const QString t = v.toString().trimmed();
        bool whole = !t.isEmpty();
        for (QChar c : t)
            whole = whole && c.isDigit();
        return v.isNull() || (whole && t.size() <= 9)
                   ? QString()
                   : QStringLiteral(
                         "O número atual deve ser um número inteiro de até 9 algarismos.");
    });
    m_tblNumeracao->beforePost = [this](Dataset& d) {
        d.setValue(QStringLiteral("CD_NUMERACAO"), formatNumber(d.value(QStringLiteral("CD_NUMERACAO")).toString()));
        d.setValue(QStringLiteral("ID_USUARIO"), CurrentUserId);
        d.setValue(QStringLiteral("DT_ATUALIZACAO"), Clock::now());
        return true;
    };

    m_tblGrupos = make("SELECT * FROM SIS_GRUPOS ORDER BY TX_DESCRICAO");
    keyOnInsert(*m_tblGrupos, *this, QStringLiteral("ID_GRUPO"), QStringLiteral("SIS_GRUPOS"));
    stampOnPost(*m_tblGrupos, *this);
    m_tblAcessos = make("SELECT * FROM SIS_ACESSOS ORDER BY CD_ACESSO");
    keyOnInsert(*m_tblAcessos, *this, QStringLiteral("ID_ACESSO"), QStringLiteral("SIS_ACESSOS"));

    // Users: the whole list, and the users of the current group. The table has no
    // ID_USUARIO audit column of its own (ID_USUARIO is the key).
    auto userRules = [this](Dataset& ds) {
        keyOnInsert(ds, *this, QStringLiteral("ID_USUARIO"), QStringLiteral("SIS_USUARIOS"), [this](Dataset& d) {
            d.setValue(QStringLiteral("ID_GRUPO"), m_tblGrupos->value(QStringLiteral("ID_GRUPO")));
        });
        stampOnPost(ds, *this, false);
        ds.addLookupField(QStringLiteral("TX_GRUPO"), QStringLiteral("ID_GRUPO"), m_tblGrupos.get(),
                          QStringLiteral("ID_GRUPO"), QStringLiteral("TX_DESCRICAO"), 60);
    };
    m_tblUsuarios = make("SELECT * FROM SIS_USUARIOS ORDER BY TX_NOME");
    userRules(*m_tblUsuarios);
    m_tblGruposUsuarios = make("SELECT * FROM SIS_USUARIOS WHERE ID_GRUPO = :ID_GRUPO ORDER BY TX_NOME");
    userRules(*m_tblGruposUsuarios);
    m_tblGruposUsuarios->setMasterSource(m_tblGrupos.get(), {{QStringLiteral("ID_GRUPO"), QStringLiteral("ID_GRUPO")}});

    m_tblGruposAcessos = make("SELECT GA.*, A.CD_ACESSO, A.TX_DESCRICAO, A.ID_PARENT FROM SIS_GRUPOS_ACESSOS GA "
                              "JOIN SIS_ACESSOS A ON A.ID_ACESSO = GA.ID_ACESSO WHERE GA.ID_GRUPO = :ID_GRUPO "
                              "ORDER BY A.CD_ACESSO");
    m_tblGruposAcessos->setUpdateTable(QStringLiteral("SIS_GRUPOS_ACESSOS"));
    m_tblGruposAcessos->setKeyFields({QStringLiteral("ID_GRUPO"), QStringLiteral("ID_ACESSO")});
    m_tblGruposAcessos->setMasterSource(m_tblGrupos.get(), {{QStringLiteral("ID_GRUPO"), QStringLiteral("ID_GRUPO")}});
    m_tblGruposAcessos->addCalculatedField(QStringLiteral("NR_IMAGEM"), FieldType::Integer);
    m_tblGruposAcessos->onCalcFields = [](Dataset& d) {
        const QString access = d.value(QStringLiteral("TP_ACESSO")).toString();
        const int picture = access == QLatin1String("N") ? 1 : access == QLatin1String("S") ? 2
                                                          : access == QLatin1String("C") ? 3 : 0;
        d.setValue(QStringLiteral("NR_IMAGEM"), picture);
    };
    stampOnPost(*m_tblGruposAcessos, *this);
}

bool TdtmSistema::programEnded() const { return m_dialogs.programEnded(); }

bool TdtmSistema::DataModuleCreate() {
    m_connection.close();
    // Regional settings for the whole process: "." thousands, "," decimals, dd/mm/yyyy.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));

    IniFile ini;
    ini.load(ProgramFolder + QStringLiteral("sistema.ini"));
    if (ini.value(QStringLiteral("Atualização"), QStringLiteral("Situação"), QStringLiteral("N")) ==
        QLatin1String("S")) {
        m_dialogs.message(kUpdating, Dialogs::Kind::Warning);
        m_dialogs.endProgram(1);
        return false;
    }
    const QString first = m_arguments.value(0);
    if (first.startsWith(QLatin1String("BD="))) // exactly these three characters
        DatabasePath = ini.value(QStringLiteral("Bancos"), QStringLiteral("Dir") + first.mid(3, 3));
    else
        DatabasePath = ini.value(QStringLiteral("Dados"), QStringLiteral("Dir"));
    if (DatabasePath.isEmpty()) {
        m_dialogs.message(kNoIni, Dialogs::Kind::Error);
        m_dialogs.endProgram(1);
        return false;
    }
    TempDatabasePath = ini.contains(QStringLiteral("Temp"), QStringLiteral("Dir"))
                           ? ini.value(QStringLiteral("Temp"), QStringLiteral("Dir"))
                           : Schema::tempDatabasePathFor(DatabasePath);
    AdjustClock = ini.boolValue(QStringLiteral("Sistema"), QStringLiteral("AjustarDataHora"), true);

    ConnectionParams params;
    params.database = DatabasePath;
    // The in-process engine's page cache: small by default, since the system's file cache
    // already holds the database's pages for one process (a list of every customer read
    // through the engine's default of 2,048 pages kept 16 MB more for the whole run).
    // A server keeps its own setting.
    bool cacheGiven = false;
    const int cache = ini.value(QStringLiteral("Dados"), QStringLiteral("Cache")).toInt(&cacheGiven);
    params.cachePages = cacheGiven && cache > 0 ? cache : kEmbeddedCachePages;
    params.password = ini.value(QStringLiteral("Dados"), QStringLiteral("Senha"),
                                qEnvironmentVariable("ISC_PASSWORD"));
    m_connectionParams = params;
    return tmrConexaoTimer();
}

bool TdtmSistema::tmrConexaoTimer() {
    if (!m_connection.open(m_connectionParams))
        return false; // the error handler has shown why and ended the program
    if (!IBODatabaseAfterConnect())
        return false;
    // On an embedded database the server's clock is this machine's.
    if (AdjustClock && !m_connection.isEmbedded())
        SetLocalDateTime(GetServerDateTime());
    SeedUsers(); // leaves the user and access tables open for the rest of the run
    seedSystemRows();
    return !programEnded();
}

bool TdtmSistema::IBODatabaseAfterConnect() {
    bool ok = false;
    const QString version =
        m_connection.scalar(QStringLiteral("SELECT FIRST 1 CD_VERSAO FROM SIS_VERSAO"), {}, &ok).toString();
    if (!ok)
        return false;
    if (!ProgramVersion.isEmpty() && version != ProgramVersion.left(version.size())) {
        m_dialogs.message(kVersion.arg(version, ProgramVersion), Dialogs::Kind::Error);
        m_dialogs.endProgram(1);
        return false;
    }
    return true;
}

QString TdtmSistema::logFilePath(const QDate& day) const {
    return ProgramFolder + QStringLiteral("log/log_") + day.toString(QStringLiteral("yyyyMMdd")) +
           QStringLiteral(".txt");
}

void TdtmSistema::writeLog(const DbError& error) {
    const QDateTime now = Clock::now();
    QDir().mkpath(ProgramFolder + QStringLiteral("log"));
    QFile f(logFilePath(now.date()));
    if (!f.open(QIODevice::Append | QIODevice::Text))
        return;
    QTextStream out(&f);
    out.setEncoding(QStringConverter::Utf8);
    out << "\n"
        << now.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) << " - Módulo: " << ModuleName
        << " - Formulário: " << CurrentFormName << " - Versão: " << ProgramVersion
        << " - Computador: " << ComputerName() << " - Usuário: " << CurrentUserName << "\n\n";
    for (const QString& line : error.messages)
        out << line << "\n";
    out << "\n" << QString(82, QLatin1Char('=')) << "\n";
}

void TdtmSistema::IBODatabaseError(const DbError& error) {
    if (m_silence > 0) {
        m_silencedError = error;
        return;
    }
    writeLog(error);
    // An event handler of a data module failed: the operation was abandoned and the data
    // are as they were; say what went wrong and go on.
    if (error.firstCode() == dbcodes::kHandlerFailure) {
        m_dialogs.message(error.messages.value(0), Dialogs::Kind::Error);
        return;
    }
    // A value that does not fit its column, is not a value of its type or was left empty where
    // the column requires one: nothing was written, the user corrects it and goes on.
    if (const QString refused = valueRefusal(error); !refused.isEmpty()) {
        m_dialogs.message(refused, Dialogs::Kind::Warning);
        return;
    }
    // The database could not be opened at all: say why.
    if (!m_connection.isOpen()) {
        const QString why =
            attachFailure(error, m_connection.params().database, m_connection.isEmbedded());
        if (!why.isEmpty()) {
            m_dialogs.message(why, Dialogs::Kind::Error);
            m_dialogs.endProgram(1);
            return;
        }
    }
    if (const Translation* t = translationFor(error)) {
        const QString text = QString::fromUtf8(t->text);
        if (t->then == Then::Reconnect) {
            askToReconnect(text);
            return;
        }
        m_dialogs.message(text, t->kind);
        if (t->then == Then::End) m_dialogs.endProgram(1);
        return;
    }
    if (error.has(dbcodes::kNetworkError)) {
        m_dialogs.message(QStringLiteral("Não foi possível conectar ao banco:") +
                              m_connection.params().database +
                              QStringLiteral("\r\rPor favor, contacte o administrador da rede."),
                          Dialogs::Kind::Error);
        m_dialogs.endProgram(1);
        return;
    }
    // An embedded file held by another process: say so plainly instead of the general box.
    if (m_connection.isEmbedded() && error.firstCode() == dbcodes::kIoError &&
        !m_connection.isOpen() && error.messages.size() > 1 &&
        error.messages.last().contains(QLatin1String("servidor Firebird"))) {
        m_dialogs.message(error.messages.last(), Dialogs::Kind::Error);
        m_dialogs.endProgram(1);
        return;
    }
    m_dialogs.message(kOtherError, Dialogs::Kind::Error);
    m_dialogs.endProgram(1);
}

void TdtmSistema::askToReconnect(const QString& question) {
    if (m_reconnecting) // the link dropped again while reconnecting: the question is already up
        return;
    m_reconnecting = true;
    for (;;) {
        if (!m_dialogs.confirm(question)) {
            m_dialogs.endProgram(1);
            break;
        }
        // A failed attempt is logged, and the question comes again.
        m_silencedError = {};
        ++m_silence;
        const bool attached = m_connection.reconnect();
        --m_silence;
        if (!attached) {
            writeLog(m_silencedError);
            continue;
        }
        // The version check, as after every connect; a link lost again asks again.
        if (IBODatabaseAfterConnect() || m_dialogs.programEnded()) break;
    }
    m_reconnecting = false;
}

QDateTime TdtmSistema::GetServerDateTime() {
    const QDateTime t =
        m_connection
            .scalar(QStringLiteral("SELECT CURRENT_TIMESTAMP AS DT_SERVIDOR FROM RDB$DATABASE"))
            .toDateTime();
    return t.isValid() ? t : Clock::now();
}

bool TdtmSistema::IB_Script(const QString& sql, const QVariantMap& params) {
    ++m_silence;
    const bool ok = m_connection.execute(sql, params);
    --m_silence;
    return ok;
}

// Runs one attempt of a counter step; retries briefly while another workstation holds
// or has just changed the same counter row. A write waits for another workstation's
// transaction only as long as the connection's lock time-out; then the user is told that
// the counter is busy. Any other failure goes to the error handler.
bool TdtmSistema::retrying(const QString& counter, const std::function<bool()>& step) {
    // A conflict reported at once means the other transaction ended meanwhile (try again);
    // one reported after the whole lock time-out means it still holds the row.
    const qint64 patience = std::max(1, m_connection.params().lockTimeoutSeconds) * 1000 - 500;
    for (int attempt = 0;; ++attempt) {
        m_silencedError = {};
        ++m_silence;
        QElapsedTimer waited;
        waited.start();
        const bool ok = step();
        --m_silence;
        if (ok)
            return true;
        if (m_silencedError.isEmpty() && attempt < 200)
            continue; // lost a race without an error (row changed meanwhile): try again
        const bool timedOut =
            m_silencedError.has(kLockTimeout) || (isConflict(m_silencedError) && waited.elapsed() >= patience);
        if (m_silencedError.isEmpty() || timedOut) {
            if (!m_silencedError.isEmpty()) writeLog(m_silencedError);
            m_dialogs.message(
                QStringLiteral("Não foi possível obter um novo número para \"%1\": outra "
                               "estação está gravando com este contador e ainda não "
                               "terminou. Tente novamente em alguns instantes.")
                    .arg(counter),
                Dialogs::Kind::Warning);
            return false;
        }
        // Inside a document's transaction a failed statement has undone it all (unless the
        // step tolerates failures): nothing is left to retry.
        const TransactionScope* scope = m_connection.activeScope();
        if (!isConflict(m_silencedError) || attempt >= 200 || (scope && scope->failed())) {
            IBODatabaseError(m_silencedError);
            return false;
        }
        QThread::msleep(attempt < 10 ? 1 : 5);
    }
}

int TdtmSistema::GetNextId(const QString& counter) { return GetNextIds(counter, 1); }

int TdtmSistema::GetNextIds(const QString& counter, int count) {
    if (count < 1)
        return 0;
    int result = 0;
    const QDateTime now = Clock::now();
    // Never inside a document's transaction: that would hold the counter row until the
    // document is saved, and every other workstation drawing a key of the same table would
    // wait for it. A key lost to a rollback is a harmless gap.
    TransactionScope::Outside outside(m_connection);
    const bool ok = retrying(counter, [&] {
        // Prepared once: one key or a block of keys is the same statement.
        if (!m_qryNextId)
            m_qryNextId = std::make_unique<Query>(
                m_connection,
                QStringLiteral("UPDATE SIS_CODIGOS SET ID_CODIGO = COALESCE(ID_CODIGO, 0) + :QUANTOS, "
                               "DT_ATUALIZACAO = :AGORA WHERE TX_TABELA = :TABELA RETURNING ID_CODIGO"));
        Query& upd = *m_qryNextId;
        upd.bind(QStringLiteral("QUANTOS"), count);
        upd.bind(QStringLiteral("AGORA"), now);
        upd.bind(QStringLiteral("TABELA"), counter);
        if (!upd.exec())
            return false;
        // The returned key is never NULL for a counter row that exists; an UPDATE that found
        // no row returns NULL.
        const bool found = upd.next() && !upd.isNull(0);
        const int key = found ? upd.value(0).toInt() : 0;
        upd.close();
        if (found) {
            result = key - count + 1;
            return true;
        }
        if (!m_connection.execute(QStringLiteral("INSERT INTO SIS_CODIGOS (TX_TABELA, ID_CODIGO, "
                                                 "DT_ATUALIZACAO) VALUES (:TABELA, :QUANTOS, :AGORA)"),
                                  {{QStringLiteral("TABELA"), counter},
                                   {QStringLiteral("QUANTOS"), count},
                                   {QStringLiteral("AGORA"), now}}))
            return false;
        result = 1;
        return true;
    });
    return ok ? result : 0;
}

QString TdtmSistema::formatNumber(const QString& text) {
    const QString t = text.trimmed();
    bool numeric = !t.isEmpty();
    for (const QChar c : t)
        numeric = numeric && c.isDigit() && c.unicode() < 128;
    if (!numeric)
        return QStringLiteral("00000");
    const qlonglong n = t.toLongLong();
    return QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'));
}

QString TdtmSistema::GetNextNumber(const QString& documentType, bool* ok) {
    QString result;
    bool refused = false;
    const QDateTime now = Clock::now();
    // The number belongs to the document's transaction (a rolled back document gives its
    // number back). Another workstation's document may hold the row: the update waits for
    // it up to the lock time-out, and a conflict once it is committed is retried here
    // instead of undoing the whole document.
    TransactionScope::Tolerant tolerant(m_connection);
    const bool done = retrying(documentType, [&] {
        Query sel(m_connection,
                  QStringLiteral("SELECT CD_NUMERACAO, TP_AUTOMATICO FROM SIS_NUMERACAO "
                                 "WHERE TX_TABELA = :TABELA"));
        sel.bind(QStringLiteral("TABELA"), documentType);
        if (!sel.exec())
            return false;
        if (!sel.next()) {
            if (sel.failed())
                return false;
            if (!m_connection.execute(
                    QStringLiteral("INSERT INTO SIS_NUMERACAO (TX_TABELA, TP_AUTOMATICO, CD_NUMERACAO, "
                                   "ID_USUARIO, DT_ATUALIZACAO) VALUES (:TABELA, 'S', '00001', :USUARIO, :AGORA)"),
                    {{QStringLiteral("TABELA"), documentType},
                     {QStringLiteral("USUARIO"), CurrentUserId},
                     {QStringLiteral("AGORA"), now}}))
                return false;
            result = QStringLiteral("00001");
            return true;
        }
        const QVariant current = sel.value(0);
        const QString automatic = sel.value(1).toString();
        sel.close();
        if (automatic != QLatin1String("S")) {
            result.clear();
            return true;
        }
        const QString trimmed = current.toString().trimmed();
        bool numeric = true;
        const qlonglong n = trimmed.isEmpty() ? 0 : trimmed.toLongLong(&numeric);
        if (!numeric || trimmed.startsWith(QLatin1Char('-')) || trimmed.startsWith(QLatin1Char('+'))) {
            refused = true;
            return true;
        }
        const QString next = QStringLiteral("%1").arg(n + 1, 5, 10, QLatin1Char('0'));
        // Compare-and-set: only if no other workstation took a number meanwhile.
        Query upd(m_connection,
                  QStringLiteral("UPDATE SIS_NUMERACAO SET CD_NUMERACAO = :NOVO, ID_USUARIO = :USUARIO, "
                                 "DT_ATUALIZACAO = :AGORA WHERE TX_TABELA = :TABELA AND "
                                 "CD_NUMERACAO IS NOT DISTINCT FROM :ATUAL AND TP_AUTOMATICO = 'S'"));
        upd.bind(QStringLiteral("NOVO"), next);
        upd.bind(QStringLiteral("USUARIO"), CurrentUserId);
        upd.bind(QStringLiteral("AGORA"), now);
        upd.bind(QStringLiteral("TABELA"), documentType);
        upd.bind(QStringLiteral("ATUAL"), current);
        if (!upd.exec())
            return false;
        if (upd.rowsAffected() == 0)
            return false; // another workstation was quicker: read again
        result = next;
        return true;
    });
    if (refused) {
        m_dialogs.message(QStringLiteral("A numeração de \"%1\" não é um número. Corrija o número "
                                         "atual na configuração da numeração.")
                              .arg(documentType),
                          Dialogs::Kind::Error);
    }
    if (ok)
        *ok = done && !refused;
    return done && !refused ? result : QString();
}

bool TdtmSistema::IsCurrentNumber(const QString& documentType, const QString& number) {
    Query q(m_connection, QStringLiteral("SELECT CD_NUMERACAO, TP_AUTOMATICO FROM SIS_NUMERACAO "
                                         "WHERE TX_TABELA = :TABELA"));
    q.bind(QStringLiteral("TABELA"), documentType);
    if (!q.exec() || !q.next())
        return false;
    if (q.value(1).toString() != QLatin1String("S"))
        return true;
    return q.value(0).toString() == number;
}

bool TdtmSistema::ReturnNumber(const QString& documentType, const QString& number) {
    Query q(m_connection, QStringLiteral("SELECT CD_NUMERACAO, TP_AUTOMATICO FROM SIS_NUMERACAO "
                                         "WHERE TX_TABELA = :TABELA"));
    q.bind(QStringLiteral("TABELA"), documentType);
    if (!q.exec() || !q.next())
        return false;
    if (q.value(1).toString() != QLatin1String("S"))
        return true;
    if (q.value(0).toString() != number)
        return false;
    q.close();
    bool numeric = false;
    const qlonglong n = number.trimmed().toLongLong(&numeric);
    const QString previous = formatNumber(QString::number(numeric ? n - 1 : 0));
    Query upd(m_connection, QStringLiteral("UPDATE SIS_NUMERACAO SET CD_NUMERACAO = :ANTERIOR, "
                                           "ID_USUARIO = :USUARIO, DT_ATUALIZACAO = :AGORA "
                                           "WHERE TX_TABELA = :TABELA AND CD_NUMERACAO = :NUMERO"));
    upd.bindAll({{QStringLiteral("ANTERIOR"), previous},
                 {QStringLiteral("USUARIO"), CurrentUserId},
                 {QStringLiteral("AGORA"), Clock::now()},
                 {QStringLiteral("TABELA"), documentType},
                 {QStringLiteral("NUMERO"), number}});
    return upd.exec() && upd.rowsAffected() == 1;
}

bool TdtmSistema::IsAutoNumbered(const QString& documentType) {
    Query q(m_connection, QStringLiteral("SELECT TP_AUTOMATICO FROM SIS_NUMERACAO WHERE TX_TABELA = :TABELA"));
    q.bind(QStringLiteral("TABELA"), documentType);
    return q.exec() && q.next() && q.value(0).toString() == QLatin1String("S");
}

void TdtmSistema::SeedNumbering(const QString& documentType, const QString& description,
                                const QString& numberColumn) {
    bool ok = false;
    const QVariant exists = m_connection.scalar(
        QStringLiteral("SELECT COUNT(*) FROM SIS_NUMERACAO WHERE TX_TABELA = :TABELA"),
        {{QStringLiteral("TABELA"), documentType}}, &ok);
    if (!ok || exists.toInt() > 0)
        return;
    // Table and column are the program's own identifiers, never user text.
    const QVariant last = m_connection.scalar(
        QStringLiteral("SELECT FIRST 1 %2 FROM %1 ORDER BY %2 DESC").arg(documentType, numberColumn));
    // Two workstations starting on a new database at once both find the row missing; the
    // one that loses the race has nothing left to do.
    m_silencedError = {};
    ++m_silence;
    const bool inserted = m_connection.execute(
        QStringLiteral("INSERT INTO SIS_NUMERACAO (TX_TABELA, TX_DESCRICAO, CD_NUMERACAO, TP_AUTOMATICO, "
                       "ID_USUARIO, DT_ATUALIZACAO) VALUES (:TABELA, :DESCRICAO, :NUMERO, 'S', :USUARIO, :AGORA)"),
        {{QStringLiteral("TABELA"), documentType},
         {QStringLiteral("DESCRICAO"), description},
         {QStringLiteral("NUMERO"), formatNumber(last.toString())},
         {QStringLiteral("USUARIO"), CurrentUserId},
         {QStringLiteral("AGORA"), Clock::now()}});
    --m_silence;
    if (!inserted && !isConflict(m_silencedError))
        IBODatabaseError(m_silencedError);
}

bool TdtmSistema::CheckAccess(const QString& code) {
    Query entry(m_connection, QStringLiteral("SELECT FIRST 1 ID_ACESSO FROM SIS_ACESSOS WHERE CD_ACESSO = :CODIGO"));
    entry.bind(QStringLiteral("CODIGO"), code);
    if (!entry.exec() || !entry.next())
        return true;
    const QVariant id = entry.value(0);
    entry.close();
    Query right(m_connection, QStringLiteral("SELECT TP_ACESSO FROM SIS_GRUPOS_ACESSOS "
                                             "WHERE ID_GRUPO = :GRUPO AND ID_ACESSO = :ACESSO"));
    right.bind(QStringLiteral("GRUPO"), CurrentGroupId);
    right.bind(QStringLiteral("ACESSO"), id);
    if (!right.exec() || !right.next())
        return true;
    return right.value(0).toString() == QLatin1String("S");
}

void TdtmSistema::SeedUsers() {
    // Through the datasets, so their handlers give the keys, the group and the stamps.
    Dataset& grupos = *m_tblGrupos;
    // The access list and the group rights are read when first used (the login window
    // needs neither).
    if (!m_tblAcessos->isActive())
        m_tblAcessos->openOnFirstUse();
    if (!grupos.isActive() && !grupos.open())
        return;
    if (grupos.isEmpty()) {
        grupos.append();
        grupos.setValue(QStringLiteral("TX_DESCRICAO"), QStringLiteral("ADMINISTRADOR DO SISTEMA"));
        if (!grupos.post())
            return;
    }
    Dataset& usuarios = *m_tblUsuarios;
    if (!usuarios.isActive() && !usuarios.open())
        return;
    if (usuarios.isEmpty()) {
        usuarios.append(); // ID_GRUPO follows the current group
        usuarios.setValue(QStringLiteral("TX_NOME"), QStringLiteral("MASTER"));
        usuarios.setValue(QStringLiteral("TX_USUARIO"), QStringLiteral("MASTER"));
        usuarios.setValue(QStringLiteral("TX_DESCRICAO"), QStringLiteral("ADMINISTRADOR DO SISTEMA"));
        usuarios.setValue(QStringLiteral("TX_SENHA"), defaultPassword());
        usuarios.setValue(QStringLiteral("TX_SENHA2"), defaultPassword());
        usuarios.post();
    }
    if (!m_tblGruposAcessos->isActive())
        m_tblGruposAcessos->openOnFirstUse();
}

void TdtmSistema::seedSystemRows() {
    const QDateTime now = Clock::now();
    const QVariantMap audit{{QStringLiteral("USUARIO"), CurrentUserId}, {QStringLiteral("AGORA"), now}};
    // Which of the four tables (company, version, mail, backup) have a row, in one statement.
    Query filled(m_connection,
                 QStringLiteral("SELECT (SELECT FIRST 1 1 FROM SIS_EMPRESA), (SELECT FIRST 1 1 FROM SIS_VERSAO), "
                                "(SELECT FIRST 1 1 FROM SIS_INTERNET), (SELECT FIRST 1 1 FROM SIS_BACKUP) "
                                "FROM RDB$DATABASE"));
    if (!filled.exec() || !filled.next())
        return;
    const bool has[] = {!filled.value(0).isNull(), !filled.value(1).isNull(), !filled.value(2).isNull(),
                        !filled.value(3).isNull()};
    filled.close();
    // Two workstations starting on a new database at the same moment both find the table
    // empty; the one that loses the race has nothing left to do.
    auto seed = [&](bool present, const QString& insert, const QVariantMap& params) {
        if (present)
            return;
        m_silencedError = {};
        ++m_silence;
        const bool inserted = m_connection.execute(insert, params);
        --m_silence;
        if (!inserted && m_silencedError.firstCode() != dbcodes::kUniqueKey)
            IBODatabaseError(m_silencedError);
    };
    seed(has[0], QStringLiteral("INSERT INTO SIS_EMPRESA (ID_EMPRESA, TX_NOME, ID_USUARIO, "
                                  "DT_ATUALIZACAO) VALUES (1, 'NOME DA EMPRESA', :USUARIO, :AGORA)"),
         audit);
    // CD_VERSAO is required: the new row holds an empty version, which matches any program.
    seed(has[1], QStringLiteral("INSERT INTO SIS_VERSAO (CD_VERSAO) VALUES ('')"), {});
    seed(has[2],
         QStringLiteral("INSERT INTO SIS_INTERNET (ID_INTERNET, TX_EMAIL_CONTA, TX_EMAIL_USUARIO, "
                        "TX_EMAIL_SENHA, TX_EMAIL_SMTP, TX_EMAIL_POP, ID_USUARIO, DT_ATUALIZACAO) "
                        "SELECT 1, TX_EMAIL_CONTA, TX_EMAIL_USUARIO, TX_EMAIL_SENHA, TX_EMAIL_SMTP, "
                        "TX_EMAIL_POP, :USUARIO, :AGORA FROM SIS_EMPRESA WHERE ID_EMPRESA = 1"),
         audit);
    seed(has[3], QStringLiteral("INSERT INTO SIS_BACKUP (ID_BACKUP, ID_USUARIO, DT_ATUALIZACAO) "
                                 "VALUES (1, :USUARIO, :AGORA)"),
         audit);
}

void SetLocalDateTime(const QDateTime& t) {
    if (!t.isValid())
        return;
    const QDateTime whole(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(whole.toSecsSinceEpoch());
    // Only a privileged process may set the clock; anyone else goes on without it.
    clock_settime(CLOCK_REALTIME, &ts);
}

QString ComputerName() { return QSysInfo::machineHostName().left(15); }
