#pragma once
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class QPainter;
class QPagedPaintDevice;

// A generated report: its pages as lists of things to draw, in points (1/72 inch) from the
// paper's top-left corner. The same list paints the preview, the printer and the PDF, so
// what the user sees is what prints. Text is drawn as text (a PDF keeps it searchable).
struct ReportItem {
    enum class Kind { Text, Line, Rect, Image, Bars };
    Kind kind = Kind::Text;
    QRectF rect;
    QString text;
    int font = 0;             // index into the document's fonts
    int flags = 0;            // Qt alignment flags of the text
    QColor color = Qt::black; // text, line or frame colour
    QColor fill;              // Rect and Bars fill; invalid: none
    double penWidth = 0;      // Line and Rect frame, points; 0: no frame
    QImage image;
    std::shared_ptr<const QVector<QRectF>> bars; // Bars: rectangles in points, item-relative
};

struct ReportPage {
    QVector<ReportItem> items;
};

class ReportDocument {
public:
    // Text is laid out and drawn with fonts ten times their size in pixels, under a
    // one-tenth scale: the widths that decided the line breaks are the widths drawn.
    static constexpr double kFontScale = 10.0;

    QSizeF pageSize; // points
    QVector<ReportPage> pages;
    bool complete = false; // false when generation was cancelled

    int pageCount() const { return int(pages.size()); }
    // The paper as printers and PDF writers take it: a wide page is a standard size turned.
    QPageLayout pageLayout() const;
    // The index of a font, added when new (size in points).
    int fontIndex(const QString& family, double pointSize, bool bold, bool italic, bool underline);
    const QFont& font(int index) const { return m_fonts[index]; }

    // Paints one page in points; the caller's transform maps points to the device.
    void paintPage(QPainter& painter, int page) const;

    // Each page while writing; false stops (the output is then incomplete).
    using Progress = std::function<bool(int page, int pageCount)>;
    // Writes pages `from`..`to` (1-based, inclusive; 0 means all) to a paged device already
    // set to this document's page size, through a painter started on it.
    bool paintTo(QPainter& painter, QPagedPaintDevice& device, int from = 0, int to = 0,
                 const Progress& progress = {}) const;
    // What became of a PDF file: written whole, stopped by `progress`, or not written (with
    // the reason, in words for the user).
    struct PdfResult {
        enum class Status { Written, Cancelled, Failed };
        Status status = Status::Failed;
        QString error;
        bool written() const { return status == Status::Written; }
    };
    // Pages `from`..`to` (1-based, inclusive; 0 means all) as a PDF file. The file is written
    // under a temporary name beside it and takes its name only once every byte is on disk:
    // a folder that cannot be written, a full disk or a cancel leave no file (and an
    // existing file of that name as it was).
    PdfResult savePdf(const QString& fileName, const QString& title = {},
                      const Progress& progress = {}, int from = 0, int to = 0) const;
    // The same with every page; true when the file was written whole.
    bool writePdf(const QString& fileName, const QString& title = {},
                  const Progress& progress = {}) const;

private:
    QVector<QFont> m_fonts;
};
