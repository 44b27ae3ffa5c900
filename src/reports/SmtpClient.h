#pragma once
#include <QString>
#include <QStringList>

// Sends one message with its attachments to an SMTP server (libcurl).
class SmtpClient {
public:
    enum class Tls {
        Implicit,  // TLS from the first byte (port 465, "smtps")
        Required,  // STARTTLS, refusing to go on without it
        IfOffered, // STARTTLS when the server offers it
    };
    struct Account {
        QString host;
        int port = 587;
        QString user, password;
        QString sender; // the From address
        QString senderName;
        Tls tls = Tls::Required;
    };
    struct Message {
        QString to;
        QString subject;
        QString body;
        QStringList attachments; // paths; each one must be readable
    };
    struct Result {
        bool ok = false;
        int code = 0; // libcurl's code when it failed
        QString error;
    };

    // TLS as a company account is used: port 465 is TLS from the start; a server on this
    // machine (nothing crosses the network) may talk plain when it offers no STARTTLS;
    // any other server must take STARTTLS before the password or the message goes out.
    static Tls defaultTls(const QString& host, int port);

    static Result send(const Account& account, const Message& message);
};
