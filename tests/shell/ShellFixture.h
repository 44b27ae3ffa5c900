#pragma once
#include "forms/ScriptedDialogs.h"
#include "forms/WindowRegistry.h"
#include "support/TestDb.h"
#include "system/Context.h"
#include "system/dtmSistema.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

// A started system module on a fresh database, logged in as MASTER, and a context for
// windows that answers through scripted dialogs.
class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override {
        QStandardPaths::setTestModeEnabled(true);
        db = testdb::freshDatabase(QStringLiteral("shell"));
        QFile ini(folder.path() + QStringLiteral("/sistema.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(
            QStringLiteral("[Dados]\nDir=%1\n[Sistema]\nAjustarDataHora=false\n").arg(db).toUtf8());
        ini.close();
        sistema = std::make_unique<TdtmSistema>(dialogs, folder.path(), QStringList{},
                                                QStringLiteral("1.0.0"));
        ASSERT_TRUE(sistema->DataModuleCreate());
        sistema->CurrentUserId =
            sistema->connection()
                .scalar(QStringLiteral(
                    "SELECT ID_USUARIO FROM SIS_USUARIOS WHERE TX_USUARIO = 'MASTER'"))
                .toInt();
        context.dialogs = &dialogs;
        context.sistema = sistema.get();
        context.windows = &windows;
    }
    // In the destructor, after the members of derived fixtures (datasets, windows) are gone:
    // nothing may outlive the module whose connection it uses.
    ~ShellFixture() override {
        sistema.reset();
        QFile::remove(db);
    }
    bool exec(const QString& sql, const QVariantMap& params = {}) {
        return sistema->connection().execute(sql, params);
    }
    QVariant scalar(const QString& sql, const QVariantMap& params = {}) {
        sistema->connection().refreshReads();
        return sistema->connection().scalar(sql, params);
    }

    QString db;
    QTemporaryDir folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<TdtmSistema> sistema;
    WindowRegistry windows;
    Context context;
};

namespace ui {

// Shows the window and makes it the active one, so the focus and the keys work offscreen.
inline void showActive(QWidget* w) {
    w->show();
    QApplication::setActiveWindow(w);
    w->activateWindow();
    QApplication::processEvents();
}

inline void key(QWidget* target, int k, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &release);
}

// Types into the focused control of `window` key by key.
inline void type(QWidget* target, const QString& text) {
    for (QChar c : text)
        key(target, c.toUpper().unicode(), QString(c));
}

inline QWidget* focused() {
    return QApplication::focusWidget();
}

} // namespace ui
