// Bank collection files: a remittance of 10,000 titles and a return of 10,000 payments, the
// file work alone (writing and reading the layouts) and the whole job on an embedded
// database (listing, numbering, marking and writing; reading, matching and settling), each
// beside a plain prepared UPDATE of the same rows in one transaction.
#include "billing/BankCollection.h"
#include "billing/Cnab240.h"
#include "billing/Cnab400.h"
#include "billing/CnabReturn.h"
#include "billing/ReturnFiles.h"
#include "db/Query.h"
#include "db/Schema.h"
#include "db/TransactionScope.h"
#include "forms/ScriptedDialogs.h"
#include "system/dtmSistema.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The title count is used by every builder here and is also the count each database benchmark
// expects back.
constexpr int kTitles = 10000;

// These fields match the bank account row that Database::create inserts. As a result, a return
// file built for this beneficiary passes the reader's account check.
cnab::Beneficiary itau() {
    cnab::Beneficiary b;
    b.bank = QStringLiteral("341");
    b.bankName = QStringLiteral("Banco Itaú");
    b.agency = QStringLiteral("0057");
    b.account = QStringLiteral("12345");
    b.accountDigit = QStringLiteral("7");
    b.agreement = QStringLiteral("12345");
    b.portfolio = QStringLiteral("109");
    b.name = QStringLiteral("Serviços Técnicos Ltda");
    b.document = QStringLiteral("12345678000195");
    return b;
}

// The slip account carries the same codes as itau(). This makes ComputeSlipFields produce
// identical nosso numbers in remittance() and payments().
SlipBankAccount itauSlip() {
    SlipBankAccount a;
    a.CD_COBRANCA = QStringLiteral("341-109");
    a.CD_BANCO = QStringLiteral("341");
    a.CD_AGENCIA = QStringLiteral("0057");
    a.CD_CONTA = QStringLiteral("12345");
    a.CD_CONTA_DV = QStringLiteral("7");
    a.CD_CONVENIO = QStringLiteral("12345");
    return a;
}

// Builds all kTitles titles in memory. Callers do this before their timed loop.
cnab::Remittance remittance(cnab::Layout layout) {
    cnab::Remittance r;
    r.layout = layout;
    r.beneficiary = itau();
    r.sequence = 1;
    r.date = QDate(2026, 1, 5);
    r.time = QTime(10, 0);
    const SlipBankAccount slip = itauSlip();
    for (int i = 1; i <= kTitles; ++i) {
        cnab::Title t;
        t.documentNumber = QString::number(i);
        // Due dates cycle through 60 days from 10 Feb 2026: i = 1 gives 11 Feb and i = 60 gives 10
        // Feb again.
        t.due = QDate(2026, 2, 10).addDays(i % 60);
        // The value is 150.00 plus i mod 1000 cents; for example, i = 1234 gives 15234 cents, or
        // 152.34.
        t.value = Money::fromCents(15000 + i % 1000);
        // The nosso number is derived from the document number, due date and value. payments()
        // derives it from the same three inputs, so each payment matches its title.
        t.nossoNumero = ComputeSlipFields({t.documentNumber, t.due, t.value}, QStringLiteral("C"), false, slip,
                                          SlipCustomer())
                            .TX_NOSSO_NUMERO;
        t.issue = QDate(2026, 1, 5);
        t.interestPerDay = Money::fromCents(5);
        // Odd titles carry a fine and even titles none, so both branches of the writers are
        // exercised.
        t.fineValue = i % 2 ? Money(3) : Money();
        t.payerDocument = QStringLiteral("12345678909");
        t.payerName = QStringLiteral("Cliente %1").arg(i);
        t.payerAddress = QStringLiteral("Rua das Acácias, %1").arg(i);
        t.payerDistrict = QStringLiteral("Centro");
        t.payerPostalCode = QStringLiteral("01310100");
        t.payerCity = QStringLiteral("São Paulo");
        t.payerState = QStringLiteral("SP");
        r.titles << t;
    }
    return r;
}

// One occurrence per title, rebuilt from the same formulas as remittance() and Database::create.
// The keys therefore match the stored receivables one for one.
QList<returnfiles::Occurrence> payments() {
    QList<returnfiles::Occurrence> list;
    const SlipBankAccount slip = itauSlip();
    for (int i = 1; i <= kTitles; ++i) {
        const QDate due = QDate(2026, 2, 10).addDays(i % 60);
        const Money value = Money::fromCents(15000 + i % 1000);
        // The computed nosso number is passed through FileNossoNumero for bank "341", which gives
        // the form a return file carries.
        const QString key = cnab::FileNossoNumero(
            QStringLiteral("341"),
            ComputeSlipFields({QString::number(i), due, value}, QStringLiteral("C"), false, slip, SlipCustomer())
                .TX_NOSSO_NUMERO);
        list << returnfiles::Occurrence{QStringLiteral("06"), key, QString::number(i), due, value, value, Money(),
                                        Money(), due, due.addDays(2), QString()};
    }
    return list;
}

void BM_WriteRemittance(benchmark::State& state) {
    // An argument of 240 selects CNAB 240; any other value selects CNAB 400.
    const auto layout = state.range(0) == 240 ? cnab::Layout::Cnab240 : cnab::Layout::Cnab400;
    const cnab::Remittance r = remittance(layout);
    qsizetype bytes = 0;
    for (auto _ : state) {
        // The file is kept in a local and passed to DoNotOptimize so the write cannot be
        // discarded.
        const QByteArray data = layout == cnab::Layout::Cnab240 ? cnab240::Write(r) : cnab400::Write(r);
        bytes = data.size();
        benchmark::DoNotOptimize(data.constData());
    }
    // Reports the size of the last file written, which is the same every iteration.
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_WriteRemittance)->Arg(240)->Arg(400)->Unit(benchmark::kMillisecond);

void BM_ReadReturn(benchmark::State& state) {
    const auto layout = state.range(0) == 240 ? cnab::Layout::Cnab240 : cnab::Layout::Cnab400;
    const cnab::Beneficiary b = itau();
    // The return file is built once, outside the loop, so only parsing is timed.
    const QByteArray data = returnfiles::build(layout, b, QDate(2026, 3, 1), payments());
    for (auto _ : state) {
        const cnab::ReturnFile f = cnab::ReadCollectionFile(data, &b);
        // Any entry count other than kTitles flags an error with the file's message, but the loop
        // keeps running.
        if (f.entries.size() != kTitles)
            state.SkipWithError(qPrintable(f.message()));
        benchmark::DoNotOptimize(f.entries.constData());
    }
}
BENCHMARK(BM_ReadReturn)->Arg(240)->Arg(400)->Unit(benchmark::kMillisecond);

// A database with the Itaú account (CNAB 400), one customer and 10,000 receivables to send.
struct Database {
    // Holds the ini and the remittance files written during the runs; QTemporaryDir removes the
    // folder when it is destroyed.
    QTemporaryDir folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<TdtmSistema> sistema;
    // A fixed name in the temporary directory. create() removes any file already there, and main
    // removes it at exit.
    QString file = QDir::tempPath() + QStringLiteral("/kestrel-bench-cnab.fdb");

    bool create() {
        QFile::remove(file);
        {
            Connection c;
            ConnectionParams p;
            p.database = file;
            if (!Schema::createDatabase(c, p, true))
                return false;
        }
        QFile ini(folder.path() + QStringLiteral("/sistema.ini"));
        ini.open(QIODevice::WriteOnly);
        ini.write(QStringLiteral("[Dados]\nDir=%1\n[Sistema]\nAjustarDataHora=false\n").arg(file).toUtf8());
        ini.close();
        sistema = std::make_unique<TdtmSistema>(dialogs, folder.path(), QStringList{}, QString());
        if (!sistema->DataModuleCreate())
            return false;
        Connection& c = sistema->connection();
        TransactionScope scope(c);
        // Accounts 100 and 200 are referenced by the bank account, the customer and the
        // receivables (debit 200, credit 100). Bank account 10 is the one the benchmarks load, and
        // its TP_REMESSA '400' selects the CNAB 400 layout.
        bool ok = c.execute(QStringLiteral("INSERT INTO CTR_PLANOCONTAS (ID_PLANOCONTA, TX_TITULO) VALUES (100, 'Banco')")) &&
                  c.execute(QStringLiteral("INSERT INTO CTR_PLANOCONTAS (ID_PLANOCONTA, TX_TITULO) VALUES (200, 'Cliente')")) &&
                  c.execute(QStringLiteral(
                      "INSERT INTO CTR_CONTASBANCARIAS (ID_CONTABANCARIA, TX_DESCRICAO, ID_PLANOCONTA, TP_SITUACAO, "
                      "CD_BANCO, CD_AGENCIA, CD_CONTA, CD_CONTA_DV, CD_CONVENIO, CD_COBRANCA, TP_REMESSA, TX_TITULAR, "
                      "TX_CNPJ) VALUES (10, 'Itaú', 100, 'A', '341', '0057', '12345', '7', '12345', '341-109', '400', "
                      "'Serviços Técnicos Ltda', '12345678000195')")) &&
                  c.execute(QStringLiteral(
                      "INSERT INTO CTR_CLIENTES (ID_CLIENTE, TX_NOME, TP_CLIENTE, TX_CPF, TX_COB_ENDERECO, TX_COB_CEP, "
                      "TX_COB_CIDADE, TX_COB_ESTADO, ID_PLANOCONTA) VALUES (1, 'Ana Souza', 'F', '12345678909', "
                      "'Rua das Acácias', '01310-100', 'São Paulo', 'SP', 200)"));
        // A single prepared insert is rebound for each row. The due date and value follow the same
        // formulas as remittance(), with VALOR in units rather than cents: i = 1234 gives 152.34.
        Query q(c, QStringLiteral(
                       "INSERT INTO CTR_RECEBIMENTOS (ID_RECEBIMENTO, TP_RECEBIMENTO, TP_SITUACAO, TP_COBRANCA, "
                       "ID_CONTA_DEBITO, ID_CONTA_CREDITO, CD_CREDITO, DT_EMISSAO, DT_VENCIMENTO, VL_DOCUMENTO, "
                       "PR_BOLETO_JUROS, PR_BOLETO_MULTA) VALUES (:ID, 'R', 'A', 'S', 200, 100, :CREDITO, :EMISSAO, "
                       ":VENCIMENTO, :VALOR, 0.33, 2)"));
        // Keeping ok in the condition stops the inserts at the first failure.
        for (int i = 1; ok && i <= kTitles; ++i) {
            q.bindAll({{QStringLiteral("ID"), i},
                       {QStringLiteral("CREDITO"), QString::number(i)},
                       {QStringLiteral("EMISSAO"), QDate(2026, 1, 5)},
                       {QStringLiteral("VENCIMENTO"), QDate(2026, 2, 10).addDays(i % 60)},
                       {QStringLiteral("VALOR"), (15000 + i % 1000) / 100.0}});
            ok = q.exec();
        }
        // The commit happens only if every insert succeeded; otherwise the scope ends without a
        // commit.
        return ok && scope.commit();
    }
    // Clears every field the remittance and the return set, and puts the situation back to 'A'.
    // This gives each iteration the same 10,000 open, unsent titles.
    bool reset() {
        return sistema->connection().execute(QStringLiteral(
            "UPDATE CTR_RECEBIMENTOS SET DT_REMESSA = NULL, DT_RECEBIMENTO = NULL, DT_CREDITO = NULL, "
            "VL_RECEBIMENTO = NULL, DT_RETORNO = NULL, DT_OCORRENCIA = NULL, TP_OCORRENCIA = NULL, TP_SITUACAO = 'A'"));
    }
};

// The statics are built on first call, by whichever database benchmark runs first, and only once.
// When creation fails, sistema is reset to null, and each benchmark checks for null and skips.
Database& database() {
    static Database db;
    static bool ready = db.create();
    if (!ready)
        db.sistema.reset();
    return db;
}

void BM_RemittanceOnDatabase(benchmark::State& state) {
    Database& db = database();
    if (!db.sistema) {
        state.SkipWithError("could not create the database");
        return;
    }
    BankCollection bc(*db.sistema);
    BankCollection::Account a;
    // Account 10 is the bank account that create() inserted.
    bc.loadAccount(10, &a);
    for (auto _ : state) {
        // Resetting the rows is paused out of the timing, so each timed pass starts from unsent
        // titles.
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
        // The timed work is listing the pending titles and then writing the remittance (numbering
        // and marking included) into the folder.
        const auto pending = bc.pendingTitles(a);
        const auto result = bc.writeRemittance(a, pending, db.folder.path());
        if (!result.written || result.titles != kTitles)
            state.SkipWithError("remittance not written");
        // Deleting the written file is also kept out of the timing.
        state.PauseTiming();
        QFile::remove(result.fileName);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RemittanceOnDatabase)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReturnOnDatabase(benchmark::State& state) {
    Database& db = database();
    if (!db.sistema) {
        state.SkipWithError("could not create the database");
        return;
    }
    BankCollection bc(*db.sistema);
    BankCollection::Account a;
    bc.loadAccount(10, &a);
    // The return file is built for the loaded account's beneficiary, and its keys match the 10,000
    // stored receivables.
    const QByteArray data = returnfiles::cnab400(a.beneficiary, QDate(2026, 3, 1), payments());
    for (auto _ : state) {
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
        const auto preview = bc.previewReturn(a, data);
        // processReturn's result is compared with kTitles; any other count flags an error.
        if (bc.processReturn(a, preview) != kTitles)
            state.SkipWithError("return not processed");
    }
}
BENCHMARK(BM_ReturnOnDatabase)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same rows written by a plain prepared UPDATE per row in one transaction: what the
// database work alone costs.
void BM_PlainUpdateOfTheSameRows(benchmark::State& state) {
    Database& db = database();
    if (!db.sistema) {
        state.SkipWithError("could not create the database");
        return;
    }
    Connection& c = db.sistema->connection();
    // Argument 1 runs the settling UPDATE (beside the return); any other value marks the rows as
    // sent (beside the remittance).
    const bool settle = state.range(0) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
        TransactionScope scope(c);
        // The statement is prepared inside the timed loop once per iteration, which matches the
        // one transaction per pass.
        Query q(c, settle ? QStringLiteral("UPDATE CTR_RECEBIMENTOS SET DT_RECEBIMENTO = :D, DT_CREDITO = :D, "
                                           "VL_RECEBIMENTO = VL_DOCUMENTO, DT_RETORNO = :D, DT_OCORRENCIA = :D, "
                                           "TP_OCORRENCIA = '06', TP_SITUACAO = 'B' WHERE ID_RECEBIMENTO = :ID")
                          : QStringLiteral("UPDATE CTR_RECEBIMENTOS SET DT_REMESSA = :D WHERE ID_RECEBIMENTO = :ID"));
        // Updates ids 1 to kTitles, the rows create() inserted. :D appears several times in the
        // settling statement but is bound once per row.
        for (int i = 1; i <= kTitles; ++i) {
            q.bindAll({{QStringLiteral("D"), QDate(2026, 3, 1)}, {QStringLiteral("ID"), i}});
            q.exec();
        }
        if (!scope.commit())
            state.SkipWithError("commit failed");
    }
}
// 0: mark as sent (beside the remittance); 1: settle (beside the return).
BENCHMARK(BM_PlainUpdateOfTheSameRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The system module is destroyed before its database file is removed.
    database().sistema.reset();
    QFile::remove(database().file);
    return 0;
}
