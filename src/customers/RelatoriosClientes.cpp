/*
 * Builds the built-in customer report templates out of captions, bound fields and lines placed by
 * coordinates. relacaoClientes lays out a landscape list whose page header carries the column
 * captions. card builds one customer's A4 record as caption and value pairs stacked line by line,
 * and hangs tables over the detail pipelines below it; which fields and tables appear depends on
 * its family and financial flags. The three public card functions differ only in their names,
 * titles and those two flags. Positions are running sums, so a changed width or step moves
 * everything after it.
 */
#include "customers/RelatoriosClientes.h"

namespace relatorios {
namespace {

using E = ReportElement;

// One column of a table: caption and field are static C strings, width is the column's full step
// along x, and format is handed to the field, empty for none.
struct Col {
    const char* caption;
    const char* field;
    double width;
    const char* format;
};

// A list over `pipeline`: its title and the column captions above the rows.
ReportSection table(const QString& title, const QString& pipeline, const QList<Col>& columns) {
    // Each column puts a caption in the title band and a field in the detail row at the same x.
    // Both are one unit narrower than the step, so neighbouring columns keep a gap.
    ReportSection s;
    s.name = pipeline;
    s.pipeline = pipeline;
    s.printWhenEmpty = false;
    QList<ReportElement> head{E::label(title, 0, 1, 120, 5).bold().size(10)};
    QList<ReportElement> row;
    double x = 0;
    for (const Col& c : columns) {
        head << E::label(QString::fromUtf8(c.caption), x, 7, c.width - 1, 4).bold().size(8);
        row << E::fieldOf(QLatin1String(c.field), x, 0, c.width - 1, 4,
                          QString::fromLatin1(c.format))
                   .size(8);
        x += c.width;
    }
    // The rule spans the summed widths. For the contacts table, 55 + 35 + 30 + 25 + 45 = 190, the
    // length of the page header's line.
    head << E::line(0, 11.5, x);
    s.title = ReportBand::of(12.5, head);
    s.detail = ReportBand::of(4.5, row);
    return s;
}

// Caption and value of one field of the card.
void item(QList<ReportElement>& out, const char* caption, const char* field, double x, double y,
          double width, const char* format = "") {
    // The caption always takes 34 from x and the value starts at x + 34. A pair at x = 95
    // therefore starts its value at 129, and a value 55 wide ends at 184.
    out << E::label(QString::fromUtf8(caption), x, y, 34, 4.5).bold().size(8)
        << E::fieldOf(QLatin1String(field), x + 34, y, width, 4.5, QString::fromLatin1(format))
               .size(8);
}

// family adds identity card, organ, father and mother lines and the commercial, bank and sales
// tables. financial adds two lines of credit values and the receivables table. The history table
// appears only when both flags are false.
ReportTemplate card(const QString& name, const QString& title, bool family, bool financial) {
    ReportTemplate t;
    t.name = name;
    t.page.size = QStringLiteral("A4");
    t.pageHeader =
        ReportBand::of(14, {E::fieldOf(QStringLiteral("Empresa.TX_NOME"), 0, 0, 120, 5).bold(),
                            E::label(title, 0, 6, 190, 6).bold().size(12), E::line(0, 13, 190)});
    t.pageFooter =
        ReportBand::of(6, {E::system(QStringLiteral("Página {page} de {pages}"), 140, 1, 50)
                               .align(Qt::AlignRight | Qt::AlignTop)});
    t.body.pipeline = QStringLiteral("Cliente");
    QList<ReportElement> f;
    double y = 1;
    // y is the top of the next line. Each line() call moves it down by step (5 by default), and
    // the detail band ends up y + 2 high, so the band grows with the lines the flags include.
    auto line = [&](double step = 5) { y += step; };
    item(f, "Código", "CD_CLIENTE", 0, y, 40);
    item(f, "Cadastro", "DT_CADASTRO", 95, y, 40, "dd/mm/yyyy");
    line();
    item(f, "Nome / Razão Social", "TX_NOME", 0, y, 150);
    line();
    item(f, "Nome Fantasia", "TX_FANTASIA", 0, y, 150);
    line();
    item(f, "CNPJ", "TX_CNPJ", 0, y, 55);
    item(f, "CPF", "TX_CPF", 95, y, 55);
    line();
    item(f, "Inscrição Estadual", "TX_IE", 0, y, 55);
    item(f, "Inscrição Municipal", "TX_IM", 95, y, 55);
    line();
    if (family) {
        item(f, "Carteira Identidade", "TX_CI", 0, y, 55);
        item(f, "Órgão", "TX_CI_ORGAO", 95, y, 55);
        line();
        item(f, "Pai", "TX_PAI_NOME", 0, y, 150);
        line();
        item(f, "Mãe", "TX_MAE_NOME", 0, y, 150);
        line();
    }
    item(f, "Endereço", "TX_ENDERECO_COMPLETO", 0, y, 150);
    line();
    item(f, "Bairro", "TX_BAIRRO", 0, y, 55);
    item(f, "Cidade", "TX_CIDADE", 95, y, 45);
    // The state goes on the city's line without a caption, at 176, just past the city value, which
    // ends at 95 + 34 + 45 = 174.
    f << E::fieldOf(QStringLiteral("TX_ESTADO"), 176, y, 10, 4.5).size(8);
    line();
    item(f, "CEP", "TX_CEP", 0, y, 55);
    item(f, "Contato", "TX_CONTATO", 95, y, 55);
    line();
    item(f, "Telefones", "TX_TELEFONE", 0, y, 55);
    item(f, "Celular", "TX_CELULAR", 95, y, 55);
    line();
    item(f, "E-Mail", "TX_EMAIL", 0, y, 55);
    item(f, "Web Site", "TX_WEBSITE", 95, y, 55);
    line();
    item(f, "Data Nascimento", "DT_NASCIMENTO", 0, y, 55, "dd/mm/yyyy");
    item(f, "Data de Fundação", "DT_FUNDACAO", 95, y, 55, "dd/mm/yyyy");
    line();
    if (financial) {
        item(f, "Limite de Crédito", "VL_LIMITE", 0, y, 55, "#,##0.00");
        item(f, "Limite Disponível", "VL_DISPONIVEL", 95, y, 55, "#,##0.00");
        line();
        item(f, "Saldo Devedor", "VL_SALDO", 0, y, 55, "#,##0.00");
        item(f, "Última Compra", "VL_COMPRAS_ULTIMA", 95, y, 55, "#,##0.00");
        line();
    }
    // Without flags there are eleven line() calls, so y = 1 + 55 = 56 and the band is 58 high.
    // family adds three lines (band 73) and financial adds two (band 68).
    ReportBand detail = ReportBand::of(y + 2, f);
    detail.subreports << table(QStringLiteral("Contatos"), QStringLiteral("Contatos"),
                               {{"Nome", "TX_NOME", 55, ""},
                                {"Setor / Cargo", "TX_SETOR", 35, ""},
                                {"Telefone / Ramal", "TX_COMERCIAL", 30, ""},
                                {"Celular", "TX_CELULAR", 25, ""},
                                {"E-Mail", "TX_EMAIL", 45, ""}});
    // The family tables print in this order: commercial references, bank references, then the
    // sales read from the "Movimento" pipeline.
    if (family) {
        detail.subreports << table(QStringLiteral("Referências Comerciais"),
                                   QStringLiteral("Comerciais"),
                                   {{"Empresa", "TX_EMPRESA", 60, ""},
                                    {"Telefone", "TX_TELEFONE", 30, ""},
                                    {"Contato", "TX_CONTATO", 45, ""},
                                    {"Desde", "TX_DESDE", 20, ""}})
                          << table(QStringLiteral("Referências Bancárias"),
                                   QStringLiteral("Bancos"),
                                   {{"Banco", "TX_BANCO", 55, ""},
                                    {"Nº", "CD_BANCO", 12, ""},
                                    {"Ag.", "CD_AGENCIA", 20, ""},
                                    {"Conta", "CD_CONTA", 25, ""},
                                    {"Desde", "TX_DESDE", 20, ""},
                                    {"Contato", "TX_CONTATO", 45, ""}})
                          << table(QStringLiteral("Movimento de Vendas"),
                                   QStringLiteral("Movimento"),
                                   {{"Data", "DT_VENDA", 30, "dd/mm/yyyy"},
                                    {"Valor", "VL_TOTAL", 30, "#,##0.00"}});
    }
    // The else-if keeps the history table for the card that has neither flag: the financial card
    // shows receivables instead, and the family card shows neither table.
    if (financial) {
        detail.subreports << table(QStringLiteral("Recebimentos"), QStringLiteral("Recebimentos"),
                                   {{"Documento", "CD_DEBITO", 22, ""},
                                    {"Data", "DT_EMISSAO", 20, "dd/mm/yyyy"},
                                    {"Valor", "VL_DOCUMENTO", 24, "#,##0.00"},
                                    {"Vencimento", "DT_VENCIMENTO", 20, "dd/mm/yyyy"},
                                    {"Pgto", "DT_RECEBIMENTO", 20, "dd/mm/yyyy"},
                                    {"Atraso", "NR_DIAS_ATRASO", 14, "#,##0"},
                                    {"Descrição", "TX_DESCRICAO", 70, ""}});
    } else if (!family) {
        detail.subreports << table(QStringLiteral("Histórico"), QStringLiteral("Historico"),
                                   {{"Data", "DT_HISTORICO", 22, "dd/mm/yyyy"},
                                    {"Hora", "HR_HISTORICO", 14, ""},
                                    {"Contato", "TX_CONTATO", 50, ""},
                                    {"Observações", "TL_OBSERVACOES", 104, ""}});
    }
    t.body.detail = detail;
    return t;
}

} // namespace

// The captions sit in the page header rather than in a section title, so they repeat on every
// page. The column widths add up to 277, where the page counter in the footer also ends (200 +
// 77).
ReportTemplate relacaoClientes() {
    ReportTemplate t;
    t.name = QStringLiteral("Relação de Clientes");
    t.page.size = QStringLiteral("A4");
    t.page.orientation = ReportPageSetup::Orientation::Landscape;
    const QList<Col> columns{{"Código", "CD_CLIENTE", 16, ""},    {"Nome", "TX_NOME", 55, ""},
                             {"Endereço", "TX_ENDERECO", 45, ""}, {"Bairro", "TX_BAIRRO", 28, ""},
                             {"Cidade", "TX_CIDADE", 28, ""},     {"Estado", "TX_ESTADO", 11, ""},
                             {"Telefone", "TX_TELEFONE", 25, ""}, {"E-Mail", "TX_EMAIL", 35, ""},
                             {"Contato", "TX_CONTATO", 34, ""}};
    QList<ReportElement> head{
        E::fieldOf(QStringLiteral("Empresa.TX_NOME"), 0, 0, 150, 5).bold(),
        E::label(QStringLiteral("Relação de Clientes"), 0, 6, 150, 6).bold().size(12)};
    QList<ReportElement> row;
    double x = 0;
    for (const Col& c : columns) {
        head << E::label(QString::fromUtf8(c.caption), x, 13, c.width - 1, 4).bold().size(8);
        row << E::fieldOf(QLatin1String(c.field), x, 0, c.width - 1, 4).size(8);
        x += c.width;
    }
    // The rule under the captions runs the full 277 that the columns occupy.
    head << E::line(0, 17.5, x);
    t.pageHeader = ReportBand::of(19, head);
    t.pageFooter =
        ReportBand::of(6, {E::system(QStringLiteral("Página {page} de {pages}"), 200, 1, 77)
                               .align(Qt::AlignRight | Qt::AlignTop)});
    t.body.pipeline = QStringLiteral("Clientes");
    t.body.detail = ReportBand::of(4.5, row);
    return t;
}

// The plain card: customer fields, contacts and the history table.
ReportTemplate fichaCadastral() {
    return card(QStringLiteral("Ficha Cadastral de Cliente"),
                QStringLiteral("Ficha Cadastral de Cliente"), false, false);
}

// Name and printed title are separate arguments; for this card the page-header title differs from
// the name.
ReportTemplate fichaCliente() {
    return card(QStringLiteral("Ficha de Cliente"), QStringLiteral("Ficha de Clientes"), true,
                false);
}

ReportTemplate fichaFinanceira() {
    return card(QStringLiteral("Ficha Financeira de Cliente"),
                QStringLiteral("Ficha Financeira de Cliente"), false, true);
}

} // namespace relatorios
