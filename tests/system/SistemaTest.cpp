/*
 * Checks the system data module TdtmSistema against real databases: start-up from sistema.ini
 * (database choice, messages, page cache, scratch path), first-start seeding, the version check,
 * how database errors and handler exceptions become dialogs and log entries, key and document
 * counters, access rights, the scratch module TdtmTemp and the rules of the system datasets.
 * ScriptedDialogs stands in for the user interface: it records every dialog shown, answers
 * questions from a queue and records whether the program was ended. Most tests build a program
 * folder with its own sistema.ini, construct the module on it and call DataModuleCreate before
 * anything else. Tests that need several workstations rerun this same binary with a gtest filter
 * and pass their inputs through environment variables; those child tests skip when the variable is
 * absent.
 */
#include "core/Clock.h"
#include "core/Money.h"
#include "core/Win1252.h"
#include "db/Dataset.h"
#include "db/Query.h"
#include "forms/ScriptedDialogs.h"
#include "support/TestDb.h"
#include "system/dtmSistema.h"
#include "system/dtmTemp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

// The start-up shows this both when sistema.ini is missing and when it has no Dados/Dir key; \r is
// the line break these messages use.
const QString kNoIni = QStringLiteral(
    "Não foi encontrado o arquivo de configuração SISTEMA.INI.\r\rPor favor verifique o "
    "diretório do executável ou as propriedades do atalho.");

// A program folder with its own sistema.ini.
struct ProgramFolder {
    QTemporaryDir dir;
    // An ASSERT failure here returns only from writeIni, not from the calling test. The file is
    // closed when f goes out of scope.
    void writeIni(const QByteArray& text) {
        QFile f(dir.path() + QStringLiteral("/sistema.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QString path() const { return dir.path(); }
};

// The smallest working ini: Dados/Dir names the database and AjustarDataHora=false switches the
// clock adjustment off.
QByteArray iniFor(const QString& db) {
    return QStringLiteral("[Dados]\nDir=%1\n[Sistema]\nAjustarDataHora=false\n").arg(db).toUtf8();
}

// Each case gets its own folder and ScriptedDialogs, so no file or dialog carries over from the
// case before.
TEST(SistemaStart, ConfigurationChoosesTheDatabaseOrEndsWithItsMessage) {
    const QString db = testdb::freshDatabase(QStringLiteral("ini"));
    struct Case {
        const char* name;
        QByteArray ini; // empty: no file at all
        QStringList args;
        QString expectedDatabase;
        QString expectedMessage; // empty: starts
    };
    const QString updating = QStringLiteral(
        "O Talvoren está sendo atualizado no momento.\r\rPor favor, aguarde alguns instantes para "
        "tentar novamente.");
    // Dados/Dir points to a path that does not exist and Bancos/Dir002 to the real database, so
    // the chosen database shows which key was read.
    const QByteArray both = QStringLiteral("[Dados]\nDir=/nao/existe.fdb\n[Bancos]\nDir002=%1\n"
                                           "[Sistema]\nAjustarDataHora=false\n")
                                .arg(db)
                                .toUtf8();
    // The two update cases show the Atualização section is read from a UTF-8 file and from a
    // windows-1252 one with \r\n endings alike. "BD=002" selects Bancos/Dir002; "bd=002" is not
    // taken as that argument, falls back to Dados/Dir and ends on the not-found message.
    const Case cases[] = {
        {"no ini", {}, {}, {}, kNoIni},
        {"no key", "[Dados]\n", {}, {}, kNoIni},
        {"update running (utf-8)", "[Atualização]\nSituação=S\n" + iniFor(db), {}, {}, updating},
        {"update running (windows-1252)",
         win1252::encode(QStringLiteral("[Atualização]\r\nSituação=S\r\n")) + iniFor(db),
         {},
         {},
         updating},
        {"BD=002 reads Bancos/Dir002", both, {QStringLiteral("BD=002")}, db, {}},
        {"bd=002 falls back to Dados",
         both,
         {QStringLiteral("bd=002")},
         QStringLiteral("/nao/existe.fdb"),
         // The start-up says why it cannot go on.
         QStringLiteral(
             "O arquivo do banco de dados não foi encontrado:\r/nao/existe.fdb\r\rVerifique o "
             "banco de "
             "dados indicado no arquivo SISTEMA.INI ou contacte o administrador do sistema.")},
    };
    for (const Case& k : cases) {
        ProgramFolder folder;
        // An empty ini means no file is written, which gives the "no ini" case.
        if (!k.ini.isEmpty())
            folder.writeIni(k.ini);
        ScriptedDialogs dialogs;
        TdtmSistema sistema(dialogs, folder.path(), k.args, QStringLiteral("1.0.0"));
        const bool started = sistema.DataModuleCreate();
        // A start that succeeds shows nothing; any expected message also ends the program, so
        // started and ended are opposites in every case.
        EXPECT_EQ(started, k.expectedMessage.isEmpty()) << k.name;
        EXPECT_EQ(dialogs.ended, !k.expectedMessage.isEmpty()) << k.name;
        if (!k.expectedMessage.isEmpty()) {
            ASSERT_FALSE(dialogs.shown.isEmpty()) << k.name;
            EXPECT_EQ(dialogs.lastText(), k.expectedMessage) << k.name;
        } else {
            // The last text is printed only to explain an unexpected dialog.
            EXPECT_TRUE(dialogs.shown.isEmpty()) << k.name << dialogs.lastText().toStdString();
        }
        // Checked even when the start failed: in the bd=002 case DatabasePath still holds the
        // Dados path that was not found.
        if (!k.expectedDatabase.isEmpty()) {
            EXPECT_EQ(sistema.DatabasePath, k.expectedDatabase) << k.name;
        }
    }
    QFile::remove(db);
}

TEST(SistemaStart, ScratchDatabaseDefaultsBesideTheDatabase) {
    ProgramFolder folder;
    // A server path in host:path form, with no Temp section and no AjustarDataHora key.
    folder.writeIni("[Dados]\nDir=srv:C:\\Dados\\base.gdb\n");
    ScriptedDialogs dialogs;
    TdtmSistema sistema(dialogs, folder.path(), {}, {});
    sistema.DataModuleCreate(); // the server does not exist; only the names matter here
    // Only the file name is replaced: srv:C:\Dados\base.gdb becomes srv:C:\Dados\temp.gdb, keeping
    // host and folder.
    EXPECT_EQ(sistema.TempDatabasePath, QStringLiteral("srv:C:\\Dados\\temp.gdb"));
    // Without an AjustarDataHora key the clock adjustment defaults to on.
    EXPECT_TRUE(sistema.AdjustClock);
}

// The embedded engine caches 256 pages of the database unless sistema.ini says how many.
TEST(SistemaStart, EmbeddedPageCacheFromTheIni) {
    // No Cache line gives 256 pages, Cache=100 gives 100, and the non-numeric Cache=muitas falls
    // back to 256.
    const struct {
        const char* cache; // the [Dados] Cache line, or none
        int pages;
    } cases[] = {{nullptr, 256}, {"Cache=100\n", 100}, {"Cache=muitas\n", 256}};
    int n = 0;
    for (const auto& c : cases) {
        // A new database per case, named cache1, cache2 and cache3 by the pre-incremented n.
        const QString db = testdb::freshDatabase(QStringLiteral("cache%1").arg(++n));
        ProgramFolder folder;
        // The cache line, or nothing, goes between the Dados and Sistema headers, so it belongs to
        // the Dados section.
        folder.writeIni(QStringLiteral("[Dados]\nDir=%1\n%2[Sistema]\nAjustarDataHora=false\n")
                            .arg(db, QLatin1String(c.cache ? c.cache : ""))
                            .toUtf8());
        ScriptedDialogs dialogs;
        {
            TdtmSistema sistema(dialogs, folder.path(), {}, {});
            ASSERT_TRUE(sistema.DataModuleCreate()) << dialogs.lastText().toStdString();
            // MON$PAGE_BUFFERS is the engine's own report of the page cache in use for this
            // database.
            EXPECT_EQ(sistema.connection().scalar(QStringLiteral("SELECT MON$PAGE_BUFFERS FROM MON$DATABASE")).toInt(),
                      c.pages)
                << (c.cache ? c.cache : "default");
        }
        QFile::remove(db);
    }
}

// Each test starts with a fresh database, its ini and a module already started with program
// version 2.80.220.0.
class SistemaTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = testdb::freshDatabase(QStringLiteral("sistema"));
        folder.writeIni(iniFor(db));
        sistema = std::make_unique<TdtmSistema>(dialogs, folder.path(), QStringList{}, QStringLiteral("2.80.220.0"));
        const bool started = sistema->DataModuleCreate();
        // On a failed start the test stops with the last dialog and the day's log, which hold the
        // reason.
        if (!started) {
            QFile log(sistema->logFilePath(Clock::today()));
            log.open(QIODevice::ReadOnly);
            FAIL() << dialogs.lastText().toStdString() << "\n" << log.readAll().constData();
        }
    }
    // Clears any clock a test fixed, so later tests see the real time again.
    void TearDown() override { Clock::setFixed({}); }
    // Last, after everything that uses the connection.
    ~SistemaTest() override {
        sistema.reset();
        QFile::remove(db);
    }
    // Runs a query on the module's own connection and returns the first value, with named
    // parameters.
    QVariant scalar(const QString& sql, const QVariantMap& p = {}) {
        return sistema->connection().scalar(sql, p);
    }
    // sistema is declared last, so it would be destroyed before the dialogs and folder it was
    // built with; the destructor resets it earlier still.
    QString db;
    ProgramFolder folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<TdtmSistema> sistema;
};

// A new database gets one company, version, internet and backup row, the administrator group and
// the MASTER user.
TEST_F(SistemaTest, NewDatabaseIsSeededOnce) {
    EXPECT_EQ(scalar(QStringLiteral("SELECT TX_NOME FROM SIS_EMPRESA WHERE ID_EMPRESA = 1")).toString(),
              QStringLiteral("NOME DA EMPRESA"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SIS_VERSAO")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SIS_INTERNET WHERE ID_INTERNET = 1")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SIS_BACKUP WHERE ID_BACKUP = 1")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT TX_DESCRICAO FROM SIS_GRUPOS")).toString(),
              QStringLiteral("ADMINISTRADOR DO SISTEMA"));
    {
        // Closed and freed before the module that owns the connection goes.
        Query user(
            sistema->connection(),
            QStringLiteral("SELECT U.TX_USUARIO, U.TX_SENHA, U.TX_SENHA2, G.TX_DESCRICAO "
                           "FROM SIS_USUARIOS U JOIN SIS_GRUPOS G ON G.ID_GRUPO = U.ID_GRUPO"));
        ASSERT_TRUE(user.exec());
        ASSERT_TRUE(user.next());
        EXPECT_EQ(user.value(0).toString(), QStringLiteral("MASTER"));
        // Both password columns of the seeded user hold the default password.
        EXPECT_EQ(user.value(1).toString(), TdtmSistema::defaultPassword());
        EXPECT_EQ(user.value(2).toString(), TdtmSistema::defaultPassword());
        EXPECT_FALSE(user.next());
    }

    // A second start adds nothing.
    sistema.reset(); // one embedded process, one attachment at a time is enough here
    ScriptedDialogs again;
    // A second start on the same folder and database must find the seed in place.
    TdtmSistema second(again, folder.path(), {}, QStringLiteral("2.80.220.0"));
    ASSERT_TRUE(second.DataModuleCreate());
    // Every seeded table still has exactly one row, so seeding ran only on the first start.
    for (const char* t : {"SIS_EMPRESA", "SIS_VERSAO", "SIS_INTERNET", "SIS_BACKUP", "SIS_GRUPOS", "SIS_USUARIOS"})
        EXPECT_EQ(second.connection().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))).toInt(), 1) << t;
}

TEST_F(SistemaTest, VersionCheckComparesThePrefix) {
    struct Case {
        const char* database;
        const char* program;
        bool starts;
    };
    const Case cases[] = {{"2.80", "2.81.0.0", false}, {"2.8", "2.80.220.0", true}, {"", "9.9", true},
                          {"2.80", "2.80.220.0", true}};
    // The fixture's module is released; each case writes the version through a plain Connection,
    // closed at the end of its block, before a new module starts.
    sistema.reset();
    for (const Case& k : cases) {
        {
            Connection c;
            ConnectionParams p;
            p.database = db;
            ASSERT_TRUE(c.open(p));
            ASSERT_TRUE(c.execute(QStringLiteral("UPDATE SIS_VERSAO SET CD_VERSAO = :V"),
                                  {{"V", QString::fromLatin1(k.database)}}));
        }
        ScriptedDialogs d;
        TdtmSistema s(d, folder.path(), {}, QString::fromLatin1(k.program));
        EXPECT_EQ(s.DataModuleCreate(), k.starts) << k.database << " / " << k.program;
        if (!k.starts) {
            EXPECT_TRUE(d.ended);
            // Only the first case fails, so this text with its two versions fits it alone.
            EXPECT_EQ(d.lastText(), QStringLiteral("A versão do banco de dados (2.80) é diferente da versão do "
                                                   "programa (2.81.0.0). Por favor atualize o seu sistema."));
        }
    }
}

TEST_F(SistemaTest, DuplicateKeyIsTranslatedLoggedAndTheProgramGoesOn) {
    // A fixed clock makes the log header and the log file name predictable: 09/03/2026 10:11:12,
    // day first.
    Clock::setFixed(QDateTime(QDate(2026, 3, 9), QTime(10, 11, 12)));
    // The form and user names set here appear in the log header.
    sistema->CurrentFormName = QStringLiteral("TcadClientes");
    sistema->CurrentUserName = QStringLiteral("MARIA");
    // The insert repeats the seeded company key: execute returns false, one warning is shown and
    // the program goes on.
    EXPECT_FALSE(sistema->connection().execute(
        QStringLiteral("INSERT INTO SIS_EMPRESA (ID_EMPRESA, TX_NOME) VALUES (1, 'X')")));
    EXPECT_FALSE(dialogs.ended);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].kind, Dialogs::Kind::Warning);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Não é possível confirmar um registro duplicado. Clique OK para continuar"));

    // Same day appends; a new day starts a new file.
    EXPECT_FALSE(sistema->connection().execute(QStringLiteral("INSERT INTO SIS_BACKUP (ID_BACKUP) VALUES (1)")));
    // The log file is chosen by date, so both failures of 9 March land in one file.
    QFile log(sistema->logFilePath(QDate(2026, 3, 9)));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // Each entry starts with a blank line and this header, then the engine text, closed by a line
    // of 82 equals signs.
    const QString header = QStringLiteral("\n09/03/2026 10:11:12 - Módulo: KESTREL - Formulário: TcadClientes - "
                                          "Versão: 2.80.220.0 - Computador: %1 - Usuário: MARIA\n\n")
                               .arg(ComputerName());
    EXPECT_TRUE(text.startsWith(header)) << text.toStdString();
    // Two headers and two closing lines: the second failure was appended to the same file, not
    // written over it.
    EXPECT_EQ(text.count(header), 2);
    EXPECT_EQ(text.count(QStringLiteral("\n\n") + QString(82, QLatin1Char('=')) + QStringLiteral("\n")), 2);
    EXPECT_TRUE(text.contains(QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint")));

    // One second after midnight the date changes and the next failure opens a new file named for
    // 10 March.
    Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(0, 0, 1)));
    EXPECT_FALSE(sistema->connection().execute(QStringLiteral("INSERT INTO SIS_BACKUP (ID_BACKUP) VALUES (1)")));
    EXPECT_TRUE(QFile::exists(sistema->logFilePath(QDate(2026, 3, 10))));
}

TEST_F(SistemaTest, EveryCodeOfTheStatusVectorIsMatched) {
    const QString inUse =
        QStringLiteral("Este registro está em uso por outro usuário. Clique OK para continuar");
    const QString hostNotFound = QStringLiteral("O endereço IP do servidor especificado no arquivo "
                                                "INI não foi encontrado.\r\rPor favor, contacte o "
                                                "administrador da rede.");
    const QString lost =
        QStringLiteral("A conexão com o banco de dados foi perdida. Deseja reconectar?");
    const QString rowGone =
        QStringLiteral("Este registro foi excluído ou alterado em outra estação e não pôde ser "
                       "gravado.\r\rOs dados serão lidos "
                       "novamente.");
    const QString other = QStringLiteral(
        "Ocorreu uma inconsistência ao realizar esta operação.\r\rA execução do sistema será "
        "interrompida neste "
        "momento.\r\rPor favor, comunique esta ocorrência ao administrador do sistema.");
    const QString valueRefused = QStringLiteral(
        "Um valor informado não cabe no seu campo ou não é válido para ele.\r\rA operação não "
        "foi realizada.");
    const QString requiredEmpty =
        QStringLiteral("O campo TX_NOME deve ser preenchido.\r\rO registro não foi gravado.");
    // answer is queued for the reconnect question and only used when a confirmation is asked; ends
    // tells whether the program was ended.
    struct Case {
        QList<qint64> codes;
        bool answer; // to the reconnect question
        bool ends;
        Dialogs::Kind kind;
        QString text;
    };
    // Cases with an empty text check only the dialog kind and whether the program ends. For the
    // reconnect question, yes goes on and no ends. 335544999 alone ends the program, but followed
    // by 335544665 only warns: a later code in the vector can change the outcome.
    const Case cases[] = {
        {{335544333}, false, true, Dialogs::Kind::Error, {}},
        {{335544345}, false, false, Dialogs::Kind::Warning, {}},
        {{335544466}, false, false, Dialogs::Kind::Warning, {}},
        {{335544336, 335544451, 335544878}, false, false, Dialogs::Kind::Warning, inUse},
        // An unknown host: the general network code comes first, the precise one wins.
        {{335544721, 335544704, 335544706}, false, true, Dialogs::Kind::Error, hostNotFound},
        {{335544721, 335544706}, false, true, Dialogs::Kind::Error, hostNotFound},
        // A dropped link, as Firebird 3 reports it, and the older code.
        {{335544721, 335544726}, true, false, Dialogs::Kind::Confirmation, lost},
        {{335544721, 335544727}, false, true, Dialogs::Kind::Confirmation, lost},
        {{335544741}, true, false, Dialogs::Kind::Confirmation, lost},
        {{335544741}, false, true, Dialogs::Kind::Confirmation, lost},
        {{335544721},
         false,
         true,
         Dialogs::Kind::Error,
         QStringLiteral("Não foi possível conectar ao banco:%1\r\rPor favor, contacte o "
                        "administrador da rede.")
             .arg(db)},
        // A row another workstation deleted: its own message, and the program goes on.
        {{335544348}, false, false, Dialogs::Kind::Warning, rowGone},
        {{335544999}, false, true, Dialogs::Kind::Error, other},
        {{335544999, 335544665}, false, false, Dialogs::Kind::Warning, {}},
        // A value the engine refused (out of range, truncated, not a date, not in the code
        // page): the operation did not happen, and the program goes on.
        {{335544321, 335544916}, false, false, Dialogs::Kind::Warning, valueRefused},
        {{335544321, 335544914}, false, false, Dialogs::Kind::Warning, valueRefused},
        {{335544334}, false, false, Dialogs::Kind::Warning, valueRefused},
        {{335544321, 335544565}, false, false, Dialogs::Kind::Warning, valueRefused},
        {{335544347}, false, false, Dialogs::Kind::Warning, requiredEmpty},
    };
    for (const Case& k : cases) {
        dialogs.clear();
        // The queue is refilled each time, so every case gets its own answer.
        dialogs.answers.enqueue(k.answer);
        DbError e;
        e.codes = k.codes;
        // Only the 335544347 case needs a real engine text: the column name is taken from it,
        // giving "O campo TX_NOME deve ser preenchido."; the others get a filler line.
        e.messages << (k.codes.first() == 335544347
                           ? QStringLiteral("validation error for column \"CTR_CLIENTES\".\"TX_NOME\", "
                                            "value \"*** null ***\"")
                           : QStringLiteral("linha"));
        sistema->IBODatabaseError(e);
        // Names a case by its first code and code count, e.g. 335544721/3, for failure output.
        const QString name =
            QString::number(k.codes.first()) + QLatin1Char('/') + QString::number(k.codes.size());
        EXPECT_EQ(dialogs.ended, k.ends) << name.toStdString();
        // Exactly one dialog per error, whatever the number of codes in the vector.
        ASSERT_EQ(dialogs.shown.size(), 1) << name.toStdString();
        EXPECT_EQ(dialogs.shown[0].kind, k.kind) << name.toStdString();
        if (!k.text.isEmpty()) {
            EXPECT_EQ(dialogs.lastText(), k.text) << name.toStdString();
        }
    }
    // A refusal the program raised itself is already in the user's words.
    dialogs.clear();
    DbError own;
    // The same codes as the first value-refused case, but marked as raised by the program itself.
    own.codes << 335544321 << 335544916;
    own.messages << QStringLiteral("O valor 3000000000 não cabe no campo NR_DIAS.");
    own.clientRaised = true;
    sistema->IBODatabaseError(own);
    EXPECT_FALSE(dialogs.ended);
    // With clientRaised set, the message is shown as it stands instead of the general
    // value-refused text.
    EXPECT_EQ(dialogs.lastText(), own.messages.first());
    // After the reconnect the connection works.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SIS_EMPRESA")).toInt(), 1);
    // The scripted runner ignores failures without a word.
    dialogs.clear();
    // IB_Script repeats the seeded key, returns false and shows nothing at all.
    EXPECT_FALSE(sistema->IB_Script(QStringLiteral("INSERT INTO SIS_EMPRESA (ID_EMPRESA) VALUES (1)")));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// An exception in a data-module handler abandons the operation, the data stay as they were,
// the message names the problem and the program goes on.
TEST_F(SistemaTest, AnExceptionInAHandlerAbortsTheOperationOnly) {
    Dataset& printers = sistema->tblImpressoras();
    ASSERT_TRUE(printers.open());
    ASSERT_TRUE(printers.append());
    printers.setValue(QStringLiteral("TX_DESCRICAO"), QStringLiteral("Matricial"));
    ASSERT_TRUE(printers.post());
    // The row count after the one insert, which no failing case below may change.
    const int rows = printers.recordCount();

    enum class Where { BeforePost, AfterInsert, AfterEdit };
    struct Case {
        const char* name;
        Where where;
        std::function<void()> fail;
        QString problem;
    };
    // Division by zero in Money gives its own text; the Money overflow and the vector::at range
    // error both expect the out-of-range text; any other exception shows its own what() text.
    const Case cases[] = {
        {"division by zero before post", Where::BeforePost, [] { (void)(Money(10) / Money(0)); },
         QStringLiteral("divisão por zero")},
        {"overflow after insert", Where::AfterInsert,
         [] { (void)(Money::fromDouble(9e17) * Money(1000)); },
         QStringLiteral("um valor está fora dos limites permitidos")},
        {"out of range after edit", Where::AfterEdit, [] { (void)std::vector<int>().at(3); },
         QStringLiteral("um valor está fora dos limites permitidos")},
        {"anything else before post", Where::BeforePost,
         [] { throw std::runtime_error("sem papel"); }, QStringLiteral("sem papel")},
    };
    // The handlers the module installed, put back before each case and after the loop so each case
    // replaces just one of them.
    const auto savedBeforePost = printers.beforePost;
    const auto savedAfterInsert = printers.afterInsert;
    for (const Case& k : cases) {
        dialogs.clear();
        printers.beforePost = savedBeforePost;
        printers.afterInsert = savedAfterInsert;
        printers.afterEdit = nullptr;
        // Captures k by reference; it is only called within this pass of the loop, while k is
        // alive.
        auto thrower = [&k](Dataset&) { k.fail(); };
        switch (k.where) {
        case Where::BeforePost:
            // The return is never reached, since every fail throws; it gives the handler its bool
            // type.
            printers.beforePost = [&k](Dataset&) {
                k.fail();
                return true;
            };
            ASSERT_TRUE(printers.edit());
            printers.setValue(QStringLiteral("TX_DESCRICAO"), QStringLiteral("Alterada"));
            // The failed post leaves the dataset in Edit with the typed value; cancel drops it
            // before the next case.
            EXPECT_FALSE(printers.post()) << k.name;
            // Still editing with what was typed; nothing written.
            EXPECT_EQ(printers.state(), Dataset::State::Edit) << k.name;
            EXPECT_EQ(printers.value(QStringLiteral("TX_DESCRICAO")).toString(),
                      QStringLiteral("Alterada"));
            printers.cancel();
            break;
        case Where::AfterInsert:
            printers.afterInsert = thrower;
            // append fails and the dataset goes back to Browse without the new row.
            EXPECT_FALSE(printers.append()) << k.name;
            EXPECT_EQ(printers.state(), Dataset::State::Browse) << k.name;
            break;
        case Where::AfterEdit:
            printers.afterEdit = thrower;
            EXPECT_FALSE(printers.edit()) << k.name;
            EXPECT_EQ(printers.state(), Dataset::State::Browse) << k.name;
            break;
        }
        // The dataset and the database both still hold just the one Matricial row.
        EXPECT_EQ(printers.recordCount(), rows) << k.name;
        EXPECT_EQ(
            scalar(QStringLiteral(
                       "SELECT COUNT(*) FROM SIS_IMPRESSORAS WHERE TX_DESCRICAO = 'Matricial'"))
                .toInt(),
            1)
            << k.name;
        EXPECT_FALSE(dialogs.ended) << k.name;
        ASSERT_EQ(dialogs.shown.size(), 1) << k.name;
        EXPECT_EQ(dialogs.shown[0].kind, Dialogs::Kind::Error);
        // The problem text is wrapped in one message that says the data stayed unchanged.
        EXPECT_EQ(dialogs.lastText(),
                  QStringLiteral("Não foi possível concluir esta operação: %1.\r\rOs dados "
                                 "ficaram como estavam.")
                      .arg(k.problem))
            << k.name;
    }
    printers.beforePost = savedBeforePost;
    printers.afterInsert = savedAfterInsert;
    printers.afterEdit = nullptr;
    // The log keeps the original text.
    QFile log(sistema->logFilePath(Clock::today()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        QString::fromUtf8(log.readAll()).contains(QStringLiteral("SIS_IMPRESSORAS: sem papel")));

    // A calculated field that fails on every row is reported once per reading.
    Dataset calc(sistema->connection());
    calc.setSql(QStringLiteral("SELECT * FROM SIS_IMPRESSORAS"));
    calc.addCalculatedField(QStringLiteral("NR_CALC"), FieldType::Integer);
    calc.onCalcFields = [](Dataset&) { (void)(Money(1) / Money(0)); };
    dialogs.clear();
    // Five more rows, keys 100 to 104, written straight to the table so the dataset reads rows +
    // 5.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(sistema->connection().execute(
            QStringLiteral(
                "INSERT INTO SIS_IMPRESSORAS (ID_IMPRESSORA, TX_DESCRICAO) VALUES (:ID, 'X')"),
            {{"ID", 100 + i}}));
    ASSERT_TRUE(calc.open());
    EXPECT_EQ(calc.recordCount(), rows + 5);
    const int nrCalc = calc.fieldIndex(QStringLiteral("NR_CALC"));
    // Each NR_CALC stays null, and the rows + 5 failures produce one dialog in all, without ending
    // the program.
    for (int row = 0; row < calc.recordCount(); ++row)
        EXPECT_TRUE(calc.valueAt(row, nrCalc).isNull());
    EXPECT_EQ(dialogs.shown.size(), 1);
    EXPECT_FALSE(dialogs.ended);
}

TEST_F(SistemaTest, KeysAndDocumentNumbers) {
    // Each name has its own counter starting at 1, and names differing only in case are different
    // counters.
    EXPECT_EQ(sistema->GetNextId(QStringLiteral("T_NOVA")), 1);
    EXPECT_EQ(sistema->GetNextId(QStringLiteral("T_NOVA")), 2);
    EXPECT_EQ(sistema->GetNextId(QStringLiteral("t_nova")), 1); // names are case-sensitive

    // The first number is zero-padded to five digits, and the counter counts as automatic
    // afterwards.
    EXPECT_EQ(sistema->GetNextNumber(QStringLiteral("SRV_ORDENS")), QStringLiteral("00001"));
    EXPECT_TRUE(sistema->IsAutoNumbered(QStringLiteral("SRV_ORDENS")));
    EXPECT_EQ(sistema->GetNextNumber(QStringLiteral("SRV_ORDENS")), QStringLiteral("00002"));

    auto setRow = [&](const char* number, const char* automatic) {
        ASSERT_TRUE(sistema->connection().execute(
            QStringLiteral("UPDATE SIS_NUMERACAO SET CD_NUMERACAO = :N, TP_AUTOMATICO = :A WHERE TX_TABELA = 'SRV_ORDENS'"),
            {{"N", QString::fromLatin1(number)}, {"A", QString::fromLatin1(automatic)}}));
    };
    // 99999 is followed by 100000: the width grows past five digits and never wraps.
    setRow("99999", "S");
    EXPECT_EQ(sistema->GetNextNumber(QStringLiteral("SRV_ORDENS")), QStringLiteral("100000"));

    // A manual counter (TP_AUTOMATICO 'N').
    setRow("00007", "N");
    bool ok = false;
    // Manual numbering gives an empty number with ok true, which is not an error.
    EXPECT_EQ(sistema->GetNextNumber(QStringLiteral("SRV_ORDENS"), &ok), QString());
    EXPECT_TRUE(ok);
    EXPECT_FALSE(sistema->IsAutoNumbered(QStringLiteral("SRV_ORDENS")));
    // Any number counts as current and can be returned under manual numbering, and the stored
    // counter stays 00007.
    EXPECT_TRUE(sistema->IsCurrentNumber(QStringLiteral("SRV_ORDENS"), QStringLiteral("123")));
    EXPECT_TRUE(sistema->ReturnNumber(QStringLiteral("SRV_ORDENS"), QStringLiteral("123")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT CD_NUMERACAO FROM SIS_NUMERACAO WHERE TX_TABELA = 'SRV_ORDENS'")).toString(),
              QStringLiteral("00007"));

    setRow("00012", "S");
    // Matches only the exact stored text, so "12" is not "00012", and a table with no counter row
    // never matches.
    EXPECT_TRUE(sistema->IsCurrentNumber(QStringLiteral("SRV_ORDENS"), QStringLiteral("00012")));
    EXPECT_FALSE(sistema->IsCurrentNumber(QStringLiteral("SRV_ORDENS"), QStringLiteral("12")));
    EXPECT_FALSE(sistema->IsCurrentNumber(QStringLiteral("SRV_NOTAS"), QStringLiteral("00012")));
    // Only the current number can be returned; returning 00012 steps the counter back to 00011.
    EXPECT_FALSE(sistema->ReturnNumber(QStringLiteral("SRV_ORDENS"), QStringLiteral("00011")));
    EXPECT_TRUE(sistema->ReturnNumber(QStringLiteral("SRV_ORDENS"), QStringLiteral("00012")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT CD_NUMERACAO FROM SIS_NUMERACAO WHERE TX_TABELA = 'SRV_ORDENS'")).toString(),
              QStringLiteral("00011"));
    EXPECT_FALSE(sistema->ReturnNumber(QStringLiteral("SRV_NOTAS"), QStringLiteral("00011")));

    // A counter holding text that is not a number: no number, the user is told, nothing changes.
    setRow("12A", "S");
    dialogs.clear();
    EXPECT_EQ(sistema->GetNextNumber(QStringLiteral("SRV_ORDENS"), &ok), QString());
    // ok false tells this case apart from the manual one, which also returns an empty number.
    EXPECT_FALSE(ok);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_FALSE(dialogs.ended);
    EXPECT_EQ(scalar(QStringLiteral("SELECT CD_NUMERACAO FROM SIS_NUMERACAO WHERE TX_TABELA = 'SRV_ORDENS'")).toString(),
              QStringLiteral("12A"));

    // Numbers are zero-padded to five digits, text that is not a number becomes 00000, and longer
    // numbers are kept as they are.
    EXPECT_EQ(TdtmSistema::formatNumber(QStringLiteral("12")), QStringLiteral("00012"));
    EXPECT_EQ(TdtmSistema::formatNumber(QStringLiteral("abc")), QStringLiteral("00000"));
    EXPECT_EQ(TdtmSistema::formatNumber(QStringLiteral("123456")), QStringLiteral("123456"));
}

TEST_F(SistemaTest, SeedNumberingFromTheLastDocument) {
    ASSERT_TRUE(sistema->connection().execute(
        QStringLiteral("CREATE TABLE T_DOCS (ID INTEGER NOT NULL PRIMARY KEY, CD_DOC VARCHAR(10))")));
    // On an empty table the counter is created at 00000.
    sistema->SeedNumbering(QStringLiteral("T_DOCS"), QStringLiteral("Documentos"), QStringLiteral("CD_DOC"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT CD_NUMERACAO FROM SIS_NUMERACAO WHERE TX_TABELA = 'T_DOCS'")).toString(),
              QStringLiteral("00000"));
    // The row is removed so the next seeding starts from the documents now in the table.
    ASSERT_TRUE(sistema->connection().execute(QStringLiteral("DELETE FROM SIS_NUMERACAO WHERE TX_TABELA = 'T_DOCS'")));
    ASSERT_TRUE(sistema->connection().execute(QStringLiteral("INSERT INTO T_DOCS VALUES (1, '00041')")));
    ASSERT_TRUE(sistema->connection().execute(QStringLiteral("INSERT INTO T_DOCS VALUES (2, '00042')")));
    sistema->SeedNumbering(QStringLiteral("T_DOCS"), QStringLiteral("Documentos"), QStringLiteral("CD_DOC"));
    // A second seeding leaves the existing row alone: the number stays 00042, the description
    // stays Documentos and TP_AUTOMATICO stays S.
    sistema->SeedNumbering(QStringLiteral("T_DOCS"), QStringLiteral("Outra"), QStringLiteral("CD_DOC"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT CD_NUMERACAO || TX_DESCRICAO || TP_AUTOMATICO FROM SIS_NUMERACAO "
                                    "WHERE TX_TABELA = 'T_DOCS'")).toString(),
              QStringLiteral("00042DocumentosS"));
}

TEST_F(SistemaTest, CheckAccessRefusesOnlyExplicitRows) {
    auto& c = sistema->connection();
    ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO SIS_ACESSOS (ID_ACESSO, CD_ACESSO) VALUES (1, 'SRV')")));
    ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO SIS_ACESSOS (ID_ACESSO, CD_ACESSO) VALUES (2, '06.01')")));
    ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO SIS_ACESSOS (ID_ACESSO, CD_ACESSO) VALUES (3, '06.02')")));
    ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO SIS_GRUPOS_ACESSOS (ID_GRUPO, ID_ACESSO, TP_ACESSO) VALUES (7, 1, 'N')")));
    ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO SIS_GRUPOS_ACESSOS (ID_GRUPO, ID_ACESSO, TP_ACESSO) VALUES (7, 3, 'S')")));
    // Group 7 has an 'N' row for SRV and an 'S' row for 06.02; 06.01 has no group row.
    sistema->CurrentGroupId = 7;
    // A code with no access row at all is allowed; only an explicit 'N' for the current group
    // refuses.
    EXPECT_TRUE(sistema->CheckAccess(QStringLiteral("NAO.EXISTE")));
    EXPECT_FALSE(sistema->CheckAccess(QStringLiteral("SRV")));
    EXPECT_TRUE(sistema->CheckAccess(QStringLiteral("06.01")));
    EXPECT_TRUE(sistema->CheckAccess(QStringLiteral("06.02")));
    sistema->CurrentGroupId = 8;
    // Group 8 has no rows, so SRV, refused to group 7, is allowed here.
    EXPECT_TRUE(sistema->CheckAccess(QStringLiteral("SRV")));
}

// Child process of CountersStayUniqueAcrossWorkstations: draws keys and numbers over TCP.
TEST(CounterWorker, Draw) {
    // Set only by CountersStayUniqueAcrossWorkstations, which also passes the draw count in
    // KESTREL_COUNTER_N.
    const QString db = qEnvironmentVariable("KESTREL_COUNTER_DB");
    if (db.isEmpty())
        GTEST_SKIP() << "only run as a child of another test";
    QTemporaryDir dir;
    QFile ini(dir.path() + QStringLiteral("/sistema.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(iniFor(db));
    ini.close();
    ScriptedDialogs dialogs;
    TdtmSistema sistema(dialogs, dir.path(), {}, {});
    ASSERT_TRUE(sistema.DataModuleCreate());
    const int n = qEnvironmentVariableIntValue("KESTREL_COUNTER_N");
    QTextStream out(stdout);
    // Each pass writes one key line and one number line, for the parent to parse.
    for (int i = 0; i < n; ++i) {
        out << "K " << sistema.GetNextId(QStringLiteral("T_CONTADOR")) << "\n";
        out << "N " << sistema.GetNextNumber(QStringLiteral("T_DOCUMENTO")) << "\n";
    }
    // The final line gives the dialog count and texts, which the parent requires to be zero.
    out << "SHOWN " << dialogs.shown.size() << " " << dialogs.texts().join(QLatin1Char('|')) << "\n";
    out.flush();
}

TEST(CounterConcurrency, CountersStayUniqueAcrossWorkstations) {
    if (!testdb::serverAvailable())
        GTEST_SKIP() << "no Firebird server configured";
    const QString db = testdb::freshServerDatabase(QStringLiteral("counters"));
    // Four workers of 2000 draws each run at the same time against one server database: 8000 keys
    // and 8000 numbers in all.
    const int perProcess = 2000;
    QList<QProcess*> workers;
    for (int w = 0; w < 4; ++w) {
        // Raw pointers, each deleted once its output is read.
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KESTREL_COUNTER_DB"), db);
        env.insert(QStringLiteral("KESTREL_COUNTER_N"), QString::number(perProcess));
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=CounterWorker.Draw")});
        workers << p;
    }
    std::set<int> keys;
    std::set<int> numbers;
    int drawn = 0;
    for (QProcess* p : workers) {
        // Up to 600000 ms, ten minutes, for each worker.
        ASSERT_TRUE(p->waitForFinished(600000));
        const QString out = QString::fromUtf8(p->readAllStandardOutput());
        for (const QString& line : out.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("K "))) {
                keys.insert(line.mid(2).toInt());
                ++drawn;
            } else if (line.startsWith(QLatin1String("N "))) {
                // A number such as "00017" reads as 17, so keys and numbers are compared the same
                // way.
                numbers.insert(line.mid(2).toInt());
            } else if (line.startsWith(QLatin1String("SHOWN "))) {
                EXPECT_EQ(line.mid(6).section(QLatin1Char(' '), 0, 0).toInt(), 0)
                    << "a worker showed: " << line.toStdString();
            }
        }
        delete p;
    }
    EXPECT_EQ(drawn, 4 * perProcess);
    // 8000 distinct values with smallest 1 and largest 8000 means no value was drawn twice and
    // none was skipped.
    EXPECT_EQ(int(keys.size()), 4 * perProcess);
    EXPECT_EQ(int(numbers.size()), 4 * perProcess);
    EXPECT_EQ(*keys.begin(), 1);
    EXPECT_EQ(*keys.rbegin(), 4 * perProcess);
    EXPECT_EQ(*numbers.begin(), 1);
    EXPECT_EQ(*numbers.rbegin(), 4 * perProcess);
}

} // namespace

namespace {

TEST(SistemaScratch, ScratchConnectionAndServerTime) {
    const QString db = testdb::freshDatabase(QStringLiteral("scratch-main"));
    const QString temp = testdb::freshTempDatabase(QStringLiteral("scratch"));
    QTemporaryDir dir;
    QFile ini(dir.path() + QStringLiteral("/sistema.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The Temp section names the scratch database beside the main one.
    ini.write(QStringLiteral("[Dados]\nDir=%1\n[Temp]\nDir=%2\n[Sistema]\nAjustarDataHora=false\n").arg(db, temp).toUtf8());
    ini.close();
    ScriptedDialogs dialogs;
    TdtmSistema sistema(dialogs, dir.path(), {}, {});
    ASSERT_TRUE(sistema.DataModuleCreate());
    // AjustarDataHora=false leaves the clock adjustment off.
    EXPECT_FALSE(sistema.AdjustClock);
    // The server time read by the module is within five seconds of this machine's clock.
    EXPECT_LE(qAbs(sistema.GetServerDateTime().secsTo(QDateTime::currentDateTime())), 5);

    // The scratch module is built on the started system module.
    TdtmTemp scratch(sistema);
    ASSERT_TRUE(scratch.DataModuleCreate());
    EXPECT_TRUE(scratch.IB_Script(QStringLiteral("CREATE TABLE CTR_BOL_000000000001 (ID ID, TX_EXTENSO TX_EXTENSO)")));
    // A 400-character text is stored through named parameters.
    EXPECT_TRUE(scratch.IB_Script(QStringLiteral("INSERT INTO CTR_BOL_000000000001 VALUES (:ID, :T)"),
                                  {{"ID", 1}, {"T", QString(400, QLatin1Char('x'))}}));
    // A failure on the scratch database drops its connection silently: nothing shown, nothing logged.
    EXPECT_FALSE(scratch.IB_Script(QStringLiteral("INSERT INTO NAO_EXISTE VALUES (1)")));
    // After the failure the scratch connection is closed; the DROP below shows the next script
    // opens it again.
    EXPECT_FALSE(scratch.conTemp().isOpen());
    EXPECT_TRUE(dialogs.shown.isEmpty());
    // No log file exists for today, so the failure was not logged.
    EXPECT_FALSE(QFile::exists(sistema.logFilePath(Clock::today())));
    // The next use connects again.
    EXPECT_TRUE(scratch.IB_Script(QStringLiteral("DROP TABLE CTR_BOL_000000000001")));
}

} // namespace

namespace {

TEST_F(SistemaTest, SystemDatasetsFollowTheTableRules) {
    // A fixed clock, so the stored update time can be compared exactly with Clock::now().
    Clock::setFixed(QDateTime(QDate(2026, 5, 4), QTime(9, 0)));
    sistema->CurrentUserId = 42;
    Dataset& printers = sistema->tblImpressoras();
    ASSERT_TRUE(printers.open());
    ASSERT_TRUE(printers.append());
    // The key is assigned on append, before the post.
    const int key = printers.value(QStringLiteral("ID_IMPRESSORA")).toInt();
    EXPECT_GT(key, 0);
    printers.setValue(QStringLiteral("TX_DESCRICAO"), QStringLiteral("Laser do escritório"));
    ASSERT_TRUE(printers.post());
    Query q(sistema->connection(), QStringLiteral("SELECT ID_USUARIO, DT_ATUALIZACAO FROM SIS_IMPRESSORAS WHERE ID_IMPRESSORA = :ID"));
    q.bind(QStringLiteral("ID"), key);
    ASSERT_TRUE(q.exec() && q.next());
    // The post writes the current user's id and the current time into every printer row.
    EXPECT_EQ(q.value(0).toInt(), 42);
    EXPECT_EQ(q.value(1).toDateTime(), Clock::now());
    // Closed before the other datasets are used.
    q.close();

    // The numbering table normalises its number on every post.
    Dataset& numbers = sistema->tblNumeracao();
    ASSERT_TRUE(numbers.open());
    // Each post pads the typed number the same way formatNumber does: 12 becomes 00012, abc 00000,
    // and 123456 stays.
    for (const auto& [typed, stored] : {std::pair{"12", "00012"}, {"abc", "00000"}, {"123456", "123456"}}) {
        ASSERT_TRUE(numbers.append());
        numbers.setValue(QStringLiteral("TX_TABELA"), QStringLiteral("T_%1").arg(QLatin1String(typed)));
        numbers.setValue(QStringLiteral("CD_NUMERACAO"), QString::fromLatin1(typed));
        ASSERT_TRUE(numbers.post());
        EXPECT_EQ(numbers.value(QStringLiteral("CD_NUMERACAO")).toString(), QString::fromLatin1(stored));
    }

    // The seeded administrator shows its group; a new user joins the current group.
    Dataset& users = sistema->tblUsuarios();
    ASSERT_TRUE(users.locate(QStringLiteral("TX_USUARIO"), QStringLiteral("MASTER")));
    // The user row shows the name of its group, read from SIS_GRUPOS.
    EXPECT_EQ(users.value(QStringLiteral("TX_GRUPO")).toString(), QStringLiteral("ADMINISTRADOR DO SISTEMA"));
    ASSERT_TRUE(users.append());
    // A new user takes the group of the current row of tblGrupos.
    EXPECT_EQ(users.value(QStringLiteral("ID_GRUPO")), sistema->tblGrupos().value(QStringLiteral("ID_GRUPO")));
    users.cancel();

    // Access rights of the current group carry their picture index.
    ASSERT_TRUE(sistema->connection().execute(QStringLiteral("INSERT INTO SIS_ACESSOS (ID_ACESSO, CD_ACESSO) VALUES (9, 'SRV')")));
    ASSERT_TRUE(sistema->connection().execute(
        QStringLiteral("INSERT INTO SIS_GRUPOS_ACESSOS (ID_GRUPO, ID_ACESSO, TP_ACESSO) VALUES (:G, 9, 'N')"),
        {{"G", sistema->tblGrupos().value(QStringLiteral("ID_GRUPO"))}}));
    // The row was inserted directly, so the dataset is refreshed to see it.
    ASSERT_TRUE(sistema->tblGruposAcessos().refresh());
    EXPECT_EQ(sistema->tblGruposAcessos().value(QStringLiteral("CD_ACESSO")).toString(), QStringLiteral("SRV"));
    // This 'N' access row carries picture index 1.
    EXPECT_EQ(sistema->tblGruposAcessos().value(QStringLiteral("NR_IMAGEM")).toInt(), 1);
}

} // namespace
