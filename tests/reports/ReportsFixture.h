#pragma once
#include "forms/ScriptedDialogs.h"
#include "support/QtPrinters.h"
#include "support/TestDb.h"
#include "system/Context.h"
#include "system/dtmSistema.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// A started system module on a fresh database, with scripted dialogs, for the report tests.
class ReportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = testdb::freshDatabase(QStringLiteral("reports"));
        QFile ini(folder.path() + QStringLiteral("/sistema.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(
            QStringLiteral("[Dados]\nDir=%1\n[Sistema]\nAjustarDataHora=false\n").arg(db).toUtf8());
        ini.close();
        sistema = std::make_unique<TdtmSistema>(dialogs, folder.path(), QStringList{},
                                                QStringLiteral("1.0.0"));
        ASSERT_TRUE(sistema->DataModuleCreate());
        context.dialogs = &dialogs;
        context.sistema = sistema.get();
    }
    // In the destructor, after the members of derived fixtures are gone: nothing may
    // outlive the module whose connection it uses.
    ~ReportsTest() override {
        sistema.reset();
        QFile::remove(db);
    }
    QString path(const QString& name) const { return folder.path() + QLatin1Char('/') + name; }

    QString db;
    QTemporaryDir folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<TdtmSistema> sistema;
    Context context;
};

// Lets queued events run until `done` holds or `ms` pass.
inline bool waitUntil(const std::function<bool()>& done, int ms = 20000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The text of a PDF as pdftotext reads it (layout kept), and its page count.
struct PdfText {
    QString text;
    int pages = 0;
};
inline PdfText readPdf(const QString& file) {
    PdfText out;
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(30000);
    out.text = QString::fromUtf8(p.readAllStandardOutput());
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file});
    info.waitForFinished(30000);
    for (const QString& line :
         QString::fromUtf8(info.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:"))) out.pages = line.mid(6).trimmed().toInt();
    return out;
}
