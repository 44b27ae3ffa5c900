/*
 * Checks the main window: the menus and toolbar, what showing it sets, the login run by its timer
 * and the logoff, and the windows its items open. It also checks how invoice entry depends on
 * active series and the backup offer on closing. Windows a menu item opens are taken from the
 * fixture's WindowRegistry. fake() replaces them with dialogs that append their name, and any
 * argument, to opened and then close themselves. shown() stops the login timer, so a test that
 * wants a login sets an onModal poller first and then calls tmrLoginTimer itself.
 */
#include "ShellFixture.h"
#include "support/QtPrinters.h"

#include "forms/StatusPanels.h"
#include "shell/PlaceholderWindow.h"
#include "shell/frmKestrel.h"
#include "system/frmLogin.h"

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QToolBar>

#include <functional>

namespace {

// Runs `fn` on the first window of type T that becomes modal (it runs its own loop).
template <class T> void onModal(std::function<void(T*)> fn) {
    // Same polling as in the login tests, for any window type: it stops at the first modal window
    // that casts to T, so fn runs at most once per call.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, fn] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            fn(w);
        }
    });
    timer->start();
}

class MainWindow : public ShellFixture {
protected:
    // A main window shown without letting its login timer run.
    std::unique_ptr<TfrmKestrel> shown() {
        auto w = std::make_unique<TfrmKestrel>(context);
        w->show();
        // Showing starts the login timer. Stopping it keeps the login window from appearing in
        // tests that do not log in.
        EXPECT_TRUE(w->tmrLogin->isActive());
        w->tmrLogin->stop();
        return w;
    }
    // Registers a window that records being opened and closes at once with `result`.
    void fake(const QString& name, int result = QDialog::Accepted) {
        // The opened entry is the name, plus ":" and the argument when the argument is valid. For
        // example, series 2 gives "TmovNotas:2".
        windows.add(name, [this, name, result](Context&, QWidget* parent, const QVariant& arg) {
            opened << name + (arg.isValid() ? QStringLiteral(":") + arg.toString() : QString());
            auto* d = new QDialog(parent);
            // The zero-delay shot fires on the first turn of the caller's event loop, which closes
            // the dialog with result. It is tied to d, so it cannot fire after d is gone.
            QTimer::singleShot(0, d, [d, result] { d->done(result); });
            return d;
        });
    }
    QStringList opened;
};

// menuCaptions gives item texts in order, with "-" for separators. The test only constructs the
// window, so the module name is already set before any show.
TEST_F(MainWindow, MenusAndToolbarCarryTheirCaptionsInOrder) {
    TfrmKestrel w(context);
    EXPECT_EQ(w.menuCaptions("&Cadastro"),
              QStringList({"Clientes", "Equipamentos", "Veículos", "-", "Vendedores", "Técnicos",
                           "-", "Serviços", "Séries de Notas de Serviço", "Natureza dos Serviços",
                           "-", "Tipos de Ordens", "-", "Configuração", "Configuração Financeira",
                           "-", "Efetuar Logoff", "&Sair"}));
    EXPECT_EQ(w.menuCaptions("&Movimento"),
              QStringList({"Orçamentos de Serviço", "Ordens de Serviço", "-", "Contratos",
                           "Faturamento", "-", "Notas Fiscais", "-", "Remessa de Cobrança",
                           "Retorno de Cobrança"}));
    EXPECT_EQ(w.menuCaptions("Relatórios"),
              QStringList(
                  {"Ordens de Serviço", "Ordens de Serviço por Técnico", "-", "Notas de Serviço"}));
    EXPECT_EQ(w.menuCaptions("Ajuda"), QStringList({"Notas das Versões", "-", "Sobre"}));
    EXPECT_EQ(w.action("&Sair")->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    QStringList toolbar;
    for (QAction* a : w.tbrPrincipal->actions())
        toolbar << a->text();
    EXPECT_EQ(toolbar, QStringList({"&Clientes", "Serviços", "Contratos", "&Orçamentos de Serviço",
                                    "Ordens de Serviço", "Notas de Serviço"}));
    EXPECT_FALSE(w.tbrPrincipal->isMovable());
    EXPECT_EQ(sistema->ModuleName, QStringLiteral("KESTREL"));
}

TEST_F(MainWindow, ShowSetsCaptionDatabasePanelLogoAndTheApplicationMenus) {
    ASSERT_TRUE(exec("UPDATE SIS_EMPRESA SET TX_NOME = 'Oficina Boa Vista'"));
    ASSERT_TRUE(exec("UPDATE SIS_VERSAO SET CD_VERSAO = '2.80'"));
    struct Case {
        const char* aplicacao;
        bool veiculos, equipamentos;
    };
    for (const Case& k :
         {Case{"S", false, false}, Case{"V", true, false}, Case{"E", false, true}}) {
        // Clears the configuration, so the row inserted next is the only one read when the window
        // is shown.
        exec("DELETE FROM SRV_CONFIGURACAO");
        ASSERT_TRUE(
            exec("INSERT INTO SRV_CONFIGURACAO (ID_CONFIGURACAO, TP_APLICACAO) VALUES (1, :A)",
                 {{"A", QString::fromLatin1(k.aplicacao)}}));
        auto w = shown();
        // TP_APLICACAO S hides both items, V shows only Veículos and E shows only Equipamentos.
        EXPECT_EQ(w->action("Veículos")->isVisible(), k.veiculos) << k.aplicacao;
        EXPECT_EQ(w->action("Equipamentos")->isVisible(), k.equipamentos) << k.aplicacao;
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Kestrel - Oficina Boa Vista"));
        // Panel 1 shows the database path and the CD_VERSAO set above.
        EXPECT_EQ(w->stbStatus->panelText(1), QStringLiteral("Dados: %1 (2.80)").arg(db));
        EXPECT_TRUE(w->imgFundo->pixmap().isNull()); // no logo stored
        w->action("Equipamentos")->trigger();        // opens nothing
        EXPECT_TRUE(dialogs.texts().isEmpty());
    }

    // BMP, PNG and JPEG logos show at their size; one larger than the window shrinks to fit.
    struct Logo {
        const char* format;
        QSize size, shown;
    };
    // The last case has an invalid shown size, which selects the shrink-to-fit checks below.
    for (const Logo& k : {Logo{"BMP", {40, 30}, {40, 30}}, Logo{"PNG", {40, 30}, {40, 30}},
                          Logo{"JPG", {40, 30}, {40, 30}}, Logo{"PNG", {4000, 3000}, {}}}) {
        QImage logo(k.size, QImage::Format_RGB32);
        logo.fill(Qt::darkGreen);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(logo.save(&buffer, k.format));
        // The encoded bytes go into BL_LOGOMARCA for every company row before a new window reads
        // them.
        ASSERT_TRUE(exec("UPDATE SIS_EMPRESA SET BL_LOGOMARCA = :LOGO", {{"LOGO", bytes}}));
        auto w = shown();
        w->resize(1000, 700);
        // The resize is processed before the pixmap is read, so the logo reflects the 1000x700
        // window.
        QApplication::processEvents();
        const QSize got = w->imgFundo->pixmap().size();
        if (k.shown.isValid()) {
            EXPECT_EQ(got, k.shown) << k.format;
        } else {
            // Fitting means one side fills the label's content area and neither side exceeds it,
            // with the 4000:3000 ratio (1.333) kept within 0.02.
            const QSize room = w->imgFundo->contentsRect().size();
            EXPECT_TRUE(got.width() == room.width() || got.height() == room.height())
                << got.width();
            EXPECT_LE(got.width(), room.width());
            EXPECT_LE(got.height(), room.height());
            EXPECT_NEAR(double(got.width()) / got.height(), 4.0 / 3.0, 0.02);
        }
    }
}

// Group 50 gets access SRV marked 'N', and PEDRO is put in it. MASTER logs in and keeps running.
// PEDRO, typed as pedro/P against the stored PEDRO/p, is accepted: the panel shows his full name,
// then a plain message appears and the program ends.
TEST_F(MainWindow, LoginSetsTheUserPanelAndAGroupWithoutTheModuleEndsTheProgram) {
    ASSERT_TRUE(exec("INSERT INTO SIS_GRUPOS (ID_GRUPO, TX_DESCRICAO, ID_USUARIO) VALUES (50, 'SEM "
                     "SERVICOS', 1)"));
    ASSERT_TRUE(
        exec("INSERT INTO SIS_USUARIOS (ID_USUARIO, TX_USUARIO, TX_NOME, TX_SENHA, ID_GRUPO) "
             "VALUES (60, 'PEDRO', 'Pedro Alves', 'p', 50)"));
    ASSERT_TRUE(exec("INSERT INTO SIS_ACESSOS (ID_ACESSO, CD_ACESSO, TX_DESCRICAO) VALUES (70, "
                     "'SRV', 'Serviços')"));
    ASSERT_TRUE(exec(
        "INSERT INTO SIS_GRUPOS_ACESSOS (ID_GRUPO, ID_ACESSO, TP_ACESSO) VALUES (50, 70, 'N')"));
    auto w = shown();
    auto login = [](const char* name, const char* password) {
        // The poller must be set before each tmrLoginTimer call, because that call blocks in the
        // modal login window.
        onModal<TfrmLogin>([name, password](TfrmLogin* l) {
            l->edtUsuario->setText(QString::fromLatin1(name));
            l->edtSenha->setText(QString::fromLatin1(password));
            l->btnOK->click();
        });
    };
    login("MASTER", "MASTER");
    w->tmrLoginTimer();
    EXPECT_EQ(w->stbStatus->panelText(0), QStringLiteral("Usuário: MASTER"));
    EXPECT_FALSE(dialogs.ended);

    // Logoff runs the login again; the other user's group lacks the module.
    w->action("Efetuar Logoff")->trigger();
    EXPECT_TRUE(w->tmrLogin->isActive());
    w->tmrLogin->stop();
    login("pedro", "P");
    w->tmrLoginTimer();
    EXPECT_EQ(w->stbStatus->panelText(0), QStringLiteral("Usuário: Pedro Alves"));
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Este usuário não tem acesso a este módulo")});
    EXPECT_EQ(dialogs.shown.value(0).kind, Dialogs::Kind::Plain);
    EXPECT_TRUE(dialogs.ended);
}

// The "Relatórios/" prefix picks a menu path, and "tbr:" picks a toolbar action over a menu item
// with a similar caption. Both report items open the same registered window. Clientes has no
// registered window, so it opens the placeholder, whose poller reads its label and presses its
// button.
TEST_F(MainWindow, MenuItemsOpenTheirWindowsOrAPlaceholder) {
    fake("TrelOrdensServico");
    auto w = shown();
    w->action("Relatórios/Notas de Serviço")->trigger();
    w->action("Relatórios/Ordens de Serviço")->trigger();
    EXPECT_EQ(opened, QStringList({"TrelOrdensServico", "TrelOrdensServico"}));

    QString placeholderText;
    onModal<PlaceholderWindow>([&](PlaceholderWindow* p) {
        placeholderText = p->findChild<QLabel*>()->text();
        p->findChild<QPushButton*>()->click();
    });
    w->action("tbr:&Clientes")->trigger();
    EXPECT_EQ(placeholderText, PlaceholderWindow::text(QStringLiteral("Clientes")));
    // The override cursor set while a window opens must be removed once it closes.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr); // the hourglass is gone again
}

// Series are inserted after the window is shown, so each trigger reads the series present at that
// moment. With only an 'I' series, the message is shown and nothing opens. With one 'A' series,
// its id goes straight to the invoice window. With two, the selector opens, and its Rejected
// result stops there.
TEST_F(MainWindow, InvoiceEntryDependsOnTheActiveSeries) {
    fake("TmovNotas");
    fake("TfrmSelecionarSerieServicos", QDialog::Rejected);
    auto w = shown();
    ASSERT_TRUE(
        exec("INSERT INTO SRV_SERIES (ID_SERIE, CD_SERIE, TP_SITUACAO) VALUES (1, 'A', 'I')"));
    w->action("Notas Fiscais")->trigger();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral(
                                   "VOCÊ DEVE CADASTRAR UMA SÉRIE PARA AS NOTAS DE SERVIÇO.")});
    EXPECT_TRUE(opened.isEmpty());

    ASSERT_TRUE(
        exec("INSERT INTO SRV_SERIES (ID_SERIE, CD_SERIE, TP_SITUACAO) VALUES (2, 'B', 'A')"));
    w->action("tbr:Notas de Serviço")->trigger();
    EXPECT_EQ(opened, QStringList{"TmovNotas:2"}); // the only active series, without choosing

    opened.clear();
    ASSERT_TRUE(
        exec("INSERT INTO SRV_SERIES (ID_SERIE, CD_SERIE, TP_SITUACAO) VALUES (3, 'C', 'A')"));
    w->action("Notas Fiscais")->trigger();
    EXPECT_EQ(opened, QStringList{"TfrmSelecionarSerieServicos"}); // cancelled: no invoice window
}

TEST_F(MainWindow, ClosingOffersTheBackupOnlyWhenTheUserWantsTheReminder) {
    const QString marker = folder.path() + QStringLiteral("/backup-ran");
    const QString script = folder.path() + QStringLiteral("/backup.sh");
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The script writes its first argument into the marker file, so the test can see both that it
    // ran and what argument it got.
    f.write(QStringLiteral("#!/bin/sh\necho \"$1\" > '%1'\n").arg(marker).toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    struct Case {
        const char* reminder;
        bool answer;
        bool asked, ran;
    };
    // Each case gives the reminder setting, the queued answer, whether the question must appear
    // and whether the backup must run. With "N", no question is shown and nothing runs.
    for (const Case& k : {Case{"N", true, false, false}, Case{"S", false, true, false},
                          Case{"S", true, true, true}}) {
        dialogs.clear();
        QFile::remove(marker);
        sistema->BackupReminder = QString::fromLatin1(k.reminder);
        dialogs.answers.enqueue(k.answer);
        auto w = shown();
        w->setBackupCommand(script);
        EXPECT_TRUE(w->close());
        EXPECT_EQ(dialogs.texts(),
                  k.asked ? QStringList{QStringLiteral("Deseja realizar o BACKUP agora?")}
                          : QStringList{});
        // The marker may appear only after close() returns. The test waits up to 100 × 20 ms = 2
        // s, and only when a run is expected.
        for (int i = 0; i < 100 && k.ran && !QFile::exists(marker); ++i)
            QThread::msleep(20);
        EXPECT_EQ(QFile::exists(marker), k.ran) << k.reminder << k.answer;
        if (k.ran) {
            QFile m(marker);
            ASSERT_TRUE(m.open(QIODevice::ReadOnly));
            // The backup program receives "manual" as its argument.
            EXPECT_EQ(m.readAll().trimmed(), QByteArray("manual"));
        }
    }
    // A backup program that does not exist is not reported.
    dialogs.clear();
    sistema->BackupReminder = QStringLiteral("S");
    dialogs.answers.enqueue(true);
    auto w = shown();
    w->setBackupCommand(folder.path() + QStringLiteral("/nao-existe"));
    // Closing still succeeds, and nothing is shown beyond the question itself.
    EXPECT_TRUE(w->close());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Deseja realizar o BACKUP agora?")});
}

} // namespace
