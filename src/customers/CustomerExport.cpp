/*
 * Exports the customers that a CustomerSelectionSql picks. statement builds either a mailing-list
 * union or the full register with segment and activity names. write runs that statement with the
 * selection's parameters and streams the rows into a reserved file beside the target. The rows go
 * out as an xlsx sheet through libxlsxwriter or as Windows-1252 lines from csvLine, and the file
 * is then renamed over the target. The query runs before any file is reserved, so a refused
 * statement leaves nothing on disk; each later failure removes the reserved file.
 */
#include "customers/CustomerExport.h"

#include "core/Win1252.h"
#include "db/Connection.h"
#include "db/Query.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cstdio>

namespace {

// The aliases become the header row, because write takes the header from the result's field names.
// The text ends in a space so that "FROM" can follow.
const char* const kFullColumns =
    "SELECT CTR_CLIENTES.TX_NOME AS NOME, CTR_CLIENTES.TX_FANTASIA AS FANTASIA, "
    "CTR_CLIENTES.TX_ENDERECO AS ENDERECO, CTR_CLIENTES.NR_NUMERO AS NUMERO, "
    "CTR_CLIENTES.TX_COMPLEMENTO AS COMPLEMENTO, CTR_CLIENTES.TX_BAIRRO AS BAIRRO, "
    "CTR_CLIENTES.TX_CIDADE AS CIDADE, CTR_CLIENTES.TX_ESTADO AS ESTADO, CTR_CLIENTES.TX_CEP AS "
    "CEP, "
    "CTR_CLIENTES.TX_TELEFONE AS TELEFONE, CTR_CLIENTES.TX_CELULAR AS CELULAR, "
    "CTR_CLIENTES.TX_EMAIL AS EMAIL, CTR_CLIENTES.TX_WEBSITE AS WEBSITE, CTR_CLIENTES.TX_CNPJ AS "
    "CNPJ, "
    "CTR_CLIENTES.TX_IE AS IE, CTR_CLIENTES.TP_SITUACAO AS SITUACAO, "
    "CRM_SEGMENTOS.TX_DESCRICAO AS SEGMENTO, CRM_ATIVIDADES.TX_DESCRICAO AS ATIVIDADE ";

// A name for the file being written, in the target's folder (so that the final rename does
// not cross file systems). Empty when the folder cannot be written.
QString temporaryBeside(const QString& target) {
    const QFileInfo info(target);
    // For "/data/clientes.csv" this reserves "/data/.clientes.csv.XXXXXX.tmp" with the six X
    // replaced by unique characters. The leading dot hides the file in Unix listings.
    QTemporaryFile reserve(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                           QStringLiteral(".XXXXXX.tmp"));
    // The file must outlive this object so that the name stays taken until the writer reopens it.
    // Closing it releases a handle the writer does not use.
    reserve.setAutoRemove(false);
    if (!reserve.open()) return {};
    const QString name = reserve.fileName();
    reserve.close();
    return name;
}

// Replaces `target` by `written` in one step.
bool replaceWith(const QString& written, const QString& target) {
    // The reserved name was private to this user; the exported file is an ordinary one.
    QFile::setPermissions(written, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // On POSIX systems std::rename replaces an existing target in one step. On failure the caller
    // removes the reserved file.
    return std::rename(QFile::encodeName(written).constData(),
                       QFile::encodeName(target).constData()) == 0;
}

QString cannotWrite(const QString& fileName) {
    return QStringLiteral("Não foi possível gravar o arquivo \"%1\".\r\nVerifique se a pasta "
                          "permite gravação e se "
                          "o arquivo não está aberto em outro programa.")
        .arg(QDir::toNativeSeparators(fileName));
}

} // namespace

QString CustomerExport::statement(Kind kind, const CustomerSelectionSql& s) {
    // "WHERE 1=1" lets each selection condition begin with " AND". The selection's text goes into
    // both halves, so customer addresses and contact addresses are filtered by the same criteria.
    // ORDER BY 2, 1 sorts by name, then by address.
    if (kind == Kind::EmailList) {
        // The union collapses repeated rows; rows without an address are of no use in a
        // mailing list.
        return QStringLiteral("SELECT CTR_CLIENTES.TX_EMAIL AS EMAIL, CTR_CLIENTES.TX_NOME AS NOME "
                              "FROM CTR_CLIENTES WHERE 1=1 AND TRIM(CTR_CLIENTES.TX_EMAIL) <> ''") +
               s.where +
               QStringLiteral(" UNION SELECT CTR_CLIENTES_CONTATOS.TX_EMAIL AS EMAIL, "
                              "CTR_CLIENTES.TX_NOME AS NOME "
                              "FROM CTR_CLIENTES, CTR_CLIENTES_CONTATOS "
                              "WHERE CTR_CLIENTES.ID_CLIENTE = CTR_CLIENTES_CONTATOS.ID_CLIENTE "
                              "AND TRIM(CTR_CLIENTES_CONTATOS.TX_EMAIL) <> ''") +
               s.where + QStringLiteral(" ORDER BY 2, 1");
    }
    // The left joins keep customers with no segment or activity; those two columns come back null.
    QString sql = QLatin1String(kFullColumns) +
                  QStringLiteral("FROM CTR_CLIENTES "
                                 "LEFT OUTER JOIN CRM_SEGMENTOS ON (CTR_CLIENTES.ID_SEGMENTO = "
                                 "CRM_SEGMENTOS.ID_SEGMENTO) "
                                 "LEFT OUTER JOIN CRM_ATIVIDADES ON (CTR_CLIENTES.ID_ATIVIDADE = "
                                 "CRM_ATIVIDADES.ID_ATIVIDADE) "
                                 "WHERE 1=1") +
                  s.where;
    // byBirthDate is set only by a birth-month criterion.
    if (s.byBirthDate) sql += QStringLiteral(" ORDER BY CTR_CLIENTES.DT_NASCIMENTO");
    return sql;
}

QString CustomerExport::csvLine(const QStringList& fields, QChar separator) {
    QString line;
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0) line += separator;
        const QString& f = fields[i];
        // With ';' the field a;b is written as "a;b" and say "hi" as "say ""hi""". Other fields
        // are written as they are, and an empty field as nothing.
        if (f.contains(separator) || f.contains(QLatin1Char('"')) ||
            f.contains(QLatin1Char('\r')) || f.contains(QLatin1Char('\n'))) {
            QString quoted = f;
            quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            line += QLatin1Char('"') + quoted + QLatin1Char('"');
        } else {
            line += f;
        }
    }
    return line;
}

bool CustomerExport::write(Connection& connection, Kind kind, Format format,
                           const CustomerSelectionSql& selection, const QString& fileName,
                           QString* message, int* rows) {
    // The outputs are reset first, so a failure path leaves an empty message and zero rows unless
    // it sets them itself.
    if (message) message->clear();
    if (rows) *rows = 0;
    if (!selection.ok) {
        if (message) *message = selection.error;
        return false;
    }
    Query q(connection, statement(kind, selection));
    q.bindAll(selection.params);
    // Here the result is false with an empty message, as the header promises for database
    // refusals; no file has been reserved yet.
    if (!q.exec()) return false; // the connection's error handler has spoken

    const QString temp = temporaryBeside(fileName);
    if (temp.isEmpty()) {
        if (message) *message = cannotWrite(fileName);
        return false;
    }
    // Handles write failures once the file is reserved: it closes the query, deletes the partial
    // file and sets the user message.
    auto failWrite = [&] {
        q.close();
        QFile::remove(temp);
        if (message) *message = cannotWrite(fileName);
        return false;
    };

    const int columns = q.fieldCount();
    QStringList header;
    for (int i = 0; i < columns; ++i)
        header << q.fields().at(i).name;
    int count = 0;
    bool dbFailed = false;

    if (format == Format::Excel) {
        lxw_workbook_options options{};
        // In this mode rows have to be written in increasing order, which the single pass over the
        // query does. tmpDir stays alive to the end of the block because options points into it.
        options.constant_memory = LXW_TRUE; // rows go to disk as they are written
        const QByteArray tmpDir = QFile::encodeName(QDir::tempPath());
        options.tmpdir = const_cast<char*>(tmpDir.constData());
        lxw_workbook* wb = workbook_new_opt(QFile::encodeName(temp).constData(), &options);
        if (!wb) return failWrite();
        lxw_worksheet* ws = workbook_add_worksheet(wb, "Clientes");
        lxw_format* bold = workbook_add_format(wb);
        format_set_bold(bold);
        bool ok = ws != nullptr;
        for (int c = 0; ok && c < columns; ++c)
            ok = worksheet_write_string(ws, 0, lxw_col_t(c), header[c].toUtf8().constData(),
                                        bold) == LXW_NO_ERROR;
        while (ok && q.next()) {
            // Data rows start at sheet row 1, below the bold header in row 0.
            ++count;
            for (int c = 0; ok && c < columns; ++c) {
                // Null cells and empty texts leave the cell blank. Integers and doubles go in as
                // numbers; everything else, dates among them, goes in as its text.
                if (q.isNull(c)) continue;
                const QVariant v = q.value(c);
                const int type = v.typeId();
                if (type == QMetaType::Int || type == QMetaType::LongLong ||
                    type == QMetaType::Double) {
                    ok = worksheet_write_number(ws, lxw_row_t(count), lxw_col_t(c), v.toDouble(),
                                                nullptr) == LXW_NO_ERROR;
                } else {
                    const QString text = v.toString();
                    if (!text.isEmpty())
                        ok = worksheet_write_string(ws, lxw_row_t(count), lxw_col_t(c),
                                                    text.toUtf8().constData(),
                                                    nullptr) == LXW_NO_ERROR;
                }
            }
        }
        dbFailed = q.failed();
        // The workbook is closed even after a database error so that its handle is released. Such
        // a failure then returns with an empty message, as at exec.
        const lxw_error closed = workbook_close(wb);
        if (dbFailed) {
            QFile::remove(temp);
            return false;
        }
        if (!ok || closed != LXW_NO_ERROR) return failWrite();
    } else {
        const QChar separator = format == Format::CsvComma ? QLatin1Char(',') : QLatin1Char(';');
        QFile out(temp);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return failWrite();
        const QByteArray crlf("\r\n");
        // Every line, the header included, is encoded to Windows-1252, with characters outside it
        // becoming '?', and ends in CRLF.
        bool ok = out.write(win1252::encode(csvLine(header, separator)) + crlf) >= 0;
        QStringList fields;
        while (ok && q.next()) {
            ++count;
            fields.clear();
            for (int c = 0; c < columns; ++c)
                fields << (q.isNull(c) ? QString() : q.value(c).toString());
            ok = out.write(win1252::encode(csvLine(fields, separator)) + crlf) >= 0;
        }
        dbFailed = q.failed();
        // The flush result is combined with earlier write errors, and out.error() is read again
        // after close.
        ok = out.flush() && ok;
        out.close();
        if (dbFailed) {
            QFile::remove(temp);
            return false;
        }
        if (!ok || out.error() != QFileDevice::NoError) return failWrite();
    }
    q.close();
    // If the rename fails, the reserved file is removed and the user gets the same message as for
    // a failed write.
    if (!replaceWith(temp, fileName)) {
        QFile::remove(temp);
        if (message) *message = cannotWrite(fileName);
        return false;
    }
    // rows is set only on success, so every failure reports zero.
    if (rows) *rows = count;
    return true;
}
