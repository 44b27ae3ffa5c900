#pragma once
#include "billing/BankCollection.h"

#include <QDialog>

class FieldValuePipeline;
class MemoryPipeline;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
struct Context;
struct ReportTemplate;

// "Retorno de Cobrança": opens the bank's return file of a bank account, shows every title it
// names with its occurrence and the receivable it matches, and settles the paid ones on
// "Processar". "Relatório de Retorno" prints what the file held and what became of it.
class TfrmRetornoCobranca : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRetornoCobranca(Context& context, QWidget* parent = nullptr);

    QComboBox* cmbContas;
    QPushButton* btnAbrir;
    QLabel* lblArquivo;
    QTableWidget* grdRetorno;
    QPushButton* btnProcessar;
    QPushButton* btnRelatorio;
    QPushButton* btnFechar;

    void btnAbrirClick();
    void btnProcessarClick();
    void btnRelatorioClick();

    const BankCollection::ReturnPreview& preview() const { return m_preview; }

    // The built-in layout of "Relatório de Retorno" (pipelines "Retorno" and "Arquivo").
    static ReportTemplate builtInReport();
    // The report's data: one row per title of the file, and the file's description.
    void reportData(MemoryPipeline& rows, FieldValuePipeline& file) const;
    static QStringList reportFields();

private:
    void load(const QString& fileName);
    void showRows();

    Context& m_context;
    BankCollection m_collection;
    QList<BankCollection::Account> m_accounts;
    BankCollection::Account m_account;
    BankCollection::ReturnPreview m_preview;
    QString m_fileName;
    bool m_processed = false;
};
