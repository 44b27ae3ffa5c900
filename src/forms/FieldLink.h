#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

#include "db/Dataset.h"

// Ties one data-aware control to one field of a dataset: the control is reloaded whenever
// the current row, its values or the dataset's state change, and what the user types is
// written back, putting the dataset in edit first (in insert when it has no row yet), as
// typing into a bound field always has.
class FieldLink : public QObject {
    Q_OBJECT
public:
    FieldLink(QObject* parent, std::function<void()> reload);

    void bind(Dataset* dataset, const QString& field);
    Dataset* dataset() const { return m_dataset; }
    const QString& fieldName() const { return m_field; }
    int fieldIndex() const;
    // Bound to an open dataset that stands on a row (or is inserting one).
    bool hasRow() const;
    QVariant value() const;
    QString displayText() const;

    // Puts the dataset in edit, or in insert when it is empty; false when it cannot.
    bool startEdit();
    // Writes a value typed by the user (starting the edit when needed).
    bool write(const QVariant& value);
    // True while the control is being filled from the dataset (its change signals are not
    // the user's typing then).
    bool loading() const { return m_loading; }
    void reload();

private:
    QPointer<Dataset> m_dataset;
    QString m_field;
    std::function<void()> m_reload;
    QList<QMetaObject::Connection> m_connections;
    bool m_loading = false;
    bool m_writing = false;
};
