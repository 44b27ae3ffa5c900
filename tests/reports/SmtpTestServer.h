/*
 * Runs a loopback SMTP server on a background thread so mail code can be tested end to end. The
 * constructor binds port 0, reads back the port the system picked, and starts the accept loop, so
 * port() is usable as soon as construction ends. The loop serves one connection at a time and
 * appends each finished DATA transaction to a list guarded by a mutex, which messages() copies
 * out. attachmentOf then pulls a base64 part out of a stored message body.
 */
#pragma once
// A small SMTP server on 127.0.0.1 for the mail tests: it speaks plain SMTP (no STARTTLS),
// takes AUTH PLAIN and keeps every message it receives. It can also refuse every login, or
// take connections and never say a word.
#include <QByteArray>
#include <QList>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

class SmtpTestServer {
public:
    struct Received {
        QByteArray from, to, auth, data;
    };

    enum class Mode { Normal, RefuseAuth, Silent };

    // Listening starts before the thread exists, so a client may connect at once; its connection
    // waits in the backlog of 4 until accept takes it.
    explicit SmtpTestServer(Mode mode = Mode::Normal) : m_mode(mode) {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_listen, 4);
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        // Silent: the system completes the connections in the listen queue; nobody answers.
        if (m_mode != Mode::Silent) m_thread = std::thread([this] { run(); });
    }
    ~SmtpTestServer() {
        // Shutting down the listening socket makes a blocked accept fail, so run returns and the
        // join can finish; the flag only stops the loop between connections.
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        if (m_thread.joinable()) m_thread.join();
    }
    int port() const { return m_port; }
    QList<Received> messages() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages;
    }

private:
    // Bytes past the first CRLF stay in buffer for the next call, so commands sent together are
    // not lost; the returned line has no CRLF, and false means the peer closed or recv failed.
    static bool readLine(int fd, QByteArray& buffer, QByteArray& line) {
        for (;;) {
            const qsizetype at = buffer.indexOf("\r\n");
            if (at >= 0) {
                line = buffer.left(at);
                buffer.remove(0, at + 2);
                return true;
            }
            char chunk[4096];
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) return false;
            buffer.append(chunk, n);
        }
    }
    static void say(int fd, const char* text) { ::send(fd, text, strlen(text), MSG_NOSIGNAL); }

    void serve(int fd) {
        QByteArray buffer, line;
        Received r;
        say(fd, "220 kestrel-test ESMTP\r\n");
        while (readLine(fd, buffer, line)) {
            const QByteArray upper = line.toUpper();
            if (upper.startsWith("EHLO")) {
                say(fd, "250-kestrel-test\r\n250-AUTH PLAIN\r\n250 8BITMIME\r\n");
            } else if (upper.startsWith("HELO")) {
                say(fd, "250 kestrel-test\r\n");
            } else if (upper.startsWith("AUTH PLAIN")) {
                // Skips "AUTH PLAIN" and the space after it; an initial response on the same line
                // is taken as is.
                QByteArray credentials = line.mid(11).trimmed();
                if (credentials.isEmpty()) { // no initial response: ask for it
                    say(fd, "334 \r\n");
                    if (!readLine(fd, buffer, credentials)) break;
                }
                // Keeps the decoded PLAIN blob, authorization id, user and password separated by
                // NUL bytes, even when the login is then refused.
                r.auth = QByteArray::fromBase64(credentials);
                if (m_mode == Mode::RefuseAuth) {
                    say(fd, "535 5.7.8 Authentication credentials invalid\r\n");
                    continue;
                }
                say(fd, "235 ok\r\n");
            } else if (upper.startsWith("MAIL FROM:")) {
                r.from = line.mid(10).trimmed();
                say(fd, "250 ok\r\n");
            } else if (upper.startsWith("RCPT TO:")) {
                // Only the last recipient is kept when several RCPT TO lines arrive.
                r.to = line.mid(8).trimmed();
                say(fd, "250 ok\r\n");
            } else if (upper == "DATA") {
                say(fd, "354 go on\r\n");
                QByteArray data;
                // Undoes dot-stuffing: a line starting with ".." loses one dot. If the peer closes
                // before ".", the partial data is still stored.
                while (readLine(fd, buffer, line) && line != ".")
                    data += (line.startsWith("..") ? line.mid(1) : line) + "\r\n";
                r.data = data;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_messages << r;
                }
                say(fd, "250 queued\r\n");
            } else if (upper == "QUIT") {
                say(fd, "221 bye\r\n");
                break;
            } else {
                // Any other command, such as RSET or NOOP, just gets 250.
                say(fd, "250 ok\r\n");
            }
        }
        ::close(fd);
    }

    void run() {
        while (!m_stop) {
            const int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0) return;
            serve(fd);
        }
    }

    Mode m_mode;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    QList<Received> m_messages;
};

// The decoded attachment named `fileName` of a received MIME message.
inline QByteArray attachmentOf(const QByteArray& data, const QByteArray& fileName) {
    // The part body starts after the blank line that follows the filename header and ends at the
    // next CRLF followed by a boundary; an empty result means the name or either marker was not
    // found.
    const qsizetype name = data.indexOf("filename=\"" + fileName + "\"");
    if (name < 0) return {};
    const qsizetype start = data.indexOf("\r\n\r\n", name);
    const qsizetype end = data.indexOf("\r\n--", start);
    if (start < 0 || end < 0) return {};
    return QByteArray::fromBase64(data.mid(start + 4, end - start - 4));
}
