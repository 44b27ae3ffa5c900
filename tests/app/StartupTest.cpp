// The program's start-up as main() runs it: the data modules, the fixed windows, the window
// registry, the reasons a start fails, and building a new database from the command line.
#include "app/Startup.h"
#include "billing/relBoletos.h"
#include "customers/cadSegmentos.h"
#include "db/Connection.h"
#include "db/Schema.h"
#include "forms/ScriptedDialogs.h"
#include "shell/frmGauge.h"
#include "shell/frmKestrel.h"
#include "support/QtPrinters.h"
#include "support/TestDb.h"
#include "system/dtmSistema.h"
#include "system/dtmTemp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <memory>

namespace {

// An ASSERT here returns only from this helper; the calling test goes on even when the file could
// not be written.
void writeIni(const QString& folder, const QString& text) {
    QFile f(folder + QStringLiteral("/sistema.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

QString iniFor(const QString& db, const QString& extra = {}) {
    // Extra lines land in the [Dados] section unless they open their own. For example,
    // "Senha=errada\n" gives
    // "[Dados]\nDir=<db>\nSenha=errada\n[Sistema]\nAjustarDataHora=false\n", while
    // "[Temp]\nDir=<temp>\n" adds a section.
    return QStringLiteral("[Dados]\nDir=%1\n%2[Sistema]\nAjustarDataHora=false\n").arg(db, extra);
}

// Records every progress window that shows itself, with what it showed.
class GaugeWatcher : public QObject {
public:
    QStringList seen;
    // It is installed on the application, so every object's Show passes through. Each progress
    // window adds its title and then its message, and returning false lets the event go on.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show)
            if (auto* g = qobject_cast<TfrmGauge*>(o))
                seen << g->windowTitle() << g->txtMensagem->text();
        return false;
    }
};

TEST(Startup, TheRunningProgramHasTheProgressWindowForTheSegmentImport) {
    // Standard paths point to test locations, so the run does not touch the user's real folders.
    QStandardPaths::setTestModeEnabled(true);
    const QString db = testdb::freshDatabase(QStringLiteral("startup"));
    QTemporaryDir folder;
    writeIni(folder.path(), iniFor(db));
    ScriptedDialogs dialogs;
    {
        // The session lives in this scope so that it is destroyed before the database file is
        // removed below.
        KestrelSession session(dialogs, folder.path(), {}, QStringLiteral("1.0.0"),
                               QStringLiteral("Gestão de Serviços"));
        ASSERT_TRUE(session.start()) << dialogs.lastText().toStdString();
        ASSERT_NE(session.mainWindow(), nullptr);
        EXPECT_TRUE(session.windows().contains(QStringLiteral("TfrmGauge")));
        // The menu items "Contratos" and "Faturamento" open these.
        EXPECT_TRUE(session.windows().contains(QStringLiteral("TmovContratos")));
        EXPECT_TRUE(session.windows().contains(QStringLiteral("TfrmFaturamento")));

        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/segmentos.txt");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Hotelaria\nHospitais\n");
        f.close();
        GaugeWatcher watcher;
        qApp->installEventFilter(&watcher);
        QPointer<QWidget> w = session.windows().create(QStringLiteral("TcadSegmentos"),
                                                       session.context(), session.mainWindow());
        auto* segmentos = qobject_cast<TcadSegmentos*>(w.data());
        ASSERT_NE(segmentos, nullptr);
        segmentos->show();
        // The queued name answers the file dialog that the import opens.
        dialogs.fileNames.enqueue(path);
        segmentos->mnuImportarSegmentos->trigger();
        qApp->removeEventFilter(&watcher);
        // Exactly one progress window showing, with that title and message; a second showing would
        // add two more entries.
        EXPECT_EQ(watcher.seen, QStringList({"Importação de Segmentos", "Importando Segmentos"}));
        // Each line of the file became one segment row.
        EXPECT_EQ(session.sistema()
                      .connection()
                      .scalar(QStringLiteral("SELECT COUNT(*) FROM CRM_SEGMENTOS"))
                      .toInt(),
                  2);
        EXPECT_FALSE(dialogs.ended);
        // Through the QPointer, w is null if the window was already destroyed, and deleting null
        // does nothing.
        delete w.data();
    }
    QFile::remove(db);
}

// The slip printing window is created hidden and kept for the run, on the run's modules;
// the scratch database waits for the run's first work table, which drops those a print left
// behind more than a day ago.
TEST(Startup, SlipPrintingIsReadyHiddenAndOldWorkTablesGo) {
    const QString db = testdb::freshDatabase(QStringLiteral("startup_slips"));
    const QString temp = testdb::freshTempDatabase(QStringLiteral("startup_slips_temp"));
    {
        // The connection closes at the end of this scope, before the session opens the scratch
        // database.
        Connection c;
        ConnectionParams p;
        p.database = temp;
        ASSERT_TRUE(c.open(p));
        // The stamp 010120093000 reads as 01/01/1920 09:30:00, which moves to 2020. That is far
        // more than a day before now, so the first work table of the run must drop it.
        ASSERT_TRUE(c.execute(QStringLiteral("CREATE TABLE CTR_BOL_010120093000 (CD_CREDITO VARCHAR(20))")));
    }
    QTemporaryDir folder;
    // The extra text opens a [Temp] section that points the session at the prepared scratch
    // database.
    writeIni(folder.path(), iniFor(db, QStringLiteral("[Temp]\nDir=%1\n").arg(temp)));
    ScriptedDialogs dialogs;
    {
        KestrelSession session(dialogs, folder.path(), {}, QStringLiteral("1.0.0"), QString());
        ASSERT_TRUE(session.start()) << dialogs.lastText().toStdString();
        TrelBoletos* rel = TrelBoletos::find();
        ASSERT_NE(rel, nullptr);
        EXPECT_FALSE(rel->isVisible());
        EXPECT_EQ(rel->windowTitle(), QStringLiteral("Impressão de Boletos"));
        EXPECT_TRUE(session.windows().contains(QStringLiteral("TfrmCobrancaImpressao")));
        dialogs.clear();
        // Printing for a customer with nothing to print fails with a message.
        EXPECT_FALSE(rel->ImprimirConta(QVariant(12345)));
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("Não existem cobranças para serem impressas."));
        TdtmTemp* scratch = session.context().temp;
        ASSERT_NE(scratch, nullptr);
        // Neither start-up nor the empty print opened the scratch database.
        EXPECT_FALSE(scratch->conTemp().isOpen());
        // The run's first work table, which also triggers the cleanup of old tables.
        const QString table = scratch->CreateSlipWorkTable(QDateTime::currentDateTime());
        EXPECT_FALSE(table.isEmpty());
        EXPECT_FALSE(scratch->SlipWorkTables().contains(QStringLiteral("CTR_BOL_010120093000")));
        EXPECT_TRUE(scratch->DropSlipWorkTable(table));
    }
    Connection c;
    ConnectionParams p;
    p.database = temp;
    ASSERT_TRUE(c.open(p));
    // Checked after the session is gone, on a fresh connection, to show that the drop really
    // happened.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = "
                                      "'CTR_BOL_010120093000'"))
                  .toInt(),
              0);
    c.close();
    QFile::remove(db);
    QFile::remove(temp);
}

TEST(Startup, AFailedStartSaysWhy) {
    QTemporaryDir work;
    const QString tail = QStringLiteral(
        "\r\rVerifique o banco de dados indicado no arquivo SISTEMA.INI ou contacte o "
        "administrador do sistema.");
    // 16384 bytes of 'x' under a database file name.
    const QString notADatabase = work.path() + QStringLiteral("/texto.fdb");
    {
        QFile f(notADatabase);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(16384, 'x'));
    }
    struct Case {
        const char* name;
        QString ini;
        QString expected;
        bool server = false;
    };
    QList<Case> cases = {
        {"file missing", iniFor(work.path() + QStringLiteral("/nao-existe.fdb")),
         QStringLiteral("O arquivo do banco de dados não foi encontrado:\r%1/nao-existe.fdb")
                 .arg(work.path()) +
             tail},
        {"a folder", iniFor(work.path()),
         QStringLiteral("O banco de dados indicado é uma pasta, não um arquivo de dados:\r%1")
                 .arg(work.path()) +
             tail},
        {"not a database", iniFor(notADatabase),
         QStringLiteral("O arquivo indicado não é um banco de dados:\r%1").arg(notADatabase) +
             tail},
    };
    // The server cases are added only when a test server is available.
    if (testdb::serverAvailable()) {
        const QString good = testdb::freshServerDatabase(QStringLiteral("startup-ro"));
        const QString dir = qEnvironmentVariable("KESTREL_TEST_SERVER_DIR");
        const QString host = qEnvironmentVariable("KESTREL_TEST_SERVER");
        // The server works as its own user: a file it may only read.
        const QString file = good.mid(good.indexOf(QLatin1Char(':')) + 1);
        QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        cases += {
            {"wrong password", iniFor(good, QStringLiteral("Senha=errada\n")),
             QStringLiteral(
                 "O servidor de banco de dados recusou o usuário ou a senha de acesso ao "
                 "banco:\r%1\r\r"
                 "Verifique a senha no arquivo SISTEMA.INI ou contacte o administrador do sistema.")
                 .arg(good),
             true},
            {"read-only", iniFor(good),
             QStringLiteral("O arquivo do banco de dados não pode ser gravado (somente leitura ou "
                            "sem permissão):\r%1")
                     .arg(good) +
                 tail,
             true},
            {"file missing on the server",
             iniFor(host + QLatin1Char(':') + dir + QStringLiteral("/nao-existe.fdb")),
             QStringLiteral("O arquivo do banco de dados não foi encontrado:\r%1:%2/nao-existe.fdb")
                     .arg(host, dir) +
                 tail,
             true},
            {"a folder on the server", iniFor(host + QLatin1Char(':') + dir),
             QStringLiteral(
                 "O banco de dados indicado é uma pasta, não um arquivo de dados:\r%1:%2")
                     .arg(host, dir) +
                 tail,
             true},
        };
    }
    // Each case gets its own folder, dialogs and session, so no message or state carries over.
    for (const Case& k : cases) {
        QTemporaryDir folder;
        writeIni(folder.path(), k.ini);
        ScriptedDialogs dialogs;
        KestrelSession session(dialogs, folder.path(), {}, QStringLiteral("1.0.0"), QString());
        EXPECT_FALSE(session.start()) << k.name;
        EXPECT_TRUE(dialogs.ended) << k.name;
        // The log file is the one for today's date.
        QFile log(session.sistema().logFilePath(QDate::currentDate()));
        // And the engine's own words are in the log.
        EXPECT_TRUE(log.open(QIODevice::ReadOnly)) << k.name;
        // Exactly one message is shown, word for word, and it is of kind Error.
        EXPECT_EQ(dialogs.texts(), QStringList{k.expected}) << k.name << "\n"
                                                            << log.readAll().toStdString();
        EXPECT_EQ(dialogs.shown.value(0).kind, Dialogs::Kind::Error) << k.name;
    }
}

TEST(Startup, CreatingADatabaseBesideAnExistingScratchDatabaseKeepsIt) {
    QTemporaryDir folder;
    // A scratch database named temp.gdb lies beside the new base.fdb.
    const QString temp = folder.path() + QStringLiteral("/temp.gdb");
    {
        Connection c;
        ConnectionParams p;
        p.database = temp;
        // The T_MARCA table marks this scratch database, so finding it afterwards shows the file
        // was kept rather than rebuilt.
        ASSERT_TRUE(Schema::createTempDatabase(c, p, false));
        ASSERT_TRUE(c.execute(QStringLiteral("CREATE TABLE T_MARCA (ID INTEGER)")));
    }
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    const QString db = folder.path() + QStringLiteral("/base.fdb");
    // Zero means success, with nothing written to err.
    EXPECT_EQ(startup::createDatabase(db, false, 0, 0, out, err), 0) << errText.toStdString();
    EXPECT_TRUE(errText.isEmpty()) << errText.toStdString();
    EXPECT_TRUE(outText.contains(
        QStringLiteral("Banco de dados temporário existente mantido: %1").arg(temp)));
    Connection main, scratch;
    ConnectionParams p;
    p.database = db;
    ASSERT_TRUE(main.open(p));
    EXPECT_EQ(main
                  .scalar(QStringLiteral(
                      "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'SIS_EMPRESA'"))
                  .toInt(),
              1);
    p.database = temp;
    ASSERT_TRUE(scratch.open(p));
    EXPECT_EQ(scratch
                  .scalar(QStringLiteral(
                      "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T_MARCA'"))
                  .toInt(),
              1);

    // A file in the scratch database's place that is no database at all is still an error.
    QTemporaryDir other;
    // A non-database temp.gdb beside the new file must make creation fail.
    QFile junk(other.path() + QStringLiteral("/temp.gdb"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(8192, 'x'));
    junk.close();
    errText.clear();
    // Failure returns 1, and the message names the bad scratch file.
    EXPECT_EQ(
        startup::createDatabase(other.path() + QStringLiteral("/base.fdb"), false, 0, 0, out, err),
        1);
    EXPECT_TRUE(errText.contains(other.path() + QStringLiteral("/temp.gdb")))
        << errText.toStdString();
}

} // namespace
