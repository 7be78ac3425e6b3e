#pragma once

#include <QString>

// Writes the text of a failed statement to a file of the current folder
// ("Errore.sql", "DMVartem.sql") for the support staff. Atomic: a crash
// never leaves half a file. Returns false when the file cannot be written.
bool scriviFileIstruzione(const QString& fileName, const QString& statement);
