// Deleting what is still in use is refused by the database; what belongs to a deleted row
// by rule goes with it, in one transaction.
#include "finance/QuennetFixture.h"

#include "db/DatasetModel.h"
#include "finance/FinanceWindows.h"
#include "finance/GridChoiceDelegate.h"
#include "finance/cadConfiguracaoFinanceira.h"
#include "forms/DBGrid.h"
#include "forms/DBNavigator.h"
#include "forms/WindowRegistry.h"
#include "system/Context.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Dialog text shown when the database refuses an operation on integrity grounds; the refused
// deletes below expect it.
const QString kIntegrity = QStringLiteral(
    "Houve uma violação de integridade no sistema. Não é possível realizar esta operação.");
// Shown after the integrity text when the bank-account window's delete is refused.
const QString kInUse =
    QStringLiteral("Este registro está sendo utilizado pelo sistema e não pode ser apagado");
// Confirmation asked before a delete from a window navigator; a test queues true in
// dialogs.answers to answer yes.
const QString kAskDelete = QStringLiteral("Deseja apagar este registro?");

class DeleteRulesTest : public QuennetFixture {
protected:
    // Every test here runs in mode "C", so customers and bank accounts get mirror accounts that
    // the deletes must deal with.
    void SetUp() override {
        QuennetFixture::SetUp();
        quennet->AccountSyncMode = QStringLiteral("C");
    }
    // A customer with a mirror account, a contact, a relation and a history entry.
    QVariant customerWithDetails(const QString& name) {
        // EXPECT is used instead of ASSERT because GoogleTest's ASSERT macros work only in
        // functions returning void. The contact is appended while the new customer is current, so
        // it takes that customer's key. The history row goes in by SQL with a key from GetNextId.
        EXPECT_TRUE(newCustomer(name));
        Dataset& c = quennet->tblClientes;
        const QVariant id = c.value(QStringLiteral("ID_CLIENTE"));
        Dataset& contacts = quennet->tblClientesContatos;
        if (!contacts.isActive()) contacts.open();
        EXPECT_TRUE(contacts.append());
        contacts.setValue(QStringLiteral("TX_NOME"), QStringLiteral("Contato de ") + name);
        EXPECT_TRUE(contacts.post());
        EXPECT_TRUE(
            exec(QStringLiteral(
                     "INSERT INTO CRM_CLIENTES_HISTORICO (ID_HISTORICO, ID_CLIENTE, TX_CONTATO) "
                     "VALUES (:H, :C, 'Ligação')"),
                 {{"H", sistema->GetNextId(QStringLiteral("CRM_CLIENTES_HISTORICO"))}, {"C", id}}));
        return id;
    }
    QVariant receivableFor(const QVariant& account, const QVariantMap& more = {}) {
        // Appends a receivable debiting the given account for 100.0, applies any extra fields,
        // posts, and returns the new key.
        Dataset& r = quennet->tblRecebimentos;
        if (!r.isActive()) r.open();
        EXPECT_TRUE(r.append());
        r.setValue(QStringLiteral("ID_CONTA_DEBITO"), account);
        r.setValue(QStringLiteral("VL_DOCUMENTO"), 100.0);
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            r.setValue(it.key(), it.value());
        EXPECT_TRUE(r.post());
        return r.value(QStringLiteral("ID_RECEBIMENTO"));
    }
};

TEST_F(DeleteRulesTest, ACustomerGoesWithItsDetailRowsAndItsMirrorAccount) {
    const QVariant keep = customerWithDetails(QStringLiteral("Fica"));
    const QVariant gone = customerWithDetails(QStringLiteral("Sai"));
    // Read while "Sai", the last customer created, is current, so this is the account of the
    // customer about to be deleted.
    const QVariant account = quennet->tblClientes.value(QStringLiteral("ID_PLANOCONTA"));
    // The relation row belongs to the kept customer but points through ID_RELACAO at the one being
    // deleted.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO CTR_CLIENTES_RELACOES (ID_ITEM, ID_CLIENTE, "
                                    "ID_RELACAO) VALUES (1, :A, :B)"),
                     {{"A", keep}, {"B", gone}}));

    ASSERT_TRUE(quennet->tblClientes.locate(QStringLiteral("ID_CLIENTE"), gone));
    ASSERT_TRUE(quennet->tblClientes.deleteRecord());
    // Deleting through the dataset shows no dialog at all, and nothing refuses it; if any dialog
    // did appear, its texts are printed.
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(count(QStringLiteral("CTR_CLIENTES")), 1);
    EXPECT_EQ(count(QStringLiteral("CTR_CLIENTES_CONTATOS"), QStringLiteral("ID_CLIENTE = :C"),
                    {{"C", gone}}),
              0);
    EXPECT_EQ(count(QStringLiteral("CRM_CLIENTES_HISTORICO"), QStringLiteral("ID_CLIENTE = :C"),
                    {{"C", gone}}),
              0);
    EXPECT_EQ(count(QStringLiteral("CTR_CLIENTES_RELACOES")), 0); // the relation to it went too
    EXPECT_EQ(count(QStringLiteral("CTR_PLANOCONTAS"), QStringLiteral("ID_PLANOCONTA = :A"),
                    {{"A", account}}),
              0);
    // The other customer keeps everything.
    EXPECT_EQ(count(QStringLiteral("CTR_CLIENTES_CONTATOS"), QStringLiteral("ID_CLIENTE = :C"),
                    {{"C", keep}}),
              1);
    EXPECT_EQ(count(QStringLiteral("CRM_CLIENTES_HISTORICO"), QStringLiteral("ID_CLIENTE = :C"),
                    {{"C", keep}}),
              1);
}

TEST_F(DeleteRulesTest, ACustomerWhoseAccountReceivablesUseIsNotDeletedAtAll) {
    const QVariant id = customerWithDetails(QStringLiteral("Devedor"));
    const QVariant account = quennet->tblClientes.value(QStringLiteral("ID_PLANOCONTA"));
    // The receivable debits the customer's mirror account, and that use is what blocks the
    // account's delete.
    receivableFor(account);
    // Clears the dialogs raised while building the data, so only those of the delete are compared.
    dialogs.clear();

    Dataset& c = quennet->tblClientes;
    ASSERT_TRUE(c.locate(QStringLiteral("ID_CLIENTE"), id));
    // The row count is kept to show that the list does not lose the row when the delete is undone.
    const int rows = c.recordCount();
    EXPECT_FALSE(c.deleteRecord());
    // The account delete was refused, so the customer's delete was undone with it.
    EXPECT_EQ(dialogs.texts(), QStringList{kIntegrity});
    EXPECT_FALSE(dialogs.ended);
    EXPECT_EQ(count(QStringLiteral("CTR_CLIENTES"), QStringLiteral("ID_CLIENTE = :C"), {{"C", id}}),
              1);
    EXPECT_EQ(count(QStringLiteral("CTR_CLIENTES_CONTATOS"), QStringLiteral("ID_CLIENTE = :C"),
                    {{"C", id}}),
              1);
    EXPECT_EQ(count(QStringLiteral("CRM_CLIENTES_HISTORICO"), QStringLiteral("ID_CLIENTE = :C"),
                    {{"C", id}}),
              1);
    EXPECT_EQ(count(QStringLiteral("CTR_PLANOCONTAS"), QStringLiteral("ID_PLANOCONTA = :A"),
                    {{"A", account}}),
              1);
    // The list still shows it, standing on it.
    EXPECT_EQ(c.recordCount(), rows);
    EXPECT_EQ(c.value(QStringLiteral("ID_CLIENTE")), id);
    EXPECT_EQ(c.state(), Dataset::State::Browse);

    // Once its receivables are gone it can go.
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM CTR_RECEBIMENTOS")));
    dialogs.clear();
    EXPECT_TRUE(c.deleteRecord());
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(count(QStringLiteral("CTR_PLANOCONTAS"), QStringLiteral("ID_PLANOCONTA = :A"),
                    {{"A", account}}),
              0);
}

TEST_F(DeleteRulesTest, ReferencesInUseRefuseTheDeleteAndDetailsGoWithTheirMaster) {
    // A payment method with its allowed term and its fee per cost centre.
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO CTR_PRAZOSRECEBIMENTO (ID_PRAZORECEBIMENTO, TX_DESCRICAO, TP_PRAZO) "
        "VALUES (1, '30 dias', 'P')")));
    ASSERT_TRUE(
        exec(QStringLiteral("INSERT INTO CTR_CENTROSCUSTO (ID_CENTROCUSTO, TX_TITULO, TP_SITUACAO) "
                            "VALUES (1, 'Loja', 'A')")));
    // Each method gets one allowed term and one fee row. Both use the method's key as their own
    // ID_ITEM and point at term 1 and centre 1.
    auto method = [&](int id, const char* name) {
        EXPECT_TRUE(exec(
            QStringLiteral("INSERT INTO CTR_FORMASRECEBIMENTO (ID_FORMARECEBIMENTO, TX_DESCRICAO) "
                           "VALUES (:ID, :N)"),
            {{"ID", id}, {"N", QString::fromUtf8(name)}}));
        EXPECT_TRUE(
            exec(QStringLiteral(
                     "INSERT INTO CTR_FORMASRECEBIMENTO_PRAZOS (ID_ITEM, ID_FORMARECEBIMENTO, "
                     "ID_PRAZORECEBIMENTO) VALUES (:ID, :ID, 1)"),
                 {{"ID", id}}));
        EXPECT_TRUE(exec(
            QStringLiteral("INSERT INTO CTR_FORMASRECEBIMENTO_TAXAS (ID_ITEM, ID_FORMARECEBIMENTO, "
                           "ID_CENTROCUSTO) VALUES (:ID, :ID, 1)"),
            {{"ID", id}}));
    };
    method(1, "Boleto");
    method(2, "Cheque");
    ASSERT_TRUE(newCustomer(QStringLiteral("Cliente")));
    // The receivable uses method 1, centre 1 and term 1, so those three and the customer's account
    // are all in use.
    receivableFor(quennet->tblClientes.value(QStringLiteral("ID_PLANOCONTA")),
                  {{"ID_FORMA_CREDITO", 1}, {"ID_CENTROCUSTO", 1}, {"ID_PRAZORECEBIMENTO", 1}});
    dialogs.clear();

    Dataset& methods = quennet->tblFormasRecebimento;
    // Refreshed because the methods were inserted by SQL after the dataset was opened.
    ASSERT_TRUE(methods.refresh());
    // Used by a receivable: refused, details kept.
    ASSERT_TRUE(methods.locate(QStringLiteral("ID_FORMARECEBIMENTO"), 1));
    EXPECT_FALSE(methods.deleteRecord());
    EXPECT_EQ(dialogs.texts(), QStringList{kIntegrity});
    EXPECT_EQ(count(QStringLiteral("CTR_FORMASRECEBIMENTO_PRAZOS"),
                    QStringLiteral("ID_FORMARECEBIMENTO = 1")),
              1);
    EXPECT_EQ(count(QStringLiteral("CTR_FORMASRECEBIMENTO_TAXAS"),
                    QStringLiteral("ID_FORMARECEBIMENTO = 1")),
              1);
    // Unused: goes with its allowed terms and fees.
    dialogs.clear();
    ASSERT_TRUE(methods.locate(QStringLiteral("ID_FORMARECEBIMENTO"), 2));
    EXPECT_TRUE(methods.deleteRecord());
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(count(QStringLiteral("CTR_FORMASRECEBIMENTO_PRAZOS"),
                    QStringLiteral("ID_FORMARECEBIMENTO = 2")),
              0);
    EXPECT_EQ(count(QStringLiteral("CTR_FORMASRECEBIMENTO_TAXAS"),
                    QStringLiteral("ID_FORMARECEBIMENTO = 2")),
              0);

    // A term, a cost centre or an account in use cannot go either.
    const struct {
        const char* sql;
    } refused[] = {
        {"DELETE FROM CTR_PRAZOSRECEBIMENTO WHERE ID_PRAZORECEBIMENTO = 1"},
        {"DELETE FROM CTR_CENTROSCUSTO WHERE ID_CENTROCUSTO = 1"},
        {"DELETE FROM CTR_PLANOCONTAS"},
    };
    // Direct SQL deletes show that the refusal comes from the database itself: each one fails with
    // the foreign-key error code, with no window or dataset involved.
    for (const auto& r : refused) {
        dialogs.clear();
        EXPECT_FALSE(exec(QString::fromLatin1(r.sql))) << r.sql;
        EXPECT_EQ(sistema->connection().lastError().firstCode(), dbcodes::kForeignKey) << r.sql;
    }
}

// Key presses as the keyboard delivers them, to whatever has the focus.
void press(QWidget* target, int key, const QString& text = {}) {
    // sendEvent delivers each event synchronously to target, press and then release; processEvents
    // then runs what the handlers queued, such as focus changes or an opened editor.
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &up);
    QApplication::processEvents();
}

// Drives the same delete rules, in mode "C", through the financial configuration window and its
// grids and navigators.
class ConfiguracaoFinanceiraTest : public DeleteRulesTest {
protected:
    void SetUp() override {
        DeleteRulesTest::SetUp();
        // Window classes are registered first so that create can build one from its class name.
        FinanceWindows::registerAll(windows);
        context.dialogs = &dialogs;
        context.sistema = sistema.get();
        context.quennet = quennet.get();
        context.windows = &windows;
        // create returns a generic widget; qobject_cast yields null if it is not this window type,
        // which the next assertion catches.
        w.reset(qobject_cast<TcadConfiguracaoFinanceira*>(
            windows.create(QStringLiteral("TcadConfiguracaoFinanceira"), context, nullptr)));
        ASSERT_NE(w, nullptr);
        // The window is shown and made active so keyboard events and focus behave as for a user;
        // dialogs raised while opening are then cleared.
        w->show();
        QApplication::setActiveWindow(w.get());
        w->activateWindow();
        QApplication::processEvents();
        dialogs.clear();
    }
    void TearDown() override {
        // The window is closed and destroyed before the base teardown, while the datasets it uses
        // still exist.
        if (w) w->close();
        w.reset();
        DeleteRulesTest::TearDown();
    }
    // Returns the grid column that shows field, or -1 when none does.
    int column(DBGrid* grid, const char* field) {
        const auto& columns = grid->datasetModel()->columns();
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].field == QLatin1String(field)) return i;
        return -1;
    }
    // Chooses an entry of a code-list cell with the keyboard: F2 opens the list, the first
    // letter picks the entry, Enter hands it to the row.
    void choose(DBGrid* grid, int row, const char* field, const QString& letter) {
        // The grid takes focus first so that F2 reaches it. The editor F2 opens must then hold the
        // focus and be a combo box. The key code is the letter upper-cased, with the typed text
        // passed as given.
        grid->setFocus();
        grid->setCurrentIndex(grid->datasetModel()->index(row, column(grid, field)));
        press(grid, Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(qobject_cast<QComboBox*>(editor), nullptr);
        press(editor, letter.at(0).toUpper().unicode(), letter);
        // No Enter: the navigator's button hands the open cell over before it acts.
    }
    WindowRegistry windows;
    Context context;
    std::unique_ptr<TcadConfiguracaoFinanceira> w;
};

TEST_F(ConfiguracaoFinanceiraTest, DeletingABankAccountAsksFirstAndIsRefusedWhileItReceivesMoney) {
    Dataset& banks = quennet->tblContasBancarias;
    // Both banks are saved through the dataset, so each gets a mirror account in mode "C".
    for (const char* name : {"Banco Usado", "Banco Livre"}) {
        ASSERT_TRUE(banks.append());
        banks.setValue(QStringLiteral("TX_DESCRICAO"), QString::fromUtf8(name));
        ASSERT_TRUE(banks.post());
    }
    ASSERT_TRUE(banks.locate(QStringLiteral("TX_DESCRICAO"), QStringLiteral("Banco Usado")));
    const QVariant used = banks.value(QStringLiteral("ID_PLANOCONTA"));
    ASSERT_TRUE(newCustomer(QStringLiteral("Pagador")));
    // The receivable credits the first bank's mirror account, which puts that account in use.
    receivableFor(quennet->tblClientes.value(QStringLiteral("ID_PLANOCONTA")),
                  {{"ID_CONTA_CREDITO", used}});
    // Page index 2 holds the bank-account grid and its navigator.
    w->pgcPaginas->setCurrentIndex(2);
    dialogs.clear();
    const int accounts = count(QStringLiteral("CTR_PLANOCONTAS"));

    // No: nothing happens.
    w->navContasBancarias->button(DBNavigator::Delete)->click();
    // No answer is queued, so the confirmation comes back as no and no row is deleted.
    EXPECT_EQ(dialogs.texts(), QStringList{kAskDelete});
    EXPECT_EQ(count(QStringLiteral("CTR_CONTASBANCARIAS")), 2);

    // Yes on the account receivables are paid into: refused, bank row and mirror kept.
    dialogs.clear();
    dialogs.answers.enqueue(true);
    w->navContasBancarias->button(DBNavigator::Delete)->click();
    // Yes leads to the database refusal, shown as the integrity text followed by the in-use text.
    // The bank row, its mirror and the grid's two rows all stay.
    EXPECT_EQ(dialogs.texts(), (QStringList{kAskDelete, kIntegrity, kInUse}));
    EXPECT_EQ(count(QStringLiteral("CTR_CONTASBANCARIAS")), 2);
    EXPECT_EQ(count(QStringLiteral("CTR_PLANOCONTAS")), accounts);
    EXPECT_EQ(banks.value(QStringLiteral("TX_DESCRICAO")).toString(),
              QStringLiteral("Banco Usado"));
    EXPECT_EQ(w->grdContasBancarias->datasetModel()->rowCount(), 2);

    // The unused one goes, with its mirror account.
    ASSERT_TRUE(banks.locate(QStringLiteral("TX_DESCRICAO"), QStringLiteral("Banco Livre")));
    dialogs.clear();
    dialogs.answers.enqueue(true);
    w->navContasBancarias->button(DBNavigator::Delete)->click();
    EXPECT_EQ(dialogs.texts(), QStringList{kAskDelete});
    EXPECT_EQ(count(QStringLiteral("CTR_CONTASBANCARIAS")), 1);
    // The unused bank is deleted and takes exactly one account with it, its mirror.
    EXPECT_EQ(count(QStringLiteral("CTR_PLANOCONTAS")), accounts - 1);
    EXPECT_FALSE(dialogs.ended);
}

TEST_F(ConfiguracaoFinanceiraTest,
       BankAccountsTakeTheirCollectionDocumentAndInactiveCentresAreListed) {
    // The collection document of a bank account, chosen in its grid with the keyboard.
    w->pgcPaginas->setCurrentIndex(2);
    // Insert through the navigator puts the bank dataset in Insert with a new row in the grid.
    w->navContasBancarias->button(DBNavigator::Insert)->click();
    Dataset& banks = quennet->tblContasBancarias;
    ASSERT_EQ(banks.state(), Dataset::State::Insert);
    DBGrid* grid = w->grdContasBancarias;
    ASSERT_GE(column(grid, "TP_COBRANCA"), 0);
    // The TP_COBRANCA column is edited through a GridChoiceDelegate, whose textOf maps each stored
    // code to its label.
    auto* choices =
        qobject_cast<GridChoiceDelegate*>(grid->itemDelegateForColumn(column(grid, "TP_COBRANCA")));
    ASSERT_NE(choices, nullptr);
    EXPECT_EQ(choices->textOf(QStringLiteral("B")), QStringLiteral("Boleto"));
    EXPECT_EQ(choices->textOf(QStringLiteral("C")), QStringLiteral("Carnê"));
    EXPECT_EQ(choices->textOf(QStringLiteral("F")), QStringLiteral("Formulário"));
    // Typing c picks Carnê, whose code C is the one that gets stored.
    choose(grid, banks.recNo(), "TP_COBRANCA", QStringLiteral("c"));
    // Post is clicked with the combo still open; the stored C shows the navigator took the value
    // from the open editor.
    w->navContasBancarias->button(DBNavigator::Post)->click();
    EXPECT_EQ(banks.state(), Dataset::State::Browse);
    EXPECT_EQ(scalar(QStringLiteral("SELECT TP_COBRANCA FROM CTR_CONTASBANCARIAS")).toString(),
              QStringLiteral("C"));

    // Cost centres: an inactive one is listed and can be made active again.
    ASSERT_TRUE(exec(
        QStringLiteral("INSERT INTO CTR_CENTROSCUSTO (ID_CENTROCUSTO, CD_CLASSIFICACAO, TX_TITULO, "
                       "TP_SITUACAO) VALUES (1, '01', 'Matriz', 'A')")));
    ASSERT_TRUE(exec(
        QStringLiteral("INSERT INTO CTR_CENTROSCUSTO (ID_CENTROCUSTO, CD_CLASSIFICACAO, TX_TITULO, "
                       "TP_SITUACAO) VALUES (2, '02', 'Filial Fechada', 'I')")));
    w->pgcPaginas->setCurrentIndex(4);
    w->activateWindow();
    QApplication::processEvents();
    w->navCentrosCusto->button(DBNavigator::Refresh)->click();
    DBGrid* centres = w->grdCentrosCusto;
    // The grid counts both centres, the inactive one included, while tblCentrosCusto, the
    // selectors' list, lacks centre 2.
    ASSERT_EQ(centres->datasetModel()->rowCount(), 2);
    EXPECT_FALSE(quennet->tblCentrosCusto.locate(QStringLiteral("ID_CENTROCUSTO"),
                                                 2)); // selectors: active only
    // The grid row is found through tblCentrosCustoTodos, the dataset that holds every centre, and
    // its recNo is passed to choose.
    Dataset& all = quennet->tblCentrosCustoTodos;
    ASSERT_TRUE(all.locate(QStringLiteral("ID_CENTROCUSTO"), 2));
    choose(centres, all.recNo(), "TP_SITUACAO", QStringLiteral("a"));
    // Enter on the last column moves on to a new row; the choice goes with the row it was
    // made in, and the untouched new row is dropped by Cancelar.
    press(QApplication::focusWidget(), Qt::Key_Return);
    // Enter opened a new row, yet the chosen A has already been written for centre 2.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT TP_SITUACAO FROM CTR_CENTROSCUSTO WHERE ID_CENTROCUSTO = 2"))
            .toString(),
        QStringLiteral("A"));
    // Cancel drops the untouched row, leaving the dataset in Browse with centre 2 still active in
    // the table.
    w->navCentrosCusto->button(DBNavigator::Cancel)->click();
    EXPECT_EQ(all.state(), Dataset::State::Browse);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT TP_SITUACAO FROM CTR_CENTROSCUSTO WHERE ID_CENTROCUSTO = 2"))
            .toString(),
        QStringLiteral("A"));
    // The selectors' list follows at once.
    EXPECT_TRUE(quennet->tblCentrosCusto.locate(QStringLiteral("ID_CENTROCUSTO"), 2));

    // Deleting asks first here too.
    dialogs.clear();
    // No answer is queued, so the confirmation is declined and both centres remain.
    w->navCentrosCusto->button(DBNavigator::Delete)->click();
    EXPECT_EQ(dialogs.texts(), QStringList{kAskDelete});
    EXPECT_EQ(count(QStringLiteral("CTR_CENTROSCUSTO")), 2);
}

} // namespace
