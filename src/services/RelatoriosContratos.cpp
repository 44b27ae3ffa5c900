/*
 * Builds two contract layouts in code. One is a listing with one row per "Contratos" record under
 * repeated column titles. The other is a contract document printing each "Contrato" record's
 * description, code and full text under the company's letterhead. Both are A4 with page footers
 * that number the pages through system elements.
 */
#include "services/RelatoriosContratos.h"

namespace relatoriosContratos {

using E = ReportElement;

ReportTemplate relacaoContratos() {
    ReportTemplate t;
    t.name = QStringLiteral("Relação de Contratos");
    t.page.size = QStringLiteral("A4");
    // The header repeats on every page and ends with a rule at 20. Its column titles at x 0, 25
    // and 120 have the same widths as the detail fields below them.
    t.pageHeader = ReportBand::of(
        22, {E::fieldOf(QStringLiteral("Empresa.TX_NOME"), 0, 0, 130, 5).bold(),
             E::fieldOf(QStringLiteral("Sistema.TX_SISTEMA"), 130, 0, 60, 5).align(Qt::AlignRight | Qt::AlignTop),
             E::label(QStringLiteral("Relação de Contratos com Clientes"), 0, 7, 190, 6).bold().size(12),
             E::label(QStringLiteral("Código"), 0, 15, 24, 4).bold().size(8),
             E::label(QStringLiteral("Descrição"), 25, 15, 94, 4).bold().size(8),
             E::label(QStringLiteral("Cliente"), 120, 15, 70, 4).bold().size(8), E::line(0, 20, 190)});
    t.body.pipeline = QStringLiteral("Contratos");
    t.body.detail = ReportBand::of(4.5, {E::fieldOf(QStringLiteral("CD_CONTRATO"), 0, 0, 24, 4).size(8),
                                         E::fieldOf(QStringLiteral("TX_DESCRICAO"), 25, 0, 94, 4).size(8),
                                         E::fieldOf(QStringLiteral("TX_CLIENTE"), 120, 0, 70, 4).size(8)});
    // The footer puts the print date and time on the left, and "Página {page} de {pages}"
    // right-aligned in the last 60 of the 190 width.
    t.pageFooter = ReportBand::of(
        6, {E::line(0, 0.5, 190), E::system(QStringLiteral("{date} {time}"), 0, 1, 60),
            E::system(QStringLiteral("Página {page} de {pages}"), 130, 1, 60).align(Qt::AlignRight | Qt::AlignTop)});
    return t;
}

ReportTemplate contrato() {
    ReportTemplate t;
    t.name = QStringLiteral("Contrato de Serviços");
    t.page.size = QStringLiteral("A4");
    // The letterhead ends with a rule at 17 inside a band 24 tall, which leaves space before each
    // contract.
    t.pageHeader = ReportBand::of(
        24, {E::fieldOf(QStringLiteral("Empresa.TX_NOME"), 0, 0, 190, 6).bold().size(12),
             E::fieldOf(QStringLiteral("Empresa.TX_ENDERECO"), 0, 7, 120, 4).size(8),
             E::fieldOf(QStringLiteral("Empresa.TX_BAIRRO"), 120, 7, 70, 4).size(8),
             E::fieldOf(QStringLiteral("Empresa.TX_CIDADE"), 0, 11.5, 80, 4).size(8),
             E::fieldOf(QStringLiteral("Empresa.TX_ESTADO"), 80, 11.5, 10, 4).size(8),
             E::fieldOf(QStringLiteral("Empresa.TX_TELEFONE"), 95, 11.5, 45, 4).size(8),
             E::fieldOf(QStringLiteral("Empresa.TX_CNPJ"), 140, 11.5, 50, 4).size(8), E::line(0, 17, 190)});
    t.body.pipeline = QStringLiteral("Contrato");
    // Each contract shows its description and code on one 5-tall line, with the contract text memo
    // starting at 7.
    t.body.detail = ReportBand::of(
        12, {E::fieldOf(QStringLiteral("TX_DESCRICAO"), 0, 0, 150, 5).bold(),
             E::fieldOf(QStringLiteral("CD_CONTRATO"), 150, 0, 40, 5).align(Qt::AlignRight | Qt::AlignTop),
             E::memo(QStringLiteral("TL_CONTRATO"), 0, 7, 190, 5)});
    t.pageFooter = ReportBand::of(
        6, {E::system(QStringLiteral("Página {page} de {pages}"), 130, 1, 60).align(Qt::AlignRight | Qt::AlignTop)});
    return t;
}

} // namespace relatoriosContratos
