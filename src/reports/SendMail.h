#pragma once
#include <QString>
#include <QStringList>

#include <functional>

class TdtmSistema;

// Hands one message with attachments over for sending, as the program has always done for
// reports and bank slips:
// - attachment paths that name no existing file are dropped;
// - with the company's mail account filled in (SIS_EMPRESA: TX_EMAIL_SMTP and the sender
//   TX_EMAIL_CONTA, with TX_EMAIL_SMTP_PORTA, TX_EMAIL_USUARIO, TX_EMAIL_SENHA) and
//   `directSend`, the message goes straight to that SMTP server;
// - otherwise it goes to the desktop's mail client (xdg-email, through Dialogs).
// True when the message went out (or the client took it). A cancelled hand-over, or no
// mail client, gives false without a message; any other failure shows
// "Ocorreu um erro inesperado!\rCódigo: " with the code, then gives false.
// A message with attachments is never handed to a client that would drop them: that counts
// as no mail client.
bool SendMailMAPI(TdtmSistema& sistema, const QString& address, const QString& subject,
                  const QString& body, bool directSend, const QStringList& attachments);

// Whether the desktop's mail client keeps attachments handed over by xdg-email (Thunderbird,
// KMail, Evolution, or a MAILER of the user's own). Replaceable for tests.
using AttachmentProbe = std::function<bool()>;
void setAttachmentProbe(AttachmentProbe probe);
bool desktopClientTakesAttachments();
