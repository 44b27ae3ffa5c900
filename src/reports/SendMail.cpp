#include "reports/SendMail.h"

#include "db/Query.h"
#include "forms/Dialogs.h"
#include "reports/SmtpClient.h"
#include "system/dtmSistema.h"

#include <QFileInfo>
#include <QProcess>

namespace {

AttachmentProbe& probe() {
    static AttachmentProbe p;
    return p;
}

void unexpected(Dialogs& dialogs, int code) {
    dialogs.message(QStringLiteral("Ocorreu um erro inesperado!\rCódigo: ") + QString::number(code),
                    Dialogs::Kind::Error);
}

} // namespace

void setAttachmentProbe(AttachmentProbe p) {
    probe() = std::move(p);
}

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

bool SendMailMAPI(TdtmSistema& sistema, const QString& address, const QString& subject,
                  const QString& body, bool directSend, const QStringList& attachments) {
    QStringList files;
    for (const QString& path : attachments)
        if (QFileInfo(path).isFile()) files << QFileInfo(path).absoluteFilePath();
    Dialogs& dialogs = sistema.dialogs();

    Query q(sistema.connection(),
            QStringLiteral("SELECT FIRST 1 TX_NOME, TX_EMAIL_CONTA, TX_EMAIL_USUARIO, "
                           "TX_EMAIL_SENHA, TX_EMAIL_SMTP, "
                           "TX_EMAIL_SMTP_PORTA FROM SIS_EMPRESA ORDER BY ID_EMPRESA"));
    SmtpClient::Account account;
    if (q.exec() && q.next()) {
        account.senderName = q.value(0).toString().trimmed();
        account.sender = q.value(1).toString().trimmed();
        account.user = q.value(2).toString().trimmed();
        account.password = q.value(3).toString();
        account.host = q.value(4).toString().trimmed();
        account.port = q.value(5).toInt() > 0 ? q.value(5).toInt() : 587;
        account.tls = SmtpClient::defaultTls(account.host, account.port);
    }
    q.close();
    if (sistema.programEnded()) return false;

    if (directSend && !account.host.isEmpty() && !account.sender.isEmpty()) {
        const SmtpClient::Result r = SmtpClient::send(account, {address, subject, body, files});
        if (r.ok) return true;
        unexpected(dialogs, r.code);
        return false;
    }

    if (!files.isEmpty() && !desktopClientTakesAttachments()) return false;
    Dialogs::MailHandOver mail;
    mail.recipientName = address;
    mail.recipientAddress = address;
    mail.subject = subject;
    mail.body = body;
    mail.attachments = files;
    int code = 0;
    switch (dialogs.handOverMail(mail, &code)) {
    case Dialogs::MailResult::Sent:
        return true;
    case Dialogs::MailResult::Cancelled:
    case Dialogs::MailResult::NoClient:
        return false;
    case Dialogs::MailResult::Failed:
        unexpected(dialogs, code);
        return false;
    }
    return false;
}
