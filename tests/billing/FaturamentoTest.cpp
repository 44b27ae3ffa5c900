// The billing run through its window: the month typed in "Referência", the receivables of
// every active contract, the account numbers, the slip messages, the log, the question
// before a month is billed twice, a cancelled run and the slips printed per bank account.
#include "services/ContractsData.h"
#include "services/KestrelFixture.h"

#include "billing/BillingWindows.h"
#include "billing/frmFaturamento.h"
#include "db/Query.h"
#include "shell/frmGauge.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

struct Printed {
    int account;
    QList<int> receivables;
};

class FaturamentoTest : public KestrelFixture {
protected:
    void SetUp() override {
        KestrelFixture::SetUp();
        ASSERT_TRUE(contractsdata::seed(sistema->connection()));
        // Interest 1 % a day, fine 2 %, daily discount 0.5 %, fixed discount 1.5 %.
        ASSERT_TRUE(exec(QStringLiteral("UPDATE CTR_CONFIGURACAO SET PR_JUROS = 1, PR_MULTA = 2, "
                                        "PR_DESCONTO_DIA = 0.5, PR_DESCONTO_FIXO = 1.5")));
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO CTR_MENSAGENS (ID_MENSAGEM, TX_MENSAGEM, TP_MES) VALUES "
                                        "(1, 'OBRIGADO PELA PREFERENCIA', 'TD')")));
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO CTR_MENSAGENS (ID_MENSAGEM, TX_MENSAGEM, TP_MES) VALUES "
                                        "(2, 'FELIZ ANIVERSARIO', 'AN')")));
        // Two bank contracts, one on an account of no kind, one with no value, one without
        // a first due date, one on the cash account and a cancelled one.
        const char* const contracts[] = {
            "(1, 'K1', 1, 'A', 150, '2023-05-31', 600, 1)", "(2, 'K2', 1, 'A', 100, '2023-01-30', 600, 1)",
            "(3, 'K3', 1, 'A', 90, '2023-01-10', 800, 2)",  "(4, 'K4', 1, 'A', 0, '2023-01-10', 600, 1)",
            "(5, 'K5', 1, 'A', 60, NULL, 600, 1)",          "(6, 'K6', 1, 'A', 70, '2023-01-15', 700, 2)",
            "(7, 'K7', 1, 'X', 500, '2023-01-15', 600, 1)"};
        for (const char* values : contracts)
            ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SRV_CONTRATOS (ID_CONTRATO, CD_CONTRATO, ID_CLIENTE, "
                                            "TP_SITUACAO, VL_MENSAL, DT_VENCIMENTO, ID_CONTA_CREDITO, "
                                            "ID_FORMARECEBIMENTO) VALUES ") +
                             QLatin1String(values)));
        BillingWindows::registerAll(windows, [this](Context&, int account, const QList<int>& ids, QWidget*) {
            printed.append({account, ids});
        });
    }
    void TearDown() override {
        w.reset();
        KestrelFixture::TearDown();
    }

    TfrmFaturamento* open() {
        w.reset(qobject_cast<TfrmFaturamento*>(windows.create(QStringLiteral("TfrmFaturamento"), context, nullptr)));
        if (w) {
            w->show();
            QApplication::setActiveWindow(w.get());
            QApplication::processEvents();
        }
        return w.get();
    }
    // Types the month into "Referência" and clicks "Gerar Faturamento".
    void bill(const QString& digits) {
        w->edtReferencia->setFocus();
        w->edtReferencia->selectAll();
        QTest::keyClick(w->edtReferencia, Qt::Key_Delete);
        w->edtReferencia->setCursorPosition(0);
        QTest::keyClicks(w->edtReferencia, digits);
        QTest::mouseClick(w->btnGerarFaturamento, Qt::LeftButton);
        QApplication::processEvents();
    }
    QVariant of(const QString& contract, const QString& reference, const char* column) {
        return scalar(QStringLiteral("SELECT R.%1 FROM CTR_RECEBIMENTOS R JOIN SRV_CONTRATOS C ON "
                                     "C.ID_CONTA_CREDITO = R.ID_CONTA_CREDITO AND C.VL_MENSAL = R.VL_DOCUMENTO "
                                     "WHERE C.CD_CONTRATO = :K AND R.TX_REFERENCIA = :R")
                          .arg(QLatin1String(column)),
                      {{"K", contract}, {"R", reference}});
    }
    QString number(const char* table) {
        return scalar(QStringLiteral("SELECT CD_DOCUMENTO FROM %1").arg(QLatin1String(table))).toString();
    }

    std::unique_ptr<TfrmFaturamento> w;
    QList<Printed> printed;
};

TEST_F(FaturamentoTest, BillsEveryActiveContractOfTheMonthWithItsNumberMessagesAndLog) {
    ASSERT_TRUE(open());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Faturamento"));
    bill(QStringLiteral("012024"));
    EXPECT_EQ(dialogs.texts().join('|'), QString());
    // K1, K2, K3 and K6: no value, no first due date and cancelled contracts write nothing.
    EXPECT_EQ(count(QStringLiteral("CTR_RECEBIMENTOS")), 4);
    EXPECT_EQ(count(QStringLiteral("CTR_RECEBIMENTOS"),
                    QStringLiteral("TP_LANCAMENTO = 'CTR' AND TP_RECEBIMENTO = 'R' AND TP_SITUACAO = 'A' AND "
                                   "ID_LANCAMENTO = ID_RECEBIMENTO AND TX_DESCRICAO = 'SERVIÇOS JANEIRO/2024' AND "
                                   "DT_EMISSAO = '2025-03-10' AND ID_CONTA_DEBITO = 500 AND PR_BOLETO_JUROS = 1 AND "
                                   "PR_BOLETO_MULTA = 2 AND ID_USUARIO = 7")),
              4);
    // The run's keys were drawn as one block: the next key follows them.
    EXPECT_EQ(sistema->GetNextId(QStringLiteral("CTR_RECEBIMENTOS")),
              scalar(QStringLiteral("SELECT MAX(ID_RECEBIMENTO) FROM CTR_RECEBIMENTOS")).toInt() + 1);
    // The billing date is February: 31 and 30 become 28, also in a leap year.
    EXPECT_EQ(of("K1", "01/2024", "DT_VENCIMENTO").toDate(), QDate(2024, 2, 28));
    EXPECT_EQ(of("K2", "01/2024", "DT_VENCIMENTO").toDate(), QDate(2024, 2, 28));
    EXPECT_EQ(of("K6", "01/2024", "DT_VENCIMENTO").toDate(), QDate(2024, 2, 15));
    // Bank contracts numbered from the bank account, with their slip fee and messages.
    EXPECT_EQ(of("K1", "01/2024", "CD_CREDITO").toString(), QStringLiteral("00042"));
    EXPECT_EQ(of("K2", "01/2024", "CD_CREDITO").toString(), QStringLiteral("00043"));
    EXPECT_DOUBLE_EQ(of("K1", "01/2024", "VL_BOLETO_TAXA").toDouble(), 2.5);
    EXPECT_EQ(number("CTR_CONTASBANCARIAS"), QStringLiteral("00043"));
    const QString messages = of("K1", "01/2024", "TL_MENSAGENS").toString();
    EXPECT_TRUE(messages.startsWith(QStringLiteral("OBRIGADO PELA PREFERENCIA\r") +
                                    QStringLiteral("APÓS VENCIMENTO COBRAR R$ 1,50 POR DIA DE ATRASO\r") +
                                    QStringLiteral("APOS VENCIMENTO COBRAR MULTA DE R$ 3,00\r")))
        << messages.toStdString();
    EXPECT_FALSE(messages.contains(QStringLiteral("ATÉ"))); // discount mode "0": no fixed-discount line
    EXPECT_FALSE(messages.contains(QStringLiteral("ANIVERSARIO"))); // born in March, due in February
    // An account of no kind: no number, no messages; the cash account numbers its own.
    EXPECT_TRUE(of("K3", "01/2024", "CD_CREDITO").isNull());
    EXPECT_TRUE(of("K3", "01/2024", "TL_MENSAGENS").isNull());
    EXPECT_EQ(of("K6", "01/2024", "CD_CREDITO").toString(), QStringLiteral("00011"));
    EXPECT_TRUE(of("K6", "01/2024", "TL_MENSAGENS").isNull());
    EXPECT_EQ(number("CTR_CONTASCAIXA"), QStringLiteral("00011"));

    const QStringList log = w->mmoLog->toPlainText().split(QLatin1Char('\n'));
    EXPECT_EQ(log,
              (QStringList{"CLIENTE UM - 28/02/2024 - 150,00", "CLIENTE UM - 28/02/2024 - 100,00",
                           "CLIENTE UM - 10/02/2024 - 90,00",
                           QString::fromUtf8("CLIENTE UM - contrato K5 sem primeiro vencimento: não faturado"),
                           "CLIENTE UM - 15/02/2024 - 70,00",
                           QString::fromUtf8("4 contrato(s) faturado(s), 1 sem primeiro vencimento não faturado(s)."),
                           "Boletos a imprimir - BANCO ALFA: 2 (00042, 00043)"}))
        << w->mmoLog->toPlainText().toStdString();
    // One preview for the bank account, with both of its slips.
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].account, 1);
    EXPECT_EQ(printed[0].receivables.size(), 2);

    // 02/2024 from 31/05: due 30/03 (March has 31, which becomes 30); the birthday month.
    bill(QStringLiteral("022024"));
    EXPECT_EQ(of("K1", "02/2024", "DT_VENCIMENTO").toDate(), QDate(2024, 3, 30));
    EXPECT_EQ(of("K1", "02/2024", "TX_DESCRICAO").toString(), QStringLiteral("SERVIÇOS FEVEREIRO/2024"));
    EXPECT_TRUE(of("K1", "02/2024", "TL_MENSAGENS").toString().contains(QStringLiteral("FELIZ ANIVERSARIO\r")));
    EXPECT_EQ(of("K1", "02/2024", "CD_CREDITO").toString(), QStringLiteral("00044"));
    // 12/2024 bills into January of the next year.
    bill(QStringLiteral("122024"));
    EXPECT_EQ(of("K1", "12/2024", "DT_VENCIMENTO").toDate(), QDate(2025, 1, 30));
    EXPECT_EQ(of("K1", "12/2024", "TX_DESCRICAO").toString(), QStringLiteral("SERVIÇOS DEZEMBRO/2024"));
    EXPECT_EQ(dialogs.texts().join('|'), QString());
}

// The log names the slips of each receiving account (printed by the slip window, which this
// test has not created).
TEST_F(FaturamentoTest, TheLogNamesTheSlipsOfEachAccount) {
    WindowRegistry plain;
    BillingWindows::registerAll(plain);
    w.reset(qobject_cast<TfrmFaturamento*>(plain.create(QStringLiteral("TfrmFaturamento"), context, nullptr)));
    ASSERT_TRUE(w);
    w->show();
    bill(QStringLiteral("032025"));
    EXPECT_TRUE(w->mmoLog->toPlainText().endsWith(QStringLiteral("Boletos a imprimir - BANCO ALFA: 2 (00042, 00043)")))
        << w->mmoLog->toPlainText().toStdString();
}

TEST_F(FaturamentoTest, ABadMonthASecondRunAndACancelledRunWriteNothing) {
    ASSERT_TRUE(open());
    const QString refused =
        QStringLiteral("Referência inválida: informe o mês (01 a 12) e o ano do faturamento, como mm/aaaa.");
    for (const char* typed : {"", "002024", "132024", "03"}) {
        SCOPED_TRACE(typed);
        dialogs.clear();
        bill(QLatin1String(typed));
        EXPECT_EQ(dialogs.texts().join('|'), refused);
    }
    EXPECT_EQ(count(QStringLiteral("CTR_RECEBIMENTOS")), 0);

    bill(QStringLiteral("032025"));
    ASSERT_EQ(count(QStringLiteral("CTR_RECEBIMENTOS")), 4);
    // The month again: asked first; No changes nothing.
    dialogs.clear();
    dialogs.answers.enqueue(false);
    bill(QStringLiteral("032025"));
    EXPECT_EQ(dialogs.texts().join('|'),
              QStringLiteral("O faturamento de 03/2025 já foi gerado (4 cobranças). Deseja gerar novamente?"));
    EXPECT_EQ(count(QStringLiteral("CTR_RECEBIMENTOS")), 4);
    EXPECT_EQ(number("CTR_CONTASBANCARIAS"), QStringLiteral("00043"));

    // A run cancelled from its progress window: nothing written, the numbers untouched.
    windows.add(QStringLiteral("TfrmGauge"),
                [](Context&, QWidget* parent, const QVariant&) { return new TfrmGauge(parent); });
    QString shownInGauge;
    QTimer::singleShot(0, [&shownInGauge] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* g = qobject_cast<TfrmGauge*>(top); g && g->isVisible()) {
                shownInGauge = g->txtMensagem->text();
                if (auto* cancel = g->findChild<QPushButton*>(QStringLiteral("btnCancelar")))
                    QTest::mouseClick(cancel, Qt::LeftButton);
            }
    });
    dialogs.clear();
    bill(QStringLiteral("042025"));
    EXPECT_EQ(shownInGauge, QStringLiteral("Contrato 1 de 6\nCLIENTE UM"));
    EXPECT_EQ(dialogs.texts().join('|'), QStringLiteral("Faturamento cancelado. Nenhuma cobrança foi gravada."));
    EXPECT_EQ(count(QStringLiteral("CTR_RECEBIMENTOS")), 4);
    EXPECT_EQ(number("CTR_CONTASBANCARIAS"), QStringLiteral("00043"));
    EXPECT_EQ(number("CTR_CONTASCAIXA"), QStringLiteral("00011"));

    // Run to its end with the progress window, the same month: billed.
    bill(QStringLiteral("042025"));
    EXPECT_EQ(count(QStringLiteral("CTR_RECEBIMENTOS"), QStringLiteral("TX_REFERENCIA = '04/2025'")), 4);
    EXPECT_EQ(number("CTR_CONTASBANCARIAS"), QStringLiteral("00045"));

    // A receivable the database refuses (a cost centre that does not exist) after others were
    // written: the whole month is undone and the user is told.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SRV_CONTRATOS (ID_CONTRATO, CD_CONTRATO, ID_CLIENTE, TP_SITUACAO, "
                                    "VL_MENSAL, DT_VENCIMENTO, ID_CONTA_CREDITO, ID_FORMARECEBIMENTO, ID_CENTROCUSTO) "
                                    "VALUES (8, 'K8', 1, 'A', 40, '2023-01-20', 600, 1, 999)")));
    dialogs.clear();
    bill(QStringLiteral("052025"));
    EXPECT_TRUE(dialogs.texts().join('|').endsWith(
        QStringLiteral("Ocorreu um erro no faturamento. Nenhuma cobrança foi gravada.")))
        << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(count(QStringLiteral("CTR_RECEBIMENTOS"), QStringLiteral("TX_REFERENCIA = '05/2025'")), 0);
    EXPECT_EQ(number("CTR_CONTASBANCARIAS"), QStringLiteral("00045"));
    EXPECT_EQ(number("CTR_CONTASCAIXA"), QStringLiteral("00012"));
}

} // namespace
