#pragma once
#include <QDialog>
#include <QList>
#include <QPointer>

#include "db/Dataset.h"
class Dialogs;
class QVBoxLayout;
class StatusPanels;
class TdtmSistema;
struct Context;

// The plain window most windows are built on: shown modally by its opener and freed when it
// closes. Keys reach the window before its controls: Enter moves to the next control (unless
// the focused control keeps it, see KeyRules) and Esc closes the window. Opening a window
// sets the hourglass; the window puts the normal cursor back when it is activated.
class TmstMaster : public QDialog {
    Q_OBJECT
public:
    // `name` is the window's component name ("TcadConfiguracao"), recorded as the current
    // form of the system module unless `recordFormName` is false.
    TmstMaster(Context& context, const QString& name, QWidget* parent = nullptr,
               const QVector<int>& statusPanels = {0}, bool recordFormName = true);
    ~TmstMaster() override;

    Context& context() const { return m_context; }
    Dialogs& dialogs() const;
    TdtmSistema* sistema() const;

    StatusPanels* stbStatus = nullptr;

    // Each handler is the window's reaction to that moment; descendants call the base first.
    virtual void FormActivate();
    // False refuses to close.
    virtual bool FormCloseQuery();
    virtual void FormClose();

    // Ends the database transaction with a commit and re-reads the window's open datasets,
    // so the window shows what other workstations wrote. A dataset being edited is left as
    // it is: re-reading it would post or lose what the user is typing. Datasets read after
    // the read count `freshSince` (Dataset::readCounter()) are left as they are.
    void commitAndReread(quint64 freshSince = kNoneFresh);
    static constexpr quint64 kNoneFresh = ~quint64(0);
    // The datasets this window shows (re-read on activation).
    void addDataset(Dataset* dataset);
    const QList<QPointer<Dataset>>& datasets() const { return m_datasets; }

    // Moves the focus to the next control, as Tab does.
    void selectNext();

    // The normal cursor again (windows open under the hourglass).
    static void restoreCursor();
    // Sets the hourglass until the next window is activated.
    static void waitCursor();

    void done(int result) override;

protected:
    // The window's own key handling; return true when the key was used.
    virtual bool FormKeyDown(QKeyEvent* event);
    // Where descendants put their controls (above the status bar).
    QVBoxLayout* clientLayout() const { return m_client; }

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool isActionTrigger(QObject* watched, QEvent* event) const;

    Context& m_context;
    QVBoxLayout* m_client = nullptr;
    QList<QPointer<Dataset>> m_datasets;
    bool m_closing = false;
};
