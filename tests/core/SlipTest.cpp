/*
 * Checks payment slips. ComputeSlipFields takes a receivable (document code, due date, value), a
 * kind, a flag, a bank account, a customer and a path. The account's CD_COBRANCA picks a layout,
 * and the function fills SlipFields with the 25-digit free field, the 44-digit barcode, the
 * typeable line, the nosso número, the payer and text fields. The slip namespace holds the pieces:
 * the due-date factor, the ten-digit value field, check digits, and conversions between barcode
 * and typeable line. Results are checked against hand-worked strings and against
 * expectStandardSlip, whose check digits are written here apart from the program's code.
 */
#include "core/SlipFields.h"
#include "core/SlipRules.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <limits>

namespace {

Money M(const char* text) { return *Money::parse(QString::fromUtf8(text)); }

// The banking standard's check digits, written here on their own so that the program's
// rules are checked against an independent reading of the standard.
int standardBarcodeDigit(const QString& barcode44) {
    // Modulo 11 over the 43 digits without the check position (index 4), with weights 2..9
    // repeating from the right. A result of 0, 10 or 11 is written as 1.
    const QString d = barcode44.left(4) + barcode44.mid(5);
    int sum = 0, w = 2;
    for (int i = int(d.size()) - 1; i >= 0; --i) {
        sum += (d[i].unicode() - '0') * w;
        w = w == 9 ? 2 : w + 1;
    }
    const int dv = 11 - sum % 11;
    return (dv == 0 || dv == 10 || dv == 11) ? 1 : dv;
}

// Modulo 10 with weights 2, 1, 2, … from the right, and products above 9 reduced by 9. The digit
// brings the sum up to a multiple of ten. For "005712345" the sum is 23, so the digit is 7, the
// same value slip::M10 gives below.
int standardFieldDigit(const QString& field) {
    int sum = 0;
    bool two = true;
    for (int i = int(field.size()) - 1; i >= 0; --i) {
        int p = (field[i].unicode() - '0') * (two ? 2 : 1);
        sum += p > 9 ? p - 9 : p;
        two = !two;
    }
    return (10 - sum % 10) % 10;
}

// Every structural promise of a slip against the standard.
void expectStandardSlip(const SlipFields& f, const QString& bank, const QDate& due, Money value) {
    // The barcode is the bank code plus 9 (positions 0–3), the check digit (4), the factor (5–8),
    // the value field (9–18) and the free field (19–43). The line rebuilds positions 0–3 and the
    // free field as three fields, each closed by a modulo-10 digit, then the barcode check digit
    // and positions 5–18. It must convert back to exactly the same barcode.
    const QString& b = f.TX_CODIGO_BARRAS;
    ASSERT_EQ(b.size(), 44) << b.toStdString();
    ASSERT_TRUE(QRegularExpression("^\\d{44}$").match(b).hasMatch());
    EXPECT_EQ(b.left(4), bank + "9");
    EXPECT_EQ(b.mid(4, 1).toInt(), standardBarcodeDigit(b)) << b.toStdString();
    EXPECT_EQ(b.mid(5, 4), slip::DueDateFactor(due));
    EXPECT_EQ(b.mid(9, 10), slip::ValueField(value));
    EXPECT_EQ(b.mid(19), f.freeField);

    const QString& line = f.TX_REPRESENTACAO;
    ASSERT_TRUE(QRegularExpression("^\\d{5}\\.\\d{5} \\d{5}\\.\\d{6} \\d{5}\\.\\d{6} \\d \\d{14}$")
                    .match(line)
                    .hasMatch())
        << line.toStdString();
    // Without dots and spaces the line has 47 digits: 9 + 1, 10 + 1, 10 + 1, 1 and 14.
    const QString digits = QString(line).remove('.').remove(' ');
    EXPECT_EQ(digits.mid(0, 9), b.left(4) + b.mid(19, 5));
    EXPECT_EQ(digits.mid(9, 1).toInt(), standardFieldDigit(digits.mid(0, 9)));
    EXPECT_EQ(digits.mid(10, 10), b.mid(24, 10));
    EXPECT_EQ(digits.mid(20, 1).toInt(), standardFieldDigit(digits.mid(10, 10)));
    EXPECT_EQ(digits.mid(21, 10), b.mid(34, 10));
    EXPECT_EQ(digits.mid(31, 1).toInt(), standardFieldDigit(digits.mid(21, 10)));
    EXPECT_EQ(digits.mid(32, 1), b.mid(4, 1));
    EXPECT_EQ(digits.mid(33), b.mid(5, 14));
    EXPECT_EQ(slip::BarcodeFromTypeableLine(line), b);
}

// Uses kind "C", flag false and a customer with only a name. The layout is written into the
// by-value account, so callers set only the fields their layout reads.
SlipFields compute(const QString& layout, const QString& doc, const QDate& due, Money value,
                   SlipBankAccount a = {}, SlipPath path = SlipPath::Collection) {
    a.CD_COBRANCA = layout;
    SlipCustomer c;
    c.TX_NOME = "Cliente";
    return ComputeSlipFields({doc, due, value}, "C", false, a, c, path);
}

// The factor counts days from 07/10/1997, so 03/07/2000 gives 1000 and a date before the base
// still gives 0000. After 9999 on 21/02/2025 it starts again at 1000 and repeats every 9000 days:
// 13/10/2049 is 22/02/2025 + 8999.
TEST(SlipRules, DueDateFactor) {
    EXPECT_EQ(slip::DueDateFactor(QDate(2000, 7, 3)), "1000");
    EXPECT_EQ(slip::DueDateFactor(QDate(2010, 7, 31)), "4680");
    EXPECT_EQ(slip::DueDateFactor(QDate(2025, 2, 21)), "9999");
    EXPECT_EQ(slip::DueDateFactor(QDate(1997, 10, 6)), "0000");
    // The banks' restart: 22/02/2025 is 1000 again, and every 9000 days after.
    EXPECT_EQ(slip::DueDateFactor(QDate(2025, 2, 22)), "1000");
    EXPECT_EQ(slip::DueDateFactor(QDate(2025, 2, 23)), "1001");
    EXPECT_EQ(slip::DueDateFactor(QDate(2049, 10, 13)), "9999");
    EXPECT_EQ(slip::DueDateFactor(QDate(2049, 10, 14)), "1000");
    EXPECT_EQ(slip::DueDateFactor(QDate(1997, 10, 8)), "0001");
}

// M11B7 can yield a letter instead of a digit. M11A writes remainder 0 as 1, while M11S writes it
// as 0. ValueField writes cents in ten zero-padded places and gives an empty string for negatives
// and for anything above 99.999.999,99 after rounding to cents. For example, 99.999.999,995 rounds
// up to a hundred million and is refused.
TEST(SlipRules, CheckDigitsAndFields) {
    EXPECT_EQ(slip::M11B7("09" "00000000002"), "P");
    EXPECT_EQ(slip::M11B7("09" "00000000001"), "1");
    EXPECT_EQ(slip::M11B7("09" "12345678901"), "0");
    EXPECT_EQ(slip::M10("005712345"), 7);
    EXPECT_EQ(slip::M10("0057123451091234567" "8"), 0);
    EXPECT_EQ(slip::M11A("0000000000"), 1); // r = 0 gives 1
    EXPECT_EQ(slip::M11S("0000000000"), 0); // r = 0 gives 0
    EXPECT_EQ(slip::M11S("0000001"), 9);
    EXPECT_EQ(slip::ValueField(M("1234,50")), "0000123450");
    EXPECT_EQ(slip::ValueField(M("0,99")), "0000000099");
    EXPECT_EQ(slip::ValueField(M("99.999.999,99")), "9999999999");
    EXPECT_EQ(slip::ValueField(M("0")), "0000000000");
    // Values the ten digits cannot hold have no field at all.
    for (const char* v : {"-250", "-0,01", "100.000.000", "99.999.999,995", "123.456.789,00"})
        EXPECT_EQ(slip::ValueField(M(v)), "") << v;
    // The day of the year comes first, then the last digit of the year: 31/07/2010 is day 212,
    // giving 2120, and 31/12/2012 is day 366 of a leap year.
    EXPECT_EQ(slip::JulianDueDate(QDate(2010, 7, 31)), "2120");
    EXPECT_EQ(slip::JulianDueDate(QDate(2012, 12, 31)), "3662");
}

// Each slip is worked by hand for 31/07/2010, whose factor is 4680. In the first slip the fee of
// 2,50 is added to the document's 100 in the value field, giving 0000010250, even on the
// Collection path.
TEST(SlipFields, WorkedExamples) {
    const QDate due(2010, 7, 31);
    {
        SlipBankAccount a;
        a.CD_AGENCIA = "1234";
        a.CD_CONTA = "12345";
        a.VL_COBRANCA = M("2,50");
        auto f = compute("237-09", "12345678901", due, M("100"), a);
        // Agency 1234, carteira 09, the 11-digit document, the account padded to 7 places
        // (0012345), then 0.
        EXPECT_EQ(f.freeField, "1234091234567890100123450");
        EXPECT_EQ(f.TX_CODIGO_BARRAS, "23798468000000102501234091234567890100123450");
        EXPECT_EQ(f.TX_REPRESENTACAO, "23791.23405 91234.567898 01001.234507 8 46800000010250");
        EXPECT_EQ(f.TX_NOSSO_NUMERO, "09/12345678901-0");
        EXPECT_EQ(f.CD_BANCO, "237-2");
        EXPECT_EQ(f.TX_CARTEIRA, "09");
    }
    {
        SlipBankAccount a;
        a.CD_AGENCIA = "0057";
        a.CD_CONTA = "12345";
        a.CD_CONTA_DV = "7";
        // Carteira 109, the 8-digit document, its digit 0, agency, account, then 7, which matches
        // CD_CONTA_DV, then 000.
        auto f = compute("341-109", "12345678", due, M("250"), a);
        EXPECT_EQ(f.TX_CODIGO_BARRAS, "34198468000000250001091234567800057123457000");
        EXPECT_EQ(f.TX_REPRESENTACAO, "34191.09123 34567.800056 71234.570001 8 46800000025000");
        EXPECT_EQ(f.TX_NOSSO_NUMERO, "109/12345678-0");
        EXPECT_EQ(f.TX_AGENCIA_CODIGO, "0057/12345-7");
    }
    {
        SlipBankAccount a;
        a.CD_CONVENIO = "1234567";
        // The convenio, then the document in 13 places, then 2120 from JulianDueDate, then 2.
        auto f = compute("399-CNR", "42", due, M("250"), a);
        EXPECT_EQ(f.TX_CODIGO_BARRAS, "39991468000000250001234567000000000004221202");
        EXPECT_EQ(f.TX_REPRESENTACAO, "39991.23452 67000.000009 00042.212027 1 46800000025000");
        EXPECT_EQ(f.TX_NOSSO_NUMERO, "0000000000042");
        EXPECT_EQ(f.TX_CARTEIRA, "CNR");
    }
    {
        SlipBankAccount a;
        a.CD_CONVENIO = "1234567";
        // Six zeros, the 7-digit convenio, the document in 10 places, then carteira 17. The nosso
        // número is the convenio followed by the same 10 places.
        auto f = compute("001-17-7", "42", due, M("250"), a);
        EXPECT_EQ(f.TX_CODIGO_BARRAS, "00193468000000250000000001234567000000004217");
        EXPECT_EQ(f.TX_REPRESENTACAO, "00190.00009 01234.567004 00000.042176 3 46800000025000");
        EXPECT_EQ(f.TX_NOSSO_NUMERO, "12345670000000042");
        EXPECT_EQ(f.CD_BANCO, "001-9");
        EXPECT_EQ(f.TX_CARTEIRA, "17");
    }
}

// Every layout, with codes of the lengths the banks issue, gives a slip the standard accepts,
// including due dates after the factor's restart.
TEST(SlipFields, EveryLayoutFollowsTheStandard) {
    struct Layout {
        const char* code;
        const char* bank;
        const char* agencia;
        const char* conta;
        const char* convenio;
        const char* doc;
    } layouts[] = {
        {"399-CNR", "399", "1234", "1234567", "7654321", "123"},
        {"409-20", "409", "1234", "123456", "7654321", "456789"},
        {"237-06", "237", "1234", "0012345", "", "98765432101"},
        {"237-09", "237", "0001", "7", "", "1"},
        {"104-SIGCB-CR", "104", "1234", "", "123456", "555"},
        {"104-SIGCB-SR", "104", "1234", "", "654321", "123456789012345"},
        {"356-20", "356", "0501", "6703255", "", "3020"},
        {"356-42", "356", "0501", "6703255", "", "1"},
        {"356-57", "356", "0501", "6703255", "", "999999"},
        {"033-101", "033", "3857", "", "0282033", "1234567"},
        {"033-102", "033", "3857", "", "0282033", "42"},
        {"341-109", "341", "0057", "12345", "", "12345678"},
        {"341-112", "341", "1565", "13877", "", "1"},
        {"341-175", "341", "0001", "00001", "", "99999999"},
        {"341-198", "341", "0057", "12345", "", "1234567"},
        {"001-18-4", "001", "1234", "123456", "123456", "987654321"},
        {"001-18-6", "001", "1234", "123456", "654321", "1"},
        {"001-17-7", "001", "1234", "123456", "1234567", "42"},
        {"001-18-7", "001", "1234", "123456", "7654321", "9999999999"},
    };
    // The due dates straddle the factor's restart: 21/02/2025 gives 9999 and 22/02/2025 gives
    // 1000.
    const QDate dues[] = {QDate(2010, 7, 31), QDate(2025, 2, 21), QDate(2025, 2, 22),
                          QDate(2026, 8, 15)};
    for (const auto& l : layouts) {
        for (const QDate& due : dues) {
            SCOPED_TRACE(std::string(l.code) + " " + due.toString(Qt::ISODate).toStdString());
            SlipBankAccount a;
            a.CD_AGENCIA = l.agencia;
            a.CD_CONTA = l.conta;
            a.CD_CONVENIO = l.convenio;
            // The barcode must carry document plus fee: 1234,56 + 1,95 = 1236,51.
            a.VL_COBRANCA = M("1,95");
            auto f = compute(l.code, l.doc, due, M("1234,56"), a);
            ASSERT_EQ(f.freeField.size(), 25);
            expectStandardSlip(f, l.bank, due, M("1236,51"));
        }
    }
}

// One account with every field set is reused, so each layout shows which fields it reads and how
// it pads them. For example, account 123456 becomes 0123456 where seven places are taken.
TEST(SlipFields, LayoutDetails) {
    const QDate due(2010, 7, 31);
    SlipBankAccount a;
    a.CD_AGENCIA = "1234";
    a.CD_AGENCIA_DV = "5";
    a.CD_CONTA = "123456";
    a.CD_CONTA_DV = "7";
    a.CD_CONVENIO = "1234567";
    a.CD_BANCO = "409";
    a.CD_BANCO_DV = "0";

    auto unibanco = compute("409-20", "42", due, M("10"), a);
    EXPECT_EQ(unibanco.freeField, "5123456700000000000000426"); // N + M11A(N) = 6
    EXPECT_EQ(unibanco.TX_AGENCIA_CODIGO, "1234-5 / 0123456-7");
    EXPECT_EQ(unibanco.TX_CODIGO_BANCO, "409-0");

    auto real = compute("356-42", "42", due, M("10"), a);
    // Agency, account in 7 places, an M10 digit over document (13 places) + agency + account, then
    // the document in 13 places.
    EXPECT_EQ(real.freeField, "12340123456" + QString::number(slip::M10("0000000000042" "1234" "0123456")) +
                                  "0000000000042");
    EXPECT_EQ(real.TX_AGENCIA_CODIGO, "1234/0123456-7");

    auto santander = compute("033-101", "42", due, M("10"), a);
    EXPECT_EQ(santander.TX_NOSSO_NUMERO, "0000000000426"); // M11S("0000042") = 6
    // The free field is 9, the convenio, the nosso número with its M11S digit, 0 and carteira 101.
    EXPECT_EQ(santander.freeField, "912345670000000000426" "0" "101");
    EXPECT_EQ(santander.TX_AGENCIA_CODIGO, "1234-5 / 1234567");

    a.CD_CONVENIO = "123456";
    // With a 6-digit convenio the free field is the convenio, the document in 17 places and 21.
    auto bb = compute("001-18-6", "42", due, M("10"), a);
    EXPECT_EQ(bb.freeField, "123456" "00000000000000042" "21");
    EXPECT_EQ(bb.TX_AGENCIA_CODIGO, "1234-5/123456-7");

    a.CD_CONTA = "12345";
    // The free field is carteira 198, the nosso número (the document in 8 places), the document in
    // 7 places, the account, an M10 digit over all of these, and 0.
    auto itau198 = compute("341-198", "1234567", due, M("10"), a);
    EXPECT_EQ(itau198.TX_NOSSO_NUMERO, "01234567");
    EXPECT_EQ(itau198.freeField, "198" "01234567" "1234567" "12345" +
                                     QString::number(slip::M10("198" "01234567" "1234567" "12345")) + "0");
}

// A 001 layout the builder does not handle still fills CD_BANCO but no barcode or nosso número. An
// unknown bank fills neither, yet the due-date text and the amount in words are still filled.
TEST(SlipFields, UnknownLayoutsAndIncompleteCodesGiveNoBarcode) {
    const QDate due(2010, 7, 31);
    auto bbOther = compute("001-99", "42", due, M("10"));
    EXPECT_EQ(bbOther.CD_BANCO, "001-9");
    EXPECT_TRUE(bbOther.TX_CODIGO_BARRAS.isEmpty());
    EXPECT_TRUE(bbOther.TX_NOSSO_NUMERO.isEmpty());

    auto other = compute("748-1", "42", due, M("10"));
    EXPECT_TRUE(other.CD_BANCO.isEmpty());
    EXPECT_TRUE(other.TX_CODIGO_BARRAS.isEmpty());
    EXPECT_TRUE(other.TX_REPRESENTACAO.isEmpty());
    EXPECT_EQ(other.TX_VENCIMENTO, "31/07/2010");
    EXPECT_EQ(other.TX_EXTENSO, "(dez reais )");

    // An Itaú account typed with four digits would make a 24-digit free field.
    SlipBankAccount a;
    a.CD_AGENCIA = "0057";
    a.CD_CONTA = "1234";
    // A 4-digit account leaves the free field one digit short. It is kept as it is, but no barcode
    // or line is made from it, while the nosso número and its digit still print.
    auto short_ = compute("341-109", "1", due, M("10"), a);
    EXPECT_EQ(short_.freeField.size(), 24);
    EXPECT_TRUE(short_.TX_CODIGO_BARRAS.isEmpty());
    EXPECT_TRUE(short_.TX_REPRESENTACAO.isEmpty());
    EXPECT_EQ(short_.TX_NOSSO_NUMERO.left(13), "109/00000001-");
}

// Caixa's check digits as its layout publishes them: weights 2..9 from the right, 11 minus
// the remainder, and 0 when that is 10 or 11.
int caixaDigit(const QString& digits) {
    // Differs from standardBarcodeDigit only in the end mapping: 10 and 11 become 0, not 1.
    int sum = 0, w = 2;
    for (int i = int(digits.size()) - 1; i >= 0; --i) {
        sum += (digits[i].unicode() - '0') * w;
        w = w == 9 ? 2 : w + 1;
    }
    const int dv = 11 - sum % 11;
    return dv > 9 ? 0 : dv;
}

// The nosso número is 14 for CR or 24 for SR, the document in 15 places, a hyphen and its digit.
// The free field is the beneficiary in 6 places and its digit, then nosso número digits 3–5, 1 or
// 2 by the same kind, digits 6–8, 4, digits 9–17, and a caixaDigit over the first 24 places.
TEST(SlipFields, CaixaSigcbLayout) {
    const QDate due(2010, 7, 31);
    struct Case {
        const char* layout;
        const char* beneficiary;
        const char* doc;
        const char* freeField; // worked out by hand from the bank's layout
        const char* nossoNumero;
    } cases[] = {
        {"104-SIGCB-CR", "123456", "42", "1234560000100040000000420", "14000000000000042-1"},
        {"104-SIGCB-SR", "654321", "123456789012345", "6543219123245647890123457",
         "24123456789012345-6"},
        {"104-SIGCB-SR", "5530", "3698", "0055301000200040000036987", "24000000000003698-0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.beneficiary + " " + c.doc);
        SlipBankAccount a;
        a.CD_AGENCIA = "1234";
        a.CD_CONVENIO = c.beneficiary;
        a.CD_CONTA_DV = "7";
        const auto f = compute(c.layout, c.doc, due, M("250"), a);
        EXPECT_EQ(f.freeField, c.freeField);
        EXPECT_EQ(f.TX_NOSSO_NUMERO, c.nossoNumero);
        EXPECT_EQ(f.CD_BANCO, "104-0");
        // The carteira is the last two letters of the layout code, "CR" or "SR".
        EXPECT_EQ(f.TX_CARTEIRA, QString::fromLatin1(c.layout).right(2));
        EXPECT_EQ(f.TX_AGENCIA_CODIGO, "1234 / " + QString::fromLatin1(c.beneficiary) + " - 7");

        // The same fields taken apart by the layout's positions.
        const QString free = f.freeField;
        const QString nn = f.TX_NOSSO_NUMERO.left(17);
        const bool registered = QString::fromLatin1(c.layout).endsWith("CR");
        EXPECT_EQ(nn,
                  (registered ? "14" : "24") + QString::fromLatin1(c.doc).rightJustified(15, '0'));
        EXPECT_EQ(f.TX_NOSSO_NUMERO.right(1).toInt(), caixaDigit(nn));
        EXPECT_EQ(free.mid(0, 6), QString::fromLatin1(c.beneficiary).rightJustified(6, '0'));
        // For beneficiary 123456: 6·2 + 5·3 + 4·4 + 3·5 + 2·6 + 1·7 = 77, remainder 0, so 11 − 0 =
        // 11 is written 0.
        EXPECT_EQ(free.mid(6, 1).toInt(), caixaDigit(free.mid(0, 6)));
        EXPECT_EQ(free.mid(7, 3), nn.mid(2, 3));
        EXPECT_EQ(free.mid(10, 1), registered ? "1" : "2");
        EXPECT_EQ(free.mid(11, 3), nn.mid(5, 3));
        EXPECT_EQ(free.mid(14, 1), "4");
        EXPECT_EQ(free.mid(15, 9), nn.mid(8, 9));
        EXPECT_EQ(free.mid(24, 1).toInt(), caixaDigit(free.left(24)));
        expectStandardSlip(f, "104", due, M("250"));
    }
    // (The first case's beneficiary digit comes from a remainder of 0: 11 is written 0.)

    // Codes longer than their places: the nosso número still prints, no barcode.
    struct Long {
        const char* beneficiary;
        const char* doc;
    } longs[] = {{"1234567", "42"}, {"123456", "1234567890123456"}, {"", "42"}};
    // A 7-digit beneficiary, a 16-digit document and an empty beneficiary each leave no barcode
    // and no line.
    for (const auto& l : longs) {
        SCOPED_TRACE(std::string(l.beneficiary) + " " + l.doc);
        SlipBankAccount a;
        a.CD_CONVENIO = l.beneficiary;
        const auto f = compute("104-SIGCB-CR", l.doc, due, M("250"), a);
        EXPECT_TRUE(f.TX_CODIGO_BARRAS.isEmpty());
        EXPECT_TRUE(f.TX_REPRESENTACAO.isEmpty());
        EXPECT_FALSE(f.TX_NOSSO_NUMERO.isEmpty());
    }
}

// Totals the ten-digit value field cannot hold, and Itaú agencies and accounts out of their
// places, print the slip without barcode and typeable line; the nosso número still prints.
TEST(SlipFields, NoBarcodeRatherThanTheBarcodeOfSomethingElse) {
    // The barcode value is document plus fee, so 1 with a fee of −2 is negative and 99.999.999,99
    // + 2,50 no longer fits ten digits. A sum past Money's range also gives no barcode without
    // escaping ComputeSlipFields as an exception. The 341 layouts give a barcode only with a
    // 4-digit numeric agency and a 5-digit account.
    const QDate due(2010, 7, 31);
    struct Case {
        const char* what;
        const char* layout;
        const char* agencia;
        const char* conta;
        const char* doc;
        Money value;
        Money fee;
        bool barcode;
    } cases[] = {
        {"negative document", "237-09", "1234", "12345", "1", M("-250"), M("0"), false},
        {"negative after a discount fee", "237-09", "1234", "12345", "1", M("1"), M("-2"), false},
        {"largest value", "237-09", "1234", "12345", "1", M("99.999.999,99"), M("0"), true},
        {"largest value plus fee", "237-09", "1234", "12345", "1", M("99.999.999,99"), M("2,50"),
         false},
        {"hundred million", "399-CNR", "1234", "1234567", "1", M("100.000.000"), M("0"), false},
        {"rounds up to a hundred million", "399-CNR", "1234", "1234567", "1", M("99.999.999,995"),
         M("0"), false},
        {"zero", "399-CNR", "1234", "1234567", "1", M("0"), M("0"), true},
        {"sum beyond Money", "237-09", "1234", "12345", "1",
         Money::fromUnits(std::numeric_limits<std::int64_t>::max()), M("1"), false},
        {"Itaú as issued", "341-109", "0057", "12345", "1", M("10"), M("0"), true},
        {"Itaú 3-digit agency, 6-digit account", "341-109", "057", "123456", "1", M("10"), M("0"),
         false},
        {"Itaú 5-digit agency, 4-digit account", "341-112", "00057", "1234", "1", M("10"), M("0"),
         false},
        {"Itaú letter in the agency", "341-175", "005A", "12345", "1", M("10"), M("0"), false},
        {"Itaú 198 as issued", "341-198", "0057", "12345", "1234567", M("10"), M("0"), true},
        {"Itaú 198 6-digit account", "341-198", "0057", "123456", "123456", M("10"), M("0"), false},
        {"Itaú 198 3-digit agency", "341-198", "057", "12345", "1234567", M("10"), M("0"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SlipBankAccount a;
        a.CD_AGENCIA = QString::fromUtf8(c.agencia);
        a.CD_CONTA = QString::fromUtf8(c.conta);
        a.CD_CONVENIO = "1234567";
        a.VL_COBRANCA = c.fee;
        const auto f = compute(c.layout, c.doc, due, c.value, a);
        EXPECT_FALSE(f.TX_NOSSO_NUMERO.isEmpty());
        if (c.barcode) {
            // The layout code's first three characters give the bank expected in the barcode, and
            // the value is document plus fee.
            expectStandardSlip(f, QString::fromLatin1(c.layout).left(3), due, c.value + c.fee);
        } else {
            EXPECT_TRUE(f.TX_CODIGO_BARRAS.isEmpty()) << f.TX_CODIGO_BARRAS.toStdString();
            EXPECT_TRUE(f.TX_REPRESENTACAO.isEmpty());
        }
    }
    // The billing run shows the sum it prints, even when there is no barcode for it.
    SlipBankAccount a;
    a.CD_AGENCIA = "1234";
    a.CD_CONTA = "12345";
    a.VL_COBRANCA = M("2,50");
    // On the BillingRun path VL_DOCUMENTO includes the fee, even when 100.000.002,49 is too large
    // for a barcode.
    const auto run = compute("237-09", "1", due, M("99.999.999,99"), a, SlipPath::BillingRun);
    EXPECT_EQ(run.VL_DOCUMENTO, M("100.000.002,49"));
    EXPECT_TRUE(run.TX_CODIGO_BARRAS.isEmpty());
}

// The customer has both a CPF and a CNPJ and three contacts. The mother's entry is complete, while
// the father's and responsible's entries have only a name and street. Only the customer has a
// number and complement.
SlipCustomer familyCustomer() {
    SlipCustomer c;
    c.TX_NOME = "Aluno";
    c.TP_CLIENTE = "F";
    c.TX_CPF = "529.982.247-25";
    c.TX_CNPJ = "11.222.333/0001-81";
    c.TX_COB_ENDERECO = "Rua A";
    c.NR_COB_NUMERO = 10;
    c.TX_COB_COMPLEMENTO = "apto 1";
    c.TX_COB_BAIRRO = "Centro";
    c.TX_COB_CIDADE = "Campinas";
    c.TX_COB_ESTADO = "SP";
    c.TX_COB_CEP = "13000-000";
    c.mae = {"Mãe", "111.444.777-35", "Rua M", "Bairro M", "Cidade M", "MG", "30000-000"};
    c.pai = {"Pai", "", "Rua P", "", "", "", ""};
    c.resp = {"Resp", "", "Rua R", "", "", "", ""};
    return c;
}

// By default the customer's own data is used, with the CPF when TP_CLIENTE is "F" and the CNPJ
// when it is "J". TP_CORRESPONDENCIA "M", "P" or "R" switches to the mother, father or responsible
// entry. Those entries carry no number or complement, so both come out empty.
TEST(SlipFields, PayerFollowsCorrespondence) {
    SlipBankAccount a;
    a.CD_COBRANCA = "399-CNR";
    SlipReceivable r{"1", QDate(2010, 7, 31), M("100")};
    SlipCustomer c = familyCustomer();

    auto self = ComputeSlipFields(r, "C", false, a, c);
    EXPECT_EQ(self.TX_COBRANCA_NOME, "Aluno");
    EXPECT_EQ(self.TX_COBRANCA_DOCUMENTO, "529.982.247-25");
    EXPECT_EQ(self.NR_COBRANCA_NUMERO, 10);
    EXPECT_EQ(self.TX_COBRANCA_COMPLEMENTO, "apto 1");
    c.TP_CLIENTE = "J";
    EXPECT_EQ(ComputeSlipFields(r, "C", false, a, c).TX_COBRANCA_DOCUMENTO, "11.222.333/0001-81");

    c.TP_CORRESPONDENCIA = "M";
    auto mother = ComputeSlipFields(r, "C", false, a, c);
    EXPECT_EQ(mother.TX_COBRANCA_NOME, QString::fromUtf8("Mãe"));
    EXPECT_EQ(mother.TX_COBRANCA_DOCUMENTO, "111.444.777-35");
    EXPECT_EQ(mother.TX_COBRANCA_ENDERECO, "Rua M");
    EXPECT_EQ(mother.TX_COBRANCA_ESTADO, "MG");
    EXPECT_EQ(mother.TX_COBRANCA_CEP, "30000-000");
    EXPECT_FALSE(mother.NR_COBRANCA_NUMERO.has_value());
    EXPECT_TRUE(mother.TX_COBRANCA_COMPLEMENTO.isEmpty());
    c.TP_CORRESPONDENCIA = "P";
    EXPECT_EQ(ComputeSlipFields(r, "C", false, a, c).TX_COBRANCA_NOME, "Pai");
    c.TP_CORRESPONDENCIA = "R";
    EXPECT_EQ(ComputeSlipFields(r, "C", false, a, c).TX_COBRANCA_NOME, "Resp");

    // Trade bills get no payer or bank fields; the words and due text are always there.
    auto bill = ComputeSlipFields(r, "D", true, a, c);
    EXPECT_TRUE(bill.TX_COBRANCA_NOME.isEmpty());
    EXPECT_TRUE(bill.TX_CODIGO_BARRAS.isEmpty());
    // Kind "D" with the flag set prints the fixed phrase in place of the due date.
    EXPECT_EQ(bill.TX_VENCIMENTO, QString::fromUtf8("CONTRA APRESENTAÇÃO"));
    EXPECT_EQ(bill.TX_EXTENSO, "(cem reais )");
}

// The BillingRun path differs in four points. It adds the fee to VL_DOCUMENTO, bills the customer
// instead of the correspondence contact, puts the typed CD_CONTA_DV into the free field instead of
// the computed digit, and for 237-09 uses CD_CREDITO bare as the nosso número. The amount in words
// is the same on both paths.
TEST(SlipFields, BillingRunPathDiffersInFourPoints) {
    const QDate due(2010, 7, 31);
    SlipReceivable r{"12345678", due, M("250")};
    SlipBankAccount itau;
    itau.CD_COBRANCA = "341-109";
    itau.CD_AGENCIA = "0057";
    itau.CD_CONTA = "12345";
    itau.CD_CONTA_DV = "3"; // differs from the computed DAC 7
    itau.VL_COBRANCA = M("2,50");
    SlipCustomer c = familyCustomer();
    c.TP_CORRESPONDENCIA = "M";

    auto collection = ComputeSlipFields(r, "C", false, itau, c, SlipPath::Collection);
    auto run = ComputeSlipFields(r, "C", false, itau, c, SlipPath::BillingRun);
    EXPECT_EQ(collection.VL_DOCUMENTO, M("250"));
    EXPECT_EQ(run.VL_DOCUMENTO, M("252,50"));
    EXPECT_EQ(collection.TX_COBRANCA_NOME, QString::fromUtf8("Mãe"));
    EXPECT_EQ(run.TX_COBRANCA_NOME, "Aluno");
    EXPECT_EQ(run.NR_COBRANCA_NUMERO, 10);
    // The two free fields differ in one digit only: the computed 7 against the typed 3.
    EXPECT_EQ(collection.freeField, "1091234567800057123457000");
    EXPECT_EQ(run.freeField, "1091234567800057123453000");
    expectStandardSlip(run, "341", due, M("252,50"));
    EXPECT_EQ(run.TX_EXTENSO, collection.TX_EXTENSO); // words of the document value alone

    SlipBankAccount bradesco;
    bradesco.CD_COBRANCA = "237-09";
    r.CD_CREDITO = "12345678901";
    EXPECT_EQ(ComputeSlipFields(r, "C", false, bradesco, c, SlipPath::Collection).TX_NOSSO_NUMERO,
              "09/12345678901-0");
    EXPECT_EQ(ComputeSlipFields(r, "C", false, bradesco, c, SlipPath::BillingRun).TX_NOSSO_NUMERO,
              "12345678901");
}

// A linear congruential generator with a fixed seed gives the same 500 cases on every run. Due
// dates run from 1000 to 30999 days after 07/10/1997, past the factor's restart, and values stay
// below 1.000.000,00. Each barcode must carry the standard check digit and pass unchanged through
// TypeableLine and back.
TEST(SlipRules, TypeableLineRoundTripsForManyBarcodes) {
    // Pseudo-random free fields and values over the factor's whole range.
    quint32 seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int i = 0; i < 500; ++i) {
        QString free;
        for (int k = 0; k < 25; ++k)
            free += QChar('0' + int(next() >> 16) % 10);
        const QDate due = QDate(1997, 10, 7).addDays(1000 + int(next() >> 8) % 30000);
        const Money value = Money::fromCents(qint64(next() >> 4) % 100000000);
        const QString barcode = slip::Barcode("341", slip::DueDateFactor(due), slip::ValueField(value), free);
        ASSERT_EQ(barcode.size(), 44);
        ASSERT_EQ(barcode.mid(4, 1).toInt(), standardBarcodeDigit(barcode));
        ASSERT_EQ(slip::BarcodeFromTypeableLine(slip::TypeableLine(barcode)), barcode);
    }
}

} // namespace
