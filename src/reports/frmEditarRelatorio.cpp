/*
 * Main window for editing one report template: a designer document holds the layout and its undo
 * stack, a view draws and selects it, and a property panel sits in a side dock. Every edit follows
 * one pattern: copy the document's layout, change the copy, pass it to changeLayout or
 * changeElements with an undo caption, then reselect in the view. Menu and toolbar actions are
 * found again by their caption without '&', so updateActions works only while those captions match
 * the texts given to add. Saving compares the stored template with the copy loaded at open, to
 * catch edits from another workstation.
 */
#include "reports/frmEditarRelatorio.h"

#include "forms/Dialogs.h"
#include "reports/DesignerDocument.h"
#include "reports/DesignerPropertyPanel.h"
#include "reports/DesignerView.h"
#include "reports/ReportPipeline.h"
#include "reports/ReportTemplateStore.h"
#include "system/dtmSistema.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDockWidget>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>

namespace {

// Clipboard format private to this editor; paste ignores any clipboard content that lacks it.
const QString kMime = QStringLiteral("application/x-kestrel-report-elements");

struct Kind {
    ReportElement::Type type;
    const char* text;
};
// Element types offered in the Elementos menu and toolbar, in this order; each UTF-8 text serves
// as both the action caption and, after "Adicionar", its tooltip.
const Kind kKinds[] = {
    {ReportElement::Type::Label, "Texto"},
    {ReportElement::Type::Field, "Campo"},
    {ReportElement::Type::Memo, "Memorando"},
    {ReportElement::Type::Calc, "Cálculo"},
    {ReportElement::Type::System, "Variável do Sistema"},
    {ReportElement::Type::Image, "Imagem"},
    {ReportElement::Type::Barcode, "Código de Barras"},
    {ReportElement::Type::Line, "Linha"},
    {ReportElement::Type::Box, "Retângulo"},
};

// Places the element's top-left corner at `at` and gives it its type's default size, 30 by 5
// unless listed. For example, a barcode dropped at (10, 4) gets the rect (10, 4, 60, 13). A line
// has zero height.
ReportElement newElement(ReportElement::Type type, const QPointF& at) {
    ReportElement e;
    e.type = type;
    QSizeF size(30, 5);
    switch (type) {
    case ReportElement::Type::Label:
        e.text = QStringLiteral("Texto");
        break;
    case ReportElement::Type::Memo:
        size = {60, 10};
        e.wordWrap = e.stretch = true;
        break;
    case ReportElement::Type::Image:
        size = {30, 20};
        break;
    case ReportElement::Type::Barcode:
        size = {60, 13};
        break;
    case ReportElement::Type::Line:
        size = {50, 0};
        break;
    case ReportElement::Type::Box:
        size = {50, 20};
        break;
    case ReportElement::Type::System:
        size = {40, 5};
        e.text = QStringLiteral("Página {page} de {pages}");
        break;
    case ReportElement::Type::Calc:
        e.alignment = Qt::AlignRight | Qt::AlignTop;
        break;
    default:
        break;
    }
    e.rect = QRectF(at, size);
    return e;
}

// Page header and footer belong to the template itself; every other slot is looked up in the given
// section with no group (-1). The const_cast only serves the lookup, and the band it returns is
// only read.
const ReportBand& bandOf(const ReportTemplate& t, DesignerBandSlot slot, const ReportSection& s) {
    if (slot == DesignerBandSlot::PageHeader) return t.pageHeader;
    if (slot == DesignerBandSlot::PageFooter) return t.pageFooter;
    return *designerSectionBand(const_cast<ReportSection&>(s), slot, -1);
}

// Drops the '&' mnemonic markers, so "C&olar" compares equal to "Colar" in action() and tooltips
// show no markers.
QString plain(QString text) {
    return text.remove(QLatin1Char('&'));
}

} // namespace

// m_baseline is the template as loaded here and m_builtIn the one "Restaurar padrão" brings back.
// Both are used later, at save and at restore.
TfrmEditarRelatorio::TfrmEditarRelatorio(TdtmSistema& sistema, Dialogs& dialogs,
                                         const QString& reportName, const ReportTemplate& layout,
                                         const ReportTemplate& builtIn, const ReportPipelines* data,
                                         QWidget* parent)
    : QMainWindow(parent), m_sistema(sistema), m_dialogs(dialogs), m_name(reportName),
      m_builtIn(builtIn), m_baseline(layout), m_data(data),
      m_store(std::make_unique<ReportTemplateStore>(sistema)) {
    setObjectName(QStringLiteral("frmEditarRelatorio"));
    setWindowTitle(QStringLiteral("Editar Relatório"));
    setWindowState(Qt::WindowMaximized);
    m_doc = new DesignerDocument(layout, this);
    m_view = new DesignerView(*m_doc, this);
    // The sample data starts hidden, which matches the "Mostrar Dados" action starting unchecked.
    m_view->setData(data, false);
    setCentralWidget(m_view);
    m_panel = new DesignerPropertyPanel(*m_doc, *m_view, m_dialogs);
    m_panel->setFieldNames(fieldNames());
    auto* scroll = new QScrollArea;
    scroll->setWidget(m_panel);
    scroll->setWidgetResizable(true);
    auto* dock = new QDockWidget(QStringLiteral("Propriedades"), this);
    dock->setObjectName(QStringLiteral("dckPropriedades"));
    // Movable only, so the user can neither close nor float the properties panel.
    dock->setFeatures(QDockWidget::DockWidgetMovable);
    dock->setWidget(scroll);
    dock->setMinimumWidth(320);
    addDockWidget(Qt::RightDockWidgetArea, dock);
    m_status = new QLabel;
    statusBar()->addWidget(new QLabel(m_name));
    statusBar()->addPermanentWidget(m_status);
    // Must run before the connections and the updateActions call below, because updateActions uses
    // every action that add registers.
    buildActions();
    connect(m_view, &DesignerView::pointerAt, m_status, &QLabel::setText);
    connect(m_view, &DesignerView::dropRequested, this, &TfrmEditarRelatorio::addElement);
    connect(m_view, &DesignerView::deleteRequested, this, &TfrmEditarRelatorio::deleteSelection);
    connect(m_view, &DesignerView::selectionChanged, this, &TfrmEditarRelatorio::updateActions);
    connect(m_view, &DesignerView::currentBandChanged, this, &TfrmEditarRelatorio::updateActions);
    // Turning the stack clean or dirty toggles "Salvar" through updateActions.
    connect(&m_doc->undoStack(), &QUndoStack::cleanChanged, this,
            &TfrmEditarRelatorio::updateActions);
    updateActions();
    m_view->setFocus();
}

TfrmEditarRelatorio::~TfrmEditarRelatorio() {
    // The children go after this object: their last signals (the undo stack clearing, the
    // scene dropping its selection) must not reach it.
    disconnect(&m_doc->undoStack(), nullptr, this, nullptr);
    disconnect(m_view, nullptr, this, nullptr);
    disconnect(m_view, nullptr, m_panel, nullptr);
}

// Unsaved means away from the undo stack's clean index, so undoing back to the last save counts as
// unmodified.
bool TfrmEditarRelatorio::modified() const {
    return !m_doc->undoStack().isClean();
}

// Each field appears as "pipeline.field". The list is empty when the window was opened without
// data.
QStringList TfrmEditarRelatorio::fieldNames() const {
    QStringList out;
    if (m_data)
        for (ReportPipeline* p : m_data->all())
            for (const QString& f : p->fieldNames())
                out << p->name() + QLatin1Char('.') + f;
    return out;
}

// Each action made here goes into m_actions, which is where action() and updateActions look for
// it. An empty key sets no shortcut.
QAction* TfrmEditarRelatorio::add(QMenu* menu, const QString& text, const QKeySequence& key,
                                  std::function<void()> slot) {
    auto* a = new QAction(text, this);
    if (!key.isEmpty()) a->setShortcut(key);
    connect(a, &QAction::triggered, this, [slot = std::move(slot)] { slot(); });
    menu->addAction(a);
    m_actions << a;
    return a;
}

// Linear search by caption with '&' removed; the first match wins and nullptr means none.
// updateActions uses the result without checking, so every caption it names must have been given
// to add.
QAction* TfrmEditarRelatorio::action(const QString& text) const {
    for (QAction* a : m_actions)
        if (plain(a->text()) == text) return a;
    return nullptr;
}

void TfrmEditarRelatorio::buildActions() {
    QToolBar* main = addToolBar(QStringLiteral("Relatório"));
    main->setObjectName(QStringLiteral("tlbRelatorio"));
    main->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QToolBar* tools = addToolBar(QStringLiteral("Elementos"));
    tools->setObjectName(QStringLiteral("tlbElementos"));
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addToolBarBreak();
    QToolBar* arrange = addToolBar(QStringLiteral("Alinhar"));
    arrange->setObjectName(QStringLiteral("tlbAlinhar"));
    arrange->setToolButtonStyle(Qt::ToolButtonTextOnly);

    QMenu* report = menuBar()->addMenu(QStringLiteral("&Relatório"));
    main->addAction(
        add(report, QStringLiteral("&Salvar"), QKeySequence::Save, [this] { btnSalvarClick(); }));
    main->addAction(
        add(report, QStringLiteral("Restaurar &padrão"), {}, [this] { btnRestaurarClick(); }));
    report->addSeparator();
    add(report, QStringLiteral("&Fechar"), QKeySequence::Close, [this] { close(); });

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Editar"));
    // The menu names the edit ("Desfazer Mover"); the toolbar buttons keep one caption, with
    // the edit in their hint, so the toolbar does not shift as the edits change.
    QUndoStack& stack = m_doc->undoStack();
    // The undo and redo actions come from the stack and are not made by add, so action() cannot
    // find them.
    QAction* undo = stack.createUndoAction(this, QStringLiteral("Desfazer"));
    undo->setShortcut(QKeySequence::Undo);
    QAction* redo = stack.createRedoAction(this, QStringLiteral("Refazer"));
    redo->setShortcuts({QKeySequence::Redo, QKeySequence(Qt::CTRL | Qt::Key_Y)});
    edit->addAction(undo);
    edit->addAction(redo);
    main->addSeparator();
    // Each toolbar button forwards its trigger to the stack's action and copies its enabled state
    // and its caption as a tooltip, resyncing whenever the stack's action changes.
    for (QAction* full : {undo, redo}) {
        const bool isUndo = full == undo;
        auto* button =
            new QAction(isUndo ? QStringLiteral("Desfazer") : QStringLiteral("Refazer"), this);
        button->setObjectName(isUndo ? QStringLiteral("btnDesfazer")
                                     : QStringLiteral("btnRefazer"));
        auto sync = [button, full] {
            button->setEnabled(full->isEnabled());
            button->setToolTip(plain(full->text()));
        };
        sync();
        connect(full, &QAction::changed, button, sync);
        connect(button, &QAction::triggered, full, &QAction::trigger);
        main->addAction(button);
    }
    edit->addSeparator();
    main->addAction(
        add(edit, QStringLiteral("&Copiar"), QKeySequence::Copy, [this] { copySelection(); }));
    main->addAction(add(edit, QStringLiteral("C&olar"), QKeySequence::Paste, [this] { paste(); }));
    main->addAction(add(edit, QStringLiteral("E&xcluir"), {}, [this] { deleteSelection(); }));

    QMenu* elements = menuBar()->addMenu(QStringLiteral("E&lementos"));
    for (const Kind& k : kKinds) {
        const ReportElement::Type type = k.type;
        // The action only arms the view; the element is created later, when the view emits
        // dropRequested, which is connected to addElement.
        QAction* a = add(elements, QString::fromUtf8(k.text), {}, [this, type] {
            // Armed: the next click on a band puts it there.
            m_view->armTool(type);
            m_status->setText(QStringLiteral("Clique na banda onde o elemento será colocado."));
        });
        a->setToolTip(QStringLiteral("Adicionar %1").arg(QString::fromUtf8(k.text)));
        tools->addAction(a);
    }

    QMenu* arrangeMenu = menuBar()->addMenu(QStringLiteral("&Alinhar"));
    const std::pair<const char*, Align> aligns[] = {{"Alinhar à Esquerda", Align::Left},
                                                    {"Alinhar à Direita", Align::Right},
                                                    {"Alinhar ao Topo", Align::Top},
                                                    {"Alinhar à Base", Align::Bottom},
                                                    {"Centralizar na Horizontal", Align::HCenter},
                                                    {"Centralizar na Vertical", Align::VCenter}};
    for (const auto& [text, how] : aligns) {
        // Copied to a plain local because lambdas may capture structured bindings only from C++20
        // on.
        const Align h = how;
        arrange->addAction(add(arrangeMenu, QString::fromUtf8(text), {}, [this, h] { align(h); }));
    }
    arrangeMenu->addSeparator();
    arrange->addAction(add(arrangeMenu, QStringLiteral("Distribuir na Horizontal"), {},
                           [this] { distribute(Qt::Horizontal); }));
    arrange->addAction(add(arrangeMenu, QStringLiteral("Distribuir na Vertical"), {},
                           [this] { distribute(Qt::Vertical); }));

    QMenu* bands = menuBar()->addMenu(QStringLiteral("&Bandas"));
    const std::pair<const char*, DesignerBandSlot> bandSlots[] = {
        {"Cabeçalho de Página", DesignerBandSlot::PageHeader},
        {"Título", DesignerBandSlot::Title},
        {"Cabeçalho de Colunas", DesignerBandSlot::ColumnHeader},
        {"Detalhe", DesignerBandSlot::Detail},
        {"Sumário", DesignerBandSlot::Summary},
        {"Rodapé de Página", DesignerBandSlot::PageFooter}};
    // Band actions are built without add, so their triggered(bool) reaches setBandEnabled with the
    // new check state. The slot stored in data is what updateActions uses to tell them apart from
    // the other checkable actions. Because triggered fires only on user clicks, the setChecked
    // calls in updateActions do not call setBandEnabled again.
    for (const auto& [text, slot] : bandSlots) {
        const DesignerBandSlot s = slot;
        QAction* a = new QAction(QString::fromUtf8(text), this);
        a->setCheckable(true);
        a->setData(int(s));
        connect(a, &QAction::triggered, this, [this, s](bool on) { setBandEnabled(s, on); });
        bands->addAction(a);
        m_actions << a;
    }
    bands->addSeparator();
    add(bands, QStringLiteral("Adicionar Grupo..."), {}, [this] { addGroup(); });
    add(bands, QStringLiteral("Remover Grupo"), {}, [this] { removeGroup(); });
    add(bands, QStringLiteral("Mover Grupo para Fora"), {}, [this] { moveGroup(-1); });
    add(bands, QStringLiteral("Mover Grupo para Dentro"), {}, [this] { moveGroup(1); });
    bands->addSeparator();
    add(bands, QStringLiteral("Adicionar Sub-relatório..."), {}, [this] { addSubreport(); });
    add(bands, QStringLiteral("Remover Sub-relatório"), {}, [this] { removeSubreport(); });
    add(bands, QStringLiteral("Mover Sub-relatório para Cima"), {}, [this] { moveSubreport(-1); });
    add(bands, QStringLiteral("Mover Sub-relatório para Baixo"), {}, [this] { moveSubreport(1); });

    QMenu* show = menuBar()->addMenu(QStringLiteral("E&xibir"));
    // Its work is done in the toggled handler, which also runs when the check changes from code.
    // It stays disabled when there is no data to show.
    QAction* data = add(show, QStringLiteral("Mostrar Dados"), {}, [] {});
    data->setCheckable(true);
    data->setEnabled(m_data != nullptr);
    connect(data, &QAction::toggled, this, [this](bool on) { m_view->setData(m_data, on); });
    QAction* grid = add(show, QStringLiteral("Grade"), {}, [] {});
    grid->setCheckable(true);
    grid->setChecked(m_view->snapsToGrid());
    connect(grid, &QAction::toggled, m_view, &DesignerView::setSnapToGrid);
    show->addSeparator();
    // The factors 1.25 and 0.8 are inverses, so zooming in and then out returns exactly to the
    // previous zoom.
    add(show, QStringLiteral("Ampliar"), QKeySequence::ZoomIn,
        [this] { m_view->setZoom(m_view->zoom() * 1.25); });
    add(show, QStringLiteral("Reduzir"), QKeySequence::ZoomOut,
        [this] { m_view->setZoom(m_view->zoom() * 0.8); });
    add(show, QStringLiteral("100%"), {}, [this] { m_view->setZoom(1.0); });
    main->addSeparator();
    main->addAction(data);
    main->addAction(grid);
}

// Copy and delete need one selected element. Align needs two: one reference and at least one to
// move. Distribute needs three: two fixed ends and at least one between them.
void TfrmEditarRelatorio::updateActions() {
    const int selected = int(m_view->selection().size());
    action(QStringLiteral("Copiar"))->setEnabled(selected > 0);
    action(QStringLiteral("Excluir"))->setEnabled(selected > 0);
    for (const char* a : {"Alinhar à Esquerda", "Alinhar à Direita", "Alinhar ao Topo",
                          "Alinhar à Base", "Centralizar na Horizontal", "Centralizar na Vertical"})
        action(QString::fromUtf8(a))->setEnabled(selected > 1);
    action(QStringLiteral("Distribuir na Horizontal"))->setEnabled(selected > 2);
    action(QStringLiteral("Distribuir na Vertical"))->setEnabled(selected > 2);
    action(QStringLiteral("Salvar"))->setEnabled(modified());

    const ReportTemplate& t = m_doc->layout();
    const DesignerBandRef cur = m_view->currentBand();
    const ReportSection* section = cur.section(t);
    // A page band lies in no section. The band checks then show the main body's bands, while
    // bandOf still reads the page bands from the template.
    if (!section) section = &t.body;
    for (QAction* a : m_actions) {
        // Only the band actions carry data; "Mostrar Dados" and "Grade" are checkable but have
        // none, so they are skipped.
        if (!a->isCheckable() || !a->data().isValid()) continue;
        a->setChecked(bandOf(t, DesignerBandSlot(a->data().toInt()), *section).enabled);
    }
    const bool group =
        cur.slot == DesignerBandSlot::GroupHeader || cur.slot == DesignerBandSlot::GroupFooter;
    action(QStringLiteral("Remover Grupo"))->setEnabled(group);
    // "Para fora" moves toward index 0, so it needs a group before this one. "Para dentro" needs
    // one after it.
    action(QStringLiteral("Mover Grupo para Fora"))->setEnabled(group && cur.group > 0);
    action(QStringLiteral("Mover Grupo para Dentro"))
        ->setEnabled(group && cur.group + 1 < section->groups.size());
    action(QStringLiteral("Adicionar Sub-relatório..."))->setEnabled(!cur.isPageBand());
    action(QStringLiteral("Remover Sub-relatório"))->setEnabled(!cur.path.isEmpty());
    action(QStringLiteral("Mover Sub-relatório para Cima"))
        ->setEnabled(!cur.path.isEmpty() && cur.path.last().index > 0);
    // Down is enabled for any subreport; moveSubreport itself refuses to move past the last one.
    action(QStringLiteral("Mover Sub-relatório para Baixo"))->setEnabled(!cur.path.isEmpty());
}

// Returns whether the template was stored, so closeEvent can keep the window open when it was not.
bool TfrmEditarRelatorio::btnSalvarClick() {
    ReportTemplate t = m_doc->layout();
    // Another workstation may have saved this template meanwhile: its work is not
    // overwritten without asking.
    const auto now = m_store->find(m_name);
    if (m_sistema.programEnded()) return false;
    // Asks only when the stored copy differs from both the copy loaded here (someone else saved)
    // and the one on screen (not already the same content). When nothing is stored yet, it saves
    // without asking.
    if (now && !(*now == m_baseline) && !(*now == t) &&
        !m_dialogs.confirm(QStringLiteral(
            "O modelo deste relatório foi alterado em outra estação depois de aberto "
            "aqui. Substituir pelo modelo desta tela?")))
        return false;
    if (!m_store->save(m_name, t)) return false; // the connection's error handler has told the user
    // The saved copy becomes the new reference for the next conflict check.
    m_baseline = t;
    // Marks the stack clean, which disables "Salvar" through cleanChanged.
    m_doc->undoStack().setClean();
    // Set once any save in this window succeeds; nothing here clears it.
    m_saved = true;
    m_status->setText(QStringLiteral("Relatório salvo."));
    return true;
}

void TfrmEditarRelatorio::btnRestaurarClick() {
    if (!m_dialogs.confirm(
            QStringLiteral("Restaurar o modelo padrão deste relatório? As alterações feitas no "
                           "modelo serão perdidas ao salvar.")))
        return;
    ReportTemplate t = m_builtIn;
    // Goes through changeLayout, so the restore can be undone and reaches the database only on a
    // later save, as the question warns.
    m_doc->changeLayout(QStringLiteral("Restaurar padrão"), t);
}

void TfrmEditarRelatorio::addElement(ReportElement::Type type, const DesignerBandRef& band,
                                     const QPointF& mm) {
    ReportTemplate t = m_doc->layout();
    ReportBand* b = band.band(t);
    if (!b) return;
    // Appended, so the new element's index is the band's last, which is what the reference below
    // records.
    b->elements << newElement(type, mm);
    const DesignerElementRef ref{band, int(b->elements.size() - 1)};
    m_doc->changeLayout(QStringLiteral("Adicionar elemento"), t);
    m_view->selectElements({ref});
}

void TfrmEditarRelatorio::deleteSelection() {
    QList<DesignerElementRef> refs = m_view->selection();
    if (refs.isEmpty()) return;
    // From the last index down, so the earlier indices still hold.
    std::sort(
        refs.begin(), refs.end(),
        [](const DesignerElementRef& a, const DesignerElementRef& b) { return a.index > b.index; });
    ReportTemplate t = m_doc->layout();
    // References whose band or index no longer resolves in the copy are skipped.
    for (const DesignerElementRef& r : refs)
        if (ReportBand* b = r.band.band(t); b && r.index < b->elements.size())
            b->elements.removeAt(r.index);
    // Cleared before the layout changes, so the view keeps no references to removed elements.
    m_view->selectElements({});
    m_doc->changeLayout(QStringLiteral("Excluir"), t);
}

void TfrmEditarRelatorio::copySelection() {
    const QList<DesignerElementRef> refs = m_view->selection();
    if (refs.isEmpty()) return;
    // The elements travel as a template of their own, in the stored form.
    ReportTemplate clip;
    clip.body.detail.enabled = true;
    for (const DesignerElementRef& r : refs)
        clip.body.detail.elements << *m_doc->element(r);
    auto* mime = new QMimeData;
    mime->setData(kMime, clip.toBytes());
    QApplication::clipboard()->setMimeData(mime);
}

// Pastes into the current band. A missing or unreadable clipboard template, or one with no
// elements, changes nothing.
void TfrmEditarRelatorio::paste() {
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (!mime || !mime->hasFormat(kMime)) return;
    const auto clip = ReportTemplate::fromBytes(mime->data(kMime));
    if (!clip || clip->body.detail.elements.isEmpty()) return;
    const DesignerBandRef band = m_view->currentBand();
    ReportTemplate t = m_doc->layout();
    ReportBand* b = band.band(t);
    if (!b) return;
    QList<ReportElement> pasted = clip->body.detail.elements;
    // Pasted over their originals they would hide them: step aside until clear.
    auto covers = [&] {
        for (const ReportElement& p : pasted)
            for (const ReportElement& e : b->elements)
                if (e.rect == p.rect) return true;
        return false;
    };
    // The whole pasted set moves together, so the elements keep their positions relative to one
    // another. For example, a copy pasted onto its original at (10, 10) lands at (12, 12); if an
    // earlier paste already sits there, it moves on to (14, 14). After 50 steps it is pasted where
    // it is.
    for (int guard = 0; guard < 50 && covers(); ++guard)
        for (ReportElement& p : pasted)
            p.rect.translate(2, 2);
    QList<DesignerElementRef> refs;
    for (const ReportElement& p : pasted) {
        b->elements << p;
        // Each pasted element is appended, so its index is the band's size at that moment minus
        // one.
        refs << DesignerElementRef{band, int(b->elements.size() - 1)};
    }
    m_doc->changeLayout(QStringLiteral("Colar"), t);
    m_view->selectElements(refs);
}

// Every selected element is moved against the first one's rect. For HCenter, a reference with left
// 10 and width 40 has its centre at 30, so an element 20 wide gets left 20.
void TfrmEditarRelatorio::align(Align how) {
    const QList<DesignerElementRef> refs = m_view->selection();
    if (refs.size() < 2) return;
    const QRectF a = m_doc->element(refs.first())->rect; // the first selected stays
    QList<ReportElement> after;
    for (const DesignerElementRef& r : refs) {
        ReportElement e = *m_doc->element(r);
        switch (how) {
        case Align::Left:
            e.rect.moveLeft(a.left());
            break;
        case Align::Right:
            e.rect.moveRight(a.right());
            break;
        case Align::Top:
            e.rect.moveTop(a.top());
            break;
        case Align::Bottom:
            e.rect.moveBottom(a.bottom());
            break;
        case Align::HCenter:
            e.rect.moveLeft(a.center().x() - e.rect.width() / 2);
            break;
        case Align::VCenter:
            e.rect.moveTop(a.center().y() - e.rect.height() / 2);
            break;
        }
        after << e;
    }
    // refs and after are parallel lists, one new element per reference in the same order.
    m_doc->changeElements(QStringLiteral("Alinhar"), refs, after);
}

void TfrmEditarRelatorio::distribute(Qt::Orientation o) {
    const QList<DesignerElementRef> refs = m_view->selection();
    if (refs.size() < 3) return;
    const bool h = o == Qt::Horizontal;
    // The sort is done on indices, not on the elements, so after stays parallel to refs for
    // changeElements.
    QList<int> order;
    for (int i = 0; i < refs.size(); ++i)
        order << i;
    QList<ReportElement> after;
    for (const DesignerElementRef& r : refs)
        after << *m_doc->element(r);
    auto start = [h](const ReportElement& e) { return h ? e.rect.left() : e.rect.top(); };
    auto length = [h](const ReportElement& e) { return h ? e.rect.width() : e.rect.height(); };
    // The stable sort keeps selection order among elements with the same start.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return start(after[a]) < start(after[b]); });
    // Equal gaps between the first and the last, which stay where they are.
    const double from = start(after[order.first()]);
    const double to = start(after[order.last()]) + length(after[order.last()]);
    double total = 0;
    for (const ReportElement& e : after)
        total += length(e);
    // For example, widths of 10 at lefts 0, 15 and 50 give from 0, to 60 and total 30. The gap is
    // (60 - 0 - 30) / 2 = 15, so the lefts become 0, 25 and 50. When the lengths add up to more
    // than the span, the gap is negative and the elements overlap evenly.
    const double gap = (to - from - total) / (refs.size() - 1);
    double at = from;
    for (int i : order) {
        if (h)
            after[i].rect.moveLeft(at);
        else
            after[i].rect.moveTop(at);
        at += length(after[i]) + gap;
    }
    m_doc->changeElements(QStringLiteral("Distribuir"), refs, after);
}

void TfrmEditarRelatorio::setBandEnabled(DesignerBandSlot slot, bool on) {
    ReportTemplate t = m_doc->layout();
    DesignerBandRef ref = m_view->currentBand();
    // Page bands live on the template, not in a section, so the path is cleared for them. It is
    // also cleared when the current path no longer leads to a section, which falls back to the
    // main body. group is -1 because the menu lists no group bands.
    if (slot == DesignerBandSlot::PageHeader || slot == DesignerBandSlot::PageFooter ||
        !ref.section(t))
        ref.path.clear();
    ref.slot = slot;
    ref.group = -1;
    ReportBand* b = ref.band(t);
    // The click has already flipped the check box; updateActions puts it back in line when nothing
    // changes or the user declines.
    if (!b || b->enabled == on) {
        updateActions();
        return;
    }
    if (on) {
        b->enabled = true;
        // A band that was stored with no height gets 10, so it can be seen and clicked.
        if (b->height <= 0) b->height = 10;
    } else {
        // A band switched off is not stored, nor anything on it.
        if ((!b->elements.isEmpty() || !b->subreports.isEmpty()) &&
            !m_dialogs.confirm(QStringLiteral("Remover a banda \"%1\" e tudo o que ela contém?")
                                   .arg(ref.caption(t)))) {
            updateActions();
            return;
        }
        *b = ReportBand();
    }
    m_doc->changeLayout(on ? QStringLiteral("Adicionar banda") : QStringLiteral("Remover banda"),
                        t);
    if (on) m_view->setCurrentBand(ref);
    updateActions();
}

// Adds a group on a field name the user types, with both its header and footer enabled and 8 high.
// From a page band it goes to the main body.
void TfrmEditarRelatorio::addGroup() {
    const auto field =
        m_dialogs.input(QStringLiteral("Adicionar Grupo"), QStringLiteral("Campo do grupo:"));
    if (!field || field->trimmed().isEmpty()) return;
    ReportTemplate t = m_doc->layout();
    DesignerBandRef ref = m_view->currentBand();
    if (ref.isPageBand()) ref.path.clear();
    ReportSection* s = ref.section(t);
    if (!s) return;
    ReportGroup g;
    g.field = field->trimmed();
    g.header.enabled = g.footer.enabled = true;
    g.header.height = g.footer.height = 8;
    // Inside the current group when one is chosen, else the innermost.
    const bool inGroup =
        ref.slot == DesignerBandSlot::GroupHeader || ref.slot == DesignerBandSlot::GroupFooter;
    // For example, with groups [A, B], the current band A's header (group 0) puts the new group at
    // 1, between A and B; from the detail band it goes last, at 2.
    const int at = inGroup ? ref.group + 1 : int(s->groups.size());
    s->groups.insert(at, g);
    m_doc->changeLayout(QStringLiteral("Adicionar grupo"), t);
    // The new group's header becomes the current band.
    m_view->setCurrentBand(DesignerBandRef{ref.path, DesignerBandSlot::GroupHeader, at});
}

void TfrmEditarRelatorio::removeGroup() {
    const DesignerBandRef ref = m_view->currentBand();
    ReportTemplate t = m_doc->layout();
    ReportSection* s = ref.section(t);
    // Bands outside any group have a negative group index and are rejected here.
    if (!s || ref.group < 0 || ref.group >= s->groups.size()) return;
    if (!m_dialogs.confirm(
            QStringLiteral("Remover o grupo \"%1\" com o seu cabeçalho e o seu rodapé?")
                .arg(s->groups[ref.group].field)))
        return;
    s->groups.removeAt(ref.group);
    m_doc->changeLayout(QStringLiteral("Remover grupo"), t);
}

void TfrmEditarRelatorio::moveGroup(int by) {
    DesignerBandRef ref = m_view->currentBand();
    ReportTemplate t = m_doc->layout();
    ReportSection* s = ref.section(t);
    const int to = ref.group + by;
    if (!s || ref.group < 0 || ref.group >= s->groups.size() || to < 0 || to >= s->groups.size())
        return;
    // A swap with the neighbour, so by = -1 moves the group one level outward and the current band
    // follows it.
    s->groups.swapItemsAt(ref.group, to);
    m_doc->changeLayout(QStringLiteral("Mover grupo"), t);
    ref.group = to;
    m_view->setCurrentBand(ref);
}

// Adds an empty subreport to the current band, with its name and its pipeline both set to the text
// entered and its detail band enabled and 6 high. The new subreport's detail becomes the current
// band, with a path one step longer than the owner's.
void TfrmEditarRelatorio::addSubreport() {
    const DesignerBandRef ref = m_view->currentBand();
    if (ref.isPageBand()) return;
    const auto pipeline = m_dialogs.input(QStringLiteral("Adicionar Sub-relatório"),
                                          QStringLiteral("Dados do sub-relatório:"));
    if (!pipeline || pipeline->trimmed().isEmpty()) return;
    ReportTemplate t = m_doc->layout();
    ReportBand* b = ref.band(t);
    if (!b) return;
    ReportSection sub;
    sub.name = sub.pipeline = pipeline->trimmed();
    sub.detail.enabled = true;
    sub.detail.height = 6;
    b->subreports << sub;
    m_doc->changeLayout(QStringLiteral("Adicionar sub-relatório"), t);
    DesignerBandRef detail;
    detail.path = ref.path;
    detail.path << DesignerSubreportStep{ref.slot, ref.group, int(b->subreports.size() - 1)};
    detail.slot = DesignerBandSlot::Detail;
    m_view->setCurrentBand(detail);
}

void TfrmEditarRelatorio::removeSubreport() {
    const DesignerBandRef ref = m_view->currentBand();
    if (ref.path.isEmpty()) return;
    ReportTemplate t = m_doc->layout();
    const DesignerSubreportStep step = ref.path.last();
    // The owner band is found by dropping the last path step; that step's slot and group name the
    // band in the parent section that holds the subreport.
    DesignerBandRef owner{ref.path.mid(0, ref.path.size() - 1), step.slot, step.group};
    ReportBand* b = owner.band(t);
    if (!b || step.index >= b->subreports.size()) return;
    const ReportSection& s = b->subreports[step.index];
    if (!m_dialogs.confirm(QStringLiteral("Remover o sub-relatório \"%1\"?")
                               .arg(s.name.isEmpty() ? s.pipeline : s.name)))
        return;
    b->subreports.removeAt(step.index);
    m_doc->changeLayout(QStringLiteral("Remover sub-relatório"), t);
}

void TfrmEditarRelatorio::moveSubreport(int by) {
    DesignerBandRef ref = m_view->currentBand();
    if (ref.path.isEmpty()) return;
    ReportTemplate t = m_doc->layout();
    // A reference into ref's own path, so setting step.index below also moves the current band
    // onto the subreport's new position.
    DesignerSubreportStep& step = ref.path.last();
    DesignerBandRef owner{ref.path.mid(0, ref.path.size() - 1), step.slot, step.group};
    ReportBand* b = owner.band(t);
    const int to = step.index + by;
    if (!b || to < 0 || to >= b->subreports.size()) return;
    b->subreports.swapItemsAt(step.index, to);
    m_doc->changeLayout(QStringLiteral("Mover sub-relatório"), t);
    step.index = to;
    m_view->setCurrentBand(ref);
}

// After a failed save or Cancel the window stays open. When the program has ended, unsaved edits
// are dropped without asking. closed is emitted only once the close is accepted.
void TfrmEditarRelatorio::closeEvent(QCloseEvent* event) {
    if (modified() && !m_dialogs.programEnded()) {
        switch (m_dialogs.ask3(
            QStringLiteral("O modelo do relatório foi alterado. Deseja salvar as alterações?"))) {
        case Dialogs::Answer::Yes:
            if (!btnSalvarClick()) {
                event->ignore(); // not saved: the edits stay on screen
                return;
            }
            break;
        case Dialogs::Answer::No:
            break;
        case Dialogs::Answer::Cancel:
            event->ignore(); // the user goes on editing
            return;
        }
    }
    event->accept();
    emit closed();
}
