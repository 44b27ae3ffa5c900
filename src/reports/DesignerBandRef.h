#pragma once
#include "reports/ReportTemplate.h"

#include <QList>
#include <QString>
#include <QVector>

// Where a band sits in a template, as the designer addresses it. Bands inside sub-reports
// are reached through the chain of sub-reports from the body down. References are plain
// values: they stay meaningful across undo and redo because every edit that moves bands
// around swaps the whole template back and forth.
enum class DesignerBandSlot {
    PageHeader,
    Title,
    ColumnHeader,
    GroupHeader,
    Detail,
    GroupFooter,
    Summary,
    PageFooter
};

struct DesignerSubreportStep {
    DesignerBandSlot slot =
        DesignerBandSlot::Detail; // the band of the enclosing section carrying it
    int group = -1;               // for group bands
    int index = 0;                // which of that band's sub-reports

    bool operator==(const DesignerSubreportStep&) const = default;
};

struct DesignerBandRef {
    QVector<DesignerSubreportStep> path; // empty: the body (or the page bands)
    DesignerBandSlot slot = DesignerBandSlot::Detail;
    int group = -1;

    bool operator==(const DesignerBandRef&) const = default;

    bool isPageBand() const {
        return slot == DesignerBandSlot::PageHeader || slot == DesignerBandSlot::PageFooter;
    }

    // The band in `t`; nothing when the reference no longer fits the template.
    ReportBand* band(ReportTemplate& t) const;
    const ReportBand* band(const ReportTemplate& t) const;
    // The section whose band this is (the body for the page bands).
    ReportSection* section(ReportTemplate& t) const;
    const ReportSection* section(const ReportTemplate& t) const;

    // "Detalhe", "Cabeçalho do Grupo: TX_CIDADE", "Sub-relatório Contatos: Detalhe"...
    QString caption(const ReportTemplate& t) const;

    // The bands of a template that print (enabled), in the order they print: page header,
    // the body's bands with each band's sub-reports after it, page footer.
    static QList<DesignerBandRef> enabledBands(const ReportTemplate& t);
};

struct DesignerElementRef {
    DesignerBandRef band;
    int index = -1;

    bool operator==(const DesignerElementRef&) const = default;

    ReportElement* element(ReportTemplate& t) const;
    const ReportElement* element(const ReportTemplate& t) const;
};

// The band `slot`/`group` of one section.
ReportBand* designerSectionBand(ReportSection& s, DesignerBandSlot slot, int group);
