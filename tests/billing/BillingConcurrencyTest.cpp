// A billing run on a server database while another workstation saves: the other process
// saves a service order, changes a customer and adds one in the middle of the run, and is
// neither refused nor kept waiting (it would hang here, with the run waiting for it).
#include "services/ContractsData.h"

#include "billing/BillingRun.h"
#include "db/Query.h"
#include "db/TransactionScope.h"
#include "finance/dtmQuennet.h"
#include "forms/ScriptedDialogs.h"
#include "services/dtmKestrel.h"
#include "support/TestDb.h"
#include "system/dtmSistema.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// Number of contracts the run bills; the worker starts when the progress callback reaches half of
// them.
constexpr int kContracts = 300;

// Writes a sistema.ini that points the system at the given database with AjustarDataHora off, and
// returns false if the file cannot be created.
bool writeIni(const QTemporaryDir& dir, const QString& db) {
    QFile ini(dir.path() + QStringLiteral("/sistema.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    ini.write(QStringLiteral("[Dados]\nDir=%1\n[Sistema]\nAjustarDataHora=false\n").arg(db).toUtf8());
    return true;
}

// The other workstation.
TEST(BillingConcurrencyWorker, SaveOrderAndCustomers) {
    // Set only by the parent test when it launches this binary, so a normal run skips this test.
    const QString db = qEnvironmentVariable("KESTREL_BILLING_DB");
    if (db.isEmpty())
        GTEST_SKIP() << "only run as a child of another test";
    QTemporaryDir dir;
    ASSERT_TRUE(writeIni(dir, db));
    ScriptedDialogs dialogs;
    // Brings up the same data modules a workstation uses, each built on the one before it.
    TdtmSistema sistema(dialogs, dir.path(), {}, {});
    ASSERT_TRUE(sistema.DataModuleCreate());
    TdtmQuennet quennet(sistema);
    ASSERT_TRUE(quennet.DataModuleCreate());
    TdtmKestrel kestrel(sistema, quennet);
    ASSERT_TRUE(kestrel.DataModuleCreate());

    Dataset& o = kestrel.tblOrdens;
    // Each save chain stops at its first failing step, and the three flags are printed for the
    // parent to check.
    const bool order = o.open() && o.append() && o.setValue(QStringLiteral("ID_CLIENTE"), 1) && o.post();
    // As the customer window saves: the mirror account follows the customer.
    quennet.AccountSyncMode = QStringLiteral("C");
    Dataset& c = quennet.tblClientes;
    const bool changed = c.open() && c.locate(QStringLiteral("ID_CLIENTE"), 1) && c.edit() &&
                         c.setValue(QStringLiteral("TX_NOME"), QStringLiteral("CLIENTE UM ALTERADO")) && c.post();
    const bool added =
        c.append() && c.setValue(QStringLiteral("TX_NOME"), QStringLiteral("CLIENTE NOVO")) && c.post();
    QTextStream out(stdout);
    // Booleans print as 1 or 0, so the parent expects SAVED 111 when all three saves succeed.
    out << "SAVED " << order << changed << added << "\n";
    // Reports how many dialogs were shown and their texts, so the parent can require that none
    // appeared.
    out << "SHOWN " << dialogs.shown.size() << " " << dialogs.texts().join(QLatin1Char('|')) << "\n";
    out.flush();
}

TEST(BillingConcurrency, OtherWorkstationsKeepSavingWhileARunIsOpen) {
    if (!testdb::serverAvailable())
        GTEST_SKIP() << "no Firebird server configured";
    const QString db = testdb::freshServerDatabase(QStringLiteral("billing-run"));
    QTemporaryDir dir;
    ASSERT_TRUE(writeIni(dir, db));
    ScriptedDialogs dialogs;
    TdtmSistema sistema(dialogs, dir.path(), {}, {});
    ASSERT_TRUE(sistema.DataModuleCreate());
    Connection& conn = sistema.connection();
    // A configuration row has to exist before the contracts are seeded and billed.
    ASSERT_TRUE(conn.execute(QStringLiteral(
        "INSERT INTO CTR_CONFIGURACAO (ID_CONFIGURACAO, CD_CONTA_ATIVO, CD_CONTA_PASSIVO, CD_CONTA_RECEITAS, "
        "CD_CONTA_DESPESAS, CD_CONTA_CLIENTES, CD_CONTA_CONTASBANCARIAS, CD_CONTA_CONTASCAIXA, PR_JUROS, PR_MULTA) "
        "VALUES (1, '1', '2', '3', '4', '1.1.03', '1.1.02', '1.1.01', 1, 2)")));
    ASSERT_TRUE(contractsdata::seed(conn));
    // Keys past the rows seeded by hand.
    for (const char* counter : {"CTR_CLIENTES", "CTR_PLANOCONTAS"})
        ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO SIS_CODIGOS (TX_TABELA, ID_CODIGO) VALUES (:T, 1000)"),
                                 {{QStringLiteral("T"), QLatin1String(counter)}}));
    {
        // All contracts go in one transaction and are committed before the run starts.
        TransactionScope scope(conn);
        Query insert(conn, QStringLiteral("INSERT INTO SRV_CONTRATOS (ID_CONTRATO, CD_CONTRATO, ID_CLIENTE, "
                                          "TP_SITUACAO, VL_MENSAL, DT_VENCIMENTO, ID_CONTA_CREDITO, "
                                          "ID_FORMARECEBIMENTO) VALUES (:ID, :CD, 1, 'A', 99, :VENC, 600, 1)"));
        for (int i = 1; i <= kContracts; ++i) {
            insert.bind(QStringLiteral("ID"), i);
            insert.bind(QStringLiteral("CD"), QStringLiteral("K%1").arg(i));
            // i % 28 keeps the day of the month between 1 and 28, which is valid in every month.
            insert.bind(QStringLiteral("VENC"), QDate(2024, 1, 1 + i % 28).startOfDay());
            ASSERT_TRUE(insert.exec());
        }
        ASSERT_TRUE(scope.commit());
    }

    QString worker;
    bool finished = false;
    BillingRun run(sistema);
    // The progress callback returns true each time, so the run is never stopped from here.
    const BillingRun::Outcome outcome =
        run.Run(*BillingMonthOf(QStringLiteral("03/2025")), [&](int position, int, const QString&) {
            // Half-way: receivables written, the bank account's row locked, nothing committed.
            if (position == kContracts / 2) {
                // Launches this same test binary filtered to the worker test and pointed at the
                // same database, and blocks the run inside its open transaction until the worker
                // exits.
                QProcess p;
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                env.insert(QStringLiteral("KESTREL_BILLING_DB"), db);
                p.setProcessEnvironment(env);
                p.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_filter=BillingConcurrencyWorker.SaveOrderAndCustomers")});
                // Waits up to 60 seconds; a worker still running then is killed, and finished
                // stays false.
                finished = p.waitForFinished(60000);
                if (!finished)
                    p.kill(), p.waitForFinished();
                worker = QString::fromUtf8(p.readAllStandardOutput());
            }
            return true;
        });
    EXPECT_TRUE(finished) << "the other workstation waited for the run";
    EXPECT_TRUE(worker.contains(QStringLiteral("SAVED 111\n"))) << worker.toStdString();
    EXPECT_TRUE(worker.contains(QStringLiteral("SHOWN 0 \n"))) << worker.toStdString();
    ASSERT_EQ(outcome.status, BillingRun::Outcome::Status::Billed);
    EXPECT_EQ(outcome.billed, kContracts);
    EXPECT_EQ(dialogs.texts().join('|'), QString());
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM CTR_RECEBIMENTOS WHERE TX_REFERENCIA = '03/2025'")).toInt(),
              kContracts);
    // The expected counter is 41 + 300 = 341, zero-padded to five digits as 00341.
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT CD_DOCUMENTO FROM CTR_CONTASBANCARIAS")).toString(),
              QStringLiteral("%1").arg(41 + kContracts, 5, 10, QLatin1Char('0')));
    // The worker's order and new customer are committed alongside the run's receivables.
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM SRV_ORDENS")).toInt(), 1);
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM CTR_CLIENTES")).toInt(), 2);
}

} // namespace
