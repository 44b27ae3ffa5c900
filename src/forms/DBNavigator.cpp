/*
 * Builds a row of push buttons, one per requested Button, and sends each click through click().
 * click() first hands over the typed value, then asks beforeAction, runs the matching Dataset call
 * and emits clicked when that call succeeds. setDataset rewires the dataset's signals so that
 * every reset, move, state change or row insert or removal re-runs updateButtons. updateButtons
 * enables each button from the dataset's active, editing, empty, bof and eof flags. Buttons left
 * out of the list have no entry in m_buttons, and every lookup allows for that.
 */
#include "forms/DBNavigator.h"

#include "db/Dataset.h"
#include "forms/TypedInput.h"

#include <QHBoxLayout>
#include <QPushButton>

// The buttons appear left to right in the order given in `buttons`.
DBNavigator::DBNavigator(const QList<Button>& buttons, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (Button b : buttons) {
        auto* btn = new QPushButton(caption(b), this);
        btn->setToolTip(caption(b));
        // The buttons never take the focus: "Confirmar" hands over the value of the field
        // being typed in by moving the focus on from it.
        btn->setFocusPolicy(Qt::NoFocus);
        // Without this, inside a dialog a navigator button could become the default button that
        // Enter presses.
        btn->setAutoDefault(false);
        if (b == First || b == Prior || b == Next || b == Last) {
            // Only the moving buttons repeat while held: the first repeat comes after 500 ms, then
            // one every 100 ms.
            btn->setAutoRepeat(true);
            btn->setAutoRepeatDelay(500);
            btn->setAutoRepeatInterval(100);
        }
        // The button is captured by value, so each lambda keeps its own Button.
        connect(btn, &QPushButton::clicked, this, [this, b] { click(b); });
        row->addWidget(btn);
        m_buttons.insert(b, btn);
    }
    // The stretch keeps the buttons packed to the left when the row is wider than they need.
    row->addStretch(1);
    // No dataset is set yet, so this starts every button disabled.
    updateButtons();
}

// A value outside the enum falls through the switch and gets an empty caption.
QString DBNavigator::caption(Button b) {
    switch (b) {
    case First:
        return QStringLiteral("Primeiro");
    case Prior:
        return QStringLiteral("Anterior");
    case Next:
        return QStringLiteral("Próximo");
    case Last:
        return QStringLiteral("Último");
    case Insert:
        return QStringLiteral("Adicionar");
    case Edit:
        return QStringLiteral("Modificar");
    case Post:
        return QStringLiteral("Confirmar");
    case Cancel:
        return QStringLiteral("Cancelar");
    case Delete:
        return QStringLiteral("Apagar");
    case Refresh:
        return QStringLiteral("Atualizar");
    }
    return {};
}

// The old connections are dropped first, so the previous dataset no longer drives this navigator.
// A null dataset just detaches and disables every button.
void DBNavigator::setDataset(Dataset* dataset) {
    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_dataset = dataset;
    if (dataset) {
        auto update = [this] { updateButtons(); };
        // rowsInserted and rowsRemoved are included because they can change whether the dataset is
        // empty, and that decides Edit and Delete.
        m_connections << connect(dataset, &Dataset::reset, this, update)
                      << connect(dataset, &Dataset::currentChanged, this, update)
                      << connect(dataset, &Dataset::stateChanged, this, update)
                      << connect(dataset, &Dataset::rowsInserted, this, update)
                      << connect(dataset, &Dataset::rowsRemoved, this, update);
    }
    updateButtons();
}

void DBNavigator::click(Button b) {
    // A click, including one made from code, does nothing without an open dataset.
    if (!m_dataset || !m_dataset->isActive()) return;
    // What is being typed reaches the dataset before any button acts (Cancelar throws it
    // away instead, so a refused value never stands in its way).
    if (b != Cancel && !typedinput::commitFocused(window())) return;
    // An exception from the handler or from the dataset call is shown as a message instead of
    // escaping. The step's return value is not used here.
    typedinput::guarded(this, [&] {
        if (beforeAction && !beforeAction(b)) return false;
        // m_dataset is a QPointer, so if the handler destroyed the dataset it reads null here and
        // no action runs.
        if (m_dataset && runAction(b)) emit clicked(b);
        return true;
    });
    // Runs even when the handler refused, because a refusal may not make the dataset emit
    // anything.
    updateButtons();
}

bool DBNavigator::runAction(Button b) {
    // Precondition: m_dataset is not null; click checks this just before calling.
    Dataset& ds = *m_dataset;
    switch (b) {
    case First:
        return ds.first();
    case Prior:
        return ds.prior();
    case Next:
        return ds.next();
    case Last:
        return ds.last();
    case Insert:
        return ds.insert();
    case Edit:
        return ds.edit();
    case Post:
        return ds.post();
    case Cancel:
        return ds.cancel();
    case Delete:
        return ds.deleteRecord();
    case Refresh:
        return ds.refresh();
    }
    return false;
}

// For example, with an open dataset being browsed where bof() is true and eof() false, First and
// Prior go off, Next, Last, Insert, Edit, Delete and Refresh stay on, and Post and Cancel go off.
void DBNavigator::updateButtons() {
    Dataset* ds = m_dataset;
    const bool active = ds && ds->isActive();
    const bool editing = active && ds->isEditing();
    // A dataset that is not active counts as empty, so Edit and Delete are off for it as well.
    const bool empty = !active || ds->isEmpty();
    auto set = [this](Button b, bool on) {
        // Buttons that were not created are skipped.
        if (QPushButton* btn = m_buttons.value(b)) btn->setEnabled(on);
    };
    set(First, active && !ds->bof());
    set(Prior, active && !ds->bof());
    set(Next, active && !ds->eof());
    set(Last, active && !ds->eof());
    set(Insert, active);
    set(Edit, active && !editing && !empty);
    set(Post, editing);
    set(Cancel, editing);
    set(Delete, active && !empty);
    set(Refresh, active);
}
