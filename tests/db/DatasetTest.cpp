/*
 * Exercises Dataset's core behaviour against real tables. It covers metadata derived from the
 * query (update table, key, field types), writing every column type through insert, edit and
 * delete, refused posts and the state they leave behind, batch reading with navigation and locate,
 * and refresh keeping the current row by key. The fixture recreates T_TIPOS, T_ITENS and T_GRUPOS
 * for each test. fill(n) seeds T_TIPOS with values derived from the row number, so expected keys
 * and names can be computed. Changes from another workstation are simulated with statements run
 * outside the dataset before a refresh or post.
 */
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/DatasetModel.h"
#include "db/Query.h"
#include "db/TransactionScope.h"
#include "support/SuiteDatabaseTest.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

// One fresh database per suite; each test gets its own tables filled the same way.
class DatasetTest : public SuiteDatabaseTest {
protected:
    // T_TIPOS holds one column of each kind the dataset maps, including text and binary blobs and
    // TX_PADRAO with a default value.
    void SetUp() override {
        SuiteDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        dropTables({"T_ITENS", "T_TIPOS", "T_GRUPOS"});
        ASSERT_TRUE(c.execute(QStringLiteral(
            "CREATE TABLE T_TIPOS (ID_TIPO INTEGER NOT NULL PRIMARY KEY, NR_CURTO SMALLINT, "
            "NR_GRANDE INTEGER, VL_VALOR DOUBLE PRECISION, PR_TAXA NUMERIC(9,2), VL_LONGO NUMERIC(15,2), "
            "TX_NOME VARCHAR(20), TP_FLAG CHAR(1), DT_DATA DATE, TL_MEMO BLOB SUB_TYPE 1, "
            "BL_DADOS BLOB SUB_TYPE 0, ID_GRUPO INTEGER, TX_PADRAO VARCHAR(10) DEFAULT 'padrão')")));
        ASSERT_TRUE(c.execute(QStringLiteral(
            "CREATE TABLE T_ITENS (ID_ITEM INTEGER NOT NULL PRIMARY KEY, ID_TIPO INTEGER, TX_ITEM VARCHAR(20))")));
        ASSERT_TRUE(c.execute(QStringLiteral(
            "CREATE TABLE T_GRUPOS (ID_GRUPO INTEGER NOT NULL PRIMARY KEY, TX_DESCRICAO VARCHAR(30))")));
    }

    // Binds one prepared insert per row, inside a transaction committed at the end. Row i gets
    // "Nome " plus i padded to five digits, value i * 1.5, flag S when i is odd and N when even,
    // and group i % 3 + 1. Row 10, for example, is "Nome 00010", worth 15.0, in group 2.
    void fill(int rows) {
        TransactionScope scope(c);
        Query q(c, QStringLiteral("INSERT INTO T_TIPOS (ID_TIPO, TX_NOME, VL_VALOR, TP_FLAG, ID_GRUPO) "
                                  "VALUES (:ID, :NOME, :VALOR, :FLAG, :GRUPO)"));
        for (int i = 1; i <= rows; ++i) {
            q.bind(QStringLiteral("ID"), i);
            q.bind(QStringLiteral("NOME"), QStringLiteral("Nome %1").arg(i, 5, 10, QLatin1Char('0')));
            q.bind(QStringLiteral("VALOR"), i * 1.5);
            q.bind(QStringLiteral("FLAG"), i % 2 ? "S" : "N");
            q.bind(QStringLiteral("GRUPO"), i % 3 + 1);
            ASSERT_TRUE(q.exec());
        }
        ASSERT_TRUE(scope.commit());
    }

    // Reads one value outside the dataset, as stored in the table.
    QVariant db(const QString& sql) { return c.scalar(sql); }

};

TEST_F(DatasetTest, DerivesUpdateTableKeyAndFieldMetadata) {
    Dataset ds(c);
    ds.setSql(QStringLiteral("SELECT * FROM T_TIPOS WHERE ID_TIPO > :DESDE ORDER BY ID_TIPO"));
    // Lowercase "desde" binds :DESDE and "tx_nome" finds TX_NOME: names are matched regardless of
    // case.
    ds.setParam(QStringLiteral("desde"), 0);
    ASSERT_TRUE(ds.open());
    EXPECT_EQ(ds.updateTable(), QStringLiteral("T_TIPOS"));
    EXPECT_EQ(ds.keyFields(), QStringList{QStringLiteral("ID_TIPO")});
    const FieldDef& nome = ds.fieldDef(ds.fieldIndex(QStringLiteral("tx_nome")));
    EXPECT_EQ(nome.type, FieldType::String);
    EXPECT_EQ(nome.size, 20);
    EXPECT_TRUE(ds.fieldDef(ds.fieldIndex(QStringLiteral("ID_TIPO"))).required);
    EXPECT_FALSE(nome.required);
    EXPECT_EQ(ds.fieldDef(ds.fieldIndex(QStringLiteral("PR_TAXA"))).scale, 2);
    // The table is still empty, so bof and eof are both true at once.
    EXPECT_TRUE(ds.isEmpty());
    EXPECT_TRUE(ds.bof() && ds.eof());

    // A join has no single update table unless declared.
    Dataset join(c);
    join.setSql(QStringLiteral("SELECT I.ID_ITEM, I.TX_ITEM, T.TX_NOME FROM T_ITENS I JOIN T_TIPOS T ON T.ID_TIPO = I.ID_TIPO"));
    ASSERT_TRUE(join.open());
    EXPECT_TRUE(join.updateTable().isEmpty());
    join.close();
    // A declared update table takes effect on the next open; it gives the key from T_ITENS, and
    // only T_ITENS columns become writable.
    join.setUpdateTable(QStringLiteral("T_ITENS"));
    ASSERT_TRUE(join.open());
    EXPECT_EQ(join.keyFields(), QStringList{QStringLiteral("ID_ITEM")});
    EXPECT_TRUE(join.isWritable(join.fieldIndex(QStringLiteral("TX_ITEM"))));
    EXPECT_FALSE(join.isWritable(join.fieldIndex(QStringLiteral("TX_NOME"))));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(DatasetTest, InsertEditDeleteRoundTripEveryColumnType) {
    Dataset ds(c);
    ds.setSql(QStringLiteral("SELECT * FROM T_TIPOS"));
    ASSERT_TRUE(ds.open());
    const QDateTime when(QDate(2026, 2, 28), QTime(13, 45, 10));
    // Every byte value 0 to 255, so any altered byte shows in the comparison.
    QByteArray binary;
    for (int i = 0; i < 256; ++i)
        binary.append(char(i));
    // Over 40000 characters with a CR LF pair, well past a short text column.
    const QString memo = QStringLiteral("Observação\r\n") + QString(40000, QLatin1Char('x'));

    ASSERT_TRUE(ds.append());
    EXPECT_EQ(ds.state(), Dataset::State::Insert);
    EXPECT_TRUE(ds.setValue(QStringLiteral("ID_TIPO"), 7));
    EXPECT_TRUE(ds.setValue(QStringLiteral("NR_CURTO"), -12));
    EXPECT_TRUE(ds.setValue(QStringLiteral("NR_GRANDE"), 2000000000));
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("VL_VALOR")).setValue(Money::fromUnits(12345678)));
    // Text with a decimal comma is parsed as 12.35.
    EXPECT_TRUE(ds.setValue(QStringLiteral("PR_TAXA"), QStringLiteral("12,35")));
    EXPECT_TRUE(ds.setValue(QStringLiteral("VL_LONGO"), 98765.43));
    EXPECT_TRUE(ds.setValue(QStringLiteral("TX_NOME"), QStringLiteral("Ação € ÿ e um texto longo demais")));
    EXPECT_TRUE(ds.setValue(QStringLiteral("TP_FLAG"), QStringLiteral("S")));
    EXPECT_TRUE(ds.setValue(QStringLiteral("DT_DATA"), when));
    EXPECT_TRUE(ds.setValue(QStringLiteral("TL_MEMO"), memo));
    EXPECT_TRUE(ds.setValue(QStringLiteral("BL_DADOS"), binary));
    // Text that is no number is refused; the field keeps -12, as check() confirms.
    EXPECT_FALSE(ds.setValue(QStringLiteral("NR_CURTO"), QStringLiteral("abc")));
    ASSERT_TRUE(ds.post());
    EXPECT_EQ(ds.state(), Dataset::State::Browse);
    // Text is cut to the column's size, as typed into a 20-character field.
    EXPECT_EQ(ds.value(QStringLiteral("TX_NOME")).toString(), QStringLiteral("Ação € ÿ e um texto "));
    // Columns the insert left out take the table's defaults.
    EXPECT_EQ(db(QStringLiteral("SELECT TX_PADRAO FROM T_TIPOS WHERE ID_TIPO = 7")).toString(), QStringLiteral("padrão"));

    // Run once on the row as held after the post and once on a fresh read, so the held values
    // match what was stored.
    auto check = [&](Dataset& d) {
        EXPECT_EQ(d.fieldByName(QStringLiteral("ID_TIPO")).asInteger(), 7);
        EXPECT_EQ(d.fieldByName(QStringLiteral("NR_CURTO")).asInteger(), -12);
        EXPECT_EQ(d.fieldByName(QStringLiteral("NR_GRANDE")).asInteger(), 2000000000);
        EXPECT_EQ(d.fieldByName(QStringLiteral("VL_VALOR")).asMoney(), Money::fromUnits(12345678));
        EXPECT_DOUBLE_EQ(d.fieldByName(QStringLiteral("PR_TAXA")).asDouble(), 12.35);
        EXPECT_DOUBLE_EQ(d.fieldByName(QStringLiteral("VL_LONGO")).asDouble(), 98765.43);
        EXPECT_EQ(d.fieldByName(QStringLiteral("TX_NOME")).asString(), QStringLiteral("Ação € ÿ e um texto "));
        EXPECT_TRUE(d.fieldByName(QStringLiteral("TP_FLAG")).asBoolean());
        EXPECT_EQ(d.fieldByName(QStringLiteral("DT_DATA")).asDateTime(), when);
        EXPECT_EQ(d.fieldByName(QStringLiteral("TL_MEMO")).asString(), memo);
        EXPECT_EQ(d.value(QStringLiteral("BL_DADOS")).toByteArray(), binary);
        EXPECT_TRUE(d.fieldByName(QStringLiteral("ID_GRUPO")).isNull());
    };
    check(ds); // as held after the post
    Dataset again(c);
    again.setSql(QStringLiteral("SELECT * FROM T_TIPOS"));
    ASSERT_TRUE(again.open());
    check(again); // as stored

    // Edit writes only what changed, by key; clearing writes NULL.
    ASSERT_TRUE(again.edit());
    EXPECT_TRUE(again.setValue(QStringLiteral("TX_NOME"), QStringLiteral("Outro")));
    EXPECT_TRUE(again.fieldByName(QStringLiteral("DT_DATA")).clear());
    EXPECT_TRUE(again.setValue(QStringLiteral("PR_TAXA"), 1.005));
    ASSERT_TRUE(again.post());
    EXPECT_EQ(db(QStringLiteral("SELECT TX_NOME FROM T_TIPOS WHERE ID_TIPO = 7")).toString(), QStringLiteral("Outro"));
    // TL_MEMO was not changed in the edit and reads back whole, both from the table and from the
    // held row.
    EXPECT_TRUE(db(QStringLiteral("SELECT DT_DATA FROM T_TIPOS WHERE ID_TIPO = 7")).isNull());
    EXPECT_EQ(db(QStringLiteral("SELECT TL_MEMO FROM T_TIPOS WHERE ID_TIPO = 7")).toString(), memo);
    EXPECT_TRUE(again.isNull(QStringLiteral("DT_DATA")));
    EXPECT_EQ(again.value(QStringLiteral("TL_MEMO")).toString(), memo); // blob id kept

    // Cancel restores the row as it was.
    ASSERT_TRUE(again.edit());
    again.setValue(QStringLiteral("TX_NOME"), QStringLiteral("Descartado"));
    ASSERT_TRUE(again.cancel());
    EXPECT_EQ(again.value(QStringLiteral("TX_NOME")).toString(), QStringLiteral("Outro"));

    // Deleting the only row leaves the dataset empty and the table with none.
    ASSERT_TRUE(again.deleteRecord());
    EXPECT_TRUE(again.isEmpty());
    EXPECT_EQ(db(QStringLiteral("SELECT COUNT(*) FROM T_TIPOS")).toInt(), 0);
    EXPECT_TRUE(errors.isEmpty());
}

// A text repeated in later columns of a row (an address copied to billing and delivery) is
// held once; every column still reads, finds, edits and saves as its own.
TEST_F(DatasetTest, TextRepeatedAcrossColumnsReadsAndEditsAsItsOwn) {
    dropTables({"T_ENDERECOS"});
    ASSERT_TRUE(c.execute(QStringLiteral(
        "CREATE TABLE T_ENDERECOS (ID INTEGER NOT NULL PRIMARY KEY, TX_A VARCHAR(40), "
        "NR_X INTEGER, TX_B VARCHAR(40), TX_C VARCHAR(40), TX_D VARCHAR(2), TX_E VARCHAR(2))")));
    // Row 1 repeats one address in TX_A, TX_B and TX_C and 'SP' in TX_D and TX_E. Row 2 has empty
    // strings in TX_B, TX_D and TX_E and a null NR_X.
    ASSERT_TRUE(c.execute(QStringLiteral(
        "INSERT INTO T_ENDERECOS VALUES (1, 'Rua das Flores, 10', 5, 'Rua das Flores, 10', "
        "'Rua das Flores, 10', 'SP', 'SP')")));
    ASSERT_TRUE(c.execute(QStringLiteral(
        "INSERT INTO T_ENDERECOS VALUES (2, 'Rua B', NULL, '', 'Rua das Flores, 10', '', '')")));
    Dataset ds(c);
    ds.setSql(QStringLiteral("SELECT * FROM T_ENDERECOS ORDER BY ID"));
    ASSERT_TRUE(ds.open());
    // Joins the five text columns with '|', showing nulls as <null> so an empty text and a null
    // can be told apart.
    const auto texts = [&] {
        QStringList t;
        for (const char* f : {"TX_A", "TX_B", "TX_C", "TX_D", "TX_E"})
            t << (ds.isNull(QLatin1String(f)) ? QStringLiteral("<null>")
                                              : ds.value(QLatin1String(f)).toString());
        return t.join(QLatin1Char('|'));
    };
    EXPECT_EQ(texts(),
              QStringLiteral("Rua das Flores, 10|Rua das Flores, 10|Rua das Flores, 10|SP|SP"));
    EXPECT_EQ(ds.value(QStringLiteral("NR_X")).toInt(), 5);
    ASSERT_TRUE(ds.locate(QStringLiteral("TX_C"), QStringLiteral("Rua das Flores, 10")));
    EXPECT_EQ(ds.value(QStringLiteral("ID")).toInt(), 1);
    // Lands on row 2, whose empty columns read as empty text, not null.
    ASSERT_TRUE(ds.locate(QStringLiteral("TX_B"), QString()));
    EXPECT_EQ(texts(), QStringLiteral("Rua B||Rua das Flores, 10||"));

    // Changing the first of the repeated columns leaves the others as they were.
    ASSERT_TRUE(ds.first());
    ASSERT_TRUE(ds.edit());
    EXPECT_TRUE(ds.setValue(QStringLiteral("TX_A"), QStringLiteral("Avenida Central, 200")));
    ASSERT_TRUE(ds.post());
    EXPECT_EQ(texts(),
              QStringLiteral("Avenida Central, 200|Rua das Flores, 10|Rua das Flores, 10|SP|SP"));
    EXPECT_EQ(db(QStringLiteral(
                     "SELECT TX_A || '/' || TX_B || '/' || TX_C FROM T_ENDERECOS WHERE ID = 1"))
                  .toString(),
              QStringLiteral("Avenida Central, 200/Rua das Flores, 10/Rua das Flores, 10"));
    ASSERT_TRUE(ds.edit());
    // TX_B now takes TX_A's new text; the refresh then shows the values as stored.
    EXPECT_TRUE(ds.setValue(QStringLiteral("TX_B"), QStringLiteral("Avenida Central, 200")));
    ASSERT_TRUE(ds.post());
    ASSERT_TRUE(ds.refresh());
    EXPECT_EQ(texts(),
              QStringLiteral("Avenida Central, 200|Avenida Central, 200|Rua das Flores, 10|SP|SP"));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(DatasetTest, RefusedPostKeepsEditingStateAndValues) {
    // IDs 1 to 3, so key 2 is taken.
    fill(3);
    Dataset ds(c);
    ds.setSql(QStringLiteral("SELECT * FROM T_TIPOS ORDER BY ID_TIPO"));
    ASSERT_TRUE(ds.open());
    ASSERT_TRUE(ds.insert());
    ds.setValue(QStringLiteral("ID_TIPO"), 2); // taken
    ds.setValue(QStringLiteral("TX_NOME"), QStringLiteral("Digitado"));
    EXPECT_FALSE(ds.post());
    ASSERT_EQ(errors.size(), 1);
    // Duplicate key: the row stays in Insert with the typed text, and the unsaved row still counts
    // among the 4 rows.
    EXPECT_EQ(errors[0].firstCode(), dbcodes::kUniqueKey);
    EXPECT_EQ(ds.state(), Dataset::State::Insert);
    EXPECT_EQ(ds.value(QStringLiteral("TX_NOME")).toString(), QStringLiteral("Digitado"));
    EXPECT_EQ(ds.fetchedCount(), 4); // the new row is still shown
    // Moving away cannot post it either, so the row stays where it is.
    EXPECT_FALSE(ds.next());
    EXPECT_EQ(ds.state(), Dataset::State::Insert);
    // A free key lets the same insert post.
    ds.setValue(QStringLiteral("ID_TIPO"), 10);
    EXPECT_TRUE(ds.post());

    // An edit the database refuses (NOT NULL) keeps the edit and the typed values.
    errors.clear();
    ASSERT_TRUE(ds.locate(QStringLiteral("ID_TIPO"), 3));
    ASSERT_TRUE(ds.edit());
    ds.setValue(QStringLiteral("TX_NOME"), QStringLiteral("Novo nome"));
    ds.setValue(QStringLiteral("ID_TIPO"), QVariant());
    // A null key breaks NOT NULL; the edit and its values stay, and the table keeps "Nome 00003".
    EXPECT_FALSE(ds.post());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].firstCode(), dbcodes::kNotNull);
    EXPECT_EQ(ds.state(), Dataset::State::Edit);
    EXPECT_EQ(ds.value(QStringLiteral("TX_NOME")).toString(), QStringLiteral("Novo nome"));
    EXPECT_EQ(db(QStringLiteral("SELECT TX_NOME FROM T_TIPOS WHERE ID_TIPO = 3")).toString(), QStringLiteral("Nome 00003"));

    // A row deleted by another workstation: the update finds nothing and says so, the edit
    // is dropped and the rows are read again.
    errors.clear();
    // 4 rows: 1, 2, 3 and 10.
    const int rows = ds.recordCount();
    // Puts the key back to 3, so the update targets the row deleted next.
    ds.setValue(QStringLiteral("ID_TIPO"), 3);
    ASSERT_TRUE(c.execute(QStringLiteral("DELETE FROM T_TIPOS WHERE ID_TIPO = 3")));
    // The update changes no row: kRowNotFound is reported, the edit is dropped, and the rows are
    // re-read without key 3.
    EXPECT_FALSE(ds.post());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].firstCode(), Dataset::kRowNotFound);
    EXPECT_EQ(ds.state(), Dataset::State::Browse);
    EXPECT_EQ(ds.recordCount(), rows - 1);
    EXPECT_FALSE(ds.locate(QStringLiteral("ID_TIPO"), 3));
}

TEST_F(DatasetTest, ReadsRowsLazilyAndNavigates) {
    fill(1000);
    Dataset ds(c);
    ds.setFetchBatch(50);
    ds.setSql(QStringLiteral("SELECT * FROM T_TIPOS ORDER BY ID_TIPO"));
    ASSERT_TRUE(ds.open());
    // Opening reads one batch of 50.
    EXPECT_EQ(ds.fetchedCount(), 50);
    EXPECT_FALSE(ds.allFetched());
    EXPECT_TRUE(ds.bof());
    EXPECT_FALSE(ds.eof());
    EXPECT_EQ(ds.value(QStringLiteral("ID_TIPO")).toInt(), 1);

    // moveBy returns how many rows it moved. Reaching index 60 needs a second batch, so 100 rows
    // are read.
    EXPECT_EQ(ds.moveBy(60), 60);
    EXPECT_EQ(ds.value(QStringLiteral("ID_TIPO")).toInt(), 61);
    EXPECT_EQ(ds.fetchedCount(), 100);
    EXPECT_TRUE(ds.prior());
    EXPECT_EQ(ds.recNo(), 59);

    // Locate reads on only until it finds a match, so not all 1000 rows get read.
    ASSERT_TRUE(ds.locate(QStringLiteral("TX_NOME"), QStringLiteral("Nome 00420")));
    EXPECT_EQ(ds.value(QStringLiteral("ID_TIPO")).toInt(), 420);
    EXPECT_LT(ds.fetchedCount(), 1000);
    // Exact search is case-sensitive; incremental search is a case-insensitive prefix.
    EXPECT_FALSE(ds.locate(QStringLiteral("TX_NOME"), QStringLiteral("nome 00421")));
    // The failed locate leaves the position on ID 420, index 419.
    EXPECT_EQ(ds.recNo(), 419);
    // "nome 0050" first matches "Nome 00500".
    ASSERT_TRUE(ds.locate(QStringLiteral("TX_NOME"), QStringLiteral("nome 0050"),
                          Dataset::CaseInsensitive | Dataset::Prefix));
    EXPECT_EQ(ds.value(QStringLiteral("ID_TIPO")).toInt(), 500);
    // "15,00" matches 10 * 1.5 at ID 10, a row before the current one, so locate does not search
    // only forward from the current row.
    ASSERT_TRUE(ds.locate(QStringLiteral("VL_VALOR"), QStringLiteral("15,00")));
    EXPECT_EQ(ds.value(QStringLiteral("ID_TIPO")).toInt(), 10);

    // last() reads every row and sets eof as well.
    EXPECT_TRUE(ds.last());
    EXPECT_TRUE(ds.eof());
    EXPECT_TRUE(ds.allFetched());
    EXPECT_EQ(ds.value(QStringLiteral("ID_TIPO")).toInt(), 1000);
    EXPECT_FALSE(ds.next());
    EXPECT_EQ(ds.recordCount(), 1000);

    int seen = 0;
    for (ds.first(); !ds.eof(); ds.next())
        ++seen;
    EXPECT_EQ(seen, 1000);
    EXPECT_TRUE(ds.first());
    EXPECT_FALSE(ds.prior());
    EXPECT_TRUE(ds.bof());

    // Without ORDER BY, recordCount still reads to the end to count all 1000 rows.
    Dataset counted(c);
    counted.setFetchBatch(50);
    counted.setSql(QStringLiteral("SELECT * FROM T_TIPOS"));
    ASSERT_TRUE(counted.open());
    EXPECT_EQ(counted.recordCount(), 1000);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(DatasetTest, RowsPostedWhileTheCursorIsOpenAreNotReadTwice) {
    fill(300);
    Dataset ds(c);
    ds.setFetchBatch(20);
    ds.setSql(QStringLiteral("SELECT * FROM T_TIPOS"));
    ASSERT_TRUE(ds.open());
    // 50 rows are posted while only 20 have been read. The cursor later reaching them must not add
    // them again: 300 + 50.
    for (int id = 5001; id <= 5050; ++id) {
        ASSERT_TRUE(ds.insert());
        ds.setValue(QStringLiteral("ID_TIPO"), id);
        ASSERT_TRUE(ds.post());
    }
    EXPECT_EQ(ds.recordCount(), 350);
}

// Far down the rows a refresh does not read everything up to the current row again: the
// rows read before are kept, the current one read again by key, any other when it becomes
// current, and all of them replaced as the re-opened cursor reaches them.
TEST_F(DatasetTest, RefreshFarDownKeepsTheRowsAndReadsThemAgainLazily) {
    fill(300);
    // Even keys 2..600, so rows can be added between them.
    ASSERT_TRUE(c.execute(
        QStringLiteral("UPDATE T_TIPOS SET ID_TIPO = ID_TIPO * 2 ORDER BY ID_TIPO DESC")));
    Dataset ds(c);
    ds.setFetchBatch(20);
    ds.setSql(QStringLiteral(
        "SELECT ID_TIPO, TX_NOME FROM T_TIPOS WHERE ID_TIPO > :DESDE ORDER BY ID_TIPO"));
    ds.setParam(QStringLiteral("DESDE"), 0);
    ASSERT_TRUE(ds.open());
    ASSERT_TRUE(ds.last());
    const auto name = [&ds](int row) { return ds.valueAt(row, 1).toString(); };
    const auto id = [&ds](int row) { return ds.valueAt(row, 0).toInt(); };

    // Another workstation changes rows among the first ones and further down.
    ASSERT_TRUE(c.execute(QStringLiteral("DELETE FROM T_TIPOS WHERE ID_TIPO IN (10, 300, 302)")));
    ASSERT_TRUE(c.execute(
        QStringLiteral("UPDATE T_TIPOS SET TX_NOME = 'Atual' WHERE ID_TIPO IN (500, 600)")));
    ASSERT_TRUE(
        c.execute(QStringLiteral("INSERT INTO T_TIPOS (ID_TIPO, TX_NOME) VALUES (241, 'Nova')")));
    ASSERT_TRUE(c.execute(QStringLiteral("UPDATE T_TIPOS SET ID_TIPO = 601 WHERE ID_TIPO = 14")));
    c.refreshReads();
    ASSERT_TRUE(ds.refresh());
    EXPECT_FALSE(ds.allFetched()); // nothing past the first rows was read again
    {
        // A list scrolled to the bottom shows the kept rows and does not make the dataset
        // read the whole cursor again to get there.
        DatasetModel model(&ds);
        EXPECT_EQ(model.rowCount(), ds.fetchedCount());
        EXPECT_GT(model.rowCount(), 250);
        EXPECT_FALSE(model.canFetchMore({}));
    }
    // The current row was the last one, 600; it is read again by key and shows the new name.
    EXPECT_EQ(ds.value(QStringLiteral("ID_TIPO")).toInt(), 600);
    EXPECT_EQ(ds.value(QStringLiteral("TX_NOME")).toString(), QStringLiteral("Atual"));
    // Row 500 is kept as it was until it becomes current.
    int at500 = -1;
    for (int row = 0; row < ds.fetchedCount(); ++row)
        if (id(row) == 500) at500 = row;
    ASSERT_GE(at500, 0);
    // Key 500 is row 250 of the seeding, doubled, so its kept name is "Nome 00250".
    EXPECT_EQ(name(at500), QStringLiteral("Nome 00250"));
    ASSERT_TRUE(ds.setRecNo(at500));
    EXPECT_EQ(ds.value(QStringLiteral("TX_NOME")).toString(), QStringLiteral("Atual"));

    // Reading on replaces every kept row: the list is what a new opening gives, and the
    // current row is still the one it was.
    EXPECT_EQ(ds.recordCount(), 298);
    EXPECT_EQ(ds.value(QStringLiteral("ID_TIPO")).toInt(), 500);
    // Even keys 2 to 500 make 250 rows; minus 10, 14, 300 and 302, plus 241, that is 247, so key
    // 500 sits at index 246.
    EXPECT_EQ(ds.recNo(), 246);
    Dataset fresh(c);
    fresh.setSql(ds.sql());
    fresh.setParam(QStringLiteral("DESDE"), 0);
    ASSERT_TRUE(fresh.open());
    ASSERT_EQ(fresh.recordCount(), 298);
    for (int row = 0; row < 298; ++row) {
        ASSERT_EQ(id(row), fresh.valueAt(row, 0).toInt()) << row;
        ASSERT_EQ(name(row), fresh.valueAt(row, 1).toString()) << row;
    }

    // The current row deleted elsewhere: the refresh stands on the row that took its place.
    ASSERT_TRUE(ds.locate(QStringLiteral("ID_TIPO"), 400));
    ASSERT_TRUE(c.execute(QStringLiteral("DELETE FROM T_TIPOS WHERE ID_TIPO = 400")));
    c.refreshReads();
    const int at = ds.recNo();
    ASSERT_TRUE(ds.refresh());
    // Same position as before the refresh, now holding the next key, 402.
    EXPECT_EQ(ds.recNo(), at);
    EXPECT_EQ(ds.value(QStringLiteral("ID_TIPO")).toInt(), 402);
    // Editing the row the refresh kept writes to it.
    ASSERT_TRUE(ds.edit());
    ASSERT_TRUE(ds.setValue(QStringLiteral("TX_NOME"), QStringLiteral("Editado")));
    ASSERT_TRUE(ds.post());
    EXPECT_EQ(db(QStringLiteral("SELECT TX_NOME FROM T_TIPOS WHERE ID_TIPO = 402")).toString(),
              QStringLiteral("Editado"));
    // Only key 400 left the list: 298 - 1 = 297.
    EXPECT_EQ(ds.recordCount(), 297);
    EXPECT_EQ(ds.value(QStringLiteral("TX_NOME")).toString(), QStringLiteral("Editado"));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(DatasetTest, RefreshReadsAgainKeepingTheRowByKeyAndOrderSwitchReopens) {
    fill(200);
    Dataset ds(c);
    ds.setFetchBatch(30);
    ds.setSql(QStringLiteral("SELECT ID_TIPO, TX_NOME FROM T_TIPOS ORDER BY ID_TIPO"));
    ASSERT_TRUE(ds.open());
    ASSERT_TRUE(ds.locate(QStringLiteral("ID_TIPO"), 150));
    ASSERT_TRUE(c.execute(QStringLiteral("UPDATE T_TIPOS SET TX_NOME = 'Mudado' WHERE ID_TIPO = 150")));
    // Deletes IDs 1 to 10, so key 150 moves up to index 139 (150 - 10 - 1).
    ASSERT_TRUE(c.execute(QStringLiteral("DELETE FROM T_TIPOS WHERE ID_TIPO < 11")));
    ASSERT_TRUE(ds.refresh());
    EXPECT_EQ(ds.value(QStringLiteral("ID_TIPO")).toInt(), 150);
    EXPECT_EQ(ds.value(QStringLiteral("TX_NOME")).toString(), QStringLiteral("Mudado"));
    EXPECT_EQ(ds.recNo(), 139);

    ASSERT_TRUE(ds.setOrderBy(QStringLiteral("TX_NOME DESC, ID_TIPO")));
    EXPECT_TRUE(ds.effectiveSql().endsWith(QStringLiteral("ORDER BY TX_NOME DESC, ID_TIPO")));
    // The reopen lands on the first row. "Mudado" sorts before the "Nome..." names, so "Nome
    // 00200" leads in descending order.
    EXPECT_EQ(ds.value(QStringLiteral("TX_NOME")).toString(), QStringLiteral("Nome 00200"));
    // A clause carrying a second statement is refused.
    EXPECT_FALSE(ds.setOrderBy(QStringLiteral("TX_NOME; DELETE FROM T_TIPOS")));

    // Replacing the SQL of an open dataset reopens it.
    ASSERT_TRUE(ds.setSql(QStringLiteral("SELECT ID_TIPO, TX_NOME FROM T_TIPOS WHERE ID_TIPO = :ID")));
    EXPECT_TRUE(ds.isActive());
    // No :ID value was given, and the reopened dataset is empty; the order set before is still
    // applied.
    EXPECT_TRUE(ds.isEmpty());
    EXPECT_TRUE(ds.effectiveSql().endsWith(QStringLiteral("ORDER BY TX_NOME DESC, ID_TIPO")));
    EXPECT_TRUE(errors.isEmpty());
}

} // namespace
