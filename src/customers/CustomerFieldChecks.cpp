/*
 * Checks the customer's document, state registration and state. Each check has one form that takes
 * the values and one that reads them from the dataset's current row. A field left blank passes.
 */
#include "customers/CustomerFieldChecks.h"

#include "core/CommonFunctions.h"
#include "core/DocumentChecks.h"
#include "db/Dataset.h"

namespace {

// A masked editor left blank still holds its punctuation ("   .   .   -  "): only letters
// and digits count as something typed.
bool typed(const QString& text) {
    for (const QChar ch : text)
        if (ch.isLetterOrNumber()) return true;
    return false;
}

QString text(const Dataset& d, const char* field) {
    // A null field gives an empty text, which then counts as nothing typed.
    return d.value(QLatin1String(field)).toString();
}

} // namespace

namespace CustomerFieldChecks {

FieldCheck documentLeft(const QString& tpCliente, const QString& cpf, const QString& cnpj) {
    // The type is trimmed and upper-cased, so " f" counts as a person. Types other than F and J
    // are never checked.
    const QString kind = tpCliente.trimmed().toUpper();
    if (kind == QLatin1String("F") && typed(cpf) && !common::IsValidCPF(cpf))
        return {QStringLiteral("CPF Inválido"), true};
    if (kind == QLatin1String("J") && typed(cnpj) && !common::IsValidCNPJ(cnpj))
        return {QStringLiteral("CNPJ Inválido"), true};
    return {};
}

FieldCheck registrationLeft(const QString& tpCliente, const QString& ie, const QString& estado) {
    // Only companies are checked. refocus stays false, so the user can move on after seeing the
    // message.
    if (tpCliente.trimmed().toUpper() == QLatin1String("J") && typed(ie) &&
        !documents::IsValidStateRegistration(ie, estado))
        return {QStringLiteral("Inscrição Estadual Inválida"), false};
    return {};
}

FieldCheck stateLeft(const QString& estado) {
    // A value made only of spaces counts as blank; anything else must be a known state code.
    if (!estado.trimmed().isEmpty() && !documents::IsValidStateCode(estado))
        return {QStringLiteral("Estado Inválido"), true};
    return {};
}

FieldCheck documentLeft(const Dataset& clientes) {
    return documentLeft(text(clientes, "TP_CLIENTE"), text(clientes, "TX_CPF"),
                        text(clientes, "TX_CNPJ"));
}

FieldCheck registrationLeft(const Dataset& clientes) {
    return registrationLeft(text(clientes, "TP_CLIENTE"), text(clientes, "TX_IE"),
                            text(clientes, "TX_ESTADO"));
}

FieldCheck stateLeft(const Dataset& clientes) {
    return stateLeft(text(clientes, "TX_ESTADO"));
}

} // namespace CustomerFieldChecks
