/*
 * Tests that values outside a column's range, or not readable as its type, are refused at three
 * layers: Query parameter binding, Dataset field assignment and RowCodec packing. The fixture
 * recreates T_VALORES with one row (NR 7, PR_DESCONTO 1.5). It clears errors after setup, so each
 * test sees only its own reports. Number text is read only in the pt-BR form, with dot grouping
 * and a comma decimal, so text such as 0.125 is refused rather than guessed at.
 */
#include "db/Dataset.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/RowCodec.h"
#include "support/QtPrinters.h"
#include "support/SuiteDatabaseTest.h"

#include <gtest/gtest.h>

namespace {

// A value that does not fit its column is refused and reported, never wrapped, cut or read
// some other way; typed numbers are read one way only.
class ValueRange : public SuiteDatabaseTest {
protected:
    void SetUp() override {
        SuiteDatabaseTest::SetUp();
        dropTables({"T_VALORES"});
        ASSERT_TRUE(
            c.execute("CREATE TABLE T_VALORES (ID INTEGER NOT NULL PRIMARY KEY, NR INTEGER, "
                      "NR_CURTO SMALLINT, PR_DESCONTO NUMERIC(9,2), VL_TOTAL DOUBLE PRECISION, "
                      "TX_NOME VARCHAR(5), TL_OBS BLOB SUB_TYPE 1, DT_DATA DATE)"));
        ASSERT_TRUE(c.execute("INSERT INTO T_VALORES (ID, NR, PR_DESCONTO) VALUES (1, 7, 1.5)"));
        errors.clear();
    }
    // Reads one column of row 1 after refreshReads. The column name is pasted into the SQL, so
    // only the fixed names used by these tests are passed.
    QVariant stored(const char* column) {
        c.refreshReads();
        return c.scalar(
            QStringLiteral("SELECT %1 FROM T_VALORES WHERE ID = 1").arg(QLatin1String(column)));
    }
};

// Every case must fail with a top-level arithmetic error that also carries the case's own code,
// and the row must keep its old values.
TEST_F(ValueRange, QueryRefusesParametersTheColumnCannotHoldThroughTheHandler) {
    struct Case {
        const char* column;
        QVariant value;
        qint64 code;
    };
    // Dotted text is a conversion error, not a range one. Neither 0.125 nor 1.5 has a comma
    // decimal or valid dot grouping, so neither is read as a number at all.
    const Case cases[] = {
        {"NR", qlonglong(3000000000LL),
         dbcodes::kNumericOutOfRange}, // wrapped to -1294967296 before
        {"NR_CURTO", 40000, dbcodes::kNumericOutOfRange},
        {"PR_DESCONTO", 99999999999.0, dbcodes::kNumericOutOfRange}, // stored as 13161348.12 before
        {"NR", 1e30, dbcodes::kNumericOutOfRange},
        {"PR_DESCONTO", QStringLiteral("0.125"),
         dbcodes::kConversion}, // 125 to one rule, 0,125 to another
        {"PR_DESCONTO", QStringLiteral("1.5"), dbcodes::kConversion},
        {"DT_DATA", QDate(50, 1, 1), dbcodes::kDateRange},
    };
    for (const Case& k : cases) {
        errors.clear();
        Query q(c, QStringLiteral("UPDATE T_VALORES SET %1 = :V WHERE ID = 1")
                       .arg(QLatin1String(k.column)));
        q.bind(QStringLiteral("V"), k.value);
        EXPECT_FALSE(q.exec()) << k.column << " " << k.value.toString().toStdString();
        ASSERT_EQ(errors.size(), 1) << k.column;
        EXPECT_EQ(errors[0].firstCode(), dbcodes::kArithmetic);
        EXPECT_TRUE(errors[0].has(k.code)) << k.column;
    }
    // Checked after all the cases: no refused update changed NR or PR_DESCONTO.
    EXPECT_EQ(stored("NR").toInt(), 7);
    EXPECT_DOUBLE_EQ(stored("PR_DESCONTO").toDouble(), 1.5);

    // What fits goes through, text read as the program shows numbers.
    errors.clear();
    Query q(c, QStringLiteral("UPDATE T_VALORES SET PR_DESCONTO = :P, NR = :N WHERE ID = 1"));
    // 21.474.836,47 is the NUMERIC(9,2) maximum written as the program shows numbers, and
    // 2147483647 is the INTEGER maximum. Both fit exactly.
    q.bind(QStringLiteral("P"), QStringLiteral("21.474.836,47"));
    q.bind(QStringLiteral("N"), QStringLiteral("2147483647"));
    EXPECT_TRUE(q.exec());
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_DOUBLE_EQ(stored("PR_DESCONTO").toDouble(), 21474836.47);
    EXPECT_EQ(stored("NR").toLongLong(), 2147483647LL);
}

// checkValue returns the message a refusal would give, and setValue must refuse the same value.
// The reported flag says whether setValue also sends that message to the error handler.
TEST_F(ValueRange, DatasetRefusesWhatTheColumnCannotHoldNamingTheField) {
    Dataset ds(c);
    ds.setSql(QStringLiteral("SELECT * FROM T_VALORES"));
    // The label replaces the field name in messages, which is why the PR_DESCONTO cases say
    // Desconto.
    ds.setDisplayLabel(QStringLiteral("PR_DESCONTO"), QStringLiteral("Desconto"));
    ASSERT_TRUE(ds.open());
    ASSERT_TRUE(ds.edit());
    struct Case {
        const char* field;
        QVariant value;
        const char* says;
        bool reported; // a value that is not a number at all is only refused
    };
    // PR_DESCONTO holds -21.474.836,48 to 21.474.836,47, so 99999999999 is refused as out of range
    // and reported. 999999999999999 is only refused, as not a valid number.
    const Case refused[] = {
        {"NR", qlonglong(3000000000LL), "de -2.147.483.648 a 2.147.483.647", true},
        {"PR_DESCONTO", QStringLiteral("99999999999"),
         "Desconto (de -21.474.836,48 a 21.474.836,47)", true},
        {"VL_TOTAL", 1e15, "grande demais para o campo VL_TOTAL", true},
        {"DT_DATA", QDate(50, 1, 1), "fora do intervalo aceito (01/01/0100 a 31/12/9999)", true},
        // A typed year is never zero-padded: "0050" is no date at all.
        {"DT_DATA", QStringLiteral("01/01/0050"), "DT_DATA", false},
        {"DT_DATA", QStringLiteral("0024-01-01"), "DT_DATA", false},
        {"DT_DATA", QStringLiteral("+2024-01-01"), "DT_DATA", false},
        {"PR_DESCONTO", QStringLiteral("999999999999999"),
         "não é um número válido para o campo Desconto", false},
        {"PR_DESCONTO", QStringLiteral("0.125"),
         "\"0.125\" não é um número válido para o campo Desconto", false},
        {"NR", QStringLiteral("1,5"), "não é um número inteiro válido", false},
    };
    for (const Case& k : refused) {
        errors.clear();
        const QString says = QString::fromUtf8(k.says);
        EXPECT_TRUE(ds.checkValue(ds.fieldIndex(QLatin1String(k.field)), k.value).contains(says))
            << k.says;
        EXPECT_FALSE(ds.setValue(QLatin1String(k.field), k.value)) << k.field;
        ASSERT_EQ(errors.size(), k.reported ? 1 : 0)
            << k.field << " " << k.value.toString().toStdString();
        if (k.reported) {
            EXPECT_TRUE(errors[0].text().contains(says)) << errors[0].text().toStdString();
        }
    }
    // No refused setValue changed the edit buffer.
    EXPECT_EQ(ds.value("NR").toInt(), 7);
    EXPECT_DOUBLE_EQ(ds.value("PR_DESCONTO").toDouble(), 1.5);

    // Typed text: its size and its code page are checked too; a data module's text is cut.
    const int nome = ds.fieldIndex(QStringLiteral("TX_NOME"));
    // TX_NOME is VARCHAR(5), so six characters are one too many.
    EXPECT_EQ(ds.checkValue(nome, QStringLiteral("ABCDEF")),
              QStringLiteral("O campo TX_NOME aceita no máximo 5 caracteres."));
    // A character the column's code page cannot hold is refused and quoted, in text blobs as well.
    // Ação€ passes, so accented letters and the euro sign fit.
    EXPECT_EQ(ds.checkValue(nome, QStringLiteral("a😀")),
              QStringLiteral("O caractere \"😀\" não pode ser gravado no campo TX_NOME."));
    EXPECT_TRUE(ds.checkValue(ds.fieldIndex(QStringLiteral("TL_OBS")), QStringLiteral("αβγ"))
                    .contains("\"α\""));
    EXPECT_TRUE(ds.checkValue(nome, QStringLiteral("Ação€")).isEmpty());

    errors.clear();
    // 2,5% reads as 2.5, and 1.234 reads as 1234 because the dot is grouping. 31/12/9999 is the
    // last date the range message allows.
    EXPECT_TRUE(ds.setValue(QStringLiteral("PR_DESCONTO"),
                            QStringLiteral("2,5%"))); // as a percentage shows
    EXPECT_TRUE(ds.setValue(QStringLiteral("NR"), QStringLiteral("1.234")));
    EXPECT_TRUE(ds.setValue(QStringLiteral("DT_DATA"), QStringLiteral("31/12/9999")));
    EXPECT_TRUE(errors.isEmpty());
    ASSERT_TRUE(ds.post());
    EXPECT_DOUBLE_EQ(stored("PR_DESCONTO").toDouble(), 2.5);
    EXPECT_EQ(stored("NR").toInt(), 1234);

    // A data module's rule for a field holds for typed and computed values alike.
    ds.setFieldRule(QStringLiteral("NR_CURTO"), [](const QVariant& v) {
        return v.toInt() > 31 ? QStringLiteral("O dia deve ficar entre 1 e 31.") : QString();
    });
    ASSERT_TRUE(ds.edit());
    errors.clear();
    EXPECT_FALSE(ds.setValue(QStringLiteral("NR_CURTO"), 32));
    EXPECT_EQ(errors.value(0).text(), QStringLiteral("O dia deve ficar entre 1 e 31."));
    EXPECT_TRUE(ds.setValue(QStringLiteral("NR_CURTO"), 31));
    // Discards the edit, so the accepted 31 is never posted.
    ds.cancel();

    // A text that is not a pt-BR number reads as no amount, never as another one.
    Dataset texts(c);
    texts.setSql(QStringLiteral(
        "SELECT CAST('0.125' AS VARCHAR(10)) AS A, CAST('0,125' AS VARCHAR(10)) AS B "
        "FROM RDB$DATABASE"));
    ASSERT_TRUE(texts.open());
    // Text fields follow the same reading: 0.125 fails it and gives 0.0, while 0,125 gives 0.125.
    EXPECT_EQ(texts.fieldByName("A").asDouble(), 0.0);
    EXPECT_DOUBLE_EQ(texts.fieldByName("B").asDouble(), 0.125);
}

TEST(RowCodecRange, PacksNoValueItsColumnCannotHold) {
    RowCodec codec;
    // Each column is given as type, byte size and scale; the second is a four-byte number with two
    // decimals.
    codec.setColumns({{FieldType::Integer, 4, 0},
                      {FieldType::Numeric, 4, 2},
                      {FieldType::Integer, 2, 0},
                      {FieldType::DateTime, 8, 0}});
    QByteArray row = codec.emptyRow();
    // Each of these four puts is out of range and refused, and a refused put leaves column 0 null.
    EXPECT_FALSE(codec.put(row, 0, qlonglong(3000000000LL)));
    EXPECT_TRUE(codec.isNull(row, 0));
    EXPECT_FALSE(codec.put(row, 1, 99999999999.0));
    EXPECT_FALSE(codec.put(row, 2, 32768));
    EXPECT_FALSE(codec.put(row, 3, QDateTime(QDate(10000, 1, 1), QTime(0, 0))));
    codec.beginRow(row);
    // In-range puts at each lower bound: the INTEGER minimum, -2147483648 / 100 = -21474836.48 for
    // the scaled column, and the SMALLINT minimum.
    ASSERT_TRUE(codec.put(row, 0, qlonglong(-2147483648LL)));
    ASSERT_TRUE(codec.put(row, 1, -21474836.48));
    ASSERT_TRUE(codec.put(row, 2, -32768));
    EXPECT_EQ(codec.value(row, 0, nullptr).toLongLong(), -2147483648LL);
    EXPECT_DOUBLE_EQ(codec.value(row, 1, nullptr).toDouble(), -21474836.48);
    EXPECT_EQ(codec.value(row, 2, nullptr).toInt(), -32768);

    // The result tests false when the text is not a pt-BR number. Surrounding spaces and a
    // trailing percent sign are allowed, but a dot decimal or trailing letters are not.
    EXPECT_EQ(RowCodec::numberFromText(QStringLiteral("1.234,56")), 1234.56);
    EXPECT_EQ(RowCodec::numberFromText(QStringLiteral(" 2,5 % ")), 2.5);
    EXPECT_FALSE(RowCodec::numberFromText(QStringLiteral("0.125")));
    EXPECT_FALSE(RowCodec::numberFromText(QStringLiteral("1.5")));
    EXPECT_FALSE(RowCodec::numberFromText(QStringLiteral("12abc")));
}

} // namespace
