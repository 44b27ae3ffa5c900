/*
 * Builds the printed fields of a bank slip from a receivable, the bank account, the customer and
 * the path the slip is issued on. The due text, the amount in words and the printed value are
 * always filled. Only document kind "C" goes on to the payer, the bank header and, for the layout
 * chosen by the account's CD_COBRANCA, the nosso número, the agency/code text and a 25-digit free
 * field. The barcode and the typeable line come last, and only when the layout's codes fit, the
 * free field is 25 digits and the total has a value field; otherwise those two stay empty while
 * the other fields stay filled.
 */
#include "core/SlipFields.h"

#include "core/CommonFunctions.h"
#include "core/Extenso.h"
#include "core/Formats.h"
#include "core/SlipRules.h"

using common::ZeroPad;

namespace {

// An empty string gives false, so an empty agency or account fails the 341 completeness check.
bool isDigits(const QString& s) {
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !s.isEmpty();
}

// Only the Collection path with TP_CORRESPONDENCIA "P", "M" or "R" bills c.pai, c.mae or c.resp.
// Every other case bills the customer with its own billing address.
void fillPayer(SlipFields& f, const SlipCustomer& c, SlipPath path) {
    const QString& who = c.TP_CORRESPONDENCIA;
    const SlipPerson* person = nullptr;
    if (path == SlipPath::Collection) {
        if (who == QLatin1String("P"))
            person = &c.pai;
        else if (who == QLatin1String("M"))
            person = &c.mae;
        else if (who == QLatin1String("R"))
            person = &c.resp;
    }
    if (person) {
        f.TX_COBRANCA_NOME = person->TX_NOME;
        f.TX_COBRANCA_DOCUMENTO = person->TX_CPF;
        f.TX_COBRANCA_ENDERECO = person->TX_ENDERECO;
        f.TX_COBRANCA_BAIRRO = person->TX_BAIRRO;
        f.TX_COBRANCA_CIDADE = person->TX_CIDADE;
        f.TX_COBRANCA_ESTADO = person->TX_ESTADO;
        f.TX_COBRANCA_CEP = person->TX_CEP;
        return; // number and complement stay empty
    }
    f.TX_COBRANCA_NOME = c.TX_NOME;
    // A "F" customer is billed with TX_CPF; any other TP_CLIENTE with TX_CNPJ.
    f.TX_COBRANCA_DOCUMENTO = c.TP_CLIENTE == QLatin1String("F") ? c.TX_CPF : c.TX_CNPJ;
    f.TX_COBRANCA_ENDERECO = c.TX_COB_ENDERECO;
    f.NR_COBRANCA_NUMERO = c.NR_COB_NUMERO;
    f.TX_COBRANCA_COMPLEMENTO = c.TX_COB_COMPLEMENTO;
    f.TX_COBRANCA_BAIRRO = c.TX_COB_BAIRRO;
    f.TX_COBRANCA_CIDADE = c.TX_COB_CIDADE;
    f.TX_COBRANCA_ESTADO = c.TX_COB_ESTADO;
    f.TX_COBRANCA_CEP = c.TX_COB_CEP;
}

} // namespace

SlipFields ComputeSlipFields(const SlipReceivable& r, const QString& documentKind,
                             bool dueOnPresentation, const SlipBankAccount& a,
                             const SlipCustomer& customer, SlipPath path) {
    SlipFields f;
    f.TX_VENCIMENTO = dueOnPresentation ? QStringLiteral("CONTRA APRESENTAÇÃO")
                                        : formats::date(r.DT_VENCIMENTO);
    f.TX_EXTENSO = QLatin1Char('(') + TExtenso::ofAmount(r.VL_DOCUMENTO) + QLatin1Char(')');
    // Document value plus fee; none when the sum leaves Money's range.
    std::optional<Money> total;
    // The total is computed once and reused for the barcode. On overflow it stays empty, the
    // printed value falls back to the document amount, and no barcode is made.
    try {
        total = r.VL_DOCUMENTO + a.VL_COBRANCA;
    } catch (const MoneyOverflow&) {
    }
    // Only BillingRun prints document plus fee, but the barcode is built from the total on every
    // path.
    f.VL_DOCUMENTO = path == SlipPath::BillingRun && total ? *total : r.VL_DOCUMENTO;
    // Kinds other than "C" return with the payer, bank and barcode fields empty.
    if (documentKind != QLatin1String("C"))
        return f;

    fillPayer(f, customer, path);
    f.TX_CODIGO_BANCO = a.CD_BANCO + QLatin1Char('-') + a.CD_BANCO_DV;

    const QString& code = a.CD_COBRANCA;
    const QString doc = r.CD_CREDITO;
    const QString& ag = a.CD_AGENCIA;
    const QString& conta = a.CD_CONTA;
    const QString& conv = a.CD_CONVENIO;
    // "Agência / Código do Cedente" of HSBC, Unibanco and Bradesco.
    const QString agenciaConta = ZeroPad(ag, 4) + QLatin1Char('-') + a.CD_AGENCIA_DV +
                                 QStringLiteral(" / ") + ZeroPad(conta, 7) + QLatin1Char('-') +
                                 a.CD_CONTA_DV;
    QString bank, free;
    // Only the 104 and 341 layouts lower this. The others rely on the length and digit check
    // further down.
    bool complete = true; // the account's codes fit the layout's places

    if (code == QLatin1String("399-CNR")) {
        bank = "399"; f.CD_BANCO = "399-9"; f.TX_CARTEIRA = "CNR";
        // Made of the convenio in 7 digits, the document in 13, the due-date code and "2". The
        // 25-digit length is checked after the branches.
        free = ZeroPad(conv, 7) + ZeroPad(doc, 13) + slip::JulianDueDate(r.DT_VENCIMENTO) + "2";
        f.TX_NOSSO_NUMERO = ZeroPad(doc, 13);
        f.TX_AGENCIA_CODIGO = agenciaConta;
    } else if (code == QLatin1String("409-20")) {
        bank = "409"; f.CD_BANCO = "409-0"; f.TX_CARTEIRA = "20";
        const QString n = ZeroPad(doc, 14);
        // Made of "5", the convenio in 7 digits, "00", the 14-digit number and its M11A digit: 25
        // characters.
        free = "5" + ZeroPad(conv, 7) + "00" + n + QString::number(slip::M11A(n));
        f.TX_NOSSO_NUMERO = n;
        f.TX_AGENCIA_CODIGO = agenciaConta;
    } else if (code == QLatin1String("237-06") || code == QLatin1String("237-09")) {
        bank = "237"; f.CD_BANCO = "237-2"; f.TX_CARTEIRA = code.mid(4, 2);
        const QString& carteira = f.TX_CARTEIRA;
        free = ZeroPad(ag, 4) + carteira + ZeroPad(doc, 11) + ZeroPad(conta, 7) + "0";
        // BillingRun shows the bare 11-digit number. Other paths show carteira/number-digit, with
        // the M11B7 digit taken over the carteira and the number.
        f.TX_NOSSO_NUMERO = path == SlipPath::BillingRun
                                ? ZeroPad(doc, 11)
                                : carteira + "/" + ZeroPad(doc, 11) + "-" +
                                      slip::M11B7(carteira + ZeroPad(doc, 11));
        f.TX_AGENCIA_CODIGO = agenciaConta;
    } else if (code == QLatin1String("104-SIGCB-CR") || code == QLatin1String("104-SIGCB-SR")) {
        bank = "104"; f.CD_BANCO = "104-0"; f.TX_CARTEIRA = code.right(2);
        const bool registered = f.TX_CARTEIRA == QLatin1String("CR");
        // Nosso número: kind of collection ("1" registered, "2" not) + "4" (issued by the
        // beneficiary) + the document number in 15 digits.
        const QString n = (registered ? "14" : "24") + ZeroPad(doc, 15);
        const QString beneficiary = ZeroPad(conv, 6);
        // Caixa's free field: beneficiary code and its digit, then the nosso número in three
        // pieces, each after the flag it carries, and the field's own check digit. All three
        // of Caixa's digits are modulo 11 with weights 2..9 where 10 and 11 give 0.
        free = beneficiary + QString::number(slip::M11S(beneficiary)) + n.mid(2, 3) +
               (registered ? "1" : "2") + n.mid(5, 3) + "4" + n.mid(8, 9);
        free += QString::number(slip::M11S(free));
        f.TX_NOSSO_NUMERO = n + "-" + QString::number(slip::M11S(n));
        f.TX_AGENCIA_CODIGO = ZeroPad(ag, 4) + " / " + conv + " - " + a.CD_CONTA_DV;
        // Codes longer than their places would lose digits and name another beneficiary or
        // another document.
        complete = !conv.isEmpty() && conv.size() <= 6 && doc.size() <= 15;
    } else if (code == QLatin1String("356-20") || code == QLatin1String("356-42") ||
               code == QLatin1String("356-57")) {
        bank = "356"; f.CD_BANCO = "356-5"; f.TX_CARTEIRA = code.mid(4);
        // The digit is M10 over the document (13), agency (4) and account (7). The free field is 4
        // + 7 + 1 + 13 = 25 characters.
        const QString dv = QString::number(
            slip::M10(ZeroPad(doc, 13) + ZeroPad(ag, 4) + ZeroPad(conta, 7)));
        free = ZeroPad(ag, 4) + ZeroPad(conta, 7) + dv + ZeroPad(doc, 13);
        f.TX_NOSSO_NUMERO = ZeroPad(doc, 13);
        f.TX_AGENCIA_CODIGO = ZeroPad(ag, 4) + "/" + ZeroPad(conta, 7) + "-" + a.CD_CONTA_DV;
    } else if (code == QLatin1String("033-101") || code == QLatin1String("033-102")) {
        bank = "033"; f.CD_BANCO = "033-7"; f.TX_CARTEIRA = code.mid(4, 3);
        // The 12-digit document is followed by an M11S digit taken over the document padded to 7,
        // giving 13 characters. The free field is 1 + 7 + 13 + 1 + 3 = 25 characters.
        const QString n = ZeroPad(doc, 12) + QString::number(slip::M11S(ZeroPad(doc, 7)));
        free = "9" + ZeroPad(conv, 7) + n + "0" + f.TX_CARTEIRA;
        f.TX_NOSSO_NUMERO = n;
        f.TX_AGENCIA_CODIGO = ZeroPad(ag, 4) + "-" + a.CD_AGENCIA_DV + " / " + conv;
    } else if (code == QLatin1String("341-109") || code == QLatin1String("341-112") ||
               code == QLatin1String("341-175") || code == QLatin1String("341-198")) {
        bank = "341"; f.CD_BANCO = "341-7"; f.TX_CARTEIRA = code.mid(4, 3);
        const QString& carteira = f.TX_CARTEIRA;
        // The agency and account are used as stored, without padding.
        f.TX_AGENCIA_CODIGO = ag + "/" + conta + "-" + a.CD_CONTA_DV;
        // Itaú's agency has 4 digits and its account 5, each in its own place: a 3-digit
        // agency with a 6-digit account fills the same 9 places but names another account.
        complete = ag.size() == 4 && isDigits(ag) && conta.size() == 5 && isDigits(conta);
        if (code == QLatin1String("341-198")) {
            // Carteira 198 also needs a 7-digit document. The free field is 3 + 8 + 7 + 5 + 1 + 1
            // = 25 characters.
            complete = complete && doc.size() == 7;
            free = carteira + ZeroPad(doc, 8) + doc + conta +
                   QString::number(slip::M10(carteira + ZeroPad(doc, 8) + doc + conta)) + "0";
            f.TX_NOSSO_NUMERO = ZeroPad(doc, 8);
        } else {
            const QString dac = QString::number(slip::M10(ag + conta + carteira + ZeroPad(doc, 8)));
            // BillingRun takes the stored account digit. Other paths compute M10 over agency and
            // account.
            const QString accountDigit = path == SlipPath::BillingRun
                                             ? a.CD_CONTA_DV
                                             : QString::number(slip::M10(ag + conta));
            // 3 + 8 + 1 + 4 + 5 + 1 + 3 = 25 characters.
            free = carteira + ZeroPad(doc, 8) + dac + ag + conta + accountDigit + "000";
            f.TX_NOSSO_NUMERO = carteira + "/" + ZeroPad(doc, 8) + "-" + dac;
        }
    } else if (code == QLatin1String("001-18-4") || code == QLatin1String("001-18-6")) {
        bank = "001"; f.CD_BANCO = "001-9"; f.TX_CARTEIRA = "18";
        // The convenio is not padded. With 17 + 2 digits it must be 6 digits long, or the length
        // check refuses the barcode.
        free = conv + ZeroPad(doc, 17) + "21";
        f.TX_NOSSO_NUMERO = ZeroPad(doc, 17);
    } else if (code == QLatin1String("001-17-7") || code == QLatin1String("001-18-7")) {
        bank = "001"; f.CD_BANCO = "001-9";
        f.TX_CARTEIRA = code == QLatin1String("001-17-7") ? "17" : "18";
        // 6 + 7 + 10 + 2 = 25 characters.
        free = "000000" + ZeroPad(conv, 7) + ZeroPad(doc, 10) + f.TX_CARTEIRA;
        f.TX_NOSSO_NUMERO = ZeroPad(conv, 7) + ZeroPad(doc, 10);
    } else if (code.startsWith(QLatin1String("001"))) {
        f.CD_BANCO = "001-9"; // a Banco do Brasil layout we do not know: header only
        return f;
    } else {
        return f;
    }
    // Every "001" layout that reaches here gets this agency/code form in place of any set above.
    if (bank == QLatin1String("001"))
        f.TX_AGENCIA_CODIGO =
            ag + "-" + a.CD_AGENCIA_DV + "/" + conta + "-" + a.CD_CONTA_DV;

    // Stored even when the barcode is refused below.
    f.freeField = free;
    if (!complete || free.size() != 25 || !isDigits(free))
        return f; // codes of the account incomplete: a barcode would not scan

    // A total the value field cannot hold (negative, 100.000.000,00 or more) gets no barcode
    // rather than the barcode of another amount.
    const QString value = total ? slip::ValueField(*total) : QString();
    if (value.isEmpty())
        return f;
    // The typeable line is derived from the barcode, so the two are either both set or both empty.
    f.TX_CODIGO_BARRAS = slip::Barcode(bank, slip::DueDateFactor(r.DT_VENCIMENTO), value, free);
    f.TX_REPRESENTACAO = slip::TypeableLine(f.TX_CODIGO_BARRAS);
    return f;
}
