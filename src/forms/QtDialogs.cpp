/*
 * Implements Dialogs with modal Qt boxes that have Portuguese captions, parented to the given
 * widget or else to the active window. Each question maps the button that was clicked back to the
 * interface's answer. Message texts pass through displayText so "\r" breaks show as new lines, and
 * an empty title falls back to the application's display name. Mail is handed to the xdg-email
 * command: the call waits for it and turns its exit status into a MailResult. endProgram ends the
 * process at once.
 */
#include "forms/QtDialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>

#include <cstdlib>

namespace {
// The program's messages use "\r" as a line break, as the product line always has.
QString displayText(const QString& text) {
    // For example, "a\r\nb\rc" becomes "a\nb\nc". Replacing "\r\n" first matters, because doing
    // single "\r" first would turn "\r\n" into a blank line "\n\n".
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

QString appTitle(const QString& title) {
    return title.isEmpty() ? QApplication::applicationDisplayName() : title;
}
} // namespace

QWidget* QtDialogs::parentWidget() const {
    // The active window may itself be null, and then the box has no parent.
    return m_parent ? m_parent : QApplication::activeWindow();
}

void QtDialogs::message(const QString& text, Kind kind, const QString& title) {
    QMessageBox box(parentWidget());
    box.setWindowTitle(appTitle(title));
    box.setText(displayText(text));
    switch (kind) {
    case Kind::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Kind::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Kind::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case Kind::Confirmation:
        box.setIcon(QMessageBox::Question);
        break;
    case Kind::Plain:
        break;
    }
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
}

bool QtDialogs::confirm(const QString& text, const QString& title) {
    QMessageBox box(parentWidget());
    box.setWindowTitle(appTitle(title));
    box.setIcon(QMessageBox::Question);
    box.setText(displayText(text));
    // "&" gives the button an Alt mnemonic. Sim is the default, so Enter answers yes.
    QPushButton* yes = box.addButton(QStringLiteral("&Sim"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("&Não"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.exec();
    // Anything other than a click on Sim, closing the box included, reads as false.
    return box.clickedButton() == yes;
}

Dialogs::Answer QtDialogs::ask3(const QString& text, const QString& title) {
    QMessageBox box(parentWidget());
    box.setWindowTitle(appTitle(title));
    box.setIcon(QMessageBox::Question);
    box.setText(displayText(text));
    QPushButton* yes = box.addButton(QStringLiteral("&Sim"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&Não"), QMessageBox::NoRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    // Escape and closing the box both resolve to the Cancelar button, and any other outcome also
    // ends as Cancel below.
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == yes) return Answer::Yes;
    if (box.clickedButton() == no) return Answer::No;
    return Answer::Cancel;
}

bool QtDialogs::confirmOkCancel(const QString& text, const QString& title) {
    QMessageBox box(parentWidget());
    box.setWindowTitle(appTitle(title));
    box.setIcon(QMessageBox::Question);
    box.setText(displayText(text));
    QPushButton* ok = box.addButton(QStringLiteral("&OK"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    box.exec();
    return box.clickedButton() == ok;
}

std::optional<QString> QtDialogs::input(const QString& title, const QString& prompt,
                                        const QString& value) {
    QInputDialog dlg(parentWidget());
    dlg.setWindowTitle(title);
    dlg.setLabelText(prompt);
    dlg.setTextValue(value);
    dlg.setOkButtonText(QStringLiteral("&OK"));
    dlg.setCancelButtonText(QStringLiteral("Cancelar"));
    // A rejected or closed dialog gives nullopt, so the caller can tell a cancel from an accepted
    // empty text.
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.textValue();
}

QString QtDialogs::openFileName(const QString& title, const QString& filter,
                                const QString& folder) {
    // QFileDialog returns an empty string when the user cancels.
    return QFileDialog::getOpenFileName(parentWidget(), title, folder, filter);
}

QString QtDialogs::saveFileName(const QString& title, const QString& filter,
                                const QString& suggested) {
    // `suggested` goes in as the directory argument, which QFileDialog also accepts as a path with
    // a file name to prefill.
    return QFileDialog::getSaveFileName(parentWidget(), title, suggested, filter);
}

void QtDialogs::beep() {
    QApplication::beep();
}

bool QtDialogs::openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

Dialogs::MailResult QtDialogs::handOverMail(const MailHandOver& mail, int* exitCode) {
    // xdg-email builds a mailto: link for the desktop's mail client; attachments reach
    // the clients that take them.
    QStringList args;
    if (!mail.subject.isEmpty()) args << QStringLiteral("--subject") << mail.subject;
    if (!mail.body.isEmpty()) args << QStringLiteral("--body") << mail.body;
    for (const QString& a : mail.attachments)
        args << QStringLiteral("--attach") << a;
    args << mail.recipientAddress;
    QProcess p;
    p.start(QStringLiteral("xdg-email"), args);
    // If the command cannot be started within 10 seconds, for example because it is missing, the
    // result is NoClient with exit code -1.
    if (!p.waitForStarted(10000)) {
        if (exitCode) *exitCode = -1;
        return MailResult::NoClient;
    }
    // Blocks the caller for up to two minutes while the mail client handles the message.
    p.waitForFinished(120000);
    // A crash counts as -1, which lands in Failed below.
    const int code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    if (exitCode) *exitCode = code;
    switch (code) {
    case 0:
        return MailResult::Sent;
    case 3: // no mail client
        return MailResult::NoClient;
    default:
        return MailResult::Failed;
    }
}

void QtDialogs::endProgram(int exitCode) {
    // std::exit still runs atexit handlers and static destructors, and those see programEnded() as
    // true. Objects on the caller's stack are not destroyed.
    m_ended = true;
    // An immediate end, as the program has always done on fatal database errors and
    // refused logins: no close handling, no further questions.
    std::exit(exitCode);
}
