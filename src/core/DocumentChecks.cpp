/*
 * Validates Brazilian state taxpayer registrations and state codes, and formats CPF and CNPJ
 * numbers. IsValidStateRegistration drops separators and checks the state against the 27 codes. It
 * accepts "ISENTO", sends SP to its own checker because of the leading P, and requires digits only
 * for every other state. It then dispatches to one check per state. The checks are built from
 * three helpers: weighted for explicit weights, descending for weights n..2, and mod11. Each
 * checker tests the length before reading digits by position.
 */
#include "core/DocumentChecks.h"

#include <QStringList>
#include <initializer_list>

namespace documents {

namespace {

const QStringList& stateCodes() {
    static const QStringList codes = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO",
                                      "MA", "MT", "MS", "MG", "PA", "PB", "PR", "PE", "PI",
                                      "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};
    return codes;
}

// An empty text is not all digits, so an empty registration or mask input is refused.
bool allDigits(const QString& s) {
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// No bounds check: every checker tests the length before calling it.
int digit(const QString& s, int i) { return s[i].unicode() - '0'; }

// Sum of the first weights.size() digits of s, each times its weight.
int weighted(const QString& s, std::initializer_list<int> weights, int from = 0) {
    // from lets a weight list start in the middle, as the 9-digit RO check does from position 3.
    int sum = 0, i = from;
    for (int w : weights)
        sum += digit(s, i++) * w;
    return sum;
}

// Weights n, n-1, ..., 2 over the first n-1 digits.
int descending(const QString& s, int n) {
    // Example for n = 9: eight digits weighted 9..2, so 12345678 gives 9+16+21+24+25+24+21+16 =
    // 156.
    int sum = 0;
    for (int i = 0; i < n - 1; ++i)
        sum += digit(s, i) * (n - i);
    return sum;
}

// The most common rule: remainder 0 or 1 gives 0, otherwise 11 - remainder.
int mod11(int sum) {
    const int r = sum % 11;
    return r < 2 ? 0 : 11 - r;
}

bool checkAcreOrDF(const QString& d) {
    // The first check digit sits at 11 over eleven digits, and the second at 12 over twelve,
    // including the first.
    if (d.size() != 13)
        return false;
    const int dv1 = mod11(weighted(d, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    if (dv1 != digit(d, 11))
        return false;
    return mod11(weighted(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) == digit(d, 12);
}

bool checkAC(const QString& d) { return d.startsWith(QLatin1String("01")) && checkAcreOrDF(d); }

bool checkDF(const QString& d) {
    return (d.startsWith(QLatin1String("07")) || d.startsWith(QLatin1String("08"))) &&
           checkAcreOrDF(d);
}

bool checkAL(const QString& d) {
    // The third digit once told the company type (0, 3, 5, 7 or 8), but registrations with
    // other third digits are in use, so only the prefix and the check digit are checked.
    if (d.size() != 9 || !d.startsWith(QLatin1String("24")))
        return false;
    // Sum × 10 mod 11, with 10 read as 0: a sum of 156 gives 1560 mod 11 = 9.
    int dv = descending(d, 9) * 10 % 11;
    return (dv == 10 ? 0 : dv) == digit(d, 8);
}

bool checkAP(const QString& d) {
    if (d.size() != 9 || !d.startsWith(QLatin1String("03")))
        return false;
    const int number = d.left(8).toInt();
    int p = 0, dFallback = 0;
    // The first eight digits as a number choose p, and the digit used when 11 - remainder is 11;
    // above 3019022 both stay 0.
    if (number <= 3017000) {
        p = 5;
    } else if (number <= 3019022) {
        p = 9;
        dFallback = 1;
    }
    int dv = 11 - (p + descending(d, 9)) % 11;
    if (dv == 10)
        dv = 0;
    else if (dv == 11)
        dv = dFallback;
    return dv == digit(d, 8);
}

bool checkAM(const QString& d) {
    if (d.size() != 9)
        return false;
    const int sum = descending(d, 9);
    // Sums under 11 use 11 - sum directly, e.g. 7 gives 4.
    const int dv = sum < 11 ? 11 - sum : mod11(sum);
    return dv == digit(d, 8);
}

bool checkBA(const QString& d) {
    const int n = int(d.size());
    if (n != 8 && n != 9)
        return false;
    // The first digit (8-digit numbers) or the second (9-digit) chooses modulo 10 or 11.
    const QChar selector = n == 8 ? d[0] : d[1];
    // Selectors 0-5 and 8 use modulo 10; the others (6, 7, 9) use modulo 11.
    const bool modulo10 = QStringLiteral("0123458").contains(selector);
    auto dv = [&](int sum) {
        if (modulo10) {
            const int r = sum % 10;
            return r == 0 ? 0 : 10 - r;
        }
        return mod11(sum);
    };
    // The second check digit comes first, then the first one over the base plus it.
    const QString base = d.left(n - 2);
    // For 8 digits the six-digit base is weighted 7..2 for the second check digit, then 8..3 plus
    // that digit × 2 for the first.
    int sum2 = 0;
    for (int i = 0; i < n - 2; ++i)
        sum2 += digit(base, i) * (n - 1 - i);
    const int dv2 = dv(sum2);
    if (dv2 != digit(d, n - 1))
        return false;
    int sum1 = 0;
    for (int i = 0; i < n - 2; ++i)
        sum1 += digit(base, i) * (n - i);
    sum1 += dv2 * 2;
    return dv(sum1) == digit(d, n - 2);
}

// 9 digits, weights 9..2, and 10 or 11 give 0.
bool checkNineElevenMinus(const QString& d) {
    if (d.size() != 9)
        return false;
    int dv = 11 - descending(d, 9) % 11;
    // Remainders 0 and 1 give 11 and 10, both read as 0.
    if (dv >= 10)
        dv = 0;
    return dv == digit(d, 8);
}

// 9 digits, weights 9..2, remainder 0 or 1 gives 0.
bool checkNineMod11(const QString& d) { return d.size() == 9 && mod11(descending(d, 9)) == digit(d, 8); }

bool checkGO(const QString& d) {
    if (d.size() != 9)
        return false;
    const int prefix = d.left(2).toInt();
    if (prefix != 10 && prefix != 11 && prefix != 15 && !(prefix >= 20 && prefix <= 29))
        return false;
    const int r = descending(d, 9) % 11;
    const int number = d.left(8).toInt();
    int dv;
    // A remainder of 1 gives 1 only for first-eight-digit numbers from 10103105 to 10119997,
    // otherwise 0.
    if (r == 0)
        dv = 0;
    else if (r == 1)
        dv = (number >= 10103105 && number <= 10119997) ? 1 : 0;
    else
        dv = 11 - r;
    // 11.094.402 was issued with either check digit.
    if (number == 11094402)
        return digit(d, 8) == 0 || digit(d, 8) == 1;
    return dv == digit(d, 8);
}

bool checkMA(const QString& d) { return d.startsWith(QLatin1String("12")) && checkNineMod11(d); }

bool checkMT(QString d) {
    if (d.size() > 11 || d.size() < 9)
        return false;
    // Nine or ten digits get zeros in front, so 9 to 11 digits are all checked as eleven, with the
    // check digit last.
    d = d.rightJustified(11, QLatin1Char('0')); // written without its leading zeros too
    return mod11(weighted(d, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) == digit(d, 10);
}

bool checkMS(const QString& d) {
    if (d.size() != 9 || !(d.startsWith(QLatin1String("28")) || d.startsWith(QLatin1String("50"))))
        return false;
    const int r = descending(d, 9) % 11;
    // A remainder of 1 gives 10, read as 0.
    int dv = r == 0 ? 0 : 11 - r;
    if (dv > 9)
        dv = 0;
    return dv == digit(d, 8);
}

bool checkMG(const QString& d) {
    if (d.size() != 13)
        return false;
    // First check digit: municipality code, a "0", the order number; alternate weights 1 and
    // 2 from the left, adding the digits of each product.
    const QString first = d.left(3) + QLatin1Char('0') + d.mid(3, 8);
    int sum = 0;
    for (int i = 0; i < first.size(); ++i) {
        const int p = digit(first, i) * (i % 2 == 0 ? 1 : 2);
        sum += p / 10 + p % 10;
    }
    const int dv1 = (10 - sum % 10) % 10;
    if (dv1 != digit(d, 11))
        return false;
    // The second check digit covers the first twelve digits, the first check digit included.
    return mod11(weighted(d, {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2})) == digit(d, 12);
}

// Pará issues registrations starting with "75" too (since October 2024), same check digit.
bool checkPA(const QString& d) {
    return (d.startsWith(QLatin1String("15")) || d.startsWith(QLatin1String("75"))) &&
           checkNineMod11(d);
}

bool checkPR(const QString& d) {
    if (d.size() != 10)
        return false;
    // The first check digit sits at 8 over eight digits, and the second at 9 over nine.
    if (mod11(weighted(d, {3, 2, 7, 6, 5, 4, 3, 2})) != digit(d, 8))
        return false;
    return mod11(weighted(d, {4, 3, 2, 7, 6, 5, 4, 3, 2})) == digit(d, 9);
}

bool checkPE(const QString& d) {
    if (d.size() == 9) { // e-Fisco
        if (mod11(weighted(d, {8, 7, 6, 5, 4, 3, 2})) != digit(d, 7))
            return false;
        return mod11(descending(d, 9)) == digit(d, 8);
    }
    if (d.size() == 14) { // older CACEPE number
        // Subtracting 10 maps 10 to 0 and 11 to 1.
        int dv = 11 - weighted(d, {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2}) % 11;
        if (dv > 9)
            dv -= 10;
        return dv == digit(d, 13);
    }
    return false;
}

bool checkRJ(const QString& d) {
    return d.size() == 8 && mod11(weighted(d, {2, 7, 6, 5, 4, 3, 2})) == digit(d, 7);
}

bool checkRN(const QString& d) {
    const int n = int(d.size());
    if ((n != 9 && n != 10) || !d.startsWith(QLatin1String("20")))
        return false;
    // Weights run from n down to 2 over all but the last digit, so 10 digits use 10..2.
    int dv = descending(d, n) * 10 % 11;
    if (dv == 10)
        dv = 0;
    return dv == digit(d, n - 1);
}

bool checkRS(const QString& d) {
    return d.size() == 10 && mod11(weighted(d, {2, 9, 8, 7, 6, 5, 4, 3, 2})) == digit(d, 9);
}

bool checkRO(const QString& d) {
    if (d.size() == 14) {
        int dv = 11 - weighted(d, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}) % 11;
        if (dv >= 10)
            dv -= 10;
        return dv == digit(d, 13);
    }
    if (d.size() == 9) { // before 2000: municipality (3) + company (5) + check digit
        // Only the five digits after the municipality code are weighted, starting at position 3.
        int dv = 11 - weighted(d, {6, 5, 4, 3, 2}, 3) % 11;
        if (dv >= 10)
            dv -= 10;
        return dv == digit(d, 8);
    }
    return false;
}

bool checkRR(const QString& d) {
    if (d.size() != 9 || !d.startsWith(QLatin1String("24")))
        return false;
    // Weights 1 to 8, and the plain remainder mod 9 is the check digit.
    return weighted(d, {1, 2, 3, 4, 5, 6, 7, 8}) % 9 == digit(d, 8);
}

bool checkSP(const QString& raw) {
    if (raw.startsWith(QLatin1Char('P'))) { // rural producer: P + 8 digits + DV + 3 digits
        const QString d = raw.mid(1);
        if (d.size() != 12 || !allDigits(d))
            return false;
        // Mod 11, then mod 10, so a remainder of 10 gives 0; the three digits after the check
        // digit are not weighted.
        return weighted(d, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10 == digit(d, 8);
    }
    if (raw.size() != 12 || !allDigits(raw))
        return false;
    if (weighted(raw, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10 != digit(raw, 8))
        return false;
    // The second check digit covers the first eleven digits, the first check digit among them.
    return weighted(raw, {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2}) % 11 % 10 == digit(raw, 11);
}

bool checkTO(const QString& d) {
    if (d.size() == 9)
        return checkNineMod11(d);
    if (d.size() == 11) { // older form with the company kind in digits 3-4
        const QString kind = d.mid(2, 2);
        if (kind != QLatin1String("01") && kind != QLatin1String("02") &&
            kind != QLatin1String("03") && kind != QLatin1String("99"))
            return false;
        const QString base = d.left(2) + d.mid(4, 6);
        // The kind is left out: the first two digits and the six after the kind make eight. The
        // appended 0 only fills the ninth place, which descending does not weight.
        return mod11(descending(base + QLatin1Char('0'), 9)) == digit(d, 10);
    }
    return false;
}

} // namespace

// Trimmed and upper-cased first, so " sp " counts.
bool IsValidStateCode(const QString& uf) { return stateCodes().contains(uf.trimmed().toUpper()); }

bool IsValidStateRegistration(const QString& ie, const QString& uf) {
    const QString state = uf.trimmed().toUpper();
    if (!stateCodes().contains(state))
        return false;
    QString d;
    // Dots, slashes, hyphens and spaces are dropped and letters upper-cased, so "isento" and
    // "123.456-7" are read as "ISENTO" and "1234567".
    for (QChar c : ie)
        if (c != QLatin1Char('.') && c != QLatin1Char('/') && c != QLatin1Char('-') &&
            c != QLatin1Char(' '))
            d += c.toUpper();
    // ISENTO is accepted for any known state.
    if (d == QLatin1String("ISENTO"))
        return true;
    // SP comes before the digits-only test because its rural-producer numbers start with P.
    if (state == QLatin1String("SP"))
        return checkSP(d);
    if (!allDigits(d))
        return false;

    if (state == "AC") return checkAC(d);
    if (state == "AL") return checkAL(d);
    if (state == "AP") return checkAP(d);
    if (state == "AM") return checkAM(d);
    if (state == "BA") return checkBA(d);
    if (state == "CE") return checkNineElevenMinus(d);
    if (state == "DF") return checkDF(d);
    if (state == "ES") return checkNineMod11(d);
    if (state == "GO") return checkGO(d);
    if (state == "MA") return checkMA(d);
    if (state == "MT") return checkMT(d);
    if (state == "MS") return checkMS(d);
    if (state == "MG") return checkMG(d);
    if (state == "PA") return checkPA(d);
    if (state == "PB") return checkNineElevenMinus(d);
    if (state == "PR") return checkPR(d);
    if (state == "PE") return checkPE(d);
    if (state == "PI") return checkNineElevenMinus(d);
    if (state == "RJ") return checkRJ(d);
    if (state == "RN") return checkRN(d);
    if (state == "RS") return checkRS(d);
    if (state == "RO") return checkRO(d);
    if (state == "RR") return checkRR(d);
    if (state == "SC") return checkNineMod11(d);
    if (state == "SE") return checkNineElevenMinus(d);
    if (state == "TO") return checkTO(d);
    return false;
}

// Qt input-mask syntax: 9 is a required digit and _ the blank character.
QString cpfInputMask() { return QStringLiteral("999.999.999-99;_"); }

// > upper-cases what is typed, and N takes a letter or digit in the twelve alphanumeric places;
// the check digits stay 9.
QString cnpjInputMask() { return QStringLiteral(">NN.NNN.NNN/NNNN-99;_"); }

QString maskCPF(const QString& plain) {
    // Anything but 11 digits comes back unchanged.
    if (plain.size() != 11 || !allDigits(plain))
        return plain;
    return plain.left(3) + '.' + plain.mid(3, 3) + '.' + plain.mid(6, 3) + '-' + plain.mid(9, 2);
}

QString maskCNPJ(const QString& plain) {
    const QString up = plain.toUpper();
    // The upper-cased text is masked, but a refused text comes back as given, lower case included.
    if (up.size() != 14 || !allDigits(up.right(2)))
        return plain;
    for (int i = 0; i < 12; ++i) {
        const QChar c = up[i];
        // isDigit alone would take other Unicode digits, so code points from 128 up are refused.
        if (!(c.isDigit() && c.unicode() < 128) && !(c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            return plain;
    }
    return up.left(2) + '.' + up.mid(2, 3) + '.' + up.mid(5, 3) + '/' + up.mid(8, 4) + '-' +
           up.mid(12, 2);
}

} // namespace documents
