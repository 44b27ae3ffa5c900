/*
 * Exercises the receivables side of the financial data module against a fresh database with the
 * clock fixed on Monday 10/03/2025: defaults and settlement on tblRecebimentos, the computed
 * amounts due, the customer list, payment methods with their detail tables, payment terms and the
 * instalments built from them, and the regeneration of a document's receivables. Tests drive the
 * datasets through append, setValue and post, then check the dataset's current record and the
 * stored rows read back by SQL. RegenerationTest builds Instalment lists, turns them into value
 * maps with InstalmentValues and hands them to RegenerateReceivables.
 */
#include "QuennetFixture.h"

#include "db/Query.h"

namespace {

// Helpers over tblRecebimentos: newReceivable opens the dataset on first use, appends, sets each
// given field and posts, returning false at the first step that fails, so each call leaves the new
// record current.
class ReceivablesTest : public QuennetFixture {
protected:
    Dataset& r() { return quennet->tblRecebimentos; }
    QVariant current(const char* field) { return r().value(QLatin1String(field)); }
    // Read back through Money so expectations compare Money values rather than raw doubles.
    Money moneyOf(const char* field) { return Money::fromDouble(current(field).toDouble()); }
    bool newReceivable(const QVariantMap& values) {
        if (!r().isActive() && !r().open())
            return false;
        if (!r().append())
            return false;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            r().setValue(it.key(), it.value());
        return r().post();
    }
};

// The append takes ID 1 because the database is fresh, and the four boleto percentages are copied
// from the configuration row (PR_JUROS 0,33, PR_MULTA 2, PR_DESCONTO_DIA 0,05, PR_DESCONTO_FIXO
// 1,5).
TEST_F(ReceivablesTest, NewReceivableDefaults) {
    ASSERT_TRUE(r().open());
    ASSERT_TRUE(r().append());
    EXPECT_EQ(current("ID_RECEBIMENTO").toInt(), 1);
    EXPECT_EQ(current("TP_RECEBIMENTO").toString(), QStringLiteral("R"));
    EXPECT_EQ(current("TP_SITUACAO").toString(), QStringLiteral("A"));
    // The fixed clock reads 09:30:15, but the launch date keeps only the day.
    EXPECT_EQ(current("DT_LANCAMENTO").toDateTime(), QDateTime(QDate(2025, 3, 10), QTime(0, 0)));
    EXPECT_EQ(current("TP_CONFERIDO").toString() + current("TP_CONTABILIZAR").toString() + current("TP_CUSTO").toString(),
              QStringLiteral("NNN"));
    EXPECT_EQ(current("TP_LANCAMENTO").toString(), QStringLiteral("CTR"));
    EXPECT_DOUBLE_EQ(current("PR_BOLETO_JUROS").toDouble(), 0.33);
    EXPECT_DOUBLE_EQ(current("PR_BOLETO_MULTA").toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(current("PR_BOLETO_DESCONTO_DIA").toDouble(), 0.05);
    EXPECT_DOUBLE_EQ(current("PR_BOLETO_DESCONTO_FIXO").toDouble(), 1.5);

    // Saved without an origin key, it is its own origin; the credit date follows the receipt.
    r().setValue(QStringLiteral("DT_RECEBIMENTO"), QDate(2025, 3, 8));
    ASSERT_TRUE(r().post());
    // With no origin key given, ID_LANCAMENTO takes the record's own ID, 1.
    EXPECT_EQ(current("ID_LANCAMENTO").toInt(), 1);
    EXPECT_EQ(current("DT_CREDITO").toDate(), QDate(2025, 3, 8));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID_LANCAMENTO FROM CTR_RECEBIMENTOS")).toInt(), 1);
    // The user comes from sistema->CurrentUserId, which the fixture sets to 7.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID_USUARIO FROM CTR_RECEBIMENTOS")).toInt(), 7);
}

// Amount due is 100 - 5 + 2 + 0,50 = 97,50. Without priority, 4 cents short (97,46) stays open;
// with priority S, 97,46 and 97,55 settle while 6 cents either way (97,44, 97,56) do not. A
// settled B with too little reopens as A, a C stays C whatever is received, and an empty received
// amount leaves A open.
TEST_F(ReceivablesTest, SettlementOnSave) {
    struct Case {
        const char* situation;
        const char* priority;
        QVariant received;
        const char* expected;
    };
    // Amount 100,00, discount 5,00, fine 2,00, interest 0,50: 97,50 settles it.
    const Case cases[] = {
        {"A", "", 97.50, "B"},  {"A", "", 97.46, "A"},  {"A", "S", 97.46, "B"},  {"A", "S", 97.44, "A"},
        {"A", "S", 97.55, "B"}, {"A", "S", 97.56, "A"}, {"B", "", 90.0, "A"},    {"C", "", 97.50, "C"},
        {"C", "", 0.0, "C"},    {"A", "", QVariant(), "A"},
    };
    // Each case posts a new record; the streamed message names the failing case.
    for (const Case& k : cases) {
        ASSERT_TRUE(newReceivable({{"VL_DOCUMENTO", 100.0}, {"VL_DESCONTO", 5.0}, {"VL_MULTA", 2.0},
                                   {"VL_JUROS", 0.5}, {"TP_PRIORIDADE", QLatin1String(k.priority)},
                                   {"VL_RECEBIMENTO", k.received}, {"TP_SITUACAO", QLatin1String(k.situation)}}));
        EXPECT_EQ(current("TP_SITUACAO").toString(), QLatin1String(k.expected))
            << k.situation << " " << k.priority << " " << k.received.toDouble();
    }
    // Empty amounts count as zero: nothing due and nothing received settles.
    ASSERT_TRUE(newReceivable({}));
    // Due 0 and received 0 are equal, so the record settles.
    EXPECT_EQ(current("TP_SITUACAO").toString(), QStringLiteral("B"));
}

// Late days skip a weekend: due Saturday or Sunday counts 0 on Monday, keeping the 1,50 fixed
// discount and owing 98,50. Due Friday counts 3 days: interest 100 x 0,33% x 3 = 0,99, fine 2% =
// 2,00, no discount, owing 102,99.
TEST_F(ReceivablesTest, AmountsDueTodayCountWeekendDueDatesFromMonday) {
    // Today is Monday 10/03/2025; PR_JUROS 0,33 a day, PR_MULTA 2.
    struct Case {
        QDate due;
        int days;
        Money interest, fine, discount, due_;
    };
    const Case cases[] = {
        {QDate(2025, 3, 8), 0, Money(), Money(), Money::fromCents(150), Money::fromCents(9850)},   // Saturday
        {QDate(2025, 3, 9), 0, Money(), Money(), Money::fromCents(150), Money::fromCents(9850)},   // Sunday
        {QDate(2025, 3, 7), 3, Money::fromCents(99), Money(2), Money(), Money::fromCents(10299)},  // Friday
        {QDate(2025, 3, 20), 0, Money(), Money(), Money::fromCents(150), Money::fromCents(9850)},  // not due yet
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(newReceivable({{"DT_VENCIMENTO", k.due}, {"VL_DOCUMENTO", 100.0},
                                   {"VL_BOLETO_DESCONTO_FIXO", 1.5}, {"VL_RECEBIMENTO", -12.5}}));
        // Reread before the computed fields are checked.
        ASSERT_TRUE(r().refresh());
        EXPECT_EQ(current("NR_DIAS_ATRASO").toInt(), k.days) << k.due.toString().toStdString();
        EXPECT_EQ(moneyOf("VL_JUROS_ATUAL"), k.interest);
        EXPECT_EQ(moneyOf("VL_MULTA_ATUAL"), k.fine);
        EXPECT_EQ(moneyOf("VL_DESCONTO_ATUAL"), k.discount);
        EXPECT_EQ(moneyOf("VL_DEVIDO"), k.due_);
        // Every case expects a 2% tax of 2,00 on the 100,00 document.
        EXPECT_DOUBLE_EQ(current("PR_IMPOSTO").toDouble(), 2.0);
        EXPECT_EQ(moneyOf("VL_IMPOSTO"), Money(2));
        // The only negative amount set is VL_RECEBIMENTO -12,50, and the text in words is expected
        // to end with " negativo)".
        EXPECT_TRUE(current("TX_EXTENSO").toString().endsWith(QStringLiteral(" negativo)")));
    }
}

// With AccountSyncMode "C", the saved customer gets an ID_PLANOCONTA, used here as the debit
// account of both receivables.
TEST_F(ReceivablesTest, ListsShowTitlesAndTheCustomerListItsPlainDays) {
    quennet->AccountSyncMode = QStringLiteral("C");
    ASSERT_TRUE(newCustomer(QStringLiteral("Cliente Lista")));
    const QVariant account = quennet->tblClientes.value(QStringLiteral("ID_PLANOCONTA"));
    ASSERT_TRUE(newReceivable({{"ID_CONTA_DEBITO", account}, {"DT_VENCIMENTO", QDate(2025, 3, 8)},
                               {"VL_DOCUMENTO", 80.0}}));
    ASSERT_TRUE(newReceivable({{"ID_CONTA_DEBITO", account}, {"DT_VENCIMENTO", QDate(2025, 3, 30)},
                               {"VL_DOCUMENTO", 20.0}}));
    // Both receivables share the debit account, so the first one names the customer either way.
    ASSERT_TRUE(r().first());
    EXPECT_EQ(current("TX_CLIENTE").toString(), QStringLiteral("Cliente Lista"));

    Dataset& cr = quennet->tblClientesRecebimentos;
    ASSERT_TRUE(cr.open());
    ASSERT_EQ(cr.recordCount(), 2);
    ASSERT_TRUE(cr.locate(QStringLiteral("VL_DOCUMENTO"), 80.0));
    // Due Saturday 08/03, this list counts two calendar days to Monday, where tblRecebimentos
    // counts 0; no interest is expected on it.
    EXPECT_EQ(cr.value(QStringLiteral("NR_DIAS_ATRASO")).toInt(), 2); // no weekend rule here
    EXPECT_EQ(Money::fromDouble(cr.value(QStringLiteral("VL_CALCULO_DEBITO")).toDouble()), Money(80));
    EXPECT_EQ(Money::fromDouble(cr.value(QStringLiteral("VL_CALCULO_JUROS")).toDouble()), Money());
    ASSERT_TRUE(cr.locate(QStringLiteral("VL_DOCUMENTO"), 20.0));
    EXPECT_EQ(cr.value(QStringLiteral("NR_DIAS_ATRASO")).toInt(), 0);
}

// ------------------------------------------------------------------- methods and terms

TEST_F(ReceivablesTest, PaymentMethodDetailsSaveTheMethodFirst) {
    // Appending a detail row while the method is still being inserted saves the method first and
    // leaves it in Edit, so the detail gets the method's key and ID_ITEM starts at 1 in each
    // detail table.
    Dataset& m = quennet->tblFormasRecebimento;
    ASSERT_TRUE(quennet->tblFormasRecebimentoPrazos.open());
    ASSERT_TRUE(quennet->tblFormasRecebimentoTaxas.open());
    ASSERT_TRUE(m.append());
    m.setValue(QStringLiteral("TX_DESCRICAO"), QStringLiteral("Cartão"));
    for (Dataset* d : {&quennet->tblFormasRecebimentoPrazos, &quennet->tblFormasRecebimentoTaxas}) {
        ASSERT_TRUE(d->append());
        EXPECT_EQ(m.state(), Dataset::State::Edit);
        EXPECT_EQ(d->value(QStringLiteral("ID_ITEM")).toInt(), 1);
        EXPECT_EQ(d->value(QStringLiteral("ID_FORMARECEBIMENTO")), m.value(QStringLiteral("ID_FORMARECEBIMENTO")));
        ASSERT_TRUE(d->post());
    }
    ASSERT_TRUE(m.post());
    // Each detail table stores one row with the fixture's user 7.
    EXPECT_EQ(count(QStringLiteral("CTR_FORMASRECEBIMENTO")), 1);
    EXPECT_EQ(count(QStringLiteral("CTR_FORMASRECEBIMENTO_PRAZOS"), QStringLiteral("ID_USUARIO = 7")), 1);
    EXPECT_EQ(count(QStringLiteral("CTR_FORMASRECEBIMENTO_TAXAS"), QStringLiteral("ID_USUARIO = 7")), 1);
}

// A new term starts as type P, open, one instalment with its first offset 1; it is cancelled
// before the clamping cases.
TEST_F(ReceivablesTest, TermsTakeDefaultsAndAreClampedOnSave) {
    Dataset& p = quennet->tblPrazosRecebimentoParc;
    ASSERT_TRUE(p.open());
    ASSERT_TRUE(p.append());
    EXPECT_EQ(p.value(QStringLiteral("TP_PRAZO")).toString(), QStringLiteral("P"));
    EXPECT_EQ(p.value(QStringLiteral("TP_SITUACAO")).toString(), QStringLiteral("A"));
    EXPECT_EQ(p.value(QStringLiteral("NR_PARCELAS")).toInt(), 1);
    EXPECT_EQ(p.value(QStringLiteral("NR_PRAZO_1")).toInt(), 1);
    ASSERT_TRUE(p.cancel());

    struct Case {
        Dataset* ds;
        const char* field;
        int typed;
        int saved;
    };
    Dataset* fixo = &quennet->tblPrazosRecebimentoFixo;
    ASSERT_TRUE(fixo->open());
    // Instalments are held to 0..12 and the first offset to at least 0, while the second offset
    // keeps -3; fixed days are held to 1..31.
    const Case cases[] = {{&p, "NR_PARCELAS", 15, 12}, {&p, "NR_PARCELAS", -1, 0},  {&p, "NR_PARCELAS", 12, 12},
                          {&p, "NR_PRAZO_1", -3, 0},   {&p, "NR_PRAZO_2", -3, -3},  {fixo, "NR_DIA", 0, 1},
                          {fixo, "NR_DIA", -4, 1},     {fixo, "NR_DIA", 40, 31},    {fixo, "NR_DIA", 31, 31},
                          {fixo, "NR_DIA", 32, 31}};
    for (const Case& k : cases) {
        ASSERT_TRUE(k.ds->append());
        k.ds->setValue(QStringLiteral("TX_DESCRICAO"), QStringLiteral("Prazo"));
        k.ds->setValue(QLatin1String(k.field), k.typed);
        ASSERT_TRUE(k.ds->post());
        // The saved value is read from the table, not from the dataset, so the clamp is checked as
        // stored.
        const int id = k.ds->value(QStringLiteral("ID_PRAZORECEBIMENTO")).toInt();
        EXPECT_EQ(scalar(QStringLiteral("SELECT %1 FROM CTR_PRAZOSRECEBIMENTO WHERE ID_PRAZORECEBIMENTO = :ID")
                             .arg(QLatin1String(k.field)),
                         {{"ID", id}})
                      .toInt(),
                  k.saved)
            << k.field << " " << k.typed;
    }
    // tblPrazosRecebimentoFixo stores its rows as type F in the same table, and five cases went
    // through it.
    EXPECT_EQ(count(QStringLiteral("CTR_PRAZOSRECEBIMENTO"), QStringLiteral("TP_PRAZO = 'F'")), 5);
}

TEST_F(ReceivablesTest, InstalmentsFollowTheTermRow) {
    // Inserts a term row by SQL; offsets beyond the list given become NULL.
    auto term = [&](int id, const char* kind, QVariant parcelas, QList<int> offsets, QVariant dia) {
        QVariantMap p{{"ID", id}, {"TIPO", QLatin1String(kind)}, {"N", parcelas}, {"DIA", dia}};
        for (int k = 0; k < 3; ++k)
            p.insert(QStringLiteral("P%1").arg(k + 1), k < offsets.size() ? QVariant(offsets[k]) : QVariant());
        return exec(QStringLiteral("INSERT INTO CTR_PRAZOSRECEBIMENTO (ID_PRAZORECEBIMENTO, TX_DESCRICAO, TP_PRAZO, "
                                   "NR_PARCELAS, NR_PRAZO_1, NR_PRAZO_2, NR_PRAZO_3, NR_DIA) VALUES "
                                   "(:ID, 'T', :TIPO, :N, :P1, :P2, :P3, :DIA)"),
                    p);
    };
    ASSERT_TRUE(term(1, "P", 3, {30, 60, 90}, QVariant()));
    ASSERT_TRUE(term(2, "P", 0, {}, QVariant()));
    ASSERT_TRUE(term(3, "F", QVariant(), {}, 5));
    ASSERT_TRUE(term(4, "F", QVariant(), {}, 31));
    // Refreshed so GenerateInstalments sees the rows inserted by SQL.
    ASSERT_TRUE(quennet->tblPrazosRecebimento.refresh());

    const QList<Instalment> three =
        quennet->GenerateInstalments(1, Money(300), QDate(2025, 1, 10), QStringLiteral("OS-00012"));
    ASSERT_EQ(three.size(), 3);
    // From 10/01/2025, 30, 60 and 90 days land on 09/02, 11/03 and 10/04; 300 splits into three of
    // 100 with codes suffixed A, B, C.
    const QDate dues[] = {QDate(2025, 2, 9), QDate(2025, 3, 11), QDate(2025, 4, 10)};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(three[k].NR_PARCELA, k + 1);
        EXPECT_EQ(three[k].NR_PARCELAS, 3);
        EXPECT_EQ(three[k].VL_DOCUMENTO, Money(100));
        EXPECT_EQ(three[k].DT_VENCIMENTO, dues[k]);
        EXPECT_EQ(three[k].CD_DEBITO, QStringLiteral("OS-00012-") + QChar('A' + k));
    }
    // Generation leaves tblPrazosRecebimento positioned on the term it used.
    EXPECT_EQ(quennet->tblPrazosRecebimento.value(QStringLiteral("ID_PRAZORECEBIMENTO")).toInt(), 1);
    // The expected share when 100,00 is split over three instalments.
    EXPECT_EQ(quennet->GenerateInstalments(1, Money(100), QDate(2025, 1, 10), QStringLiteral("X"))[0].VL_DOCUMENTO,
              Money::fromUnits(333333));
    // A term with zero instalments and a missing term both give an empty list.
    EXPECT_TRUE(quennet->GenerateInstalments(2, Money(100), QDate(2025, 1, 10), QStringLiteral("X")).isEmpty());
    EXPECT_TRUE(quennet->GenerateInstalments(99, Money(100), QDate(2025, 1, 10), QStringLiteral("X")).isEmpty());

    const QList<Instalment> fixed =
        quennet->GenerateInstalments(3, Money(250), QDate(2025, 1, 20), QStringLiteral("NF-7"));
    ASSERT_EQ(fixed.size(), 1);
    // A fixed term gives one instalment on the given day of the following month, keeps the code as
    // passed and has no instalment number.
    EXPECT_EQ(fixed[0].DT_VENCIMENTO, QDate(2025, 2, 5));
    EXPECT_EQ(fixed[0].CD_DEBITO, QStringLiteral("NF-7"));
    EXPECT_FALSE(fixed[0].NR_PARCELA.has_value());
    // Day 31 in a month of 30 days falls on its last day.
    EXPECT_EQ(quennet->GenerateInstalments(4, Money(1), QDate(2025, 3, 20), QStringLiteral("X"))[0].DT_VENCIMENTO,
              QDate(2025, 4, 30));
}

// -------------------------------------------------------------------- regeneration

class RegenerationTest : public ReceivablesTest {
protected:
    // Two customers are saved so that tblClientes ends on the second one; the first gives the
    // customer and account used by every document.
    void SetUp() override {
        ReceivablesTest::SetUp();
        quennet->AccountSyncMode = QStringLiteral("C");
        ASSERT_TRUE(newCustomer(QStringLiteral("Cliente da Nota")));
        customer = quennet->tblClientes.value(QStringLiteral("ID_CLIENTE"));
        account = quennet->tblClientes.value(QStringLiteral("ID_PLANOCONTA"));
        ASSERT_TRUE(newCustomer(QStringLiteral("Outro Cliente"))); // tblClientes now stands elsewhere
    }
    // The document's receivables as "code:amount" in instalment order.
    QStringList stored(int document) {
        // Rows come ordered by code, so instalment order follows the A, B, C suffixes; amounts
        // print through Money::toString.
        Query q(sistema->connection(), QStringLiteral("SELECT CD_DEBITO, VL_DOCUMENTO FROM CTR_RECEBIMENTOS WHERE "
                                                      "TP_LANCAMENTO = 'SRV' AND ID_LANCAMENTO = :ID ORDER BY CD_DEBITO"));
        q.bind(QStringLiteral("ID"), document);
        QStringList out;
        if (q.exec())
            while (q.next())
                out << q.value(0).toString() + ':' + Money::fromDouble(q.value(1).toDouble()).toString();
        return out;
    }
    // Numbers the rows from 1 with the row count as total and due dates a month apart from
    // 10/04/2025.
    QList<QVariantMap> instalments(const QList<std::pair<const char*, int>>& rows) {
        QList<QVariantMap> out;
        int k = 0;
        for (const auto& [code, amount] : rows) {
            Instalment i;
            i.NR_PARCELA = ++k;
            i.NR_PARCELAS = int(rows.size());
            i.VL_DOCUMENTO = Money(amount);
            i.DT_VENCIMENTO = QDate(2025, 4, 10).addMonths(k - 1);
            i.CD_DEBITO = QLatin1String(code);
            out << TdtmQuennet::InstalmentValues(i);
        }
        return out;
    }
    // Every document uses the same customer, type SRV, issue date and description; only the ID
    // varies.
    TdtmQuennet::ReceivableDocument document(int id) {
        return {customer, QStringLiteral("SRV"), id,
                {{"DT_EMISSAO", QDate(2025, 3, 10)}, {"TX_DESCRICAO", QStringLiteral("Nota 12")}}};
    }
    QVariant customer, account;
};

// Regenerating document 12 replaces its two rows with three and leaves document 13 as it was.
TEST_F(RegenerationTest, ReplacesTheDocumentsReceivablesAsAWhole) {
    ASSERT_TRUE(quennet->RegenerateReceivables(document(12), instalments({{"12-A", 50}, {"12-B", 50}})));
    ASSERT_TRUE(quennet->RegenerateReceivables(document(13), instalments({{"13-A", 80}})));
    ASSERT_TRUE(quennet->RegenerateReceivables(document(12), instalments({{"12-A", 30}, {"12-B", 30}, {"12-C", 40}})));
    EXPECT_EQ(stored(12), QStringList({"12-A:30,00", "12-B:30,00", "12-C:40,00"}));
    EXPECT_EQ(stored(13), QStringList({"13-A:80,00"}));
    // Every row is the customer's, with the document's columns and the insert defaults.
    EXPECT_EQ(count(QStringLiteral("CTR_RECEBIMENTOS"),
                    QStringLiteral("ID_CONTA_DEBITO = :C AND TP_RECEBIMENTO = 'R' AND TP_SITUACAO = 'A' AND "
                                   "TX_DESCRICAO = 'Nota 12' AND NR_PARCELAS = 3 AND PR_BOLETO_MULTA = 2"),
                    {{"C", account}}),
              3);
    // Regeneration leaves tblClientes on the document's customer, though SetUp left it on the
    // other one.
    EXPECT_EQ(quennet->tblClientes.value(QStringLiteral("ID_CLIENTE")), customer);
}

TEST_F(RegenerationTest, AFailedInsertLeavesTheOldReceivablesInPlace) {
    // The database refuses a second instalment with the same document code.
    ASSERT_TRUE(exec(QStringLiteral("ALTER TABLE CTR_RECEBIMENTOS ADD CONSTRAINT UQ_TESTE_DEBITO UNIQUE (CD_DEBITO)")));
    ASSERT_TRUE(quennet->RegenerateReceivables(document(12), instalments({{"12-A", 50}, {"12-B", 50}})));
    // The key counter for CTR_RECEBIMENTOS, read after the first successful regeneration.
    const int counter = scalar(QStringLiteral("SELECT ID_CODIGO FROM SIS_CODIGOS WHERE TX_TABELA = 'CTR_RECEBIMENTOS'")).toInt();
    dialogs.clear();

    // Through the caller's own list of the document's receivables.
    Dataset list(sistema->connection());
    list.setSql(QStringLiteral("SELECT * FROM CTR_RECEBIMENTOS WHERE TP_LANCAMENTO = 'SRV' AND ID_LANCAMENTO = 12"));
    // The caller's list gets the module's receivable handling before it is opened and is passed to
    // the RegenerateReceivables overload that takes a dataset.
    quennet->WireReceivableRules(list);
    ASSERT_TRUE(list.open());
    // The second 12-X breaks the unique constraint, and the old 12-A and 12-B rows remain stored.
    EXPECT_FALSE(quennet->RegenerateReceivables(list, document(12), instalments({{"12-X", 70}, {"12-X", 30}})));
    EXPECT_EQ(stored(12), QStringList({"12-A:50,00", "12-B:50,00"}));
    EXPECT_EQ(list.recordCount(), 2);
    EXPECT_EQ(list.state(), Dataset::State::Browse);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Não é possível confirmar um registro duplicado. Clique OK para continuar")});
    // The duplicate shows one message, and dialogs.ended stays false.
    EXPECT_FALSE(dialogs.ended);
    // Nothing of the attempt was kept but the two keys it drew: they are drawn in their own
    // transactions, so no other workstation waits for this one's save (a harmless gap).
    EXPECT_EQ(scalar(QStringLiteral(
                         "SELECT ID_CODIGO FROM SIS_CODIGOS WHERE TX_TABELA = 'CTR_RECEBIMENTOS'"))
                  .toInt(),
              counter + 2);

    // The connection works on: the next regeneration goes through.
    EXPECT_TRUE(quennet->RegenerateReceivables(list, document(12), instalments({{"12-X", 70}, {"12-Y", 30}})));
    EXPECT_EQ(stored(12), QStringList({"12-X:70,00", "12-Y:30,00"}));
    EXPECT_EQ(list.recordCount(), 2);
}

} // namespace
