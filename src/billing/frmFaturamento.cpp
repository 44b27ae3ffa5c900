/*
 * Builds the monthly billing window and runs the billing for the month typed as mm/yyyy. The click
 * handler parses the month, asks for confirmation when charges for that month already exist, then
 * drives BillingRun with a callback that updates an optional progress window and returns whether
 * to go on. The run's log always goes to the read-only memo. On cancel or failure the handler
 * reports it and stops. On success it puts the charge count in the status bar and groups the slips
 * by bank account, calling the SlipPrinter given to the constructor once per account.
 */
#include "billing/frmFaturamento.h"

#include "billing/BillingRun.h"
#include "core/ContractBilling.h"
#include "forms/Dialogs.h"
#include "forms/StatusPanels.h"
#include "forms/WindowRegistry.h"
#include "system/Context.h"
#include "system/dtmSistema.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TfrmFaturamento::TfrmFaturamento(Context& context, QWidget* parent, SlipPrinter printer)
    : TmstMaster(context, QStringLiteral("TfrmFaturamento"), parent), m_printer(std::move(printer)) {
    setWindowTitle(QStringLiteral("Faturamento"));
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Referência"), this));
    edtReferencia = new QLineEdit(this);
    edtReferencia->setObjectName(QStringLiteral("edtReferencia"));
    // The mask only shapes the text as two digits, a slash and four digits; whether those digits
    // form a month is decided by BillingMonthOf when the button is clicked.
    edtReferencia->setInputMask(QStringLiteral("99/9999"));
    edtReferencia->setMaximumWidth(90);
    top->addWidget(edtReferencia);
    btnGerarFaturamento = new QPushButton(QStringLiteral("Gerar Faturamento"), this);
    btnGerarFaturamento->setObjectName(QStringLiteral("btnGerarFaturamento"));
    top->addWidget(btnGerarFaturamento);
    top->addStretch(1);
    clientLayout()->addLayout(top);
    mmoLog = new QPlainTextEdit(this);
    mmoLog->setObjectName(QStringLiteral("mmoLog"));
    mmoLog->setReadOnly(true);
    mmoLog->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    clientLayout()->addWidget(mmoLog, 1);
    connect(btnGerarFaturamento, &QPushButton::clicked, this, &TfrmFaturamento::btnGerarFaturamentoClick);
    resize(640, 480);
}

void TfrmFaturamento::appendLog(const QString& line) { mmoLog->appendPlainText(line); }

void TfrmFaturamento::btnGerarFaturamentoClick() {
    // An empty optional means the text is not a usable month; the warning is shown and focus
    // returns to the box so it can be corrected before anything runs.
    const std::optional<BillingMonth> month = BillingMonthOf(edtReferencia->text());
    if (!month) {
        dialogs().message(QStringLiteral("Referência inválida: informe o mês (01 a 12) e o ano do faturamento, "
                                         "como mm/aaaa."),
                          Dialogs::Kind::Warning);
        edtReferencia->setFocus();
        return;
    }
    BillingRun run(*sistema());
    // Billing a month twice was the costliest mistake of such runs: ask first.
    const int earlier = run.EarlierRunCount(*month);
    if (earlier > 0 && !dialogs().confirm(QStringLiteral("O faturamento de %1 já foi gerado (%2 cobranças). "
                                                         "Deseja gerar novamente?")
                                              .arg(month->TX_REFERENCIA)
                                              .arg(earlier)))
        return;

    // The program's progress window, with a button that cancels the run.
    QPointer<QWidget> gauge;
    // The progress window is created only when a registry exists and knows that window; otherwise
    // the run proceeds without one, and the callback below handles both cases.
    if (context().windows && context().windows->contains(QStringLiteral("TfrmGauge")))
        gauge = context().windows->create(QStringLiteral("TfrmGauge"), context(), this);
    // Each child may be missing from the created window, so every use of the label and the bar is
    // guarded separately.
    QLabel* message = gauge ? gauge->findChild<QLabel*>() : nullptr;
    QProgressBar* bar = gauge ? gauge->findChild<QProgressBar*>() : nullptr;
    bool cancelled = false;
    // Remembers whether a window was created, so that a null QPointer later means the window was
    // destroyed during the run rather than never made.
    const bool hadGauge = gauge;
    if (gauge) {
        gauge->setWindowTitle(QStringLiteral("Faturamento"));
        auto* cancel = new QPushButton(QStringLiteral("Cancelar"), gauge);
        cancel->setObjectName(QStringLiteral("btnCancelar"));
        if (gauge->layout())
            gauge->layout()->addWidget(cancel);
        // The flag is captured by reference; the button can only fire from processEvents inside
        // the run below, while this frame is still alive.
        connect(cancel, &QPushButton::clicked, gauge, [&cancelled] { cancelled = true; });
        // Modal, so the user can reach nothing but its cancel button while the run goes on.
        gauge->setWindowModality(Qt::ApplicationModal);
        gauge->show();
    }
    waitCursor();
    // The callback is called with the current contract's position, the total and the customer
    // name; for position 3 of 10 the bar shows 3 of 10 and the label reads "Contrato 3 de 10"
    // followed by the customer.
    const BillingRun::Outcome outcome = run.Run(*month, [&](int position, int count, const QString& customer) {
        if (bar) {
            bar->setMaximum(count);
            bar->setValue(position);
        }
        if (message)
            message->setText(QStringLiteral("Contrato %1 de %2\n%3").arg(position).arg(count).arg(customer));
        // With the modal progress window only its cancel button can be reached.
        QCoreApplication::processEvents(hadGauge ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        // Closing the progress window cancels the run too.
        return !cancelled && (!hadGauge || gauge);
    });
    restoreCursor();
    if (gauge) {
        // The attribute is read before closing because a window that deletes itself on close would
        // be gone afterwards; the QPointer is checked again before scheduling deletion.
        const bool deletes = gauge->testAttribute(Qt::WA_DeleteOnClose);
        gauge->close();
        if (!deletes && gauge)
            gauge->deleteLater();
    }

    // The run's log is shown whatever the outcome, before the cancelled and failed cases return.
    for (const QString& line : outcome.log)
        appendLog(line);
    if (outcome.status == BillingRun::Outcome::Status::Cancelled) {
        appendLog(QStringLiteral("Faturamento de %1 cancelado: nada foi gravado.").arg(month->TX_REFERENCIA));
        dialogs().message(QStringLiteral("Faturamento cancelado. Nenhuma cobrança foi gravada."),
                          Dialogs::Kind::Warning);
        return;
    }
    if (outcome.status == BillingRun::Outcome::Status::Failed) {
        appendLog(QStringLiteral("Faturamento de %1 não concluído: nada foi gravado.").arg(month->TX_REFERENCIA));
        dialogs().message(QStringLiteral("Ocorreu um erro no faturamento. Nenhuma cobrança foi gravada."),
                          Dialogs::Kind::Error);
        return;
    }
    stbStatus->setPanelText(0, QStringLiteral("Faturamento de %1: %2 cobranças")
                                   .arg(month->TX_REFERENCIA)
                                   .arg(outcome.billed));

    // The bank slips, one preview per receiving bank account.
    QMap<int, QList<int>> byAccount;
    QMap<int, QStringList> numbers;
    QMap<int, QString> names;
    for (const BillingRun::Slip& s : outcome.slips) {
        byAccount[s.ID_CONTABANCARIA] << s.ID_RECEBIMENTO;
        numbers[s.ID_CONTABANCARIA] << s.CD_CREDITO;
        names[s.ID_CONTABANCARIA] = s.TX_CONTA;
    }
    // The log names every account's slips; each account's then print in one preview.
    for (auto it = byAccount.cbegin(); it != byAccount.cend(); ++it) {
        appendLog(QStringLiteral("Boletos a imprimir - %1: %2 (%3)")
                      .arg(names[it.key()])
                      .arg(it.value().size())
                      .arg(numbers[it.key()].join(QStringLiteral(", "))));
        // The printer gets the account's receivables in the order their slips came from the run;
        // with no printer set, only the log lines appear.
        if (m_printer) m_printer(context(), it.key(), it.value(), this);
    }
}
