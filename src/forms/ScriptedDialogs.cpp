/*
 * Records each dialog call in `shown` (URLs and mails in their own lists) and answers from the
 * queues in call order. confirm and confirmOkCancel draw from the same `answers` queue, and both
 * file pickers share fileNames. An empty queue gives false, Cancel, nullopt or an empty name.
 * endProgram only records the call, so the test keeps running afterwards.
 */
#include "forms/ScriptedDialogs.h"

QStringList ScriptedDialogs::texts() const {
    QStringList out;
    for (const Shown& s : shown)
        out << s.text;
    return out;
}

// openedUrls, mails, beeps and mailResult keep their values across this call.
void ScriptedDialogs::clear() {
    shown.clear();
    answers.clear();
    answers3.clear();
    inputs.clear();
    fileNames.clear();
    ended = false;
    endCode = 0;
}

void ScriptedDialogs::message(const QString& text, Kind kind, const QString& title) {
    shown << Shown{kind, text, title};
}

bool ScriptedDialogs::confirm(const QString& text, const QString& title) {
    shown << Shown{Kind::Confirmation, text, title};
    // The queue is shared: with true then false queued, a confirm followed by a confirmOkCancel
    // answers true, then false.
    return answers.isEmpty() ? false : answers.dequeue();
}

Dialogs::Answer ScriptedDialogs::ask3(const QString& text, const QString& title) {
    shown << Shown{Kind::Confirmation, text, title};
    return answers3.isEmpty() ? Answer::Cancel : answers3.dequeue();
}

bool ScriptedDialogs::confirmOkCancel(const QString& text, const QString& title) {
    shown << Shown{Kind::Confirmation, text, title};
    return answers.isEmpty() ? false : answers.dequeue();
}

std::optional<QString> ScriptedDialogs::input(const QString& title, const QString& prompt,
                                              const QString& value) {
    Q_UNUSED(value);
    // The prompt is recorded as the text; the prefilled value is not kept.
    shown << Shown{Kind::Plain, prompt, title};
    return inputs.isEmpty() ? std::nullopt : inputs.dequeue();
}

QString ScriptedDialogs::openFileName(const QString& title, const QString&, const QString&) {
    // A file picker is recorded with an empty text and only its title.
    shown << Shown{Kind::Plain, QString(), title};
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

QString ScriptedDialogs::saveFileName(const QString& title, const QString&, const QString&) {
    shown << Shown{Kind::Plain, QString(), title};
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

bool ScriptedDialogs::openUrl(const QUrl& url) {
    openedUrls << url;
    return true;
}

Dialogs::MailResult ScriptedDialogs::handOverMail(const MailHandOver& mail, int* exitCode) {
    mails << mail;
    // The exit code is 0 for Sent and 1 for any other scripted result.
    if (exitCode) *exitCode = mailResult == MailResult::Sent ? 0 : 1;
    return mailResult;
}

void ScriptedDialogs::endProgram(int exitCode) {
    // Unlike QtDialogs this returns, so the code under test carries on unless it checks
    // programEnded().
    ended = true;
    endCode = exitCode;
}
