/*
 * Sends a message either directly through the company's SMTP account, read from the first
 * SIS_EMPRESA row, or by handing it to the desktop mail client through Dialogs. The direct path
 * runs SmtpClient::send on a worker thread inside a local event loop. Meanwhile a MailProgress
 * (DialogProgress by default) receives sent/total counts sampled every 100 ms and can raise a
 * cancel flag that the transfer checks. The attachment probe and the SMTP timeout are process-wide
 * settings, read at each send.
 */
#include "reports/SendMail.h"

#include "db/Query.h"
#include "forms/Dialogs.h"
#include "reports/SmtpClient.h"
#include "system/dtmSistema.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

namespace {

// A function-local static, so the probe exists at first use; while it is empty, the xdg-mime check
// runs instead.
AttachmentProbe& probe() {
    static AttachmentProbe p;
    return p;
}

// Seconds; setSmtpTimeout keeps the value at 1 or more.
std::atomic<int> smtpTimeout{60};

void unexpected(Dialogs& dialogs, int code) {
    dialogs.message(QStringLiteral("Ocorreu um erro inesperado!\rCódigo: ") + QString::number(code),
                    Dialogs::Kind::Error);
}

// "Enviando o e-mail..." with "Cancelar", over the window that sends.
class DialogProgress : public MailProgress {
public:
    // A 0..0 range makes the bar a busy indicator until progressed() learns a total. A minimum
    // duration of 0 shows it at once. With auto-close and auto-reset off, reaching the maximum
    // neither hides nor resets the dialog, so only finished() ends it.
    DialogProgress()
        : m_dialog(std::make_unique<QProgressDialog>(QStringLiteral("Enviando o e-mail..."),
                                                     QStringLiteral("Cancelar"), 0, 0,
                                                     QApplication::activeWindow())) {
        m_dialog->setObjectName(QLatin1String(kMailProgressWindowName));
        m_dialog->setWindowTitle(QStringLiteral("E-mail"));
        // Nothing else in the program runs while the message goes out.
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setMinimumDuration(0);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
    }
    // The slot's context object is the dialog, so the connection dies with it. The label changes
    // at once, while the worker stops at its next progress callback.
    void started(std::function<void()> cancel) override {
        QObject::connect(m_dialog.get(), &QProgressDialog::canceled, m_dialog.get(),
                         [cancel = std::move(cancel), this] {
                             m_dialog->setLabelText(QStringLiteral("Cancelando o envio..."));
                             cancel();
                         });
        m_dialog->show();
    }
    // Example: 5 MB sent of 20 MB gives maximum 20480 and value 5120. A total under 1 KB still
    // gets maximum 1, and sent is capped at total so the value never passes the maximum.
    void progressed(qint64 sent, qint64 total) override {
        if (total <= 0) return;
        // In kilobytes: the bar's range is an int.
        m_dialog->setMaximum(int(std::max<qint64>(1, total / 1024)));
        m_dialog->setValue(int(std::min(sent, total) / 1024));
    }
    void finished() override {
        // Disconnecting first means a click that arrives after the transfer no longer calls a
        // cancel function whose captured flag lived on sendOffThread's stack.
        QObject::disconnect(m_dialog.get(), &QProgressDialog::canceled, nullptr, nullptr);
        m_dialog->hide();
    }

private:
    std::unique_ptr<QProgressDialog> m_dialog;
};

// Sends on a worker thread while the user-interface thread keeps handling events, so the
// window repaints and "Cancelar" can be clicked.
SmtpClient::Result sendOffThread(const SmtpClient::Account& account,
                                 const SmtpClient::Message& message, MailProgress& progress) {
    // cancel, sent, total and result live in this frame and are shared by reference with the
    // worker and the timer lambda. They stay valid because the function waits for the worker
    // before returning. Only the worker writes result, and it is read after wait().
    std::atomic<bool> cancel{false};
    std::atomic<qint64> sent{0}, total{0};
    SmtpClient::Result result;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        result = SmtpClient::send(account, message, &cancel, [&](qint64 s, qint64 t) {
            sent = s;
            total = t;
        });
    }));
    // The loop quits when the thread finishes. The poll timer passes the atomics to the progress
    // object on this thread, since MailProgress is only called on the user-interface thread.
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QTimer poll;
    poll.setInterval(100);
    QObject::connect(&poll, &QTimer::timeout, &loop,
                     [&] { progress.progressed(sent.load(), total.load()); });
    progress.started([&cancel] { cancel = true; });
    worker->start();
    poll.start();
    loop.exec();
    // wait() makes sure the worker's write to result is complete. One last progressed() shows the
    // final count before finished().
    worker->wait();
    poll.stop();
    progress.progressed(sent.load(), total.load());
    progress.finished();
    return result;
}

} // namespace

void setAttachmentProbe(AttachmentProbe p) {
    probe() = std::move(p);
}

void setSmtpTimeout(int seconds) {
    smtpTimeout = std::max(1, seconds);
}

// A probe set for tests answers alone. Otherwise a non-empty MAILER counts as a client that keeps
// attachments; failing that, the default mailto handler reported by xdg-mime is matched, ignoring
// case, against a short list of client names. A query that does not finish within 10 s, or any
// other client, gives false.
bool desktopClientTakesAttachments() {
    if (probe()) return probe()();
    if (!qEnvironmentVariableIsEmpty("MAILER")) return true; // the user's own choice of mailer
    QProcess p;
    p.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                         QStringLiteral("x-scheme-handler/mailto")});
    if (!p.waitForFinished(10000)) return false;
    const QString client = QString::fromUtf8(p.readAllStandardOutput()).toLower();
    for (const char* known : {"thunderbird", "icedove", "kmail", "evolution"})
        if (client.contains(QLatin1String(known))) return true;
    return false;
}

MailOutcome SendMail(TdtmSistema& sistema, const QString& address, const QString& subject,
                     const QString& body, bool directSend, const QStringList& attachments,
                     MailProgress* progress) {
    // Paths that are not regular files, such as directories, are dropped; the rest are made
    // absolute before being passed on.
    QStringList files;
    for (const QString& path : attachments)
        if (QFileInfo(path).isFile()) files << QFileInfo(path).absoluteFilePath();
    Dialogs& dialogs = sistema.dialogs();

    Query q(sistema.connection(),
            QStringLiteral("SELECT FIRST 1 TX_NOME, TX_EMAIL_CONTA, TX_EMAIL_USUARIO, "
                           "TX_EMAIL_SENHA, TX_EMAIL_SMTP, "
                           "TX_EMAIL_SMTP_PORTA FROM SIS_EMPRESA ORDER BY ID_EMPRESA"));
    SmtpClient::Account account;
    // Without a company row the account stays empty, so the direct path below is skipped and the
    // message goes to the desktop client. A port of 0 or less becomes 587.
    if (q.exec() && q.next()) {
        account.senderName = q.value(0).toString().trimmed();
        account.sender = q.value(1).toString().trimmed();
        account.user = q.value(2).toString().trimmed();
        account.password = q.value(3).toString();
        account.host = q.value(4).toString().trimmed();
        account.port = q.value(5).toInt() > 0 ? q.value(5).toInt() : 587;
        account.tls = SmtpClient::defaultTls(account.host, account.port);
        account.timeoutSeconds = smtpTimeout;
    }
    q.close();
    // Once the program has ended, nothing is sent or handed over.
    if (sistema.programEnded()) return MailOutcome::NotSent;

    // Direct sending needs both a server and a sender address; with either one blank, even
    // directSend falls through to the mail client.
    if (directSend && !account.host.isEmpty() && !account.sender.isEmpty()) {
        const SmtpClient::Message message{address, subject, body, files};
        // The default dialog is owned here and destroyed on return, after sendOffThread has called
        // finished() on it.
        std::unique_ptr<DialogProgress> own;
        if (!progress) {
            own = std::make_unique<DialogProgress>();
            progress = own.get();
        }
        const SmtpClient::Result r = sendOffThread(account, message, *progress);
        if (r.ok) return MailOutcome::Sent;
        // A cancel shows nothing; every other failure is explained through failureText.
        if (r.failure == SmtpClient::Failure::Cancelled) return MailOutcome::Cancelled;
        dialogs.message(SmtpClient::failureText(account, message, r), Dialogs::Kind::Error);
        return MailOutcome::NotSent;
    }

    // Attachments together with a client that would drop them give NotSent without any message.
    if (!files.isEmpty() && !desktopClientTakesAttachments()) return MailOutcome::NotSent;
    Dialogs::MailHandOver mail;
    mail.recipientName = address;
    mail.recipientAddress = address;
    mail.subject = subject;
    mail.body = body;
    mail.attachments = files;
    int code = 0;
    // Failed is the only hand-over result that shows a message, with the code that handOverMail
    // stored in code.
    switch (dialogs.handOverMail(mail, &code)) {
    case Dialogs::MailResult::Sent:
        return MailOutcome::OpenedInClient;
    case Dialogs::MailResult::Cancelled:
        return MailOutcome::Cancelled;
    case Dialogs::MailResult::NoClient:
        return MailOutcome::NotSent;
    case Dialogs::MailResult::Failed:
        unexpected(dialogs, code);
        return MailOutcome::NotSent;
    }
    return MailOutcome::NotSent;
}

bool SendMailMAPI(TdtmSistema& sistema, const QString& address, const QString& subject,
                  const QString& body, bool directSend, const QStringList& attachments) {
    const MailOutcome outcome = SendMail(sistema, address, subject, body, directSend, attachments);
    return outcome == MailOutcome::Sent || outcome == MailOutcome::OpenedInClient;
}
