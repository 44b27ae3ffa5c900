/*
 * Checks the CNAB 240 and 400 remittance writers field by field for several bank layouts, then
 * reads each file back with ReadCollectionFile. Each BankCase drives threeTitles(), which builds a
 * fixed remittance of three titles whose nosso número comes from the slip computation for that
 * case's account. The parameterized test writes the file and checks record widths, counts and
 * fixed positions. It then looks for the printed nosso número's digits at the case's positions and
 * compares the read-back entries. Two plain tests cover Validate's problem list and the
 * FileNossoNumero key.
 */
#include "billing/Cnab240.h"
#include "billing/Cnab400.h"
#include "billing/CnabReturn.h"
#include "core/SlipFields.h"

#include <gtest/gtest.h>

using namespace cnab;

namespace {

// One bank account per case, with the slip layout whose nosso número the file must carry.
struct BankCase {
    // Test-name suffix given to INSTANTIATE_TEST_SUITE_P.
    const char* name;
    Layout layout;
    const char* slipLayout; // CD_COBRANCA
    const char* bank;
    const char* agency;
    const char* account;
    const char* agreement;
    // Where the file carries the printed nosso número's digits: {from, to, first, count} —
    // positions of the title record and the run of the printed text's digits found there.
    QList<std::array<int, 4>> nossoNumeroPlaces;
};

// Built once on the first call; the static list stays alive for all the parameters that refer to
// it.
const QList<BankCase>& cases() {
    // For example, Itau400's places {84, 86, 0, 3} and {63, 70, 3, 8} put the first 3 printed
    // digits at positions 84 to 86 and the next 8 at positions 63 to 70.
    static const QList<BankCase> list = {
        {"BancoDoBrasil240", Layout::Cnab240, "001-17-7", "001", "1234", "56789", "1234567", {{38, 54, 0, 17}}},
        {"Caixa240", Layout::Cnab240, "104-SIGCB-CR", "104", "1234", "56789", "654321", {{40, 56, 0, 17}}},
        {"Santander240", Layout::Cnab240, "033-101", "033", "1234", "56789", "7654321", {{45, 57, 0, 13}}},
        {"Itau240", Layout::Cnab240, "341-109", "341", "0057", "12345", "12345", {{38, 49, 0, 12}}},
        {"Bradesco240", Layout::Cnab240, "237-09", "237", "1234", "12345", "4321", {{39, 40, 0, 2}, {46, 57, 2, 12}}},
        {"Bradesco400", Layout::Cnab400, "237-09", "237", "1234", "12345", "4321", {{23, 24, 0, 2}, {71, 82, 2, 12}}},
        {"Itau400", Layout::Cnab400, "341-109", "341", "0057", "12345", "12345", {{84, 86, 0, 3}, {63, 70, 3, 8}}},
    };
    return list;
}

// Slip-side account for a case; the agency and account check digits are fixed at 1 and 7 for every
// case.
SlipBankAccount slipAccount(const BankCase& c) {
    SlipBankAccount a;
    a.CD_COBRANCA = QString::fromLatin1(c.slipLayout);
    a.CD_BANCO = QString::fromLatin1(c.bank);
    a.CD_AGENCIA = QString::fromLatin1(c.agency);
    a.CD_AGENCIA_DV = QStringLiteral("1");
    a.CD_CONTA = QString::fromLatin1(c.account);
    a.CD_CONTA_DV = QStringLiteral("7");
    a.CD_CONVENIO = QString::fromLatin1(c.agreement);
    return a;
}

Beneficiary beneficiary(const BankCase& c) {
    const SlipBankAccount s = slipAccount(c);
    Beneficiary b;
    b.bank = s.CD_BANCO;
    b.bankName = QStringLiteral("Banco");
    b.agency = s.CD_AGENCIA;
    b.agencyDigit = s.CD_AGENCIA_DV;
    b.account = s.CD_CONTA;
    b.accountDigit = s.CD_CONTA_DV;
    b.agreement = s.CD_CONVENIO;
    // The portfolio is whatever the slip computation gives for this account, taken from a
    // throwaway title, so that the file and the slip agree.
    b.portfolio = ComputeSlipFields({QStringLiteral("1"), QDate(2025, 4, 10), Money(1)}, QStringLiteral("C"),
                                    false, s, SlipCustomer())
                      .TX_CARTEIRA;
    b.name = QStringLiteral("Serviços Técnicos Ltda");
    b.document = QStringLiteral("12345678000195");
    return b;
}

QString printedNossoNumero(const BankCase& c, const QString& document, const QDate& due, Money value) {
    return ComputeSlipFields({document, due, value}, QStringLiteral("C"), false, slipAccount(c), SlipCustomer())
        .TX_NOSSO_NUMERO;
}

// Three titles in a fixed order: 150.50, then 2000.00 with a 40.00 fine at 2 %, then 0.99, for a
// total of 2151.49. Control numbers run from 1 to 3, and each title charges 5 cents interest a
// day.
Remittance threeTitles(const BankCase& c) {
    Remittance r;
    r.layout = c.layout;
    r.beneficiary = beneficiary(c);
    r.sequence = 17;
    r.date = QDate(2025, 3, 10);
    r.time = QTime(9, 30, 15);
    const QList<std::tuple<const char*, QDate, Money, Money>> data = {
        {"123", QDate(2025, 4, 10), Money::fromCents(15050), Money()},
        {"4567", QDate(2025, 4, 15), Money::fromCents(200000), Money::fromCents(4000)}, // with a fine
        {"89", QDate(2025, 5, 2), Money::fromCents(99), Money()},
    };
    int n = 0;
    for (const auto& [doc, due, value, fine] : data) {
        Title t;
        t.documentNumber = QString::fromLatin1(doc);
        t.nossoNumero = printedNossoNumero(c, t.documentNumber, due, value);
        t.control = QString::number(++n);
        t.issue = QDate(2025, 3, 10);
        t.due = due;
        t.value = value;
        t.interestPerDay = Money::fromCents(5);
        t.fineValue = fine;
        t.finePercent = fine.isZero() ? 0 : 2;
        t.payerDocument = QStringLiteral("12345678909");
        t.payerName = QStringLiteral("José da Conceição");
        t.payerAddress = QStringLiteral("Rua das Acácias, 100");
        t.payerDistrict = QStringLiteral("Centro");
        t.payerPostalCode = QStringLiteral("01310100");
        t.payerCity = QStringLiteral("São Paulo");
        t.payerState = QStringLiteral("SP");
        r.titles << t;
    }
    return r;
}

// Keeps the digits and the letter P; for example, "09/12345678901-P" gives "0912345678901P".
QString digitsOf(const QString& printed) {
    QString s;
    for (QChar ch : printed)
        if (ch.isDigit() || ch == QLatin1Char('P'))
            s += ch;
    return s;
}

class RemittanceLayout : public ::testing::TestWithParam<BankCase> {};

} // namespace

TEST_P(RemittanceLayout, ThreeTitlesFieldByFieldAndReadBack) {
    const BankCase& c = GetParam();
    const Remittance r = threeTitles(c);
    ASSERT_TRUE(Validate(r).isEmpty()) << Validate(r).join(QLatin1Char('\n')).toStdString();
    const QByteArray data = c.layout == Layout::Cnab240 ? cnab240::Write(r) : cnab400::Write(r);
    const int width = c.layout == Layout::Cnab240 ? 240 : 400;

    // Every record ends with CR LF, including the last, so the split leaves an empty final piece,
    // which is removed.
    ASSERT_TRUE(data.endsWith("\r\n"));
    QStringList lines = QString::fromLatin1(data).split(QStringLiteral("\r\n"));
    lines.removeLast();
    for (const QString& l : lines) {
        ASSERT_EQ(l.size(), width);
        ASSERT_FALSE(l.contains(QLatin1Char('\n')) || l.contains(QLatin1Char('\r')));
    }

    QList<QString> titleLines;
    if (c.layout == Layout::Cnab240) {
        // header, batch header, P Q / P Q R / P Q, batch trailer, file trailer
        ASSERT_EQ(lines.size(), 2 + 7 + 2);
        // Field positions are 1-based and inclusive: 1 to 3 is the three-digit bank code.
        EXPECT_EQ(Field(lines[0], 1, 3), QString::fromLatin1(c.bank));
        EXPECT_EQ(Field(lines[0], 8, 8), "0");
        EXPECT_EQ(Field(lines[0], 143, 143), "1");
        EXPECT_EQ(Field(lines[0], 144, 151), "10032025");
        EXPECT_EQ(Field(lines[0], 152, 157), "093015");
        EXPECT_EQ(Field(lines[0], 158, 163), "000017");
        EXPECT_EQ(Field(lines[0], 73, 102).trimmed(), "SERVICOS TECNICOS LTDA");
        EXPECT_EQ(Field(lines[1], 8, 9), "1R");
        EXPECT_EQ(Field(lines[1], 184, 191), "00000017");
        // Seven segments: an R follows only the second title's P Q, because that title carries a
        // fine.
        QString segments;
        for (int i = 2; i < 9; ++i) {
            EXPECT_EQ(Field(lines[i], 8, 8), "3");
            // Records inside the batch are numbered from 1 after the batch header.
            EXPECT_EQ(Field(lines[i], 9, 13).toInt(), i - 1) << "sequence in the batch";
            segments += Field(lines[i], 14, 14);
        }
        EXPECT_EQ(segments, "PQPQRPQ");
        titleLines = {lines[2], lines[4], lines[7]};
        // lines[4] is the second title's segment P.
        const QString& p = lines[4];
        EXPECT_EQ(Field(p, 63, 77).trimmed(), "4567");
        EXPECT_EQ(Field(p, 78, 85), "15042025");
        EXPECT_EQ(Field(p, 86, 100), "000000000200000");
        EXPECT_EQ(Field(p, 118, 118), "1");
        EXPECT_EQ(Field(p, 119, 126), "16042025");
        // Interest code 1 starts the day after the due date, at 5 cents a day.
        EXPECT_EQ(Field(p, 127, 141), "000000000000005");
        EXPECT_EQ(Field(lines[5], 34, 73).trimmed(), "JOSE DA CONCEICAO");
        EXPECT_EQ(Field(lines[5], 129, 136), "01310100");
        EXPECT_EQ(Field(lines[5], 137, 151).trimmed(), "SAO PAULO");
        EXPECT_EQ(Field(lines[6], 66, 66), "1");
        EXPECT_EQ(Field(lines[6], 75, 89), "000000000004000");
        // Batch trailer: 9 records in the batch, 3 titles worth 2.151,49.
        EXPECT_EQ(Field(lines[9], 8, 8), "5");
        EXPECT_EQ(Field(lines[9], 18, 23), "000009");
        EXPECT_EQ(Field(lines[9], 24, 29), "000003");
        EXPECT_EQ(Field(lines[9], 30, 46), "00000000000215149");
        // File trailer: one batch and 11 records, counting every line of the file.
        EXPECT_EQ(Field(lines[10], 4, 8), "99999");
        EXPECT_EQ(Field(lines[10], 18, 23), "000001");
        EXPECT_EQ(Field(lines[10], 24, 29), "000011");
    } else {
        const bool itau = QString::fromLatin1(c.bank) == QLatin1String("341");
        // header, 3 details (Itaú: a fine record after the second), trailer
        ASSERT_EQ(lines.size(), itau ? 6 : 5);
        EXPECT_EQ(Field(lines[0], 1, 26), "01REMESSA01COBRANCA       ");
        EXPECT_EQ(Field(lines[0], 77, 79), QString::fromLatin1(c.bank));
        EXPECT_EQ(Field(lines[0], 95, 100), "100325");
        if (!itau) {
            EXPECT_EQ(Field(lines[0], 27, 46), "00000000000000004321");
            EXPECT_EQ(Field(lines[0], 109, 117), "MX0000017");
        } else {
            EXPECT_EQ(Field(lines[0], 27, 38), "005700123457");
        }
        // Positions 395 to 400 number every record from 1, header and trailer included.
        for (int i = 0; i < lines.size(); ++i)
            EXPECT_EQ(Field(lines[i], 395, 400).toInt(), i + 1);
        // On bank 341 the fine record sits at index 3, which pushes the third title to index 4.
        titleLines = {lines[1], lines[2], lines[itau ? 4 : 3]};
        const QString& d = lines[2];
        EXPECT_EQ(Field(d, 109, 110), "01");
        EXPECT_EQ(Field(d, 111, 120).trimmed(), "4567");
        EXPECT_EQ(Field(d, 121, 126), "150425");
        EXPECT_EQ(Field(d, 127, 139), "0000000200000");
        EXPECT_EQ(Field(d, 161, 173), "0000000000005");
        EXPECT_EQ(Field(d, 219, 234), "0100012345678909");
        EXPECT_TRUE(Field(d, 235, 264).startsWith("JOSE DA CONCEICAO"));
        EXPECT_EQ(Field(d, 327, 334), "01310100");
        if (itau) {
            EXPECT_EQ(Field(lines[3], 1, 1), "2");
            EXPECT_EQ(Field(lines[3], 11, 23), "0000000004000");
        } else {
            EXPECT_EQ(Field(d, 21, 37), "00090123400123457");
            EXPECT_EQ(Field(d, 66, 70), "20200");
        }
        EXPECT_EQ(Field(lines.last(), 1, 1), "9");
    }

    // The nosso número travels exactly as the slip prints it.
    for (int i = 0; i < 3; ++i) {
        const QString printed = digitsOf(r.titles[i].nossoNumero);
        ASSERT_FALSE(printed.isEmpty());
        // Each place compares one slice of the title record with one run of the printed digits.
        for (const auto& [from, to, first, count] : c.nossoNumeroPlaces)
            EXPECT_EQ(Field(titleLines[i], from, to), printed.mid(first, count))
                << "title " << i << " positions " << from << "-" << to << " of " << printed.toStdString();
    }

    // Read back by the program's own reader.
    const ReturnFile back = ReadCollectionFile(data, &r.beneficiary);
    // A remittance read back is flagged as one, and each of its entries has kind Sent.
    ASSERT_TRUE(back.ok()) << back.message().toStdString();
    EXPECT_TRUE(back.remittance);
    EXPECT_EQ(back.layout, c.layout);
    EXPECT_EQ(back.bank, QString::fromLatin1(c.bank));
    ASSERT_EQ(back.entries.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // Entries carry the key form of the nosso número, not the printed form.
        EXPECT_EQ(back.entries[i].nossoNumero, FileNossoNumero(r.beneficiary.bank, r.titles[i].nossoNumero));
        EXPECT_EQ(back.entries[i].documentNumber, r.titles[i].documentNumber);
        EXPECT_EQ(back.entries[i].due, r.titles[i].due);
        EXPECT_EQ(back.entries[i].value, r.titles[i].value);
        EXPECT_EQ(back.entries[i].kind, Occurrence::Sent);
    }
}

// One instance per BankCase, named by its name field.
INSTANTIATE_TEST_SUITE_P(Banks, RemittanceLayout, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RemittanceLayoutRules, TitlesThatCannotBeSentAreListedWithWhatIsMissing) {
    // cases()[3] is the 240 case of bank 341. Each change breaks one rule, and Validate reports
    // all four in order, the account first.
    Remittance r = threeTitles(cases()[3]);
    r.beneficiary.agreement.clear();
    r.titles[0].nossoNumero.clear();
    r.titles[1].payerPostalCode.clear();
    r.titles[2].payerDocument.clear();
    const QStringList problems = Validate(r);
    EXPECT_EQ(problems, QStringList({"Conta: sem convênio", "Título 123: sem nosso número",
                                     "Título 4567: cliente sem CEP", "Título 89: cliente sem CPF/CNPJ"}));
    // cases()[0] is a bank 001 case forced to CNAB 400; the first problem names the layout the
    // bank lacks.
    r = threeTitles(cases()[0]);
    r.layout = Layout::Cnab400; // Banco do Brasil has no CNAB 400 here
    EXPECT_EQ(Validate(r).value(0), "Conta: o banco 001 não tem leiaute CNAB 400");
}

TEST(RemittanceLayoutRules, NossoNumeroKeyIsTheWholePrintedNumber) {
    // Every digit counts: two slips that share their last eight digits are different titles.
    EXPECT_EQ(FileNossoNumero("237", "09/12345678901-P"), "091234567890" "1P");
    EXPECT_NE(FileNossoNumero("001", "12345670000000123"), FileNossoNumero("001", "76543210000000123"));
    // For bank 104 the check digit after the dash is dropped from the key.
    EXPECT_EQ(FileNossoNumero("104", "14000000000000123-7"), "14000000000000123");
    EXPECT_EQ(FileNossoNumero("341", "00000123"), ""); // not the shape Itaú's slip prints
    // A number too short for bank 033 also gives an empty key.
    EXPECT_EQ(FileNossoNumero("033", "12"), "");
}
