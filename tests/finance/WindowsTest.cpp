/*
 * Exercises the finance windows as the user meets them: each is built by name from a
 * WindowRegistry that FinanceWindows::registerAll fills, then driven through its navigator, grid
 * model and edit boxes. Afterwards the test checks what reached the database through the fixture's
 * scalar and count. The fixture's SetUp runs the QuennetFixture setup first and then points the
 * shared Context at the fixture's dialogs, system module, finance module and registry, so every
 * created window works on the same datasets the test inspects. Modal editors are driven from
 * zero-delay timers queued just before the click that opens them. NewInstallationTest reruns the
 * same setup without a configuration row.
 */
#include "QuennetFixture.h"

#include "db/DatasetModel.h"
#include "finance/FinanceWindows.h"
#include "finance/GridChoiceDelegate.h"
#include "finance/cadConfiguracaoFinanceira.h"
#include "finance/cadFormasRecebimento.h"
#include "finance/cadFormasRecebimentoEditar.h"
#include "finance/cadPrazosRecebimento.h"
#include "forms/DBEdit.h"
#include "forms/DBGrid.h"
#include "forms/DBNavigator.h"
#include "forms/WindowRegistry.h"
#include "system/Context.h"

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

namespace {

class FinanceWindowsTest : public QuennetFixture {
protected:
    void SetUp() override {
        // The base setup runs first so that sistema and quennet exist before the context takes
        // their pointers.
        QuennetFixture::SetUp();
        FinanceWindows::registerAll(windows);
        context.dialogs = &dialogs;
        context.sistema = sistema.get();
        context.quennet = quennet.get();
        context.windows = &windows;
    }
    static void showActive(QWidget* w) {
        // Processing events after showing and activating lets activation and focus settle before
        // the test inspects the window.
        w->show();
        QApplication::setActiveWindow(w);
        w->activateWindow();
        QApplication::processEvents();
    }
    // What typing into the box does: the text changes as the user's edit.
    static void type(DBEdit* e, const QString& text) {
        e->setText(text);
        // For a QLineEdit, setText does not raise textEdited, so the signal is emitted explicitly.
        emit e->textEdited(text);
    }
    static QStringList titles(DBGrid* grid) {
        QStringList out;
        // Titles come from the dataset model's horizontal header, one per column in column order.
        for (int c = 0; c < grid->datasetModel()->columnCount(); ++c)
            out << grid->datasetModel()->headerData(c, Qt::Horizontal).toString();
        return out;
    }
    // The text a code-list column shows for a cell.
    static QString shown(DBGrid* grid, int row, int column) {
        const QModelIndex i = grid->datasetModel()->index(row, column);
        // A column without a GridChoiceDelegate yields an empty string. Otherwise the stored code
        // (EditRole) goes through the delegate's displayText, so code "03" in column 1 reads
        // "Cartão de Crédito".
        auto* d = qobject_cast<GridChoiceDelegate*>(grid->itemDelegateForColumn(column));
        return d ? d->displayText(i.data(Qt::EditRole), QLocale()) : QString();
    }
    // The context holds plain pointers to fixture members, so it is only valid while the fixture
    // lives.
    WindowRegistry windows;
    Context context;
};

TEST_F(FinanceWindowsTest, PaymentMethodsListAndDetails) {
    ASSERT_TRUE(windows.contains(QStringLiteral("TcadFormasRecebimento")));
    // The window is created with no parent; the unique_ptr owns it and destroys it when the test
    // ends.
    std::unique_ptr<QWidget> w(windows.create(QStringLiteral("TcadFormasRecebimento"), context, nullptr));
    auto* list = qobject_cast<TcadFormasRecebimento*>(w.get());
    ASSERT_NE(list, nullptr);
    showActive(list);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Formas de Recebimento"));
    EXPECT_EQ(titles(list->grdLista),
              QStringList({"Descrição", "Código Cupom Fiscal", "Limite", "Situação"}));

    list->navPrincipal->click(DBNavigator::Insert);
    Dataset& m = quennet->tblFormasRecebimento;
    ASSERT_EQ(m.state(), Dataset::State::Insert);
    DatasetModel* model = list->grdLista->datasetModel();
    // The inserted record's position is the model row whose cells the next calls fill.
    const int row = m.recNo();
    ASSERT_TRUE(model->setData(model->index(row, 0), QStringLiteral("Cartão Visa")));
    ASSERT_TRUE(model->setData(model->index(row, 1), QStringLiteral("03")));
    // Columns 0 to 2 take the description, the fiscal code and the limit flag; Situação is left
    // untouched.
    ASSERT_TRUE(model->setData(model->index(row, 2), QStringLiteral("S")));
    list->navPrincipal->click(DBNavigator::Post);
    ASSERT_EQ(m.state(), Dataset::State::Browse);
    EXPECT_EQ(shown(list->grdLista, m.recNo(), 1), QStringLiteral("Cartão de Crédito"));
    // Situação was never typed, so "Ativo" shows a value the insert filled in by itself.
    EXPECT_EQ(shown(list->grdLista, m.recNo(), 3), QStringLiteral("Ativo"));

    // "Detalhes" edits the method in its own window; "Confirmar" saves it.
    bool opened = false;
    // The click below blocks in the editor's modal loop. This zero-delay timer runs inside that
    // loop, finds the editor as the active modal widget and closes it. If no editor is found,
    // opened stays false and the test fails.
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<TcadFormasRecebimentoEditar*>(QApplication::activeModalWidget());
        if (!editor)
            return;
        opened = editor->windowTitle() == QStringLiteral("Formas de Recebimento");
        EXPECT_EQ(m.state(), Dataset::State::Edit);
        type(editor->edtTaxa, QStringLiteral("3,5"));
        // The typed "3,5" uses a decimal comma and must reach the table as 3.5.
        editor->btnConfirmar->click();
    });
    list->btnDetalhes->click();
    EXPECT_TRUE(opened);
    EXPECT_EQ(m.state(), Dataset::State::Browse);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT PR_ADMINISTRACAO FROM CTR_FORMASRECEBIMENTO")).toDouble(), 3.5);
    // Concatenating the limit flag and the code checks both list-typed values in one query: "S"
    // followed by "03" gives "S03".
    EXPECT_EQ(scalar(QStringLiteral("SELECT TP_LIMITE || CD_FORMARECEBIMENTO FROM CTR_FORMASRECEBIMENTO")).toString(),
              QStringLiteral("S03"));

    // "Cancelar" throws the changes away.
    QTimer::singleShot(0, [&] {
        if (auto* editor = qobject_cast<TcadFormasRecebimentoEditar*>(QApplication::activeModalWidget())) {
            type(editor->edtTaxa, QStringLiteral("9"));
            // updateRecord puts the 9 into the record itself, so Cancelar must discard a change
            // that really reached the dataset.
            editor->edtTaxa->updateRecord();
            editor->btnCancelar->click();
        }
    });
    list->btnDetalhes->click();
    EXPECT_EQ(m.state(), Dataset::State::Browse);
    EXPECT_DOUBLE_EQ(m.value(QStringLiteral("PR_ADMINISTRACAO")).toDouble(), 3.5);

    // So does leaving with the close box.
    QTimer::singleShot(0, [&] {
        if (auto* editor = qobject_cast<TcadFormasRecebimentoEditar*>(QApplication::activeModalWidget())) {
            type(editor->edtTaxa, QStringLiteral("7"));
            // Here too the value is written into the record first, so the close box must discard a
            // real change.
            editor->edtTaxa->updateRecord();
            editor->close();
        }
    });
    list->btnDetalhes->click();
    EXPECT_EQ(m.state(), Dataset::State::Browse);
    EXPECT_DOUBLE_EQ(m.value(QStringLiteral("PR_ADMINISTRACAO")).toDouble(), 3.5);
}

TEST_F(FinanceWindowsTest, TermsWindowEditsEachKindOnItsPageAndRefreshesTheSelectorList) {
    // The selector list as another window has already read it.
    ASSERT_GE(quennet->tblPrazosRecebimento.recordCount(), 0);
    std::unique_ptr<QWidget> w(windows.create(QStringLiteral("TcadPrazosRecebimento"), context, nullptr));
    auto* terms = qobject_cast<TcadPrazosRecebimento*>(w.get());
    ASSERT_NE(terms, nullptr);
    showActive(terms);
    EXPECT_EQ(terms->windowTitle(), QStringLiteral("Prazos de Recebimento"));
    // The instalment page has 15 titles: description, count, "Pr 1" to "Pr 12", and status.
    QStringList parcelados = {"Descrição", "Parcelas"};
    for (int k = 1; k <= 12; ++k)
        parcelados << QStringLiteral("Pr %1").arg(k);
    parcelados << QStringLiteral("Situação");
    EXPECT_EQ(titles(terms->grdLista), parcelados);
    EXPECT_EQ(terms->navPrincipal->dataset(), &quennet->tblPrazosRecebimentoParc);

    // Switching to page 1 moves both the grid and the navigator onto the fixed-day dataset.
    terms->pgcPrazos->setCurrentIndex(1);
    EXPECT_EQ(terms->pgcPrazos->tabText(1), QStringLiteral("Dias Fixos"));
    EXPECT_EQ(titles(terms->grdLista), QStringList({"Descrição", "Dia", "Situação"}));
    EXPECT_EQ(terms->navPrincipal->dataset(), &quennet->tblPrazosRecebimentoFixo);
    terms->navPrincipal->click(DBNavigator::Insert);
    Dataset& f = quennet->tblPrazosRecebimentoFixo;
    ASSERT_EQ(f.state(), Dataset::State::Insert);
    DatasetModel* model = terms->grdLista->datasetModel();
    ASSERT_TRUE(model->setData(model->index(f.recNo(), 0), QStringLiteral("Todo dia 40")));
    ASSERT_TRUE(model->setData(model->index(f.recNo(), 1), 40));
    terms->navPrincipal->click(DBNavigator::Post);
    // The day typed as 40 is saved as 31.
    EXPECT_EQ(scalar(QStringLiteral("SELECT NR_DIA FROM CTR_PRAZOSRECEBIMENTO WHERE TP_PRAZO = 'F'")).toInt(), 31);

    // The selector dataset read before the window opened does not see the new term until the terms
    // window closes.
    EXPECT_FALSE(quennet->tblPrazosRecebimento.locate(QStringLiteral("TX_DESCRICAO"), QStringLiteral("Todo dia 40")));
    terms->close();
    EXPECT_TRUE(quennet->tblPrazosRecebimento.locate(QStringLiteral("TX_DESCRICAO"), QStringLiteral("Todo dia 40")));
}

class NewInstallationTest : public FinanceWindowsTest {
protected:
    void SetUp() override {
        // The flag is set before the base setup runs, because that setup reads it; this
        // installation starts with no CTR_CONFIGURACAO row.
        withConfiguration = false;
        FinanceWindowsTest::SetUp();
    }
};

TEST_F(NewInstallationTest, FinancialConfigurationSetsUpAnInstallationWithoutSql) {
    ASSERT_EQ(count(QStringLiteral("CTR_CONFIGURACAO")), 0);
    std::unique_ptr<QWidget> w(windows.create(QStringLiteral("TcadConfiguracaoFinanceira"), context, nullptr));
    auto* cfg = qobject_cast<TcadConfiguracaoFinanceira*>(w.get());
    ASSERT_NE(cfg, nullptr);
    showActive(cfg);
    // Showing the configuration window is what creates the single configuration row and sets the
    // sync mode to "C"; closing it clears the mode again.
    EXPECT_EQ(count(QStringLiteral("CTR_CONFIGURACAO")), 1);
    EXPECT_EQ(quennet->AccountSyncMode, QStringLiteral("C"));

    // Roots and classifications typed on the first page.
    cfg->navConfiguracao->click(DBNavigator::Edit);
    const std::pair<const char*, const char*> typed[] = {{"CD_CONTA_ATIVO", "1"}, {"CD_CONTA_CONTASBANCARIAS", "1.1.02"},
                                                         {"PR_JUROS", "0,33"}};
    for (const auto& [field, text] : typed) {
        // Each box is found by object name: "edt" plus the column, for example
        // "edtCD_CONTA_ATIVO".
        auto* e = cfg->findChild<DBEdit*>(QStringLiteral("edt") + QLatin1String(field));
        ASSERT_NE(e, nullptr) << field;
        type(e, QString::fromUtf8(text));
        // updateRecord writes each box into the record before Post; PR_JUROS is typed but not
        // checked below.
        e->updateRecord();
    }
    cfg->navConfiguracao->click(DBNavigator::Post);
    // The two codes are concatenated, so "1" followed by "1.1.02" reads "11.1.02".
    EXPECT_EQ(scalar(QStringLiteral("SELECT CD_CONTA_ATIVO || CD_CONTA_CONTASBANCARIAS FROM CTR_CONFIGURACAO")).toString(),
              QStringLiteral("11.1.02"));

    // A bank account gets its current account in the chart.
    cfg->pgcPaginas->setCurrentIndex(2);
    EXPECT_EQ(cfg->pgcPaginas->tabText(2), QStringLiteral("Contas Bancárias"));
    cfg->navContasBancarias->click(DBNavigator::Insert);
    Dataset& bank = quennet->tblContasBancarias;
    ASSERT_EQ(bank.state(), Dataset::State::Insert);
    DatasetModel* model = cfg->grdContasBancarias->datasetModel();
    // Only the bank's name is typed; the chart-of-accounts entry checked below comes from posting
    // this row.
    ASSERT_TRUE(model->setData(model->index(bank.recNo(), 0), QStringLiteral("Banco do Brasil")));
    cfg->navContasBancarias->click(DBNavigator::Post);
    ASSERT_EQ(bank.state(), Dataset::State::Browse);
    EXPECT_EQ(count(QStringLiteral("CTR_PLANOCONTAS"), QStringLiteral("TX_TITULO = 'Banco do Brasil' AND "
                                                                      "TP_CONTACORRENTE = 'S' AND TP_GRUPO = 'A'")),
              1);
    // The current-account dataset finds the new account at once, without reopening.
    EXPECT_TRUE(quennet->tblContasCorrente.locate(QStringLiteral("TX_TITULO"), QStringLiteral("Banco do Brasil")));

    cfg->close();
    EXPECT_TRUE(quennet->AccountSyncMode.isEmpty());
}

} // namespace
