/*
 * Exercises the report designer window TfrmEditarRelatorio end to end. It sends mouse and key
 * events straight to its view, edits through the property panel and toolbar actions, and saves
 * through ReportTemplateStore into the database. Each test opens the designer on orderForm, a
 * built-in template with every kind of band. It then checks element rectangles in millimetres, the
 * selection, the undo count and what the store returns. Rendering and PDF output close the loop,
 * so a position set in the designer is checked on paper. Answers to questions are queued on the
 * fixture's dialogs beforehand; the tests treat a question with nothing queued as answered No.
 */
#include "ReportsFixture.h"

#include "reports/DesignerBandItem.h"
#include "reports/DesignerDocument.h"
#include "reports/DesignerElementItem.h"
#include "reports/DesignerElementPainter.h"
#include "reports/DesignerEntry.h"
#include "reports/DesignerPropertyPanel.h"
#include "reports/DesignerView.h"
#include "reports/ReportRenderer.h"
#include "reports/ReportTemplateStore.h"
#include "reports/frmEditarRelatorio.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// Points per millimetre, 72 over 25.4, about 2.835; rendered items and pdftotext boxes are both in
// points.
constexpr double kPt = 72.0 / 25.4;
const QString kName = QStringLiteral("Formulário de Ordem de Serviço");

// Field and Calc elements take the string as their field; every other type takes it as its text.
ReportElement element(ReportElement::Type type, const QString& textOrField, QRectF rect,
                      const QString& name = {}) {
    ReportElement e;
    e.type = type;
    e.rect = rect;
    e.name = name;
    if (type == ReportElement::Type::Field || type == ReportElement::Type::Calc)
        e.field = textOrField;
    else
        e.text = textOrField;
    return e;
}

// A small order form: letterhead, one order per page with its lines as a sub-report, a
// group, totals and the page count.
ReportTemplate orderForm() {
    using T = ReportElement::Type;
    ReportTemplate t;
    t.name = kName;
    t.pageHeader.enabled = true;
    t.pageHeader.height = 20;
    // Header elements by index: 0 empresa, 1 titulo at (60, 2) sized 80 by 8, 2 linha. The tests
    // reach them through kHeader.
    t.pageHeader.elements << element(T::Field, QStringLiteral("Empresa.TX_NOME"), {0, 2, 55, 5},
                                     QStringLiteral("empresa"))
                          << element(T::Label, QStringLiteral("ORDEM DE SERVIÇO"), {60, 2, 80, 8},
                                     QStringLiteral("titulo"))
                          << element(T::Line, QString(), {0, 17, 190, 0}, QStringLiteral("linha"));
    t.pageHeader.elements[1].font.size = 14;
    t.pageHeader.elements[1].font.bold = true;
    t.body.pipeline = QStringLiteral("Ordens");
    t.body.detail.enabled = true;
    t.body.detail.height = 30;
    // Detail elements by index: 0 rotulo spanning 0 to 20 mm, 1 cliente 22 to 102, 2 total 150 to
    // 190, all from y 2 to 7, and 3 quadro from y 10 down. The selection, snapping and drag checks
    // rely on these edges.
    t.body.detail.elements
        << element(T::Label, QStringLiteral("Cliente:"), {0, 2, 20, 5}, QStringLiteral("rotulo"))
        << element(T::Field, QStringLiteral("TX_CLIENTE"), {22, 2, 80, 5},
                   QStringLiteral("cliente"))
        << element(T::Field, QStringLiteral("VL_TOTAL"), {150, 2, 40, 5}, QStringLiteral("total"))
        << element(T::Box, QString(), {0, 10, 190, 18}, QStringLiteral("quadro"));
    t.body.detail.elements[2].format = QStringLiteral("#,##0.00");
    t.body.detail.elements[2].alignment = Qt::AlignRight | Qt::AlignTop;
    ReportSection lines;
    lines.name = QStringLiteral("Itens");
    lines.pipeline = QStringLiteral("Itens");
    lines.links << ReportLink{QStringLiteral("NR_ORDEM"), QStringLiteral("NR_ORDEM")};
    lines.detail.enabled = true;
    lines.detail.height = 5;
    lines.detail.elements << element(T::Field, QStringLiteral("TX_SERVICO"), {5, 0, 100, 5});
    t.body.detail.subreports << lines;
    ReportGroup city;
    city.field = QStringLiteral("TX_CIDADE");
    city.header.enabled = true;
    city.header.height = 7;
    city.header.elements << element(T::Field, QStringLiteral("TX_CIDADE"), {0, 1, 60, 5});
    city.footer.enabled = true;
    city.footer.height = 6;
    city.footer.elements << element(T::Calc, QStringLiteral("VL_TOTAL"), {150, 0, 40, 5});
    t.body.groups << city;
    t.body.summary.enabled = true;
    t.body.summary.height = 8;
    t.body.summary.elements << element(T::Calc, QStringLiteral("VL_TOTAL"), {150, 1, 40, 5});
    t.pageFooter.enabled = true;
    t.pageFooter.height = 8;
    t.pageFooter.elements << element(T::System, QStringLiteral("Página {page} de {pages}"),
                                     {150, 1, 40, 5});
    return t;
}

// Band references with an empty sub-report path, for the page header and the top-level detail.
const DesignerBandRef kHeader{{}, DesignerBandSlot::PageHeader, -1};
const DesignerBandRef kDetail{{}, DesignerBandSlot::Detail, -1};

// Press and release carry the left button as the event's button. Moves carry none, and held
// buttons reach the view only through buttons.
void mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers mods = {}) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

// Press, move in steps, release: what a hand does.
void drag(QWidget* w, QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
    mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, mods);
    // Four intermediate moves let the view see a real drag rather than a jump; the last move lands
    // on to before the release.
    for (int i = 1; i <= 4; ++i)
        mouse(w, QEvent::MouseMove, from + (to - from) * i / 4, Qt::LeftButton, mods);
    mouse(w, QEvent::MouseButtonRelease, to, Qt::NoButton, mods);
}

void click(QWidget* w, QPoint at, Qt::KeyboardModifiers mods = {}) {
    mouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, mods);
    mouse(w, QEvent::MouseButtonRelease, at, Qt::NoButton, mods);
}

// Sent straight to w, so the key reaches that widget whatever has focus.
void key(QWidget* w, int k, Qt::KeyboardModifiers mods = {}, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, mods, text);
    QApplication::sendEvent(w, &release);
}

// One event per character with key code 0, so the widget acts on the text alone.
void type(QWidget* w, const QString& text) {
    for (const QChar c : text)
        key(w, 0, {}, QString(c));
}

// Compares each component within 1e-6 mm, since sums like 4 + 0.1 are not exact in double.
void expectRect(const QRectF& actual, const QRectF& expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-6);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-6);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-6);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-6);
}

// The first word pdftotext finds matching `word`, with its box in points.
std::optional<QRectF> pdfWord(const QString& file, const QString& word) {
    QProcess p;
    // Waits up to 30 seconds. If pdftotext is missing or prints no such word, the result is
    // nullopt and the caller's ASSERT fails.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    p.waitForFinished(30000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpression re(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(5) == word)
            return QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                          QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
    }
    return std::nullopt;
}

} // namespace

// Failures show templates as their stored text.
void PrintTo(const ReportTemplate& t, std::ostream* os) {
    *os << t.toBytes().toStdString();
}

// Adds one order and one of its lines to two memory pipelines and registers both, so the
// designer's field lists and data preview can read them.
class DesignerTest : public ReportsTest {
protected:
    void SetUp() override {
        ReportsTest::SetUp();
        ordens.addRow(
            {1, QStringLiteral("Oficina Mecânica Ltda"), 1234.5, QStringLiteral("Recife")});
        itens.addRow({1, QStringLiteral("Troca de óleo")});
        pipelines.add(&ordens);
        pipelines.add(&itens);
    }
    // The designer as the viewer opens it: on the stored template (the built-in one the first
    // time).
    std::unique_ptr<TfrmEditarRelatorio> open(const ReportTemplate& builtIn = orderForm()) {
        // load falls back to builtIn when nothing readable is stored. The window edits
        // loaded.layout and keeps builtIn for restoring.
        ReportTemplateStore store(*sistema);
        const auto loaded = store.load(kName, builtIn);
        auto w = std::make_unique<TfrmEditarRelatorio>(*sistema, dialogs, kName, loaded.layout,
                                                       builtIn, &pipelines);
        // A fixed size plus processEvents lets the view lay out before tests convert millimetres
        // to pixels.
        w->resize(1366, 768);
        w->show();
        QCoreApplication::processEvents();
        return w;
    }
    // nullopt when no template has been stored under kName.
    std::optional<ReportTemplate> stored() {
        ReportTemplateStore store(*sistema);
        return store.find(kName);
    }
    // Dereferences without a check, so it is only for references known to exist.
    static const ReportElement& at(TfrmEditarRelatorio& w, const DesignerBandRef& band, int i) {
        return *w.document().element(DesignerElementRef{band, i});
    }
    // Converts a point in millimetres within a band to viewport pixels, so events land where the
    // layout puts the element.
    static QPoint point(TfrmEditarRelatorio& w, const DesignerBandRef& band, QPointF mm) {
        return w.view().viewportPoint(band, mm);
    }

    MemoryPipeline ordens{QStringLiteral("Ordens"),
                          {QStringLiteral("NR_ORDEM"), QStringLiteral("TX_CLIENTE"),
                           QStringLiteral("VL_TOTAL"), QStringLiteral("TX_CIDADE")}};
    MemoryPipeline itens{QStringLiteral("Itens"),
                         {QStringLiteral("NR_ORDEM"), QStringLiteral("TX_SERVICO")}};
    ReportPipelines pipelines;
};

// The whole round: drag, arrow keys, a property, undo, redo, save; the next render puts the
// title where it was moved, in the display list and in the PDF.
TEST_F(DesignerTest, MovedAndEditedElementIsSavedAndPrintsWhereItWasPut) {
    auto w = open();
    QWidget* vp = w->view().viewport();
    const ReportTemplate original = w->document().layout();
    ASSERT_EQ(at(*w, kHeader, 1).text, QStringLiteral("ORDEM DE SERVIÇO"));

    // Grabbed in its middle and dragged 20 mm right, 2 mm down: the grid takes up the
    // pixels' rounding.
    drag(vp, point(*w, kHeader, {100, 6}), point(*w, kHeader, {120, 8}));
    // 20 mm right and 2 mm down take titulo from (60, 2) to (80, 4), with its size unchanged.
    expectRect(at(*w, kHeader, 1).rect, {80, 4, 80, 8});
    EXPECT_EQ(w->view().selection(), (QList<DesignerElementRef>{{kHeader, 1}}));
    EXPECT_EQ(w->document().undoStack().count(), 1) << "one drag, one edit";

    // An arrow moves 1 mm and Shift+arrow 0.1 mm, giving (81, 4.1).
    key(&w->view(), Qt::Key_Right);
    key(&w->view(), Qt::Key_Down, Qt::ShiftModifier);
    expectRect(at(*w, kHeader, 1).rect, {81, 4.1, 80, 8});
    key(&w->view(), Qt::Key_Right, Qt::ControlModifier); // Ctrl: wider, not further
    expectRect(at(*w, kHeader, 1).rect, {81, 4.1, 81, 8});

    // Typed into the text box: the canvas follows every key, the history keeps one edit.
    QLineEdit* text = w->panel().textBox();
    text->setFocus();
    text->end(false);
    type(text, QStringLiteral(" Nº"));
    EXPECT_EQ(at(*w, kHeader, 1).text, QStringLiteral("ORDEM DE SERVIÇO Nº"));
    EXPECT_EQ(w->view().elementItem({kHeader, 1})->element().text,
              QStringLiteral("ORDEM DE SERVIÇO Nº"));
    // Five edits: the drag, three arrow keys, and the three typed characters merged into one.
    EXPECT_EQ(w->document().undoStack().count(), 5);
    EXPECT_TRUE(w->modified());

    QUndoStack& undo = w->document().undoStack();
    // Undoing everything restores original, clears modified, and puts the canvas item back at (60,
    // 2).
    while (undo.canUndo())
        undo.undo();
    EXPECT_EQ(w->document().layout(), original);
    EXPECT_FALSE(w->modified());
    EXPECT_EQ(w->view().elementItem({kHeader, 1})->pos(), QPointF(60, 2));
    while (undo.canRedo())
        undo.redo();
    expectRect(at(*w, kHeader, 1).rect, {81, 4.1, 81, 8});
    EXPECT_EQ(at(*w, kHeader, 1).text, QStringLiteral("ORDEM DE SERVIÇO Nº"));

    // Save is enabled only while there are unsaved edits, and disables itself once it has saved.
    ASSERT_TRUE(w->action(QStringLiteral("Salvar"))->isEnabled());
    w->action(QStringLiteral("Salvar"))->trigger();
    EXPECT_TRUE(w->saved());
    EXPECT_FALSE(w->modified());
    EXPECT_FALSE(w->action(QStringLiteral("Salvar"))->isEnabled());
    const auto saved = stored();
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, w->document().layout());
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.lastText().toStdString();

    // The next preview loads the row and prints the title at the left margin (10 mm) plus 81 mm.
    ReportTemplateStore store(*sistema);
    const ReportTemplate next = store.load(kName, orderForm()).layout;
    ReportRenderer renderer(next, pipelines);
    const ReportDocument doc = renderer.render();
    ASSERT_GE(doc.pageCount(), 1);
    const ReportItem* title = nullptr;
    for (const ReportItem& it : doc.pages[0].items)
        if (it.kind == ReportItem::Kind::Text && it.text == QStringLiteral("ORDEM DE SERVIÇO Nº"))
            title = &it;
    ASSERT_NE(title, nullptr);
    // 91 mm times kPt is about 257.95 points. 14.1 mm is 10 mm below the 4.1 mm the title was
    // given.
    EXPECT_NEAR(title->rect.x(), 91 * kPt, 0.01);
    EXPECT_NEAR(title->rect.y(), 14.1 * kPt, 0.01);
    const QString pdf = path(QStringLiteral("ordem.pdf"));
    ASSERT_TRUE(doc.writePdf(pdf));
    const auto word = pdfWord(pdf, QStringLiteral("ORDEM"));
    ASSERT_TRUE(word);
    // The PDF bounds are looser because the word's box follows the glyphs inside the title's 8 mm
    // height, which spans 14.1 to 22.1 mm.
    EXPECT_NEAR(word->left(), 91 * kPt, 1.5);
    EXPECT_GT(word->top(), 14.1 * kPt - 1);
    EXPECT_LT(word->bottom(), 22.1 * kPt + 1);
}

// Saving writes exactly what was designed: a template with every kind of band comes back
// equal, also after edits that were undone.
TEST_F(DesignerTest, SavedTemplateLoadsUnchanged) {
    auto w = open();
    const ReportTemplate original = w->document().layout();
    QWidget* vp = w->view().viewport();
    // cliente is grabbed at 30 mm and moved 15 mm, so x goes from 22 to 37.
    drag(vp, point(*w, kDetail, {30, 4}), point(*w, kDetail, {45, 4}));
    EXPECT_EQ(at(*w, kDetail, 1).rect.topLeft(), QPointF(37, 2));
    drag(vp, point(*w, kDetail, {45, 4}), point(*w, kDetail, {30, 4})); // and back
    // The two drags cancel out but still count as two edits, while the layout ends equal to
    // original.
    EXPECT_EQ(w->document().undoStack().count(), 2);
    EXPECT_EQ(w->document().layout(), original);
    // A barcode added and then undone must leave no trace.
    w->addElement(ReportElement::Type::Barcode, kDetail, {10, 12});
    w->document().undoStack().undo();
    EXPECT_EQ(w->document().layout(), original);
    ASSERT_TRUE(w->btnSalvarClick());
    const auto saved = stored();
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, original);
    // Beyond operator==, the stored bytes equal orderForm's own serialization.
    EXPECT_EQ(saved->toBytes(), orderForm().toBytes());
}

TEST_F(DesignerTest, SelectsByClickCtrlShiftAndRubberBand) {
    auto w = open();
    QWidget* vp = w->view().viewport();
    const DesignerElementRef rotulo{kDetail, 0}, cliente{kDetail, 1}, total{kDetail, 2};
    using Refs = QList<DesignerElementRef>;
    // (10, 4.5) hits rotulo and (170, 4.5) hits total. Shift adds to the selection and Ctrl
    // toggles, so the second Ctrl click puts rotulo back at the end.
    click(vp, point(*w, kDetail, {10, 4.5}));
    EXPECT_EQ(w->view().selection(), Refs{rotulo});
    click(vp, point(*w, kDetail, {170, 4.5}), Qt::ShiftModifier);
    EXPECT_EQ(w->view().selection(), (Refs{rotulo, total}));
    click(vp, point(*w, kDetail, {10, 4.5}), Qt::ControlModifier);
    EXPECT_EQ(w->view().selection(), Refs{total});
    click(vp, point(*w, kDetail, {10, 4.5}), Qt::ControlModifier);
    EXPECT_EQ(w->view().selection(), (Refs{total, rotulo})) << "the first selected stays first";
    // A plain click on one of several selected keeps that one alone; a drag moves them all.
    click(vp, point(*w, kDetail, {10, 4.5}));
    EXPECT_EQ(w->view().selection(), Refs{rotulo});
    // (120, 8.5) is empty paper between the fields and the box, so the selection clears.
    click(vp, point(*w, kDetail, {120, 8.5}));
    EXPECT_TRUE(w->view().selection().isEmpty());

    // From empty paper across two fields, short of the label and the box.
    drag(vp, point(*w, kDetail, {25, 0.5}), point(*w, kDetail, {185, 8}));
    // The rubber band selects what it touches, not only what it encloses. It takes cliente, which
    // starts at 22, and total, which ends at 190, though it spans 25 to 185. It misses rotulo,
    // which ends at 20, and the box, which starts at 10 mm, below 8.
    Refs band = w->view().selection();
    std::sort(band.begin(), band.end(), [](auto& a, auto& b) { return a.index < b.index; });
    EXPECT_EQ(band, (Refs{cliente, total}));
    EXPECT_EQ(w->document().undoStack().count(), 0) << "selecting is no edit";
    // Ctrl keeps what was selected.
    drag(vp, point(*w, kHeader, {56, 0.5}), point(*w, kHeader, {150, 3}), Qt::ControlModifier);
    // Running from 56 across the header, the band touches titulo (from 60) but not empresa, which
    // ends at 55; linha at 17 lies below 3.
    EXPECT_EQ(w->view().selection().size(), 3);
    EXPECT_TRUE(w->view().selection().contains(DesignerElementRef{kHeader, 1}));
    // Dragging one moves them all, each in its own band, as one edit.
    drag(vp, point(*w, kDetail, {50, 4.5}), point(*w, kDetail, {50, 9.5}));
    // 5 mm down moves cliente, total and the header's titulo from y 2 to 7 in one edit.
    EXPECT_DOUBLE_EQ(at(*w, kDetail, 1).rect.y(), 7);
    EXPECT_DOUBLE_EQ(at(*w, kDetail, 2).rect.y(), 7);
    EXPECT_DOUBLE_EQ(at(*w, kHeader, 1).rect.y(), 7);
    EXPECT_EQ(w->view().selection().size(), 3);
    EXPECT_EQ(w->document().undoStack().count(), 1);
}

TEST_F(DesignerTest, SnapsToOtherElementsEdgesAndToTheGrid) {
    auto w = open();
    QWidget* vp = w->view().viewport();
    // "total" dropped 1.2 mm right of the client field's right edge (102) lands on it...
    drag(vp, point(*w, kDetail, {170, 4.5}), point(*w, kDetail, {123.2, 4.5}));
    // total is grabbed 20 mm from its left edge, so its x would be 103.2; cliente's edge at 102 is
    // within reach and wins.
    EXPECT_DOUBLE_EQ(at(*w, kDetail, 2).rect.x(), 102);
    // ...and 4.3 mm further on, far from any edge, on the grid.
    drag(vp, point(*w, kDetail, {123.2, 4.5}), point(*w, kDetail, {127.5, 4.5}));
    // Another 4.3 mm gives 106.3, which the grid takes to 106.
    EXPECT_DOUBLE_EQ(at(*w, kDetail, 2).rect.x(), 106);
    // Without the grid the pointer decides (to a pixel).
    w->action(QStringLiteral("Grade"))->setChecked(false);
    // With the grid off, 106 + 4.3 = 110.3, matched within a pixel's 0.3 mm and not a whole
    // number.
    drag(vp, point(*w, kDetail, {127.5, 4.5}), point(*w, kDetail, {131.8, 4.5}));
    EXPECT_NEAR(at(*w, kDetail, 2).rect.x(), 110.3, 0.3);
    EXPECT_NE(at(*w, kDetail, 2).rect.x(), std::round(at(*w, kDetail, 2).rect.x()));
}

TEST_F(DesignerTest, AlignsToTheFirstSelectedAndDistributes) {
    auto w = open();
    const DesignerElementRef rotulo{kDetail, 0}, cliente{kDetail, 1}, total{kDetail, 2};
    // Give them different heights and places first.
    QList<ReportElement> es{at(*w, kDetail, 0), at(*w, kDetail, 1), at(*w, kDetail, 2)};
    es[0].rect = {0, 2, 20, 5};
    es[1].rect = {30, 12, 50, 9};
    es[2].rect = {150, 20, 40, 4};
    // One changeElements call sets all three rects as a single setup edit.
    w->document().changeElements(QStringLiteral("setup"), {rotulo, cliente, total}, es);
    w->view().selectElements({rotulo, cliente, total});
    using A = TfrmEditarRelatorio::Align;
    // rotulo (0, 2, 20, 5) is the reference because it was selected first. Right aligns right
    // edges at 20, so cliente gets 20 - 50 = -30. Bottom aligns bottoms at 7, so total gets 7 - 4
    // = 3. VCenter uses centre 4.5, so total gets 4.5 - 2 = 2.5.
    const struct {
        A how;
        QRectF cliente, total;
    } cases[] = {
        {A::Left, {0, 12, 50, 9}, {0, 20, 40, 4}},
        {A::Right, {-30, 12, 50, 9}, {-20, 20, 40, 4}},
        {A::Top, {30, 2, 50, 9}, {150, 2, 40, 4}},
        {A::Bottom, {30, -2, 50, 9}, {150, 3, 40, 4}},
        {A::HCenter, {-15, 12, 50, 9}, {-10, 20, 40, 4}},
        {A::VCenter, {30, 0, 50, 9}, {150, 2.5, 40, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.how));
        w->align(c.how);
        expectRect(at(*w, kDetail, 0).rect, {0, 2, 20, 5});
        expectRect(at(*w, kDetail, 1).rect, c.cliente);
        expectRect(at(*w, kDetail, 2).rect, c.total);
        // Each align is undone so the next case starts from the setup positions.
        w->document().undoStack().undo();
        expectRect(at(*w, kDetail, 1).rect, {30, 12, 50, 9});
    }
    // Equal gaps between the outermost, which stay: (190 - 110) / 2 = 40 between each.
    w->view().selectElements({total, rotulo, cliente});
    // Selection order does not matter here: rotulo (0 to 20) and total (150 to 190) are outermost
    // by position, and cliente lands at 20 + 40 = 60.
    w->distribute(Qt::Horizontal);
    EXPECT_DOUBLE_EQ(at(*w, kDetail, 0).rect.x(), 0);
    EXPECT_DOUBLE_EQ(at(*w, kDetail, 1).rect.x(), 60);
    EXPECT_DOUBLE_EQ(at(*w, kDetail, 2).rect.x(), 150);
    w->distribute(Qt::Vertical); // 2..24 holds 18 mm of elements: gaps of 2
    EXPECT_DOUBLE_EQ(at(*w, kDetail, 0).rect.y(), 2);
    EXPECT_DOUBLE_EQ(at(*w, kDetail, 1).rect.y(), 9);
    // cliente ends at 7 + 2 = 9, and total, the lowest, stays at 20.
    EXPECT_DOUBLE_EQ(at(*w, kDetail, 2).rect.y(), 20);
    // Three edits remain, the setup and the two distributions, because every align was undone.
    EXPECT_EQ(w->document().undoStack().count(), 3);
}

TEST_F(DesignerTest, ResizesElementsByTheirHandlesAndBandsByTheirBar) {
    auto w = open();
    QWidget* vp = w->view().viewport();
    QUndoStack& undo = w->document().undoStack();
    // total is selected first so its resize handles exist.
    click(vp, point(*w, kDetail, {170, 4.5}));
    // The right-hand handle of "total", 10 mm to the left; then the bottom one down 3 mm.
    drag(vp, point(*w, kDetail, {190, 4.5}), point(*w, kDetail, {180, 4.5}));
    expectRect(at(*w, kDetail, 2).rect, {150, 2, 30, 5});
    // The bottom handle sits at y 7 and is pulled to 10.6.
    drag(vp, point(*w, kDetail, {165, 7}), point(*w, kDetail, {165, 10.6}));
    expectRect(at(*w, kDetail, 2).rect,
               {150, 2, 30, 8}); // the box's top (10) is nearer than the grid
    EXPECT_EQ(undo.count(), 2);

    // The detail's bar, 10 mm down: the bands under it follow.
    DesignerBandItem* summary = w->view().bandItem({{}, DesignerBandSlot::Summary, -1});
    const double summaryY = summary->pos().y();
    // The detail's bar sits at 32.5 mm, below the 30 mm band. Dragging it 10 mm down makes the
    // band 40 mm and shifts the summary by 10.
    drag(vp, point(*w, kDetail, {95, 32.5}), point(*w, kDetail, {95, 42.5}));
    EXPECT_DOUBLE_EQ(w->document().band(kDetail)->height, 40);
    EXPECT_DOUBLE_EQ(summary->pos().y(), summaryY + 10);
    EXPECT_EQ(undo.count(), 3);
    undo.undo();
    EXPECT_DOUBLE_EQ(w->document().band(kDetail)->height, 30);
    EXPECT_DOUBLE_EQ(summary->pos().y(), summaryY);

    // A drag that comes back where it started leaves no edit behind.
    const QPoint bar = point(*w, kDetail, {95, 32.5});
    mouse(vp, QEvent::MouseButtonPress, bar, Qt::LeftButton);
    mouse(vp, QEvent::MouseMove, bar + QPoint(0, 40), Qt::LeftButton);
    EXPECT_GT(w->document().band(kDetail)->height, 35);
    mouse(vp, QEvent::MouseMove, bar, Qt::LeftButton);
    mouse(vp, QEvent::MouseButtonRelease, bar, Qt::NoButton);
    EXPECT_DOUBLE_EQ(w->document().band(kDetail)->height, 30);
    EXPECT_EQ(undo.count(), 2);
    EXPECT_EQ(undo.index(), 2);
}

TEST_F(DesignerTest, AddsFromTheToolbarCopiesPastesAndDeletes) {
    auto w = open();
    const ReportTemplate original = w->document().layout();
    QWidget* vp = w->view().viewport();
    w->action(QStringLiteral("Retângulo"))->trigger();
    // With the toolbar tool armed, a click at (50.2, 19.9) makes a 50 by 20 box at (50, 20) as
    // detail element 4.
    click(vp, point(*w, kDetail, {50.2, 19.9}));
    const DesignerElementRef added{kDetail, 4};
    ASSERT_NE(w->document().element(added), nullptr);
    EXPECT_EQ(at(*w, kDetail, 4).type, ReportElement::Type::Box);
    expectRect(at(*w, kDetail, 4).rect, {50, 20, 50, 20});
    EXPECT_EQ(w->view().selection(), QList<DesignerElementRef>{added});
    EXPECT_FALSE(w->view().armedTool()) << "one click, one element";

    // A copy pasted into the same band steps aside; pasted in another band it keeps its place.
    key(&w->view(), Qt::Key_C, Qt::ControlModifier);
    w->copySelection();
    w->paste();
    expectRect(at(*w, kDetail, 5).rect, {52, 22, 50, 20});
    EXPECT_EQ(w->view().selection(), (QList<DesignerElementRef>{{kDetail, 5}}));
    // Pasted into the header, the copy keeps (50, 20) and becomes header element 3.
    w->view().setCurrentBand(kHeader);
    w->paste();
    expectRect(at(*w, kHeader, 3).rect, {50, 20, 50, 20});

    // Deleting elements 4 and 1 leaves rotulo, total, quadro and the first paste, so total moves
    // to index 1 and the paste to index 3.
    w->view().selectElements({{kDetail, 4}, {kDetail, 1}});
    key(&w->view(), Qt::Key_Delete);
    ASSERT_EQ(w->document().band(kDetail)->elements.size(), 4);
    EXPECT_EQ(at(*w, kDetail, 1).name, QStringLiteral("total"));
    EXPECT_EQ(at(*w, kDetail, 3).rect, QRectF(52, 22, 50, 20));
    EXPECT_TRUE(w->view().selection().isEmpty());
    // Four edits: the add, two pastes, and one delete covering both elements.
    EXPECT_EQ(w->document().undoStack().count(), 4);
    while (w->document().undoStack().canUndo())
        w->document().undoStack().undo();
    EXPECT_EQ(w->document().layout(), original);
}

TEST_F(DesignerTest, AddsRemovesAndReordersBandsGroupsAndSubreports) {
    auto w = open();
    const ReportTemplate original = w->document().layout();
    auto layout = [&]() -> const ReportTemplate& { return w->document().layout(); };

    w->view().setCurrentBand(kDetail);
    // Título on an absent title band adds it at 10 mm height.
    w->action(QStringLiteral("Título"))->trigger();
    EXPECT_TRUE(layout().body.title.enabled);
    EXPECT_DOUBLE_EQ(layout().body.title.height, 10);
    // A band with something on it goes only after a confirmation.
    w->view().setCurrentBand(kDetail);
    w->setBandEnabled(DesignerBandSlot::Summary, false);
    // With nothing queued the question counts as No, so the summary stays.
    EXPECT_EQ(dialogs.lastText(),
              QStringLiteral("Remover a banda \"Sumário\" e tudo o que ela contém?"));
    EXPECT_TRUE(layout().body.summary.enabled);
    dialogs.answers.enqueue(true);
    w->setBandEnabled(DesignerBandSlot::Summary, false);
    EXPECT_FALSE(layout().body.summary.enabled);

    // A group inside the city group, then moved outside it.
    w->view().setCurrentBand({{}, DesignerBandSlot::GroupHeader, 0});
    // With group header 0 current, the new TX_CLIENTE group goes inside it at index 1 and its
    // header becomes current. moveGroup(-1) then puts it outside.
    dialogs.inputs.enqueue(QStringLiteral("TX_CLIENTE"));
    w->addGroup();
    ASSERT_EQ(layout().body.groups.size(), 2);
    EXPECT_EQ(layout().body.groups[1].field, QStringLiteral("TX_CLIENTE"));
    EXPECT_EQ(w->view().currentBand(), (DesignerBandRef{{}, DesignerBandSlot::GroupHeader, 1}));
    w->moveGroup(-1);
    EXPECT_EQ(layout().body.groups[0].field, QStringLiteral("TX_CLIENTE"));
    EXPECT_EQ(layout().body.groups[1].field, QStringLiteral("TX_CIDADE"));
    dialogs.answers.enqueue(true);
    // The queued true confirms removing the current group, TX_CLIENTE.
    w->removeGroup();
    ASSERT_EQ(layout().body.groups.size(), 1);
    EXPECT_EQ(layout().body.groups[0].field, QStringLiteral("TX_CIDADE"));

    // A second sub-report after the detail, put first; its detail becomes the current band.
    w->view().setCurrentBand(kDetail);
    dialogs.inputs.enqueue(QStringLiteral("Pecas"));
    w->addSubreport();
    ASSERT_EQ(layout().body.detail.subreports.size(), 2);
    // A band inside the detail's sub-report 1, the one just added.
    const DesignerBandRef pecas{{{DesignerBandSlot::Detail, -1, 1}}, DesignerBandSlot::Detail, -1};
    EXPECT_EQ(w->view().currentBand(), pecas);
    ASSERT_NE(w->view().bandItem(pecas), nullptr);
    w->moveSubreport(-1);
    EXPECT_EQ(layout().body.detail.subreports[0].pipeline, QStringLiteral("Pecas"));
    EXPECT_EQ(layout().body.detail.subreports[1].pipeline, QStringLiteral("Itens"));
    dialogs.answers.enqueue(true);
    w->removeSubreport();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Remover o sub-relatório \"Pecas\"?"));
    ASSERT_EQ(layout().body.detail.subreports.size(), 1);
    EXPECT_EQ(layout().body.detail.subreports[0].pipeline, QStringLiteral("Itens"));

    // Undoing every edit returns the exact original layout.
    while (w->document().undoStack().canUndo())
        w->document().undoStack().undo();
    EXPECT_EQ(layout(), original);
}

// Sim saves and closes, Não closes without saving, Cancelar keeps the designer open with
// its edits.
TEST_F(DesignerTest, ClosingWithUnsavedEditsAsksSimNaoCancelar) {
    const QString question =
        QStringLiteral("O modelo do relatório foi alterado. Deseja salvar as alterações?");
    using A = Dialogs::Answer;
    // Each case gives the three-way answer and whether the window closes and saves.
    struct Case {
        A answer;
        bool closes, saves;
    };
    for (const Case& c :
         {Case{A::Yes, true, true}, Case{A::No, true, false}, Case{A::Cancel, false, false}}) {
        SCOPED_TRACE(int(c.answer));
        dialogs.clear();
        auto w = open();
        // Dereferenced directly, because opening has left a stored template by this point.
        const ReportTemplate before = *stored();
        w->view().selectElements({{kDetail, 0}});
        key(&w->view(), Qt::Key_Down);
        // answers3 feeds the three-way question; answers feeds the yes/no ones.
        dialogs.answers3.enqueue(c.answer);
        w->action(QStringLiteral("Fechar"))->trigger();
        EXPECT_EQ(dialogs.texts(), QStringList{question});
        EXPECT_EQ(dialogs.shown[0].kind, Dialogs::Kind::Confirmation);
        EXPECT_EQ(w->isVisible(), !c.closes);
        EXPECT_EQ(w->saved(), c.saves);
        const ReportTemplate after = *stored();
        EXPECT_EQ(after == before, !c.saves);
        // Key_Down moved rotulo 1 mm, so a save stores its y plus 1.
        const double moved = before.body.detail.elements[0].rect.y() + 1;
        if (c.saves) {
            EXPECT_DOUBLE_EQ(after.body.detail.elements[0].rect.y(), moved);
        }
        if (!c.closes) { // still editing: the moved element stays moved and unsaved
            EXPECT_TRUE(w->modified());
            EXPECT_DOUBLE_EQ(at(*w, kDetail, 0).rect.y(), moved);
        }
    }
    // Nothing to save: no question.
    dialogs.clear();
    // An untouched designer closes without any dialog.
    auto w = open();
    w->action(QStringLiteral("Fechar"))->trigger();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// The undo and redo buttons keep their caption and width whatever the edit is called (the
// edit shows in their hint), so the buttons after them stay where the hand expects them.
TEST_F(DesignerTest, ToolbarStaysPutAsTheUndoTextChanges) {
    auto w = open();
    auto* bar = w->findChild<QToolBar*>(QStringLiteral("tlbRelatorio"));
    ASSERT_TRUE(bar);
    // Finds a toolbar button by object name, or by its text with & mnemonics removed; otherwise
    // nullptr.
    auto buttonOf = [bar](const QString& name) {
        for (QAction* a : bar->actions())
            if (a->objectName() == name || a->text().remove(QLatin1Char('&')) == name)
                return qobject_cast<QToolButton*>(bar->widgetForAction(a));
        return static_cast<QToolButton*>(nullptr);
    };
    QToolButton* undo = buttonOf(QStringLiteral("btnDesfazer"));
    QToolButton* copy = buttonOf(QStringLiteral("Copiar"));
    ASSERT_TRUE(undo && copy);
    EXPECT_FALSE(undo->isEnabled());
    // Copy's x in window coordinates before any edit; it must not move when the undo text changes.
    const int copyAt = copy->mapTo(w.get(), QPoint()).x();
    const QString caption = undo->text();

    w->view().selectElements({{kDetail, 0}});
    key(&w->view(), Qt::Key_Down);
    // After the move and a font size of 13, the undo tooltip names the last edit while the caption
    // stays.
    w->panel().fontSizeBox()->setValue(13);
    QCoreApplication::processEvents();
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(undo->text(), caption);
    EXPECT_NE(undo->toolTip(), caption); // names the edit
    EXPECT_TRUE(undo->toolTip().startsWith(QStringLiteral("Desfazer ")));
    EXPECT_EQ(copy->mapTo(w.get(), QPoint()).x(), copyAt);

    // The button does what the menu does.
    undo->click();
    // Undo reverts the font size to orderForm's, and redo brings 13 back.
    EXPECT_DOUBLE_EQ(at(*w, kDetail, 0).font.size, orderForm().body.detail.elements[0].font.size);
    buttonOf(QStringLiteral("btnRefazer"))->click();
    EXPECT_DOUBLE_EQ(at(*w, kDetail, 0).font.size, 13);
}

// With nothing selected the element boxes are empty: no font, text or field of an element
// that is no longer selected, and none at all when the designer opens.
TEST_F(DesignerTest, NoFontNameWithoutASelection) {
    auto w = open();
    DesignerPropertyPanel& p = w->panel();
    // At open nothing is selected, so the font box is empty and disabled.
    EXPECT_TRUE(p.fontBox()->currentText().isEmpty());
    EXPECT_FALSE(p.fontBox()->isEnabled());
    w->view().selectElements({{kDetail, 1}});
    EXPECT_EQ(p.fontBox()->currentText(), at(*w, kDetail, 1).font.family);
    EXPECT_EQ(p.fieldBox()->currentText(), QStringLiteral("TX_CLIENTE"));
    w->view().selectElements({});
    EXPECT_TRUE(p.fontBox()->currentText().isEmpty());
    EXPECT_TRUE(p.fieldBox()->currentText().isEmpty());
    EXPECT_EQ(w->document().undoStack().count(), 0) << "clearing the boxes is no edit";
    w->view().selectElements({{kDetail, 0}});
    EXPECT_EQ(p.fontBox()->currentText(), at(*w, kDetail, 0).font.family);
    EXPECT_EQ(p.textBox()->text(), QStringLiteral("Cliente:"));
}

TEST_F(DesignerTest, RestoresTheBuiltInLayoutAfterAConfirmation) {
    auto w = open();
    w->view().selectElements({{kDetail, 0}});
    key(&w->view(), Qt::Key_Right);
    // The moved layout is saved, so from here on stored() holds edited.
    ASSERT_TRUE(w->btnSalvarClick());
    const ReportTemplate edited = w->document().layout();
    const QString question =
        QStringLiteral("Restaurar o modelo padrão deste relatório? As alterações feitas no modelo "
                       "serão perdidas ao salvar.");
    w->action(QStringLiteral("Restaurar padrão"))->trigger(); // answered No
    EXPECT_EQ(dialogs.texts(), QStringList{question});
    EXPECT_EQ(w->document().layout(), edited);
    dialogs.answers.enqueue(true);
    // With true queued, restoring puts orderForm in the window and marks it modified. The store
    // keeps edited until the next save.
    w->btnRestaurarClick();
    EXPECT_EQ(w->document().layout(), orderForm());
    EXPECT_TRUE(w->modified());
    EXPECT_EQ(*stored(), edited) << "stored only when saved";
    ASSERT_TRUE(w->btnSalvarClick());
    EXPECT_EQ(*stored(), orderForm());
}

// What the viewer's "Editar" runs: the designer opens modally on the stored template, and
// the caller learns whether it was saved.
TEST_F(DesignerTest, EditReportOpensTheStoredTemplateAndTellsWhetherItWasSaved) {
    // EditReport runs the designer modally. The zero-delay timer fires inside that loop, finds the
    // visible designer among the top-level windows, checks its title and maximized state, runs act
    // and closes it. EditReport then returns whether a save happened.
    auto edit = [this](std::function<void(TfrmEditarRelatorio&)> act) {
        QTimer::singleShot(0, [act] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* w = qobject_cast<TfrmEditarRelatorio*>(top); w && w->isVisible()) {
                    EXPECT_EQ(w->windowTitle(), QStringLiteral("Editar Relatório"));
                    EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
                    act(*w);
                    w->close();
                    return;
                }
            ADD_FAILURE() << "no designer on screen";
        });
        return EditReport(*sistema, dialogs, kName, orderForm(), nullptr, &pipelines);
    };
    // Closing untouched returns false but stores the built-in template.
    EXPECT_FALSE(edit([](TfrmEditarRelatorio&) {}));
    ASSERT_TRUE(stored()) << "the first use stores the built-in template";
    // Left moves titulo from 60 to 59, and the queued Yes answers the close question, so it saves
    // and returns true.
    EXPECT_TRUE(edit([this](TfrmEditarRelatorio& w) {
        w.view().selectElements({{kHeader, 1}});
        key(&w.view(), Qt::Key_Left);
        dialogs.answers3.enqueue(Dialogs::Answer::Yes);
    }));
    EXPECT_DOUBLE_EQ(stored()->pageHeader.elements[1].rect.x(), 59);
    // The next opening starts from what was saved.
    EXPECT_FALSE(edit([](TfrmEditarRelatorio& w) {
        EXPECT_DOUBLE_EQ(w.document().layout().pageHeader.elements[1].rect.x(), 59);
    }));
}

// Stores text that is not a template under kName. EditReport warns once and opens orderForm, and
// without a save it returns false.
TEST_F(DesignerTest, EditReportOnAnUnreadableStoredTemplateSaysSoAndOpensTheBuiltIn) {
    ASSERT_TRUE(sistema->IB_Script(
        QStringLiteral("INSERT INTO SIS_RELATORIOS (ID_RELATORIO, TX_RELATORIO, TL_RELATORIO) "
                       "VALUES (1, :NOME, :MODELO)"),
        {{QStringLiteral("NOME"), kName},
         {QStringLiteral("MODELO"), QStringLiteral("-- no template here --")}}));
    QTimer::singleShot(0, [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* w = qobject_cast<TfrmEditarRelatorio*>(top); w && w->isVisible()) {
                EXPECT_EQ(w->document().layout(), orderForm());
                w->close();
            }
    });
    EXPECT_FALSE(EditReport(*sistema, dialogs, kName, orderForm(), nullptr, &pipelines));
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral(
                  "O modelo gravado do relatório \"Formulário de Ordem de Serviço\" não pôde ser "
                  "lido. O modelo padrão foi aberto; ao salvar, ele substituirá o gravado.")});
    EXPECT_EQ(dialogs.shown.first().kind, Dialogs::Kind::Warning);
}

TEST_F(DesignerTest, PropertyPanelChangesTheWholeSelectionAsOneEdit) {
    auto w = open();
    DesignerPropertyPanel& p = w->panel();
    QUndoStack& undo = w->document().undoStack();
    const DesignerElementRef cliente{kDetail, 1}, total{kDetail, 2};
    w->view().selectElements({cliente, total});
    // With two selected, the field box shows the first one's field and lists every pipeline's
    // fields with their prefix.
    EXPECT_EQ(p.fieldBox()->currentText(), QStringLiteral("TX_CLIENTE"));
    EXPECT_GE(p.fieldBox()->findText(QStringLiteral("Ordens.TX_CIDADE")), 0)
        << "the pipelines' fields are offered";
    EXPECT_GE(p.fieldBox()->findText(QStringLiteral("Itens.TX_SERVICO")), 0);

    p.fontSizeBox()->setValue(12);
    p.boldBox()->setChecked(true);
    p.horizontalBox()->setCurrentIndex(1); // centre, keeping the vertical alignment
    // Border box 3 is the bottom edge, as the checks below show.
    p.borderBox(3)->setChecked(true);
    for (const auto& r : {cliente, total}) {
        const ReportElement& e = *w->document().element(r);
        EXPECT_DOUBLE_EQ(e.font.size, 12);
        EXPECT_TRUE(e.font.bold);
        EXPECT_EQ(e.alignment, Qt::AlignHCenter | Qt::AlignTop);
        EXPECT_TRUE(e.border.bottom);
    }
    // Four edits for four properties, each applied to both elements.
    EXPECT_EQ(undo.count(), 4);

    w->view().selectElements({total});
    // textActivated is emitted directly, as a pick from the list would emit it.
    emit p.fieldBox()->textActivated(QStringLiteral("Ordens.VL_TOTAL"));
    p.formatBox()->lineEdit()->selectAll();
    // The format and colour are typed key by key, yet each ends as one edit.
    type(p.formatBox()->lineEdit(), QStringLiteral("#,0.00"));
    p.colorBox()->setFocus();
    type(p.colorBox(), QStringLiteral("#c00000"));
    p.wordWrapBox()->setChecked(true);
    p.geometryBox(0)->setValue(140.5);
    p.geometryBox(3)->setValue(6);
    const ReportElement& e = at(*w, kDetail, 2);
    EXPECT_EQ(e.field, QStringLiteral("Ordens.VL_TOTAL"));
    EXPECT_EQ(e.format, QStringLiteral("#,0.00"));
    EXPECT_EQ(e.color, QColor(0xc0, 0, 0));
    EXPECT_TRUE(e.wordWrap);
    expectRect(e.rect, {140.5, 2, 40, 6});
    EXPECT_EQ(undo.count(), 10) << "field, format, colour, wrap, left, height";
    // cliente was no longer selected, so its field is untouched.
    EXPECT_EQ(at(*w, kDetail, 1).field, QStringLiteral("TX_CLIENTE"));

    // With nothing selected the panel edits the current band.
    w->view().selectElements({});
    w->view().setCurrentBand(kDetail);
    // With no selection, the height box edits the current band, the detail.
    p.bandHeightBox()->setValue(35);
    EXPECT_DOUBLE_EQ(w->document().band(kDetail)->height, 35);
    // A group header as current band enables the group field box, and a pick there sets that
    // group's field.
    w->view().setCurrentBand({{}, DesignerBandSlot::GroupHeader, 0});
    EXPECT_TRUE(p.groupFieldBox()->isEnabled());
    emit p.groupFieldBox()->textActivated(QStringLiteral("Ordens.NR_ORDEM"));
    EXPECT_EQ(w->document().layout().body.groups[0].field, QStringLiteral("Ordens.NR_ORDEM"));
}

TEST_F(DesignerTest, ElementsShowFieldNamesOrTheReportsDataOnRequest) {
    const ReportTemplate t = orderForm();
    const ReportElement& cliente = t.body.detail.elements[1];
    const ReportElement& total = t.body.detail.elements[2];
    // Without pipelines a field shows as its name in brackets. With them it shows the first row's
    // value, formatted, so 1234.5 through #,##0.00 gives 1.234,50.
    EXPECT_EQ(DesignerElementPainter(cliente, QStringLiteral("Ordens"), nullptr).text(),
              QStringLiteral("[TX_CLIENTE]"));
    EXPECT_EQ(DesignerElementPainter(cliente, QStringLiteral("Ordens"), &pipelines).text(),
              QStringLiteral("Oficina Mecânica Ltda"));
    EXPECT_EQ(DesignerElementPainter(total, QStringLiteral("Ordens"), &pipelines).text(),
              QStringLiteral("1.234,50"));
    // System text fills the page placeholders as 1 of 1, and a Calc shows as a sum of its field
    // when there is no data.
    EXPECT_EQ(DesignerElementPainter(t.pageFooter.elements[0], QString(), nullptr).text(),
              QStringLiteral("Página 1 de 1"));
    EXPECT_EQ(DesignerElementPainter(t.body.summary.elements[0], QStringLiteral("Ordens"), nullptr)
                  .text(),
              QStringLiteral("Soma(VL_TOTAL)"));
    // The pipeline keeps its place: the designer reads only the first row.
    ordens.addRow({2, QStringLiteral("Padaria Sol"), 10.0, QStringLiteral("Olinda")});
    EXPECT_EQ(DesignerElementPainter(cliente, QStringLiteral("Ordens"), &pipelines).text(),
              QStringLiteral("Oficina Mecânica Ltda"));

    auto w = open();
    EXPECT_EQ(w->view().elementItem({kDetail, 1})->shownText(), QStringLiteral("[TX_CLIENTE]"));
    // The canvas shows field names by default, and data only while Mostrar Dados is checked.
    w->action(QStringLiteral("Mostrar Dados"))->setChecked(true);
    EXPECT_EQ(w->view().elementItem({kDetail, 1})->shownText(),
              QStringLiteral("Oficina Mecânica Ltda"));
    w->action(QStringLiteral("Mostrar Dados"))->setChecked(false);
    EXPECT_EQ(w->view().elementItem({kDetail, 1})->shownText(), QStringLiteral("[TX_CLIENTE]"));
}

TEST_F(DesignerTest, PanelSetsUpThePageBandsSubreportLinksAndImages) {
    auto w = open();
    DesignerPropertyPanel& p = w->panel();
    auto layout = [&]() -> const ReportTemplate& { return w->document().layout(); };

    // A wider left margin moves every band on the paper.
    const double x = w->view().bandItem(kDetail)->scenePos().x();
    // pageBox(2) is the left margin: going from 10 to 25 moves each band 15 scene units right.
    p.pageBox(2)->setValue(25);
    EXPECT_DOUBLE_EQ(layout().page.marginLeft, 25);
    EXPECT_DOUBLE_EQ(w->view().bandItem(kDetail)->scenePos().x(), x + 15);
    // A width typed in makes the paper custom, keeping the A4 height.
    p.pageBox(0)->setValue(240);
    EXPECT_EQ(layout().page.size, QStringLiteral("Custom"));
    EXPECT_EQ(layout().page.paperSize(), QSizeF(240, 297));

    // The lines' sub-report: its link and its columns.
    const DesignerBandRef lines{{{DesignerBandSlot::Detail, -1, 0}}, DesignerBandSlot::Detail, -1};
    // The detail's first sub-report, the order lines.
    w->view().setCurrentBand(lines);
    ASSERT_TRUE(p.masterFieldBox()->isEnabled());
    // Picking master and detail fields replaces the sub-report's one link rather than adding a
    // second.
    emit p.masterFieldBox()->textActivated(QStringLiteral("Ordens.NR_ORDEM"));
    emit p.detailFieldBox()->textActivated(QStringLiteral("ID_ORDEM"));
    const ReportSection& sub = layout().body.detail.subreports[0];
    ASSERT_EQ(sub.links.size(), 1);
    EXPECT_EQ(sub.links[0],
              (ReportLink{QStringLiteral("Ordens.NR_ORDEM"), QStringLiteral("ID_ORDEM")}));
    p.columnsBox()->setValue(3);
    EXPECT_EQ(layout().body.detail.subreports[0].columns.count, 3);

    // An image from a file; a file that is no image is refused.
    const QString png = path(QStringLiteral("logo.png")), txt = path(QStringLiteral("logo.txt"));
    // A real PNG and a text file. The text file is refused with a message naming it and leaves
    // imageData empty; the PNG is stored as data that decodes to 40 by 20.
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(png));
    QFile f(txt);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not an image");
    f.close();
    // addElement selects the new image, header element 3, so the image button acts on it.
    w->addElement(ReportElement::Type::Image, kHeader, {150, 2});
    const DesignerElementRef image{kHeader, 3};
    ASSERT_EQ(w->view().selection(), QList<DesignerElementRef>{image});
    dialogs.fileNames.enqueue(txt);
    p.imageButton()->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("O arquivo %1 não é uma imagem.").arg(txt));
    EXPECT_TRUE(at(*w, kHeader, 3).imageData.isEmpty());
    dialogs.fileNames.enqueue(png);
    p.imageButton()->click();
    EXPECT_EQ(QImage::fromData(at(*w, kHeader, 3).imageData).size(), QSize(40, 20));

    // A memo's text keeps its line breaks.
    w->addElement(ReportElement::Type::Memo, kDetail, {20, 12});
    // The memo is detail element 4, and its text keeps the newline.
    ASSERT_TRUE(p.memoBox()->isEnabled());
    p.memoBox()->setFocus();
    p.memoBox()->setPlainText(QStringLiteral("Garantia de 90 dias.\nPeças à parte."));
    EXPECT_EQ(at(*w, kDetail, 4).text, QStringLiteral("Garantia de 90 dias.\nPeças à parte."));

    // Saving stores exactly the layout with every change made through the panel.
    ASSERT_TRUE(w->btnSalvarClick());
    EXPECT_EQ(*stored(), layout());
}

TEST_F(DesignerTest, DraggedOntoAnotherBandTheElementMovesThere) {
    auto w = open();
    const ReportTemplate original = w->document().layout();
    const DesignerBandRef groupHeader{{}, DesignerBandSlot::GroupHeader, 0};
    // "Cliente:" from the detail to 3 mm into the group header, 70 mm to the right.
    drag(w->view().viewport(), point(*w, kDetail, {10, 4.5}), point(*w, groupHeader, {80, 3.2}));
    // The element leaves the detail, which drops from 4 to 3 elements, and becomes the group
    // header's second element.
    ASSERT_EQ(w->document().band(kDetail)->elements.size(), 3);
    ASSERT_EQ(w->document().band(groupHeader)->elements.size(), 2);
    // Grabbed 10 mm in and 2.5 mm down, then dropped at (80, 3.2), its top-left would be (70,
    // 0.7), which the grid makes (70, 1).
    const ReportElement& moved = at(*w, groupHeader, 1);
    EXPECT_EQ(moved.name, QStringLiteral("rotulo"));
    expectRect(moved.rect,
               {70, 1, 20, 5}); // the grab point kept (2.5 mm above the pointer), on the grid
    EXPECT_EQ(w->view().selection(), (QList<DesignerElementRef>{{groupHeader, 1}}));
    EXPECT_EQ(w->view().currentBand(), groupHeader);
    EXPECT_EQ(w->document().undoStack().count(), 1);
    w->document().undoStack().undo();
    EXPECT_EQ(w->document().layout(), original);
}

// Two workstations on one template: the second to save is asked before it overwrites.
TEST_F(DesignerTest, SavingOverAnotherWorkstationsChangesAsksFirst) {
    // Two windows open on the same stored template, and theirs saves first with no question.
    auto mine = open();
    auto theirs = open();
    theirs->view().selectElements({{kDetail, 0}});
    key(&theirs->view(), Qt::Key_Down);
    ASSERT_TRUE(theirs->btnSalvarClick());
    EXPECT_TRUE(dialogs.shown.isEmpty());
    const ReportTemplate theirLayout = *stored();

    mine->view().selectElements({{kDetail, 2}});
    key(&mine->view(), Qt::Key_Up);
    // mine saves after the store changed since it opened. The unanswered question counts as No, so
    // nothing is written and mine stays modified.
    EXPECT_FALSE(mine->btnSalvarClick()); // answered No
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral(
                                   "O modelo deste relatório foi alterado em outra estação "
                                   "depois de aberto aqui. Substituir pelo modelo desta tela?")});
    EXPECT_EQ(*stored(), theirLayout);
    EXPECT_TRUE(mine->modified());
    dialogs.answers.enqueue(true);
    // The queued true lets mine overwrite their layout.
    EXPECT_TRUE(mine->btnSalvarClick());
    EXPECT_EQ(*stored(), mine->document().layout());
    // From then on this window's own saves go through without a question.
    dialogs.clear();
    // Having saved, mine matches what is stored, so a further save asks nothing.
    key(&mine->view(), Qt::Key_Up);
    EXPECT_TRUE(mine->btnSalvarClick());
    EXPECT_TRUE(dialogs.shown.isEmpty());
}
