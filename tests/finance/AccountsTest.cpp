/*
 * Exercises the chart of accounts in CTR_PLANOCONTAS through the quennet datasets. New accounts
 * take default flags and a group chosen from the first character of their classification. The
 * debit, credit, revenue and expense lists pick up saved accounts and drop inactive ones. Bank and
 * cash accounts gain a mirror account while AccountSyncMode is "C". Most checks write through a
 * Dataset and then read the row back with SQL, so they test what reached the database rather than
 * the edit buffer. The AccountsTest helpers follow one pattern: open if needed, append, set
 * fields, post, then query.
 */
#include "QuennetFixture.h"

#include "db/Query.h"

namespace {

class AccountsTest : public QuennetFixture {
protected:
    // Inserts an account through tblPlanoContas and returns its key.
    int newAccount(const QString& classification, const QString& title, const QString& kind = QStringLiteral("A")) {
        // The table is opened lazily, since the first call in a test may find it closed; later
        // calls reuse the open dataset and append to it.
        Dataset& p = quennet->tblPlanoContas;
        if (!p.isActive())
            p.open();
        // A failed append or post yields key 0 rather than a failed assertion, so the caller's
        // ASSERT_GT on the key is where it shows, with the classification attached.
        if (!p.append())
            return 0;
        p.setValue(QStringLiteral("CD_CLASSIFICACAO"), classification);
        p.setValue(QStringLiteral("TX_TITULO"), title);
        p.setValue(QStringLiteral("TP_CONTA"), kind);
        // The key is read after append but before post, so it is already assigned when the row is
        // appended; it is returned only if the post then succeeds.
        const int id = p.value(QStringLiteral("ID_PLANOCONTA")).toInt();
        return p.post() ? id : 0;
    }
    // Reads TP_GRUPO as stored, so it checks the group the save derived, not a value held in the
    // dataset's edit buffer.
    QString groupOf(int id) {
        return scalar(QStringLiteral("SELECT TP_GRUPO FROM CTR_PLANOCONTAS WHERE ID_PLANOCONTA = :ID"), {{"ID", id}})
            .toString();
    }
    // locate also moves the dataset's current row to the match, which the revenue and expense
    // title checks below rely on when they call value() right after.
    static bool listed(Dataset& list, int id) {
        return list.locate(QStringLiteral("ID_PLANOCONTA"), id);
    }
};

TEST_F(AccountsTest, NewAccountTakesDefaultsAndTheGroupOfItsRoot) {
    struct Case {
        const char* classification;
        const char* group;
    };
    // The first character of the classification picks the group: 1 gives A, 2 gives P, 3 gives R
    // and 4 gives D, while a root of 5 or an empty classification gets no group at all.
    const Case cases[] = {{"1.1.03", "A"}, {"2.1.01", "P"}, {"3.1", "R"}, {"4.2.07", "D"}, {"5.1", ""}, {"", ""}};
    for (const Case& k : cases) {
        const int id = newAccount(QLatin1String(k.classification), QStringLiteral("Conta"));
        ASSERT_GT(id, 0) << k.classification;
        EXPECT_EQ(groupOf(id), QLatin1String(k.group)) << k.classification;
    }
    // Key 1 is the first case, 1.1.03, created in this test. newAccount never set these columns,
    // so they show the defaults the save fills in, with user stamp 7 and the fixture clock's
    // current time.
    Query row(sistema->connection(),
              QStringLiteral("SELECT TP_CONTACORRENTE, TP_SITUACAO, TP_CUSTO, TP_CONTABILIZAR, TP_APROPRIACAO, "
                             "ID_USUARIO, DT_ATUALIZACAO FROM CTR_PLANOCONTAS WHERE ID_PLANOCONTA = 1"));
    ASSERT_TRUE(row.exec() && row.next());
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("N"));
    EXPECT_EQ(row.value(1).toString(), QStringLiteral("A"));
    EXPECT_EQ(row.value(2).toString(), QStringLiteral("D"));
    EXPECT_EQ(row.value(3).toString(), QStringLiteral("N"));
    EXPECT_EQ(row.value(4).toString(), QStringLiteral("D"));
    EXPECT_EQ(row.value(5).toInt(), 7);
    EXPECT_EQ(row.value(6).toDateTime(), Clock::now());
}

TEST_F(AccountsTest, RootsLongerThanOneCharacterMatchNothing) {
    // With the asset root configured as "1.1", the account 1.1.03 gets no group, even though "1.1"
    // is a prefix of its classification: a root of more than one character matches nothing.
    Dataset& cfg = quennet->tblConfiguracao;
    ASSERT_TRUE(cfg.edit());
    cfg.setValue(QStringLiteral("CD_CONTA_ATIVO"), QStringLiteral("1.1"));
    ASSERT_TRUE(cfg.post());
    EXPECT_EQ(groupOf(newAccount(QStringLiteral("1.1.03"), QStringLiteral("Cliente"))), QString());
}

TEST_F(AccountsTest, WithoutConfigurationAccountsHaveNoGroup) {
    // Deleting the row in SQL is not enough by itself; refresh makes the in-memory configuration
    // empty too, and then neither an empty classification nor "1.1" gets a group.
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM CTR_CONFIGURACAO")));
    ASSERT_TRUE(quennet->tblConfiguracao.refresh());
    EXPECT_EQ(groupOf(newAccount(QString(), QStringLiteral("Sem classificação"))), QString());
    EXPECT_EQ(groupOf(newAccount(QStringLiteral("1.1"), QStringLiteral("Ativo"))), QString());
}

TEST_F(AccountsTest, SavedAccountsReachTheListsAtOnceAndInactiveOnesLeaveThem) {
    const int asset = newAccount(QStringLiteral("1.1.03"), QStringLiteral("Cliente Novo"));
    const int liability = newAccount(QStringLiteral("2.1.01"), QStringLiteral("Fornecedor"));
    const int revenue = newAccount(QStringLiteral("3.1.01"), QStringLiteral("Serviços"));
    const int expense = newAccount(QStringLiteral("4.1.01"), QStringLiteral("Tarifas"));
    const int synthetic = newAccount(QStringLiteral("3.1"), QStringLiteral("RECEITAS DE SERVIÇOS"), QStringLiteral("S"));
    // Each list is checked right after the saves with no refresh, so saving an account is what
    // re-reads the debit, credit, revenue and expense lists.
    EXPECT_TRUE(listed(quennet->tblContasDebito, asset));
    EXPECT_TRUE(listed(quennet->tblContasCredito, liability));
    EXPECT_TRUE(listed(quennet->tblContasReceitas, revenue));
    // The revenue and expense lists show the title followed by the classification in parentheses,
    // e.g. Serviços with 3.1.01 gives "Serviços (3.1.01)".
    EXPECT_EQ(quennet->tblContasReceitas.value(QStringLiteral("TX_TITULO_RECEITA")).toString(),
              QStringLiteral("Serviços (3.1.01)"));
    EXPECT_TRUE(listed(quennet->tblContasDespesas, expense));
    EXPECT_EQ(quennet->tblContasDespesas.value(QStringLiteral("TX_TITULO_DESPESA")).toString(),
              QStringLiteral("Tarifas (4.1.01)"));
    EXPECT_FALSE(listed(quennet->tblContasDebito, synthetic)); // synthetic accounts take no postings
    // Unlike the other lists, the synthetic revenue list is refreshed by hand before it is
    // checked.
    ASSERT_TRUE(quennet->tblReceitasSinteticas.refresh());
    EXPECT_TRUE(listed(quennet->tblReceitasSinteticas, synthetic));

    Dataset& p = quennet->tblPlanoContas;
    // Each account is inactivated through tblPlanoContas, so the same save path that filled the
    // lists is the one that empties them.
    for (int id : {asset, liability, revenue, expense, synthetic}) {
        ASSERT_TRUE(p.locate(QStringLiteral("ID_PLANOCONTA"), id));
        ASSERT_TRUE(p.edit());
        p.setValue(QStringLiteral("TP_SITUACAO"), QStringLiteral("I"));
        ASSERT_TRUE(p.post());
    }
    EXPECT_FALSE(listed(quennet->tblContasDebito, asset));
    EXPECT_FALSE(listed(quennet->tblContasCredito, liability));
    EXPECT_FALSE(listed(quennet->tblContasReceitas, revenue));
    EXPECT_FALSE(listed(quennet->tblContasDespesas, expense));
    // After inactivation the four analytic accounts have left their lists, while the synthetic
    // revenue account stays in tblReceitasSinteticas.
    ASSERT_TRUE(quennet->tblReceitasSinteticas.refresh());
    EXPECT_TRUE(listed(quennet->tblReceitasSinteticas, synthetic));
}

TEST_F(AccountsTest, BankAndCashAccountsKeepTheirMirrorWhileTheModeIsC) {
    // Mode "C" is what makes a saved bank or cash row write its mirror in the chart of accounts;
    // the test clears it later to show deletes do not depend on it.
    quennet->AccountSyncMode = QStringLiteral("C");
    Dataset& bank = quennet->tblContasBancarias;
    ASSERT_TRUE(bank.open());
    ASSERT_TRUE(bank.append());
    // These defaults are checked right after append, before any field is set.
    EXPECT_EQ(bank.value(QStringLiteral("TP_SITUACAO")).toString(), QStringLiteral("A"));
    EXPECT_EQ(bank.value(QStringLiteral("TP_DOCUMENTO")).toString(), QStringLiteral("S"));
    EXPECT_EQ(bank.value(QStringLiteral("CD_DOCUMENTO")).toString(), QStringLiteral("00000"));
    EXPECT_EQ(bank.value(QStringLiteral("TP_IMPRESSAO_CHEQUES")).toString(), QStringLiteral("W"));
    bank.setValue(QStringLiteral("TX_DESCRICAO"), QStringLiteral("Banco do Brasil 1234-5"));
    ASSERT_TRUE(bank.post());
    // The post writes the mirror account's key back into the bank row.
    const int bankAccount = bank.value(QStringLiteral("ID_PLANOCONTA")).toInt();
    ASSERT_GT(bankAccount, 0);
    Query acc(sistema->connection(),
              QStringLiteral("SELECT TX_TITULO, CD_CLASSIFICACAO, TP_CONTA, TP_ORIGEM, TP_ACESSO, TP_CONTACORRENTE, "
                             "TP_SITUACAO, TP_GRUPO FROM CTR_PLANOCONTAS WHERE ID_PLANOCONTA = :ID"));
    acc.bind(QStringLiteral("ID"), bankAccount);
    ASSERT_TRUE(acc.exec() && acc.next());
    // Expected values in column order: the title copied from TX_DESCRICAO, classification 1.1.02,
    // then TP_CONTA, TP_ORIGEM, TP_ACESSO, TP_CONTACORRENTE, TP_SITUACAO and TP_GRUPO.
    const QStringList expected = {"Banco do Brasil 1234-5", "1.1.02", "A", "D", "S", "S", "A", "A"};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(acc.value(i).toString(), expected[i]) << i;
    acc.close();
    EXPECT_TRUE(listed(quennet->tblContasCorrente, bankAccount));
    int row = 0;
    // KindOfCurrentAccount classifies an account key and writes the bank or cash row's own key
    // into row, here ID_CONTABANCARIA.
    EXPECT_EQ(quennet->KindOfCurrentAccount(bankAccount, &row), TdtmQuennet::CurrentAccountKind::Bank);
    EXPECT_EQ(row, bank.value(QStringLiteral("ID_CONTABANCARIA")).toInt());

    // Saving again retitles and follows the situation; no second account.
    ASSERT_TRUE(bank.edit());
    bank.setValue(QStringLiteral("TX_DESCRICAO"), QStringLiteral("BB Cobrança"));
    bank.setValue(QStringLiteral("TP_SITUACAO"), QStringLiteral("I"));
    ASSERT_TRUE(bank.post());
    // There is still one account overall, so the edit updated the mirror instead of inserting a
    // second one. The concatenated title and situation show that both followed the edit.
    EXPECT_EQ(count(QStringLiteral("CTR_PLANOCONTAS")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT TX_TITULO || TP_SITUACAO FROM CTR_PLANOCONTAS")).toString(),
              QStringLiteral("BB CobrançaI"));

    Dataset& cash = quennet->tblContasCaixa;
    ASSERT_TRUE(cash.open());
    ASSERT_TRUE(cash.append());
    cash.setValue(QStringLiteral("TX_DESCRICAO"), QStringLiteral("Caixa da loja"));
    ASSERT_TRUE(cash.post());
    EXPECT_EQ(quennet->KindOfCurrentAccount(cash.value(QStringLiteral("ID_PLANOCONTA")), &row),
              TdtmQuennet::CurrentAccountKind::Cash);
    EXPECT_EQ(row, cash.value(QStringLiteral("ID_CONTACAIXA")).toInt());

    // Deleting removes the mirror, whatever the mode.
    quennet->AccountSyncMode.clear();
    ASSERT_TRUE(bank.deleteRecord());
    EXPECT_EQ(count(QStringLiteral("CTR_PLANOCONTAS"), QStringLiteral("ID_PLANOCONTA = :ID"), {{"ID", bankAccount}}), 0);
    // Once the mirror is gone, the account key classifies as None; the row pointer argument is
    // omitted here.
    EXPECT_EQ(quennet->KindOfCurrentAccount(bankAccount), TdtmQuennet::CurrentAccountKind::None);
}

// AccountSyncMode is not set in this test, so saving a bank row leaves ID_PLANOCONTA null and
// writes no account.
TEST_F(AccountsTest, OutsideTheModeABankAccountGetsNoMirror) {
    Dataset& bank = quennet->tblContasBancarias;
    ASSERT_TRUE(bank.open());
    ASSERT_TRUE(bank.append());
    bank.setValue(QStringLiteral("TX_DESCRICAO"), QStringLiteral("Itaú"));
    ASSERT_TRUE(bank.post());
    EXPECT_TRUE(bank.isNull(QStringLiteral("ID_PLANOCONTA")));
    EXPECT_EQ(count(QStringLiteral("CTR_PLANOCONTAS")), 0);
}

TEST_F(AccountsTest, CatalogsTakeKeysDefaultsAndTheStamp) {
    struct Case {
        Dataset* ds;
        const char* key;
        const char* table;
        QVariantMap defaults;
    };
    // Each case names a dataset, its key column, its table and the values append must put in the
    // new row; the messages case has no defaults to check.
    const Case cases[] = {
        {&quennet->tblCentrosCusto, "ID_CENTROCUSTO", "CTR_CENTROSCUSTO",
         {{"TP_SITUACAO", "A"}, {"TP_CONTABILIZAR", "S"}, {"TP_CUSTO", "S"}, {"TP_APROPRIACAO", "D"}}},
        {&quennet->tblTiposDocumentos, "ID_TIPODOCUMENTO", "CTR_TIPOSDOCUMENTOS", {{"TP_SITUACAO", "A"}}},
        {&quennet->tblTiposRecebimento, "ID_TIPORECEBIMENTO", "CTR_TIPOSRECEBIMENTO", {{"TP_SITUACAO", "A"}}},
        {&quennet->tblMensagens, "ID_MENSAGEM", "CTR_MENSAGENS", {}},
        {&quennet->tblFormasRecebimento, "ID_FORMARECEBIMENTO", "CTR_FORMASRECEBIMENTO", {{"TP_SITUACAO", "A"}}},
    };
    for (const Case& k : cases) {
        Dataset& d = *k.ds;
        // The || short-circuits, so a dataset that is already open is used as it is rather than
        // reopened.
        ASSERT_TRUE(d.isActive() || d.open()) << k.table;
        ASSERT_TRUE(d.append()) << k.table;
        const int id = d.value(QLatin1String(k.key)).toInt();
        // Each catalog's first key is 1, drawn on append.
        EXPECT_EQ(id, 1) << k.table;
        for (auto it = k.defaults.cbegin(); it != k.defaults.cend(); ++it)
            EXPECT_EQ(d.value(it.key()), it.value()) << k.table << " " << it.key().toStdString();
        ASSERT_TRUE(d.post()) << k.table;
        // The user stamp is read back from the table, since the save sets it, not append.
        EXPECT_EQ(scalar(QStringLiteral("SELECT ID_USUARIO FROM %1 WHERE %2 = 1").arg(QLatin1String(k.table),
                                                                                       QLatin1String(k.key)))
                      .toInt(),
                  7)
            << k.table;
    }
    // The cost-centre list re-reads after a save: a closed store leaves it.
    Dataset& cc = quennet->tblCentrosCusto;
    // The loop left tblCentrosCusto on its single saved centre; inactivating it and saving empties
    // the list, which holds only active centres.
    ASSERT_TRUE(cc.edit());
    cc.setValue(QStringLiteral("TP_SITUACAO"), QStringLiteral("I"));
    ASSERT_TRUE(cc.post());
    EXPECT_TRUE(cc.isEmpty());
}

} // namespace
