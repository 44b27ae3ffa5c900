#pragma once
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "db/Dataset.h"
class QPushButton;

// The record navigator: text buttons that move through and edit a dataset. A window's
// handler runs before each button's own action and may stop it (returning false), which is
// how the base windows put their questions and refusals in front of the dataset.
// Buttons are enabled as the dataset allows: moving back at the first row, forward at the
// last, "Modificar" while editing, "Confirmar"/"Cancelar" while browsing are not offered.
class DBNavigator : public QWidget {
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Insert, Edit, Post, Cancel, Delete, Refresh };

    DBNavigator(const QList<Button>& buttons, QWidget* parent = nullptr);

    void setDataset(Dataset* dataset);
    Dataset* dataset() const { return m_dataset; }
    QPushButton* button(Button b) const { return m_buttons.value(b); }
    static QString caption(Button b);

    // Runs before the button's own action; false stops the action.
    std::function<bool(Button)> beforeAction;
    // The button's action as a click runs it (handler first).
    void click(Button b);
    void updateButtons();

signals:
    // After the button's own action ran.
    void clicked(DBNavigator::Button button);

private:
    bool runAction(Button b);

    QPointer<Dataset> m_dataset;
    QHash<Button, QPushButton*> m_buttons;
    QList<QMetaObject::Connection> m_connections;
};
