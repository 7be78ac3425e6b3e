#pragma once

#include <QStringList>

struct GlobalOptions;

// "vartem elaborazioni allinea-banche clienti|fornitori"
// "vartem elaborazioni importa-contropartite FILE [--scrivi-righe-valide]"
// "vartem elaborazioni allarga-codici --cifre N [--da M]"
int runElaborazioniCommand(const GlobalOptions& options, const QStringList& arguments);
