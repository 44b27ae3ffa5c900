// Three workstations on one server database regenerating the receivables of different
// documents at the same time: every attempt goes through, nobody is told anything.
#include "core/Money.h"
#include "finance/dtmQuennet.h"
#include "forms/ScriptedDialogs.h"
#include "support/TestDb.h"
#include "system/dtmSistema.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <memory>

namespace {

// With 3 workstations making 40 attempts each, the parent expects 3 × 40 = 120 successful
// regenerations in total.
constexpr int kWorkstations = 3;
constexpr int kAttemptsEach = 40;

// One workstation: regenerates its own document's receivables again and again.
TEST(RegenerationWorker, Regenerate) {
    const QString db = qEnvironmentVariable("KESTREL_REGEN_DB");
    // The worker only runs when the parent has put the database path in its environment; in a
    // plain test run it skips.
    if (db.isEmpty()) GTEST_SKIP() << "only run as a child of another test";
    const int document = qEnvironmentVariableIntValue("KESTREL_REGEN_DOCUMENT");
    const QVariant customer = qEnvironmentVariableIntValue("KESTREL_REGEN_CUSTOMER");
    // Each worker gets its own settings directory whose sistema.ini points the system at the
    // shared database; the temporary directory is removed when it goes out of scope.
    QTemporaryDir dir;
    QFile ini(dir.path() + QStringLiteral("/sistema.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(
        QStringLiteral("[Dados]\nDir=%1\n[Sistema]\nAjustarDataHora=false\n").arg(db).toUtf8());
    ini.close();
    ScriptedDialogs dialogs;
    TdtmSistema sistema(dialogs, dir.path(), {}, {});
    // The system module is created before the finance module that takes it. A failed creation ends
    // the worker before it prints DONE, so the parent's total falls short.
    ASSERT_TRUE(sistema.DataModuleCreate());
    TdtmQuennet quennet(sistema);
    ASSERT_TRUE(quennet.DataModuleCreate());

    int done = 0;
    // Each attempt builds three instalments for its document. For document 101 at attempt 5, the
    // second one is number 2 of 3, with value 105, due 2025-05-10 and code "101-B".
    for (int attempt = 0; attempt < kAttemptsEach; ++attempt) {
        QList<QVariantMap> rows;
        for (int k = 1; k <= 3; ++k) {
            Instalment i;
            i.NR_PARCELA = k;
            i.NR_PARCELAS = 3;
            i.VL_DOCUMENTO = Money(100 + attempt);
            i.DT_VENCIMENTO = QDate(2025, 4, 10).addMonths(k - 1);
            i.CD_DEBITO = QStringLiteral("%1-%2").arg(document).arg(QChar(u'A' + k - 1));
            rows << TdtmQuennet::InstalmentValues(i);
        }
        const TdtmQuennet::ReceivableDocument doc{
            customer,
            QStringLiteral("SRV"),
            document,
            {{"TX_DESCRICAO", QStringLiteral("Nota %1").arg(document)}}};
        // Only attempts whose regeneration returns true are counted.
        if (quennet.RegenerateReceivables(doc, rows)) ++done;
    }
    QTextStream out(stdout);
    // The parent parses these two lines from standard output: DONE with the count, and SHOWN with
    // the number of dialogs followed by their texts joined by '|'.
    out << "DONE " << done << "\n";
    out << "SHOWN " << dialogs.shown.size() << " " << dialogs.texts().join(QLatin1Char('|'))
        << "\n";
    out.flush();
}

TEST(RegenerationConcurrency, ThreeWorkstationsRegeneratingDifferentDocumentsAllSucceed) {
    if (!testdb::serverAvailable()) GTEST_SKIP() << "no Firebird server configured";
    const QString db = testdb::freshServerDatabase(QStringLiteral("regeneration"));
    {
        // The braces confine this connection to seeding account 1 and customer 1, the customer id
        // every worker is given.
        Connection c;
        ASSERT_TRUE(c.open(testdb::serverParams(db)));
        ASSERT_TRUE(c.execute(
            QStringLiteral("INSERT INTO CTR_PLANOCONTAS (ID_PLANOCONTA, TX_TITULO, TP_CONTA, "
                           "TP_GRUPO, TP_SITUACAO) VALUES (1, 'Cliente', 'A', 'A', 'A')")));
        ASSERT_TRUE(c.execute(
            QStringLiteral("INSERT INTO CTR_CLIENTES (ID_CLIENTE, TX_NOME, ID_PLANOCONTA) "
                           "VALUES (1, 'Cliente', 1)")));
    }
    QList<QProcess*> workers;
    for (int w = 0; w < kWorkstations; ++w) {
        // Each worker reruns this same test binary, filtered down to the worker test, with
        // document 100, 101 or 102.
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KESTREL_REGEN_DB"), db);
        env.insert(QStringLiteral("KESTREL_REGEN_DOCUMENT"), QString::number(100 + w));
        env.insert(QStringLiteral("KESTREL_REGEN_CUSTOMER"), QStringLiteral("1"));
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=RegenerationWorker.Regenerate")});
        workers << p;
    }
    int done = 0;
    for (QProcess* p : workers) {
        // Waits up to ten minutes per worker. The output is read whatever the result, and a worker
        // without a DONE line adds nothing, so the total check fails.
        EXPECT_TRUE(p->waitForFinished(600000));
        const QString out = QString::fromUtf8(p->readAllStandardOutput());
        for (const QString& line : out.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("DONE "))) {
                done += line.mid(5).toInt();
            } else if (line.startsWith(QLatin1String("SHOWN "))) {
                // The first word after "SHOWN " is the dialog count; any nonzero count fails and
                // prints the whole line.
                EXPECT_EQ(line.mid(6).section(QLatin1Char(' '), 0, 0).toInt(), 0)
                    << "a workstation showed: " << line.toStdString();
            }
        }
        delete p;
    }
    EXPECT_EQ(done, kWorkstations * kAttemptsEach);
    // Each document ends with its last three receivables, nothing else.
    Connection c;
    ASSERT_TRUE(c.open(testdb::serverParams(db)));
    // Three receivables per document gives 3 × 3 = 9 rows, and the distinct-id count below must
    // also be 9.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM CTR_RECEBIMENTOS")).toInt(),
              3 * kWorkstations);
    EXPECT_EQ(
        c.scalar(QStringLiteral("SELECT COUNT(DISTINCT ID_RECEBIMENTO) FROM CTR_RECEBIMENTOS"))
            .toInt(),
        3 * kWorkstations);
}

} // namespace
