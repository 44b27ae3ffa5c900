/*
 * Tests BankCollection against the billing fixture's database. It covers listing the titles still
 * to send, writing a remittance file and marking its titles, and previewing and then applying a
 * bank return file. Each test builds BankCollection on the fixture's system and loads bank account
 * 10 through account(). It then checks both the returned structures and the rows left in
 * CTR_RECEBIMENTOS and CTR_REMESSAS. Return tests build their input with returnfiles::cnab400 and
 * match titles through key(); previewReturn must run first, because processReturn takes the
 * preview and not the raw file.
 */
#include "billing/BillingFixture.h"
#include "billing/ReturnFiles.h"

#include <QFile>

namespace {

// Adds seven receivables to the billing fixture, plus helpers that turn pending lists into ids,
// slip numbers into return keys and receivable rows into snapshots that can be compared.
class BankCollectionTest : public BillingFixture {
protected:
    void SetUp() override {
        BillingFixture::SetUp();
        // Stops when the base fixture already failed fatally, since the inserts below need its
        // schema and rows.
        if (HasFatalFailure())
            return;
        // Titles 1 to 3 are open, collected by slip and not yet sent, and they sit on plan account
        // 100, which belongs to bank account 10; these are the titles the tests expect to be
        // pending.
        ASSERT_TRUE(receivable(1, 200, "123", QDate(2025, 4, 10), 150.50));
        ASSERT_TRUE(receivable(2, 200, "4567", QDate(2025, 4, 15), 2000));
        ASSERT_TRUE(receivable(3, 200, "89", QDate(2025, 5, 2), 0.99));
        // Not to be sent: already sent, settled, not collected by slip, another account.
        ASSERT_TRUE(receivable(4, 200, "90", QDate(2025, 5, 2), 10, 100, {{"DT_REMESSA", QDate(2025, 3, 1)}}));
        ASSERT_TRUE(receivable(5, 200, "91", QDate(2025, 5, 2), 10, 100, {{"TP_SITUACAO", "B"}}));
        ASSERT_TRUE(receivable(6, 200, "92", QDate(2025, 5, 2), 10, 100, {{"TP_COBRANCA", "N"}}));
        // Plan account 110 belongs to bank account 11 in the fixture, so this title is on the
        // other bank account.
        ASSERT_TRUE(receivable(7, 200, "93", QDate(2025, 5, 2), 10, 110));
    }

    // Reduces a pending list to its receivable ids in list order, so a whole selection can be
    // compared in one assertion.
    QList<int> ids(const QList<BankCollection::Pending>& list) {
        QList<int> out;
        for (const auto& p : list)
            out << p.id;
        return out;
    }
    // Builds the return-file key for a slip number: the printed nosso número passed through
    // FileNossoNumero for the account's bank. The due date and value are fixed here, and the tests
    // compare the key with titles that have other due dates and values, so they rely on this
    // account's nosso número depending only on the slip number.
    QString key(const QString& slipNumber) {
        const auto a = account();
        return cnab::FileNossoNumero(a.beneficiary.bank,
                                     ComputeSlipFields({slipNumber, QDate(2025, 4, 10), Money(1)}, "C", false, a.slip,
                                                       SlipCustomer())
                                         .TX_NOSSO_NUMERO);
    }
    // Reads every column of one receivable in column order, or gives an empty list when the id is
    // absent or the query fails, so that two snapshots show any change.
    QVariantList row(int id) {
        QVariantList values;
        Query q(sistema->connection(), "SELECT * FROM CTR_RECEBIMENTOS WHERE ID_RECEBIMENTO = :ID");
        q.bind("ID", id);
        if (q.exec() && q.next())
            for (int i = 0; i < q.fieldCount(); ++i)
                values << q.value(i);
        return values;
    }
};

} // namespace

TEST_F(BankCollectionTest, RemittanceWritesTheFileAndMarksExactlyItsTitles) {
    BankCollection bc(*sistema);
    const auto a = account();
    const auto pending = bc.pendingTitles(a);
    ASSERT_EQ(ids(pending), QList<int>({1, 2, 3}));
    EXPECT_EQ(pending[0].customer, "Ana Souza");
    EXPECT_EQ(pending[0].title.nossoNumero,
              ComputeSlipFields({"123", QDate(2025, 4, 10), Money::fromCents(15050)}, "C", false, a.slip, SlipCustomer())
                  .TX_NOSSO_NUMERO);
    // 0.33 % of 150.50 is about 0.4967, which is stored rounded to the cent as 0.50.
    EXPECT_EQ(pending[0].title.interestPerDay, Money::fromCents(50)); // 0,33 % of 150,50
    // The fine is PR_BOLETO_MULTA, 2 % of 2000, which gives 40.
    EXPECT_EQ(pending[1].title.fineValue, Money(40));
    // The payer address joins the customer's street and number with a comma.
    EXPECT_EQ(pending[0].title.payerAddress, "Rua das Acácias, 100");
    EXPECT_TRUE(pending[0].missing.isEmpty()) << pending[0].missing.toStdString();

    // Only titles 1 and 3 are passed, to check that the marking follows the list given and not
    // everything that is pending.
    const auto result = bc.writeRemittance(a, {pending[0], pending[2]}, outFolder.path());
    ASSERT_TRUE(result.written) << result.problems.join("\n").toStdString();
    EXPECT_TRUE(result.problems.isEmpty());
    // No remittance exists yet for the account, so the first file takes sequence 1, and its name
    // carries the bank code and the six-digit sequence.
    EXPECT_EQ(result.sequence, 1);
    EXPECT_EQ(filesIn(outFolder.path()), QStringList({"COB341_000001.REM"}));
    // Receivable 4 already had a different remittance date, so a count of two with this date means
    // only the sent titles were marked; the next count pins them to ids 1 and 3.
    EXPECT_EQ(count("CTR_RECEBIMENTOS", "DT_REMESSA = '2025-03-10'"), 2);
    EXPECT_EQ(count("CTR_RECEBIMENTOS", "DT_REMESSA = '2025-03-10' AND ID_RECEBIMENTO IN (1, 3)"), 2);
    // VL_TOTAL is the sum of the sent titles: 150.50 + 0.99 = 151.49.
    EXPECT_EQ(scalar("SELECT VL_TOTAL FROM CTR_REMESSAS WHERE ID_CONTABANCARIA = 10").toDouble(), 151.49);

    QFile f(result.fileName);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Reads the written file back with the program's own reader, checked against the account's
    // beneficiary data.
    const cnab::ReturnFile back = cnab::ReadCollectionFile(f.readAll(), &a.beneficiary);
    ASSERT_TRUE(back.ok()) << back.message().toStdString();
    ASSERT_EQ(back.entries.size(), 2);
    EXPECT_EQ(back.entries[0].nossoNumero, key("123"));
    // The second entry is title 3, so the entries follow the order of the titles passed in.
    EXPECT_EQ(back.entries[1].documentNumber, "89");

    // Only the title left is listed; the next file takes the next number.
    EXPECT_EQ(ids(bc.pendingTitles(a)), QList<int>({2}));
    // The second file takes pendingTitles again, so title 2 is sent and afterwards nothing is left
    // pending.
    const auto second = bc.writeRemittance(a, bc.pendingTitles(a), outFolder.path());
    ASSERT_TRUE(second.written);
    EXPECT_EQ(second.sequence, 2);
    EXPECT_TRUE(bc.pendingTitles(a).isEmpty());
}

TEST_F(BankCollectionTest, NothingIsWrittenWhenSomethingIsMissing) {
    ASSERT_TRUE(receivable(8, 201, "555", QDate(2025, 4, 20), 80)); // Bruno: no postal code
    BankCollection bc(*sistema);
    auto a = account();
    const auto pending = bc.pendingTitles(a);
    ASSERT_EQ(ids(pending), QList<int>({1, 2, 3, 8}));
    EXPECT_EQ(pending[3].missing, "cliente sem CEP");
    // Clearing the agreement adds a problem at account level on top of the title problem.
    a.beneficiary.agreement.clear();
    const auto result = bc.writeRemittance(a, pending, outFolder.path());
    EXPECT_FALSE(result.written);
    // All problems are collected, not only the first: the account problem comes first, and each
    // title is named by its slip number.
    EXPECT_EQ(result.problems, QStringList({"Conta: sem convênio", "Título 555: cliente sem CEP"}));
    EXPECT_TRUE(filesIn(outFolder.path()).isEmpty());
    // Only receivable 4, which was seeded with a remittance date, is counted, so no title was
    // marked and no remittance row was kept.
    EXPECT_EQ(count("CTR_RECEBIMENTOS", "DT_REMESSA IS NOT NULL"), 1);
    EXPECT_EQ(count("CTR_REMESSAS"), 0);
}

TEST_F(BankCollectionTest, AFileThatCannotBeWrittenGivesItsNumberBack) {
    BankCollection bc(*sistema);
    const auto a = account();
    // The target folder does not exist, so writing the file fails after the titles were already
    // chosen.
    const auto result = bc.writeRemittance(a, bc.pendingTitles(a), outFolder.path() + "/no/such/folder");
    EXPECT_FALSE(result.written);
    ASSERT_EQ(result.problems.size(), 1);
    EXPECT_TRUE(result.problems[0].startsWith("Não foi possível gravar o arquivo")) << result.problems[0].toStdString();
    EXPECT_EQ(count("CTR_RECEBIMENTOS", "DT_REMESSA IS NOT NULL"), 1);
    EXPECT_EQ(count("CTR_REMESSAS"), 0);
    const auto retry = bc.writeRemittance(a, bc.pendingTitles(a), outFolder.path());
    ASSERT_TRUE(retry.written);
    // The retry takes sequence 1 again, so the failed attempt did not use up the number.
    EXPECT_EQ(retry.sequence, 1);
    EXPECT_EQ(filesIn(outFolder.path()), QStringList({"COB341_000001.REM"})); // no temporary left
}

TEST_F(BankCollectionTest, ReturnSettlesThePaidAndRecordsTheRestOnce) {
    ASSERT_TRUE(receivable(9, 200, "777", QDate(2025, 4, 20), 50, 100,
                           {{"DT_RECEBIMENTO", QDate(2025, 4, 1)}, {"VL_RECEBIMENTO", 50}})); // settled by hand
    BankCollection bc(*sistema);
    const auto a = account();
    using O = returnfiles::Occurrence;
    // on is the payment date and credit is the crediting date carried by each row; both are
    // checked on receivable 1 after processing.
    const QDate on(2025, 4, 12), credit(2025, 4, 14);
    // Five rows, one for each outcome: a payment of title 1 with 1.00 interest (150.50 + 1.00 =
    // 151.50), occurrence 02 on title 2, occurrence 03 with a reason on title 3, a payment for a
    // nosso número that no receivable prints, and a payment of receivable 9, which was already
    // settled by hand.
    const QList<O> list = {
        O{"06", key("123"), "123", QDate(2025, 4, 10), Money::fromCents(15050), Money::fromCents(15150),
          Money::fromCents(100), Money(), on, credit, ""},
        O{"02", key("4567"), "4567", QDate(2025, 4, 15), Money(2000), Money(), Money(), Money(), on, credit, ""},
        O{"03", key("89"), "89", QDate(2025, 5, 2), Money::fromCents(99), Money(), Money(), Money(), on, credit, "A4"},
        O{"06", key("999"), "999", QDate(2025, 5, 2), Money(5), Money(5), Money(), Money(), on, credit, ""},
        O{"06", key("777"), "777", QDate(2025, 4, 20), Money(50), Money(50), Money(), Money(), on, credit, ""},
    };
    // Titles 1 to 3 are marked as sent first, as a remittance would leave them, before the return
    // refers to them.
    ASSERT_TRUE(exec("UPDATE CTR_RECEBIMENTOS SET DT_REMESSA = '2025-03-10' WHERE ID_RECEBIMENTO IN (1, 2, 3)"));
    const QByteArray data = returnfiles::cnab400(a.beneficiary, QDate(2025, 4, 14), list);

    // previewReturn only reads: it resolves each row to a receivable and a status, and
    // processReturn later acts on them.
    auto preview = bc.previewReturn(a, data);
    ASSERT_TRUE(preview.error.isEmpty()) << preview.error.toStdString();
    ASSERT_EQ(preview.rows.size(), 5);
    EXPECT_EQ(preview.rows[0].receivable, 1);
    EXPECT_EQ(preview.rows[0].customer, "Ana Souza");
    EXPECT_EQ(preview.rows[0].status, "Baixar");
    EXPECT_EQ(preview.rows[1].status, "Registrar ocorrência");
    EXPECT_EQ(preview.rows[3].status, "Nenhum título com este nosso número");
    EXPECT_EQ(preview.rows[4].status, "Título já baixado");
    EXPECT_EQ(count("CTR_RECEBIMENTOS", "DT_RETORNO IS NOT NULL"), 0); // nothing written yet

    // Three rows change data: the payment of title 1, the occurrence on title 2 and the rejection
    // of title 3. The row with an unknown key and the row for the settled title are skipped.
    EXPECT_EQ(bc.processReturn(a, preview), 3);
    EXPECT_EQ(scalar("SELECT TP_SITUACAO FROM CTR_RECEBIMENTOS WHERE ID_RECEBIMENTO = 1").toString(), "B");
    // The received value is the paid amount, 150.50 plus 1.00 interest.
    EXPECT_EQ(scalar("SELECT VL_RECEBIMENTO FROM CTR_RECEBIMENTOS WHERE ID_RECEBIMENTO = 1").toDouble(), 151.50);
    EXPECT_EQ(scalar("SELECT VL_JUROS FROM CTR_RECEBIMENTOS WHERE ID_RECEBIMENTO = 1").toDouble(), 1.0);
    EXPECT_EQ(scalar("SELECT DT_RECEBIMENTO FROM CTR_RECEBIMENTOS WHERE ID_RECEBIMENTO = 1").toDateTime().date(), on);
    EXPECT_EQ(scalar("SELECT DT_CREDITO FROM CTR_RECEBIMENTOS WHERE ID_RECEBIMENTO = 1").toDateTime().date(), credit);
    EXPECT_EQ(scalar("SELECT DT_RETORNO FROM CTR_RECEBIMENTOS WHERE ID_RECEBIMENTO = 1").toDateTime().date(),
              QDate(2025, 4, 14));
    // Occurrence 02 is only recorded: its code is stored and the title stays unpaid.
    EXPECT_EQ(scalar("SELECT TP_OCORRENCIA FROM CTR_RECEBIMENTOS WHERE ID_RECEBIMENTO = 2").toString(), "02");
    EXPECT_TRUE(scalar("SELECT DT_RECEBIMENTO FROM CTR_RECEBIMENTOS WHERE ID_RECEBIMENTO = 2").isNull());
    // The rejected title goes back to the titles to send.
    EXPECT_TRUE(scalar("SELECT DT_REMESSA FROM CTR_RECEBIMENTOS WHERE ID_RECEBIMENTO = 3").isNull());
    // The receivable settled by hand keeps its value and gets no return date, so the return did
    // not touch it.
    EXPECT_EQ(scalar("SELECT VL_RECEBIMENTO FROM CTR_RECEBIMENTOS WHERE ID_RECEBIMENTO = 9").toDouble(), 50.0);
    EXPECT_TRUE(scalar("SELECT DT_RETORNO FROM CTR_RECEBIMENTOS WHERE ID_RECEBIMENTO = 9").isNull());

    // The same file again changes nothing.
    QList<QVariantList> before;
    // Snapshots of every column of the rows involved, compared after the same file is run again.
    for (int id : {1, 2, 3, 9})
        before << row(id);
    // A fresh preview sees the first run's effects, so the statuses now report settled or already
    // recorded, and processing applies nothing.
    preview = bc.previewReturn(a, data);
    EXPECT_EQ(preview.rows[0].status, "Título já baixado");
    EXPECT_EQ(preview.rows[1].status, "Ocorrência já registrada");
    EXPECT_EQ(preview.rows[2].status, "Ocorrência já registrada");
    EXPECT_EQ(bc.processReturn(a, preview), 0);
    QList<QVariantList> after;
    for (int id : {1, 2, 3, 9})
        after << row(id);
    EXPECT_EQ(before, after);
}

TEST_F(BankCollectionTest, PaidBelowTheValueIsRecordedButStaysOpen) {
    BankCollection bc(*sistema);
    const auto a = account();
    // A single payment of 150.00 against a title of 150.50.
    const QByteArray data = returnfiles::cnab400(
        a.beneficiary, QDate(2025, 4, 14),
        {{"06", key("123"), "123", QDate(2025, 4, 10), Money::fromCents(15050), Money(150), Money(), Money(),
          QDate(2025, 4, 12), QDate(2025, 4, 14), ""}});
    const auto preview = bc.previewReturn(a, data);
    ASSERT_EQ(preview.rows.size(), 1);
    // The reader classes the payment as below the title's value.
    EXPECT_EQ(cnab::OccurrenceText(preview.rows[0].entry), "Liquidação a menor");
    EXPECT_EQ(bc.processReturn(a, preview), 1);
    // The payment is recorded, so the return value is 1, yet the title stays open (situation A)
    // with 150.00 received.
    EXPECT_EQ(scalar("SELECT TP_SITUACAO FROM CTR_RECEBIMENTOS WHERE ID_RECEBIMENTO = 1").toString(), "A");
    EXPECT_EQ(scalar("SELECT VL_RECEBIMENTO FROM CTR_RECEBIMENTOS WHERE ID_RECEBIMENTO = 1").toDouble(), 150.0);
}

TEST_F(BankCollectionTest, ReturnOfAnotherAccountOrARemittanceIsRefused) {
    BankCollection bc(*sistema);
    const auto itau = account(10);
    const auto bradesco = account(11);
    // An empty return file of bank 341 built from account 10's beneficiary; the refusals below all
    // come from its first line.
    const QByteArray data = returnfiles::cnab400(itau.beneficiary, QDate(2025, 4, 14), {});
    EXPECT_EQ(bc.previewReturn(bradesco, data).error, "Linha 1: arquivo do banco 341, a conta é do banco 237");
    auto otherItau = itau;
    // Same bank with another account number, so the file header no longer matches the account.
    otherItau.beneficiary.account = "99999";
    EXPECT_TRUE(bc.previewReturn(otherItau, data).error.startsWith("Linha 1: arquivo de outra conta"));
    // processReturn gives -1 when it is handed a preview that carries an error.
    EXPECT_EQ(bc.processReturn(otherItau, bc.previewReturn(otherItau, data)), -1);

    const auto sent = bc.writeRemittance(itau, bc.pendingTitles(itau), outFolder.path());
    ASSERT_TRUE(sent.written);
    QFile f(sent.fileName);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A file this program wrote as a remittance is recognized and refused as a return.
    EXPECT_EQ(bc.previewReturn(itau, f.readAll()).error, "O arquivo é uma remessa, não um retorno do banco.");
}

TEST_F(BankCollectionTest, ATitleIsNeverGuessed) {
    // Two receivables of the account print the same nosso número: neither is chosen.
    ASSERT_TRUE(receivable(10, 200, "888", QDate(2025, 4, 20), 30));
    ASSERT_TRUE(receivable(11, 200, "0888", QDate(2025, 4, 20), 30));
    BankCollection bc(*sistema);
    const auto a = account();
    using O = returnfiles::Occurrence;
    const QDate on(2025, 4, 12);
    // Builds a payment row for a slip number, with the title value also used as the paid amount.
    const auto paid = [&](const QString& slip, Money value) {
        return O{"06", key(slip), slip, QDate(2025, 4, 20), value, value, Money(), Money(), on, on, ""};
    };
    const QByteArray data = returnfiles::cnab400(
        a.beneficiary, QDate(2025, 4, 14),
        {paid("888", Money(30)), paid("123", Money::fromCents(15050)), paid("123", Money::fromCents(15050))});
    const auto preview = bc.previewReturn(a, data);
    ASSERT_EQ(preview.rows.size(), 3);
    // 888 and 0888 give the same key, so the row reports how many titles matched and settles
    // neither.
    EXPECT_EQ(preview.rows[0].status, "Nosso número em 2 títulos");
    EXPECT_EQ(preview.rows[1].status, "Baixar");
    // The repeated payment of 123 is caught within the same file, before anything is written.
    EXPECT_EQ(preview.rows[2].status, "Título já baixado neste arquivo");
    // Only the single settle row applies, so exactly one receivable gets a receipt date.
    EXPECT_EQ(bc.processReturn(a, preview), 1);
    EXPECT_EQ(count("CTR_RECEBIMENTOS", "DT_RECEBIMENTO IS NOT NULL"), 1);
    EXPECT_EQ(scalar("SELECT VL_RECEBIMENTO FROM CTR_RECEBIMENTOS WHERE ID_RECEBIMENTO = 1").toDouble(), 150.50);
}
