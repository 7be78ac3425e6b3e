#pragma once

#include <QStringList>

struct GlobalOptions;

// "vartem ritenute calcola --fornitore CODICE --data-fattura GG/MM/AAAA
// --compensi IMPORTO [...]": the withholding record computed, printed as
// COLONNA=valore, nothing written.
// "vartem ritenute giro --data-filtro GG/MM/AAAA": the transfer of the
// records due on that date, check pass first.
int runRitenuteCommand(const GlobalOptions& options, const QStringList& arguments);
