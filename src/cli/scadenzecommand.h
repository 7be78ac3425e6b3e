#pragma once

#include <QStringList>

struct GlobalOptions;

// "vartem scadenze calcola --pagamento CODICE --totale IMPORTO --iva IMPORTO
//  --data-documento GG/MM/AAAA [--ns-banca CODICE]"
int runScadenzeCommand(const GlobalOptions& options, const QStringList& arguments);
