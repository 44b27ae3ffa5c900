#pragma once
#include "reports/ReportDocument.h"
#include "reports/ReportTemplate.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPrinter;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTimer;
class QToolBar;
class QToolButton;
class ReportPageView;
class ReportPipelines;
class ReportTemplateStore;
class SystemPipelines;
struct Context;
struct Report;

// The report viewer: loads the report's template by name (storing the built-in one the
// first time), generates the pages and shows them; prints, writes the PDF and mails it.
class TfrmVisualizarRelatorio : public QDialog {
    Q_OBJECT
public:
    TfrmVisualizarRelatorio(Context& context, Report& report, QWidget* parent = nullptr);
    ~TfrmVisualizarRelatorio() override;

    enum class Zoom { WholePage, PageWidth, Percent };

    const ReportDocument& document() const { return m_document; }
    const ReportTemplate& layout() const { return m_layout; }
    int pageCount() const { return m_document.pageCount(); }
    int currentPage() const; // 1-based; 0 without pages
    int zoomPercent() const;
    Zoom zoomMode() const { return m_zoomMode; }
    bool isBusy() const { return m_busy; }
    QString statusText() const;

    // The PDF "Enviar" writes: one file for this workstation and this run of the program.
    static QString mailPdfPath();

    // Chooses the printer before printing (the print dialog by default); false cancels.
    using PrinterChooser = std::function<bool(QPrinter& printer, int pageCount)>;
    void setPrinterChooser(PrinterChooser chooser) { m_chooser = std::move(chooser); }

    // The toolbar's actions and the e-mail panel's controls, by their names.
    QAction* btnImprimir = nullptr;
    QAction* btnPaginaInteira = nullptr;
    QAction* btnLarguraPagina = nullptr;
    QAction* btn100 = nullptr;
    QAction* btnPrimeira = nullptr;
    QAction* btnAnterior = nullptr;
    QAction* btnProxima = nullptr;
    QAction* btnUltima = nullptr;
    QAction* btnEmail = nullptr;
    QLineEdit* edtZoom = nullptr;
    QLineEdit* edtPagina = nullptr;
    QToolButton* btnEditar = nullptr;
    QToolButton* btnCancelar = nullptr;
    QWidget* pnlEmail = nullptr;
    QLineEdit* edtNome = nullptr;
    QLineEdit* edtEndereco = nullptr;
    QLineEdit* edtAssunto = nullptr;
    QPlainTextEdit* memMensagem = nullptr;
    QPushButton* btnEnviar = nullptr;
    QProgressBar* prbEnvio = nullptr;

signals:
    // After every generation (finished or cancelled).
    void generated();
    // While generating or printing, with the pages done so far.
    void progressed(int pages);

public slots:
    // Generates the pages again from the current template.
    void generate();
    void goToPage(int page); // 1-based, kept within the pages

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildUi();
    void tmrInicioTimer();
    void btnImprimirClick();
    void setZoomMode(Zoom mode);
    void edtZoomEnter();
    void edtPaginaEnter();
    void btnEmailClick();
    void btnEditarClick();
    void btnCancelarClick();
    void btnEnviarClick();
    void setBusy(bool busy);
    void applyZoom();
    void showPage();
    bool progress(const QString& status, int pages);
    bool ensureComplete();
    void printToPdf(const QString& file, int from, int to);
    class MailProgressPanel;
    friend class MailProgressPanel;

    Context& m_context;
    Report& m_report;
    std::unique_ptr<ReportTemplateStore> m_store;
    std::unique_ptr<SystemPipelines> m_system;
    std::unique_ptr<ReportPipelines> m_pipelines;
    ReportTemplate m_layout;
    ReportDocument m_document;

    QToolBar* m_toolbar = nullptr;
    QActionGroup* m_zoomGroup = nullptr;
    QScrollArea* m_scroll = nullptr;
    ReportPageView* m_view = nullptr;
    QLabel* m_status = nullptr;
    QTimer* m_tmrInicio = nullptr;

    Zoom m_zoomMode = Zoom::PageWidth;
    int m_percent = 100;
    int m_page = 0;
    bool m_busy = false;
    bool m_cancel = false;
    std::function<void()> m_cancelMail; // while a message goes out
    PrinterChooser m_chooser;
};
