/*
 * Shows one report in a dialog with a toolbar, a hidden e-mail panel, a scrollable page view and a
 * status line. A one-shot timer loads the stored template and renders the report once the window
 * is up. Rendering, printing, PDF export and mailing all go through setBusy and progress. progress
 * pumps events, so a click on Cancelar can set m_cancel or call the mail cancel callback while the
 * work runs. Zoom is a mode (page width, whole page or a typed percent) that is reapplied on each
 * resize. Page moves clamp to the rendered count, and after the designer closes the template is
 * reread and the report rendered again.
 */
#include "reports/frmVisualizarRelatorio.h"

#include "forms/Dialogs.h"
#include "reports/DesignerEntry.h"
#include "reports/Report.h"
#include "reports/ReportPageView.h"
#include "reports/ReportRenderer.h"
#include "reports/ReportTemplateStore.h"
#include "reports/SendMail.h"
#include "reports/SystemPipelines.h"
#include "system/Context.h"
#include "system/dtmSistema.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The messages btnEnviarClick shows: no address, sent, opened in the mail program, and failure,
// which also covers a cancelled send.
const QString kNoAddress = QStringLiteral("Informe o e-mail do destinatário.");
const QString kSent = QStringLiteral("Email enviado pelo OUTLOOK");
const QString kOpened = QStringLiteral(
    "A mensagem foi aberta no programa de e-mail com o relatório anexado. Confira e envie por "
    "ele.");
const QString kNotSent = QStringLiteral("Problema no envio do Email");

// The cursor shape changes at once, not at the next mouse move.
void refreshCursor() {
    QCursor::setPos(QCursor::pos());
}

// Opens the standard print dialog with print-to-file and page ranges allowed. The range is bounded
// 1..pageCount with at least 1, so an empty document still gets a valid 1..1 range. It returns
// true only when the user accepts; the caller then reads the chosen range and output file back
// from `printer`.
bool defaultChooser(QPrinter& printer, int pageCount, QWidget* parent) {
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setMinMax(1, std::max(1, pageCount));
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

TfrmVisualizarRelatorio::TfrmVisualizarRelatorio(Context& context, Report& report, QWidget* parent)
    : QDialog(parent), m_context(context), m_report(report) {
    setObjectName(QStringLiteral("frmVisualizarRelatorio"));
    // The built-in layout stands until tmrInicioTimer replaces it with what the store returns.
    m_layout = report.builtIn;
    m_store = std::make_unique<ReportTemplateStore>(*context.sistema);
    m_system = std::make_unique<SystemPipelines>(*context.sistema);
    // The report's pipelines are copied into an owned set, so the system pipelines can be added
    // without touching report.pipelines.
    m_pipelines = std::make_unique<ReportPipelines>(report.pipelines);
    m_system->addTo(*m_pipelines);
    buildUi();
    // btnImprimirClick goes through m_chooser rather than the dialog itself, so the way a printer
    // is chosen can be swapped.
    m_chooser = [this](QPrinter& printer, int pages) {
        return defaultChooser(printer, pages, this);
    };
    // The template is loaded and the report generated once the window is on screen.
    m_tmrInicio = new QTimer(this);
    m_tmrInicio->setObjectName(QStringLiteral("tmrInicio"));
    m_tmrInicio->setSingleShot(true);
    m_tmrInicio->setInterval(1);
    connect(m_tmrInicio, &QTimer::timeout, this, &TfrmVisualizarRelatorio::tmrInicioTimer);
    m_tmrInicio->start();
}

TfrmVisualizarRelatorio::~TfrmVisualizarRelatorio() = default;

void TfrmVisualizarRelatorio::buildUi() {
    // From top to bottom: toolbar, e-mail panel, page area (which takes all spare height) and
    // status line, with no margins or spacing.
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("tlbBotoes"));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The caption doubles as the tooltip, so the text stays reachable when an icon later replaces
    // it.
    auto action = [this](const char* name, const QString& text) {
        QAction* a = m_toolbar->addAction(text);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(text);
        return a;
    };
    btnImprimir = action("btnImprimir", QStringLiteral("Imprimir Windows"));
    m_toolbar->addSeparator();
    btnPaginaInteira = action("btnPaginaInteira", QStringLiteral("Página Inteira"));
    btnLarguraPagina = action("btnLarguraPagina", QStringLiteral("Largura da Página"));
    btn100 = action("btn100", QStringLiteral("100%"));
    m_zoomGroup = new QActionGroup(this);
    // ExclusiveOptional lets edtZoomEnter uncheck all three buttons when a typed percentage is in
    // force.
    m_zoomGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (QAction* a : {btnPaginaInteira, btnLarguraPagina, btn100}) {
        a->setCheckable(true);
        m_zoomGroup->addAction(a);
    }
    // Page width is the starting mode; tmrInicioTimer sets the same mode before the first render.
    btnLarguraPagina->setChecked(true);
    m_toolbar->addSeparator();
    btnPrimeira = action("btnPrimeira", QStringLiteral("Primeira Página"));
    btnAnterior = action("btnAnterior", QStringLiteral("Página Anterior"));
    btnProxima = action("btnProxima", QStringLiteral("Próxima Página"));
    btnUltima = action("btnUltima", QStringLiteral("Última Página"));
    m_toolbar->addSeparator();
    btnEmail = action("btnEmail", QStringLiteral("Enviar Relatório por E-Mail"));
    m_toolbar->addSeparator();
    edtZoom = new QLineEdit(this);
    edtZoom->setObjectName(QStringLiteral("edtZoom"));
    // The mask takes up to three digits, and edtZoomEnter keeps only the digits, so values run
    // 0..999, with 0 or blank read as 100.
    edtZoom->setInputMask(QStringLiteral("000 %"));
    edtZoom->setFixedWidth(edtZoom->fontMetrics().horizontalAdvance(QStringLiteral("0000 %")) + 16);
    m_toolbar->addWidget(edtZoom);
    edtPagina = new QLineEdit(this);
    edtPagina->setObjectName(QStringLiteral("edtPagina"));
    edtPagina->setInputMask(QStringLiteral("00000"));
    edtPagina->setFixedWidth(edtPagina->fontMetrics().horizontalAdvance(QStringLiteral("000000")) +
                             16);
    m_toolbar->addWidget(edtPagina);
    auto* spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolbar->addWidget(spacer);
    btnEditar = new QToolButton(this);
    btnEditar->setObjectName(QStringLiteral("btnEditar"));
    btnEditar->setText(QStringLiteral("Editar"));
    btnEditar->setToolTip(QStringLiteral("Editar o Relatório"));
    m_toolbar->addWidget(btnEditar);
    btnCancelar = new QToolButton(this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setText(QStringLiteral("Cancelar"));
    btnCancelar->setToolTip(QStringLiteral("Cancelar o Relatório"));
    // Cancelar is enabled only while busy, and setBusy flips it. The arrow cursor keeps it from
    // showing the wait cursor the toolbar gets then.
    btnCancelar->setEnabled(false);
    btnCancelar->setCursor(Qt::ArrowCursor);
    m_toolbar->addWidget(btnCancelar);
    // Icons where the desktop has them, so the toolbar fits; the captions stay as hints.
    const struct {
        QAction* action;
        QIcon icon;
    } icons[] = {
        {btnImprimir, QIcon::fromTheme(QStringLiteral("document-print"))},
        {btnPrimeira, style()->standardIcon(QStyle::SP_MediaSkipBackward)},
        {btnAnterior, style()->standardIcon(QStyle::SP_ArrowLeft)},
        {btnProxima, style()->standardIcon(QStyle::SP_ArrowRight)},
        {btnUltima, style()->standardIcon(QStyle::SP_MediaSkipForward)},
        {btnEmail, QIcon::fromTheme(QStringLiteral("mail-send"))},
    };
    for (const auto& i : icons) {
        // Where the theme or style has no icon, the action keeps its text-only caption.
        if (i.icon.isNull()) continue;
        i.action->setIcon(i.icon);
        // widgetForAction gives the button the toolbar made for the action; only actions that got
        // an icon switch to icon-only.
        if (auto* button = qobject_cast<QToolButton*>(m_toolbar->widgetForAction(i.action)))
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    root->addWidget(m_toolbar);

    pnlEmail = new QWidget(this);
    pnlEmail->setObjectName(QStringLiteral("pnlEmail"));
    auto* grid = new QGridLayout(pnlEmail);
    edtNome = new QLineEdit(pnlEmail);
    edtNome->setObjectName(QStringLiteral("edtNome"));
    edtEndereco = new QLineEdit(pnlEmail);
    edtEndereco->setObjectName(QStringLiteral("edtEndereco"));
    edtAssunto = new QLineEdit(pnlEmail);
    edtAssunto->setObjectName(QStringLiteral("edtAssunto"));
    memMensagem = new QPlainTextEdit(pnlEmail);
    memMensagem->setObjectName(QStringLiteral("memMensagem"));
    memMensagem->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memMensagem->setTabChangesFocus(true);
    // Tall enough for five lines of text plus 12 px of frame.
    memMensagem->setFixedHeight(memMensagem->fontMetrics().lineSpacing() * 5 + 12);
    btnEnviar = new QPushButton(QStringLiteral("Enviar"), pnlEmail);
    btnEnviar->setObjectName(QStringLiteral("btnEnviar"));
    // Keeps Enviar from becoming the dialog's default button, so Enter in one of the panel's
    // fields does not send the mail.
    btnEnviar->setAutoDefault(false);
    prbEnvio = new QProgressBar(pnlEmail);
    prbEnvio->setObjectName(QStringLiteral("prbEnvio"));
    prbEnvio->setTextVisible(false);
    grid->addWidget(new QLabel(QStringLiteral("Nome do Destinatário"), pnlEmail), 0, 0);
    grid->addWidget(edtNome, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Endereço do Destinatário"), pnlEmail), 1, 0);
    grid->addWidget(edtEndereco, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Assunto:"), pnlEmail), 2, 0);
    grid->addWidget(edtAssunto, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Mensagem:"), pnlEmail), 3, 0, Qt::AlignTop);
    grid->addWidget(memMensagem, 3, 1);
    auto* sendRow = new QHBoxLayout;
    sendRow->addWidget(btnEnviar);
    sendRow->addWidget(prbEnvio, 1);
    grid->addLayout(sendRow, 4, 1);
    // btnEmailClick toggles the panel.
    pnlEmail->setVisible(false);
    root->addWidget(pnlEmail);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("pnlPaginas"));
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_view = new ReportPageView;
    m_view->setBackgroundRole(QPalette::Dark);
    m_scroll->setWidget(m_view);
    // ReportPageView sizes itself from the zoom, and the scroll area scrolls it rather than
    // stretching it.
    m_scroll->setWidgetResizable(false);
    root->addWidget(m_scroll, 1);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("pnlStatus"));
    m_status->setFrameShape(QFrame::StyledPanel);
    m_status->setContentsMargins(6, 2, 6, 2);
    root->addWidget(m_status);

    connect(btnImprimir, &QAction::triggered, this, &TfrmVisualizarRelatorio::btnImprimirClick);
    connect(btnPaginaInteira, &QAction::triggered, this, [this] { setZoomMode(Zoom::WholePage); });
    connect(btnLarguraPagina, &QAction::triggered, this, [this] { setZoomMode(Zoom::PageWidth); });
    // Percent mode reads m_percent, so it is set before the mode switch triggers applyZoom.
    connect(btn100, &QAction::triggered, this, [this] {
        m_percent = 100;
        setZoomMode(Zoom::Percent);
    });
    connect(btnPrimeira, &QAction::triggered, this, [this] { goToPage(1); });
    // goToPage clamps, so Anterior on page 1 and Próxima on the last page stay where they are.
    connect(btnAnterior, &QAction::triggered, this, [this] { goToPage(currentPage() - 1); });
    connect(btnProxima, &QAction::triggered, this, [this] { goToPage(currentPage() + 1); });
    connect(btnUltima, &QAction::triggered, this, [this] { goToPage(pageCount()); });
    connect(btnEmail, &QAction::triggered, this, &TfrmVisualizarRelatorio::btnEmailClick);
    connect(edtZoom, &QLineEdit::returnPressed, this, &TfrmVisualizarRelatorio::edtZoomEnter);
    connect(edtPagina, &QLineEdit::returnPressed, this, &TfrmVisualizarRelatorio::edtPaginaEnter);
    connect(btnEditar, &QToolButton::clicked, this, &TfrmVisualizarRelatorio::btnEditarClick);
    connect(btnCancelar, &QToolButton::clicked, this, &TfrmVisualizarRelatorio::btnCancelarClick);
    connect(btnEnviar, &QPushButton::clicked, this, &TfrmVisualizarRelatorio::btnEnviarClick);

    // Page keys work wherever the focus is in the window.
    auto key = [this](QKeySequence seq, std::function<void()> f) {
        auto* s = new QShortcut(seq, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, [this, f] {
            if (!m_busy) f();
        });
    };
    key(QKeySequence(Qt::Key_PageDown), [this] { goToPage(currentPage() + 1); });
    key(QKeySequence(Qt::Key_PageUp), [this] { goToPage(currentPage() - 1); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { goToPage(1); });
    key(QKeySequence(Qt::CTRL | Qt::Key_End), [this] { goToPage(pageCount()); });
    resize(1000, 750);
}

void TfrmVisualizarRelatorio::showEvent(QShowEvent* event) {
    // The title is taken from the template name on every show.
    setWindowTitle(m_report.templateName);
    QDialog::showEvent(event);
}

void TfrmVisualizarRelatorio::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Each resize recomputes the page-width and whole-page zooms against the new viewport.
    if (m_view) applyZoom();
}

void TfrmVisualizarRelatorio::tmrInicioTimer() {
    // The timer is single shot already; stopping it keeps a second run out.
    m_tmrInicio->stop();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ReportTemplateStore::Loaded loaded =
        m_store->load(m_report.templateName, m_report.builtIn);
    m_layout = loaded.layout;
    QApplication::restoreOverrideCursor();
    // Nothing is rendered once the program is shutting down.
    if (m_context.sistema->programEnded()) return;
    if (loaded.source == ReportTemplateStore::Source::BuiltInUnreadable) {
        m_context.dialogs->message(
            QStringLiteral("O modelo \"%1\" gravado no banco de dados não pôde ser lido; o "
                           "relatório usa o modelo "
                           "padrão. Salve o modelo novamente no editor de relatórios.")
                .arg(m_report.templateName),
            Dialogs::Kind::Warning);
    }
    // Lets pending events, such as paints after the warning closes, run before generate holds the
    // thread for the render.
    QCoreApplication::processEvents();
    m_zoomMode = Zoom::PageWidth;
    btnLarguraPagina->setChecked(true);
    generate();
}

int TfrmVisualizarRelatorio::currentPage() const {
    // m_page is 0-based, while the result is 1-based, and it is 0 when there are no pages.
    return pageCount() == 0 ? 0 : m_page + 1;
}

int TfrmVisualizarRelatorio::zoomPercent() const {
    // Rounded to whole percent; for example, a zoom of 0.847 gives 85.
    return int(std::lround(m_view->zoom() * 100));
}

QString TfrmVisualizarRelatorio::statusText() const {
    return m_status->text();
}

QString TfrmVisualizarRelatorio::mailPdfPath() {
    // Not the program folder: several workstations may run the program from one shared
    // folder, and two of them mailing at once would send each other's reports.
    return QDir::tempPath() + QStringLiteral("/kestrel-%1-%2/relatorio.pdf")
                                  .arg(ComputerName())
                                  .arg(QCoreApplication::applicationPid());
}

void TfrmVisualizarRelatorio::setBusy(bool busy) {
    // m_busy blocks generate, printing, mailing, the designer, the shortcuts and closing until it
    // is cleared.
    m_busy = busy;
    edtZoom->setEnabled(!busy);
    edtPagina->setEnabled(!busy);
    // Nothing else may start while the pages are made or printed.
    for (QAction* a : {btnImprimir, btnPaginaInteira, btnLarguraPagina, btn100, btnPrimeira,
                       btnAnterior, btnProxima, btnUltima, btnEmail})
        a->setEnabled(!busy);
    btnEditar->setEnabled(!busy);
    btnEnviar->setEnabled(!busy);
    btnCancelar->setEnabled(busy);
    // Only these three areas get the wait cursor; the e-mail panel keeps its own cursor.
    for (QWidget* w : {static_cast<QWidget*>(m_toolbar), static_cast<QWidget*>(m_scroll),
                       static_cast<QWidget*>(m_status)}) {
        if (busy)
            w->setCursor(Qt::WaitCursor);
        else
            w->unsetCursor();
    }
    btnCancelar->setCursor(Qt::ArrowCursor);
    refreshCursor();
}

// The one progress callback for rendering, printing and PDF export. It shows the status, emits
// progressed and pumps events so a Cancelar click is handled. A false return, once m_cancel is
// set, tells the caller to stop.
bool TfrmVisualizarRelatorio::progress(const QString& status, int pages) {
    m_status->setText(status);
    emit progressed(pages);
    QCoreApplication::processEvents();
    return !m_cancel;
}

void TfrmVisualizarRelatorio::generate() {
    // Guards against starting again while a render, print or send is running.
    if (m_busy) return;
    m_cancel = false;
    setBusy(true);
    m_status->setText(QStringLiteral("Gerando o relatório..."));
    ReportRenderer renderer(m_layout, *m_pipelines);
    renderer.setProgress([this](int pages) {
        // The renderer passes the number of pages already finished, so the status names the page
        // in progress; for example, 3 finished pages show page 4.
        return progress(QStringLiteral("Gerando a página %1").arg(pages + 1), pages);
    });
    // After a cancel the document holds the pages made so far, with complete false, and they are
    // still shown.
    m_document = renderer.render();
    setBusy(false);
    // Every new render starts again at the first page.
    m_page = 0;
    m_view->setDocument(&m_document);
    applyZoom();
    showPage();
    if (!m_document.complete)
        m_status->setText(
            QStringLiteral("Relatório cancelado: %1 página(s) geradas").arg(pageCount()));
    emit generated();
}

// A cancelled render is done again in full before printing or mailing. It returns false if that
// render is cancelled too.
bool TfrmVisualizarRelatorio::ensureComplete() {
    if (!m_document.complete) generate();
    return m_document.complete;
}

void TfrmVisualizarRelatorio::showPage() {
    m_view->setPage(m_page);
    edtPagina->setText(pageCount() ? QString::number(currentPage()) : QString());
    edtZoom->setText(QStringLiteral("%1 %").arg(zoomPercent()));
    if (pageCount() > 0)
        m_status->setText(QStringLiteral("Página %1 de %2").arg(currentPage()).arg(pageCount()));
}

void TfrmVisualizarRelatorio::goToPage(int page) {
    if (pageCount() == 0) return;
    // The clamp needs pageCount of at least 1, which the check above ensures. With 12 pages, 0
    // becomes page 1 and 99 becomes page 12; the stored value is 0-based.
    m_page = std::clamp(page, 1, pageCount()) - 1;
    // A new page is shown from its top.
    m_scroll->verticalScrollBar()->setValue(0);
    showPage();
}

void TfrmVisualizarRelatorio::applyZoom() {
    const QSizeF full = m_view->pageSizeAtFullScale();
    const QSize area = m_scroll->viewport()->size();
    // The width leaves out the margins on both sides and the width of a vertical scroll bar. For
    // example, 760 px left for a page 800 px wide at full scale gives page-width zoom 0.95.
    const double w = area.width() - 2.0 * ReportPageView::kMargin -
                     m_scroll->verticalScrollBar()->sizeHint().width();
    const double h = area.height() - 2.0 * ReportPageView::kMargin;
    double zoom = m_percent / 100.0;
    if (m_zoomMode == Zoom::PageWidth)
        zoom = w / full.width();
    else if (m_zoomMode == Zoom::WholePage)
        zoom = std::min(w / full.width(), h / full.height());
    // The 0.05 floor keeps the zoom above zero, or negative, when the viewport is tiny.
    m_view->setZoom(std::max(0.05, zoom));
    edtZoom->setText(QStringLiteral("%1 %").arg(zoomPercent()));
}

void TfrmVisualizarRelatorio::setZoomMode(Zoom mode) {
    m_zoomMode = mode;
    applyZoom();
    m_toolbar->setFocus();
}

void TfrmVisualizarRelatorio::edtZoomEnter() {
    QString digits;
    // Only the digits of the masked text count; for example, "085 %" gives 85.
    for (const QChar c : edtZoom->text())
        if (c.isDigit()) digits += c;
    bool ok = false;
    const int value = digits.toInt(&ok);
    m_percent = ok && value > 0 ? value : 100;
    // None of the three zoom buttons fits a typed percentage, so whichever one is checked is
    // cleared.
    if (QAction* checked = m_zoomGroup->checkedAction()) checked->setChecked(false);
    m_zoomMode = Zoom::Percent;
    applyZoom();
}

void TfrmVisualizarRelatorio::edtPaginaEnter() {
    const QString text = edtPagina->text().trimmed();
    bool ok = false;
    const int page = text.toInt(&ok);
    // Text that is not an integer, such as an empty field, gets an error, and showPage puts the
    // current page number back.
    if (!ok) {
        m_context.dialogs->message(QStringLiteral("'%1' não é um valor inteiro válido.").arg(text),
                                   Dialogs::Kind::Error);
        showPage();
        return;
    }
    goToPage(page);
}

void TfrmVisualizarRelatorio::btnImprimirClick() {
    // Printing needs a complete document with at least one page; a cancelled render is redone
    // first.
    if (m_busy || !ensureComplete() || pageCount() == 0) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_report.templateName);
    printer.setFullPage(true);
    // The printer takes the document's page layout, with full-page coordinates, so pages print at
    // the rendered geometry.
    printer.setPageLayout(m_document.pageLayout());
    printer.setFromTo(1, pageCount());
    if (!m_chooser || !m_chooser(printer, pageCount())) return;
    int from = 1, to = pageCount();
    // A page range is cut to the document, and a toPage of 0 means the last page. For example,
    // 3..50 on a 12-page report prints 3..12.
    if (printer.printRange() == QPrinter::PageRange) {
        from = std::max(1, printer.fromPage());
        to = printer.toPage() > 0 ? std::min(printer.toPage(), pageCount()) : pageCount();
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        // The current page prints alone; any other choice prints every page.
        from = to = currentPage();
    }
    m_cancel = false;
    // Printing to a PDF file goes to savePdf through printToPdf instead of painting on the
    // QPrinter.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        printToPdf(printer.outputFileName(), from, to);
        return;
    }
    setBusy(true);
    QPainter painter;
    bool done = false;
    if (painter.begin(&printer)) {
        done = m_document.paintTo(painter, printer, from, to, [this, to](int page, int) {
            return progress(QStringLiteral("Imprimindo a página %1 de %2").arg(page).arg(to), page);
        });
        // A cancelled paint aborts the print job.
        if (!done) printer.abort();
        painter.end();
    }
    setBusy(false);
    showPage();
    if (!done) m_status->setText(QStringLiteral("Impressão cancelada"));
}

// Printing to a file: the file takes its name only when it was written whole, and a folder
// that cannot be written or a full disk is said, not printed as a short file.
void TfrmVisualizarRelatorio::printToPdf(const QString& file, int from, int to) {
    // Only a cancel is shown in the status line; any other failure shows result.error in a dialog.
    setBusy(true);
    const ReportDocument::PdfResult result = m_document.savePdf(
        file, m_report.templateName,
        [this, to](int page, int) {
            return progress(QStringLiteral("Imprimindo a página %1 de %2").arg(page).arg(to), page);
        },
        from, to);
    setBusy(false);
    showPage();
    if (result.status == ReportDocument::PdfResult::Status::Cancelled)
        m_status->setText(QStringLiteral("Impressão cancelada"));
    else if (!result.written())
        m_context.dialogs->message(result.error, Dialogs::Kind::Error);
}

void TfrmVisualizarRelatorio::btnEmailClick() {
    // Each click toggles the panel and fills the recipient again from the system settings,
    // replacing what was typed. The subject is the template name cut to kNameSize.
    pnlEmail->setVisible(!pnlEmail->isVisible());
    edtNome->setText(m_context.sistema->EmailRecipientName);
    edtEndereco->setText(m_context.sistema->EmailRecipientAddress);
    edtAssunto->setText(m_report.templateName.left(ReportTemplateStore::kNameSize));
}

void TfrmVisualizarRelatorio::btnEditarClick() {
    if (m_busy) return;
    // The designer saves into the template's row; the report is generated again from what
    // the row holds when the designer closes.
    EditReport(*m_context.sistema, *m_context.dialogs, m_report.templateName, m_report.builtIn,
               this, m_pipelines.get());
    if (m_context.sistema->programEnded()) return;
    // The stored row replaces the layout only when one is found; otherwise the layout in use is
    // rendered again.
    if (auto stored = m_store->find(m_report.templateName)) m_layout = *stored;
    generate();
}

void TfrmVisualizarRelatorio::btnCancelarClick() {
    // m_cancel is read by progress. m_cancelMail is set only between a send's started and finished
    // calls.
    m_cancel = true;
    if (m_cancelMail) m_cancelMail();
}

// The message goes out through the company's account while the panel's bar moves and the
// toolbar's "Cancelar" stops it.
class TfrmVisualizarRelatorio::MailProgressPanel : public MailProgress {
public:
    explicit MailProgressPanel(TfrmVisualizarRelatorio& v) : m_v(v) {}
    // Keeps the send's cancel function so btnCancelarClick can stop it, and marks the window busy.
    // The 0..0 range shows a busy bar.
    void started(std::function<void()> cancel) override {
        m_v.m_cancelMail = std::move(cancel);
        m_v.setBusy(true);
        m_v.prbEnvio->setRange(0, 0); // moving until the size is known
        m_v.m_status->setText(QStringLiteral("Enviando o e-mail..."));
    }
    void progressed(qint64 sent, qint64 total) override {
        if (total <= 0) return;
        // Counts in KB with a maximum of at least 1, so a known size never falls back to the busy
        // bar. For example, 2,500,000 bytes gives 0..2441, and sent is capped at the total.
        m_v.prbEnvio->setRange(0, int(std::max<qint64>(1, total / 1024)));
        m_v.prbEnvio->setValue(int(std::min(sent, total) / 1024));
        m_v.m_status->setText(QStringLiteral("Enviando o e-mail: %1 de %2 KB")
                                  .arg(std::min(sent, total) / 1024)
                                  .arg(total / 1024));
    }
    void finished() override {
        // Clearing the callback means later Cancelar clicks only set m_cancel.
        m_v.m_cancelMail = nullptr;
        m_v.setBusy(false);
        m_v.showPage();
    }

private:
    TfrmVisualizarRelatorio& m_v;
};

void TfrmVisualizarRelatorio::btnEnviarClick() {
    if (m_busy) return;
    Dialogs& dialogs = *m_context.dialogs;
    // The address is required; name, subject and message may be empty.
    if (edtEndereco->text().trimmed().isEmpty()) {
        dialogs.message(kNoAddress, Dialogs::Kind::Error);
        edtEndereco->setFocus();
        return;
    }
    if (!ensureComplete()) return;
    const QString file = mailPdfPath();
    QDir().mkpath(QFileInfo(file).absolutePath());
    m_cancel = false;
    setBusy(true);
    // During the PDF the bar counts pages; the panel below then switches it to KB for the send.
    prbEnvio->setRange(0, std::max(1, pageCount()));
    const ReportDocument::PdfResult pdf =
        m_document.savePdf(file, m_report.templateName, [this](int page, int pages) {
            prbEnvio->setValue(page);
            return progress(QStringLiteral("Gerando o PDF: página %1 de %2").arg(page).arg(pages),
                            page);
        });
    prbEnvio->setValue(prbEnvio->maximum());
    setBusy(false);
    showPage();
    if (!pdf.written()) {
        // A PDF that is not whole is never mailed.
        prbEnvio->reset();
        if (pdf.status == ReportDocument::PdfResult::Status::Cancelled) return;
        dialogs.message(pdf.error, Dialogs::Kind::Error);
        dialogs.message(kNotSent, Dialogs::Kind::Plain);
        return;
    }
    // The panel lives only for the SendMail call, and its started and finished calls switch the
    // busy state around the send.
    MailProgressPanel panel(*this);
    const MailOutcome outcome =
        SendMail(*m_context.sistema, edtEndereco->text().trimmed(), edtAssunto->text(),
                 memMensagem->toPlainText(), true, {file}, &panel);
    prbEnvio->reset();
    switch (outcome) {
    case MailOutcome::Sent:
        dialogs.message(kSent, Dialogs::Kind::Plain);
        break;
    case MailOutcome::OpenedInClient:
        dialogs.message(kOpened, Dialogs::Kind::Plain);
        break;
    // A cancelled send gets the same failure message as one that could not be sent.
    case MailOutcome::Cancelled:
    case MailOutcome::NotSent:
        dialogs.message(kNotSent, Dialogs::Kind::Plain);
        break;
    }
}

void TfrmVisualizarRelatorio::closeEvent(QCloseEvent* event) {
    // While work runs inside this window's calls, pumping events through progress, closing is
    // refused until it ends or is cancelled.
    if (m_busy) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmVisualizarRelatorio::reject() {
    // Escape comes through reject, so it is held back the same way while busy.
    if (m_busy) return;
    QDialog::reject();
}
