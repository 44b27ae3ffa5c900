/*
 * Lays out a report template into a paged document of positioned items, reading rows from named
 * pipelines. Impl holds one whole run: render sets up the paper, opens the first page and runs the
 * body section, which walks its pipeline row by row, prints group headers and footers when group
 * keys change, accumulates calculations and places detail bands, reaching subreports through
 * placeBand. Each band is first measured by layoutBand into pieces relative to its own top, then
 * emitBand puts it at the cursor y, starting new pages or splitting a grown band between its
 * lines. The current pipeline (context), the stack of active sections and the footer override are
 * shared state that resolve and startPage read, so each change of context is saved and given back
 * around nested work. Page numbers and page counts are written into system texts once the pages
 * are known, or page by page when savePdf streams pages out.
 */
#include "reports/ReportRenderer.h"

#include "core/Clock.h"
#include "core/Money.h"
#include "db/DisplayFormat.h"
#include "reports/Barcode.h"
#include "reports/ReportPdfFile.h"

#include <QFontMetricsF>
#include <QHash>
#include <QTextLayout>

#include <algorithm>

namespace {

// 72 points to the inch over 25.4 millimetres to the inch: template geometry is in millimetres,
// and everything laid out is in points.
constexpr double kPointsPerMm = 72.0 / 25.4;
// Tolerance in points for every fit and split comparison, so rounding in sums of heights does not
// send a band that fits exactly onto the next page.
constexpr double kEps = 0.01;

double pt(double mm) {
    return mm * kPointsPerMm;
}
// Converts every coordinate, so a 10 by 5 mm rect becomes about 28.35 by 14.17 points.
QRectF pt(const QRectF& r) {
    return QRectF(pt(r.x()), pt(r.y()), pt(r.width()), pt(r.height()));
}

// The numeric types: these values are compared as amounts in sameValue, and only they get the
// positive;negative;zero sections in formatValue.
bool isNumber(FieldType t) {
    return t == FieldType::Integer || t == FieldType::Numeric || t == FieldType::Double;
}

// One thing a band draws, with the vertical extent that decides where the band may split:
// an atomic piece (a text line, an image) goes whole to one page; a frame (a box, a
// background, a vertical line) is cut at the split.
struct Piece {
    ReportItem item;
    // True for pieces emitBand may cut at a split point; other pieces go whole to the side they
    // start on, and the split moves up to keep them whole.
    bool frame = false;
    QString deferred; // a system text still waiting for its page number and page count
    double top() const { return item.rect.top(); }
    double bottom() const { return item.rect.bottom(); }
};

// A band measured for the current row: pieces in points relative to the band's top-left, the
// band's final height, and whether a stretching element made it taller, which is what lets
// emitBand split it.
struct BandLayout {
    QVector<Piece> pieces;
    double height = 0;
    bool grew = false;
};

// Whether a system text shows the page count, which is known only once the last page is.
bool showsPageCount(const ReportSection& s);
// Looks through the band's elements and, recursively, every subreport section, so a {pages} text
// anywhere in the tree makes savePdf lay out the whole document before writing.
bool showsPageCount(const ReportBand& b) {
    for (const ReportElement& e : b.elements)
        if (e.type == ReportElement::Type::System && e.text.contains(QLatin1String("{pages}")))
            return true;
    for (const ReportSection& s : b.subreports)
        if (showsPageCount(s)) return true;
    return false;
}
// Covers the section's fixed bands and every group header and footer; subreports in the detail are
// reached through the band overload.
bool showsPageCount(const ReportSection& s) {
    if (showsPageCount(s.title) || showsPageCount(s.columnHeader) || showsPageCount(s.detail) ||
        showsPageCount(s.summary))
        return true;
    for (const ReportGroup& g : s.groups)
        if (showsPageCount(g.header) || showsPageCount(g.footer)) return true;
    return false;
}

// Running total of one calc element: the sum kept as Money, built from each value through
// Money::fromDouble, and the count of rows or non-null values.
struct Accumulator {
    Money sum;
    qint64 count = 0;
};

} // namespace

// All state of one render. The template and pipelines are held by reference, so both must outlive
// the renderer; printTime starts as the clock at construction and setPrintTime replaces it.
struct ReportRenderer::Impl {
    const ReportTemplate& t;
    const ReportPipelines& pipelines;
    Progress progress;
    QDateTime printTime = Clock::now();

    ReportDocument doc;
    // Indexed by document font index and grown by fontOf, so lineHeight and textWidth need an
    // index obtained through fontOf first.
    QVector<QFontMetricsF> metrics;
    QVector<QVector<double>> latin1Advances; // per font, points; see surelyFits
    // Lines of paragraphs already broken, by font, width and paragraph: a label or a
    // repeated value (the same instructions on every slip) is broken once.
    QHash<QString, QStringList> wrapped;
    // Set once progress returns false; loops and placements check it and stop, and render then
    // marks the document incomplete.
    bool cancelled = false;

    // Page geometry, points.
    double paperW = 0, paperH = 0, left = 0, top = 0, printableW = 0;
    // y is where the next band goes on the current page; bottomLimit is where bands must end,
    // above the bottom margin and, on pages that have one, the page footer's room.
    double y = 0, bottomLimit = 0;
    // Index into doc.pages of the page being filled; -1 until the first startPage.
    int page = -1;
    bool pageFresh = true; // nothing but headers on the page yet
    // When newPage ends a page but cancellation skips startPage, render's final endPage finds this
    // set and does not put the footer a second time.
    bool pageEnded = false;

    // Cursor of a multi-column detail: across then down uses col, rowTop and rowHeight; down then
    // across uses col, colTop, colY and maxY. open marks a run of columns in progress;
    // closeColumns resets it.
    struct Columns {
        int col = 0;
        double rowTop = 0, rowHeight = 0;      // across then down
        double colTop = 0, colY = 0, maxY = 0; // down then across
        bool open = false;
    };
    // One section being run, pushed on stack by runSection for the span of its run; startPage
    // reads it to reprint column headers and open group headers.
    struct Active {
        const ReportSection* section = nullptr;
        ReportPipeline* pipeline = nullptr;
        bool inDetail = false;
        int openGroups = 0; // levels whose header is printed and footer not yet
        Columns columns;
        QHash<QString, QVariant> snapshot; // the previous row, for the group footers
        // Fields named in the section's group footers; only these are copied into snapshot after
        // each row.
        QStringList footerFields;
    };
    // Points at Active objects living on runSection's frames; the first entry is the outermost
    // section.
    QVector<Active*> stack;
    ReportPipeline* context = nullptr; // whose fields unqualified names mean
    // While group footers print, values come from this snapshot of the previous row instead of the
    // pipelines, which have already moved on; keys are PIPELINE.FIELD in upper case, as key builds
    // them.
    const QHash<QString, QVariant>* override = nullptr;

    // A text item to rewrite later: its page, its index in that page's items, and the pattern
    // still holding {page} or {pages}.
    struct Deferred {
        int page;
        int item;
        QString pattern;
    };
    QVector<Deferred> deferred;
    // Each finished page, when pages are written as they are laid out (then dropped).
    std::function<void(int page)> pageDone;
    // Keyed by element address, so the template's elements must stay where they are for the whole
    // render.
    QHash<const ReportElement*, Accumulator> accumulators;
    // Filled by calcsOf, one list per section.
    QHash<const ReportSection*, QVector<const ReportElement*>> sectionCalcs;
    // Decoded images keyed by their raw bytes, so a field holding the same picture on every row is
    // decoded once.
    QHash<QByteArray, QImage> imageCache;
    // Rows placed since progress was last reported; tick runs every 100 rows and at each page end.
    int rowsSinceTick = 0;

    Impl(const ReportTemplate& layout, const ReportPipelines& p) : t(layout), pipelines(p) {}

    // --- values ----------------------------------------------------------------------------
    struct Ref {
        ReportPipeline* pipeline = nullptr;
        QString field;
    };
    // Splits at the first dot when the part before it names a known pipeline; otherwise the whole
    // name is a field of context. "Orders.TOTAL" with Orders known gives (Orders, TOTAL); with no
    // such pipeline it gives (context, "Orders.TOTAL"); a leading dot is also left whole.
    Ref resolve(const QString& name) const {
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        if (dot > 0) {
            if (ReportPipeline* p = pipelines.find(name.left(dot))) return {p, name.mid(dot + 1)};
        }
        return {context, name};
    }
    // Upper-cases both parts so snapshot lookups ignore case; callers pass only refs that have a
    // pipeline.
    static QString key(const Ref& r) {
        return r.pipeline->name().toUpper() + QLatin1Char('.') + r.field.toUpper();
    }
    // With no pipeline the result is an invalid QVariant, which formatValue shows as empty text.
    QVariant value(const Ref& r) const {
        if (!r.pipeline) return {};
        if (override) {
            const auto it = override->constFind(key(r));
            if (it != override->constEnd()) return *it;
        }
        return r.pipeline->value(r.field);
    }
    QVariant value(const QString& name) const { return value(resolve(name)); }

    // The element's own format, else the pipeline's, else the convention of the column prefix.
    static QString formatOf(const ReportElement& e, const Ref& r, FieldType type) {
        if (!e.format.isEmpty()) return e.format;
        const QString own = r.pipeline ? r.pipeline->displayFormat(r.field) : QString();
        return own.isEmpty() ? DisplayFormat::defaultFor(r.field, type) : own;
    }

    // The pipeline's declared type wins; when it says Unknown the type is taken from the value
    // itself, and the chosen type also picks the default format.
    QString fieldText(const ReportElement& e) const {
        const Ref r = resolve(e.field);
        if (!r.pipeline) return {};
        const QVariant v = value(r);
        FieldType type = r.pipeline->fieldType(r.field);
        if (type == FieldType::Unknown) type = ReportPipeline::typeOf(v);
        return formatValue(v, type, formatOf(e, r, type));
    }

    // Count shows the raw count. Otherwise the Money total is shown: as a whole number when the
    // source field is Integer and no format applies, else with the resolved format or, failing
    // that, #,##0.00.
    QString calcText(const ReportElement& e) const {
        const Accumulator a = accumulators.value(&e);
        if (e.calc == ReportElement::Calc::Count) return QString::number(a.count);
        FieldType type = FieldType::Double;
        const Ref r = resolve(e.field);
        QString format = formatOf(e, r, type);
        if (format.isEmpty() && r.pipeline && r.pipeline->fieldType(r.field) == FieldType::Integer)
            type = FieldType::Integer;
        if (format.isEmpty() && type != FieldType::Integer) format = QStringLiteral("#,##0.00");
        // The cast to qlonglong drops any fraction, so an Integer total of 7.0 prints as 7.
        return formatValue(type == FieldType::Integer ? QVariant(qlonglong(a.sum.toDouble()))
                                                      : QVariant(a.sum.toDouble()),
                           type, format);
    }

    // Only date and time tokens are replaced here; {page} and {pages} stay in the text for fillIn.
    // An empty pattern means "{page}".
    QString systemText(const QString& pattern) const {
        QString s = pattern.isEmpty() ? QStringLiteral("{page}") : pattern;
        s.replace(QLatin1String("{datetime}"),
                  printTime.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
        s.replace(QLatin1String("{date}"), printTime.toString(QStringLiteral("dd/MM/yyyy")));
        s.replace(QLatin1String("{time}"), printTime.toString(QStringLiteral("HH:mm:ss")));
        return s;
    }

    // --- calculations ------------------------------------------------------------------------
    static void collectCalcs(const ReportBand& b, QVector<const ReportElement*>& out) {
        for (const ReportElement& e : b.elements)
            if (e.type == ReportElement::Type::Calc) out << &e;
    }
    // Gathers the calc elements of all the section's bands once and caches the list by section
    // address; for the body the page header and footer calcs are included, so they accumulate over
    // every body row.
    const QVector<const ReportElement*>& calcsOf(const ReportSection& s) {
        auto it = sectionCalcs.find(&s);
        if (it != sectionCalcs.end()) return *it;
        QVector<const ReportElement*> list;
        collectCalcs(s.title, list);
        collectCalcs(s.columnHeader, list);
        collectCalcs(s.detail, list);
        collectCalcs(s.summary, list);
        for (const ReportGroup& g : s.groups) {
            collectCalcs(g.header, list);
            collectCalcs(g.footer, list);
        }
        if (&s == &t.body) { // page totals run over the whole report
            collectCalcs(t.pageHeader, list);
            collectCalcs(t.pageFooter, list);
        }
        return *sectionCalcs.insert(&s, list);
    }
    // Called when a group starts, so that group's header and footer totals cover only its own
    // rows.
    void resetCalcs(const ReportBand& b) {
        for (const ReportElement& e : b.elements)
            if (e.type == ReportElement::Type::Calc) accumulators[&e] = Accumulator();
    }
    // Runs once per detail row before the detail is placed, so a total in the detail band already
    // includes the current row. A calc without a field counts every row; one with a field skips
    // nulls entirely, so Count counts non-null values and Sum adds them.
    void accumulate(const ReportSection& s) {
        for (const ReportElement* e : calcsOf(s)) {
            Accumulator& a = accumulators[e];
            if (e->field.isEmpty()) {
                ++a.count;
                continue;
            }
            const QVariant v = value(e->field);
            if (v.isNull()) continue;
            ++a.count;
            if (e->calc == ReportElement::Calc::Sum) a.sum += Money::fromDouble(v.toDouble());
        }
    }

    // --- text ------------------------------------------------------------------------------------
    int fontOf(const ReportFont& f) {
        const int i = doc.fontIndex(f.family, f.size, f.bold, f.italic, f.underline);
        while (metrics.size() <= i)
            metrics << QFontMetricsF(doc.font(int(metrics.size())));
        return i;
    }
    double lineHeight(int font) const {
        // doc.font measurements come in units kFontScale times points; dividing gives points, and
        // breakParagraph multiplies widths the other way.
        return metrics[font].lineSpacing() / ReportDocument::kFontScale;
    }
    double textWidth(int font, const QString& s) const {
        return metrics[font].horizontalAdvance(s) / ReportDocument::kFontScale;
    }
    // Whether `s` fits `width` by the sum of its characters' own advances, with room to
    // spare for kerning: most texts are shown whole, and finding that out this way spares
    // shaping them once to measure and again to draw. False means "measure it".
    bool surelyFits(int font, const QString& s, double width) {
        // A table of 256 advances per font is built on its first use.
        if (latin1Advances.size() <= font) latin1Advances.resize(font + 1);
        QVector<double>& advance = latin1Advances[font];
        if (advance.isEmpty()) {
            advance.resize(256);
            for (int c = 0; c < 256; ++c)
                advance[c] = metrics[font].horizontalAdvance(QChar(c)) / ReportDocument::kFontScale;
        }
        double sum = 0;
        for (const QChar c : s) {
            const char16_t u = c.unicode();
            // Control characters, the C1 range, the soft hyphen and anything beyond Latin-1 are
            // not summed from the table, so such texts are measured properly instead.
            if (u < 0x20 || (u >= 0x7f && u < 0xa0) || u == 0xad || u > 0xff) return false;
            sum += advance[u];
        }
        // 2% plus half a point of slack: for a width of 100 points the summed advances may be at
        // most about 97.55.
        return sum * 1.02 + 0.5 <= width;
    }
    // The longest start of `s` that fits `width`.
    QString fitted(int font, const QString& s, double width) {
        if (surelyFits(font, s, width) || textWidth(font, s) <= width + kEps) return s;
        qsizetype lo = 0, hi = s.size();
        while (lo < hi) {
            const qsizetype mid = (lo + hi + 1) / 2;
            if (textWidth(font, s.left(mid)) <= width + kEps)
                lo = mid;
            else
                hi = mid - 1;
        }
        return s.left(lo);
    }
    // Line ends become \n and tabs spaces, then each paragraph gives one or more lines; an empty
    // paragraph keeps a blank line, so "a\n\nb" gives three lines.
    QStringList wrap(const QString& text, int font, double width) {
        QString s = text;
        s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        s.replace(QLatin1Char('\t'), QLatin1Char(' '));
        QStringList lines;
        for (const QString& paragraph : s.split(QLatin1Char('\n'))) {
            if (paragraph.isEmpty()) {
                lines << QString();
            } else if (surelyFits(font, paragraph, width)) {
                // One line, as the line breaking gives it.
                qsizetype end = paragraph.size();
                while (end > 0 && paragraph[end - 1] == QLatin1Char(' ')) --end;
                lines << paragraph.left(end);
            } else {
                // Font index, width with 17 significant digits so different widths never share an
                // entry, and the paragraph itself.
                const QString key = QString::number(font) + QLatin1Char(' ') +
                                    QString::number(width, 'g', 17) + QLatin1Char(' ') + paragraph;
                auto known = wrapped.constFind(key);
                if (known == wrapped.constEnd()) {
                    // The cache is emptied whole at 512 entries rather than one entry at a time.
                    if (wrapped.size() >= 512) wrapped.clear(); // paragraphs that do not repeat
                    known = wrapped.insert(key, breakParagraph(paragraph, font, width));
                }
                lines << *known;
            }
        }
        return lines;
    }
    // Breaks at word boundaries, or inside a word wider than the line; the width is scaled to the
    // layout font's units, and trailing spaces of each line are dropped so they take no room in
    // alignment.
    QStringList breakParagraph(const QString& paragraph, int font, double width) const {
        QStringList lines;
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        QTextLayout layout(paragraph, doc.font(font));
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width * ReportDocument::kFontScale);
            QString part = paragraph.mid(line.textStart(), line.textLength());
            while (part.endsWith(QLatin1Char(' ')))
                part.chop(1);
            lines << part;
        }
        layout.endLayout();
        return lines;
    }

    // --- bands -------------------------------------------------------------------------------
    QString elementText(const ReportElement& e) const {
        switch (e.type) {
        case ReportElement::Type::Label:
            return e.text;
        case ReportElement::Type::Field:
            return fieldText(e);
        case ReportElement::Type::Memo:
            return e.field.isEmpty() ? e.text : fieldText(e);
        case ReportElement::Type::Calc:
            return calcText(e);
        case ReportElement::Type::Barcode: {
            if (e.field.isEmpty()) return e.text;
            return value(e.field).toString();
        }
        default:
            return {};
        }
    }

    // A field, when set, supplies the bytes even if they are empty, and then there is no image;
    // otherwise the element's own data is used.
    QImage imageOf(const ReportElement& e) {
        QByteArray bytes = e.imageData;
        if (!e.field.isEmpty()) bytes = value(e.field).toByteArray();
        if (bytes.isEmpty()) return {};
        auto it = imageCache.constFind(bytes);
        if (it != imageCache.constEnd()) return *it;
        QImage img = QImage::fromData(bytes);
        imageCache.insert(bytes, img);
        return img;
    }

    // The first pass measures each visible element: textual ones get a font, a text and, when
    // multi-line, wrapped lines; only stretching ones (memos or stretch set) grow by the lines'
    // height beyond their rect. Then elements below a grown one are shifted, the band height is
    // found, and each element becomes pieces.
    BandLayout layoutBand(const ReportBand& band) {
        BandLayout out;
        const double designH = pt(band.height);
        struct Laid {
            const ReportElement* e = nullptr;
            QRectF r; // final, points
            QStringList lines;
            int font = 0;
            double growth = 0, shift = 0;
            bool multi = false;
            QString text;
        };
        QVector<Laid> laid;
        laid.reserve(band.elements.size());
        for (const ReportElement& e : band.elements) {
            if (!e.visible) continue;
            Laid l;
            l.e = &e;
            l.r = pt(e.rect);
            const bool textual =
                e.type == ReportElement::Type::Label || e.type == ReportElement::Type::Field ||
                e.type == ReportElement::Type::Memo || e.type == ReportElement::Type::Calc ||
                e.type == ReportElement::Type::System;
            if (textual) {
                l.font = fontOf(e.font);
                if (e.type != ReportElement::Type::System) l.text = elementText(e);
                const bool stretch = e.type == ReportElement::Type::Memo || e.stretch;
                l.multi = stretch || e.wordWrap;
                if (l.multi) {
                    // One point of padding on each side when a border is drawn, the same inset
                    // addElement uses.
                    const double inset = e.border.any() ? 1.0 : 0.0;
                    l.lines = wrap(l.text, l.font, l.r.width() - 2 * inset);
                    if (stretch) {
                        const double need = l.lines.size() * lineHeight(l.font);
                        // A memo 20 points tall whose text wraps to 4 lines of 12 points needs 48
                        // and grows by 28.
                        l.growth = std::max(0.0, need - l.r.height());
                    }
                }
            }
            laid << l;
        }
        // Elements below a grown one move down with it.
        if (std::any_of(laid.cbegin(), laid.cend(), [](const Laid& l) { return l.growth > 0; })) {
            // An element below several grown ones moves by the largest of their shift plus growth;
            // below a memo grown by 28 it moves down 28.
            for (Laid& l : laid) {
                for (const Laid& s : laid) {
                    if (&s == &l || s.growth <= 0) continue;
                    if (s.r.bottom() <= l.r.top() + kEps)
                        l.shift = std::max(l.shift, s.shift + s.growth);
                }
            }
        }
        // At least the design height; a grown element raises it to design height plus its shift
        // and growth, and every element to its own moved bottom.
        double height = designH;
        for (const Laid& l : laid) {
            if (l.growth > 0) {
                out.grew = true;
                height = std::max(height, designH + l.shift + l.growth);
            }
            height = std::max(height, l.r.bottom() + l.shift + l.growth);
        }
        out.height = height;
        for (Laid& l : laid) {
            const ReportElement& e = *l.e;
            QRectF r = l.r.translated(0, l.shift);
            r.setHeight(r.height() + l.growth);
            // Frames that reach the band's bottom grow with the band.
            const bool reachesBottom = l.r.bottom() >= designH - kEps;
            // Boxes, vertical lines and multi-line texts that touch the bottom stretch to the new
            // height, so boxes and column rules stay unbroken; an element that grew itself already
            // has its size.
            if ((e.type == ReportElement::Type::Box ||
                 (e.type == ReportElement::Type::Line && e.rect.width() == 0) || l.multi) &&
                reachesBottom && l.growth == 0)
                r.setBottom(std::max(r.bottom(), height));
            addElement(out, e, l.text, l.lines, l.font, l.multi, r);
        }
        return out;
    }

    void addElement(BandLayout& out, const ReportElement& e, const QString& text,
                    const QStringList& lines, int font, bool multi, const QRectF& r) {
        auto push = [&out](ReportItem item, bool frame, const QString& deferredText = {}) {
            out.pieces.push_back(Piece{std::move(item), frame, deferredText});
        };
        // A Box draws its own fill, so only other elements get a separate background rect, marked
        // as a frame so it is cut at a split.
        if (e.background.isValid() && e.type != ReportElement::Type::Box) {
            ReportItem bg;
            bg.kind = ReportItem::Kind::Rect;
            bg.rect = r;
            bg.fill = e.background;
            push(bg, true);
        }
        switch (e.type) {
        case ReportElement::Type::Line: {
            ReportItem it;
            it.kind = ReportItem::Kind::Line;
            it.rect = r;
            it.color = e.color;
            it.penWidth = e.penWidth;
            // Only a vertical line, of zero width, is a frame; any other line moves whole.
            push(it, r.width() == 0);
            break;
        }
        case ReportElement::Type::Box: {
            ReportItem it;
            it.kind = ReportItem::Kind::Rect;
            it.rect = r;
            it.color = e.color;
            it.penWidth = e.penWidth;
            it.fill = e.background;
            push(it, true);
            break;
        }
        case ReportElement::Type::Image: {
            const QImage img = imageOf(e);
            if (img.isNull()) break;
            QRectF target = r;
            // Fit keeps the aspect ratio and centres: a 200x100 image in a 100x100 rect becomes
            // 100x50, 25 points down. None uses the image's own size from its resolution; any
            // other scale fills the rect.
            if (e.imageScale == ReportElement::ImageScale::Fit) {
                const QSizeF s = QSizeF(img.size()).scaled(r.size(), Qt::KeepAspectRatio);
                target = QRectF(r.x() + (r.width() - s.width()) / 2,
                                r.y() + (r.height() - s.height()) / 2, s.width(), s.height());
            } else if (e.imageScale == ReportElement::ImageScale::None) {
                // Dots per metre times 0.0254 gives dots per inch, 96 when the image has none; a
                // 96-pixel-wide image at 96 dpi is 72 points wide.
                const double dpi = img.dotsPerMeterX() > 0 ? img.dotsPerMeterX() * 0.0254 : 96.0;
                target = QRectF(r.topLeft(),
                                QSizeF(img.width() * 72.0 / dpi, img.height() * 72.0 / dpi));
            }
            ReportItem it;
            it.kind = ReportItem::Kind::Image;
            it.rect = target;
            it.image = img;
            push(it, false);
            break;
        }
        case ReportElement::Type::Barcode: {
            const QString data = elementText(e);
            auto bars = barcode::bars(e.symbology, data, r.size(), pt(e.moduleWidth), e.alignment);
            // When bars gives nothing the barcode is left out of the band.
            if (!bars) break;
            ReportItem it;
            it.kind = ReportItem::Kind::Bars;
            it.rect = r;
            it.color = e.color;
            it.bars = bars;
            push(it, false);
            break;
        }
        default: {
            const double inset = e.border.any() ? 1.0 : 0.0;
            const QRectF inner = r.adjusted(inset, 0, -inset, 0);
            // Only horizontal alignment is passed to wrapped lines; their vertical alignment is
            // done by offsetting the block below.
            const int hFlags =
                int(e.alignment & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter));
            if (!multi) {
                ReportItem it;
                it.kind = ReportItem::Kind::Text;
                it.rect = inner;
                it.font = font;
                it.color = e.color;
                it.flags =
                    hFlags | int(e.alignment & (Qt::AlignTop | Qt::AlignBottom | Qt::AlignVCenter));
                // The item keeps the pattern as its text; when a brace remains it is recorded as
                // deferred, so put registers it for fillIn.
                if (e.type == ReportElement::Type::System) {
                    const QString pattern = systemText(e.text);
                    it.text = pattern;
                    push(it, false, pattern.contains(QLatin1Char('{')) ? pattern : QString());
                } else {
                    // Single-line text is cut to the width, never wrapped.
                    it.text = fitted(font, text, inner.width());
                    push(it, false);
                }
            } else {
                const double lh = lineHeight(font);
                const bool stretch = e.type == ReportElement::Type::Memo || e.stretch;
                int count = int(lines.size());
                // A wrapped text that does not stretch shows only the lines that fit its height,
                // at least one: 30 points of height with 12-point lines shows 2.
                if (!stretch)
                    count = std::min(count, std::max(1, int((inner.height() + kEps) / lh)));
                double y0 = inner.top();
                const double used = count * lh;
                // Bottom and centre alignment move the block down only when it is shorter than the
                // rect.
                if (!stretch && used < inner.height()) {
                    if (e.alignment & Qt::AlignBottom)
                        y0 += inner.height() - used;
                    else if (e.alignment & Qt::AlignVCenter)
                        y0 += (inner.height() - used) / 2;
                }
                for (int i = 0; i < count; ++i) {
                    ReportItem it;
                    it.kind = ReportItem::Kind::Text;
                    it.rect = QRectF(inner.left(), y0 + i * lh, inner.width(), lh);
                    it.font = font;
                    it.color = e.color;
                    it.flags = hFlags | Qt::AlignTop;
                    it.text = lines[i];
                    push(it, false);
                }
            }
            break;
        }
        }
        // Border sides are separate lines over the content; left and right are frames, cut at a
        // split, while top and bottom move whole.
        if (e.border.any() && e.type != ReportElement::Type::Box) {
            auto side = [&](QPointF a, QPointF b, bool frame) {
                ReportItem it;
                it.kind = ReportItem::Kind::Line;
                it.rect = QRectF(a, b);
                it.color = e.border.color;
                it.penWidth = e.border.width;
                push(it, frame);
            };
            if (e.border.top) side(r.topLeft(), r.topRight(), false);
            if (e.border.bottom) side(r.bottomLeft(), r.bottomRight(), false);
            if (e.border.left) side(r.topLeft(), r.bottomLeft(), true);
            if (e.border.right) side(r.topRight(), r.bottomRight(), true);
        }
    }

    // --- pages -------------------------------------------------------------------------------
    void put(const QVector<Piece>& pieces, double x0, double y0) {
        ReportPage& p = doc.pages[page];
        for (const Piece& piece : pieces) {
            ReportItem it = piece.item;
            it.rect.translate(x0, y0);
            if (!piece.deferred.isEmpty())
                deferred << Deferred{page, int(p.items.size()), piece.deferred};
            p.items << std::move(it);
        }
    }

    // The first page gets a footer only with printOnFirstPage.
    bool footerOnPage(int index) const {
        return t.pageFooter.enabled && (index > 0 || t.pageFooter.printOnFirstPage);
    }

    // Opens a page: the cursor goes to the top margin, room is kept for the footer, the page
    // header prints with the outermost section's pipeline as context, then each section inside its
    // detail repeats its column header and reprintable open group headers and restarts columns at
    // the new y. Context is given back so the row being placed reads its own pipeline.
    void startPage() {
        doc.pages << ReportPage();
        page = int(doc.pages.size() - 1);
        y = top;
        bottomLimit = paperH - pt(t.page.marginBottom);
        if (footerOnPage(page)) bottomLimit -= pt(t.pageFooter.height);
        pageEnded = false;
        ReportPipeline* saved = context;
        context = stack.isEmpty() ? pipelineOf(t.body) : stack.first()->pipeline;
        if (t.pageHeader.enabled && (page > 0 || t.pageHeader.printOnFirstPage)) {
            const BandLayout l = layoutBand(t.pageHeader);
            put(l.pieces, left, y);
            y += l.height;
        }
        // The detail goes on: its column header and the headers of its open groups again.
        for (Active* a : stack) {
            if (!a->inDetail) continue;
            context = a->pipeline;
            if (a->section->columnHeader.enabled) {
                const BandLayout l = layoutBand(a->section->columnHeader);
                put(l.pieces, left, y);
                y += l.height;
            }
            for (int i = 0; i < a->openGroups; ++i) {
                const ReportGroup& g = a->section->groups[i];
                if (g.reprintHeader && g.header.enabled) {
                    const BandLayout l = layoutBand(g.header);
                    put(l.pieces, left, y);
                    y += l.height;
                }
            }
            if (a->columns.open) {
                a->columns.rowTop = a->columns.colTop = a->columns.colY = a->columns.maxY = y;
                a->columns.rowHeight = 0;
                a->columns.col = 0;
            }
        }
        context = saved;
        pageFresh = true;
    }

    // The footer goes at a fixed place above the bottom margin whatever y is, with the body's
    // pipeline as context. When streaming, this page's deferred texts are filled with an empty
    // page count, the page goes to pageDone and its items are dropped.
    void endPage() {
        if (pageEnded) return;
        pageEnded = true;
        if (footerOnPage(page)) {
            ReportPipeline* saved = context;
            context = pipelineOf(t.body);
            const BandLayout l = layoutBand(t.pageFooter);
            put(l.pieces, left, paperH - pt(t.page.marginBottom) - pt(t.pageFooter.height));
            context = saved;
        }
        if (pageDone) {
            for (const Deferred& d : deferred)
                fillIn(d, QString());
            deferred.clear();
            pageDone(page);
            doc.pages[page].items = QVector<ReportItem>();
        }
        tick();
    }

    void newPage() {
        endPage();
        if (!cancelled) startPage();
    }

    // progress gets the number of pages so far; a false answer cancels.
    void tick() {
        rowsSinceTick = 0;
        if (progress && !cancelled && !progress(int(doc.pages.size()))) cancelled = true;
    }

    // Puts a band at the cursor; one that does not fit goes to the next page, or, when it
    // grew (a memo), is split between its lines and goes on there.
    void emitBand(BandLayout l) {
        // The guard caps the loop at 100000 rounds; each round places the band, moves to a new
        // page, or places part of it.
        for (int guard = 0; guard < 100000 && !cancelled; ++guard) {
            const double avail = bottomLimit - y;
            if (l.height <= avail + kEps) {
                put(l.pieces, left, y);
                y += l.height;
                pageFresh = false;
                return;
            }
            // A band that did not grow goes whole to a new page unless this page is still fresh;
            // on a fresh page it is split anyway.
            if (!pageFresh && !l.grew) {
                newPage();
                continue;
            }
            // The split starts at the room left and moves up to the top of any atomic piece
            // crossing it, repeating until none does: with 50 points left and a text line from 44
            // to 56, it moves to 44.
            double s = avail;
            for (bool moved = true; moved;) {
                moved = false;
                for (const Piece& p : l.pieces) {
                    if (!p.frame && p.top() < s - kEps && p.bottom() > s + kEps) {
                        s = p.top();
                        moved = true;
                    }
                }
            }
            // No atomic piece ends above the split point.
            if (s <= kEps) {
                if (pageFresh) { // taller than a page and nothing to split at: let it overflow
                    put(l.pieces, left, y);
                    y += l.height;
                    pageFresh = false;
                    return;
                }
                newPage();
                continue;
            }
            // Pieces wholly above go on this page, pieces wholly below go to the rest moved up by
            // s, and frames across s are cut in two.
            QVector<Piece> here, rest;
            for (const Piece& p : l.pieces) {
                if (p.bottom() <= s + kEps) {
                    here << p;
                } else if (p.top() >= s - kEps) {
                    Piece q = p;
                    q.item.rect.translate(0, -s);
                    rest << q;
                } else { // a frame across the split
                    Piece a = p, b = p;
                    a.item.rect.setBottom(s);
                    b.item.rect.setTop(s);
                    b.item.rect.translate(0, -s);
                    here << a;
                    rest << b;
                }
            }
            put(here, left, y);
            y += s;
            pageFresh = false;
            l.pieces = rest;
            l.height -= s;
            l.grew = true; // what is left keeps splitting
            newPage();
            if (cancelled) return;
        }
    }

    // Subreports run after the band, even when the band is disabled, with the current context as
    // their master.
    void placeBand(const ReportBand& band) {
        if (cancelled) return;
        if (band.enabled) emitBand(layoutBand(band));
        for (const ReportSection& sub : band.subreports)
            runSection(sub);
    }

    // A fixed width when set, else the printable width shared after the gaps: 500 points, 3
    // columns and 10-point gaps give 160 each.
    double columnWidth(const ReportColumns& c) const {
        if (c.width > 0) return pt(c.width);
        return (printableW - pt(c.gap) * (c.count - 1)) / c.count;
    }

    void placeDetail(Active& a) {
        const ReportSection& s = *a.section;
        const ReportColumns& c = s.columns;
        // With one column, or a disabled detail, the detail goes through placeBand like any band.
        if (c.count <= 1 || !s.detail.enabled) {
            placeBand(s.detail);
            return;
        }
        Columns& st = a.columns;
        const BandLayout l = layoutBand(s.detail);
        const double step = columnWidth(c) + pt(c.gap);
        if (!st.open) {
            st = Columns();
            st.open = true;
            st.rowTop = st.colTop = st.colY = st.maxY = y;
        }
        // Across then down: each row of cells starts at column 0, after a new page when the cell
        // does not fit; y advances only once the row is full, by its tallest cell.
        if (c.direction == ReportColumns::Direction::AcrossThenDown) {
            if (st.col == 0) {
                if (l.height > bottomLimit - y + kEps && !pageFresh) newPage();
                if (cancelled) return;
                st.rowTop = y;
                st.rowHeight = 0;
            }
            put(l.pieces, left + st.col * step, st.rowTop);
            st.rowHeight = std::max(st.rowHeight, l.height);
            pageFresh = false;
            if (++st.col == c.count) {
                st.col = 0;
                y = st.rowTop + st.rowHeight;
            }
        } else {
            if (l.height > bottomLimit - st.colY + kEps && st.colY > st.colTop + kEps) {
                if (++st.col == c.count) {
                    y = st.maxY;
                    newPage();
                    if (cancelled) return;
                    st.col = 0;
                    st.colTop = st.colY = st.maxY = y;
                } else {
                    st.colY = st.colTop;
                }
            }
            put(l.pieces, left + st.col * step, st.colY);
            st.colY += l.height;
            st.maxY = std::max(st.maxY, st.colY);
            pageFresh = false;
        }
    }

    // Ends a run of columns before anything full-width is placed, moving y below a partly filled
    // row or the tallest column.
    void closeColumns(Active& a) {
        Columns& st = a.columns;
        if (!st.open) return;
        if (a.section->columns.direction == ReportColumns::Direction::AcrossThenDown) {
            if (st.col > 0) y = st.rowTop + st.rowHeight;
        } else {
            y = std::max(y, st.maxY);
        }
        st = Columns();
    }

    // Group headers are not left alone at the foot of a page: when the headers that open
    // here and the start of the first row under them do not fit, they all go to the next page.
    void keepHeadersWithFirstRow(const ReportSection& s, int level, bool firstRow) {
        if (pageFresh || cancelled) return;
        double need = 0;
        bool any = false;
        for (int g = level; g < s.groups.size(); ++g) {
            // A group that starts its own page does that in runSection, so nothing is checked
            // here.
            if (s.groups[g].newPage && !firstRow) return; // it starts a page of its own
            if (!s.groups[g].header.enabled) continue;
            any = true;
            need += layoutBand(s.groups[g].header).height;
        }
        if (!any) return;
        if (s.detail.enabled) {
            const BandLayout d = layoutBand(s.detail);
            double first = d.height;
            // For a stretching detail, the bottom of its first atomic piece is enough.
            if (d.grew) // a stretching row may split: its first line is enough
                for (const Piece& p : d.pieces)
                    if (!p.frame && p.bottom() > kEps) first = std::min(first, p.bottom());
            need += first;
        }
        if (need > bottomLimit - y + kEps) newPage();
    }

    // --- sections ------------------------------------------------------------------------------
    ReportPipeline* pipelineOf(const ReportSection& s) const {
        // A name the report was not given gives null.
        return s.pipeline.isEmpty() ? nullptr : pipelines.find(s.pipeline);
    }

    // Null equals only null; two numbers compare as Money, so an integer 1 and a double 1.0 match;
    // everything else compares as text.
    static bool sameValue(const QVariant& a, const QVariant& b) {
        if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
        const FieldType ta = ReportPipeline::typeOf(a), tb = ReportPipeline::typeOf(b);
        if (isNumber(ta) && isNumber(tb))
            return Money::fromDouble(a.toDouble()) == Money::fromDouble(b.toDouble());
        return a.toString() == b.toString();
    }

    // The detail row matches the master row on every link.
    bool matches(const ReportSection& s, ReportPipeline* p, ReportPipeline* master) {
        for (const ReportLink& l : s.links) {
            ReportPipeline* saved = context;
            context = master;
            const QVariant m = value(l.masterField);
            context = saved;
            if (!sameValue(m, p->value(l.detailField))) return false;
        }
        return true;
    }

    // Runs a section against its pipeline, taking the context at entry as master for links, and
    // gives context back at the end; begin and end bracket every use of the pipeline, including
    // the early return.
    void runSection(const ReportSection& s) {
        if (cancelled) return;
        ReportPipeline* master = context;
        ReportPipeline* p = pipelineOf(s);
        Active a;
        a.section = &s;
        a.pipeline = p;
        for (const ReportGroup& g : s.groups)
            for (const ReportElement& e : g.footer.elements)
                if (!e.field.isEmpty()) a.footerFields << e.field;
        stack << &a;
        context = p;
        for (const ReportElement* e : calcsOf(s))
            accumulators[e] = Accumulator();

        if (p) p->begin();
        bool has = false;
        if (p) {
            has = p->first();
            // Rows that do not match the master row are skipped, here and after each placed row.
            while (has && !matches(s, p, master))
                has = p->next();
        }
        // A section whose pipeline has no matching rows, or is not known, is skipped entirely
        // unless printWhenEmpty; a section with no pipeline name always prints.
        if (!has && !s.printWhenEmpty && !s.pipeline.isEmpty()) {
            if (p) p->end();
            stack.removeLast();
            context = master;
            return;
        }
        placeBand(s.title);
        placeBand(s.columnHeader);
        a.inDetail = true;
        QVariantList keys;
        bool firstRow = true;
        while (has && !cancelled) {
            QVariantList current;
            for (const ReportGroup& g : s.groups)
                current << value(g.field);
            // level is the outermost group whose key changed: 0 on the first row, so all headers
            // print; the group count when nothing changed, so no headers or footers print.
            int level = int(s.groups.size());
            for (int i = 0; i < s.groups.size(); ++i) {
                if (firstRow || !sameValue(current[i], keys[i])) {
                    level = i;
                    break;
                }
            }
            if (!firstRow && level < s.groups.size()) {
                closeColumns(a);
                // Footers print innermost first from the previous row's snapshot, and openGroups
                // shrinks as each closes, so a page break among them does not reprint closed
                // headers.
                override = &a.snapshot;
                for (int g = int(s.groups.size()) - 1; g >= level; --g) {
                    placeBand(s.groups[g].footer);
                    a.openGroups = g;
                }
                override = nullptr;
            }
            if (level < s.groups.size()) {
                closeColumns(a);
                keepHeadersWithFirstRow(s, level, firstRow);
            }
            for (int g = level; g < s.groups.size(); ++g) {
                closeColumns(a);
                // A group with newPage starts a page, but not for the first row or on a page that
                // is still fresh.
                if (s.groups[g].newPage && !firstRow && !pageFresh) newPage();
                resetCalcs(s.groups[g].header);
                resetCalcs(s.groups[g].footer);
                placeBand(s.groups[g].header);
                a.openGroups = g + 1;
            }
            keys = current;
            // Totals take the row before the detail is placed, so its own calcs include it.
            accumulate(s);
            placeDetail(a);
            // Taken after the row is placed, so the next group change prints footers with this
            // row's values.
            if (!a.footerFields.isEmpty()) {
                a.snapshot.clear();
                for (const QString& f : a.footerFields) {
                    const Ref r = resolve(f);
                    if (r.pipeline) a.snapshot.insert(key(r), r.pipeline->value(r.field));
                }
            }
            firstRow = false;
            if (++rowsSinceTick >= 100) tick();
            has = p->next();
            while (has && !matches(s, p, master))
                has = p->next();
            // Only between rows: the last row does not force a page.
            if (has && s.detail.newPageAfter) {
                closeColumns(a);
                newPage();
            }
        }
        closeColumns(a);
        // Closing footers print only when at least one row was placed.
        if (!firstRow && !cancelled) {
            override = &a.snapshot;
            for (int g = int(s.groups.size()) - 1; g >= 0; --g) {
                placeBand(s.groups[g].footer);
                a.openGroups = g;
            }
            override = nullptr;
        }
        a.inDetail = false;
        a.openGroups = 0;
        // A section without a pipeline prints its detail once; a pipeline the report was not
        // given has no rows.
        if (s.pipeline.isEmpty() && !cancelled) placeBand(s.detail);
        // The summary prints with totals covering every row of the section.
        placeBand(s.summary);
        if (p) p->end();
        stack.removeLast();
        context = master;
    }

    // The paper and margins, points.
    void setUpPaper() {
        const QSizeF paper = t.page.paperSize();
        paperW = pt(paper.width());
        paperH = pt(paper.height());
        left = pt(t.page.marginLeft);
        top = pt(t.page.marginTop);
        printableW = paperW - left - pt(t.page.marginRight);
        doc.pageSize = QSizeF(paperW, paperH);
    }

    // Deferred texts still held, all of them when not streaming, get the final page count.
    ReportDocument render() {
        setUpPaper();
        context = pipelineOf(t.body);
        startPage();
        runSection(t.body);
        endPage();
        const QString count = QString::number(doc.pages.size());
        for (const Deferred& d : deferred)
            fillIn(d, count);
        // A cancelled render still returns the pages laid out so far, marked incomplete.
        doc.complete = !cancelled;
        return std::move(doc);
    }

    // {page} is one-based: a text on page index 2 shows 3.
    void fillIn(const Deferred& d, const QString& count) {
        QString text = d.pattern;
        text.replace(QLatin1String("{page}"), QString::number(d.page + 1));
        text.replace(QLatin1String("{pages}"), count);
        doc.pages[d.page].items[d.item].text = text;
    }
};

ReportRenderer::ReportRenderer(const ReportTemplate& layout, const ReportPipelines& pipelines)
    : d(std::make_unique<Impl>(layout, pipelines)) {}

ReportRenderer::~ReportRenderer() = default;

void ReportRenderer::setProgress(Progress progress) {
    d->progress = std::move(progress);
}

void ReportRenderer::setPrintTime(const QDateTime& when) {
    d->printTime = when;
}

ReportDocument ReportRenderer::render() {
    return d->render();
}

// Streams pages into the file as they are laid out, unless a {pages} text appears in the page
// header, the page footer or the body tree; then the whole document is rendered first, since the
// count is known only at the end.
ReportDocument::PdfResult ReportRenderer::savePdf(const QString& fileName, const QString& title) {
    if (showsPageCount(d->t.pageHeader) || showsPageCount(d->t.pageFooter) ||
        showsPageCount(d->t.body))
        return render().savePdf(fileName, title);
    d->setUpPaper();
    ReportPdfFile file(fileName);
    // setUpPaper ran first, so the document's page size is known before the file begins.
    if (!file.begin(d->doc.pageLayout(), title)) return file.finish(false);
    // The callback captures file by reference and is cleared before file goes out of scope.
    d->pageDone = [&](int page) { file.addPage(d->doc, page); };
    const ReportDocument doc = render();
    d->pageDone = nullptr;
    return file.finish(doc.complete);
}

// Null or invalid values print empty; non-numbers and formats without ';' go straight to
// DisplayFormat.
QString ReportRenderer::formatValue(const QVariant& value, FieldType type, const QString& format) {
    if (!value.isValid() || value.isNull()) return {};
    if (!isNumber(type) || !format.contains(QLatin1Char(';')))
        return DisplayFormat::apply(value, type, format);
    // A section without digits is shown as it is ("#,0.00;-#,0.00;-").
    auto apply = [type](const QVariant& v, const QString& section) {
        if (!section.contains(QLatin1Char('0')) && !section.contains(QLatin1Char('#')))
            return section;
        return DisplayFormat::apply(v, type, section);
    };
    // Sections: positive;negative;zero. The negative section shows the value without its
    // sign (the section writes its own).
    const QStringList sections = format.split(QLatin1Char(';'));
    const double v = value.toDouble();
    const Money m = Money::fromDouble(v);
    // Zero, judged on the Money value, uses a non-empty third section: with "#,0.00;(#,0.00);-", 0
    // shows "-", -5 is shown through "(#,0.00)" as 5, and 5 uses the first section; an empty
    // negative section leaves the signed value to the first.
    if (m.isZero() && sections.size() > 2 && !sections[2].isEmpty()) return apply(0.0, sections[2]);
    if (m.isNegative() && !sections[1].isEmpty()) return apply(-v, sections[1]);
    return apply(value, sections[0]);
}
