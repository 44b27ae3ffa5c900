/*
 * Table-driven tests of the customer field checks. Each Case row feeds one customer type, CPF,
 * CNPJ, state registration and state to the three leave-field checks, with the message each check
 * should give; an empty string means no complaint. The first test calls the overloads that take
 * plain strings. The second builds a customer row through the fixture and calls the overloads that
 * read a Dataset, so both paths are held to the same messages. Focus is checked alongside: a
 * failed document or state check asks for the focus back, and the registration check never does.
 */
#include "customers/CustomerFieldChecks.h"
#include "finance/QuennetFixture.h"

#include <gtest/gtest.h>

namespace {

// One row of the table. tipo is "F", "J" or empty, and the last three fields hold the expected
// message of each check, empty when it must pass.
struct Case {
    const char* what;
    const char* tipo;
    const char* cpf;
    const char* cnpj;
    const char* ie;
    const char* estado;
    const char* document; // message on leaving the document field
    const char* registration;
    const char* state;
};

// Leaving each field: the message and where the focus goes.
TEST(CustomerFieldChecksTest, MessagesAndFocusOnLeavingAField) {
    // The rows show that only the document matching the type is checked: CPF for "F", CNPJ for
    // "J", neither when no type is chosen. An all-blank CPF mask counts as empty, while a partly
    // typed one fails. The registration is judged only for "J", against the state, and "ISENTO"
    // passes. The state check accepts lower case.
    const Case cases[] = {
        {"valid person", "F", "529.982.247-25", "", "", "SP", "", "", ""},
        {"wrong CPF digit", "F", "529.982.247-24", "", "", "SP", "CPF Inválido", "", ""},
        {"half-typed CPF", "F", "529.982.2  -  ", "", "", "", "CPF Inválido", "", ""},
        {"empty CPF mask", "F", "   .   .   -  ", "", "", "", "", "", ""},
        {"repeated digits pass", "F", "111.111.111-11", "", "", "", "", "", ""},
        {"person's CNPJ is not checked", "F", "", "11.222.333/0001-82", "", "", "", "", ""},
        {"valid company", "J", "", "11.222.333/0001-81", "110.042.490.114", "SP", "", "", ""},
        {"wrong CNPJ digit", "J", "", "11.222.333/0001-82", "", "", "CNPJ Inválido", "", ""},
        {"company's CPF is not checked", "J", "529.982.247-24", "", "", "", "", "", ""},
        {"registration of another state", "J", "", "", "110.042.490.114", "MG", "",
         "Inscrição Estadual Inválida", ""},
        {"registration without state", "J", "", "", "110.042.490.114", "", "",
         "Inscrição Estadual Inválida", ""},
        {"exempt", "J", "", "", "ISENTO", "RJ", "", "", ""},
        {"person's identity is not checked", "F", "", "", "12.345.678-9", "SP", "", "", ""},
        {"lower-case state", "F", "", "", "", "sp", "", "", ""},
        {"no such state", "F", "", "", "", "XX", "", "", "Estado Inválido"},
        {"no type chosen", "", "529.982.247-24", "11.222.333/0001-82", "1", "", "", "", ""},
    };
    for (const Case& c : cases) {
        // Every row runs inside one test, so this names the failing row in the output.
        SCOPED_TRACE(c.what);
        const QString tipo = QString::fromUtf8(c.tipo);
        const FieldCheck doc = CustomerFieldChecks::documentLeft(tipo, QString::fromUtf8(c.cpf),
                                                                 QString::fromUtf8(c.cnpj));
        EXPECT_EQ(doc.message, QString::fromUtf8(c.document));
        // refocus must be true exactly when a message was given.
        EXPECT_EQ(doc.refocus, doc.failed()); // back to the document field
        const FieldCheck ie = CustomerFieldChecks::registrationLeft(tipo, QString::fromUtf8(c.ie),
                                                                    QString::fromUtf8(c.estado));
        EXPECT_EQ(ie.message, QString::fromUtf8(c.registration));
        EXPECT_FALSE(ie.refocus); // the focus stays where the user sent it
        const FieldCheck uf = CustomerFieldChecks::stateLeft(QString::fromUtf8(c.estado));
        EXPECT_EQ(uf.message, QString::fromUtf8(c.state));
        EXPECT_EQ(uf.refocus, uf.failed());
    }
}

// Uses the fixture's newCustomer, after which tblClientes stands on the added row; the Dataset
// overloads below read that row.
class CustomerFieldChecksDatasetTest : public QuennetFixture {};

// The window hands over the customer row it is editing.
TEST_F(CustomerFieldChecksDatasetTest, ChecksReadTheCurrentCustomerRow) {
    ASSERT_TRUE(newCustomer(QStringLiteral("ACME"), {{"TP_CLIENTE", "J"},
                                                     {"TX_CNPJ", "11.222.333/0001-82"},
                                                     {"TX_IE", "110.042.490.115"},
                                                     {"TX_ESTADO", "SP"}}));
    Dataset& c = quennet->tblClientes;
    EXPECT_EQ(CustomerFieldChecks::documentLeft(c).message, QStringLiteral("CNPJ Inválido"));
    EXPECT_EQ(CustomerFieldChecks::registrationLeft(c).message,
              QStringLiteral("Inscrição Estadual Inválida"));
    EXPECT_FALSE(CustomerFieldChecks::stateLeft(c).failed());
    // Edit mode lets setValue change the row's buffered values, and the checks read those unposted
    // values.
    ASSERT_TRUE(c.edit());
    c.setValue(QStringLiteral("TX_CNPJ"), QStringLiteral("11.222.333/0001-81"));
    c.setValue(QStringLiteral("TX_IE"), QStringLiteral("110.042.490.114"));
    c.setValue(QStringLiteral("TX_ESTADO"), QStringLiteral("ZZ"));
    EXPECT_FALSE(CustomerFieldChecks::documentLeft(c).failed());
    // The registration is judged against the state as it now stands.
    EXPECT_EQ(CustomerFieldChecks::registrationLeft(c).message,
              QStringLiteral("Inscrição Estadual Inválida"));
    // The state check reads the same edited row and rejects "ZZ".
    EXPECT_EQ(CustomerFieldChecks::stateLeft(c).message, QStringLiteral("Estado Inválido"));
    // Discards the edits so the stored row is left as it was added.
    c.cancel();
}

} // namespace
