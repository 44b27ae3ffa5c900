#pragma once
#include "db/DatasetModel.h"
#include "forms/DBGrid.h"
#include "forms/DBNavigator.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

// Driving the service windows as the user does: real clicks and keys.
namespace servicesui {

inline void showActive(QWidget* w) {
    w->show();
    QApplication::setActiveWindow(w);
    w->activateWindow();
    QApplication::processEvents();
}

// Keys go where the focus is, one after the other.
inline void typeKeys(const QString& text) {
    for (QChar ch : text) {
        QWidget* target = QApplication::focusWidget();
        if (!target)
            return;
        if (ch.unicode() < 0x80) {
            QTest::keyClick(target, char(ch.unicode()));
        } else {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(target, &release);
        }
    }
}

inline void tab() {
    if (QWidget* target = QApplication::focusWidget())
        QTest::keyClick(target, Qt::Key_Tab);
    QApplication::processEvents();
}

// Types into a box (replacing what it shows) and leaves it with Tab.
inline void type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    QApplication::processEvents();
    edit->selectAll();
    typeKeys(text);
    tab();
}

// Chooses an item of a drop-down and leaves it with Tab.
template <class Combo>
inline bool choose(Combo* combo, const QString& text) {
    combo->setFocus();
    QApplication::processEvents();
    const bool ok = combo->choose(text);
    tab();
    return ok;
}

inline void clickCell(DBGrid* grid, int row, int column) {
    const QRect r = grid->visualRect(grid->model()->index(row, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    QApplication::processEvents();
}

inline void typeCell(DBGrid* grid, int row, int column, const QString& text) {
    clickCell(grid, row, column);
    typeKeys(text);
}

inline void click(DBNavigator* nav, DBNavigator::Button b) {
    QTest::mouseClick(nav->button(b), Qt::LeftButton);
    QApplication::processEvents();
}

// Runs `act` on the modal window of type W as soon as it shows (the opener's click blocks
// until it closes). A window `act` leaves open fails the test and is closed after 30 s, so a
// broken step cannot hang the whole program.
template <class W>
inline void whenModal(std::function<void(W*)> act) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget()); w && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            // A user types into the window in front; the platform may not have made it the
            // active one yet, and keys would go to the window behind it.
            if (QApplication::activeWindow() != w) QApplication::setActiveWindow(w);
            act(w);
            QTimer::singleShot(30000, [window = QPointer<QWidget>(w)] {
                if (window && window->isVisible()) {
                    ADD_FAILURE() << "a modal window was left open";
                    window->close();
                }
            });
        }
    });
    timer->start(10);
}

inline QStringList titles(DBGrid* grid) {
    QStringList out;
    for (int c = 0; c < grid->datasetModel()->columnCount(); ++c)
        out << grid->datasetModel()->headerData(c, Qt::Horizontal).toString();
    return out;
}

inline QList<int> widths(DBGrid* grid) {
    QList<int> out;
    for (const DatasetModel::Column& c : grid->datasetModel()->columns())
        out << c.width;
    return out;
}

} // namespace servicesui
