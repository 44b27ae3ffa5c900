/*
 * The suite opens one fresh database, fills it once with DemoDatabase::fill for 120 customers and
 * 15 contracts, and every test then checks the written rows with SELECT queries over the shared
 * connection. SetUpTestSuite does the opening and filling, SetUp turns a failed fill into a
 * failure of each test with fill's message, and TearDownTestSuite deletes the connection. No test
 * writes to the shared database, so they can run in any order. The last test fills a second fresh
 * database with the same options and compares a few results with the first.
 */
#include "core/CommonFunctions.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "support/TestDb.h"
#include "system/DemoDatabase.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// One demo database for the whole suite: filling it is the expensive part.
class DemoDatabaseTest : public ::testing::Test {
protected:
    // An ASSERT here only returns from this function: if openFresh fails, fill never runs and
    // s_filled stays false, so SetUp fails each test instead.
    static void SetUpTestSuite() {
        s_conn = new Connection;
        ASSERT_TRUE(testdb::openFresh(*s_conn, QStringLiteral("demo"), &s_errors));
        DemoOptions o;
        o.customers = 120;
        o.contracts = 15;
        // The result is stored rather than asserted, so each test can report fill's own error text
        // through SetUp.
        s_filled = DemoDatabase::fill(*s_conn, o, &s_error);
    }
    static void TearDownTestSuite() {
        delete s_conn;
        s_conn = nullptr;
    }
    // Stops a test before it queries a database that was never filled, printing the message fill
    // gave.
    void SetUp() override { ASSERT_TRUE(s_filled) << s_error.toStdString(); }

    // Every check in the suite is a single COUNT or MAX value, read from the first column of the
    // scalar result.
    static qint64 count(const QString& sql) { return s_conn->scalar(sql).toLongLong(); }

    // Owned by the suite: created in SetUpTestSuite and deleted in TearDownTestSuite.
    static Connection* s_conn;
    // Every error reported while opening the fresh database; only the first test checks that it
    // stayed empty.
    static QList<DbError> s_errors;
    // The message fill writes when it fails.
    static QString s_error;
    static bool s_filled;
};
// Null and false to start with, so a setup that stops early leaves the suite in its failing state.
Connection* DemoDatabaseTest::s_conn = nullptr;
QList<DbError> DemoDatabaseTest::s_errors;
QString DemoDatabaseTest::s_error;
bool DemoDatabaseTest::s_filled = false;

TEST_F(DemoDatabaseTest, WritesTheRequestedCustomersAndContractsAndTheOneRowTables) {
    // The expected 120 and 15 are the options set in SetUpTestSuite; changing those options means
    // changing these numbers.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CTR_CLIENTES"), 120);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SRV_CONTRATOS"), 15);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SIS_EMPRESA WHERE ID_EMPRESA = 1"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CTR_CONFIGURACAO"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SRV_CONFIGURACAO WHERE ID_CONFIGURACAO = 1"), 1);
    for (const char* table : {"CTR_CLIENTES_CONTATOS", "SRV_ORCAMENTOS", "SRV_ORDENS", "SRV_ORDENS_SERVICOS",
                              "CTR_RECEBIMENTOS", "STR_PRODUTOS", "SRV_SERVICOS", "SRV_TECNICOS", "SRV_VENDEDORES",
                              "SRV_TIPOSORDENS", "HMN_FUNCIONARIOS", "HMN_FUNCOES", "CTR_CENTROSCUSTO",
                              "CTR_MENSAGENS", "SRV_SERIES", "SRV_NATUREZA", "CTR_CONTASCAIXA"})
        EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 0) << table;
    // Both kinds of instalment term.
    EXPECT_GT(count("SELECT COUNT(*) FROM CTR_PRAZOSRECEBIMENTO WHERE TP_PRAZO = 'P'"), 0);
    // An 'F' term must also carry an NR_DIA between 1 and 31.
    EXPECT_GT(count("SELECT COUNT(*) FROM CTR_PRAZOSRECEBIMENTO WHERE TP_PRAZO = 'F' AND NR_DIA BETWEEN 1 AND 31"), 0);
    // Products priced in more than one table.
    EXPECT_EQ(count("SELECT COUNT(*) FROM STR_PRODUTOS WHERE VL_VENDA_A > 0 AND VL_VENDA_B > 0 AND VL_VENDA_C > 0"),
              count("SELECT COUNT(*) FROM STR_PRODUTOS"));
    // s_errors was filled only while the database was opened, so this is the one place it is
    // checked.
    EXPECT_TRUE(s_errors.isEmpty());
}

TEST_F(DemoDatabaseTest, HasOneBankAccountForEverySlipLayoutWithItsMirrorAccount) {
    // Each of these 19 CD_COBRANCA codes must appear on exactly one bank account.
    const QStringList layouts = {"399-CNR", "409-20", "237-06", "237-09", "104-SIGCB-CR", "104-SIGCB-SR", "356-20",
                                 "356-42", "356-57", "033-101", "033-102", "341-109", "341-112", "341-175",
                                 "341-198", "001-18-4", "001-18-6", "001-17-7", "001-18-7"};
    // The code is passed as the bound parameter :L rather than pasted into the SQL.
    for (const QString& layout : layouts)
        EXPECT_EQ(s_conn->scalar("SELECT COUNT(*) FROM CTR_CONTASBANCARIAS WHERE CD_COBRANCA = :L", {{"L", layout}}).toInt(), 1)
            << layout.toStdString();
    // Both numbering modes, and every account a current account of the bank classification.
    EXPECT_GT(count("SELECT COUNT(*) FROM CTR_CONTASBANCARIAS WHERE TP_DOCUMENTO = 'A'"), 0);
    // Together with the check above, both TP_DOCUMENTO kinds ('A' and any other) must occur.
    EXPECT_GT(count("SELECT COUNT(*) FROM CTR_CONTASBANCARIAS WHERE TP_DOCUMENTO <> 'A'"), 0);
    // An account counts only if its plan account sits under the classification CTR_CONFIGURACAO
    // names in CD_CONTA_CONTASBANCARIAS, is TP_CONTACORRENTE 'S' and TP_CONTA 'A', and has the
    // account's description as its title; 19 such rows, one per layout, are expected.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CTR_CONTASBANCARIAS B JOIN CTR_PLANOCONTAS P ON P.ID_PLANOCONTA = B.ID_PLANOCONTA "
                    "JOIN CTR_CONFIGURACAO C ON C.CD_CONTA_CONTASBANCARIAS = P.CD_CLASSIFICACAO "
                    "WHERE P.TP_CONTACORRENTE = 'S' AND P.TP_CONTA = 'A' AND P.TX_TITULO = B.TX_DESCRICAO"),
              layouts.size());
}

TEST_F(DemoDatabaseTest, EveryCustomerHasItsOwnMirrorAccountAndAValidDocument) {
    // A customer counts only if its plan account sits under CD_CONTA_CLIENTES, carries the
    // customer's name as title, and has TP_SITUACAO 'I' when the customer is 'I' and 'A'
    // otherwise.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CTR_CLIENTES C JOIN CTR_PLANOCONTAS P ON P.ID_PLANOCONTA = C.ID_PLANOCONTA "
                    "JOIN CTR_CONFIGURACAO G ON G.CD_CONTA_CLIENTES = P.CD_CLASSIFICACAO "
                    "WHERE P.TX_TITULO = C.TX_NOME AND P.TP_GRUPO = 'A' AND P.TP_CONTA = 'A' "
                    "AND P.TP_SITUACAO = (CASE WHEN C.TP_SITUACAO = 'I' THEN 'I' ELSE 'A' END)"),
              120);
    // With the join count above, this shows no two customers share one plan account.
    EXPECT_EQ(count("SELECT COUNT(DISTINCT ID_PLANOCONTA) FROM CTR_CLIENTES"), 120);

    // TP_CLIENTE 'F' means the document is read from TX_CPF (column 1); any other value reads
    // TX_CNPJ (column 2).
    Query q(*s_conn, "SELECT TP_CLIENTE, TX_CPF, TX_CNPJ FROM CTR_CLIENTES");
    ASSERT_TRUE(q.exec());
    QSet<QString> documents;
    int people = 0, companies = 0;
    while (q.next()) {
        const bool person = q.value(0).toString() == QLatin1String("F");
        const QString doc = q.value(person ? 1 : 2).toString();
        EXPECT_TRUE(person ? common::IsValidCPF(doc) : common::IsValidCNPJ(doc)) << doc.toStdString();
        // A CPF must be 14 characters and a CNPJ 18, as stored.
        EXPECT_EQ(doc.size(), person ? 14 : 18);
        documents.insert(doc);
        (person ? people : companies)++;
    }
    // The set drops duplicates, so reaching 120 means every customer has a different document.
    EXPECT_EQ(documents.size(), 120);
    EXPECT_GT(people, 0);
    EXPECT_GT(companies, 0);
}

// Receivables are checked by TP_LANCAMENTO: 'SRV' rows point at a contract in ID_LANCAMENTO, 'SOS'
// rows at an order.
TEST_F(DemoDatabaseTest, ReceivablesPointAtTheirCustomerAndDocument) {
    // Every receivable's debit account is a customer's mirror account.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CTR_RECEBIMENTOS R WHERE NOT EXISTS "
                    "(SELECT 1 FROM CTR_CLIENTES C WHERE C.ID_PLANOCONTA = R.ID_CONTA_DEBITO)"),
              0);
    // Contract receivables belong to a contract of that customer, one per month.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CTR_RECEBIMENTOS R WHERE R.TP_LANCAMENTO = 'SRV' AND NOT EXISTS "
                    "(SELECT 1 FROM SRV_CONTRATOS K JOIN CTR_CLIENTES C ON C.ID_CLIENTE = K.ID_CLIENTE "
                    "WHERE K.ID_CONTRATO = R.ID_LANCAMENTO AND C.ID_PLANOCONTA = R.ID_CONTA_DEBITO)"),
              0);
    // Contracts in situation 'X' are left out; every other contract must have exactly NR_MESES
    // 'SRV' receivables, e.g. a 12-month contract has 12.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SRV_CONTRATOS K WHERE K.TP_SITUACAO <> 'X' AND K.NR_MESES <> "
                    "(SELECT COUNT(*) FROM CTR_RECEBIMENTOS R WHERE R.TP_LANCAMENTO = 'SRV' AND R.ID_LANCAMENTO = K.ID_CONTRATO)"),
              0);
    // Order receivables belong to a closed order; their instalments add up to its total.
    EXPECT_GT(count("SELECT COUNT(*) FROM CTR_RECEBIMENTOS WHERE TP_LANCAMENTO = 'SOS'"), 0);
    // Orders in situation 'E' must have 'SOS' receivables whose VL_DOCUMENTO sum matches VL_TOTAL
    // within 0.01.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SRV_ORDENS O WHERE O.TP_SITUACAO = 'E' AND ABS(O.VL_TOTAL - "
                    "(SELECT SUM(R.VL_DOCUMENTO) FROM CTR_RECEBIMENTOS R WHERE R.TP_LANCAMENTO = 'SOS' "
                    "AND R.ID_LANCAMENTO = O.ID_ORDEMSERVICO)) > 0.01"),
              0);
    // A settled receivable received exactly its amount, an open one nothing.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CTR_RECEBIMENTOS WHERE (TP_SITUACAO = 'B' AND VL_RECEBIMENTO <> VL_DOCUMENTO) "
                    "OR (TP_SITUACAO = 'A' AND VL_RECEBIMENTO IS NOT NULL)"),
              0);
}

// For each bank account the query returns its CD_DOCUMENTO, how many receivables credited to its
// plan account carry a CD_CREDITO, and the highest such CD_CREDITO.
TEST_F(DemoDatabaseTest, AutomaticSlipNumbersContinueFromEachBankAccount) {
    // Slip numbers of a bank account that numbers automatically are 00001 up to its last number.
    Query q(*s_conn, "SELECT B.CD_DOCUMENTO, (SELECT COUNT(*) FROM CTR_RECEBIMENTOS R WHERE R.ID_CONTA_CREDITO = B.ID_PLANOCONTA "
                     "AND R.CD_CREDITO IS NOT NULL), (SELECT MAX(R.CD_CREDITO) FROM CTR_RECEBIMENTOS R "
                     "WHERE R.ID_CONTA_CREDITO = B.ID_PLANOCONTA) FROM CTR_CONTASBANCARIAS B");
    ASSERT_TRUE(q.exec());
    int numbered = 0;
    while (q.next()) {
        const QString last = q.value(0).toString();
        // The last number read as an integer must equal the count: an account at "00007" has
        // exactly seven numbered receivables, and one with none must have a CD_DOCUMENTO that
        // reads as 0.
        EXPECT_EQ(last.toInt(), q.value(1).toInt());
        if (q.value(1).toInt() > 0) {
            // The highest number is compared as a string; it must be exactly CD_DOCUMENTO, padding
            // included.
            EXPECT_EQ(q.value(2).toString(), last);
            ++numbered;
        }
    }
    EXPECT_GT(numbered, 0);
    // Accounts whose TP_DOCUMENTO is not 'A' must have no numbered receivables at all.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CTR_RECEBIMENTOS R JOIN CTR_CONTASBANCARIAS B ON B.ID_PLANOCONTA = R.ID_CONTA_CREDITO "
                    "WHERE R.CD_CREDITO IS NOT NULL AND B.TP_DOCUMENTO <> 'A'"),
              0);
}

// The program's own key and number generation must continue after the demo rows.
TEST_F(DemoDatabaseTest, CountersStandAtTheLastDemoKeysAndNumbers) {
    // Pairs a SIS_CODIGOS TX_TABELA entry with the query for its highest key; the entry name need
    // not match the table, as CRM_ACAO against CRM_ACOES shows.
    struct Key { const char* counter; const char* sql; };
    for (const Key& k : {Key{"CTR_CLIENTES", "SELECT MAX(ID_CLIENTE) FROM CTR_CLIENTES"},
                         Key{"CTR_PLANOCONTAS", "SELECT MAX(ID_PLANOCONTA) FROM CTR_PLANOCONTAS"},
                         Key{"CTR_RECEBIMENTOS", "SELECT MAX(ID_RECEBIMENTO) FROM CTR_RECEBIMENTOS"},
                         Key{"CTR_CLIENTES_CONTATOS", "SELECT MAX(ID_CONTATO) FROM CTR_CLIENTES_CONTATOS"},
                         Key{"SRV_ORDENS", "SELECT MAX(ID_ORDEMSERVICO) FROM SRV_ORDENS"},
                         Key{"SRV_ORDENS_SERVICOS", "SELECT MAX(ID_ITEM) FROM SRV_ORDENS_SERVICOS"},
                         Key{"SRV_ORCAMENTOS", "SELECT MAX(ID_ORCAMENTO) FROM SRV_ORCAMENTOS"},
                         Key{"SRV_CONTRATOS", "SELECT MAX(ID_CONTRATO) FROM SRV_CONTRATOS"},
                         Key{"CTR_CONTASBANCARIAS", "SELECT MAX(ID_CONTABANCARIA) FROM CTR_CONTASBANCARIAS"},
                         Key{"CRM_ACAO", "SELECT MAX(ID_ACAO) FROM CRM_ACOES"},
                         Key{"HMN_FUNCIONARIOS", "SELECT MAX(ID_FUNCIONARIO) FROM HMN_FUNCIONARIOS"}}) {
        const int max = s_conn->scalar(QString::fromLatin1(k.sql)).toInt();
        // Requiring rows keeps the next check from passing as 0 against 0 when both the table and
        // the counter are empty.
        EXPECT_GT(max, 0) << k.counter;
        EXPECT_EQ(s_conn->scalar("SELECT ID_CODIGO FROM SIS_CODIGOS WHERE TX_TABELA = :T", {{"T", QString::fromLatin1(k.counter)}}).toInt(),
                  max)
            << k.counter;
    }
    // Pairs a SIS_NUMERACAO TX_TABELA with the query for the highest number written; only the
    // automatic ('S') row is compared.
    struct Number { const char* type; const char* sql; };
    for (const Number& n : {Number{"CTR_CLIENTES", "SELECT MAX(CD_CLIENTE) FROM CTR_CLIENTES"},
                            Number{"SRV_ORDENS", "SELECT MAX(CD_ORDEMSERVICO) FROM SRV_ORDENS"},
                            Number{"SRV_ORCAMENTOS", "SELECT MAX(CD_ORCAMENTO) FROM SRV_ORCAMENTOS"}}) {
        const QString last = s_conn->scalar(QString::fromLatin1(n.sql)).toString();
        EXPECT_EQ(s_conn->scalar("SELECT CD_NUMERACAO FROM SIS_NUMERACAO WHERE TX_TABELA = :T AND TP_AUTOMATICO = 'S'",
                                 {{"T", QString::fromLatin1(n.type)}})
                      .toString(),
                  last)
            << n.type;
    }
}

// A second fresh database, "demo_again", filled with the same 120 and 15, must give the same
// customers and the same receivable total as the shared one.
TEST_F(DemoDatabaseTest, TheSameOptionsGiveTheSameRows) {
    Connection other;
    ASSERT_TRUE(testdb::openFresh(other, QStringLiteral("demo_again")));
    DemoOptions o;
    o.customers = 120;
    o.contracts = 15;
    QString error;
    ASSERT_TRUE(DemoDatabase::fill(other, o, &error)) << error.toStdString();
    const QString sql = QStringLiteral("SELECT LIST(TX_NOME || '|' || COALESCE(TX_CPF, TX_CNPJ), ';') FROM "
                                       "(SELECT TX_NOME, TX_CPF, TX_CNPJ FROM CTR_CLIENTES ORDER BY ID_CLIENTE)");
    // LIST joins name and document (CPF, else CNPJ) of every customer in ID_CLIENTE order into one
    // string, so any difference in content or order shows.
    EXPECT_EQ(other.scalar(sql).toString(), s_conn->scalar(sql).toString());
    EXPECT_EQ(other.scalar("SELECT SUM(VL_DOCUMENTO) FROM CTR_RECEBIMENTOS").toDouble(),
              s_conn->scalar("SELECT SUM(VL_DOCUMENTO) FROM CTR_RECEBIMENTOS").toDouble());
}

} // namespace
