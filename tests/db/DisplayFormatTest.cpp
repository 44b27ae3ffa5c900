/*
 * Tests how a field's display format is chosen and applied. DisplayFormat::defaultFor picks a
 * format from a column-name prefix and the field type, apply renders a value with it, and editText
 * gives the text an editor starts from. The grid fixture recreates T_VALORES with one filled row
 * and one row of nulls. The grid test then reads DatasetModel cells to check that a format set on
 * the dataset or on the grid column wins over the prefix default.
 */
#include "db/DisplayFormat.h"
#include "db/Dataset.h"
#include "db/DatasetModel.h"
#include "support/SuiteDatabaseTest.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QTime>

namespace {

// A prefix alone is not enough: HR_INICIO as a String and VL_NOME as a String get no format. The
// prefix must start the name, in either case, so TOTAL_VL_X gets nothing. VL gives two decimals
// even to an Integer field.
TEST(DisplayFormat, ColumnPrefixesGiveTheDefaultFormat) {
    struct Case {
        const char* field;
        FieldType type;
        const char* format;
    };
    const Case cases[] = {
        {"VL_LIMITE", FieldType::Double, "#,##0.00"},
        {"vl_total", FieldType::Numeric, "#,##0.00"},
        {"VL_INTEIRO", FieldType::Integer, "#,##0.00"},
        {"PR_DESCONTO", FieldType::Numeric, "0.00%"},
        {"HR_INICIO", FieldType::Time, "hh:mm"},
        {"HR_INICIO", FieldType::String, ""}, // "hh:mm" text as it is typed
        {"DT_CADASTRO", FieldType::Date, "dd/mm/yyyy"},
        {"VL_NOME", FieldType::String, ""},
        {"NR_TOTAL", FieldType::Double, ""},
        {"TOTAL_VL_X", FieldType::Double, ""},
    };
    for (const Case& k : cases)
        EXPECT_EQ(DisplayFormat::defaultFor(QString::fromLatin1(k.field), k.type),
                  QString::fromLatin1(k.format))
            << k.field;
    // Seconds are dropped when the format has none: QTime(8, 30, 15) with hh:mm gives 08:30.
    EXPECT_EQ(DisplayFormat::apply(QTime(8, 30, 15), FieldType::Time, QStringLiteral("hh:mm")),
              QStringLiteral("08:30"));
}

// editText drops grouping and the percent sign, writes a comma decimal and keeps every significant
// digit. 1234.5 with #,##0.00 gives 1234,50, while 2.125 with 0.00% keeps 2,125 instead of
// rounding to the format's two places. A date ignores a month/year format and gives the full day,
// and a null value gives empty text.
TEST(DisplayFormat, EditTextReadsBackAsTheSameValue) {
    struct Case {
        QVariant value;
        FieldType type;
        const char* format;
        const char* expected;
    };
    const Case cases[] = {
        {25000.0, FieldType::Double, "#,##0.00", "25000,00"},
        {1234.5, FieldType::Double, "#,##0.00", "1234,50"},
        {-7.25, FieldType::Double, "#,##0.00", "-7,25"},
        {7.5, FieldType::Numeric, "0.00%", "7,50"},
        {2.125, FieldType::Numeric, "0.00%", "2,125"}, // the third decimal is not lost
        {12.0, FieldType::Double, "", "12"},
        {1500, FieldType::Integer, "#,##0", "1500"},
        {QDate(2024, 3, 5), FieldType::Date, "mm/yyyy", "05/03/2024"},
        {QVariant(), FieldType::Double, "#,##0.00", ""},
    };
    for (const Case& k : cases)
        EXPECT_EQ(DisplayFormat::editText(k.value, k.type, QString::fromLatin1(k.format)),
                  QString::fromLatin1(k.expected))
            << k.expected;
}

// Recreates T_VALORES before each test. Row 1 fills every column; row 2 sets only ID_VALOR and
// TX_NOME, so every shown column is null there.
class DisplayFormatGrid : public SuiteDatabaseTest {
protected:
    void SetUp() override {
        SuiteDatabaseTest::SetUp();
        // Stops when the base SetUp failed, so no table work runs without a usable connection c.
        if (HasFatalFailure()) return;
        dropTables({"T_VALORES"});
        ASSERT_TRUE(c.execute(QStringLiteral(
            "CREATE TABLE T_VALORES (ID_VALOR INTEGER NOT NULL PRIMARY KEY, "
            "VL_LIMITE DOUBLE PRECISION, VL_SALDO NUMERIC(15,2), PR_DESCONTO NUMERIC(9,2), "
            "PR_JUROS NUMERIC(9,4), NR_TOTAL DOUBLE PRECISION, DT_CADASTRO DATE, "
            "HR_INICIO VARCHAR(5), TX_NOME VARCHAR(20))")));
        ASSERT_TRUE(c.execute(
            QStringLiteral("INSERT INTO T_VALORES VALUES (1, 25000, -1234.5, 7.5, 0.0333, 1462.5, "
                           "'2024-03-05', '08:30', 'Ana')")));
        ASSERT_TRUE(c.execute(QStringLiteral(
            "INSERT INTO T_VALORES (ID_VALOR, TX_NOME) VALUES (2, 'Bruno')"))); // all empty
    }
};

// What a grid shows: the column prefix's format unless the data module or the grid's column
// sets another one; fields without a convention as they are.
TEST_F(DisplayFormatGrid, GridShowsEachColumnByItsPrefixUnlessAFormatIsSet) {
    // VL_DISPONIVEL comes from the SELECT and VL_DOBRO from onCalcFields. Both get the VL prefix
    // default like stored columns do.
    Dataset ds(c);
    ds.setSql(QStringLiteral("SELECT T.*, VL_LIMITE - VL_SALDO AS VL_DISPONIVEL FROM T_VALORES T "
                             "ORDER BY ID_VALOR"));
    ds.addCalculatedField(QStringLiteral("VL_DOBRO"), FieldType::Double, 8);
    // Skips a null VL_LIMITE, so row 2's VL_DOBRO stays null and its cell shows nothing.
    ds.onCalcFields = [](Dataset& d) {
        const QVariant limite = d.value(QStringLiteral("VL_LIMITE"));
        if (!limite.isNull()) d.setValue(QStringLiteral("VL_DOBRO"), limite.toDouble() * 2);
    };
    // Set before open, this overrides the PR prefix default of two decimals.
    ds.setDisplayFormat(QStringLiteral("PR_JUROS"), QStringLiteral("0.0000%")); // the module's own
    ASSERT_TRUE(ds.open());

    DatasetModel model(&ds);
    for (const char* f : {"VL_LIMITE", "VL_SALDO", "VL_DISPONIVEL", "VL_DOBRO", "PR_DESCONTO",
                          "PR_JUROS", "NR_TOTAL", "DT_CADASTRO", "HR_INICIO"})
        model.addColumn(QString::fromLatin1(f));
    // The same field added twice, this time with a grid-level format. It shows 25.000 while column
    // 0 keeps the prefix default.
    model.addColumn(QStringLiteral("VL_LIMITE"), {}, 0, QStringLiteral("#,##0")); // the grid's own
    // Row 1 traced: VL_DISPONIVEL is 25000 - (-1234.5) = 26234.5, shown as 26.234,50, and VL_DOBRO
    // is 2 x 25000. NR_TOTAL has no prefix format, so 1462.5 shows as 1462,5 with no grouping.
    // HR_INICIO is a VARCHAR, shown as stored.
    const QStringList expected = {"25.000,00", "-1.234,50", "26.234,50",  "50.000,00", "7,50%",
                                  "0,0333%",   "1462,5",    "05/03/2024", "08:30",     "25.000"};
    ASSERT_EQ(model.columnCount(), expected.size());
    for (int col = 0; col < expected.size(); ++col) {
        EXPECT_EQ(model.data(model.index(0, col)).toString(), expected[col])
            << model.columns()[col].field.toStdString();
        EXPECT_EQ(model.data(model.index(1, col)).toString(), QString())
            << model.columns()[col].field.toStdString(); // an empty value shows nothing
    }
    // The value itself is not touched by its format.
    EXPECT_EQ(model.data(model.index(0, 0), Qt::EditRole).toDouble(), 25000.0);

    // A format set after opening wins, and clearing it gives the prefix's back.
    ds.setDisplayFormat(QStringLiteral("VL_LIMITE"), QStringLiteral("#,##0.000"));
    // The model picks up a format changed on the open dataset without reopening or rebuilding
    // anything.
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("25.000,000"));
    // An empty format removes the override rather than setting an empty one, so the VL default
    // returns.
    ds.setDisplayFormat(QStringLiteral("VL_LIMITE"), QString());
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("25.000,00"));
}

} // namespace
