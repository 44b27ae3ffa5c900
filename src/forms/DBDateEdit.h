#pragma once
#include <QLineEdit>

class Dataset;
class FieldLink;
class QCalendarWidget;

// A date bound to a field, typed as dd/mm/yyyy (the mask types the slashes) or picked from
// a calendar; an empty box stores NULL. A date that does not exist is not stored: leaving
// the box shows the field's value again.
class DBDateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget* parent = nullptr);
    void bind(Dataset* dataset, const QString& field);
    FieldLink& link() const { return *m_link; }
    void setTag(int tag);
    // Picks a date as the calendar does (an invalid date empties the field).
    void pick(const QDate& date);
    void showCalendar();

private:
    void load();
    void edited();
    void finished();

    FieldLink* m_link;
    QCalendarWidget* m_calendar = nullptr;
};
