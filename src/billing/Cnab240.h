#pragma once
#include "billing/CnabLayout.h"

#include <QByteArray>

// FEBRABAN CNAB 240 collection files: file header, one batch (header, segments P and Q for
// every title, R when it has a fine or a second discount, trailer) and the file trailer.
// Banco do Brasil, Santander, Caixa (SIGCB), Itaú and Bradesco differ in the beneficiary's
// code and in where the nosso número sits; everything else follows the common layout.
namespace cnab240 {

// The remittance file, every line 240 characters and CRLF-ended. The caller validates first
// (cnab::Validate); titles whose nosso número does not fit the bank are not written.
QByteArray Write(const cnab::Remittance& remittance);

// The 20 characters that name the beneficiary's account (agency, account and digits; Caixa's
// beneficiary code), as the headers and segments carry them.
QString AccountBlock(const cnab::Beneficiary& b);
// The beneficiary's agreement field of the headers (20 characters).
QString AgreementField(const cnab::Beneficiary& b);
// The nosso número field (20 characters) of segments P and T, and back to the file key.
QString NossoNumeroField(const QString& bank, const QString& key);
QString KeyFromNossoNumeroField(const QString& bank, const QString& field);

} // namespace cnab240
