/*
 * Checks the catalogue windows of the services module: their list grids' titles and widths, that
 * typed cells are posted to the database, and how the vehicle form switches between person and
 * company owners. open<W>() builds a window by class name through the window registry, shows it
 * active and hands ownership to the caller. Values typed in local notation, such as a decimal
 * comma, are checked in the stored columns, and defaults such as the active situation are checked
 * on new rows.
 */
#include "KestrelFixture.h"
#include "ServicesUi.h"

#include "finance/GridChoiceDelegate.h"
#include "forms/DBComboBox.h"
#include "forms/DBEdit.h"
#include "forms/DBLookupCombo.h"
#include "forms/FieldLink.h"
#include "services/cadServicos.h"
#include "services/cadTecnicos.h"
#include "services/cadTiposOrdens.h"
#include "services/cadVeiculos.h"
#include "services/cadVendedores.h"

#include <QLabel>
#include <QTabWidget>

using namespace servicesui;

namespace {

class CatalogWindowsTest : public KestrelFixture {
protected:
    template <class W>
    std::unique_ptr<W> open(const char* name) {
        // qobject_cast gives null when the registry builds nothing or a window of another class,
        // and then nothing is shown and an empty pointer is returned.
        auto* w = qobject_cast<W*>(windows.create(QLatin1String(name), context, nullptr));
        if (w)
            showActive(w);
        return std::unique_ptr<W>(w);
    }
    QVariant stored(const char* sql) { return scalar(QLatin1String(sql)); }
};

TEST_F(CatalogWindowsTest, ListWindowsShowTheirColumnsAndSaveWhatIsTyped) {
    struct Case {
        const char* window;
        const char* title;
        QStringList titles;
        QList<int> widths;
    };
    // Each row gives the registry name, the expected window title, and the grid's column titles
    // and widths in column order.
    const Case cases[] = {
        {"TcadServicos", "Serviços", {"Código", "Descrição", "Un.", "Valor"}, {12, 70, 3, 10}},
        {"TcadTiposOrdens", "Tipos de Ordens", {"Descrição", "Comissão", "Padrão", "Situação"}, {72, 5, 1, 10}},
        {"TcadTecnicos", "Técnicos", {"Nome", "Situação"}, {81, 15}},
        {"TcadVendedores", "Vendedores", {"Nome", "Comissão", "Situação"}, {60, 10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        std::unique_ptr<QWidget> w(windows.create(QLatin1String(c.window), context, nullptr));
        auto* list = qobject_cast<TmstLista*>(w.get());
        ASSERT_NE(list, nullptr);
        showActive(list);
        EXPECT_EQ(list->windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(titles(list->grdLista), c.titles);
        EXPECT_EQ(widths(list->grdLista), c.widths);
    }

    auto servicos = open<TcadServicos>("TcadServicos");
    click(servicos->navPrincipal, DBNavigator::Insert);
    // The inserted record's position in the dataset is the grid row that receives the typed cells.
    const int row = kestrel->tblServicos.recNo();
    typeCell(servicos->grdLista, row, 0, QStringLiteral("S-01"));
    typeCell(servicos->grdLista, row, 1, QStringLiteral("Revisão geral"));
    typeCell(servicos->grdLista, row, 2, QStringLiteral("H"));
    // "150,5" typed in the grid is stored as 150.5, with the decimal comma parsed.
    typeCell(servicos->grdLista, row, 3, QStringLiteral("150,5"));
    click(servicos->navPrincipal, DBNavigator::Post);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(stored("SELECT CD_SERVICO || '|' || TX_DESCRICAO || '|' || TX_UNIDADE FROM SRV_SERVICOS").toString(),
              QStringLiteral("S-01|Revisão geral|H"));
    EXPECT_DOUBLE_EQ(stored("SELECT VL_SERVICO FROM SRV_SERVICOS").toDouble(), 150.5);

    auto vendedores = open<TcadVendedores>("TcadVendedores");
    click(vendedores->navPrincipal, DBNavigator::Insert);
    typeCell(vendedores->grdLista, kestrel->tblVendedores.recNo(), 0, QStringLiteral("Rui"));
    typeCell(vendedores->grdLista, kestrel->tblVendedores.recNo(), 1, QStringLiteral("2,5"));
    click(vendedores->navPrincipal, DBNavigator::Post);
    // TP_SITUACAO gets 'A' on insert without being typed, and the commission column shows the
    // typed 2,5 followed by a percent sign.
    EXPECT_EQ(stored("SELECT TX_NOME || TP_SITUACAO FROM SRV_VENDEDORES").toString(), QStringLiteral("RuiA"));
    EXPECT_EQ(vendedores->grdLista->model()->index(kestrel->tblVendedores.recNo(), 1).data().toString(),
              QStringLiteral("2,5%"));
}

TEST_F(CatalogWindowsTest, TechniciansStartActiveAndOrderTypesStoreTheirDefaultMark) {
    auto tecnicos = open<TcadTecnicos>("TcadTecnicos");
    click(tecnicos->navPrincipal, DBNavigator::Insert);
    typeCell(tecnicos->grdLista, kestrel->tblTecnicos.recNo(), 0, QStringLiteral("Júlio"));
    click(tecnicos->navPrincipal, DBNavigator::Post);
    // The situation column uses a choice delegate, which shows a new technician's stored 'A' as
    // "Ativo".
    auto* situacao = qobject_cast<GridChoiceDelegate*>(tecnicos->grdLista->itemDelegateForColumn(1));
    ASSERT_NE(situacao, nullptr);
    EXPECT_EQ(situacao->textOf(kestrel->tblTecnicos.value(QStringLiteral("TP_SITUACAO"))), QStringLiteral("Ativo"));
    EXPECT_EQ(stored("SELECT TX_NOME || TP_SITUACAO FROM SRV_TECNICOS").toString(), QStringLiteral("JúlioA"));

    auto tipos = open<TcadTiposOrdens>("TcadTiposOrdens");
    Dataset& t = kestrel->tblTiposOrdens;
    click(tipos->navPrincipal, DBNavigator::Insert);
    typeCell(tipos->grdLista, t.recNo(), 0, QStringLiteral("Preventiva"));
    // Clicking the check-box cell ticks it, and the post stores 'S' in TP_PADRAO.
    clickCell(tipos->grdLista, t.recNo(), 2); // the check box ticks
    click(tipos->navPrincipal, DBNavigator::Post);
    EXPECT_EQ(stored("SELECT TP_PADRAO FROM SRV_TIPOSORDENS").toString(), QStringLiteral("S"));
    EXPECT_TRUE(stored("SELECT TP_SITUACAO FROM SRV_TIPOSORDENS").isNull()); // no situation of its own
    clickCell(tipos->grdLista, t.recNo(), 2); // and clears
    // A second click stores 'N' in the dataset rather than leaving the field null.
    EXPECT_EQ(t.value(QStringLiteral("TP_PADRAO")).toString(), QStringLiteral("N"));
    click(tipos->navPrincipal, DBNavigator::Post);
    EXPECT_EQ(stored("SELECT TP_PADRAO FROM SRV_TIPOSORDENS").toString(), QStringLiteral("N"));
}

TEST_F(CatalogWindowsTest, VehicleOwnerDocumentsFollowThePersonOrCompanyAndTheCustomer) {
    // AccountSyncMode is set only while the customer is created and cleared before any window
    // opens.
    quennet->AccountSyncMode = QStringLiteral("C");
    ASSERT_TRUE(newCustomer(QStringLiteral("Transportes Lima"),
                            {{QStringLiteral("TP_CLIENTE"), QStringLiteral("J")},
                             {QStringLiteral("TX_CNPJ"), QStringLiteral("11.222.333/0001-81")},
                             {QStringLiteral("TX_ENDERECO"), QStringLiteral("Rua A, 10")},
                             {QStringLiteral("TX_CEP"), QStringLiteral("01001-000")}}));
    quennet->AccountSyncMode.clear();
    // A person-type vehicle inserted straight into the table, so the window opens on one record
    // showing the CPF label and field.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SRV_VEICULOS (ID_VEICULO, TX_PLACA, TX_NOME, TP_CLIENTE) "
                                    "VALUES (500, 'XYZ9A87', 'Maria', 'F')")));

    // Opened before any order window, it shows the vehicles.
    auto w = open<TcadVeiculos>("TcadVeiculos");
    ASSERT_TRUE(w);
    Dataset& v = kestrel->tblVeiculos;
    EXPECT_EQ(v.recordCount(), 1);
    EXPECT_EQ(w->lblDocumento->text(), QStringLiteral("CPF"));
    EXPECT_EQ(w->edtDocumento->link().fieldName(), QStringLiteral("TX_CPF"));
    EXPECT_EQ(w->lblNome->text(), QStringLiteral("Nome"));

    click(w->navPrincipal, DBNavigator::Insert);
    ASSERT_EQ(v.state(), Dataset::State::Insert);
    type(w->edtPlaca, QStringLiteral("ABC1D23"));
    // Choosing the customer and then the owner "Cliente" copies the customer's name, type and
    // postal code into the vehicle. The company type switches the labels, and the document edit
    // moves to the CNPJ field and mask.
    ASSERT_TRUE(choose(w->cbxCliente, QStringLiteral("Transportes Lima")));
    ASSERT_TRUE(choose(w->cbxProprietario, QStringLiteral("Cliente")));
    EXPECT_EQ(v.value(QStringLiteral("TX_NOME")).toString(), QStringLiteral("Transportes Lima"));
    EXPECT_EQ(v.value(QStringLiteral("TP_CLIENTE")).toString(), QStringLiteral("J"));
    EXPECT_EQ(v.value(QStringLiteral("TX_CEP")).toString(), QStringLiteral("01001-000"));
    EXPECT_EQ(w->lblNome->text(), QStringLiteral("Razão Social"));
    EXPECT_EQ(w->lblDocumento->text(), QStringLiteral("CNPJ"));
    EXPECT_EQ(w->lblIdentidade->text(), QStringLiteral("Inscrição Estadual"));
    EXPECT_EQ(w->edtDocumento->link().fieldName(), QStringLiteral("TX_CNPJ"));
    // Only the mask part before ';' is compared, the part that sets the digit layout.
    EXPECT_EQ(w->edtDocumento->inputMask().section(QLatin1Char(';'), 0, 0), DBEdit::maskCNPJ().section(';', 0, 0));
    EXPECT_EQ(w->edtDocumento->text(), QStringLiteral("11.222.333/0001-81"));

    // "Outro" keeps what was copied.
    ASSERT_TRUE(choose(w->cbxProprietario, QStringLiteral("Outro")));
    // Choosing "Outro" leaves the copied name in the record.
    EXPECT_EQ(v.value(QStringLiteral("TX_NOME")).toString(), QStringLiteral("Transportes Lima"));

    // A person: the same edit now holds the CPF.
    ASSERT_TRUE(choose(w->cbxTipoCliente, QStringLiteral("Física")));
    EXPECT_EQ(w->lblDocumento->text(), QStringLiteral("CPF"));
    EXPECT_EQ(w->lblIdentidade->text(), QStringLiteral("Carteira Identidade"));
    EXPECT_EQ(w->edtDocumento->link().fieldName(), QStringLiteral("TX_CPF"));
    type(w->edtDocumento, QStringLiteral("52998224725"));
    // Eleven typed digits are stored with CPF punctuation.
    EXPECT_EQ(v.value(QStringLiteral("TX_CPF")).toString(), QStringLiteral("529.982.247-25"));

    // Leaving the original fuel proposes the dual fuel, even when empty.
    type(w->edtCombustivel, QString());
    // Leaving the fuel edit writes the fuel followed by "/GNV" into TX_BICOMBUSTIVEL, so an empty
    // fuel gives "/GNV".
    EXPECT_EQ(v.value(QStringLiteral("TX_BICOMBUSTIVEL")).toString(), QStringLiteral("/GNV"));
    type(w->edtCombustivel, QStringLiteral("Gasolina"));
    EXPECT_EQ(v.value(QStringLiteral("TX_BICOMBUSTIVEL")).toString(), QStringLiteral("Gasolina/GNV"));

    click(w->navPrincipal, DBNavigator::Post);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    // One row must hold the plate, the dual fuel and the formatted CPF together, so all the edits
    // reached the database in one post.
    EXPECT_EQ(count(QStringLiteral("SRV_VEICULOS"), QStringLiteral("TX_PLACA = 'ABC1D23' AND TX_BICOMBUSTIVEL = "
                                                                   "'Gasolina/GNV' AND TX_CPF = '529.982.247-25'")),
              1);
}

} // namespace
