#pragma once
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// Every conversation with the user goes through this interface: message boxes,
// confirmations, input boxes, file choices, beeps, opening a URL, handing a mail to the
// desktop's mail client and ending the program. The program shows Qt dialogs; tests script
// the answers and read back what was shown, word for word.
class Dialogs {
public:
    enum class Kind { Plain, Information, Warning, Error, Confirmation };

    struct MailHandOver {
        QString recipientName;
        QString recipientAddress;
        QString subject;
        QString body;
        QStringList attachments;
    };
    // The answer to a Sim / Não / Cancelar question.
    enum class Answer { Yes, No, Cancel };
    // What became of a mail handed to the desktop's mail client.
    enum class MailResult { Sent, Cancelled, NoClient, Failed };

    virtual ~Dialogs() = default;

    // A box with a single OK button.
    virtual void message(const QString& text, Kind kind = Kind::Plain,
                         const QString& title = {}) = 0;
    // A Yes/No question; true for Yes.
    virtual bool confirm(const QString& text, const QString& title = {}) = 0;
    // A Yes/No/Cancel question ("Sim", "Não", "Cancelar"); closing the box is Cancel.
    virtual Answer ask3(const QString& text, const QString& title = {}) = 0;
    // An OK/Cancel question; true for OK.
    virtual bool confirmOkCancel(const QString& text, const QString& title = {}) = 0;
    // An input box; nothing when cancelled.
    virtual std::optional<QString> input(const QString& title, const QString& prompt,
                                         const QString& value = {}) = 0;
    virtual QString openFileName(const QString& title, const QString& filter,
                                 const QString& folder = {}) = 0;
    virtual QString saveFileName(const QString& title, const QString& filter,
                                 const QString& suggested = {}) = 0;
    virtual void beep() = 0;
    virtual bool openUrl(const QUrl& url) = 0;
    virtual MailResult handOverMail(const MailHandOver& mail, int* exitCode = nullptr) = 0;
    // Ends the program at once (no close handling). The caller abandons what it was doing.
    virtual void endProgram(int exitCode = 0) = 0;
    virtual bool programEnded() const = 0;
};
