#pragma once

#include <QStringList>

struct GlobalOptions;

// "vartem riba esporta (--interrogazione ID | --ns-banca CODICE --scadenze
// ID[,ID...]) --file FILE [--data GG/MM/AAAA] [--segna-emesse]
// [--correggi-abi] [--sovrascrivi]"
int runRibaCommand(const GlobalOptions& options, const QStringList& arguments);
