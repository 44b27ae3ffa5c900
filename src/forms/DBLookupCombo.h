#pragma once
#include <QComboBox>
#include <QPointer>

#include "db/Dataset.h"
class FieldLink;

// A drop-down list over the rows of another dataset (the list source) that stores the
// chosen row's key in the bound field: "Função Técnico" lists HMN_FUNCOES by TX_DESCRICAO and
// stores ID_FUNCAO. The list follows the list source when it is re-read.
class DBLookupCombo : public QComboBox {
    Q_OBJECT
public:
    explicit DBLookupCombo(QWidget* parent = nullptr);
    void setListSource(Dataset* list, const QString& keyField, const QString& listField);
    // The list is read when the box first shows (or opens, or is chosen from), not when it is
    // set: a box on a page not yet shown costs nothing. Call before setListSource().
    void setFillWhenShown(bool later) { m_fillWhenShown = later; }
    void bind(Dataset* dataset, const QString& field);
    FieldLink& link() const { return *m_link; }
    void setTag(int tag);
    // Chooses the item showing `text`, as the user would.
    bool choose(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void showPopup() override;

private:
    void fillNowOrWhenShown();
    void fill();
    void load();
    void chosen(int index);

    FieldLink* m_link;
    QPointer<Dataset> m_list;
    QString m_keyField;
    QString m_listField;
    QMetaObject::Connection m_listReset;
    bool m_fillWhenShown = false;
    bool m_fillPending = false;
};
