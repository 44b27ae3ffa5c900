/*
 * Builds the two landscape A4 order-report layouts from one shared routine. Each public function
 * passes `list()` a title, its columns and the fields to total. `list()` walks the columns left to
 * right, keeping a running x offset. For each column it adds a bold caption to the page header and
 * one detail cell per field, and for each field named among the sums it adds a summed cell to the
 * summary band. The page header, the footer with date and page count, and the summary all surround
 * the detail rows of the "Ordens" pipeline.
 */
#include "services/RelatoriosOrdens.h"

namespace relatoriosordens {
namespace {

using E = ReportElement;

// One report column. `width` is the whole slot including a 1-unit gap to the next column, and
// `money` both right-aligns the column and gives its cells the money format.
struct Col {
    const char* caption;
    QStringList fields; // shown side by side in the column
    double width;
    bool money;
};

// Money format for cells and sums: thousands grouping, two decimals, and a leading minus for
// negatives.
const QString kMoney = QStringLiteral("#,0.00;-#,0.00");

// Lays out the columns by accumulating their widths from x = 0. The callers' widths each add up to
// the 277 used by the rules across the page: 20+22+50+50+50+55+30 and
// 18+18+36+26+36+34+34+25+25+25.
ReportTemplate list(const QString& title, const QList<Col>& columns, const QStringList& sums) {
    ReportTemplate t;
    t.name = title;
    t.page.size = QStringLiteral("A4");
    t.page.orientation = ReportPageSetup::Orientation::Landscape;
    // Company name, title, filter title and period sit at the left; the system name is
    // right-aligned at the top right corner.
    QList<ReportElement> head{
        E::fieldOf(QStringLiteral("Empresa.TX_NOME"), 0, 0, 180, 5).bold(),
        E::label(title, 0, 6, 180, 6).bold().size(12),
        E::fieldOf(QStringLiteral("Configuracao.TX_TITULO"), 0, 13, 180, 5).size(9),
        E::fieldOf(QStringLiteral("Configuracao.TX_PERIODO"), 0, 18, 180, 5).size(9),
        E::fieldOf(QStringLiteral("Sistema.TX_SISTEMA"), 200, 0, 77, 4).size(7).align(Qt::AlignRight | Qt::AlignTop)};
    QList<ReportElement> row;
    // The summary starts with a rule and the "Valor Total" label; the loop below appends one sum
    // per summed field.
    QList<ReportElement> summary{E::line(0, 0.5, 277), E::label(QStringLiteral("Valor Total"), 0, 1.5, 40, 4.5).bold().size(8)};
    double x = 0;
    for (const Col& c : columns) {
        const Qt::Alignment align = c.money ? Qt::AlignRight | Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop;
        head << E::label(QString::fromUtf8(c.caption), x, 24, c.width - 1, 4).bold().size(8).align(align);
        // Fields of one column share its width minus the gap equally. For example, "Equipamento"
        // with width 50 and two fields gives part 24.5, so CD_SERIE sits at x and TX_EQUIPAMENTO
        // at x + 24.5.
        const double part = (c.width - 1) / c.fields.size();
        for (int i = 0; i < c.fields.size(); ++i) {
            // The field prefix picks the element: TL_ fields become memos, and other fields get
            // the money format, a date format for DT_ fields, or no format.
            const bool memo = c.fields[i].startsWith(QLatin1String("TL_"));
            ReportElement e = memo ? E::memo(c.fields[i], x + i * part, 0, part, 4)
                                   : E::fieldOf(c.fields[i], x + i * part, 0, part, 4,
                                                c.money ? kMoney
                                                        : (c.fields[i].startsWith(QLatin1String("DT_"))
                                                               ? QStringLiteral("dd/mm/yyyy")
                                                               : QString()));
            row << e.size(8).align(align);
            // The sum spans the whole column at x, not just the field's share, so it lines up
            // under the column caption.
            if (sums.contains(c.fields[i]))
                summary << E::sum(c.fields[i], x, 1.5, c.width - 1, 4.5, kMoney).bold().size(8).align(align);
        }
        // Advancing by the full width leaves the 1-unit gap after each column.
        x += c.width;
    }
    // Rule under the captions at 28.5, inside the 30-high header band.
    head << E::line(0, 28.5, 277);
    t.pageHeader = ReportBand::of(30, head);
    t.pageFooter = ReportBand::of(
        6, {E::system(QStringLiteral("{date} {time}"), 0, 1, 60), E::system(QStringLiteral("Página {page} de {pages}"), 200, 1, 77)
                                                                     .align(Qt::AlignRight | Qt::AlignTop)});
    t.body.pipeline = QStringLiteral("Ordens");
    t.body.detail = ReportBand::of(4.5, row);
    t.body.summary = ReportBand::of(7, summary);
    return t;
}

} // namespace

// Seven columns with TL_ memos for description and services; only VL_TOTAL is summed, under the
// last column.
ReportTemplate ordensServico() {
    return list(QStringLiteral("Relatório de Ordens de Serviço"),
                {{"Data", {QStringLiteral("DT_EMISSAO")}, 20, false},
                 {"Ordem Serviço", {QStringLiteral("CD_ORDEMSERVICO")}, 22, false},
                 {"Cliente", {QStringLiteral("TX_CLIENTE")}, 50, false},
                 {"Equipamento", {QStringLiteral("CD_SERIE"), QStringLiteral("TX_EQUIPAMENTO")}, 50, false},
                 {"Descrição", {QStringLiteral("TL_DESCRICAO")}, 50, false},
                 {"Serviços Realizados", {QStringLiteral("TL_SERVICOS")}, 55, false},
                 {"Valor Total", {QStringLiteral("VL_TOTAL")}, 30, true}},
                {QStringLiteral("VL_TOTAL")});
}

// Ten narrower columns; three money columns are summed. Each sum lands under its own column,
// whatever its order in the sums list, because placement follows the column loop.
ReportTemplate operadores() {
    return list(QStringLiteral("Relatório de Ordens de Serviço por Operador"),
                {{"Data", {QStringLiteral("DT_EMISSAO")}, 18, false},
                 {"Ordem Serviço", {QStringLiteral("CD_ORDEMSERVICO")}, 18, false},
                 {"Cliente", {QStringLiteral("TX_CLIENTE")}, 36, false},
                 {"Tipo de Ordem", {QStringLiteral("TX_TIPOORDEM")}, 26, false},
                 {"Equipamento", {QStringLiteral("CD_SERIE"), QStringLiteral("TX_EQUIPAMENTO")}, 36, false},
                 {"Descrição", {QStringLiteral("TL_DESCRICAO")}, 34, false},
                 {"Serviços Realizados", {QStringLiteral("TL_SERVICOS")}, 34, false},
                 {"Valor Total", {QStringLiteral("VL_TOTAL")}, 25, true},
                 {"Valor Serviço", {QStringLiteral("VL_TOTAL_OPERADOR")}, 25, true},
                 {"Valor Comissão", {QStringLiteral("VL_COMISSAO")}, 25, true}},
                {QStringLiteral("VL_TOTAL_OPERADOR"), QStringLiteral("VL_TOTAL"), QStringLiteral("VL_COMISSAO")});
}

} // namespace relatoriosordens
