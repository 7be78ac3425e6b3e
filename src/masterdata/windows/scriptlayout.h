#pragma once

#include <QString>

class TSchedaCampi;

// The layout script of a page ("OggettiNew", "OggettiStandard",
// "ProprietaOggettiStandard"): new controls, controls hidden, shown, moved
// or resized, and properties of existing controls, read from a text file
// that a technician writes for one installation.
namespace scriptlayout {

// Applies the file to the page; false with the reason when a line cannot
// be applied (the lines before it stay applied).
bool applica(TSchedaCampi& pagina, const QString& file, QString* errore);

} // namespace scriptlayout
