#include "forms/FieldLink.h"

#include "db/Dataset.h"
#include "forms/TypedInput.h"

#include <QWidget>
#include <QtDebug>

#include <exception>

FieldLink::FieldLink(QObject* parent, std::function<void()> reload)
    : QObject(parent), m_reload(std::move(reload)) {}

void FieldLink::bind(Dataset* dataset, const QString& field) {
    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_dataset = dataset;
    m_field = field;
    if (dataset) {
        auto again = [this] { reload(); };
        m_connections << connect(dataset, &Dataset::reset, this, again)
                      << connect(dataset, &Dataset::currentChanged, this, again)
                      << connect(dataset, &Dataset::stateChanged, this, again)
                      << connect(dataset, &Dataset::rowChanged, this,
                                 [this](int row) {
                                     if (m_dataset && row == m_dataset->recNo()) reload();
                                 })
                      << connect(dataset, &Dataset::fieldChanged, this, [this](int f) {
                             if (f == fieldIndex()) reload();
                         });
    }
    reload();
}

int FieldLink::fieldIndex() const {
    return m_dataset ? m_dataset->fieldIndex(m_field) : -1;
}

bool FieldLink::hasRow() const {
    return m_dataset && m_dataset->isActive() && m_dataset->recNo() >= 0;
}

QVariant FieldLink::value() const {
    const int i = fieldIndex();
    return hasRow() && i >= 0 ? m_dataset->value(i) : QVariant();
}

QString FieldLink::displayText() const {
    const int i = fieldIndex();
    try {
        return hasRow() && i >= 0 ? m_dataset->displayText(i) : QString();
    } catch (const std::exception&) {
        return QStringLiteral("####"); // an amount beyond what its format can show
    }
}

bool FieldLink::startEdit() {
    if (!m_dataset || !m_dataset->isActive()) return false;
    if (m_dataset->isEditing()) return true;
    // Entering the edit must not refill this control with the old value it is replacing.
    const bool wasWriting = m_writing;
    m_writing = true;
    const bool ok = m_dataset->isEmpty() ? m_dataset->insert() : m_dataset->edit();
    m_writing = wasWriting;
    return ok;
}

bool FieldLink::write(const QVariant& value) {
    const int i = fieldIndex();
    if (i < 0 || !m_dataset) return false;
    auto* control = qobject_cast<QWidget*>(parent());
    // A value the column cannot hold is refused here, where it was typed, with the reason.
    const QString refused = m_dataset->checkValue(i, value, true);
    if (!refused.isEmpty()) {
        typedinput::refuse(control, refused);
        return false;
    }
    m_writing = true;
    const bool ok =
        typedinput::guarded(control, [&] { return startEdit() && m_dataset->setValue(i, value); });
    m_writing = false;
    return ok;
}

void FieldLink::reload() {
    // The control that is writing keeps what the user typed (and where the caret is).
    if (m_writing || !m_reload) return;
    m_loading = true;
    try {
        m_reload();
    } catch (const std::exception& e) {
        // A stored value its format cannot show (an amount beyond the money type) leaves
        // the control as it was; it must not end the program.
        qWarning() << "FieldLink: cannot show" << m_field << e.what();
    }
    m_loading = false;
}
