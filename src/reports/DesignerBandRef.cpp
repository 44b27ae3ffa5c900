/*
 * Resolves band and element references against a template and lists the bands that print. A
 * reference walks from the body through each sub-report step to a section, then picks the band by
 * slot and group; any index out of range gives null. Page bands belong to the template itself, so
 * they resolve only with an empty path.
 */
#include "reports/DesignerBandRef.h"

ReportBand* designerSectionBand(ReportSection& s, DesignerBandSlot slot, int group) {
    switch (slot) {
    case DesignerBandSlot::Title:
        return &s.title;
    case DesignerBandSlot::ColumnHeader:
        return &s.columnHeader;
    case DesignerBandSlot::Detail:
        return &s.detail;
    case DesignerBandSlot::Summary:
        return &s.summary;
    case DesignerBandSlot::GroupHeader:
    case DesignerBandSlot::GroupFooter:
        // Only group slots use the group index; one outside the section's groups means the
        // reference no longer fits.
        if (group < 0 || group >= s.groups.size()) return nullptr;
        return slot == DesignerBandSlot::GroupHeader ? &s.groups[group].header
                                                     : &s.groups[group].footer;
    default:
        return nullptr;
    }
}

ReportSection* DesignerBandRef::section(ReportTemplate& t) const {
    ReportSection* s = &t.body;
    // Each step picks a band of the current section and one of its sub-reports, which becomes the
    // next section; e.g. the path [{Detail, -1, 1}] leads to the second sub-report of the body's
    // detail band.
    for (const DesignerSubreportStep& step : path) {
        ReportBand* b = designerSectionBand(*s, step.slot, step.group);
        if (!b || step.index < 0 || step.index >= b->subreports.size()) return nullptr;
        s = &b->subreports[step.index];
    }
    return s;
}

const ReportSection* DesignerBandRef::section(const ReportTemplate& t) const {
    return section(const_cast<ReportTemplate&>(t));
}

ReportBand* DesignerBandRef::band(ReportTemplate& t) const {
    // A page slot with a non-empty path names no band, so it gives null.
    if (slot == DesignerBandSlot::PageHeader) return path.isEmpty() ? &t.pageHeader : nullptr;
    if (slot == DesignerBandSlot::PageFooter) return path.isEmpty() ? &t.pageFooter : nullptr;
    ReportSection* s = section(t);
    return s ? designerSectionBand(*s, slot, group) : nullptr;
}

const ReportBand* DesignerBandRef::band(const ReportTemplate& t) const {
    return band(const_cast<ReportTemplate&>(t));
}

QString DesignerBandRef::caption(const ReportTemplate& t) const {
    QString name;
    // Looked up first, since group captions and the sub-report prefix both read the section.
    const ReportSection* s = section(t);
    switch (slot) {
    case DesignerBandSlot::PageHeader:
        return QStringLiteral("Cabeçalho de Página");
    case DesignerBandSlot::PageFooter:
        return QStringLiteral("Rodapé de Página");
    case DesignerBandSlot::Title:
        name = QStringLiteral("Título");
        break;
    case DesignerBandSlot::ColumnHeader:
        name = QStringLiteral("Cabeçalho de Colunas");
        break;
    case DesignerBandSlot::Detail:
        name = QStringLiteral("Detalhe");
        break;
    case DesignerBandSlot::Summary:
        name = QStringLiteral("Sumário");
        break;
    case DesignerBandSlot::GroupHeader:
    case DesignerBandSlot::GroupFooter:
        name = slot == DesignerBandSlot::GroupHeader ? QStringLiteral("Cabeçalho do Grupo")
                                                     : QStringLiteral("Rodapé do Grupo");
        if (s && group >= 0 && group < s->groups.size())
            name += QStringLiteral(": ") + s->groups[group].field;
        break;
    }
    if (!path.isEmpty() && s) {
        // Bands in a sub-report are prefixed with the innermost section's name, or with its
        // pipeline when the name is empty.
        const QString sub = s->name.isEmpty() ? s->pipeline : s->name;
        name = QStringLiteral("Sub-relatório %1: %2").arg(sub, name);
    }
    return name;
}

namespace {

void sectionBands(const ReportSection& s, const QVector<DesignerSubreportStep>& path,
                  QList<DesignerBandRef>& out) {
    auto add = [&](DesignerBandSlot slot, int group, const ReportBand& b) {
        if (b.enabled) out << DesignerBandRef{path, slot, group};
        // A band's sub-reports print after it, even when the band itself does not.
        for (int i = 0; i < b.subreports.size(); ++i) {
            // Each nested sub-report gets its own copy of the path plus one step, so sibling
            // references never share steps.
            QVector<DesignerSubreportStep> sub = path;
            sub << DesignerSubreportStep{slot, group, i};
            sectionBands(b.subreports[i], sub, out);
        }
    };
    add(DesignerBandSlot::Title, -1, s.title);
    add(DesignerBandSlot::ColumnHeader, -1, s.columnHeader);
    // Headers run from group 0 inward and footers from the innermost group outward; e.g. two
    // groups list header 0, header 1, detail, footer 1, footer 0.
    for (int g = 0; g < s.groups.size(); ++g)
        add(DesignerBandSlot::GroupHeader, g, s.groups[g].header);
    add(DesignerBandSlot::Detail, -1, s.detail);
    for (int g = int(s.groups.size()) - 1; g >= 0; --g)
        add(DesignerBandSlot::GroupFooter, g, s.groups[g].footer);
    add(DesignerBandSlot::Summary, -1, s.summary);
}

} // namespace

QList<DesignerBandRef> DesignerBandRef::enabledBands(const ReportTemplate& t) {
    QList<DesignerBandRef> out;
    if (t.pageHeader.enabled) out << DesignerBandRef{{}, DesignerBandSlot::PageHeader, -1};
    sectionBands(t.body, {}, out);
    if (t.pageFooter.enabled) out << DesignerBandRef{{}, DesignerBandSlot::PageFooter, -1};
    return out;
}

ReportElement* DesignerElementRef::element(ReportTemplate& t) const {
    ReportBand* b = band.band(t);
    // A band that no longer resolves, or an index outside its elements, gives null.
    if (!b || index < 0 || index >= b->elements.size()) return nullptr;
    return &b->elements[index];
}

const ReportElement* DesignerElementRef::element(const ReportTemplate& t) const {
    return element(const_cast<ReportTemplate&>(t));
}
