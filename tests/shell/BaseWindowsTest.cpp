/*
 * Exercises the shell's base windows (the registration window TmstCadastro, the list window
 * TmstLista and a plain TmstMaster) through small descendants built the way real windows are. Each
 * test gets a fixture database with three technicians and a key counter. It opens a Tecnicos
 * dataset over that database, builds a window bound to the dataset, and then clicks navigator
 * buttons or sends keys. Meanwhile the fixture's dialogs record every message and hand out queued
 * Yes/No answers. Results are read from the dataset's state and straight from the database with
 * scalar, so a test can tell a pending edit from a stored one.
 */
#include "ShellFixture.h"
#include "support/QtPrinters.h"

#include "db/Dataset.h"
#include "db/DatasetModel.h"
#include "forms/DBCheckBox.h"
#include "forms/DBComboBox.h"
#include "forms/DBEdit.h"
#include "forms/DBGrid.h"
#include "forms/DBMemo.h"
#include "forms/StatusPanels.h"
#include "forms/mstCadastro.h"
#include "forms/mstLista.h"
#include "system/DatasetConventions.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The registration window's refusal text, compared verbatim including the final period; the list
// test further down expects a differently worded text and uses its own literal.
const QString kPending =
    QStringLiteral("Existem alterações pendentes, clique em CONFIRMAR ou CANCELAR.");

// The technicians as a data module would hold them: key and stamp on insert and post.
class Tecnicos {
public:
    // The ORDER BY TX_NOME puts the seeded rows in the order TECNICO 1, 2, 3, which the tests rely
    // on when Next lands on TECNICO 2.
    explicit Tecnicos(TdtmSistema& s) : tbl(s.connection()) {
        tbl.setSql(QStringLiteral("SELECT * FROM SRV_TECNICOS ORDER BY TX_NOME"));
        // New rows take their key from the SRV_TECNICOS counter; with the counter seeded at 5000
        // by SetUp, an inserted technician cannot collide with ids 1 to 3 or with the ids 4 to
        // 1234 that the list test adds.
        conventions::keyOnInsert(tbl, s, QStringLiteral("ID_TECNICO"),
                                 QStringLiteral("SRV_TECNICOS"));
        // Each post stamps the row, and the status panel tests read that stamp back as writer and
        // time.
        conventions::stampOnPost(tbl, s);
    }
    Dataset tbl;
};

// A registration window as descendants build one: fields on the "&Cadastro" page.
class TcadTeste : public TmstCadastro {
public:
    // Lays the five data controls out on TabSheet1, the registration page, then gives the window
    // ds as its record dataset and binds each control to a column. The combo shows captions but
    // stores codes, so choosing "Atendente" writes "A". The memo is bound to TX_NOME, the same
    // column as edtNome.
    TcadTeste(Context& c, Dataset* ds) : TmstCadastro(c, QStringLiteral("TcadTeste")) {
        setWindowTitle(QStringLiteral("Cadastro de Técnicos"));
        auto* fields = new QVBoxLayout(TabSheet1);
        edtNome = new DBEdit(TabSheet1);
        edtFuncionario = new DBEdit(TabSheet1);
        cboTipo = new DBComboBox(TabSheet1);
        cboTipo->setChoices({{QStringLiteral("Técnico"), QStringLiteral("T")},
                             {QStringLiteral("Atendente"), QStringLiteral("A")}});
        chkAtivo = new DBCheckBox(QStringLiteral("Ativo"), TabSheet1);
        memo = new DBMemo(TabSheet1);
        for (QWidget* w : {static_cast<QWidget*>(edtNome), static_cast<QWidget*>(edtFuncionario),
                           static_cast<QWidget*>(cboTipo), static_cast<QWidget*>(chkAtivo),
                           static_cast<QWidget*>(memo)})
            fields->addWidget(w);
        setRecordDataset(ds);
        edtNome->bind(ds, QStringLiteral("TX_NOME"));
        edtFuncionario->bind(ds, QStringLiteral("ID_FUNCIONARIO"));
        cboTipo->bind(ds, QStringLiteral("TP_TECNICO"));
        // One click on the checkbox of a new record stores "S" here, as the insert test checks.
        chkAtivo->bind(ds, QStringLiteral("TP_SITUACAO"));
        memo->bind(ds, QStringLiteral("TX_NOME"));
    }
    // Returns a single navigator button so the tests can click it as a user would.
    QPushButton* nav(DBNavigator::Button b) { return navPrincipal->button(b); }
    DBEdit* edtNome;
    DBEdit* edtFuncionario;
    DBComboBox* cboTipo;
    DBCheckBox* chkAtivo;
    DBMemo* memo;
};

// Seeds three active technicians (ids 1 to 3, type 'T', situation 'S') and the key counter, then
// opens the Tecnicos dataset.
class BaseWindows : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(
                exec(QStringLiteral(
                         "INSERT INTO SRV_TECNICOS (ID_TECNICO, TX_NOME, TP_TECNICO, TP_SITUACAO) "
                         "VALUES (:ID, :NOME, 'T', 'S')"),
                     {{"ID", i}, {"NOME", QStringLiteral("TECNICO %1").arg(i)}}));
        // The counter goes on after the rows already there.
        ASSERT_TRUE(exec(QStringLiteral(
            "INSERT INTO SIS_CODIGOS (TX_TABELA, ID_CODIGO) VALUES ('SRV_TECNICOS', 5000)")));
        // Created only after the rows exist, so the open below already sees all three.
        tecnicos = std::make_unique<Tecnicos>(*sistema);
        ASSERT_TRUE(tecnicos->tbl.open());
    }
    std::unique_ptr<Tecnicos> tecnicos;
};

// Once typing has started an edit, every navigator move, Insert, Delete, Refresh and closing the
// window are refused with kPending; only Cancel ends the edit, after its own question.
TEST_F(BaseWindows, RegistrationRefusesEverythingButConfirmOrCancelWhileEditing) {
    TcadTeste w(context, &tecnicos->tbl);
    ui::showActive(&w);
    EXPECT_EQ(w.pcClientes->currentIndex(), 0);
    EXPECT_EQ(w.pcClientes->tabText(0), QStringLiteral("&Cadastro"));
    EXPECT_EQ(w.pcClientes->tabText(1), QStringLiteral("&Procurar"));
    // findChildren returns the buttons in creation order; a registration window shows all ten,
    // including Anterior and Próximo, which the list window lacks.
    QStringList captions;
    for (auto* b : w.navPrincipal->findChildren<QPushButton*>())
        captions << b->text();
    EXPECT_EQ(captions, QStringList({"Primeiro", "Anterior", "Próximo", "Último", "Adicionar",
                                     "Modificar", "Confirmar", "Cancelar", "Apagar", "Atualizar"}));

    // Next moves from the first row to the second; recNo 1 below is that position, which is
    // checked to stay put while moves are refused.
    w.nav(DBNavigator::Next)->click();
    ASSERT_EQ(tecnicos->tbl.value("TX_NOME").toString(), QStringLiteral("TECNICO 2"));
    w.edtNome->setFocus();
    w.edtNome->selectAll();
    ui::type(w.edtNome, QStringLiteral("NOVO NOME"));
    ASSERT_TRUE(tecnicos->tbl.isEditing()); // typing starts the edit

    // Every way off the record is refused with the same message.
    for (DBNavigator::Button b : {DBNavigator::Next, DBNavigator::First, DBNavigator::Insert,
                                  DBNavigator::Delete, DBNavigator::Refresh}) {
        // Cleared on every pass so that each refused button is counted with exactly one message.
        dialogs.clear();
        w.nav(b)->click();
        // The streamed caption names the button whose check failed.
        EXPECT_EQ(dialogs.texts(), QStringList{kPending}) << DBNavigator::caption(b).toStdString();
        EXPECT_EQ(dialogs.shown.value(0).kind, Dialogs::Kind::Confirmation);
        EXPECT_TRUE(tecnicos->tbl.isEditing());
        EXPECT_EQ(tecnicos->tbl.recNo(), 1);
    }
    dialogs.clear();
    // Closing while editing is refused as well: the window stays visible after the same message.
    w.close();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(dialogs.texts(), QStringList{kPending});

    // Cancel answered No keeps what was typed; Yes throws it away.
    dialogs.clear();
    // The queued false answers the Cancel question with No.
    dialogs.answers.enqueue(false);
    w.nav(DBNavigator::Cancel)->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Deseja cancelar as modificações?")});
    EXPECT_TRUE(tecnicos->tbl.isEditing());
    EXPECT_EQ(w.edtNome->text(), QStringLiteral("NOVO NOME"));
    dialogs.answers.enqueue(true);
    w.nav(DBNavigator::Cancel)->click();
    EXPECT_FALSE(tecnicos->tbl.isEditing());
    // Yes restores the field from the record, and the database never saw NOVO NOME because nothing
    // was posted.
    EXPECT_EQ(w.edtNome->text(), QStringLiteral("TECNICO 2"));
    EXPECT_EQ(scalar("SELECT TX_NOME FROM SRV_TECNICOS WHERE ID_TECNICO = 2").toString(),
              QStringLiteral("TECNICO 2"));

    // Not editing: the window closes without a word.
    dialogs.clear();
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

// An inserted technician is posted with every control's value, including the box that still has
// the focus when Confirm is clicked.
TEST_F(BaseWindows, ConfirmHandsOverTheFieldBeingTypedAndStampsTheWriter) {
    TcadTeste w(context, &tecnicos->tbl);
    ui::showActive(&w);
    w.nav(DBNavigator::Insert)->click();
    ASSERT_EQ(tecnicos->tbl.state(), Dataset::State::Insert);
    w.edtNome->setFocus();
    ui::type(w.edtNome, QStringLiteral("ANA"));
    w.edtFuncionario->setFocus();
    ui::type(w.edtFuncionario, QStringLiteral("42")); // a number is written when the box is left
    ASSERT_TRUE(w.cboTipo->choose(QStringLiteral("Atendente")));
    w.chkAtivo->click();
    // Focus goes back into a box so that Confirm is pressed while a field is focused, the case
    // this test covers.
    w.edtFuncionario->setFocus();
    w.nav(DBNavigator::Post)->click();
    ASSERT_EQ(tecnicos->tbl.state(), Dataset::State::Browse);
    // The key was assigned on insert from the counter, so it is read from the dataset instead of
    // being assumed.
    const int id = tecnicos->tbl.value("ID_TECNICO").toInt();
    EXPECT_EQ(scalar("SELECT ID_FUNCIONARIO FROM SRV_TECNICOS WHERE ID_TECNICO = :ID", {{"ID", id}})
                  .toInt(),
              42);
    EXPECT_EQ(scalar("SELECT TP_TECNICO FROM SRV_TECNICOS WHERE ID_TECNICO = :ID", {{"ID", id}})
                  .toString(),
              "A");
    EXPECT_EQ(scalar("SELECT TP_SITUACAO FROM SRV_TECNICOS WHERE ID_TECNICO = :ID", {{"ID", id}})
                  .toString(),
              "S");
    // The stamp written on post reaches panel 1; only the start of the text is checked.
    EXPECT_TRUE(w.stbStatus->panelText(1).startsWith(QStringLiteral("MASTER - ")))
        << w.stbStatus->panelText(1).toStdString();
    EXPECT_EQ(w.stbStatus->panelCount(), 5);
}

// Delete always asks first. A No leaves all three rows, a refusal by beforeDelete adds the
// registration window's refusal message, and with the hook removed a Yes deletes one row.
TEST_F(BaseWindows, DeleteAsksAndReportsARefusal) {
    TcadTeste w(context, &tecnicos->tbl);
    ui::showActive(&w);
    dialogs.answers.enqueue(false);
    w.nav(DBNavigator::Delete)->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Deseja apagar este registro?")});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM SRV_TECNICOS").toInt(), 3);

    tecnicos->tbl.beforeDelete = [](Dataset&) { return false; }; // the data module refuses
    dialogs.clear();
    dialogs.answers.enqueue(true);
    w.nav(DBNavigator::Delete)->click();
    EXPECT_EQ(dialogs.texts(),
              QStringList({QStringLiteral("Deseja apagar este registro?"),
                           QStringLiteral("Este registro está sendo utilizado pelo sistema ou "
                                          "contém dependências e não pode ser apagado")}));
    // With the hook removed, the next Yes deletes for real and leaves 2 rows.
    tecnicos->tbl.beforeDelete = nullptr;
    dialogs.clear();
    dialogs.answers.enqueue(true);
    w.nav(DBNavigator::Delete)->click();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM SRV_TECNICOS").toInt(), 2);
}

// Enter acts like Tab unless the focused control keeps it; Esc leaves a registration window open
// but closes a plain TmstMaster.
TEST_F(BaseWindows, EnterMovesOnUnlessTheControlKeepsItAndEscDependsOnTheWindow) {
    TcadTeste w(context, &tecnicos->tbl);
    ui::showActive(&w);
    w.edtNome->setFocus();
    ui::key(w.edtNome, Qt::Key_Return);
    EXPECT_EQ(ui::focused(), w.edtFuncionario);

    w.edtNome->setTag(1); // keeps Enter
    w.edtNome->setFocus();
    ui::key(w.edtNome, Qt::Key_Return);
    EXPECT_EQ(ui::focused(), w.edtNome);

    w.memo->setFocus();
    // The Return key carries "\r" as text, so the memo, which keeps Enter, inserts a line break.
    ui::key(w.memo, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(ui::focused(), w.memo);
    EXPECT_TRUE(w.memo->toPlainText().contains(QLatin1Char('\n')));
    // Cancelled so that any change the memo's line break made to the record is dropped before the
    // Esc checks.
    tecnicos->tbl.cancel();

    // Esc does nothing in a registration window...
    w.edtFuncionario->setFocus();
    ui::key(w.edtFuncionario, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());

    // ...and closes a plain one.
    TmstMaster plain(context, QStringLiteral("TfrmPlano"));
    // Constructing the plain window records its name as the current form; its title is "Master"
    // with a trailing space.
    EXPECT_EQ(sistema->CurrentFormName, QStringLiteral("TfrmPlano"));
    EXPECT_EQ(plain.windowTitle(), QStringLiteral("Master "));
    auto* a = new QLineEdit(&plain);
    auto* b = new QLineEdit(&plain);
    auto* btn = new QPushButton(QStringLiteral("Botão"), &plain);
    int clicks = 0;
    QObject::connect(btn, &QPushButton::clicked, [&] { ++clicks; });
    ui::showActive(&plain);
    a->setFocus();
    ui::key(a, Qt::Key_Return);
    EXPECT_EQ(ui::focused(), b);
    btn->setFocus();
    ui::key(btn, Qt::Key_Return); // a plain button never keeps Enter
    // Enter on the button moved the focus on without clicking it.
    EXPECT_EQ(clicks, 0);
    EXPECT_NE(ui::focused(), btn);
    ui::key(ui::focused(), Qt::Key_Escape);
    EXPECT_FALSE(plain.isVisible());
}

// Panel 1 shows the first two words of the writer's name and the update time in day/month/year
// order; panel 4 shows the identification found for the window title in QLT_IDENTIFICACOES.
TEST_F(BaseWindows, StatusPanelsShowTheWriterAndTheDocumentIdentification) {
    ASSERT_TRUE(exec("INSERT INTO SIS_USUARIOS (ID_USUARIO, TX_NOME, TX_USUARIO) VALUES (77, "
                     "'JOSEFINA DA SILVA SAURO', 'JO')"));
    ASSERT_TRUE(exec("UPDATE SRV_TECNICOS SET ID_USUARIO = 77, DT_ATUALIZACAO = '2026-03-04 "
                     "10:20:30' WHERE ID_TECNICO = 1"));
    // User 999 has no SIS_USUARIOS row, so for this technician the panel shows only the time.
    ASSERT_TRUE(exec("UPDATE SRV_TECNICOS SET ID_USUARIO = 999, DT_ATUALIZACAO = '2026-03-05 "
                     "08:00:00' WHERE ID_TECNICO = 2"));
    ASSERT_TRUE(
        exec("INSERT INTO QLT_IDENTIFICACOES (ID_IDENTIFICACAO, TX_FORMULARIO, TX_IDENTIFICACAO) "
             "VALUES (1, 'Cadastro de Técnicos', 'FQ-07 rev. 2')"));
    TcadTeste w(context, &tecnicos->tbl);
    ui::showActive(&w);
    // Activation is triggered explicitly here rather than left to the platform.
    w.FormActivate();
    EXPECT_EQ(w.stbStatus->panelText(1), QStringLiteral("JOSEFINA DA - 04/03/2026 10:20:30"));
    EXPECT_EQ(w.stbStatus->panelText(4), QStringLiteral("FQ-07 rev. 2"));
    w.nav(DBNavigator::Next)->click();
    EXPECT_EQ(w.stbStatus->panelText(1), QStringLiteral("05/03/2026 08:00:00")); // writer gone

    w.setWindowTitle(QStringLiteral("Sem Identificação"));
    TcadTeste other(context, &tecnicos->tbl);
    // No QLT_IDENTIFICACOES row has this title, so panel 4 stays empty; `other` is never shown and
    // fills its panels through FormActivate alone.
    other.setWindowTitle(QStringLiteral("Sem Identificação"));
    other.FormActivate();
    EXPECT_EQ(other.stbStatus->panelText(4), QString());
}

// A row changed outside the dataset shows up after FormActivate; the new name starts with "AAA",
// so the ORDER BY puts it first, where first() finds it.
TEST_F(BaseWindows, ActivationShowsWhatOtherWorkstationsWrote) {
    TcadTeste w(context, &tecnicos->tbl);
    ui::showActive(&w);
    ASSERT_TRUE(exec("UPDATE SRV_TECNICOS SET TX_NOME = 'AAA OUTRA ESTACAO' WHERE ID_TECNICO = 3"));
    w.FormActivate();
    tecnicos->tbl.first();
    EXPECT_EQ(w.edtNome->text(), QStringLiteral("AAA OUTRA ESTACAO"));
}

// Switching to the "&Procurar" page puts the focus in the search box. Typing "tecnico 3" in lower
// case still lands on TECNICO 3, so the search ignores case.
TEST_F(BaseWindows, SearchPageFindsByTheStartOfTheName) {
    TcadTeste w(context, &tecnicos->tbl);
    ui::showActive(&w);
    w.pcClientes->setCurrentIndex(1);
    EXPECT_EQ(ui::focused(), w.edtProcurar);
    ui::type(w.edtProcurar, QStringLiteral("tecnico 3"));
    EXPECT_EQ(tecnicos->tbl.value("ID_TECNICO").toInt(), 3);
    // The search grid's first column is titled "Nome".
    EXPECT_EQ(w.grdProcurar->model()->headerData(0, Qt::Horizontal).toString(),
              QStringLiteral("Nome"));
}

// A list window over the technicians.
class TcadLista : public TmstLista {
public:
    // Only hands the dataset to the list window; grdLista and navPrincipal, used below, come from
    // TmstLista.
    TcadLista(Context& c, Dataset* ds) : TmstLista(c, QStringLiteral("TcadLista")) {
        setListDataset(ds);
    }
    QPushButton* nav(DBNavigator::Button b) { return navPrincipal->button(b); }
};

// Another 1231 rows bring the total to 1234, enough for the count panel to show its thousands
// separator.
TEST_F(BaseWindows, ListCountsRowsRefusesToCloseWhileEditingAndReportsRefusedDeletes) {
    for (int i = 4; i <= 1234; ++i)
        ASSERT_TRUE(
            exec("INSERT INTO SRV_TECNICOS (ID_TECNICO, TX_NOME) VALUES (:ID, 'X')", {{"ID", i}}));
    // Refreshed so the open dataset sees the rows inserted outside it before the window counts
    // them.
    tecnicos->tbl.refresh();
    TcadLista w(context, &tecnicos->tbl);
    ui::showActive(&w);
    EXPECT_EQ(w.stbStatus->panelText(0), QStringLiteral("Registros: 1.234"));
    QStringList captions;
    for (auto* b : w.navPrincipal->findChildren<QPushButton*>())
        captions << b->text();
    // A list navigator has eight buttons, with no Anterior or Próximo.
    EXPECT_EQ(captions, QStringList({"Primeiro", "Último", "Adicionar", "Modificar", "Confirmar",
                                     "Cancelar", "Apagar", "Atualizar"}));

    w.nav(DBNavigator::Edit)->click();
    ASSERT_TRUE(tecnicos->tbl.isEditing());
    // Closing while editing is refused, with the list's own wording of the pending message.
    w.close();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(dialogs.texts(),
              QStringList{
                  QStringLiteral("Existem alterações pendendes, clique em CONFIRMAR ou CANCELAR")});
    w.nav(DBNavigator::Cancel)->click(); // no question in a list
    EXPECT_FALSE(tecnicos->tbl.isEditing());

    dialogs.clear();
    // The list's refusal text differs from the registration window's: it does not mention
    // dependencies.
    tecnicos->tbl.beforeDelete = [](Dataset&) { return false; };
    dialogs.answers.enqueue(true);
    w.nav(DBNavigator::Delete)->click();
    EXPECT_EQ(dialogs.texts(),
              QStringList({QStringLiteral("Deseja apagar este registro?"),
                           QStringLiteral("Este registro está sendo utilizado pelo sistema e não "
                                          "pode ser apagado")}));
    tecnicos->tbl.beforeDelete = nullptr;
    dialogs.answers.enqueue(true);
    w.nav(DBNavigator::Delete)->click();
    // A successful delete updates the count panel, here from 1.234 to 1.233.
    EXPECT_EQ(w.stbStatus->panelText(0), QStringLiteral("Registros: 1.233"));

    // Esc does not close a list.
    ui::key(w.grdLista, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    // Outside an edit, close() does close the list.
    w.close();
    EXPECT_FALSE(w.isVisible());
}

// Enter moves the list grid column by column and then on to the next row, and Down on the last row
// starts an insert.
TEST_F(BaseWindows, ListGridTakesEnterAsTabAndAddsRowsFromTheLastOne) {
    TcadLista w(context, &tecnicos->tbl);
    // With only two columns, the second Enter goes past the last one: from (0,1) to (1,0).
    w.grdLista->datasetModel()->setColumns(
        {{QStringLiteral("TX_NOME"), QStringLiteral("Nome"), 30, {}, false},
         {QStringLiteral("TP_TECNICO"), QStringLiteral("Tipo"), 2, {}, false}});
    ui::showActive(&w);
    w.grdLista->setFocus();
    w.grdLista->setCurrentIndex(w.grdLista->model()->index(0, 0));
    ui::key(w.grdLista, Qt::Key_Return);
    EXPECT_EQ(w.grdLista->currentIndex().column(), 1);
    EXPECT_EQ(ui::focused(), w.grdLista); // the window did not move the focus away
    ui::key(w.grdLista, Qt::Key_Return);
    EXPECT_EQ(w.grdLista->currentIndex().row(), 1);
    EXPECT_EQ(w.grdLista->currentIndex().column(), 0);
    // The dataset and the grid are both placed on the last of the three rows, so Down adds a
    // fourth row in Insert state.
    tecnicos->tbl.last();
    w.grdLista->setCurrentIndex(w.grdLista->model()->index(2, 0));
    ui::key(w.grdLista, Qt::Key_Down);
    EXPECT_EQ(tecnicos->tbl.state(), Dataset::State::Insert);
    EXPECT_EQ(w.grdLista->model()->rowCount(), 4);

    // Esc drops an untouched new row at once; a changed row only after the question.
    ui::key(w.grdLista, Qt::Key_Escape);
    EXPECT_FALSE(tecnicos->tbl.isEditing());
    EXPECT_EQ(w.grdLista->model()->rowCount(), 3);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    // This time there is a real change, so Esc must ask before dropping it.
    ASSERT_TRUE(tecnicos->tbl.edit());
    ASSERT_TRUE(tecnicos->tbl.setValue("TX_NOME", "MUDADO"));
    // The queued No keeps the edit; the next Esc, answered Yes, cancels it and the name reverts.
    dialogs.answers.enqueue(false);
    ui::key(w.grdLista, Qt::Key_Escape);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Abandona as alterações nesse registro?")});
    EXPECT_TRUE(tecnicos->tbl.isEditing());
    dialogs.answers.enqueue(true);
    ui::key(w.grdLista, Qt::Key_Escape);
    EXPECT_FALSE(tecnicos->tbl.isEditing());
    EXPECT_NE(tecnicos->tbl.value("TX_NOME").toString(), QStringLiteral("MUDADO"));
}

} // namespace
