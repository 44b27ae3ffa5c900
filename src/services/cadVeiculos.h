#pragma once
#include "forms/mstCadastro.h"

class DBComboBox;
class DBEdit;
class DBLookupCombo;
class QGroupBox;
class QLabel;
class QPushButton;

// "Veículos": a vehicle with its plate, customer and owner ("Cliente" copies the owner from
// the customer, "Outro" has it typed), the owner's person or company documents, and the
// vehicle's registration data.
class TcadVeiculos : public TmstCadastro {
    Q_OBJECT
public:
    explicit TcadVeiculos(Context& context, QWidget* parent = nullptr);

    QGroupBox* grpCabecalho = nullptr;
    DBEdit* edtPlaca = nullptr;
    DBLookupCombo* cbxCliente = nullptr;
    QPushButton* btnCliente = nullptr;
    DBComboBox* cbxProprietario = nullptr;
    QWidget* tabProprietario = nullptr;
    DBComboBox* cbxTipoCliente = nullptr;
    QLabel* lblNome = nullptr;
    QLabel* lblDocumento = nullptr;
    QLabel* lblIdentidade = nullptr;
    DBEdit* edtDocumento = nullptr;
    DBEdit* edtIdentidade = nullptr;
    DBEdit* edtCombustivel = nullptr;

    void dtsDBDataChange() override;
    void btnClienteClick();
    // Leaving "Proprietário" with "C" copies the owner from the selected customer.
    void cbxProprietarioExit();
    // Leaving "Combustível Original" proposes the dual fuel with "/GNV".
    void edtCombustivelExit();

private:
    void relabel();
    Dataset& veiculos();
};
