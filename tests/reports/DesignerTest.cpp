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
#include <QRegularExpression>
#include <QTimer>

namespace {

constexpr double kPt = 72.0 / 25.4;
const QString kName = QStringLiteral("Formulário de Ordem de Serviço");

ReportElement element(ReportElement::Type type, const QString& textOrField, QRectF rect, const QString& name = {}) {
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
    t.pageHeader.elements << element(T::Field, QStringLiteral("Empresa.TX_NOME"), {0, 2, 55, 5}, QStringLiteral("empresa"))
                          << element(T::Label, QStringLiteral("ORDEM DE SERVIÇO"), {60, 2, 80, 8}, QStringLiteral("titulo"))
                          << element(T::Line, QString(), {0, 17, 190, 0}, QStringLiteral("linha"));
    t.pageHeader.elements[1].font.size = 14;
    t.pageHeader.elements[1].font.bold = true;
    t.body.pipeline = QStringLiteral("Ordens");
    t.body.detail.enabled = true;
    t.body.detail.height = 30;
    t.body.detail.elements << element(T::Label, QStringLiteral("Cliente:"), {0, 2, 20, 5}, QStringLiteral("rotulo"))
                           << element(T::Field, QStringLiteral("TX_CLIENTE"), {22, 2, 80, 5}, QStringLiteral("cliente"))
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
    t.pageFooter.elements << element(T::System, QStringLiteral("Página {page} de {pages}"), {150, 1, 40, 5});
    return t;
}

const DesignerBandRef kHeader{{}, DesignerBandSlot::PageHeader, -1};
const DesignerBandRef kDetail{{}, DesignerBandSlot::Detail, -1};

void mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = {}) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

// Press, move in steps, release: what a hand does.
void drag(QWidget* w, QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
    mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, mods);
    for (int i = 1; i <= 4; ++i)
        mouse(w, QEvent::MouseMove, from + (to - from) * i / 4, Qt::LeftButton, mods);
    mouse(w, QEvent::MouseButtonRelease, to, Qt::NoButton, mods);
}

void click(QWidget* w, QPoint at, Qt::KeyboardModifiers mods = {}) {
    mouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, mods);
    mouse(w, QEvent::MouseButtonRelease, at, Qt::NoButton, mods);
}

void key(QWidget* w, int k, Qt::KeyboardModifiers mods = {}, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, mods, text);
    QApplication::sendEvent(w, &release);
}

void type(QWidget* w, const QString& text) {
    for (const QChar c : text)
        key(w, 0, {}, QString(c));
}

void expectRect(const QRectF& actual, const QRectF& expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-6);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-6);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-6);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-6);
}

// The first word pdftotext finds matching `word`, with its box in points.
std::optional<QRectF> pdfWord(const QString& file, const QString& word) {
    QProcess p;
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
void PrintTo(const ReportTemplate& t, std::ostream* os) { *os << t.toBytes().toStdString(); }

class DesignerTest : public ReportsTest {
protected:
    void SetUp() override {
        ReportsTest::SetUp();
        ordens.addRow({1, QStringLiteral("Oficina Mecânica Ltda"), 1234.5, QStringLiteral("Recife")});
        itens.addRow({1, QStringLiteral("Troca de óleo")});
        pipelines.add(&ordens);
        pipelines.add(&itens);
    }
    // The designer as the viewer opens it: on the stored template (the built-in one the first time).
    std::unique_ptr<TfrmEditarRelatorio> open(const ReportTemplate& builtIn = orderForm()) {
        ReportTemplateStore store(*sistema);
        const auto loaded = store.load(kName, builtIn);
        auto w = std::make_unique<TfrmEditarRelatorio>(*sistema, dialogs, kName, loaded.layout, builtIn, &pipelines);
        w->resize(1366, 768);
        w->show();
        QCoreApplication::processEvents();
        return w;
    }
    std::optional<ReportTemplate> stored() {
        ReportTemplateStore store(*sistema);
        return store.find(kName);
    }
    static const ReportElement& at(TfrmEditarRelatorio& w, const DesignerBandRef& band, int i) {
        return *w.document().element(DesignerElementRef{band, i});
    }
    static QPoint point(TfrmEditarRelatorio& w, const DesignerBandRef& band, QPointF mm) {
        return w.view().viewportPoint(band, mm);
    }

    MemoryPipeline ordens{QStringLiteral("Ordens"),
                          {QStringLiteral("NR_ORDEM"), QStringLiteral("TX_CLIENTE"), QStringLiteral("VL_TOTAL"),
                           QStringLiteral("TX_CIDADE")}};
    MemoryPipeline itens{QStringLiteral("Itens"), {QStringLiteral("NR_ORDEM"), QStringLiteral("TX_SERVICO")}};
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
    expectRect(at(*w, kHeader, 1).rect, {80, 4, 80, 8});
    EXPECT_EQ(w->view().selection(), (QList<DesignerElementRef>{{kHeader, 1}}));
    EXPECT_EQ(w->document().undoStack().count(), 1) << "one drag, one edit";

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
    EXPECT_EQ(w->view().elementItem({kHeader, 1})->element().text, QStringLiteral("ORDEM DE SERVIÇO Nº"));
    EXPECT_EQ(w->document().undoStack().count(), 5);
    EXPECT_TRUE(w->modified());

    QUndoStack& undo = w->document().undoStack();
    while (undo.canUndo())
        undo.undo();
    EXPECT_EQ(w->document().layout(), original);
    EXPECT_FALSE(w->modified());
    EXPECT_EQ(w->view().elementItem({kHeader, 1})->pos(), QPointF(60, 2));
    while (undo.canRedo())
        undo.redo();
    expectRect(at(*w, kHeader, 1).rect, {81, 4.1, 81, 8});
    EXPECT_EQ(at(*w, kHeader, 1).text, QStringLiteral("ORDEM DE SERVIÇO Nº"));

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
    EXPECT_NEAR(title->rect.x(), 91 * kPt, 0.01);
    EXPECT_NEAR(title->rect.y(), 14.1 * kPt, 0.01);
    const QString pdf = path(QStringLiteral("ordem.pdf"));
    ASSERT_TRUE(doc.writePdf(pdf));
    const auto word = pdfWord(pdf, QStringLiteral("ORDEM"));
    ASSERT_TRUE(word);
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
    drag(vp, point(*w, kDetail, {30, 4}), point(*w, kDetail, {45, 4}));
    EXPECT_EQ(at(*w, kDetail, 1).rect.topLeft(), QPointF(37, 2));
    drag(vp, point(*w, kDetail, {45, 4}), point(*w, kDetail, {30, 4})); // and back
    EXPECT_EQ(w->document().undoStack().count(), 2);
    EXPECT_EQ(w->document().layout(), original);
    w->addElement(ReportElement::Type::Barcode, kDetail, {10, 12});
    w->document().undoStack().undo();
    EXPECT_EQ(w->document().layout(), original);
    ASSERT_TRUE(w->btnSalvarClick());
    const auto saved = stored();
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, original);
    EXPECT_EQ(saved->toBytes(), orderForm().toBytes());
}
