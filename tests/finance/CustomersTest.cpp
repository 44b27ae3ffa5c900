/*
 * Drives the customer dataset tblClientes end to end. It covers defaults on append, codes drawn
 * from SIS_NUMERACAO and the mirror account kept in CTR_PLANOCONTAS while AccountSyncMode is "C".
 * It also covers address blocks copied from the main address, fields derived on read, detail rows
 * that force the customer's save, and the credit position computed from receivables and sales.
 * Tests move the one shared dataset with newCustomer and saveWith and then check rows with SQL, so
 * each assertion reads what was stored. Because newCustomer leaves the new customer current, each
 * later saveWith edits that customer.
 */
#include "QuennetFixture.h"

#include "db/Query.h"

namespace {

class CustomersTest : public QuennetFixture {
protected:
    // c() and current() act on whatever row is current, which moves with each newCustomer, locate
    // and delete.
    Dataset& c() { return quennet->tblClientes; }
    QVariant current(const char* field) { return c().value(QLatin1String(field)); }
    int accounts() { return count(QStringLiteral("CTR_PLANOCONTAS")); }
    // The column name is spliced into the SQL text and only the key is bound, so column must name
    // a real column of CTR_PLANOCONTAS.
    QString account(int id, const char* column) {
        return scalar(QStringLiteral("SELECT %1 FROM CTR_PLANOCONTAS WHERE ID_PLANOCONTA = :ID").arg(QLatin1String(column)),
                      {{"ID", id}})
            .toString();
    }
    // Puts the current customer in edit, applies each value and posts, returning false without
    // further steps if edit fails. An empty map is a plain re-save, which is enough to run the
    // save rules again.
    bool saveWith(const QVariantMap& values) {
        if (!c().edit())
            return false;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            c().setValue(it.key(), it.value());
        return c().post();
    }
};

TEST_F(CustomersTest, NewCustomerDefaults) {
    ASSERT_TRUE(c().open());
    ASSERT_TRUE(c().append());
    // On a fresh table the first key is 1, and it is assigned on append.
    EXPECT_EQ(current("ID_CLIENTE").toInt(), 1);
    EXPECT_EQ(current("TP_CADASTRO").toString(), QStringLiteral("O"));
    EXPECT_EQ(current("TP_SITUACAO").toString(), QStringLiteral("A"));
    EXPECT_EQ(current("TP_TABELA").toString(), QStringLiteral("A"));
    // DT_CADASTRO takes the fixture clock's date at midnight, not the full current time.
    EXPECT_EQ(current("DT_CADASTRO").toDateTime(), QDateTime(QDate(2025, 3, 10), QTime(0, 0)));
    EXPECT_EQ(current("TP_COB_PRINCIPAL").toString(), QStringLiteral("S"));
    EXPECT_EQ(current("TP_ENT_PRINCIPAL").toString(), QStringLiteral("S"));
    // Both stay null after append: the type is left to the user and the code is drawn only at
    // save.
    EXPECT_TRUE(current("TP_CLIENTE").isNull());
    EXPECT_TRUE(current("CD_CLIENTE").isNull());
}

TEST_F(CustomersTest, CodeComesFromTheNumberingOnlyWhenLeftEmpty) {
    // The counter stored as "00041" makes the next drawn code "00042", keeping the five-digit zero
    // padding.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE SIS_NUMERACAO SET CD_NUMERACAO = '00041' WHERE TX_TABELA = 'CTR_CLIENTES'")));
    ASSERT_TRUE(newCustomer(QStringLiteral("Primeiro")));
    EXPECT_EQ(current("CD_CLIENTE").toString(), QStringLiteral("00042"));
    // A typed code is kept exactly as entered.
    ASSERT_TRUE(newCustomer(QStringLiteral("Segundo"), {{"CD_CLIENTE", "X1"}}));
    EXPECT_EQ(current("CD_CLIENTE").toString(), QStringLiteral("X1"));
    // After the two inserts the counter reads two past its starting 00041, although only the first
    // customer took a drawn code.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CD_NUMERACAO FROM SIS_NUMERACAO WHERE TX_TABELA = 'CTR_CLIENTES'")).toString(),
              QStringLiteral("00043"));
    // Editing never draws a number.
    ASSERT_TRUE(saveWith({{"TX_FANTASIA", "Loja"}}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT CD_NUMERACAO FROM SIS_NUMERACAO WHERE TX_TABELA = 'CTR_CLIENTES'")).toString(),
              QStringLiteral("00043"));

    // With TP_AUTOMATICO set to 'N', no code is drawn and CD_CLIENTE is left empty.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE SIS_NUMERACAO SET TP_AUTOMATICO = 'N' WHERE TX_TABELA = 'CTR_CLIENTES'")));
    ASSERT_TRUE(newCustomer(QStringLiteral("Terceiro")));
    EXPECT_TRUE(current("CD_CLIENTE").toString().isEmpty());
}

TEST_F(CustomersTest, NumberingThatIsNotANumberRefusesTheSave) {
    // A counter that does not parse as a number makes the save fail. The dataset stays in Insert
    // so the row can still be corrected or cancelled, nothing is written, and a dialog is shown.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE SIS_NUMERACAO SET CD_NUMERACAO = 'ABC' WHERE TX_TABELA = 'CTR_CLIENTES'")));
    EXPECT_FALSE(newCustomer(QStringLiteral("Sem número")));
    EXPECT_EQ(c().state(), Dataset::State::Insert);
    EXPECT_EQ(count(QStringLiteral("CTR_CLIENTES")), 0);
    EXPECT_FALSE(dialogs.shown.isEmpty());
}

TEST_F(CustomersTest, MirrorAccountIsCreatedOnceRetitledAndFollowsTheSituation) {
    // Mode "C" makes each customer save create or update that customer's mirror account.
    quennet->AccountSyncMode = QStringLiteral("C");
    ASSERT_TRUE(newCustomer(QStringLiteral("ACME Ltda")));
    const int id = current("ID_PLANOCONTA").toInt();
    ASSERT_GT(id, 0);
    EXPECT_EQ(accounts(), 1);
    EXPECT_EQ(account(id, "TX_TITULO"), QStringLiteral("ACME Ltda"));
    EXPECT_EQ(account(id, "CD_CLASSIFICACAO"), QStringLiteral("1.1.03"));
    EXPECT_EQ(account(id, "TP_GRUPO"), QStringLiteral("A"));
    // Concatenated one-letter flags: TP_CONTA A, TP_ORIGEM D, TP_ACESSO S, TP_CONTACORRENTE N and
    // TP_SITUACAO A.
    EXPECT_EQ(account(id, "TP_CONTA") + account(id, "TP_ORIGEM") + account(id, "TP_ACESSO") +
                  account(id, "TP_CONTACORRENTE") + account(id, "TP_SITUACAO"),
              QStringLiteral("ADSNA"));
    // The debit list already holds the new account without any refresh.
    EXPECT_TRUE(quennet->tblContasDebito.locate(QStringLiteral("ID_PLANOCONTA"), id));

    struct Step {
        QVariantMap change;
        const char* title;
        const char* situation;
    };
    const Step steps[] = {{{}, "ACME Ltda", "A"},
                          {{{"TX_NOME", "ACME Comércio"}}, "ACME Comércio", "A"},
                          {{{"TP_SITUACAO", "B"}}, "ACME Comércio", "A"},
                          {{{"TP_SITUACAO", "I"}}, "ACME Comércio", "I"},
                          {{{"TP_SITUACAO", "A"}}, "ACME Comércio", "A"}};
    for (const Step& s : steps) {
        ASSERT_TRUE(saveWith(s.change));
        // Every step must leave a single account with the same key, so the save updates the mirror
        // instead of adding one.
        EXPECT_EQ(accounts(), 1);
        EXPECT_EQ(current("ID_PLANOCONTA").toInt(), id);
        EXPECT_EQ(account(id, "TX_TITULO"), QString::fromUtf8(s.title));
        EXPECT_EQ(account(id, "TP_SITUACAO"), QLatin1String(s.situation));
    }

    // Saved from elsewhere: no retitling, no account for a new customer.
    quennet->AccountSyncMode.clear();
    // With the mode cleared, the rename is stored for the customer but not copied to the account
    // title.
    ASSERT_TRUE(saveWith({{"TX_NOME", "Outro nome"}}));
    EXPECT_EQ(account(id, "TX_TITULO"), QStringLiteral("ACME Comércio"));
    ASSERT_TRUE(newCustomer(QStringLiteral("Sem conta")));
    EXPECT_TRUE(current("ID_PLANOCONTA").isNull());
    EXPECT_EQ(accounts(), 1);

    // A customer without an account gets one on its next save from the customer window.
    quennet->AccountSyncMode = QStringLiteral("C");
    // The current customer is "Sem conta", which has no account; a plain re-save in mode "C"
    // creates one, bringing the total to two.
    ASSERT_TRUE(saveWith({}));
    EXPECT_GT(current("ID_PLANOCONTA").toInt(), 0);
    EXPECT_EQ(accounts(), 2);
}

TEST_F(CustomersTest, DeletingACustomerDeletesItsAccount) {
    quennet->AccountSyncMode = QStringLiteral("C");
    ASSERT_TRUE(newCustomer(QStringLiteral("Fica")));
    ASSERT_TRUE(newCustomer(QStringLiteral("Sai")));
    // After the second insert the current customer is "Sai", so this is its account, and the
    // delete below removes that customer.
    const int gone = current("ID_PLANOCONTA").toInt();
    quennet->AccountSyncMode.clear(); // deleting does not depend on the mode
    ASSERT_TRUE(c().deleteRecord());
    EXPECT_EQ(count(QStringLiteral("CTR_PLANOCONTAS"), QStringLiteral("ID_PLANOCONTA = :ID"), {{"ID", gone}}), 0);
    EXPECT_EQ(accounts(), 1);
    // The delete also re-reads the debit list, so the removed account is gone from it without a
    // refresh.
    EXPECT_FALSE(quennet->tblContasDebito.locate(QStringLiteral("ID_PLANOCONTA"), gone));
}

TEST_F(CustomersTest, AFailedSaveNeitherDuplicatesNorStrandsTheMirrorAccount) {
    // A unique code lets the database refuse a save after the account was written.
    ASSERT_TRUE(exec(QStringLiteral("ALTER TABLE CTR_CLIENTES ADD CONSTRAINT UQ_TESTE_CODIGO UNIQUE (CD_CLIENTE)")));
    quennet->AccountSyncMode = QStringLiteral("C");
    ASSERT_TRUE(newCustomer(QStringLiteral("Primeiro"), {{"CD_CLIENTE", "A1"}}));
    ASSERT_EQ(accounts(), 1);

    // The refused insert shows the duplicate-record dialog and leaves the customer in Insert.
    EXPECT_FALSE(newCustomer(QStringLiteral("Segundo"), {{"CD_CLIENTE", "A1"}}));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Não é possível confirmar um registro duplicado. Clique OK para continuar"));
    ASSERT_EQ(c().state(), Dataset::State::Insert);
    // Posting again with a distinct code succeeds and ends with exactly two accounts, so no
    // account from the refused attempt survives beside the new one. The title shows the mirror
    // belongs to "Segundo".
    c().setValue(QStringLiteral("CD_CLIENTE"), QStringLiteral("A2"));
    ASSERT_TRUE(c().post());
    EXPECT_EQ(accounts(), 2);
    EXPECT_EQ(account(current("ID_PLANOCONTA").toInt(), "TX_TITULO"), QStringLiteral("Segundo"));

    // A refused insert followed by cancel also leaves two accounts and two customers, so the
    // failed attempt strands nothing.
    EXPECT_FALSE(newCustomer(QStringLiteral("Terceiro"), {{"CD_CLIENTE", "A1"}}));
    ASSERT_TRUE(c().cancel());
    EXPECT_EQ(accounts(), 2);
    EXPECT_EQ(count(QStringLiteral("CTR_CLIENTES")), 2);
}

TEST_F(CustomersTest, BillingAndDeliveryAddressesFollowTheMainOneWhileFlagged) {
    // TP_COB_PRINCIPAL and TP_ENT_PRINCIPAL default to S, so the main address fields are copied
    // into both the billing (COB) and delivery (ENT) blocks, while each block's contact is typed
    // separately.
    ASSERT_TRUE(newCustomer(QStringLiteral("Endereços"),
                            {{"TX_ENDERECO", "Rua A"}, {"NR_NUMERO", 10}, {"TX_COMPLEMENTO", "sala 2"},
                             {"TX_BAIRRO", "Centro"}, {"TX_CIDADE", "Campinas"}, {"TX_ESTADO", "SP"},
                             {"TX_CEP", "13010-000"}, {"TX_COB_CONTATO", "Financeiro"}, {"TX_ENT_CONTATO", "Portaria"}}));
    // Field names are built from the block prefix, e.g. COB gives TX_COB_ENDERECO and
    // NR_COB_NUMERO.
    for (const char* block : {"COB", "ENT"}) {
        const QString b = QLatin1String(block);
        EXPECT_EQ(c().value("TX_" + b + "_ENDERECO").toString(), QStringLiteral("Rua A"));
        EXPECT_EQ(c().value("NR_" + b + "_NUMERO").toInt(), 10);
        EXPECT_EQ(c().value("TX_" + b + "_COMPLEMENTO").toString(), QStringLiteral("sala 2"));
        EXPECT_EQ(c().value("TX_" + b + "_BAIRRO").toString(), QStringLiteral("Centro"));
        EXPECT_EQ(c().value("TX_" + b + "_CIDADE").toString(), QStringLiteral("Campinas"));
        EXPECT_EQ(c().value("TX_" + b + "_ESTADO").toString(), QStringLiteral("SP"));
        EXPECT_EQ(c().value("TX_" + b + "_CEP").toString(), QStringLiteral("13010-000"));
    }
    // The new CEP is saved in the same post that clears the delivery flag, so only the billing
    // block still follows the main address.
    ASSERT_TRUE(saveWith({{"TX_CEP", "13020-111"}, {"TP_ENT_PRINCIPAL", "N"}}));
    const int id = current("ID_CLIENTE").toInt();
    auto stored = [&](const char* column) {
        return scalar(QStringLiteral("SELECT %1 FROM CTR_CLIENTES WHERE ID_CLIENTE = :ID").arg(QLatin1String(column)),
                      {{"ID", id}})
            .toString();
    };
    // Billing follows the new CEP while keeping its own contact as typed.
    EXPECT_EQ(stored("TX_COB_CEP"), QStringLiteral("13020-111"));
    EXPECT_EQ(stored("TX_COB_CONTATO"), QStringLiteral("Financeiro"));
    // The delivery flag was cleared: the last copy stays and can be edited.
    EXPECT_EQ(stored("TX_ENT_CEP"), QStringLiteral("13010-000"));
    EXPECT_EQ(stored("TX_ENT_CONTATO"), QStringLiteral("Portaria"));
    // With the flag off, an edit to the delivery block is kept rather than overwritten from the
    // main address.
    ASSERT_TRUE(saveWith({{"TX_ENT_CEP", "99999-999"}}));
    EXPECT_EQ(stored("TX_ENT_CEP"), QStringLiteral("99999-999"));
    // The save also stamps user 7.
    EXPECT_EQ(stored("ID_USUARIO"), QStringLiteral("7"));
}

TEST_F(CustomersTest, DerivedFields) {
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO CRM_SEGMENTOS (ID_SEGMENTO, TX_DESCRICAO) VALUES (3, 'Indústria')")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO CRM_ATIVIDADES (ID_ATIVIDADE, TX_DESCRICAO) VALUES (4, 'Refrigeração')")));
    // The lookup datasets are refreshed after the direct inserts so that segment 3 and activity 4
    // resolve to their descriptions.
    ASSERT_TRUE(quennet->tblSegmentosClientes.refresh());
    ASSERT_TRUE(quennet->tblAtividadesClientes.refresh());
    struct Case {
        QVariantMap values;
        const char* field;
        const char* expected;
    };
    // Each case creates a customer and checks one derived field. The trimmed trade name goes in
    // parentheses after the name and is dropped when blank. The address joins street, number and
    // complement with spaces and skips a zero number. TX_INSCRICAO takes TX_IM when present, else
    // TX_IE. Marital codes C, V and D map to text, and any other code maps to empty.
    const Case cases[] = {
        {{{"TX_NOME", "ACME"}, {"TX_FANTASIA", "  Loja  "}}, "TX_NOME_COMPLETO", "ACME (Loja)"},
        {{{"TX_NOME", "ACME"}}, "TX_NOME_COMPLETO", "ACME"},
        {{{"TX_NOME", "ACME"}, {"TX_FANTASIA", "   "}}, "TX_NOME_COMPLETO", "ACME"},
        {{{"TX_ENDERECO", "Rua B"}, {"NR_NUMERO", 45}, {"TX_COMPLEMENTO", "ap 3"}}, "TX_ENDERECO_COMPLETO",
         "Rua B 45 ap 3"},
        {{{"TX_ENDERECO", "Rua B"}, {"NR_NUMERO", 0}, {"TX_COMPLEMENTO", "ap 3"}}, "TX_ENDERECO_COMPLETO",
         "Rua B ap 3"},
        {{{"TX_IM", "123"}, {"TX_IE", "456"}}, "TX_INSCRICAO", "123"},
        {{{"TX_IE", "456"}}, "TX_INSCRICAO", "456"},
        {{{"TP_ESTADOCIVIL", "C"}}, "TX_ESTADOCIVIL", "Casado(a)"},
        {{{"TP_ESTADOCIVIL", "V"}}, "TX_ESTADOCIVIL", "Viúvo(a)"},
        {{{"TP_ESTADOCIVIL", "D"}}, "TX_ESTADOCIVIL", "Desquitado(a)"},
        {{{"TP_ESTADOCIVIL", "X"}}, "TX_ESTADOCIVIL", ""},
        {{{"ID_SEGMENTO", 3}}, "TX_SEGMENTO", "Indústria"},
        {{{"ID_ATIVIDADE", 4}}, "TX_ATIVIDADE", "Refrigeração"},
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(newCustomer(QStringLiteral("x"), k.values));
        // As read back from the database, not only as edited.
        ASSERT_TRUE(c().refresh());
        EXPECT_EQ(current(k.field).toString(), QString::fromUtf8(k.expected)) << k.field;
    }
}

TEST_F(CustomersTest, DetailRowsSaveANewCustomerFirstAndTakeTheirOwnKeys) {
    struct Case {
        Dataset* detail;
        const char* key;
        const char* table;
    };
    const Case cases[] = {{&quennet->tblClientesContatos, "ID_CONTATO", "CTR_CLIENTES_CONTATOS"},
                          {&quennet->tblClientesComerciais, "ID_REFERENCIA", "CTR_CLIENTES_COMERCIAIS"},
                          {&quennet->tblClientesBancos, "ID_REFERENCIA", "CTR_CLIENTES_BANCOS"},
                          {&quennet->tblClientesRelacoes, "ID_ITEM", "CTR_CLIENTES_RELACOES"},
                          {&quennet->tblClientesCheques, "ID_CHEQUE", "CTR_CLIENTES_CHEQUES"},
                          {&quennet->tblClientesSpc, "ID_SPC", "CTR_CLIENTES_SPC"}};
    // Every detail dataset is opened before the loop, and mode "C" is set so each master save also
    // creates a mirror account.
    ASSERT_TRUE(c().open());
    for (const Case& k : cases)
        ASSERT_TRUE(k.detail->open()) << k.table;
    quennet->AccountSyncMode = QStringLiteral("C");
    for (const Case& k : cases) {
        // The master is appended and named but not posted; appending the detail is what triggers
        // the master's save.
        ASSERT_TRUE(c().append());
        c().setValue(QStringLiteral("TX_NOME"), QStringLiteral("Mestre"));
        const int customer = current("ID_CLIENTE").toInt();
        ASSERT_TRUE(k.detail->append()) << k.table;
        // The customer went through its whole save and is back in edit.
        EXPECT_EQ(c().state(), Dataset::State::Edit) << k.table;
        // The customer row is in the table, and its mirror account exists, before the detail
        // itself is posted.
        EXPECT_EQ(count(QStringLiteral("CTR_CLIENTES"), QStringLiteral("ID_CLIENTE = :ID"), {{"ID", customer}}), 1);
        EXPECT_GT(current("ID_PLANOCONTA").toInt(), 0) << k.table;
        // The detail takes the key of the customer that was just saved.
        EXPECT_EQ(k.detail->value(QStringLiteral("ID_CLIENTE")).toInt(), customer) << k.table;
        EXPECT_EQ(k.detail->value(QLatin1String(k.key)).toInt(), 1) << k.table; // the table's own counter
        ASSERT_TRUE(k.detail->post()) << k.table;
        // Each detail table holds only this one row, so the unfiltered scalar reads its user
        // stamp.
        EXPECT_EQ(scalar(QStringLiteral("SELECT ID_USUARIO FROM %1").arg(QLatin1String(k.table))).toInt(), 7);
        // The master leaves edit before the next case appends another customer; six cases give six
        // customers and so six accounts.
        ASSERT_TRUE(c().post());
    }
    EXPECT_EQ(count(QStringLiteral("CTR_PLANOCONTAS")), 6);
}

TEST_F(CustomersTest, CreditPosition) {
    // Method 1 has TP_LIMITE 'S' and counts against the credit limit; method 2 has 'N'.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO CTR_FORMASRECEBIMENTO (ID_FORMARECEBIMENTO, TX_DESCRICAO, TP_LIMITE) "
                                    "VALUES (1, 'Boleto', 'S')")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO CTR_FORMASRECEBIMENTO (ID_FORMARECEBIMENTO, TX_DESCRICAO, TP_LIMITE) "
                                    "VALUES (2, 'Dinheiro', 'N')")));
    quennet->AccountSyncMode = QStringLiteral("C");
    ASSERT_TRUE(newCustomer(QStringLiteral("Crédito")));
    const int account = current("ID_PLANOCONTA").toInt();
    const int customer = current("ID_CLIENTE").toInt();
    struct Receivable {
        int id;
        QDate due;
        double amount;
        int method;
        const char* situation;
    };
    // Today is 10/03/2025: five days ago is 05/03.
    const Receivable rows[] = {{1, QDate(2025, 3, 5), 100.10, 1, "A"},  {2, QDate(2025, 3, 4), 50, 1, "A"},
                               {3, QDate(2025, 4, 1), 200, 1, "B"},      {4, QDate(2025, 4, 1), 70, 2, "A"},
                               {5, QDate(2025, 1, 1), 30.25, 2, "B"}};
    // Receivables and sales are inserted by direct SQL, outside the dataset rules, so only the
    // figures computed from them are under test.
    for (const Receivable& r : rows)
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO CTR_RECEBIMENTOS (ID_RECEBIMENTO, TP_RECEBIMENTO, ID_CONTA_DEBITO, "
                                        "DT_VENCIMENTO, VL_DOCUMENTO, ID_FORMA_DEBITO, TP_SITUACAO) VALUES "
                                        "(:ID, 'R', :CONTA, :VENC, :VALOR, :FORMA, :SIT)"),
                         {{"ID", r.id}, {"CONTA", account}, {"VENC", r.due.startOfDay()}, {"VALOR", r.amount},
                          {"FORMA", r.method}, {"SIT", QLatin1String(r.situation)}}));
    const struct {
        int id;
        QDate day;
        double total;
        const char* situation;
        const char* movement;
    } sales[] = {{1, QDate(2025, 2, 1), 100, "A", "S"},
                 {2, QDate(2025, 2, 20), 40, "A", "S"},
                 {3, QDate(2025, 2, 20), 10, "A", "S"},
                 {4, QDate(2025, 3, 1), 999, "X", "S"},
                 {5, QDate(2025, 3, 2), 888, "A", "N"}};
    // Only sales 1 to 3 count toward purchases: sale 4 has situation X and sale 5 has movement N.
    for (const auto& s : sales)
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO STR_VENDAS (ID_VENDA, ID_CLIENTE, DT_VENDA, VL_TOTAL, TP_SITUACAO, "
                                        "TP_MOVIMENTO) VALUES (:ID, :CLI, :DIA, :TOTAL, :SIT, :MOV)"),
                         {{"ID", s.id}, {"CLI", customer}, {"DIA", s.day.startOfDay()}, {"TOTAL", s.total},
                          {"SIT", QLatin1String(s.situation)}, {"MOV", QLatin1String(s.movement)}}));

    // No limit: nothing is computed.
    ASSERT_TRUE(c().edit());
    // With VL_LIMITE empty, the refresh leaves the available credit, the balance and the balance
    // date null.
    quennet->RefreshCreditPosition();
    EXPECT_TRUE(current("VL_DISPONIVEL").isNull());
    EXPECT_TRUE(current("VL_SALDO").isNull());
    EXPECT_TRUE(current("DT_SALDO").isNull());

    c().setValue(QStringLiteral("VL_LIMITE"), 1000.0);
    quennet->RefreshCreditPosition();
    // Receivables 1 and 3 are both on method 1. Receivable 2 is due one day before the five-day
    // mark and is left out. Receivables 4 and 5 use method 2, which does not count.
    EXPECT_EQ(Money::fromDouble(current("VL_DISPONIVEL").toDouble()), Money::fromCents(69990)); // 1000 - 100.10 - 200
    // Total purchases are 100 + 40 + 10 = 150 and the average is 150 / 3 = 50. The last purchase
    // is 40 + 10 = 50, the two sales on the latest sale day summed together.
    EXPECT_EQ(Money::fromDouble(current("VL_COMPRAS_TOTAL").toDouble()), Money(150));
    EXPECT_EQ(Money::fromDouble(current("VL_COMPRAS_MEDIO").toDouble()), Money(50));
    EXPECT_EQ(Money::fromDouble(current("VL_COMPRAS_ULTIMA").toDouble()), Money(50));
    EXPECT_EQ(current("DT_COMPRA").toDate(), QDate(2025, 2, 20));
    // The balance 230.25 is 200 + 30.25, the two receivables with situation B whatever their
    // method; its date is the clock's day at midnight.
    EXPECT_EQ(Money::fromDouble(current("VL_SALDO").toDouble()), Money::fromCents(23025));
    EXPECT_EQ(current("DT_SALDO").toDateTime(), QDateTime(QDate(2025, 3, 10), QTime(0, 0)));
    ASSERT_TRUE(c().post());

    // A customer without sales keeps its purchase figures.
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM STR_VENDAS")));
    // With the sales deleted, the refresh finds none and leaves the stored purchase figures
    // instead of zeroing them.
    ASSERT_TRUE(c().edit());
    quennet->RefreshCreditPosition();
    EXPECT_EQ(Money::fromDouble(current("VL_COMPRAS_TOTAL").toDouble()), Money(150));
    EXPECT_EQ(current("DT_COMPRA").toDate(), QDate(2025, 2, 20));
}

} // namespace
