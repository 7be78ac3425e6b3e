#pragma once

#include <QStringList>

struct GlobalOptions;

// "vartem archivio crea PATH [--demo] [--clienti N] [--fornitori N]
//  [--scadenze N] [--registrazioni N]"
// "vartem archivio verifica [PATH]"
int runArchivioCommand(const GlobalOptions& options, const QStringList& arguments);
