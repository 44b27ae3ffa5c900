/*
 * Builds the built-in page layout of each collection document design as a report template, with
 * elements placed in millimetres. Sheet collects positioned boxes, lines, labels and fields, and
 * has helpers for the standard's captioned boxes, the bank header, the payer block and the
 * barcode. base gives an A4 template whose body runs over a pipeline, and each design function
 * draws its document into a Sheet that becomes the body's detail band, repeated per row. Plain
 * field names come from the row, while prefixed names such as ContaBancaria.VL_COBRANCA refer to
 * another pipeline's fields.
 */
#include "billing/SlipTemplates.h"

namespace slipTemplates {
namespace {

using E = ReportElement;

// Display formats for date fields and money fields; kMoney shows two decimals with thousands
// grouping.
const QString kDate = QStringLiteral("dd/mm/yyyy");
const QString kMoney = QStringLiteral("#,##0.00");
constexpr double kCaption = 5.5; // points: the small captions of the slip's boxes
constexpr double kValue = 8;     // points: the values in them

// Turns the UTF-8 source literals into QString so accented captions such as Espécie keep their
// characters.
QString u(const char* text) { return QString::fromUtf8(text); }

// The elements of one printed document, drawn in boxes the way the banking standard has
// them: a small caption at the top left of each box and the value under it.
struct Sheet {
    // Elements in drawing order. Each helper appends here, and callers may also append directly or
    // adjust the last element.
    QList<ReportElement> e;

    // Border weight defaults to 0.5; the header rules pass 1.2 and the outer frames 0.8.
    void box(double x, double y, double w, double h, double pen = 0.5) {
        E b = E::box(x, y, w, h);
        b.penWidth = pen;
        e << b;
    }
    void hline(double x, double y, double w, double pen = 0.5) {
        E l = E::line(x, y, w, 0);
        l.penWidth = pen;
        e << l;
    }
    void vline(double x, double y, double h, double pen = 0.5) {
        E l = E::line(x, y, 0, h);
        l.penWidth = pen;
        e << l;
    }
    void caption(const QString& text, double x, double y, double w) {
        // The caption sits 0.8 in from each side and 0.3 below the top, 2.6 high, so in a 45-wide
        // box it is 43.4 wide.
        e << E::label(text, x + 0.8, y + 0.3, w - 1.6, 2.6).size(kCaption);
    }
    void text(const QString& text, double x, double y, double w, double h = 3.8,
              Qt::Alignment a = Qt::AlignLeft, double pt = kValue) {
        // Text is always centred vertically in its height; the caller's alignment only sets the
        // horizontal placement.
        e << E::label(text, x, y, w, h).size(pt).align(a | Qt::AlignVCenter);
    }
    // Returns the element just added so callers can chain bold(). The reference is good only until
    // the next element is appended.
    E& value(const QString& field, double x, double y, double w, double h = 3.8,
             Qt::Alignment a = Qt::AlignLeft, const QString& format = {}, double pt = kValue) {
        e << E::fieldOf(field, x, y, w, h, format).size(pt).align(a | Qt::AlignVCenter);
        return e.last();
    }
    // A box with its caption and one value (a field, or fixed text when `fixed`).
    void cell(double x, double y, double w, double h, const QString& cap, const QString& field = {},
              Qt::Alignment a = Qt::AlignLeft, const QString& format = {}, bool bold = false,
              bool fixed = false) {
        box(x, y, w, h);
        caption(cap, x, y, w);
        // With no field, only the box and its caption are drawn.
        if (field.isEmpty()) return;
        // The value's top is 4.3 above the box's bottom. In an 8.5-high box it spans y + 4.2 to y
        // + 8.0, below the caption.
        const double vy = y + h - 4.3;
        if (fixed)
            text(field, x + 1, vy, w - 2, 3.8, a);
        else
            value(field, x + 1, vy, w - 2, 3.8, a, format).bold(bold);
    }
    // A memo-like field: wraps inside its box and never makes the document grow.
    void wrapped(const QString& field, double x, double y, double w, double h, double pt = 7) {
        E f = E::fieldOf(field, x, y, w, h).size(pt);
        f.wordWrap = true;
        e << f;
    }
    // The bank's name where its logo goes, its code between two bars and, at the right,
    // the typeable line (or a title).
    void bankHeader(double x, double y, double w, const QString& rightField, const QString& rightText,
                    double rightPt = 10, double logo = 46, double namePt = 10) {
        // Worked layout for x 0, w 190 and logo 46: the bank name spans 0–46, the code column
        // 47–67 sits between two 1.2 bars, and the right text runs from 68, 122 wide, to 190.
        value(QStringLiteral("ContaBancaria.TX_BANCO"), x, y + 2.5, logo, 6, Qt::AlignLeft, {}, namePt)
            .bold();
        const double code = x + logo + 1, right = code + 20;
        vline(code, y + 1.5, 7.5, 1.2);
        value(QStringLiteral("CD_BANCO"), code, y + 2.5, 20, 6, Qt::AlignHCenter, {}, 14).bold();
        vline(right, y + 1.5, 7.5, 1.2);
        const double rw = x + w - right - 1;
        if (!rightField.isEmpty())
            value(rightField, right + 1, y + 2.5, rw, 6, Qt::AlignRight, {}, rightPt).bold();
        else
            e << E::label(rightText, right + 1, y + 2.5, rw, 6)
                     .size(rightPt)
                     .bold()
                     .align(Qt::AlignRight | Qt::AlignVCenter);
        // The header is 9 high down to this thick rule, which is why callers step y by 9 after it.
        hline(x, y + 9, w, 1.2);
    }
    // The payer: name and document, address, postal code and city.
    void payer(double x, double y, double w, double pt = kValue) {
        value(QStringLiteral("TX_COBRANCA_NOME"), x, y, w * 0.62, 3.6, Qt::AlignLeft, {}, pt);
        value(QStringLiteral("TX_COBRANCA_DOCUMENTO"), x + w * 0.64, y, w * 0.36, 3.6,
              Qt::AlignLeft, {}, pt);
        value(QStringLiteral("TX_COBRANCA_ENDERECO"), x, y + 3.6, w * 0.55, 3.6, Qt::AlignLeft, {},
              pt);
        value(QStringLiteral("NR_COBRANCA_NUMERO"), x + w * 0.56, y + 3.6, w * 0.1, 3.6,
              Qt::AlignLeft, {}, pt);
        value(QStringLiteral("TX_COBRANCA_COMPLEMENTO"), x + w * 0.67, y + 3.6, w * 0.33, 3.6,
              Qt::AlignLeft, {}, pt);
        value(QStringLiteral("TX_COBRANCA_CEP"), x, y + 7.2, w * 0.15, 3.6, Qt::AlignLeft, {}, pt);
        value(QStringLiteral("TX_COBRANCA_BAIRRO"), x + w * 0.16, y + 7.2, w * 0.34, 3.6,
              Qt::AlignLeft, {}, pt);
        value(QStringLiteral("TX_COBRANCA_CIDADE"), x + w * 0.51, y + 7.2, w * 0.4, 3.6,
              Qt::AlignLeft, {}, pt);
        value(QStringLiteral("TX_COBRANCA_ESTADO"), x + w * 0.92, y + 7.2, w * 0.08, 3.6,
              Qt::AlignLeft, {}, pt);
    }
    // Interleaved 2 of 5 at the standard's 0.254 mm narrow bar, 13 mm high.
    void barcode(double x, double y) {
        // The symbol is 110 by 13 and reads its digits from TX_CODIGO_BARRAS.
        E b;
        b.type = E::Type::Barcode;
        b.name = QStringLiteral("CodigoBarras");
        b.rect = QRectF(x, y, 110, 13);
        b.field = QStringLiteral("TX_CODIGO_BARRAS");
        b.symbology = QStringLiteral("I2of5");
        b.moduleWidth = 0.254;
        e << b;
    }
    // The cut between two parts of a page.
    void cut(double y, double w) {
        // Thinner (0.3) and gray, so it reads apart from the 0.5 box borders.
        E l = E::line(0, y, w, 0);
        l.penWidth = 0.3;
        l.color = Qt::gray;
        e << l;
    }
};

// Only the A4 page and the body's pipeline are set. With printWhenEmpty false, the body is not
// printed when its pipeline has no rows.
ReportTemplate base(const QString& name, const QString& pipeline = QStringLiteral("Boletos")) {
    ReportTemplate t;
    t.name = name;
    t.page.size = QStringLiteral("A4");
    t.body.name = pipeline;
    t.body.pipeline = pipeline;
    t.body.printWhenEmpty = false;
    return t;
}

// The clearing slip ("Ficha de compensação") of width 190 mm at `y`; its height is 119 mm.
void fichaCompensacao(Sheet& s, double y, const QString& especieDoc) {
    // The right column starts at R 145 and is 45 wide, so every row closes at 190; each row is H =
    // 8.5 high.
    const double W = 190, R = 145, RW = 45, H = 8.5;
    s.bankHeader(0, y, W, QStringLiteral("TX_REPRESENTACAO"), {}, 10.5);
    y += 9;
    s.box(0, y, R, H);
    s.caption(u("Local de Pagamento"), 0, y, R);
    // The two place-of-payment lines share one box, each 2.9 high at 7 pt.
    s.value(QStringLiteral("TX_LOCALPAGAMENTO_1"), 1, y + 2.6, R - 2, 2.9, Qt::AlignLeft, {}, 7);
    s.value(QStringLiteral("TX_LOCALPAGAMENTO_2"), 1, y + 5.4, R - 2, 2.9, Qt::AlignLeft, {}, 7);
    s.cell(R, y, RW, H, u("Vencimento"), QStringLiteral("TX_VENCIMENTO"), Qt::AlignRight, {}, true);
    y += H;
    s.cell(0, y, R, H, u("Cedente"), QStringLiteral("TX_CEDENTE"));
    s.cell(R, y, RW, H, u("Agência/Código Cedente"), QStringLiteral("TX_AGENCIA_CODIGO"),
           Qt::AlignRight);
    y += H;
    // DT_EMISSAO fills both the document date and the processing date.
    s.cell(0, y, 30, H, u("Data do Documento"), QStringLiteral("DT_EMISSAO"), Qt::AlignLeft, kDate);
    s.cell(30, y, 35, H, u("Num. do Documento"), QStringLiteral("CD_CREDITO"));
    // Fixed text: the caller's document kind (boletos passes DM) and the acceptance N.
    s.cell(65, y, 20, H, u("Espécie Doc."), especieDoc, Qt::AlignHCenter, {}, false, true);
    s.cell(85, y, 15, H, u("Aceite"), QStringLiteral("N"), Qt::AlignHCenter, {}, false, true);
    s.cell(100, y, 45, H, u("Data do Processamento"), QStringLiteral("DT_EMISSAO"), Qt::AlignLeft,
           kDate);
    s.cell(R, y, RW, H, u("Nosso Número"), QStringLiteral("TX_NOSSO_NUMERO"), Qt::AlignRight);
    y += H;
    s.cell(0, y, 30, H, u("Uso do Banco"));
    s.cell(30, y, 20, H, u("Carteira"), QStringLiteral("TX_CARTEIRA"), Qt::AlignHCenter);
    s.cell(50, y, 15, H, u("Espécie"), QStringLiteral("R$"), Qt::AlignHCenter, {}, false, true);
    s.cell(65, y, 35, H, u("Quantidade"));
    s.cell(100, y, 45, H, u("Valor"));
    s.cell(R, y, RW, H, u("(=) Valor do Documento"), QStringLiteral("VL_DOCUMENTO"), Qt::AlignRight,
           kMoney, true);
    y += H;
    // The instruction block is five rows high, matching the five stacked value cells of the right
    // column.
    s.box(0, y, R, 5 * H);
    s.caption(u("Instruções (Todas as informações deste bloqueto são de exclusiva "
                "responsabilidade do cedente)."),
              0, y, R);
    s.wrapped(QStringLiteral("TL_INSTRUCOES"), 1.5, y + 3.5, R - 3, 17);
    s.wrapped(QStringLiteral("TL_MENSAGENS"), 1.5, y + 21, R - 3, 20.5);
    s.cell(R, y, RW, H, u("(-) Desconto/Abatimento"));
    s.cell(R, y + H, RW, H, u("(-) Outros Descontos"));
    s.cell(R, y + 2 * H, RW, H, u("(+) Mora/Multa"));
    // The bank's charge goes under Outros Acréscimos. The format's third, zero section is a blank,
    // so a zero charge prints nothing.
    s.cell(R, y + 3 * H, RW, H, u("(+) Outros Acréscimos"), QStringLiteral("ContaBancaria.VL_COBRANCA"),
           Qt::AlignRight, QStringLiteral("#,##0.00;-#,##0.00; "));
    s.cell(R, y + 4 * H, RW, H, u("(=) Valor Cobrado"));
    y += 5 * H;
    // The payer block is 17 high, with the payer's lines offset by 12 to clear the Sacado caption.
    s.box(0, y, W, 17);
    s.caption(u("Sacado"), 0, y, 20);
    s.payer(12, y + 1, 176);
    s.caption(u("Sacador/Avalista"), 0, y + 13.8, 30);
    s.caption(u("Código de Baixa"), R, y + 13.8, RW);
    y += 17;
    s.e << E::label(u("Autenticação mecânica - Ficha de compensação"), 100, y + 0.5, 90, 3)
               .size(6.5)
               .bold()
               .align(Qt::AlignRight | Qt::AlignVCenter);
    // The barcode starts 4 below the authentication label and closes the slip.
    s.barcode(0, y + 4);
}

// The payer's part or the delivery part: header and the boxes that identify the slip.
void identification(Sheet& s, double y, const QString& title) {
    // A header with the title at the right instead of the typeable line, then two rows of three
    // cells. It takes 9 + 2 × 8.5 = 26, the step callers add after it.
    const double W = 190, H = 8.5;
    s.bankHeader(0, y, W, {}, title, 10);
    y += 9;
    s.cell(0, y, 100, H, u("Cedente"), QStringLiteral("TX_CEDENTE"));
    s.cell(100, y, 45, H, u("Agência/Código Cedente"), QStringLiteral("TX_AGENCIA_CODIGO"),
           Qt::AlignRight);
    s.cell(145, y, 45, H, u("Vencimento"), QStringLiteral("TX_VENCIMENTO"), Qt::AlignRight, {}, true);
    y += H;
    s.cell(0, y, 100, H, u("Sacado"), QStringLiteral("TX_COBRANCA_NOME"));
    s.cell(100, y, 45, H, u("Nosso Número"), QStringLiteral("TX_NOSSO_NUMERO"), Qt::AlignRight);
    s.cell(145, y, 45, H, u("(=) Valor do Documento"), QStringLiteral("VL_DOCUMENTO"),
           Qt::AlignRight, kMoney, true);
}

} // namespace

// Three parts stacked on one page: delivery receipt, payer's receipt and clearing slip, separated
// by gray cuts.
ReportTemplate boletos() {
    ReportTemplate t = base(QStringLiteral("Cobrança Boletos"));
    // With 8 top and bottom margins the A4 body has 297 − 16 = 281 left, exactly the detail band's
    // height.
    t.page.marginTop = 8;
    t.page.marginBottom = 8;
    Sheet s;
    const double W = 190, H = 8.5;

    // Delivery receipt.
    identification(s, 0, u("COMPROVANTE DE ENTREGA"));
    // The receipt's signature block starts below the identification's 26.
    double y = 9 + 2 * H;
    s.box(0, y, 100, 22);
    s.caption(u("Recebi(emos) o bloqueto / título     com as características acima"), 0, y, 100);
    s.caption(u("Data"), 0, y + 8, 30);
    s.caption(u("Assinatura"), 30, y + 8, 70);
    s.vline(30, y + 8, 14);
    s.hline(0, y + 8, 100);
    s.box(100, y, 90, 22);
    s.caption(u("Motivos de não entrega (para uso da empresa entregadora)"), 100, y, 90);
    const char* reasons[] = {"(   ) Mudou-se",        "(   ) Recusado",
                             "(   ) Desconhecido",    "(   ) Ausente",
                             "(   ) Não procurado",   "(   ) Falecido",
                             "(   ) Não existe nº indicado", "(   ) Endereço insuficiente",
                             "(   ) Outros (Anotar no verso)"};
    // Nine reasons laid out in a 3 × 3 grid, 30 wide and 5.5 apart; for example, i 7 lands in
    // column 1 at x 131, row 2 at y + 15.
    for (int i = 0; i < 9; ++i)
        s.text(u(reasons[i]), 101 + (i % 3) * 30, y + 4 + (i / 3) * 5.5, 30, 4, Qt::AlignLeft, 6);
    y += 22;
    // The delivery receipt ends at 48, the cut falls at 51, and the payer's receipt starts at 54.
    s.cut(y + 3, W);

    // Payer's receipt.
    y += 6;
    identification(s, y, u("RECIBO DO SACADO"));
    y += 9 + 2 * H;
    // The payer's receipt adds one row of document details at 80, then the instruction box at
    // 88.5.
    s.cell(0, y, 35, H, u("Num. do Documento"), QStringLiteral("CD_CREDITO"));
    s.cell(35, y, 30, H, u("Data do Documento"), QStringLiteral("DT_EMISSAO"), Qt::AlignLeft, kDate);
    s.cell(65, y, 20, H, u("Espécie Doc."), QStringLiteral("DM"), Qt::AlignHCenter, {}, false, true);
    s.cell(85, y, 20, H, u("Carteira"), QStringLiteral("TX_CARTEIRA"), Qt::AlignHCenter);
    s.cell(105, y, 40, H, u("(-) Desconto/Abatimento"));
    s.cell(145, y, 45, H, u("(+) Outros Acréscimos"), QStringLiteral("ContaBancaria.VL_COBRANCA"),
           Qt::AlignRight, QStringLiteral("#,##0.00;-#,##0.00; "));
    y += H;
    s.box(0, y, W, 24);
    s.caption(u("Instruções (Todas as informações deste bloqueto são de exclusiva "
                "responsabilidade do cedente)."),
              0, y, W);
    // This instruction box is full width but only 24 high, so each text gets about 10.
    s.wrapped(QStringLiteral("TL_INSTRUCOES"), 1.5, y + 3.5, W - 3, 9.5);
    s.wrapped(QStringLiteral("TL_MENSAGENS"), 1.5, y + 13.5, W - 3, 10);
    y += 24;
    // The amount in words sits below the instructions, beside the authentication label.
    s.wrapped(QStringLiteral("TX_EXTENSO"), 0, y + 0.3, 118, 3.4, 6.5);
    s.e << E::label(u("Autenticação mecânica"), 120, y + 0.5, 70, 3)
               .size(6.5)
               .align(Qt::AlignRight | Qt::AlignVCenter);
    // y is 112.5 here, so the cut falls at 118.5 and the clearing slip starts at 121.5, ending
    // near 240 within the 281 band.
    s.cut(y + 6, W);

    // Clearing slip.
    fichaCompensacao(s, y + 9, QStringLiteral("DM"));
    ReportBand detail = ReportBand::of(281, s.e);
    // Each receivable starts a fresh page, even if space remains on the current one.
    detail.newPageAfter = true;
    t.body.detail = detail;
    return t;
}

// A booklet leaf: a 46-wide stub at the left and a 140-wide clearing slip from x 50, divided by a
// thin vertical rule at 48.
ReportTemplate carnes() {
    ReportTemplate t = base(QStringLiteral("Cobrança Carnês"));
    t.page.marginTop = 8;
    t.page.marginBottom = 8;
    Sheet s;
    // The stub kept by the payer, 46 mm wide.
    const double SW = 46, SH = 6.2;
    // The stub's bank code and its Recibo title sit above a thick rule at 8.
    s.value(QStringLiteral("CD_BANCO"), 0, 2, SW, 5, Qt::AlignLeft, {}, 11).bold();
    s.text(u("Recibo"), 20, 2, SW - 20, 5, Qt::AlignRight, 9);
    s.hline(0, 8, SW, 1.2);
    struct StubRow {
        const char* caption;
        const char* field;
        const char* format;
    };
    const StubRow rows[] = {
        {"Vencimento", "TX_VENCIMENTO", ""},
        {"Agência /Código Cedente", "TX_AGENCIA_CODIGO", ""},
        {"Nosso Número", "TX_NOSSO_NUMERO", ""},
        {"Num. do Documento", "CD_CREDITO", ""},
        {"Valor do Documento", "VL_DOCUMENTO", "#,##0.00"},
        {"(-) Desconto / Abatimento", "", ""},
        {"(+) Mora / Multa", "", ""},
        {"(+) Outros Acréscimos", "ContaBancaria.VL_COBRANCA", "#,##0.00;-#,##0.00; "},
        {"(-) Outros Descontos", "", ""},
        {"(=) Valor Cobrado", "", ""},
    };
    // Stub rows are 6.2 high: the instalment box at 8, ten cells from 14.2 to 76.2, then a 10-high
    // payer box ending at 86.2. Rows with no field give captioned empty boxes.
    double y = 8;
    s.box(0, y, SW, SH);
    s.caption(u("Parcela/Plano"), 0, y, SW);
    // The instalment shows as NR_PARCELA / NR_PARCELAS, for example 3 / 12.
    s.value(QStringLiteral("NR_PARCELA"), 1, y + 2, 20, 3.8, Qt::AlignRight);
    s.text(QStringLiteral("/"), 21, y + 2, 3, 3.8, Qt::AlignHCenter);
    s.value(QStringLiteral("NR_PARCELAS"), 24, y + 2, 20, 3.8, Qt::AlignLeft);
    y += SH;
    for (const StubRow& r : rows) {
        s.cell(0, y, SW, SH, u(r.caption), QLatin1String(r.field), Qt::AlignRight,
               QLatin1String(r.format));
        y += SH;
    }
    s.box(0, y, SW, 10);
    s.caption(u("Sacado"), 0, y, SW);
    s.value(QStringLiteral("TX_COBRANCA_NOME"), 1, y + 2.4, SW - 2, 3.4, Qt::AlignLeft, {}, 6.5);
    s.text(u("CPF:"), 1, y + 5.9, 7, 3.4, Qt::AlignLeft, 6.5);
    s.value(QStringLiteral("TX_COBRANCA_DOCUMENTO"), 8, y + 5.9, SW - 9, 3.4, Qt::AlignLeft, {}, 6.5);

    // The clearing slip, 140 mm wide.
    const double X = 50, W = 140, R = X + 98, RW = 42, H = 6.5;
    s.vline(X - 2, 0, 90, 0.3);
    Sheet slip;
    // A narrower logo area (26) and a smaller name (7.5 pt) fit the header into 140. The right
    // column starts at R = 148 and is 42 wide, ending at 190.
    slip.bankHeader(X, 0, W, QStringLiteral("TX_REPRESENTACAO"), {}, 8, 26, 7.5);
    y = 9;
    slip.box(X, y, 98, H);
    slip.caption(u("Local de Pagamento"), X, y, 98);
    slip.value(QStringLiteral("TX_LOCALPAGAMENTO_1"), X + 1, y + 2.6, 96, 3.6, Qt::AlignLeft, {}, 6.5);
    slip.cell(R, y, RW, H, u("Vencimento"), QStringLiteral("TX_VENCIMENTO"), Qt::AlignRight, {}, true);
    y += H;
    slip.cell(X, y, 98, H, u("Cedente"), QStringLiteral("TX_CEDENTE"));
    slip.cell(R, y, RW, H, u("Agência/Código Cedente"), QStringLiteral("TX_AGENCIA_CODIGO"),
              Qt::AlignRight);
    y += H;
    slip.cell(X, y, 22, H, u("Data do Documento"), QStringLiteral("DT_EMISSAO"), Qt::AlignLeft, kDate);
    slip.cell(X + 22, y, 26, H, u("Num. do Documento"), QStringLiteral("CD_CREDITO"));
    // Booklet slips state document kind RC, where the boleto page uses DM.
    slip.cell(X + 48, y, 14, H, u("Espécie Doc."), QStringLiteral("RC"), Qt::AlignHCenter, {}, false, true);
    slip.cell(X + 62, y, 10, H, u("Aceite"), QStringLiteral("N"), Qt::AlignHCenter, {}, false, true);
    slip.cell(X + 72, y, 26, H, u("Data do Processamento"), QStringLiteral("DT_EMISSAO"),
              Qt::AlignLeft, kDate);
    slip.cell(R, y, RW, H, u("Nosso Número"), QStringLiteral("TX_NOSSO_NUMERO"), Qt::AlignRight);
    y += H;
    slip.cell(X, y, 22, H, u("Uso do Banco"));
    slip.cell(X + 22, y, 14, H, u("Carteira"), QStringLiteral("TX_CARTEIRA"), Qt::AlignHCenter);
    slip.cell(X + 36, y, 14, H, u("Espécie"), QStringLiteral("R$"), Qt::AlignHCenter, {}, false, true);
    slip.cell(X + 50, y, 26, H, u("Quantidade"));
    slip.cell(X + 76, y, 22, H, u("Valor"));
    slip.cell(R, y, RW, H, u("(=) Valor do Documento"), QStringLiteral("VL_DOCUMENTO"),
              Qt::AlignRight, kMoney, true);
    y += H;
    // Only three rows of instructions here, matched by three value cells at the right.
    slip.box(X, y, 98, 3 * H);
    slip.caption(u("Instruções (Todas as informações deste bloqueto são de exclusiva "
                   "responsabilidade do cedente)."),
                 X, y, 98);
    slip.wrapped(QStringLiteral("TL_INSTRUCOES"), X + 1.5, y + 3, 95, 7.5, 6);
    slip.wrapped(QStringLiteral("TL_MENSAGENS"), X + 1.5, y + 10.5, 95, 8.5, 6);
    slip.cell(R, y, RW, H, u("(-) Desconto/Abatimento"));
    slip.cell(R, y + H, RW, H, u("(+) Mora/Multa"));
    slip.cell(R, y + 2 * H, RW, H, u("(=) Valor Cobrado"));
    y += 3 * H;
    slip.box(X, y, W, 12.5);
    slip.caption(u("Sacado"), X, y, 20);
    slip.payer(X + 10, y + 1, W - 12, 6.5);
    y += 12.5;
    slip.e << E::label(u("Autenticação mecânica - Ficha de compensação"), X + 60, y + 0.3, W - 60, 3)
                  .size(6)
                  .bold()
                  .align(Qt::AlignRight | Qt::AlignVCenter);
    slip.barcode(X, y + 3.5);
    // The slip's elements are appended to the stub's so both print in one band.
    s.e << slip.e;
    s.cut(91.5, 190);
    // There is no newPageAfter and the band is 93.5 high, so three leaves fit in 281 of body
    // height (3 × 93.5 = 280.5), each ending with the cut at 91.5.
    t.body.detail = ReportBand::of(93.5, s.e);
    return t;
}

// Coordinates must line up with the bank's form in the printer; each form gets its own page
// through newPageAfter.
ReportTemplate formulario() {
    ReportTemplate t = base(QStringLiteral("Cobrança Formulário"));
    Sheet s;
    // Places of the bank's pre-printed clearing slip: values only, no boxes or captions.
    s.value(QStringLiteral("TX_LOCALPAGAMENTO_1"), 0, 12, 140, 3.8);
    s.value(QStringLiteral("TX_LOCALPAGAMENTO_2"), 0, 16, 140, 3.8);
    s.value(QStringLiteral("TX_VENCIMENTO"), 146, 14, 44, 3.8, Qt::AlignRight).bold();
    s.value(QStringLiteral("TX_CEDENTE"), 0, 22.5, 140, 3.8);
    s.value(QStringLiteral("DT_EMISSAO"), 0, 31, 28, 3.8, Qt::AlignLeft, kDate);
    s.value(QStringLiteral("CD_CREDITO"), 30, 31, 34, 3.8);
    s.value(QStringLiteral("VL_DOCUMENTO"), 146, 39.5, 44, 3.8, Qt::AlignRight, kMoney).bold();
    s.wrapped(QStringLiteral("TL_INSTRUCOES"), 0, 47, 140, 16, 8);
    s.wrapped(QStringLiteral("TL_MENSAGENS"), 0, 64, 140, 20, 8);
    // The bank's charge uses the same blank-on-zero format as on the drawn slips.
    s.value(QStringLiteral("ContaBancaria.VL_COBRANCA"), 146, 73.5, 44, 3.8, Qt::AlignRight,
            QStringLiteral("#,##0.00;-#,##0.00; "));
    s.payer(10, 91, 180);
    ReportBand detail = ReportBand::of(120, s.e);
    detail.newPageAfter = true;
    t.body.detail = detail;
    return t;
}

// A framed receipt 128 high inside a 138 band, leaving 10 between consecutive receipts.
ReportTemplate recibo() {
    ReportTemplate t = base(QStringLiteral("Cobrança Recibo"));
    Sheet s;
    const double W = 190;
    s.box(0, 0, W, 128, 0.8);
    // Empresa. fields come from a pipeline other than the rows. The unprefixed TX_NOME below is
    // the customer's name from the row.
    s.value(QStringLiteral("Empresa.TX_NOME"), 4, 3, 120, 5, Qt::AlignLeft, {}, 10).bold();
    s.value(QStringLiteral("Empresa.TX_CNPJ"), 4, 8, 80, 4, Qt::AlignLeft, {}, 8);
    s.text(u("RECIBO"), 60, 14, 70, 9, Qt::AlignHCenter, 18);
    // text() returns nothing, so bold is applied through the element just appended.
    s.e.last().bold();
    s.box(140, 14, 46, 9);
    s.text(QStringLiteral("R$"), 142, 16.5, 8, 4.5, Qt::AlignLeft, 10);
    s.value(QStringLiteral("VL_DOCUMENTO"), 150, 16.5, 34, 4.5, Qt::AlignRight, kMoney, 11).bold();
    s.text(u("Recebemos de "), 4, 30, 26, 5, Qt::AlignLeft, 10);
    s.value(QStringLiteral("TX_NOME"), 30, 30, 156, 5, Qt::AlignLeft, {}, 10).bold();
    s.text(u("o valor total:"), 4, 37, 26, 5, Qt::AlignLeft, 10);
    s.value(QStringLiteral("VL_DOCUMENTO"), 30, 37, 30, 5, Qt::AlignLeft, kMoney, 10).bold();
    s.wrapped(QStringLiteral("TX_EXTENSO"), 60, 37.6, 126, 9, 10);
    s.text(u("Referente a :"), 4, 48, 26, 5, Qt::AlignLeft, 10);
    s.value(QStringLiteral("TX_DESCRICAO"), 30, 48, 156, 5, Qt::AlignLeft, {}, 10);
    s.text(u("Centro de Custo:"), 4, 55, 26, 5, Qt::AlignLeft, 9);
    s.value(QStringLiteral("TX_CENTROCUSTO"), 30, 55, 80, 5, Qt::AlignLeft, {}, 9);
    s.text(u("Documento:"), 112, 55, 20, 5, Qt::AlignLeft, 9);
    s.value(QStringLiteral("CD_CREDITO"), 132, 55, 54, 5, Qt::AlignLeft, {}, 9);
    const double ty = 64;
    // Column edges of the payment table: column i spans cx[i] to cx[i+1]. For example, 62 to 104
    // holds the document number, with a 40-wide heading.
    const double cx[] = {4, 62, 104, 146, 186};
    const char* heads[] = {"FORMA DE PAGAMENTO", "Nº DOCUMENTO", "VALOR - R$", "VENCIMENTO"};
    s.box(4, ty, 182, 12);
    s.hline(4, ty + 5, 182);
    for (int i = 0; i < 4; ++i) {
        if (i > 0) s.vline(cx[i], ty, 12);
        s.text(u(heads[i]), cx[i] + 1, ty + 0.6, cx[i + 1] - cx[i] - 2, 4, Qt::AlignHCenter, 7.5);
        s.e.last().bold();
    }
    // The first column, FORMA DE PAGAMENTO, gets no value.
    s.value(QStringLiteral("CD_CREDITO"), cx[1] + 1, ty + 6.5, 40, 4, Qt::AlignHCenter);
    s.value(QStringLiteral("VL_DOCUMENTO"), cx[2] + 1, ty + 6.5, 40, 4, Qt::AlignRight, kMoney);
    s.value(QStringLiteral("DT_VENCIMENTO"), cx[3] + 1, ty + 6.5, 38, 4, Qt::AlignHCenter, kDate);
    s.text(u("Parcela:"), 4, 80, 16, 4.5, Qt::AlignLeft, 9);
    s.value(QStringLiteral("NR_PARCELA"), 20, 80, 8, 4.5, Qt::AlignRight, {}, 9);
    s.text(QStringLiteral("/"), 28, 80, 3, 4.5, Qt::AlignHCenter, 9);
    s.value(QStringLiteral("NR_PARCELAS"), 31, 80, 10, 4.5, Qt::AlignLeft, {}, 9);
    s.value(QStringLiteral("Empresa.TX_CIDADE"), 4, 96, 60, 4.5, Qt::AlignLeft, {}, 9);
    // {date} is a system value, printed beside the company's city above the signature line.
    s.e << E::system(QStringLiteral("{date}"), 64, 96, 40, 4.5).size(9);
    s.hline(110, 112, 76);
    s.value(QStringLiteral("Empresa.TX_NOME"), 110, 113, 76, 4.5, Qt::AlignHCenter, {}, 8);
    t.body.detail = ReportBand::of(138, s.e);
    return t;
}

// Invoice and trade bill side by side, under the company heading, followed by the payer, the
// amount in words, and the acceptance wording with date and signature lines.
ReportTemplate duplicata() {
    ReportTemplate t = base(QStringLiteral("Cobrança Duplicata"));
    Sheet s;
    const double W = 190;
    s.box(0, 0, W, 134, 0.8);
    s.value(QStringLiteral("Empresa.TX_NOME"), 3, 2, 120, 5.5, Qt::AlignLeft, {}, 11).bold();
    s.value(QStringLiteral("Empresa.TX_ENDERECO"), 3, 8, 100, 4, Qt::AlignLeft, {}, 8);
    s.value(QStringLiteral("Empresa.TX_CIDADE"), 3, 12, 60, 4, Qt::AlignLeft, {}, 8);
    s.value(QStringLiteral("Empresa.TX_ESTADO"), 64, 12, 10, 4, Qt::AlignLeft, {}, 8);
    s.cell(124, 2, 35, 8.5, u("Inscrição no C.N.P.J."), QStringLiteral("Empresa.TX_CNPJ"));
    s.cell(159, 2, 29, 8.5, u("Inscrição Estadual"), QStringLiteral("Empresa.TX_IE"));
    s.cell(124, 10.5, 64, 8.5, u("Data de Emissão"), QStringLiteral("DT_EMISSAO"), Qt::AlignLeft, kDate);
    // The invoice and the trade bill side by side.
    const double y = 22;
    s.box(3, y, 60, 6);
    s.text(u("FATURA"), 3, y + 1, 60, 4, Qt::AlignHCenter, 9);
    s.e.last().bold();
    s.box(63, y, 125, 6);
    s.text(u("DUPLICATA"), 63, y + 1, 125, 4, Qt::AlignHCenter, 9);
    s.e.last().bold();
    // The invoice side shows TX_REFERENCIA as its number, while the trade bill side uses
    // CD_CREDITO; both show VL_DOCUMENTO.
    s.cell(3, y + 6, 30, 9, u("Número"), QStringLiteral("TX_REFERENCIA"), Qt::AlignHCenter);
    s.cell(33, y + 6, 30, 9, u("Valor"), QStringLiteral("VL_DOCUMENTO"), Qt::AlignRight, kMoney);
    s.cell(63, y + 6, 35, 9, u("Número"), QStringLiteral("CD_CREDITO"), Qt::AlignHCenter);
    s.cell(98, y + 6, 35, 9, u("Valor"), QStringLiteral("VL_DOCUMENTO"), Qt::AlignRight, kMoney, true);
    s.cell(133, y + 6, 30, 9, u("Vencimento"), QStringLiteral("TX_VENCIMENTO"), Qt::AlignHCenter, {}, true);
    s.cell(163, y + 6, 25, 9, u("N. de Ordem"), QStringLiteral("NR_PARCELA"), Qt::AlignHCenter);
    s.text(u("Desconto de:"), 3, y + 17, 22, 4.5, Qt::AlignLeft, 8);
    s.hline(25, y + 21, 30, 0.3);
    s.text(u("sobre R$"), 57, y + 17, 16, 4.5, Qt::AlignLeft, 8);
    s.hline(73, y + 21, 30, 0.3);
    s.text(u("Até"), 105, y + 17, 8, 4.5, Qt::AlignLeft, 8);
    s.hline(113, y + 21, 30, 0.3);
    // The payer.
    double py = y + 25;
    s.box(3, py, 185, 33);
    struct PayerRow {
        const char* caption;
        const char* field;
        double x, w;
        int line;
    };
    const PayerRow payer[] = {
        {"Nome do Sacado: ", "TX_NOME", 3, 150, 0},
        {"Endereço: ", "TX_ENDERECO", 3, 110, 1},
        {"Município: ", "TX_CIDADE", 3, 80, 2},
        {"Estado: ", "TX_ESTADO", 100, 20, 2},
        {"CEP: ", "TX_CEP", 135, 40, 2},
        {"Pç. de Pagamento: ", "TX_CIDADE", 3, 80, 3},
        {"CNPJ: ", "TX_CNPJ", 3, 60, 4},
        {"Inscrição Estadual:", "TX_IE", 100, 40, 4},
    };
    for (const PayerRow& p : payer) {
        const double ly = py + 1.5 + p.line * 6.2;
        s.text(u(p.caption), p.x + 2, ly, 30, 4.5, Qt::AlignLeft, 8);
        s.value(QLatin1String(p.field), p.x + 32, ly, p.w - 30, 4.5, Qt::AlignLeft, {}, 8.5).bold();
    }
    // The street number is placed on its own on the address line, at py + 1.5 + 6.2 = py + 7.7,
    // after the address.
    s.value(QStringLiteral("NR_NUMERO"), 116, py + 7.7, 20, 4.5, Qt::AlignLeft, {}, 8.5).bold();
    // The next blocks step down: amount in words at py + 35, the wording 14 below it, then date
    // and signature 18 further.
    py += 35;
    s.box(3, py, 185, 12);
    s.text(u("Valor: "), 5, py + 1, 14, 4.5, Qt::AlignLeft, 8);
    s.wrapped(QStringLiteral("TX_EXTENSO"), 19, py + 1.5, 167, 10, 9);
    py += 14;
    s.text(u("Reconheço(emos) a exatidão desta DUPLICATA de venda mercantil com pagamento "
             "parcelado, "),
           3, py, 185, 4, Qt::AlignLeft, 7.5);
    s.text(u("na importância acima que pagarei (emos) à"), 3, py + 4, 56, 4, Qt::AlignLeft, 7.5);
    s.value(QStringLiteral("Empresa.TX_NOME"), 59, py + 4, 70, 4, Qt::AlignLeft, {}, 7.5).bold();
    s.text(u("ou a sua ordem na praça de vencimentos indicados."), 3, py + 8, 185, 4,
           Qt::AlignLeft, 7.5);
    py += 18;
    s.text(u("Em _____/_____/_____"), 10, py, 50, 4.5, Qt::AlignLeft, 9);
    s.hline(100, py + 4, 85, 0.3);
    s.text(u("Data do Aceite"), 10, py + 5, 50, 4, Qt::AlignLeft, 7.5);
    s.text(u("Assinatura do Sacado"), 100, py + 5, 85, 4, Qt::AlignHCenter, 7.5);
    t.body.detail = ReportBand::of(140, s.e);
    return t;
}

// A list rather than one document per receivable: one 9-high row per receivable with customer, due
// date, value and a signature line, under a page header and column heading, with page numbers in
// the footer.
ReportTemplate comprovanteEntrega() {
    // Named through deliveryReceiptName, so the template carries the same name that choose gives
    // the delivery receipt.
    ReportTemplate t = base(SlipReportChoice::deliveryReceiptName());
    t.pageHeader = ReportBand::of(
        16, {E::fieldOf(QStringLiteral("Empresa.TX_NOME"), 0, 0, 130, 5).bold(),
             E::label(u("Comprovante de Entrega"), 0, 6, 190, 6).bold().size(13),
             E::line(0, 14, 190)});
    t.pageFooter = ReportBand::of(
        6, {E::system(QStringLiteral("Página {page} de {pages}"), 140, 1, 50)
                .size(8)
                .align(Qt::AlignRight | Qt::AlignTop)});
    t.body.columnHeader = ReportBand::of(
        6, {E::label(u("Cliente"), 0, 0.5, 90, 4).bold().size(8),
            E::label(u("Vencimento"), 92, 0.5, 24, 4).bold().size(8),
            E::label(u("Valor"), 118, 0.5, 24, 4).bold().size(8).align(Qt::AlignRight | Qt::AlignTop),
            E::label(u("Assinatura"), 146, 0.5, 44, 4).bold().size(8), E::line(0, 5, 190)});
    // The signature rule at 146, 44 wide, lines up under the Assinatura heading.
    t.body.detail = ReportBand::of(
        9, {E::fieldOf(QStringLiteral("TX_NOME"), 0, 2.5, 90, 4.5).size(9),
            E::fieldOf(QStringLiteral("DT_VENCIMENTO"), 92, 2.5, 24, 4.5, kDate).size(9),
            E::fieldOf(QStringLiteral("VL_DOCUMENTO"), 118, 2.5, 24, 4.5, kMoney)
                .size(9)
                .align(Qt::AlignRight | Qt::AlignTop),
            E::line(146, 7, 44)});
    return t;
}

// Builds a new template on every call.
ReportTemplate forDesign(SlipDesign design) {
    switch (design) {
    case SlipDesign::Boletos: return boletos();
    case SlipDesign::Carnes: return carnes();
    case SlipDesign::Formulario: return formulario();
    case SlipDesign::Recibo: return recibo();
    case SlipDesign::Duplicata: return duplicata();
    case SlipDesign::ComprovanteEntrega: return comprovanteEntrega();
    }
    // Reached only for a value outside the enum, and falls back to the boletos layout.
    return boletos();
}

} // namespace slipTemplates
