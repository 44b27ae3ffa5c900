#pragma once

// Report templates are laid out in Arial (and may name Times New Roman or Courier New).
// Where those faces are not installed, the Liberation faces, drawn to the same metrics, take
// their place, so every line keeps its width and breaks where the layout expects. Most font
// configurations already map them; registering the substitution here makes the program
// independent of the machine's font configuration. Needs a running QGuiApplication; cheap
// to call again.
namespace ReportFonts {
void useMetricCompatibleFaces();
}
