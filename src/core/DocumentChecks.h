#pragma once
#include <QString>

// Checks of the registration numbers typed into a customer: the state code (UF) and the
// state registration (Inscrição Estadual) by the published check-digit rule of each state.
// CPF and CNPJ check digits are common::IsValidCPF / common::IsValidCNPJ.
namespace documents {

// One of the 27 Brazilian state codes ("SP", "DF", ...); case and surrounding spaces ignored.
bool IsValidStateCode(const QString& uf);

// The state registration for the given state. ".", "/" and "-" (and spaces) are ignored;
// "ISENTO" (the exemption word) is accepted for every state. Besides the current format, the
// older formats that a state still accepts are checked too: Pernambuco's 14-digit CACEPE,
// Rondônia's 9-digit one, Tocantins' 11-digit one, Bahia's 8-digit one, Rio Grande do Norte's
// 10-digit one and the São Paulo rural producer ("P" + 12 digits).
bool IsValidStateRegistration(const QString& ie, const QString& uf);

// Input masks for the number editors (QLineEdit::setInputMask). The CNPJ mask takes letters
// or digits in its first twelve positions, turned to capitals; its check digits are digits.
QString cpfInputMask();
QString cnpjInputMask();
// Puts the punctuation of "###.###.###-##" / "##.###.###/####-##" on a plain number (letters
// of a CNPJ become capitals); a text that is not 11 / 14 characters of the right kind is
// returned as typed.
QString maskCPF(const QString& plain);
QString maskCNPJ(const QString& plain);

} // namespace documents
