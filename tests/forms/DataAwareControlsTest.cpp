/*
 * Checks how the data-bound controls read and write a record. The fixture opens a fresh database,
 * inserts company 1 (state SP) and functions 7 and 9, opens a dataset over the company table, and
 * shows an empty window with a vertical layout. Each test adds controls through add(), binds them
 * to that dataset or its own, and drives them with hand-built key and focus events or direct
 * calls. It then posts the dataset and compares the database value read back through stored().
 * Expected texts use Brazilian formats: a comma for decimals, a dot for thousands and dd/mm/yyyy
 * dates.
 */
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/DatasetModel.h"
#include "forms/DBCheckBox.h"
#include "forms/DBComboBox.h"
#include "forms/DBDateEdit.h"
#include "forms/DBEdit.h"
#include "forms/DBGrid.h"
#include "forms/DBLookupCombo.h"
#include "forms/DBMemo.h"
#include "support/QtPrinters.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Sends only a key press per character, with no release, synchronously. The key code is the
// uppercase character and the event text is the character as given, so 'a' arrives as key 'A' with
// text "a".
void type(QWidget* target, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(target, &press);
    }
}

// The company row edited through bound controls on a window.
class DataAwareControls : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testdb::openFresh(c, QStringLiteral("controls")));
        // The single company row is the only record the row dataset sees, so every bound control
        // works on company 1.
        ASSERT_TRUE(c.execute("INSERT INTO SIS_EMPRESA (ID_EMPRESA, TX_NOME, TX_ESTADO) VALUES (1, "
                              "'EMPRESA', 'SP')"));
        ASSERT_TRUE(
            c.execute("INSERT INTO HMN_FUNCOES (ID_FUNCAO, TX_DESCRICAO) VALUES (7, 'Técnico')"));
        ASSERT_TRUE(
            c.execute("INSERT INTO HMN_FUNCOES (ID_FUNCAO, TX_DESCRICAO) VALUES (9, 'Atendente')"));
        // The dataset selects the whole table, which here holds just company 1.
        row = std::make_unique<Dataset>(c);
        row->setSql(QStringLiteral("SELECT * FROM SIS_EMPRESA"));
        ASSERT_TRUE(row->open());
        window.setLayout(new QVBoxLayout);
        window.show();
        // The window is made active so that setFocus calls in the tests actually give the focus.
        QApplication::setActiveWindow(&window);
    }
    template <class T> T* add(T* w) {
        // Adding to the layout reparents the control to the window, which then owns it.
        window.layout()->addWidget(w);
        return w;
    }
    QVariant stored(const char* column) {
        // The connection's reads are refreshed first, and then the single column of company 1 is
        // returned.
        c.refreshReads();
        return c.scalar(QStringLiteral("SELECT %1 FROM SIS_EMPRESA WHERE ID_EMPRESA = 1")
                            .arg(QLatin1String(column)));
    }
    Connection c;
    std::unique_ptr<Dataset> row;
    QWidget window;
};

TEST_F(DataAwareControls, MasksTypeTheirPunctuationAndAnEmptyMaskStoresNull) {
    struct Case {
        QString mask;
        const char* column;
        QString typed;
        QVariant expected;
    };
    const Case cases[] = {
        {DBEdit::maskCPF(), "TX_CNPJ", "12345678909", "123.456.789-09"},
        {DBEdit::maskCNPJ(), "TX_CNPJ", "12abc34501de35",
         "12.ABC.345/01DE-35"}, // letters in the first twelve
        {DBEdit::maskCNPJ(), "TX_CNPJ", "11222333000181", "11.222.333/0001-81"},
        {DBEdit::maskCEP(), "TX_CEP", "01310100", "01310-100"},
        {DBEdit::maskHour(), "TX_COMPLEMENTO", "0830", "08:30"},
        {DBEdit::maskMonthYear(), "TX_COMPLEMENTO", "122026", "12/2026"},
        {DBEdit::maskCEP(), "TX_CEP", "", QVariant()},
    };
    for (const Case& k : cases) {
        auto* edit = add(new DBEdit);
        edit->setEditMask(k.mask);
        edit->bind(row.get(), QString::fromLatin1(k.column));
        edit->setFocus();
        edit->clear();
        edit->setCursorPosition(0);
        ASSERT_TRUE(row->edit());
        row->setValue(QString::fromLatin1(k.column), QStringLiteral("x")); // something to replace
        edit->clear();
        edit->setCursorPosition(0);
        // With nothing to type, "1" is typed and then erased, so the box was edited and ends
        // empty. This case expects NULL to be stored.
        if (k.typed.isEmpty()) {
            type(edit, QStringLiteral("1"));
            QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
            QCoreApplication::sendEvent(edit, &back);
        } else {
            type(edit, k.typed);
        }
        ASSERT_TRUE(row->post()) << k.typed.toStdString();
        // Stored values keep the mask's punctuation: "12345678909" as a CPF becomes
        // "123.456.789-09", and the lowercase letters of the second CNPJ come back uppercase.
        EXPECT_EQ(stored(k.column), k.expected) << k.typed.toStdString();
        // Shown back from the stored value with its punctuation.
        edit->bind(row.get(), QString::fromLatin1(k.column));
        EXPECT_EQ(edit->text(), k.expected.isNull() ? QStringLiteral("-") : k.expected.toString())
            << k.typed.toStdString(); // an empty CEP shows only its dash
        // Deleting the box also removes it from the window's layout before the next case.
        delete edit;
    }
}

TEST_F(DataAwareControls, ChoicesFlagsMemoAndLookupStoreWhatTheTableHolds) {
    auto* uf = add(new DBComboBox);
    // Each choice pairs the shown name with the code stored in the column.
    uf->setChoices({{QStringLiteral("São Paulo"), QStringLiteral("SP")},
                    {QStringLiteral("Minas Gerais"), QStringLiteral("MG")}});
    uf->bind(row.get(), QStringLiteral("TX_ESTADO"));
    // The stored code SP shows as its name.
    EXPECT_EQ(uf->currentText(), QStringLiteral("São Paulo"));
    ASSERT_TRUE(uf->choose(QStringLiteral("Minas Gerais")));
    EXPECT_TRUE(row->isEditing()); // choosing starts the edit

    auto* flag = add(new DBCheckBox(QStringLiteral("Logo")));
    flag->bind(row.get(), QStringLiteral("TX_LOGOMARCA"));
    // The logo column starts empty, so the box is unchecked; the click below stores "S".
    EXPECT_FALSE(flag->isChecked());
    flag->click();

    auto* memo = add(new DBMemo);
    memo->bind(row.get(), QStringLiteral("TL_EMAIL_ASSINATURA"));
    memo->setPlainText(QStringLiteral("Atenciosamente,\nEquipe"));

    Dataset funcoes(c);
    funcoes.setSql(
        QStringLiteral("SELECT ID_FUNCAO, TX_DESCRICAO FROM HMN_FUNCOES ORDER BY TX_DESCRICAO"));
    ASSERT_TRUE(funcoes.open());
    auto* lookup = add(new DBLookupCombo);
    lookup->setListSource(&funcoes, QStringLiteral("ID_FUNCAO"), QStringLiteral("TX_DESCRICAO"));
    lookup->bind(row.get(), QStringLiteral("NR_NUMERO"));
    // The list holds both functions ordered by description, Atendente then Técnico. No entry
    // matches the bound column yet, so the index is -1.
    EXPECT_EQ(lookup->count(), 2);
    EXPECT_EQ(lookup->currentIndex(), -1);
    // Choosing by description stores the key, so "Técnico" writes 7.
    ASSERT_TRUE(lookup->choose(QStringLiteral("Técnico")));

    ASSERT_TRUE(row->post());
    EXPECT_EQ(stored("TX_ESTADO").toString(), QStringLiteral("MG"));
    EXPECT_EQ(stored("TX_LOGOMARCA").toString(), QStringLiteral("S"));
    EXPECT_EQ(stored("TL_EMAIL_ASSINATURA").toString(), QStringLiteral("Atenciosamente,\nEquipe"));
    EXPECT_EQ(stored("NR_NUMERO").toInt(), 7);

    // Cancelling shows the stored values again.
    flag->click();
    uf->choose(QStringLiteral("São Paulo"));
    ASSERT_TRUE(row->cancel());
    // Cancel brings back the posted values: the flag checked again, MG shown as "Minas Gerais",
    // and 7 as "Técnico".
    EXPECT_TRUE(flag->isChecked());
    EXPECT_EQ(uf->currentText(), QStringLiteral("Minas Gerais"));
    EXPECT_EQ(lookup->currentText(), QStringLiteral("Técnico"));
}

// A lookup on a page not shown yet reads its list when the page shows, and shows the bound
// value then; choosing from it before that reads the list first.
TEST_F(DataAwareControls, LookupOnAHiddenPageReadsItsListWhenShown) {
    // NR_NUMERO 9 is the key of "Atendente", the text expected once the list is read.
    ASSERT_TRUE(c.execute("UPDATE SIS_EMPRESA SET NR_NUMERO = 9"));
    row->refresh();
    Dataset funcoes(c);
    funcoes.setSql(QStringLiteral("SELECT ID_FUNCAO, TX_DESCRICAO FROM HMN_FUNCOES ORDER BY TX_DESCRICAO"));
    // The function list is only opened when it is first used; readStamp 0 below shows it has not
    // been.
    funcoes.openOnFirstUse();
    auto* page = add(new QWidget);
    page->setLayout(new QVBoxLayout);
    page->hide();
    auto* lookup = new DBLookupCombo(page);
    page->layout()->addWidget(lookup);
    lookup->setFillWhenShown(true);
    lookup->setListSource(&funcoes, QStringLiteral("ID_FUNCAO"), QStringLiteral("TX_DESCRICAO"));
    lookup->bind(row.get(), QStringLiteral("NR_NUMERO"));
    EXPECT_EQ(lookup->count(), 0);
    EXPECT_EQ(funcoes.readStamp(), 0u); // the list was not read
    // Showing the page and processing events fills the lookup, which then selects the bound value.
    page->show();
    QApplication::processEvents();
    EXPECT_EQ(lookup->count(), 2);
    EXPECT_EQ(lookup->currentText(), QStringLiteral("Atendente"));

    // This second lookup is never shown. Choosing in it forces the list to be read first, and
    // because it shares the row dataset, the first lookup follows to "Técnico".
    auto* hidden = new DBLookupCombo(page);
    hidden->setFillWhenShown(true);
    hidden->hide();
    hidden->setListSource(&funcoes, QStringLiteral("ID_FUNCAO"), QStringLiteral("TX_DESCRICAO"));
    hidden->bind(row.get(), QStringLiteral("NR_NUMERO"));
    ASSERT_TRUE(hidden->choose(QStringLiteral("Técnico")));
    ASSERT_TRUE(row->post());
    EXPECT_EQ(stored("NR_NUMERO").toInt(), 7);
    EXPECT_EQ(lookup->currentText(), QStringLiteral("Técnico"));
}

// A grid shows its titles and dates whole, and a text cut short where the grid has room to
// spare is widened to show it.
TEST_F(DataAwareControls, GridColumnsShowTitlesDatesAndTextsWhole) {
    const QString name = QStringLiteral("Academia Almeida Comércio e Serviços EIRELI");
    ASSERT_TRUE(c.execute(
        QStringLiteral("UPDATE SIS_EMPRESA SET TX_NOME = :N, DT_ATUALIZACAO = '2026-12-31'"),
        {{QStringLiteral("N"), name}}));
    row->refresh();
    auto* grid = add(new DBGrid);
    // The window is widened to 900 pixels so the grid has room to spare for the long name.
    window.resize(900, 300);
    grid->setDataset(row.get());
    // The widths given here are smaller than the contents; the checks below expect each column to
    // end up wider than its title and its text.
    grid->datasetModel()->setColumns(
        {{QStringLiteral("TX_NOME"), QStringLiteral("Nome"), 12, {}, false},
         {QStringLiteral("DT_ATUALIZACAO"), QStringLiteral("Atualizado em"), 10, {}, false},
         {QStringLiteral("TX_ESTADO"), QStringLiteral("UF"), 2, {}, false}});
    QApplication::processEvents(); // shown,
    QApplication::processEvents(); // then its rows on screen measured
    const QFontMetrics cells = grid->fontMetrics();
    const QFontMetrics titles = grid->horizontalHeader()->fontMetrics();
    for (int col = 0; col < 3; ++col) {
        const QString title = grid->model()->headerData(col, Qt::Horizontal).toString();
        // Every column must be wider than its title in the header's font, including the two-letter
        // UF column.
        EXPECT_GT(grid->columnWidth(col), titles.horizontalAdvance(title)) << title.toStdString();
    }
    EXPECT_GT(grid->columnWidth(1), cells.horizontalAdvance(QStringLiteral("31/12/2026")));
    EXPECT_GT(grid->columnWidth(0), cells.horizontalAdvance(name));
    EXPECT_FALSE(grid->wordWrap());
}

TEST_F(DataAwareControls, DatePickerTakesDdMmYyyyEmptyOrNothingElse) {
    auto* date = add(new DBDateEdit);
    auto* other = add(new DBEdit);
    date->bind(row.get(), QStringLiteral("DT_ATUALIZACAO"));
    date->setFocus();
    date->setCursorPosition(0);
    // 29 February 2024 exists because 2024 is a leap year. The typing alone starts the edit, which
    // is why post succeeds.
    type(date, QStringLiteral("29022024"));
    ASSERT_TRUE(row->post());
    EXPECT_EQ(stored("DT_ATUALIZACAO").toDate(), QDate(2024, 2, 29));
    EXPECT_EQ(date->text(), QStringLiteral("29/02/2024"));

    // A day that does not exist is not stored: leaving the box shows the value again.
    date->setFocus();
    date->clear();
    date->setCursorPosition(0);
    type(date, QStringLiteral("31022024"));
    // Focus moves away and editingFinished is emitted by hand, so the box runs its leave handling
    // for the impossible date 31/02/2024.
    other->setFocus();
    date->clearFocus();
    emit date->editingFinished();
    EXPECT_EQ(date->text(), QStringLiteral("29/02/2024"));
    // The cancel leaves the dataset out of edit before the next case.
    row->cancel();

    // An emptied box stores no date.
    date->setFocus();
    date->selectAll();
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // Deleting the selected text starts an edit; posting it stores NULL.
    QCoreApplication::sendEvent(date, &del);
    ASSERT_TRUE(row->isEditing());
    ASSERT_TRUE(row->post());
    EXPECT_TRUE(stored("DT_ATUALIZACAO").isNull());

    // pick sets the date as the calendar would; posting stores 31/12/2026.
    date->pick(QDate(2026, 12, 31)); // the calendar's choice
    ASSERT_TRUE(row->post());
    EXPECT_EQ(stored("DT_ATUALIZACAO").toDate(), QDate(2026, 12, 31));
}

// Money and percentages show their display format; while the box has the focus they show
// the plain number, which is what the user edits and what reads back as the same value.
TEST_F(DataAwareControls, MoneyAndPercentShowTheirFormatAndAreEditedAsPlainNumbers) {
    ASSERT_TRUE(c.execute("INSERT INTO CTR_CLIENTES (ID_CLIENTE, VL_LIMITE, PR_DESCONTO) "
                          "VALUES (1, 25000, 7.5)"));
    Dataset cliente(c);
    cliente.setSql(QStringLiteral("SELECT ID_CLIENTE, VL_LIMITE, PR_DESCONTO FROM CTR_CLIENTES"));
    ASSERT_TRUE(cliente.open());
    auto* limite = add(new DBEdit);
    auto* desconto = add(new DBEdit);
    limite->bind(&cliente, QStringLiteral("VL_LIMITE"));
    desconto->bind(&cliente, QStringLiteral("PR_DESCONTO"));
    QCoreApplication::processEvents(); // boxes added to a shown window show themselves later
    // Without the focus, 25000 shows with thousands grouping and two decimals, and 7.5 shows with
    // two decimals and a percent sign.
    EXPECT_EQ(limite->text(), QStringLiteral("25.000,00"));
    EXPECT_EQ(desconto->text(), QStringLiteral("7,50%"));

    limite->setFocus();
    ASSERT_TRUE(limite->hasFocus());
    // With the focus the grouping goes, leaving "25000,00".
    EXPECT_EQ(limite->text(), QStringLiteral("25000,00"));
    limite->selectAll();
    // The selected text is replaced by "1234,5"; moving the focus writes it, and it shows again as
    // "1.234,50".
    type(limite, QStringLiteral("1234,5"));
    desconto->setFocus(); // leaving the box writes it
    EXPECT_EQ(limite->text(), QStringLiteral("1.234,50"));
    EXPECT_EQ(desconto->text(), QStringLiteral("7,50"));

    // Changing the last digit of the shown percentage: no "%" gets in the way.
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QCoreApplication::sendEvent(desconto, &end);
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    // End then Backspace removes the last "0" of "7,50", and typing 5 makes it "7,55". That
    // becomes "7,55%" once the focus leaves.
    QCoreApplication::sendEvent(desconto, &back);
    type(desconto, QStringLiteral("5"));
    limite->setFocus();
    EXPECT_EQ(desconto->text(), QStringLiteral("7,55%"));
    EXPECT_EQ(limite->text(), QStringLiteral("1234,50"));
    ASSERT_TRUE(cliente.post());
    c.refreshReads();
    // The comma-typed numbers reach the table as 1234.5 and 7.55.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT VL_LIMITE FROM CTR_CLIENTES")).toDouble(), 1234.5);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT PR_DESCONTO FROM CTR_CLIENTES")).toDouble(), 7.55);

    // Focus that a context menu takes keeps the plain number; leaving for good shows the format.
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    // A focus-out with PopupFocusReason, as a context menu gives, leaves the plain "1234,50"; the
    // real focus change after it brings back "1.234,50".
    QCoreApplication::sendEvent(limite, &popup);
    EXPECT_EQ(limite->text(), QStringLiteral("1234,50"));
    desconto->setFocus();
    EXPECT_EQ(limite->text(), QStringLiteral("1.234,50"));
}

} // namespace
