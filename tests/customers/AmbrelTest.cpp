/*
 * Exercises the TdtmAmbrel catalog, customer and prospect datasets against the database
 * QuennetFixture prepares. It covers keys drawn from SIS_CODIGOS counters, default values,
 * ID_USUARIO stamping, looked-up names, saving a master before its details, and a text import of
 * segments. SetUp builds the module over the fixture's sistema and quennet, and TearDown drops it
 * before the base teardown. Helpers write raw bytes into a temporary directory and read segment
 * descriptions back in key order. Some steps rely on dataset state carried over, such as rows
 * appended in a loop being the ones edited afterwards.
 */
#include "finance/QuennetFixture.h"

#include "core/Win1252.h"
#include "customers/dtmAmbrel.h"

#include <QTemporaryDir>

namespace {

class AmbrelTest : public QuennetFixture {
protected:
    // A fatal failure in DataModuleCreate skips the test body, so no test runs on a half-built
    // module.
    void SetUp() override {
        QuennetFixture::SetUp();
        ambrel = std::make_unique<TdtmAmbrel>(*sistema, *quennet);
        ASSERT_TRUE(ambrel->DataModuleCreate());
    }
    // The module is released first because it was built on the fixture's sistema and quennet.
    void TearDown() override {
        ambrel.reset();
        QuennetFixture::TearDown();
    }
    // Bytes are written unchanged so each test controls encoding and line endings; the QFile
    // closes on leaving scope, and a failed open only records a failure before returning the path.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = files.path() + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Ordering by key reflects creation order; a failed query yields an empty list.
    QStringList segments() {
        QStringList out;
        Query q(sistema->connection(), QStringLiteral("SELECT TX_DESCRICAO FROM CRM_SEGMENTOS ORDER BY ID_SEGMENTO"));
        if (q.exec())
            while (q.next())
                out << q.value(0).toString();
        return out;
    }

    QTemporaryDir files;
    std::unique_ptr<TdtmAmbrel> ambrel;
};

TEST_F(AmbrelTest, CatalogsTakeTheirKeysDefaultsAndStamp) {
    struct Case {
        Dataset* ds;
        const char* key;
        const char* table;
        const char* counter;
        const char* situation; // default TP_SITUACAO, empty for none
    };
    // Only the customer profiles default TP_SITUACAO, to A, and the actions catalog draws its keys
    // from a counter named differently from its table.
    const Case cases[] = {
        {&ambrel->tblPerfisClientes, "ID_PERFIL", "CRM_PERFISCLIENTES", "CRM_PERFISCLIENTES", "A"},
        {&ambrel->tblSegmentos, "ID_SEGMENTO", "CRM_SEGMENTOS", "CRM_SEGMENTOS", ""},
        {&ambrel->tblAtividades, "ID_ATIVIDADE", "CRM_ATIVIDADES", "CRM_ATIVIDADES", ""},
        {&ambrel->tblRegioes, "ID_REGIAO", "CRM_REGIOES", "CRM_REGIOES", ""},
        {&ambrel->tblPaises, "ID_PAIS", "CRM_PAISES", "CRM_PAISES", ""},
        {&ambrel->tblEstados, "ID_ESTADO", "CRM_ESTADOS", "CRM_ESTADOS", ""},
        {&ambrel->tblCidades, "ID_CIDADE", "CRM_CIDADES", "CRM_CIDADES", ""},
        {&ambrel->tblBairros, "ID_BAIRRO", "CRM_BAIRROS", "CRM_BAIRROS", ""},
        {&ambrel->tblAcoes, "ID_ACAO", "CRM_ACOES", "CRM_ACAO", ""},
        {&ambrel->tblSituacoes, "ID_SITUACAO", "CRM_SITUACOES", "CRM_SITUACOES", ""},
        {&ambrel->tblOrigens, "ID_ORIGEM", "CRM_ORIGENS", "CRM_ORIGENS", ""},
        {&ambrel->tblConfiguracao, "ID_CONFIGURACAO", "CRM_CONFIGURACAO", "CRM_CONFIGURACAO", ""},
    };
    for (const Case& k : cases) {
        // UPDATE OR INSERT … MATCHING creates the counter row if it is missing and sets it to 40
        // either way, so append must produce 41.
        ASSERT_TRUE(exec(QStringLiteral("UPDATE OR INSERT INTO SIS_CODIGOS (TX_TABELA, ID_CODIGO) VALUES (:T, 40) "
                                        "MATCHING (TX_TABELA)"),
                         {{"T", QLatin1String(k.counter)}}));
        ASSERT_TRUE(k.ds->append()) << k.table;
        EXPECT_EQ(k.ds->value(QLatin1String(k.key)).toInt(), 41) << k.table;
        if (*k.situation) {
            EXPECT_EQ(k.ds->value(QStringLiteral("TP_SITUACAO")).toString(), QLatin1String(k.situation)) << k.table;
        }
        ASSERT_TRUE(k.ds->post()) << k.table;
        // Posting stamps the row with ID_USUARIO 7.
        EXPECT_EQ(scalar(QStringLiteral("SELECT ID_USUARIO FROM %1 WHERE %2 = 41")
                             .arg(QLatin1String(k.table), QLatin1String(k.key)))
                      .toInt(),
                  7)
            << k.table;
    }
    // Countries, states and cities show their region's name.
    ASSERT_TRUE(ambrel->tblRegioes.edit());
    // Regions and states still sit on their row 41 from the loop, so this renames that region and
    // points state 41 at it; after the post, the state shows the region's name.
    ambrel->tblRegioes.setValue(QStringLiteral("TX_NOME"), QStringLiteral("Sudeste"));
    ASSERT_TRUE(ambrel->tblRegioes.post());
    ASSERT_TRUE(ambrel->tblEstados.edit());
    ambrel->tblEstados.setValue(QStringLiteral("ID_REGIAO"), 41);
    ASSERT_TRUE(ambrel->tblEstados.post());
    EXPECT_EQ(ambrel->tblEstados.value(QStringLiteral("TX_REGIAO")).toString(), QStringLiteral("Sudeste"));
}

TEST_F(AmbrelTest, SegmentImportCreatesEachDescriptionOnce) {
    // There are four lines, one blank and two equal; the trailing CRLF adds no fifth line.
    const QString path = writeFile(QStringLiteral("segmentos.txt"), "Indústria\r\n\r\nComércio\r\nIndústria\r\n");
    QList<std::tuple<int, int, QString>> steps;
    const auto progress = [&](int position, int maximum, const QString& text) { steps.append({position, maximum, text}); };
    EXPECT_EQ(ambrel->ImportarSegmentos(path, progress), 2);
    EXPECT_EQ(segments(), QStringList({QStringLiteral("Indústria"), QStringLiteral("Comércio")}));
    // Progress starts at 0 of 4 with no text, then reports each line read: the blank one with
    // empty text and the repeated one with its text, though nothing new is created for it.
    const QList<std::tuple<int, int, QString>> expected = {{0, 4, QString()},
                                                           {1, 4, QStringLiteral("Indústria")},
                                                           {2, 4, QString()},
                                                           {3, 4, QStringLiteral("Comércio")},
                                                           {4, 4, QStringLiteral("Indústria")}};
    EXPECT_EQ(steps, expected);

    // The same file again creates nothing; the comparison is exact.
    EXPECT_EQ(ambrel->ImportarSegmentos(path), 0);
    EXPECT_EQ(segments().size(), 2);
    // INDÚSTRIA differs from Indústria only in case and is still created.
    EXPECT_EQ(ambrel->ImportarSegmentos(writeFile(QStringLiteral("caixa.txt"), "INDÚSTRIA\n")), 1);
    EXPECT_EQ(segments().size(), 3);
    // A lowest stamp of 7 shows every imported row carries the user.
    EXPECT_EQ(scalar(QStringLiteral("SELECT MIN(ID_USUARIO) FROM CRM_SEGMENTOS")).toInt(), 7);
}

TEST_F(AmbrelTest, SegmentImportReadsWindowsFilesAndLongLinesOnce) {
    const QString longLine = QStringLiteral("Serviços de manutenção preventiva e corretiva em equipamentos de climatização");
    ASSERT_GT(longLine.size(), 60);
    // The bytes are Windows-1252, with CRLF between the lines and no final line break.
    const QString path = writeFile(QStringLiteral("ansi.txt"), win1252::encode(QStringLiteral("Construção\r\n") + longLine));
    EXPECT_EQ(ambrel->ImportarSegmentos(path), 2);
    EXPECT_EQ(ambrel->ImportarSegmentos(path), 0);
    // The long line is stored cut to 60 characters, and the second import creates nothing, so the
    // cut text is what gets matched.
    EXPECT_EQ(segments(), QStringList({QStringLiteral("Construção"), longLine.left(60)}));
    // A missing file returns −1, which tells it apart from an import that creates nothing.
    EXPECT_EQ(ambrel->ImportarSegmentos(files.path() + QStringLiteral("/nao-existe.txt")), -1);
}

TEST_F(AmbrelTest, CustomerHistoryDefaultsLookupsAndSavesTheCustomerFirst) {
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO CRM_ACOES (ID_ACAO, TX_DESCRICAO) VALUES (1, 'Telefonema')")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO CRM_SITUACOES (ID_SITUACAO, TX_DESCRICAO) VALUES (2, 'Resolvido')")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO HMN_FUNCIONARIOS (ID_FUNCIONARIO, TX_NOME, ID_FUNCAO) VALUES (3, 'Ana', 9)")));
    // The employee has role 9, which the configuration names as the attendant role.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO CRM_CONFIGURACAO (ID_CONFIGURACAO, ID_FUNCAO_ATENDENTE) VALUES (1, 9)")));
    // Refreshing picks up the rows inserted straight into the database, after which the attendants
    // dataset shows one row.
    for (Dataset* d : {&ambrel->tblAcoes, &ambrel->tblSituacoes, &ambrel->tblConfiguracao})
        ASSERT_TRUE(d->refresh());
    EXPECT_EQ(ambrel->tblAtendentes.recordCount(), 1);

    Dataset& c = quennet->tblClientes;
    ASSERT_TRUE(c.open());
    Dataset& h = ambrel->tblClientesHistorico;
    ASSERT_TRUE(h.open());
    ASSERT_TRUE(c.append());
    c.setValue(QStringLiteral("TX_NOME"), QStringLiteral("Com histórico"));
    // Appending history while the customer is unsaved posts the customer first, leaving it in Edit
    // and giving the history row its ID_CLIENTE.
    ASSERT_TRUE(h.append());
    EXPECT_EQ(c.state(), Dataset::State::Edit);
    EXPECT_EQ(count(QStringLiteral("CTR_CLIENTES")), 1);
    EXPECT_EQ(h.value(QStringLiteral("ID_CLIENTE")), c.value(QStringLiteral("ID_CLIENTE")));
    // By default, the date has no time part and the time is HH:mm text.
    EXPECT_EQ(h.value(QStringLiteral("DT_HISTORICO")).toDateTime(), QDateTime(QDate(2025, 3, 10), QTime(0, 0)));
    EXPECT_EQ(h.value(QStringLiteral("HR_HISTORICO")).toString(), QStringLiteral("09:30"));
    h.setValue(QStringLiteral("ID_ACAO"), 1);
    h.setValue(QStringLiteral("ID_SITUACAO"), 2);
    h.setValue(QStringLiteral("ID_FUNCIONARIO"), 3);
    ASSERT_TRUE(h.post());
    // After the post, the action, situation and attendant names are filled in from their keys.
    EXPECT_EQ(h.value(QStringLiteral("TX_ACAO")).toString(), QStringLiteral("Telefonema"));
    EXPECT_EQ(h.value(QStringLiteral("TX_SITUACAO")).toString(), QStringLiteral("Resolvido"));
    EXPECT_EQ(h.value(QStringLiteral("TX_ATENDENTE")).toString(), QStringLiteral("Ana"));
    EXPECT_EQ(count(QStringLiteral("CRM_CLIENTES_HISTORICO"), QStringLiteral("ID_USUARIO = 7")), 1);

    // A new attendant belongs to the configured role.
    ASSERT_TRUE(ambrel->tblAtendentes.append());
    // A new attendant takes the configured role 9 and situation A.
    EXPECT_EQ(ambrel->tblAtendentes.value(QStringLiteral("ID_FUNCAO")).toInt(), 9);
    EXPECT_EQ(ambrel->tblAtendentes.value(QStringLiteral("TP_SITUACAO")).toString(), QStringLiteral("A"));
    ambrel->tblAtendentes.setValue(QStringLiteral("TX_NOME"), QStringLiteral("Bruno"));
    ASSERT_TRUE(ambrel->tblAtendentes.post());
    // The two rows are Ana and Bruno.
    EXPECT_EQ(count(QStringLiteral("HMN_FUNCIONARIOS"), QStringLiteral("ID_FUNCAO = 9")), 2);
}

TEST_F(AmbrelTest, ProspectsSaveFirstAndTakeTheirDefaults) {
    Dataset& p = ambrel->tblPotenciais;
    ASSERT_TRUE(p.open());
    for (Dataset* d : {&ambrel->tblPotenciaisContatos, &ambrel->tblPotenciaisHistorico})
        ASSERT_TRUE(d->open());
    ASSERT_TRUE(p.append());
    EXPECT_EQ(p.value(QStringLiteral("TP_SITUACAO")).toString(), QStringLiteral("A"));
    // Unlike history dates, DT_CADASTRO keeps the clock's full date and time.
    EXPECT_EQ(p.value(QStringLiteral("DT_CADASTRO")).toDateTime(), Clock::now());
    p.setValue(QStringLiteral("TX_NOME"), QStringLiteral("Possível Cliente"));
    const int id = p.value(QStringLiteral("ID_POTENCIAL")).toInt();

    // Adding a contact posts the unsaved prospect, so the contact carries its key.
    ASSERT_TRUE(ambrel->tblPotenciaisContatos.append());
    EXPECT_EQ(p.state(), Dataset::State::Edit);
    EXPECT_EQ(count(QStringLiteral("CRM_POTENCIAIS"), QStringLiteral("ID_POTENCIAL = :ID"), {{"ID", id}}), 1);
    EXPECT_EQ(ambrel->tblPotenciaisContatos.value(QStringLiteral("ID_POTENCIAL")).toInt(), id);
    ASSERT_TRUE(ambrel->tblPotenciaisContatos.post());

    ASSERT_TRUE(ambrel->tblPotenciaisHistorico.append());
    EXPECT_EQ(ambrel->tblPotenciaisHistorico.value(QStringLiteral("ID_POTENCIAL")).toInt(), id);
    EXPECT_EQ(ambrel->tblPotenciaisHistorico.value(QStringLiteral("HR_HISTORICO")).toString(), QStringLiteral("09:30"));
    ASSERT_TRUE(ambrel->tblPotenciaisHistorico.post());
    // The prospect stays in Edit until this post, after both children are saved.
    ASSERT_TRUE(p.post());
    EXPECT_EQ(count(QStringLiteral("CRM_POTENCIAIS_CONTATOS"), QStringLiteral("ID_POTENCIAL = :ID"), {{"ID", id}}), 1);
    EXPECT_EQ(count(QStringLiteral("CRM_POTENCIAIS_HISTORICO"), QStringLiteral("ID_POTENCIAL = :ID"), {{"ID", id}}), 1);
}

TEST_F(AmbrelTest, TypedPlacesGrowTheirCatalogOnce) {
    // Adding the same city twice returns true both times yet inserts one row; an empty name
    // returns false and inserts nothing.
    EXPECT_TRUE(ambrel->AddToCatalog(ambrel->tblCidades, QStringLiteral("São José dos Campos")));
    EXPECT_TRUE(ambrel->AddToCatalog(ambrel->tblCidades, QStringLiteral("São José dos Campos")));
    EXPECT_FALSE(ambrel->AddToCatalog(ambrel->tblBairros, QString()));
    EXPECT_EQ(count(QStringLiteral("CRM_CIDADES")), 1);
    // A city added this way has no state and no IBGE code.
    EXPECT_EQ(count(QStringLiteral("CRM_CIDADES"), QStringLiteral("TX_ESTADO IS NULL AND CD_IBGE IS NULL")), 1);
    EXPECT_EQ(count(QStringLiteral("CRM_BAIRROS")), 0);
}

} // namespace
