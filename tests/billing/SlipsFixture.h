/*
 * A Google Test fixture that extends QuennetFixture with a fresh scratch database, a TdtmTemp on
 * it, the billing windows in a registry and a Context that points at all of them. It also seeds
 * two chart-of-accounts rows, an Itaú bank account, a cash account and one customer. Tests add
 * receivables with `receivable` after SetUp has run, because each receivable is debited to
 * `customerAccount`, which SetUp fills. The other helpers drive a modal report viewer into a PDF
 * file and read that file back through the external tools pdftotext, pdfinfo, pdftoppm and
 * zbarimg.
 */
#pragma once
#include "billing/BillingWindows.h"
#include "finance/QuennetFixture.h"
#include "forms/WindowRegistry.h"
#include "reports/frmVisualizarRelatorio.h"
#include "system/Context.h"
#include "system/dtmTemp.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <functional>

// The financial module on a fresh database with a scratch database, an Itaú bank account
// (portfolio 109, agency 0057, account 12345-7) and a cash account among the current
// accounts, and one customer with a billing address and a mother.
class SlipsFixture : public QuennetFixture {
protected:
    static constexpr int kBankAccount = 9001; // ID_PLANOCONTA of the bank account
    static constexpr int kCashAccount = 9002; // ID_PLANOCONTA of the cash account

    void SetUp() override {
        QuennetFixture::SetUp();
        // Stops here when the base SetUp failed fatally, since every step below uses the `sistema`
        // and `quennet` it builds.
        if (HasFatalFailure()) return;
        // The path is set before the TdtmTemp is constructed and before DataModuleCreate runs.
        sistema->TempDatabasePath = testdb::freshTempDatabase(QStringLiteral("slips_temp"));
        temp = std::make_unique<TdtmTemp>(*sistema);
        ASSERT_TRUE(temp->DataModuleCreate());
        BillingWindows::registerAll(windows);
        // Context stores raw pointers to fixture-owned objects, so windows built from it must not
        // outlive the fixture.
        context.dialogs = &dialogs;
        context.sistema = sistema.get();
        context.quennet = quennet.get();
        context.temp = temp.get();
        context.windows = &windows;

        // One statement serves both accounts; both are inserted with TP_CONTACORRENTE 'S' and
        // TP_SITUACAO 'A'.
        const char* plano =
            "INSERT INTO CTR_PLANOCONTAS (ID_PLANOCONTA, TX_TITULO, CD_CLASSIFICACAO, TP_CONTA, "
            "TP_GRUPO, TP_CONTACORRENTE, TP_SITUACAO) VALUES (:ID, :T, :C, 'A', 'A', 'S', 'A')";
        ASSERT_TRUE(exec(QLatin1String(plano), {{"ID", kBankAccount}, {"T", "Itaú Centro"}, {"C", "1.1.02"}}));
        ASSERT_TRUE(exec(QLatin1String(plano), {{"ID", kCashAccount}, {"T", "Caixa Loja"}, {"C", "1.1.01"}}));
        // TP_COBRANCA 'B' and VL_COBRANCA 0 are only starting values; tests change them with
        // UPDATE.
        ASSERT_TRUE(exec(QStringLiteral(
            "INSERT INTO CTR_CONTASBANCARIAS (ID_CONTABANCARIA, TX_DESCRICAO, ID_PLANOCONTA, TP_SITUACAO, "
            "TX_TITULAR, TX_BANCO, CD_BANCO, CD_BANCO_DV, CD_AGENCIA, CD_AGENCIA_DV, CD_CONTA, CD_CONTA_DV, "
            "CD_CONVENIO, TP_COBRANCA, VL_COBRANCA, CD_COBRANCA, TX_LOCALPAGAMENTO_1, TX_LOCALPAGAMENTO_2) "
            "VALUES (1, 'Itaú Centro', :P, 'A', 'Oficina Mecânica Ação Ltda', 'Banco Itaú S.A.', '341', '7', "
            "'0057', '', '12345', '7', '', 'B', 0, '341-109', 'ATÉ O VENCIMENTO PAGUE EM QUALQUER BANCO', "
            "'APÓS O VENCIMENTO SOMENTE NO ITAÚ')"),
            {{"P", kBankAccount}}));
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO CTR_CONTASCAIXA (ID_CONTACAIXA, TX_DESCRICAO, ID_PLANOCONTA, "
                                        "TP_SITUACAO) VALUES (1, 'Caixa Loja', :P, 'A')"),
                         {{"P", kCashAccount}}));
        // Customers saved as the customer window saves them: with their mirror account.
        quennet->AccountSyncMode = QStringLiteral("C");
        // TP_COB_PRINCIPAL 'N', the separate billing address and the mother's data let a test tell
        // which name and address a print used.
        ASSERT_TRUE(newCustomer(QStringLiteral("José Araújo Comércio"),
                                {{"TP_CLIENTE", "J"},
                                 {"TX_CNPJ", "11.222.333/0001-81"},
                                 {"TP_COB_PRINCIPAL", "N"},
                                 {"TX_ENDERECO", "Rua do Comércio"},
                                 {"TX_COB_ENDERECO", "Rua das Acácias"},
                                 {"NR_COB_NUMERO", 120},
                                 {"TX_COB_BAIRRO", "Centro"},
                                 {"TX_COB_CIDADE", "Campinas"},
                                 {"TX_COB_ESTADO", "SP"},
                                 {"TX_COB_CEP", "13010-000"},
                                 {"TX_MAE_NOME", "Helena Araújo"},
                                 {"TX_MAE_CPF", "111.444.777-35"},
                                 {"TX_MAE_ENDERECO", "Av. Brasil 55"},
                                 {"TX_MAE_CIDADE", "Sorocaba"}}));
        // Reads the keys from the current row of `tblClientes` as newCustomer leaves it.
        customer = quennet->tblClientes.value(QStringLiteral("ID_CLIENTE")).toInt();
        customerAccount = quennet->tblClientes.value(QStringLiteral("ID_PLANOCONTA")).toInt();
        // Clears setup messages so each test's `lastText` checks see only its own dialogs.
        dialogs.clear();
    }
    // Resetting here frees `temp` before `context` and `windows`, which are declared after it and
    // would otherwise be destroyed first.
    ~SlipsFixture() override { temp.reset(); }

    // An open receivable of the customer, received through `account`; returns its key.
    int receivable(const QString& document, const QDate& due, double value, const QVariantMap& more = {},
                   int account = kBankAccount) {
        // Keys start at 501 and rise by one per call within a fixture instance.
        const int id = ++m_nextReceivable;
        // The debit account is read at call time, so a test that reassigns `customerAccount` gets
        // its later receivables billed to that other customer.
        QVariantMap v{{"ID_RECEBIMENTO", id},
                      {"TP_RECEBIMENTO", "R"},
                      {"TP_SITUACAO", "A"},
                      {"TP_LANCAMENTO", "SRV"},
                      {"ID_LANCAMENTO", 77},
                      {"CD_CREDITO", document},
                      {"DT_EMISSAO", QDate(2010, 7, 1)},
                      {"DT_VENCIMENTO", due},
                      {"VL_DOCUMENTO", value},
                      {"NR_PARCELA", 1},
                      {"NR_PARCELAS", 3},
                      {"TX_DESCRICAO", "Manutenção mensal"},
                      {"TX_REFERENCIA", "07/2010"},
                      {"TL_INSTRUCOES", "NÃO RECEBER APÓS 30 DIAS DO VENCIMENTO"},
                      {"TL_MENSAGENS", "NOTA FISCAL Nº 00042"},
                      {"ID_CONTA_CREDITO", account},
                      {"ID_CONTA_DEBITO", customerAccount}};
        // QVariantMap::insert replaces an existing key, so `more` can override a default, e.g.
        // NR_PARCELA 2, or add a column.
        for (auto it = more.cbegin(); it != more.cend(); ++it) v.insert(it.key(), it.value());
        // Columns and `:name` parameters come from the same pass over one map, so their positions
        // always match.
        QStringList cols, params;
        for (auto it = v.cbegin(); it != v.cend(); ++it) {
            cols << it.key();
            params << QLatin1Char(':') + it.key();
        }
        // EXPECT rather than ASSERT, so a failed insert logs the database error and still returns
        // the key.
        EXPECT_TRUE(exec(QStringLiteral("INSERT INTO CTR_RECEBIMENTOS (%1) VALUES (%2)")
                             .arg(cols.join(','), params.join(',')),
                         v))
            << sistema->connection().lastError().text().toStdString();
        return id;
    }

    QString file(const QString& name) const { return folder.path() + QLatin1Char('/') + name; }

    // Runs `action`, which opens the report viewer; writes what the viewer shows to `pdf`
    // and closes it. False when no viewer came.
    bool throughViewer(const std::function<void()>& action, const QString& pdf, QString* title = nullptr) {
        bool seen = false;
        // The timer fires inside the modal event loop that `action` enters when it opens the
        // viewer. Closing the viewer ends that loop and lets `action` return.
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* v = qobject_cast<TfrmVisualizarRelatorio*>(QApplication::activeModalWidget());
            // Waits until the active modal widget is the viewer and it has finished rendering at
            // least one page.
            if (!v || v->isBusy() || v->pageCount() == 0) return;
            seen = true;
            if (title) *title = v->windowTitle();
            v->document().writePdf(pdf);
            v->close();
        });
        poll.start();
        action();
        poll.stop();
        // False when `action` returned and no rendered viewer was ever seen.
        return seen;
    }

    static QString pdfText(const QString& pdf) {
        // KESTREL_KEEP_PDF=folder keeps a copy of every document read, for looking at.
        const QString keep = qEnvironmentVariable("KESTREL_KEEP_PDF");
        // The counter is static, so copies get distinct numbers across all tests in the process.
        static int kept = 0;
        if (!keep.isEmpty())
            QFile::copy(pdf, QStringLiteral("%1/%2-%3").arg(keep).arg(++kept).arg(QFileInfo(pdf).fileName()));
        QProcess p;
        // `-raw` keeps text in content-stream order, and `-` sends it to standard output.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
        // On a timeout or a missing tool, whatever output exists is returned, possibly an empty
        // string.
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    int pdfPages(const QString& pdf) {
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        info.waitForFinished(30000);
        // Takes the number after "Pages:" and returns 0 when no such line appears.
        for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split('\n'))
            if (line.startsWith(QLatin1String("Pages:"))) return line.mid(6).trimmed().toInt();
        return 0;
    }
    // The Interleaved 2 of 5 codes a barcode reader finds on the first page at 300 dpi.
    QStringList barcodesRead(const QString& pdf) {
        QProcess ppm;
        // Renders only page 1. `-singlefile` omits the page suffix, so the image lands at
        // `page.png`.
        ppm.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                                               QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                               QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                                               file(QStringLiteral("page"))});
        ppm.waitForFinished(60000);
        QProcess zbar;
        zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), file(QStringLiteral("page.png"))});
        zbar.waitForFinished(60000);
        QStringList out;
        for (const QString& line : QString::fromUtf8(zbar.readAllStandardOutput()).split('\n'))
            if (line.startsWith(QLatin1String("I2/5:"))) out << line.mid(5).trimmed();
        return out;
    }
    int storedTemplates(const QString& name) {
        // Counts SIS_RELATORIOS rows stored under that report name.
        return count(QStringLiteral("SIS_RELATORIOS"), QStringLiteral("TX_RELATORIO = :N"), {{"N", name}});
    }

    std::unique_ptr<TdtmTemp> temp;
    WindowRegistry windows;
    Context context;
    int customer = 0;
    int customerAccount = 0;

private:
    int m_nextReceivable = 500;
};
