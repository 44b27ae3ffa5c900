// The contract window as the user works it: typing a contract, generating its monthly
// receivables, numbering slips from the bank account, deleting it, selecting and printing.
#include "ContractsData.h"
#include "KestrelFixture.h"
#include "ServicesUi.h"

#include "forms/DBComboBox.h"
#include "forms/DBDateEdit.h"
#include "forms/DBEdit.h"
#include "forms/DBLookupCombo.h"
#include "reports/frmVisualizarRelatorio.h"
#include "services/movContratos.h"

#include <QAction>
#include <QGroupBox>
#include <QTabWidget>
#include <QTimer>

using namespace servicesui;

namespace {

// Fixture for the contract window: it seeds the shared accounts, methods and customer before each
// test and keeps the window under test in `w`, which every helper below drives.
class ContratosTest : public KestrelFixture {
protected:
    // The seed is written after the base set-up has started the data modules, so the lookup
    // datasets that are already open are refreshed to show the new rows; a dataset that is not
    // active is skipped.
    void SetUp() override {
        KestrelFixture::SetUp();
        ASSERT_TRUE(contractsdata::seed(sistema->connection()));
        for (Dataset* d : {&quennet->tblContasCorrente, &quennet->tblFormasRecebimento, &quennet->tblCentrosCusto,
                           &kestrel->tblListaClientes})
            if (d->isActive())
                d->refresh();
    }
    // The window is destroyed first, so that it is gone before the base tear-down resets the data
    // modules it was opened with.
    void TearDown() override {
        w.reset();
        KestrelFixture::TearDown();
    }

    TmovContratos* open() {
        // The window is built by its registered name through the fixture's registry and context;
        // if the result is not a TmovContratos the cast gives null, nothing is shown, and each
        // test's ASSERT_TRUE(open()) stops there.
        w.reset(qobject_cast<TmovContratos*>(windows.create(QStringLiteral("TmovContratos"), context, nullptr)));
        if (w)
            showActive(w.get());
        return w.get();
    }
    void charges(double juros, double multa, double descontoDia, double descontoFixo) {
        // Writes the four charge rates into the financial configuration and refreshes its cached
        // dataset so the next generation reads them; with charges(3, 2, 0, 0) and 100.00 a month
        // the first test expects 0.1 interest, 2.0 fine and null discounts on each instalment.
        ASSERT_TRUE(exec(QStringLiteral("UPDATE CTR_CONFIGURACAO SET PR_JUROS = :J, PR_MULTA = :M, "
                                        "PR_DESCONTO_DIA = :D, PR_DESCONTO_FIXO = :F"),
                         {{"J", juros}, {"M", multa}, {"D", descontoDia}, {"F", descontoFixo}}));
        quennet->tblConfiguracao.refresh();
    }
    // Adds a contract through the header; the customer is chosen unless `customer` is empty.
    void typeContract(const QString& number, const QString& months, const QString& monthly, const QString& firstDue,
                      const QString& customer = QStringLiteral("CLIENTE UM")) {
        // Insert enables the header group box. Amounts are typed with a decimal comma ("100,00")
        // and dates as ddMMyyyy digits, so "31012024" is 31 January 2024.
        click(w->navPrincipal, DBNavigator::Insert);
        type(w->edtContrato, number);
        type(w->edtDescricao, QStringLiteral("MANUTENÇÃO ") + number);
        type(w->edtMeses, months);
        type(w->edtValorMensal, monthly);
        type(w->edtVencimento, firstDue);
        choose(w->cbxSituacao, QStringLiteral("Ativo"));
        // An empty customer leaves the combo untouched, which the first test uses to reach the
        // check on Post.
        if (!customer.isEmpty())
            choose(w->cbxCliente, customer);
    }
    void collect(const QString& method, const QString& account) {
        // The receivables page is made current and events are processed before its two combos are
        // chosen.
        w->pcClientes->setCurrentWidget(w->tabRecebimentos);
        QApplication::processEvents();
        choose(w->cbxFormaRecebimento, method);
        choose(w->cbxContaRecebimento, account);
    }
    void launch() {
        // Processing events after the click lets what it started run before the test reads the
        // database and the dialogs.
        QTest::mouseClick(w->btnLancarRecebimentos, Qt::LeftButton);
        QApplication::processEvents();
    }
    // Key of the current contract row, to which receivables() and the invoice rows of the third
    // test are tied.
    QVariant contractId() { return kestrel->tblContratos.value(QStringLiteral("ID_CONTRATO")); }
    // Counts the receivables launched by the current contract (TP_LANCAMENTO 'SRV' with
    // ID_LANCAMENTO equal to its key), narrowed by an extra SQL condition joined with AND; the
    // default "1 = 1" adds no restriction.
    int receivables(const QString& where = QStringLiteral("1 = 1")) {
        return count(QStringLiteral("CTR_RECEBIMENTOS"),
                     QStringLiteral("TP_LANCAMENTO = 'SRV' AND ID_LANCAMENTO = :ID AND ") + where,
                     {{"ID", contractId()}});
    }
    // The seed holds a single bank account, so this reads the last slip number of "BANCO ALFA",
    // which starts at 00041.
    QString bankNumber() { return scalar(QStringLiteral("SELECT CD_DOCUMENTO FROM CTR_CONTASBANCARIAS")).toString(); }

    std::unique_ptr<TmovContratos> w;
};

TEST_F(ContratosTest, TwelveMonthsFromTheLastDayOfJanuaryWithTheirChargesReplacedAsAWhole) {
    // Interest 3 and fine 2, with both discounts at zero, set before the window opens.
    charges(3, 2, 0, 0);
    ASSERT_TRUE(open());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Contratos"));
    EXPECT_FALSE(w->grpCabecalho->isEnabled());
    // Four pages, with the receivables page at index 2.
    EXPECT_EQ(w->pcClientes->count(), 4);
    EXPECT_EQ(w->pcClientes->tabText(2), QStringLiteral("&Recebimentos"));

    // Confirming without a customer is refused and nothing is saved.
    typeContract(QStringLiteral("C-001"), QStringLiteral("12"), QStringLiteral("100,00"), QStringLiteral("31012024"),
                 QString());
    EXPECT_TRUE(w->grpCabecalho->isEnabled());
    dialogs.clear();
    // Without a customer the post is refused with one message, the dataset stays in edit, and
    // SRV_CONTRATOS stays empty.
    click(w->navPrincipal, DBNavigator::Post);
    EXPECT_EQ(dialogs.texts().join('|'), QStringLiteral("Antes de confirmar você deve selecionar o cliente."));
    EXPECT_TRUE(kestrel->tblContratos.isEditing());
    EXPECT_EQ(count(QStringLiteral("SRV_CONTRATOS")), 0);
    choose(w->cbxCliente, QStringLiteral("CLIENTE UM"));

    // No payment method: refused, nothing written.
    dialogs.clear();
    // Launching with no payment method chosen shows one message and writes no receivable.
    launch();
    EXPECT_EQ(dialogs.texts().join('|'), QStringLiteral("Selecione a Forma de Recebimento"));
    EXPECT_EQ(count(QStringLiteral("CTR_RECEBIMENTOS")), 0);

    // A method the bank account does not number: no slip numbers, the account untouched.
    collect(QStringLiteral("DEPOSITO"), QStringLiteral("BANCO ALFA"));
    dialogs.clear();
    launch();
    EXPECT_EQ(dialogs.texts().join('|'), QString());
    EXPECT_TRUE(kestrel->tblContratos.isEditing()); // back in edit after the generation
    ASSERT_EQ(receivables(), 12);
    EXPECT_EQ(bankNumber(), QStringLiteral("00041"));
    Query q(sistema->connection(),
            QStringLiteral("SELECT NR_PARCELA, NR_PARCELAS, DT_VENCIMENTO, DT_EMISSAO, TX_REFERENCIA, VL_DOCUMENTO, "
                           "VL_BOLETO_JUROS, VL_BOLETO_MULTA, VL_BOLETO_DESCONTO_DIA, VL_BOLETO_DESCONTO_FIXO, "
                           "CD_CREDITO, CD_DEBITO, TX_DESCRICAO, ID_CONTA_DEBITO, ID_FORMA_CREDITO, ID_CONTA_CREDITO "
                           "FROM CTR_RECEBIMENTOS ORDER BY NR_PARCELA"));
    ASSERT_TRUE(q.exec());
    // 2024 is a leap year. A first due date on the 31st gives each month's last day rather than
    // running into the next month: instalment 2 falls on 2024-02-29 and instalment 4 on
    // 2024-04-30.
    const int lastDay[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(q.next());
        const QDate due(2024, i + 1, lastDay[i]);
        EXPECT_EQ(q.value(0).toInt(), i + 1);
        EXPECT_EQ(q.value(1).toInt(), 12);
        EXPECT_EQ(q.value(2).toDate(), due);
        EXPECT_EQ(q.value(3).toDate(), due);
        // Emission date equals the due date, and the reference is the due date as MM/yyyy, e.g.
        // "02/2024".
        EXPECT_EQ(q.value(4).toString(), due.toString(QStringLiteral("MM/yyyy")));
        EXPECT_DOUBLE_EQ(q.value(5).toDouble(), 100.0);
        EXPECT_DOUBLE_EQ(q.value(6).toDouble(), 0.1);
        EXPECT_DOUBLE_EQ(q.value(7).toDouble(), 2.0);
        EXPECT_TRUE(q.value(8).isNull());
        EXPECT_TRUE(q.value(9).isNull());
        EXPECT_TRUE(q.value(10).isNull());
        EXPECT_EQ(q.value(11).toString(), QStringLiteral("C-001"));
        // The description appends the reference to the contract's, e.g. "MANUTENÇÃO C-001
        // 02/2024".
        EXPECT_EQ(q.value(12).toString(), QStringLiteral("MANUTENÇÃO C-001 ") + q.value(4).toString());
        // The debit account is the customer's mirror account 500, the method is DEPOSITO (2), and
        // the credit account is the bank's current account 600.
        EXPECT_EQ(q.value(13).toInt(), 500);
        EXPECT_EQ(q.value(14).toInt(), 2);
        EXPECT_EQ(q.value(15).toInt(), 600);
    }
    q.close();
    EXPECT_EQ(kestrel->tblContratosRecebimentos.recordCount(), 12);

    // Generating again, one instalment already received: only the new twelve remain.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE CTR_RECEBIMENTOS SET VL_RECEBIMENTO = 100, TP_SITUACAO = 'B' "
                                    "WHERE NR_PARCELA = 1")));
    const int firstKey = scalar(QStringLiteral("SELECT MAX(ID_RECEBIMENTO) FROM CTR_RECEBIMENTOS")).toInt();
    launch();
    // The test expects all twelve old rows gone, the received one included, and twelve new ones in
    // their place.
    EXPECT_EQ(receivables(), 12);
    EXPECT_EQ(receivables(QStringLiteral("ID_RECEBIMENTO > ") + QString::number(firstKey)), 12);
    EXPECT_EQ(receivables(QStringLiteral("TP_SITUACAO = 'B'")), 0);

    // Both charges at zero leave their fields empty.
    charges(0, 0, 0, 0);
    launch();
    EXPECT_EQ(receivables(QStringLiteral("VL_BOLETO_JUROS IS NULL AND VL_BOLETO_MULTA IS NULL")), 12);

    // Posting ends editing and disables the receivables page again.
    click(w->navPrincipal, DBNavigator::Post);
    EXPECT_FALSE(kestrel->tblContratos.isEditing());
    EXPECT_FALSE(w->tabRecebimentos->isEnabled());
    EXPECT_EQ(scalar(QStringLiteral("SELECT CD_CONTRATO FROM SRV_CONTRATOS")).toString(), QStringLiteral("C-001"));
}

// BOLETO is the method the bank account numbers, so slips continue from 00041: three instalments
// take 00042, 00043 and 00044, and the account keeps the last one used.
TEST_F(ContratosTest, SlipNumbersComeFromTheBankAccountOfTheSameMethod) {
    ASSERT_TRUE(open());
    typeContract(QStringLiteral("C-002"), QStringLiteral("3"), QStringLiteral("250,00"), QStringLiteral("10052025"));
    collect(QStringLiteral("BOLETO"), QStringLiteral("BANCO ALFA"));
    launch();
    EXPECT_EQ(dialogs.texts().join('|'), QString());
    ASSERT_EQ(receivables(), 3);
    Query q(sistema->connection(), QStringLiteral("SELECT CD_CREDITO FROM CTR_RECEBIMENTOS ORDER BY NR_PARCELA"));
    ASSERT_TRUE(q.exec());
    QStringList numbers;
    while (q.next())
        numbers << q.value(0).toString();
    EXPECT_EQ(numbers, (QStringList{"00042", "00043", "00044"}));
    EXPECT_EQ(bankNumber(), QStringLiteral("00044"));

    // No months: the receivables go and none comes; the account keeps its number.
    type(w->edtMeses, QStringLiteral("0"));
    launch();
    EXPECT_EQ(receivables(), 0);
    EXPECT_EQ(bankNumber(), QStringLiteral("00044"));
}

TEST_F(ContratosTest, AnInvoiceWithTheSameKeyKeepsItsReceivablesThroughRegenerationAndDeletion) {
    ASSERT_TRUE(open());
    typeContract(QStringLiteral("C-003"), QStringLiteral("2"), QStringLiteral("80,00"), QStringLiteral("05062025"));
    collect(QStringLiteral("DEPOSITO"), QStringLiteral("CAIXA"));
    click(w->navPrincipal, DBNavigator::Post);
    const QVariant id = contractId();
    // An invoice whose key equals the contract's, plus receivable 9001 launched as 'SRV' with that
    // same ID_LANCAMENTO and a CD_DEBITO built from the invoice number, so it looks like one of
    // the contract's rows.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SRV_NOTAS (ID_NOTA, CD_NOTA, TP_SITUACAO) VALUES (:ID, '00007', 'A')"),
                     {{"ID", id}}));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO CTR_RECEBIMENTOS (ID_RECEBIMENTO, TP_RECEBIMENTO, TP_LANCAMENTO, "
                                    "ID_LANCAMENTO, CD_DEBITO, TX_DESCRICAO, VL_DOCUMENTO, TP_SITUACAO) VALUES "
                                    "(9001, 'R', 'SRV', :ID, '00007-A', '00007', 55, 'A')"),
                     {{"ID", id}}));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SRV_CONTRATOS_SERVICOS (ID_ITEM, ID_CONTRATO) VALUES (1, :ID)"),
                     {{"ID", id}}));
    click(w->navPrincipal, DBNavigator::Edit);
    launch();
    // The contract's list shows only the two generated rows; 9001 stays out of it and is kept in
    // the table.
    EXPECT_EQ(kestrel->tblContratosRecebimentos.recordCount(), 2);
    EXPECT_EQ(count(QStringLiteral("CTR_RECEBIMENTOS"), QStringLiteral("ID_RECEBIMENTO = 9001")), 1);
    launch();
    // A second launch replaces the two generated rows, so the table still holds three.
    EXPECT_EQ(count(QStringLiteral("CTR_RECEBIMENTOS")), 3);
    click(w->navPrincipal, DBNavigator::Post);

    // "Apagar": No leaves everything; Yes takes the contract, its receivables and its items.
    dialogs.clear();
    // The queued answer replies to the confirmation; false is No, so nothing is deleted.
    dialogs.answers.enqueue(false);
    click(w->navPrincipal, DBNavigator::Delete);
    EXPECT_EQ(dialogs.texts().join('|'),
              QStringLiteral("Todos os produtos e recebimentos lançados serão apagados. Confirma?"));
    EXPECT_EQ(count(QStringLiteral("SRV_CONTRATOS")), 1);
    dialogs.clear();
    dialogs.answers.enqueue(true);
    click(w->navPrincipal, DBNavigator::Delete);
    // Yes brings no further message after the confirmation.
    EXPECT_EQ(dialogs.texts().size(), 1);
    EXPECT_EQ(count(QStringLiteral("SRV_CONTRATOS")), 0);
    EXPECT_EQ(count(QStringLiteral("SRV_CONTRATOS_SERVICOS")), 0);
    // Only 9001 remains, and the cost centre table is untouched by the deletion.
    EXPECT_EQ(count(QStringLiteral("CTR_RECEBIMENTOS")), 1);
    EXPECT_EQ(count(QStringLiteral("CTR_RECEBIMENTOS"), QStringLiteral("ID_RECEBIMENTO = 9001")), 1);
    EXPECT_EQ(count(QStringLiteral("CTR_CENTROSCUSTO")), 1);
}

TEST_F(ContratosTest, SelectionSearchAndPrintouts) {
    // A-1 is active and carries the contract text printed later; X-1 has situation 'X'. The test
    // expects "Ativos" to list 1 row, "Inativos" none and "Cancelados" 2.
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO SRV_CONTRATOS (ID_CONTRATO, CD_CONTRATO, TX_DESCRICAO, ID_CLIENTE, TP_SITUACAO, TL_CONTRATO) "
        "VALUES (11, 'A-1', 'LIMPEZA', 1, 'A', 'O CONTRATANTE PAGARÁ MENSALMENTE.')")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SRV_CONTRATOS (ID_CONTRATO, CD_CONTRATO, TX_DESCRICAO, ID_CLIENTE, "
                                    "TP_SITUACAO) VALUES (12, 'X-1', 'VIGILÂNCIA', 1, 'X')")));
    // The company name is set and its cached dataset refreshed so it reaches both printouts.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE SIS_EMPRESA SET TX_NOME = 'EMPRESA MODELO LTDA'")));
    sistema->tblEmpresa().refresh();
    kestrel->tblContratos.refresh();
    ASSERT_TRUE(open());
    Dataset& c = kestrel->tblContratos;
    EXPECT_TRUE(w->mnuAtivos->isChecked());
    EXPECT_EQ(c.recordCount(), 1);
    w->mnuInativos->trigger();
    EXPECT_EQ(c.recordCount(), 0);
    w->mnuCancelados->trigger();
    EXPECT_EQ(c.recordCount(), 2);
    EXPECT_TRUE(w->mnuCancelados->isChecked());

    // The search page finds by description.
    w->pcClientes->setCurrentWidget(w->TabSheet2);
    QApplication::processEvents();
    w->edtProcurar->setFocus();
    // Typing "VIG" into the search box moves the contract dataset to X-1 by its description.
    typeKeys(QStringLiteral("VIG"));
    EXPECT_EQ(c.value(QStringLiteral("CD_CONTRATO")).toString(), QStringLiteral("X-1"));
    EXPECT_EQ(titles(w->grdProcurar), (QStringList{"Descrição", "Cliente", "Contrato"}));

    // What each printout shows, read from the preview before it is closed.
    const auto printed = [](const std::function<void()>& trigger) {
        QStringList texts;
        QTimer::singleShot(0, [&texts] {
            auto* v = qobject_cast<TfrmVisualizarRelatorio*>(QApplication::activeModalWidget());
            if (!v)
                return;
            for (int i = 0; i < 300 && (v->isBusy() || v->pageCount() == 0); ++i)
                QTest::qWait(10);
            for (const ReportPage& p : v->document().pages)
                for (const ReportItem& item : p.items)
                    if (item.kind == ReportItem::Kind::Text)
                        texts << item.text;
            v->close();
        });
        trigger();
        return texts.join(QLatin1Char('|'));
    };
    const QString list = printed([this] { w->mnuRelacaoContratos->trigger(); });
    for (const char* expected : {"Relação de Contratos com Clientes", "EMPRESA MODELO LTDA", "Código", "Descrição",
                                 "Cliente", "A-1", "LIMPEZA", "X-1", "CLIENTE UM", "Página 1 de 1"})
        EXPECT_TRUE(list.contains(QString::fromUtf8(expected))) << expected << " in " << list.toStdString();
    // A-1 is made current so the contract printout uses its TL_CONTRATO text.
    ASSERT_TRUE(c.locate(QStringLiteral("CD_CONTRATO"), QStringLiteral("A-1")));
    w->pcClientes->setCurrentWidget(w->tabContrato);
    const QString text = printed([this] { QTest::mouseClick(w->btnImprimirContrato, Qt::LeftButton); });
    EXPECT_TRUE(text.contains(QStringLiteral("EMPRESA MODELO LTDA"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("PAGARÁ MENSALMENTE"))) << text.toStdString();
    // Printing is expected to raise no dialog.
    EXPECT_EQ(dialogs.texts().join('|'), QString());
}

} // namespace
