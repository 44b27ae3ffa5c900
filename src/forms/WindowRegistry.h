#pragma once
#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>

class QWidget;
struct Context;

// Windows open one another by name ("TcadClientes", with an optional argument such as the
// page to show), so no area includes another area's window headers. Each area registers its
// windows once at start-up; adding a window is one line.
class WindowRegistry {
public:
    // Builds the window; the registry shows it modally and frees it when it closes.
    using Factory = std::function<QWidget*(Context& context, QWidget* parent, const QVariant& argument)>;

    void add(const QString& name, Factory factory) { m_factories.insert(name, std::move(factory)); }
    bool contains(const QString& name) const { return m_factories.contains(name); }
    QStringList names() const { return m_factories.keys(); }

    // Creates the window (nullptr when the name is unknown) without showing it.
    QWidget* create(const QString& name, Context& context, QWidget* parent,
                    const QVariant& argument = {}) const;
    // Creates, shows modally and frees the window; returns the dialog result (or -1 when the
    // name is unknown).
    int open(const QString& name, Context& context, QWidget* parent, const QVariant& argument = {}) const;

private:
    QHash<QString, Factory> m_factories;
};
