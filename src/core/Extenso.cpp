/*
 * Writes a decimal amount in Portuguese words. setNumero normalises the text to "whole,cc", and
 * recompute splits it at the comma. groupWords spells groups of up to three digits, and
 * thousandsWords joins two such groups with "mil ". The singular or plural currency and fraction
 * words are chosen from the whole and cent values. Each setter calls recompute, so Extenso always
 * matches the current fields; ofAmount does the same through a temporary object.
 */
#include "core/Extenso.h"

namespace {

// Every word carries its trailing space. "cinqüenta" keeps the old spelling that the
// printed documents have always shown.
const char* const Units[10] = {"", "um ", "dois ", "três ", "quatro ",
                               "cinco ", "seis ", "sete ", "oito ", "nove "};
const char* const Teens[10] = {"dez ", "onze ", "doze ", "treze ", "quatorze ",
                               "quinze ", "dezesseis ", "dezessete ", "dezoito ", "dezenove "};
const char* const Tens[10] = {"", "dez ", "vinte ", "trinta ", "quarenta ",
                              "cinqüenta ", "sessenta ", "setenta ", "oitenta ", "noventa "};
const char* const Hundreds[10] = {"", "cem ", "duzentos ", "trezentos ", "quatrocentos ",
                                  "quinhentos ", "seiscentos ", "setecentos ", "oitocentos ",
                                  "novecentos "};

// Assumes a digit character; recompute checks onlyDigits before any group reaches here.
int digitAt(const QString& s, int i) { return s[i].unicode() - '0'; }

// Words of a text of one to three digits.
QString groupWords(const QString& g) {
    if (g.size() == 1)
        return QString::fromUtf8(Units[digitAt(g, 0)]);
    if (g.size() == 2) {
        const int a = digitAt(g, 0), b = digitAt(g, 1);
        if (a == 1)
            return QString::fromUtf8(Teens[b]);
        if (b == 0)
            return QString::fromUtf8(Tens[a]);
        if (a == 0)
            return QString::fromUtf8(Units[b]);
        return QString::fromUtf8(Tens[a]) + QStringLiteral("e ") + QString::fromUtf8(Units[b]);
    }
    const int a = digitAt(g, 0);
    const QString bc = g.mid(1);
    if (bc == QLatin1String("00"))
        return QString::fromUtf8(Hundreds[a]);
    if (a == 1)
        return QStringLiteral("cento e ") + groupWords(bc);
    // A leading zero gives "e " + the rest: 1050 reads "um mil e cinqüenta".
    return QString::fromUtf8(Hundreds[a]) + QStringLiteral("e ") + groupWords(bc);
}

// Example: for "1050", leading is "1" and last is "050", which gives "um mil e cinqüenta ". "5000"
// gives "cinco mil ", since "000" adds nothing.
QString thousandsWords(const QString& digits) {
    const QString leading = digits.left(digits.size() - 3);
    const QString last = digits.right(3);
    bool allZero = true;
    for (QChar c : leading)
        if (c != QLatin1Char('0'))
            allZero = false;
    if (allZero)
        return groupWords(last);
    return groupWords(leading) + QStringLiteral("mil ") + groupWords(last);
}

// An empty text counts as digits.
bool onlyDigits(const QString& s) {
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

// A "." is read as the decimal comma. Only the first comma splits the text, and the decimals are
// cut or padded to two: "12" becomes "12,00", "12.5" becomes "12,50" and "12,345" becomes "12,34".
void TExtenso::setNumero(const QString& value) {
    QString v = value;
    v.replace(QLatin1Char('.'), QLatin1Char(','));
    const qsizetype comma = v.indexOf(QLatin1Char(','));
    if (comma < 0)
        v += QStringLiteral(",00");
    else
        v = v.left(comma + 1) + v.mid(comma + 1, 2).leftJustified(2, QLatin1Char('0'));
    m_numero = v;
    recompute();
}

void TExtenso::recompute() {
    const QString& v = m_numero;
    // Zero gives an empty text, not "zero reais".
    if (v == QLatin1String("0,00")) {
        m_extenso.clear();
        return;
    }
    const qsizetype comma = v.indexOf(QLatin1Char(','));
    const QString whole = v.left(comma);
    const QString cents = v.mid(comma + 1);
    // Example: ",50" has no whole digits and is shown as typed.
    if (whole.isEmpty() || !onlyDigits(whole) || !onlyDigits(cents)) {
        // Not an amount: show what was given rather than invent words.
        m_extenso = v;
        return;
    }

    QString words;
    if (whole.size() <= 3)
        words = groupWords(whole);
    else if (whole.size() <= 6)
        words = thousandsWords(whole);
    else
        words = v; // beyond 999.999 the digits stand for themselves

    // A number of more than 18 digits cannot go through toLongLong, so it is counted as 2 to take
    // the plural.
    const qlonglong wholeValue = whole.size() <= 18 ? whole.toLongLong() : 2;
    // Only 0 and 1 take the singular: "1,00" gives "um real ".
    words += (wholeValue == 0 || wholeValue == 1) ? m_moeda : m_pluralMoeda;
    words += QLatin1Char(' ');

    // Example: "2,50" gives "dois reais e cinqüenta centavos". With no whole part, the currency
    // words are dropped: "0,35" gives "trinta e cinco centavos" and "0,01" gives "um centavo".
    if (cents != QLatin1String("00")) {
        const bool one = cents == QLatin1String("01");
        if (wholeValue != 0)
            words += one ? QStringLiteral("e um ") + m_fracao
                         : QStringLiteral("e ") + groupWords(cents) + m_pluralFracao;
        else
            words = one ? QStringLiteral("um ") + m_fracao : groupWords(cents) + m_pluralFracao;
    }
    m_extenso = words;
}

QString TExtenso::ofAmount(Money value) {
    TExtenso e;
    e.setNumero(value.toString(2, false));
    return e.Extenso();
}
