#include "core/DocumentChecks.h"
#include "core/CommonFunctions.h"

#include <gtest/gtest.h>

using namespace documents;

namespace {

TEST(StateCode, TheTwentySevenStates) {
    for (const char* uf : {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                           "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"})
        EXPECT_TRUE(IsValidStateCode(QString::fromLatin1(uf))) << uf;
    EXPECT_TRUE(IsValidStateCode("sp"));
    for (const char* bad : {"XX", "BR", "", "S", "SPP", "EX"})
        EXPECT_FALSE(IsValidStateCode(QString::fromLatin1(bad))) << bad;
}

// One valid registration per state (the examples the state tax offices publish, in the
// punctuation they are written with) and the same number with a wrong check digit.
struct Registration {
    const char* uf;
    const char* valid;
    const char* invalid;
};

TEST(StateRegistration, OneValidAndOneInvalidPerState) {
    const Registration cases[] = {
        {"AC", "01.004.823/001-12", "01.004.823/001-13"},
        {"AL", "24000004-8", "24000004-9"},
        {"AP", "03.012.345-9", "03.012.345-8"},
        {"AM", "99.999.999-0", "99.999.999-1"},
        {"BA", "123456-63", "123456-64"},
        {"CE", "06000001-5", "06000001-6"},
        {"DF", "07.300001.001-09", "07.300001.001-08"},
        {"ES", "081234562", "081234563"},
        {"GO", "10.987.654-7", "10.987.654-6"},
        {"MA", "12000038-5", "12000038-6"},
        {"MT", "0013000001-9", "0013000001-8"},
        {"MS", "28.312.123-8", "28.312.123-7"},
        {"MG", "062.307.904/0081", "062.307.904/0082"},
        {"PA", "15-999999-5", "15-999999-4"},
        {"PB", "06000001-5", "06000001-4"},
        {"PR", "123.45678-50", "123.45678-51"},
        {"PE", "0321418-40", "0321418-41"},
        {"PI", "012345679", "012345678"},
        {"RJ", "99.999.99-3", "99.999.99-4"},
        {"RN", "20.040.040-1", "20.040.040-2"},
        {"RS", "224/3658792", "224/3658793"},
        {"RO", "0000000062521-3", "0000000062521-4"},
        {"RR", "24006628-1", "24006628-2"},
        {"SC", "251.040.852", "251.040.853"},
        {"SP", "110.042.490.114", "110.042.490.115"},
        {"SE", "27123456-3", "27123456-4"},
        {"TO", "29.022.783-6", "29.022.783-7"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(IsValidStateRegistration(QString::fromLatin1(c.valid), QString::fromLatin1(c.uf)))
            << c.uf << " " << c.valid;
        EXPECT_FALSE(IsValidStateRegistration(QString::fromLatin1(c.invalid), QString::fromLatin1(c.uf)))
            << c.uf << " " << c.invalid;
    }
}

TEST(StateRegistration, OlderFormatsAndSpecialRules) {
    const Registration cases[] = {
        {"BA", "612345-57", "612345-58"},         // 8 digits, modulo 11
        {"BA", "1000003-06", "1000003-07"},       // 9 digits
        {"PE", "18.1.001.0000004-9", "18.1.001.0000004-8"}, // CACEPE
        {"RO", "101.62521-3", "101.62521-4"},     // before 2000
        {"RN", "20.0.040.040-0", "20.0.040.040-1"}, // 10 digits
        {"SP", "P-01100424.3/002", "P-01100424.4/002"}, // rural producer
        {"TO", "29010227836", "29010227837"},     // 11 digits with the company kind
        {"MT", "130000019", "130000018"},         // without its leading zeros
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(IsValidStateRegistration(QString::fromLatin1(c.valid), QString::fromLatin1(c.uf)))
            << c.uf << " " << c.valid;
        EXPECT_FALSE(IsValidStateRegistration(QString::fromLatin1(c.invalid), QString::fromLatin1(c.uf)))
            << c.uf << " " << c.invalid;
    }
    // Number valid for one state is checked by the state given.
    EXPECT_FALSE(IsValidStateRegistration("110.042.490.114", "RJ"));
    // Prefixes that a state requires.
    EXPECT_FALSE(IsValidStateRegistration("02.004.823/001-12", "AC"));
    EXPECT_FALSE(IsValidStateRegistration("130000385", "MA"));
    // Tocantins' old form only knows the kinds 01, 02, 03 and 99.
    EXPECT_FALSE(IsValidStateRegistration("29050227836", "TO"));
    // Goiás: remainder 1 gives 1 only in the 10103105..10119997 range.
    EXPECT_TRUE(IsValidStateRegistration("10.103.105-1", "GO"));
}

// Weights 9..2 over the first eight digits, remainder 0 or 1 gives 0, else 11 - remainder:
// the rule Pará uses, written here apart from the program's code.
QString withParaCheckDigit(const QString& eight) {
    int sum = 0;
    for (int i = 0; i < 8; ++i)
        sum += (eight[i].unicode() - '0') * (9 - i);
    const int r = sum % 11;
    return eight + QString::number(r < 2 ? 0 : 11 - r);
}

TEST(StateRegistration, PrefixesInUseToday) {
    struct Case {
        const char* uf;
        QString ie;
        bool valid;
    } cases[] = {
        // Alagoas: any third digit, the "24" prefix and the check digit still count.
        {"AL", "242258174", true},
        {"AL", "24.225.817-4", true},
        {"AL", "242258175", false},
        {"AL", "252258174", false},
        {"AL", "24000004-8", true},
        // Pará: "75" since October 2024 besides "15", same check digit.
        {"PA", withParaCheckDigit("75000000"), true},
        {"PA", withParaCheckDigit("75123456"), true},
        {"PA", withParaCheckDigit("15123456"), true},
        {"PA", withParaCheckDigit("76123456"), false},
        {"PA", withParaCheckDigit("7512345"), false},
    };
    // A wrong check digit after the new prefix is still refused.
    QString wrong = withParaCheckDigit("75123456");
    wrong[8] = QLatin1Char(wrong[8] == QLatin1Char('9') ? '0' : char(wrong[8].unicode() + 1));
    EXPECT_FALSE(IsValidStateRegistration(wrong, "PA")) << wrong.toStdString();
    for (const auto& c : cases)
        EXPECT_EQ(IsValidStateRegistration(c.ie, QString::fromLatin1(c.uf)), c.valid)
            << c.uf << " " << c.ie.toStdString();
}

TEST(StateRegistration, ExemptionWordAndGarbage) {
    EXPECT_TRUE(IsValidStateRegistration("ISENTO", "SP"));
    EXPECT_TRUE(IsValidStateRegistration(" isento ", "RS"));
    EXPECT_FALSE(IsValidStateRegistration("ISENTO", "XX"));
    EXPECT_FALSE(IsValidStateRegistration("", "SP"));
    EXPECT_FALSE(IsValidStateRegistration("ISENTA", "SP"));
    EXPECT_FALSE(IsValidStateRegistration("12A456-63", "BA"));
    EXPECT_FALSE(IsValidStateRegistration("110.042.490.114", ""));
}

TEST(DocumentMasks, CnpjAcceptsLettersInTheFirstTwelve) {
    EXPECT_EQ(maskCNPJ("12abc34501de35"), "12.ABC.345/01DE-35");
    EXPECT_TRUE(common::IsValidCNPJ(maskCNPJ("12abc34501de35")));
    EXPECT_EQ(maskCNPJ("11222333000181"), "11.222.333/0001-81");
    EXPECT_EQ(maskCNPJ("12ABC34501DEAB"), "12ABC34501DEAB"); // check digits must be digits
    EXPECT_EQ(maskCPF("52998224725"), "529.982.247-25");
    EXPECT_EQ(maskCPF("5299822472"), "5299822472");
    EXPECT_TRUE(cnpjInputMask().startsWith(">NN.NNN.NNN/NNNN-99"));
}

} // namespace
