#pragma once
#include "core/Money.h"

#include <QDate>
#include <QString>
#include <optional>

// Everything a printed bank slip needs that depends on the bank: the payer block, the bank's
// number for the document (nosso número), barcode, typeable line and the amount in words.
// Inputs are plain copies of the database rows, so the computation can be tested alone.

struct SlipReceivable {
    QString CD_CREDITO; // the document number the nosso número is made from
    QDate DT_VENCIMENTO;
    Money VL_DOCUMENTO;
};

struct SlipBankAccount {
    QString CD_COBRANCA; // slip layout, e.g. "341-109"
    QString CD_BANCO;
    QString CD_BANCO_DV;
    QString CD_AGENCIA;
    QString CD_AGENCIA_DV;
    QString CD_CONTA;
    QString CD_CONTA_DV;
    QString CD_CONVENIO;
    Money VL_COBRANCA; // collection fee added to every slip
};

struct SlipPerson { // father, mother or person responsible
    QString TX_NOME, TX_CPF, TX_ENDERECO, TX_BAIRRO, TX_CIDADE, TX_ESTADO, TX_CEP;
};

struct SlipCustomer {
    QString TX_NOME;
    QString TP_CLIENTE; // "F" natural person
    QString TX_CPF;
    QString TX_CNPJ;
    QString TX_COB_ENDERECO;
    std::optional<int> NR_COB_NUMERO;
    QString TX_COB_COMPLEMENTO, TX_COB_BAIRRO, TX_COB_CIDADE, TX_COB_ESTADO, TX_COB_CEP;
    QString TP_CORRESPONDENCIA; // "" or "A" customer, "P" father, "M" mother, "R" responsible
    SlipPerson pai, mae, resp;
};

struct SlipFields {
    QString TX_COBRANCA_NOME;
    QString TX_COBRANCA_DOCUMENTO;
    QString TX_COBRANCA_ENDERECO;
    std::optional<int> NR_COBRANCA_NUMERO;
    QString TX_COBRANCA_COMPLEMENTO;
    QString TX_COBRANCA_BAIRRO;
    QString TX_COBRANCA_CIDADE;
    QString TX_COBRANCA_ESTADO;
    QString TX_COBRANCA_CEP;
    QString CD_BANCO; // "341-7"
    QString TX_CARTEIRA;
    QString TX_NOSSO_NUMERO;
    QString TX_AGENCIA_CODIGO;
    QString TX_CODIGO_BARRAS;
    QString TX_REPRESENTACAO;
    QString TX_CODIGO_BANCO;
    QString TX_VENCIMENTO;
    QString TX_EXTENSO;
    // The amount the slip row shows: the document value, or on the billing run's slips the
    // document value plus the collection fee.
    Money VL_DOCUMENTO;
    // The free field behind the barcode (25 digits when the account's codes are complete).
    QString freeField;
};

// Which printing computes the slip. The billing run's slip printing has always differed from
// the collection printing in four points, and slips already handed to payers rely on them:
// the row's value includes the fee, the payer is always the customer at the billing address,
// Itaú 109/112/175 put the account digit where the agency/account DAC goes, and Bradesco's
// nosso número is the eleven document digits alone.
enum class SlipPath { Collection, BillingRun };

// documentKind: "C" bank collection (payer and bank fields are computed), anything else
// ("D" trade bill) only the due date text, the value and the amount in words.
// When the account's codes do not fit the layout (a 25-digit free field, Itaú's 4-digit
// agency and 5-digit account, Caixa's beneficiary code of up to 6 digits and document number
// of up to 15), or the total (document value plus fee) is negative or 100.000.000,00 or more,
// no barcode and no typeable line are produced rather than a barcode the bank reads otherwise;
// the other fields, the nosso número among them, are still filled.
SlipFields ComputeSlipFields(const SlipReceivable& receivable, const QString& documentKind,
                             bool dueOnPresentation, const SlipBankAccount& account,
                             const SlipCustomer& customer, SlipPath path = SlipPath::Collection);
