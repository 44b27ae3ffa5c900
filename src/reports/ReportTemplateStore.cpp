/*
 * Loads, creates and saves report templates in SIS_RELATORIOS through one dataset that is reopened
 * for each name. Every public call starts with locate(), which leaves the current row on the first
 * row holding that name (lowest ID_RELATORIO), or on none. load() falls back to the caller's
 * built-in template when the stored text cannot be read or the database cannot be queried. When no
 * row exists yet, it stores the built-in template, so later loads read the row.
 */
#include "reports/ReportTemplateStore.h"

#include "db/Dataset.h"
#include "system/DatasetConventions.h"
#include "system/dtmSistema.h"

namespace {
const QString kName = QStringLiteral("TX_RELATORIO");
const QString kLayout = QStringLiteral("TL_RELATORIO");
} // namespace

ReportTemplateStore::ReportTemplateStore(TdtmSistema& sistema)
    : m_sistema(sistema), m_tblRelatorios(std::make_unique<Dataset>(sistema.connection())) {
    // Two workstations previewing a new report at the same moment may both add a row; the
    // first one added is the one every preview reads.
    m_tblRelatorios->setSql(QStringLiteral(
        "SELECT * FROM SIS_RELATORIOS WHERE TX_RELATORIO = :NOME ORDER BY ID_RELATORIO"));
    // New rows get their ID_RELATORIO from keyOnInsert on SIS_RELATORIOS, and stampOnPost runs on
    // every post, so save() only has to fill in the name and the layout.
    conventions::keyOnInsert(*m_tblRelatorios, sistema, QStringLiteral("ID_RELATORIO"),
                             QStringLiteral("SIS_RELATORIOS"));
    conventions::stampOnPost(*m_tblRelatorios, sistema);
}

ReportTemplateStore::~ReportTemplateStore() = default;

// Closing before the parameter changes makes open() run the query again for the new name. The name
// is cut to kNameSize exactly as save() stores it, so a 120-character name finds the row saved
// under its first 100 characters. The result is false both when the query fails and when no row
// matches; callers tell these apart with isActive().
bool ReportTemplateStore::locate(const QString& name) {
    Dataset& ds = *m_tblRelatorios;
    ds.close();
    ds.setParam(QStringLiteral("NOME"), name.left(kNameSize));
    if (!ds.open()) return false;
    return !ds.isEmpty();
}

std::optional<ReportTemplate> ReportTemplateStore::find(const QString& name, QString* error) {
    if (!locate(name)) return std::nullopt;
    const QVariant text = m_tblRelatorios->value(kLayout);
    // The column holds plain ASCII JSON (see toBytes), so converting to Latin-1 gives back the
    // same bytes.
    auto layout = ReportTemplate::fromBytes(text.toString().toLatin1(), error);
    // A blank stored text gets a plainer error than the parser's own.
    if (!layout && error && text.toString().trimmed().isEmpty())
        *error = QStringLiteral("empty template");
    return layout;
}

ReportTemplateStore::Loaded ReportTemplateStore::load(const QString& name,
                                                      const ReportTemplate& builtIn) {
    Loaded result;
    result.layout = builtIn;
    const bool found = locate(name);
    // This is checked before `found` because a failed open also gives found == false. Without the
    // check, load would try to insert a row into a database it could not read.
    if (!m_tblRelatorios->isActive()) { // the database refused; the user has been told
        result.source = Source::BuiltInUnsaved;
        return result;
    }
    if (found) {
        QString error;
        const QString text = m_tblRelatorios->value(kLayout).toString();
        if (auto stored = ReportTemplate::fromBytes(text.toLatin1(), &error)) {
            result.layout = *stored;
            result.source = Source::Stored;
        } else {
            result.source = Source::BuiltInUnreadable;
            result.error = error;
        }
        return result;
    }
    // Once the program has ended, no row is written and the built-in layout is returned.
    if (m_sistema.programEnded()) return result;
    result.source = save(name, builtIn) ? Source::Created : Source::BuiltInUnsaved;
    return result;
}

bool ReportTemplateStore::save(const QString& name, const ReportTemplate& layout) {
    Dataset& ds = *m_tblRelatorios;
    const bool exists = locate(name);
    if (!ds.isActive()) return false;
    // An existing row is edited in place. Otherwise a row is appended, and only a new row gets its
    // name written, since an existing row already holds it.
    if (exists ? !ds.edit() : !ds.append()) return false;
    if (!exists) ds.setValue(kName, name.left(kNameSize));
    // The stored JSON is plain ASCII.
    ds.setValue(kLayout, QString::fromLatin1(layout.toBytes()));
    // A failed post is cancelled so the dataset is not left in edit or insert state with the
    // unsaved values.
    if (!ds.post()) {
        ds.cancel();
        return false;
    }
    return true;
}
