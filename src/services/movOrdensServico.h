#pragma once
#include "core/DocumentTotals.h"
#include "forms/mstCadastro.h"
#include "reports/ReportTemplate.h"

#include <QDate>
#include <memory>

class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBGrid;
class DBLookupCombo;
class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class TdtmKestrel;

// "Ordens de Serviço": a service order with its header (customer, quote, order type,
// equipment or vehicle, attendant, delivery term, warranty and dates), its texts and visit
// schedule, its service and product lines with discounts and totals, and the receivables it
// produces; closing and cancelling it, a selection of the order list, and the printed form.
class TmovOrdensServico : public TmstCadastro {
    Q_OBJECT
public:
    explicit TmovOrdensServico(Context& context, QWidget* parent = nullptr);
    ~TmovOrdensServico() override;

    // Toolbar and menus.
    QPushButton* btnImprimir = nullptr;
    QMenuBar* mnuPrincipal = nullptr;
    QAction* mnuEncerrar = nullptr;
    QAction* mnuCancelarOrdem = nullptr;
    QAction* mnuImprimirOrdem = nullptr;

    // Header.
    QGroupBox* grpCabecalho = nullptr;
    DBEdit* edtNumero = nullptr;
    DBDateEdit* edtEmissao = nullptr;
    DBLookupCombo* cbxCliente = nullptr;
    QPushButton* btnCliente = nullptr;
    DBLookupCombo* cbxOrcamento = nullptr;
    DBComboBox* cbxSituacao = nullptr;
    DBLookupCombo* cbxTipoOrdem = nullptr;
    QPushButton* btnTipoOrdem = nullptr;
    QLabel* lblSerie = nullptr;
    DBLookupCombo* cbxSerie = nullptr;
    QLabel* lblEquipamento = nullptr;
    DBLookupCombo* cbxEquipamento = nullptr;
    QLabel* lblVeiculo = nullptr;
    DBLookupCombo* cbxVeiculo = nullptr;
    QPushButton* btnEquipamento = nullptr;
    DBLookupCombo* cbxAtendente = nullptr;
    DBEdit* edtPrazo = nullptr;
    DBDateEdit* edtEntrega = nullptr;
    QLabel* lblGarantia = nullptr;
    DBEdit* edtGarantia = nullptr;
    QLabel* lblDataGarantia = nullptr;
    DBDateEdit* edtDataGarantia = nullptr;
    QLabel* lblEmGarantia = nullptr;
    DBDateEdit* edtTermino = nullptr;
    DBDateEdit* edtRetirada = nullptr;

    // Pages.
    QWidget* tabDescricao = nullptr;
    QWidget* tabServicos = nullptr;
    QWidget* tabProdutos = nullptr;
    QWidget* tabRecebimentos = nullptr;
    QWidget* tabHistorico = nullptr;
    QWidget* tabSelecionar = nullptr;

    DBGrid* grdServicos = nullptr;
    DBNavigator* navServicos = nullptr;
    DBEdit* edtServicosDesconto = nullptr;
    DBEdit* edtServicosValorDesconto = nullptr;

    DBGrid* grdProdutos = nullptr;
    DBNavigator* navProdutos = nullptr;
    DBEdit* edtProdutosDesconto = nullptr;
    DBEdit* edtProdutosValorDesconto = nullptr;

    DBLookupCombo* cbxFormaRecebimento = nullptr;
    QPushButton* btnFormaRecebimento = nullptr;
    DBLookupCombo* cbxPrazoRecebimento = nullptr;
    QPushButton* btnPrazoRecebimento = nullptr;
    DBComboBox* cbxTabela = nullptr;
    QPushButton* btnLancarRecebimentos = nullptr;
    DBGrid* grdRecebimentos = nullptr;
    DBNavigator* navRecebimentos = nullptr;

    QLineEdit* edtSelNumero = nullptr;
    QLineEdit* edtSelInicio = nullptr;
    QLineEdit* edtSelFim = nullptr;
    QComboBox* cbxSelSituacao = nullptr;
    QComboBox* cbxSelCliente = nullptr;
    QPushButton* btnSelecionar = nullptr;
    QPushButton* btnTodos = nullptr;
    DBGrid* grdSelecionar = nullptr;

    // The order's customer list of the selection page (open while the page shows).
    std::unique_ptr<Dataset> tblSelecionarCliente;

    // Handlers.
    bool navPrincipalBeforeAction(DBNavigator::Button button) override;
    void dtsDBDataChange() override;
    void FormClose() override;
    void mnuEncerrarClick();
    void mnuCancelarOrdemClick();
    void btnImprimirClick();
    void btnLancarRecebimentosClick();
    void btnSelecionarClick();
    void btnTodosClick();
    void btnEquipamentoClick();

    // Line totals, sums and discounts of the order (four-decimal money).
    void CalcularTotal(DiscountField left);
    void CalcularItemServico();
    void SomarServicos();
    void CalcularItemProduto();
    void SomarProdutos();

    // The printed form "Formulário de Ordem de Serviço" as the program ships it.
    static ReportTemplate builtInLayout();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TdtmKestrel& k();
    Dataset& ordens();
    void buildHeader();
    void buildDescricao();
    void buildServicos();
    void buildProdutos();
    void buildRecebimentos();
    void buildSelecionar();
    void setEditingUi(bool editing);
    void pageChanged(int index);
    void afterNavigator(DBNavigator::Button button);
    // Posts a new order (it takes its number) and puts it back into editing.
    bool postAndKeepEditing();
    bool deleteOrder();
    void refreshIndicators();

    // Header fields.
    void edtPrazoExit();
    void edtEntregaExit();
    void edtGarantiaExit();
    void equipmentEnter();
    void equipmentExit();
    void vehicleEnter();
    void vehicleExit();
    void cbxOrcamentoEnter();
    void cbxOrcamentoExit();
    void copyQuote();
    void cbxTabelaExit();
    void openCatalog(const QString& window, Dataset* list, const QVariant& argument = {});

    // Lines.
    void wireLineNotifications();
    void unwireLineNotifications();
    void lineColumnLeft(DBGrid* grid, bool productLine);
    void gridLeft(DBGrid* grid, bool productLine);
    bool lineNavigatorAction(DBNavigator::Button button, Dataset& lines, bool productLine);
    void showLineCount(Dataset& lines);
    void serviceDescriptionLeft();
    void productEditorLeft(const QString& typed, const QVariant& productId);
    bool priceProductLine(const QVariant& productId);
    void rebuildPriceTables();

    bool m_linesQuiet = false;    // line notifications switched off while a quote is copied
    bool m_keepUi = false;        // a post that keeps the window in its editing state
    QVariant m_lastService;       // the catalog service picked last in the description editor
    QVariant m_quoteOnEnter;      // the quote when "Nº Orçamento" took the focus
    Dataset::Guard m_servicosBeforePost, m_produtosBeforePost;
    QList<QMetaObject::Connection> m_connections;
};
