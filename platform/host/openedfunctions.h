#pragma once

#include <QString>

// The host's registry of opened functions (GOLVLOGFUNZ in the user
// database): one row per function opened, whose id the window receives.
namespace openedfunctions {

// Adds the row and returns its id.
int registra(const QString& hostFolder, const QString& funzione, int utente);
// The window handle the module wrote into the row; empty until then.
QString handleFinestra(const QString& hostFolder, int idFinestra);

} // namespace openedfunctions
