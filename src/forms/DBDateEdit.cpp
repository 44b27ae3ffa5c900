/*
 * Edits a date field through a line edit masked 99/99/9999, with a calendar pop-up. Typing writes
 * null when the text is emptied, or the date once eight digits parse; shorter input only starts
 * the edit. When editing finishes, partial or invalid text gives way to the field's value.
 */
#include "forms/DBDateEdit.h"

#include "core/Formats.h"
#include "db/Dataset.h"
#include "forms/FieldLink.h"
#include "forms/KeyRules.h"

#include <QAction>
#include <QCalendarWidget>
#include <QStyle>

namespace {
// What was typed, without the mask's slashes and blanks.
QString digitsOf(const QString& text) {
    QString d;
    for (QChar c : text)
        if (c.isDigit()) d += c;
    return d;
}

// One picture for every date box of the run: reading it decodes several image files. It is
// kept to the end of the process (never destroyed after the application object).
const QIcon& calendarIcon(const QStyle* style) {
    static const QIcon* icon = new QIcon(style->standardIcon(QStyle::SP_ArrowDown));
    return *icon;
}
} // namespace

DBDateEdit::DBDateEdit(QWidget* parent)
    : QLineEdit(parent), m_link(new FieldLink(this, [this] { load(); })) {
    keyrules::markDataAware(this, keyrules::Kind::Field);
    setInputMask(QStringLiteral("99/99/9999;_"));
    QAction* calendar =
        addAction(calendarIcon(style()), QLineEdit::TrailingPosition);
    calendar->setToolTip(QStringLiteral("Calendário"));
    connect(calendar, &QAction::triggered, this, &DBDateEdit::showCalendar);
    connect(this, &QLineEdit::textEdited, this, &DBDateEdit::edited);
    connect(this, &QLineEdit::editingFinished, this, &DBDateEdit::finished);
}

void DBDateEdit::bind(Dataset* dataset, const QString& field) {
    m_link->bind(dataset, field);
}

void DBDateEdit::setTag(int tag) {
    keyrules::setTag(this, tag);
}

void DBDateEdit::pick(const QDate& date) {
    // The date is stored as the start of that day; a refused write shows the field's value again,
    // and an accepted one shows the date formatted.
    if (!m_link->write(date.isValid() ? QVariant(date.startOfDay()) : QVariant()))
        load();
    else
        setText(formats::date(date));
}

void DBDateEdit::showCalendar() {
    if (!m_calendar) {
        // Made on first use and parented to the edit; both activated and clicked close it and
        // write the date.
        m_calendar = new QCalendarWidget(this);
        m_calendar->setWindowFlags(Qt::Popup);
        m_calendar->setGridVisible(true);
        connect(m_calendar, &QCalendarWidget::activated, this, [this](const QDate& d) {
            m_calendar->hide();
            pick(d);
            setFocus();
        });
        connect(m_calendar, &QCalendarWidget::clicked, this, [this](const QDate& d) {
            m_calendar->hide();
            pick(d);
            setFocus();
        });
    }
    const QDate current = m_link->value().toDate();
    // An empty field opens the calendar on today.
    m_calendar->setSelectedDate(current.isValid() ? current : QDate::currentDate());
    m_calendar->move(mapToGlobal(QPoint(0, height())));
    m_calendar->show();
    m_calendar->setFocus();
}

void DBDateEdit::edited() {
    if (m_link->loading()) return;
    const QString digits = digitsOf(text());
    if (digits.isEmpty()) {
        m_link->write(QVariant());
        return;
    }
    // For example, 12/03/ has four digits, so nothing is written until all eight are typed.
    if (digits.size() < 8) {
        m_link->startEdit(); // stored when it is a whole date
        return;
    }
    // Eight digits that do not form a date, such as 31/02/2024, write nothing; finished then puts
    // back the field's value.
    if (const auto d = formats::parseDate(text())) m_link->write(d->startOfDay());
}

void DBDateEdit::finished() {
    const QString digits = digitsOf(text());
    const auto d = formats::parseDate(text());
    if (!digits.isEmpty() && (digits.size() < 8 || !d))
        load(); // not a date: the field keeps its value
}

void DBDateEdit::load() {
    const QDate d = m_link->value().toDate();
    const QString shown = d.isValid() ? formats::date(d) : QString();
    // Comparing digits and not text means an empty mask and a null field count as equal, and text
    // that already shows the field's date is not rewritten.
    if (digitsOf(shown) != digitsOf(text())) setText(shown);
}
