#include "system/DatasetConventions.h"

#include "core/Clock.h"
#include "db/Dataset.h"
#include "system/dtmSistema.h"

namespace conventions {

void keyOnInsert(Dataset& ds, TdtmSistema& sistema, const QString& keyField, const QString& counter,
                 std::function<void(Dataset&)> defaults) {
    ds.afterInsert = [&sistema, keyField, counter, defaults](Dataset& d) {
        d.setValue(keyField, sistema.GetNextId(counter));
        if (defaults)
            defaults(d);
    };
}

void stampOnPost(Dataset& ds, TdtmSistema& sistema, bool userColumn, std::function<bool(Dataset&)> before) {
    ds.beforePost = [&sistema, userColumn, before](Dataset& d) {
        if (before && !before(d))
            return false;
        if (userColumn)
            d.setValue(QStringLiteral("ID_USUARIO"), sistema.CurrentUserId);
        d.setValue(QStringLiteral("DT_ATUALIZACAO"), Clock::now());
        return true;
    };
}

void numberOnInsert(Dataset& ds, TdtmSistema& sistema, const QString& documentType,
                    const QString& numberField) {
    Dataset::Guard previous = ds.beforePost;
    ds.beforePost = [&sistema, documentType, numberField, previous](Dataset& d) {
        // The row's own checks first, so a refused post does not use up a number.
        if (previous && !previous(d))
            return false;
        if (d.state() == Dataset::State::Insert) {
            bool ok = false;
            const QString number = sistema.GetNextNumber(documentType, &ok);
            if (!ok)
                return false; // the user has been told; the document is not posted
            if (!number.isEmpty())
                d.setValue(numberField, number);
        }
        return true;
    };
}

} // namespace conventions
