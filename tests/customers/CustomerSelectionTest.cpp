/*
 * Tests the customer search. CustomerSelection::build turns a CustomerCriteria into a
 * CustomerSelectionSql that carries ok, an error, the parameters and whether rows come in
 * birth-date order, and customerSql gives its statement text. The fixture seeds two profiles and
 * nine customers whose names hold a quote, percent, underscore, backslash, semicolon and accent.
 * It then runs each built statement with its bound parameters against the test database. The tests
 * cover literal matching of typed text, the situation, profile, birthday and sales-date criteria,
 * and refusal of a non-numeric day or month before any statement exists.
 */
#include "customers/CustomerSelection.h"
#include "finance/QuennetFixture.h"

#include "db/Query.h"

namespace {

class CustomerSelectionTest : public QuennetFixture {
protected:
    void SetUp() override {
        QuennetFixture::SetUp();
        // Profiles 1 and 2 are the ids the seeded rows refer to; a perfil of 0 in a row means no
        // profile is set.
        ASSERT_TRUE(exec(QStringLiteral(
            "INSERT INTO CRM_PERFISCLIENTES (ID_PERFIL, TX_DESCRICAO) VALUES (1, 'Varejo')")));
        ASSERT_TRUE(exec(QStringLiteral(
            "INSERT INTO CRM_PERFISCLIENTES (ID_PERFIL, TX_DESCRICAO) VALUES (2, 'Atacado')")));
        struct Row {
            const char* nome;
            const char* situacao;
            QDate nascimento;
            int perfil;
        };
        // Four birthdays fall in March (days 5, 12, 20 and 28) for the month tests. Days 5 and 20
        // bound the day-range test. Two rows have no birth date.
        const Row rows[] = {
            {"O'Brien Consultoria", "A", QDate(1980, 3, 5), 1},
            {"OBrien Ltda", "A", QDate(1975, 3, 20), 2},
            {"100% Limpeza", "A", QDate(1990, 7, 5), 1},
            {"1000 Limpezas", "I", QDate(1990, 3, 12), 1},
            {"a_b Serviços", "A", QDate(1985, 12, 31), 2},
            {"axb Serviços", "B", QDate(), 0},
            {"1;DROP Reformas", "A", QDate(1970, 3, 28), 2},
            {"Ágil Manutenção", "A", QDate(1988, 11, 1), 0},
            {"Caminho C:\\Obras", "A", QDate(), 0},
        };
        for (const Row& r : rows) {
            QVariantMap values{{"TP_SITUACAO", QString::fromLatin1(r.situacao)}};
            // An invalid QDate is left out of the map, so the column stays null.
            if (r.nascimento.isValid())
                values.insert(QStringLiteral("DT_NASCIMENTO"), r.nascimento);
            if (r.perfil) values.insert(QStringLiteral("ID_PERFIL"), r.perfil);
            ASSERT_TRUE(newCustomer(QString::fromUtf8(r.nome), values)) << r.nome;
        }
        // Forgets dialogs raised while seeding, so the tests can assert that none appeared during
        // a search.
        dialogs.clear();
    }

    // The names the window's statement finds, in the order the database gives them.
    QStringList select(const CustomerCriteria& criteria) {
        // A refused build is reported with its error text rather than stopping the helper.
        const CustomerSelectionSql s = CustomerSelection::build(criteria);
        EXPECT_TRUE(s.ok) << s.error.toStdString();
        // Runs exactly the text and parameters the window would use.
        Query q(sistema->connection(), CustomerSelection::customerSql(s));
        q.bindAll(s.params);
        QStringList names;
        EXPECT_TRUE(q.exec()) << q.error().text().toStdString();
        while (q.next())
            names << q.value(QStringLiteral("TX_NOME")).toString();
        // Without a birthday month the order is not fixed, so names are sorted before comparing.
        // With a month, the database's birth-date order is what the test checks.
        if (!s.byBirthDate) names.sort();
        return names;
    }
};

// What the user types is what is found: quotes, wildcards, the escape character and a
// statement separator are plain characters of the name.
TEST_F(CustomerSelectionTest, NameFindsExactlyWhatWasTyped) {
    struct Case {
        const char* typed;
        QStringList found;
    };
    // Typed text is matched as a case-insensitive substring, accents included, with %, _ and the
    // backslash taken as plain characters. "%" finds only the name holding a percent sign, "_"
    // only the one with an underscore, "a_b" does not find "axb", and "obrien" does not find
    // "O'Brien".
    const Case cases[] = {
        {"O'Brien", {QStringLiteral("O'Brien Consultoria")}},
        {"obrien", {QStringLiteral("OBrien Ltda")}},
        {"100%", {QStringLiteral("100% Limpeza")}},
        {"a_b", {QStringLiteral("a_b Serviços")}},
        {"1;DROP", {QStringLiteral("1;DROP Reformas")}},
        {"ágil", {QStringLiteral("Ágil Manutenção")}},
        {"c:\\o", {QStringLiteral("Caminho C:\\Obras")}},
        {"%", {QStringLiteral("100% Limpeza")}},
        {"_", {QStringLiteral("a_b Serviços")}},
        {"'", {QStringLiteral("O'Brien Consultoria")}},
        // Longer than the column: nothing can hold it.
        {"O'Brien Consultoria e Assessoria Empresarial em Gestão de Serviços Ltda", {}},
    };
    for (const Case& c : cases) {
        CustomerCriteria criteria;
        criteria.nome = QString::fromUtf8(c.typed);
        EXPECT_EQ(select(criteria), c.found) << c.typed;
    }
    // Very long pasted text must neither fail nor match anything.
    CustomerCriteria pasted; // as much as a line editor takes
    pasted.nome = QString(32000, QLatin1Char('%'));
    pasted.cidade = QString(20000, QLatin1Char('x'));
    EXPECT_TRUE(select(pasted).isEmpty());
    pasted = CustomerCriteria(); // the longest text still searched: every character escaped
    // 255 underscores still make a valid statement and find nothing, because no name holds that
    // many.
    pasted.nome = QString(255, QLatin1Char('_'));
    pasted.estado = QString(255, QLatin1Char('S'));
    EXPECT_TRUE(select(pasted).isEmpty());
    // The table still holds the nine seeded rows, so nothing typed ran as a statement of its own.
    EXPECT_EQ(count(QStringLiteral("CTR_CLIENTES")), 9);
    // A database error would have shown a dialog here.
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.lastText().toStdString();
}

TEST_F(CustomerSelectionTest, SituationProfileAndBirthdayCriteria) {
    CustomerCriteria byMonth;
    // Spaces around the month are accepted.
    byMonth.mesNascimento = QStringLiteral(" 3 ");
    // Ordered by birth date when the month is a criterion.
    EXPECT_EQ(select(byMonth), (QStringList{"1;DROP Reformas", "OBrien Ltda", "O'Brien Consultoria",
                                            "1000 Limpezas"}));

    CustomerCriteria monthAndProfile = byMonth;
    monthAndProfile.idPerfil = 2;
    // Profile 2 narrows March to its two rows, still in birth-date order.
    EXPECT_EQ(select(monthAndProfile), (QStringList{"1;DROP Reformas", "OBrien Ltda"}));

    CustomerCriteria days;
    days.situacao = QStringLiteral("A");
    // Days 5 to 20, both included, compare the day of the month only. So 3/5, 3/20 and 7/5 match,
    // while 3/12 belongs to an inactive customer and is dropped by situation "A".
    days.diaInicio = QStringLiteral("5");
    days.diaTermino = QStringLiteral("20");
    EXPECT_EQ(select(days), (QStringList{"100% Limpeza", "O'Brien Consultoria", "OBrien Ltda"}));

    CustomerCriteria blocked;
    blocked.situacao = QStringLiteral("B");
    EXPECT_EQ(select(blocked), QStringList{"axb Serviços"});

    CustomerCriteria all;
    all.situacao = QStringLiteral("Todos");
    all.idPerfil = QVariant(); // no profile chosen
    EXPECT_EQ(select(all).size(), 9);
}

TEST_F(CustomerSelectionTest, EveryCriterionTogetherIsValidSql) {
    const int id =
        scalar(QStringLiteral("SELECT ID_CLIENTE FROM CTR_CLIENTES WHERE TX_NOME = 'OBrien Ltda'"))
            .toInt();
    // The sale falls on the last day of the range below, to show that the end date includes its
    // whole day.
    ASSERT_TRUE(exec(
        QStringLiteral("INSERT INTO STR_CLIENTES_MOVIMENTO (ID_MOVIMENTO, ID_CLIENTE, DT_VENDA) "
                       "VALUES (1, :C, '2025-02-28')"),
        {{"C", id}}));
    // Fills every text field the criteria search, so that one row can satisfy all of them at once.
    ASSERT_TRUE(exec(
        QStringLiteral("UPDATE CTR_CLIENTES SET TX_ENDERECO = 'Rua 1', TX_TELEFONE = '11 5555', "
                       "TX_BAIRRO = 'Centro', TX_CIDADE = 'São Paulo', TX_ESTADO = 'SP' WHERE "
                       "ID_CLIENTE = :C"),
        {{"C", id}}));
    CustomerCriteria c;
    c.situacao = QStringLiteral("A");
    c.nome = QStringLiteral("brien");
    c.endereco = QStringLiteral("rua");
    c.telefone = QStringLiteral("5555");
    c.bairro = QStringLiteral("centro");
    c.cidade = QStringLiteral("são");
    c.estado = QStringLiteral("sp");
    c.diaInicio = QStringLiteral("1");
    c.diaTermino = QStringLiteral("31");
    c.mesNascimento = QStringLiteral("3");
    c.idPerfil = 2;
    c.vendaInicio = QDate(2025, 2, 1);
    c.vendaFim = QDate(2025, 2, 28); // the last day counts whole
    EXPECT_EQ(select(c), QStringList{"OBrien Ltda"});
    // One day earlier and the sale falls outside the range.
    c.vendaFim = QDate(2025, 2, 27);
    EXPECT_TRUE(select(c).isEmpty());
    c.vendaFim = QDate(); // one date alone is no criterion
    EXPECT_EQ(select(c), QStringList{"OBrien Ltda"});
    // A state typed longer than the column finds nothing instead of failing.
    c.estado = QStringLiteral("São Paulo");
    EXPECT_TRUE(select(c).isEmpty());
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.lastText().toStdString();
}

// A day or month that is not a number is refused before any SQL, naming the field.
TEST_F(CustomerSelectionTest, DayOrMonthThatIsNoNumberIsRefused) {
    // field is the input the refusal names; message is its exact text.
    struct Case {
        const char* dia;
        const char* termino;
        const char* mes;
        CustomerSelectionSql::Field field;
        const char* message;
    };
    using F = CustomerSelectionSql::Field;
    // 0, 32 and 13 are out of range, while text, a trailing statement fragment and a decimal are
    // not whole numbers.
    const Case cases[] = {
        {"abc", "", "", F::DiaInicio, "Dia Inicio inválido: informe um número de 1 a 31."},
        {"0", "", "", F::DiaInicio, "Dia Inicio inválido: informe um número de 1 a 31."},
        {"", "32", "", F::DiaTermino, "Dia Término inválido: informe um número de 1 a 31."},
        {"", "1;DROP", "", F::DiaTermino, "Dia Término inválido: informe um número de 1 a 31."},
        {"", "", "13", F::MesNascimento, "Mês Nascimento inválido: informe um número de 1 a 12."},
        {"", "", "3 OR 1=1", F::MesNascimento,
         "Mês Nascimento inválido: informe um número de 1 a 12."},
        {"", "", "1.5", F::MesNascimento, "Mês Nascimento inválido: informe um número de 1 a 12."},
    };
    for (const Case& k : cases) {
        CustomerCriteria c;
        c.nome = QStringLiteral("x");
        c.diaInicio = QString::fromUtf8(k.dia);
        c.diaTermino = QString::fromUtf8(k.termino);
        c.mesNascimento = QString::fromUtf8(k.mes);
        const CustomerSelectionSql s = CustomerSelection::build(c);
        EXPECT_FALSE(s.ok) << k.dia << k.termino << k.mes;
        EXPECT_EQ(s.invalidField, k.field);
        EXPECT_EQ(s.error, QString::fromUtf8(k.message));
        // A refused build yields no statement text at all.
        EXPECT_TRUE(CustomerSelection::customerSql(s).isEmpty());
    }
}

} // namespace
