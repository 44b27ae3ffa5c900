/*
 * Holds the CRM catalogs, prospects and histories on the system connection. The constructor gives
 * each dataset its SQL and ties contacts and histories to their parent rows through master links,
 * and adds description lookups. wireEvents gives every dataset a counter-based key on insert,
 * optional insert defaults and a post stamp through the shared conventions. ImportarSegmentos and
 * AddToCatalog add a row only when locate does not already find the value, so repeated input does
 * not duplicate entries.
 */
#include "customers/dtmAmbrel.h"

#include "core/Clock.h"
#include "core/Win1252.h"
#include "finance/dtmQuennet.h"
#include "system/DatasetConventions.h"
#include "system/dtmSistema.h"

#include <QFile>
#include <QStringDecoder>

TdtmAmbrel::TdtmAmbrel(TdtmSistema& sistema, TdtmQuennet& quennet)
    : tblPerfisClientes(sistema.connection()), tblSegmentos(sistema.connection()), tblAtividades(sistema.connection()),
      tblRegioes(sistema.connection()), tblPaises(sistema.connection()), tblEstados(sistema.connection()),
      tblCidades(sistema.connection()), tblBairros(sistema.connection()), tblAcoes(sistema.connection()),
      tblSituacoes(sistema.connection()), tblOrigens(sistema.connection()), tblConfiguracao(sistema.connection()),
      tblAtendentes(sistema.connection()), tblClientesHistorico(sistema.connection()),
      tblPotenciais(sistema.connection()), tblPotenciaisContatos(sistema.connection()),
      tblPotenciaisHistorico(sistema.connection()), m_sistema(sistema), m_quennet(quennet) {
    tblPerfisClientes.setSql(QStringLiteral("SELECT * FROM CRM_PERFISCLIENTES ORDER BY TX_DESCRICAO"));
    tblSegmentos.setSql(QStringLiteral("SELECT * FROM CRM_SEGMENTOS ORDER BY TX_DESCRICAO"));
    tblAtividades.setSql(QStringLiteral("SELECT * FROM CRM_ATIVIDADES ORDER BY TX_DESCRICAO"));
    tblRegioes.setSql(QStringLiteral("SELECT * FROM CRM_REGIOES ORDER BY TX_NOME"));
    tblPaises.setSql(QStringLiteral("SELECT * FROM CRM_PAISES ORDER BY TX_NOME"));
    tblEstados.setSql(QStringLiteral("SELECT * FROM CRM_ESTADOS ORDER BY TX_NOME"));
    tblCidades.setSql(QStringLiteral("SELECT * FROM CRM_CIDADES ORDER BY TX_NOME"));
    tblBairros.setSql(QStringLiteral("SELECT * FROM CRM_BAIRROS ORDER BY TX_NOME"));
    // Countries, states and cities each show their region's TX_NAME as TX_REGIAO (60 characters),
    // by matching ID_REGIAO against tblRegioes.
    for (Dataset* d : {&tblPaises, &tblEstados, &tblCidades})
        d->addLookupField(QStringLiteral("TX_REGIAO"), QStringLiteral("ID_REGIAO"), &tblRegioes,
                          QStringLiteral("ID_REGIAO"), QStringLiteral("TX_NOME"), 60);
    tblAcoes.setSql(QStringLiteral("SELECT * FROM CRM_ACOES ORDER BY TX_DESCRICAO"));
    tblSituacoes.setSql(QStringLiteral("SELECT * FROM CRM_SITUACOES ORDER BY TX_DESCRICAO"));
    tblOrigens.setSql(QStringLiteral("SELECT * FROM CRM_ORIGENS ORDER BY TX_DESCRICAO"));
    tblConfiguracao.setSql(QStringLiteral("SELECT * FROM CRM_CONFIGURACAO"));

    // Attendants are the employees of the role the CRM configuration names.
    tblAtendentes.setSql(
        QStringLiteral("SELECT * FROM HMN_FUNCIONARIOS WHERE ID_FUNCAO = :ID_FUNCAO_ATENDENTE ORDER BY TX_NOME"));
    // The :ID_FUNCAO_ATENDENTE parameter comes from the current row of tblConfiguracao, so the
    // attendant list follows the configured role.
    tblAtendentes.setMasterSource(&tblConfiguracao,
                                  {{QStringLiteral("ID_FUNCAO_ATENDENTE"), QStringLiteral("ID_FUNCAO_ATENDENTE")}});

    tblClientesHistorico.setSql(QStringLiteral(
        "SELECT * FROM CRM_CLIENTES_HISTORICO WHERE ID_CLIENTE = :ID_CLIENTE ORDER BY DT_HISTORICO"));
    // Customer history is filtered by the ID_CLIENTE of the row quennet.tblClientes stands on.
    tblClientesHistorico.setMasterSource(&quennet.tblClientes,
                                         {{QStringLiteral("ID_CLIENTE"), QStringLiteral("ID_CLIENTE")}});

    tblPotenciais.setSql(QStringLiteral("SELECT * FROM CRM_POTENCIAIS ORDER BY TX_NOME"));
    tblPotenciaisContatos.setSql(QStringLiteral(
        "SELECT * FROM CRM_POTENCIAIS_CONTATOS WHERE ID_POTENCIAL = :ID_POTENCIAL ORDER BY TP_PRINCIPAL DESC"));
    tblPotenciaisHistorico.setSql(QStringLiteral(
        "SELECT * FROM CRM_POTENCIAIS_HISTORICO WHERE ID_POTENCIAL = :ID_POTENCIAL ORDER BY DT_HISTORICO"));
    // A prospect's contacts and history both follow the current row of tblPotenciais.
    for (Dataset* d : {&tblPotenciaisContatos, &tblPotenciaisHistorico})
        d->setMasterSource(&tblPotenciais, {{QStringLiteral("ID_POTENCIAL"), QStringLiteral("ID_POTENCIAL")}});

    for (Dataset* d : {&tblClientesHistorico, &tblPotenciaisHistorico}) {
        d->addLookupField(QStringLiteral("TX_ACAO"), QStringLiteral("ID_ACAO"), &tblAcoes, QStringLiteral("ID_ACAO"),
                          QStringLiteral("TX_DESCRICAO"), 60);
        d->addLookupField(QStringLiteral("TX_ATENDENTE"), QStringLiteral("ID_FUNCIONARIO"), &tblAtendentes,
                          QStringLiteral("ID_FUNCIONARIO"), QStringLiteral("TX_NOME"), 60);
        d->addLookupField(QStringLiteral("TX_SITUACAO"), QStringLiteral("ID_SITUACAO"), &tblSituacoes,
                          QStringLiteral("ID_SITUACAO"), QStringLiteral("TX_DESCRICAO"), 60);
    }
    wireEvents();
}

TdtmAmbrel::~TdtmAmbrel() = default;

void TdtmAmbrel::wireEvents() {
    TdtmSistema& sis = m_sistema;
    // keyed pairs the two conventions every dataset here is given: a key from the named counter on
    // insert, plus any extra defaults, and stampOnPost when posting.
    auto keyed = [&sis](Dataset& d, const char* keyField, const char* counter,
                        std::function<void(Dataset&)> defaults = {}) {
        conventions::keyOnInsert(d, sis, QLatin1String(keyField), QLatin1String(counter), std::move(defaults));
        conventions::stampOnPost(d, sis);
    };
    const auto active = [](Dataset& d) { d.setValue(QStringLiteral("TP_SITUACAO"), QStringLiteral("A")); };

    // New profiles start with TP_SITUACAO "A", which the profile list shows as "Ativo".
    keyed(tblPerfisClientes, "ID_PERFIL", "CRM_PERFISCLIENTES", active);
    keyed(tblSegmentos, "ID_SEGMENTO", "CRM_SEGMENTOS");
    keyed(tblAtividades, "ID_ATIVIDADE", "CRM_ATIVIDADES");
    // The customers' segment and activity descriptions show new entries at once.
    tblSegmentos.afterPost = [this](Dataset&) {
        if (m_quennet.tblSegmentosClientes.isActive())
            m_quennet.tblSegmentosClientes.refresh();
    };
    tblAtividades.afterPost = [this](Dataset&) {
        if (m_quennet.tblAtividadesClientes.isActive())
            m_quennet.tblAtividadesClientes.refresh();
    };
    keyed(tblRegioes, "ID_REGIAO", "CRM_REGIOES");
    keyed(tblPaises, "ID_PAIS", "CRM_PAISES");
    keyed(tblEstados, "ID_ESTADO", "CRM_ESTADOS");
    keyed(tblCidades, "ID_CIDADE", "CRM_CIDADES");
    keyed(tblBairros, "ID_BAIRRO", "CRM_BAIRROS");
    keyed(tblAcoes, "ID_ACAO", "CRM_ACAO"); // the counter's name is singular
    keyed(tblSituacoes, "ID_SITUACAO", "CRM_SITUACOES");
    keyed(tblOrigens, "ID_ORIGEM", "CRM_ORIGENS");
    keyed(tblConfiguracao, "ID_CONFIGURACAO", "CRM_CONFIGURACAO");
    // A new attendant gets the configured attendant role, so it matches tblAtendentes' own filter.
    // With no active or non-empty configuration row, the role is left null.
    keyed(tblAtendentes, "ID_FUNCIONARIO", "HMN_FUNCIONARIOS", [this](Dataset& d) {
        d.setValue(QStringLiteral("ID_FUNCAO"), tblConfiguracao.isActive() && !tblConfiguracao.isEmpty()
                                                    ? tblConfiguracao.value(QStringLiteral("ID_FUNCAO_ATENDENTE"))
                                                    : QVariant());
        d.setValue(QStringLiteral("TP_SITUACAO"), QStringLiteral("A"));
    });
    // Both history tables share historyDefaults, so each new entry is dated and timed at
    // insertion.
    keyed(tblClientesHistorico, "ID_HISTORICO", "CRM_CLIENTES_HISTORICO", [this](Dataset& d) { historyDefaults(d); });
    keyed(tblPotenciais, "ID_POTENCIAL", "CRM_POTENCIAIS", [](Dataset& d) {
        d.setValue(QStringLiteral("TP_SITUACAO"), QStringLiteral("A"));
        d.setValue(QStringLiteral("DT_CADASTRO"), Clock::now());
    });
    keyed(tblPotenciaisContatos, "ID_CONTATO", "CRM_POTENCIAIS_CONTATOS");
    keyed(tblPotenciaisHistorico, "ID_HISTORICO", "CRM_POTENCIAIS_HISTORICO",
          [this](Dataset& d) { historyDefaults(d); });
}

void TdtmAmbrel::historyDefaults(Dataset& d) {
    const QDateTime now = Clock::now();
    // The date is stored at midnight and the time separately as "HH:mm" text. For example,
    // 14:05:37 becomes that day's 00:00 plus "14:05".
    d.setValue(QStringLiteral("DT_HISTORICO"), now.date().startOfDay());
    d.setValue(QStringLiteral("HR_HISTORICO"), now.toString(QStringLiteral("HH:mm")));
}

bool TdtmAmbrel::DataModuleCreate() {
    // The catalogs are read when a window first uses them, not before the login window (the
    // cities alone are thousands of rows).
    for (Dataset* d : {&tblPerfisClientes, &tblSegmentos, &tblAtividades, &tblRegioes, &tblPaises, &tblEstados,
                       &tblCidades, &tblBairros, &tblAcoes, &tblSituacoes, &tblOrigens, &tblConfiguracao,
                       &tblAtendentes})
        d->openOnFirstUse();
    // Nothing is opened here, so this step returns true.
    return true;
}

// Returns the number of segments created, or -1 when the file or dataset cannot be opened or a
// pending edit cannot be posted.
int TdtmAmbrel::ImportarSegmentos(const QString& fileName, const ImportProgress& progress) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    // If decoding as UTF-8 reports any error, the same bytes are decoded again as Windows-1252, so
    // files in either encoding are accepted.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = win1252::decode(bytes);
    // A leading byte-order mark is dropped so it does not become part of the first description.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Splitting on "\n" and then chopping a trailing "\r" accepts both line endings. For example,
    // "A\r\nB\r\n" gives "A" and "B" once the empty last piece is removed.
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the line break that ends the file
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);

    if (!tblSegmentos.isActive() && !tblSegmentos.open())
        return -1;
    if (!tblSegmentos.checkBrowseMode())
        return -1;
    // The column's declared size. When it is zero or less, lines are compared and stored whole.
    const int size = tblSegmentos.fieldDef(tblSegmentos.fieldIndex(QStringLiteral("TX_DESCRICAO"))).size;
    // The first call sets the bar's maximum to the line count at position 0, and the callback
    // leaves the message unchanged for position 0.
    if (progress)
        progress(0, int(lines.size()), QString());
    int created = 0;
    for (int i = 0; i < lines.size(); ++i) {
        // Compared as the column will hold it, so a long line is not imported again each time.
        const QString description = size > 0 ? lines[i].left(size) : lines[i];
        // Empty lines are skipped but still advance the progress.
        if (!description.isEmpty() && !tblSegmentos.locate(QStringLiteral("TX_DESCRICAO"), description)) {
            if (tblSegmentos.append()) {
                tblSegmentos.setValue(QStringLiteral("TX_DESCRICAO"), description);
                // A failed post is cancelled so the dataset is back in browse mode for the next
                // line, and that line is not counted.
                if (tblSegmentos.post())
                    ++created;
                else
                    tblSegmentos.cancel();
            }
        }
        if (progress)
            progress(i + 1, int(lines.size()), lines[i]);
    }
    return created;
}

// Adds name to a catalog keyed by TX_NOME unless locate already finds it. True means the name is
// present afterwards; false covers an empty name or a failed open, append or post.
bool TdtmAmbrel::AddToCatalog(Dataset& catalog, const QString& name) {
    if (name.isEmpty())
        return false;
    if (!catalog.isActive() && !catalog.open())
        return false;
    if (catalog.locate(QStringLiteral("TX_NOME"), name))
        return true;
    if (!catalog.append())
        return false;
    catalog.setValue(QStringLiteral("TX_NOME"), name);
    if (catalog.post())
        return true;
    // Cancelling the failed insert leaves the catalog in browse mode for its next use.
    catalog.cancel();
    return false;
}
