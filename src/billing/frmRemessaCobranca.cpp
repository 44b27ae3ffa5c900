/*
 * Lists, for the bank account chosen in the combo, the collection titles BankCollection reports as
 * pending, with a check box per row. It keeps a running count and total of the ticked titles and
 * writes the ticked ones into a remittance file for the account's CNAB layout. Row r of the grid
 * always describes m_titles[r], and combo index i describes m_accounts[i]; ticked() and
 * btnGerarClick rely on both. Every account change and every write attempt rebuilds the list from
 * BankCollection, which also clears all ticks.
 */
#include "billing/frmRemessaCobranca.h"

#include "core/Clock.h"
#include "core/Formats.h"
#include "forms/Dialogs.h"
#include "system/Context.h"
#include "system/dtmSistema.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Grid column indexes; their order matches the header labels set in the constructor and the cells
// filled in cmbContasChange.
enum Column { Marca, Cliente, Documento, NossoNumero, Vencimento, Valor, Pendencia };
}

TfrmRemessaCobranca::TfrmRemessaCobranca(Context& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_collection(*context.sistema) {
    setObjectName(QStringLiteral("frmRemessaCobranca"));
    setWindowTitle(QStringLiteral("Remessa de Cobrança"));
    resize(860, 520);

    cmbContas = new QComboBox(this);
    cmbContas->setObjectName(QStringLiteral("cmbContas"));
    lblLeiaute = new QLabel(this);
    grdTitulos = new QTableWidget(0, 7, this);
    grdTitulos->setObjectName(QStringLiteral("grdTitulos"));
    grdTitulos->setHorizontalHeaderLabels({QString(), QStringLiteral("Cliente"), QStringLiteral("Documento"),
                                           QStringLiteral("Nosso Número"), QStringLiteral("Vencimento"),
                                           QStringLiteral("Valor"), QStringLiteral("Pendência")});
    grdTitulos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdTitulos->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdTitulos->horizontalHeader()->setSectionResizeMode(Cliente, QHeaderView::Stretch);
    grdTitulos->verticalHeader()->hide();
    lblTotal = new QLabel(this);
    btnMarcarTodos = new QPushButton(QStringLiteral("Marcar Todos"), this);
    btnGerar = new QPushButton(QStringLiteral("Gerar Remessa"), this);
    btnFechar = new QPushButton(QStringLiteral("Fechar"), this);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Conta:"), this));
    top->addWidget(cmbContas, 1);
    top->addWidget(lblLeiaute);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblTotal, 1);
    buttons->addWidget(btnMarcarTodos);
    buttons->addWidget(btnGerar);
    buttons->addWidget(btnFechar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grdTitulos, 1);
    layout->addLayout(buttons);

    // Accounts are read once; they are added to the combo in list order, which keeps combo index
    // and list index equal.
    m_accounts = m_collection.accounts();
    for (const auto& a : m_accounts)
        cmbContas->addItem(a.description, a.id);
    connect(cmbContas, &QComboBox::currentIndexChanged, this, [this] { cmbContasChange(); });
    connect(grdTitulos, &QTableWidget::itemChanged, this, [this] { showTotal(); });
    connect(btnMarcarTodos, &QPushButton::clicked, this, [this] { btnMarcarTodosClick(); });
    connect(btnGerar, &QPushButton::clicked, this, [this] { btnGerarClick(); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    // Called directly because adding items before the connection does not run the handler; with no
    // accounts it leaves an empty grid and a zero count.
    cmbContasChange();
}

void TfrmRemessaCobranca::cmbContasChange() {
    const int i = cmbContas->currentIndex();
    m_titles.clear();
    // An index of -1, as with no accounts, leaves the list empty and the layout label blank.
    if (i >= 0 && i < m_accounts.size()) {
        const auto& a = m_accounts[i];
        // An account without a layout still lists its titles; the missing layout only blocks
        // generation later.
        lblLeiaute->setText(a.layoutSet ? cnab::LayoutName(a.layout) : QStringLiteral("sem leiaute de remessa"));
        m_titles = m_collection.pendingTitles(a);
    } else {
        lblLeiaute->clear();
    }
    // Without the blocker each new item would fire itemChanged and recompute the total once per
    // row; the total is computed once after the loop instead.
    const QSignalBlocker block(grdTitulos);
    grdTitulos->setRowCount(int(m_titles.size()));
    for (int r = 0; r < m_titles.size(); ++r) {
        const auto& p = m_titles[r];
        auto* mark = new QTableWidgetItem;
        // Only this column can be ticked; the other cells stay read-only under NoEditTriggers.
        mark->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        mark->setCheckState(Qt::Unchecked);
        grdTitulos->setItem(r, Marca, mark);
        grdTitulos->setItem(r, Cliente, new QTableWidgetItem(p.customer));
        grdTitulos->setItem(r, Documento, new QTableWidgetItem(p.title.documentNumber));
        grdTitulos->setItem(r, NossoNumero, new QTableWidgetItem(p.title.nossoNumero));
        grdTitulos->setItem(r, Vencimento, new QTableWidgetItem(formats::date(p.title.due)));
        auto* value = new QTableWidgetItem(p.title.value.toString());
        value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grdTitulos->setItem(r, Valor, value);
        grdTitulos->setItem(r, Pendencia, new QTableWidgetItem(p.missing));
    }
    showTotal();
}

// Walks m_titles by index and reads the matching row's check box, which exists because every row
// gets one when the grid is filled.
QList<BankCollection::Pending> TfrmRemessaCobranca::ticked() const {
    QList<BankCollection::Pending> list;
    for (int r = 0; r < m_titles.size(); ++r)
        if (grdTitulos->item(r, Marca)->checkState() == Qt::Checked)
            list << m_titles[r];
    return list;
}

// Sums the values of the ticked titles only; it runs after each check change and after each
// rebuild.
void TfrmRemessaCobranca::showTotal() {
    Money total;
    const auto list = ticked();
    for (const auto& p : list)
        total = total + p.title.value;
    lblTotal->setText(QStringLiteral("%1 título(s) marcado(s), total %2").arg(list.size()).arg(total.toString()));
}

// Toggles as a whole: when every row is ticked all are cleared, otherwise all are ticked. With two
// of three rows ticked, the click ticks the third.
void TfrmRemessaCobranca::btnMarcarTodosClick() {
    bool all = true;
    for (int r = 0; r < grdTitulos->rowCount(); ++r)
        all = all && grdTitulos->item(r, Marca)->checkState() == Qt::Checked;
    // The blocker stops one total per row; a single recomputation follows the loop.
    const QSignalBlocker block(grdTitulos);
    for (int r = 0; r < grdTitulos->rowCount(); ++r)
        grdTitulos->item(r, Marca)->setCheckState(all ? Qt::Unchecked : Qt::Checked);
    showTotal();
}

void TfrmRemessaCobranca::btnGerarClick() {
    Dialogs& dialogs = *m_context.dialogs;
    const int i = cmbContas->currentIndex();
    if (i < 0 || i >= m_accounts.size()) {
        dialogs.message(QStringLiteral("Escolha a conta bancária."), Dialogs::Kind::Warning);
        return;
    }
    const auto chosen = ticked();
    if (chosen.isEmpty()) {
        dialogs.message(QStringLiteral("Nenhum título marcado."), Dialogs::Kind::Warning);
        return;
    }
    const auto& account = m_accounts[i];
    // Checked before the file is chosen, so nothing is asked for a remittance that cannot go.
    cnab::Remittance check;
    check.layout = account.layout;
    check.beneficiary = account.beneficiary;
    for (const auto& p : chosen)
        check.titles << p.title;
    QStringList problems = cnab::Validate(check);
    if (!account.layoutSet)
        problems.prepend(QStringLiteral("Conta: sem leiaute de remessa (240 ou 400)"));
    if (!problems.isEmpty()) {
        dialogs.message(QStringLiteral("A remessa não foi gerada:\n") + problems.join(QLatin1Char('\n')),
                        Dialogs::Kind::Warning);
        return;
    }
    // The suggested name is in the home folder, as COB, the beneficiary's bank, an underscore and
    // today's date as ddMMyy, with the .REM extension.
    const QString fileName = dialogs.saveFileName(
        QStringLiteral("Remessa de Cobrança"), QStringLiteral("Arquivos de remessa (*.rem *.REM *.txt)"),
        QDir::home().filePath(QStringLiteral("COB%1_%2.REM")
                                  .arg(account.beneficiary.bank, Clock::today().toString(QStringLiteral("ddMMyy")))));
    // An empty name means the save dialog was cancelled; nothing is written and the ticks stay.
    if (fileName.isEmpty())
        return;
    const auto result = m_collection.writeRemittance(account, chosen, fileName);
    if (!result.written) {
        if (!result.problems.isEmpty())
            dialogs.message(QStringLiteral("A remessa não foi gerada:\n") + result.problems.join(QLatin1Char('\n')),
                            Dialogs::Kind::Warning);
        // The list is rebuilt even after a failed write, so it shows what BankCollection reports
        // as pending now.
        cmbContasChange();
        return;
    }
    QString text = QStringLiteral("Remessa %1 gerada em %2: %3 título(s), total %4.")
                       .arg(result.sequence)
                       .arg(QDir::toNativeSeparators(result.fileName))
                       .arg(result.titles)
                       .arg(result.total.toString());
    // Problems reported alongside a successful write are added under the summary rather than
    // blocking it.
    if (!result.problems.isEmpty())
        text += QLatin1Char('\n') + result.problems.join(QLatin1Char('\n'));
    dialogs.message(text, Dialogs::Kind::Information);
    cmbContasChange();
}
