#pragma once

#include <QStringList>

// "vartem archivio crea PATH [--demo] [--clienti N] [--fornitori N]
//  [--scadenze N] [--registrazioni N]"
int runArchivioCommand(const QStringList& arguments);
