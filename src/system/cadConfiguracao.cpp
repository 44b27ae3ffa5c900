/*
 * Shows a window that edits the service module's SRV_CONFIGURACAO row together with the stock
 * module's STR_CONFIGURACAO row, choosing job functions from HMN_FUNCOES. The constructor opens
 * all three datasets on the shared connection and creates the service row when the table is empty.
 * It binds the combos to that row. FormActivate puts both rows in edit. FormCloseQuery then
 * refuses to close while either row is still editing, so the window is left by posting both rows
 * (Confirmar) or cancelling both (Cancelar).
 */
#include "system/cadConfiguracao.h"

#include "forms/DBComboBox.h"
#include "forms/DBLookupCombo.h"
#include "forms/Dialogs.h"
#include "system/Context.h"
#include "system/DatasetConventions.h"
#include "system/dtmSistema.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>

TcadConfiguracao::TcadConfiguracao(Context& context, QWidget* parent)
    : TmstMaster(context, QStringLiteral("TcadConfiguracao"), parent, {0}, false),
      tblConfiguracao(context.sistema->connection()),
      tblConfiguracaoEstoque(context.sistema->connection()),
      tblFuncoes(context.sistema->connection()) {
    setWindowTitle(QStringLiteral("Configuração"));
    TdtmSistema& s = *context.sistema;

    // FormCreate: the two configuration rows (posting stamps the writer) and the functions.
    tblConfiguracao.setSql(
        QStringLiteral("SELECT * FROM SRV_CONFIGURACAO ORDER BY ID_CONFIGURACAO"));
    conventions::stampOnPost(tblConfiguracao, s);
    tblConfiguracaoEstoque.setSql(
        QStringLiteral("SELECT * FROM STR_CONFIGURACAO ORDER BY ID_CONFIGURACAO"));
    conventions::stampOnPost(tblConfiguracaoEstoque, s);
    tblFuncoes.setSql(
        QStringLiteral("SELECT ID_FUNCAO, TX_DESCRICAO FROM HMN_FUNCOES ORDER BY TX_DESCRICAO"));
    tblConfiguracao.open();
    // The isActive() check keeps a failed open from appending. Only the service row is created
    // here; an empty stock table stays empty.
    if (tblConfiguracao.isActive() && tblConfiguracao.isEmpty()) {
        // The service module's row is created with key 1 on a database that has none.
        tblConfiguracao.append();
        tblConfiguracao.setValue(QStringLiteral("ID_CONFIGURACAO"), 1);
        tblConfiguracao.post();
    }
    tblConfiguracaoEstoque.open();
    tblFuncoes.open();

    auto* form = new QFormLayout;
    cboAplicacao = new DBComboBox(this);
    // The column stores the one-letter code, and the combo shows its label.
    cboAplicacao->setChoices({{QStringLiteral("Serviços"), QStringLiteral("S")},
                              {QStringLiteral("Manutenção em Equipamentos"), QStringLiteral("E")},
                              {QStringLiteral("Manutenção em Veículos"), QStringLiteral("V")}});
    cboAplicacao->bind(&tblConfiguracao, QStringLiteral("TP_APLICACAO"));
    cboFuncaoOperador = new DBLookupCombo(this);
    cboFuncaoAtendente = new DBLookupCombo(this);
    // Both combos list the same function rows by description and store ID_FUNCAO. The minimum
    // contents length keeps them wide enough for long descriptions.
    for (DBLookupCombo* c : {cboFuncaoOperador, cboFuncaoAtendente}) {
        c->setListSource(&tblFuncoes, QStringLiteral("ID_FUNCAO"), QStringLiteral("TX_DESCRICAO"));
        c->setMinimumContentsLength(40);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
    cboFuncaoOperador->bind(&tblConfiguracao, QStringLiteral("ID_FUNCAO_OPERADOR"));
    cboFuncaoAtendente->bind(&tblConfiguracao, QStringLiteral("ID_FUNCAO_ATENDENTE"));
    form->addRow(QStringLiteral("Aplicação"), cboAplicacao);
    form->addRow(QStringLiteral("Função Técnico"), cboFuncaoOperador);
    form->addRow(QStringLiteral("Função Atendente"), cboFuncaoAtendente);
    clientLayout()->addLayout(form);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnConfirmar = new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton),
                                   QStringLiteral("Con&firmar"), this);
    btnCancelar = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                  QStringLiteral("&Cancelar"), this);
    for (QPushButton* b : {btnConfirmar, btnCancelar}) {
        b->setFlat(true);
        // Neither button becomes the default button when it gets the focus.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    clientLayout()->addLayout(buttons);
    connect(btnConfirmar, &QPushButton::clicked, this, &TcadConfiguracao::btnConfirmarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TcadConfiguracao::btnCancelarClick);
    // The window is at least 480 pixels wide, and the layout's size hint sets its height.
    setFixedSize(sizeHint().expandedTo(QSize(480, 0)));
}

void TcadConfiguracao::FormActivate() {
    // Replaces the base activation: both rows in edit, normal cursor.
    if (tblConfiguracaoEstoque.isActive() && !tblConfiguracaoEstoque.isEmpty())
        tblConfiguracaoEstoque.edit();
    if (tblConfiguracao.isActive() && !tblConfiguracao.isEmpty()) tblConfiguracao.edit();
    restoreCursor();
}

bool TcadConfiguracao::FormCloseQuery() {
    // Returning false keeps the window open while either row has unsaved or unposted changes.
    if (tblConfiguracao.isEditing() || tblConfiguracaoEstoque.isEditing()) {
        dialogs().message(
            QStringLiteral("Existem alterações pendentes, clique em CONFIRMAR ou CANCELAR."),
            Dialogs::Kind::Confirmation);
        return false;
    }
    return true;
}

// The stock row is posted only after the service row posts, so a refused service row leaves both
// rows in edit.
void TcadConfiguracao::btnConfirmarClick() {
    // A refused post leaves its row in edit: the close below is then refused and says why.
    if (tblConfiguracao.post()) tblConfiguracaoEstoque.post();
    accept();
}

void TcadConfiguracao::btnCancelarClick() {
    // Both rows leave edit before reject(), so FormCloseQuery lets the window close.
    tblConfiguracao.cancel();
    tblConfiguracaoEstoque.cancel();
    reject();
}
