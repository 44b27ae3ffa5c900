#pragma once
#include <QString>

class Dataset;

// The checks the customer window runs when the user leaves the document, the state
// registration and the state fields. A failure is a message only: the record can still be
// saved. The window shows `message` and, when `refocus` is set, puts the focus back on the
// field that was left.
struct FieldCheck {
    QString message; // empty when the value passes (or is not checked)
    bool refocus = false;
    bool failed() const { return !message.isEmpty(); }
};

namespace CustomerFieldChecks {

// The document field (CPF for a person "F", CNPJ for a company "J"): "CPF Inválido" /
// "CNPJ Inválido", focus back on the field. An empty number (or a mask with nothing typed)
// is not checked.
FieldCheck documentLeft(const QString& tpCliente, const QString& cpf, const QString& cnpj);
// The identity / state registration field: for a company with a registration, checked
// against the state; "Inscrição Estadual Inválida", focus unchanged.
FieldCheck registrationLeft(const QString& tpCliente, const QString& ie, const QString& estado);
// The state field: "Estado Inválido", focus back on the field.
FieldCheck stateLeft(const QString& estado);

// The same checks on the current row of the customer dataset (TP_CLIENTE, TX_CPF, TX_CNPJ,
// TX_IE, TX_ESTADO).
FieldCheck documentLeft(const Dataset& clientes);
FieldCheck registrationLeft(const Dataset& clientes);
FieldCheck stateLeft(const Dataset& clientes);

} // namespace CustomerFieldChecks
