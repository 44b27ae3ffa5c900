/*
 * Declares the desktop implementation of Dialogs. It keeps an optional parent widget for its boxes
 * and a flag that endProgram sets just before the process exits.
 */
#pragma once
#include "forms/Dialogs.h"

class QWidget;

// The program's dialogs: Qt message boxes with Portuguese buttons.
class QtDialogs : public Dialogs {
public:
    // The parent is held as a plain pointer and is never deleted here. Null means each box takes
    // the active window.
    explicit QtDialogs(QWidget* parent = nullptr) : m_parent(parent) {}

    // The overrides declare no default arguments, so callers that use the defaults must call
    // through Dialogs.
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
    void beep() override;
    bool openUrl(const QUrl& url) override;
    MailResult handOverMail(const MailHandOver& mail, int* exitCode) override;
    void endProgram(int exitCode) override;
    bool programEnded() const override { return m_ended; }

private:
    QWidget* parentWidget() const;
    QWidget* m_parent;
    // Set only by endProgram.
    bool m_ended = false;
};
