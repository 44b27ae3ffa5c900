/*
 * Writes a PDF through a QSaveFile, so the target name appears only on commit. begin opens the
 * temporary file and starts a painter on a QPdfWriter at 1200 dpi. addPage paints each page with a
 * points-to-device scale. finish ends the painter, then commits or discards. The destructor
 * discards a file whose painter is still active.
 */
#include "reports/ReportPdfFile.h"

#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

struct ReportPdfFile::Impl {
    // The path with native separators, used only in messages to the user.
    QString shown;
    QSaveFile file;
    std::unique_ptr<QPdfWriter> pdf;
    QPainter painter;
    // The writer already starts on a page, so newPage is needed only from the second page on.
    bool pages = false; // a page is already on the file
    QString error;

    explicit Impl(const QString& fileName)
        : shown(QDir::toNativeSeparators(fileName)), file(fileName) {}

    QString incomplete() const {
        return QStringLiteral("O arquivo \"%1\" não pôde ser gravado por completo (disco cheio ou "
                              "sem permissão de gravação).")
            .arg(shown);
    }
};

ReportPdfFile::ReportPdfFile(const QString& fileName) : d(std::make_unique<Impl>(fileName)) {}

ReportPdfFile::~ReportPdfFile() {
    // Destroyed while still active, the file is finished as incomplete, so no partial file takes
    // the name.
    if (d->painter.isActive()) finish(false);
}

bool ReportPdfFile::begin(const QPageLayout& layout, const QString& title) {
    if (!d->file.open(QIODevice::WriteOnly)) {
        d->error = QStringLiteral("Não foi possível criar o arquivo \"%1\": a pasta não "
                                  "existe ou não permite gravação.")
                       .arg(d->shown);
        return false;
    }
    // The writer writes into the save file, not to the target path.
    d->pdf = std::make_unique<QPdfWriter>(&d->file);
    // At 1200 dpi, addPage scales points by 1200/72 ≈ 16.67.
    d->pdf->setResolution(1200);
    d->pdf->setTitle(title);
    d->pdf->setCreator(QStringLiteral("Kestrel"));
    d->pdf->setPageLayout(layout);
    if (!d->painter.begin(d->pdf.get())) {
        d->error = d->incomplete();
        // Resetting the writer makes finish take its never-begun branch and return the error set
        // here.
        d->pdf.reset();
        d->file.cancelWriting();
        return false;
    }
    return true;
}

void ReportPdfFile::addPage(const ReportDocument& document, int page) {
    // Pages are ignored when begin failed or after finish.
    if (!d->painter.isActive()) return;
    if (d->pages) d->pdf->newPage();
    d->pages = true;
    d->painter.save();
    d->painter.scale(d->pdf->logicalDpiX() / 72.0, d->pdf->logicalDpiY() / 72.0);
    document.paintPage(d->painter, page);
    d->painter.restore();
}

ReportDocument::PdfResult ReportPdfFile::finish(bool complete) {
    ReportDocument::PdfResult result;
    if (!d->pdf) { // never begun
        result.error = d->error;
        return result;
    }
    // The painter must end before the writer goes and before commit, since ending writes the rest
    // of the file.
    const bool ended = d->painter.end(); // writes the rest of the file
    d->pdf.reset();
    if (!complete) {
        d->file.cancelWriting();
        result.status = ReportDocument::PdfResult::Status::Cancelled;
        return result;
    }
    // A failed end, a write error or a failed commit all report the same incomplete-file message.
    if (!ended || d->file.error() != QFileDevice::NoError || !d->file.commit()) {
        result.error = d->incomplete();
        return result;
    }
    result.status = ReportDocument::PdfResult::Status::Written;
    return result;
}
