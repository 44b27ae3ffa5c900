#pragma once
#include "db/Query.h"
#include "reports/ReportDocument.h"
#include "reports/ReportPipeline.h"
#include "reports/ReportTemplate.h"

#include <QDateTime>

#include <functional>
#include <memory>

// Turns a template and its pipelines into pages. The pages are laid out in one pass over
// the data; page numbers and the page count ("Página 3 de 12") are filled in once the last
// page is known. Memos wrap and make their band grow, and a band that no longer fits is
// split between its lines and continued on the next page.
class ReportRenderer {
public:
    // Called at every new page and every few rows with the pages done so far; false cancels.
    using Progress = std::function<bool(int pages)>;

    ReportRenderer(const ReportTemplate& layout, const ReportPipelines& pipelines);
    ~ReportRenderer();

    void setProgress(Progress progress);
    // The print date and time the pages show (the clock's now by default).
    void setPrintTime(const QDateTime& when);

    // The pages; `complete` is false when the progress function cancelled.
    ReportDocument render();
    // The pages straight into a PDF file, as ReportDocument::savePdf writes them. When no
    // text waits for the page count ("{pages}"), each page goes to the file as soon as it is
    // laid out and is then dropped: a long report holds one page at a time.
    ReportDocument::PdfResult savePdf(const QString& fileName, const QString& title = {});

    // A value as a field shows it: `format` in the program's notation, with an optional
    // negative and zero section after ";" ("#,0.00;-#,0.00"); no format gives the plain text.
    static QString formatValue(const QVariant& value, FieldType type, const QString& format);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
