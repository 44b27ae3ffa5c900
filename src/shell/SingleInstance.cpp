/*
 * Keeps one copy per user over a local socket. A starting copy first probes the name. If nothing
 * answers, it listens and later reports "raise" messages as raiseRequested. If another copy
 * answers and the user declines a second copy, it sends "raise" to that copy and the process is
 * told not to start.
 */
#include "shell/SingleInstance.h"

#include "forms/Dialogs.h"

#include <QLocalServer>
#include <QLocalSocket>

SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent), m_name(name) {}

SingleInstance::~SingleInstance() = default;

// The name is per user, taken from USER or else USERNAME; if both are empty, the name ends in
// "TfrmKestrel-" alone.
QString SingleInstance::serverName() {
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) user = qEnvironmentVariable("USERNAME");
    return QStringLiteral("TfrmKestrel-") + user;
}

bool SingleInstance::otherRunning() const {
    QLocalSocket socket;
    socket.connectToServer(m_name);
    // Waits up to one second; the socket is dropped right away because only reachability matters.
    const bool up = socket.waitForConnected(1000);
    socket.abort();
    return up;
}

bool SingleInstance::raiseOther() const {
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(1000)) return false;
    socket.write("raise\n");
    const bool sent = socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    // Waits for the disconnect only when the socket has not already closed, so "raise" is flushed
    // before the socket goes away.
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(1000);
    return sent;
}

bool SingleInstance::listen() {
    // Calling again after a successful listen changes nothing.
    if (m_server) return true;
    m_server = new QLocalServer(this);
    // UserAccessOption limits connections to the same user.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        // A socket file left behind by a copy that did not end cleanly.
        QLocalServer::removeServer(m_name);
        if (!m_server->listen(m_name)) {
            delete m_server;
            m_server = nullptr;
            return false;
        }
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = m_server->nextPendingConnection()) {
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                // Any chunk that contains "raise" triggers the signal, so the "raise\n" sent by
                // raiseOther matches.
                if (s->readAll().contains("raise")) emit raiseRequested();
            });
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        }
    });
    return true;
}

bool SingleInstance::shouldStart(Dialogs& dialogs) {
    if (!otherRunning()) {
        // The result of listen() is ignored: this copy starts even if it could not listen.
        listen();
        return true;
    }
    // When the user agrees, this copy starts without listening, so the first copy still answers
    // later starts.
    if (dialogs.confirm(
            QStringLiteral("O KESTREL já está sendo executado, deseja abrir outra vez?")))
        return true;
    raiseOther();
    return false;
}
