/*
 * Edits the payment method that is the current row of tblFormasRecebimento: lookup combos, edits
 * and check boxes bound to it, plus two editable grids over its cost-centre fees and its allowed
 * terms. The method is put in edit when the window activates. Confirmar writes pending field text,
 * settles any detail row being typed and posts the method before accepting; it stays open if any
 * step fails. Any other way out cancels whatever is still in edit, detail rows first and then the
 * method.
 */
#include "finance/cadFormasRecebimentoEditar.h"

#include "db/DatasetModel.h"
#include "finance/GridChoiceDelegate.h"
#include "finance/dtmQuennet.h"
#include "forms/DBCheckBox.h"
#include "forms/DBEdit.h"
#include "forms/DBGrid.h"
#include "forms/DBLookupCombo.h"
#include "forms/DBNavigator.h"
#include "system/Context.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// Same column builder as in the list window; readOnly defaults to false.
DatasetModel::Column col(const QString& field, const QString& title, int width, bool readOnly = false) {
    DatasetModel::Column c;
    c.field = field;
    c.title = title;
    c.width = width;
    c.readOnly = readOnly;
    return c;
}
} // namespace

TcadFormasRecebimentoEditar::TcadFormasRecebimentoEditar(Context& context, QWidget* parent)
    : TmstMaster(context, QStringLiteral("TcadFormasRecebimentoEditar"), parent, {0}, false),
      m_quennet(*context.quennet) {
    setWindowTitle(QStringLiteral("Formas de Recebimento"));
    Dataset& m = m_quennet.tblFormasRecebimento;

    // Each account combo lists rows of the given dataset keyed by ID_PLANOCONTA, shows the given
    // text field and writes the chosen id into the named field of the method. cboContaDespesa, for
    // example, shows TX_TITULO_DESPESA instead of TX_TITULO.
    auto lookup = [this, &m](const char* field, Dataset& list, const char* text) {
        auto* c = new DBLookupCombo(this);
        c->setListSource(&list, QStringLiteral("ID_PLANOCONTA"), QLatin1String(text));
        c->bind(&m, QLatin1String(field));
        // With a minimum of 40 characters, the size policy sizes the combo from that length rather
        // than from its longest item.
        c->setMinimumContentsLength(40);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        return c;
    };
    cboContaReceita = lookup("ID_CONTA_RECEITA", m_quennet.tblReceitasSinteticas, "TX_TITULO");
    cboContaDespesa = lookup("ID_CONTA_DESPESA", m_quennet.tblContasDespesas, "TX_TITULO_DESPESA");
    cboContaCredito = lookup("ID_CONTA_CREDITO", m_quennet.tblContasCredito, "TX_TITULO");
    cboContaCorrente = lookup("ID_CONTA_CORRENTE", m_quennet.tblContasCorrente, "TX_TITULO");
    // The term combo is built by hand because its list is keyed by ID_PRAZORECEBIMENTO, not by the
    // ID_PLANOCONTA that the lambda assumes.
    cboPrazoRecebimento = new DBLookupCombo(this);
    cboPrazoRecebimento->setListSource(&m_quennet.tblPrazosRecebimento, QStringLiteral("ID_PRAZORECEBIMENTO"),
                                       QStringLiteral("TX_DESCRICAO"));
    cboPrazoRecebimento->bind(&m, QStringLiteral("ID_PRAZORECEBIMENTO"));
    edtTaxa = new DBEdit(this);
    edtTaxa->bind(&m, QStringLiteral("PR_ADMINISTRACAO"));
    edtDesconto = new DBEdit(this);
    edtDesconto->bind(&m, QStringLiteral("PR_DESCONTO"));
    chkImpressao = new DBCheckBox(QStringLiteral("Imprimir na Venda"), this);
    chkImpressao->bind(&m, QStringLiteral("TP_IMPRESSAO"));
    chkCliente = new DBCheckBox(QStringLiteral("Vincular a Cliente"), this);
    chkCliente->bind(&m, QStringLiteral("TP_CLIENTE"));
    chkJuros = new DBCheckBox(QStringLiteral("Aplicar Juros"), this);
    chkJuros->bind(&m, QStringLiteral("TP_JUROS"));
    chkMulta = new DBCheckBox(QStringLiteral("Aplicar Multa"), this);
    chkMulta->bind(&m, QStringLiteral("TP_MULTA"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Conta de Receita"), cboContaReceita);
    form->addRow(QStringLiteral("Taxa (%)"), edtTaxa);
    form->addRow(QStringLiteral("Descrição da Despesa da Taxa Administrativa"), cboContaDespesa);
    form->addRow(QStringLiteral("Favorecido da Taxa Administrativa"), cboContaCredito);
    form->addRow(QStringLiteral("Conta de Crédito/Débito Padrão"), cboContaCorrente);
    form->addRow(QStringLiteral("Prazo de Recebimento Padrão"), cboPrazoRecebimento);
    form->addRow(QStringLiteral("Desconto"), edtDesconto);
    auto* flags = new QHBoxLayout;
    for (DBCheckBox* c : {chkImpressao, chkCliente, chkJuros, chkMulta})
        flags->addWidget(c);
    // The four flag check boxes share one row below the fields.
    form->addRow(flags);
    clientLayout()->addLayout(form);

    // The two detail lists, each with its grid and navigator.
    auto detail = [this](const QString& title, Dataset& ds, DBGrid*& grid, DBNavigator*& nav) {
        auto* box = new QGroupBox(title, this);
        auto* layout = new QVBoxLayout(box);
        // Nine buttons, from First to Cancel, all acting on the same dataset as the grid below
        // them.
        nav = new DBNavigator({DBNavigator::First, DBNavigator::Prior, DBNavigator::Next, DBNavigator::Last,
                               DBNavigator::Insert, DBNavigator::Delete, DBNavigator::Edit, DBNavigator::Post,
                               DBNavigator::Cancel},
                              box);
        nav->setDataset(&ds);
        grid = new DBGrid(box);
        grid->setDialogs(this->context().dialogs);
        grid->setDataset(&ds);
        grid->setEditable(true);
        layout->addWidget(nav);
        layout->addWidget(grid, 1);
        // Each box gets stretch 1, so the two detail grids share the spare height equally.
        clientLayout()->addWidget(box, 1);
    };
    detail(QStringLiteral(" Taxas por Centro de Custo  (%) "), m_quennet.tblFormasRecebimentoTaxas, grdTaxas, navTaxas);
    grdTaxas->datasetModel()->setColumns({col(QStringLiteral("ID_CENTROCUSTO"), QStringLiteral("Centro de Custo"), 30),
                                          col(QStringLiteral("PR_TAXA_CREDITO"), QStringLiteral("Crédito"), 10),
                                          col(QStringLiteral("PR_TAXA_PARCELADO"), QStringLiteral("Parcelado"), 10)});
    // Column 0 stores ID_CENTROCUSTO but shows the cost centre's TX_TITULO from tblCentrosCusto.
    grdTaxas->setItemDelegateForColumn(0, GridChoiceDelegate::fromDataset(m_quennet.tblCentrosCusto,
                                                                          QStringLiteral("ID_CENTROCUSTO"),
                                                                          QStringLiteral("TX_TITULO"), grdTaxas));
    detail(QStringLiteral(" Prazos de Recebimento "), m_quennet.tblFormasRecebimentoPrazos, grdPrazos, navPrazos);
    grdPrazos->datasetModel()->setColumns(
        {col(QStringLiteral("ID_PRAZORECEBIMENTO"), QStringLiteral("Prazo de Recebimento"), 40)});
    // Column 0 stores ID_PRAZORECEBIMENTO but shows the term's TX_DESCRICAO from
    // tblPrazosRecebimento.
    grdPrazos->setItemDelegateForColumn(0, GridChoiceDelegate::fromDataset(m_quennet.tblPrazosRecebimento,
                                                                           QStringLiteral("ID_PRAZORECEBIMENTO"),
                                                                           QStringLiteral("TX_DESCRICAO"), grdPrazos));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnConfirmar = new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton), QStringLiteral("Confirmar"), this);
    btnCancelar = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Cancelar"), this);
    // With autoDefault off, neither button becomes the dialog's default button, so Enter does not
    // press it.
    for (QPushButton* b : {btnConfirmar, btnCancelar}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    clientLayout()->addLayout(buttons);
    connect(btnConfirmar, &QPushButton::clicked, this, &TcadFormasRecebimentoEditar::btnConfirmarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TcadFormasRecebimentoEditar::btnCancelarClick);
    resize(640, 620);
}

// Puts the method in edit each time the window gains activation. The isEditing check keeps a
// repeated activation from calling edit() again, and recNo() >= 0 requires a current row.
void TcadFormasRecebimentoEditar::FormActivate() {
    TmstMaster::FormActivate();
    // An activation still queued when the window was already closed changes nothing.
    Dataset& m = m_quennet.tblFormasRecebimento;
    if (isVisible() && m.isActive() && m.recNo() >= 0 && !m.isEditing())
        m.edit();
}

void TcadFormasRecebimentoEditar::btnConfirmarClick() {
    // updateRecord writes any text still sitting in the two edits into the record, so the post
    // below saves what is on screen.
    for (DBEdit* e : {edtTaxa, edtDesconto})
        e->updateRecord();
    // The detail rows being typed are saved with the method.
    for (Dataset* d : {&m_quennet.tblFormasRecebimentoTaxas, &m_quennet.tblFormasRecebimentoPrazos})
        if (d->isEditing() && !d->checkBrowseMode())
            return;
    // The method is posted last. A failed post leaves the window open with the method still in
    // edit.
    if (m_quennet.tblFormasRecebimento.isEditing() && !m_quennet.tblFormasRecebimento.post())
        return;
    accept();
}

// Cancelar only leaves through reject(); nothing is posted here.
void TcadFormasRecebimentoEditar::btnCancelarClick() { reject(); }

void TcadFormasRecebimentoEditar::FormClose() {
    // After a successful Confirmar nothing is still in edit, so these cancels only drop unsaved
    // work: detail rows first, then the method.
    for (Dataset* d : {&m_quennet.tblFormasRecebimentoTaxas, &m_quennet.tblFormasRecebimentoPrazos})
        if (d->isEditing())
            d->cancel();
    if (m_quennet.tblFormasRecebimento.isEditing())
        m_quennet.tblFormasRecebimento.cancel();
    TmstMaster::FormClose();
}
