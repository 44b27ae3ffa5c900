/*
 * Builds the main window: menus, toolbar, status panels and a centred company logo. Each menu or
 * toolbar entry opens a registered window by name, or a placeholder when the name is not
 * registered. On first show FormShow reads version, company, logo and application kind in one
 * query, then a one-shot timer runs the login and module access check after the event loop
 * resumes. Actions are kept by caption so later code can find them, and closing can start the
 * backup program.
 */
#include "shell/frmKestrel.h"

#include "db/Connection.h"
#include "db/Query.h"
#include "forms/Dialogs.h"
#include "forms/StatusPanels.h"
#include "forms/WindowRegistry.h"
#include "forms/mstMaster.h"
#include "shell/PlaceholderWindow.h"
#include "shell/ToolbarIcons.h"
#include "shell/frmNotas.h"
#include "shell/frmSplash.h"
#include "system/Context.h"
#include "system/dtmSistema.h"
#include "system/frmLogin.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QProcess>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

TfrmKestrel::TfrmKestrel(Context& context, QWidget* parent)
    : QMainWindow(parent), m_context(context) {
    setObjectName(QStringLiteral("TfrmKestrel"));
    setWindowTitle(QStringLiteral("Kestrel"));
    // FormCreate: the module this program is, for the log and the shared tables.
    if (context.sistema) context.sistema->ModuleName = QStringLiteral("KESTREL");
    // The application version is a default that setVersionInfo() replaces, together with the
    // description the About window shows.
    m_version = QApplication::applicationVersion();

    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);

    imgFundo = new QLabel(this);
    imgFundo->setObjectName(QStringLiteral("imgFundo"));
    imgFundo->setAlignment(Qt::AlignCenter);
    imgFundo->setAutoFillBackground(true);
    imgFundo->setSizePolicy(QSizePolicy::Ignored,
                            QSizePolicy::Ignored); // the logo never sizes the window
    imgFundo->setPalette(p);
    setCentralWidget(imgFundo);

    // Panel 0 later shows the user and panel 1 the database and version.
    stbStatus = new StatusPanels({150, 0}, this);
    setStatusBar(stbStatus);

    // A single-shot 1 ms timer defers the login until control is back in the event loop, so the
    // main window is shown first. FormShow starts it, and so does "Efetuar Logoff", which brings
    // back the login.
    tmrLogin = new QTimer(this);
    tmrLogin->setInterval(1);
    tmrLogin->setSingleShot(true);
    connect(tmrLogin, &QTimer::timeout, this, &TfrmKestrel::tmrLoginTimer);

    buildMenu();
    buildToolBar();

    // The folder and "backup" are joined with no separator added.
    if (context.sistema)
        m_backupCommand = context.sistema->ProgramFolder + QStringLiteral("backup");
}

void TfrmKestrel::setVersionInfo(const QString& description, const QString& version) {
    m_description = description;
    m_version = version;
}

// Actions are keyed by caption including any '&'; a second item with the same caption replaces the
// earlier key. With no window name nothing is connected and the caller connects the action;
// otherwise the caption without '&' becomes the placeholder's title.
QAction* TfrmKestrel::addItem(QMenu* menu, const QString& caption, const QString& window) {
    QAction* a = menu->addAction(caption);
    m_actions.insert(caption, a);
    if (!window.isEmpty()) {
        QString shown = caption;
        shown.remove(QLatin1Char('&'));
        connect(a, &QAction::triggered, this, [this, window, shown] { openWindow(window, shown); });
    }
    return a;
}

// Separators appear as "-"; an unknown menu name gives an empty list.
QStringList TfrmKestrel::menuCaptions(const QString& menu) const {
    QStringList out;
    if (QMenu* m = m_menus.value(menu))
        for (QAction* a : m->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

void TfrmKestrel::buildMenu() {
    QMenuBar* bar = menuBar();
    // Menus are keyed by caption, '&' included.
    auto menu = [this, bar](const QString& caption) {
        QMenu* m = bar->addMenu(caption);
        m_menus.insert(caption, m);
        return m;
    };

    QMenu* cadastro = menu(QStringLiteral("&Cadastro"));
    addItem(cadastro, QStringLiteral("Clientes"), QStringLiteral("TcadClientes"));
    addItem(cadastro,
            QStringLiteral("Equipamentos")); // shown for equipment maintenance; opens nothing
    addItem(cadastro, QStringLiteral("Veículos"), QStringLiteral("TcadVeiculos"));
    cadastro->addSeparator();
    addItem(cadastro, QStringLiteral("Vendedores"), QStringLiteral("TcadVendedores"));
    addItem(cadastro, QStringLiteral("Técnicos"), QStringLiteral("TcadTecnicos"));
    cadastro->addSeparator();
    addItem(cadastro, QStringLiteral("Serviços"), QStringLiteral("TcadServicos"));
    addItem(cadastro, QStringLiteral("Séries de Notas de Serviço"),
            QStringLiteral("TcadSeriesServicos"));
    addItem(cadastro, QStringLiteral("Natureza dos Serviços"),
            QStringLiteral("TcadNaturezaServicos"));
    cadastro->addSeparator();
    addItem(cadastro, QStringLiteral("Tipos de Ordens"), QStringLiteral("TcadTiposOrdens"));
    cadastro->addSeparator();
    addItem(cadastro, QStringLiteral("Configuração"), QStringLiteral("TcadConfiguracao"));
    addItem(cadastro, QStringLiteral("Configuração Financeira"),
            QStringLiteral("TcadConfiguracaoFinanceira"));
    cadastro->addSeparator();
    connect(addItem(cadastro, QStringLiteral("Efetuar Logoff")), &QAction::triggered, tmrLogin,
            qOverload<>(&QTimer::start));
    QAction* sair = addItem(cadastro, QStringLiteral("&Sair"));
    sair->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    connect(sair, &QAction::triggered, this, &QWidget::close);

    QMenu* movimento = menu(QStringLiteral("&Movimento"));
    addItem(movimento, QStringLiteral("Orçamentos de Serviço"), QStringLiteral("TmovOrcamentos"));
    addItem(movimento, QStringLiteral("Ordens de Serviço"), QStringLiteral("TmovOrdensServico"));
    movimento->addSeparator();
    addItem(movimento, QStringLiteral("Contratos"), QStringLiteral("TmovContratos"));
    addItem(movimento, QStringLiteral("Faturamento"), QStringLiteral("TfrmFaturamento"));
    movimento->addSeparator();
    connect(addItem(movimento, QStringLiteral("Notas Fiscais")), &QAction::triggered, this,
            &TfrmKestrel::mnuNotasFiscaisClick);
    movimento->addSeparator();
    addItem(movimento, QStringLiteral("Remessa de Cobrança"), QStringLiteral("TfrmRemessaCobranca"));
    addItem(movimento, QStringLiteral("Retorno de Cobrança"), QStringLiteral("TfrmRetornoCobranca"));

    QMenu* relatorios = menu(QStringLiteral("Relatórios"));
    // These keys carry a "Relatórios/" prefix so they do not replace the Movimento action with the
    // same caption.
    QAction* ordens = relatorios->addAction(QStringLiteral("Ordens de Serviço"));
    m_actions.insert(QStringLiteral("Relatórios/Ordens de Serviço"), ordens);
    connect(ordens, &QAction::triggered, this, [this] {
        openWindow(QStringLiteral("TrelOrdensServico"), QStringLiteral("Ordens de Serviço"));
    });
    addItem(relatorios, QStringLiteral("Ordens de Serviço por Técnico"),
            QStringLiteral("TrelOperadores"));
    relatorios->addSeparator();
    QAction* notas = relatorios->addAction(QStringLiteral("Notas de Serviço"));
    m_actions.insert(QStringLiteral("Relatórios/Notas de Serviço"), notas);
    // The same report window as "Ordens de Serviço".
    connect(notas, &QAction::triggered, this, [this] {
        openWindow(QStringLiteral("TrelOrdensServico"), QStringLiteral("Notas de Serviço"));
    });

    QMenu* ajuda = menu(QStringLiteral("Ajuda"));
    connect(addItem(ajuda, QStringLiteral("Notas das Versões")), &QAction::triggered, this,
            &TfrmKestrel::mnuNotasVersoesClick);
    ajuda->addSeparator();
    connect(addItem(ajuda, QStringLiteral("Sobre")), &QAction::triggered, this,
            &TfrmKestrel::mnuSobreClick);
}

void TfrmKestrel::buildToolBar() {
    tbrPrincipal = new QToolBar(this);
    tbrPrincipal->setObjectName(QStringLiteral("tbrPrincipal"));
    tbrPrincipal->setMovable(false);
    tbrPrincipal->setFloatable(false);
    tbrPrincipal->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tbrPrincipal->setIconSize(QSize(32, 32));
    addToolBar(Qt::TopToolBarArea, tbrPrincipal);
    struct Button {
        const char* caption;
        ToolbarIcons::Picture icon;
        const char* window; // empty: the invoice entry
    };
    const Button buttons[] = {
        {"&Clientes", ToolbarIcons::Picture::Customers, "TcadClientes"},
        {"Serviços", ToolbarIcons::Picture::Services, "TcadServicos"},
        {"Contratos", ToolbarIcons::Picture::Contracts, "TmovContratos"},
        {"&Orçamentos de Serviço", ToolbarIcons::Picture::Quotes, "TmovOrcamentos"},
        {"Ordens de Serviço", ToolbarIcons::Picture::Orders, "TmovOrdensServico"},
        {"Notas de Serviço", ToolbarIcons::Picture::Invoices, ""},
    };
    for (const Button& b : buttons) {
        const QString caption = QString::fromUtf8(b.caption);
        QAction* a = tbrPrincipal->addAction(ToolbarIcons::icon(b.icon), caption);
        // The "tbr:" prefix keeps toolbar actions from replacing menu actions with the same
        // caption.
        m_actions.insert(QStringLiteral("tbr:") + caption, a);
        const QString window = QString::fromLatin1(b.window);
        QString shown = caption;
        shown.remove(QLatin1Char('&'));
        // An empty window name marks the invoice button, which goes through the series check.
        if (window.isEmpty())
            connect(a, &QAction::triggered, this, &TfrmKestrel::mnuNotasFiscaisClick);
        else
            connect(a, &QAction::triggered, this,
                    [this, window, shown] { openWindow(window, shown); });
    }
}

void TfrmKestrel::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Runs FormShow only on the first show, not when the window is shown again after being hidden
    // or minimised.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmKestrel::FormShow() {
    TdtmSistema* s = m_context.sistema;
    if (!s) return;
    Connection& c = s->connection();
    // Version, company and kind of application in one statement.
    Query start(c, QStringLiteral(
                       "SELECT (SELECT FIRST 1 CD_VERSAO FROM SIS_VERSAO), "
                       "(SELECT FIRST 1 TX_NOME FROM SIS_EMPRESA ORDER BY ID_EMPRESA), "
                       "(SELECT FIRST 1 BL_LOGOMARCA FROM SIS_EMPRESA ORDER BY ID_EMPRESA), "
                       "(SELECT COUNT(*) FROM SIS_EMPRESA), "
                       "(SELECT FIRST 1 TP_APLICACAO FROM SRV_CONFIGURACAO ORDER BY ID_CONFIGURACAO) "
                       "FROM RDB$DATABASE"));
    QString aplicacao;
    // Selecting from RDB$DATABASE yields exactly one row holding the five subquery values.
    if (start.exec() && start.next()) {
        stbStatus->setPanelText(1, QStringLiteral("Dados: %1 (%2)").arg(c.params().database, start.value(0).toString()));
        // Title and logo change only when at least one company exists.
        if (start.value(3).toInt() > 0) {
            setWindowTitle(QStringLiteral("%1 - %2").arg(QStringLiteral("Kestrel"), start.value(1).toString()));
            loadLogo(start.value(2).toByteArray());
        }
        // Stays empty when the query fails, which hides both "Veículos" and "Equipamentos".
        aplicacao = start.value(4).toString();
    }
    action(QStringLiteral("Veículos"))->setVisible(aplicacao == QLatin1String("V"));
    action(QStringLiteral("Equipamentos"))->setVisible(aplicacao == QLatin1String("E"));

    tmrLogin->start();
}

void TfrmKestrel::loadLogo(const QByteArray& image) {
    // BMP, PNG or JPEG: the format is recognised from the data; anything else shows nothing.
    m_logo = QPixmap();
    // Data that cannot be decoded leaves a null pixmap, and showLogo then clears the label.
    if (!image.isEmpty()) m_logo.loadFromData(image);
    showLogo();
}

void TfrmKestrel::showLogo() {
    // Centred at its own size; a logo larger than the window is shrunk, keeping its shape.
    if (m_logo.isNull()) {
        imgFundo->clear();
        return;
    }
    // Before layout the size can be invalid, and the logo is then set at full size; resizeEvent
    // calls this again. Example: an 800 by 400 logo in a 600 by 500 area is shown at 600 by 300.
    const QSize room = imgFundo->contentsRect().size();
    if (room.isValid() && (m_logo.width() > room.width() || m_logo.height() > room.height()))
        imgFundo->setPixmap(m_logo.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        imgFundo->setPixmap(m_logo);
}

void TfrmKestrel::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    showLogo();
}

void TfrmKestrel::tmrLoginTimer() {
    tmrLogin->stop();
    TdtmSistema* s = m_context.sistema;
    Dialogs& dialogs = *m_context.dialogs;
    // With no system data or no users in SIS_USUARIOS, no login is asked and no access check runs.
    if (!s ||
        s->connection().scalar(QStringLiteral("SELECT COUNT(*) FROM SIS_USUARIOS")).toInt() == 0)
        return;
    {
        // Scoped so the login dialog is destroyed before the status panel and access check run.
        TfrmLogin login(m_context, this);
        if (login.exec() != QDialog::Accepted || dialogs.programEnded()) {
            // A login that did not complete never leaves the program running without the
            // access check.
            if (!dialogs.programEnded()) dialogs.endProgram(1);
            return;
        }
    }
    stbStatus->setPanelText(0, QStringLiteral("Usuário: %1").arg(s->CurrentUserName));
    // A user without "SRV" access is told so and the program ends with code 1.
    if (!s->CheckAccess(QStringLiteral("SRV"))) {
        dialogs.message(QStringLiteral("Este usuário não tem acesso a este módulo"));
        dialogs.endProgram(1);
    }
}

void TfrmKestrel::openWindow(const QString& name, const QString& caption,
                             const QVariant& argument) {
    // The wait cursor is restored after the open returns, which for the modal placeholder is after
    // it is closed.
    TmstMaster::waitCursor();
    if (m_context.windows && m_context.windows->contains(name)) {
        m_context.windows->open(name, m_context, this, argument);
    } else {
        PlaceholderWindow placeholder(m_context, name, caption, this);
        placeholder.exec();
    }
    TmstMaster::restoreCursor();
}

void TfrmKestrel::mnuNotasFiscaisClick() {
    TdtmSistema* s = m_context.sistema;
    if (!s) return;
    Query series(s->connection(),
                 QStringLiteral(
                     "SELECT ID_SERIE FROM SRV_SERIES WHERE TP_SITUACAO = 'A' ORDER BY CD_SERIE"));
    QVariantList active;
    // A failed query leaves the list empty, so it is reported like having no active series.
    if (series.exec())
        while (series.next())
            active << series.value(0);
    if (active.isEmpty()) {
        m_context.dialogs->message(
            QStringLiteral("VOCÊ DEVE CADASTRAR UMA SÉRIE PARA AS NOTAS DE SERVIÇO."));
        return;
    }
    QVariant serie;
    // With several series no argument is passed, as the selection window sets the current one;
    // with exactly one, its ID goes to the notes window.
    if (active.size() > 1) {
        // The selection window leaves the chosen series current in the services module.
        if (m_context.windows &&
            m_context.windows->contains(QStringLiteral("TfrmSelecionarSerieServicos"))) {
            if (m_context.windows->open(QStringLiteral("TfrmSelecionarSerieServicos"), m_context,
                                        this) != QDialog::Accepted)
                return;
        } else {
            PlaceholderWindow placeholder(m_context, QStringLiteral("TfrmSelecionarSerieServicos"),
                                          QStringLiteral("Selecionar Série"), this);
            placeholder.exec();
            return;
        }
    } else {
        serie = active.first();
    }
    openWindow(QStringLiteral("TmovNotas"), QStringLiteral("Notas Fiscais"), serie);
}

void TfrmKestrel::mnuSobreClick() {
    TfrmSplash splash(m_description, m_version, this);
    // The close timer is started before exec so it runs while the modal splash is shown.
    splash.tmrClose->start();
    splash.exec();
}

void TfrmKestrel::mnuNotasVersoesClick() {
    TfrmNotas notas(m_context, this);
    notas.exec();
}

void TfrmKestrel::bringToFront() {
    // A hidden or minimised window comes back maximised before being raised and activated.
    if (!isVisible() || isMinimized()) showMaximized();
    raise();
    activateWindow();
}

void TfrmKestrel::closeEvent(QCloseEvent* event) {
    TdtmSistema* s = m_context.sistema;
    // The question appears only when BackupReminder is "S"; the backup starts detached with the
    // "manual" argument.
    if (s && s->BackupReminder == QLatin1String("S") &&
        m_context.dialogs->confirm(QStringLiteral("Deseja realizar o BACKUP agora?"))) {
        // A backup program that cannot be started is not reported.
        QProcess::startDetached(m_backupCommand, {QStringLiteral("manual")});
    }
    // The close is accepted whatever the answer, so the backup question never keeps the window
    // open.
    event->accept();
}
