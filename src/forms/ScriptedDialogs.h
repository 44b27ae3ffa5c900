#pragma once
#include "forms/Dialogs.h"

#include <QList>
#include <QQueue>

// Dialogs for tests: answers are queued beforehand and everything shown is recorded.
// A question without a queued answer records itself and answers No / Cancel.
class ScriptedDialogs : public Dialogs {
public:
    struct Shown {
        Kind kind;
        QString text;
        QString title;
    };

    QList<Shown> shown;
    QQueue<bool> answers;    // confirm / confirmOkCancel
    QQueue<Answer> answers3; // ask3; none queued answers Cancel
    QQueue<std::optional<QString>> inputs;
    QQueue<QString> fileNames;
    QList<QUrl> openedUrls;
    QList<MailHandOver> mails;
    MailResult mailResult = MailResult::Sent;
    int beeps = 0;
    bool ended = false;
    int endCode = 0;

    // Texts shown, in order.
    QStringList texts() const;
    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }
    void clear();

    void message(const QString& text, Kind kind, const QString& title) override;
    bool confirm(const QString& text, const QString& title) override;
    Answer ask3(const QString& text, const QString& title) override;
    bool confirmOkCancel(const QString& text, const QString& title) override;
    std::optional<QString> input(const QString& title, const QString& prompt,
                                 const QString& value) override;
    QString openFileName(const QString& title, const QString& filter,
                         const QString& folder) override;
    QString saveFileName(const QString& title, const QString& filter,
                         const QString& suggested) override;
    void beep() override { ++beeps; }
    bool openUrl(const QUrl& url) override;
    MailResult handOverMail(const MailHandOver& mail, int* exitCode) override;
    void endProgram(int exitCode) override;
    bool programEnded() const override { return ended; }
};
