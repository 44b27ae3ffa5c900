/*
 * Tests that drive the customer register window through its real widgets against the fixture's
 * database. Each test seeds rows with SQL through row() and exec(), then opens the window with
 * open(). It then clicks navigator buttons, types into boxes and triggers menu actions, and checks
 * the customer dataset c(), table counts and what the fixture's dialogs recorded. Answers and
 * inputs are queued in dialogs before the action that asks for them, because the action takes them
 * in queue order. TearDown destroys the window before the fixture's own teardown runs.
 */
#include "customers/CrmFixture.h"
#include "support/QtPrinters.h"

#include "core/CommonFunctions.h"
#include "customers/CrmWindows.h"
#include "customers/cadClientes.h"
#include "customers/dtmAmbrel.h"
#include "db/DatasetModel.h"
#include "db/TransactionScope.h"
#include "forms/DBComboBox.h"
#include "forms/DBEdit.h"
#include "forms/DBGrid.h"
#include "forms/DBNavigator.h"
#include "forms/FieldLink.h"
#include "forms/WindowRegistry.h"
#include "reports/ReportsFixture.h"
#include "reports/frmVisualizarRelatorio.h"
#include "system/Context.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCompleter>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStringListModel>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Fixture that owns the window under test. click() and most helpers dereference window, so they
// need open() to have succeeded first.
class CadClientesTest : public CrmFixture {
protected:
    // The window is reset first, so it closes while the fixture's datasets and connection still
    // exist.
    void TearDown() override {
        window.reset();
        CrmFixture::TearDown();
    }

    // Creates the window by class name through the registry. qobject_cast gives null if the object
    // made is not a TcadClientes; then nothing is shown and null is returned, which every test
    // checks with ASSERT_TRUE. Showing, activating and processing events lets the show-time
    // handlers set the list and enabled states before the test reads them.
    TcadClientes* open() {
        window.reset(qobject_cast<TcadClientes*>(
            windows.create(QStringLiteral("TcadClientes"), context, nullptr)));
        if (window) {
            window->show();
            QApplication::setActiveWindow(window.get());
            QApplication::processEvents();
        }
        return window.get();
    }
    // The ASSERT_TRUE fails when the button is missing, hidden or disabled, and its message names
    // the caption. Inside this void helper it returns only from click(), so the calling test goes
    // on and its later expectations also report.
    void click(DBNavigator::Button b) {
        QPushButton* button = window->navPrincipal->button(b);
        ASSERT_TRUE(button && button->isVisible() && button->isEnabled())
            << DBNavigator::caption(b).toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Types into a box and leaves it with Tab, as the user does.
    void type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        QApplication::processEvents();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
        QApplication::processEvents();
    }
    // "Adicionar" answered with `document`.
    void adicionar(const QString& document) {
        dialogs.inputs.enqueue(document);
        click(DBNavigator::Insert);
    }
    // The window's customer dataset, held by quennet. Tests read its state, current values and
    // counts through it.
    Dataset& c() { return quennet->tblClientes; }
    // What was shown, but the input boxes' prompts.
    QStringList messages() const {
        QStringList out;
        for (const auto& s : dialogs.shown)
            if (s.title != QLatin1String("Novo Cliente") &&
                s.title != QStringLiteral("Impressão de Etiquetas"))
                out << s.text;
        return out;
    }
    // Current value of a field of the customer row as text. A null value comes back as an empty
    // string.
    QString value(const char* field) { return c().value(QLatin1String(field)).toString(); }

    // A customer straight in the table (situation A unless given), keyed id + kRowIds, out of
    // the way of the keys the window draws.
    static constexpr int kRowIds = 100000;
    // `more` must be a column list starting with ", " and `values` the matching ", ..." list. Both
    // are spliced into the SQL as text, while the id and name are bound. A failed insert ends only
    // this helper through the assertion.
    void row(int id, const QString& name, const QString& more = {}, const QString& values = {}) {
        ASSERT_TRUE(exec(
            QStringLiteral("INSERT INTO CTR_CLIENTES (ID_CLIENTE, TX_NOME, TP_SITUACAO%1) VALUES "
                           "(:ID, :NOME, 'A'%2)")
                .arg(more, values),
            {{QStringLiteral("ID"), id + kRowIds}, {QStringLiteral("NOME"), name}}));
    }

    // Owned by the fixture. open() replaces it and TearDown clears it.
    std::unique_ptr<TcadClientes> window;
};

// Checks the page set, the letter bar, the initial list and which areas are enabled while
// browsing, then follows the labels as the customer's type changes.
TEST_F(CadClientesTest, LayoutListAndEditingState) {
    row(1, QStringLiteral("ALFA"));
    row(2, QStringLiteral("BETA INATIVA"), QStringLiteral(", TP_CLIENTE"), QStringLiteral(", 'F'"));
    // Marks the second row inactive, so on show the "Ativos" list holds only ALFA.
    ASSERT_TRUE(exec(
        QStringLiteral("UPDATE CTR_CLIENTES SET TP_SITUACAO = 'I' WHERE ID_CLIENTE = 100002")));
    TcadClientes* w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Clientes"));
    // Only visible tabs are collected, so hidden pages do not affect the expected list.
    QStringList pages;
    for (int i = 0; i < w->pcClientes->count(); ++i)
        if (w->pcClientes->isTabVisible(i)) pages << w->pcClientes->tabText(i);
    EXPECT_EQ(pages, QStringList({"&Cadastro", "Informações", "&Endereços", "&Financeiro",
                                  "Faturamento", "Selecionar", "&Procurar"}));
    EXPECT_EQ(w->pcInformacoes->count(), 3);
    // One button per letter, A to Z, indexed from zero.
    ASSERT_EQ(w->btnLetras.size(), 26);
    EXPECT_EQ(w->btnLetras.first()->text(), QStringLiteral("A"));
    EXPECT_EQ(w->btnLetras.last()->text(), QStringLiteral("Z"));

    // On show: the active customers, browsing, editing areas off.
    EXPECT_EQ(w->listName(), QStringLiteral("Ativos"));
    // 1, because BETA INATIVA is left out of the active list.
    EXPECT_EQ(c().recordCount(), 1);
    EXPECT_FALSE(w->grpCabecalho->isEnabled());
    EXPECT_FALSE(w->TabSheet1->isEnabled());
    EXPECT_TRUE(w->tabSelecionar->isEnabled());
    EXPECT_FALSE(w->tabComerciais->isEnabled());
    EXPECT_FALSE(w->edtLimite->isEnabled());
    EXPECT_TRUE(w->tabEquipamentos->isEnabled()); // read-only lists: viewable while browsing
    EXPECT_TRUE(w->grdRecebimentos->isEnabled());
    EXPECT_EQ(w->lblNome->text(), QStringLiteral("Razão Social"));

    // "Inativos": the person shows the person's labels and fields.
    w->mnuInativos->trigger();
    EXPECT_EQ(w->listName(), QStringLiteral("Inativos"));
    EXPECT_TRUE(w->mnuInativos->isChecked());
    // BETA INATIVA was stored with TP_CLIENTE 'F', so the person's labels and the TX_CPF binding
    // are expected below.
    ASSERT_EQ(value("TX_NOME"), QStringLiteral("BETA INATIVA"));
    EXPECT_EQ(w->lblNome->text(), QStringLiteral("Nome"));
    EXPECT_EQ(w->lblDocumento->text(), QStringLiteral("CPF"));
    EXPECT_EQ(w->edtDocumento->link().fieldName(), QStringLiteral("TX_CPF"));
    EXPECT_EQ(w->lblIdentidade->text(), QStringLiteral("Carteira Identidade"));
    EXPECT_EQ(w->lblData->text(), QStringLiteral("Data Nascimento"));

    // "Modificar" opens the areas; typing the type "Jurídica" relabels at once.
    click(DBNavigator::Edit);
    // Modificar enables the header and the first page, which were off while browsing.
    EXPECT_TRUE(w->grpCabecalho->isEnabled());
    EXPECT_TRUE(w->TabSheet1->isEnabled());
    // choose() returns false when the combo has no such item, so the assertion stops the test
    // before it reads labels.
    ASSERT_TRUE(w->cbxTipoCliente->choose(QStringLiteral("Jurídica")));
    EXPECT_EQ(w->lblDocumento->text(), QStringLiteral("CNPJ"));
    EXPECT_EQ(w->edtDocumento->link().fieldName(), QStringLiteral("TX_CNPJ"));
    // Moving away while editing is refused.
    dialogs.clear();
    // Clicking letter A while the record is in edit mode should not move. Only the pending-changes
    // message appears.
    w->btnLetras[0]->click();
    EXPECT_EQ(dialogs.lastText(), TmstCadastro::pendingChangesText());
    // The true answer is queued before Cancel because Cancel asks for confirmation.
    dialogs.answers.enqueue(true);
    click(DBNavigator::Cancel);
    EXPECT_EQ(c().state(), Dataset::State::Browse);
    EXPECT_FALSE(w->TabSheet1->isEnabled());
    // After Cancel the stored 'F' applies again, so the labels go back to the person's set.
    EXPECT_EQ(w->lblDocumento->text(), QStringLiteral("CPF"));
}

// Access is read for the current group: rows in SIS_GRUPOS_ACESSOS give 'N' or 'S' per access
// code, and a code with no row counts as allowed.
TEST_F(CadClientesTest, AccessRightsHideTheEditingButtons) {
    // Group 5 is the one the access rows below are granted to.
    sistema->CurrentGroupId = 5;
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO SIS_ACESSOS (ID_ACESSO, CD_ACESSO) VALUES (901, '06.01.01.01')")));
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO SIS_ACESSOS (ID_ACESSO, CD_ACESSO) VALUES (903, '06.01.01.03')")));
    // The expectations tie this 'N' row to the Insert button being hidden.
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO SIS_GRUPOS_ACESSOS (ID_GRUPO, ID_ACESSO, TP_ACESSO) VALUES (5, 901, 'N')")));
    // The 'S' row goes with Delete staying visible. Edit has no row for this group and stays
    // visible too.
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO SIS_GRUPOS_ACESSOS (ID_GRUPO, ID_ACESSO, TP_ACESSO) VALUES (5, 903, 'S')")));
    TcadClientes* w = open();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->navPrincipal->button(DBNavigator::Insert)->isVisible()); // refused
    EXPECT_TRUE(w->navPrincipal->button(DBNavigator::Edit)->isVisible());    // not listed: allowed
    EXPECT_TRUE(w->navPrincipal->button(DBNavigator::Delete)->isVisible());  // allowed
}

// Runs a sequence of typed documents through Adicionar; each either yields one message and stays
// browsing, or starts an insert that is then saved.
TEST_F(CadClientesTest, AdicionarFromTypedDocument) {
    // An inactive customer is outside the list shown, so its number is not found there.
    row(1, QStringLiteral("FORA DA LISTA"), QStringLiteral(", TX_CNPJ"),
        QStringLiteral(", '11.222.333/0001-81'"));
    // Making the seeded customer inactive keeps its CNPJ out of the shown list. So the first
    // 11222333000181 case is created, and only the second one is reported as a duplicate.
    ASSERT_TRUE(exec(
        QStringLiteral("UPDATE CTR_CLIENTES SET TP_SITUACAO = 'I' WHERE ID_CLIENTE = 100001")));
    TcadClientes* w = open();
    ASSERT_TRUE(w);

    // An empty message means a customer is created. An empty column with no message means the
    // document was left blank, so no type is set.
    struct Case {
        QString typed;
        QString message; // empty: a customer is created
        QString column = {}, formatted = {}, kind = {};
    };
    // The validator is asserted first, so a failure in the alphanumeric case points at the window
    // and not at the test data.
    const QString alnum = QStringLiteral("12ABC34501DE35");
    ASSERT_TRUE(common::IsValidCNPJ(alnum));
    // The order matters, because the second 11222333000181 finds the row created by the case just
    // before it. The first entry has 13 digits, the wrong length, and gets the format message
    // rather than a check-digit message.
    const QList<Case> cases = {
        {QStringLiteral("1122233300018"),
         QStringLiteral("Documento inválido. Digite sem pontos e traços.")},
        {QStringLiteral("11222333000182"), QStringLiteral("CNPJ Inválido")},
        {QStringLiteral("52998224725"),
         {},
         QStringLiteral("TX_CPF"),
         QStringLiteral("529.982.247-25"),
         "F"},
        {QStringLiteral("12345678900"), QStringLiteral("CPF Inválido")},
        {QStringLiteral("11222333000181"),
         {},
         QStringLiteral("TX_CNPJ"),
         QStringLiteral("11.222.333/0001-81"),
         "J"},
        {QStringLiteral("11222333000181"), QStringLiteral("Este cliente já está cadastrado")},
        {alnum, {}, QStringLiteral("TX_CNPJ"), QStringLiteral("12.ABC.345/01DE-35"), "J"},
        {QString(), {}, {}, {}, {}},
    };
    // Numbers the names of the created customers: CLIENTE NOVO 1 to 4.
    int saved = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed.toStdString());
        dialogs.clear();
        adicionar(k.typed);
        // For an expected message, nothing else may have been shown, the dataset stays in Browse
        // and the first page stays disabled.
        if (!k.message.isEmpty()) {
            EXPECT_EQ(messages(), QStringList({k.message}));
            EXPECT_EQ(c().state(), Dataset::State::Browse);
            EXPECT_FALSE(w->TabSheet1->isEnabled());
            continue;
        }
        // If the insert did not start, the streamed text shows the messages that appeared instead.
        ASSERT_EQ(c().state(), Dataset::State::Insert) << messages().join("|").toStdString();
        EXPECT_TRUE(w->edtNome->hasFocus());
        EXPECT_TRUE(w->TabSheet1->isEnabled());
        // A blank document leaves TP_CLIENTE null, and the labels stay on the company set.
        if (k.column.isEmpty()) {
            EXPECT_TRUE(c().isNull(QStringLiteral("TP_CLIENTE")));
            EXPECT_EQ(w->lblNome->text(), QStringLiteral("Razão Social"));
            EXPECT_EQ(w->lblDocumento->text(), QStringLiteral("CNPJ"));
        } else {
            // The digits are stored formatted in the column for their kind. For example,
            // 52998224725 becomes 529.982.247-25 in TX_CPF with type F.
            EXPECT_EQ(c().value(k.column).toString(), k.formatted);
            EXPECT_EQ(value("TP_CLIENTE"), k.kind);
            EXPECT_EQ(w->edtDocumento->text(), k.formatted);
        }
        type(w->edtNome, QStringLiteral("CLIENTE NOVO %1").arg(++saved));
        dialogs.clear();
        // No address was typed, so Post shows the blank-fields warning, and the state checks below
        // confirm the save went through anyway.
        click(DBNavigator::Post);
        // No address: the warning, and saved all the same.
        EXPECT_EQ(
            dialogs.texts(),
            QStringList(
                {"ATENÇÃO: existem campos principais em branco, clique OK para prosseguir."}));
        EXPECT_EQ(c().state(), Dataset::State::Browse);
        EXPECT_FALSE(w->TabSheet1->isEnabled());
    }
    // 5 = the seeded inactive row plus the four cases without a message (CPF, CNPJ, alphanumeric
    // CNPJ, blank).
    EXPECT_EQ(count(QStringLiteral("CTR_CLIENTES")), 5);
    // The alphanumeric CNPJ is kept with its letters and punctuation and marked as a company.
    EXPECT_EQ(count(QStringLiteral("CTR_CLIENTES"),
                    QStringLiteral("TX_CNPJ = '12.ABC.345/01DE-35' AND TP_CLIENTE = 'J'")),
              1);
    // Each saved from this window has its mirror account.
    EXPECT_EQ(count(QStringLiteral("CTR_PLANOCONTAS"),
                    QStringLiteral("TX_TITULO STARTING WITH 'CLIENTE NOVO'")),
              4);
}

// Post is refused without a name. On a new customer, leaving the name or trade-name box warns
// about existing matches but does not block.
TEST_F(CadClientesTest, SavingNeedsAName_DuplicateNamesWarn) {
    // The '%' in the trade name and the apostrophe in the next name test quoting and the SQL LIKE
    // wildcards in the duplicate search.
    row(1, QStringLiteral("ACME LTDA"), QStringLiteral(", TX_FANTASIA"),
        QStringLiteral(", 'LOJA 100%'"));
    row(2, QStringLiteral("O'BRIEN SERVIÇOS"));
    TcadClientes* w = open();
    ASSERT_TRUE(w);
    // A blank document starts an insert with no type set.
    adicionar(QString());
    ASSERT_EQ(c().state(), Dataset::State::Insert);
    dialogs.clear();
    click(DBNavigator::Post);
    // The only message is the missing-name refusal, and the record stays in Insert with the page
    // open.
    EXPECT_EQ(dialogs.texts(), QStringList({"Não é possível cadastrar um cliente sem o NOME"}));
    EXPECT_EQ(c().state(), Dataset::State::Insert);
    EXPECT_TRUE(w->TabSheet1->isEnabled());

    // Box to type in, text, and the expected warning; an empty warning means nothing is shown. The
    // expectations show a case-insensitive match against the start of stored names, with "_" and
    // "%" taken literally.
    const struct {
        QLineEdit* box;
        QString typed, warning;
    } cases[] = {
        {w->edtNome, QStringLiteral("acme"), QStringLiteral("Nome em DUPLICIDADE: ACME LTDA")},
        {w->edtNome, QStringLiteral("o'brien"),
         QStringLiteral("Nome em DUPLICIDADE: O'BRIEN SERVIÇOS")},
        {w->edtNome, QStringLiteral("A_ME"), QString()},  // "_" is not a wildcard
        {w->edtNome, QStringLiteral("%ACME"), QString()}, // nor "%"
        {w->edtFantasia, QStringLiteral("loja 100%"),
         QStringLiteral("Nome Fantasia em DUPLICIDADE: LOJA 100%")},
        {w->edtFantasia, QStringLiteral("LOJA 1000"), QString()},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.typed.toStdString());
        dialogs.clear();
        // Each case is typed into the same new record, so the name box is overwritten each time.
        type(k.box, k.typed);
        EXPECT_EQ(dialogs.texts(), k.warning.isEmpty() ? QStringList() : QStringList({k.warning}));
    }
    // The warnings let the user go on.
    type(w->edtNome, QStringLiteral("ACME FILIAL"));
    // The address fields are filled so that Post has no blank-fields warning to show.
    type(w->edtEndereco, QStringLiteral("RUA UM"));
    type(w->edtBairro, QStringLiteral("CENTRO"));
    type(w->edtCidade, QStringLiteral("CAMPINAS"));
    type(w->edtEstado, QStringLiteral("SP"));
    // Typed bare, the CEP is stored as 13010-000, which the count below checks.
    type(w->edtCep, QStringLiteral("13010000"));
    dialogs.clear();
    click(DBNavigator::Post);
    // Empty: neither a duplicate warning nor the blank-fields warning appears.
    EXPECT_EQ(dialogs.texts(), QStringList());
    EXPECT_EQ(count(QStringLiteral("CTR_CLIENTES"),
                    QStringLiteral("TX_NOME = 'ACME FILIAL' AND TX_CEP = '13010-000'")),
              1);

    // Editing an existing customer never warns.
    click(DBNavigator::Edit);
    // Modificar puts the focus in the name box.
    EXPECT_TRUE(w->edtNome->hasFocus());
    dialogs.clear();
    // "ACME" is a prefix of an existing name, yet no warning appears, because the record is being
    // edited and not inserted.
    type(w->edtNome, QStringLiteral("ACME"));
    EXPECT_EQ(dialogs.texts(), QStringList());
    // Confirms the Cancel prompt so the test ends with the dataset back in Browse.
    dialogs.answers.enqueue(true);
    click(DBNavigator::Cancel);
}

// The database refuses to delete a customer that another table references. That refusal must leave
// the customer, its detail rows and its account in place, while an unreferenced customer goes with
// all of them.
TEST_F(CadClientesTest, DeletingKeepsEverythingOfAReferencedCustomer) {
    TcadClientes* w = open();
    ASSERT_TRUE(w);
    // Saves a customer through the window, then adds one row to each of four detail tables. Keys
    // are ID*10, so the two customers' detail rows never collide.
    auto create = [&](const QString& name) {
        adicionar(QString());
        type(w->edtNome, name);
        dialogs.clear();
        click(DBNavigator::Post);
        // After Post the dataset stays on the saved row, so its new ID can be read here.
        const QVariant id = c().value(QStringLiteral("ID_CLIENTE"));
        const QVariantMap p{{QStringLiteral("ID"), id}};
        EXPECT_TRUE(exec(
            QStringLiteral("INSERT INTO CTR_CLIENTES_CONTATOS (ID_CONTATO, ID_CLIENTE, TX_NOME) "
                           "VALUES (:ID * 10, :ID, 'CONTATO')"),
            p));
        EXPECT_TRUE(
            exec(QStringLiteral(
                     "INSERT INTO CTR_CLIENTES_COMERCIAIS (ID_REFERENCIA, ID_CLIENTE, TX_EMPRESA) "
                     "VALUES (:ID * 10, :ID, 'REF')"),
                 p));
        EXPECT_TRUE(exec(
            QStringLiteral("INSERT INTO CTR_CLIENTES_BANCOS (ID_REFERENCIA, ID_CLIENTE, TX_BANCO) "
                           "VALUES (:ID * 10, :ID, 'BANCO')"),
            p));
        EXPECT_TRUE(
            exec(QStringLiteral("INSERT INTO CRM_CLIENTES_HISTORICO (ID_HISTORICO, ID_CLIENTE) "
                                "VALUES (:ID * 10, :ID)"),
                 p));
        return id;
    };
    const QVariant used = create(QStringLiteral("COM EQUIPAMENTO"));
    const QVariant free = create(QStringLiteral("SEM VINCULO"));
    // The account the window created for this customer on save, checked later to survive the
    // refused delete.
    const QVariant usedAccount =
        scalar(QStringLiteral("SELECT ID_PLANOCONTA FROM CTR_CLIENTES WHERE ID_CLIENTE = :ID"),
               {{QStringLiteral("ID"), used}});
    // The equipment row references the first customer; it is what makes the database refuse that
    // delete.
    ASSERT_TRUE(exec(
        QStringLiteral("INSERT INTO SRV_EQUIPAMENTOS (ID_EQUIPAMENTO, ID_CLIENTE, TX_DESCRICAO) "
                       "VALUES (1, :ID, 'IMPRESSORA')"),
        {{QStringLiteral("ID"), used}}));
    // The equipment was inserted behind the window's back, so its lists are re-read before
    // deleting.
    w->FormActivate(); // re-read, as on coming back to the window
    const QVariantMap usedId{{QStringLiteral("ID"), used}}, freeId{{QStringLiteral("ID"), free}};
    // Sums a customer's rows over the four detail tables; 4 means one in each.
    auto details = [&](const QVariantMap& id) {
        int n = 0;
        for (const char* t : {"CTR_CLIENTES_CONTATOS", "CTR_CLIENTES_COMERCIAIS",
                              "CTR_CLIENTES_BANCOS", "CRM_CLIENTES_HISTORICO"})
            n += count(QLatin1String(t), QStringLiteral("ID_CLIENTE = :ID"), id);
        return n;
    };

    // Answered No: nothing happens.
    ASSERT_TRUE(quennet->LocateCustomer(used));
    // No answer is queued. The only message is the confirmation, and every detail row is still
    // there afterwards.
    dialogs.clear();
    click(DBNavigator::Delete);
    EXPECT_EQ(dialogs.texts(),
              QStringList({"Todos dados desse CLIENTE serão apagados. Confirma?"}));
    EXPECT_EQ(details(usedId), 4);

    // Referenced by an equipment: the database refuses, and every detail row stays.
    dialogs.clear();
    // One true answer is queued for the confirmation, so the delete is attempted.
    dialogs.answers.enqueue(true);
    click(DBNavigator::Delete);
    // At least the confirmation and the refusal must have been shown, and the refusal must come
    // last.
    ASSERT_GE(dialogs.texts().size(), 2);
    EXPECT_EQ(
        dialogs.texts().last(),
        QStringLiteral("Este CLIENTE está sendo referenciado no sistema e não pode ser apagado"));
    // Pins the database error code reported by the connection for the refused delete.
    EXPECT_EQ(sistema->connection().lastError().firstCode(), 335544466);
    // The customer, all four detail rows and the account below are still there, so nothing of the
    // attempted delete was kept.
    EXPECT_EQ(count(QStringLiteral("CTR_CLIENTES"), QStringLiteral("ID_CLIENTE = :ID"), usedId), 1);
    EXPECT_EQ(details(usedId), 4);
    EXPECT_EQ(count(QStringLiteral("CTR_PLANOCONTAS"), QStringLiteral("ID_PLANOCONTA = :ID"),
                    {{QStringLiteral("ID"), usedAccount}}),
              1);
    // The window stays on the customer it failed to delete.
    EXPECT_EQ(value("ID_CLIENTE"), used.toString());
    EXPECT_EQ(quennet->tblClientesContatos.recordCount(), 1); // the window shows them still

    // Nothing refers to the other: it goes with all of its rows and its account.
    ASSERT_TRUE(quennet->LocateCustomer(free));
    // The account id is read before the delete, because the row holding it is about to disappear.
    const QVariant freeAccount = c().value(QStringLiteral("ID_PLANOCONTA"));
    dialogs.clear();
    dialogs.answers.enqueue(true);
    click(DBNavigator::Delete);
    EXPECT_EQ(dialogs.texts(),
              QStringList({"Todos dados desse CLIENTE serão apagados. Confirma?"}));
    // Customer, detail rows and account are all gone after the confirmed delete.
    EXPECT_EQ(count(QStringLiteral("CTR_CLIENTES"), QStringLiteral("ID_CLIENTE = :ID"), freeId), 0);
    EXPECT_EQ(details(freeId), 0);
    EXPECT_EQ(count(QStringLiteral("CTR_PLANOCONTAS"), QStringLiteral("ID_PLANOCONTA = :ID"),
                    {{QStringLiteral("ID"), freeAccount}}),
              0);
}

// Letter buttons jump to the first name starting with that letter without reading every row before
// it. When the list is ordered by something else, the jump searches the list itself.
TEST_F(CadClientesTest, LetterJumpOnALongList) {
    // More customers than one read brings, so the far letters are not read yet.
    {
        // All 601 inserts are committed together, and the commit must succeed before the window
        // opens. Names are padded to three digits, so "B CLIENTE 000" is the first B name.
        TransactionScope scope(sistema->connection());
        int id = 0;
        for (char letter : {'A', 'B', 'M', 'Z'})
            for (int i = 0; i < 150; ++i)
                row(++id,
                    QStringLiteral("%1 CLIENTE %2").arg(QChar(letter)).arg(i, 3, 10, QChar('0')));
        // A lower-case name beginning with m, next to the upper-case M block.
        row(++id, QStringLiteral("mario minúsculo"));
        ASSERT_TRUE(scope.commit());
    }
    TcadClientes* w = open();
    ASSERT_TRUE(w);
    // Maps a letter to its button: 'M' - 'A' = 12.
    auto jump = [&](char letter) { QTest::mouseClick(w->btnLetras[letter - 'A'], Qt::LeftButton); };
    jump('B');
    EXPECT_EQ(value("TX_NOME"), QStringLiteral("B CLIENTE 000"));
    jump('M');
    EXPECT_EQ(value("TX_NOME"), QStringLiteral("M CLIENTE 000"));
    jump('Z');
    EXPECT_EQ(value("TX_NOME"), QStringLiteral("Z CLIENTE 000"));
    // In name order, Z's first row comes after 450 rows of A, B and M. Fewer than 400 fetched
    // shows the jump did not read through them.
    EXPECT_LT(c().fetchedCount(), 400); // the rows before were not read through
    jump('A');
    EXPECT_EQ(value("TX_NOME"), QStringLiteral("A CLIENTE 000"));
    // After jumping back to A, the test expects no previous row, meaning it sits at the head of
    // the whole list.
    EXPECT_TRUE(c().prior() == false); // the whole list again
    // No name starts with Q, so the current row does not change.
    jump('Q');                         // nobody: stays
    EXPECT_EQ(value("TX_NOME"), QStringLiteral("A CLIENTE 000"));

    // Ordered by trade name (the search option), the list itself is looked through.
    w->pcClientes->setCurrentWidget(w->TabSheet2);
    // The button at index 2 sets the order to CD_CLIENTE, as the next line checks.
    QTest::mouseClick(w->rgpProcurarPor->button(2), Qt::LeftButton); // "Código"
    EXPECT_EQ(c().orderBy(), QStringLiteral("CD_CLIENTE"));
    jump('M');
    // The check is case-insensitive, so either an upper-case M name or "mario minúsculo" passes.
    EXPECT_TRUE(value("TX_NOME").startsWith(QLatin1Char('M'), Qt::CaseInsensitive));
}

// Each search option sets its order and finds what is typed incrementally. Then the situation
// lists each filter to their own set of customers.
TEST_F(CadClientesTest, SearchOptionsAndSituationLists) {
    // ZULU's trade name sorts first and its code is 00009; ALFA's trade name sorts last, it has
    // code 00001, a CPF and no e-mail.
    row(1, QStringLiteral("ZULU"), QStringLiteral(", TX_FANTASIA, CD_CLIENTE, TX_CNPJ, TX_EMAIL"),
        QStringLiteral(", 'AAA FANTASIA', '00009', '11.222.333/0001-81', 'z@x.com'"));
    row(2, QStringLiteral("ALFA"), QStringLiteral(", TX_FANTASIA, CD_CLIENTE, TX_CPF"),
        QStringLiteral(", 'ZZZ', '00001', '529.982.247-25'"));
    // Made blocked (situation 'B') below, so it only appears in the blocked list.
    row(3, QStringLiteral("BLOQUEADO"));
    ASSERT_TRUE(exec(
        QStringLiteral("UPDATE CTR_CLIENTES SET TP_SITUACAO = 'B' WHERE ID_CLIENTE = 100003")));
    TcadClientes* w = open();
    ASSERT_TRUE(w);
    w->pcClientes->setCurrentWidget(w->TabSheet2);
    QApplication::processEvents();
    // Option index, expected order, typed text and the name expected to be found. Options 3 and 4
    // search CPF and CNPJ but keep the name order.
    const struct {
        int option;
        QString order, typed, found;
    } cases[] = {
        {0, "TX_NOME", "zu", "ZULU"},       {1, "TX_FANTASIA", "zz", "ALFA"},
        {2, "CD_CLIENTE", "00009", "ZULU"}, {3, "TX_NOME", "529.9", "ALFA"},
        {4, "TX_NOME", "11.222", "ZULU"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.option);
        QTest::mouseClick(w->rgpProcurarPor->button(k.option), Qt::LeftButton);
        EXPECT_EQ(c().orderBy(), k.order);
        // Clearing and typing key by key runs the incremental search on each key; "zz" lands on
        // ALFA through its trade name.
        w->edtProcurar->clear();
        w->edtProcurar->setFocus();
        QTest::keyClicks(w->edtProcurar, k.typed);
        EXPECT_EQ(value("TX_NOME"), k.found);
    }
    // Return in the search box moves to the first page.
    QTest::keyClick(w->edtProcurar, Qt::Key_Return);
    EXPECT_EQ(w->pcClientes->currentWidget(), w->TabSheet1);

    // Called directly rather than through an action. Only ALFA is listed: BLOQUEADO has no e-mail
    // either but is blocked, and ZULU has one.
    w->mnuSemEmailClick();
    EXPECT_EQ(w->listName(), QStringLiteral("Sem E-Mail"));
    EXPECT_EQ(c().recordCount(), 1);
    EXPECT_EQ(value("TX_NOME"), QStringLiteral("ALFA"));
    w->mnuBloqueados->trigger();
    EXPECT_EQ(c().recordCount(), 1);
    EXPECT_EQ(value("TX_NOME"), QStringLiteral("BLOQUEADO"));
    // 3: no seeded row has a CD_CIDADE, whatever its situation.
    w->mnuSemIbge->trigger();
    EXPECT_EQ(c().recordCount(), 3);
}

// Leaving the city box fills state and city code from the catalog, new districts and countries are
// added to their catalogs, and the e-mail button, the limit colour and the save are checked.
TEST_F(CadClientesTest, CityFillsStateAndCode_NewCatalogValues_CreditAndMail) {
    ASSERT_TRUE(exec(
        QStringLiteral("INSERT INTO CRM_CIDADES (ID_CIDADE, TX_NOME, TX_ESTADO, CD_IBGE) VALUES "
                       "(1, 'Campinas', 'SP', '3509502')")));
    ASSERT_TRUE(exec(
        QStringLiteral("INSERT INTO CRM_CIDADES (ID_CIDADE, TX_NOME, TX_ESTADO, CD_IBGE) VALUES "
                       "(2, 'São Paulo', 'SP', '3550308')")));
    ASSERT_TRUE(exec(
        QStringLiteral("INSERT INTO CRM_CIDADES (ID_CIDADE, TX_NOME, TX_ESTADO, CD_IBGE) VALUES "
                       "(3, 'Bom Jesus', 'PI', '2201903')")));
    // Two 'Bom Jesus' rows in different states make the state decide the code.
    ASSERT_TRUE(exec(
        QStringLiteral("INSERT INTO CRM_CIDADES (ID_CIDADE, TX_NOME, TX_ESTADO, CD_IBGE) VALUES "
                       "(4, 'Bom Jesus', 'RS', '4302303')")));
    // The catalog is refreshed so it holds the inserted cities, then moved to its last row. The
    // lookup must search the catalog and not read its current row.
    ambrel->tblCidades.refresh();
    ambrel->tblCidades.last(); // the current catalog row has nothing to do with it
    TcadClientes* w = open();
    ASSERT_TRUE(w);
    adicionar(QString());
    type(w->edtNome, QStringLiteral("CLIENTE"));
    // Typed upper-case without the accent, it still matches 'São Paulo' and fills both SP and that
    // city's code.
    type(w->edtCidade, QStringLiteral("SAO PAULO"));
    EXPECT_EQ(value("TX_ESTADO"), QStringLiteral("SP"));
    EXPECT_EQ(value("CD_CIDADE"), QStringLiteral("3550308"));
    // Two cities of that name: the state typed decides.
    ASSERT_TRUE(c().setValue(QStringLiteral("CD_CIDADE"), QVariant()));
    // The state is typed first so that it is already set when the city is looked up.
    type(w->edtEstado, QStringLiteral("RS"));
    type(w->edtCidade, QStringLiteral("bom jesus"));
    EXPECT_EQ(value("CD_CIDADE"), QStringLiteral("4302303"));

    // A district and a country the catalogs lack are added to them.
    type(w->edtBairro, QStringLiteral("Jardim Novo"));
    // Leaving the district and country boxes adds the names the catalogs lack.
    type(w->edtPais, QStringLiteral("Brasil"));
    EXPECT_EQ(count(QStringLiteral("CRM_BAIRROS"), QStringLiteral("TX_NOME = 'Jardim Novo'")), 1);
    EXPECT_EQ(count(QStringLiteral("CRM_PAISES"), QStringLiteral("TX_NOME = 'Brasil'")), 1);
    // Typed again in upper case, the country is not added a second time, so it still counts 1.
    type(w->edtPais, QStringLiteral("BRASIL"));
    EXPECT_EQ(count(QStringLiteral("CRM_PAISES")), 1);

    // E-mail: the button follows the field and hands "mailto:" to the desktop.
    EXPECT_FALSE(w->btnEmail->isEnabled());
    // The button is enabled only once the field holds an address.
    type(w->edtEmail, QStringLiteral("compras@cliente.com.br"));
    EXPECT_TRUE(w->btnEmail->isEnabled());
    QTest::mouseClick(w->btnEmail, Qt::LeftButton);
    // The dialogs stub records the URL instead of opening it, so exactly one must have been handed
    // over.
    ASSERT_EQ(dialogs.openedUrls.size(), 1);
    EXPECT_EQ(dialogs.openedUrls[0].toString(), QStringLiteral("mailto:compras@cliente.com.br"));

    // A negative limit paints the available limit red.
    w->pcClientes->setCurrentWidget(w->tabFinanceiro);
    // Before the limit is typed, the available-limit text is not red.
    EXPECT_NE(w->edtDisponivel->palette().color(QPalette::Text), QColor(Qt::red));
    type(w->edtLimite, QStringLiteral("-100"));
    EXPECT_EQ(w->edtDisponivel->palette().color(QPalette::Text), QColor(Qt::red));
    dialogs.clear();
    // The negative limit does not block the save; on failure the messages are added to the report.
    click(DBNavigator::Post);
    EXPECT_EQ(c().state(), Dataset::State::Browse) << dialogs.texts().join('|').toStdString();
}

// The cities already in use are offered while typing; reading them scans the whole register,
// so it waits until the box takes the focus, and is done again after the window comes back.
TEST_F(CadClientesTest, CitiesInUseAreReadWhenTheBoxTakesTheFocus) {
    // Two customers whose cities are offered by the city box's completer.
    row(1, QStringLiteral("ALFA"), QStringLiteral(", TX_CIDADE"), QStringLiteral(", 'CAMPINAS'"));
    row(2, QStringLiteral("BETA"), QStringLiteral(", TX_CIDADE"), QStringLiteral(", 'SOROCABA'"));
    TcadClientes* w = open();
    ASSERT_TRUE(w);
    // Returns "?" when the completer's model is not a string list, so the comparison fails visibly
    // instead of matching an empty list.
    auto offered = [w] {
        auto* model = qobject_cast<QStringListModel*>(w->edtCidade->completer()->model());
        return model ? model->stringList() : QStringList{QStringLiteral("?")};
    };
    // Nothing has been read yet, because the box has not had the focus.
    EXPECT_TRUE(offered().isEmpty());
    click(DBNavigator::Edit);
    w->edtCidade->setFocus();
    QApplication::processEvents();
    // The distinct cities of the register, sorted.
    EXPECT_EQ(offered(), (QStringList{QStringLiteral("CAMPINAS"), QStringLiteral("SOROCABA")}));
    dialogs.answers.enqueue(true);
    click(DBNavigator::Cancel);

    // A third city is added after the list was read once.
    row(3, QStringLiteral("GAMA"), QStringLiteral(", TX_CIDADE"), QStringLiteral(", 'ARARAS'"));
    w->FormActivate(); // back to the window
    click(DBNavigator::Edit);
    w->edtCidade->setFocus();
    QApplication::processEvents();
    // ARARAS now sorts first, which shows the list was read again after FormActivate.
    EXPECT_EQ(offered().value(0), QStringLiteral("ARARAS"));
}

// Leaving the state, registration and document fields checks them; a failure is a message
// only, and the customer can still be saved.
TEST_F(CadClientesTest, LeavingDocumentFieldsChecksThem) {
    TcadClientes* w = open();
    ASSERT_TRUE(w);
    // A valid CNPJ makes the new customer a company, so the identity box takes the state
    // registration.
    adicionar(QStringLiteral("11222333000181")); // a valid CNPJ: a company
    ASSERT_TRUE(c().isEditing());
    type(w->edtNome, QStringLiteral("EMPRESA"));
    dialogs.clear();
    // An unknown state shows its message and puts the focus back on the box.
    type(w->edtEstado, QStringLiteral("XX"));
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Estado Inválido")});
    EXPECT_EQ(QApplication::focusWidget(), w->edtEstado) << "back on the state";
    dialogs.clear();
    type(w->edtEstado, QStringLiteral("SP"));
    EXPECT_TRUE(messages().isEmpty());
    dialogs.clear();
    // "123" is refused as a state registration, shown as a message only.
    type(w->edtIdentidade, QStringLiteral("123"));
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Inscrição Estadual Inválida")});
    // Post still goes through despite the invalid registration.
    click(DBNavigator::Post);
    EXPECT_EQ(c().state(), Dataset::State::Browse) << "saved all the same";
}

// "&Selecionar" reads the page's criteria: typed text is found as typed, and a day that is
// not a number is refused next to its field without reaching the database.
TEST_F(CadClientesTest, SelecionarFindsWhatWasTypedAndRefusesABadDay) {
    // The apostrophe, the near-twin without it and the '%' test that criteria are matched
    // literally.
    row(1, QStringLiteral("O'BRIEN SERVICOS"));
    row(2, QStringLiteral("OBRIEN LTDA"));
    row(3, QStringLiteral("DESCONTO 100% LTDA"));
    TcadClientes* w = open();
    ASSERT_TRUE(w);
    w->pcClientes->setCurrentWidget(w->tabSelecionar);
    QApplication::processEvents();
    // The criteria boxes are found by their object names, "sel_" followed by the criterion's
    // caption.
    auto* nome = w->findChild<QLineEdit*>(QStringLiteral("sel_Nome"));
    auto* dia = w->findChild<QLineEdit*>(QStringLiteral("sel_Dia Inicio"));
    ASSERT_TRUE(nome && dia);
    const struct {
        const char* typed;
        int found;
    } cases[] = {{"o'brien", 1}, {"100%", 1}, {"BRIEN", 2}, {"1;DROP", 0}};
    for (const auto& k : cases) {
        type(nome, QString::fromUtf8(k.typed));
        QTest::mouseClick(w->btnSelecionar, Qt::LeftButton);
        EXPECT_EQ(c().recordCount(), k.found) << k.typed;
    }
    // None of the searches showed a message.
    EXPECT_TRUE(messages().isEmpty());
    type(nome, QString());
    // The name box is cleared first so the only criterion left is the bad day.
    type(dia, QStringLiteral("x1"));
    QTest::mouseClick(w->btnSelecionar, Qt::LeftButton);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().contains(QStringLiteral("Dia Inicio")));
    // The focus goes to the day box that was refused.
    EXPECT_EQ(QApplication::focusWidget(), dia);
    EXPECT_FALSE(dialogs.ended);
}

// City check fills codes from the catalog, and converting a customer to a prospect copies it with
// its contacts and history, then marks the customer inactive.
TEST_F(CadClientesTest, ConvertingToProspectAndCheckingCityCodes) {
    // The stored city has a trailing space and mixed case, yet below it gets the CAMPINAS code.
    row(1, QStringLiteral("CONVERTIDO"), QStringLiteral(", TP_CLIENTE, TX_CIDADE"),
        QStringLiteral(", 'J', 'Campinas '"));
    // A city not in the catalog keeps a null code.
    row(2, QStringLiteral("OUTRO"), QStringLiteral(", TX_CIDADE"),
        QStringLiteral(", 'CIDADE NENHUMA'"));
    ASSERT_TRUE(exec(
        QStringLiteral("INSERT INTO CRM_CIDADES (ID_CIDADE, TX_NOME, TX_ESTADO, CD_IBGE) VALUES "
                       "(1, 'CAMPINAS', 'SP', '3509502')")));
    // Two contacts and, below, three history entries on customer 100001; the conversion must copy
    // all of them.
    for (int i = 1; i <= 2; ++i)
        ASSERT_TRUE(
            exec(QStringLiteral(
                     "INSERT INTO CTR_CLIENTES_CONTATOS (ID_CONTATO, ID_CLIENTE, TX_NOME) VALUES "
                     "(:I, 100001, 'CONTATO')"),
                 {{QStringLiteral("I"), i}}));
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(
            exec(QStringLiteral(
                     "INSERT INTO CRM_CLIENTES_HISTORICO (ID_HISTORICO, ID_CLIENTE, TX_CONTATO) "
                     "VALUES (:I, 100001, 'FALOU')"),
                 {{QStringLiteral("I"), i}}));
    TcadClientes* w = open();
    ASSERT_TRUE(w);
    // Runs the city-code check over all the customers.
    w->mnuVerificarIbge->trigger();
    EXPECT_EQ(count(QStringLiteral("CTR_CLIENTES"), QStringLiteral("CD_CIDADE = '3509502'")), 1);
    EXPECT_EQ(count(QStringLiteral("CTR_CLIENTES"), QStringLiteral("CD_CIDADE IS NULL")), 1);

    ASSERT_TRUE(quennet->LocateCustomer(100001));
    // Converts the customer located above.
    w->mnuConverterPotencial->trigger();
    EXPECT_EQ(count(QStringLiteral("CRM_POTENCIAIS"),
                    QStringLiteral("TX_NOME = 'CONVERTIDO' AND TP_POTENCIAL = 'J'")),
              1);
    EXPECT_EQ(count(QStringLiteral("CRM_POTENCIAIS_CONTATOS")), 2);
    EXPECT_EQ(
        count(QStringLiteral("CRM_POTENCIAIS_HISTORICO"), QStringLiteral("TX_CONTATO = 'FALOU'")),
        3);
    // After the conversion the customer itself is set to situation 'I'.
    EXPECT_EQ(count(QStringLiteral("CTR_CLIENTES"),
                    QStringLiteral("ID_CLIENTE = 100001 AND TP_SITUACAO = 'I'")),
              1);
}

} // namespace

namespace {

// Every page fits the window's size without squeezing its fields; with KESTREL_SCREENSHOTS
// set to a folder, each page is saved there as a picture to look at.
TEST_F(CadClientesTest, EveryPageFitsTheWindow) {
    // A long name with accents, so labels and fields are measured with realistic text.
    row(1, QStringLiteral("EMPRESA DE DEMONSTRAÇÃO LTDA"));
    TcadClientes* w = open();
    ASSERT_TRUE(w);
    // The window's minimum size hint must fit within its actual size.
    const QSize needed = w->minimumSizeHint();
    EXPECT_LE(needed.width(), w->width());
    EXPECT_LE(needed.height(), w->height());
    const QString folder = qEnvironmentVariable("KESTREL_SCREENSHOTS");
    for (int i = 0; i < w->pcClientes->count(); ++i) {
        if (!w->pcClientes->isTabVisible(i)) continue;
        w->pcClientes->setCurrentIndex(i);
        // Sub-pages are walked only on page index 1; every other page makes a single pass with s =
        // 0. With seven visible pages that makes 6 + 3 = 9 passes.
        for (int s = 0; s < w->pcInformacoes->count() && (i == 1 || s == 0); ++s) {
            w->pcInformacoes->setCurrentIndex(s);
            QApplication::processEvents();
            // No label narrower than its text.
            for (QLabel* label : w->pcClientes->currentWidget()->findChildren<QLabel*>()) {
                if (label->isVisible()) {
                    // A label narrower than its size hint would clip its text; the failure names
                    // the label.
                    EXPECT_GE(label->width(), label->sizeHint().width())
                        << label->text().toStdString();
                }
            }
            // Saved as clientes-<page>-<sub-page>.png in the folder from KESTREL_SCREENSHOTS.
            if (!folder.isEmpty())
                w->grab().save(QStringLiteral("%1/clientes-%2-%3.png").arg(folder).arg(i).arg(s));
        }
    }
}

} // namespace

namespace {

// Marks all customers, unmarks one from the grid, then prints name labels and contact labels
// starting from a chosen position on the sheet.
TEST_F(CadClientesTest, MarkingAndMailingLabelsFromAStartPosition) {
    // Only BRAVO has an address, checked later in its label's address column.
    row(1, QStringLiteral("BRAVO"),
        QStringLiteral(", TX_ENDERECO, NR_NUMERO, TX_COMPLEMENTO, TX_CEP"),
        QStringLiteral(", 'RUA A', 10, 'SALA 2', '01000-000'"));
    row(2, QStringLiteral("ALFA"));
    row(3, QStringLiteral("CHARLIE"));
    // JOANA is flagged for printing and PEDRO is not, so the contact labels hold JOANA only.
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO CTR_CLIENTES_CONTATOS (ID_CONTATO, ID_CLIENTE, TX_NOME, TX_SETOR, "
        "TP_IMPRESSAO) VALUES (1, 100001, 'JOANA', 'COMPRAS', 'S')")));
    ASSERT_TRUE(
        exec(QStringLiteral("INSERT INTO CTR_CLIENTES_CONTATOS (ID_CONTATO, ID_CLIENTE, TX_NOME, "
                            "TP_IMPRESSAO) VALUES (2, 100001, 'PEDRO', 'N')")));
    TcadClientes* w = open();
    ASSERT_TRUE(w);
    // Marks all three customers in the table.
    QTest::mouseClick(w->btnMarcarTodos, Qt::LeftButton);
    EXPECT_EQ(count(QStringLiteral("CTR_CLIENTES"), QStringLiteral("TP_SELECIONADO = 'S'")), 3);
    // A double click on the selection grid unmarks "CHARLIE".
    ASSERT_TRUE(c().locate(QStringLiteral("TX_NOME"), QStringLiteral("CHARLIE")));
    w->pcClientes->setCurrentWidget(w->tabSelecionar);
    QApplication::processEvents();
    // Assumes the grid row equals the dataset's record number.
    const QModelIndex index = w->grdSelecao->model()->index(c().recNo(), 0);
    w->grdSelecao->scrollTo(index);
    QApplication::processEvents();
    const QRect cell = w->grdSelecao->visualRect(index);
    // The single click makes the row current, then the double click toggles its mark.
    QTest::mouseClick(w->grdSelecao->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(w->grdSelecao->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(count(QStringLiteral("CTR_CLIENTES"), QStringLiteral("TP_SELECIONADO = 'S'")), 2);

    // The viewer is closed as soon as it shows.
    auto closeViewer = [] {
        // Queued with a zero delay, it runs inside the viewer's modal event loop and closes
        // whatever modal widget is active, so trigger() returns.
        QTimer::singleShot(0, [] {
            if (QWidget* viewer = QApplication::activeModalWidget()) viewer->close();
        });
    };
    dialogs.clear();
    // "x" is not a position, so the message appears and no viewer opens; no closer is needed.
    dialogs.inputs.enqueue(QStringLiteral("x"));
    w->mnuEtiquetasNome->trigger();
    EXPECT_EQ(messages().join("|").toStdString(),
              "Posição de Impressão inválida: digite um número de 1 a 30.");

    // Position 4 leaves three empty labels before the first customer: 3 blanks + ALFA + BRAVO = 5,
    // with CHARLIE unmarked and names in order.
    dialogs.inputs.enqueue(QStringLiteral("4"));
    closeViewer();
    w->mnuEtiquetasNome->trigger();
    const QList<QVariantList>& labels = w->etiquetasImpressas();
    ASSERT_EQ(labels.size(), 5);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(labels[i][1].isNull());
    EXPECT_EQ(labels[3][1].toString(), QStringLiteral("ALFA"));
    EXPECT_EQ(labels[4][1].toString(), QStringLiteral("BRAVO"));
    // Column 4 joins street, number and complement.
    EXPECT_EQ(labels[4][4].toString(), QStringLiteral("RUA A, 10 SALA 2"));

    // Position 1, so no blank labels come before JOANA's.
    dialogs.inputs.enqueue(QStringLiteral("1"));
    closeViewer();
    w->mnuEtiquetasContatos->trigger();
    ASSERT_EQ(w->etiquetasImpressas().size(), 1);
    // Column 9 holds the contact's name and column 2 the sector.
    EXPECT_EQ(w->etiquetasImpressas()[0][9].toString(), QStringLiteral("JOANA"));
    EXPECT_EQ(w->etiquetasImpressas()[0][2].toString(), QStringLiteral("COMPRAS"));
}

} // namespace

namespace {

// Each report prepares its data and opens the viewer on its layout without a complaint, the
// printed pages hold the customer and what the card is about, and the datasets are left as
// they were.
TEST_F(CadClientesTest, ReportsOpenOnTheirTemplates) {
    // Saved through the customer list the way the window saves, so it has its mirror account
    // for the receivable.
    quennet->AccountSyncMode = QStringLiteral("C");
    // Saved with AccountSyncMode "C", so the customer gets the account that the receivable below
    // debits.
    ASSERT_TRUE(newCustomer(QStringLiteral("CLIENTE DA FICHA")));
    QVariantMap ids{{QStringLiteral("C"), c().value(QStringLiteral("ID_CLIENTE"))}};
    // P is the customer's account; it must not be null for the receivable to belong to the
    // customer.
    ids[QStringLiteral("P")] = scalar(
        QStringLiteral("SELECT ID_PLANOCONTA FROM CTR_CLIENTES WHERE ID_CLIENTE = :C"), ids);
    ASSERT_FALSE(ids.value(QStringLiteral("P")).isNull());
    // One history entry is marked 'S' and one is 'N'. Only the marked text is expected on the
    // registration card, and it must be absent from the two other cards.
    ASSERT_TRUE(exec(
        QStringLiteral("INSERT INTO CRM_CLIENTES_HISTORICO (ID_HISTORICO, ID_CLIENTE, TX_CONTATO, "
                       "TP_SELECIONADO) VALUES (1, :C, 'MARCADO', 'S')"),
        ids));
    ASSERT_TRUE(exec(
        QStringLiteral("INSERT INTO CRM_CLIENTES_HISTORICO (ID_HISTORICO, ID_CLIENTE, TX_CONTATO, "
                       "TP_SELECIONADO) VALUES (2, :C, 'OUTRO', 'N')"),
        ids));
    // A receivable debiting account P, whose code, value and description the financial card must
    // print.
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO CTR_RECEBIMENTOS (ID_RECEBIMENTO, TP_RECEBIMENTO, ID_CONTA_DEBITO, CD_DEBITO, "
        "VL_DOCUMENTO, DT_EMISSAO, DT_VENCIMENTO, TX_DESCRICAO) VALUES (1, 'R', :P, '00077-A', "
        "1234.5, '2025-02-01', '2025-03-01', 'MENSALIDADE')"), ids));
    TcadClientes* w = open();
    ASSERT_TRUE(w);
    // Menu item, title used in the trace, texts the printed PDF must contain, and texts it must
    // not.
    const struct {
        QAction* item;
        QString stored;
        QStringList printed;
        QStringList absent;
    } cases[] = {
        {w->mnuRelacao, QStringLiteral("Relação de Clientes"),
         {QStringLiteral("Relação de Clientes"), QStringLiteral("CLIENTE DA FICHA"),
          QStringLiteral("Endereço"), QStringLiteral("Página 1 de 1")},
         {}},
        {w->mnuFichaCadastral, QStringLiteral("Ficha Cadastral de Cliente"),
         {QStringLiteral("Ficha Cadastral de Cliente"), QStringLiteral("CLIENTE DA FICHA"),
          QStringLiteral("Nome / Razão Social"), QStringLiteral("Histórico"),
          QStringLiteral("MARCADO")},
         {QStringLiteral("Pai")}},
        {w->mnuFichaCliente, QStringLiteral("Ficha de Cliente"),
         {QStringLiteral("Ficha de Clientes"), QStringLiteral("CLIENTE DA FICHA"),
          QStringLiteral("Carteira Identidade"), QStringLiteral("Mãe")},
         {QStringLiteral("MARCADO")}},
        {w->mnuFichaFinanceira, QStringLiteral("Ficha Financeira de Cliente"),
         {QStringLiteral("Ficha Financeira de Cliente"), QStringLiteral("CLIENTE DA FICHA"),
          QStringLiteral("Recebimentos"), QStringLiteral("00077-A"), QStringLiteral("1.234,50"),
          QStringLiteral("MENSALIDADE")},
         {QStringLiteral("MARCADO")}},
    };
    // The temporary folder and the PDF in it are removed when the test ends.
    QTemporaryDir out;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.stored.toStdString());
        const QString pdf = out.filePath(QStringLiteral("relatorio.pdf"));
        // Removes the previous report's PDF, so a viewer that writes nothing cannot pass on old
        // text.
        QFile::remove(pdf);
        // Queued before trigger(), it runs once the viewer's modal loop starts: it exports the PDF
        // and closes the viewer so trigger() returns.
        QTimer::singleShot(0, [pdf] {
            if (auto* viewer =
                    qobject_cast<TfrmVisualizarRelatorio*>(QApplication::activeModalWidget())) {
                // The pages are generated while the viewer shows: wait for the last one.
                waitUntil([viewer] { return !viewer->isBusy() && viewer->pageCount() > 0; });
                viewer->document().writePdf(pdf);
                viewer->close();
            }
        });
        dialogs.clear();
        k.item->trigger();
        // An empty joined string means no message appeared while the report was prepared.
        EXPECT_EQ(dialogs.texts().join('|').toStdString(), ""); // no error on the way
        const QString text = readPdf(pdf).text;
        for (const QString& expected : k.printed)
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n"
                                                 << text.toStdString();
        for (const QString& absent : k.absent)
            EXPECT_FALSE(text.contains(absent)) << absent.toStdString();
    }
    // The history filter of the card is gone again.
    EXPECT_FALSE(ambrel->tblClientesHistorico.isFiltered());
    // 2: both history rows are visible again once the card has finished.
    EXPECT_EQ(ambrel->tblClientesHistorico.recordCount(), 2);
}

} // namespace
