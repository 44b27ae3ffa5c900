/*
 * Drives real keystrokes and mouse clicks into two windows over one dataset on T_ITENS: a list
 * window with a grid, and a registration window with bound edit boxes and a memo. It then checks
 * what reaches the row buffer, the database and the dialog log. SetUp creates the table with three
 * named rows and seeds the T_ITENS code counter at 10. It then opens the dataset with the
 * key-on-insert and stamp-on-post conventions, so an inserted row takes the next key. Each test
 * builds a window, types through whatever widget has focus, presses navigator buttons, and reads
 * back through stored() or the captured dialog texts.
 */
#include "shell/ShellFixture.h"
#include "support/QtPrinters.h"

#include "db/Dataset.h"
#include "db/DatasetModel.h"
#include "forms/DBEdit.h"
#include "forms/DBGrid.h"
#include "forms/DBMemo.h"
#include "forms/mstCadastro.h"
#include "forms/mstLista.h"
#include "system/DatasetConventions.h"

#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Differs from kPending in wording and in its final period; dialog texts are compared exactly, so
// each constant must match its own window character for character.
const QString kListPending =
    QStringLiteral("Existem alterações pendendes, clique em CONFIRMAR ou CANCELAR");
const QString kPending =
    QStringLiteral("Existem alterações pendentes, clique em CONFIRMAR ou CANCELAR.");

// A list window as the catalog windows build one.
class TcadItensLista : public TmstLista {
public:
    // The grid gets three columns: name as column 0, days as column 1 and discount as column 2
    // with a 0.00% display format. The tests address cells by these indexes.
    TcadItensLista(Context& c, Dataset* ds) : TmstLista(c, QStringLiteral("TcadItensLista")) {
        setListDataset(ds);
        grdLista->datasetModel()->setColumns(
            {{QStringLiteral("TX_NOME"), QStringLiteral("Nome"), 20, {}, false},
             {QStringLiteral("NR_DIAS"), QStringLiteral("Dias"), 8, {}, false},
             {QStringLiteral("PR_DESCONTO"), QStringLiteral("Desconto"), 8, QStringLiteral("0.00%"),
              false}});
    }
};

// A registration window with a percentage, a number, a text, a memo and a menu.
class TcadItens : public TmstCadastro {
public:
    // Three edit boxes and the memo are stacked in TabSheet1 and bound to TX_NOME, NR_DIAS,
    // PR_DESCONTO and TX_OBS of the dataset the form records through. The Conferir action copies
    // the row's current NR_DIAS into seen, so a test can tell whether typed text was handed to the
    // row before a menu action ran.
    TcadItens(Context& c, Dataset* ds) : TmstCadastro(c, QStringLiteral("TcadItens")) {
        auto* fields = new QVBoxLayout(TabSheet1);
        // Looping over pointers to the members creates and adds the three boxes in a fixed order.
        for (DBEdit** e : {&edtNome, &edtDias, &edtDesconto}) {
            *e = new DBEdit(TabSheet1);
            fields->addWidget(*e);
        }
        memo = new DBMemo(TabSheet1);
        fields->addWidget(memo);
        setRecordDataset(ds);
        edtNome->bind(ds, QStringLiteral("TX_NOME"));
        edtDias->bind(ds, QStringLiteral("NR_DIAS"));
        edtDesconto->bind(ds, QStringLiteral("PR_DESCONTO"));
        memo->bind(ds, QStringLiteral("TX_OBS"));
        auto* bar = new QMenuBar(this);
        mnuFerramentas = bar->addMenu(QStringLiteral("Ferramentas"));
        mnuConferir = mnuFerramentas->addAction(QStringLiteral("Conferir"));
        // Reads the dataset, not the box, so seen holds what the row had at the moment the action
        // fired.
        connect(mnuConferir, &QAction::triggered, this,
                [this, ds] { seen = ds->value(QStringLiteral("NR_DIAS")); });
        layout()->setMenuBar(bar);
        // Kept so tests can click the menu bar by action geometry.
        menuBar = bar;
    }
    DBEdit* edtNome = nullptr;
    DBEdit* edtDias = nullptr;
    DBEdit* edtDesconto = nullptr;
    DBMemo* memo = nullptr;
    QMenuBar* menuBar = nullptr;
    QMenu* mnuFerramentas = nullptr;
    QAction* mnuConferir = nullptr;
    QVariant seen;
};

// Gives each test a fresh T_ITENS and one open dataset over it. TearDown drops the dataset before
// the shell fixture's own teardown, so it never outlives the connection it was built on.
class Typing : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        ASSERT_TRUE(exec(
            QStringLiteral("CREATE TABLE T_ITENS (ID_ITEM INTEGER NOT NULL PRIMARY KEY, "
                           "TX_NOME VARCHAR(20), NR_DIAS INTEGER, PR_DESCONTO NUMERIC(9,2), "
                           "TX_OBS VARCHAR(10), VL_TOTAL DOUBLE PRECISION, ID_USUARIO INTEGER, "
                           "DT_ATUALIZACAO DATE)")));
        // Alfa, Diversos and Zeta get IDs 1, 2 and 3. Under ORDER BY ID_ITEM that is also grid
        // rows 0, 1 and 2.
        int id = 0;
        for (const char* nome : {"Alfa", "Diversos", "Zeta"})
            ASSERT_TRUE(
                exec(QStringLiteral("INSERT INTO T_ITENS (ID_ITEM, TX_NOME) VALUES (:ID, :NOME)"),
                     {{"ID", ++id}, {"NOME", QString::fromLatin1(nome)}}));
        // Seeds the T_ITENS code counter at 10; the first test expects its inserted row to be
        // stored under ID 11.
        ASSERT_TRUE(exec(QStringLiteral(
            "INSERT INTO SIS_CODIGOS (TX_TABELA, ID_CODIGO) VALUES ('T_ITENS', 10)")));
        itens = std::make_unique<Dataset>(sistema->connection());
        itens->setSql(QStringLiteral("SELECT * FROM T_ITENS ORDER BY ID_ITEM"));
        // Both conventions are installed before open(). ID_ITEM is filled from the counter on
        // insert, and rows are stamped on post.
        conventions::keyOnInsert(*itens, *sistema, QStringLiteral("ID_ITEM"),
                                 QStringLiteral("T_ITENS"));
        conventions::stampOnPost(*itens, *sistema);
        ASSERT_TRUE(itens->open());
    }
    void TearDown() override {
        itens.reset();
        ShellFixture::TearDown();
    }
    // Keys go where the focus is, one after the other, with no pause.
    static void typeKeys(const QString& text) {
        // The focus widget is looked up again for every character because a key can move focus, as
        // when the first key on a grid cell opens its editor. ASCII goes through QTest::keyClick,
        // which takes a char; any other character is sent as a key event carrying only its text.
        // The ASSERT_NE returns from this helper only.
        for (QChar ch : text) {
            QWidget* target = QApplication::focusWidget();
            ASSERT_NE(target, nullptr);
            if (ch.unicode() < 0x80)
                QTest::keyClick(target, char(ch.unicode()));
            else
                ui::key(target, 0, QString(ch));
        }
    }
    // Sends the whole string in one key event. typeKeys would split a character outside the Basic
    // Multilingual Plane, such as the emoji used below, into two separate UTF-16 halves.
    static void typeText(const QString& text) { // a character outside the keyboard's keys
        ui::key(QApplication::focusWidget(), 0, text);
    }
    // Clicks the centre of the cell's visual rect, so the row and column must be on screen.
    static void clickCell(DBGrid* grid, int row, int column) {
        const QRect r = grid->visualRect(grid->model()->index(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Linear scan of the fetched rows by TX_NOME; returns -1 when no fetched row matches.
    int rowOf(const QString& nome) {
        for (int r = 0; r < itens->fetchedCount(); ++r)
            if (itens->valueAt(r, itens->fieldIndex(QStringLiteral("TX_NOME"))).toString() == nome)
                return r;
        return -1;
    }
    // Reads the database, not the dataset, so it sees only what was posted. The column name is
    // spliced into the SQL text; only the ID is a bound parameter.
    QVariant stored(const char* column, int id) {
        return scalar(
            QStringLiteral("SELECT %1 FROM T_ITENS WHERE ID_ITEM = :ID").arg(QLatin1String(column)),
            {{"ID", id}});
    }
    std::unique_ptr<Dataset> itens;
};

// Insert leaves the dataset in Insert state, and recNo gives the new row's grid row. With no
// dialog shown, Post stores it under key 11 and leaves Diversos (ID 2) as stored, so the typed
// letters went into the new cell only. The table then holds four rows.
TEST_F(Typing, KeysTypedRightAfterClickingANewRowsCellGoIntoThatCell) {
    TcadItensLista w(context, itens.get());
    ui::showActive(&w);
    QTest::mouseClick(w.navPrincipal->button(DBNavigator::Insert), Qt::LeftButton);
    ASSERT_EQ(itens->state(), Dataset::State::Insert);
    const int row = itens->recNo();
    clickCell(w.grdLista, row, 0);
    typeKeys(QStringLiteral("Dados")); // "D" used to search the grid and jump to "Diversos"
    QTest::mouseClick(w.navPrincipal->button(DBNavigator::Post), Qt::LeftButton);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    ASSERT_EQ(itens->state(), Dataset::State::Browse);
    EXPECT_EQ(stored("TX_NOME", 11).toString(), QStringLiteral("Dados"));
    EXPECT_EQ(stored("TX_NOME", 2).toString(), QStringLiteral("Diversos"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_ITENS")).toInt(), 4);

    // A key typed on a selected cell edits that cell, starting with the key.
    clickCell(w.grdLista, rowOf("Alfa"), 1);
    // Typing 15 on Alfa's Dias cell starts editing with the 1, and the record stays on Alfa.
    typeKeys(QStringLiteral("15"));
    EXPECT_EQ(itens->recNo(), rowOf("Alfa"));
    clickCell(w.grdLista, rowOf("Zeta"), 0); // another row: the first one is saved on the way
    // The move to Zeta's row posted Alfa's 15 on the way, while Zeta's stored name is untouched.
    EXPECT_EQ(stored("NR_DIAS", 1).toInt(), 15);
    EXPECT_EQ(stored("TX_NOME", 3).toString(), QStringLiteral("Zeta"));
}

TEST_F(Typing, AGridCellBeingTypedIsAPendingChangeHandedOverFirst) {
    TcadItensLista w(context, itens.get());
    ui::showActive(&w);
    clickCell(w.grdLista, 0, 1);
    typeKeys(QStringLiteral("42")); // the editor is still open
    // An open cell editor already counts as a dataset edit: isEditing is true and both Post and
    // Cancel are enabled.
    EXPECT_TRUE(itens->isEditing());
    EXPECT_TRUE(w.navPrincipal->button(DBNavigator::Post)->isEnabled());
    EXPECT_TRUE(w.navPrincipal->button(DBNavigator::Cancel)->isEnabled());

    w.close(); // refused, as for any pending change; what was typed reached the row
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(dialogs.texts(), QStringList{kListPending});
    EXPECT_EQ(itens->value(QStringLiteral("NR_DIAS")).toInt(), 42);

    clickCell(w.grdLista, 0, 2);
    typeKeys(QStringLiteral("2,5%")); // a percentage typed as the grid shows it
    QTest::mouseClick(w.navPrincipal->button(DBNavigator::Post), Qt::LeftButton);
    EXPECT_EQ(stored("NR_DIAS", 1).toInt(), 42);
    EXPECT_DOUBLE_EQ(stored("PR_DESCONTO", 1).toDouble(), 2.5);
    // The displayed text goes through the column's 0.00% format, so 2.5 stored shows as 2,50%.
    EXPECT_EQ(w.grdLista->model()->index(0, 2).data().toString(), QStringLiteral("2,50%"));

    // Cancelar throws a cell being typed away.
    clickCell(w.grdLista, 1, 0);
    typeKeys(QStringLiteral("Outro"));
    // Cancel both closes the cell editor (isTyping false) and leaves ID 2's stored name as it was.
    QTest::mouseClick(w.navPrincipal->button(DBNavigator::Cancel), Qt::LeftButton);
    EXPECT_FALSE(itens->isEditing());
    EXPECT_FALSE(w.grdLista->isTyping());
    EXPECT_EQ(stored("TX_NOME", 2).toString(), QStringLiteral("Diversos"));
    // The log is cleared so the check on the second close sees only its own outcome; with nothing
    // pending the window hides.
    dialogs.clear();
    w.close();
    EXPECT_FALSE(w.isVisible());
}

TEST_F(Typing, AGridRefusesWhatTheColumnCannotHold) {
    TcadItensLista w(context, itens.get());
    ui::showActive(&w);
    clickCell(w.grdLista, 2, 1);
    typeKeys(QStringLiteral("3000000000")); // wrapped to -1294967296 before
    QTest::mouseClick(w.navPrincipal->button(DBNavigator::Post), Qt::LeftButton);
    // 3000000000 is above 2147483647, the limit of the INTEGER column NR_DIAS. Post shows exactly
    // one message with the range and stores nothing.
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_EQ(
        dialogs.texts()[0],
        QStringLiteral(
            "O valor 3000000000 não cabe no campo NR_DIAS (de -2.147.483.648 a 2.147.483.647)."));
    EXPECT_TRUE(itens->isEditing());
    EXPECT_TRUE(w.grdLista->isTyping()); // still there to be put right
    EXPECT_TRUE(stored("NR_DIAS", 3).isNull());
    // Cancel drops the refused value before the text part starts from the stored row.
    QTest::mouseClick(w.navPrincipal->button(DBNavigator::Cancel), Qt::LeftButton);

    // Text stops at the column's size; a character the code page lacks is refused.
    dialogs.clear();
    clickCell(w.grdLista, 2, 0);
    typeKeys(QStringLiteral("Zeta "));
    // The emoji is refused as it arrives, not at Post, with a message that names no field.
    typeText(QStringLiteral("😀"));
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("O caractere \"😀\" não pode ser gravado neste campo.")});
    // The text is cut at VARCHAR(20): "Zeta " is 5 characters, and the first 15 of this text bring
    // it to 20, giving "Zeta nova com nome c".
    typeKeys(QStringLiteral("nova com nome comprido"));
    QTest::mouseClick(w.navPrincipal->button(DBNavigator::Post), Qt::LeftButton);
    EXPECT_EQ(stored("TX_NOME", 3).toString(), QStringLiteral("Zeta nova com nome c"));

    // A number typed beyond what a percentage column holds, even fifteen digits, is refused.
    for (const QString& typed :
         {QStringLiteral("99999999999"), QStringLiteral("999999999999999")}) {
        // PR_DESCONTO is NUMERIC(9,2), whose largest value is 9999999.99. Eleven nines and fifteen
        // nines both exceed it, and each attempt must give one message naming the field.
        dialogs.clear();
        clickCell(w.grdLista, 0, 2);
        typeKeys(typed);
        QTest::mouseClick(w.navPrincipal->button(DBNavigator::Post), Qt::LeftButton);
        ASSERT_EQ(dialogs.texts().size(), 1) << typed.toStdString();
        EXPECT_TRUE(dialogs.texts()[0].contains(QStringLiteral("PR_DESCONTO")))
            << dialogs.texts()[0].toStdString();
        QTest::mouseClick(w.navPrincipal->button(DBNavigator::Cancel), Qt::LeftButton);
    }
    // Every attempt was cancelled, so the stored discount is still null.
    EXPECT_TRUE(stored("PR_DESCONTO", 1).isNull());
    EXPECT_FALSE(dialogs.ended);
}

// Next from row 0 lands on recNo 1, the Diversos row with ID 2, which the rest of this test edits
// and reads back.
TEST_F(Typing, ABoxHandsItsValueOverToEveryButtonMenuAndClose) {
    TcadItens w(context, itens.get());
    ui::showActive(&w);
    QTest::mouseClick(w.navPrincipal->button(DBNavigator::Next), Qt::LeftButton);
    ASSERT_EQ(itens->recNo(), 1);

    // A percentage box takes the text it shows; the navigator sees it before it refuses.
    w.edtDesconto->setFocus();
    w.edtDesconto->selectAll();
    typeKeys(QStringLiteral("2,5%"));
    // Next is refused with kPending, but only after the box's text has reached the row, so
    // PR_DESCONTO already reads 2.5.
    QTest::mouseClick(w.navPrincipal->button(DBNavigator::Next), Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(), QStringList{kPending});
    EXPECT_DOUBLE_EQ(itens->value(QStringLiteral("PR_DESCONTO")).toDouble(), 2.5);
    QTest::mouseClick(w.navPrincipal->button(DBNavigator::Post), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(stored("PR_DESCONTO", 2).toDouble(), 2.5);

    // Out of range, and fifteen digits: refused with the field's name, the program goes on.
    for (const QString& typed :
         {QStringLiteral("99999999999"), QStringLiteral("999999999999999")}) {
        dialogs.clear();
        w.edtDesconto->setFocus();
        w.edtDesconto->selectAll();
        typeKeys(typed);
        QTest::mouseClick(w.navPrincipal->button(DBNavigator::Post), Qt::LeftButton);
        ASSERT_EQ(dialogs.texts().size(), 1) << typed.toStdString();
        EXPECT_TRUE(dialogs.texts()[0].contains(QStringLiteral("PR_DESCONTO")))
            << dialogs.texts()[0].toStdString();
        EXPECT_DOUBLE_EQ(stored("PR_DESCONTO", 2).toDouble(), 2.5);
        // If the refusal left the row editing, the queued true answers the confirmation that the
        // Cancel click can ask for. The stored 2.5 has been checked before that each time.
        if (itens->isEditing()) {
            dialogs.answers.enqueue(true);
            QTest::mouseClick(w.navPrincipal->button(DBNavigator::Cancel), Qt::LeftButton);
        }
    }
    EXPECT_FALSE(dialogs.ended);

    // A menu item acts on the number typed, not on the one before it.
    dialogs.clear();
    w.edtDias->setFocus();
    typeKeys(QStringLiteral("42"));
    // Opens Ferramentas by clicking its title in the bar, then clicks Conferir inside the open
    // menu while the box still has focus. seen reading 42 shows the box was handed over before the
    // action ran.
    QTest::mouseClick(w.menuBar, Qt::LeftButton, {},
                      w.menuBar->actionGeometry(w.mnuFerramentas->menuAction()).center());
    ASSERT_TRUE(w.mnuFerramentas->isVisible());
    QTest::mouseClick(w.mnuFerramentas, Qt::LeftButton, {},
                      w.mnuFerramentas->actionGeometry(w.mnuConferir).center());
    EXPECT_EQ(w.seen.toInt(), 42);

    // Closing hands the box over too, and then refuses: the change is pending.
    QTest::mouseClick(w.navPrincipal->button(DBNavigator::Post), Qt::LeftButton);
    w.edtDias->setFocus();
    w.edtDias->selectAll();
    typeKeys(QStringLiteral("7"));
    // close() hands the 7 over and is then refused with kPending. The window stays visible and the
    // row holds 7 until Post stores it.
    w.close();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(dialogs.texts(), QStringList{kPending});
    EXPECT_EQ(itens->value(QStringLiteral("NR_DIAS")).toInt(), 7);
    QTest::mouseClick(w.navPrincipal->button(DBNavigator::Post), Qt::LeftButton);
    EXPECT_EQ(stored("NR_DIAS", 2).toInt(), 7);
}

TEST_F(Typing, BoxesStopAtTheColumnAndRefuseWhatTheCodePageLacks) {
    TcadItens w(context, itens.get());
    ui::showActive(&w);
    w.edtNome->setFocus();
    w.edtNome->selectAll();
    typeKeys(QStringLiteral("Um nome "));
    // α is outside the column's code page: it is refused with TX_NOME named, and the box keeps "Um
    // nome ".
    typeText(QStringLiteral("α"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral(
                                   "O caractere \"α\" não pode ser gravado no campo TX_NOME.")});
    EXPECT_EQ(w.edtNome->text(), QStringLiteral("Um nome "));
    // Eight characters are already in the box, so only "bem mais com", 12 more, fits within the 20
    // of TX_NOME.
    typeKeys(QStringLiteral("bem mais comprido que vinte"));
    EXPECT_EQ(w.edtNome->text(), QStringLiteral("Um nome bem mais com"));

    dialogs.clear();
    w.memo->setFocus();
    // TX_OBS is VARCHAR(10), so the memo stops at 0123456789, and its limit message is the first
    // one logged.
    typeKeys(QStringLiteral("0123456789AB"));
    EXPECT_EQ(w.memo->toPlainText(), QStringLiteral("0123456789"));
    EXPECT_EQ(dialogs.texts().value(0),
              QStringLiteral("O campo TX_OBS aceita no máximo 10 caracteres."));
    // One Post stores both the truncated name and the memo for row ID 1.
    QTest::mouseClick(w.navPrincipal->button(DBNavigator::Post), Qt::LeftButton);
    EXPECT_EQ(stored("TX_NOME", 1).toString(), QStringLiteral("Um nome bem mais com"));
    EXPECT_EQ(stored("TX_OBS", 1).toString(), QStringLiteral("0123456789"));
}

// Adds an automatic numbering row whose current number is 00012. The system numbering dataset is
// opened, or refreshed if still open, and positioned on that row.
TEST_F(Typing, ACurrentNumberThatLaterNumberingCouldNotFollowIsRefusedAsTyped) {
    Dataset& numeracao = sistema->tblNumeracao();
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO SIS_NUMERACAO (TX_DESCRICAO, TX_TABELA, CD_NUMERACAO, TP_AUTOMATICO) "
        "VALUES ('Ordens', 'SRV_ORDENS', '00012', 'S')")));
    ASSERT_TRUE(numeracao.isActive() ? numeracao.refresh() : numeracao.open());
    ASSERT_TRUE(numeracao.locate(QStringLiteral("TX_TABELA"), QStringLiteral("SRV_ORDENS")));
    TmstMaster w(context, QStringLiteral("TcadNumeracao"));
    auto* edit = new DBEdit(&w);
    w.layout()->addWidget(edit);
    edit->bind(&numeracao, QStringLiteral("CD_NUMERACAO"));
    ui::showActive(&w);
    edit->setFocus();
    edit->selectAll();
    // 12 is accepted and the A is refused as it is typed, leaving 12 in the box along with the
    // message on integers of up to 9 digits.
    typeKeys(QStringLiteral("12A"));
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral(
                  "O número atual deve ser um número inteiro de até 9 algarismos.")});
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
    // The numbering dataset belongs to sistema and outlives this window, so its edit is cancelled
    // here.
    numeracao.cancel();
}

TEST_F(Typing, AnAmountBeyondTheMoneyTypeIsShownWithoutEndingTheProgram) {
    // 1e19 is written straight to the table and the dataset refreshed, so the value reaches the
    // row without passing through typing.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE T_ITENS SET VL_TOTAL = 1e19 WHERE ID_ITEM = 1")));
    itens->setDisplayFormat(QStringLiteral("VL_TOTAL"), QStringLiteral("#,##0.00"));
    ASSERT_TRUE(itens->refresh());
    TcadItens w(context, itens.get());
    auto* total = new DBEdit(w.TabSheet1);
    w.TabSheet1->layout()->addWidget(total);
    total->bind(itens.get(), QStringLiteral("VL_TOTAL"));
    ui::showActive(&w);
    TcadItensLista lista(context, itens.get());
    lista.grdLista->datasetModel()->addColumn(QStringLiteral("VL_TOTAL"));
    // Column 3 is the added VL_TOTAL. A value beyond the money type shows as #### instead of
    // failing.
    EXPECT_EQ(lista.grdLista->model()->index(0, 3).data().toString(), QStringLiteral("####"));

    // Typed, it is refused as too large; the row keeps what it had.
    total->setFocus();
    total->selectAll();
    // The amount is typed with dot groups and a comma decimal, and Post refuses it with one
    // message naming VL_TOTAL.
    typeKeys(QStringLiteral("999.999.999.999.999,00"));
    QTest::mouseClick(w.navPrincipal->button(DBNavigator::Post), Qt::LeftButton);
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].contains(QStringLiteral("VL_TOTAL")))
        << dialogs.texts()[0].toStdString();
    EXPECT_FALSE(dialogs.ended);
}

} // namespace
