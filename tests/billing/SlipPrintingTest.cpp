#include "SlipsFixture.h"

#include "billing/CollectionSlips.h"
#include "billing/frmCobrancaImpressao.h"
#include "billing/relBoletos.h"
#include "core/Clock.h"
#include "core/SlipFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
const QString kItauBarcode = QStringLiteral("34198468000000250001091234567800057123457000");
const QString kItauLine = QStringLiteral("34191.09123 34567.800056 71234.570001 8 46800000025000");
const QString kNoReceivables = QStringLiteral("Não existem cobranças para serem impressas.");
} // namespace

class SlipPrinting : public SlipsFixture {
protected:
    // The collection window as the invoice opens it: the receivables of launch 77.
    std::unique_ptr<TfrmCobrancaImpressao> invoiceWindow(const QString& kind = QStringLiteral("C")) {
        auto p = TfrmCobrancaImpressao::paraLancamento(77, QStringLiteral("SRV"), kind);
        p.imprimirAoAbrir = false;
        auto w = std::make_unique<TfrmCobrancaImpressao>(context, nullptr, p);
        w->show();
        QApplication::processEvents();
        return w;
    }
    void setAccountKind(const QString& kind) {
        ASSERT_TRUE(exec(QStringLiteral("UPDATE CTR_CONTASBANCARIAS SET TP_COBRANCA = :K"), {{"K", kind}}));
    }
};

// The billing run's slip: the work table's rows printed as the three-part slip, with the
// typeable line, the bank's number and the amount in words as text and a barcode a reader
// gives back as the 44 computed digits; the work table is gone once the report is closed.
TEST_F(SlipPrinting, BillingRunSlipPrintsReadableBarcodeAndDropsItsWorkTable) {
    const int id = receivable(QStringLiteral("12345678"), QDate(2010, 7, 31), 250.00);
    TrelBoletos rel(context);
    const QString pdf = file(QStringLiteral("boleto.pdf"));
    ASSERT_TRUE(rel.ImprimirRecebimentos({id}, pdf)) << dialogs.lastText().toStdString();
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(kItauLine)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("109/12345678-0")));
    EXPECT_TRUE(text.contains(QStringLiteral("(duzentos e cinqüenta reais )")));
    EXPECT_TRUE(text.contains(QStringLiteral("341-7")));
    EXPECT_TRUE(text.contains(QStringLiteral("José Araújo Comércio")));
    EXPECT_TRUE(text.contains(QStringLiteral("Rua das Acácias")));
    EXPECT_TRUE(text.contains(QStringLiteral("Campinas")));
    EXPECT_TRUE(text.contains(QStringLiteral("Oficina Mecânica Ação Ltda")));
    EXPECT_TRUE(text.contains(QStringLiteral("APÓS O VENCIMENTO SOMENTE NO ITAÚ")));
    EXPECT_TRUE(text.contains(QStringLiteral("COMPROVANTE DE ENTREGA")));
    EXPECT_TRUE(text.contains(QStringLiteral("RECIBO DO SACADO")));
    EXPECT_TRUE(text.contains(QStringLiteral("Autenticação mecânica - Ficha de compensação")));
    EXPECT_EQ(barcodesRead(pdf), QStringList{kItauBarcode});
    EXPECT_EQ(storedTemplates(QStringLiteral("Cobrança Boletos Itaú Centro")), 1);
    EXPECT_TRUE(temp->SlipWorkTables().isEmpty());
    EXPECT_TRUE(rel.workTable().isEmpty());
}

// The billing run's path shows the value with the account's fee and always bills the
// customer at the billing address; the collection window follows TP_CORRESPONDENCIA and
// shows the document value.
TEST_F(SlipPrinting, PayerAndValueDifferBetweenBillingRunAndCollectionWindow) {
    ASSERT_TRUE(exec(QStringLiteral("UPDATE CTR_CONTASBANCARIAS SET VL_COBRANCA = 2.5")));
    ASSERT_TRUE(exec(QStringLiteral("UPDATE CTR_CLIENTES SET TP_CORRESPONDENCIA = 'M'")));
    const int id = receivable(QStringLiteral("12345678"), QDate(2010, 7, 31), 250.00);

    TrelBoletos rel(context);
    const QString run = file(QStringLiteral("run.pdf"));
    ASSERT_TRUE(rel.ImprimirRecebimentos({id}, run));
    const QString runText = pdfText(run);
    EXPECT_TRUE(runText.contains(QStringLiteral("252,50")));
    EXPECT_TRUE(runText.contains(QStringLiteral("José Araújo Comércio")));
    EXPECT_FALSE(runText.contains(QStringLiteral("Helena Araújo")));

    auto w = invoiceWindow();
    const QString col = file(QStringLiteral("cobranca.pdf"));
    ASSERT_TRUE(throughViewer([&] { QTest::mouseClick(w->btnVisualizar, Qt::LeftButton); }, col));
    const QString colText = pdfText(col);
    EXPECT_TRUE(colText.contains(QStringLiteral("Helena Araújo")));
    EXPECT_TRUE(colText.contains(QStringLiteral("111.444.777-35")));
    EXPECT_TRUE(colText.contains(QStringLiteral("Sorocaba")));
    EXPECT_FALSE(colText.contains(QStringLiteral("Rua das Acácias")));
    EXPECT_TRUE(colText.contains(QStringLiteral("250,00")));
    EXPECT_TRUE(colText.contains(QStringLiteral("2,50"))); // "(+) Outros Acréscimos"
    // The barcode carries document value plus fee, as the bank collects it.
    SlipReceivable r{QStringLiteral("12345678"), QDate(2010, 7, 31), Money::fromCents(25000)};
    SlipBankAccount a;
    a.CD_COBRANCA = QStringLiteral("341-109");
    a.CD_BANCO = QStringLiteral("341");
    a.CD_BANCO_DV = QStringLiteral("7");
    a.CD_AGENCIA = QStringLiteral("0057");
    a.CD_CONTA = QStringLiteral("12345");
    a.CD_CONTA_DV = QStringLiteral("7");
    a.VL_COBRANCA = Money::fromCents(250);
    const QString computed = ComputeSlipFields(r, QStringLiteral("C"), false, a, {}).TX_CODIGO_BARRAS;
    ASSERT_EQ(computed.size(), 44);
    EXPECT_EQ(barcodesRead(col), QStringList{computed});
}

// The report follows the receiving account and the document kind; each layout prints its
// own captions and the fields that matter, under the template name of that account.
TEST_F(SlipPrinting, ReportChoiceByAccountKindAndDocumentKind) {
    receivable(QStringLiteral("12345678"), QDate(2010, 7, 31), 250.00);
    receivable(QStringLiteral("12345679"), QDate(2010, 8, 31), 250.00, {{"NR_PARCELA", 2}});
    struct Case {
        const char* tpCobranca;
        const char* kind;
        int account;
        bool deliveryReceipt;
        const char* templateName;
        QStringList texts;
        bool barcode;
    };
    const QList<Case> cases = {
        {"B", "C", kBankAccount, false, "Cobrança Boletos Itaú Centro",
         {kItauLine, "109/12345678-0", "(duzentos e cinqüenta reais )", "Nosso Número", "Sacador/Avalista",
          "Código de Baixa", "Não existe nº indicado", "Outros (Anotar no verso)"},
         true},
        {"C", "C", kBankAccount, false, "Cobrança Carnês Itaú Centro",
         {kItauLine, "109/12345678-0", "Parcela/Plano", "Recibo", "(-) Desconto / Abatimento", "CPF:",
          "Espécie Doc.", "RC"},
         true},
        {"F", "C", kBankAccount, false, "Cobrança Formulário Itaú Centro",
         {"José Araújo Comércio", "11.222.333/0001-81", "12345678", "31/07/2010", "250,00",
          "NÃO RECEBER APÓS 30 DIAS DO VENCIMENTO"},
         false},
        {"B", "C", kCashAccount, false, "Cobrança Recibo Caixa Loja",
         {"RECIBO", "Recebemos de", "José Araújo Comércio", "o valor total:", "(duzentos e cinqüenta reais )",
          "Referente a :", "Manutenção mensal", "FORMA DE PAGAMENTO", "Nº DOCUMENTO", "VALOR - R$", "VENCIMENTO",
          "Parcela:"},
         false},
        {"B", "D", kBankAccount, false, "Cobrança Duplicata Itaú Centro",
         {"FATURA", "DUPLICATA", "N. de Ordem", "Inscrição no C.N.P.J.", "Nome do Sacado:", "José Araújo Comércio",
          "Pç. de Pagamento:", "(duzentos e cinqüenta reais )", "Assinatura do Sacado", "Data do Aceite"},
         false},
        {"B", "C", kBankAccount, true, "Comprovante de Entrega",
         {"Comprovante de Entrega", "José Araújo Comércio", "31/07/2010", "31/08/2010", "250,00"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templateName);
        setAccountKind(QLatin1String(c.tpCobranca));
        ASSERT_TRUE(exec(QStringLiteral("UPDATE CTR_RECEBIMENTOS SET ID_CONTA_CREDITO = :A"), {{"A", c.account}}));
        auto w = invoiceWindow(QLatin1String(c.kind));
        if (c.deliveryReceipt) QTest::mouseClick(w->chkComprovanteEntrega, Qt::LeftButton, {}, QPoint(5, 5));
        const QString pdf = file(QStringLiteral("escolha.pdf"));
        QString title;
        ASSERT_TRUE(throughViewer([&] { QTest::mouseClick(w->btnVisualizar, Qt::LeftButton); }, pdf, &title))
            << dialogs.lastText().toStdString();
        EXPECT_EQ(title, QString::fromUtf8(c.templateName));
        EXPECT_EQ(storedTemplates(QString::fromUtf8(c.templateName)), 1);
        const QString text = pdfText(pdf);
        for (const QString& t : c.texts) {
            EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
        }
        if (c.barcode) {
            EXPECT_TRUE(barcodesRead(pdf).contains(kItauBarcode));
        }
    }
}

// Nothing to print, an account that is no active current account and a receivable without
// a customer each stop the print with their message; a receivable without a document
// number is never selected.
TEST_F(SlipPrinting, FailuresStopWithTheirMessages) {
    TrelBoletos rel(context);
    const QString pdf = file(QStringLiteral("nada.pdf"));
    const int noDoc = receivable(QString(), QDate(2010, 7, 31), 100.0);
    const int emptyDoc = receivable(QStringLiteral(""), QDate(2010, 7, 31), 100.0);
    const int received =
        receivable(QStringLiteral("1"), QDate(2010, 7, 31), 100.0, {{"DT_RECEBIMENTO", QDate(2010, 7, 30)}});
    EXPECT_FALSE(rel.ImprimirRecebimentos({noDoc, emptyDoc, received}, pdf));
    EXPECT_EQ(dialogs.lastText(), kNoReceivables);
    auto w = invoiceWindow();
    dialogs.clear();
    QTest::mouseClick(w->btnVisualizar, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastText(), kNoReceivables);

    ASSERT_TRUE(exec(QStringLiteral("UPDATE CTR_PLANOCONTAS SET TP_SITUACAO = 'I' WHERE ID_PLANOCONTA = :A"),
                     {{"A", kBankAccount}}));
    const int open = receivable(QStringLiteral("2"), QDate(2010, 7, 31), 100.0);
    dialogs.clear();
    EXPECT_FALSE(rel.ImprimirRecebimentos({open}, pdf));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Conta de crédito não cadastrada corretamente."));
    dialogs.clear();
    QTest::mouseClick(w->btnVisualizar, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Conta de crédito não cadastrada corretamente."));

    const int orphan = receivable(QStringLiteral("3"), QDate(2010, 7, 31), 100.0, {{"ID_CONTA_DEBITO", kCashAccount}});
    dialogs.clear();
    EXPECT_FALSE(rel.ImprimirRecebimentos({orphan}, pdf));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Não foi possível imprimir esse boleto"));
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(temp->SlipWorkTables().isEmpty());
}

// With "Todos" unchecked by entering the customer selector and a customer chosen, only that
// customer's receivables of the launch print; checking "Todos" again clears the choice.
TEST_F(SlipPrinting, CustomerSelectorNarrowsTheLaunch) {
    receivable(QStringLiteral("12345678"), QDate(2010, 7, 31), 250.00);
    ASSERT_TRUE(newCustomer(QStringLiteral("Ana Beatriz Lima"), {{"TP_CLIENTE", "F"}}));
    customerAccount = quennet->tblClientes.value(QStringLiteral("ID_PLANOCONTA")).toInt();
    receivable(QStringLiteral("22222222"), QDate(2010, 7, 31), 80.00);
    setAccountKind(QStringLiteral("F"));
    auto w = invoiceWindow();
    ASSERT_TRUE(w->chkTodosClientes->isChecked());
    w->cboClientes->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(w->chkTodosClientes->isChecked());
    ASSERT_GE(w->cboClientes->count(), 2);
    QTest::keyClicks(w->cboClientes, QStringLiteral("Ana"));
    ASSERT_EQ(w->cboClientes->currentText(), QStringLiteral("Ana Beatriz Lima"));
    const QString pdf = file(QStringLiteral("cliente.pdf"));
    ASSERT_TRUE(throughViewer([&] { QTest::mouseClick(w->btnVisualizar, Qt::LeftButton); }, pdf));
    QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Ana Beatriz Lima")));
    EXPECT_FALSE(text.contains(QStringLiteral("José Araújo")));
    EXPECT_EQ(pdfPages(pdf), 1);

    QTest::mouseClick(w->chkTodosClientes, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(w->cboClientes->currentIndex(), -1);
    ASSERT_TRUE(throughViewer([&] { QTest::mouseClick(w->btnVisualizar, Qt::LeftButton); }, pdf));
    EXPECT_EQ(pdfPages(pdf), 2);
}

// Opened from the registry without parameters the window selects by due-date range and
// current account, typed with real keys.
TEST_F(SlipPrinting, RangeAndAccountSelection) {
    receivable(QStringLiteral("12345678"), QDate(2010, 7, 31), 250.00);
    receivable(QStringLiteral("12345679"), QDate(2010, 9, 30), 250.00);
    ASSERT_TRUE(windows.contains(QStringLiteral("TfrmCobrancaImpressao")));
    std::unique_ptr<QWidget> created(windows.create(QStringLiteral("TfrmCobrancaImpressao"), context, nullptr));
    auto* w = qobject_cast<TfrmCobrancaImpressao*>(created.get());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Impressão de Cobrança"));
    w->show();
    QApplication::processEvents();
    w->edtDataInicial->setFocus();
    w->edtDataInicial->home(false);
    QTest::keyClicks(w->edtDataInicial, QStringLiteral("01072010"));
    w->edtDataFinal->setFocus();
    w->edtDataFinal->home(false);
    QTest::keyClicks(w->edtDataFinal, QStringLiteral("31082010"));
    w->cboContaCorrente->setCurrentIndex(w->cboContaCorrente->findText(QStringLiteral("Itaú Centro")));
    QTest::mouseClick(w->chkContraApresentacao, Qt::LeftButton, {}, QPoint(5, 5));
    const QString pdf = file(QStringLiteral("faixa.pdf"));
    ASSERT_TRUE(throughViewer([&] { QTest::mouseClick(w->btnVisualizar, Qt::LeftButton); }, pdf))
        << dialogs.lastText().toStdString();
    const QString text = pdfText(pdf);
    EXPECT_EQ(pdfPages(pdf), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("CONTRA APRESENTAÇÃO")));

    w->edtDataFinal->setFocus();
    w->edtDataFinal->home(false);
    QTest::keyClicks(w->edtDataFinal, QStringLiteral("3102"));
    dialogs.clear();
    QTest::mouseClick(w->btnVisualizar, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Data inválida."));
}

// The fine the collection documents print is a fixed 2 % of the value; the net value is the
// value less the fixed discount.
TEST_F(SlipPrinting, FixedFineAndNetValue) {
    receivable(QStringLiteral("1"), QDate(2010, 7, 31), 200.00, {{"VL_BOLETO_DESCONTO_FIXO", 3.0}});
    SlipCriteria c;
    c.ID_LANCAMENTO = 77;
    c.TP_LANCAMENTO = QStringLiteral("SRV");
    QList<CollectionSlips::Row> rows;
    ASSERT_TRUE(CollectionSlips::read(sistema->connection(), c, &rows));
    ASSERT_EQ(rows.size(), 1);
    const QVariantList row = CollectionSlips::pipelineRow(rows[0], SlipFields{}, nullptr);
    const QStringList fields = CollectionSlips::pipelineFields();
    EXPECT_DOUBLE_EQ(row[fields.indexOf(QStringLiteral("VL_MULTA"))].toDouble(), 204.0);
    EXPECT_DOUBLE_EQ(row[fields.indexOf(QStringLiteral("VL_LIQUIDO"))].toDouble(), 197.0);
}

// Work tables a print left behind more than a day ago go with the first print of a run;
// newer ones stay.
TEST_F(SlipPrinting, OldWorkTablesAreDropped) {
    const QDateTime now(QDate(2025, 3, 10), QTime(9, 30, 15));
    const QString old = temp->CreateSlipWorkTable(now.addDays(-2));
    const QString recent = temp->CreateSlipWorkTable(now.addSecs(-3600));
    const QString same = temp->CreateSlipWorkTable(now.addSecs(-3600));
    EXPECT_EQ(old, QStringLiteral("CTR_BOL_080325093015"));
    EXPECT_EQ(same, recent + QStringLiteral("_2"));
    EXPECT_EQ(temp->DropOldSlipWorkTables(now), 1);
    EXPECT_EQ(temp->SlipWorkTables(), QStringList({recent, same}));

    // Left behind by this run after its first print, so still there...
    const QString older = temp->CreateSlipWorkTable(now.addDays(-3));
    EXPECT_TRUE(temp->SlipWorkTables().contains(older));
    // ...until the first work table of the next run sweeps it; a second one does not sweep.
    Clock::setFixed(now);
    TdtmTemp next(*sistema);
    const QString first = next.CreateSlipWorkTable(now);
    const QString stale = next.CreateSlipWorkTable(now.addDays(-5));
    QStringList left = next.SlipWorkTables();
    left.sort();
    QStringList expected{recent, same, first, stale};
    expected.sort();
    EXPECT_EQ(left, expected);
    Clock::setFixed({});
}

// A document number met again after rows were already written stops the whole print with
// its message: nothing is printed, the work table is gone, and the next print runs clean.
TEST_F(SlipPrinting, ADocumentSelectedTwiceStopsAPrintAlreadyUnderWay) {
    const int first = receivable(QStringLiteral("10"), QDate(2010, 7, 31), 100.0);
    const int other = receivable(QStringLiteral("11"), QDate(2010, 8, 15), 110.0);
    const int again = receivable(QStringLiteral("10"), QDate(2010, 8, 31), 120.0);
    TrelBoletos rel(context);
    const QString pdf = file(QStringLiteral("repetido.pdf"));
    EXPECT_FALSE(rel.ImprimirRecebimentos({first, other, again}, pdf));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Não foi possível imprimir esse boleto: o documento 10 "
                                                 "está em mais de uma cobrança."));
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(temp->SlipWorkTables().isEmpty());
    EXPECT_TRUE(rel.workTable().isEmpty());

    dialogs.clear();
    ASSERT_TRUE(rel.ImprimirRecebimentos({first, other}, pdf)) << dialogs.lastText().toStdString();
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("109/00000010")) && text.contains(QStringLiteral("109/00000011")))
        << text.toStdString();
    EXPECT_TRUE(temp->SlipWorkTables().isEmpty());
}
