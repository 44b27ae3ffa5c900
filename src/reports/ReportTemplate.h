#pragma once
#include <QByteArray>
#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

// The layout of one report, as stored (JSON) in SIS_RELATORIOS.TL_RELATORIO and edited by
// the designer. Geometry is in millimetres, font sizes and pen widths in points. The model
// depends on Qt Core/Gui only; the renderer turns it into pages.
//
// A report is banded: page header and page footer on every page, and a body section with a
// title (once, at the start), a column header (at the start and again on every page the
// detail continues on), a detail band printed once per row of its data pipeline, groups
// (a header and a footer around the rows that share a field's value) and a summary (once,
// after the last row). Any band may carry sub-reports: sections of their own over another
// pipeline, printed after the band, their rows narrowed to those that match the master row.

struct ReportFont {
    QString family = QStringLiteral("Arial");
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const ReportFont&) const = default;
};

struct ReportBorder {
    bool left = false, top = false, right = false, bottom = false;
    double width = 0.5; // points
    QColor color = Qt::black;

    bool any() const { return left || top || right || bottom; }
    bool operator==(const ReportBorder&) const = default;
};

struct ReportElement {
    enum class Type {
        Label,   // fixed text
        Field,   // a pipeline field shown through its display format
        Memo,    // text (fixed or from a field) that word-wraps and makes its band grow
        Image,   // from a blob field or embedded in the template
        Barcode, // from a field or fixed text: Interleaved 2 of 5, QR, Code 128
        Line,    // from the top-left to the bottom-right corner (height 0: horizontal)
        Box,     // a rectangle, filled with the background colour when one is set
        System,  // page number, page count, print date and time: "Página {page} de {pages}"
        Calc     // sum or count over the rows of the band's section (or of its group)
    };
    enum class Calc { Sum, Count };
    enum class ImageScale { Fit, Stretch, None };

    Type type = Type::Label;
    QString name;
    QRectF rect; // millimetres, relative to the band's top-left corner
    ReportFont font;
    QColor color = Qt::black;
    QColor background; // invalid: transparent
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    ReportBorder border;
    bool visible = true;

    QString text;          // Label/Memo text, System pattern, Barcode fixed data
    QString field;         // "Pipeline.FIELD", or "FIELD" of the section's own pipeline
    QString format;        // display format: "#,##0.00", "#,0.00;-#,0.00", "dd/mm/yyyy"
    bool wordWrap = false; // Memo always wraps
    bool stretch = false;  // Memo always stretches; a Field may too

    Calc calc = Calc::Sum;
    QString symbology = QStringLiteral("I2of5"); // "I2of5", "QR", "Code128"
    double moduleWidth = 0;                      // mm per narrow bar; 0 fills the element's width
    QByteArray imageData;                        // embedded image (PNG/JPEG bytes)
    ImageScale imageScale = ImageScale::Fit;
    double penWidth = 0.5; // points, for Line and Box

    bool operator==(const ReportElement&) const = default;

    // Shorthands for built-in layouts written in code (millimetres).
    static ReportElement label(const QString& text, double x, double y, double width,
                               double height = 5);
    static ReportElement fieldOf(const QString& field, double x, double y, double width,
                                 double height = 5, const QString& format = {});
    static ReportElement memo(const QString& field, double x, double y, double width,
                              double height = 5);
    static ReportElement system(const QString& pattern, double x, double y, double width,
                                double height = 5);
    static ReportElement sum(const QString& field, double x, double y, double width,
                             double height = 5, const QString& format = QStringLiteral("#,##0.00"));
    static ReportElement line(double x, double y, double width, double height = 0);
    static ReportElement box(double x, double y, double width, double height);
    // Chainable settings.
    ReportElement& bold(bool on = true) {
        font.bold = on;
        return *this;
    }
    ReportElement& size(double points) {
        font.size = points;
        return *this;
    }
    ReportElement& align(Qt::Alignment a) {
        alignment = a;
        return *this;
    }
};

struct ReportSection;

struct ReportBand {
    bool enabled = false;
    double height = 0; // millimetres; grows when a memo stretches
    QList<ReportElement> elements;
    QList<ReportSection> subreports; // printed after the band, in order
    bool printOnFirstPage = true;    // page header and page footer
    bool newPageAfter = false;       // detail: every row on a page of its own

    bool operator==(const ReportBand&) const;

    // An enabled band of `height` millimetres with these elements.
    static ReportBand of(double height, const QList<ReportElement>& elements = {});
};

struct ReportGroup {
    QString field; // the rows of a group share this field's value
    ReportBand header, footer;
    bool newPage = false;       // every group after the first starts a new page
    bool reprintHeader = false; // the header again on pages the group continues on

    bool operator==(const ReportGroup&) const = default;
};

struct ReportColumns {
    enum class Direction { AcrossThenDown, DownThenAcross };
    int count = 1;
    double width = 0; // millimetres; 0 divides the printable width
    double gap = 0;
    Direction direction = Direction::AcrossThenDown;

    bool operator==(const ReportColumns&) const = default;
};

struct ReportLink {
    QString masterField; // field of the master section's row
    QString detailField; // field of this section's pipeline
    bool operator==(const ReportLink&) const = default;
};

struct ReportSection {
    QString name;
    QString pipeline; // empty: the section prints once, without rows of its own
    QList<ReportLink> links;
    ReportBand title, columnHeader, detail, summary;
    QList<ReportGroup> groups;
    ReportColumns columns;      // labels: the detail band side by side
    bool printWhenEmpty = true; // false: a section without rows prints nothing at all

    bool operator==(const ReportSection&) const = default;
};

struct ReportPageSetup {
    enum class Orientation { Portrait, Landscape };
    QString size = QStringLiteral("A4"); // "A4", "Letter", "Legal", "Custom"
    double width = 210, height = 297;    // millimetres, used by "Custom"
    Orientation orientation = Orientation::Portrait;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;

    // Paper size in millimetres, turned for landscape.
    QSizeF paperSize() const;
    bool operator==(const ReportPageSetup&) const = default;
};

struct ReportTemplate {
    static constexpr int kFormatVersion = 1;

    QString name;
    ReportPageSetup page;
    ReportBand pageHeader, pageFooter;
    ReportSection body;

    QJsonObject toJson() const;
    // Reads a template; nothing (with `error` set) for text that is not one of ours or
    // comes from a newer format.
    static std::optional<ReportTemplate> fromJson(const QJsonObject& json,
                                                  QString* error = nullptr);
    // The stored form: JSON in plain ASCII (other characters escaped), so the text blob
    // keeps every character whatever the database's character set.
    QByteArray toBytes() const;
    static std::optional<ReportTemplate> fromBytes(const QByteArray& bytes,
                                                   QString* error = nullptr);

    bool operator==(const ReportTemplate&) const = default;
};
