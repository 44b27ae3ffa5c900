/*
 * Converts report templates to and from a versioned JSON form, and supplies the element and band
 * factory helpers and the paper-size lookup. Saving runs from the template through its page setup,
 * page header and footer, and body section, down to bands, elements and nested sub-report
 * sections. Values equal to their defaults are left out to keep the text small. Loading walks the
 * same tree and fills each missing key with the default of a freshly constructed object. toBytes
 * writes ASCII-only JSON; fromBytes parses it and passes the object to fromJson, which checks the
 * format tag and version before reading anything else.
 */
#include "reports/ReportTemplate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPageSize>

namespace {

// The tag written as "format" and required by fromJson; any other value is rejected as "not a
// report template".
const char* const kFormat = "kestrel-report";

// One row of a two-way table between an enum value stored as int and the word used for it in the
// JSON.
struct Name {
    int value;
    const char* text;
};

// Element types and their JSON words, read in both directions by nameOf and valueOf.
const Name kTypes[] = {
    {int(ReportElement::Type::Label), "label"},     {int(ReportElement::Type::Field), "field"},
    {int(ReportElement::Type::Memo), "memo"},       {int(ReportElement::Type::Image), "image"},
    {int(ReportElement::Type::Barcode), "barcode"}, {int(ReportElement::Type::Line), "line"},
    {int(ReportElement::Type::Box), "box"},         {int(ReportElement::Type::System), "system"},
    {int(ReportElement::Type::Calc), "calc"},
};

// Linear search by value. An unknown value falls back to the first row's word, so saving always
// writes some type name.
template <size_t N> QString nameOf(const Name (&names)[N], int value) {
    for (const Name& n : names)
        if (n.value == value) return QLatin1String(n.text);
    return QLatin1String(names[0].text);
}

// Reverse lookup that compares exactly, so case matters. An empty result lets elementFrom reject
// the element instead of guessing a type.
template <size_t N> std::optional<int> valueOf(const Name (&names)[N], const QString& text) {
    for (const Name& n : names)
        if (text == QLatin1String(n.text)) return n.value;
    return std::nullopt;
}

// Numbers are written rounded to a thousandth of a millimetre, so a template saved twice
// gives the same text.
double tidy(double v) {
    // Example: 12.34567 becomes round(12345.67) = 12346, divided back to 12.346.
    return std::round(v * 1000.0) / 1000.0;
}

// The horizontal word is picked first by AlignRight, then AlignHCenter, then AlignJustify, else
// "left"; the vertical word by AlignBottom, then AlignVCenter, else "top". For example,
// AlignRight|AlignVCenter gives "right middle".
QString alignmentText(Qt::Alignment a) {
    QString h = a & Qt::AlignRight     ? QStringLiteral("right")
                : a & Qt::AlignHCenter ? QStringLiteral("center")
                : a & Qt::AlignJustify ? QStringLiteral("justify")
                                       : QStringLiteral("left");
    QString v = a & Qt::AlignBottom    ? QStringLiteral("bottom")
                : a & Qt::AlignVCenter ? QStringLiteral("middle")
                                       : QStringLiteral("top");
    return h + QLatin1Char(' ') + v;
}

// Word order in the text does not matter, and unknown words are ignored. An empty string gives
// AlignLeft|AlignTop, and "bottom center" gives AlignHCenter|AlignBottom.
Qt::Alignment alignmentFrom(const QString& text) {
    Qt::Alignment a;
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // When several horizontal words appear, "right" wins over "center", which wins over "justify".
    a |= parts.contains(QLatin1String("right"))     ? Qt::AlignRight
         : parts.contains(QLatin1String("center"))  ? Qt::AlignHCenter
         : parts.contains(QLatin1String("justify")) ? Qt::AlignJustify
                                                    : Qt::AlignLeft;
    a |= parts.contains(QLatin1String("bottom"))   ? Qt::AlignBottom
         : parts.contains(QLatin1String("middle")) ? Qt::AlignVCenter
                                                   : Qt::AlignTop;
    return a;
}

// Family and size are always written; the style flags are written only when set, so a plain font
// has just two keys.
QJsonObject fontJson(const ReportFont& f) {
    QJsonObject o{{QStringLiteral("family"), f.family}, {QStringLiteral("size"), tidy(f.size)}};
    if (f.bold) o.insert(QStringLiteral("bold"), true);
    if (f.italic) o.insert(QStringLiteral("italic"), true);
    if (f.underline) o.insert(QStringLiteral("underline"), true);
    return o;
}

// A missing family or size keeps the ReportFont default, while a missing style flag reads as
// false.
ReportFont fontFrom(const QJsonObject& o) {
    ReportFont f;
    f.family = o.value(QStringLiteral("family")).toString(f.family);
    f.size = o.value(QStringLiteral("size")).toDouble(f.size);
    f.bold = o.value(QStringLiteral("bold")).toBool();
    f.italic = o.value(QStringLiteral("italic")).toBool();
    f.underline = o.value(QStringLiteral("underline")).toBool();
    return f;
}

// Written as "#AARRGGBB" so alpha survives a round trip. An invalid colour becomes an empty
// string, which colorFrom turns back into its fallback.
QString colorText(const QColor& c) {
    return c.isValid() ? c.name(QColor::HexArgb) : QString();
}
// Only a missing or empty string uses the fallback; any other text goes to QColor::fromString as
// is.
QColor colorFrom(const QJsonValue& v, const QColor& fallback) {
    const QString s = v.toString();
    return s.isEmpty() ? fallback : QColor::fromString(s);
}

// Type and the four geometry numbers are always written. Every other key appears only when it
// differs from a default-constructed element or is non-empty, so elementFrom must use the same
// defaults when a key is absent.
QJsonObject elementJson(const ReportElement& e) {
    const ReportElement d; // defaults are left out
    QJsonObject o;
    o.insert(QStringLiteral("type"), nameOf(kTypes, int(e.type)));
    if (!e.name.isEmpty()) o.insert(QStringLiteral("name"), e.name);
    o.insert(QStringLiteral("x"), tidy(e.rect.x()));
    o.insert(QStringLiteral("y"), tidy(e.rect.y()));
    o.insert(QStringLiteral("width"), tidy(e.rect.width()));
    o.insert(QStringLiteral("height"), tidy(e.rect.height()));
    // The font is compared as a whole, so changing one attribute writes the full font object.
    if (!(e.font == d.font)) o.insert(QStringLiteral("font"), fontJson(e.font));
    if (e.color != d.color) o.insert(QStringLiteral("color"), colorText(e.color));
    // A background is written only when valid; on load an absent background becomes an invalid
    // QColor.
    if (e.background.isValid()) o.insert(QStringLiteral("background"), colorText(e.background));
    if (e.alignment != d.alignment)
        o.insert(QStringLiteral("alignment"), alignmentText(e.alignment));
    // The border object is written only when at least one side is on, and its width and colour are
    // saved with it.
    if (e.border.any()) {
        QStringList sides;
        if (e.border.left) sides << QStringLiteral("left");
        if (e.border.top) sides << QStringLiteral("top");
        if (e.border.right) sides << QStringLiteral("right");
        if (e.border.bottom) sides << QStringLiteral("bottom");
        o.insert(QStringLiteral("border"),
                 QJsonObject{{QStringLiteral("sides"), sides.join(QLatin1Char(' '))},
                             {QStringLiteral("width"), tidy(e.border.width)},
                             {QStringLiteral("color"), colorText(e.border.color)}});
    }
    // Only false is written, because elementFrom reads a missing "visible" as true.
    if (!e.visible) o.insert(QStringLiteral("visible"), false);
    if (!e.text.isEmpty()) o.insert(QStringLiteral("text"), e.text);
    if (!e.field.isEmpty()) o.insert(QStringLiteral("field"), e.field);
    if (!e.format.isEmpty()) o.insert(QStringLiteral("format"), e.format);
    if (e.wordWrap) o.insert(QStringLiteral("wordWrap"), true);
    if (e.stretch) o.insert(QStringLiteral("stretch"), true);
    // Keys used by only one kind of element are written just for that type; elementFrom reads them
    // all whatever the type.
    switch (e.type) {
    case ReportElement::Type::Calc:
        // Only Count is stored as "count"; every other value is stored as "sum", and on load any
        // text other than "count" also reads as Sum.
        o.insert(QStringLiteral("function"), e.calc == ReportElement::Calc::Count
                                                 ? QStringLiteral("count")
                                                 : QStringLiteral("sum"));
        break;
    case ReportElement::Type::Barcode:
        o.insert(QStringLiteral("symbology"), e.symbology);
        // A zero or negative module width is left out and comes back as 0.
        if (e.moduleWidth > 0) o.insert(QStringLiteral("moduleWidth"), tidy(e.moduleWidth));
        break;
    case ReportElement::Type::Image:
        // Image bytes are embedded as Base64 text, so the template file carries the picture
        // itself.
        if (!e.imageData.isEmpty())
            o.insert(QStringLiteral("image"), QString::fromLatin1(e.imageData.toBase64()));
        // Fit is the fallback both ways: it is written for any scale other than Stretch and None,
        // and read for any unknown word.
        o.insert(QStringLiteral("scale"),
                 e.imageScale == ReportElement::ImageScale::Stretch ? QStringLiteral("stretch")
                 : e.imageScale == ReportElement::ImageScale::None  ? QStringLiteral("none")
                                                                    : QStringLiteral("fit"));
        break;
    case ReportElement::Type::Line:
    case ReportElement::Type::Box:
        o.insert(QStringLiteral("penWidth"), tidy(e.penWidth));
        break;
    default:
        break;
    }
    return o;
}

// Builds an element on top of the defaults. Only an unknown type fails, and then the message names
// the offending word; every other bad or missing value falls back quietly.
std::optional<ReportElement> elementFrom(const QJsonObject& o, QString* error) {
    ReportElement e;
    const auto type = valueOf(kTypes, o.value(QStringLiteral("type")).toString());
    if (!type) {
        if (error)
            *error = QStringLiteral("unknown element type \"%1\"")
                         .arg(o.value(QStringLiteral("type")).toString());
        return std::nullopt;
    }
    e.type = ReportElement::Type(*type);
    e.name = o.value(QStringLiteral("name")).toString();
    // Missing coordinates read as 0, so an element without geometry sits at the band origin with
    // no size.
    e.rect = QRectF(
        o.value(QStringLiteral("x")).toDouble(), o.value(QStringLiteral("y")).toDouble(),
        o.value(QStringLiteral("width")).toDouble(), o.value(QStringLiteral("height")).toDouble());
    if (o.contains(QStringLiteral("font")))
        e.font = fontFrom(o.value(QStringLiteral("font")).toObject());
    // A missing colour keeps the default-constructed element's colour, matching elementJson, which
    // left it out because it was equal.
    e.color = colorFrom(o.value(QStringLiteral("color")), e.color);
    e.background = colorFrom(o.value(QStringLiteral("background")), QColor());
    if (o.contains(QStringLiteral("alignment")))
        e.alignment = alignmentFrom(o.value(QStringLiteral("alignment")).toString());
    if (o.contains(QStringLiteral("border"))) {
        const QJsonObject b = o.value(QStringLiteral("border")).toObject();
        // The sides string is split on spaces and checked word by word, so "top bottom" sets just
        // those two edges.
        const QStringList sides =
            b.value(QStringLiteral("sides")).toString().split(QLatin1Char(' '));
        e.border.left = sides.contains(QLatin1String("left"));
        e.border.top = sides.contains(QLatin1String("top"));
        e.border.right = sides.contains(QLatin1String("right"));
        e.border.bottom = sides.contains(QLatin1String("bottom"));
        // When the border object lacks width or colour, the defaults of a new element are kept.
        e.border.width = b.value(QStringLiteral("width")).toDouble(e.border.width);
        e.border.color = colorFrom(b.value(QStringLiteral("color")), e.border.color);
    }
    e.visible = o.value(QStringLiteral("visible")).toBool(true);
    e.text = o.value(QStringLiteral("text")).toString();
    e.field = o.value(QStringLiteral("field")).toString();
    e.format = o.value(QStringLiteral("format")).toString();
    e.wordWrap = o.value(QStringLiteral("wordWrap")).toBool();
    e.stretch = o.value(QStringLiteral("stretch")).toBool();
    e.calc = o.value(QStringLiteral("function")).toString() == QLatin1String("count")
                 ? ReportElement::Calc::Count
                 : ReportElement::Calc::Sum;
    e.symbology = o.value(QStringLiteral("symbology")).toString(e.symbology);
    // Read without a fallback, so an absent key gives 0, the value elementJson skips.
    e.moduleWidth = o.value(QStringLiteral("moduleWidth")).toDouble();
    // An absent "image" decodes from an empty string to empty bytes.
    e.imageData = QByteArray::fromBase64(o.value(QStringLiteral("image")).toString().toLatin1());
    const QString scale = o.value(QStringLiteral("scale")).toString();
    e.imageScale = scale == QLatin1String("stretch") ? ReportElement::ImageScale::Stretch
                   : scale == QLatin1String("none")  ? ReportElement::ImageScale::None
                                                     : ReportElement::ImageScale::Fit;
    e.penWidth = o.value(QStringLiteral("penWidth")).toDouble(e.penWidth);
    return e;
}

// Declared early because bands hold sub-report sections and sections hold bands, so bandJson and
// sectionJson call each other.
QJsonObject sectionJson(const ReportSection& s);
std::optional<ReportSection> sectionFrom(const QJsonObject& o, QString* error);

// Returns a null value to mean "leave the key out"; insertBand tests for an object before
// inserting.
QJsonValue bandJson(const ReportBand& b) {
    // A band that is off but still holds elements or sub-reports keeps them: the renderer
    // prints such a band's sub-reports, so dropping them would lose part of the report.
    if (!b.enabled && b.elements.isEmpty() && b.subreports.isEmpty()) return QJsonValue();
    // Height is always written for a band that is kept, even when it is disabled.
    QJsonObject o{{QStringLiteral("height"), tidy(b.height)}};
    if (!b.enabled) o.insert(QStringLiteral("enabled"), false);
    QJsonArray elements;
    for (const ReportElement& e : b.elements)
        elements.append(elementJson(e));
    o.insert(QStringLiteral("elements"), elements);
    if (!b.subreports.isEmpty()) {
        QJsonArray subs;
        for (const ReportSection& s : b.subreports)
            subs.append(sectionJson(s));
        o.insert(QStringLiteral("subreports"), subs);
    }
    // printOnFirstPage is written only when false and newPageAfter only when true, matching the
    // fallbacks in bandFrom.
    if (!b.printOnFirstPage) o.insert(QStringLiteral("printOnFirstPage"), false);
    if (b.newPageAfter) o.insert(QStringLiteral("newPageAfter"), true);
    return o;
}

// Fills b in place and returns false only when an element or sub-report fails; the error text is
// then already set by that failing call.
bool bandFrom(const QJsonValue& v, ReportBand& b, QString* error) {
    // Resetting first means a missing or non-object value leaves a default-constructed band rather
    // than stale data from the caller.
    b = ReportBand();
    if (!v.isObject()) return true;
    const QJsonObject o = v.toObject();
    b.enabled = o.value(QStringLiteral("enabled")).toBool(true);
    b.height = o.value(QStringLiteral("height")).toDouble();
    // Elements are read in order and the first bad one stops the band; elements already read are
    // discarded with the failed load.
    for (const QJsonValue& ev : o.value(QStringLiteral("elements")).toArray()) {
        auto e = elementFrom(ev.toObject(), error);
        if (!e) return false;
        b.elements << *e;
    }
    // Sub-reports recurse through sectionFrom, so nested sections obey the same rules and failures
    // as the body.
    for (const QJsonValue& sv : o.value(QStringLiteral("subreports")).toArray()) {
        auto s = sectionFrom(sv.toObject(), error);
        if (!s) return false;
        b.subreports << *s;
    }
    b.printOnFirstPage = o.value(QStringLiteral("printOnFirstPage")).toBool(true);
    b.newPageAfter = o.value(QStringLiteral("newPageAfter")).toBool();
    return true;
}

// Adds the band under key only when bandJson produced an object, so a disabled empty band leaves
// no key behind.
void insertBand(QJsonObject& o, const char* key, const ReportBand& b) {
    const QJsonValue v = bandJson(b);
    if (v.isObject()) o.insert(QLatin1String(key), v);
}

// The counterpart of sectionFrom; empty names, pipelines, links and groups are left out.
QJsonObject sectionJson(const ReportSection& s) {
    QJsonObject o;
    if (!s.name.isEmpty()) o.insert(QStringLiteral("name"), s.name);
    if (!s.pipeline.isEmpty()) o.insert(QStringLiteral("pipeline"), s.pipeline);
    if (!s.links.isEmpty()) {
        QJsonArray links;
        for (const ReportLink& l : s.links)
            links.append(QJsonObject{{QStringLiteral("master"), l.masterField},
                                     {QStringLiteral("detail"), l.detailField}});
        o.insert(QStringLiteral("links"), links);
    }
    insertBand(o, "title", s.title);
    insertBand(o, "columnHeader", s.columnHeader);
    insertBand(o, "detail", s.detail);
    insertBand(o, "summary", s.summary);
    if (!s.groups.isEmpty()) {
        QJsonArray groups;
        for (const ReportGroup& g : s.groups) {
            QJsonObject go{{QStringLiteral("field"), g.field}};
            insertBand(go, "header", g.header);
            insertBand(go, "footer", g.footer);
            if (g.newPage) go.insert(QStringLiteral("newPage"), true);
            if (g.reprintHeader) go.insert(QStringLiteral("reprintHeader"), true);
            groups.append(go);
        }
        o.insert(QStringLiteral("groups"), groups);
    }
    if (!s.printWhenEmpty) o.insert(QStringLiteral("printWhenEmpty"), false);
    // Columns are written only for more than one column; a single-column section has no "columns"
    // key.
    if (s.columns.count > 1) {
        o.insert(QStringLiteral("columns"),
                 QJsonObject{{QStringLiteral("count"), s.columns.count},
                             {QStringLiteral("width"), tidy(s.columns.width)},
                             {QStringLiteral("gap"), tidy(s.columns.gap)},
                             {QStringLiteral("direction"),
                              s.columns.direction == ReportColumns::Direction::DownThenAcross
                                  ? QStringLiteral("downThenAcross")
                                  : QStringLiteral("acrossThenDown")}});
    }
    return o;
}

// Reads a section; only an unknown element type anywhere below it makes the load fail.
std::optional<ReportSection> sectionFrom(const QJsonObject& o, QString* error) {
    ReportSection s;
    s.name = o.value(QStringLiteral("name")).toString();
    s.pipeline = o.value(QStringLiteral("pipeline")).toString();
    for (const QJsonValue& lv : o.value(QStringLiteral("links")).toArray()) {
        const QJsonObject l = lv.toObject();
        s.links << ReportLink{l.value(QStringLiteral("master")).toString(),
                              l.value(QStringLiteral("detail")).toString()};
    }
    // The bands are read in order and reading stops at the first failure, so the error names the
    // first bad element.
    if (!bandFrom(o.value(QStringLiteral("title")), s.title, error) ||
        !bandFrom(o.value(QStringLiteral("columnHeader")), s.columnHeader, error) ||
        !bandFrom(o.value(QStringLiteral("detail")), s.detail, error) ||
        !bandFrom(o.value(QStringLiteral("summary")), s.summary, error))
        return std::nullopt;
    // Groups keep their array order, which is also the order they had when saved.
    for (const QJsonValue& gv : o.value(QStringLiteral("groups")).toArray()) {
        const QJsonObject go = gv.toObject();
        ReportGroup g;
        g.field = go.value(QStringLiteral("field")).toString();
        if (!bandFrom(go.value(QStringLiteral("header")), g.header, error) ||
            !bandFrom(go.value(QStringLiteral("footer")), g.footer, error))
            return std::nullopt;
        g.newPage = go.value(QStringLiteral("newPage")).toBool();
        g.reprintHeader = go.value(QStringLiteral("reprintHeader")).toBool();
        s.groups << g;
    }
    s.printWhenEmpty = o.value(QStringLiteral("printWhenEmpty")).toBool(true);
    if (o.contains(QStringLiteral("columns"))) {
        const QJsonObject c = o.value(QStringLiteral("columns")).toObject();
        // A count below 1, or a missing count, is raised to 1. For example, a stored 0 or -3 gives
        // one column.
        s.columns.count = std::max(1, c.value(QStringLiteral("count")).toInt(1));
        s.columns.width = c.value(QStringLiteral("width")).toDouble();
        s.columns.gap = c.value(QStringLiteral("gap")).toDouble();
        s.columns.direction =
            c.value(QStringLiteral("direction")).toString() == QLatin1String("downThenAcross")
                ? ReportColumns::Direction::DownThenAcross
                : ReportColumns::Direction::AcrossThenDown;
    }
    return s;
}

} // namespace

namespace {
// Sets only type and rectangle; every other member keeps its default for the factories below to
// adjust.
ReportElement make(ReportElement::Type type, double x, double y, double width, double height) {
    ReportElement e;
    e.type = type;
    e.rect = QRectF(x, y, width, height);
    return e;
}
} // namespace

ReportElement ReportElement::label(const QString& text, double x, double y, double width,
                                   double height) {
    ReportElement e = make(Type::Label, x, y, width, height);
    e.text = text;
    return e;
}

ReportElement ReportElement::fieldOf(const QString& field, double x, double y, double width,
                                     double height, const QString& format) {
    ReportElement e = make(Type::Field, x, y, width, height);
    e.field = field;
    e.format = format;
    return e;
}

// A memo takes its text from a data field, not from a fixed text like a label.
ReportElement ReportElement::memo(const QString& field, double x, double y, double width,
                                  double height) {
    ReportElement e = make(Type::Memo, x, y, width, height);
    e.field = field;
    return e;
}

// The pattern goes into text, the same member labels use, and is stored under "text" in JSON.
ReportElement ReportElement::system(const QString& pattern, double x, double y, double width,
                                    double height) {
    ReportElement e = make(Type::System, x, y, width, height);
    e.text = pattern;
    return e;
}

// Creates a Calc element with the function left at its default and the text aligned right at the
// top, which suits totals.
ReportElement ReportElement::sum(const QString& field, double x, double y, double width,
                                 double height, const QString& format) {
    ReportElement e = make(Type::Calc, x, y, width, height);
    e.field = field;
    e.format = format;
    e.alignment = Qt::AlignRight | Qt::AlignTop;
    return e;
}

ReportElement ReportElement::line(double x, double y, double width, double height) {
    return make(Type::Line, x, y, width, height);
}

ReportElement ReportElement::box(double x, double y, double width, double height) {
    return make(Type::Box, x, y, width, height);
}

// Sets enabled explicitly, so a band made this way is always switched on.
ReportBand ReportBand::of(double height, const QList<ReportElement>& elements) {
    ReportBand b;
    b.enabled = true;
    b.height = height;
    b.elements = elements;
    return b;
}

// Compares every band member, including elements and nested sub-reports, by their own equality.
bool ReportBand::operator==(const ReportBand& o) const {
    return enabled == o.enabled && height == o.height && elements == o.elements &&
           subreports == o.subreports && printOnFirstPage == o.printOnFirstPage &&
           newPageAfter == o.newPageAfter;
}

// The stored width and height are used only when size is "Custom", in any letter case; "Letter"
// and "Legal" map to their standard sizes, and any other name gives A4.
QSizeF ReportPageSetup::paperSize() const {
    QSizeF s(width, height);
    if (size.compare(QLatin1String("Custom"), Qt::CaseInsensitive) != 0) {
        const QPageSize::PageSizeId id =
            size.compare(QLatin1String("Letter"), Qt::CaseInsensitive) == 0  ? QPageSize::Letter
            : size.compare(QLatin1String("Legal"), Qt::CaseInsensitive) == 0 ? QPageSize::Legal
                                                                             : QPageSize::A4;
        s = QPageSize::size(id, QPageSize::Millimeter);
    }
    // Landscape swaps the two sides after the size is chosen; for example, A4 in millimetres goes
    // from 210 x 297 to 297 x 210.
    if (orientation == Orientation::Landscape) s.transpose();
    return s;
}

// The page setup is always written in full, custom width and height included, so switching the
// size back to "Custom" later restores them.
QJsonObject ReportTemplate::toJson() const {
    QJsonObject o{{QStringLiteral("format"), QLatin1String(kFormat)},
                  {QStringLiteral("version"), kFormatVersion}};
    if (!name.isEmpty()) o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("page"),
             QJsonObject{{QStringLiteral("size"), page.size},
                         {QStringLiteral("width"), tidy(page.width)},
                         {QStringLiteral("height"), tidy(page.height)},
                         {QStringLiteral("orientation"),
                          page.orientation == ReportPageSetup::Orientation::Landscape
                              ? QStringLiteral("landscape")
                              : QStringLiteral("portrait")},
                         {QStringLiteral("margins"),
                          QJsonObject{{QStringLiteral("left"), tidy(page.marginLeft)},
                                      {QStringLiteral("top"), tidy(page.marginTop)},
                                      {QStringLiteral("right"), tidy(page.marginRight)},
                                      {QStringLiteral("bottom"), tidy(page.marginBottom)}}}});
    insertBand(o, "pageHeader", pageHeader);
    insertBand(o, "pageFooter", pageFooter);
    o.insert(QStringLiteral("body"), sectionJson(body));
    return o;
}

// Returns nothing and sets the error for a wrong tag, an unsupported version, or a bad element
// anywhere in the tree; otherwise every missing value takes its default.
std::optional<ReportTemplate> ReportTemplate::fromJson(const QJsonObject& o, QString* error) {
    if (o.value(QStringLiteral("format")).toString() != QLatin1String(kFormat)) {
        if (error) *error = QStringLiteral("not a report template");
        return std::nullopt;
    }
    // A missing version reads as 0 and is rejected, as is any version newer than kFormatVersion.
    const int version = o.value(QStringLiteral("version")).toInt();
    if (version < 1 || version > kFormatVersion) {
        if (error)
            *error = QStringLiteral("template format version %1 is not supported").arg(version);
        return std::nullopt;
    }
    ReportTemplate t;
    t.name = o.value(QStringLiteral("name")).toString();
    const QJsonObject p = o.value(QStringLiteral("page")).toObject();
    // Each page value falls back to the default of a new ReportTemplate when its key is absent.
    t.page.size = p.value(QStringLiteral("size")).toString(t.page.size);
    t.page.width = p.value(QStringLiteral("width")).toDouble(t.page.width);
    t.page.height = p.value(QStringLiteral("height")).toDouble(t.page.height);
    t.page.orientation =
        p.value(QStringLiteral("orientation")).toString() == QLatin1String("landscape")
            ? ReportPageSetup::Orientation::Landscape
            : ReportPageSetup::Orientation::Portrait;
    const QJsonObject m = p.value(QStringLiteral("margins")).toObject();
    t.page.marginLeft = m.value(QStringLiteral("left")).toDouble(t.page.marginLeft);
    t.page.marginTop = m.value(QStringLiteral("top")).toDouble(t.page.marginTop);
    t.page.marginRight = m.value(QStringLiteral("right")).toDouble(t.page.marginRight);
    t.page.marginBottom = m.value(QStringLiteral("bottom")).toDouble(t.page.marginBottom);
    if (!bandFrom(o.value(QStringLiteral("pageHeader")), t.pageHeader, error) ||
        !bandFrom(o.value(QStringLiteral("pageFooter")), t.pageFooter, error))
        return std::nullopt;
    // A missing "body" becomes an empty object, which loads as a section with no pipeline and
    // default bands.
    auto body = sectionFrom(o.value(QStringLiteral("body")).toObject(), error);
    if (!body) return std::nullopt;
    t.body = *body;
    return t;
}

// The output is pure ASCII whatever the template's text, so it can pass through any 8-bit channel
// unchanged.
QByteArray ReportTemplate::toBytes() const {
    const QString json = QString::fromUtf8(QJsonDocument(toJson()).toJson(QJsonDocument::Indented));
    // Outside strings JSON is ASCII already, so escaping every other character is safe.
    QByteArray out;
    // The extra 64 bytes leave some room for escapes, which add five bytes per non-ASCII
    // character.
    out.reserve(json.size() + 64);
    for (const QChar c : json) {
        if (c.unicode() < 128)
            out += char(c.unicode());
        else
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toLatin1();
    }
    return out;
}

std::optional<ReportTemplate> ReportTemplate::fromBytes(const QByteArray& bytes, QString* error) {
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
    // Valid JSON whose top level is not an object, such as an array, is reported as "not a report
    // template" instead of a parse error.
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
        if (error)
            *error = parse.error != QJsonParseError::NoError
                         ? parse.errorString()
                         : QStringLiteral("not a report template");
        return std::nullopt;
    }
    return fromJson(doc.object(), error);
}
