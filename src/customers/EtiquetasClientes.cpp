/*
 * Reads the marked customers' mailing labels into plain rows and supplies the page layout that
 * prints them. build first adds position − 1 empty rows, so printing starts at that slot of a
 * partly used sheet. It then adds one row per result row, with values in the order of fields();
 * the address value is put together from street, number and complement. builtInLayout places those
 * same field names on a three-column Letter page, so fields(), the rows build produces and the
 * layout must keep using matching names.
 */
#include "customers/EtiquetasClientes.h"

#include "db/Connection.h"
#include "db/Query.h"

namespace etiquetas {

// The order here is the order of the values in every row build appends, and the label pipeline
// takes its column names from this list, so a new field needs a matching value at the same place
// in build's QVariantList.
QStringList fields() {
    return {QStringLiteral("CD_CLIENTE"),  QStringLiteral("TX_NOME"),
            QStringLiteral("TX_SETOR"),    QStringLiteral("TX_FANTASIA"),
            QStringLiteral("TX_ENDERECO"), QStringLiteral("TX_BAIRRO"),
            QStringLiteral("TX_CIDADE"),   QStringLiteral("TX_ESTADO"),
            QStringLiteral("TX_CEP"),      QStringLiteral("TX_CONTATO")};
}

bool build(Connection& connection, const QString& condition, const QVariantMap& params,
           bool contacts, int position, QList<QVariantList>& rows) {
    // Cleared on every call, so after a failed read the caller gets false together with, at most,
    // the blank padding rows.
    rows.clear();
    const int columns = int(fields().size());
    // With position 1 no blank row is added. With position 4, rows 1 to 3 are blank, each a list
    // of ten null values (one per field), and the first customer lands on the fourth label.
    for (int i = 1; i < position; ++i)
        rows << QVariantList(columns);
    // Both statements return the same column names, so the loop below reads them alike. Without
    // contacts, TX_SETOR is a typed null and TX_CONTATO is the customer's own column. With
    // contacts, the join gives one row per contact whose TP_IMPRESSAO is 'S', so a customer with
    // no such contact gets no label.
    QString sql =
        contacts ? QStringLiteral(
                       "SELECT C.CD_CLIENTE, C.TX_NOME, K.TX_SETOR, C.TX_FANTASIA, C.TX_ENDERECO, "
                       "C.NR_NUMERO, C.TX_COMPLEMENTO, C.TX_BAIRRO, C.TX_CIDADE, C.TX_ESTADO, "
                       "C.TX_CEP, K.TX_NOME AS TX_CONTATO FROM CTR_CLIENTES C JOIN "
                       "CTR_CLIENTES_CONTATOS K ON K.ID_CLIENTE = C.ID_CLIENTE AND "
                       "K.TP_IMPRESSAO = 'S' WHERE C.TP_SELECIONADO = 'S'")
                 : QStringLiteral(
                       "SELECT C.CD_CLIENTE, C.TX_NOME, CAST(NULL AS VARCHAR(40)) AS TX_SETOR, "
                       "C.TX_FANTASIA, C.TX_ENDERECO, C.NR_NUMERO, C.TX_COMPLEMENTO, C.TX_BAIRRO, "
                       "C.TX_CIDADE, C.TX_ESTADO, C.TX_CEP, C.TX_CONTATO FROM CTR_CLIENTES C "
                       "WHERE C.TP_SELECIONADO = 'S'");
    // The caller's condition is written over CTR_CLIENTES, so it runs as a subquery on ID_CLIENTE.
    // Its unqualified column names then cannot clash with the alias C or with the contacts table's
    // own TX_NOME.
    if (!condition.isEmpty())
        sql += QStringLiteral(" AND C.ID_CLIENTE IN (SELECT ID_CLIENTE FROM CTR_CLIENTES WHERE %1)")
                   .arg(condition);
    // K.ID_CONTATO keeps each customer's contacts in a fixed order after the name.
    sql += contacts ? QStringLiteral(" ORDER BY C.TX_NOME, K.ID_CONTATO")
                    : QStringLiteral(" ORDER BY C.TX_NOME");
    Query q(connection, sql);
    // The parameters belong to the caller's condition; the fixed text around it has none of its
    // own.
    q.bindAll(params);
    if (!q.exec()) return false;
    while (q.next()) {
        // NR_NUMERO and TX_COMPLEMENTO are not label fields; they only feed the address value.
        const QString number = q.value(QStringLiteral("NR_NUMERO")).toString();
        // The separators are added even when a part is empty: "Rua A", "10" and an empty
        // complement give "Rua A, 10 ".
        const QString address = q.value(QStringLiteral("TX_ENDERECO")).toString() +
                                QStringLiteral(", ") + number + QStringLiteral(" ") +
                                q.value(QStringLiteral("TX_COMPLEMENTO")).toString();
        rows << QVariantList{q.value(QStringLiteral("CD_CLIENTE")),
                             q.value(QStringLiteral("TX_NOME")),
                             q.value(QStringLiteral("TX_SETOR")),
                             q.value(QStringLiteral("TX_FANTASIA")),
                             address,
                             q.value(QStringLiteral("TX_BAIRRO")),
                             q.value(QStringLiteral("TX_CIDADE")),
                             q.value(QStringLiteral("TX_ESTADO")),
                             q.value(QStringLiteral("TX_CEP")),
                             q.value(QStringLiteral("TX_CONTATO"))};
    }
    // When the query reports a failure after the loop, the result is false even though rows
    // already holds the labels read so far.
    return !q.failed();
}

// The page is 216 by 279 with margins of 12 top and bottom and 5 at each side. That leaves 206
// across, which three columns of 68.666 with no gap fill, and 255 down, which holds ten detail
// bands of 25.4.
ReportTemplate builtInLayout() {
    using E = ReportElement;
    ReportTemplate t;
    t.name = QStringLiteral("Etiquetas de Clientes");
    t.page.size = QStringLiteral("Letter");
    t.page.width = 216;
    t.page.height = 279;
    t.page.marginTop = t.page.marginBottom = 12;
    t.page.marginLeft = t.page.marginRight = 5;
    t.body.pipeline = QStringLiteral("Etiquetas");
    t.body.columns.count = 3;
    t.body.columns.width = 68.666;
    t.body.columns.gap = 0;
    // x is an inner margin of 3.44 on each side of a label, so the printable width is w = 68.666 −
    // 6.88 = 61.786. Lines are 4.2 apart, and district, city and state share the fourth line at x,
    // x + 24.5 and x + 52.
    const double x = 3.44, w = 68.666 - 2 * x;
    t.body.detail = ReportBand::of(
        25.4, {E::fieldOf(QStringLiteral("TX_NOME"), x, 2, w, 4).size(8).bold(),
               E::fieldOf(QStringLiteral("TX_CONTATO"), x, 6.2, w, 4).size(8),
               E::fieldOf(QStringLiteral("TX_ENDERECO"), x, 10.4, w, 4).size(8),
               E::fieldOf(QStringLiteral("TX_BAIRRO"), x, 14.6, 24, 4).size(8),
               E::fieldOf(QStringLiteral("TX_CIDADE"), x + 24.5, 14.6, 27, 4).size(8),
               E::fieldOf(QStringLiteral("TX_ESTADO"), x + 52, 14.6, 8, 4).size(8),
               E::fieldOf(QStringLiteral("TX_CEP"), x, 18.8, w, 4).size(8)});
    return t;
}

} // namespace etiquetas
