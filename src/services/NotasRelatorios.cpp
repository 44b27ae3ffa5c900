/*
 * Builds two printable form layouts in code as ReportTemplate values: a service invoice and the
 * DARF federal tax slip. Elements are placed with explicit x, y, width and height, relative to the
 * band that holds them. The invoice's header band carries the "Lista" service-line subreport, and
 * its summary band carries the "Faturas" subreport over "Recebimentos", so the page reads header,
 * lines, totals, then receivables. The DARF is a single title band. The helpers captioned and
 * money keep the repeated boxed-caption and money-field patterns identical everywhere.
 */
#include "services/NotasRelatorios.h"

using E = ReportElement;

namespace {

// Captions with accented letters go through this function so their UTF-8 bytes decode correctly.
QString u(const char* s) { return QString::fromUtf8(s); }

// A box with a small caption in its top-left corner.
void captioned(QList<ReportElement>& out, const char* caption, double x, double y, double w, double h) {
    // The caption is inset 1 to the right and 0.5 down, 2 narrower, 3 tall at size 6. For example,
    // box (0, 32, 140, 10) gets its caption at (1, 32.5, 138, 3), which leaves the lower part free
    // for a value placed about 4 below the top.
    out << E::box(x, y, w, h) << E::label(u(caption), x + 1, y + 0.5, w - 2, 3).size(6);
}

// Each money value is 5 tall and right-aligned, centred vertically, with thousands grouping and
// two decimals, so amounts line up in their boxes.
ReportElement money(const QString& field, double x, double y, double w) {
    return E::fieldOf(field, x, y, w, 5, QStringLiteral("#,##0.00")).align(Qt::AlignRight | Qt::AlignVCenter);
}

} // namespace

// The caller supplies the name, so the same layout can be stored under whichever name the window
// uses.
ReportTemplate BuiltInInvoiceForm(const QString& name) {
    ReportTemplate t;
    t.name = name;
    t.page.size = QStringLiteral("A4");
    QList<ReportElement> f;
    // Issuer and the invoice's identification.
    f << E::box(0, 0, 190, 30);
    f << E::fieldOf(QStringLiteral("Empresa.TX_NOME"), 3, 2, 120, 6).bold().size(12);
    f << E::fieldOf(QStringLiteral("Empresa.TX_ENDERECO"), 3, 9, 120, 4).size(8);
    f << E::fieldOf(QStringLiteral("Empresa.TX_BAIRRO"), 3, 13, 50, 4).size(8);
    f << E::fieldOf(QStringLiteral("Empresa.TX_CIDADE"), 55, 13, 50, 4).size(8);
    f << E::fieldOf(QStringLiteral("Empresa.TX_ESTADO"), 106, 13, 10, 4).size(8);
    f << E::label(QStringLiteral("CNPJ:"), 3, 18, 10, 4).size(8)
      << E::fieldOf(QStringLiteral("Empresa.TX_CNPJ"), 13, 18, 45, 4).size(8);
    f << E::label(u("Inscrição Municipal:"), 60, 18, 28, 4).size(8)
      << E::fieldOf(QStringLiteral("Empresa.TX_IM"), 88, 18, 35, 4).size(8);
    // The box runs 128 + 62 = 190, so it shares its right edge with the outer frame.
    f << E::box(128, 0, 62, 30);
    f << E::label(u("NOTA FISCAL DE SERVIÇOS"), 129, 2, 60, 5).bold().size(10).align(Qt::AlignHCenter | Qt::AlignTop);
    f << E::label(u("Nº"), 131, 10, 8, 6).bold().size(11)
      << E::fieldOf(QStringLiteral("Nota.CD_NOTA"), 140, 10, 48, 6).bold().size(12);
    f << E::label(u("Série:"), 131, 17, 12, 4).size(8)
      << E::fieldOf(QStringLiteral("Serie.CD_SERIE"), 143, 17, 40, 4).size(8);
    f << E::label(u("Data de Emissão:"), 131, 23, 25, 4).size(8)
      << E::fieldOf(QStringLiteral("Nota.DT_EMISSAO"), 157, 23, 30, 4, QStringLiteral("dd/mm/yyyy")).size(8);
    // Nature of the operation.
    captioned(f, "NATUREZA DA OPERAÇÃO", 0, 32, 140, 10);
    f << E::fieldOf(QStringLiteral("Nota.TX_NATUREZA"), 2, 36, 136, 5).size(9);
    captioned(f, "CÓDIGO FISCAL", 140, 32, 50, 10);
    f << E::fieldOf(QStringLiteral("Nota.TX_CODIGO_FISCAL"), 142, 36, 46, 5).size(9);
    // The customer.
    f << E::label(u("TOMADOR DOS SERVIÇOS"), 0, 44, 100, 4).bold().size(8);
    captioned(f, "NOME / RAZÃO SOCIAL", 0, 48, 140, 10);
    f << E::fieldOf(QStringLiteral("Cliente.TX_NOME"), 2, 52, 136, 5).size(9);
    captioned(f, "CNPJ", 140, 48, 50, 10);
    f << E::fieldOf(QStringLiteral("Cliente.TX_CNPJ"), 142, 52, 46, 5).size(9);
    captioned(f, "ENDEREÇO", 0, 58, 110, 10);
    f << E::fieldOf(QStringLiteral("Cliente.TX_ENDERECO"), 2, 62, 106, 5).size(9);
    captioned(f, "BAIRRO", 110, 58, 80, 10);
    f << E::fieldOf(QStringLiteral("Cliente.TX_BAIRRO"), 112, 62, 76, 5).size(9);
    captioned(f, "MUNICÍPIO", 0, 68, 140, 10);
    f << E::fieldOf(QStringLiteral("Cliente.TX_CIDADE"), 2, 72, 136, 5).size(9);
    captioned(f, "UF", 140, 68, 50, 10);
    f << E::fieldOf(QStringLiteral("Cliente.TX_ESTADO"), 142, 72, 46, 5).size(9);
    // Description and the service lines.
    captioned(f, "DESCRIÇÃO DOS SERVIÇOS", 0, 80, 190, 16);
    // The description is a memo, so it can take several lines. It is 11 tall inside the 16-tall
    // captioned box.
    f << E::memo(QStringLiteral("Nota.TL_DESCRICAO"), 2, 84, 186, 11).size(8);
    // The column-title boxes are 150 and 40 wide, the same widths as the detail row boxes in
    // "Lista", so the titles and the rows form one aligned table.
    f << E::box(0, 96, 150, 6) << E::box(150, 96, 40, 6);
    f << E::label(u("DISCRIMINAÇÃO DOS SERVIÇOS"), 2, 97, 146, 4).bold().size(7);
    f << E::label(QStringLiteral("VALOR (R$)"), 152, 97, 36, 4).bold().size(7).align(Qt::AlignRight | Qt::AlignTop);
    // The band height of 102 equals the bottom of the title boxes (96 + 6), so the first service
    // line starts right under them.
    ReportBand head = ReportBand::of(102, f);

    ReportSection lista;
    lista.name = QStringLiteral("Lista");
    lista.pipeline = QStringLiteral("Lista");
    // The boxes are exactly as tall as the 5.5 band, so consecutive rows stack into a continuous
    // grid with no gaps.
    lista.detail = ReportBand::of(5.5, {E::box(0, 0, 150, 5.5), E::box(150, 0, 40, 5.5),
                                        E::fieldOf(QStringLiteral("TX_DESCRICAO"), 2, 0.5, 146, 4.5).size(8),
                                        E::fieldOf(QStringLiteral("VL_TOTAL"), 152, 0.5, 36, 4.5,
                                                   QStringLiteral("#,##0.00;-#,##0.00;"))
                                            .size(8)
                                            .align(Qt::AlignRight | Qt::AlignTop)});

    // Totals, retentions and the receivables.
    QList<ReportElement> s;
    // Summary coordinates restart at 0 because they are relative to the summary band.
    captioned(s, "ALÍQUOTA ISS (%)", 0, 2, 45, 11);
    s << money(QStringLiteral("Nota.PR_ISS"), 2, 7, 41);
    captioned(s, "VALOR DO ISS", 45, 2, 45, 11);
    s << money(QStringLiteral("Nota.VL_ISS"), 47, 7, 41);
    // The total box sits at x 120, leaving 90 to 120 empty beside the two ISS boxes.
    captioned(s, "VALOR TOTAL DA NOTA", 120, 2, 70, 11);
    s << money(QStringLiteral("Nota.VL_TOTAL"), 122, 7, 66).bold();
    // The retentions box is 30 tall (15 to 45). It runs beside the 11-tall net value box, and its
    // memo shows the retentions text.
    captioned(s, "RETENÇÕES NA FONTE", 0, 15, 120, 30);
    s << E::memo(QStringLiteral("Retencoes.TL_RETENCOES_LIQUIDO"), 2, 19, 116, 25).size(8);
    captioned(s, "VALOR LÍQUIDO", 120, 15, 70, 11);
    s << money(QStringLiteral("Nota.VL_NOTA"), 122, 20, 66).bold();
    // The "FATURAS" caption at y 47 ends at 51, just inside the 52 band height; the receivables
    // subreport prints after it.
    s << E::label(QStringLiteral("FATURAS"), 0, 47, 60, 4).bold().size(8);
    ReportBand summary = ReportBand::of(52, s);
    ReportSection faturas;
    faturas.name = QStringLiteral("Faturas");
    // The section is named "Faturas", but it reads rows from the "Recebimentos" pipeline.
    faturas.pipeline = QStringLiteral("Recebimentos");
    // The title columns start at x 0, 55 and 90, matching the detail fields below, so the headings
    // sit over their values.
    faturas.title = ReportBand::of(5, {E::label(u("Documento"), 0, 0, 50, 4).bold().size(7),
                                       E::label(u("Vencimento"), 55, 0, 30, 4).bold().size(7),
                                       E::label(u("Valor"), 90, 0, 30, 4).bold().size(7).align(Qt::AlignRight | Qt::AlignTop)});
    faturas.detail = ReportBand::of(4.5, {E::fieldOf(QStringLiteral("CD_CREDITO"), 0, 0, 50, 4).size(8),
                                          E::fieldOf(QStringLiteral("DT_VENCIMENTO"), 55, 0, 30, 4,
                                                     QStringLiteral("dd/mm/yyyy"))
                                              .size(8),
                                          E::fieldOf(QStringLiteral("VL_DOCUMENTO"), 90, 0, 30, 4,
                                                     QStringLiteral("#,##0.00"))
                                              .size(8)
                                              .align(Qt::AlignRight | Qt::AlignTop)});
    // Placing the receivables under the summary prints them after the totals, while the service
    // lines under the header follow the header directly.
    summary.subreports << faturas;
    head.subreports << lista;

    // The body gets only a name, a title and a summary here; no pipeline is set on it.
    t.body.name = QStringLiteral("Nota");
    t.body.title = head;
    t.body.summary = summary;
    return t;
}

// The name is fixed, so this layout is always stored under "DARF".
ReportTemplate BuiltInDarf() {
    ReportTemplate t;
    t.name = QStringLiteral("DARF");
    t.page.size = QStringLiteral("A4");
    QList<ReportElement> f;
    // Left block: the issuer of the form and the taxpayer.
    f << E::box(0, 0, 110, 40);
    f << E::label(u("MINISTÉRIO DA FAZENDA"), 3, 3, 104, 5).bold().size(10);
    f << E::label(u("SECRETARIA DA RECEITA FEDERAL"), 3, 9, 104, 5).bold().size(9);
    f << E::label(u("Documento de Arrecadação de Receitas Federais"), 3, 16, 104, 5).size(9);
    // The large size-26 title fills most of the 12-tall label.
    f << E::label(QStringLiteral("DARF"), 3, 24, 104, 12).bold().size(26);
    captioned(f, "01 NOME / TELEFONE", 0, 40, 110, 20);
    f << E::fieldOf(QStringLiteral("Cliente.TX_NOME"), 2, 46, 106, 5).size(9);
    f << E::fieldOf(QStringLiteral("Cliente.TX_TELEFONE"), 2, 52, 106, 5).size(9);
    f << E::box(0, 60, 110, 30);
    f << E::label(u("Veja no verso instruções para preenchimento"), 2, 62, 106, 4).size(7);
    f << E::label(u("ATENÇÃO"), 2, 70, 106, 4).bold().size(7);
    // The memo is given no field. Its text is set through f.last(), which is the memo just
    // appended, so the notice is fixed text.
    f << E::memo(QString(), 2, 75, 106, 14).size(6);
    f.last().text = u("É vedado o recolhimento de tributos administrados pela Secretaria da Receita Federal "
                      "cujo valor total seja inferior a R$ 10,00. Ocorrendo tal situação, adicione esse valor ao "
                      "tributo de mesmo código de períodos subseqüentes, até que o total seja igual ou superior "
                      "a R$ 10,00.");
    // Right column: the numbered boxes.
    struct Box {
        const char* caption;
        const char* field;
        const char* format;
        const char* fixed;
    };
    // Each entry is handled in one of three ways. If a field is set, its value is printed. If
    // there is no field but the fixed text is non-empty, that text is printed in bold, as with box
    // 04. If both are empty, only the box and its caption are drawn, as with 05, 08 and 09.
    const Box boxes[] = {{"02 PERÍODO DE APURAÇÃO", "Nota.DT_APURACAO", "dd/mm/yyyy", nullptr},
                         {"03 NÚMERO DO CPF OU CNPJ", "Cliente.TX_CNPJ", "", nullptr},
                         {"04 CÓDIGO DA RECEITA", nullptr, "", "1708"},
                         {"05 NÚMERO DE REFERÊNCIA", nullptr, "", ""},
                         {"06 DATA DE VENCIMENTO", "Nota.DT_IRRF", "dd/mm/yyyy", nullptr},
                         {"07 VALOR DO PRINCIPAL", "Nota.VL_IRRF", "#,##0.00", nullptr},
                         {"08 VALOR DA MULTA", nullptr, "", ""},
                         {"09 VALOR DOS JUROS E/OU ENCARGOS DL - 1.025/69", nullptr, "", ""},
                         {"10 VALOR TOTAL", "Nota.VL_IRRF", "#,##0.00", nullptr}};
    // Each box is 10 tall, so the nine entries run from 0 to 90. That is where both the left
    // block's notice box and the authentication box begin.
    double y = 0;
    for (const Box& b : boxes) {
        f << E::box(110, y, 80, 10) << E::label(u(b.caption), 111, y + 0.5, 48, 9).size(6);
        // The caption is 48 wide and 9 tall with wrapping, so long captions such as item 09 can
        // take two lines. Values start at x 150.
        f.last().wordWrap = true;
        if (b.field)
            f << E::fieldOf(QLatin1String(b.field), 150, y + 3, 38, 5, QLatin1String(b.format))
                     .size(10)
                     .align(Qt::AlignRight | Qt::AlignVCenter);
        else if (b.fixed && *b.fixed)
            f << E::label(QLatin1String(b.fixed), 150, y + 3, 38, 5).bold().size(10).align(Qt::AlignRight |
                                                                                          Qt::AlignVCenter);
        y += 10;
    }
    // The authentication box runs from 90 to 120. The band height of 122 leaves 2 below it.
    captioned(f, "11 AUTENTICAÇÃO BANCÁRIA (Somente nas 1ª e 2ª vias)", 0, 90, 190, 30);
    t.body.name = QStringLiteral("DARF");
    t.body.title = ReportBand::of(122, f);
    return t;
}
