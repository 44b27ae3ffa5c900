#pragma once
#include "billing/CollectionSlips.h"
#include "forms/mstMaster.h"

#include <QString>
#include <QVariant>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

// "Impressão de Cobrança": prints the collection documents of open receivables (slips,
// booklets, pre-printed forms, cash receipts, trade bills, delivery receipts) by the
// receiving account. The invoice's "Imprimir Boletos" opens it with the invoice's
// receivables and it prints at once; it then stays open to print again with other choices.
// Opened without parameters it selects by due-date range and current account.
class TfrmCobrancaImpressao : public TmstMaster {
    Q_OBJECT
public:
    // Set by the caller before the first print.
    struct Parametros {
        int idLancamento = 0;        // ID_LANCAMENTO of the receivables (the invoice's ID_NOTA)
        QString tpLancamento;        // their TP_LANCAMENTO ("SRV")
        int idRecebimento = 0;       // one receivable, when idLancamento is 0
        QString selecao = QStringLiteral("F"); // "F" by launch or receivable, "S" by range and account
        QString documento = QStringLiteral("C"); // "C" collection, "D" trade bill
        QString ordem;               // "I": latest due dates first
        bool imprimirAoAbrir = false; // print once as soon as the window shows

        // From the registry's argument: a map with ID_LANCAMENTO, TP_LANCAMENTO,
        // ID_RECEBIMENTO, TP_SELECAO, TP_DOCUMENTO, TP_ORDEM and IMPRIMIR; no argument
        // selects by range and account.
        static Parametros fromArgument(const QVariant& argument);
    };

    TfrmCobrancaImpressao(Context& context, QWidget* parent = nullptr,
                          const Parametros& parametros = fromNothing());

    // The invoice's entry: prints the documents of one launch at once, then stays open.
    static Parametros paraLancamento(int idLancamento, const QString& tpLancamento,
                                     const QString& documento = QStringLiteral("C"));

    const Parametros& parametros() const { return m_parametros; }

    QGroupBox* grpVencimento = nullptr;
    QLineEdit* edtDataInicial = nullptr;
    QLineEdit* edtDataFinal = nullptr;
    QCheckBox* chkContraApresentacao = nullptr;
    QGroupBox* grpClientes = nullptr;
    QCheckBox* chkTodosClientes = nullptr;
    QComboBox* cboClientes = nullptr;
    QGroupBox* grpContaCorrente = nullptr;
    QComboBox* cboContaCorrente = nullptr;
    QGroupBox* grpCentrosCusto = nullptr;
    QCheckBox* chkTodosCentros = nullptr;
    QComboBox* cboCentrosCusto = nullptr;
    QGroupBox* grpFormaRecebimento = nullptr;
    QComboBox* cboFormaRecebimento = nullptr;
    QCheckBox* chkComprovanteEntrega = nullptr;
    QPushButton* btnVisualizar = nullptr;

    // "Visualizar": selects again from the current data and previews the documents; with
    // `pdfFile` the report is written there instead. False when nothing was printed.
    bool btnVisualizarClick(const QString& pdfFile = {});

    // The criteria the window's parameters and choices give.
    SlipCriteria criteria() const;

    void FormClose() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    static Parametros fromNothing();
    void fillClientes();
    void fillContasCorrente();
    void fillCentrosCusto();
    void fillFormasRecebimento();
    // Only the active current accounts while the selector has the focus.
    void showActiveAccountsOnly(bool on);
    // The date typed in a masked box: invalid when empty or not a date.
    static QDate typedDate(const QLineEdit* edit, bool* filled);

    Parametros m_parametros;
    bool m_clientesFilled = false;
    bool m_printedOnShow = false;
    QList<bool> m_accountActive;
};
