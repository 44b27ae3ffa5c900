/*
 * Builds a form panel that edits the selected elements, the current band and the page of a report
 * template. Each widget signal makes a copy of the current data, changes it in a small lambda and
 * sends it back to the document. Element edits go through apply and changeElements; band and page
 * edits go through changeSection and changeLayout. refresh copies the document back into the
 * widgets whenever the view's selection or current band changes, with m_filling set so those
 * programmatic updates make no edits. m_typing and m_session group a run of changes in one box
 * into one undoable edit.
 */
#include "reports/DesignerPropertyPanel.h"

#include "forms/Dialogs.h"
#include "reports/DesignerDocument.h"
#include "reports/DesignerView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Gives the caption shown in the Tipo row; the trailing empty return is reached only by a value
// outside the listed cases.
QString kindName(ReportElement::Type t) {
    switch (t) {
    case ReportElement::Type::Label:
        return QStringLiteral("Texto");
    case ReportElement::Type::Field:
        return QStringLiteral("Campo");
    case ReportElement::Type::Memo:
        return QStringLiteral("Memorando");
    case ReportElement::Type::Image:
        return QStringLiteral("Imagem");
    case ReportElement::Type::Barcode:
        return QStringLiteral("Código de Barras");
    case ReportElement::Type::Line:
        return QStringLiteral("Linha");
    case ReportElement::Type::Box:
        return QStringLiteral("Retângulo");
    case ReportElement::Type::System:
        return QStringLiteral("Variável do Sistema");
    case ReportElement::Type::Calc:
        return QStringLiteral("Cálculo");
    }
    return {};
}

// With keyboard tracking off, valueChanged fires when typing ends or an arrow is used, not on each
// digit, so typing 12 never applies a passing value of 1.
QDoubleSpinBox* spin(double min, double max, int decimals, const QString& suffix) {
    auto* s = new QDoubleSpinBox;
    s->setRange(min, max);
    s->setDecimals(decimals);
    s->setSuffix(suffix);
    s->setKeyboardTracking(false);
    return s;
}

// Skips setText when the text already matches, so refresh does not move the cursor in a box being
// typed in.
void setText(QLineEdit* e, const QString& s) {
    if (e->text() != s) e->setText(s);
}

// Same guard for editable combos, so the text under the cursor is not reset by refresh.
void setComboText(QComboBox* c, const QString& s) {
    if (c->currentText() != s) c->setCurrentText(s);
}

// "" is no colour (transparent background); a name Qt does not know is left alone.
std::optional<QColor> colorFrom(const QString& text) {
    const QString t = text.trimmed();
    // Returning an invalid QColor here, rather than nullopt, lets callers tell a cleared box from
    // a name not yet complete, such as "#12" halfway through typing.
    if (t.isEmpty()) return QColor();
    if (!QColor::isValidColorName(t)) return std::nullopt;
    return QColor::fromString(t);
}

// Opaque colours are written as #RRGGBB and translucent ones as #AARRGGBB, so a round trip through
// colorFrom keeps alpha. An invalid colour gives the empty text that means transparent.
QString colorText(const QColor& c) {
    if (!c.isValid()) return {};
    return c.alpha() == 255 ? c.name(QColor::HexRgb) : c.name(QColor::HexArgb);
}

} // namespace

// Builds the element, band and page groups top to bottom, then connects each widget to the edit it
// makes, and finally fills everything once from the document.
DesignerPropertyPanel::DesignerPropertyPanel(DesignerDocument& doc, DesignerView& view,
                                             Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), m_doc(doc), m_view(view), m_dialogs(dialogs) {
    auto* top = new QVBoxLayout(this);
    m_elementGroup = new QGroupBox(QStringLiteral("Elemento"));
    auto* form = new QFormLayout(m_elementGroup);
    m_kind = new QLabel;
    form->addRow(QStringLiteral("Tipo:"), m_kind);
    m_name = new QLineEdit;
    form->addRow(QStringLiteral("Nome:"), m_name);
    m_text = new QLineEdit;
    form->addRow(QStringLiteral("Texto:"), m_text);
    m_memo = new QPlainTextEdit;
    // A fixed height keeps the multi-line memo from stretching the form.
    m_memo->setFixedHeight(70);
    form->addRow(QStringLiteral("Memorando:"), m_memo);
    m_field = new QComboBox;
    m_field->setEditable(true);
    // NoInsert keeps typed names out of the list, so the list stays what setFieldNames put there.
    m_field->setInsertPolicy(QComboBox::NoInsert);
    form->addRow(QStringLiteral("Campo:"), m_field);
    m_format = new QComboBox;
    m_format->setEditable(true);
    m_format->setInsertPolicy(QComboBox::NoInsert);
    // The first item is empty so an element can be shown or set with no format at all.
    m_format->addItems({QString(), QStringLiteral("#,##0.00"), QStringLiteral("#,0.00;-#,0.00"),
                        QStringLiteral("0"), QStringLiteral("dd/mm/yyyy"),
                        QStringLiteral("dd/mm/yyyy hh:nn")});
    form->addRow(QStringLiteral("Formato:"), m_format);
    // The family as the template names it (a printer may substitute it; the name stays).
    m_font = new QComboBox;
    m_font->setEditable(true);
    m_font->setInsertPolicy(QComboBox::NoInsert);
    // Every family the system knows is offered, but the box stays editable for a name it lacks.
    m_font->addItems(QFontDatabase::families());
    form->addRow(QStringLiteral("Fonte:"), m_font);
    m_fontSize = spin(1, 200, 1, QStringLiteral(" pt"));
    form->addRow(QStringLiteral("Tamanho:"), m_fontSize);
    auto* styles = new QHBoxLayout;
    m_bold = new QCheckBox(QStringLiteral("Negrito"));
    m_italic = new QCheckBox(QStringLiteral("Itálico"));
    m_underline = new QCheckBox(QStringLiteral("Sublinhado"));
    styles->addWidget(m_bold);
    styles->addWidget(m_italic);
    styles->addWidget(m_underline);
    form->addRow(QString(), styles);
    m_hAlign = new QComboBox;
    m_hAlign->addItems({QStringLiteral("Esquerda"), QStringLiteral("Centro"),
                        QStringLiteral("Direita"), QStringLiteral("Justificado")});
    form->addRow(QStringLiteral("Alinhamento:"), m_hAlign);
    m_vAlign = new QComboBox;
    m_vAlign->addItems({QStringLiteral("Topo"), QStringLiteral("Meio"), QStringLiteral("Base")});
    form->addRow(QStringLiteral("Vertical:"), m_vAlign);
    m_wordWrap = new QCheckBox(QStringLiteral("Quebra de linha"));
    m_stretch = new QCheckBox(QStringLiteral("Expandir"));
    auto* wrap = new QHBoxLayout;
    wrap->addWidget(m_wordWrap);
    wrap->addWidget(m_stretch);
    form->addRow(QString(), wrap);
    auto* borders = new QHBoxLayout;
    // The order left, top, right, bottom matches the m_border indices used by the check handlers
    // and by refresh.
    const QString sides[4] = {QStringLiteral("Esq."), QStringLiteral("Topo"),
                              QStringLiteral("Dir."), QStringLiteral("Base")};
    for (int i = 0; i < 4; ++i) {
        m_border[i] = new QCheckBox(sides[i]);
        borders->addWidget(m_border[i]);
    }
    form->addRow(QStringLiteral("Borda:"), borders);
    m_borderWidth = spin(0, 20, 2, QStringLiteral(" pt"));
    form->addRow(QStringLiteral("Espessura da borda:"), m_borderWidth);
    m_color = new QLineEdit;
    // The placeholder stands for the empty box, which the colour handler stores as black.
    m_color->setPlaceholderText(QStringLiteral("#000000"));
    form->addRow(QStringLiteral("Cor:"), m_color);
    m_background = new QLineEdit;
    // An empty box means no background, which colorFrom returns as an invalid colour.
    m_background->setPlaceholderText(QStringLiteral("transparente"));
    form->addRow(QStringLiteral("Fundo:"), m_background);
    m_penWidth = spin(0, 20, 2, QStringLiteral(" pt"));
    form->addRow(QStringLiteral("Espessura da linha:"), m_penWidth);
    m_calc = new QComboBox;
    m_calc->addItems({QStringLiteral("Soma"), QStringLiteral("Contagem")});
    form->addRow(QStringLiteral("Cálculo:"), m_calc);
    m_symbology = new QComboBox;
    m_symbology->addItems(
        {QStringLiteral("I2of5"), QStringLiteral("QR"), QStringLiteral("Code128")});
    form->addRow(QStringLiteral("Simbologia:"), m_symbology);
    m_visible = new QCheckBox(QStringLiteral("Visível"));
    form->addRow(QString(), m_visible);
    const QString geometry[4] = {QStringLiteral("Esquerda:"), QStringLiteral("Topo:"),
                                 QStringLiteral("Largura:"), QStringLiteral("Altura:")};
    for (int i = 0; i < 4; ++i) {
        // Left and top may go down to -1000 mm; width and height stop at 0.
        m_geometry[i] = spin(i < 2 ? -1000 : 0, 2000, 2, QStringLiteral(" mm"));
        form->addRow(geometry[i], m_geometry[i]);
    }
    m_loadImage = new QPushButton(QStringLiteral("Carregar Imagem..."));
    m_imageScale = new QComboBox;
    m_imageScale->addItems(
        {QStringLiteral("Ajustar"), QStringLiteral("Esticar"), QStringLiteral("Tamanho original")});
    auto* image = new QHBoxLayout;
    image->addWidget(m_loadImage);
    image->addWidget(m_imageScale);
    form->addRow(QStringLiteral("Imagem:"), image);
    top->addWidget(m_elementGroup);

    m_bandGroup = new QGroupBox(QStringLiteral("Banda"));
    auto* bandForm = new QFormLayout(m_bandGroup);
    m_bandName = new QLabel;
    m_bandName->setWordWrap(true);
    bandForm->addRow(m_bandName);
    m_bandHeight = spin(0, 2000, 2, QStringLiteral(" mm"));
    bandForm->addRow(QStringLiteral("Altura:"), m_bandHeight);
    m_pipeline = new QComboBox;
    m_pipeline->setEditable(true);
    m_pipeline->setInsertPolicy(QComboBox::NoInsert);
    bandForm->addRow(QStringLiteral("Dados:"), m_pipeline);
    m_groupField = new QComboBox;
    m_groupField->setEditable(true);
    m_groupField->setInsertPolicy(QComboBox::NoInsert);
    bandForm->addRow(QStringLiteral("Campo do grupo:"), m_groupField);
    m_printOnFirstPage = new QCheckBox(QStringLiteral("Imprimir na primeira página"));
    bandForm->addRow(m_printOnFirstPage);
    m_newPageAfter = new QCheckBox(QStringLiteral("Nova página após cada registro"));
    bandForm->addRow(m_newPageAfter);
    m_groupNewPage = new QCheckBox(QStringLiteral("Cada grupo em nova página"));
    bandForm->addRow(m_groupNewPage);
    m_groupReprint = new QCheckBox(QStringLiteral("Repetir o cabeçalho nas páginas seguintes"));
    bandForm->addRow(m_groupReprint);
    m_masterField = new QComboBox;
    m_detailField = new QComboBox;
    for (QComboBox* c : {m_masterField, m_detailField}) {
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
    }
    bandForm->addRow(QStringLiteral("Ligação, campo do mestre:"), m_masterField);
    bandForm->addRow(QStringLiteral("Ligação, campo do detalhe:"), m_detailField);
    m_columns = new QSpinBox;
    // One to twenty columns; like spin, it applies only when typing ends.
    m_columns->setRange(1, 20);
    m_columns->setKeyboardTracking(false);
    bandForm->addRow(QStringLiteral("Colunas:"), m_columns);
    m_columnWidth = spin(0, 2000, 2, QStringLiteral(" mm"));
    // At the minimum of 0 the box shows "automática" instead of a number.
    m_columnWidth->setSpecialValueText(QStringLiteral("automática"));
    bandForm->addRow(QStringLiteral("Largura da coluna:"), m_columnWidth);
    m_columnGap = spin(0, 2000, 2, QStringLiteral(" mm"));
    bandForm->addRow(QStringLiteral("Espaço entre colunas:"), m_columnGap);
    top->addWidget(m_bandGroup);

    auto* pageGroup = new QGroupBox(QStringLiteral("Página"));
    auto* pageForm = new QFormLayout(pageGroup);
    m_pageSize = new QComboBox;
    // Custom is also chosen by the page handlers when a width or height is typed.
    m_pageSize->addItems({QStringLiteral("A4"), QStringLiteral("Letter"), QStringLiteral("Legal"),
                          QStringLiteral("Custom")});
    pageForm->addRow(QStringLiteral("Papel:"), m_pageSize);
    m_orientation = new QComboBox;
    m_orientation->addItems({QStringLiteral("Retrato"), QStringLiteral("Paisagem")});
    pageForm->addRow(QStringLiteral("Orientação:"), m_orientation);
    const QString pageLabels[6] = {
        QStringLiteral("Largura:"),         QStringLiteral("Altura:"),
        QStringLiteral("Margem esquerda:"), QStringLiteral("Margem superior:"),
        QStringLiteral("Margem direita:"),  QStringLiteral("Margem inferior:")};
    for (int i = 0; i < 6; ++i) {
        // Indices 0 to 5 are width, height and the four margins, the same order as the fields
        // array in the page handler.
        m_page[i] = spin(0, 2000, 2, QStringLiteral(" mm"));
        pageForm->addRow(pageLabels[i], m_page[i]);
    }
    top->addWidget(pageGroup);
    top->addStretch();

    // Typed text: every keystroke shows at once, one edit per box visit.
    auto typed = [this](QLineEdit* box, const QString& what,
                        std::function<void(ReportElement&, const QString&)> set) {
        // textEdited fires only for user edits, not for setText from refresh. Passing the box as
        // source lets apply keep one session for as long as m_typing stays this box.
        // editingFinished then calls endTyping.
        connect(box, &QLineEdit::textEdited, this, [this, box, what, set](const QString& s) {
            apply(
                what, [&](ReportElement& e) { set(e, s); }, box);
        });
        connect(box, &QLineEdit::editingFinished, this, [this] { endTyping(); });
    };
    // textChanged also fires on setPlainText from refresh, where m_filling makes apply return.
    // QPlainTextEdit has no editingFinished, so the memo has no endTyping hook.
    connect(m_memo, &QPlainTextEdit::textChanged, this, [this] {
        const QString s = m_memo->toPlainText();
        apply(
            QStringLiteral("Texto"), [&](ReportElement& e) { e.text = s; }, m_memo);
    });
    typed(m_name, QStringLiteral("Nome"), [](ReportElement& e, const QString& s) { e.name = s; });
    typed(m_text, QStringLiteral("Texto"), [](ReportElement& e, const QString& s) { e.text = s; });
    typed(m_color, QStringLiteral("Cor"), [](ReportElement& e, const QString& s) {
        // An empty box stores black, the default, because colorFrom gives an invalid colour for
        // it. An unknown name leaves the colour as it was.
        if (auto c = colorFrom(s)) e.color = c->isValid() ? *c : QColor(Qt::black);
    });
    typed(m_background, QStringLiteral("Fundo"), [](ReportElement& e, const QString& s) {
        // An invalid colour is kept as is, and colorText turns it back into the empty, transparent
        // box.
        if (auto c = colorFrom(s)) e.background = *c;
    });
    // Typing in an editable combo goes through its line edit like any text box. Picking from the
    // list first ends any typing run, then applies with no source, so the pick is a separate edit
    // with session 0.
    auto typedCombo = [this, typed](QComboBox* box, const QString& what,
                                    std::function<void(ReportElement&, const QString&)> set) {
        typed(box->lineEdit(), what, set);
        connect(box, &QComboBox::textActivated, this, [this, what, set](const QString& s) {
            endTyping();
            apply(what, [&](ReportElement& e) { set(e, s); });
        });
    };
    typedCombo(m_field, QStringLiteral("Campo"),
               [](ReportElement& e, const QString& s) { e.field = s; });
    typedCombo(m_format, QStringLiteral("Formato"),
               [](ReportElement& e, const QString& s) { e.format = s; });
    typedCombo(m_font, QStringLiteral("Fonte"), [](ReportElement& e, const QString& s) {
        // A blank family is ignored, so clearing the box while typing keeps the last family.
        if (!s.trimmed().isEmpty()) e.font.family = s.trimmed();
    });
    auto number = [this](QDoubleSpinBox* box, const QString& what,
                         std::function<void(ReportElement&, double)> set) {
        // valueChanged also fires from setValue in refresh, which m_filling blocks. With the box
        // as source, arrow clicks on it form one session until editingFinished.
        connect(box, &QDoubleSpinBox::valueChanged, this, [this, box, what, set](double v) {
            apply(
                what, [&](ReportElement& e) { set(e, v); }, box);
        });
        connect(box, &QDoubleSpinBox::editingFinished, this, [this] { endTyping(); });
    };
    number(m_fontSize, QStringLiteral("Tamanho da fonte"),
           [](ReportElement& e, double v) { e.font.size = v; });
    number(m_borderWidth, QStringLiteral("Borda"),
           [](ReportElement& e, double v) { e.border.width = v; });
    number(m_penWidth, QStringLiteral("Espessura da linha"),
           [](ReportElement& e, double v) { e.penWidth = v; });
    // moveLeft and moveTop keep the size; setWidth and setHeight keep the top-left corner, so the
    // element grows to the right and down.
    number(m_geometry[0], QStringLiteral("Posição"),
           [](ReportElement& e, double v) { e.rect.moveLeft(v); });
    number(m_geometry[1], QStringLiteral("Posição"),
           [](ReportElement& e, double v) { e.rect.moveTop(v); });
    number(m_geometry[2], QStringLiteral("Tamanho"),
           [](ReportElement& e, double v) { e.rect.setWidth(v); });
    number(m_geometry[3], QStringLiteral("Tamanho"),
           [](ReportElement& e, double v) { e.rect.setHeight(v); });
    // Checkbox changes pass no source, so each click is its own session-0 edit. toggled from
    // setChecked in refresh is blocked by m_filling.
    auto check = [this](QCheckBox* box, const QString& what,
                        std::function<void(ReportElement&, bool)> set) {
        connect(box, &QCheckBox::toggled, this,
                [this, what, set](bool on) { apply(what, [&](ReportElement& e) { set(e, on); }); });
    };
    check(m_bold, QStringLiteral("Negrito"), [](ReportElement& e, bool on) { e.font.bold = on; });
    check(m_italic, QStringLiteral("Itálico"),
          [](ReportElement& e, bool on) { e.font.italic = on; });
    check(m_underline, QStringLiteral("Sublinhado"),
          [](ReportElement& e, bool on) { e.font.underline = on; });
    check(m_wordWrap, QStringLiteral("Quebra de linha"),
          [](ReportElement& e, bool on) { e.wordWrap = on; });
    check(m_stretch, QStringLiteral("Expandir"), [](ReportElement& e, bool on) { e.stretch = on; });
    check(m_visible, QStringLiteral("Visível"), [](ReportElement& e, bool on) { e.visible = on; });
    check(m_border[0], QStringLiteral("Borda"),
          [](ReportElement& e, bool on) { e.border.left = on; });
    check(m_border[1], QStringLiteral("Borda"),
          [](ReportElement& e, bool on) { e.border.top = on; });
    check(m_border[2], QStringLiteral("Borda"),
          [](ReportElement& e, bool on) { e.border.right = on; });
    check(m_border[3], QStringLiteral("Borda"),
          [](ReportElement& e, bool on) { e.border.bottom = on; });
    connect(m_hAlign, &QComboBox::currentIndexChanged, this, [this](int i) {
        static const Qt::Alignment h[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight,
                                          Qt::AlignJustify};
        apply(QStringLiteral("Alinhamento"), [&](ReportElement& e) {
            // Only the horizontal bits are replaced, keeping the vertical part. The clamp maps an
            // index of -1, when no item is current, to the first entry (left) rather than reading
            // outside the table.
            e.alignment = (e.alignment & Qt::AlignVertical_Mask) | h[std::clamp(i, 0, 3)];
        });
    });
    connect(m_vAlign, &QComboBox::currentIndexChanged, this, [this](int i) {
        static const Qt::Alignment v[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
        apply(QStringLiteral("Alinhamento"), [&](ReportElement& e) {
            // Likewise only the vertical bits change; -1 clamps to top.
            e.alignment = (e.alignment & Qt::AlignHorizontal_Mask) | v[std::clamp(i, 0, 2)];
        });
    });
    connect(m_calc, &QComboBox::currentIndexChanged, this, [this](int i) {
        apply(QStringLiteral("Cálculo"), [&](ReportElement& e) {
            // Any index other than 1, including -1, means Sum.
            e.calc = i == 1 ? ReportElement::Calc::Count : ReportElement::Calc::Sum;
        });
    });
    // textActivated fires only on a user choice, not on setCurrentText in refresh.
    connect(m_symbology, &QComboBox::textActivated, this, [this](const QString& s) {
        apply(QStringLiteral("Simbologia"), [&](ReportElement& e) { e.symbology = s; });
    });

    // Band height goes through changeBandHeight, not apply, so it keeps its own run. The first
    // change opens a session, and later ones reuse it while m_typing is this box.
    connect(m_bandHeight, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (m_filling) return;
        if (m_typing != m_bandHeight) {
            m_typing = m_bandHeight;
            m_session = m_doc.newSession();
        }
        m_doc.changeBandHeight(m_view.currentBand(), v, m_session);
    });
    connect(m_bandHeight, &QDoubleSpinBox::editingFinished, this, [this] { endTyping(); });
    // A list choice and the end of typing both set the pipeline, each on a copy of the whole
    // layout given to changeLayout.
    connect(m_pipeline, &QComboBox::textActivated, this, [this](const QString& s) {
        changeSection(QStringLiteral("Dados da seção"), [&](ReportTemplate& t) {
            // When the current band resolves to no section, the copy goes back unchanged.
            if (ReportSection* sec = m_view.currentBand().section(t)) sec->pipeline = s;
        });
    });
    connect(m_pipeline->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        const QString s = m_pipeline->currentText();
        changeSection(QStringLiteral("Dados da seção"), [&](ReportTemplate& t) {
            if (ReportSection* sec = m_view.currentBand().section(t)) sec->pipeline = s;
        });
    });
    auto groupField = [this](const QString& s) {
        changeSection(QStringLiteral("Campo do grupo"), [&](ReportTemplate& t) {
            const DesignerBandRef ref = m_view.currentBand();
            ReportSection* sec = ref.section(t);
            // The group index is checked against the section's groups, so a reference to a group
            // that is gone changes nothing.
            if (sec && ref.group >= 0 && ref.group < sec->groups.size())
                sec->groups[ref.group].field = s;
        });
    };
    connect(m_groupField, &QComboBox::textActivated, this, groupField);
    connect(m_groupField->lineEdit(), &QLineEdit::editingFinished, this,
            [this, groupField] { groupField(m_groupField->currentText()); });

    connect(m_loadImage, &QPushButton::clicked, this, &DesignerPropertyPanel::loadImage);
    connect(m_imageScale, &QComboBox::currentIndexChanged, this, [this](int i) {
        apply(QStringLiteral("Imagem"), [&](ReportElement& e) {
            e.imageScale = i == 1   ? ReportElement::ImageScale::Stretch
                           : i == 2 ? ReportElement::ImageScale::None
                                    : ReportElement::ImageScale::Fit;
        });
    });
    auto bandCheck = [this](QCheckBox* box,
                            std::function<void(ReportBand&, ReportGroup*, bool)> set) {
        // The section and group pointers are null when the current band has none, so the group
        // options below change nothing for other bands.
        connect(box, &QCheckBox::toggled, this, [this, set](bool on) {
            changeBand(QStringLiteral("Banda"),
                       [&](ReportBand& b, ReportSection*, ReportGroup* g) { set(b, g, on); });
        });
    };
    bandCheck(m_printOnFirstPage,
              [](ReportBand& b, ReportGroup*, bool on) { b.printOnFirstPage = on; });
    bandCheck(m_newPageAfter, [](ReportBand& b, ReportGroup*, bool on) { b.newPageAfter = on; });
    bandCheck(m_groupNewPage, [](ReportBand&, ReportGroup* g, bool on) {
        if (g) g->newPage = on;
    });
    bandCheck(m_groupReprint, [](ReportBand&, ReportGroup* g, bool on) {
        if (g) g->reprintHeader = on;
    });
    // One loop wires both link boxes; master picks which field of the first link setLink writes.
    for (const bool master : {true, false}) {
        QComboBox* box = master ? m_masterField : m_detailField;
        connect(box, &QComboBox::textActivated, this,
                [this, master](const QString& s) { setLink(master, s); });
        connect(box->lineEdit(), &QLineEdit::editingFinished, this,
                [this, master, box] { setLink(master, box->currentText()); });
    }
    connect(m_columns, &QSpinBox::valueChanged, this, [this](int n) {
        // changeBand passes a null section for page bands, so column settings reach only data
        // sections.
        changeBand(QStringLiteral("Colunas"), [&](ReportBand&, ReportSection* s, ReportGroup*) {
            if (s) s->columns.count = n;
        });
    });
    connect(m_columnWidth, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        changeBand(QStringLiteral("Colunas"), [&](ReportBand&, ReportSection* s, ReportGroup*) {
            if (s) s->columns.width = v;
        });
    });
    connect(m_columnGap, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        changeBand(QStringLiteral("Colunas"), [&](ReportBand&, ReportSection* s, ReportGroup*) {
            if (s) s->columns.gap = v;
        });
    });
    // textActivated only, so refresh's setCurrentText does not edit the page.
    connect(m_pageSize, &QComboBox::textActivated, this, [this](const QString& size) {
        changeSection(QStringLiteral("Página"), [&](ReportTemplate& t) { t.page.size = size; });
    });
    connect(m_orientation, &QComboBox::currentIndexChanged, this, [this](int i) {
        changeSection(QStringLiteral("Página"), [&](ReportTemplate& t) {
            t.page.orientation = i == 1 ? ReportPageSetup::Orientation::Landscape
                                        : ReportPageSetup::Orientation::Portrait;
        });
    });
    for (int i = 0; i < 6; ++i) {
        connect(m_page[i], &QDoubleSpinBox::valueChanged, this, [this, i](double v) {
            changeSection(QStringLiteral("Página"), [&](ReportTemplate& t) {
                // A size typed in makes the paper a custom one, starting from the paper's size.
                if (i < 2 && t.page.size != QLatin1String("Custom")) {
                    // In landscape the size is transposed before it is copied, so width and height
                    // start as the sides of the turned page, and the typed value then overwrites
                    // one of them.
                    QSizeF paper = t.page.paperSize();
                    if (t.page.orientation == ReportPageSetup::Orientation::Landscape)
                        paper.transpose();
                    t.page.width = paper.width();
                    t.page.height = paper.height();
                    t.page.size = QStringLiteral("Custom");
                }
                // This array follows the order of m_page and its labels, so index i picks the
                // field to set.
                double* fields[6] = {&t.page.width,     &t.page.height,      &t.page.marginLeft,
                                     &t.page.marginTop, &t.page.marginRight, &t.page.marginBottom};
                *fields[i] = v;
            });
        });
    }

    // Selection and band changes both rerun refresh, which fills every group. The first call fills
    // the panel before any signal arrives.
    connect(&m_view, &DesignerView::selectionChanged, this, &DesignerPropertyPanel::refresh);
    connect(&m_view, &DesignerView::currentBandChanged, this, &DesignerPropertyPanel::refresh);
    refresh();
}

void DesignerPropertyPanel::setFieldNames(const QStringList& fields) {
    // m_filling stays set while the lists are rebuilt, so any handler reached meanwhile returns
    // without editing.
    m_filling = true;
    for (QComboBox* c : {m_field, m_groupField, m_masterField, m_detailField}) {
        // Each box keeps its text across the refill, even text not in the new list, since the
        // boxes are editable.
        const QString keep = c->currentText();
        c->clear();
        c->addItem(QString());
        c->addItems(fields);
        c->setCurrentText(keep);
    }
    QStringList pipelines;
    for (const QString& f : fields) {
        // Pipeline names are the text before the first dot of each field, listed once in
        // first-seen order. For example, "Pedido.Total" and "Pedido.Data" give one "Pedido". A
        // name without a dot is taken whole.
        const QString p = f.section(QLatin1Char('.'), 0, 0);
        if (!pipelines.contains(p)) pipelines << p;
    }
    const QString keep = m_pipeline->currentText();
    m_pipeline->clear();
    m_pipeline->addItem(QString());
    m_pipeline->addItems(pipelines);
    m_pipeline->setCurrentText(keep);
    m_filling = false;
}

// Builds a changed copy of every selected element and sends them together in one changeElements
// call, so a change to several elements undoes as one.
void DesignerPropertyPanel::apply(const QString& text, const Change& change, QObject* source) {
    if (m_filling) return;
    const QList<DesignerElementRef> refs = m_view.selection();
    if (refs.isEmpty()) return;
    // A new source, or no source, starts a new run. A box gets a fresh session from the document
    // so its later changes can merge; a null source gets session 0, which never merges. For
    // example, three keystrokes in Nome share one session, and a checkbox click between them makes
    // the next keystroke start another.
    if (!source || source != m_typing) {
        m_typing = source;
        m_session = source ? m_doc.newSession() : 0;
    }
    QList<ReportElement> after;
    for (const DesignerElementRef& r : refs) {
        ReportElement e = *m_doc.element(r);
        change(e);
        after << e;
    }
    // Merging in the command depends on session and references, not on this text. Left and top
    // share the text "Posição" but, being different boxes, still give separate undo entries.
    m_doc.changeElements(text, refs, after, source ? m_session : 0);
}

// Every band, section and page edit changes a full copy of the layout and hands it back whole.
// m_filling stops refresh's own widget updates from making one.
void DesignerPropertyPanel::changeSection(const QString& text,
                                          const std::function<void(ReportTemplate&)>& change) {
    if (m_filling) return;
    ReportTemplate t = m_doc.layout();
    change(t);
    m_doc.changeLayout(text, t);
}

void DesignerPropertyPanel::changeBand(
    const QString& text,
    const std::function<void(ReportBand&, ReportSection*, ReportGroup*)>& change) {
    changeSection(text, [&](ReportTemplate& t) {
        // The band is looked up inside the copy, not in the document, so the lambda edits what is
        // sent back.
        const DesignerBandRef ref = m_view.currentBand();
        ReportBand* b = ref.band(t);
        if (!b) return;
        // Page bands get no section, so section-only settings such as columns are skipped for
        // them.
        ReportSection* s = ref.isPageBand() ? nullptr : ref.section(t);
        ReportGroup* g =
            s && ref.group >= 0 && ref.group < s->groups.size() ? &s->groups[ref.group] : nullptr;
        change(*b, s, g);
    });
}

// Edits the first link of the current sub-report section. A band with an empty path is not in a
// sub-report and is left unchanged.
void DesignerPropertyPanel::setLink(bool master, const QString& field) {
    changeSection(QStringLiteral("Ligação do sub-relatório"), [&](ReportTemplate& t) {
        const DesignerBandRef ref = m_view.currentBand();
        ReportSection* s = ref.path.isEmpty() ? nullptr : ref.section(t);
        if (!s) return;
        // The first field set creates the link, so for a while it may hold one field with the
        // other empty.
        if (s->links.isEmpty()) s->links << ReportLink();
        (master ? s->links[0].masterField : s->links[0].detailField) = field.trimmed();
        // A link without both fields matches nothing useful: none at all prints every row.
        if (s->links[0].masterField.isEmpty() && s->links[0].detailField.isEmpty())
            s->links.removeFirst();
    });
}

// Reads the whole file and checks that QImage can decode it, then stores the raw bytes in every
// selected Image element. Other selected types pass through unchanged.
void DesignerPropertyPanel::loadImage() {
    // With nothing selected, no file dialog opens.
    if (m_view.selection().isEmpty()) return;
    const QString file = m_dialogs.openFileName(
        QStringLiteral("Carregar Imagem"), QStringLiteral("Imagens (*.png *.jpg *.jpeg *.bmp)"));
    // An empty name ends here with no message.
    if (file.isEmpty()) return;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        m_dialogs.message(QStringLiteral("Não foi possível ler o arquivo %1.").arg(file),
                          Dialogs::Kind::Error);
        return;
    }
    const QByteArray bytes = f.readAll();
    if (QImage::fromData(bytes).isNull()) {
        m_dialogs.message(QStringLiteral("O arquivo %1 não é uma imagem.").arg(file),
                          Dialogs::Kind::Error);
        return;
    }
    apply(QStringLiteral("Imagem"), [&](ReportElement& e) {
        if (e.type == ReportElement::Type::Image) e.imageData = bytes;
    });
}

// Copies the first selected element, the current band and the page into the widgets. With several
// elements selected, the boxes show the first one's values while edits still go to all.
void DesignerPropertyPanel::refresh() {
    m_filling = true;
    const QList<DesignerElementRef> refs = m_view.selection();
    const ReportElement* e = refs.isEmpty() ? nullptr : m_doc.element(refs.first());
    m_elementGroup->setEnabled(e != nullptr);
    if (e) {
        // For example, three Field elements selected show "Campo (3 elementos)".
        m_kind->setText(
            refs.size() == 1
                ? kindName(e->type)
                : QStringLiteral("%1 (%2 elementos)").arg(kindName(e->type)).arg(refs.size()));
        setText(m_name, e->name);
        setText(m_text, e->text);
        if (m_memo->toPlainText() != e->text) m_memo->setPlainText(e->text);
        setComboText(m_field, e->field);
        setComboText(m_format, e->format);
        setComboText(m_font, e->font.family);
        m_fontSize->setValue(e->font.size);
        m_bold->setChecked(e->font.bold);
        m_italic->setChecked(e->font.italic);
        m_underline->setChecked(e->font.underline);
        // The first set bit wins, in the order centre, right, justify; with none of them the box
        // shows left.
        m_hAlign->setCurrentIndex(e->alignment & Qt::AlignHCenter   ? 1
                                  : e->alignment & Qt::AlignRight   ? 2
                                  : e->alignment & Qt::AlignJustify ? 3
                                                                    : 0);
        m_vAlign->setCurrentIndex(e->alignment & Qt::AlignVCenter  ? 1
                                  : e->alignment & Qt::AlignBottom ? 2
                                                                   : 0);
        m_wordWrap->setChecked(e->wordWrap);
        m_stretch->setChecked(e->stretch);
        m_visible->setChecked(e->visible);
        m_border[0]->setChecked(e->border.left);
        m_border[1]->setChecked(e->border.top);
        m_border[2]->setChecked(e->border.right);
        m_border[3]->setChecked(e->border.bottom);
        m_borderWidth->setValue(e->border.width);
        // The box being typed in is not rewritten, so a half-typed colour stays as the user left
        // it. Black shows as the empty box, matching how an empty box sets black.
        if (m_typing != m_color)
            setText(m_color, e->color == QColor(Qt::black) ? QString() : colorText(e->color));
        if (m_typing != m_background) setText(m_background, colorText(e->background));
        m_penWidth->setValue(e->penWidth);
        m_calc->setCurrentIndex(e->calc == ReportElement::Calc::Count ? 1 : 0);
        m_symbology->setCurrentText(e->symbology);
        m_geometry[0]->setValue(e->rect.x());
        m_geometry[1]->setValue(e->rect.y());
        m_geometry[2]->setValue(e->rect.width());
        m_geometry[3]->setValue(e->rect.height());
        using T = ReportElement::Type;
        // textual gates the font and text-layout options: every type except images, lines and
        // boxes.
        const bool textual = e->type != T::Image && e->type != T::Line && e->type != T::Box;
        m_text->setEnabled(e->type == T::Label || e->type == T::System || e->type == T::Barcode);
        m_memo->setEnabled(e->type == T::Memo);
        m_field->setEnabled(e->type == T::Field || e->type == T::Memo || e->type == T::Calc ||
                            e->type == T::Barcode || e->type == T::Image);
        m_format->setEnabled(e->type == T::Field || e->type == T::Calc);
        for (QWidget* w :
             std::initializer_list<QWidget*>{m_font, m_fontSize, m_bold, m_italic, m_underline,
                                             m_hAlign, m_vAlign, m_wordWrap, m_stretch})
            w->setEnabled(textual);
        m_penWidth->setEnabled(e->type == T::Line || e->type == T::Box);
        m_calc->setEnabled(e->type == T::Calc);
        m_symbology->setEnabled(e->type == T::Barcode);
        m_loadImage->setEnabled(e->type == T::Image);
        m_imageScale->setEnabled(e->type == T::Image);
        m_imageScale->setCurrentIndex(e->imageScale == ReportElement::ImageScale::Stretch ? 1
                                      : e->imageScale == ReportElement::ImageScale::None  ? 2
                                                                                          : 0);
    } else {
        // Nothing selected: the disabled boxes show nothing rather than a font or a text
        // that belongs to no element.
        m_kind->clear();
        for (QLineEdit* box : {m_name, m_text, m_color, m_background})
            setText(box, QString());
        if (!m_memo->toPlainText().isEmpty()) m_memo->clear();
        for (QComboBox* box : {m_field, m_format, m_font}) {
            // Editable combos are set to no item and their edit text is cleared.
            box->setCurrentIndex(-1);
            box->clearEditText();
        }
    }

    const DesignerBandRef ref = m_view.currentBand();
    const ReportBand* band = m_doc.band(ref);
    const ReportSection* section = ref.section(m_doc.layout());
    m_bandGroup->setEnabled(band != nullptr);
    if (band) {
        m_bandName->setText(ref.caption(m_doc.layout()));
        // Height is not rewritten while its box is in a run, so the typed value stays under the
        // cursor.
        if (m_typing != m_bandHeight) m_bandHeight->setValue(band->height);
        const bool grouped =
            ref.slot == DesignerBandSlot::GroupHeader || ref.slot == DesignerBandSlot::GroupFooter;
        m_groupField->setEnabled(grouped);
        setComboText(m_groupField,
                     grouped && section ? section->groups.value(ref.group).field : QString());
        // Page bands have no data section, so their pipeline box is disabled and empty.
        m_pipeline->setEnabled(!ref.isPageBand());
        setComboText(m_pipeline, section && !ref.isPageBand() ? section->pipeline : QString());
        m_printOnFirstPage->setEnabled(ref.isPageBand());
        m_printOnFirstPage->setChecked(band->printOnFirstPage);
        // newPageAfter is editable only for detail bands; other bands show their stored value
        // disabled.
        m_newPageAfter->setEnabled(ref.slot == DesignerBandSlot::Detail);
        m_newPageAfter->setChecked(band->newPageAfter);
        const ReportGroup* g = grouped && section ? &section->groups[ref.group] : nullptr;
        m_groupNewPage->setEnabled(g != nullptr);
        m_groupNewPage->setChecked(g && g->newPage);
        m_groupReprint->setEnabled(g != nullptr);
        m_groupReprint->setChecked(g && g->reprintHeader);
        // sub means the band lies in a sub-report, shown by a non-empty path, whose section
        // resolves.
        const bool sub = !ref.path.isEmpty() && section;
        m_masterField->setEnabled(sub);
        m_detailField->setEnabled(sub);
        setComboText(m_masterField,
                     sub && !section->links.isEmpty() ? section->links[0].masterField : QString());
        setComboText(m_detailField,
                     sub && !section->links.isEmpty() ? section->links[0].detailField : QString());
        const bool columns = section && !ref.isPageBand();
        m_columns->setEnabled(columns);
        m_columnWidth->setEnabled(columns);
        m_columnGap->setEnabled(columns);
        // Disabled column boxes show 1, 0 and 0; at 0 the width box reads "automática".
        m_columns->setValue(columns ? section->columns.count : 1);
        m_columnWidth->setValue(columns ? section->columns.width : 0);
        m_columnGap->setValue(columns ? section->columns.gap : 0);
    }
    const ReportPageSetup& page = m_doc.layout().page;
    setComboText(m_pageSize, page.size);
    m_orientation->setCurrentIndex(page.orientation == ReportPageSetup::Orientation::Landscape ? 1
                                                                                               : 0);
    const QSizeF paper = page.paperSize();
    // wide swaps which side of paperSize goes to the width box and which to the height box.
    const bool wide = page.orientation == ReportPageSetup::Orientation::Landscape;
    // The paper's own size, as typed for a custom one (before turning).
    m_page[0]->setValue(wide ? paper.height() : paper.width());
    m_page[1]->setValue(wide ? paper.width() : paper.height());
    m_page[2]->setValue(page.marginLeft);
    m_page[3]->setValue(page.marginTop);
    m_page[4]->setValue(page.marginRight);
    m_page[5]->setValue(page.marginBottom);
    // m_filling is cleared only after every setter above, so signals emitted by any of them are
    // ignored.
    m_filling = false;
}
