/*
 * Drives the report preview window end to end: generating pages from an in-memory pipeline, zoom
 * and page navigation, printing, mailing the report as a PDF, regenerating after the designer, and
 * the modal and viewer-less entry points. SetUp sets the company name in the database, fills the
 * pipeline with rows, builds a Report with a built-in list layout and deletes any leftover mail
 * PDF. open() shows a window and returns only after its generated signal. Mail is tested through a
 * local SMTP test server and through the desktop-client path chosen by the attachment probe, which
 * TearDown resets.
 */
#include "ReportsFixture.h"
#include "SmtpTestServer.h"

#include "reports/PreviewReport.h"
#include "reports/SendMail.h"
#include "reports/frmVisualizarRelatorio.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

// "Relação de Teste": the company name and program version in the header, one line per row
// (written with the shorthands the windows use for their built-in layouts).
ReportTemplate listLayout(const QString& title) {
    using E = ReportElement;
    ReportTemplate t;
    // The header's title label is the first item placed on page one, and later tests read it back
    // to tell which layout was used.
    t.pageHeader =
        ReportBand::of(12, {E::label(title, 0, 0, 80).bold(),
                            E::fieldOf(QStringLiteral("Empresa.TX_NOME"), 0, 6, 80),
                            E::fieldOf(QStringLiteral("Sistema.CD_VERSAO"), 100, 6, 30)});
    t.pageFooter =
        ReportBand::of(6, {E::system(QStringLiteral("Página {page} de {pages}"), 0, 0, 80)});
    t.body.pipeline = QStringLiteral("Linhas");
    t.body.detail = ReportBand::of(6, {E::fieldOf(QStringLiteral("TX_NOME"), 0, 0, 80)});
    return t;
}

// Only the key press is sent, with no release, and the tests rely on it alone to apply the zoom
// and page boxes.
void pressEnter(QWidget* w) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
}

class ViewerTest : public ReportsTest {
protected:
    void SetUp() override {
        ReportsTest::SetUp();
        ASSERT_TRUE(sistema->connection().execute(
            QStringLiteral("UPDATE SIS_EMPRESA SET TX_NOME = 'Oficina Mecânica Ação Ltda'")));
        // With this layout, 200 rows fill more than three pages, which the navigation and
        // print-range tests need.
        fill(200);
        report.templateName = QStringLiteral("Relação de Teste");
        report.builtIn = listLayout(QStringLiteral("Relação de Teste"));
        report.pipelines.add(&rows);
        // The file is deleted first so that the e-mail tests can tell whether the window wrote it.
        QFile::remove(TfrmVisualizarRelatorio::mailPdfPath());
    }
    void TearDown() override {
        // The probe is set back to empty after each test, so one test's choice of mail path does
        // not carry into the next.
        setAttachmentProbe({});
        ReportsTest::TearDown();
    }
    void fill(int n) {
        rows.clear();
        for (int i = 1; i <= n; ++i)
            rows.addRow({QStringLiteral("Cliente %1").arg(i)});
    }
    std::unique_ptr<TfrmVisualizarRelatorio> open() {
        auto v = std::make_unique<TfrmVisualizarRelatorio>(context, report);
        v->show();
        bool done = false;
        // Only while waiting here: a later regeneration must not reach this frame's flag.
        const QMetaObject::Connection c = QObject::connect(
            v.get(), &TfrmVisualizarRelatorio::generated, [&done] { done = true; });
        EXPECT_TRUE(waitUntil([&] { return done; }));
        QObject::disconnect(c);
        return v;
    }
    int storedRows() {
        return sistema->connection()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM SIS_RELATORIOS"))
            .toInt();
    }
    // One TX_NOME column under the name Linhas, matching body.pipeline and the detail field of
    // listLayout.
    MemoryPipeline rows{QStringLiteral("Linhas"), {QStringLiteral("TX_NOME")}};
    Report report;
};

// On first open the window stores one template row and lands on page 1 at page width, with the
// zoom box showing zoomPercent(). The header items show that the company name and program version
// reach the page.
TEST_F(ViewerTest, OpensOnPageOneAtPageWidthAndStoresTheTemplateOnFirstUse) {
    auto v = open();
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Relação de Teste"));
    EXPECT_EQ(storedRows(), 1);
    ASSERT_GT(v->pageCount(), 3);
    EXPECT_EQ(v->currentPage(), 1);
    EXPECT_EQ(v->edtPagina->text(), QStringLiteral("1"));
    EXPECT_TRUE(v->btnLarguraPagina->isChecked());
    EXPECT_FALSE(v->btnPaginaInteira->isChecked());
    EXPECT_EQ(v->zoomMode(), TfrmVisualizarRelatorio::Zoom::PageWidth);
    EXPECT_EQ(v->edtZoom->text(), QStringLiteral("%1 %").arg(v->zoomPercent()));
    EXPECT_FALSE(v->btnCancelar->isEnabled());
    EXPECT_EQ(v->btnCancelar->toolTip(), QStringLiteral("Cancelar o Relatório"));
    EXPECT_EQ(v->btnEditar->toolTip(), QStringLiteral("Editar o Relatório"));
    EXPECT_FALSE(v->pnlEmail->isVisible());
    EXPECT_EQ(v->statusText(), QStringLiteral("Página 1 de %1").arg(v->pageCount()));
    QStringList texts;
    for (const ReportItem& it : v->document().pages[0].items)
        texts << it.text;
    EXPECT_TRUE(texts.contains(QStringLiteral("Oficina Mecânica Ação Ltda")));
    EXPECT_TRUE(texts.contains(QStringLiteral("1.0.0")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Página 1 de %1").arg(v->pageCount())));
    v->close();
    EXPECT_FALSE(v->isVisible());

    // A layout changed in the database is what the next preview uses; no second row is added.
    ReportTemplate changed = listLayout(QStringLiteral("Relação Alterada"));
    // After the row is changed the next preview uses it, and storedRows() stays at 1, so no second
    // row is inserted.
    ASSERT_TRUE(sistema->connection().execute(
        QStringLiteral("UPDATE SIS_RELATORIOS SET TL_RELATORIO = :T WHERE TX_RELATORIO = :N"),
        {{"T", QString::fromLatin1(changed.toBytes())}, {"N", report.templateName}}));
    auto again = open();
    EXPECT_EQ(storedRows(), 1);
    EXPECT_EQ(again->document().pages[0].items[0].text, QStringLiteral("Relação Alterada"));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(ViewerTest, ZoomAndPageBoxesWithTheirEnterRules) {
    auto v = open();
    const int n = v->pageCount();
    // A typed percentage applied with Enter replaces the zoom and clears all three preset buttons.
    // An empty zoom box then falls back to 100.
    v->edtZoom->setText(QStringLiteral("250 %"));
    pressEnter(v->edtZoom);
    EXPECT_EQ(v->zoomPercent(), 250);
    EXPECT_EQ(v->edtZoom->text(), QStringLiteral("250 %"));
    EXPECT_FALSE(v->btnLarguraPagina->isChecked() || v->btnPaginaInteira->isChecked() ||
                 v->btn100->isChecked());
    v->edtZoom->clear();
    pressEnter(v->edtZoom);
    EXPECT_EQ(v->zoomPercent(), 100);

    v->btnPaginaInteira->trigger();
    EXPECT_TRUE(v->btnPaginaInteira->isChecked());
    EXPECT_FALSE(v->btnLarguraPagina->isChecked());
    const int whole = v->zoomPercent();
    v->btnLarguraPagina->trigger();
    EXPECT_GT(v->zoomPercent(), whole); // a portrait page: its width is the tighter fit
    EXPECT_EQ(v->edtZoom->text(), QStringLiteral("%1 %").arg(v->zoomPercent()));
    v->btn100->trigger();
    EXPECT_EQ(v->zoomPercent(), 100);

    // Navigation stops at both ends: Next on the last page and a page number past the end both
    // stay on n.
    v->edtPagina->setText(QStringLiteral("3"));
    pressEnter(v->edtPagina);
    EXPECT_EQ(v->currentPage(), 3);
    v->btnProxima->trigger();
    EXPECT_EQ(v->currentPage(), 4);
    EXPECT_EQ(v->edtPagina->text(), QStringLiteral("4"));
    v->btnAnterior->trigger();
    EXPECT_EQ(v->currentPage(), 3);
    v->btnUltima->trigger();
    EXPECT_EQ(v->currentPage(), n);
    v->btnProxima->trigger();
    EXPECT_EQ(v->currentPage(), n);
    v->edtPagina->setText(QStringLiteral("99999"));
    pressEnter(v->edtPagina);
    EXPECT_EQ(v->currentPage(), n);
    v->btnPrimeira->trigger();
    EXPECT_EQ(v->currentPage(), 1);
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // An empty page box is the input that raises an error dialog. The page stays at n and the box
    // is rewritten with it.
    v->btnUltima->trigger();
    v->edtPagina->clear();
    pressEnter(v->edtPagina);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("'' não é um valor inteiro válido.")});
    EXPECT_EQ(dialogs.shown[0].kind, Dialogs::Kind::Error);
    EXPECT_EQ(v->currentPage(), n);
    EXPECT_EQ(v->edtPagina->text(), QString::number(n));
}

// 30000 rows make generation long enough to catch it part way. On the second progress report the
// handler checks the busy state, tries to close while busy and presses Cancelar. generated still
// fires, leaving an incomplete document of fewer than 30000 / 40 = 750 pages.
TEST_F(ViewerTest, BusyWhileGeneratingClosingRefusedCancelStops) {
    fill(30000);
    auto v = std::make_unique<TfrmVisualizarRelatorio>(context, report);
    bool sawBusy = false, closedWhileBusy = true, done = false;
    int progressCalls = 0;
    QObject::connect(v.get(), &TfrmVisualizarRelatorio::progressed, [&](int pages) {
        // The first progress call is skipped so generation is already under way when the checks
        // run, and a call reporting no pages is ignored too.
        if (++progressCalls != 2 || pages < 1) return;
        sawBusy = v->isBusy() && v->btnCancelar->isEnabled() && !v->edtZoom->isEnabled() &&
                  !v->edtPagina->isEnabled();
        v->close();
        closedWhileBusy = !v->isVisible();
        v->btnCancelar->click();
    });
    QObject::connect(v.get(), &TfrmVisualizarRelatorio::generated, [&done] { done = true; });
    v->show();
    // The two-minute limit allows for a cancel that does not take and generation running through
    // all rows.
    ASSERT_TRUE(waitUntil([&] { return done; }, 120000));
    EXPECT_TRUE(sawBusy);
    EXPECT_FALSE(closedWhileBusy);
    // complete is false because the cancel cut the document short.
    EXPECT_FALSE(v->document().complete);
    EXPECT_LT(v->pageCount(), 30000 / 40);
    EXPECT_FALSE(v->isBusy());
    EXPECT_FALSE(v->btnCancelar->isEnabled());
    EXPECT_TRUE(v->edtZoom->isEnabled());
    v->close();
    EXPECT_FALSE(v->isVisible());
}

TEST_F(ViewerTest, PrintGoesThroughThePrinterChosen) {
    auto v = open();
    const QString out = path(QStringLiteral("impresso.pdf"));
    int offered = 0;
    // The chooser is what the window calls before printing: it records the page count offered,
    // sends output to a PDF file and limits the range to pages 2 to 3, so the PDF must hold
    // exactly those two pages with their own footers.
    v->setPrinterChooser([&](QPrinter& printer, int pages) {
        offered = pages;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
        return true;
    });
    v->btnImprimir->trigger();
    EXPECT_EQ(offered, v->pageCount());
    const PdfText pdf = readPdf(out);
    EXPECT_EQ(pdf.pages, 2);
    EXPECT_TRUE(pdf.text.contains(QStringLiteral("Página 2 de %1").arg(v->pageCount())));
    EXPECT_TRUE(pdf.text.contains(QStringLiteral("Página 3 de %1").arg(v->pageCount())));
    EXPECT_FALSE(v->isBusy());
}

// The recipient name and the subject are filled in from the settings and the report title. With no
// address, Enviar shows one error and neither writes the mail PDF nor hands anything to a mail
// client, and a second trigger of btnEmail hides the panel.
TEST_F(ViewerTest, EmailPanelRefusesAnEmptyAddressWithoutWritingThePdf) {
    sistema->EmailRecipientName = QStringLiteral("Maria Cliente");
    sistema->EmailRecipientAddress = QString();
    auto v = open();
    v->btnEmail->trigger();
    EXPECT_TRUE(v->pnlEmail->isVisible());
    EXPECT_EQ(v->edtNome->text(), QStringLiteral("Maria Cliente"));
    EXPECT_EQ(v->edtAssunto->text(), QStringLiteral("Relação de Teste"));
    v->btnEnviar->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Informe o e-mail do destinatário.")});
    EXPECT_EQ(dialogs.shown[0].kind, Dialogs::Kind::Error);
    EXPECT_FALSE(QFile::exists(TfrmVisualizarRelatorio::mailPdfPath()));
    EXPECT_TRUE(dialogs.mails.isEmpty());
    v->btnEmail->trigger();
    EXPECT_FALSE(v->pnlEmail->isVisible());
}

// The company account points at the local test server, so the PDF goes out over SMTP as the
// relatorio.pdf attachment. The attachment is saved and read back, and its page count and text
// must match the preview, including the last row.
TEST_F(ViewerTest, EnviarMailsThePdfThroughTheCompanyAccount) {
    SmtpTestServer server;
    ASSERT_TRUE(sistema->connection().execute(
        QStringLiteral("UPDATE SIS_EMPRESA SET TX_EMAIL_CONTA = 'oficina@example.com', "
                       "TX_EMAIL_SMTP = '127.0.0.1', "
                       "TX_EMAIL_SMTP_PORTA = :P"),
        {{"P", server.port()}}));
    sistema->EmailRecipientAddress = QStringLiteral("cliente@example.com");
    auto v = open();
    v->btnEmail->trigger();
    v->memMensagem->setPlainText(QStringLiteral("Segue o relatório."));
    v->btnEnviar->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Email enviado pelo OUTLOOK")});
    const auto got = server.messages();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].to, "<cliente@example.com>");
    const QByteArray pdf = attachmentOf(got[0].data, "relatorio.pdf");
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    QFile received(path(QStringLiteral("recebido.pdf")));
    ASSERT_TRUE(received.open(QIODevice::WriteOnly));
    received.write(pdf);
    received.close();
    const PdfText text = readPdf(received.fileName());
    EXPECT_EQ(text.pages, v->pageCount());
    EXPECT_TRUE(text.text.contains(QStringLiteral("Cliente 200")));
    EXPECT_TRUE(text.text.contains(QStringLiteral("Oficina Mecânica Ação Ltda")));
}

TEST_F(ViewerTest, EnviarHandsThePdfToTheDesktopClient) {
    // With the attachment probe answering true, Enviar takes the desktop-client path: it writes
    // the PDF to mailPdfPath() and passes it to the dialogs with the report title as subject.
    setAttachmentProbe([] { return true; });
    sistema->EmailRecipientAddress = QStringLiteral("cliente@example.com");
    auto v = open();
    v->btnEmail->trigger();
    v->btnEnviar->click();
    ASSERT_EQ(dialogs.mails.size(), 1);
    EXPECT_EQ(dialogs.mails[0].attachments, QStringList{TfrmVisualizarRelatorio::mailPdfPath()});
    EXPECT_EQ(dialogs.mails[0].subject, QStringLiteral("Relação de Teste"));
    // The client only opens the message: the user sends it from there.
    EXPECT_EQ(dialogs.lastText(),
              QStringLiteral("A mensagem foi aberta no programa de e-mail com o relatório "
                             "anexado. Confira e envie por ele."));
    EXPECT_EQ(readPdf(TfrmVisualizarRelatorio::mailPdfPath()).pages, v->pageCount());

    // A cancelled client result is reported as the generic send failure.
    dialogs.mailResult = Dialogs::MailResult::Cancelled;
    v->btnEnviar->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Problema no envio do Email"));
}

// The message goes out while the window stays live: the bar moves, closing is refused and
// the toolbar's "Cancelar" stops a server that keeps silent. A server that refuses says why.
TEST_F(ViewerTest, EnviarRunsInTheBackgroundAndCancelarStopsIt) {
    // The silent server never answers, so the send hangs until cancelled. The timer waits for the
    // sending status text, checks the busy state, tries to close and presses Cancelar.
    SmtpTestServer silent(SmtpTestServer::Mode::Silent);
    ASSERT_TRUE(sistema->connection().execute(
        QStringLiteral("UPDATE SIS_EMPRESA SET TX_EMAIL_CONTA = 'oficina@example.com', "
                       "TX_EMAIL_SMTP = '127.0.0.1', TX_EMAIL_SMTP_PORTA = :P"),
        {{"P", silent.port()}}));
    sistema->EmailRecipientAddress = QStringLiteral("cliente@example.com");
    auto v = open();
    v->btnEmail->trigger();
    bool sawSending = false, closeRefused = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (v->statusText() != QStringLiteral("Enviando o e-mail...")) return;
        sawSending = v->isBusy() && v->btnCancelar->isEnabled() && !v->btnEnviar->isEnabled();
        closeRefused = !v->close() && v->isVisible();
        poll.stop();
        v->btnCancelar->click();
    });
    poll.start();
    // click() returns only after the send ends, so the timer fires while it runs, which needs the
    // window to keep handling events while sending.
    v->btnEnviar->click();
    poll.stop();
    EXPECT_TRUE(sawSending);
    EXPECT_TRUE(closeRefused);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Problema no envio do Email")});
    EXPECT_FALSE(v->isBusy());
    EXPECT_FALSE(v->btnCancelar->isEnabled());

    // A server created and destroyed at once leaves a port with nothing listening. The next send
    // is refused and reported with its host and port before the generic failure.
    int closedPort = 0;
    {
        SmtpTestServer gone;
        closedPort = gone.port();
    }
    ASSERT_TRUE(sistema->connection().execute(
        QStringLiteral("UPDATE SIS_EMPRESA SET TX_EMAIL_SMTP_PORTA = :P"), {{"P", closedPort}}));
    dialogs.clear();
    v->btnEnviar->click();
    EXPECT_EQ(dialogs.texts(),
              (QStringList{QStringLiteral("O servidor de e-mail \"127.0.0.1\" recusou a conexão "
                                          "na porta %1. Confira o servidor e a porta SMTP no "
                                          "cadastro da empresa.")
                               .arg(closedPort),
                           QStringLiteral("Problema no envio do Email")}));
    // With nothing running any more, close() is accepted.
    EXPECT_TRUE(v->close());
}

// A PDF that cannot be written whole is an error with a message, leaves no file and is
// never mailed: the e-mail's PDF, a print to a PDF file and a report straight to PDF.
// (The tests run as root, whom folder permissions do not stop: the folder is a file.)
TEST_F(ViewerTest, APdfThatCannotBeWrittenIsAnErrorAndNeverMailed) {
    SmtpTestServer server;
    ASSERT_TRUE(sistema->connection().execute(
        QStringLiteral("UPDATE SIS_EMPRESA SET TX_EMAIL_CONTA = 'oficina@example.com', "
                       "TX_EMAIL_SMTP = '127.0.0.1', TX_EMAIL_SMTP_PORTA = :P"),
        {{"P", server.port()}}));
    const QString notAFolder = path(QStringLiteral("arquivo.txt"));
    {
        QFile f(notAFolder);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("não é uma pasta");
    }
    auto cannotCreate = [](const QString& file) {
        return QStringLiteral("Não foi possível criar o arquivo \"%1\": a pasta não existe ou "
                              "não permite gravação.")
            .arg(file);
    };
    sistema->EmailRecipientAddress = QStringLiteral("cliente@example.com");
    auto v = open();
    v->btnEmail->trigger();
    const QByteArray tmpdir = qgetenv("TMPDIR");
    // TMPDIR points at a plain file, so mailPdfPath() resolves under it and the PDF cannot be
    // created there.
    qputenv("TMPDIR", notAFolder.toUtf8());
    // The path is read while TMPDIR is changed because mailPdfPath() follows it. TMPDIR is
    // restored right after the click, before any ASSERT could end the test early and leave it
    // changed.
    const QString mailPdf = TfrmVisualizarRelatorio::mailPdfPath();
    v->btnEnviar->click();
    if (tmpdir.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmpdir);
    // canonicalFilePath() resolves links in the temporary path so that the prefix comparison
    // matches what the window built.
    ASSERT_TRUE(mailPdf.startsWith(QFileInfo(notAFolder).canonicalFilePath() + QLatin1Char('/')));
    EXPECT_EQ(dialogs.texts(),
              (QStringList{cannotCreate(mailPdf), QStringLiteral("Problema no envio do Email")}));
    EXPECT_EQ(dialogs.shown[0].kind, Dialogs::Kind::Error);
    EXPECT_TRUE(server.messages().isEmpty());
    EXPECT_TRUE(dialogs.mails.isEmpty());

    dialogs.clear();
    // Printing to a file inside the non-folder fails with the same message, and the window is left
    // not busy.
    const QString printed = notAFolder + QStringLiteral("/impresso.pdf");
    v->setPrinterChooser([&](QPrinter& printer, int) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        return true;
    });
    v->btnImprimir->trigger();
    EXPECT_EQ(dialogs.texts(), QStringList{cannotCreate(printed)});
    EXPECT_FALSE(v->isBusy());

    dialogs.clear();
    const QString direct = notAFolder + QStringLiteral("/direto.pdf");
    // ReportToPdf reports the same error through the dialogs, returns false and leaves no file.
    EXPECT_FALSE(ReportToPdf(*sistema, report, direct));
    EXPECT_EQ(dialogs.texts(), QStringList{cannotCreate(direct)});
    EXPECT_FALSE(QFile::exists(direct));
}

// "Editar" opens the designer on the report; when it closes, the report is generated
// again from the template's row as the designer left it.
TEST_F(ViewerTest, EditarOpensTheDesignerAndRegeneratesFromTheRow) {
    auto v = open();
    const ReportTemplate changed = listLayout(QStringLiteral("Relação Editada"));
    QString designerTitle;
    QTimer poll;
    poll.setInterval(20);
    // The timer finds the visible designer by class name, records its title, rewrites the row as a
    // designer save would, then closes it. Because click() returns after the designer closes, the
    // viewer has regenerated from the row by the time the checks run.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->inherits("TfrmEditarRelatorio")) {
                designerTitle = w->windowTitle();
                ASSERT_TRUE(sistema->connection().execute(
                    QStringLiteral(
                        "UPDATE SIS_RELATORIOS SET TL_RELATORIO = :T WHERE TX_RELATORIO = :N"),
                    {{"T", QString::fromLatin1(changed.toBytes())}, {"N", report.templateName}}));
                w->close();
                poll.stop();
                return;
            }
        }
    });
    poll.start();
    v->btnEditar->click();
    EXPECT_EQ(designerTitle, QStringLiteral("Editar Relatório"));
    EXPECT_EQ(v->document().pages[0].items[0].text, QStringLiteral("Relação Editada"));
    EXPECT_TRUE(v->layout() == changed);
}

TEST_F(ViewerTest, PreviewReportShowsTheViewerModallyAndFreesIt) {
    QPointer<TfrmVisualizarRelatorio> seen;
    int pages = 0;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* v = qobject_cast<TfrmVisualizarRelatorio*>(QApplication::activeModalWidget());
        // PreviewReport runs modally, so the check runs from a timer. It waits until the modal
        // viewer is idle with pages, checks that it is modal and maximized, then closes it.
        if (!v || v->isBusy() || v->pageCount() == 0) return;
        seen = v;
        pages = v->pageCount();
        EXPECT_TRUE(v->isModal());
        EXPECT_TRUE(v->windowState() & Qt::WindowMaximized);
        v->close();
    });
    poll.start();
    PreviewReport(context, report);
    poll.stop();
    EXPECT_GT(pages, 0);
    // The QPointer is null once PreviewReport returns, so the viewer was deleted.
    EXPECT_TRUE(seen.isNull());
    EXPECT_EQ(storedRows(), 1);
}

TEST_F(ViewerTest, ReportToPdfWithoutTheViewer) {
    const QString file = path(QStringLiteral("direto.pdf"));
    // Without a viewer, ReportToPdf still stores the template on first use, and the last page's
    // footer reads "Página n de n".
    ASSERT_TRUE(ReportToPdf(*sistema, report, file));
    EXPECT_EQ(storedRows(), 1);
    const PdfText pdf = readPdf(file);
    EXPECT_GT(pdf.pages, 3);
    EXPECT_TRUE(pdf.text.contains(QStringLiteral("Oficina Mecânica Ação Ltda")));
    EXPECT_TRUE(pdf.text.contains(QStringLiteral("Página %1 de %1").arg(pdf.pages)));
}

} // namespace
