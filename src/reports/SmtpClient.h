#pragma once
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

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
        // How long the server may keep silent, or a transfer stall, before the send gives up.
        int timeoutSeconds = 60;
    };
    struct Message {
        QString to;
        QString subject;
        QString body;
        QStringList attachments; // paths; each one must be readable
    };
    // Why a message did not go out, as far as the user can act on it.
    enum class Failure {
        None,
        Cancelled,
        HostNotFound,
        ConnectionRefused,
        AuthRefused,
        Timeout,
        Tls,
        SenderRefused,
        RecipientRefused,
        Attachment,
        Other,
    };
    struct Result {
        bool ok = false;
        int code = 0; // libcurl's code when it failed
        Failure failure = Failure::None;
        QString error; // libcurl's own words, for the log and the detail of "Other"
    };
    // Bytes of the message sent so far and in all (0 while unknown); called on the sending
    // thread.
    using Progress = std::function<void(qint64 sent, qint64 total)>;

    // TLS as a company account is used: port 465 is TLS from the start; a server on this
    // machine (nothing crosses the network) may talk plain when it offers no STARTTLS;
    // any other server must take STARTTLS before the password or the message goes out.
    static Tls defaultTls(const QString& host, int port);

    // Sends and waits for the server's answer; meant to run off the user-interface thread.
    // Setting `cancel` aborts the transfer within about a second (Failure::Cancelled).
    static Result send(const Account& account, const Message& message,
                       const std::atomic<bool>* cancel = nullptr, const Progress& progress = {});

    // What to tell the user about a failed send, in Portuguese, naming the cause.
    static QString failureText(const Account& account, const Message& message,
                               const Result& result);
};
