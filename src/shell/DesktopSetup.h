#pragma once

// What the whole process needs before its first window: the Brazilian regional settings
// ("," decimals, "." thousands, dates "dd/mm/yyyy"), Qt's own texts (the print, file,
// colour and font dialogs, standard buttons) in Portuguese, and the metric-compatible faces
// the report templates are laid out in. Call once, after the QApplication exists.
namespace DesktopSetup {
void apply();
// Whether Qt's Portuguese texts were found and installed (they come with the system's Qt
// translations package).
bool qtTranslationsLoaded();
} // namespace DesktopSetup
