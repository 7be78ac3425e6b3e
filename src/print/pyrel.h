#pragma once

#include <QString>

// Calls into the suite's print host. Both throw ErroreOperazione with the
// host's messages when the library or its function is missing.
namespace pyrel {

// ShowPyrel11XMLFormD on a print document file.
void stampaDocumento(const QString& percorsoDocumento);
// ShowPyrel11UniFormD with a grid print request.
void stampaGriglia(int utente, const QString& richiesta);

} // namespace pyrel
