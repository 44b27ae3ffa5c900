#pragma once
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class TdtmSistema;

// What became of a message handed over for sending.
enum class MailOutcome {
    Sent,           // the company's SMTP server took it
    OpenedInClient, // the desktop's mail client has it open; the user sends it from there
    Cancelled,      // the user stopped it (the transfer, or the client's window)
    NotSent,        // it did not go out (a failure the user can act on has been shown)
};

// Shows a message going out through the company's SMTP account and offers to stop it. The
// transfer runs on a worker thread while the window stays live; these calls come on the
// user-interface thread.
class MailProgress {
public:
    virtual ~MailProgress() = default;
    // The transfer began; `cancel` stops it, until finished() is called.
    virtual void started(std::function<void()> cancel) = 0;
    // Bytes sent so far and in all (0 while unknown).
    virtual void progressed(qint64 sent, qint64 total) = 0;
    virtual void finished() = 0;
};

// Hands one message with attachments over for sending, as the program has always done for
// reports and bank slips:
// - attachment paths that name no existing file are dropped;
// - with the company's mail account filled in (SIS_EMPRESA: TX_EMAIL_SMTP and the sender
//   TX_EMAIL_CONTA, with TX_EMAIL_SMTP_PORTA, TX_EMAIL_USUARIO, TX_EMAIL_SENHA) and
//   `directSend`, the message goes straight to that SMTP server, off the user-interface
//   thread, with `progress` (a small window with "Cancelar" when none is given);
//   a failure shows its cause in words the user can act on;
// - otherwise it goes to the desktop's mail client (xdg-email, through Dialogs), which opens
//   it for the user to send. A cancelled hand-over, or no mail client, gives Cancelled or
//   NotSent without a message; a client failing shows
//   "Ocorreu um erro inesperado!\rCódigo: " with its code.
// A message with attachments is never handed to a client that would drop them: that counts
// as no mail client.
MailOutcome SendMail(TdtmSistema& sistema, const QString& address, const QString& subject,
                     const QString& body, bool directSend, const QStringList& attachments,
                     MailProgress* progress = nullptr);

// The same, true when the message went out or a mail client has it open.
bool SendMailMAPI(TdtmSistema& sistema, const QString& address, const QString& subject,
                  const QString& body, bool directSend, const QStringList& attachments);

// How long the SMTP server may keep silent before a send gives up (60 s; tests shorten it).
void setSmtpTimeout(int seconds);

// The window SendMail shows while a message goes out when the caller gives no progress of
// its own: "Enviando o e-mail..." with a progress bar and "Cancelar".
inline constexpr const char* kMailProgressWindowName = "frmEnviandoEmail";

// Whether the desktop's mail client keeps attachments handed over by xdg-email (Thunderbird,
// KMail, Evolution, or a MAILER of the user's own). Replaceable for tests.
using AttachmentProbe = std::function<bool()>;
void setAttachmentProbe(AttachmentProbe probe);
bool desktopClientTakesAttachments();
