#include "system/dtmTemp.h"

#include "system/dtmSistema.h"

#include "core/Clock.h"
#include "db/Query.h"

TdtmTemp::TdtmTemp(TdtmSistema& sistema) : m_sistema(sistema) {
    m_conTemp.setErrorHandler([this](const DbError&) {
        // A scratch-database failure costs nothing lasting: drop the connection and go on.
        m_conTemp.close();
    });
}

bool TdtmTemp::DataModuleCreate() {
    ConnectionParams p = m_sistema.connection().params();
    p.database = m_sistema.TempDatabasePath;
    p.forcedWrites = -1;
    // Work tables are written once and read once: a small cache holds them well enough and
    // keeps the engine's memory down while a print runs.
    p.cachePages = 64;
    return m_conTemp.open(p);
}

bool TdtmTemp::IB_Script(const QString& sql, const QVariantMap& params) {
    if (!m_conTemp.isOpen() && !DataModuleCreate())
        return false;
    return m_conTemp.execute(sql, params);
}

namespace {
const QString kWorkTablePrefix = QStringLiteral("CTR_BOL_");

// Column and domain of every work-table column, in the table's order.
const QList<QPair<const char*, const char*>> kWorkColumns = {
    {"CD_CREDITO", "CD_20 NOT NULL"},
    {"ID_CLIENTE", "ID"},
    {"CD_CLIENTE", "CD_10"},
    {"TX_COBRANCA_NOME", "TX_60"},
    {"TX_COBRANCA_SACADO", "TX_60"},
    {"TX_COBRANCA_ENDERECO", "TX_60"},
    {"NR_COBRANCA_NUMERO", "TX_60"},
    {"TX_COBRANCA_COMPLEMENTO", "TX_60"},
    {"TX_COBRANCA_BAIRRO", "TX_60"},
    {"TX_COBRANCA_CIDADE", "TX_60"},
    {"TX_COBRANCA_ESTADO", "TX_60"},
    {"TX_COBRANCA_CEP", "TX_60"},
    {"TX_COBRANCA_DOCUMENTO", "TX_60"},
    {"CD_BANCO", "CD_20"},
    {"TX_CEDENTE", "TX_60"},
    {"TX_LOCALPAGAMENTO_1", "TX_60"},
    {"TX_LOCALPAGAMENTO_2", "TX_60"},
    {"TX_DESCRICAO", "TX_60"},
    {"TX_REFERENCIA", "TX_60"},
    {"DT_VENCIMENTO", "DT"},
    {"DT_EMISSAO", "DT"},
    {"VL_DOCUMENTO", "VL"},
    {"TX_VENCIMENTO", "TX_20"},
    {"NR_PARCELA", "NI"},
    {"NR_PARCELAS", "NI"},
    {"TL_MENSAGENS", "TL"},
    {"TL_INSTRUCOES", "TL"},
    {"TL_OBSERVACAO", "TL"},
    {"TX_REPRESENTACAO", "TX_60"},
    {"TX_CODIGO_BARRAS", "TX_60"},
    {"TX_NOSSO_NUMERO", "TX_60"},
    {"TX_AGENCIA_CODIGO", "TX_20"},
    {"TX_CODIGO_BANCO", "TX_10"},
    // The whole amount in words, in parentheses (up to 400 characters).
    {"TX_EXTENSO", "TX_EXTENSO"},
    {"TX_CARTEIRA", "CD_10"},
};
} // namespace

QStringList TdtmTemp::SlipWorkTableColumns() {
    QStringList out;
    for (const auto& c : kWorkColumns) out << QLatin1String(c.first);
    return out;
}

QStringList TdtmTemp::SlipWorkTables() {
    QStringList out;
    if (!m_conTemp.isOpen() && !DataModuleCreate()) return out;
    // Every table of that prefix but the permanent model of their layout.
    Query q(m_conTemp, QStringLiteral(
                           "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                           "WHERE RDB$RELATION_NAME STARTING WITH :P AND RDB$RELATION_NAME <> :M"));
    q.bind(QStringLiteral("P"), kWorkTablePrefix);
    q.bind(QStringLiteral("M"), QStringLiteral("CTR_BOL_MODELO"));
    if (!q.exec()) return out;
    while (q.next()) out << q.value(0).toString();
    return out;
}

QString TdtmTemp::CreateSlipWorkTable(const QDateTime& stamp) {
    if (!m_conTemp.isOpen() && !DataModuleCreate()) return {};
    // The first print of the run also clears what earlier runs left behind.
    if (!m_oldTablesDropped) {
        m_oldTablesDropped = true;
        DropOldSlipWorkTables(Clock::now());
        if (!m_conTemp.isOpen() && !DataModuleCreate()) return {};
    }
    const QString base = stamp.toString(QStringLiteral("ddMMyyhhmmss"));
    const QStringList taken = SlipWorkTables();
    QString suffix = base;
    for (int n = 2; taken.contains(kWorkTablePrefix + suffix); ++n)
        suffix = base + QStringLiteral("_%1").arg(n);
    const QString name = kWorkTablePrefix + suffix;
    QStringList columns;
    for (const auto& c : kWorkColumns)
        columns << QStringLiteral("%1 %2").arg(QLatin1String(c.first), QLatin1String(c.second));
    // The names are made here from the clock, never from what a user typed.
    const QString ddl = QStringLiteral("CREATE TABLE %1 (%2, CONSTRAINT XPK%1 PRIMARY KEY (CD_CREDITO))")
                            .arg(name, columns.join(QStringLiteral(", ")));
    if (!m_conTemp.execute(ddl)) return {};
    // The slips print in this order: read along the index instead of sorting every row.
    if (!m_conTemp.execute(QStringLiteral("CREATE INDEX XIE%1 ON %1 (TX_COBRANCA_NOME, DT_VENCIMENTO)").arg(name))) {
        DropSlipWorkTable(name);
        return {};
    }
    return name;
}

bool TdtmTemp::DropSlipWorkTable(const QString& name) {
    if (!name.startsWith(kWorkTablePrefix) || name == QLatin1String("CTR_BOL_MODELO")) return false;
    for (QChar ch : name)
        if (!(ch.isDigit() || ch == QLatin1Char('_') || (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'))))
            return false;
    if (!m_conTemp.isOpen() && !DataModuleCreate()) return false;
    // The engine keeps a table this attachment has used in use until the attachment ends:
    // attach afresh to drop it.
    if (!m_conTemp.reconnect()) return false;
    return m_conTemp.execute(QStringLiteral("DROP TABLE %1").arg(name));
}

int TdtmTemp::DropOldSlipWorkTables(const QDateTime& now) {
    int dropped = 0;
    for (const QString& name : SlipWorkTables()) {
        const QDateTime stamp = QDateTime::fromString(name.mid(kWorkTablePrefix.size(), 12),
                                                      QStringLiteral("ddMMyyhhmmss"));
        if (!stamp.isValid()) continue;
        // Two-digit years read as 19xx: put them in this century.
        const QDateTime when = stamp.date().year() < 2000 ? stamp.addYears(100) : stamp;
        if (when.secsTo(now) > 24 * 60 * 60 && DropSlipWorkTable(name)) ++dropped;
    }
    return dropped;
}
