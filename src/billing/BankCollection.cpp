/*
 * Lists the bank accounts set up for collection slips, turns a chosen account's unsent slip
 * receivables into CNAB 240 or 400 remittance files, and reads the bank's return files back
 * against those receivables. The Account from accounts() or loadAccount() is the input of every
 * other method: its slip settings compute each title's nosso número, and its beneficiary fills the
 * file header. A remittance goes through pendingTitles() then writeRemittance(); a return file
 * goes through previewReturn() then processReturn(). All database work uses the connection of the
 * shared m_sistema, and both writing methods run inside a TransactionScope.
 */
#include "billing/BankCollection.h"

#include "billing/Cnab240.h"
#include "billing/Cnab400.h"
#include "core/Clock.h"
#include "core/CommonFunctions.h"
#include "core/ReceivableRules.h"
#include "db/Query.h"
#include "db/TransactionScope.h"
#include "system/dtmSistema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

using common::OnlyDigits;

namespace {

// Trims the column's text; a NULL column becomes an empty string.
QString str(Query& q, const char* name) { return q.value(QString::fromLatin1(name)).toString().trimmed(); }
// A NULL amount reads as 0.0 before conversion, so it cannot be told apart from a stored zero.
Money money(Query& q, const char* name) { return Money::fromDouble(q.value(QString::fromLatin1(name)).toDouble()); }
// Keeps NULL apart from zero, for columns where NULL means "use the other rule" (the fixed
// discount).
std::optional<Money> optMoney(Query& q, const char* name) {
    const QVariant v = q.value(QString::fromLatin1(name));
    if (v.isNull())
        return std::nullopt;
    return Money::fromDouble(v.toDouble());
}
// The column may come back as DATE or as TIMESTAMP; a timestamp keeps only its date, and a NULL
// gives an invalid QDate.
QDate date(Query& q, const char* name) {
    const QVariant v = q.value(QString::fromLatin1(name));
    return v.typeId() == QMetaType::QDate ? v.toDate() : v.toDateTime().date();
}

// Ends with a space so that a WHERE clause can be appended directly.
const QString accountColumns = QStringLiteral(
    "SELECT ID_CONTABANCARIA, ID_PLANOCONTA, TX_DESCRICAO, TP_REMESSA, CD_BANCO, CD_BANCO_DV, "
    "TX_BANCO, CD_AGENCIA, CD_AGENCIA_DV, CD_CONTA, CD_CONTA_DV, CD_CONVENIO, CD_CARTEIRA, "
    "CD_VARIACAO, TX_TITULAR, TX_CNPJ, CD_COBRANCA, VL_COBRANCA FROM CTR_CONTASBANCARIAS ");

// Builds both halves of an account from one row: the slip settings used to compute slip fields,
// and the CNAB beneficiary written into file headers.
BankCollection::Account readAccount(Query& q, const QString& companyName, const QString& companyDocument) {
    BankCollection::Account a;
    a.id = q.value(QStringLiteral("ID_CONTABANCARIA")).toInt();
    a.ledgerAccount = q.value(QStringLiteral("ID_PLANOCONTA")).toInt();
    a.description = str(q, "TX_DESCRICAO");
    const QString layout = str(q, "TP_REMESSA");
    // Only "240" and "400" count as set; any other value (empty, blank) leaves layoutSet false and
    // layout at Cnab240, so callers must check layoutSet before trusting layout.
    a.layoutSet = layout == QLatin1String("240") || layout == QLatin1String("400");
    a.layout = layout == QLatin1String("400") ? cnab::Layout::Cnab400 : cnab::Layout::Cnab240;
    SlipBankAccount& s = a.slip;
    s.CD_COBRANCA = str(q, "CD_COBRANCA");
    s.CD_BANCO = str(q, "CD_BANCO");
    s.CD_BANCO_DV = str(q, "CD_BANCO_DV");
    s.CD_AGENCIA = str(q, "CD_AGENCIA");
    s.CD_AGENCIA_DV = str(q, "CD_AGENCIA_DV");
    s.CD_CONTA = str(q, "CD_CONTA");
    s.CD_CONTA_DV = str(q, "CD_CONTA_DV");
    s.CD_CONVENIO = str(q, "CD_CONVENIO");
    s.VL_COBRANCA = money(q, "VL_COBRANCA");
    cnab::Beneficiary& b = a.beneficiary;
    b.bank = common::ZeroPad(s.CD_BANCO, 3);
    b.bankName = str(q, "TX_BANCO");
    b.agency = s.CD_AGENCIA;
    b.agencyDigit = s.CD_AGENCIA_DV;
    b.account = s.CD_CONTA;
    b.accountDigit = s.CD_CONTA_DV;
    b.agreement = s.CD_CONVENIO;
    b.variation = str(q, "CD_VARIACAO");
    // The portfolio the slip prints, unless the account names its own.
    b.portfolio = str(q, "CD_CARTEIRA");
    // With no portfolio on the account, slip fields are computed for a dummy receivable (credit
    // code "1", today, zero amount) and its portfolio is taken, so the file carries the same
    // portfolio a printed slip would.
    if (b.portfolio.isEmpty())
        b.portfolio = ComputeSlipFields(SlipReceivable{QStringLiteral("1"), Clock::today(), Money()},
                                        QStringLiteral("C"), false, s, SlipCustomer())
                          .TX_CARTEIRA;
    // The holder and document fall back to the company's, as read by accounts().
    b.name = str(q, "TX_TITULAR");
    if (b.name.isEmpty())
        b.name = companyName;
    b.document = OnlyDigits(str(q, "TX_CNPJ"));
    if (b.document.isEmpty())
        b.document = OnlyDigits(companyDocument);
    return a;
}

// Reads the customer columns selected by pendingTitles(); NR_COB_NUMERO stays unset when NULL, so
// the payer address later gets no ", number" part.
SlipCustomer readCustomer(Query& q) {
    SlipCustomer c;
    c.TX_NOME = str(q, "TX_NOME");
    c.TP_CLIENTE = str(q, "TP_CLIENTE");
    c.TX_CPF = str(q, "TX_CPF");
    c.TX_CNPJ = str(q, "TX_CNPJ");
    c.TX_COB_ENDERECO = str(q, "TX_COB_ENDERECO");
    const QVariant number = q.value(QStringLiteral("NR_COB_NUMERO"));
    if (!number.isNull())
        c.NR_COB_NUMERO = number.toInt();
    c.TX_COB_COMPLEMENTO = str(q, "TX_COB_COMPLEMENTO");
    c.TX_COB_BAIRRO = str(q, "TX_COB_BAIRRO");
    c.TX_COB_CIDADE = str(q, "TX_COB_CIDADE");
    c.TX_COB_ESTADO = str(q, "TX_COB_ESTADO");
    c.TX_COB_CEP = str(q, "TX_COB_CEP");
    c.TP_CORRESPONDENCIA = str(q, "TP_CORRESPONDENCIA");
    // Builds names such as TX_PAI_NOME; these must be the same columns personColumns() selects, or
    // the values come back empty.
    const auto person = [&](const char* prefix) {
        const auto f = [&](const char* col) {
            return str(q, (QByteArray("TX_") + prefix + "_" + col).constData());
        };
        return SlipPerson{f("NOME"), f("CPF"), f("ENDERECO"), f("BAIRRO"), f("CIDADE"), f("ESTADO"), f("CEP")};
    };
    c.pai = person("PAI");
    c.mae = person("MAE");
    c.resp = person("RESP");
    return c;
}

// For "MAE" this yields "C.TX_MAE_NOME, C.TX_MAE_CPF, …" through C.TX_MAE_CEP, seven columns in
// all.
QString personColumns(const char* prefix) {
    QStringList cols;
    for (const char* col : {"NOME", "CPF", "ENDERECO", "BAIRRO", "CIDADE", "ESTADO", "CEP"})
        cols << QStringLiteral("C.TX_%1_%2").arg(QLatin1String(prefix), QLatin1String(col));
    return cols.join(QStringLiteral(", "));
}

} // namespace

// Returns active accounts (TP_SITUACAO 'A' or NULL) ordered by description, or an empty list when
// the query fails.
QList<BankCollection::Account> BankCollection::accounts() {
    QList<Account> list;
    Connection& c = m_sistema.connection();
    // The first company by id supplies the fallback holder name and document; with no company row
    // both stay empty.
    Query company(c, QStringLiteral("SELECT FIRST 1 TX_NOME, TX_CNPJ FROM SIS_EMPRESA ORDER BY ID_EMPRESA"));
    QString name, document;
    if (company.exec() && company.next()) {
        name = str(company, "TX_NOME");
        document = str(company, "TX_CNPJ");
    }
    company.close();
    Query q(c, accountColumns + QStringLiteral("WHERE TP_SITUACAO = 'A' OR TP_SITUACAO IS NULL ORDER BY TX_DESCRICAO"));
    if (!q.exec())
        return list;
    while (q.next())
        list << readAccount(q, name, document);
    return list;
}

// Runs the full accounts() query and searches it by id; on no match `out` is left untouched and
// false is returned. Inactive accounts are never found.
bool BankCollection::loadAccount(int id, Account* out) {
    for (const Account& a : accounts())
        if (a.id == id) {
            *out = a;
            return true;
        }
    return false;
}

// Titles eligible for a remittance: receivables credited to the account's ledger account, open,
// unpaid, never sent, collected by slip ('S') and with a credit code. The LEFT JOIN keeps
// receivables with no matching customer, whose name fields then come back empty.
QList<BankCollection::Pending> BankCollection::pendingTitles(const Account& account) {
    QList<Pending> list;
    Query q(m_sistema.connection(),
            QStringLiteral(
                "SELECT R.ID_RECEBIMENTO, R.CD_CREDITO, R.DT_EMISSAO, R.DT_VENCIMENTO, R.VL_DOCUMENTO, "
                "R.PR_BOLETO_JUROS, R.PR_BOLETO_MULTA, R.PR_BOLETO_DESCONTO_DIA, R.PR_BOLETO_DESCONTO_FIXO, "
                "R.VL_BOLETO_DESCONTO_FIXO, R.NR_PROTESTO, C.TX_NOME, C.TP_CLIENTE, C.TX_CPF, C.TX_CNPJ, "
                "C.TX_COB_ENDERECO, C.NR_COB_NUMERO, C.TX_COB_COMPLEMENTO, C.TX_COB_BAIRRO, C.TX_COB_CIDADE, "
                "C.TX_COB_ESTADO, C.TX_COB_CEP, C.TP_CORRESPONDENCIA, %1, %2, %3 "
                "FROM CTR_RECEBIMENTOS R LEFT JOIN CTR_CLIENTES C ON C.ID_PLANOCONTA = R.ID_CONTA_DEBITO "
                "WHERE R.ID_CONTA_CREDITO = :CONTA AND R.TP_RECEBIMENTO = 'R' AND R.TP_SITUACAO = 'A' "
                "AND R.DT_RECEBIMENTO IS NULL AND R.DT_REMESSA IS NULL AND R.TP_COBRANCA = 'S' "
                "AND R.CD_CREDITO IS NOT NULL AND R.CD_CREDITO <> '' "
                "ORDER BY C.TX_NOME, R.DT_VENCIMENTO, R.ID_RECEBIMENTO")
                .arg(personColumns("PAI"), personColumns("MAE"), personColumns("RESP")));
    q.bind(QStringLiteral("CONTA"), account.ledgerAccount);
    if (!q.exec())
        return list;
    while (q.next()) {
        Pending p;
        p.id = q.value(QStringLiteral("ID_RECEBIMENTO")).toInt();
        const SlipCustomer customer = readCustomer(q);
        p.customer = customer.TX_NOME;
        SlipReceivable r{str(q, "CD_CREDITO"), date(q, "DT_VENCIMENTO"), money(q, "VL_DOCUMENTO")};
        // The payer fields and the nosso número come from the slip computation, not straight from
        // the customer columns, so the file describes the payer the printed slip shows.
        const SlipFields f = ComputeSlipFields(r, QStringLiteral("C"), false, account.slip, customer);
        cnab::Title& t = p.title;
        t.nossoNumero = f.TX_NOSSO_NUMERO;
        t.documentNumber = r.CD_CREDITO;
        t.control = QString::number(p.id);
        t.issue = date(q, "DT_EMISSAO");
        t.due = r.DT_VENCIMENTO;
        // The amount the slip's barcode charges: the document plus the account's fee.
        t.value = r.VL_DOCUMENTO + account.slip.VL_COBRANCA;
        // Percent of the document amount, rounded to cents: a 200.00 document with PR_BOLETO_JUROS
        // 1 gives 2.00 of interest per day.
        const auto percentOf = [&](const char* column) {
            return common::RoundCents(r.VL_DOCUMENTO * (q.value(QString::fromLatin1(column)).toDouble() / 100));
        };
        t.interestPerDay = percentOf("PR_BOLETO_JUROS");
        // The fine is sent both as its raw percentage and as an amount computed from that same
        // column.
        t.finePercent = q.value(QStringLiteral("PR_BOLETO_MULTA")).toDouble();
        t.fineValue = percentOf("PR_BOLETO_MULTA");
        t.discountPerDay = percentOf("PR_BOLETO_DESCONTO_DIA");
        const std::optional<Money> fixed = optMoney(q, "VL_BOLETO_DESCONTO_FIXO");
        // A non-zero fixed amount wins; otherwise the percentage applies, so VL NULL, PR 5 and a
        // 100.00 document give a 5.00 discount.
        t.discount = fixed && !fixed->isZero() ? *fixed : percentOf("PR_BOLETO_DESCONTO_FIXO");
        t.protestDays = q.value(QStringLiteral("NR_PROTESTO")).toInt();
        t.payerDocument = OnlyDigits(f.TX_COBRANCA_DOCUMENTO);
        // Fourteen digits is a CNPJ; anything else, such as an eleven-digit CPF, is sent as a
        // person.
        t.payerIsCompany = t.payerDocument.size() == 14;
        t.payerName = f.TX_COBRANCA_NOME;
        // "Rua A" with number 10 and complement "sala 2" becomes "Rua A, 10 sala 2".
        QString address = f.TX_COBRANCA_ENDERECO;
        if (f.NR_COBRANCA_NUMERO)
            address += QStringLiteral(", ") + QString::number(*f.NR_COBRANCA_NUMERO);
        if (!f.TX_COBRANCA_COMPLEMENTO.isEmpty())
            address += QLatin1Char(' ') + f.TX_COBRANCA_COMPLEMENTO;
        t.payerAddress = address;
        t.payerDistrict = f.TX_COBRANCA_BAIRRO;
        t.payerCity = f.TX_COBRANCA_CIDADE;
        t.payerState = f.TX_COBRANCA_ESTADO;
        t.payerPostalCode = OnlyDigits(f.TX_COBRANCA_CEP);
        // Empty when TitleProblems reports nothing; otherwise its messages joined by commas.
        p.missing = cnab::TitleProblems(account.beneficiary.bank, t).join(QStringLiteral(", "));
        list << p;
    }
    return list;
}

// Runs in this order: validate, number, mark the titles, insert the CTR_REMESSAS row, write a
// temporary file, commit, rename. Every return before the commit leaves the scope to roll back, so
// no title stays marked and no number is used without a committed remittance.
BankCollection::RemittanceResult BankCollection::writeRemittance(const Account& account,
                                                                 const QList<Pending>& chosen,
                                                                 const QString& target) {
    RemittanceResult result;
    cnab::Remittance r;
    r.layout = account.layout;
    r.beneficiary = account.beneficiary;
    r.date = Clock::today();
    r.time = Clock::now().time();
    for (const Pending& p : chosen)
        r.titles << p.title;
    // All validation problems are gathered before returning, so the user sees every one at once.
    if (!account.layoutSet)
        result.problems << QStringLiteral("Conta: sem leiaute de remessa (240 ou 400)");
    result.problems << cnab::Validate(r);
    if (chosen.isEmpty())
        result.problems << QStringLiteral("Nenhum título marcado.");
    if (!result.problems.isEmpty())
        return result;

    Connection& c = m_sistema.connection();
    // Everything from taking the number to inserting the remittance row is one transaction.
    TransactionScope tx(c);
    bool ok = false;
    // Each account has its own counter, keyed "REMESSA_" plus the account id (account 7 uses
    // "REMESSA_7").
    const QString number = m_sistema.GetNextNumber(QStringLiteral("REMESSA_%1").arg(account.id), &ok);
    if (!ok || number.isEmpty()) {
        result.problems << QStringLiteral("Não foi possível numerar o arquivo de remessa.");
        return result;
    }
    r.sequence = number.toInt();
    // A folder gets a file named after the bank and the sequence; a file name chosen by the
    // user is replaced (the file dialog asked), but only once the remittance is committed.
    const bool intoFolder = QFileInfo(target).isDir();
    const QString name = intoFolder ? QDir(target).filePath(QStringLiteral("COB%1_%2.REM")
                                                                 .arg(account.beneficiary.bank,
                                                                      common::ZeroPad(number, 6)))
                                    : target;
    // The data goes to a ".tmp" name first, so the final name appears only after the commit.
    const QString temporary = name + QStringLiteral(".tmp");
    if (intoFolder && QFile::exists(name)) {
        result.problems << QStringLiteral("O arquivo %1 já existe.").arg(QDir::toNativeSeparators(name));
        return result; // the scope rolls back: the number is given back
    }
    // The DT_REMESSA IS NULL condition makes a title sent meanwhile by another session affect zero
    // rows, which the check below catches.
    Query mark(c, QStringLiteral("UPDATE CTR_RECEBIMENTOS SET DT_REMESSA = :HOJE, ID_USUARIO = :USUARIO, "
                                 "DT_ATUALIZACAO = :AGORA WHERE ID_RECEBIMENTO = :ID AND DT_REMESSA IS NULL"));
    for (const Pending& p : chosen) {
        mark.bindAll({{QStringLiteral("HOJE"), r.date},
                      {QStringLiteral("USUARIO"), m_sistema.CurrentUserId},
                      {QStringLiteral("AGORA"), Clock::now()},
                      {QStringLiteral("ID"), p.id}});
        if (!mark.exec())
            return result; // reported by the error handler; rolled back
        if (mark.rowsAffected() != 1) {
            result.problems << QStringLiteral("Título %1: já enviado em outra remessa.").arg(p.title.documentNumber);
            return result;
        }
        // The total adds up title values, which already include the account's fee.
        result.total = result.total + p.title.value;
    }
    const int id = m_sistema.GetNextId(QStringLiteral("CTR_REMESSAS"));
    if (!c.execute(QStringLiteral("INSERT INTO CTR_REMESSAS (ID_REMESSA, ID_CONTABANCARIA, TX_ARQUIVO, VL_TOTAL, "
                                  "DT_CRIACAO, ID_USUARIO, DT_ATUALIZACAO) VALUES (:ID, :CONTA, :ARQUIVO, :TOTAL, "
                                  ":HOJE, :USUARIO, :AGORA)"),
                   {{QStringLiteral("ID"), id},
                    {QStringLiteral("CONTA"), account.id},
                    {QStringLiteral("ARQUIVO"), QDir::toNativeSeparators(name)},
                    {QStringLiteral("TOTAL"), result.total.toDouble()},
                    {QStringLiteral("HOJE"), r.date},
                    {QStringLiteral("USUARIO"), m_sistema.CurrentUserId},
                    {QStringLiteral("AGORA"), Clock::now()}}))
        return result;

    // The account's layout picks the writer; a short write or a failed flush counts as failure
    // below.
    const QByteArray data = r.layout == cnab::Layout::Cnab240 ? cnab240::Write(r) : cnab400::Write(r);
    QFile out(temporary);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(data) != data.size() ||
        !out.flush()) {
        result.problems << QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                               .arg(QDir::toNativeSeparators(temporary), out.errorString());
        out.close();
        QFile::remove(temporary);
        return result;
    }
    out.close();
    // The commit comes only after the file is fully on disk; if it fails the temporary file is
    // removed, so no file exists without its database record.
    if (!tx.commit()) {
        QFile::remove(temporary);
        result.problems << QStringLiteral("A remessa não foi registrada; nenhum arquivo foi gerado.");
        return result;
    }
    if (!intoFolder && QFile::exists(name))
        QFile::remove(name);
    // By now the remittance is committed, so a failed rename still reports written, only under the
    // temporary name.
    if (!QFile::rename(temporary, name)) {
        result.problems << QStringLiteral("A remessa foi registrada, mas o arquivo ficou com o nome %1.")
                               .arg(QDir::toNativeSeparators(temporary));
        result.fileName = temporary;
    } else {
        result.fileName = name;
    }
    result.written = true;
    result.sequence = r.sequence;
    result.titles = int(chosen.size());
    return result;
}

// Parses the file against the account's beneficiary and refuses remittance files; a layout
// mismatch is an error only when the account has a layout set, otherwise either layout is
// accepted.
BankCollection::ReturnPreview BankCollection::previewReturn(const Account& account, const QByteArray& data) {
    ReturnPreview preview;
    preview.file = cnab::ReadCollectionFile(data, &account.beneficiary);
    if (!preview.file.ok()) {
        preview.error = preview.file.message();
        return preview;
    }
    if (preview.file.remittance) {
        preview.error = QStringLiteral("O arquivo é uma remessa, não um retorno do banco.");
        return preview;
    }
    if (preview.file.layout != account.layout && account.layoutSet) {
        preview.error = QStringLiteral("O arquivo é %1; a conta usa %2.")
                            .arg(cnab::LayoutName(preview.file.layout), cnab::LayoutName(account.layout));
        return preview;
    }
    // Every receivable of the account that has a slip, by the nosso número its slip prints.
    struct Known {
        int id;
        QString customer;
        Money value;
        QString priority;
        bool settled;
        QString occurrence;
        QDate occurrenceDate;
    };
    // A list per key, so a nosso número shared by two receivables shows up as Ambiguous instead of
    // matching one at random.
    QHash<QString, QList<Known>> byKey;
    // Unlike pendingTitles(), this reads receivables in any situation, so payments for titles
    // already settled are recognised.
    Query q(m_sistema.connection(),
            QStringLiteral("SELECT R.ID_RECEBIMENTO, R.CD_CREDITO, R.DT_VENCIMENTO, R.VL_DOCUMENTO, R.DT_RECEBIMENTO, "
                           "R.TP_SITUACAO, R.TP_PRIORIDADE, R.TP_OCORRENCIA, R.DT_OCORRENCIA, C.TX_NOME "
                           "FROM CTR_RECEBIMENTOS R LEFT JOIN CTR_CLIENTES C ON C.ID_PLANOCONTA = R.ID_CONTA_DEBITO "
                           "WHERE R.ID_CONTA_CREDITO = :CONTA AND R.TP_RECEBIMENTO = 'R' "
                           "AND R.CD_CREDITO IS NOT NULL AND R.CD_CREDITO <> ''"));
    q.bind(QStringLiteral("CONTA"), account.ledgerAccount);
    if (!q.exec()) {
        preview.error = QStringLiteral("Não foi possível ler os títulos da conta.");
        return preview;
    }
    while (q.next()) {
        SlipReceivable r{str(q, "CD_CREDITO"), date(q, "DT_VENCIMENTO"), money(q, "VL_DOCUMENTO")};
        // The key is computed the way the remittance computed the title's nosso número, then put
        // into the form the bank uses in files, so it compares directly with each entry's nosso
        // número.
        const QString key = cnab::FileNossoNumero(
            account.beneficiary.bank,
            ComputeSlipFields(r, QStringLiteral("C"), false, account.slip, SlipCustomer()).TX_NOSSO_NUMERO);
        if (key.isEmpty())
            continue;
        byKey[key] << Known{q.value(QStringLiteral("ID_RECEBIMENTO")).toInt(), str(q, "TX_NOME"), r.VL_DOCUMENTO,
                            str(q, "TP_PRIORIDADE"),
                            !q.value(QStringLiteral("DT_RECEBIMENTO")).isNull() || str(q, "TP_SITUACAO") != QLatin1String("A"),
                            str(q, "TP_OCORRENCIA"), date(q, "DT_OCORRENCIA")};
    }
    QSet<int> settledHere; // a title the file pays twice is settled once
    for (const cnab::ReturnEntry& e : preview.file.entries) {
        ReturnRow row;
        row.entry = e;
        const QList<Known> found = byKey.value(e.nossoNumero);
        // Entries without their own occurrence date take the file's date.
        const QDate when = e.occurrenceDate.isValid() ? e.occurrenceDate : preview.file.date;
        if (found.isEmpty()) {
            row.match = Match::NotFound;
            row.status = QStringLiteral("Nenhum título com este nosso número");
        } else if (found.size() > 1) {
            row.match = Match::Ambiguous;
            row.status = QStringLiteral("Nosso número em %1 títulos").arg(found.size());
        } else {
            const Known& k = found.first();
            row.receivable = k.id;
            row.customer = k.customer;
            row.documentValue = k.value;
            row.priority = k.priority;
            // Checked in order: a payment for a settled title, a second payment in this same file,
            // then a non-payment occurrence whose code and date are already stored; so importing
            // the same file twice writes nothing the second time.
            if (e.kind == cnab::Occurrence::Paid && k.settled) {
                row.match = Match::AlreadySettled;
                row.status = QStringLiteral("Título já baixado");
            } else if (e.kind == cnab::Occurrence::Paid && settledHere.contains(k.id)) {
                row.match = Match::AlreadySettled;
                row.status = QStringLiteral("Título já baixado neste arquivo");
            } else if (e.kind != cnab::Occurrence::Paid && k.occurrence == e.code && k.occurrenceDate == when) {
                row.match = Match::AlreadyRecorded;
                row.status = QStringLiteral("Ocorrência já registrada");
            } else {
                row.match = Match::Found;
                row.status = e.kind == cnab::Occurrence::Paid ? QStringLiteral("Baixar")
                                                              : QStringLiteral("Registrar ocorrência");
                if (e.kind == cnab::Occurrence::Paid)
                    settledHere.insert(k.id);
            }
        }
        preview.rows << row;
    }
    return preview;
}

// Returns the number of rows changed, or -1 when the preview carried an error or any statement or
// the commit failed; a failure leaves nothing written.
int BankCollection::processReturn(const Account& account, const ReturnPreview& preview) {
    if (!preview.error.isEmpty())
        return -1;
    Connection& c = m_sistema.connection();
    TransactionScope tx(c);
    // The guard skips a title settled between preview and processing; it then changes no row and
    // adds nothing to the count.
    Query settle(c, QStringLiteral(
        "UPDATE CTR_RECEBIMENTOS SET DT_RECEBIMENTO = :RECEBIMENTO, DT_CREDITO = :CREDITO, "
        "VL_RECEBIMENTO = :VALOR, VL_JUROS = :JUROS, VL_MULTA = 0, VL_DESCONTO = :DESCONTO, "
        "DT_RETORNO = :RETORNO, DT_OCORRENCIA = :OCORRENCIA, TP_OCORRENCIA = :CODIGO, CD_REGISTRO = :REGISTRO, "
        "TP_SITUACAO = :SITUACAO, ID_USUARIO = :USUARIO, DT_ATUALIZACAO = :AGORA "
        "WHERE ID_RECEBIMENTO = :ID AND DT_RECEBIMENTO IS NULL AND TP_SITUACAO = 'A'"));
    // Any other occurrence only records the return data and keeps the title's situation.
    Query record(c, QStringLiteral(
        "UPDATE CTR_RECEBIMENTOS SET DT_RETORNO = :RETORNO, DT_OCORRENCIA = :OCORRENCIA, "
        "TP_OCORRENCIA = :CODIGO, CD_REGISTRO = :REGISTRO, ID_USUARIO = :USUARIO, DT_ATUALIZACAO = :AGORA "
        "WHERE ID_RECEBIMENTO = :ID"));
    // A rejected entry is not registered at the bank: the title goes back to the titles to send.
    Query reject(c, QStringLiteral(
        "UPDATE CTR_RECEBIMENTOS SET DT_RETORNO = :RETORNO, DT_OCORRENCIA = :OCORRENCIA, "
        "TP_OCORRENCIA = :CODIGO, CD_REGISTRO = :REGISTRO, DT_REMESSA = NULL, ID_USUARIO = :USUARIO, "
        "DT_ATUALIZACAO = :AGORA WHERE ID_RECEBIMENTO = :ID"));
    int written = 0;
    const QDateTime now = Clock::now();
    for (const ReturnRow& row : preview.rows) {
        if (!row.willWrite())
            continue;
        const cnab::ReturnEntry& e = row.entry;
        const QDate when = e.occurrenceDate.isValid() ? e.occurrenceDate : preview.file.date;
        // The stored nosso número is cut to its first 20 characters.
        QVariantMap p{{QStringLiteral("RETORNO"), preview.file.date},
                      {QStringLiteral("OCORRENCIA"), when},
                      {QStringLiteral("CODIGO"), e.code},
                      {QStringLiteral("REGISTRO"), e.nossoNumero.left(20)},
                      {QStringLiteral("USUARIO"), m_sistema.CurrentUserId},
                      {QStringLiteral("AGORA"), now},
                      {QStringLiteral("ID"), row.receivable}};
        // Payments use settle, rejections use reject, and every other occurrence uses record.
        Query* q = &record;
        if (e.kind == cnab::Occurrence::Paid) {
            // The account's fee went into the slip's value; the receivable's own amount is
            // what was paid less it.
            const Money received = e.paid - account.slip.VL_COBRANCA;
            // A paid 105.50 on an account with a 2.50 fee gives 103.00 received; the credit date
            // falls back to the occurrence date.
            p.insert(QStringLiteral("RECEBIMENTO"), when);
            p.insert(QStringLiteral("CREDITO"), e.creditDate.isValid() ? e.creditDate : when);
            p.insert(QStringLiteral("VALOR"), received.toDouble());
            p.insert(QStringLiteral("JUROS"), e.interest.toDouble());
            p.insert(QStringLiteral("DESCONTO"), e.discount.toDouble());
            // The new situation comes from the receivables rules, given the title's priority and
            // document amount, the amount received, the discount and the interest, with no fine.
            p.insert(QStringLiteral("SITUACAO"),
                     receivables::SettlementSituation(QStringLiteral("A"), row.priority, row.documentValue,
                                                      received, e.discount, Money(), e.interest));
            q = &settle;
        } else if (e.kind == cnab::Occurrence::Rejected) {
            q = &reject;
        }
        q->bindAll(p);
        if (!q->exec())
            return -1; // reported; the scope rolls everything back
        // Counts rows actually changed, so a guarded update that matched nothing adds zero.
        written += int(q->rowsAffected());
    }
    if (!tx.commit())
        return -1;
    return written;
}
