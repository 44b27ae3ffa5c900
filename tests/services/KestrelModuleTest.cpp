/*
 * Checks the services data module without any window: what its start-up writes into an empty or
 * pre-filled database, the defaults and automatic numbering of new rows, how detail lists and
 * receivables follow their masters, and the quote totals from its static item, sum and total
 * routines. KestrelStartupTest turns off the fixture's automatic start so each test can fill the
 * database first and then call startKestrel() itself. KestrelRulesTest lets the fixture start the
 * module, so every rule test begins on a freshly started module over an empty database.
 */
#include "KestrelFixture.h"

#include "db/Query.h"

namespace {

// The value a counter holds when it starts at zero, five digits wide, as both start-up tests
// expect it.
const QString k00000 = QStringLiteral("00000");

} // namespace

// ---------------------------------------------------------------------------- start-up

class KestrelStartupTest : public KestrelFixture {
protected:
    // Set in the constructor because the fixture's SetUp reads the flag to decide whether to start
    // the module, and the constructor runs before SetUp.
    KestrelStartupTest() { startServices = false; }
};

// On an empty database, start-up is expected to create exactly one configuration row with id 1 and
// three numbering rows, each automatic ('S') and at 00000, with the descriptions listed below.
TEST_F(KestrelStartupTest, EmptyDatabaseGetsConfigurationAndThreeNumberingRows) {
    ASSERT_TRUE(startKestrel());
    EXPECT_EQ(count(QStringLiteral("SRV_CONFIGURACAO")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID_CONFIGURACAO FROM SRV_CONFIGURACAO")).toInt(), 1);
    const std::pair<const char*, const char*> rows[] = {{"SRV_ORCAMENTOS", "Orçamentos de Serviço"},
                                                        {"SRV_ORDENS", "Ordens de Serviço"},
                                                        {"SRV_NOTAS", "Notas de Serviço"}};
    for (const auto& [table, description] : rows) {
        SCOPED_TRACE(table);
        EXPECT_EQ(numbering(QLatin1String(table)), k00000);
        EXPECT_EQ(scalar(QStringLiteral("SELECT TX_DESCRICAO FROM SIS_NUMERACAO WHERE TX_TABELA = :T"),
                         {{QStringLiteral("T"), QLatin1String(table)}})
                      .toString(),
                  QString::fromUtf8(description));
        EXPECT_EQ(scalar(QStringLiteral("SELECT TP_AUTOMATICO FROM SIS_NUMERACAO WHERE TX_TABELA = :T"),
                         {{QStringLiteral("T"), QLatin1String(table)}})
                      .toString(),
                  QStringLiteral("S"));
    }

    // The first order appended and posted takes the next number, 00001, which also becomes the
    // stored counter that the restart below checks.
    Dataset& o = kestrel->tblOrdens;
    ASSERT_TRUE(o.open());
    ASSERT_TRUE(o.append());
    ASSERT_TRUE(o.post());
    EXPECT_EQ(o.value(QStringLiteral("CD_ORDEMSERVICO")).toString(), QStringLiteral("00001"));

    // A second start changes nothing.
    kestrel.reset();
    ASSERT_TRUE(startKestrel());
    EXPECT_EQ(count(QStringLiteral("SRV_CONFIGURACAO")), 1);
    EXPECT_EQ(numbering(QStringLiteral("SRV_ORDENS")), QStringLiteral("00001"));
}

// Start-up seeds each missing counter from the documents already stored: the orders 00007, 00123
// and 00099 give 00123, so the next order gets 00124.
TEST_F(KestrelStartupTest, ExistingDocumentsSeedTheirNumberingAndOldReceivablesAreRelabelled) {
    for (const auto& [id, number] : {std::pair{101, "00007"}, {102, "00123"}, {103, "00099"}})
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SRV_ORDENS (ID_ORDEMSERVICO, CD_ORDEMSERVICO) VALUES (:I, :N)"),
                         {{QStringLiteral("I"), id}, {QStringLiteral("N"), QLatin1String(number)}}));
    // A last number that is not numeric starts the counter at zero.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SRV_ORCAMENTOS (ID_ORCAMENTO, CD_ORCAMENTO) VALUES (1, '00005')")));
    // The quotes hold 00005 and 'X-1', and the test expects 00000 rather than 00005 for their
    // counter.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SRV_ORCAMENTOS (ID_ORCAMENTO, CD_ORCAMENTO) VALUES (2, 'X-1')")));
    // An existing row is never changed.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SIS_NUMERACAO (TX_TABELA, TX_DESCRICAO, CD_NUMERACAO, TP_AUTOMATICO) "
                                    "VALUES ('SRV_NOTAS', 'Notas', '00040', 'N')")));
    // Start-up is expected to relabel receivables of launch type 'SNF' as 'SRV' and to leave any
    // other type, here 'CTR', as it is.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO CTR_RECEBIMENTOS (ID_RECEBIMENTO, TP_LANCAMENTO, TP_RECEBIMENTO) "
                                    "VALUES (901, 'SNF', 'R')")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO CTR_RECEBIMENTOS (ID_RECEBIMENTO, TP_LANCAMENTO, TP_RECEBIMENTO) "
                                    "VALUES (902, 'CTR', 'R')")));

    ASSERT_TRUE(startKestrel());
    EXPECT_EQ(numbering(QStringLiteral("SRV_ORDENS")), QStringLiteral("00123"));
    EXPECT_EQ(numbering(QStringLiteral("SRV_ORCAMENTOS")), k00000);
    EXPECT_EQ(numbering(QStringLiteral("SRV_NOTAS")), QStringLiteral("00040"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT TP_AUTOMATICO FROM SIS_NUMERACAO WHERE TX_TABELA = 'SRV_NOTAS'")).toString(),
              QStringLiteral("N"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT TP_LANCAMENTO FROM CTR_RECEBIMENTOS WHERE ID_RECEBIMENTO = 901")).toString(),
              QStringLiteral("SRV"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT TP_LANCAMENTO FROM CTR_RECEBIMENTOS WHERE ID_RECEBIMENTO = 902")).toString(),
              QStringLiteral("CTR"));

    // Proves the seeded counter is the one in use: 00123 plus one gives 00124.
    Dataset& o = kestrel->tblOrdens;
    ASSERT_TRUE(o.open());
    ASSERT_TRUE(o.append());
    ASSERT_TRUE(o.post());
    EXPECT_EQ(o.value(QStringLiteral("CD_ORDEMSERVICO")).toString(), QStringLiteral("00124"));
}

// ------------------------------------------------------------------------------- rules

class KestrelRulesTest : public KestrelFixture {};

// A new order is expected to fill its key, the three situations 'A', an emission date of
// 2025-03-10 at midnight and the text "Aguardando", while writing nothing to the database before
// it is posted.
TEST_F(KestrelRulesTest, NewOrderTakesItsDefaultsAndIsPostedByItsFirstLine) {
    Dataset& o = kestrel->tblOrdens;
    ASSERT_TRUE(o.open());
    ASSERT_TRUE(kestrel->tblOrdensProdutos.open());
    ASSERT_TRUE(o.append());
    const int id = o.value(QStringLiteral("ID_ORDEMSERVICO")).toInt();
    EXPECT_GT(id, 0);
    EXPECT_EQ(o.value(QStringLiteral("TP_SITUACAO")).toString(), QStringLiteral("A"));
    EXPECT_EQ(o.value(QStringLiteral("TP_SITUACAO_SERVICOS")).toString(), QStringLiteral("A"));
    EXPECT_EQ(o.value(QStringLiteral("TP_SITUACAO_PRODUTOS")).toString(), QStringLiteral("A"));
    EXPECT_EQ(o.value(QStringLiteral("DT_EMISSAO")).toDateTime(), QDateTime(QDate(2025, 3, 10), QTime(0, 0)));
    EXPECT_EQ(o.value(QStringLiteral("TX_SITUACAO_SERVICOS")).toString(), QStringLiteral("Aguardando"));
    EXPECT_EQ(count(QStringLiteral("SRV_ORDENS")), 0);

    // Appending the first product line posts the unsaved order first: the order gets number 00001
    // and a stored row, comes back in Edit state, and the line takes the order's key.
    Dataset& p = kestrel->tblOrdensProdutos;
    ASSERT_TRUE(p.append());
    EXPECT_EQ(o.state(), Dataset::State::Edit);
    EXPECT_EQ(o.value(QStringLiteral("CD_ORDEMSERVICO")).toString(), QStringLiteral("00001"));
    EXPECT_EQ(count(QStringLiteral("SRV_ORDENS"), QStringLiteral("ID_ORDEMSERVICO = :I"), {{QStringLiteral("I"), id}}),
              1);
    EXPECT_EQ(p.value(QStringLiteral("ID_ORDEMSERVICO")).toInt(), id);
    ASSERT_TRUE(p.post());
    // Posting a line is expected to stamp ID_USUARIO with 7.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID_USUARIO FROM SRV_ORDENS_PRODUTOS")).toInt(), 7);
    // Posting again never renumbers.
    ASSERT_TRUE(o.post());
    EXPECT_EQ(o.value(QStringLiteral("CD_ORDEMSERVICO")).toString(), QStringLiteral("00001"));
    EXPECT_EQ(numbering(QStringLiteral("SRV_ORDENS")), QStringLiteral("00001"));
}

// With TP_AUTOMATICO set to 'N' the number typed by the user is stored unchanged, and the
// situation still defaults to 'A'.
TEST_F(KestrelRulesTest, ManualNumberingKeepsTheTypedNumber) {
    ASSERT_TRUE(exec(QStringLiteral("UPDATE SIS_NUMERACAO SET TP_AUTOMATICO = 'N' WHERE TX_TABELA = 'SRV_ORCAMENTOS'")));
    Dataset& q = kestrel->tblOrcamentos;
    ASSERT_TRUE(q.open());
    ASSERT_TRUE(q.append());
    q.setValue(QStringLiteral("CD_ORCAMENTO"), QStringLiteral("A-7"));
    ASSERT_TRUE(q.post());
    EXPECT_EQ(scalar(QStringLiteral("SELECT CD_ORCAMENTO FROM SRV_ORCAMENTOS")).toString(), QStringLiteral("A-7"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT TP_SITUACAO FROM SRV_ORCAMENTOS")).toString(), QStringLiteral("A"));
}

TEST_F(KestrelRulesTest, OrderReceivableCarriesTheOrderLaunchTypeAndShowsInItsList) {
    quennet->AccountSyncMode = QStringLiteral("C"); // customers get their mirror account
    ASSERT_TRUE(newCustomer(QStringLiteral("Oficina Central")));
    const QVariant customer = quennet->tblClientes.value(QStringLiteral("ID_CLIENTE"));
    const QVariant account = quennet->tblClientes.value(QStringLiteral("ID_PLANOCONTA"));
    ASSERT_FALSE(account.isNull());
    // The counter is set to 00041 so that the order posted below is numbered 00042, the number
    // that appears in the receivable's description.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE SIS_NUMERACAO SET CD_NUMERACAO = '00041' WHERE TX_TABELA = 'SRV_ORDENS'")));

    Dataset& o = kestrel->tblOrdens;
    Dataset& r = kestrel->tblOrdensRecebimentos;
    ASSERT_TRUE(o.open());
    ASSERT_TRUE(r.open());
    ASSERT_TRUE(o.append());
    o.setValue(QStringLiteral("ID_CLIENTE"), customer);
    o.setValue(QStringLiteral("DT_TERMINO"), QDateTime(QDate(2025, 3, 20), QTime(0, 0)));
    ASSERT_TRUE(o.post());
    const QVariant order = o.value(QStringLiteral("ID_ORDEMSERVICO"));

    // A receivable of another origin with the same key stays out of the list.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO CTR_RECEBIMENTOS (ID_RECEBIMENTO, ID_LANCAMENTO, TP_LANCAMENTO, "
                                    "TP_RECEBIMENTO) VALUES (900, :O, 'SRV', 'R')"),
                     {{QStringLiteral("O"), order}}));

    ASSERT_TRUE(r.append());
    EXPECT_EQ(r.value(QStringLiteral("TP_LANCAMENTO")).toString(), QStringLiteral("SOS"));
    EXPECT_EQ(r.value(QStringLiteral("ID_LANCAMENTO")), order);
    EXPECT_EQ(r.value(QStringLiteral("TP_RECEBIMENTO")).toString(), QStringLiteral("R"));
    EXPECT_EQ(r.value(QStringLiteral("TP_SITUACAO")).toString(), QStringLiteral("A"));
    r.setValue(QStringLiteral("VL_DOCUMENTO"), 50.0);
    ASSERT_TRUE(r.post());
    // Posting fills the emission date from the order's DT_TERMINO (2025-03-20), the description
    // from the order number 00042 and the debit account from the customer's mirror account.
    EXPECT_EQ(r.value(QStringLiteral("DT_EMISSAO")).toDateTime(), QDateTime(QDate(2025, 3, 20), QTime(0, 0)));
    EXPECT_EQ(r.value(QStringLiteral("TX_DESCRICAO")).toString(), QStringLiteral("Ordem de Serviço nº 00042"));
    EXPECT_EQ(r.value(QStringLiteral("ID_CONTA_DEBITO")).toInt(), account.toInt());

    ASSERT_TRUE(r.refresh());
    EXPECT_EQ(r.recordCount(), 1);
    EXPECT_EQ(r.value(QStringLiteral("TP_LANCAMENTO")).toString(), QStringLiteral("SOS"));
}

// Each catalogue is expected to start its key at 1 on an empty table, to default TP_SITUACAO where
// the column exists (a null expectation means an empty value), and to stamp ID_USUARIO with 7 on
// post.
TEST_F(KestrelRulesTest, CatalogDefaultsAndCalculatedTexts) {
    struct Case {
        Dataset* d;
        const char* key;
        const char* situation; // expected TP_SITUACAO of a new row, null for none
    };
    const Case cases[] = {{&kestrel->tblServicos, "ID_SERVICO", nullptr},
                          {&kestrel->tblTecnicos, "ID_TECNICO", "A"},
                          {&kestrel->tblVendedores, "ID_VENDEDOR", "A"},
                          {&kestrel->tblTiposOrdens, "ID_TIPOORDEM", nullptr},
                          {&kestrel->tblEquipamentos, "ID_EQUIPAMENTO", nullptr},
                          {&kestrel->tblVeiculos, "ID_VEICULO", nullptr},
                          {&kestrel->tblSeries, "ID_SERIE", "A"},
                          {&kestrel->tblNatureza, "ID_NATUREZA", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(c.d->open());
        ASSERT_TRUE(c.d->append());
        EXPECT_EQ(c.d->value(QLatin1String(c.key)).toInt(), 1);
        if (c.d->fieldIndex(QStringLiteral("TP_SITUACAO")) >= 0) {
            EXPECT_EQ(c.d->value(QStringLiteral("TP_SITUACAO")).toString(),
                      c.situation ? QString::fromLatin1(c.situation) : QString());
        }
        ASSERT_TRUE(c.d->post());
        EXPECT_EQ(c.d->value(QStringLiteral("ID_USUARIO")).toInt(), 7);
    }

    Dataset& v = kestrel->tblVeiculos;
    // On post the vehicle's description is built as plate, " / ", model, giving "ABC1D23 /
    // Fiorino".
    ASSERT_TRUE(v.edit());
    v.setValue(QStringLiteral("TX_PLACA"), QStringLiteral("ABC1D23"));
    v.setValue(QStringLiteral("TX_MODELO"), QStringLiteral("Fiorino"));
    ASSERT_TRUE(v.post());
    EXPECT_EQ(v.value(QStringLiteral("TX_DESCRICAO")).toString(), QStringLiteral("ABC1D23 / Fiorino"));

    // The invoicing letters map to fixed words, and a letter outside the four, such as "E", gives
    // an empty text.
    const std::pair<const char*, const char*> words[] = {
        {"A", "Aguardando"}, {"X", "Cancelado"}, {"T", "Faturado Total"}, {"P", "Faturado Parcial"}, {"E", ""}};
    for (const auto& [letter, word] : words)
        EXPECT_EQ(TdtmKestrel::InvoicingStatusText(QLatin1String(letter)), QString::fromUtf8(word)) << letter;
}

// Attendants are the employees whose function equals the configured ID_FUNCAO_ATENDENTE: with none
// configured the list is empty, and posting 5 makes it show only Bia, with no explicit refresh in
// between.
TEST_F(KestrelRulesTest, AttendantsFollowTheConfiguredFunction) {
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO HMN_FUNCIONARIOS (ID_FUNCIONARIO, TX_NOME, ID_FUNCAO) "
                                    "VALUES (1, 'Bia', 5)")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO HMN_FUNCIONARIOS (ID_FUNCIONARIO, TX_NOME, ID_FUNCAO) "
                                    "VALUES (2, 'Caio', 6)")));
    ASSERT_TRUE(kestrel->tblAtendentes.refresh());
    EXPECT_EQ(kestrel->tblAtendentes.recordCount(), 0);

    Dataset& c = kestrel->tblConfiguracao;
    ASSERT_TRUE(c.edit());
    c.setValue(QStringLiteral("ID_FUNCAO_ATENDENTE"), 5);
    ASSERT_TRUE(c.post());
    EXPECT_EQ(kestrel->tblAtendentes.recordCount(), 1);
    EXPECT_EQ(kestrel->tblAtendentes.value(QStringLiteral("TX_NOME")).toString(), QStringLiteral("Bia"));
}

// The equipment list follows the current customer: after the second newCustomer call Bruno is
// current, so the compressor is stored for him, and locating Ana leaves the list empty.
TEST_F(KestrelRulesTest, CustomerEquipmentFollowsTheCustomerList) {
    ASSERT_TRUE(newCustomer(QStringLiteral("Ana")));
    const QVariant ana = quennet->tblClientes.value(QStringLiteral("ID_CLIENTE"));
    ASSERT_TRUE(newCustomer(QStringLiteral("Bruno")));
    Dataset& e = kestrel->tblClientesEquipamentos;
    ASSERT_TRUE(e.open());
    ASSERT_TRUE(e.append());
    e.setValue(QStringLiteral("TX_DESCRICAO"), QStringLiteral("Compressor"));
    ASSERT_TRUE(e.post());
    EXPECT_EQ(count(QStringLiteral("SRV_EQUIPAMENTOS"), QStringLiteral("ID_CLIENTE = :C"),
                    {{QStringLiteral("C"), quennet->tblClientes.value(QStringLiteral("ID_CLIENTE"))}}),
              1);
    ASSERT_TRUE(quennet->tblClientes.locate(QStringLiteral("ID_CLIENTE"), ana));
    EXPECT_EQ(e.recordCount(), 0);
}

// ------------------------------------------------------------------------------ totals

TEST_F(KestrelRulesTest, LineTotalsSumsAndDiscountsOnAQuote) {
    // The routines are called directly on the datasets: CalcularItem fills the line total,
    // SomarItens adds the lines into VL_SERVICOS, and CalcularTotal works out the discount and
    // VL_TOTAL from whichever field it is told was edited.
    Dataset& q = kestrel->tblOrcamentos;
    Dataset& s = kestrel->tblOrcamentosServicos;
    ASSERT_TRUE(q.open());
    ASSERT_TRUE(s.open());
    ASSERT_TRUE(q.append());

    // 2 × 10.005 at 10 %: t = 20.01, total 18.009.
    ASSERT_TRUE(s.append());
    s.setValue(QStringLiteral("NR_QUANTIDADE"), 2);
    s.setValue(QStringLiteral("VL_UNITARIO"), 10.005);
    s.setValue(QStringLiteral("PR_DESCONTO"), 10);
    ASSERT_TRUE(TdtmKestrel::CalcularItem(s, false));
    // 2 × 10.005 = 20.01, less 10 % gives 18.009, so the line total is expected unrounded, not cut
    // to cents.
    EXPECT_DOUBLE_EQ(s.value(QStringLiteral("VL_TOTAL")).toDouble(), 18.009);
    TdtmKestrel::SomarItens(q, s, false);
    EXPECT_DOUBLE_EQ(q.value(QStringLiteral("VL_SERVICOS")).toDouble(), 18.009);
    ASSERT_TRUE(s.post());
    // The first line is deleted so that the sums below start from the single line of 200.00.
    ASSERT_TRUE(s.deleteRecord());

    // 10 % of 200.00 is 20.00; a new line of 100.00 keeps the 20.00.
    ASSERT_TRUE(s.append());
    s.setValue(QStringLiteral("NR_QUANTIDADE"), 1);
    s.setValue(QStringLiteral("VL_UNITARIO"), 200);
    ASSERT_TRUE(TdtmKestrel::CalcularItem(s, false));
    ASSERT_TRUE(s.post());
    TdtmKestrel::SomarItens(q, s, false);
    q.setValue(QStringLiteral("PR_SERVICOS_DESCONTO"), 10);
    // A 10 % discount on 200.00 gives 20.00 and a total of 180.00; the line of 100.00 added
    // afterwards keeps the value at 20.00, so the total is 300.00 − 20.00 = 280.00.
    TdtmKestrel::CalcularTotal(q, DiscountField::ServicesPercent);
    EXPECT_DOUBLE_EQ(q.value(QStringLiteral("VL_SERVICOS_DESCONTO")).toDouble(), 20.0);
    EXPECT_DOUBLE_EQ(q.value(QStringLiteral("VL_TOTAL")).toDouble(), 180.0);
    ASSERT_TRUE(s.append());
    s.setValue(QStringLiteral("NR_QUANTIDADE"), 1);
    s.setValue(QStringLiteral("VL_UNITARIO"), 100);
    ASSERT_TRUE(TdtmKestrel::CalcularItem(s, false));
    ASSERT_TRUE(s.post());
    TdtmKestrel::SomarItens(q, s, false);
    EXPECT_DOUBLE_EQ(q.value(QStringLiteral("VL_SERVICOS")).toDouble(), 300.0);
    EXPECT_DOUBLE_EQ(q.value(QStringLiteral("VL_SERVICOS_DESCONTO")).toDouble(), 20.0);
    EXPECT_DOUBLE_EQ(q.value(QStringLiteral("VL_TOTAL")).toDouble(), 280.0);

    // A discount value typed with the services at zero leaves the percentage alone.
    q.setValue(QStringLiteral("VL_SERVICOS"), 0.0);
    q.setValue(QStringLiteral("VL_SERVICOS_DESCONTO"), 5.0);
    TdtmKestrel::CalcularTotal(q, DiscountField::ServicesValue);
    EXPECT_DOUBLE_EQ(q.value(QStringLiteral("PR_SERVICOS_DESCONTO")).toDouble(), 10.0);
    // With a sum the percentage follows the value, at two decimals.
    q.setValue(QStringLiteral("VL_SERVICOS"), 300.0);
    q.setValue(QStringLiteral("VL_SERVICOS_DESCONTO"), 25.0);
    // 25.00 of 300.00 is 8.333… %, expected as 8.33, and the total is 300.00 − 25.00 = 275.00.
    TdtmKestrel::CalcularTotal(q, DiscountField::ServicesValue);
    EXPECT_DOUBLE_EQ(q.value(QStringLiteral("PR_SERVICOS_DESCONTO")).toDouble(), 8.33);
    EXPECT_DOUBLE_EQ(q.value(QStringLiteral("VL_TOTAL")).toDouble(), 275.0);
    ASSERT_TRUE(q.post());
}
