/*
 * Checks TExtenso, which spells a comma-decimal amount in Portuguese words. The currency and
 * fraction names can be set, and the static ofAmount takes a Money. Setters may be called in any
 * order before Extenso, and each call to Extenso reflects the latest number and names.
 */
#include "core/Extenso.h"

#include <gtest/gtest.h>

namespace {

// The table pins the output exactly as it is. Whole amounts end with a trailing space and "e ...
// centavos" is left out. A million or more comes back as the raw text followed directly by "reais
// ". A third decimal is cut, not rounded (12,345 gives trinta e quatro). A dot works as the
// decimal mark, and zero gives an empty string.
TEST(Extenso, WordsTable) {
    struct Case {
        const char* numero;
        const char* words;
    } cases[] = {
        {"1,00", "um real "},
        {"2,00", "dois reais "},
        {"0,01", "um centavo"},
        {"0,50", "cinqüenta centavos"},
        {"0,05", "cinco centavos"},
        {"1,01", "um real e um centavo"},
        {"11,00", "onze reais "},
        {"100,00", "cem reais "},
        {"101,00", "cento e um reais "},
        {"250,75", "duzentos e cinqüenta reais e setenta e cinco centavos"},
        {"1000,00", "um mil reais "},
        {"1050,00", "um mil e cinqüenta reais "},
        {"1200,00", "um mil duzentos reais "},
        {"21015,00", "vinte e um mil e quinze reais "},
        {"999999,99", "novecentos e noventa e nove mil novecentos e noventa e nove reais e noventa e "
                      "nove centavos"},
        {"1000000,00", "1000000,00reais "},
        {"12,345", "doze reais e trinta e quatro centavos"},
        {"12", "doze reais "},
        {"12,3", "doze reais e trinta centavos"},
        {"12.30", "doze reais e trinta centavos"},
        {"0,00", ""},
    };
    for (const auto& c : cases) {
        // A fresh TExtenso is made per row, so no number or currency name carries over from the
        // row before.
        TExtenso e;
        e.setNumero(QString::fromLatin1(c.numero));
        EXPECT_EQ(e.Extenso(), QString::fromUtf8(c.words)) << c.numero;
    }
}

TEST(Extenso, KeepsNormalisedNumberAndRecomputesOnNames) {
    TExtenso e;
    EXPECT_EQ(e.Extenso(), "");
    e.setNumero("12,345");
    EXPECT_EQ(e.Numero(), "12,34");
    // Names set after setNumero still change the next result, and the singular forms are chosen
    // when the whole or fraction part is one, as 1,01 shows.
    e.setMoeda("dólar");
    e.setPluralMoeda("dólares");
    e.setFracao("cent");
    e.setPluralFracao("cents");
    EXPECT_EQ(e.Extenso(), QString::fromUtf8("doze dólares e trinta e quatro cents"));
    e.setNumero("1,01");
    EXPECT_EQ(e.Extenso(), QString::fromUtf8("um dólar e um cent"));
}

TEST(Extenso, OfAmountFormatsTwoDecimals) {
    EXPECT_EQ(TExtenso::ofAmount(Money::fromCents(123456)),
              QString::fromUtf8("um mil duzentos e trinta e quatro reais e cinqüenta e seis centavos"));
    EXPECT_EQ(TExtenso::ofAmount(Money::fromCents(1)), "um centavo");
}

} // namespace
