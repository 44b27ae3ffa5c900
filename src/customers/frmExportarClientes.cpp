/*
 * Dialog that exports the customers matching the given criteria, either as an e-mail list or as
 * the full register. The constructor builds two radio-button groups, with Excel and the e-mail
 * list preselected; format() and kind() read those buttons. btnExportarClick checks the criteria,
 * asks for a file name, calls CustomerExport::write on the system's connection, and closes the
 * dialog only when the file was written.
 */
#include "customers/frmExportarClientes.h"

#include "forms/Dialogs.h"
#include "system/Context.h"
#include "system/dtmSistema.h"

#include <QCursor>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmExportarClientes::TfrmExportarClientes(Context& context, QWidget* parent,
                                           const CustomerCriteria& criteria)
    : QDialog(parent), m_context(context), m_criteria(criteria) {
    setObjectName(QStringLiteral("frmExportarClientes"));
    setWindowTitle(QStringLiteral("Exportar Cadastro Excel"));
    setModal(true);

    // Radio buttons with the same parent are mutually exclusive, so each group box holds its own
    // independent choice.
    auto* grpFormato = new QGroupBox(QStringLiteral(" Formato "), this);
    grpFormato->setObjectName(QStringLiteral("grpFormato"));
    rbExcel = new QRadioButton(QStringLiteral("Excel"), grpFormato);
    rbCsvVirgula = new QRadioButton(QStringLiteral("CSV (,)"), grpFormato);
    rbCsvPontoVirgula = new QRadioButton(QStringLiteral("CSV (;)"), grpFormato);
    rbExcel->setChecked(true);
    auto* formato = new QVBoxLayout(grpFormato);
    formato->addWidget(rbExcel);
    formato->addWidget(rbCsvVirgula);
    formato->addWidget(rbCsvPontoVirgula);

    auto* grpTipo = new QGroupBox(QStringLiteral(" Tipo "), this);
    grpTipo->setObjectName(QStringLiteral("grpTipo"));
    rbListaEmails = new QRadioButton(QStringLiteral("Lista de E-Mails"), grpTipo);
    rbCadastroCompleto = new QRadioButton(QStringLiteral("Cadastro Completo"), grpTipo);
    rbListaEmails->setChecked(true);
    auto* tipo = new QVBoxLayout(grpTipo);
    tipo->addWidget(rbListaEmails);
    tipo->addWidget(rbCadastroCompleto);
    tipo->addStretch();

    btnExportar = new QPushButton(QStringLiteral("Exportar"), this);
    btnExportar->setObjectName(QStringLiteral("btnExportar"));
    // Enter presses Exportar.
    btnExportar->setDefault(true);
    connect(btnExportar, &QPushButton::clicked, this, &TfrmExportarClientes::btnExportarClick);

    auto* groups = new QHBoxLayout;
    groups->addWidget(grpFormato);
    groups->addWidget(grpTipo);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnExportar);
    auto* main = new QVBoxLayout(this);
    main->addLayout(groups);
    main->addLayout(buttons);
}

// Excel is the answer whenever neither CSV button is checked.
CustomerExport::Format TfrmExportarClientes::format() const {
    if (rbCsvVirgula->isChecked()) return CustomerExport::Format::CsvComma;
    if (rbCsvPontoVirgula->isChecked()) return CustomerExport::Format::CsvSemicolon;
    return CustomerExport::Format::Excel;
}

CustomerExport::Kind TfrmExportarClientes::kind() const {
    return rbCadastroCompleto->isChecked() ? CustomerExport::Kind::FullRegister
                                           : CustomerExport::Kind::EmailList;
}

void TfrmExportarClientes::btnExportarClick() {
    Dialogs& dialogs = *m_context.dialogs;
    // A criterion the database could not take is refused before a file is asked for.
    const CustomerSelectionSql selection = CustomerSelection::build(m_criteria);
    if (!selection.ok) {
        dialogs.message(selection.error, Dialogs::Kind::Warning);
        return;
    }
    const CustomerExport::Format chosen = format();
    // The extension serves both the suggested name "clientes.<ext>" and the suffix added to a name
    // typed without one.
    const QString extension = CustomerExport::extension(chosen);
    const QString filter = chosen == CustomerExport::Format::Excel
                               ? QStringLiteral("Planilha do Excel (*.xlsx)")
                               : QStringLiteral("Arquivo CSV (*.csv)");
    QString fileName = dialogs.saveFileName(QStringLiteral("Salvar como"), filter,
                                            QStringLiteral("clientes.") + extension);
    // An empty name means the save dialog was cancelled.
    if (fileName.isEmpty()) return;
    // The dialog's default extension: a name typed without one gets it.
    if (QFileInfo(fileName).suffix().isEmpty()) fileName += QLatin1Char('.') + extension;

    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QString message;
    const bool written = CustomerExport::write(m_context.sistema->connection(), kind(), chosen,
                                               selection, fileName, &message);
    // The cursor is restored before any message box, so the user answers it with the normal
    // cursor.
    QGuiApplication::restoreOverrideCursor();
    if (!written) {
        // A failure with an empty message shows no dialog here.
        if (!message.isEmpty()) dialogs.message(message, Dialogs::Kind::Error);
        return;
    }
    // The dialog closes only after a successful write; after a failure it stays open for another
    // try.
    accept();
}
