#pragma once
#include <QObject>
#include <QString>

class Dialogs;
class QLocalServer;

// One running copy per user: the first copy listens on a local socket named after the main
// window's class and the user; a later start finds it there, and can ask it to come to the
// front (restoring it when it was hidden or minimised).
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& name = serverName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString serverName();
    // Whether another copy answers on the socket.
    bool otherRunning() const;
    // Asks the running copy to show itself; false when it did not answer.
    bool raiseOther() const;
    // Starts answering later starts (a socket left by a crashed copy is replaced).
    bool listen();
    // The start-up test: with no other copy this one listens and goes on; with one, the
    // user is asked whether to open another, and No brings the running copy to the front
    // and answers false (this process ends).
    bool shouldStart(Dialogs& dialogs);

signals:
    void raiseRequested();

private:
    QString m_name;
    QLocalServer* m_server = nullptr;
};
