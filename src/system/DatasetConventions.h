#pragma once
#include <QString>

#include <functional>

class Dataset;
class TdtmSistema;

// The handlers every data module gives its datasets, in one place:
// - a new row gets its key from GetNextId (the counter named after the table unless the
//   table's module says otherwise), then its defaults;
// - a numbered document gets its number from GetNextNumber when it is first posted
//   (with manual numbering the typed number stays; no number, no post);
// - every post stamps ID_USUARIO with the logged-in user and DT_ATUALIZACAO with now.
namespace conventions {

// AfterInsert: key = GetNextId(counter), then `defaults` (may be empty).
void keyOnInsert(Dataset& ds, TdtmSistema& sistema, const QString& keyField,
                 const QString& counter, std::function<void(Dataset&)> defaults = {});
// BeforePost: the audit stamp; `userColumn` false for tables without ID_USUARIO.
// `before` runs first and may refuse the post.
void stampOnPost(Dataset& ds, TdtmSistema& sistema, bool userColumn = true,
                 std::function<bool(Dataset&)> before = {});
// BeforePost of an inserted numbered document: CD_<document> from GetNextNumber, taken
// after the handler already installed (the stamp and the row's checks) accepted the post.
void numberOnInsert(Dataset& ds, TdtmSistema& sistema, const QString& documentType,
                    const QString& numberField);

} // namespace conventions
