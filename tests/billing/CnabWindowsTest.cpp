/*
 * Drives the CNAB remittance and return windows as a user would, through the window registry, key
 * presses and mouse clicks. Dialogs are answered from the fixture's queues, and results are
 * checked in the database, in written files and in the rendered report. Each test starts with
 * three receivables. The account combo first shows Bradesco, and a Down key moves it to Itaú
 * Cobrança, whose titles and files the tests use. The return test writes an Itaú CNAB 400 file
 * from returnfiles with keys derived like the account's slips, so the window can match them to
 * receivables.
 */
#include "billing/BillingFixture.h"
#include "billing/CnabWindows.h"
#include "billing/ReturnFiles.h"
#include "billing/frmRemessaCobranca.h"
#include "billing/frmRetornoCobranca.h"
#include "forms/WindowRegistry.h"
#include "reports/ReportDocument.h"
#include "reports/ReportRenderer.h"
#include "system/Context.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

// Registers the CNAB windows and points the shared context at the fixture's dialogs, sistema,
// quennet and registry before each test.
class CnabWindowsTest : public BillingFixture {
protected:
    void SetUp() override {
        BillingFixture::SetUp();
        // Without this check the receivables below would be inserted into a fixture that failed to
        // set up.
        if (HasFatalFailure())
            return;
        CnabWindows::registerAll(windows);
        context.dialogs = &dialogs;
        context.sistema = sistema.get();
        context.quennet = quennet.get();
        context.windows = &windows;
        // Titles 123, 4567 and 89 worth 150,50, 2000 and 0,99; the remittance total 151,49 checked
        // later is the first plus the last.
        ASSERT_TRUE(receivable(1, 200, "123", QDate(2025, 4, 10), 150.50));
        ASSERT_TRUE(receivable(2, 200, "4567", QDate(2025, 4, 15), 2000));
        ASSERT_TRUE(receivable(3, 200, "89", QDate(2025, 5, 2), 0.99));
    }
    // Creates a window by registered name and owns it. It is shown, made active and events
    // processed so that focus and key clicks reach it. A name that does not give a W yields an
    // empty pointer, which tests assert on.
    template <class W> std::unique_ptr<W> open(const QString& name) {
        std::unique_ptr<W> w(qobject_cast<W*>(windows.create(name, context, nullptr)));
        if (w) {
            w->show();
            QApplication::setActiveWindow(w.get());
            QApplication::processEvents();
        }
        return w;
    }
    // Texts of column c from top to bottom, compared against expected lists.
    static QStringList column(QTableWidget* grid, int c) {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out << grid->item(r, c)->text();
        return out;
    }
    // Clicks the cell's centre in viewport coordinates, so the current cell changes as with a real
    // click.
    static void clickCell(QTableWidget* grid, int row, int c) {
        const QRect rect = grid->visualRect(grid->model()->index(row, c));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Runs the slip number through the slip-field computation for the test account, then puts the
    // result in the file form for bank 341. The return file thus carries the key a slip of that
    // number would show.
    QString nossoNumero(const QString& slipNumber) {
        const auto a = account();
        return cnab::FileNossoNumero("341", ComputeSlipFields({slipNumber, QDate(2025, 4, 10), Money(1)}, "C", false,
                                                              a.slip, SlipCustomer())
                                                .TX_NOSSO_NUMERO);
    }

    WindowRegistry windows;
    Context context;
};

} // namespace

TEST_F(CnabWindowsTest, RemittanceOfTheTickedTitles) {
    auto w = open<TfrmRemessaCobranca>("TfrmRemessaCobranca");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Remessa de Cobrança");
    EXPECT_EQ(w->cmbContas->currentText(), "Bradesco"); // by description
    EXPECT_EQ(w->grdTitulos->rowCount(), 0);
    w->cmbContas->setFocus();
    QTest::keyClick(w->cmbContas, Qt::Key_Down); // "Itaú Cobrança"
    ASSERT_EQ(w->cmbContas->currentText(), "Itaú Cobrança");
    EXPECT_EQ(column(w->grdTitulos, 2), QStringList({"123", "4567", "89"}));

    QTest::mouseClick(w->btnMarcarTodos, Qt::LeftButton);
    // The click makes row 1 current; Left moves to tick column 0 and Space toggles it, so only 123
    // and 89 stay ticked.
    clickCell(w->grdTitulos, 1, 1);
    QTest::keyClick(w->grdTitulos, Qt::Key_Left);
    QTest::keyClick(w->grdTitulos, Qt::Key_Space); // untick "4567"
    EXPECT_EQ(w->grdTitulos->item(1, 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(w->grdTitulos->item(0, 0)->checkState(), Qt::Checked);

    dialogs.fileNames.enqueue(outFolder.filePath("itau.rem"));
    QTest::mouseClick(w->btnGerar, Qt::LeftButton);
    // One file for the two ticked titles: 150,50 + 0,99 = 151,49.
    EXPECT_EQ(dialogs.lastText(), QString("Remessa 1 gerada em %1: 2 título(s), total 151,49.")
                                      .arg(QDir::toNativeSeparators(outFolder.filePath("itau.rem"))));
    EXPECT_EQ(filesIn(outFolder.path()), QStringList({"itau.rem"}));
    // Only the two sent titles get a remittance date, and they leave the grid, so only 4567
    // remains.
    EXPECT_EQ(count("CTR_RECEBIMENTOS", "DT_REMESSA IS NOT NULL AND ID_RECEBIMENTO IN (1, 3)"), 2);
    EXPECT_EQ(column(w->grdTitulos, 2), QStringList({"4567"}));
}

TEST_F(CnabWindowsTest, RemittanceListsWhatIsMissingAndWritesNothing) {
    ASSERT_TRUE(receivable(8, 201, "555", QDate(2025, 4, 20), 80)); // Bruno has no postal code
    auto w = open<TfrmRemessaCobranca>("TfrmRemessaCobranca");
    ASSERT_TRUE(w);
    w->cmbContas->setFocus();
    QTest::keyClick(w->cmbContas, Qt::Key_Down);
    ASSERT_EQ(w->grdTitulos->rowCount(), 4);
    // The grid names the missing data in column 6 before anything is generated.
    EXPECT_EQ(w->grdTitulos->item(3, 6)->text(), "cliente sem CEP");
    QTest::mouseClick(w->btnMarcarTodos, Qt::LeftButton);
    dialogs.fileNames.enqueue(outFolder.filePath("itau.rem"));
    QTest::mouseClick(w->btnGerar, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastText(), "A remessa não foi gerada:\nTítulo 555: cliente sem CEP");
    // The queued file name was never taken, so no save dialog was opened.
    EXPECT_EQ(dialogs.fileNames.size(), 1); // no file was asked for
    EXPECT_TRUE(filesIn(outFolder.path()).isEmpty());
    EXPECT_EQ(count("CTR_RECEBIMENTOS", "DT_REMESSA IS NOT NULL"), 0);
}

TEST_F(CnabWindowsTest, ReturnShownBeforeItIsProcessed) {
    const auto a = account();
    using O = returnfiles::Occurrence;
    // A payment of 123 at full value, an entry confirmation of 4567, and a payment of 7,00 for
    // 31337, a number with no receivable.
    const QByteArray data = returnfiles::cnab400(
        a.beneficiary, QDate(2025, 4, 14),
        {O{"06", nossoNumero("123"), "123", QDate(2025, 4, 10), Money::fromCents(15050), Money::fromCents(15050),
           Money(), Money(), QDate(2025, 4, 12), QDate(2025, 4, 14), ""},
         O{"02", nossoNumero("4567"), "4567", QDate(2025, 4, 15), Money(2000), Money(), Money(), Money(),
           QDate(2025, 4, 12), QDate(2025, 4, 14), ""},
         O{"06", nossoNumero("31337"), "31337", QDate(2025, 4, 15), Money(7), Money(7), Money(), Money(),
           QDate(2025, 4, 12), QDate(2025, 4, 14), ""}});
    QFile f(outFolder.filePath("itau.ret"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    f.close();

    auto w = open<TfrmRetornoCobranca>("TfrmRetornoCobranca");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Retorno de Cobrança");
    // Processing stays disabled until a file has been read.
    EXPECT_FALSE(w->btnProcessar->isEnabled());

    // The file does not belong to the account chosen first.
    dialogs.fileNames.enqueue(f.fileName());
    // The combo still holds the first account, of bank 237, so the Itaú file is refused with the
    // reader's message and the grid stays empty.
    QTest::mouseClick(w->btnAbrir, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastText(),
              "O arquivo itau.ret não pode ser processado.\nLinha 1: arquivo do banco 341, a conta é do banco 237");
    EXPECT_EQ(w->grdRetorno->rowCount(), 0);

    w->cmbContas->setFocus();
    QTest::keyClick(w->cmbContas, Qt::Key_Down);
    dialogs.fileNames.enqueue(f.fileName());
    QTest::mouseClick(w->btnAbrir, Qt::LeftButton);
    ASSERT_EQ(w->grdRetorno->rowCount(), 3);
    EXPECT_EQ(column(w->grdRetorno, 3), QStringList({"Liquidação", "Entrada confirmada", "Liquidação"}));
    // The unmatched key has no customer; column 10 shows what processing will do with each row.
    EXPECT_EQ(column(w->grdRetorno, 9), QStringList({"Ana Souza", "Ana Souza", ""}));
    EXPECT_EQ(column(w->grdRetorno, 10),
              QStringList({"Baixar", "Registrar ocorrência", "Nenhum título com este nosso número"}));
    // Reading the file only displays it; nothing is written before Processar.
    EXPECT_EQ(count("CTR_RECEBIMENTOS", "DT_RETORNO IS NOT NULL"), 0);

    ASSERT_TRUE(w->btnProcessar->isEnabled());
    QTest::mouseClick(w->btnProcessar, Qt::LeftButton);
    // Both matched titles are updated. The payment sets title 1's TP_SITUACAO to B, while the
    // confirmation only records its code 02 on title 2.
    EXPECT_EQ(dialogs.lastText(), "Retorno processado: 2 título(s) atualizado(s), 1 baixado(s).");
    EXPECT_EQ(scalar("SELECT TP_SITUACAO FROM CTR_RECEBIMENTOS WHERE ID_RECEBIMENTO = 1").toString(), "B");
    EXPECT_EQ(scalar("SELECT TP_OCORRENCIA FROM CTR_RECEBIMENTOS WHERE ID_RECEBIMENTO = 2").toString(), "02");
    // A file is processed once: the button turns off and the report becomes available.
    EXPECT_FALSE(w->btnProcessar->isEnabled());
    EXPECT_TRUE(w->btnRelatorio->isEnabled());

    // "Relatório de Retorno": every title with its occurrence and fate, and the total paid.
    MemoryPipeline rows("Retorno", TfrmRetornoCobranca::reportFields());
    FieldValuePipeline file("Arquivo");
    w->reportData(rows, file);
    ReportPipelines pipelines;
    pipelines.add(&rows);
    pipelines.add(&file);
    QStringList texts;
    for (const ReportPage& page : ReportRenderer(TfrmRetornoCobranca::builtInReport(), pipelines).render().pages)
        for (const ReportItem& item : page.items)
            if (!item.text.isEmpty())
                texts << item.text;
    EXPECT_TRUE(texts.contains("Relatório de Retorno"));
    EXPECT_TRUE(texts.contains(QDir::toNativeSeparators(f.fileName()) + " — CNAB 400, banco 341, gerado em 14/04/2025 (processado)"));
    EXPECT_EQ(texts.count("Liquidação"), 2);
    EXPECT_TRUE(texts.contains("Nenhum título com este nosso número"));
    // The total sums every paid amount, including the unmatched 31337.
    EXPECT_TRUE(texts.contains("157,50")); // 150,50 + 7,00 paid
}
