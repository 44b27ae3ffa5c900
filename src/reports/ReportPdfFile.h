#pragma once
#include "reports/ReportDocument.h"

#include <QString>

#include <memory>

class QPageLayout;

// A PDF file being written page by page. The file is written under a temporary name beside
// it and takes its name only when finished whole: a folder that cannot be written, a full
// disk or a cancel leave no file (and an existing file of that name as it was).
class ReportPdfFile {
public:
    explicit ReportPdfFile(const QString& fileName);
    ~ReportPdfFile();

    // False when the file cannot be created (the reason is then in finish()'s result).
    bool begin(const QPageLayout& layout, const QString& title);
    // Paints page `page` (0-based) of `document` as the file's next page.
    void addPage(const ReportDocument& document, int page);
    // Ends the file: written whole, cancelled (`complete` false: nothing is kept) or failed.
    ReportDocument::PdfResult finish(bool complete);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
