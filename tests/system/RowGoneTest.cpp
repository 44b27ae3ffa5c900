// Two workstations on one server database: a row deleted at one while the other edits it.
#include "db/Connection.h"
#include "db/Dataset.h"
#include "forms/ScriptedDialogs.h"
#include "support/TestDb.h"
#include "system/dtmSistema.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace {

// Child process: the other workstation runs one statement on the database and ends.
TEST(OtherWorkstation, Run) {
    // Skipped unless atOtherWorkstation set the variable, so a plain run of the whole binary
    // passes over this test.
    const QString db = qEnvironmentVariable("KESTREL_OTHER_DB");
    if (db.isEmpty()) GTEST_SKIP() << "only run as a child of another test";
    // A separate Connection in a separate process gives a second attachment to the server
    // database, as another workstation would have.
    Connection c;
    ASSERT_TRUE(c.open(testdb::serverParams(db)));
    ASSERT_TRUE(c.execute(qEnvironmentVariable("KESTREL_OTHER_SQL")));
}

// Reruns this test binary filtered to OtherWorkstation.Run, with the database and statement in the
// environment, and blocks until it ends.
bool atOtherWorkstation(const QString& db, const QString& sql) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KESTREL_OTHER_DB"), db);
    env.insert(QStringLiteral("KESTREL_OTHER_SQL"), sql);
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=OtherWorkstation.Run")});
    // True only if the child finished within 120000 ms, exited normally and returned 0, which the
    // child does only when both of its ASSERTs held.
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TEST(TwoWorkstations, SavingARowDeletedElsewhereSaysSoRereadsAndGoesOn) {
    if (!testdb::serverAvailable()) GTEST_SKIP() << "no Firebird server configured";
    const QString db = testdb::freshServerDatabase(QStringLiteral("row-gone"));
    QTemporaryDir folder;
    QFile ini(folder.path() + QStringLiteral("/sistema.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // Dados/Dir points the module at the fresh server database; AjustarDataHora=false keeps the
    // start-up from adjusting the clock.
    ini.write(
        QStringLiteral("[Dados]\nDir=%1\n[Sistema]\nAjustarDataHora=false\n").arg(db).toUtf8());
    ini.close();
    ScriptedDialogs dialogs;
    auto sistema = std::make_unique<TdtmSistema>(dialogs, folder.path(), QStringList{}, QString());
    ASSERT_TRUE(sistema->DataModuleCreate());
    {
        Dataset& printers = sistema->tblImpressoras();
        ASSERT_TRUE(printers.open());
        // Three rows, so that after the other workstation deletes one exactly two remain when the
        // dataset is read again.
        for (const char* name : {"Laser", "Matricial", "Térmica"}) {
            ASSERT_TRUE(printers.append());
            printers.setValue(QStringLiteral("TX_DESCRICAO"), QString::fromUtf8(name));
            ASSERT_TRUE(printers.post());
        }
        ASSERT_TRUE(printers.locate(QStringLiteral("TX_DESCRICAO"), QStringLiteral("Matricial")));
        // Keeps the key of the row that is deleted, so the re-read can prove it is gone.
        const int gone = printers.value(QStringLiteral("ID_IMPRESSORA")).toInt();
        // The edit is left open and unposted while the other process deletes the same row.
        ASSERT_TRUE(printers.edit());
        printers.setValue(QStringLiteral("TX_PORTA"), QStringLiteral("LPT1"));

        ASSERT_TRUE(atOtherWorkstation(
            db, QStringLiteral("DELETE FROM SIS_IMPRESSORAS WHERE ID_IMPRESSORA = %1").arg(gone)));

        // Post fails, yet the program is not ended: one message is shown and the dataset is read
        // again from the database.
        EXPECT_FALSE(printers.post());
        EXPECT_FALSE(dialogs.ended);
        EXPECT_EQ(dialogs.texts(),
                  QStringList{
                      QStringLiteral("Este registro foi excluído ou alterado em outra estação e "
                                     "não pôde ser gravado.\r\rOs dados serão lidos novamente.")});
        // Read again: the deleted row is gone, the user browses what is there and goes on.
        EXPECT_EQ(printers.state(), Dataset::State::Browse);
        // Two rows: Laser and Térmica, without the deleted Matricial.
        EXPECT_EQ(printers.recordCount(), 2);
        EXPECT_FALSE(printers.locate(QStringLiteral("ID_IMPRESSORA"), gone));
        // Editing and posting another row right after the failure shows the dataset and connection
        // still work.
        ASSERT_TRUE(printers.locate(QStringLiteral("TX_DESCRICAO"), QStringLiteral("Laser")));
        ASSERT_TRUE(printers.edit());
        printers.setValue(QStringLiteral("TX_PORTA"), QStringLiteral("USB"));
        EXPECT_TRUE(printers.post());
        EXPECT_EQ(sistema->connection()
                      .scalar(QStringLiteral(
                          "SELECT TX_PORTA FROM SIS_IMPRESSORAS WHERE TX_DESCRICAO = 'Laser'"))
                      .toString(),
                  QStringLiteral("USB"));
    }
    // Released only after the block, since printers is a reference into the module.
    sistema.reset();
}

} // namespace
