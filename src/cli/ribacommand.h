#pragma once

#include <QStringList>

struct GlobalOptions;

// "vartem riba esporta (--interrogazione ID | --ns-banca CODICE --scadenze
// ID[,ID...]) --file FILE [--data GG/MM/AAAA] [--segna-emesse]
// [--correggi-abi] [--sovrascrivi]"
int runRibaCommand(const GlobalOptions& options, const QStringList& arguments);

// "vartem sdd esporta (--interrogazione ID | --ns-banca CODICE --scadenze
// ID[,ID...]) --file FILE --data-addebito GG/MM/AAAA [--segna-emesse]
// [--sovrascrivi]"
int runSddCommand(const GlobalOptions& options, const QStringList& arguments);
