/*
 * Checks the collection-file reader against return files built by returnfiles. One parameterised
 * suite runs over seven bank and layout cases, and a separate test feeds the reader damaged copies
 * of a valid file. Each case builds a file for the beneficiary from account, holding the eight
 * occurrences of everyKind, then reads it back. So a position the builder writes and the position
 * the reader expects must agree for a case to pass. Expected texts and checked entry indexes
 * follow everyKind's order, and refusals are checked by the reported line and message.
 */
#include "billing/CnabReturn.h"
#include "billing/ReturnFiles.h"

#include <gtest/gtest.h>

using namespace cnab;

namespace {

// One bank and layout under test; codes is indexed in the order given below, and everyKind uses
// index 2 for all four payments.
struct ReturnCase {
    const char* name;
    Layout layout;
    const char* bank;
    const char* key; // a nosso número as the bank's slip gives it, in the file's form
    // The bank's codes for: confirmed, rejected, paid, written off, protested.
    const char* codes[5];
};

// Built once on first call and returned by reference; the error test reads it by index, so
// reordering entries changes which cases returnCases()[0] and [6] name.
const QList<ReturnCase>& returnCases() {
    static const QList<ReturnCase> list = {
        {"BancoDoBrasil240", Layout::Cnab240, "001", "12345670000000123", {"02", "03", "06", "09", "25"}},
        {"Caixa240", Layout::Cnab240, "104", "14000000000000123", {"02", "03", "06", "09", "25"}},
        {"Santander240", Layout::Cnab240, "033", "0000000001236", {"02", "03", "17", "09", "25"}},
        {"Itau240", Layout::Cnab240, "341", "109000001230", {"02", "03", "06", "09", "25"}},
        {"Bradesco240", Layout::Cnab240, "237", "0900000000123P", {"02", "03", "06", "09", "25"}},
        {"Bradesco400", Layout::Cnab400, "237", "0900000000123P", {"02", "03", "15", "10", "23"}},
        {"Itau400", Layout::Cnab400, "341", "109000001230", {"02", "03", "08", "09", "32"}},
    };
    return list;
}

// Every case shares agency, account, agreement, portfolio and document and differs only by bank,
// so a refusal test must change these fields to make the file another account's.
Beneficiary account(const char* bank) {
    Beneficiary b;
    b.bank = QString::fromLatin1(bank);
    b.agency = QStringLiteral("0057");
    b.agencyDigit = QStringLiteral("1");
    b.account = QStringLiteral("12345");
    b.accountDigit = QStringLiteral("7");
    b.agreement = QStringLiteral("654321");
    b.portfolio = QStringLiteral("109");
    b.document = QStringLiteral("12345678000195");
    return b;
}

// The value is 150,50 for every entry. The expected texts treat 151,50 with 1,00 interest and
// 147,50 with 3,00 discount as exact (value plus interest minus discount), while 150,00 and 151,00
// with no adjustment read as below and above.
QList<returnfiles::Occurrence> everyKind(const ReturnCase& c) {
    const QString key = QString::fromLatin1(c.key);
    const QDate due(2025, 4, 10), on(2025, 4, 12), credit(2025, 4, 14);
    const Money v = Money::fromCents(15050);
    // Only code, paid, interest, discount and reasons vary; key, document 123, dates and value are
    // shared by every entry, which the loop in the first test relies on.
    const auto occ = [&](const char* code, Money paid, Money interest, Money discount, const char* reasons = "") {
        return returnfiles::Occurrence{QString::fromLatin1(code), key, QStringLiteral("123"), due, v, paid,
                                       interest, discount, on, credit, QString::fromLatin1(reasons)};
    };
    return {
        occ(c.codes[0], Money(), Money(), Money()),
        occ(c.codes[1], Money(), Money(), Money(), "A4"),
        occ(c.codes[2], Money::fromCents(15150), Money::fromCents(100), Money()), // exact with interest
        occ(c.codes[2], Money::fromCents(15000), Money(), Money()),              // below
        occ(c.codes[2], Money::fromCents(15100), Money(), Money()),              // above
        occ(c.codes[2], Money::fromCents(14750), Money(), Money::fromCents(300)), // exact with discount
        occ(c.codes[3], Money(), Money(), Money()),
        occ(c.codes[4], Money(), Money(), Money()),
    };
}

class ReturnLayout : public ::testing::TestWithParam<ReturnCase> {};

} // namespace

// Reads with the beneficiary the file was built for, so any failure here is a parse fault; the
// reader's message is streamed to locate it.
TEST_P(ReturnLayout, EveryOccurrenceKindIsRecognised) {
    const ReturnCase& c = GetParam();
    const Beneficiary b = account(c.bank);
    const QByteArray data = returnfiles::build(c.layout, b, QDate(2025, 4, 14), everyKind(c));
    const ReturnFile f = ReadCollectionFile(data, &b);
    ASSERT_TRUE(f.ok()) << f.message().toStdString();
    EXPECT_FALSE(f.remittance);
    EXPECT_EQ(f.layout, c.layout);
    EXPECT_EQ(f.bank, QString::fromLatin1(c.bank));
    EXPECT_EQ(f.date, QDate(2025, 4, 14));
    ASSERT_EQ(f.entries.size(), 8);
    // One text per entry in everyKind's order; the rejected entry carries its reason A4 into the
    // text, and both exact payments read as plain Liquidação.
    const QStringList texts = {"Entrada confirmada", "Entrada rejeitada (motivo A4)", "Liquidação",
                               "Liquidação a menor", "Liquidação a maior", "Liquidação", "Baixa", "Protesto"};
    for (int i = 0; i < 8; ++i) {
        const ReturnEntry& e = f.entries[i];
        EXPECT_EQ(OccurrenceText(e), texts[i]) << "entry " << i;
        EXPECT_EQ(e.nossoNumero, QString::fromLatin1(c.key)) << "entry " << i;
        EXPECT_EQ(e.documentNumber, "123");
        EXPECT_EQ(e.due, QDate(2025, 4, 10));
        EXPECT_EQ(e.value, Money::fromCents(15050));
        EXPECT_EQ(e.occurrenceDate, QDate(2025, 4, 12));
        EXPECT_EQ(e.creditDate, QDate(2025, 4, 14));
    }
    // Entries 2 and 5 are the only ones with interest or discount, so those amounts are checked
    // there alone.
    EXPECT_EQ(f.entries[2].paid, Money::fromCents(15150));
    EXPECT_EQ(f.entries[2].interest, Money::fromCents(100));
    EXPECT_EQ(f.entries[5].discount, Money::fromCents(300));
}

TEST_P(ReturnLayout, FileOfAnotherAccountIsRefused) {
    const ReturnCase& c = GetParam();
    const QByteArray data = returnfiles::build(c.layout, account(c.bank), QDate(2025, 4, 14), everyKind(c));
    Beneficiary other = account(c.bank);
    other.account = QStringLiteral("54321");
    other.agreement = QStringLiteral("111111");
    const ReturnFile f = ReadCollectionFile(data, &other);
    EXPECT_FALSE(f.ok());
    EXPECT_EQ(f.errorLine, 1);
    EXPECT_TRUE(f.message().startsWith("Linha 1: arquivo de outra conta")) << f.message().toStdString();
    EXPECT_TRUE(f.entries.isEmpty());

    // Bradesco cases switch to 341 and every other case to 237, so the bank always differs from
    // the file's.
    Beneficiary otherBank = account(c.bank == QLatin1String("237") ? "341" : "237");
    EXPECT_TRUE(ReadCollectionFile(data, &otherBank).message().contains("a conta é do banco"));
}

// Each instance is named after its case, e.g.
// Banks/ReturnLayout.EveryOccurrenceKindIsRecognised/Itau400.
INSTANTIATE_TEST_SUITE_P(Banks, ReturnLayout, ::testing::ValuesIn(returnCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReturnLayoutErrors, MalformedFilesAreRefusedWithTheLineAndTheFault) {
    const ReturnCase& c240 = returnCases()[0];
    const Beneficiary b = account("001");
    const QByteArray good = returnfiles::build(Layout::Cnab240, b, QDate(2025, 4, 14), everyKind(c240));
    QList<QByteArray> lines = good.split('\n');

    QList<QByteArray> cut = lines;
    cut[2].remove(10, 1); // line 3 one character short
    ReturnFile f = ReadCollectionFile(cut.join('\n'), &b);
    EXPECT_EQ(f.message(), "Linha 3: linha com 239 caracteres, esperados 240");

    QList<QByteArray> lost = lines;
    lost.remove(4, 2); // a title's two segments lost: the batch trailer's count no longer matches
    f = ReadCollectionFile(lost.join('\n'), &b);
    EXPECT_EQ(f.message(), "Linha 17: o trailer do lote conta 18 registros, o lote tem 16");

    QList<QByteArray> orphan = lines;
    orphan.removeAt(4); // segment U without its T
    EXPECT_EQ(ReadCollectionFile(orphan.join('\n'), &b).message(),
              "Linha 5: segmento U sem o segmento T do título");

    QList<QByteArray> money = lines;
    // Index 85 is position 86, so the X falls inside the value field.
    money[2].replace(85, 3, "1X3"); // the title's value in segment T, positions 82-96
    f = ReadCollectionFile(money.join('\n'), &b);
    EXPECT_EQ(f.message(), "Linha 3: valor do título não numérico (posições 82 a 96)");

    f = ReadCollectionFile(good.left(good.size() - 242), &b); // the file trailer is missing
    EXPECT_EQ(f.message(), "Linha 19: arquivo sem trailer (incompleto)");

    EXPECT_EQ(ReadCollectionFile(QByteArray("abc\r\n")).message(),
              "Linha 1: linha com 3 caracteres; o arquivo de cobrança tem linhas de 240 ou 400");
    EXPECT_EQ(ReadCollectionFile(QByteArray()).message(), "O arquivo está vazio.");

    const Beneficiary itau = account("341");
    QList<QByteArray> l400 = returnfiles::build(Layout::Cnab400, itau, QDate(2025, 4, 14), everyKind(returnCases()[6])).split('\n');
    l400[2].replace(394, 6, "000009");
    f = ReadCollectionFile(l400.join('\n'), &itau);
    EXPECT_EQ(f.message(), "Linha 3: número sequencial 000009 fora de ordem (posições 395 a 400)");
}
