/*
 * Builds the printed quote's layout. A page header holds the logo, number and date. Each
 * "Orcamentos" row prints a detail band with the customer block and column titles, then two item
 * subreports, products and then services. A totals summary follows. The helpers captioned and
 * lines keep the header's caption–value pairs and the item columns aligned with the titles drawn
 * in the detail band.
 */
#include "services/QuoteFormLayout.h"

namespace {

using E = ReportElement;

// One money format is shared by the unit, line and total values.
const QString kMoney = QStringLiteral("#,##0.00");

// Caption in bold and the value after it, on one line of the header.
void captioned(QList<ReportElement>& out, const char* caption, const QString& field, double x, double y,
               double captionWidth, double width) {
    // The value starts where the caption ends. For example, "CNPJ:" at x 0 with caption width 18
    // puts a 60-wide field at x 18.
    out << E::label(QString::fromUtf8(caption), x, y, captionWidth, 4.5).bold().size(8)
        << E::fieldOf(field, x + captionWidth, y, width, 4.5).size(8);
}

// One line of products or services under the column titles.
ReportSection lines(const QString& pipeline, const QString& code, const QString& description,
                    const QString& title = {}) {
    ReportSection s;
    s.name = pipeline;
    s.pipeline = pipeline;
    // A quote with no products or no services omits that whole subreport, including its title.
    s.printWhenEmpty = false;
    // Only the services call passes a title, so the products rows follow the column titles
    // directly.
    if (!title.isEmpty())
        s.title = ReportBand::of(6, {E::label(title, 0, 1, 190, 4.5).bold().size(8)});
    QList<ReportElement> row;
    // Services pass no code, so nothing prints under the "CÓDIGO" title for them.
    if (!code.isEmpty())
        row << E::fieldOf(code, 16, 0, 22, 4).size(8);
    // These x positions (39, 130, 146, 156, 173) match the column titles placed in
    // QuoteFormLayout.
    row << E::fieldOf(description, 39, 0, 90, 4).size(8)
        << E::fieldOf(QStringLiteral("NR_QUANTIDADE"), 130, 0, 14, 4, QStringLiteral("#,##0.##")).size(8).align(Qt::AlignRight | Qt::AlignTop)
        << E::fieldOf(QStringLiteral("TX_UNIDADE"), 146, 0, 10, 4).size(8)
        << E::fieldOf(QStringLiteral("VL_UNITARIO"), 156, 0, 16, 4, kMoney).size(8).align(Qt::AlignRight | Qt::AlignTop)
        << E::fieldOf(QStringLiteral("VL_TOTAL"), 173, 0, 17, 4, kMoney).size(8).align(Qt::AlignRight | Qt::AlignTop);
    s.detail = ReportBand::of(4.5, row);
    return s;
}

} // namespace

ReportTemplate QuoteFormLayout() {
    ReportTemplate t;
    t.name = QStringLiteral("Formulário de Orçamento de Serviços");
    t.page.size = QStringLiteral("A4");

    // The logo is an Image element bound to Empresa.BL_LOGOMARCA. It is set member by member and
    // is 45 by 20 in the top-left corner.
    ReportElement logo;
    logo.type = ReportElement::Type::Image;
    logo.field = QStringLiteral("Empresa.BL_LOGOMARCA");
    logo.rect = QRectF(0, 0, 45, 20);
    // The height of 24 leaves 2 below the rule drawn at 22.
    t.pageHeader = ReportBand::of(
        24, {logo, E::label(QStringLiteral("ORÇAMENTO DE SERVIÇO"), 50, 2, 90, 7).bold().size(14),
             E::label(QStringLiteral("Nº"), 145, 2, 8, 6).bold().size(11),
             E::fieldOf(QStringLiteral("Orcamentos.CD_ORCAMENTO"), 153, 2, 37, 6).bold().size(11),
             E::label(QStringLiteral("Data : "), 145, 10, 12, 5).size(9),
             E::fieldOf(QStringLiteral("Orcamentos.DT_ORCAMENTO"), 157, 10, 33, 5, QStringLiteral("dd/mm/yyyy")).size(9),
             E::line(0, 22, 190)});

    // The quote's customer, contact and addresses, then its description and the column titles.
    QList<ReportElement> head;
    // y is the running top of each header line. Lines are 5 apart, with 6 before the description
    // memo, 7 after it and 5 for the title row.
    double y = 0;
    captioned(head, "CLIENTE: ", QStringLiteral("Clientes.TX_NOME"), 0, y, 18, 172);
    y += 5;
    captioned(head, "ENDEREÇO:", QStringLiteral("Clientes.TX_ENDERECO"), 0, y, 18, 100);
    captioned(head, "BAIRRO:", QStringLiteral("Clientes.TX_BAIRRO"), 120, y, 14, 56);
    y += 5;
    captioned(head, "CIDADE:", QStringLiteral("Clientes.TX_CIDADE"), 0, y, 18, 60);
    captioned(head, "ESTADO:", QStringLiteral("Clientes.TX_ESTADO"), 80, y, 14, 10);
    captioned(head, "CEP:", QStringLiteral("Clientes.TX_CEP"), 120, y, 14, 30);
    y += 5;
    captioned(head, "CNPJ:", QStringLiteral("Clientes.TX_CNPJ"), 0, y, 18, 60);
    captioned(head, "INC. ESTADUAL:", QStringLiteral("Clientes.TX_IE"), 80, y, 26, 50);
    y += 5;
    captioned(head, "PESSOA DE CONTATO:", QStringLiteral("ClientesContatos.TX_NOME"), 0, y, 34, 86);
    captioned(head, "TEL:", QStringLiteral("ClientesContatos.TX_COMERCIAL"), 120, y, 10, 60);
    y += 5;
    captioned(head, "LOCAL DE ENTREGA:", QStringLiteral("Clientes.TX_ENT_ENDERECO"), 0, y, 34, 156);
    y += 5;
    captioned(head, "END. DE COBRANÇA:", QStringLiteral("Clientes.TX_COB_ENDERECO"), 0, y, 34, 156);
    y += 6;
    head << E::memo(QStringLiteral("Orcamentos.TL_DESCRICAO"), 0, y, 190, 5).bold().size(9);
    y += 7;
    head << E::line(0, y, 190);
    const std::pair<const char*, double> titles[] = {{"ITEM", 0},         {"SM", 9},
                                                     {"CÓDIGO", 16},      {"DESCRIÇÃO DOS PRODUTOS E/OU SERVIÇOS", 39},
                                                     {"QUANT.", 130},     {"UNID.", 146},
                                                     {"VALOR UNIT.", 156}, {"VALOR TOT.", 173}};
    for (const auto& [caption, x] : titles)
        head << E::label(QString::fromUtf8(caption), x, y + 0.5, x == 39 ? 90 : 16, 4).bold().size(7);
    y += 5;
    head << E::line(0, y, 190);

    t.body.name = QStringLiteral("Orcamentos");
    t.body.pipeline = QStringLiteral("Orcamentos");
    // Tracing y: six 5-step lines take it to 30, then +6 gives 36 for the memo, +7 gives 43 for
    // the title rule, and +5 gives 48. The band is therefore 49 tall.
    t.body.detail = ReportBand::of(y + 1, head);
    // Both item lists hang off the detail band, so each quote prints its products and then its
    // services before the next quote.
    t.body.detail.subreports << lines(QStringLiteral("OrcamentosProdutos"), QStringLiteral("CD_PRODUTO"),
                                      QStringLiteral("TX_PRODUTO"))
                             << lines(QStringLiteral("OrcamentosServicos"), QString(), QStringLiteral("TX_DESCRICAO"),
                                      QStringLiteral("DESCRIÇÃO DOS SERVIÇOS"));

    QList<ReportElement> sum{E::line(0, 1, 190)};
    sum << E::label(QStringLiteral("VALOR TOTAL"), 0, 3, 40, 4).bold().size(8)
        << E::label(QStringLiteral("DOS SERVIÇOS"), 0, 7, 40, 4).bold().size(8)
        << E::fieldOf(QStringLiteral("Orcamentos.VL_SERVICOS_TOTAL"), 0, 11, 40, 5, kMoney).size(9)
        << E::label(QStringLiteral("VALOR TOTAL"), 45, 3, 40, 4).bold().size(8)
        << E::label(QStringLiteral("DOS PRODUTOS"), 45, 7, 40, 4).bold().size(8)
        << E::fieldOf(QStringLiteral("Orcamentos.VL_PRODUTOS_TOTAL"), 45, 11, 40, 5, kMoney).size(9)
        << E::label(QStringLiteral("COND. PAGAMENTO:"), 90, 3, 32, 4).bold().size(8)
        << E::fieldOf(QStringLiteral("Orcamentos.TX_FORMARECEBIMENTO"), 122, 3, 68, 4).size(8)
        << E::label(QStringLiteral("PRAZO ENTREGA:"), 90, 8, 32, 4).bold().size(8)
        << E::fieldOf(QStringLiteral("Orcamentos.NR_PRAZO"), 122, 8, 30, 4).size(8)
        << E::label(QStringLiteral("OBSERVAÇÕES:"), 0, 18, 30, 4).bold().size(8)
        << E::memo(QStringLiteral("Orcamentos.TL_OBSERVACOES"), 30, 18, 160, 4).size(8)
        << E::label(QStringLiteral("VALOR TOTAL DA ORDEM DE SERVIÇO:"), 90, 25, 65, 5).bold().size(9)
        << E::fieldOf(QStringLiteral("Orcamentos.VL_TOTAL"), 155, 25, 35, 5, QStringLiteral("#,0.00;-#,0.00"))
               .bold()
               .size(9)
               .align(Qt::AlignRight | Qt::AlignTop);
    // The height of 31 covers the bottom of the final total, which is 25 + 5 = 30.
    t.body.summary = ReportBand::of(31, sum);
    return t;
}
