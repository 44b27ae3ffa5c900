#include "shell/SingleInstance.h"
#include "forms/ScriptedDialogs.h"
#include "shell/frmKestrel.h"
#include "system/Context.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QUuid>

#include <cstdio>

namespace {

// The second copy: this test program started again on this test alone (see below). It
// answers the question as KESTREL_TEST_ANSWER says and prints what happened.
TEST(SingleInstance, DISABLED_SecondCopy) {
    ScriptedDialogs dialogs;
    dialogs.answers.enqueue(qEnvironmentVariable("KESTREL_TEST_ANSWER") == QLatin1String("S"));
    SingleInstance instance(qEnvironmentVariable("KESTREL_TEST_INSTANCE"));
    const bool start = instance.shouldStart(dialogs);
    std::printf("questions=%d start=%d text=%s\n", int(dialogs.shown.size()), int(start),
                dialogs.lastText().toUtf8().constData());
}

// Starts the second copy as a separate process and keeps this one's event loop running
// (the first copy answers it) until it ends; returns what it printed.
QString secondCopy(const QString& instance, const char* answer) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KESTREL_TEST_INSTANCE"), instance);
    env.insert(QStringLiteral("KESTREL_TEST_ANSWER"), QString::fromLatin1(answer));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_also_run_disabled_tests"),
             QStringLiteral("--gtest_filter=SingleInstance.DISABLED_SecondCopy")});
    QElapsedTimer t;
    t.start();
    while (!p.waitForFinished(10) && t.elapsed() < 30000)
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const int at = out.indexOf(QStringLiteral("questions="));
    return at < 0 ? out : out.mid(at, out.indexOf(QLatin1Char('\n'), at) - at);
}

TEST(SingleInstance, ASecondStartAsksAndNoBringsTheRunningWindowForward) {
    const QString name =
        QStringLiteral("TfrmKestrel-test-") + QUuid::createUuid().toString(QUuid::Id128);
    // Nobody running: no question, the copy starts.
    EXPECT_EQ(secondCopy(name, "N"), QStringLiteral("questions=0 start=1 text="));

    ScriptedDialogs dialogs;
    Context context;
    context.dialogs = &dialogs;
    TfrmKestrel running(context); // hidden, as a copy that was minimised away
    SingleInstance first(name);
    ASSERT_TRUE(first.listen());
    QObject::connect(&first, &SingleInstance::raiseRequested, &running, &TfrmKestrel::bringToFront);

    const QString question =
        QStringLiteral("O KESTREL já está sendo executado, deseja abrir outra vez?");
    EXPECT_EQ(secondCopy(name, "S"), QStringLiteral("questions=1 start=1 text=") + question);
    EXPECT_FALSE(running.isVisible());

    EXPECT_EQ(secondCopy(name, "N"), QStringLiteral("questions=1 start=0 text=") + question);
    QElapsedTimer t;
    t.start();
    while (!running.isVisible() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(running.isVisible());
}

} // namespace
