/*
 * Exercises the service-invoice window and its related catalogue windows end to end, by driving
 * widgets the way a user would and then checking the database and the master datasets. A shared
 * fixture seeds two active series, one customer and the lookup rows that the receivable and
 * printing paths need. Each test opens the invoice window for one series, builds an invoice
 * through the helpers, and checks totals, numbering, receivables, cancellation, linking and
 * printed output. The helpers depend on call order: Insert first, then the customer, then grid
 * lines, then Post. Dialog texts and queued answers are read from and fed through the fixture's
 * `dialogs` recorder.
 */
#include "KestrelFixture.h"
#include "ServicesUi.h"

#include "core/Clock.h"
#include "forms/DBComboBox.h"
#include "forms/DBDateEdit.h"
#include "forms/DBEdit.h"
#include "forms/DBLookupCombo.h"
#include "forms/StatusPanels.h"
#include "reports/ReportsFixture.h"
#include "support/QtPrinters.h"
#include "reports/frmVisualizarRelatorio.h"
#include "services/cadNaturezaServicos.h"
#include "services/cadSeriesServicos.h"
#include "services/frmSelecionarSerieServicos.h"
#include "services/movNotas.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

using namespace servicesui;

namespace {

// Fixture whose SetUp seeds every row the tests rely on, and whose helpers enter invoice lines
// through the grids instead of writing to the datasets directly.
class NotasTest : public KestrelFixture {
protected:
    // Seeds series 1 ('UNICA') and series 2 ('B'), a customer with a tax number, e-mail and city,
    // cost centre 501, receipt form 601, two receipt terms and a current account 801. An ASSERT
    // failure here aborts the test before it runs.
    void SetUp() override {
        KestrelFixture::SetUp();
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SRV_SERIES (ID_SERIE, CD_SERIE, TX_DESCRICAO, TP_SITUACAO) "
                                        "VALUES (1, 'UNICA', 'Série única', 'A')")));
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SRV_SERIES (ID_SERIE, CD_SERIE, TX_DESCRICAO, TP_SITUACAO) "
                                        "VALUES (2, 'B', 'Série B', 'A')")));
        // The customer is created through the fixture so that its generated key can be read back
        // from the customers dataset just afterwards.
        ASSERT_TRUE(newCustomer(QStringLiteral("ACME SERVIÇOS LTDA"),
                                {{QStringLiteral("TX_CNPJ"), QStringLiteral("11.222.333/0001-81")},
                                 {QStringLiteral("TX_EMAIL"), QStringLiteral("acme@example.com")},
                                 {QStringLiteral("TX_CIDADE"), QStringLiteral("Curitiba")}}));
        // Kept so that later raw inserts, such as the service order, can point at this customer by
        // key.
        customer = quennet->tblClientes.value(QStringLiteral("ID_CLIENTE"));
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO CTR_CENTROSCUSTO (ID_CENTROCUSTO, TX_TITULO, TP_SITUACAO) "
                                        "VALUES (501, 'OBRAS', 'A')")));
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO CTR_FORMASRECEBIMENTO (ID_FORMARECEBIMENTO, TX_DESCRICAO, "
                                        "TP_SITUACAO) VALUES (601, 'BOLETO', 'A')")));
        // Term 701 is of kind 'P' with three instalments at 30, 60 and 90 days. The receivable
        // tests expect three rows, suffixed A, B and C, from this term.
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO CTR_PRAZOSRECEBIMENTO (ID_PRAZORECEBIMENTO, TX_DESCRICAO, "
                                        "TP_PRAZO, TP_SITUACAO, NR_PARCELAS, NR_PRAZO_1, NR_PRAZO_2, NR_PRAZO_3) "
                                        "VALUES (701, '30/60/90', 'P', 'A', 3, 30, 60, 90)")));
        // Term 702 is of kind 'F' with NR_DIA 10. It yields one receivable due on day 10, so the
        // expected due dates come from this row.
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO CTR_PRAZOSRECEBIMENTO (ID_PRAZORECEBIMENTO, TX_DESCRICAO, "
                                        "TP_PRAZO, TP_SITUACAO, NR_DIA) VALUES (702, 'DIA 10', 'F', 'A', 10)")));
        // An active account flagged as a current account. The receivable and slip paths refuse to
        // go on until one is chosen, and a later test deactivates it to trigger a refusal.
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO CTR_PLANOCONTAS (ID_PLANOCONTA, TX_TITULO, TP_CONTA, TP_SITUACAO, "
                                        "TP_CONTACORRENTE, TP_GRUPO) VALUES (801, 'BANCO DO BRASIL', 'A', 'A', 'S', 'A')")));
        // The lookup datasets behind the combo boxes are already open, so rows inserted with raw
        // SQL only become choosable after these refreshes.
        for (Dataset* d : {&quennet->tblCentrosCusto, &quennet->tblFormasRecebimento, &quennet->tblPrazosRecebimento,
                           &quennet->tblContasCorrente})
            d->refresh();
        kestrel->tblListaClientes.refresh();
    }

    // Opens the invoice window for the given series key through the window registry. It returns
    // null when the created object is not a TmovNotas, and the caller then owns the window.
    std::unique_ptr<TmovNotas> openNotas(int serie) {
        auto* w = qobject_cast<TmovNotas*>(windows.create(QStringLiteral("TmovNotas"), context, nullptr, serie));
        // Only a real window is shown and activated, so key and mouse events reach it. A null
        // pointer is passed through so the test can assert on it.
        if (w)
            showActive(w);
        return std::unique_ptr<TmovNotas>(w);
    }

    // A new invoice for the customer, saved; its lines typed in the grids.
    void newInvoice(TmovNotas* w, const QList<QStringList>& labour, const QList<QStringList>& material = {}) {
        // Insert has to come first: the header group stays disabled until the master dataset is
        // being edited.
        click(w->navPrincipal, DBNavigator::Insert);
        // Returns early from this helper, not from the test, if the customer is not offered. The
        // caller then carries on and fails at a later check.
        ASSERT_TRUE(choose(w->cbxCliente, QStringLiteral("ACME SERVIÇOS LTDA")));
        // Page 0 of the tab widget holds the labour grid and page 1 holds the material grid.
        // typeLines switches to the page first so that the grid is visible and can take focus.
        typeLines(w, w->grdServicos, 0, labour);
        typeLines(w, w->grdProdutos, 1, material);
    }

    // Each entry of `lines` is one grid row given column by column, from column 0 onward. Fewer
    // cells than columns leave the rest at their defaults, as in {"Peças avulsas", "1", "99,99"}
    // with no discount cell.
    void typeLines(TmovNotas* w, DBGrid* grid, int page, const QList<QStringList>& lines) {
        // An empty list leaves the page and the grid untouched, so invoices with labour only never
        // switch to the materials tab.
        if (lines.isEmpty())
            return;
        w->pcClientes->setCurrentIndex(page);
        // Lets the page change be processed before the grid is focused, so that the focus request
        // reaches a visible widget.
        QApplication::processEvents();
        grid->setFocus();
        // Insert opens the first new row. Later rows are opened by pressing Return on the last
        // column instead.
        QTest::keyClick(grid, Qt::Key_Insert);
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0) {
                // Enter on the last column of the last line starts a new line.
                clickCell(grid, grid->dataset()->recNo(), 4);
                // The key goes to whatever holds focus after the click, which can be an in-place
                // editor rather than the grid itself.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                QApplication::processEvents();
            }
            // The row is read after any append, so the cells that follow are typed into the newly
            // added record.
            const int row = grid->dataset()->recNo();
            for (int c = 0; c < lines[i].size(); ++c) {
                typeCell(grid, row, c, lines[i][c]);
                // Return after each cell commits the editor and moves to the next column, so the
                // columns are filled strictly from left to right.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                QApplication::processEvents();
            }
        }
        // Without moving focus away, the last typed line would stay unposted and would be left out
        // of the invoice totals.
        w->edtDataEmissao->setFocus(); // leaving the grid posts the line
        QApplication::processEvents();
    }

    // Posts the master record, including its lines and receivables, and fails the test if the
    // dataset is still in edit mode. The dialog texts are printed so that a refusal message
    // explains the failure.
    void save(TmovNotas* w) {
        click(w->navPrincipal, DBNavigator::Post);
        ASSERT_FALSE(kestrel->tblNotas.isEditing()) << dialogs.texts().join('|').toStdString();
    }

    // Reads a field of the current invoice record as a double. A null value reads as 0, which the
    // tests use when nothing is withheld.
    double nota(const char* field) { return kestrel->tblNotas.value(QLatin1String(field)).toDouble(); }

    QVariant customer;
};

// Checks the series and fiscal-nature catalogues, then the series chooser and its effect on an
// invoice window opened without a series argument.
TEST_F(NotasTest, CatalogListsAndTheSeriesChooser) {
    std::unique_ptr<QWidget> series(windows.create(QStringLiteral("TcadSeriesServicos"), context, nullptr));
    auto* s = qobject_cast<TcadSeriesServicos*>(series.get());
    ASSERT_NE(s, nullptr);
    showActive(s);
    EXPECT_EQ(s->windowTitle(), QStringLiteral("Séries de Notas de Serviço"));
    // Compares the visible column titles of the grid, in display order.
    EXPECT_EQ(titles(s->grdLista), (QStringList{"Série", "Descrição", "Situação"}));
    series.reset();

    std::unique_ptr<QWidget> natures(windows.create(QStringLiteral("TcadNaturezaServicos"), context, nullptr));
    auto* n = qobject_cast<TcadNaturezaServicos*>(natures.get());
    ASSERT_NE(n, nullptr);
    showActive(n);
    EXPECT_EQ(titles(n->grdLista), (QStringList{"Código Fiscal", "Descrição"}));
    click(n->navPrincipal, DBNavigator::Insert);
    // The new record's row is used as the grid row, so the code and the description go into the
    // record that Insert just added.
    typeCell(n->grdLista, kestrel->tblNatureza.recNo(), 0, QStringLiteral("1.01"));
    typeCell(n->grdLista, kestrel->tblNatureza.recNo(), 1, QStringLiteral("Manutenção"));
    click(n->navPrincipal, DBNavigator::Post);
    // Confirms the grid post reached the table: exactly one row with both fields joined by '|'.
    EXPECT_EQ(scalar(QStringLiteral("SELECT TX_CODIGO || '|' || TX_DESCRICAO FROM SRV_NATUREZA")).toString(),
              QStringLiteral("1.01|Manutenção"));
    natures.reset();

    // An inactive series is not offered; "OK" leaves the chosen one current.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SRV_SERIES (ID_SERIE, CD_SERIE, TX_DESCRICAO, TP_SITUACAO) "
                                    "VALUES (3, 'VELHA', 'Inativa', 'I')")));
    // The series dataset is refreshed so that the chooser filters a list that includes the new
    // inactive row 3.
    kestrel->tblSeries.refresh();
    auto* chooser = qobject_cast<TfrmSelecionarSerieServicos*>(
        windows.create(QStringLiteral("TfrmSelecionarSerieServicos"), context, nullptr));
    ASSERT_NE(chooser, nullptr);
    std::unique_ptr<QWidget> keep(chooser);
    showActive(chooser);
    // Three series exist but only the two with TP_SITUACAO 'A' are listed, which shows the chooser
    // filters on status.
    EXPECT_EQ(chooser->grdSeries->model()->rowCount(), 2);
    // Row 1, column 0 of the chooser grid. The check below expects the current series to be
    // 'UNICA' afterwards.
    clickCell(chooser->grdSeries, 1, 0);
    QTest::mouseClick(chooser->btnOK, Qt::LeftButton);
    EXPECT_EQ(chooser->result(), QDialog::Accepted);
    // The chooser leaves its choice as the current record of the shared series dataset, and the
    // window created below reads it from there.
    EXPECT_EQ(kestrel->tblSeries.value(QStringLiteral("CD_SERIE")).toString(), QStringLiteral("UNICA"));
    // Without an argument the invoice window takes that series.
    std::unique_ptr<QWidget> w(windows.create(QStringLiteral("TmovNotas"), context, nullptr));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Notas de Serviço - Série: UNICA - Série única"));
    w.reset();
    // The register itself lists the inactive series too.
    std::unique_ptr<QWidget> again(windows.create(QStringLiteral("TcadSeriesServicos"), context, nullptr));
    // The register window does not filter on status, so all three rows appear, including the
    // inactive 'VELHA'.
    EXPECT_EQ(qobject_cast<TcadSeriesServicos*>(again.get())->grdLista->model()->rowCount(), 3);
}

// Verifies that regenerating receivables and deleting an invoice are all-or-nothing when a
// database trigger refuses part of the work.
TEST_F(NotasTest, ARefusalMidwayLeavesTheInvoiceWhole) {
    auto w = openNotas(1);
    newInvoice(w.get(), {{"Consultoria", "1", "90"}});
    w->pcClientes->setCurrentWidget(w->tabRecebimentos);
    ASSERT_TRUE(choose(w->cbxForma, QStringLiteral("BOLETO")));
    ASSERT_TRUE(choose(w->cbxPrazo, QStringLiteral("30/60/90")));
    ASSERT_TRUE(choose(w->cbxContaCredito, QStringLiteral("BANCO DO BRASIL")));
    // Generates three receivables from the 30/60/90 term, which are saved together with the
    // invoice.
    QTest::mouseClick(w->btnLancarRecebimentos, Qt::LeftButton);
    save(w.get());
    ASSERT_EQ(count(QStringLiteral("CTR_RECEBIMENTOS")), 3);
    // The sum of the receivable keys identifies this exact set of rows. If the rows were deleted
    // and inserted again with new keys, the sum would change even though the count stayed at 3.
    const QVariant keys = scalar(QStringLiteral("SELECT SUM(ID_RECEBIMENTO) FROM CTR_RECEBIMENTOS"));
    // The database refuses a third instalment and the invoice row itself.
    ASSERT_TRUE(exec(QStringLiteral("CREATE EXCEPTION E_RECUSADO 'recusado'")));
    // Regenerating the receivables deletes the old rows and inserts new ones. The trigger refuses
    // the instalment numbered 3, so the failure happens only after two new rows have gone in.
    ASSERT_TRUE(exec(QStringLiteral("CREATE TRIGGER T_RECUSA_PARCELA FOR CTR_RECEBIMENTOS BEFORE INSERT AS BEGIN "
                                    "IF (NEW.NR_PARCELA = 3) THEN EXCEPTION E_RECUSADO; END")));
    // Any delete of an invoice row is refused, so a delete fails only after the detail rows have
    // already been removed.
    ASSERT_TRUE(exec(QStringLiteral("CREATE TRIGGER T_RECUSA_NOTA FOR SRV_NOTAS BEFORE DELETE AS BEGIN "
                                    "EXCEPTION E_RECUSADO; END")));
    click(w->navPrincipal, DBNavigator::Edit);
    w->pcClientes->setCurrentWidget(w->tabRecebimentos);
    QTest::mouseClick(w->btnLancarRecebimentos, Qt::LeftButton);
    click(w->navPrincipal, DBNavigator::Post);
    // Count and key sum both unchanged means the whole regeneration was undone, not only the row
    // the trigger refused.
    EXPECT_EQ(count(QStringLiteral("CTR_RECEBIMENTOS")), 3); // the old ones, untouched
    EXPECT_EQ(scalar(QStringLiteral("SELECT SUM(ID_RECEBIMENTO) FROM CTR_RECEBIMENTOS")), keys);
    // The in-memory detail dataset also still shows three rows, so it was reloaded or kept in step
    // with the database.
    EXPECT_EQ(kestrel->tblNotasRecebimentos.recordCount(), 3);

    dialogs.clear();
    // The queued answer confirms the delete prompt, so the delete goes ahead until the trigger
    // refuses it.
    dialogs.answers.enqueue(true);
    click(w->navPrincipal, DBNavigator::Delete);
    EXPECT_TRUE(dialogs.texts().contains(QStringLiteral("Não foi possível APAGAR completamente esta NOTA DE SERVIÇO.")))
        << dialogs.texts().join('|').toStdString();
    // After the refused delete the invoice, its single service line and its three receivables all
    // remain.
    EXPECT_EQ(count(QStringLiteral("SRV_NOTAS")), 1);
    EXPECT_EQ(count(QStringLiteral("SRV_NOTAS_SERVICOS")), 1);
    EXPECT_EQ(count(QStringLiteral("CTR_RECEBIMENTOS")), 3);
    // The series counter was not rolled back by the failed delete and still shows 00001 as the
    // last number issued.
    EXPECT_EQ(numbering(QStringLiteral("SRV_NOTAS_001")), QStringLiteral("00001"));
}

// Works through line totals, discounts and withheld taxes, with each expected value derived from
// the amounts typed.
TEST_F(NotasTest, LinesAndTotalsWithWithheldTaxes) {
    auto w = openNotas(1);
    ASSERT_TRUE(w);
    // A new window starts with tax bases computed on the whole invoice value, and the header group
    // stays locked until a record is inserted or edited.
    EXPECT_TRUE(w->mnuSobreValorTotal->isChecked());
    EXPECT_FALSE(w->grpCabecalho->isEnabled());
    // 2 × 150,00 less 10 % and 1 × 99,99.
    newInvoice(w.get(), {{"Revisão", "2", "150", "10"}, {"Peças avulsas", "1", "99,99"}});
    EXPECT_TRUE(w->grpCabecalho->isEnabled());
    // The number is read-only because the series assigns it, here 00001 for the first invoice.
    EXPECT_TRUE(w->edtNumero->isReadOnly()); // the series numbers it
    EXPECT_DOUBLE_EQ(nota("VL_SERVICOS"), 369.99);
    // The status panel shows line counts as labour/material, here two labour lines and no material
    // lines.
    EXPECT_EQ(w->stbStatus->panelText(0), QStringLiteral("Linhas: 2/0"));
    // Discount by value gives the percentage; by percentage, the value in cents.
    type(w->edtServicosValorDesconto, QStringLiteral("37"));
    EXPECT_DOUBLE_EQ(nota("PR_SERVICOS_DESCONTO"), 10.0);
    EXPECT_DOUBLE_EQ(nota("VL_SERVICOS_TOTAL"), 332.99);
    // Typing a 5 % rate recomputes the value instead: 5 % of 369,99 is 18,4995, rounded to 18,50
    // cents. VL_NOTA is then 369,99 − 18,50 = 351,49.
    type(w->edtServicosDesconto, QStringLiteral("5"));
    EXPECT_DOUBLE_EQ(nota("VL_SERVICOS_DESCONTO"), 18.5);
    EXPECT_DOUBLE_EQ(nota("VL_NOTA"), 351.49);
    save(w.get());
    // Line totals are stored with the line discount already applied: 270 for the discounted line
    // and 99,99 for the other.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT MAX(VL_TOTAL) FROM SRV_NOTAS_SERVICOS")).toDouble(), 270.0);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT MIN(VL_TOTAL) FROM SRV_NOTAS_SERVICOS")).toDouble(), 99.99);
    EXPECT_EQ(kestrel->tblNotas.value(QStringLiteral("CD_NOTA")).toString(), QStringLiteral("00001"));

    // Labour 800,00 and materials 200,00: a gross value of 1.000,00.
    newInvoice(w.get(), {{"Mão de obra", "1", "800"}}, {{"Cabo", "1", "200"}});
    EXPECT_DOUBLE_EQ(nota("VL_TOTAL"), 1000.0);
    w->pcClientes->setCurrentWidget(w->tabImpostos);
    type(w->edtPrINSS, QStringLiteral("11"));
    // A rate alone withholds nothing. VL_INSS stays 0 until the retained box is set to "Sim".
    EXPECT_DOUBLE_EQ(nota("VL_INSS"), 0.0); // not retained yet
    ASSERT_TRUE(choose(w->cbxRetidoINSS, QStringLiteral("Sim")));
    // 11 % of the full 1.000,00, since the base is taken over the whole invoice value.
    EXPECT_DOUBLE_EQ(nota("VL_INSS"), 110.0);
    // With a 50 % base and a 100,00 deduction: 1.000 × 50 % = 500, less 100 = 400, and 11 % of 400
    // is 44,00.
    type(w->edtBaseINSS, QStringLiteral("50"));
    type(w->edtDeducaoINSS, QStringLiteral("100"));
    EXPECT_DOUBLE_EQ(nota("VL_INSS"), 44.0);
    // Switches the base to the labour value of 800,00. With the deduction set back to 0, the
    // expected INSS is 88,00.
    w->mnuSobreMaoObra->trigger();
    type(w->edtDeducaoINSS, QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(nota("VL_INSS"), 88.0);
    // IRRF: a rate without the retention withholds nothing.
    type(w->edtPrIRRF, QStringLiteral("1,5"));
    EXPECT_DOUBLE_EQ(nota("VL_IRRF"), 0.0);
    ASSERT_TRUE(choose(w->cbxRetidoIRRF, QStringLiteral("Sim")));
    // 1,5 % of 1.000,00 is 15,00.
    EXPECT_DOUBLE_EQ(nota("VL_IRRF"), 15.0);
    // Total retentions are INSS 88 + IRRF 15 = 103, and the net value is 1.000 − 103 = 897.
    EXPECT_DOUBLE_EQ(nota("VL_RETENCOES"), 103.0);
    EXPECT_DOUBLE_EQ(nota("VL_NOTA"), 897.0);
    save(w.get());
    // The second invoice in series 1 is numbered 00002, and its net value was stored as shown on
    // screen.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT VL_NOTA FROM SRV_NOTAS WHERE CD_NOTA = '00002'")).toDouble(), 897.0);
}

// Checks that the button checks its prerequisites in order, then checks the receivables from the
// instalment term and from the fixed-day term.
TEST_F(NotasTest, ReceivablesOfBothTermKinds) {
    // The clock is fixed so that due dates computed from "today" are the same on every run.
    Clock::setFixed(QDateTime(QDate(2025, 1, 25), QTime(10, 0)));
    auto w = openNotas(1);
    newInvoice(w.get(), {{"Consultoria", "1", "100"}});
    w->pcClientes->setCurrentWidget(w->tabRecebimentos);
    // The three refusals, in order.
    const std::pair<DBLookupCombo*, QString> steps[] = {
        {w->cbxForma, QStringLiteral("BOLETO")},
        {w->cbxPrazo, QStringLiteral("30/60/90")},
        {w->cbxContaCredito, QStringLiteral("BANCO DO BRASIL")}};
    const char* refusals[] = {"Selecione a Forma de Recebimento", "Selecione o Prazo de Recebimento",
                              "Selecione a Conta de Recebimento"};
    // Each press refuses with the message for the first missing choice. Making that choice then
    // reveals the next refusal, so three presses give three different messages before the fourth
    // succeeds.
    for (int i = 0; i < 3; ++i) {
        dialogs.clear();
        QTest::mouseClick(w->btnLancarRecebimentos, Qt::LeftButton);
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(refusals[i])});
        ASSERT_TRUE(choose(steps[i].first, steps[i].second));
    }
    dialogs.clear();
    QTest::mouseClick(w->btnLancarRecebimentos, Qt::LeftButton);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    const QString id = kestrel->tblNotas.value(QStringLiteral("ID_NOTA")).toString();
    // Reads the receivables of this invoice by its key in debit-code order, so the rows come out
    // as the A, B and C instalments.
    Query q(sistema->connection(),
            QStringLiteral("SELECT CD_DEBITO, VL_DOCUMENTO, DT_VENCIMENTO, NR_PARCELA, TP_LANCAMENTO, "
                           "ID_CONTA_DEBITO, TX_DESCRICAO FROM CTR_RECEBIMENTOS WHERE ID_LANCAMENTO = :ID ORDER BY CD_DEBITO"));
    q.bind(QStringLiteral("ID"), id);
    ASSERT_TRUE(q.exec());
    QStringList got;
    while (q.next())
        got << QStringLiteral("%1 %2 %3 %4 %5 %6")
                   .arg(q.value(0).toString())
                   .arg(q.value(1).toDouble(), 0, 'f', 4)
                   .arg(q.value(2).toDate().toString(QStringLiteral("dd/MM/yyyy")))
                   .arg(q.value(3).toInt())
                   .arg(q.value(4).toString(), q.value(6).toString());
    // 100 split into 3 gives 33,3333 each. The codes take the invoice number plus a letter per
    // instalment, and the due dates fall 30, 60 and 90 days after the fixed clock date.
    EXPECT_EQ(got, (QStringList{"00001-A 33.3333 24/02/2025 1 SRV 00001", "00001-B 33.3333 26/03/2025 2 SRV 00001",
                                "00001-C 33.3333 25/04/2025 3 SRV 00001"}));
    EXPECT_EQ(kestrel->tblNotasRecebimentos.recordCount(), 3);

    // A fixed day 10 from 25/01: 31 days later is February.
    ASSERT_TRUE(choose(w->cbxPrazo, QStringLiteral("DIA 10")));
    QTest::mouseClick(w->btnLancarRecebimentos, Qt::LeftButton);
    EXPECT_EQ(count(QStringLiteral("CTR_RECEBIMENTOS"), QStringLiteral("ID_LANCAMENTO = :ID"),
                    {{QStringLiteral("ID"), id}}),
              1);
    // A single receivable keeps the plain invoice number with no letter suffix, and has
    // TP_COBRANCA 'S'.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CD_DEBITO || ' ' || TP_COBRANCA FROM CTR_RECEBIMENTOS WHERE ID_LANCAMENTO = :ID"),
                     {{QStringLiteral("ID"), id}}).toString(),
              QStringLiteral("00001 S"));
    // Due on day 10 of the month after the fixed date, because day 10 of the current month has
    // already passed.
    EXPECT_EQ(scalar(QStringLiteral("SELECT DT_VENCIMENTO FROM CTR_RECEBIMENTOS WHERE ID_LANCAMENTO = :ID"),
                     {{QStringLiteral("ID"), id}}).toDate(),
              QDate(2025, 2, 10));
    save(w.get());
}

// Checks that a bank account linked to the receipt form numbers each slip from its document
// counter and carries the interest, fine and fee settings into the receivables.
TEST_F(NotasTest, BankCollectionNumbersTheSlipsAndNamesTheInvoice) {
    // Account 901 links receipt form 601 to plan account 801. Its document counter starts at 00041
    // and its collection fee is 2,5.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO CTR_CONTASBANCARIAS (ID_CONTABANCARIA, TX_DESCRICAO, ID_PLANOCONTA, "
                                    "TP_SITUACAO, ID_FORMARECEBIMENTO, TP_DOCUMENTO, CD_DOCUMENTO, VL_COBRANCA) VALUES "
                                    "(901, 'BB', 801, 'A', 601, 'A', '00041', 2.5)")));
    ASSERT_TRUE(exec(QStringLiteral("UPDATE CTR_CONFIGURACAO SET PR_JUROS = 2, PR_MULTA = 10")));
    // The configuration dataset is refreshed so that the new 2 % interest and 10 % fine are read
    // when the slips are built.
    quennet->tblConfiguracao.refresh();
    auto w = openNotas(1);
    newInvoice(w.get(), {{"Consultoria", "1", "100"}});
    w->pcClientes->setCurrentWidget(w->tabRecebimentos);
    ASSERT_TRUE(choose(w->cbxForma, QStringLiteral("BOLETO")));
    ASSERT_TRUE(choose(w->cbxPrazo, QStringLiteral("30/60/90")));
    ASSERT_TRUE(choose(w->cbxContaCredito, QStringLiteral("BANCO DO BRASIL")));
    QTest::mouseClick(w->btnLancarRecebimentos, Qt::LeftButton);
    save(w.get());
    // Each of the three slips takes the next counter value, 00042 to 00044, in instalment order.
    EXPECT_EQ(scalar(QStringLiteral("SELECT LIST(CD_CREDITO, '|') FROM (SELECT CD_CREDITO FROM CTR_RECEBIMENTOS "
                                    "ORDER BY CD_DEBITO)")).toString(),
              QStringLiteral("00042|00043|00044"));
    // The counter on the account now holds the last number issued.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CD_DOCUMENTO FROM CTR_CONTASBANCARIAS")).toString(), QStringLiteral("00044"));
    const QString messages =
        scalar(QStringLiteral("SELECT FIRST 1 TL_MENSAGENS FROM CTR_RECEBIMENTOS ORDER BY CD_DEBITO")).toString();
    // The slip messages start with the invoice number followed by a carriage return.
    EXPECT_TRUE(messages.startsWith(QStringLiteral("NOTA FISCAL Nº 00001\r"))) << messages.toStdString();
    // The fine is 10 % of the instalment 33,3333, so about 3,3333. A tolerance is used because the
    // stored value is rounded.
    EXPECT_NEAR(scalar(QStringLiteral("SELECT FIRST 1 VL_BOLETO_MULTA FROM CTR_RECEBIMENTOS")).toDouble(), 3.3333, 1e-9);
    // The fee is copied as is from the account's collection value.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT FIRST 1 VL_BOLETO_TAXA FROM CTR_RECEBIMENTOS")).toDouble(), 2.5);

    // "Imprimir Boletos": the two refusals, then the collection window (not part of this build).
    dialogs.clear();
    // Edit mode is entered before the print button is pressed. The next two steps show that the
    // button refuses when the account is inactive and when none is chosen.
    click(w->navPrincipal, DBNavigator::Edit);
    // Deactivating the plan account makes the print path report that no credit account is
    // selected, although the field still holds 801.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE CTR_PLANOCONTAS SET TP_SITUACAO = 'I' WHERE ID_PLANOCONTA = 801")));
    QTest::mouseClick(w->btnImprimirBoletos, Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Selecione a Conta de Crédito")});
    ASSERT_TRUE(exec(QStringLiteral("UPDATE CTR_PLANOCONTAS SET TP_SITUACAO = 'A' WHERE ID_PLANOCONTA = 801")));
    dialogs.clear();
    QTest::mouseClick(w->btnImprimirBoletos, Qt::LeftButton);
    // With the account active again, the button gets past that refusal and shows one other
    // message.
    EXPECT_EQ(dialogs.texts().size(), 1);
    EXPECT_NE(dialogs.texts().value(0), QStringLiteral("Selecione a Conta de Crédito"));
    // Clearing the field on the edited record gives the separate current-account refusal.
    kestrel->tblNotas.setValue(QStringLiteral("ID_CONTA_CREDITO"), QVariant());
    dialogs.clear();
    QTest::mouseClick(w->btnImprimirBoletos, Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Você deve selecionar uma conta corrente antes de imprimir o boleto.")});
    // Cancels the edit so the cleared field is not saved.
    kestrel->tblNotas.cancel();
}

// Checks that each series has its own counter, that only the latest invoice of a series can be
// deleted and that a deleted number is reused. It also covers cancelling, and selection with bound
// values.
TEST_F(NotasTest, SeriesNumberApartAndOnlyTheLastInvoiceIsDeleted) {
    {
        auto w = openNotas(1);
        for (int i = 0; i < 3; ++i) {
            newInvoice(w.get(), {{"Serviço", "1", "10"}});
            save(w.get());
        }
    }
    // The invoice dataset is closed so that the window for series 2 reopens it filtered on its own
    // series.
    kestrel->tblNotas.close();
    auto w = openNotas(2);
    newInvoice(w.get(), {{"Serviço", "1", "10"}});
    save(w.get());
    // Series 2 starts from 00001 while series 1 is at 00003, so the counters are independent. Each
    // counter is named by the zero-padded series key.
    EXPECT_EQ(kestrel->tblNotas.value(QStringLiteral("CD_NOTA")).toString(), QStringLiteral("00001"));
    EXPECT_EQ(numbering(QStringLiteral("SRV_NOTAS_002")), QStringLiteral("00001"));
    EXPECT_EQ(numbering(QStringLiteral("SRV_NOTAS_001")), QStringLiteral("00003"));
    w.reset();

    w = openNotas(1);
    ASSERT_EQ(kestrel->tblNotas.recordCount(), 3);
    // Record 1 is an earlier invoice, which can no longer be deleted, only cancelled.
    kestrel->tblNotas.setRecNo(1);
    dialogs.clear();
    click(w->navPrincipal, DBNavigator::Delete);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Esta NOTA DE SERVIÇO não pode mais ser apagada, somente CANCELADA.")});
    kestrel->tblNotas.last();
    dialogs.clear();
    dialogs.answers.enqueue(true);
    // The last invoice may be deleted after confirmation. Deleting it takes the counter back to
    // 00002, so the next invoice reuses 00003.
    click(w->navPrincipal, DBNavigator::Delete);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Todos os serviços e recebimentos lançados serão apagados. Confirma?")});
    EXPECT_EQ(count(QStringLiteral("SRV_NOTAS"), QStringLiteral("ID_SERIE = 1")), 2);
    EXPECT_EQ(numbering(QStringLiteral("SRV_NOTAS_001")), QStringLiteral("00002"));
    newInvoice(w.get(), {{"Serviço", "1", "10"}});
    save(w.get());
    EXPECT_EQ(kestrel->tblNotas.value(QStringLiteral("CD_NOTA")).toString(), QStringLiteral("00003"));

    // Cancelled: state X, its receivables gone (a contract's that shares its key stays), and
    // no longer deletable.
    const QVariantMap id{{QStringLiteral("ID"), kestrel->tblNotas.value(QStringLiteral("ID_NOTA"))}};
    // Two receivables share this invoice's key: 9901 belongs to the invoice, and 9902 has a
    // reference and matches a contract row inserted with the same key.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO CTR_RECEBIMENTOS (ID_RECEBIMENTO, ID_LANCAMENTO, TP_LANCAMENTO, "
                                    "TP_RECEBIMENTO, VL_DOCUMENTO, CD_DEBITO) VALUES (9901, :ID, 'SRV', 'R', 10, "
                                    "'00003')"),
                     id));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SRV_CONTRATOS (ID_CONTRATO, CD_CONTRATO) VALUES (:ID, 'C-1')"), id));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO CTR_RECEBIMENTOS (ID_RECEBIMENTO, ID_LANCAMENTO, TP_LANCAMENTO, "
                                    "TP_RECEBIMENTO, VL_DOCUMENTO, CD_DEBITO, TX_REFERENCIA) VALUES (9902, :ID, "
                                    "'SRV', 'R', 50, '00003', '03/2025')"),
                     id));
    kestrel->tblNotasRecebimentos.refresh();
    // The detail dataset lists only one of the two rows that share the key.
    EXPECT_EQ(kestrel->tblNotasRecebimentos.recordCount(), 1);
    // Cancelling sets state 'X' and removes the invoice's own receivables, but row 9902 remains.
    w->mnuCancelarNota->trigger();
    EXPECT_EQ(scalar(QStringLiteral("SELECT TP_SITUACAO FROM SRV_NOTAS WHERE CD_NOTA = '00003' AND ID_SERIE = 1"))
                  .toString(),
              QStringLiteral("X"));
    EXPECT_EQ(count(QStringLiteral("CTR_RECEBIMENTOS")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID_RECEBIMENTO FROM CTR_RECEBIMENTOS")).toInt(), 9902);
    EXPECT_EQ(w->lblSituacao->text(), QStringLiteral("Cancelada"));
    dialogs.clear();
    // A cancelled invoice gives its own delete refusal, different from the "only cancel" message
    // given for older invoices.
    click(w->navPrincipal, DBNavigator::Delete);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Esta NOTA DE SERVIÇO foi CANCELADA e não pode ser APAGADA.")});
    dialogs.clear();
    QTest::mouseClick(w->btnImprimir, Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("ESTA NOTA DE SERVIÇO FOI CANCELADA E NÃO PODE SER EMITIDA")});

    // Selection with bound values: a number with a quote finds nothing and lists all again.
    w->pcClientes->setCurrentWidget(w->tabSelecionar);
    // The filter value is bound, so the quotes stay part of the text searched for. No invoice has
    // that number, the "no records" message is shown and the full list of three stays.
    type(w->edtSelNota, QStringLiteral("00002' OR '1'='1"));
    dialogs.clear();
    QTest::mouseClick(w->btnSelecionar, Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("NÃO EXISTEM REGISTROS PARA ESTA SELEÇÃO")})
        << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(kestrel->tblNotas.recordCount(), 3);
    type(w->edtSelNota, QStringLiteral("00002"));
    QTest::mouseClick(w->btnSelecionar, Qt::LeftButton);
    EXPECT_EQ(kestrel->tblNotas.recordCount(), 1);
    QTest::mouseClick(w->btnTodos, Qt::LeftButton);
    EXPECT_EQ(kestrel->tblNotas.recordCount(), 3);
}

// Checks that choosing a closed service order copies its lines, description and totals into the
// invoice, and that unlinking removes the copied lines.
TEST_F(NotasTest, LinkingAClosedOrderCopiesItAndUnlinkingClearsIt) {
    // The order is in state 'E', with labour 250 and one material line of 2 × 15 = 30. Its key is
    // 4001 and its code is 00077, the text chosen below.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SRV_ORDENS (ID_ORDEMSERVICO, CD_ORDEMSERVICO, ID_CLIENTE, TP_SITUACAO, "
                                    "TP_SITUACAO_SERVICOS, TP_SITUACAO_PRODUTOS, TL_DESCRICAO, VL_SERVICOS, "
                                    "VL_SERVICOS_TOTAL) VALUES (4001, '00077', :C, 'E', 'A', 'A', 'Troca de cabos', 250, 250)"),
                     {{QStringLiteral("C"), customer}}));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SRV_ORDENS_SERVICOS (ID_ITEM, ID_ORDEMSERVICO, TX_DESCRICAO, "
                                    "NR_QUANTIDADE, VL_UNITARIO, VL_TOTAL) VALUES (1, 4001, 'Instalação', 1, 250, 250)")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SRV_ORDENS_PRODUTOS (ID_ITEM, ID_ORDEMSERVICO, NR_QUANTIDADE, "
                                    "VL_UNITARIO, VL_TOTAL) VALUES (1, 4001, 2, 15, 30)")));
    auto w = openNotas(1);
    click(w->navPrincipal, DBNavigator::Insert);
    ASSERT_TRUE(choose(w->cbxCliente, QStringLiteral("ACME SERVIÇOS LTDA")));
    // Choosing the order copies one labour line and one material line. The total is 250 + 30 =
    // 280.
    ASSERT_TRUE(choose(w->cbxOrdemServico, QStringLiteral("00077")));
    EXPECT_EQ(kestrel->tblNotasServicos.recordCount(), 1);
    EXPECT_EQ(kestrel->tblNotasProdutos.recordCount(), 1);
    EXPECT_EQ(kestrel->tblNotas.value(QStringLiteral("TL_DESCRICAO")).toString(), QStringLiteral("Troca de cabos"));
    EXPECT_DOUBLE_EQ(nota("VL_TOTAL"), 280.0);
    // Linking updates the order itself right away: its product status becomes 'T' before the
    // invoice is saved.
    EXPECT_EQ(scalar(QStringLiteral("SELECT TP_SITUACAO_PRODUTOS FROM SRV_ORDENS")).toString(), QStringLiteral("T"));
    save(w.get());
    EXPECT_EQ(count(QStringLiteral("SRV_NOTAS_SERVICOS"), QStringLiteral("TX_DESCRICAO = 'Instalação'")), 1);

    // Unlinking clears the order key and deletes the copied service lines from the database, and
    // the invoice then has to be saved again.
    w->mnuDesvincularOrdem->trigger();
    EXPECT_TRUE(kestrel->tblNotas.value(QStringLiteral("ID_ORDEMSERVICO")).isNull());
    EXPECT_EQ(count(QStringLiteral("SRV_NOTAS_SERVICOS")), 0);
    save(w.get());
    dialogs.clear();
    // With no order linked, a second unlink only reports it.
    w->mnuDesvincularOrdem->trigger();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Esta NOTA não está vinculada a uma ORDEM DE SERVIÇO")});
}

// Checks the refusals before printing, then captures the printed invoice and the DARF as PDF files
// and checks their text.
TEST_F(NotasTest, PrintedInvoiceAndDarf) {
    auto w = openNotas(1);
    newInvoice(w.get(), {{"Manutenção predial", "1", "1000"}});
    dialogs.clear();
    // An invoice still in insert mode cannot be printed until it is saved.
    QTest::mouseClick(w->btnImprimir, Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("A NOTA DE SERVIÇO deve ser confirmada antes da impressão")});
    w->pcClientes->setCurrentWidget(w->tabImpostos);
    type(w->edtPrIRRF, QStringLiteral("1,5"));
    ASSERT_TRUE(choose(w->cbxRetidoIRRF, QStringLiteral("Sim")));
    type(w->edtPrISS, QStringLiteral("5"));
    ASSERT_TRUE(choose(w->cbxRetidoISS, QStringLiteral("Sim")));
    save(w.get());
    // Without a cost centre the form is refused.
    dialogs.clear();
    QTest::mouseClick(w->btnImprimir, Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("O CENTRO DE CUSTO SELECIONADO NÃO FOI LOCALIZADO PARA IMPRESSÃO")});
    click(w->navPrincipal, DBNavigator::Edit);
    ASSERT_TRUE(choose(w->cbxCentroCusto, QStringLiteral("OBRAS")));
    save(w.get());

    QTemporaryDir out;
    // Schedules, before the modal viewer opens, a zero-delay task that runs inside the viewer's
    // event loop. It waits until the pages are rendered, writes them to the PDF and closes the
    // viewer so that the click returns.
    auto capture = [&out](const QString& name) {
        const QString pdf = out.filePath(name);
        QTimer::singleShot(0, [pdf] {
            // If no report viewer is the active modal widget when the task runs, nothing is
            // written and reading the PDF later finds no text.
            if (auto* viewer = qobject_cast<TfrmVisualizarRelatorio*>(QApplication::activeModalWidget())) {
                waitUntil([viewer] { return !viewer->isBusy() && viewer->pageCount() > 0; });
                viewer->document().writePdf(pdf);
                viewer->close();
            }
        });
        return pdf;
    };
    dialogs.clear();
    const QString form = capture(QStringLiteral("nota.pdf"));
    QTest::mouseClick(w->btnImprimir, Qt::LeftButton);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    // Printing sets the system's e-mail recipient from the customer's e-mail address.
    EXPECT_EQ(sistema->EmailRecipientAddress, QStringLiteral("acme@example.com"));
    // Printing moves the invoice to state 'E'.
    EXPECT_EQ(kestrel->tblNotas.value(QStringLiteral("TP_SITUACAO")).toString(), QStringLiteral("E"));
    // One row is recorded for the printed form, named after the series.
    EXPECT_EQ(count(QStringLiteral("SIS_RELATORIOS"), QStringLiteral("TX_RELATORIO = :N"),
                    {{QStringLiteral("N"), QStringLiteral("Formulário de Notas de Serviço - Série: UNICA")}}),
              1);
    const QString text = readPdf(form).text;
    // The figures come from the taxes entered above: IRRF 1,5 % of 1.000 = 15, ISS 5 % = 50, and
    // the net value is 1.000 − 15 − 50 = 935.
    for (const char* expected : {"NOTA FISCAL DE SERVIÇOS", "00001", "ACME SERVIÇOS LTDA", "11.222.333/0001-81",
                                 "Manutenção predial", "1.000,00", "RETENÇÕES:", "IRRF - 1,50% - R$ 15,00",
                                 "ISS - 5,00% - R$ 50,00", "VALOR LÍQUIDO: 935,00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // When the variable is set, the PDF is copied into the folder it names so it can be looked at
    // by hand.
    if (qEnvironmentVariableIsSet("KESTREL_KEEP_PDF"))
        QFile::copy(form, qEnvironmentVariable("KESTREL_KEEP_PDF") + QStringLiteral("/nota.pdf"));

    // The DARF prints the assessment and due dates, so both are written straight to the table and
    // the dataset is refreshed to pick them up.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE SRV_NOTAS SET DT_IRRF = '2025-04-20', DT_APURACAO = '2025-03-31'")));
    kestrel->tblNotas.refresh();
    dialogs.clear();
    // The taxes page is open while the invoice is being modified.
    click(w->navPrincipal, DBNavigator::Edit);
    w->pcClientes->setCurrentWidget(w->tabImpostos);
    const QString darf = capture(QStringLiteral("darf.pdf"));
    // The capture task was scheduled before this click, so the viewer is closed by that task and
    // the click returns.
    QTest::mouseClick(w->btnImprimirDARF, Qt::LeftButton);
    dialogs.answers.enqueue(true);
    // Cancelling with changes pending asks for confirmation. The queued answer accepts it and
    // drops the edit.
    click(w->navPrincipal, DBNavigator::Cancel);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Deseja cancelar as modificações?")});
    const QString d = readPdf(darf).text;
    // The DARF carries the customer, the tax number, both dates and the 15,00 withheld as IRRF.
    for (const char* expected : {"MINISTÉRIO DA FAZENDA", "SECRETARIA DA RECEITA FEDERAL",
                                 "Documento de Arrecadação de Receitas Federais", "DARF", "1708",
                                 "ACME SERVIÇOS LTDA", "11.222.333/0001-81", "31/03/2025", "20/04/2025", "15,00"})
        EXPECT_TRUE(d.contains(QString::fromUtf8(expected))) << expected << "\n" << d.toStdString();
    if (qEnvironmentVariableIsSet("KESTREL_KEEP_PDF"))
        QFile::copy(darf, qEnvironmentVariable("KESTREL_KEEP_PDF") + QStringLiteral("/darf.pdf"));
}

} // namespace

namespace {

// Checks loading the cost centre's contract pattern, repricing material lines from a price table,
// deleting a line with Ctrl+Del, and refreshing line descriptions from the service catalogue.
TEST_F(NotasTest, ContractPatternPriceTableAndCatalogDescriptions) {
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SRV_NATUREZA (ID_NATUREZA, TX_CODIGO, TX_DESCRICAO) VALUES "
                                    "(11, '7.02', 'Execução de obras')")));
    // Contract 21 is tied to cost centre 501. It supplies the fiscal nature 7.02, an 11 % retained
    // INSS on a 100 % base, and one 1.000 labour line.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO HDS_CONTRATOS (ID_CONTRATO, TX_DESCRICAO, ID_CENTROCUSTO, "
                                    "TL_DESCRICAO, ID_NATUREZA, PR_INSS, TP_INSS_RETIDO, PR_INSS_BASE) VALUES "
                                    "(21, 'Terceirização', 501, 'Mão de obra terceirizada', 11, 11, 'S', 100)")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO HDS_CONTRATOS_SERVICOS (ID_ITEM, ID_CONTRATO, TX_DESCRICAO, "
                                    "TX_UNIDADE, NR_QUANTIDADE, VL_UNITARIO, VL_TOTAL) VALUES (1, 21, 'Vigilância', "
                                    "'MES', 1, 1000, 1000)")));
    // Product 31 sells at 50 in table A and at 65 in table B. The stock configuration names the
    // tables "Varejo" and "Atacado".
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO STR_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, VL_VENDA_A, "
                                    "VL_VENDA_B) VALUES (31, 'P1', 'Uniforme', 50, 65)")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO STR_CONFIGURACAO (ID_CONFIGURACAO, TX_TABELA_A, TX_TABELA_B) "
                                    "VALUES (1, 'Varejo', 'Atacado')")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SRV_SERVICOS (ID_SERVICO, CD_SERVICO, TX_DESCRICAO) VALUES "
                                    "(41, 'S1', 'Vigilância patrimonial 24h')")));
    // These datasets were opened before the inserts, so they are refreshed to see the new rows.
    kestrel->tblProdutos.refresh();
    kestrel->tblConfiguracaoEstoque.refresh();
    kestrel->tblNatureza.refresh();
    auto w = openNotas(1);
    click(w->navPrincipal, DBNavigator::Insert);
    ASSERT_TRUE(choose(w->cbxCliente, QStringLiteral("ACME SERVIÇOS LTDA")));
    // The queued "yes" answers the prompt to load the pattern, which appears when the cost centre
    // is chosen.
    dialogs.answers.enqueue(true);
    ASSERT_TRUE(choose(w->cbxCentroCusto, QStringLiteral("OBRAS")));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Deseja carregar o padrão de nota de serviços?")});
    EXPECT_EQ(w->cbxCodigoFiscal->currentText(), QStringLiteral("7.02"));
    EXPECT_EQ(kestrel->tblNotasServicos.recordCount(), 1);
    // The pattern brings the fiscal code, one labour line and INSS of 11 % of 1.000 = 110.
    EXPECT_DOUBLE_EQ(nota("VL_INSS"), 110.0);
    // Leaving the box again with the same cost centre asks nothing more.
    dialogs.clear();
    // Choosing the same cost centre again does not ask again, since the prompt appears only when
    // the value changes.
    ASSERT_TRUE(choose(w->cbxCentroCusto, QStringLiteral("OBRAS")));
    EXPECT_TRUE(dialogs.texts().isEmpty());

    // A material line, then the price table "Atacado" re-prices it.
    w->pcClientes->setCurrentWidget(w->tabInsumos);
    // (A line of a catalogue product, as an order would bring it.)
    Dataset& produtos = kestrel->tblNotasProdutos;
    // The line is added through the dataset so that it carries a product key, which lines typed in
    // the grid would lack. The table change reprices only lines that have one.
    ASSERT_TRUE(produtos.append());
    produtos.setValue(QStringLiteral("ID_PRODUTO"), 31);
    produtos.setValue(QStringLiteral("TX_DESCRICAO"), QStringLiteral("Uniforme"));
    produtos.setValue(QStringLiteral("NR_QUANTIDADE"), 2);
    produtos.setValue(QStringLiteral("VL_UNITARIO"), 50);
    ASSERT_TRUE(produtos.post());
    dialogs.clear();
    dialogs.answers.enqueue(true);
    // After confirmation, table B prices the line at 2 × 65 = 130, and the invoice total becomes
    // 1.000 + 130 = 1.130.
    ASSERT_TRUE(choose(w->cbxTabela, QStringLiteral("Atacado")));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral(
                                   "Todos os valores dos produtos serão alterados para a tabela selecionada. Confirma?")});
    EXPECT_DOUBLE_EQ(produtos.value(QStringLiteral("VL_TOTAL")).toDouble(), 130.0);
    EXPECT_DOUBLE_EQ(nota("VL_TOTAL"), 1130.0);

    // Ctrl+Del on the line asks, deletes and re-sums.
    w->grdProdutos->setFocus();
    dialogs.clear();
    dialogs.answers.enqueue(true);
    // After confirmation, Ctrl+Del deletes the current material line and the total falls back to
    // the 1.000 of labour.
    QTest::keyClick(w->grdProdutos, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Deseja apagar este registro?")});
    EXPECT_EQ(produtos.recordCount(), 0);
    EXPECT_DOUBLE_EQ(nota("VL_TOTAL"), 1000.0);
    save(w.get());

    // "Acertar Serviços": lines of a catalogue service take its current description.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE SRV_NOTAS_SERVICOS SET ID_SERVICO = 41")));
    // Each line linked to a catalogue service has its description replaced with the service's
    // current description.
    w->mnuAcertarServicos->trigger();
    EXPECT_EQ(scalar(QStringLiteral("SELECT TX_DESCRICAO FROM SRV_NOTAS_SERVICOS")).toString(),
              QStringLiteral("Vigilância patrimonial 24h"));
}

} // namespace
