/*
 * Lets the user pick which receivables to print collection documents for, then prints them. The
 * form builds a SlipCriteria from due dates, customer, current account and cost centre, taken from
 * its own boxes or from fixed parameters passed in. It reads the matching rows and feeds them into
 * the "Boletos" pipeline for the report chosen from the first row's receiving account. The
 * customer list loads only when its box first gets focus, while the other lists load in the
 * constructor. When the parameters ask for it, printing starts by itself once the form is first
 * shown.
 */
#include "billing/frmCobrancaImpressao.h"

#include "billing/SlipReportChoice.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "forms/Dialogs.h"
#include "reports/ReportPipeline.h"
#include "system/Context.h"
#include "system/dtmSistema.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <map>

namespace {
const QString kNoReceivables = QStringLiteral("Não existem cobranças para serem impressas.");
const QString kBadAccount = QStringLiteral("Conta de crédito não cadastrada corretamente.");
const QString kNoCustomer = QStringLiteral("Não foi possível imprimir esse boleto");

QLineEdit* dateBox(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setInputMask(QStringLiteral("99/99/9999;_"));
    e->setMaximumWidth(100);
    return e;
}

QComboBox* selector(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setMinimumContentsLength(36);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}

// Fills a selector with (key, text) rows of a query; nothing is chosen.
void fill(QComboBox* box, Connection& c, const QString& sql, QList<bool>* active = nullptr) {
    const QVariant chosen = box->currentData();
    box->clear();
    Query q(c, sql);
    if (q.exec())
        while (q.next()) {
            box->addItem(q.value(1).toString(), q.value(0));
            if (active) active->append(q.value(2).toString() == QLatin1String("A"));
        }
    box->setCurrentIndex(chosen.isValid() ? box->findData(chosen) : -1);
}
} // namespace

TfrmCobrancaImpressao::Parametros TfrmCobrancaImpressao::fromNothing() {
    // Opening without arguments uses selection mode "S", the user's own filters, with every other
    // field as Parametros default-constructs it.
    Parametros p;
    p.selecao = QStringLiteral("S");
    return p;
}

TfrmCobrancaImpressao::Parametros TfrmCobrancaImpressao::Parametros::fromArgument(const QVariant& argument) {
    // An absent or null argument falls back to fromNothing. Missing keys read as 0 or empty,
    // except TP_SELECAO, which defaults to "F", TP_DOCUMENTO to "C" and IMPRIMIR to true. So a map
    // naming only ID_LANCAMENTO prints that entry's documents as soon as the form shows.
    if (!argument.isValid() || argument.isNull()) return fromNothing();
    const QVariantMap m = argument.toMap();
    Parametros p;
    p.idLancamento = m.value(QStringLiteral("ID_LANCAMENTO")).toInt();
    p.tpLancamento = m.value(QStringLiteral("TP_LANCAMENTO")).toString();
    p.idRecebimento = m.value(QStringLiteral("ID_RECEBIMENTO")).toInt();
    p.selecao = m.value(QStringLiteral("TP_SELECAO"), QStringLiteral("F")).toString();
    p.documento = m.value(QStringLiteral("TP_DOCUMENTO"), QStringLiteral("C")).toString();
    p.ordem = m.value(QStringLiteral("TP_ORDEM")).toString();
    p.imprimirAoAbrir = m.value(QStringLiteral("IMPRIMIR"), true).toBool();
    return p;
}

TfrmCobrancaImpressao::Parametros TfrmCobrancaImpressao::paraLancamento(int idLancamento,
                                                                       const QString& tpLancamento,
                                                                       const QString& documento) {
    // Fixed selection of one entry's receivables, printed on open without user input.
    Parametros p;
    p.idLancamento = idLancamento;
    p.tpLancamento = tpLancamento;
    p.selecao = QStringLiteral("F");
    p.documento = documento;
    p.imprimirAoAbrir = true;
    return p;
}

TfrmCobrancaImpressao::TfrmCobrancaImpressao(Context& context, QWidget* parent,
                                             const Parametros& parametros)
    : TmstMaster(context, QStringLiteral("TfrmCobrancaImpressao"), parent),
      m_parametros(parametros) {
    setObjectName(QStringLiteral("TfrmCobrancaImpressao"));
    setWindowTitle(QStringLiteral("Impressão de Cobrança"));

    grpVencimento = new QGroupBox(QStringLiteral(" Vencimento "), this);
    edtDataInicial = dateBox(grpVencimento, "edtDataInicial");
    edtDataFinal = dateBox(grpVencimento, "edtDataFinal");
    chkContraApresentacao = new QCheckBox(QStringLiteral("Contra Apresentação"), grpVencimento);
    chkContraApresentacao->setObjectName(QStringLiteral("chkContraApresentacao"));
    auto* hv = new QHBoxLayout(grpVencimento);
    hv->addWidget(edtDataInicial);
    hv->addWidget(new QLabel(QStringLiteral("até"), grpVencimento));
    hv->addWidget(edtDataFinal);
    hv->addStretch();
    hv->addWidget(chkContraApresentacao);

    grpClientes = new QGroupBox(QStringLiteral(" Clientes "), this);
    chkTodosClientes = new QCheckBox(QStringLiteral("Todos"), grpClientes);
    chkTodosClientes->setObjectName(QStringLiteral("chkTodosClientes"));
    // Checked at start, so no customer or cost-centre filter applies until the user enters the
    // matching selector.
    chkTodosClientes->setChecked(true);
    cboClientes = selector(grpClientes, "cboClientes");
    auto* hc = new QHBoxLayout(grpClientes);
    hc->addWidget(chkTodosClientes);
    hc->addWidget(new QLabel(QStringLiteral("Nome"), grpClientes));
    hc->addWidget(cboClientes, 1);

    grpContaCorrente = new QGroupBox(QStringLiteral(" Conta Corrente   "), this);
    cboContaCorrente = selector(grpContaCorrente, "cboContaCorrente");
    auto* ha = new QHBoxLayout(grpContaCorrente);
    ha->addWidget(new QLabel(QStringLiteral("Descrição"), grpContaCorrente));
    ha->addWidget(cboContaCorrente, 1);

    grpCentrosCusto = new QGroupBox(QStringLiteral(" Centros de Custo "), this);
    chkTodosCentros = new QCheckBox(QStringLiteral("Todos"), grpCentrosCusto);
    chkTodosCentros->setObjectName(QStringLiteral("chkTodosCentros"));
    chkTodosCentros->setChecked(true);
    cboCentrosCusto = selector(grpCentrosCusto, "cboCentrosCusto");
    auto* hcc = new QHBoxLayout(grpCentrosCusto);
    hcc->addWidget(chkTodosCentros);
    hcc->addWidget(cboCentrosCusto, 1);

    // Shown for the user's reference; the selection does not use it.
    grpFormaRecebimento = new QGroupBox(QStringLiteral(" Forma de Recebimento "), this);
    cboFormaRecebimento = selector(grpFormaRecebimento, "cboFormaRecebimento");
    auto* hf = new QHBoxLayout(grpFormaRecebimento);
    hf->addWidget(cboFormaRecebimento, 1);

    chkComprovanteEntrega = new QCheckBox(QStringLiteral("Comprovante de Entrega"), this);
    chkComprovanteEntrega->setObjectName(QStringLiteral("chkComprovanteEntrega"));
    btnVisualizar = new QPushButton(QStringLiteral("Visualizar"), this);
    btnVisualizar->setObjectName(QStringLiteral("btnVisualizar"));

    QVBoxLayout* v = clientLayout();
    v->addWidget(grpVencimento);
    v->addWidget(grpClientes);
    v->addWidget(grpContaCorrente);
    v->addWidget(grpCentrosCusto);
    v->addWidget(grpFormaRecebimento);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(chkComprovanteEntrega);
    bottom->addStretch();
    bottom->addWidget(btnVisualizar);
    v->addLayout(bottom);

    // Entering a selector unchecks its "Todos"; checking "Todos" clears the selector.
    cboClientes->installEventFilter(this);
    cboCentrosCusto->installEventFilter(this);
    cboContaCorrente->installEventFilter(this);
    connect(chkTodosClientes, &QCheckBox::toggled, this, [this](bool on) {
        if (on) cboClientes->setCurrentIndex(-1);
    });
    connect(chkTodosCentros, &QCheckBox::toggled, this, [this](bool on) {
        if (on) cboCentrosCusto->setCurrentIndex(-1);
    });
    connect(btnVisualizar, &QPushButton::clicked, this, [this] { btnVisualizarClick(); });

    // The customer list is left for fillClientes on first focus; these three lists are loaded now.
    fillContasCorrente();
    fillCentrosCusto();
    fillFormasRecebimento();
}

void TfrmCobrancaImpressao::fillClientes() {
    // The flag is set before loading so later focus events do not query again. Without a database
    // the flag stays false and the next focus retries.
    if (m_clientesFilled || !sistema()) return;
    m_clientesFilled = true;
    fill(cboClientes, sistema()->connection(),
         QStringLiteral("SELECT ID_CLIENTE, TX_NOME FROM CTR_CLIENTES ORDER BY TX_NOME"));
}

void TfrmCobrancaImpressao::fillContasCorrente() {
    if (!sistema()) return;
    // Cleared here because fill only appends, and the flags must line up one-to-one with the box's
    // rows for showActiveAccountsOnly. Inactive accounts are loaded too, marked by TP_SITUACAO.
    m_accountActive.clear();
    fill(cboContaCorrente, sistema()->connection(),
         QStringLiteral("SELECT ID_PLANOCONTA, TX_TITULO, TP_SITUACAO FROM CTR_PLANOCONTAS "
                        "WHERE TP_CONTA = 'A' AND TP_CONTACORRENTE = 'S' ORDER BY TX_TITULO"),
         &m_accountActive);
}

void TfrmCobrancaImpressao::fillCentrosCusto() {
    if (!sistema()) return;
    fill(cboCentrosCusto, sistema()->connection(),
         QStringLiteral("SELECT ID_CENTROCUSTO, TX_TITULO FROM CTR_CENTROSCUSTO "
                        "WHERE TP_SITUACAO = 'A' ORDER BY CD_CLASSIFICACAO, TX_TITULO"));
}

void TfrmCobrancaImpressao::fillFormasRecebimento() {
    if (!sistema()) return;
    fill(cboFormaRecebimento, sistema()->connection(),
         QStringLiteral("SELECT ID_FORMARECEBIMENTO, TX_DESCRICAO FROM CTR_FORMASRECEBIMENTO "
                        "ORDER BY TX_DESCRICAO"));
}

void TfrmCobrancaImpressao::showActiveAccountsOnly(bool on) {
    // When on, this hides each row whose flag is false, in the drop-down list only; when off, it
    // shows every row again. Rows beyond the flag list are not touched, and nothing happens if the
    // popup view is not a QListView.
    auto* view = qobject_cast<QListView*>(cboContaCorrente->view());
    if (!view) return;
    for (int i = 0; i < m_accountActive.size(); ++i)
        view->setRowHidden(i, on && !m_accountActive[i]);
}

bool TfrmCobrancaImpressao::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == cboClientes) {
            fillClientes();
            chkTodosClientes->setChecked(false);
        } else if (watched == cboCentrosCusto) {
            chkTodosCentros->setChecked(false);
        } else if (watched == cboContaCorrente) {
            showActiveAccountsOnly(true);
        }
    } else if (event->type() == QEvent::FocusOut && watched == cboContaCorrente &&
               !cboContaCorrente->view()->isVisible()) {
        showActiveAccountsOnly(false);
    }
    // Every event is passed on to the base class, so nothing is consumed here.
    return TmstMaster::eventFilter(watched, event);
}

void TfrmCobrancaImpressao::showEvent(QShowEvent* event) {
    TmstMaster::showEvent(event);
    // The flag keeps a hide and re-show from printing twice. The zero-delay timer runs the print
    // from the event loop after the show has finished.
    if (m_parametros.imprimirAoAbrir && !m_printedOnShow) {
        m_printedOnShow = true;
        QTimer::singleShot(0, this, [this] { btnVisualizarClick(); });
    }
}

void TfrmCobrancaImpressao::FormClose() {
    // Unhides every account row before the base close runs.
    showActiveAccountsOnly(false);
    TmstMaster::FormClose();
}

QDate TfrmCobrancaImpressao::typedDate(const QLineEdit* edit, bool* filled) {
    // filled reports whether anything besides slashes and spaces was typed, so callers can tell an
    // empty box from a bad one. "12/05/" gives digits "1205", filled true and an invalid date. A
    // blank box gives filled false, with an invalid date as well.
    const QString digits = edit->text().remove(QLatin1Char('/')).trimmed();
    *filled = !digits.isEmpty();
    return QDate::fromString(edit->text(), QStringLiteral("dd/MM/yyyy"));
}

SlipCriteria TfrmCobrancaImpressao::criteria() const {
    SlipCriteria c;
    // In selection mode "S" the dates and account come from the boxes. The filled flag is ignored
    // because btnVisualizarClick has already refused bad dates. Otherwise a nonzero entry id
    // selects by entry and type, and failing that the receipt id is used.
    if (m_parametros.selecao == QLatin1String("S")) {
        bool filled = false;
        c.from = typedDate(edtDataInicial, &filled);
        c.to = typedDate(edtDataFinal, &filled);
        c.ID_CONTA_CREDITO = cboContaCorrente->currentData();
    } else if (m_parametros.idLancamento != 0) {
        c.ID_LANCAMENTO = m_parametros.idLancamento;
        c.TP_LANCAMENTO = m_parametros.tpLancamento;
    } else {
        c.ID_RECEBIMENTO = m_parametros.idRecebimento;
    }
    if (!chkTodosClientes->isChecked()) c.ID_CLIENTE = cboClientes->currentData();
    if (!chkTodosCentros->isChecked()) c.ID_CENTROCUSTO = cboCentrosCusto->currentData();
    // Only order "I" sets dueDescending; any other value, empty included, leaves it false.
    c.dueDescending = m_parametros.ordem == QLatin1String("I");
    return c;
}

bool TfrmCobrancaImpressao::btnVisualizarClick(const QString& pdfFile) {
    Context& ctx = context();
    // Both the system database and quennet are needed; without either the call returns false with
    // no message.
    if (!ctx.sistema || !ctx.quennet) return false;
    if (m_parametros.selecao == QLatin1String("S")) {
        // A date box holding a partial or impossible date is refused where it was typed.
        for (QLineEdit* e : {edtDataInicial, edtDataFinal}) {
            bool filled = false;
            // A blank box passes and only typed but invalid text is refused. The first such box
            // gets focus and nothing is read.
            if (!typedDate(e, &filled).isValid() && filled) {
                dialogs().message(QStringLiteral("Data inválida."), Dialogs::Kind::Warning);
                e->setFocus();
                return false;
            }
        }
    }
    QList<CollectionSlips::Row> rows;
    // A failed read returns false here without a message from this form.
    if (!CollectionSlips::read(ctx.sistema->connection(), criteria(), &rows)) return false;
    if (rows.isEmpty()) {
        dialogs().message(kNoReceivables);
        return false;
    }
    const QString kind = m_parametros.documento;
    // The report is chosen once, from the first row's receiving account, the document kind and the
    // delivery-receipt box, even when later rows carry other accounts.
    const SlipReportChoice choice =
        SlipReportChoice::choose(*ctx.quennet, rows.first().values.value(QStringLiteral("ID_CONTA_CREDITO")),
                                 kind, chkComprovanteEntrega->isChecked());
    if (choice.outcome == SlipReportChoice::Outcome::NotCurrentAccount) {
        dialogs().message(kBadAccount, Dialogs::Kind::Error);
        return false;
    }
    // Any outcome other than Print ends here silently; NotCurrentAccount is the only one reported
    // to the user.
    if (choice.outcome != SlipReportChoice::Outcome::Print) return false;

    MemoryPipeline pipeline(QStringLiteral("Boletos"), CollectionSlips::pipelineFields());
    // Each receivable's slip comes from its own receiving account.
    std::map<int, std::optional<SlipAccount>> accounts;
    for (const CollectionSlips::Row& r : rows) {
        // A single row without a customer stops the whole print, so nothing is printed even if
        // earlier rows were complete.
        if (!r.hasCustomer) {
            dialogs().message(kNoCustomer);
            return false;
        }
        const QVariant id = r.values.value(QStringLiteral("ID_CONTA_CREDITO"));
        // Lookups are cached by account id, including an empty result, so each account is queried
        // once. An id that does not convert to a number is keyed as 0.
        auto it = accounts.find(id.toInt());
        if (it == accounts.end())
            it = accounts.emplace(id.toInt(), CollectionSlips::bankAccount(ctx.sistema->connection(), id)).first;
        // With no account found, the slip fields are computed from a default SlipBankAccount and
        // the pipeline row gets a null account.
        const SlipAccount* account = it->second ? &*it->second : nullptr;
        const SlipFields f = ComputeSlipFields(r.receivable, kind, chkContraApresentacao->isChecked(),
                                               account ? account->slip : SlipBankAccount{}, r.customer,
                                               SlipPath::Collection);
        pipeline.addRow(CollectionSlips::pipelineRow(r, f, account));
    }
    rows.clear(); // the pipeline holds them now
    // Returns whatever the chosen report's print returns, with pdfFile passed through unchanged.
    return choice.print(ctx, this, pipeline, pdfFile);
}
