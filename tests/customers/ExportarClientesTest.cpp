/*
 * Drives the customer export window end to end. Each test opens TfrmExportarClientes with a
 * CustomerCriteria, clicks the format and content radio buttons by caption, queues a file name for
 * the scripted save dialog and clicks Exportar, then reads the written file back. SaveDialogs
 * records the filter and suggested name the window passed, and readSheet unzips the first
 * worksheet of an .xlsx and rebuilds its cells by column letter. The fixture seeds four customers
 * and four contacts whose values exercise quoting, encoding, repeated addresses and inactive rows.
 * It also points the window's Context at the fixture's system, data module and dialogs.
 */
#include "customers/frmExportarClientes.h"
#include "finance/QuennetFixture.h"

#include "core/Win1252.h"
#include "customers/CrmWindows.h"
#include "forms/WindowRegistry.h"
#include "system/Context.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QXmlStreamReader>

namespace {

// The scripted dialogs, also keeping what the save dialog was given.
class SaveDialogs : public ScriptedDialogs {
public:
    // Set by the latest saveFileName call.
    QString suggested, filter;
    QString saveFileName(const QString& title, const QString& f, const QString& s) override {
        suggested = s;
        filter = f;
        // The answer still comes from the queued file names, so the base class decides what the
        // window receives.
        return ScriptedDialogs::saveFileName(title, f, s);
    }
};

// The cells of the first sheet of an .xlsx, row by row, as text.
QList<QStringList> readSheet(const QString& xlsx) {
    // Needs an unzip program on the path; -p writes the named member to standard output.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"),
                {QStringLiteral("-p"), xlsx, QStringLiteral("xl/worksheets/sheet1.xml")});
    EXPECT_TRUE(unzip.waitForFinished(30000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardError().toStdString();
    QList<QStringList> rows;
    QXmlStreamReader xml(unzip.readAllStandardOutput());
    // Zero-based column of the cell being read, set from each c element's reference.
    int column = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == QLatin1String("row")) {
            rows.append(QStringList());
        } else if (xml.name() == QLatin1String("c")) {
            // "A1", "R12": the letters give the column.
            const QString ref = xml.attributes().value(QLatin1String("r")).toString();
            column = 0;
            for (const QChar ch : ref) {
                if (!ch.isLetter()) break;
                // Letters are read in base 26 with A as 1. "R12" gives R = 18, and the decrement
                // below makes it 17; "AB" gives 1*26+2 = 28, then 27.
                column = column * 26 + (ch.unicode() - 'A' + 1);
            }
            --column;
        } else if ((xml.name() == QLatin1String("t") || xml.name() == QLatin1String("v")) &&
                   !rows.isEmpty()) {
            // Text from a t or v element becomes the cell at the current column. Columns skipped
            // in the XML are padded with empty strings, so values keep their position.
            QStringList& row = rows.last();
            while (row.size() <= column)
                row.append(QString());
            row[column] = xml.readElementText();
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return rows;
}

class ExportarClientesTest : public QuennetFixture {
protected:
    void SetUp() override {
        QuennetFixture::SetUp();
        ASSERT_TRUE(exec(QStringLiteral(
            "INSERT INTO CRM_SEGMENTOS (ID_SEGMENTO, TX_DESCRICAO) VALUES (1, 'Indústria')")));
        ASSERT_TRUE(exec(QStringLiteral(
            "INSERT INTO CRM_ATIVIDADES (ID_ATIVIDADE, TX_DESCRICAO) VALUES (1, 'Manutenção')")));
        // Alfa has a comma and quotes in its trade name, a number, an accented city, and a segment
        // and activity, for the full-register layout.
        ASSERT_TRUE(
            newCustomer(QStringLiteral("Alfa Ltda"), {{"TP_SITUACAO", "A"},
                                                      {"TX_EMAIL", "alfa@ex.com"},
                                                      {"TX_FANTASIA", "Alfa, \"a primeira\""},
                                                      {"NR_NUMERO", 120},
                                                      {"TX_CIDADE", "São Paulo"},
                                                      {"ID_SEGMENTO", 1},
                                                      {"ID_ATIVIDADE", 1}}));
        // newCustomer leaves tblClientes on the added row, so the new id is read from there.
        alfa = quennet->tblClientes.value(QStringLiteral("ID_CLIENTE")).toInt();
        // A semicolon in the name, which needs quoting in the semicolon CSV only.
        ASSERT_TRUE(newCustomer(QStringLiteral("José; Filho"),
                                {{"TP_SITUACAO", "A"}, {"TX_EMAIL", "jose@ex.com"}}));
        // No e-mail, and a CRLF inside a field.
        ASSERT_TRUE(newCustomer(QStringLiteral("Sem Email"),
                                {{"TP_SITUACAO", "A"}, {"TX_FANTASIA", "linha\r\nnova"}}));
        ASSERT_TRUE(newCustomer(QStringLiteral("Inativo"),
                                {{"TP_SITUACAO", "I"}, {"TX_EMAIL", "ina@ex.com"}}));
        const int inativo = quennet->tblClientes.value(QStringLiteral("ID_CLIENTE")).toInt();
        // Contacts: one with its customer's address, one of its own, one without, one of
        // an inactive customer.
        int id = 0;
        // Contacts get ids 1 to 4 in this order.
        for (const auto& [cliente, email] :
             {std::pair{alfa, "alfa@ex.com"}, std::pair{alfa, "compras@ex.com"},
              std::pair{alfa, ""}, std::pair{inativo, "x@ex.com"}}) {
            ASSERT_TRUE(exec(
                QStringLiteral(
                    "INSERT INTO CTR_CLIENTES_CONTATOS (ID_CONTATO, ID_CLIENTE, TX_NOME, TX_EMAIL) "
                    "VALUES (:I, :C, 'Contato', :E)"),
                {{"I", ++id}, {"C", cliente}, {"E", QString::fromLatin1(email)}}));
        }
        // Messages from the window go to saveDialogs. The fixture's dialogs stay apart, so they
        // catch only database errors.
        context.dialogs = &saveDialogs;
        context.sistema = sistema.get();
        context.quennet = quennet.get();
        dialogs.clear();
    }

    // Opens the window as the customer window does, chooses with the mouse and clicks
    // "Exportar".
    std::unique_ptr<TfrmExportarClientes> run(const CustomerCriteria& criteria, const char* format,
                                              const char* kind, const QString& fileName) {
        auto w = std::make_unique<TfrmExportarClientes>(context, nullptr, criteria);
        w->show();
        // Clicks each radio button whose caption equals the format or the kind.
        for (const char* caption : {format, kind}) {
            for (QRadioButton* b : w->findChildren<QRadioButton*>())
                if (b->text() == QString::fromUtf8(caption)) b->click();
        }
        // An empty name plays the user cancelling the dialog.
        saveDialogs.fileNames.enqueue(fileName);
        // Export runs inside the click, so the file is complete when run returns.
        w->btnExportar->click();
        return w;
    }
    QString path(const QString& name) const { return files.path() + QLatin1Char('/') + name; }
    QByteArray contents(const QString& name) const {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        return f.readAll();
    }

    // Id of Alfa Ltda, read in SetUp.
    int alfa = 0;
    // Every file is written below this temporary folder.
    QTemporaryDir files;
    SaveDialogs saveDialogs;
    Context context;
};

TEST_F(ExportarClientesTest, OpensWithItsDefaults) {
    // Creates the window through the registry, as the customer window does, with the criteria
    // passed in a QVariant.
    WindowRegistry windows;
    CrmWindows::registerAll(windows);
    CustomerCriteria criteria;
    criteria.nome = QStringLiteral("alfa");
    std::unique_ptr<QWidget> created(windows.create(QStringLiteral("TfrmExportarClientes"), context,
                                                    nullptr, QVariant::fromValue(criteria)));
    auto* w = qobject_cast<TfrmExportarClientes*>(created.get());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Exportar Cadastro Excel"));
    EXPECT_EQ(w->criteria().nome, QStringLiteral("alfa"));
    EXPECT_TRUE(w->rbExcel->isChecked());
    EXPECT_TRUE(w->rbListaEmails->isChecked());
    w->show();
    QApplication::processEvents();
    // Every visible label must be at least as wide as it asks to be, so no caption is clipped.
    for (QLabel* label : w->findChildren<QLabel*>())
        if (label->isVisible())
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
    // Saves a picture of the window only when KESTREL_SCREENSHOTS names a folder.
    const QString folder = qEnvironmentVariable("KESTREL_SCREENSHOTS");
    if (!folder.isEmpty()) w->grab().save(folder + QStringLiteral("/exportar-clientes.png"));
}

// Active customers' and their contacts' addresses: a repeated address once, no empty ones,
// semicolons between fields, Windows-1252 and CRLF; the default extension is "csv".
TEST_F(ExportarClientesTest, EmailListAsSemicolonCsv) {
    CustomerCriteria ativos;
    ativos.situacao = QStringLiteral("A");
    // No extension is typed, and the file read below shows that the window appends .csv.
    auto w = run(ativos, "CSV (;)", "Lista de E-Mails", path(QStringLiteral("emails")));
    EXPECT_EQ(saveDialogs.suggested, QStringLiteral("clientes.csv"));
    EXPECT_TRUE(saveDialogs.filter.contains(QStringLiteral("*.csv")));
    EXPECT_EQ(w->result(), QDialog::Accepted);
    // Alfa's address appears once although a contact repeats it. The empty contact, "Sem Email"
    // and the inactive customer's addresses are left out. Only the name holding a semicolon is
    // quoted.
    EXPECT_EQ(contents(QStringLiteral("emails.csv")),
              win1252::encode(QStringLiteral("EMAIL;NOME\r\n"
                                             "alfa@ex.com;Alfa Ltda\r\n"
                                             "compras@ex.com;Alfa Ltda\r\n"
                                             "jose@ex.com;\"José; Filho\"\r\n")));
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(saveDialogs.shown.size(), 1)
        << saveDialogs.texts().join('|').toStdString(); // the save dialog alone
}

// The full register with segment and activity; quotes, separators and line breaks quoted.
TEST_F(ExportarClientesTest, FullRegisterAsCommaCsv) {
    auto w = run(CustomerCriteria(), "CSV (,)", "Cadastro Completo",
                 path(QStringLiteral("completo.csv")));
    // Split on LF alone, so each line keeps its CR, as the end of the header shows.
    const QList<QByteArray> lines = contents(QStringLiteral("completo.csv")).split('\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(
        lines[0],
        "NOME,FANTASIA,ENDERECO,NUMERO,COMPLEMENTO,BAIRRO,CIDADE,ESTADO,CEP,TELEFONE,CELULAR,EMAIL,"
        "WEBSITE,CNPJ,IE,SITUACAO,SEGMENTO,ATIVIDADE\r");
    // Decoded from Windows-1252 so the accented text can be compared.
    const QString all = win1252::decode(contents(QStringLiteral("completo.csv")));
    // The trade name is quoted with its inner quotes doubled, and empty columns stay empty between
    // commas.
    EXPECT_TRUE(all.contains(
        QStringLiteral("Alfa Ltda,\"Alfa, \"\"a primeira\"\"\",,120,,,São Paulo,,,,,alfa@ex.com,"
                       ",,,A,Indústria,Manutenção\r\n")))
        << all.toStdString();
    // The line break inside the field is kept within the quoted value.
    EXPECT_TRUE(all.contains(QStringLiteral("Sem Email,\"linha\r\nnova\",")));
    EXPECT_TRUE(all.contains(QStringLiteral("José; Filho,,"))); // no comma in it: not quoted
    // With empty criteria the inactive customer is exported too.
    EXPECT_TRUE(all.contains(QStringLiteral("Inativo,")));
}

// A real workbook with a header row; every customer once, with or without a segment.
TEST_F(ExportarClientesTest, FullRegisterAsXlsx) {
    auto w =
        run(CustomerCriteria(), "Excel", "Cadastro Completo", path(QStringLiteral("planilha")));
    EXPECT_EQ(saveDialogs.suggested, QStringLiteral("clientes.xlsx"));
    EXPECT_EQ(w->result(), QDialog::Accepted);
    const QList<QStringList> rows = readSheet(path(QStringLiteral("planilha.xlsx")));
    // The header and four customers: customers without a segment are kept, and none repeats.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0].mid(0, 4), (QStringList{"NOME", "FANTASIA", "ENDERECO", "NUMERO"}));
    // Index 17 is the eighteenth column, R.
    EXPECT_EQ(rows[0].value(17), QStringLiteral("ATIVIDADE"));
    QStringList names;
    for (const QStringList& r : rows.mid(1)) {
        names << r.value(0);
        if (r.value(0) == QLatin1String("Alfa Ltda")) {
            EXPECT_EQ(r.value(1), QStringLiteral("Alfa, \"a primeira\""));
            EXPECT_EQ(r.value(3), QStringLiteral("120"));
            EXPECT_EQ(r.value(6), QStringLiteral("São Paulo"));
            EXPECT_EQ(r.value(16), QStringLiteral("Indústria"));
            EXPECT_EQ(r.value(17), QStringLiteral("Manutenção"));
        }
    }
    names.sort();
    EXPECT_EQ(names, (QStringList{"Alfa Ltda", "Inativo", "José; Filho", "Sem Email"}));
}

TEST_F(ExportarClientesTest, EmailListAsXlsxFollowsTheCriteria) {
    CustomerCriteria c;
    // The upper-case name still matches "Inativo". Both that customer's own address and its
    // contact's are listed, since the criteria set no situation.
    c.nome = QStringLiteral("INATIVO");
    auto w = run(c, "Excel", "Lista de E-Mails", path(QStringLiteral("emails.xlsx")));
    const QList<QStringList> rows = readSheet(path(QStringLiteral("emails.xlsx")));
    EXPECT_EQ(rows, (QList<QStringList>{
                        {"EMAIL", "NOME"}, {"ina@ex.com", "Inativo"}, {"x@ex.com", "Inativo"}}));
}

// A file that cannot be written: a message, nothing left behind, an older file untouched.
TEST_F(ExportarClientesTest, UnwritableFileLeavesNothingBehind) {
    // A folder named like the target file makes both the CSV and the workbook write fail.
    QDir(files.path()).mkdir(QStringLiteral("pasta.csv")); // a folder where the file should go
    struct Case {
        QString target;
        const char* format;
    };
    // The last case targets a folder that does not exist.
    const Case cases[] = {{path(QStringLiteral("pasta.csv")), "CSV (,)"},
                          {path(QStringLiteral("pasta.csv")), "Excel"},
                          {path(QStringLiteral("nao/existe.xlsx")), "Excel"}};
    for (const Case& k : cases) {
        // Forgets earlier runs, so the count below covers this run only.
        saveDialogs.clear();
        auto w = run(CustomerCriteria(), k.format, "Cadastro Completo", k.target);
        EXPECT_NE(w->result(), QDialog::Accepted);
        ASSERT_EQ(saveDialogs.shown.size(), 2)
            << k.target.toStdString(); // the save dialog, then the message
        EXPECT_TRUE(saveDialogs.shown[1].text.startsWith(
            QStringLiteral("Não foi possível gravar o arquivo")))
            << saveDialogs.shown[1].text.toStdString();
        // Only the folder remains: no partial or temporary file is left beside it.
        EXPECT_EQ(
            QDir(files.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"pasta.csv"});
        // Nothing was written into the folder either.
        EXPECT_TRUE(QDir(path(QStringLiteral("pasta.csv"))).isEmpty());
    }
}

TEST_F(ExportarClientesTest, BadCriteriaOrCancelWriteNothing) {
    CustomerCriteria bad;
    bad.mesNascimento = QStringLiteral("março");
    auto w = run(bad, "Excel", "Lista de E-Mails", path(QStringLiteral("x.xlsx")));
    // The word month gives exactly the criteria message.
    EXPECT_EQ(saveDialogs.texts(),
              QStringList{"Mês Nascimento inválido: informe um número de 1 a 12."});
    EXPECT_TRUE(dialogs.shown.isEmpty()); // no database error
    saveDialogs.clear();
    // An empty file name makes the dialog count as cancelled: the window is not accepted and the
    // folder stays empty.
    w = run(CustomerCriteria(), "Excel", "Lista de E-Mails",
            QString()); // the user cancels the dialog
    EXPECT_NE(w->result(), QDialog::Accepted);
    EXPECT_TRUE(QDir(files.path()).isEmpty());
}

} // namespace
