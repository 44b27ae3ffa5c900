#include "reports/SmtpClient.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLocale>
#include <QUuid>

#include <curl/curl.h>

#include <mutex>

namespace {

QByteArray encodedWord(const QString& s) {
    bool ascii = true;
    for (const QChar c : s)
        ascii = ascii && c.unicode() >= 32 && c.unicode() < 127;
    if (ascii) return s.toLatin1();
    return "=?UTF-8?B?" + s.toUtf8().toBase64() + "?=";
}

const char* mimeTypeOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("pdf")) return "application/pdf";
    if (suffix == QLatin1String("png")) return "image/png";
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) return "image/jpeg";
    if (suffix == QLatin1String("txt")) return "text/plain";
    return "application/octet-stream";
}

struct Curl {
    CURL* easy = nullptr;
    curl_mime* mime = nullptr;
    curl_slist* recipients = nullptr;
    curl_slist* headers = nullptr;
    ~Curl() {
        curl_slist_free_all(recipients);
        curl_slist_free_all(headers);
        if (mime) curl_mime_free(mime);
        if (easy) curl_easy_cleanup(easy);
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

SmtpClient::Result SmtpClient::send(const Account& account, const Message& message) {
    static std::once_flag init;
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    Result result;
    Curl c;
    c.easy = curl_easy_init();
    if (!c.easy) {
        result.code = CURLE_FAILED_INIT;
        return result;
    }
    const QByteArray url = (account.tls == Tls::Implicit ? "smtps://" : "smtp://") +
                           account.host.toUtf8() + ':' +
                           QByteArray::number(account.port > 0 ? account.port : 587);
    const QByteArray user = account.user.toUtf8(), password = account.password.toUtf8();
    const QByteArray from = '<' + account.sender.toUtf8() + '>';
    const QByteArray to = '<' + message.to.toUtf8() + '>';
    char errorText[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(c.easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(c.easy, CURLOPT_ERRORBUFFER, errorText);
    if (account.tls != Tls::Implicit)
        curl_easy_setopt(c.easy, CURLOPT_USE_SSL,
                         long(account.tls == Tls::Required ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    if (!user.isEmpty()) {
        curl_easy_setopt(c.easy, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c.easy, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(c.easy, CURLOPT_MAIL_FROM, from.constData());
    c.recipients = curl_slist_append(nullptr, to.constData());
    curl_easy_setopt(c.easy, CURLOPT_MAIL_RCPT, c.recipients);
    curl_easy_setopt(c.easy, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(c.easy, CURLOPT_TIMEOUT, 300L);
    curl_easy_setopt(c.easy, CURLOPT_NOSIGNAL, 1L);

    const QByteArray fromHeader =
        "From: " +
        (account.senderName.isEmpty() ? QByteArray() : encodedWord(account.senderName) + ' ') +
        from;
    const QByteArray toHeader = "To: " + to;
    const QByteArray subjectHeader = "Subject: " + encodedWord(message.subject);
    const QDateTime now = QDateTime::currentDateTime();
    const int offset = now.offsetFromUtc() / 60;
    const QByteArray dateHeader =
        "Date: " +
        QLocale::c().toString(now, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")).toLatin1() +
        (offset < 0 ? '-' : '+') +
        QByteArray::number(std::abs(offset) / 60 * 100 + std::abs(offset) % 60)
            .rightJustified(4, '0');
    const QString domain = account.sender.section(QLatin1Char('@'), 1);
    const QByteArray idHeader =
        "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + '@' +
        (domain.isEmpty() ? QByteArray("kestrel") : domain.toUtf8()) + '>';
    for (const QByteArray* h : {&dateHeader, &fromHeader, &toHeader, &subjectHeader, &idHeader})
        c.headers = curl_slist_append(c.headers, h->constData());
    curl_easy_setopt(c.easy, CURLOPT_HTTPHEADER, c.headers);

    c.mime = curl_mime_init(c.easy);
    curl_mimepart* text = curl_mime_addpart(c.mime);
    const QByteArray body = message.body.toUtf8();
    curl_mime_data(text, body.constData(), size_t(body.size()));
    curl_mime_type(text, "text/plain; charset=UTF-8");
    curl_mime_encoder(text, "quoted-printable");
    for (const QString& path : message.attachments) {
        curl_mimepart* part = curl_mime_addpart(c.mime);
        const QByteArray local = QFile::encodeName(path);
        if (curl_mime_filedata(part, local.constData()) != CURLE_OK) {
            result.code = CURLE_READ_ERROR;
            result.error = QStringLiteral("cannot read %1").arg(path);
            return result;
        }
        curl_mime_filename(part, QFileInfo(path).fileName().toUtf8().constData());
        curl_mime_type(part, mimeTypeOf(path));
        curl_mime_encoder(part, "base64");
    }
    curl_easy_setopt(c.easy, CURLOPT_MIMEPOST, c.mime);

    const CURLcode code = curl_easy_perform(c.easy);
    result.ok = code == CURLE_OK;
    result.code = int(code);
    if (!result.ok)
        result.error = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(code));
    return result;
}
