#pragma once
#include <QHash>
#include <QMainWindow>
#include <QPixmap>

class QAction;
class QLabel;
class QTimer;
class QToolBar;
class StatusPanels;
struct Context;

// The main window: menu, toolbar, company logo and status bar. Every menu item opens its
// window by name through the window registry, modally, under the hourglass; a window that
// is not part of this version opens a placeholder that says so. The login runs from a
// 1 ms timer once the window is on screen, and again after a logoff.
class TfrmKestrel : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmKestrel(Context& context, QWidget* parent = nullptr);

    QLabel* imgFundo = nullptr;
    QToolBar* tbrPrincipal = nullptr;
    StatusPanels* stbStatus = nullptr;
    QTimer* tmrLogin = nullptr;

    // Menu items and toolbar buttons by caption ("Veículos", "Efetuar Logoff", ...); the
    // toolbar's buttons under their own captions prefixed "tbr:" ("tbr:Serviços").
    QAction* action(const QString& caption) const { return m_actions.value(caption); }
    QStringList menuCaptions(const QString& menu) const;

    // The program run to make a backup when the user accepts the prompt on exit.
    void setBackupCommand(const QString& command) { m_backupCommand = command; }
    QString backupCommand() const { return m_backupCommand; }
    // The description and version shown by the splash window ("Sobre").
    void setVersionInfo(const QString& description, const QString& version);

    void FormShow();
    void tmrLoginTimer();
    // Opens a window of the registry by name (with the main window as owner).
    void openWindow(const QString& name, const QString& caption, const QVariant& argument = {});
    // "Notas Fiscais": the invoice window after choosing the series.
    void mnuNotasFiscaisClick();
    void mnuSobreClick();
    void mnuNotasVersoesClick();
    // A later start asked this copy to come to the front.
    void bringToFront();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QAction* addItem(class QMenu* menu, const QString& caption, const QString& window = {});
    void buildMenu();
    void buildToolBar();
    void loadLogo(const QByteArray& image);
    void showLogo();

    Context& m_context;
    QHash<QString, QAction*> m_actions;
    QHash<QString, QMenu*> m_menus;
    QPixmap m_logo;
    QString m_backupCommand;
    QString m_description = QStringLiteral("Gestão de Serviços");
    QString m_version;
    bool m_shown = false;
};
