/*
 * Tests the configuration window TcadConfiguracao, which edits two one-row tables at once:
 * SRV_CONFIGURACAO for the services and STR_CONFIGURACAO for stock. SetUp seeds two staff
 * functions for the function drop-downs and stamps both rows with user 99, so a test can tell
 * whether a row was rewritten. After FormActivate both rows are being edited. Confirm stores them
 * and closes the window, Cancel closes it without storing, and Esc is refused while changes are
 * pending.
 */
#include "ShellFixture.h"
#include "support/QtPrinters.h"

#include "core/Clock.h"
#include "forms/DBComboBox.h"
#include "forms/DBLookupCombo.h"
#include "system/cadConfiguracao.h"

#include <QPushButton>

namespace {

class Configuracao : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        ASSERT_TRUE(exec(
            "INSERT INTO HMN_FUNCOES (ID_FUNCAO, TX_DESCRICAO) VALUES (3, 'Técnico de Campo')"));
        ASSERT_TRUE(
            exec("INSERT INTO HMN_FUNCOES (ID_FUNCAO, TX_DESCRICAO) VALUES (4, 'Atendente')"));
        ASSERT_TRUE(exec("INSERT INTO SRV_CONFIGURACAO (ID_CONFIGURACAO, TP_APLICACAO, ID_USUARIO, "
                         "DT_ATUALIZACAO) "
                         "VALUES (1, 'S', 99, '2020-01-01')"));
        ASSERT_TRUE(exec("INSERT INTO STR_CONFIGURACAO (ID_CONFIGURACAO, TX_TABELA_A, ID_USUARIO, "
                         "DT_ATUALIZACAO) "
                         "VALUES (1, 'Varejo', 99, '2020-01-01')"));
    }
    // Reads one column of the service row; the column name is pasted into the SQL, so only fixed
    // names are passed.
    QVariant config(const char* column) {
        return scalar(QStringLiteral("SELECT %1 FROM SRV_CONFIGURACAO WHERE ID_CONFIGURACAO = 1")
                          .arg(QLatin1String(column)));
    }
};

TEST_F(Configuracao, EscRefusesWhileBothRowsAreEditedCancelLeavesThemUnchanged) {
    // Set beforehand to show that opening this window leaves CurrentFormName as it was, unlike a
    // plain TmstMaster.
    sistema->CurrentFormName = QStringLiteral("TcadOutro");
    TcadConfiguracao w(context);
    EXPECT_EQ(sistema->CurrentFormName, QStringLiteral("TcadOutro")); // not recorded by this window
    ui::showActive(&w);
    w.FormActivate();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Configuração"));
    // The stored code 'S' shows as "Serviços" in the combo.
    EXPECT_EQ(w.cboAplicacao->currentText(), QStringLiteral("Serviços"));
    ASSERT_TRUE(w.tblConfiguracao.isEditing());
    ASSERT_TRUE(w.tblConfiguracaoEstoque.isEditing());

    ui::key(ui::focused() ? ui::focused() : &w, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral(
                  "Existem alterações pendentes, clique em CONFIRMAR ou CANCELAR.")});
    EXPECT_EQ(dialogs.shown.value(0).kind, Dialogs::Kind::Confirmation);

    // A change made before Cancel must still not reach the database, which keeps 'S' and user 99.
    w.cboAplicacao->choose(QStringLiteral("Manutenção em Veículos"));
    w.btnCancelar->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(config("TP_APLICACAO").toString(), QStringLiteral("S"));
    EXPECT_EQ(config("ID_USUARIO").toInt(), 99);
}

TEST_F(Configuracao, ConfirmStoresTheChoicesAndStampsBothRows) {
    // A fixed clock lets the stamps be compared exactly with Clock::now().
    Clock::setFixed(QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)));
    TcadConfiguracao w(context);
    ui::showActive(&w);
    w.FormActivate();
    ASSERT_TRUE(w.cboAplicacao->choose(QStringLiteral("Manutenção em Veículos")));
    ASSERT_TRUE(w.cboFuncaoOperador->choose(QStringLiteral("Técnico de Campo")));
    ASSERT_TRUE(w.cboFuncaoAtendente->choose(QStringLiteral("Atendente")));
    w.btnConfirmar->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(dialogs.texts().isEmpty());
    // The vehicle choice is stored as 'V', and the two functions by their ids 3 and 4.
    EXPECT_EQ(config("TP_APLICACAO").toString(), QStringLiteral("V"));
    EXPECT_EQ(config("ID_FUNCAO_OPERADOR").toInt(), 3);
    EXPECT_EQ(config("ID_FUNCAO_ATENDENTE").toInt(), 4);
    // Confirming rewrites the stock row too, unchanged but stamped.
    EXPECT_EQ(scalar("SELECT ID_USUARIO FROM STR_CONFIGURACAO").toInt(), sistema->CurrentUserId);
    EXPECT_EQ(scalar("SELECT DT_ATUALIZACAO FROM STR_CONFIGURACAO").toDateTime(), Clock::now());
    EXPECT_EQ(config("DT_ATUALIZACAO").toDateTime(), Clock::now());
    // Reset at the end so the fixed time set above does not stay in place.
    Clock::setFixed(QDateTime());
}

// With no service row, confirming creates one with key 1 that holds the chosen code 'E'.
TEST_F(Configuracao, ADatabaseWithoutTheServiceRowGetsRowOne) {
    ASSERT_TRUE(exec("DELETE FROM SRV_CONFIGURACAO"));
    TcadConfiguracao w(context);
    ui::showActive(&w);
    w.FormActivate();
    ASSERT_TRUE(w.cboAplicacao->choose(QStringLiteral("Manutenção em Equipamentos")));
    w.btnConfirmar->click();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM SRV_CONFIGURACAO").toInt(), 1);
    EXPECT_EQ(config("TP_APLICACAO").toString(), QStringLiteral("E"));
}

} // namespace
