/*
 * Vehicle register window on the record-form base, with every control bound to the shared vehicle
 * table. A header group above the inherited tab control holds the plate, a customer lookup with a
 * button that opens the customer register, and the owner kind. The first tab holds the owner's
 * data and the vehicle's registration fields. `relabel()` runs on every record change and field
 * change and switches the owner captions and the document bindings between person and company.
 * Leaving the owner-kind combo with "C" copies the owner from the customer, and leaving the fuel
 * field fills the dual-fuel field.
 */
#include "services/cadVeiculos.h"

#include "customers/dtmAmbrel.h"
#include "finance/dtmQuennet.h"
#include "forms/DBComboBox.h"
#include "forms/DBEdit.h"
#include "forms/DBLookupCombo.h"
#include "forms/FieldLink.h"
#include "forms/WindowRegistry.h"
#include "services/ServiceControls.h"
#include "services/dtmKestrel.h"
#include "system/Context.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace servicecontrols;

namespace {

// A drop-down of a customer-module catalog's names that stores the name itself.
DBLookupCombo* nameList(Dataset* d, const QString& field, Dataset* catalog, QWidget* parent) {
    // A null catalog passes straight through to the lookup; an existing one is opened before the
    // lookup reads it.
    if (catalog && !catalog->isActive())
        catalog->open();
    auto* c = lookup(d, field, catalog, QStringLiteral("TX_NOME"), QStringLiteral("TX_NOME"), parent);
    // Not editable, so only a name from the catalog can be stored.
    c->setEditable(false);
    return c;
}

} // namespace

// Opens the vehicle and customer-list tables before any control binds to them.
TcadVeiculos::TcadVeiculos(Context& context, QWidget* parent)
    : TmstCadastro(context, QStringLiteral("TcadVeiculos"), parent) {
    setWindowTitle(QStringLiteral("Veículos"));
    Dataset* v = &veiculos();
    if (!v->isActive())
        v->open();
    Dataset& clientes = context.kestrel->tblListaClientes;
    if (!clientes.isActive())
        clientes.open();

    // Header: plate, customer and owner kind.
    grpCabecalho = new QGroupBox(this);
    auto* h = new QGridLayout(grpCabecalho);
    edtPlaca = edit(v, QStringLiteral("TX_PLACA"), grpCabecalho);
    place(h, 0, 0, QStringLiteral("Placa"), edtPlaca);
    auto* cliente = new QHBoxLayout;
    cbxCliente = lookup(v, QStringLiteral("ID_CLIENTE"), &clientes, QStringLiteral("ID_CLIENTE"),
                        QStringLiteral("TX_NOME"), grpCabecalho);
    btnCliente = new QPushButton(QStringLiteral("..."), grpCabecalho);
    btnCliente->setObjectName(QStringLiteral("btnCliente"));
    cliente->addWidget(cbxCliente, 1);
    cliente->addWidget(btnCliente);
    h->addWidget(new QLabel(QStringLiteral("Cliente")), 0, 2, Qt::AlignRight);
    h->addLayout(cliente, 0, 3);
    cbxProprietario = choice(v, QStringLiteral("TP_PROPRIETARIO"),
                             {{QStringLiteral("Cliente"), QStringLiteral("C")}, {QStringLiteral("Outro"), QStringLiteral("O")}},
                             grpCabecalho);
    place(h, 0, 4, QStringLiteral("Proprietário"), cbxProprietario);
    // Inserting at the tab control's own index puts the header group directly above the tabs.
    const int at = clientLayout()->indexOf(pcClientes);
    clientLayout()->insertWidget(at, grpCabecalho);
    connect(btnCliente, &QPushButton::clicked, this, &TcadVeiculos::btnClienteClick);
    onExit(cbxProprietario, [this] { cbxProprietarioExit(); });

    // Page "&Proprietário": the owner, then the vehicle.
    pcClientes->setTabText(pcClientes->indexOf(TabSheet1), QStringLiteral("&Proprietário"));
    // `tabProprietario` is just another pointer to the inherited first page.
    tabProprietario = TabSheet1;
    auto* page = new QVBoxLayout(TabSheet1);
    auto* dono = new QGroupBox(QStringLiteral("Proprietário"), TabSheet1);
    auto* g = new QGridLayout(dono);
    cbxTipoCliente = choice(v, QStringLiteral("TP_CLIENTE"),
                            {{QStringLiteral("Física"), QStringLiteral("F")}, {QStringLiteral("Jurídica"), QStringLiteral("J")}},
                            dono);
    place(g, 0, 0, QStringLiteral("Tipo de Cliente"), cbxTipoCliente);
    lblNome = place(g, 0, 2, QStringLiteral("Razão Social"), edit(v, QStringLiteral("TX_NOME"), dono), 3);
    // The document and identity edits start unbound; `relabel()` binds them to the CPF/CI or
    // CNPJ/IE fields.
    edtDocumento = new DBEdit(dono);
    edtDocumento->setObjectName(QStringLiteral("edtDocumento"));
    lblDocumento = place(g, 1, 0, QStringLiteral("CNPJ"), edtDocumento);
    edtIdentidade = new DBEdit(dono);
    edtIdentidade->setObjectName(QStringLiteral("edtIdentidade"));
    lblIdentidade = place(g, 1, 2, QStringLiteral("Inscrição Estadual"), edtIdentidade);
    place(g, 2, 0, QStringLiteral("Endereço"), edit(v, QStringLiteral("TX_ENDERECO"), dono), 5);
    TdtmAmbrel* ambrel = context.ambrel;
    place(g, 3, 0, QStringLiteral("Bairro"),
          nameList(v, QStringLiteral("TX_BAIRRO"), ambrel ? &ambrel->tblBairros : nullptr, dono));
    place(g, 3, 2, QStringLiteral("Cidade"),
          nameList(v, QStringLiteral("TX_CIDADE"), ambrel ? &ambrel->tblCidades : nullptr, dono));
    place(g, 3, 4, QStringLiteral("Estado"),
          nameList(v, QStringLiteral("TX_ESTADO"), ambrel ? &ambrel->tblEstados : nullptr, dono));
    DBEdit* cep = edit(v, QStringLiteral("TX_CEP"), dono);
    cep->setEditMask(DBEdit::maskCEP());
    place(g, 4, 0, QStringLiteral("CEP"), cep);
    place(g, 4, 2, QStringLiteral("Telefone"), edit(v, QStringLiteral("TX_TELEFONE"), dono));
    place(g, 4, 4, QStringLiteral("Celular"), edit(v, QStringLiteral("TX_CELULAR"), dono));
    page->addWidget(dono);

    auto* veiculo = new QGroupBox(QStringLiteral("Veículo"), TabSheet1);
    auto* w = new QGridLayout(veiculo);
    const std::pair<const char*, const char*> fields[] = {
        {"Espécie/Tipo", "TX_ESPECIE"},
        {"Marca/Modelo/Versão", "TX_MODELO"},
        {"Potência/Cilindros", "TX_POTENCIA"},
        {"Cor Predominante", "TX_COR"},
        {"Combustível Original", "TX_COMBUSTIVEL"},
        {"Bi-Combustível", "TX_BICOMBUSTIVEL"},
        {"Lotação", "TX_LOTACAO"},
        {"Tara", "TX_TARA"},
        {"PTB", "TX_PBT"},
        {"Ano de Fabricação/Modelo", "TX_ANO"},
        {"Número do Chassis", "TX_CHASSIS"},
        {"Categoria", "TX_CATEGORIA"},
        {"Renavam", "TX_RENAVAM"}};
    int n = 0;
    // Two fields per row: n / 2 picks the row and (n % 2) * 2 the caption column. For example,
    // TX_COMBUSTIVEL (n = 4) goes to row 2, column 0, beside TX_BICOMBUSTIVEL (n = 5). The 13th
    // field, Renavam, sits alone in row 6.
    for (const auto& [caption, field] : fields) {
        DBEdit* e = edit(v, QLatin1String(field), veiculo);
        place(w, n / 2, (n % 2) * 2, QString::fromUtf8(caption), e);
        // Kept so the fuel exit hook below can be attached to this edit.
        if (QLatin1String(field) == QLatin1String("TX_COMBUSTIVEL"))
            edtCombustivel = e;
        ++n;
    }
    onExit(edtCombustivel, [this] { edtCombustivelExit(); });
    page->addWidget(veiculo);
    page->addStretch(1);

    // Set only after every control is built.
    setRecordDataset(v);
    // Any field change relabels, so choosing "F" or "J" in "Tipo de Cliente" updates the captions
    // at once.
    connect(v, &Dataset::fieldChanged, this, [this](int) { relabel(); });
    resize(820, 560);
}

// Every method reads the same vehicle table through the context, not a pointer of its own.
Dataset& TcadVeiculos::veiculos() { return context().kestrel->tblVeiculos; }

// Lets the base class react first, then relabels for the record now shown.
void TcadVeiculos::dtsDBDataChange() {
    TmstCadastro::dtsDBDataChange();
    relabel();
}

// Any TP_CLIENTE other than "F", including an empty value, gets the company captions and fields.
// For example, "F" gives Nome/CPF/Carteira Identidade with edtDocumento on TX_CPF using the CPF
// mask and edtIdentidade on TX_CI.
void TcadVeiculos::relabel() {
    if (!edtDocumento || !veiculos().isActive())
        return; // still being built
    Dataset* v = &veiculos();
    const bool person = v->value(QStringLiteral("TP_CLIENTE")).toString() == QLatin1String("F");
    lblNome->setText(person ? QStringLiteral("Nome") : QStringLiteral("Razão Social"));
    lblDocumento->setText(person ? QStringLiteral("CPF") : QStringLiteral("CNPJ"));
    lblIdentidade->setText(person ? QStringLiteral("Carteira Identidade") : QStringLiteral("Inscrição Estadual"));
    const QString document = person ? QStringLiteral("TX_CPF") : QStringLiteral("TX_CNPJ");
    // Rebinding and resetting the mask happen only when the document field actually changes, so
    // repeated calls leave the edits alone.
    if (edtDocumento->link().fieldName() != document) {
        edtDocumento->bind(v, document);
        edtDocumento->setEditMask(person ? DBEdit::maskCPF() : DBEdit::maskCNPJ());
        edtIdentidade->bind(v, person ? QStringLiteral("TX_CI") : QStringLiteral("TX_IE"));
    }
}

// Opens the customer register. Afterwards it refreshes the lookup's list so new customers appear,
// then puts the vehicle in edit mode and takes ID_CLIENTE from the current row of the customer
// table. An empty or closed customer table, or a refused edit, leaves the vehicle unchanged.
void TcadVeiculos::btnClienteClick() {
    if (!context().windows)
        return;
    context().windows->open(QStringLiteral("TcadClientes"), context(), this);
    // The customer the window was left on becomes the vehicle's.
    Dataset& clientes = context().quennet->tblClientes;
    Dataset& v = veiculos();
    context().kestrel->tblListaClientes.refresh();
    if (!clientes.isActive() || clientes.isEmpty())
        return;
    if (!v.isEditing() && !v.edit())
        return;
    v.setValue(QStringLiteral("ID_CLIENTE"), clientes.value(QStringLiteral("ID_CLIENTE")));
}

// Acts only while editing, with owner "C" and a non-null customer, and only when LocateCustomer
// succeeds. It then copies 11 owner fields from the customer table's current row, overwriting
// anything typed into them.
void TcadVeiculos::cbxProprietarioExit() {
    Dataset& v = veiculos();
    if (!v.isEditing() || v.value(QStringLiteral("TP_PROPRIETARIO")).toString() != QLatin1String("C"))
        return;
    const QVariant customer = v.value(QStringLiteral("ID_CLIENTE"));
    if (customer.isNull())
        return;
    Dataset& clientes = context().quennet->tblClientes;
    if (!context().quennet->LocateCustomer(customer))
        return;
    for (const char* f : {"TX_NOME", "TP_CLIENTE", "TX_CNPJ", "TX_IE", "TX_CPF", "TX_CI", "TX_ENDERECO", "TX_BAIRRO",
                          "TX_CIDADE", "TX_ESTADO", "TX_CEP"})
        v.setValue(QLatin1String(f), clientes.value(QLatin1String(f)));
}

// Overwrites the dual fuel each time the field is left during editing. For example, "Gasolina"
// gives "Gasolina/GNV", and an empty fuel gives "/GNV".
void TcadVeiculos::edtCombustivelExit() {
    Dataset& v = veiculos();
    if (!v.isEditing())
        return;
    v.setValue(QStringLiteral("TX_BICOMBUSTIVEL"), v.value(QStringLiteral("TX_COMBUSTIVEL")).toString() +
                                                        QStringLiteral("/GNV"));
}
