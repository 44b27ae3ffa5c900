/*
 * Turns the customer-search criteria into a WHERE fragment of " AND" conditions with named
 * parameters. Callers append that fragment after "WHERE 1=1", as customerSql and the export
 * statement do. Blank criteria add nothing. A day or month that is not a number in range stops the
 * build: ok becomes false, the field and a message are set, and where and params are left empty.
 * containsPattern escapes the searched texts for LIKE.
 */
#include "customers/CustomerSelection.h"

#include <QDateTime>

namespace {

// Longer than any text column a criterion searches; its pattern (every character escaped,
// plus the two "%") fits the VARCHAR(520) the parameters are cast to.
constexpr int kLongestText = 255;

// A whole number from `low` to `high`, surrounding spaces allowed.
bool numberIn(const QString& typed, int low, int high, int* value) {
    bool ok = false;
    const int v = typed.trimmed().toInt(&ok);
    // " 7 " gives 7, while "0", "32", "7a" and "" fail.
    if (!ok || v < low || v > high) return false;
    *value = v;
    return true;
}

bool hasId(const QVariant& id) {
    // Invalid, null or non-numeric ids add no condition; 0 is a number, so it does filter.
    if (!id.isValid() || id.isNull()) return false;
    bool ok = false;
    id.toInt(&ok);
    return ok;
}

} // namespace

QString CustomerSelection::containsPattern(const QString& typed) {
    QString out;
    out.reserve(typed.size() + 8);
    out += QLatin1Char('%');
    // The text is upper-cased to match UPPER(column). '%', '_' and '\' are escaped for ESCAPE '\',
    // so 5%_a becomes %5\%\_A%. At most 255 characters, each doubled, plus the two '%' give 512,
    // which fits VARCHAR(520).
    for (const QChar ch : typed.toUpper()) {
        if (ch == QLatin1Char('%') || ch == QLatin1Char('_') || ch == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += ch;
    }
    out += QLatin1Char('%');
    return out;
}

CustomerSelectionSql CustomerSelection::build(const CustomerCriteria& c) {
    CustomerSelectionSql s;
    // Every condition added so far is dropped, so a refused selection carries no partial filter.
    auto refuse = [&s](CustomerSelectionSql::Field field, const QString& message) {
        s.ok = false;
        s.invalidField = field;
        s.error = message;
        s.where.clear();
        s.params.clear();
        return s;
    };

    const QString situacao = c.situacao.trimmed().toUpper();
    if (situacao == QLatin1String("A") || situacao == QLatin1String("I") ||
        situacao == QLatin1String("B")) {
        s.where += QStringLiteral(" AND CTR_CLIENTES.TP_SITUACAO = :SEL_SITUACAO");
        s.params.insert(QStringLiteral("SEL_SITUACAO"), situacao);
    }

    struct Text {
        const QString& typed;
        const char* column;
        const char* param;
    };
    const Text texts[] = {{c.nome, "TX_NOME", "SEL_NOME"},
                          {c.endereco, "TX_ENDERECO", "SEL_ENDERECO"},
                          {c.telefone, "TX_TELEFONE", "SEL_TELEFONE"},
                          {c.bairro, "TX_BAIRRO", "SEL_BAIRRO"},
                          {c.cidade, "TX_CIDADE", "SEL_CIDADE"}};
    for (const Text& t : texts) {
        // Only a truly empty text is skipped; a text made of spaces is searched as it is.
        if (t.typed.isEmpty()) continue;
        // No column searched here holds more than kLongestText characters: a longer text
        // cannot be in any customer, and its pattern would not fit the parameter.
        if (t.typed.size() > kLongestText) {
            // "1=0" makes the whole selection match no customer, while the other criteria are
            // still built.
            s.where += QStringLiteral(" AND 1=0");
            continue;
        }
        s.where += QStringLiteral(" AND UPPER(CTR_CLIENTES.%1 COLLATE PXW_INTL850) LIKE CAST(:%2 "
                                  "AS VARCHAR(520)) ESCAPE '\\'")
                       .arg(QLatin1String(t.column), QLatin1String(t.param));
        s.params.insert(QLatin1String(t.param), containsPattern(t.typed));
    }
    if (c.estado.trimmed().size() > kLongestText) {
        s.where += QStringLiteral(" AND 1=0");
    } else if (!c.estado.trimmed().isEmpty()) {
        // This is an exact match after trimming and upper-casing, so no LIKE escaping is needed.
        s.where += QStringLiteral(" AND UPPER(CTR_CLIENTES.TX_ESTADO COLLATE PXW_INTL850) = "
                                  "CAST(:SEL_ESTADO AS VARCHAR(520))");
        s.params.insert(QStringLiteral("SEL_ESTADO"), c.estado.trimmed().toUpper());
    }

    int value = 0;
    // The day bounds are inclusive and independent of each other: a start of 10 with an end of 5
    // matches no one. A day range given without a month matches those days in every month.
    if (!c.diaInicio.trimmed().isEmpty()) {
        if (!numberIn(c.diaInicio, 1, 31, &value))
            return refuse(CustomerSelectionSql::Field::DiaInicio,
                          QStringLiteral("Dia Inicio inválido: informe um número de 1 a 31."));
        s.where +=
            QStringLiteral(" AND EXTRACT(DAY FROM CTR_CLIENTES.DT_NASCIMENTO) >= :SEL_DIA_INICIO");
        s.params.insert(QStringLiteral("SEL_DIA_INICIO"), value);
    }
    if (!c.diaTermino.trimmed().isEmpty()) {
        if (!numberIn(c.diaTermino, 1, 31, &value))
            return refuse(CustomerSelectionSql::Field::DiaTermino,
                          QStringLiteral("Dia Término inválido: informe um número de 1 a 31."));
        s.where +=
            QStringLiteral(" AND EXTRACT(DAY FROM CTR_CLIENTES.DT_NASCIMENTO) <= :SEL_DIA_TERMINO");
        s.params.insert(QStringLiteral("SEL_DIA_TERMINO"), value);
    }
    if (!c.mesNascimento.trimmed().isEmpty()) {
        if (!numberIn(c.mesNascimento, 1, 12, &value))
            return refuse(CustomerSelectionSql::Field::MesNascimento,
                          QStringLiteral("Mês Nascimento inválido: informe um número de 1 a 12."));
        s.where += QStringLiteral(" AND EXTRACT(MONTH FROM CTR_CLIENTES.DT_NASCIMENTO) = :SEL_MES");
        s.params.insert(QStringLiteral("SEL_MES"), value);
        // A birth-month filter also orders the results by birth date.
        s.byBirthDate = true;
    }

    struct Id {
        const QVariant& id;
        const char* column;
        const char* param;
    };
    const Id ids[] = {{c.idPerfil, "ID_PERFIL", "SEL_PERFIL"},
                      {c.idVendedor, "ID_VENDEDOR", "SEL_VENDEDOR"},
                      {c.idCentroCusto, "ID_CENTROCUSTO", "SEL_CENTROCUSTO"},
                      {c.idSegmento, "ID_SEGMENTO", "SEL_SEGMENTO"}};
    for (const Id& i : ids) {
        if (!hasId(i.id)) continue;
        s.where += QStringLiteral(" AND CTR_CLIENTES.%1 = :%2")
                       .arg(QLatin1String(i.column), QLatin1String(i.param));
        s.params.insert(QLatin1String(i.param), i.id.toInt());
    }

    // Only a complete range filters; a single date alone is ignored. The end at 23:59:59.999
    // includes a sale made late on the last day. The IN subquery keeps each customer once, however
    // many sales they have.
    if (c.vendaInicio.isValid() && c.vendaFim.isValid()) {
        s.where += QStringLiteral(
            " AND CTR_CLIENTES.ID_CLIENTE IN (SELECT ID_CLIENTE FROM STR_CLIENTES_MOVIMENTO WHERE "
            "DT_VENDA >= :SEL_VENDA_INICIO AND DT_VENDA <= :SEL_VENDA_FIM)");
        // DT_VENDA is a timestamp in dialect 1: the end day counts whole.
        s.params.insert(QStringLiteral("SEL_VENDA_INICIO"), QDateTime(c.vendaInicio, QTime(0, 0)));
        s.params.insert(QStringLiteral("SEL_VENDA_FIM"),
                        QDateTime(c.vendaFim, QTime(23, 59, 59, 999)));
    }
    return s;
}

QString CustomerSelection::customerSql(const CustomerSelectionSql& selection) {
    // Returns an empty text for a refused selection.
    if (!selection.ok) return {};
    // SELECT * returns every customer column, in the same order that the full-register export
    // uses.
    QString sql = QStringLiteral("SELECT * FROM CTR_CLIENTES WHERE 1=1") + selection.where;
    if (selection.byBirthDate) sql += QStringLiteral(" ORDER BY CTR_CLIENTES.DT_NASCIMENTO");
    return sql;
}
