/*
 * Sets up the billing fixture on top of the financial one. SetUp replaces the company row and
 * creates plan accounts 100, 110, 200 and 201, bank accounts 10 and 11 tied to plan accounts 100
 * and 110, and customers whose accounts are 200 and 201. Tests then add receivables with
 * receivable(), load bank accounts through BankCollection with account(), and list the written
 * files with filesIn().
 */
#pragma once
#include "billing/BankCollection.h"
#include "finance/QuennetFixture.h"

#include <QDir>

// The financial fixture with a company, an Itaú bank account (slips "341-109") whose
// remittances are CNAB 400, a second account and two customers: Ana with everything a
// remittance needs, Bruno without a postal code.
class BillingFixture : public QuennetFixture {
protected:
    void SetUp() override {
        QuennetFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Clears any existing company row so that this one is the only one.
        ASSERT_TRUE(exec("DELETE FROM SIS_EMPRESA"));
        ASSERT_TRUE(exec("INSERT INTO SIS_EMPRESA (ID_EMPRESA, TX_NOME, TX_CNPJ) VALUES (1, 'Serviços Técnicos Ltda', "
                         "'12.345.678/0001-95')"));
        // Plan accounts 100 and 110 belong to the two bank accounts, and 200 and 201 to the two
        // customers.
        for (int id : {100, 110, 200, 201})
            ASSERT_TRUE(exec("INSERT INTO CTR_PLANOCONTAS (ID_PLANOCONTA, TX_TITULO, TP_CONTA) VALUES (:ID, 'C', 'A')",
                             {{"ID", id}}));
        ASSERT_TRUE(exec(
            "INSERT INTO CTR_CONTASBANCARIAS (ID_CONTABANCARIA, TX_DESCRICAO, ID_PLANOCONTA, TP_SITUACAO, TX_BANCO, "
            "CD_BANCO, CD_BANCO_DV, CD_AGENCIA, CD_CONTA, CD_CONTA_DV, CD_CONVENIO, CD_COBRANCA, TP_REMESSA, TP_COBRANCA) "
            "VALUES (10, 'Itaú Cobrança', 100, 'A', 'Banco Itaú', '341', '7', '0057', '12345', '7', '12345', '341-109', "
            "'400', 'B')"));
        ASSERT_TRUE(exec(
            "INSERT INTO CTR_CONTASBANCARIAS (ID_CONTABANCARIA, TX_DESCRICAO, ID_PLANOCONTA, TP_SITUACAO, TX_BANCO, "
            "CD_BANCO, CD_AGENCIA, CD_CONTA, CD_CONTA_DV, CD_CONVENIO, CD_COBRANCA, TP_REMESSA) "
            "VALUES (11, 'Bradesco', 110, 'A', 'Bradesco', '237', '1234', '54321', '0', '99', '237-09', '240')"));
        ASSERT_TRUE(exec("INSERT INTO CTR_CLIENTES (ID_CLIENTE, TX_NOME, TP_CLIENTE, TX_CPF, TX_COB_ENDERECO, "
                         "NR_COB_NUMERO, TX_COB_BAIRRO, TX_COB_CIDADE, TX_COB_ESTADO, TX_COB_CEP, ID_PLANOCONTA) "
                         "VALUES (1, 'Ana Souza', 'F', '123.456.789-09', 'Rua das Acácias', 100, 'Centro', "
                         "'São Paulo', 'SP', '01310-100', 200)"));
        // The second customer has a street but no number, district, city, state or postal code.
        ASSERT_TRUE(exec("INSERT INTO CTR_CLIENTES (ID_CLIENTE, TX_NOME, TP_CLIENTE, TX_CPF, TX_COB_ENDERECO, "
                         "ID_PLANOCONTA) VALUES (2, 'Bruno Lima', 'F', '987.654.321-00', 'Rua B', 201)"));
        ASSERT_TRUE(outFolder.isValid());
    }

    // A bank-collection receivable of a customer (its mirror account) on an account.
    bool receivable(int id, int customerAccount, const QString& slipNumber, const QDate& due, double value,
                    int bankAccount = 100, const QVariantMap& more = {}) {
        // Defaults: an open receivable (A) of type R collected by slip (S), with the slip number
        // as both the credit and the debit code, 0.33 % interest and 2 % fine.
        QVariantMap p{{"ID_RECEBIMENTO", id}, {"TP_RECEBIMENTO", "R"}, {"TP_SITUACAO", "A"}, {"TP_COBRANCA", "S"},
                      {"ID_CONTA_DEBITO", customerAccount}, {"ID_CONTA_CREDITO", bankAccount},
                      {"CD_CREDITO", slipNumber}, {"CD_DEBITO", slipNumber}, {"DT_EMISSAO", QDate(2025, 3, 10)},
                      {"DT_VENCIMENTO", due}, {"VL_DOCUMENTO", value}, {"PR_BOLETO_JUROS", 0.33},
                      {"PR_BOLETO_MULTA", 2}};
        // Entries in more replace the default of the same column or add new columns.
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            p.insert(it.key(), it.value());
        const QStringList cols = p.keys();
        // Binds every column by its own name; for example, keys ID and VL give "(ID, VL) VALUES
        // (:ID, :VL)", in the map's sorted key order.
        const QString vals = ":" + cols.join(", :");
        return exec(QStringLiteral("INSERT INTO CTR_RECEBIMENTOS (%1) VALUES (%2)").arg(cols.join(", "), vals), p);
    }

    BankCollection::Account account(int id = 10) {
        BankCollection::Account a;
        // Uses EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions
        // returning void; on failure a default-constructed account is returned.
        EXPECT_TRUE(BankCollection(*sistema).loadAccount(id, &a));
        return a;
    }

    QStringList filesIn(const QString& folder) const {
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }

    // Temporary folder for written files, removed together with the fixture.
    QTemporaryDir outFolder;
};
