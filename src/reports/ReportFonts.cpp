#include "reports/ReportFonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

#include <utility>

// Registers Liberation faces as substitutes for Arial, Times New Roman and Courier New once per
// process. A substitute is added only where the named face is missing and its twin is installed.
void ReportFonts::useMetricCompatibleFaces() {
    static bool done = false;
    if (done) return;
    done = true;
    const std::pair<const char*, const char*> faces[] = {
        {"Arial", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
    };
    const QStringList installed = QFontDatabase::families();
    for (const auto& [face, metricTwin] : faces) {
        const QString family = QString::fromLatin1(face);
        const QString twin = QString::fromLatin1(metricTwin);
        // An installed face needs no substitute, and an absent twin would be no help. Only the
        // face is matched case-insensitively.
        if (installed.contains(family, Qt::CaseInsensitive) || !installed.contains(twin)) continue;
        // Checking first avoids adding a substitution that is already registered a second time.
        if (!QFont::substitutes(family).contains(twin)) QFont::insertSubstitution(family, twin);
    }
}
