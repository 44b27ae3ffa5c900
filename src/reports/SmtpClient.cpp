/*
 * Sends one plain-text message with file attachments over SMTP through libcurl, loaded at run
 * time. curlLibrary() resolves the needed libcurl functions once per process. send() then builds
 * an easy handle and sets the URL, TLS mode, credentials, envelope, timeouts and progress
 * callback. It adds Date, From, To, Subject and Message-ID headers plus a MIME body, and performs
 * the transfer synchronously on the calling thread, with the Curl holder freeing everything on
 * every return. failureOf() maps the libcurl result to a Failure, and failureText() turns that
 * into a Portuguese message naming the server and what to check.
 */
#include "reports/SmtpClient.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLibrary>
#include <QLocale>
#include <QUuid>

#include <curl/curl.h>

#include <algorithm>
#include <type_traits>

namespace {

// Text made only of printable ASCII (32 to 126) goes out as is. Anything else, control characters
// included, becomes one RFC 2047 encoded word holding the whole UTF-8 text in base64. Example:
// "Ação" becomes =?UTF-8?B?, then the base64 of its 6 UTF-8 bytes, then ?=.
QByteArray encodedWord(const QString& s) {
    bool ascii = true;
    for (const QChar c : s)
        ascii = ascii && c.unicode() >= 32 && c.unicode() < 127;
    if (ascii) return s.toLatin1();
    return "=?UTF-8?B?" + s.toUtf8().toBase64() + "?=";
}

// The content type is chosen by file suffix, ignoring case; unknown suffixes go out as generic
// binary.
const char* mimeTypeOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("pdf")) return "application/pdf";
    if (suffix == QLatin1String("png")) return "image/png";
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) return "image/jpeg";
    if (suffix == QLatin1String("txt")) return "text/plain";
    return "application/octet-stream";
}

// Handed to libcurl as the progress callback's user pointer. Both pointers refer to objects owned
// by send(), which outlive the transfer.
struct Transfer {
    const std::atomic<bool>* cancel = nullptr;
    const SmtpClient::Progress* progress = nullptr;
};

// libcurl calls this about once a second, and more often while data moves; a non-zero
// answer aborts the transfer.
int onTransfer(void* user, curl_off_t, curl_off_t, curl_off_t total, curl_off_t sent) {
    // Only the upload counts (the last two arguments) are forwarded. A raised cancel flag is
    // answered before any progress report, and libcurl then ends the transfer with
    // CURLE_ABORTED_BY_CALLBACK, which failureOf maps to Cancelled.
    const auto* t = static_cast<const Transfer*>(user);
    if (t->cancel && t->cancel->load()) return 1;
    if (t->progress && *t->progress) (*t->progress)(qint64(sent), qint64(total));
    return 0;
}

// Known libcurl codes map directly, and every TLS and certificate error folds into Tls. For other
// codes, the error buffer's prefix for a failed RCPT or MAIL command tells a refused recipient
// from a refused sender; anything else is Other.
SmtpClient::Failure failureOf(CURLcode code, const char* errorText) {
    using F = SmtpClient::Failure;
    switch (code) {
    case CURLE_OK:
        return F::None;
    case CURLE_ABORTED_BY_CALLBACK:
        return F::Cancelled;
    case CURLE_COULDNT_RESOLVE_HOST:
        return F::HostNotFound;
    case CURLE_COULDNT_CONNECT:
        return F::ConnectionRefused;
    case CURLE_LOGIN_DENIED:
        return F::AuthRefused;
    case CURLE_OPERATION_TIMEDOUT:
        return F::Timeout;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
        return F::Tls;
    // Mapped to Attachment, the same failure send() gives when an attachment cannot be added.
    case CURLE_READ_ERROR:
        return F::Attachment;
    default:
        break;
    }
    // The SMTP commands the server answered with an error.
    const QByteArray text(errorText);
    if (text.startsWith("RCPT failed")) return F::RecipientRefused;
    if (text.startsWith("MAIL failed")) return F::SenderRefused;
    return F::Other;
}

// The mail library is loaded at the first send, not linked in: it and the libraries it
// brings (TLS, Kerberos, LDAP, SSH) took some 4 MB of every running program, most of which
// never sends a mail.
struct CurlLibrary {
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_perform) easy_perform = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
    decltype(&::curl_mime_init) mime_init = nullptr;
    decltype(&::curl_mime_addpart) mime_addpart = nullptr;
    decltype(&::curl_mime_data) mime_data = nullptr;
    decltype(&::curl_mime_type) mime_type = nullptr;
    decltype(&::curl_mime_encoder) mime_encoder = nullptr;
    decltype(&::curl_mime_filedata) mime_filedata = nullptr;
    decltype(&::curl_mime_filename) mime_filename = nullptr;
    decltype(&::curl_mime_free) mime_free = nullptr;
    QString error; // why it could not be loaded; empty when loaded
};

// The static initializer runs once, so every later call returns the same result; a library missing
// at the first send stays missing for the rest of the process. Either all sixteen functions
// resolve or error is set. curl_global_init runs once, before any easy handle exists. The QLibrary
// object is destroyed at the end, which in Qt does not unload the library, so the pointers stay
// valid.
const CurlLibrary& curlLibrary() {
    static const CurlLibrary loaded = [] {
        CurlLibrary l;
        QLibrary library(QStringLiteral("curl"), 4);
        library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        const auto resolve = [&library](auto& fn, const char* name) {
            // The address is cast to the exact type of the member it fills, so each pointer keeps
            // curl's own declared signature.
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(library.resolve(name));
            return fn != nullptr;
        };
        if (!library.load() ||
            !(resolve(l.global_init, "curl_global_init") &&
              resolve(l.easy_init, "curl_easy_init") &&
              resolve(l.easy_setopt, "curl_easy_setopt") &&
              resolve(l.easy_perform, "curl_easy_perform") &&
              resolve(l.easy_cleanup, "curl_easy_cleanup") &&
              resolve(l.easy_strerror, "curl_easy_strerror") &&
              resolve(l.slist_append, "curl_slist_append") &&
              resolve(l.slist_free_all, "curl_slist_free_all") &&
              resolve(l.mime_init, "curl_mime_init") &&
              resolve(l.mime_addpart, "curl_mime_addpart") &&
              resolve(l.mime_data, "curl_mime_data") && resolve(l.mime_type, "curl_mime_type") &&
              resolve(l.mime_encoder, "curl_mime_encoder") &&
              resolve(l.mime_filedata, "curl_mime_filedata") &&
              resolve(l.mime_filename, "curl_mime_filename") &&
              resolve(l.mime_free, "curl_mime_free"))) {
            l.error = library.errorString();
            return l;
        }
        l.global_init(CURL_GLOBAL_DEFAULT);
        return l;
    }();
    return loaded;
}

// Owns what send() builds and frees it in its destructor on every return path, including the early
// return after an attachment fails. It is only created after curlLibrary() loaded successfully;
// curl_slist_free_all accepts null lists.
struct Curl {
    CURL* easy = nullptr;
    curl_mime* mime = nullptr;
    curl_slist* recipients = nullptr;
    curl_slist* headers = nullptr;
    ~Curl() {
        const CurlLibrary& lib = curlLibrary();
        lib.slist_free_all(recipients);
        lib.slist_free_all(headers);
        if (mime) lib.mime_free(mime);
        if (easy) lib.easy_cleanup(easy);
    }
};

} // namespace

SmtpClient::Tls SmtpClient::defaultTls(const QString& host, int port) {
    if (port == 465) return Tls::Implicit;
    const QHostAddress address(host);
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || address.isLoopback())
        return Tls::IfOffered;
    return Tls::Required;
}

SmtpClient::Result SmtpClient::send(const Account& account, const Message& message,
                                    const std::atomic<bool>* cancel, const Progress& progress) {
    Result result;
    const CurlLibrary& lib = curlLibrary();
    // A library that failed to load gives CURLE_FAILED_INIT with the loader's reason, without
    // calling any curl function.
    if (!lib.error.isEmpty()) {
        result.code = CURLE_FAILED_INIT;
        result.failure = Failure::Other;
        result.error = QStringLiteral("biblioteca de e-mail não carregada: %1").arg(lib.error);
        return result;
    }
    Curl c;
    c.easy = lib.easy_init();
    if (!c.easy) {
        result.code = CURLE_FAILED_INIT;
        result.failure = Failure::Other;
        result.error = QString::fromUtf8(lib.easy_strerror(CURLE_FAILED_INIT));
        return result;
    }
    const QByteArray url = (account.tls == Tls::Implicit ? "smtps://" : "smtp://") +
                           account.host.toUtf8() + ':' +
                           QByteArray::number(account.port > 0 ? account.port : 587);
    const QByteArray user = account.user.toUtf8(), password = account.password.toUtf8();
    const QByteArray from = '<' + account.sender.toUtf8() + '>';
    const QByteArray to = '<' + message.to.toUtf8() + '>';
    // libcurl writes a readable error here during perform; the buffer stays in this frame until
    // the result is read.
    char errorText[CURL_ERROR_SIZE] = {0};
    lib.easy_setopt(c.easy, CURLOPT_URL, url.constData());
    lib.easy_setopt(c.easy, CURLOPT_ERRORBUFFER, errorText);
    // CURLUSESSL_ALL fails the send when STARTTLS is unavailable, while CURLUSESSL_TRY carries on
    // in clear text. Implicit TLS needs neither.
    if (account.tls != Tls::Implicit)
        lib.easy_setopt(c.easy, CURLOPT_USE_SSL,
                        long(account.tls == Tls::Required ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    // Credentials are only sent when a user name is set; with none, no login is attempted.
    if (!user.isEmpty()) {
        lib.easy_setopt(c.easy, CURLOPT_USERNAME, user.constData());
        lib.easy_setopt(c.easy, CURLOPT_PASSWORD, password.constData());
    }
    lib.easy_setopt(c.easy, CURLOPT_MAIL_FROM, from.constData());
    // The envelope has one recipient: the message's address in angle brackets.
    c.recipients = lib.slist_append(nullptr, to.constData());
    lib.easy_setopt(c.easy, CURLOPT_MAIL_RCPT, c.recipients);
    // No limit on the whole transfer (a large attachment on a slow line takes its time), but
    // a server that stops answering, or a transfer that stalls, ends the send.
    const long wait = std::max(1, account.timeoutSeconds);
    // Example: timeoutSeconds 60 gives a 30 s connect limit, 60 s for each server reply, and an
    // abort when under 1 byte per second moves for 60 s. With timeoutSeconds 10, all three limits
    // are 10 s.
    lib.easy_setopt(c.easy, CURLOPT_CONNECTTIMEOUT, std::min(wait, 30L));
    lib.easy_setopt(c.easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, wait);
    lib.easy_setopt(c.easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    lib.easy_setopt(c.easy, CURLOPT_LOW_SPEED_TIME, wait);
    // Keeps libcurl from using signals for its timeouts, as needed when it runs on a worker
    // thread, as SendMail does.
    lib.easy_setopt(c.easy, CURLOPT_NOSIGNAL, 1L);
    Transfer transfer{cancel, &progress};
    lib.easy_setopt(c.easy, CURLOPT_XFERINFOFUNCTION, &onTransfer);
    lib.easy_setopt(c.easy, CURLOPT_XFERINFODATA, &transfer);
    // libcurl's progress callback stays off until NOPROGRESS is 0; without this line onTransfer
    // would never run and cancelling would not work.
    lib.easy_setopt(c.easy, CURLOPT_NOPROGRESS, 0L);

    // The display name, encoded when not plain ASCII and followed by a space, then the address in
    // angle brackets; with no name, the address alone.
    const QByteArray fromHeader =
        "From: " +
        (account.senderName.isEmpty() ? QByteArray() : encodedWord(account.senderName) + ' ') +
        from;
    const QByteArray toHeader = "To: " + to;
    const QByteArray subjectHeader = "Subject: " + encodedWord(message.subject);
    const QDateTime now = QDateTime::currentDateTime();
    // The offset in minutes becomes ±HHMM, and the C locale keeps day and month names in English.
    // Example: UTC-3 gives -180, and 180/60*100 + 180%60 = 300, padded to -0300; +5:30 gives 330,
    // then 500 + 30 = 530, giving +0530.
    const int offset = now.offsetFromUtc() / 60;
    const QByteArray dateHeader =
        "Date: " +
        QLocale::c().toString(now, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")).toLatin1() +
        (offset < 0 ? '-' : '+') +
        QByteArray::number(std::abs(offset) / 60 * 100 + std::abs(offset) % 60)
            .rightJustified(4, '0');
    // The Message-ID is a fresh UUID at the sender's domain; a sender with no @ gets a fixed
    // domain name instead.
    const QString domain = account.sender.section(QLatin1Char('@'), 1);
    const QByteArray idHeader =
        "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + '@' +
        (domain.isEmpty() ? QByteArray("kestrel") : domain.toUtf8()) + '>';
    // The list is passed through CURLOPT_HTTPHEADER, which for a MIME mail sets the top-level
    // headers.
    for (const QByteArray* h : {&dateHeader, &fromHeader, &toHeader, &subjectHeader, &idHeader})
        c.headers = lib.slist_append(c.headers, h->constData());
    lib.easy_setopt(c.easy, CURLOPT_HTTPHEADER, c.headers);

    // The first part is the body as UTF-8 text in quoted-printable; each attachment follows as a
    // base64 part of its own.
    c.mime = lib.mime_init(c.easy);
    curl_mimepart* text = lib.mime_addpart(c.mime);
    const QByteArray body = message.body.toUtf8();
    lib.mime_data(text, body.constData(), size_t(body.size()));
    lib.mime_type(text, "text/plain; charset=UTF-8");
    lib.mime_encoder(text, "quoted-printable");
    for (const QString& path : message.attachments) {
        curl_mimepart* part = lib.mime_addpart(c.mime);
        const QByteArray local = QFile::encodeName(path);
        // A non-OK answer here stops the send before any connection is made, reported as an
        // Attachment failure. The Curl destructor frees the parts built so far.
        if (lib.mime_filedata(part, local.constData()) != CURLE_OK) {
            result.code = CURLE_READ_ERROR;
            result.failure = Failure::Attachment;
            result.error = QStringLiteral("cannot read %1").arg(path);
            return result;
        }
        // The part is named by the file's base name, not its full path.
        lib.mime_filename(part, QFileInfo(path).fileName().toUtf8().constData());
        lib.mime_type(part, mimeTypeOf(path));
        lib.mime_encoder(part, "base64");
    }
    lib.easy_setopt(c.easy, CURLOPT_MIMEPOST, c.mime);

    // Blocks until the server accepts the message, the transfer fails, or onTransfer cancels it.
    const CURLcode code = lib.easy_perform(c.easy);
    result.ok = code == CURLE_OK;
    result.code = int(code);
    result.failure = failureOf(code, errorText);
    // The error buffer's detailed text is preferred; when libcurl left it empty, the generic text
    // for the code is used.
    if (!result.ok)
        result.error = QString::fromUtf8(errorText[0] ? errorText : lib.easy_strerror(code));
    return result;
}

// None and Cancelled give no text, since SendMail shows nothing for a cancel. Each known failure
// names the server and what to check in the company record. AuthRefused names the user, or the
// sender when no user is set, and Other appends libcurl's own error text.
QString SmtpClient::failureText(const Account& account, const Message& message,
                                const Result& result) {
    const QString server = account.host;
    const QString check = QStringLiteral("Confira a conta de e-mail no cadastro da empresa.");
    switch (result.failure) {
    case Failure::None:
    case Failure::Cancelled:
        return {};
    case Failure::HostNotFound:
        return QStringLiteral("Servidor de e-mail \"%1\" não encontrado. Confira o nome do "
                              "servidor SMTP no cadastro da empresa e a conexão com a internet.")
            .arg(server);
    case Failure::ConnectionRefused:
        return QStringLiteral("O servidor de e-mail \"%1\" recusou a conexão na porta %2. "
                              "Confira o servidor e a porta SMTP no cadastro da empresa.")
            .arg(server)
            .arg(account.port);
    case Failure::AuthRefused:
        return QStringLiteral("O servidor de e-mail \"%1\" recusou a autenticação do usuário "
                              "\"%2\". Confira o usuário e a senha da conta de e-mail no "
                              "cadastro da empresa.")
            .arg(server, account.user.isEmpty() ? account.sender : account.user);
    case Failure::Timeout:
        return QStringLiteral("O servidor de e-mail \"%1\" não respondeu a tempo (tempo "
                              "esgotado). Tente novamente mais tarde.")
            .arg(server);
    case Failure::Tls:
        return QStringLiteral("Não foi possível estabelecer uma conexão segura (TLS) com o "
                              "servidor de e-mail \"%1\". Confira a porta SMTP no cadastro da "
                              "empresa.")
            .arg(server);
    case Failure::SenderRefused:
        return QStringLiteral("O servidor de e-mail \"%1\" recusou o remetente \"%2\". %3")
            .arg(server, account.sender, check);
    case Failure::RecipientRefused:
        return QStringLiteral("O servidor de e-mail \"%1\" recusou o destinatário \"%2\".")
            .arg(server, message.to);
    case Failure::Attachment:
        return QStringLiteral("Não foi possível ler o anexo do e-mail.");
    case Failure::Other:
        break;
    }
    return QStringLiteral("Não foi possível enviar o e-mail pelo servidor \"%1\".\r(%2)")
        .arg(server, result.error);
}
