#pragma once
#include "billing/CnabLayout.h"

#include <QByteArray>

// The banks' own CNAB 400 collection files (Bradesco and Itaú): header, one detail record per
// title (Itaú adds its fine record), trailer; every record numbered in positions 395-400.
namespace cnab400 {

QByteArray Write(const cnab::Remittance& remittance);

// Bradesco's beneficiary identification of the detail records: "0", carteira (3), agency (5),
// account (7) and its digit.
QString BradescoBeneficiary(const cnab::Beneficiary& b);

} // namespace cnab400
