/*
 * Prints bank slips for a selection of receivables. The two ImprimirX entry points only fill a
 * Selecao and hand it to Imprimir. Imprimir streams the selected rows from CollectionSlips::read
 * and picks the report from the first row's receiving account. It writes each row, with its
 * computed slip fields, into a new work table of the scratch connection inside one transaction.
 * Once every row was seen, it either says why nothing prints or opens the work table ordered by
 * payer name and due date and prints it. The work table is dropped at the end of every call,
 * printed or not.
 */
#include "billing/relBoletos.h"

#include "billing/SlipReportChoice.h"
#include "core/Clock.h"
#include "db/Dataset.h"
#include "db/Query.h"
#include "db/TransactionScope.h"
#include "forms/Dialogs.h"
#include "reports/ReportPipeline.h"
#include "system/Context.h"
#include "system/dtmSistema.h"
#include "system/dtmTemp.h"

#include <QApplication>
#include <QSet>

#include <optional>

namespace {
const QString kNoReceivables = QStringLiteral("Não existem cobranças para serem impressas.");
const QString kBadAccount = QStringLiteral("Conta de crédito não cadastrada corretamente.");
const QString kNoCustomer = QStringLiteral("Não foi possível imprimir esse boleto");
} // namespace

TrelBoletos::TrelBoletos(Context& context, QWidget* parent)
    : TmstMaster(context, QStringLiteral("TrelBoletos"), parent, {0}, false) {
    setObjectName(QStringLiteral("TrelBoletos"));
    setWindowTitle(QStringLiteral("Impressão de Boletos"));
}

// Scans QApplication's top-level widgets and returns the first that is a TrelBoletos, or null when
// none is.
TrelBoletos* TrelBoletos::find() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* r = qobject_cast<TrelBoletos*>(w)) return r;
    return nullptr;
}

bool TrelBoletos::ImprimirRecebimentos(const QList<int>& ids, const QString& pdfFile) {
    Selecao s;
    s.criteria.receivables = ids;
    // An empty list is refused here, before any query, with the same message Imprimir gives when a
    // selection finds no rows.
    if (ids.isEmpty()) {
        dialogs().message(kNoReceivables);
        return false;
    }
    return Imprimir(s, pdfFile);
}

bool TrelBoletos::ImprimirConta(const QVariant& idContaCredito, const QDate& from, const QDate& to,
                                const QString& pdfFile) {
    // Nothing is checked here; a selection that matches no receivable ends in Imprimir's
    // no-receivables message.
    Selecao s;
    s.criteria.ID_CONTA_CREDITO = idContaCredito;
    s.criteria.from = from;
    s.criteria.to = to;
    return Imprimir(s, pdfFile);
}

namespace {

// The work-table row of one selected receivable.
QVariantMap workRow(const CollectionSlips::Row& r, const SlipAccount* account,
                    const TrelBoletos::Selecao& selecao) {
    // Without an account the slip is computed from a default SlipBankAccount, and TX_CEDENTE and
    // both TX_LOCALPAGAMENTO fields come out as invalid QVariants.
    const SlipBankAccount bank = account ? account->slip : SlipBankAccount{};
    const QVariantMap none;
    const QVariantMap& a = account ? account->row : none;
    const SlipFields f = ComputeSlipFields(r.receivable, selecao.documentKind, selecao.contraApresentacao,
                                           bank, r.customer, SlipPath::BillingRun);
    const QVariantMap& v = r.values;
    QVariantMap p;
    for (const char* from : {"ID_CLIENTE", "CD_CREDITO", "TL_MENSAGENS", "TL_INSTRUCOES", "TL_OBSERVACAO",
                             "DT_EMISSAO", "DT_VENCIMENTO", "TX_DESCRICAO", "TX_REFERENCIA",
                             "NR_PARCELA", "NR_PARCELAS"})
        p.insert(QLatin1String(from), v.value(QLatin1String(from)));
    p.insert(QStringLiteral("TX_COBRANCA_NOME"), f.TX_COBRANCA_NOME);
    p.insert(QStringLiteral("TX_COBRANCA_DOCUMENTO"), f.TX_COBRANCA_DOCUMENTO);
    p.insert(QStringLiteral("TX_COBRANCA_ENDERECO"), f.TX_COBRANCA_ENDERECO);
    // The optional number becomes text, e.g. 125 -> "125"; no number gives an empty QVariant
    // rather than an empty text.
    p.insert(QStringLiteral("NR_COBRANCA_NUMERO"),
             f.NR_COBRANCA_NUMERO ? QVariant(QString::number(*f.NR_COBRANCA_NUMERO)) : QVariant());
    p.insert(QStringLiteral("TX_COBRANCA_COMPLEMENTO"), f.TX_COBRANCA_COMPLEMENTO);
    p.insert(QStringLiteral("TX_COBRANCA_BAIRRO"), f.TX_COBRANCA_BAIRRO);
    p.insert(QStringLiteral("TX_COBRANCA_CIDADE"), f.TX_COBRANCA_CIDADE);
    p.insert(QStringLiteral("TX_COBRANCA_ESTADO"), f.TX_COBRANCA_ESTADO);
    p.insert(QStringLiteral("TX_COBRANCA_CEP"), f.TX_COBRANCA_CEP);
    p.insert(QStringLiteral("CD_BANCO"), f.CD_BANCO);
    p.insert(QStringLiteral("TX_CARTEIRA"), f.TX_CARTEIRA);
    p.insert(QStringLiteral("TX_NOSSO_NUMERO"), f.TX_NOSSO_NUMERO);
    p.insert(QStringLiteral("TX_AGENCIA_CODIGO"), f.TX_AGENCIA_CODIGO);
    p.insert(QStringLiteral("TX_CODIGO_BARRAS"), f.TX_CODIGO_BARRAS);
    p.insert(QStringLiteral("TX_REPRESENTACAO"), f.TX_REPRESENTACAO);
    p.insert(QStringLiteral("TX_CODIGO_BANCO"), f.TX_CODIGO_BANCO);
    p.insert(QStringLiteral("TX_VENCIMENTO"), f.TX_VENCIMENTO);
    p.insert(QStringLiteral("TX_EXTENSO"), f.TX_EXTENSO);
    // The billing run's slips show the document value with the collection fee.
    p.insert(QStringLiteral("VL_DOCUMENTO"), f.VL_DOCUMENTO.toDouble());
    p.insert(QStringLiteral("TX_CEDENTE"), a.value(QStringLiteral("TX_TITULAR")));
    p.insert(QStringLiteral("TX_LOCALPAGAMENTO_1"), a.value(QStringLiteral("TX_LOCALPAGAMENTO_1")));
    p.insert(QStringLiteral("TX_LOCALPAGAMENTO_2"), a.value(QStringLiteral("TX_LOCALPAGAMENTO_2")));
    // CD_CLIENTE and TX_COBRANCA_SACADO stay empty.
    return p;
}

} // namespace

bool TrelBoletos::Imprimir(const Selecao& selecao, const QString& pdfFile) {
    Context& c = context();
    // Without the system, quennet or scratch module nothing is read and no message is shown.
    if (!c.sistema || !c.quennet || !c.temp) return false;
    Connection& temp = c.temp->conTemp();

    // The selection is read once, each row written to the work table as it comes. What stops
    // the print is noted on the way and told once the whole selection was seen, in this
    // order: nothing selected, a receivable without customer, the receiving account (taken
    // from the first row), the work table, a document number selected twice (the work
    // table is keyed by it: neither is left out without a word).
    int selected = 0;
    bool noCustomer = false;
    QString repeated;
    bool tableFailed = false;
    std::optional<SlipReportChoice> choice;
    std::optional<TransactionScope> scope;
    std::optional<Query> insert;
    QSet<QString> seen;
    const QStringList columns = TdtmTemp::SlipWorkTableColumns();
    // True only while the insert exists and no row so far lacked a customer or repeated a document
    // number; once it turns false, later rows are only counted and checked, so the messages still
    // see the whole selection.
    auto writing = [&] { return insert && !noCustomer && repeated.isNull(); };
    const bool read = CollectionSlips::read(
        c.sistema->connection(), selecao.criteria, [&](const CollectionSlips::Row& r) {
            // Only the first row decides the report and the account for the whole print; later
            // rows of another receiving account are written with that same account.
            if (selected++ == 0) {
                choice = SlipReportChoice::choose(*c.quennet, r.values.value(QStringLiteral("ID_CONTA_CREDITO")),
                                                  selecao.documentKind, selecao.comprovanteEntrega);
                if (choice->outcome == SlipReportChoice::Outcome::Print) {
                    // One work table per print, gone again once its report is closed.
                    m_workTable = c.temp->CreateSlipWorkTable(Clock::now());
                    // An empty name means the table was not created; no insert is prepared then,
                    // so writing() stays false for every row.
                    tableFailed = m_workTable.isEmpty();
                    if (!tableFailed) {
                        QStringList params;
                        // Each column gets a placeholder of its own name, e.g. ID_CLIENTE ->
                        // :ID_CLIENTE, which the bind loop fills by column name.
                        for (const QString& col : columns) params << QLatin1Char(':') + col;
                        scope.emplace(temp);
                        insert.emplace(temp, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                 .arg(m_workTable, columns.join(QStringLiteral(", ")),
                                                      params.join(QStringLiteral(", "))));
                        if (!insert->prepare()) return false;
                    }
                }
            }
            if (!r.hasCustomer) noCustomer = true;
            // Only the first repeated number is kept for the message: rows A, B, A, B leave
            // repeated as A.
            if (seen.contains(r.receivable.CD_CREDITO) && repeated.isNull())
                repeated = r.receivable.CD_CREDITO;
            seen.insert(r.receivable.CD_CREDITO);
            if (!writing()) return true; // the rest is only looked at
            // choice is set here: it was assigned on the first row, and writing() needs an insert,
            // which exists only when that choice was Print.
            const QVariantMap p = workRow(r, choice->account ? &*choice->account : nullptr, selecao);
            insert->clearBindings();
            // Work-table columns that workRow does not fill are bound to an invalid QVariant; keys
            // of p that are no column are not written.
            for (const QString& col : columns) insert->bind(col, p.value(col));
            return insert->exec();
        });
    // scope is only dereferenced when writing() holds, which needs insert and so the scope
    // emplaced just before it; a missing customer or a repeat leaves filled false and the writes
    // uncommitted.
    const bool filled = read && writing() && scope->commit();
    // The insert is released before the scope ends, so the query is gone when uncommitted work is
    // rolled back.
    insert.reset();
    scope.reset(); // what was not committed is rolled back

    bool printed = false;
    if (!read) {
        // The database refused; its error handler has spoken.
    } else if (selected == 0) {
        dialogs().message(kNoReceivables);
    } else if (noCustomer) {
        dialogs().message(kNoCustomer);
    } else if (choice->outcome == SlipReportChoice::Outcome::NotCurrentAccount) {
        dialogs().message(kBadAccount, Dialogs::Kind::Error);
    } else if (choice->outcome != SlipReportChoice::Outcome::Print) {
        // The account prints no collection document.
    } else if (tableFailed) {
        dialogs().message(QStringLiteral("Não foi possível criar a tabela de impressão dos boletos "
                                         "no banco de dados temporário."),
                          Dialogs::Kind::Error);
    } else if (!repeated.isNull()) {
        // With document 123 repeated this reads kNoCustomer followed by ": o documento 123 está em
        // mais de uma cobrança.".
        dialogs().message(kNoCustomer + QStringLiteral(": o documento ") + repeated +
                              QStringLiteral(" está em mais de uma cobrança."),
                          Dialogs::Kind::Error);
    } else if (filled) {
        Dataset work(temp);
        // The customer's name under the name the documents print it by.
        work.setSql(QStringLiteral("SELECT W.*, W.TX_COBRANCA_NOME AS TX_NOME FROM %1 W "
                                   "ORDER BY W.TX_COBRANCA_NOME, W.DT_VENCIMENTO")
                        .arg(m_workTable));
        if (work.open()) {
            DatasetPipeline pipeline(QStringLiteral("Boletos"), work);
            printed = choice->print(c, parentWidget(), pipeline, pdfFile);
            work.close();
        }
    }
    // The drop runs after choice->print has returned, on every path that created the table, and
    // clearing the name keeps workTable() empty between prints.
    if (!m_workTable.isEmpty()) c.temp->DropSlipWorkTable(m_workTable);
    m_workTable.clear();
    return printed;
}
