#pragma once
#include "core/DocumentTotals.h"
#include "forms/mstCadastro.h"

#include <memory>

class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBGrid;
class DBLookupCombo;
class DBMemo;
class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TdtmKestrel;

// "Notas de Serviço - Série: ...": the service invoices of one series with their labour and
// material lines, the taxes the customer withholds, the receivables made from the net value,
// the printed form and the DARF, linking a closed service order or a contract's pattern,
// cancelling and deleting.
class TmovNotas : public TmstCadastro {
    Q_OBJECT
public:
    // `serie` is the series' key; without one, the series current in the series list.
    TmovNotas(Context& context, const QVariant& serie, QWidget* parent = nullptr);
    ~TmovNotas() override;

    // Header.
    QGroupBox* grpCabecalho = nullptr;
    DBDateEdit* edtDataEmissao = nullptr;
    DBLookupCombo* cbxCliente = nullptr;
    DBEdit* edtNumero = nullptr;
    DBLookupCombo* cbxOrdemServico = nullptr;
    QLabel* lblSituacao = nullptr;
    DBLookupCombo* cbxCentroCusto = nullptr;
    DBLookupCombo* cbxNatureza = nullptr;
    DBLookupCombo* cbxCodigoFiscal = nullptr;
    DBMemo* memDescricao = nullptr;
    // Pages.
    QWidget* tabMaoObra = nullptr;
    QWidget* tabInsumos = nullptr;
    QWidget* tabImpostos = nullptr;
    QWidget* tabRecebimentos = nullptr;
    QWidget* tabSelecionar = nullptr;
    DBGrid* grdServicos = nullptr;
    DBGrid* grdProdutos = nullptr;
    DBEdit* edtServicosDesconto = nullptr;      // PR_SERVICOS_DESCONTO
    DBEdit* edtServicosValorDesconto = nullptr; // VL_SERVICOS_DESCONTO
    DBEdit* edtProdutosDesconto = nullptr;
    DBEdit* edtProdutosValorDesconto = nullptr;
    DBComboBox* cbxTabela = nullptr;
    DBEdit* edtPrINSS = nullptr;
    DBEdit* edtPrIRRF = nullptr;
    DBEdit* edtPrISS = nullptr;
    DBEdit* edtPrFederais = nullptr;
    DBComboBox* cbxRetidoINSS = nullptr;
    DBComboBox* cbxRetidoIRRF = nullptr;
    DBComboBox* cbxRetidoISS = nullptr;
    DBComboBox* cbxRetidoFederais = nullptr;
    DBEdit* edtBaseINSS = nullptr;
    DBEdit* edtDeducaoINSS = nullptr;
    DBComboBox* cbxLei = nullptr;
    QPushButton* btnImprimirDARF = nullptr;
    DBLookupCombo* cbxContaCredito = nullptr;
    DBLookupCombo* cbxPrazo = nullptr;
    DBLookupCombo* cbxForma = nullptr;
    DBLookupCombo* cbxVendedor = nullptr;
    DBLookupCombo* cbxContaReceita = nullptr;
    DBLookupCombo* cbxTipoDocumento = nullptr;
    DBGrid* grdRecebimentos = nullptr;
    QPushButton* btnLancarRecebimentos = nullptr;
    QPushButton* btnImprimirBoletos = nullptr;
    QPushButton* btnImprimir = nullptr;
    QPushButton* btnNotaEletronica = nullptr;
    // Selection.
    QLineEdit* edtSelNota = nullptr;
    QLineEdit* edtSelDataInicio = nullptr;
    QLineEdit* edtSelDataFim = nullptr;
    QComboBox* cbxSelSituacao = nullptr;
    QComboBox* cbxSelCliente = nullptr;
    QComboBox* cbxSelCentroCusto = nullptr;
    QPushButton* btnSelecionar = nullptr;
    QPushButton* btnTodos = nullptr;
    DBGrid* grdSelecao = nullptr;
    // Menus.
    QAction* mnuCancelarNota = nullptr;
    QAction* mnuDesvincularOrdem = nullptr;
    QAction* mnuNotaServico = nullptr;
    QAction* mnuAcertarServicos = nullptr;
    QAction* mnuSobreValorTotal = nullptr;
    QAction* mnuSobreMaoObra = nullptr;

    const QVariant& serie() const { return m_serie; }
    // The counter of the series ("SRV_NOTAS_001").
    QString counter() const;

    // Discounts, totals and withheld taxes after the user left `left` (None after a sum).
    void CalcularTotal(DiscountField left = DiscountField::None);
    // The line sums of both kinds, then the totals.
    void SomarItens();
    void cbxOrdemServicoExit();
    void mnuDesvincularOrdemClick();
    void cbxCentroCustoExit();
    void cbxTabelaExit();
    void mnuAcertarServicosClick();
    void btnLancarRecebimentosClick();
    void btnImprimirBoletosClick();
    void btnImprimirClick();
    void btnImprimirDARFClick();
    void mnuCancelarNotaClick();
    void btnSelecionarClick();
    void btnTodosClick();

    bool navPrincipalBeforeAction(DBNavigator::Button button) override;
    void dtsDBDataChange() override;
    void FormClose() override;

private:
    TdtmKestrel& k() const;
    Dataset& notas() const;
    void buildHeader();
    void buildLabourPage();
    void buildMaterialsPage();
    void buildTaxesPage();
    void buildReceivablesPage();
    void buildSelectionPage();
    void buildMenus();
    QWidget* linesPage(QWidget* page, DBGrid*& grid, Dataset& lines, bool products);
    void lineFieldChanged(Dataset& lines, int field);
    // Posts the pending line and removes the lines without an item and a description.
    void leaveLines(Dataset& lines, bool products);
    // Ctrl+Del in a lines grid: the line goes after the question, and the sums follow.
    void deleteLine(Dataset& lines);
    void stateChanged();
    void showLineCount();
    bool deleteInvoice();
    // Opens the invoice list of the series with the selection's conditions (bound values).
    bool openList(const QString& conditions, const QVariantMap& params);
    bool appendLine(Dataset& lines, const QVariantMap& values);

    QVariant m_serie;
    QString m_serieCode;
    QString m_savedSql;
    QVariant m_centroOnEnter;
    QVariant m_tabelaOnEnter;
    bool m_automatic = true; // the series numbers its invoices
    std::unique_ptr<Dataset> m_clientes; // customers with their situation
    std::unique_ptr<Dataset> m_ordens;   // service orders that can be linked
};
