#pragma once
#include "customers/CustomerSelection.h"
#include "forms/mstCadastro.h"

#include <QPointer>
#include <QVariantMap>

#include <memory>

class DBCheckBox;
class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBGrid;
class DBLookupCombo;
class DBMemo;
class DBNavigator;
class QAction;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class TdtmAmbrel;
class UsedValuesOnFocus;
class TdtmQuennet;

// The customer register: one customer with its contacts, references, equipment and
// receivables, the situation lists, the letter jump and the search by name, trade name,
// code or document. Opened from the main menu and, as a picker, by the windows that need a
// customer: they take the customer tblClientes stands on when it closes.
class TcadClientes : public TmstCadastro {
    Q_OBJECT
public:
    explicit TcadClientes(Context& context, QWidget* parent = nullptr);
    // The page shown when the window opens, by its caption ("&Cadastro" when empty).
    void setInitialPage(const QString& caption) { m_initialPage = caption; }
    ~TcadClientes() override;

    // --- header --------------------------------------------------------------------------
    QGroupBox* grpCabecalho = nullptr;
    QLabel* lblNome = nullptr;
    DBEdit* edtNome = nullptr;
    DBComboBox* cbxSituacao = nullptr;
    DBEdit* edtFantasia = nullptr;
    DBEdit* edtCodigo = nullptr;
    QList<QToolButton*> btnLetras; // "A" to "Z"

    // --- "&Cadastro" -------------------------------------------------------------------------
    DBEdit* edtEndereco = nullptr;
    DBEdit* edtNumero = nullptr;
    DBEdit* edtComplemento = nullptr;
    DBEdit* edtBairro = nullptr;
    DBEdit* edtCidade = nullptr;
    DBEdit* edtEstado = nullptr;
    DBEdit* edtPais = nullptr;
    DBEdit* edtCodigoPais = nullptr;
    DBEdit* edtCep = nullptr;
    DBEdit* edtEmail = nullptr;
    QPushButton* btnEmail = nullptr;
    DBEdit* edtTelefone = nullptr;
    DBEdit* edtCelular = nullptr;
    DBEdit* edtFax = nullptr;
    DBEdit* edtWebSite = nullptr;
    DBComboBox* cbxTipoCliente = nullptr;
    QLabel* lblDocumento = nullptr;
    DBEdit* edtDocumento = nullptr;
    QLabel* lblIdentidade = nullptr;
    DBEdit* edtIdentidade = nullptr;
    DBEdit* edtInscricaoMunicipal = nullptr;
    QLabel* lblData = nullptr;
    DBDateEdit* edtData = nullptr;
    DBLookupCombo* cbxPerfil = nullptr;
    QPushButton* btnPerfil = nullptr;
    DBDateEdit* edtDataCadastro = nullptr;
    DBGrid* grdContatos = nullptr;
    DBNavigator* navContatos = nullptr;
    QPushButton* btnEmailContato = nullptr;

    // --- "Informações" -----------------------------------------------------------------------
    QWidget* tabInformacoes = nullptr;
    QTabWidget* pcInformacoes = nullptr;
    QWidget* tabAdicionais = nullptr;
    QWidget* tabComerciais = nullptr;
    QWidget* tabEquipamentos = nullptr;
    DBMemo* memSocios = nullptr;
    DBLookupCombo* cbxSegmento = nullptr;
    QPushButton* btnSegmento = nullptr;
    DBLookupCombo* cbxAtividade = nullptr;
    QPushButton* btnAtividade = nullptr;
    DBMemo* memObservacoes = nullptr;
    DBCheckBox* chkInternet = nullptr;
    DBEdit* edtLogin = nullptr;
    DBEdit* edtSenha = nullptr;
    DBMemo* memComerciais = nullptr;
    DBGrid* grdComerciais = nullptr;
    DBNavigator* navComerciais = nullptr;
    DBGrid* grdBancos = nullptr;
    DBNavigator* navBancos = nullptr;
    DBGrid* grdEquipamentos = nullptr;

    // --- "&Endereços" ------------------------------------------------------------------------
    QWidget* tabEnderecos = nullptr;
    struct AddressBlock {
        QGroupBox* group = nullptr;
        DBEdit *endereco = nullptr, *numero = nullptr, *complemento = nullptr, *bairro = nullptr,
               *cidade = nullptr, *cep = nullptr, *contato = nullptr;
        DBComboBox* estado = nullptr;
        DBCheckBox* principal = nullptr;
    };
    AddressBlock cobranca, entrega;

    // --- "&Financeiro" -----------------------------------------------------------------------
    QWidget* tabFinanceiro = nullptr;
    DBEdit* edtLimite = nullptr;
    DBEdit* edtDisponivel = nullptr;
    DBEdit* edtComprasTotal = nullptr;
    DBEdit* edtComprasMedio = nullptr;
    DBEdit* edtSaldo = nullptr;
    DBDateEdit* edtDataSaldo = nullptr;
    DBEdit* edtUltimaCompra = nullptr;
    DBDateEdit* edtDataCompra = nullptr;
    DBGrid* grdRecebimentos = nullptr;

    // --- "Faturamento" -----------------------------------------------------------------------
    QWidget* tabFaturamento = nullptr;
    DBComboBox* cbxTipoVenda = nullptr;
    DBComboBox* cbxBeneficiamento = nullptr;
    DBEdit* edtPontoVenda = nullptr;
    DBLookupCombo* cbxFormaRecebimento = nullptr;
    DBLookupCombo* cbxPrazoRecebimento = nullptr;
    DBComboBox* cbxTabela = nullptr;
    DBLookupCombo* cbxVendedor = nullptr;
    DBLookupCombo* cbxCentroCusto = nullptr;
    DBEdit* edtRota = nullptr;
    DBEdit* edtCodigoCidade = nullptr;
    DBEdit* edtCfop = nullptr;
    DBLookupCombo* cbxContaReceita = nullptr;
    DBLookupCombo* cbxContaCredito = nullptr;
    DBEdit* edtIndicacao = nullptr;
    QGroupBox* grpCobrancaMensal = nullptr;
    DBCheckBox* chkCobranca = nullptr;
    DBEdit* edtDiaVencimento = nullptr;
    DBEdit* edtValorMensal = nullptr;

    // --- "Selecionar" ------------------------------------------------------------------------
    QWidget* tabSelecionar = nullptr;
    DBGrid* grdSelecao = nullptr;
    QPushButton* btnSelecionar = nullptr;
    QPushButton* btnMarcarTodos = nullptr;
    QPushButton* btnDesmarcarTodos = nullptr;
    QMap<QString, QWidget*> criterios; // the selection criteria by their label

    // --- "&Procurar" -------------------------------------------------------------------------
    QGroupBox* grpProcurarPor = nullptr;
    QButtonGroup* rgpProcurarPor = nullptr; // 0 Nome, 1 Fantasia, 2 Código, 3 CPF, 4 CNPJ

    QWidget* tabHistorico = nullptr; // kept hidden: it belongs to another module

    // --- menus -------------------------------------------------------------------------------
    QMenuBar* mnuPrincipal = nullptr;
    QAction* mnuBuscarCep = nullptr;
    QAction* mnuAtivos = nullptr;
    QAction* mnuInativos = nullptr;
    QAction* mnuBloqueados = nullptr;
    QAction* mnuSemEmail = nullptr;
    QAction* mnuConverterPotencial = nullptr;
    QAction* mnuRelacao = nullptr;
    QAction* mnuFichaCliente = nullptr;
    QAction* mnuFichaCadastral = nullptr;
    QAction* mnuFichaFinanceira = nullptr;
    QAction* mnuEtiquetasNome = nullptr;
    QAction* mnuEtiquetasContatos = nullptr;
    QAction* mnuImportarHistorico = nullptr;
    QAction* mnuVerificarIbge = nullptr;
    QAction* mnuSemIbge = nullptr;
    QAction* mnuExportar = nullptr;

    // Window-local lists.
    Dataset* tblBairros = nullptr;
    Dataset* tblCidades = nullptr;
    Dataset* tblEstados = nullptr;
    Dataset* tblEquipamentos = nullptr;
    Dataset* tblVendedores = nullptr;
    Dataset* tblMovimento = nullptr;

    // The name of the current list ("Ativos", "Sem E-Mail", ...), the status bar's panel 5.
    QString listName() const;
    bool editingAreasEnabled() const;

    // --- actions -----------------------------------------------------------------------------
    // Lists the customers of one situation ("A", "I" or "B").
    void mostrarSituacao(const QString& situacao);
    void mnuSemEmailClick();
    void mnuSemIbgeClick();
    // Puts the list on the first customer whose name begins with `letter`.
    void btnLetraClick(QChar letter);
    void btnEmailClick();
    void btnEmailContatoClick();
    void mnuConverterPotencialClick();
    void mnuVerificarIbgeClick();
    void marcarTodos(bool marcar);
    void grdSelecaoDoubleClick();

    // --- hooks for the parts built separately (wired by whoever lands them) ------------------
    // "Buscar pelo CEP" (F2): the postal-code lookup.
    void buscarCep();
    // Leaving the document, state-registration and state fields: their checks.
    void verificarDocumento();
    void verificarInscricao();
    void verificarEstado();
    // "&Selecionar" on the "Selecionar" page: builds the selection and reopens the list.
    void btnSelecionarClick();
    // The criteria of the "Selecionar" page as they stand (also what the export reads).
    CustomerCriteria criteria() const;
    void fillSelecionarLists();
    // The "Impressão" menu by its item's caption: the list, the three record cards of the
    // current customer and the two label prints.
    void imprimirRelatorio(const QString& report);

    // The mailing labels of the marked customers, from `position` on the sheet.
    void imprimirEtiquetas(bool contatos);
    // The rows of the labels last printed (blank ones first).
    const QList<QVariantList>& etiquetasImpressas() const { return m_etiquetas; }

    bool navPrincipalBeforeAction(DBNavigator::Button button) override;
    void dtsDBDataChange() override;
    void FormClose() override;
    void FormActivate() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    void buildHeader();
    void buildCadastro();
    void buildInformacoes();
    void buildEnderecos();
    void buildFinanceiro();
    void buildFaturamento();
    void buildSelecionar();
    void buildProcurar();
    void buildMenus();
    void openDatasets();
    void applyAccessRights();
    void rebuildPriceTables();
    void applyCodeNumbering();

    void setEditingAreas(bool on);
    void relabel();
    void updateEmailButtons();
    void updateLimitColour();
    bool adicionar();
    void apagar();
    void edtNomeExit();
    void edtFantasiaExit();
    void edtCidadeExit();
    void edtLimiteExit();
    void catalogExit(DBEdit* edit, Dataset& catalog, Dataset* usedList);
    void procurarPorChange();
    void procurar(const QString& text);
    // Reopens tblClientes on `where` (without "WHERE"; empty lists everyone) with `params`.
    bool applyList(const QString& where, const QVariantMap& params, const QString& name);
    QString orderColumn() const;
    // The list's condition plus `extra`, for statements over the current list.
    QString listCondition(const QString& extra) const;
    // The condition of the list shown (with the "Sem E-Mail" filter), without "WHERE".
    QString currentCondition() const;

    TdtmQuennet& q() const;
    TdtmAmbrel* ambrel() const;

    QString m_initialPage;
    QList<QVariantList> m_etiquetas;
    QString m_listName;
    QString m_listWhere;
    QVariantMap m_listParams;
    QString m_jumpFrom; // while the list starts at a jumped-to name: that name
    QLabel* m_listPanel = nullptr;
    QList<UsedValuesOnFocus*> m_usedValues; // read again after the window comes back
    QWidget* m_financeiroCampos = nullptr; // the fields of "&Financeiro", above its list
    QVariant m_limitBefore;
    bool m_limitRed = false;
    bool m_areasEnabled = false;
    QString m_lastNameWarning;
    QString m_lastTradeWarning;
};
