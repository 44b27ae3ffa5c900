/*
 * Checks the About splash, the release notes window and the progress gauge. The About and notes
 * actions each open a modal window and block until it closes. A single-shot timer set just before
 * each trigger inspects the window from inside its loop and then closes it: the splash by a click
 * or by its own timer, the notes directly. The gauge test checks its defaults and progress, and
 * then that closing it deletes it.
 */
#include "ShellFixture.h"
#include "support/QtPrinters.h"

#include "shell/frmGauge.h"
#include "shell/frmKestrel.h"
#include "shell/frmNotas.h"
#include "shell/frmSplash.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

namespace {

TEST_F(ShellFixture, AboutShowsTheSplashThatClosesOnAClickOrByItsTimer) {
    TfrmKestrel w(context);
    w.setVersionInfo(QStringLiteral("Gestão de Serviços"), QStringLiteral("2.80.220.0"));
    for (bool click : {true, false}) {
        QStringList seen;
        QTimer::singleShot(20, [&] {
            auto* splash = qobject_cast<TfrmSplash*>(QApplication::activeModalWidget());
            ASSERT_NE(splash, nullptr);
            seen << splash->lblDescricao->text() << splash->txtVersao->text()
                 << QStringLiteral("%1x%2").arg(splash->width()).arg(splash->height())
                 << splash->palette().color(QPalette::Window).name();
            // The splash closes itself after 10000 ms unless it is clicked first.
            EXPECT_TRUE(splash->tmrClose->isActive());
            EXPECT_EQ(splash->tmrClose->interval(), 10000);
            if (click) {
                QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10),
                                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(splash->imgSplash, &press);
            } else {
                // Restarting the close timer with 1 ms sends the timer path through the same close
                // code without the wait.
                splash->tmrClose->start(1); // the ten seconds, shortened
            }
        });
        w.action("Sobre")->trigger(); // returns once the splash closed
        EXPECT_EQ(seen,
                  QStringList({"Gestão de Serviços", "Versão 2.80.220.0", "500x300", "#000000"}))
            << click;
    }

    QString notas;
    QTimer::singleShot(20, [&] {
        // The notes window must be read-only, and is closed directly.
        auto* n = qobject_cast<TfrmNotas*>(QApplication::activeModalWidget());
        ASSERT_NE(n, nullptr);
        notas = n->windowTitle();
        EXPECT_TRUE(n->memNotas->isReadOnly());
        n->close();
    });
    w.action("Notas das Versões")->trigger();
    EXPECT_EQ(notas, QStringLiteral("Notas das Versões"));
}

TEST(Gauge, ShowsProgressAndFreesItselfWhenClosed) {
    QPointer<TfrmGauge> g = new TfrmGauge;
    EXPECT_EQ(g->size(), QSize(516, 142));
    EXPECT_EQ(g->txtMensagem->text(), QStringLiteral("Aguarde, processando"));
    EXPECT_EQ(g->Gauge->value(), 0);
    g->setWindowTitle(QStringLiteral("Importando"));
    g->setMessage(QStringLiteral("Lendo segmentos"));
    g->setMaximum(200);
    g->show();
    g->setProgress(50);
    EXPECT_EQ(g->Gauge->value(), 50);
    EXPECT_EQ(g->Gauge->maximum(), 200);
    g->close();
    // Flushing deferred deletes makes the QPointer null only if closing the gauge had scheduled
    // its deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(g.isNull());
}

} // namespace
