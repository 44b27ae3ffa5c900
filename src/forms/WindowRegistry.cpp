/*
 * Builds windows from named factories and shows a built window modally until it closes. open calls
 * create, then runs a QDialog through exec and any other widget through a local event loop, and
 * deletes the window afterwards.
 */
#include "forms/WindowRegistry.h"

#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

QWidget* WindowRegistry::create(const QString& name, Context& context, QWidget* parent,
                                const QVariant& argument) const {
    const auto it = m_factories.find(name);
    if (it == m_factories.end())
        return nullptr;
    return (*it)(context, parent, argument);
}

int WindowRegistry::open(const QString& name, Context& context, QWidget* parent,
                         const QVariant& argument) const {
    // A QPointer becomes null if the widget is destroyed while waiting, so the loop test and the
    // delete below both see that.
    QPointer<QWidget> w = create(name, context, parent, argument);
    if (!w)
        return -1;
    int result = 0;
    if (auto* dialog = qobject_cast<QDialog*>(w.data())) {
        // Only a dialog returns a result; any other widget leaves 0.
        result = dialog->exec();
    } else {
        // A plain widget: show it as an application-modal window and wait for it to close.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->setWindowModality(Qt::ApplicationModal);
        w->show();
        QEventLoop loop;
        QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
        while (w && w->isVisible())
            loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    // If the widget was already destroyed, the pointer is null here and nothing is deleted a
    // second time.
    delete w.data();
    return result;
}
