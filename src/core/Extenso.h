#pragma once
#include "core/Money.h"

#include <QString>

// An amount written in Portuguese words ("valor por extenso") for slips, receipts and trade
// bills. Set Numero (digits, "," and two decimals) and read Extenso. Amounts of seven or
// more whole digits are written as their digits.
class TExtenso {
public:
    TExtenso() { recompute(); }

    QString Numero() const { return m_numero; }
    void setNumero(const QString& value);
    QString Moeda() const { return m_moeda; }
    void setMoeda(const QString& v) { m_moeda = v; recompute(); }
    QString PluralMoeda() const { return m_pluralMoeda; }
    void setPluralMoeda(const QString& v) { m_pluralMoeda = v; recompute(); }
    QString Fracao() const { return m_fracao; }
    void setFracao(const QString& v) { m_fracao = v; recompute(); }
    QString PluralFracao() const { return m_pluralFracao; }
    void setPluralFracao(const QString& v) { m_pluralFracao = v; recompute(); }
    QString Extenso() const { return m_extenso; }

    // The words of a money amount in reais, written with two decimals first (the way the
    // slips and receipts pass it).
    static QString ofAmount(Money value);

private:
    void recompute();

    QString m_numero = QStringLiteral("0,00");
    QString m_moeda = QStringLiteral("real");
    QString m_pluralMoeda = QStringLiteral("reais");
    QString m_fracao = QStringLiteral("centavo");
    QString m_pluralFracao = QStringLiteral("centavos");
    QString m_extenso;
};
