/*
 * Reads a CNAB 240 or CNAB 400 collection file, remittance or return, into a ReturnFile with one
 * ReturnEntry per title. ReadCollectionFile decodes the bytes, splits the lines, and requires
 * every line to match the first line's width of 240 or 400. It then hands over to Reader::read240
 * or read400, which walk the lines once, checking record types, counts and sequence numbers. The
 * first problem ends the reading: fail records its line and message and clears the entries, so a
 * file yields all its titles or none. When an expected beneficiary is given, the header must name
 * its bank and account.
 */
#include "billing/CnabReturn.h"

#include "billing/Cnab240.h"
#include "billing/Cnab400.h"
#include "core/CommonFunctions.h"
#include "core/SlipRules.h"

namespace cnab {

QString ReturnFile::message() const {
    if (error.isEmpty())
        return QString();
    // errorLine 0 marks an error that has no line, as for an empty file.
    return errorLine > 0 ? QStringLiteral("Linha %1: %2").arg(errorLine).arg(error) : error;
}

int PaidComparison(const ReturnEntry& e) {
    // Value less discount plus interest: value 100.00, discount 5.00 and interest 2.00 give 97.00,
    // so paid 97.00 gives 0 and paid 90.00 gives -1.
    const Money due = e.value - e.discount + e.interest;
    return e.paid < due ? -1 : (due < e.paid ? 1 : 0);
}

QString OccurrenceText(const ReturnEntry& e) {
    switch (e.kind) {
    case Occurrence::Sent: return QStringLiteral("Entrada");
    case Occurrence::Confirmed: return QStringLiteral("Entrada confirmada");
    case Occurrence::Rejected:
        return e.reasons.trimmed().isEmpty()
                   ? QStringLiteral("Entrada rejeitada")
                   : QStringLiteral("Entrada rejeitada (motivo %1)").arg(e.reasons.trimmed());
    case Occurrence::Paid: {
        const int c = PaidComparison(e);
        return c < 0 ? QStringLiteral("Liquidação a menor")
                     : (c > 0 ? QStringLiteral("Liquidação a maior") : QStringLiteral("Liquidação"));
    }
    case Occurrence::WrittenOff: return QStringLiteral("Baixa");
    case Occurrence::Protested: return QStringLiteral("Protesto");
    case Occurrence::Other: break;
    }
    // Other shows the bank's raw occurrence code.
    return QStringLiteral("Ocorrência %1").arg(e.code);
}

namespace {

// Codes 2 and 3 mean the same in every layout. The rest depend on the layout and, in CNAB 400, on
// whether the bank is "237". A non-numeric code converts to 0 and lands on Other.
Occurrence kindOf(Layout layout, const QString& bank, const QString& code) {
    const int c = code.toInt();
    if (c == 2) return Occurrence::Confirmed;
    if (c == 3) return Occurrence::Rejected;
    if (layout == Layout::Cnab240) {
        if (c == 6 || c == 17) return Occurrence::Paid;
        if (c == 9) return Occurrence::WrittenOff;
        if (c == 25) return Occurrence::Protested;
    } else if (bank == QLatin1String("237")) {
        if (c == 6 || c == 15 || c == 17) return Occurrence::Paid;
        if (c == 9 || c == 10) return Occurrence::WrittenOff;
        if (c == 23) return Occurrence::Protested;
    } else {
        if (c == 6 || c == 8) return Occurrence::Paid;
        if (c == 9 || c == 10) return Occurrence::WrittenOff;
        if (c == 32) return Occurrence::Protested;
    }
    return Occurrence::Other;
}

struct Reader {
    ReturnFile f;
    QStringList lines;
    // Null skips the bank and account check.
    const Beneficiary* expected;

    // Always returns false, so callers can return fail(...); clearing the entries keeps a failed
    // file from being partly used.
    bool fail(int line, const QString& what) {
        f.errorLine = line;
        f.error = what;
        f.entries.clear();
        return false;
    }
    bool money(const QString& l, int line, int from, int to, Money* out, const char* what) {
        if (MoneyField(l, from, to, out))
            return true;
        return fail(line, QStringLiteral("%1 não numérico (posições %2 a %3)")
                              .arg(QString::fromLatin1(what)).arg(from).arg(to));
    }

    bool read240();
    bool read400();
};

bool Reader::read240() {
    const QString& h = lines.first();
    f.bank = Field(h, 1, 3);
    if (Field(h, 8, 8) != QLatin1String("0"))
        return fail(1, QStringLiteral("o arquivo não começa pelo registro de cabeçalho"));
    if (!Supports(f.bank, Layout::Cnab240))
        return fail(1, QStringLiteral("banco %1 sem leiaute CNAB 240 no programa").arg(f.bank));
    // Position 143 is "1" for a remittance and "2" for a return, and it decides whether P or T
    // segments are expected.
    const QString kind = Field(h, 143, 143);
    if (kind != QLatin1String("1") && kind != QLatin1String("2"))
        return fail(1, QStringLiteral("código de remessa/retorno inválido (posição 143)"));
    f.remittance = kind == QLatin1String("1");
    f.date = Date8(Field(h, 144, 151));
    f.sequence = Field(h, 158, 163).toInt();
    if (expected) {
        if (expected->bank != f.bank)
            return fail(1, QStringLiteral("arquivo do banco %1, a conta é do banco %2").arg(f.bank, expected->bank));
        // The header's account block at 53-72 must equal what cnab240::AccountBlock builds for the
        // expected beneficiary, character for character.
        if (Field(h, 53, 72) != cnab240::AccountBlock(*expected))
            return fail(1, QStringLiteral("arquivo de outra conta (agência/conta %1)").arg(Field(h, 53, 72).trimmed()));
    }
    // batchStart is the line of the open batch header, 0 outside a batch; batchLines counts that
    // batch's records, its header and trailer included.
    int batchLines = 0, batchStart = 0;
    // Points into f.entries. It is set right after each append, so no later append leaves it
    // stale, and it is cleared once the U segment is read.
    ReturnEntry* open = nullptr; // the title whose second segment is expected
    bool trailer = false;
    for (int i = 1; i < lines.size(); ++i) {
        const QString& l = lines[i];
        const int n = i + 1;
        if (trailer)
            return fail(n, QStringLiteral("registro depois do trailer do arquivo"));
        if (Field(l, 1, 3) != f.bank)
            return fail(n, QStringLiteral("código do banco diferente do cabeçalho"));
        const QString type = Field(l, 8, 8);
        if (type == QLatin1String("1")) {
            batchStart = n;
            batchLines = 1;
            continue;
        }
        // Only the file trailer may stand outside a batch.
        if (batchStart == 0 && type != QLatin1String("9"))
            return fail(n, QStringLiteral("registro fora de um lote"));
        if (type == QLatin1String("5")) {
            ++batchLines;
            // Example: batch header, P, Q, R and trailer make 5, which 18-23 must hold.
            if (Field(l, 18, 23).toInt() != batchLines)
                return fail(n, QStringLiteral("o trailer do lote conta %1 registros, o lote tem %2")
                                   .arg(Field(l, 18, 23).toInt()).arg(batchLines));
            batchStart = 0;
            continue;
        }
        if (type == QLatin1String("9")) {
            // The file trailer counts every line, file header and trailer included.
            if (Field(l, 24, 29).toInt() != lines.size())
                return fail(n, QStringLiteral("o trailer do arquivo conta %1 registros, o arquivo tem %2")
                                   .arg(Field(l, 24, 29).toInt()).arg(lines.size()));
            trailer = true;
            continue;
        }
        if (type != QLatin1String("3"))
            return fail(n, QStringLiteral("tipo de registro desconhecido \"%1\" (posição 8)").arg(type));
        // Every segment counts toward the batch total, including the skipped Q, R and Y.
        ++batchLines;
        const QString seg = Field(l, 14, 14);
        if (seg == QLatin1String("T") || seg == QLatin1String("P")) {
            // P belongs only to a remittance and T only to a return.
            if (f.remittance != (seg == QLatin1String("P")))
                return fail(n, QStringLiteral("segmento %1 num arquivo de %2").arg(seg, f.remittance ? "remessa" : "retorno"));
            ReturnEntry e;
            e.line = n;
            e.code = Field(l, 16, 17);
            // Positions 38-57 are turned back into the file key, so return entries match titles on
            // the whole key.
            e.nossoNumero = cnab240::KeyFromNossoNumeroField(f.bank, Field(l, 38, 57));
            if (f.remittance) {
                e.kind = Occurrence::Sent;
                e.documentNumber = Field(l, 63, 77).trimmed();
                e.due = Date8(Field(l, 78, 85));
                if (!money(l, n, 86, 100, &e.value, "valor do título") ||
                    !money(l, n, 127, 141, &e.interest, "juros") ||
                    !money(l, n, 151, 165, &e.discount, "desconto"))
                    return false;
            } else {
                e.kind = kindOf(Layout::Cnab240, f.bank, e.code);
                e.documentNumber = Field(l, 59, 73).trimmed();
                e.due = Date8(Field(l, 74, 81));
                e.reasons = Field(l, 214, 223).trimmed();
                if (!money(l, n, 82, 96, &e.value, "valor do título") ||
                    !money(l, n, 199, 213, &e.fee, "tarifa"))
                    return false;
            }
            if (e.nossoNumero.isEmpty())
                return fail(n, QStringLiteral("título sem nosso número"));
            f.entries << e;
            open = &f.entries.last();
        } else if (seg == QLatin1String("U")) {
            if (!open || f.remittance)
                return fail(n, QStringLiteral("segmento U sem o segmento T do título"));
            // The rebate joins the discount, so PaidComparison counts it as a reduction of the
            // amount due.
            Money rebate;
            if (!money(l, n, 18, 32, &open->interest, "juros/multa") ||
                !money(l, n, 33, 47, &open->discount, "desconto") ||
                !money(l, n, 48, 62, &rebate, "abatimento") ||
                !money(l, n, 78, 92, &open->paid, "valor pago"))
                return false;
            open->discount = open->discount + rebate;
            open->occurrenceDate = Date8(Field(l, 138, 145));
            open->creditDate = Date8(Field(l, 146, 153));
            // A second U for the same title finds no open entry and is refused.
            open = nullptr;
        } else if (seg == QLatin1String("Q") || seg == QLatin1String("R") ||
                   seg == QLatin1String("Y")) {
            continue; // payer and further charges: nothing to settle from
        } else {
            return fail(n, QStringLiteral("segmento desconhecido \"%1\" (posição 14)").arg(seg));
        }
    }
    if (!trailer)
        return fail(lines.size(), QStringLiteral("arquivo sem trailer (incompleto)"));
    return true;
}

bool Reader::read400() {
    const QString& h = lines.first();
    f.bank = Field(h, 77, 79);
    const bool itau = f.bank == QLatin1String("341");
    const QString kind = Field(h, 2, 2);
    if (!Supports(f.bank, Layout::Cnab400))
        return fail(1, QStringLiteral("banco %1 sem leiaute CNAB 400 no programa").arg(f.bank));
    // The code at position 2 must agree with the word at 3-9; "1" with "RETORNO" fails.
    if (!((kind == QLatin1String("1") && Field(h, 3, 9) == QLatin1String("REMESSA")) ||
          (kind == QLatin1String("2") && Field(h, 3, 9) == QLatin1String("RETORNO"))))
        return fail(1, QStringLiteral("cabeçalho sem \"REMESSA\" ou \"RETORNO\" (posições 2 a 9)"));
    f.remittance = kind == QLatin1String("1");
    f.date = Date6(Field(h, 95, 100));
    // Itaú's sequence is not read and stays 0.
    f.sequence = itau ? 0 : Field(h, 111, 117).toInt();
    if (expected) {
        if (expected->bank != f.bank)
            return fail(1, QStringLiteral("arquivo do banco %1, a conta é do banco %2").arg(f.bank, expected->bank));
        // These positions mirror cnab400's header: Itaú's agency at 27-30 and account at 33-37,
        // Bradesco's agreement zero-padded over 27-46.
        const bool same = itau ? Field(h, 27, 30) == common::ZeroPad(expected->agency, 4) &&
                                     Field(h, 33, 37) == common::ZeroPad(expected->account, 5)
                               : Field(h, 27, 46) == common::ZeroPad(expected->agreement, 20);
        if (!same)
            return fail(1, QStringLiteral("arquivo de outra conta (código %1)").arg(Field(h, 27, 46).trimmed()));
    }
    bool trailer = false;
    for (int i = 1; i < lines.size(); ++i) {
        const QString& l = lines[i];
        const int n = i + 1;
        if (trailer)
            return fail(n, QStringLiteral("registro depois do trailer do arquivo"));
        // Each record after the header must carry its own line number, so a missing or reordered
        // line stops the reading.
        if (Field(l, 395, 400).toInt() != n)
            return fail(n, QStringLiteral("número sequencial %1 fora de ordem (posições 395 a 400)").arg(Field(l, 395, 400)));
        const QString type = Field(l, 1, 1);
        if (type == QLatin1String("9")) {
            trailer = true;
            continue;
        }
        // Only an Itaú remittance may hold the type 2 fine record, and nothing is read from it.
        if (type == QLatin1String("2") && itau && f.remittance)
            continue; // fine record
        if (type != QLatin1String("1"))
            return fail(n, QStringLiteral("tipo de registro desconhecido \"%1\" (posição 1)").arg(type));
        ReturnEntry e;
        e.line = n;
        e.code = Field(l, 109, 110);
        if (f.remittance) {
            e.kind = Occurrence::Sent;
            if (itau) {
                // The DAC comes from slip::M10 over the header's agency and account and the
                // record's carteira and number, making the same 12-character shape as
                // FileNossoNumero's Itaú key.
                const QString carteira = Field(l, 84, 86), number = Field(l, 63, 70);
                // The remittance does not carry the DAC: it is the slip's own.
                e.nossoNumero = carteira + number +
                                QString::number(slip::M10(Field(h, 27, 30) + Field(h, 33, 37) + carteira + number));
            } else {
                // The last two carteira digits at 23-24 and the 12 characters at 71-82 give
                // Bradesco's 14-character key.
                e.nossoNumero = Field(l, 23, 24) + Field(l, 71, 82);
            }
            e.documentNumber = Field(l, 111, 120).trimmed();
            e.due = Date6(Field(l, 121, 126));
            if (!money(l, n, 127, 139, &e.value, "valor do título") ||
                !money(l, n, 161, 173, &e.interest, "juros") ||
                !money(l, n, 180, 192, &e.discount, "desconto"))
                return false;
        } else {
            e.kind = kindOf(Layout::Cnab400, f.bank, e.code);
            // Itaú's return holds the full 12-character key at 83-94.
            e.nossoNumero = itau ? Field(l, 83, 94) : Field(l, 23, 24) + Field(l, 71, 82);
            e.occurrenceDate = Date6(Field(l, 111, 116));
            e.documentNumber = Field(l, 117, 126).trimmed();
            e.due = Date6(Field(l, 147, 152));
            e.creditDate = Date6(Field(l, 296, 301));
            e.reasons = itau ? Field(l, 378, 385).trimmed() : Field(l, 319, 328).trimmed();
            Money rebate;
            if (!money(l, n, 153, 165, &e.value, "valor do título") ||
                !money(l, n, 176, 188, &e.fee, "tarifa") ||
                !money(l, n, 228, 240, &rebate, "abatimento") ||
                !money(l, n, 241, 253, &e.discount, "desconto") ||
                !money(l, n, 254, 266, &e.paid, "valor pago") ||
                !money(l, n, 267, 279, &e.interest, "juros"))
                return false;
            // As in CNAB 240, the rebate joins the discount.
            e.discount = e.discount + rebate;
        }
        // Trimmed, since an all-blank field would otherwise pass.
        if (e.nossoNumero.trimmed().isEmpty())
            return fail(n, QStringLiteral("título sem nosso número"));
        f.entries << e;
    }
    if (!trailer)
        return fail(lines.size(), QStringLiteral("arquivo sem trailer (incompleto)"));
    return true;
}

} // namespace

ReturnFile ReadCollectionFile(const QByteArray& data, const Beneficiary* expected) {
    Reader r;
    r.expected = expected;
    QString text = QString::fromLatin1(data);
    // One final line end is dropped, LF then CR, so a file ending in CRLF has no empty last line;
    // a further blank line fails the width check.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    if (text.isEmpty()) {
        // The error has no line, so message shows it without a line number.
        r.fail(0, QStringLiteral("O arquivo está vazio."));
        return r.f;
    }
    // Splitting on LF and then dropping each CR accepts both CRLF and LF files.
    r.lines = text.split(QLatin1Char('\n'));
    for (QString& l : r.lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    // Latin-1 decoding gives one character per byte, so the width is the line's byte count.
    const int width = int(r.lines.first().size());
    if (width != 240 && width != 400) {
        r.fail(1, QStringLiteral("linha com %1 caracteres; o arquivo de cobrança tem linhas de 240 ou 400").arg(width));
        return r.f;
    }
    for (int i = 0; i < r.lines.size(); ++i)
        if (r.lines[i].size() != width) {
            r.fail(i + 1, QStringLiteral("linha com %1 caracteres, esperados %2").arg(r.lines[i].size()).arg(width));
            return r.f;
        }
    r.f.layout = width == 240 ? Layout::Cnab240 : Layout::Cnab400;
    // The reader's result is not needed: on failure f already holds the error and no entries.
    if (width == 240)
        r.read240();
    else
        r.read400();
    return r.f;
}

} // namespace cnab
