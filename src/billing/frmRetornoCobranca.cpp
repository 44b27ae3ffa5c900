/*
 * Reads a bank's return file for the chosen account, previews each entry with its customer and
 * status, applies it to the titles and prints a return report. load() sets the preview, file name
 * and account and clears the processed flag, showRows() renders the preview and enables the
 * buttons, and btnProcessarClick() applies that preview once before marking it processed. Changing
 * the account discards the preview. The report is built from a template whose data names,
 * "Retorno" and "Arquivo", are the ones given to the data sources btnRelatorioClick creates.
 */
#include "billing/frmRetornoCobranca.h"

#include "core/Formats.h"
#include "forms/Dialogs.h"
#include "reports/PreviewReport.h"
#include "reports/ReportPipeline.h"
#include "system/Context.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Headers and field names run in parallel, eleven each, in the same order as the cells in showRows
// and the values in reportData; positions 4 to 7 hold amounts.
const QStringList columns = {"Linha", "Nosso Número", "Documento", "Ocorrência", "Valor", "Pago",
                             "Juros/Multa", "Desconto", "Crédito", "Cliente", "Situação"};
const QStringList fields = {"NR_LINHA", "TX_NOSSO_NUMERO", "TX_DOCUMENTO", "TX_OCORRENCIA", "VL_TITULO",
                                  "VL_PAGO", "VL_JUROS", "VL_DESCONTO", "DT_CREDITO", "TX_CLIENTE", "TX_SITUACAO"};

// A zero amount shows as an empty cell; it is used for paid, interest and discount, while the
// title value always shows.
QString amount(Money m) { return m.isZero() ? QString() : m.toString(); }
} // namespace

TfrmRetornoCobranca::TfrmRetornoCobranca(Context& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_collection(*context.sistema) {
    setObjectName(QStringLiteral("frmRetornoCobranca"));
    setWindowTitle(QStringLiteral("Retorno de Cobrança"));
    resize(980, 540);

    cmbContas = new QComboBox(this);
    cmbContas->setObjectName(QStringLiteral("cmbContas"));
    btnAbrir = new QPushButton(QStringLiteral("Abrir Arquivo"), this);
    lblArquivo = new QLabel(this);
    grdRetorno = new QTableWidget(0, int(columns.size()), this);
    grdRetorno->setObjectName(QStringLiteral("grdRetorno"));
    grdRetorno->setHorizontalHeaderLabels(columns);
    grdRetorno->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdRetorno->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdRetorno->verticalHeader()->hide();
    btnProcessar = new QPushButton(QStringLiteral("Processar"), this);
    btnRelatorio = new QPushButton(QStringLiteral("Relatório de Retorno"), this);
    btnFechar = new QPushButton(QStringLiteral("Fechar"), this);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Conta:"), this));
    top->addWidget(cmbContas, 1);
    top->addWidget(btnAbrir);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnProcessar);
    buttons->addWidget(btnRelatorio);
    buttons->addWidget(btnFechar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lblArquivo);
    layout->addWidget(grdRetorno, 1);
    layout->addLayout(buttons);

    m_accounts = m_collection.accounts();
    for (const auto& a : m_accounts)
        cmbContas->addItem(a.description, a.id);
    // A new account discards the loaded file, since its entries were previewed against the
    // previous account.
    connect(cmbContas, &QComboBox::currentIndexChanged, this, [this] {
        m_preview = {};
        m_fileName.clear();
        showRows();
    });
    connect(btnAbrir, &QPushButton::clicked, this, [this] { btnAbrirClick(); });
    connect(btnProcessar, &QPushButton::clicked, this, [this] { btnProcessarClick(); });
    connect(btnRelatorio, &QPushButton::clicked, this, [this] { btnRelatorioClick(); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    showRows();
}

void TfrmRetornoCobranca::btnAbrirClick() {
    // An index below zero means there is no account to read the file against.
    if (cmbContas->currentIndex() < 0) {
        m_context.dialogs->message(QStringLiteral("Escolha a conta bancária."), Dialogs::Kind::Warning);
        return;
    }
    const QString name = m_context.dialogs->openFileName(
        QStringLiteral("Retorno de Cobrança"), QStringLiteral("Arquivos de retorno (*.ret *.RET *.txt *.TXT);;Todos (*)"));
    if (!name.isEmpty())
        load(name);
}

void TfrmRetornoCobranca::load(const QString& fileName) {
    Dialogs& dialogs = *m_context.dialogs;
    m_preview = {};
    m_fileName.clear();
    m_processed = false;
    // The account is fixed at load time; processing uses this one even if the combo changes later,
    // and an out-of-range index yields a default account.
    m_account = m_accounts.value(cmbContas->currentIndex());
    QFile f(fileName);
    // The earlier preview was already discarded, so a failed open leaves an empty grid.
    if (!f.open(QIODevice::ReadOnly)) {
        dialogs.message(QStringLiteral("Não foi possível abrir o arquivo %1: %2")
                            .arg(QDir::toNativeSeparators(fileName), f.errorString()),
                        Dialogs::Kind::Error);
        showRows();
        return;
    }
    // The whole file is read into memory and handed to the preview.
    auto preview = m_collection.previewReturn(m_account, f.readAll());
    // A non-empty error rejects the whole file; the preview and file name are stored only when
    // there is none.
    if (!preview.error.isEmpty()) {
        dialogs.message(QStringLiteral("O arquivo %1 não pode ser processado.\n%2")
                            .arg(QFileInfo(fileName).fileName(), preview.error),
                        Dialogs::Kind::Warning);
        showRows();
        return;
    }
    m_preview = preview;
    m_fileName = fileName;
    showRows();
}

void TfrmRetornoCobranca::showRows() {
    const auto& rows = m_preview.rows;
    grdRetorno->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const auto& row = rows[r];
        const auto& e = row.entry;
        const QStringList cells = {QString::number(e.line), e.nossoNumero, e.documentNumber, cnab::OccurrenceText(e),
                                   e.value.toString(), amount(e.paid), amount(e.interest), amount(e.discount),
                                   formats::date(e.creditDate), row.customer, row.status};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Columns 4 to 7 (Valor, Pago, Juros/Multa, Desconto) are right-aligned as amounts.
            if (c >= 4 && c <= 7)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grdRetorno->setItem(r, c, item);
        }
    }
    lblArquivo->setText(m_fileName.isEmpty()
                            ? QString()
                            : QStringLiteral("%1 — %2, banco %3, gerado em %4")
                                  .arg(QDir::toNativeSeparators(m_fileName), cnab::LayoutName(m_preview.file.layout),
                                       m_preview.file.bank, formats::date(m_preview.file.date)));
    // Processar is enabled only while at least one row would write and the preview was not yet
    // applied; the report stays available after processing.
    bool anything = false;
    for (const auto& row : rows)
        anything = anything || row.willWrite();
    btnProcessar->setEnabled(anything && !m_processed);
    btnRelatorio->setEnabled(!rows.isEmpty());
}

void TfrmRetornoCobranca::btnProcessarClick() {
    Dialogs& dialogs = *m_context.dialogs;
    // Guards a second application of the same preview and a click with no file loaded.
    if (m_fileName.isEmpty() || m_processed)
        return;
    const int written = m_collection.processReturn(m_account, m_preview);
    // A negative count means processReturn failed; the flag stays clear so the same preview can be
    // processed again.
    if (written < 0) {
        dialogs.message(QStringLiteral("O retorno não foi processado; nenhum título foi alterado."),
                        Dialogs::Kind::Error);
        return;
    }
    m_processed = true;
    // The paid count comes from the preview rows that write a Paid occurrence, separate from the
    // updated count processReturn returns.
    int paid = 0;
    for (const auto& row : m_preview.rows)
        if (row.willWrite() && row.entry.kind == cnab::Occurrence::Paid)
            ++paid;
    dialogs.message(QStringLiteral("Retorno processado: %1 título(s) atualizado(s), %2 baixado(s).")
                        .arg(written)
                        .arg(paid),
                    Dialogs::Kind::Information);
    showRows();
}

ReportTemplate TfrmRetornoCobranca::builtInReport() {
    using E = ReportElement;
    ReportTemplate t;
    t.name = QStringLiteral("Relatório de Retorno");
    t.page.orientation = ReportPageSetup::Orientation::Landscape;
    t.body.pipeline = QStringLiteral("Retorno");
    // Landscape A4 less the margins: 277 mm for eleven columns and their gaps.
    const QList<double> widths = {9, 26, 16, 36, 19, 19, 17, 17, 17, 30, 61};
    QList<ReportElement> header, detail;
    double x = 0, paidAt = 0;
    for (int i = 0; i < widths.size(); ++i) {
        const double w = widths[i];
        header << E::label(columns[i], x, 0, w, 5).size(8).bold();
        const bool money = i >= 4 && i <= 7;
        auto field = E::fieldOf(fields[i], x, 0, w, 5, money ? QStringLiteral("#,##0.00") : QString()).size(8);
        if (money)
            field.align(Qt::AlignRight | Qt::AlignTop);
        // Keeps the paid column's left edge for the summary total: 9+26+16+36+19 plus five gaps
        // gives 111 mm.
        if (fields[i] == QLatin1String("VL_PAGO"))
            paidAt = x;
        detail << field;
        x += w + 1;
    }
    t.pageHeader = ReportBand::of(9, {E::label(QStringLiteral("Relatório de Retorno"), 0, 0, 150, 7).size(12).bold(),
                                      E::system(QStringLiteral("Página {page} de {pages}"), 230, 0, 47, 5).size(8)});
    // The title band reads the description that reportData puts in the "Arquivo" source.
    t.body.title = ReportBand::of(7, {E::fieldOf(QStringLiteral("Arquivo.TX_ARQUIVO"), 0, 0, 277, 5).size(8)});
    t.body.columnHeader = ReportBand::of(6, header);
    t.body.detail = ReportBand::of(5, detail);
    t.body.summary = ReportBand::of(8, {E::label(QStringLiteral("Total pago"), 0, 1, 40, 5).size(8).bold(),
                                        E::sum(QStringLiteral("VL_PAGO"), paidAt, 1, widths[5], 5).size(8).bold()
                                            .align(Qt::AlignRight | Qt::AlignTop)});
    return t;
}

QStringList TfrmRetornoCobranca::reportFields() {
    return fields;
}

void TfrmRetornoCobranca::reportData(MemoryPipeline& rows, FieldValuePipeline& file) const {
    for (const auto& row : m_preview.rows) {
        const auto& e = row.entry;
        // Values follow the field order; amounts go as doubles so the "#,##0.00" format and the
        // sum apply, and an invalid credit date becomes a null value.
        rows.addRow({e.line, e.nossoNumero, e.documentNumber, cnab::OccurrenceText(e), e.value.toDouble(),
                     e.paid.toDouble(), e.interest.toDouble(), e.discount.toDouble(),
                     e.creditDate.isValid() ? QVariant(e.creditDate) : QVariant(), row.customer, row.status});
    }
    // Same text as the label over the grid, with " (processado)" appended once the preview has
    // been applied.
    const QString description = QStringLiteral("%1 — %2, banco %3, gerado em %4%5")
                                    .arg(QDir::toNativeSeparators(m_fileName), cnab::LayoutName(m_preview.file.layout),
                                         m_preview.file.bank, formats::date(m_preview.file.date),
                                         m_processed ? QStringLiteral(" (processado)") : QString());
    // The description is captured by value, so the field does not depend on this method's locals
    // after it returns.
    file.addField(QStringLiteral("TX_ARQUIVO"), [description] { return QVariant(description); });
}

void TfrmRetornoCobranca::btnRelatorioClick() {
    if (m_preview.rows.isEmpty())
        return;
    // Both sources are local and are added to the report by address; they exist until this method
    // returns after PreviewReport.
    MemoryPipeline rows(QStringLiteral("Retorno"), fields);
    FieldValuePipeline file(QStringLiteral("Arquivo"));
    reportData(rows, file);
    Report report{QStringLiteral("Relatório de Retorno"), builtInReport(), {}};
    report.pipelines.add(&rows);
    report.pipelines.add(&file);
    PreviewReport(m_context, report, this);
}
