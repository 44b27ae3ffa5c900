/*
 * Checks that a report template turns into stored bytes and back unchanged, that malformed or
 * unknown text is refused with a message, and that the template store keeps one database row per
 * exact name. The element() helper and the everything() builder set every part of the template
 * model, so a round trip that compares equal shows each field is both written and read. The store
 * tests call load() and save() against the SIS_RELATORIOS table. The first load of a name inserts
 * the built-in layout and later loads read the row back. A row that cannot be parsed is left
 * untouched while the built-in is returned.
 */
#include "ReportsFixture.h"

#include "core/Clock.h"
#include "reports/ReportTemplate.h"
#include "reports/ReportTemplateStore.h"

namespace {

ReportElement element(ReportElement::Type type, const QString& textOrField, QRectF rect) {
    // Field and Calc elements take the string as their field name and every other type takes it as
    // literal text, so a Memo or Image built here starts with empty text and sets its field
    // afterwards.
    ReportElement e;
    e.type = type;
    e.rect = rect;
    if (type == ReportElement::Type::Field || type == ReportElement::Type::Calc)
        e.field = textOrField;
    else
        e.text = textOrField;
    return e;
}

// A template that uses every part of the model, with accented text.
ReportTemplate everything() {
    ReportTemplate t;
    // The name and label mix accented letters with an em dash, which is outside Latin-1, so the
    // first test can show the stored bytes stay ASCII while the text still comes back intact.
    t.name = QStringLiteral("Relação de Clientes");
    // A custom page with fractional width and height in Landscape: the first test expects
    // paperSize() to return 150.25 by 100.5, with width and height swapped by the orientation.
    t.page.size = QStringLiteral("Custom");
    t.page.width = 100.5;
    t.page.height = 150.25;
    t.page.orientation = ReportPageSetup::Orientation::Landscape;
    t.page.marginLeft = 7;
    t.pageHeader.enabled = true;
    t.pageHeader.height = 12;
    t.pageHeader.printOnFirstPage = false;
    ReportElement title = element(ReportElement::Type::Label,
                                  QStringLiteral("Relação de Clientes — ação"), {0, 0, 80, 6});
    title.font = ReportFont{QStringLiteral("DejaVu Serif"), 14, true, true, true};
    // Both horizontal and vertical alignment bits are set, so both halves of the flag value must
    // be kept.
    title.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    title.color = QColor(10, 20, 30);
    title.background = QColor(Qt::yellow);
    // The border flags mix true and false, so a reader that dropped or swapped one of them would
    // break the equality check.
    title.border = ReportBorder{true, false, true, true, 1.5, QColor(Qt::red)};
    t.pageHeader.elements << title;
    t.pageFooter.enabled = true;
    t.pageFooter.height = 8;
    t.pageFooter.elements << element(ReportElement::Type::System,
                                     QStringLiteral("Página {page} de {pages}"), {0, 0, 50, 5});

    t.body.pipeline = QStringLiteral("Clientes");
    // Three columns in DownThenAcross order with fractional sizes, so the enum and both doubles
    // are all exercised.
    t.body.columns = ReportColumns{3, 63.5, 2.5, ReportColumns::Direction::DownThenAcross};
    t.body.title.enabled = true;
    t.body.title.height = 5;
    t.body.detail.enabled = true;
    t.body.detail.height = 10;
    t.body.detail.newPageAfter = true;
    ReportElement value =
        element(ReportElement::Type::Field, QStringLiteral("Clientes.VL_TOTAL"), {1, 2, 30, 5});
    value.format = QStringLiteral("#,0.00;-#,0.00");
    value.alignment = Qt::AlignRight | Qt::AlignBottom;
    // The memo's field is set after construction because element() puts a Memo's string into text,
    // not field.
    ReportElement memo = element(ReportElement::Type::Memo, QString(), {31, 2, 40, 5});
    memo.field = QStringLiteral("TL_OBSERVACOES");
    memo.wordWrap = memo.stretch = true;
    ReportElement logo = element(ReportElement::Type::Image, QString(), {0, 0, 20, 10});
    // Raw image bytes are given with an explicit length and must come back byte for byte.
    logo.imageData = QByteArray("\x89PNG\r\n\x1a\n fake", 13);
    logo.imageScale = ReportElement::ImageScale::Stretch;
    ReportElement bars =
        element(ReportElement::Type::Barcode, QStringLiteral("12345678"), {0, 0, 40, 13});
    bars.symbology = QStringLiteral("QR");
    bars.moduleWidth = 0.254;
    ReportElement line = element(ReportElement::Type::Line, QString(), {0, 9, 100, 0});
    line.penWidth = 2;
    ReportElement box = element(ReportElement::Type::Box, QString(), {0, 0, 100, 10});
    box.visible = false;
    t.body.detail.elements << value << memo << logo << bars << line << box;

    // A nested section on its own pipeline is linked to the body by ID_CLIENTE and hung on the
    // detail band. It covers subreports, links and a printWhenEmpty of false.
    ReportSection contacts;
    contacts.name = QStringLiteral("Contatos");
    contacts.pipeline = QStringLiteral("ClientesContatos");
    contacts.printWhenEmpty = false;
    contacts.links << ReportLink{QStringLiteral("Clientes.ID_CLIENTE"),
                                 QStringLiteral("ID_CLIENTE")};
    contacts.detail.enabled = true;
    contacts.detail.height = 4;
    contacts.detail.elements << element(ReportElement::Type::Field, QStringLiteral("TX_NOME"),
                                        {5, 0, 60, 4});
    t.body.detail.subreports << contacts;

    // A group on the city field with a header, a footer holding a Count calc, and both page flags
    // set, so every group property is serialized.
    ReportGroup city;
    city.field = QStringLiteral("Clientes.TX_CIDADE");
    city.header.enabled = true;
    city.header.height = 6;
    city.footer.enabled = true;
    city.footer.height = 6;
    ReportElement count =
        element(ReportElement::Type::Calc, QStringLiteral("ID_CLIENTE"), {0, 0, 20, 5});
    count.calc = ReportElement::Calc::Count;
    city.footer.elements << count;
    city.newPage = true;
    city.reprintHeader = true;
    t.body.groups << city;
    t.body.summary.enabled = true;
    t.body.summary.height = 6;
    t.body.summary.elements << element(ReportElement::Type::Calc, QStringLiteral("VL_TOTAL"),
                                       {0, 0, 30, 5});
    return t;
}

// Every byte below 128 means non-ASCII characters are escaped in the stored text. The parsed
// template must then compare equal, keep the accented label, and serialize to the identical bytes,
// so the output is the same on each write.
TEST(ReportTemplateJson, EveryPartSurvivesTheStoredTextWhichIsPlainAscii) {
    const ReportTemplate t = everything();
    const QByteArray bytes = t.toBytes();
    for (const char c : bytes)
        ASSERT_LT(static_cast<unsigned char>(c), 128u);
    QString error;
    const auto back = ReportTemplate::fromBytes(bytes, &error);
    ASSERT_TRUE(back.has_value()) << error.toStdString();
    EXPECT_TRUE(*back == t);
    EXPECT_EQ(back->pageHeader.elements[0].text, QStringLiteral("Relação de Clientes — ação"));
    EXPECT_EQ(back->toBytes(), bytes);
    EXPECT_EQ(back->page.paperSize(), QSizeF(150.25, 100.5));
}

// A switched-off band is still written with its subreports: after the round trip the summary stays
// disabled and still carries its one section.
TEST(ReportTemplateJson, ABandSwitchedOffKeepsItsSubReports) {
    ReportTemplate t = everything();
    ReportSection contacts;
    contacts.name = QStringLiteral("Contatos");
    contacts.pipeline = QStringLiteral("Contatos");
    contacts.detail.enabled = true;
    contacts.detail.height = 5;
    t.body.summary.enabled = false;
    t.body.summary.subreports << contacts;
    QString error;
    const auto back = ReportTemplate::fromBytes(t.toBytes(), &error);
    ASSERT_TRUE(back.has_value()) << error.toStdString();
    EXPECT_FALSE(back->body.summary.enabled);
    ASSERT_EQ(back->body.summary.subreports.size(), 1);
    EXPECT_EQ(back->body.summary.subreports[0].pipeline, QStringLiteral("Contatos"));
    EXPECT_TRUE(*back == t);
}

TEST(ReportTemplateJson, ForeignOrNewerTextIsRefused) {
    QString error;
    // Bytes that are not JSON, nothing at all, and JSON of another shape.
    for (const QByteArray& text :
         {QByteArray("\x01\x02 no template here"), QByteArray(), QByteArray("[1, 2, 3]"),
          QByteArray(R"({"rows":[{"a":1}]})")}) {
        // The error is cleared on each pass, so every refused input has to set a message of its
        // own.
        error.clear();
        EXPECT_FALSE(ReportTemplate::fromBytes(text, &error)) << text.toStdString();
        EXPECT_FALSE(error.isEmpty()) << text.toStdString();
    }
    // A version number the reader does not accept is refused and the message names it. Below that,
    // an unknown element type is refused with the type's name in the message.
    EXPECT_FALSE(
        ReportTemplate::fromBytes(R"({"format":"kestrel-report","version":99,"body":{}})", &error));
    EXPECT_TRUE(error.contains(QLatin1String("99")));
    EXPECT_FALSE(ReportTemplate::fromBytes(
        R"({"format":"kestrel-report","version":1,"body":{"detail":{"elements":[{"type":"chart"}]}}})",
        &error));
    EXPECT_TRUE(error.contains(QLatin1String("chart")));
}

class TemplateStoreTest : public ReportsTest {};

TEST_F(TemplateStoreTest, FirstUseStoresTheBuiltInUnderItsNameLaterUsesLoadTheRow) {
    // A fixed user id and clock let the test check ID_USUARIO and the date in DT_ATUALIZACAO on
    // the inserted row. The clock is released at the end by passing an empty value.
    sistema->CurrentUserId = 7;
    Clock::setFixed(QDateTime(QDate(2026, 3, 4), QTime(10, 0)));
    ReportTemplateStore store(*sistema);
    const ReportTemplate builtIn = everything();
    const QString serie1 = QStringLiteral("Formulário de Notas de Serviço - Série: 1");

    // With no row yet for this name, load() inserts one and reports Created, returning the
    // built-in layout unchanged.
    auto first = store.load(serie1, builtIn);
    EXPECT_EQ(first.source, ReportTemplateStore::Source::Created);
    EXPECT_TRUE(first.layout == builtIn);
    Connection& c = sistema->connection();
    Query q(c, QStringLiteral(
                   "SELECT ID_RELATORIO, TX_RELATORIO, TL_RELATORIO, ID_USUARIO, DT_ATUALIZACAO "
                   "FROM SIS_RELATORIOS"));
    ASSERT_TRUE(q.exec());
    ASSERT_TRUE(q.next());
    EXPECT_GT(q.value(0).toInt(), 0);
    EXPECT_EQ(q.value(1).toString(), serie1);
    // TL_RELATORIO holds exactly the built-in's toBytes(), so it can be compared as Latin-1.
    EXPECT_EQ(q.value(2).toString().toLatin1(), builtIn.toBytes());
    EXPECT_EQ(q.value(3).toInt(), 7);
    EXPECT_EQ(q.value(4).toDateTime().date(), QDate(2026, 3, 4));
    EXPECT_FALSE(q.next());
    q.close();

    // A layout changed in the database (by the designer of any workstation) is what loads next.
    ReportTemplate changed = builtIn;
    changed.body.detail.elements[0].format = QStringLiteral("#,##0.000");
    ASSERT_TRUE(c.execute(
        QStringLiteral("UPDATE SIS_RELATORIOS SET TL_RELATORIO = :T WHERE TX_RELATORIO = :N"),
        {{"T", QString::fromLatin1(changed.toBytes())}, {"N", serie1}}));
    // Once a row exists it wins over the built-in passed in, and the source is Stored.
    auto second = store.load(serie1, builtIn);
    EXPECT_EQ(second.source, ReportTemplateStore::Source::Stored);
    EXPECT_TRUE(second.layout == changed);

    // The name is matched exactly: another series gets a row of its own.
    store.load(QStringLiteral("Formulário de Notas de Serviço - Série: 2"), builtIn);
    // Series 2 and a lowercase spelling of series 1 each add a row, three in all, so names are
    // matched with case.
    store.load(QStringLiteral("formulário de notas de serviço - série: 1"), builtIn);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM SIS_RELATORIOS")).toInt(), 3);
    // A first-time insert and a stored load both happen without any dialog.
    EXPECT_TRUE(dialogs.shown.isEmpty());
    Clock::setFixed({});
}

// The stored text is valid JSON of another shape. load() returns the built-in with
// BuiltInUnreadable, inserts nothing and leaves the unreadable text in place.
TEST_F(TemplateStoreTest, UnreadableStoredTextIsKeptAndTheBuiltInUsed) {
    Connection& c = sistema->connection();
    ASSERT_TRUE(c.execute(
        QStringLiteral("INSERT INTO SIS_RELATORIOS (ID_RELATORIO, TX_RELATORIO, TL_RELATORIO) "
                       "VALUES (1, 'DARF', '{\"rows\":[]}')")));
    ReportTemplateStore store(*sistema);
    ReportTemplate builtIn;
    builtIn.name = QStringLiteral("DARF");
    auto loaded = store.load(QStringLiteral("DARF"), builtIn);
    EXPECT_EQ(loaded.source, ReportTemplateStore::Source::BuiltInUnreadable);
    EXPECT_TRUE(loaded.layout == builtIn);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM SIS_RELATORIOS")).toInt(), 1);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT TL_RELATORIO FROM SIS_RELATORIOS")).toString(),
              QStringLiteral("{\"rows\":[]}"));

    // Saving from the designer replaces it.
    ASSERT_TRUE(store.save(QStringLiteral("DARF"), builtIn));
    // An empty template as the fallback shows that the name DARF now comes from the saved row and
    // not from the argument.
    auto again = store.load(QStringLiteral("DARF"), ReportTemplate());
    EXPECT_EQ(again.source, ReportTemplateStore::Source::Stored);
    EXPECT_EQ(again.layout.name, QStringLiteral("DARF"));
}

} // namespace
