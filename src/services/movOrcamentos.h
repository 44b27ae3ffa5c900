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
class DBNavigator;
class QAction;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenuBar;
class QPushButton;
class TdtmKestrel;

// "Orçamentos de Serviço": a quote with its service and product lines, discounts and
// totals, conditions (validity, delivery term, seller, payment method and instalment term),
// its status and the printed quote; a selection page narrows the list.
class TmovOrcamentos : public TmstCadastro {
    Q_OBJECT
public:
    explicit TmovOrcamentos(Context& context, QWidget* parent = nullptr);
    ~TmovOrcamentos() override;

    QMenuBar* mnuPrincipal = nullptr;
    QAction* mnuAprovado = nullptr;
    QAction* mnuReprovado = nullptr;
    QAction* mnuCancelarOrcamento = nullptr;
    QAction* mnuOrcamentoServicos = nullptr;
    QPushButton* btnImprimir = nullptr;

    QGroupBox* grpCabecalho = nullptr;
    DBEdit* edtNumero = nullptr;
    DBDateEdit* edtData = nullptr;
    DBLookupCombo* cbxCliente = nullptr;
    QPushButton* btnCliente = nullptr;
    DBComboBox* cbxSituacao = nullptr;
    DBMemo* mmoDescricao = nullptr;

    QWidget* tabServicos = nullptr;
    DBGrid* grdServicos = nullptr;
    DBNavigator* navServicos = nullptr;
    QPushButton* btnDescricao = nullptr;
    DBEdit* edtValorServicos = nullptr;
    DBEdit* edtDescontoServicos = nullptr;
    DBEdit* edtValorDescontoServicos = nullptr;
    DBEdit* edtTotalServicos = nullptr;
    DBEdit* edtTotalOrcamentoServicos = nullptr;

    QWidget* tabProdutos = nullptr;
    DBGrid* grdProdutos = nullptr;
    DBNavigator* navProdutos = nullptr;
    DBEdit* edtValorProdutos = nullptr;
    DBEdit* edtDescontoProdutos = nullptr;
    DBEdit* edtValorDescontoProdutos = nullptr;
    DBEdit* edtTotalProdutos = nullptr;
    DBEdit* edtTotalOrcamentoProdutos = nullptr;

    QWidget* tabCondicoes = nullptr;
    DBEdit* edtValidade = nullptr;
    DBEdit* edtPrazo = nullptr;
    DBLookupCombo* cbxVendedor = nullptr;
    QPushButton* btnVendedor = nullptr;
    DBLookupCombo* cbxFormaRecebimento = nullptr;
    QPushButton* btnFormaRecebimento = nullptr;
    DBLookupCombo* cbxPrazoRecebimento = nullptr;
    QPushButton* btnPrazoRecebimento = nullptr;
    DBMemo* mmoObservacoes = nullptr;

    QWidget* tabSelecionar = nullptr;
    QLineEdit* edtSelNumero = nullptr;
    QLineEdit* edtSelDataInicial = nullptr;
    QLineEdit* edtSelDataFinal = nullptr;
    QComboBox* cbxSelSituacao = nullptr;
    QComboBox* cbxSelCliente = nullptr;
    QPushButton* btnSelecionar = nullptr;
    QPushButton* btnTodos = nullptr;
    DBGrid* grdSelecionar = nullptr;

    // The customers of the selection page, and the instalment terms a quote may use.
    Dataset tblSelecionarCliente;
    Dataset tblPrazosOrcamento;

    bool navPrincipalBeforeAction(DBNavigator::Button button) override;
    bool FormCloseQuery() override;

    // The window's five totals operations over the quote and its lines.
    void CalcularItemServico();
    void SomarServicos();
    void CalcularItemProduto();
    void SomarProdutos();
    void CalcularTotal(DiscountField left);

    void mnuAprovadoClick();
    void mnuReprovadoClick();
    void mnuCancelarOrcamentoClick();
    void btnImprimirClick();
    void btnDescricaoClick();
    void btnSelecionarClick();
    void btnTodosClick();
    void edtPrazoExit();
    // Leaving a line grid: a pending line is posted, empty lines are deleted and the lines
    // and sums read again.
    void grdServicosExit();
    void grdProdutosExit();

private:
    void buildHeader();
    void buildServicos();
    void buildProdutos();
    void buildCondicoes();
    void buildSelecionar();
    void setEditingControls(bool on);
    void setSituation(const QString& letter);
    bool deleteQuote();
    void lineDeleted(bool productLines);
    void productChosen();
    TdtmKestrel& k() const;

    Dataset::Guard m_servicesBeforePost, m_productsBeforePost;
    Dataset::Handler m_servicesAfterDelete, m_productsAfterDelete;
};
