/*
 * Sets the Brazilian locale as the default, installs Qt's own Portuguese translation once per
 * process when it can be found, and switches the report fonts to their metric-compatible faces.
 */
#include "shell/DesktopSetup.h"

#include "reports/ReportFonts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace {
QPointer<QTranslator> s_qtTexts; // owned by the application
}

void DesktopSetup::apply() {
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(brazil);
    // The translator is created only while none is installed, so repeated calls just reset the
    // locale and fonts.
    if (!s_qtTexts) {
        auto* texts = new QTranslator(QCoreApplication::instance());
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        // qtbase holds the widgets' and dialogs' texts; "qt" is the catalogue that includes it.
        if (texts->load(brazil, QStringLiteral("qtbase"), QStringLiteral("_"), folder) ||
            texts->load(brazil, QStringLiteral("qt"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(texts);
            s_qtTexts = texts;
        } else {
            delete texts;
        }
    }
    ReportFonts::useMetricCompatibleFaces();
}

bool DesktopSetup::qtTranslationsLoaded() {
    return !s_qtTexts.isNull();
}
