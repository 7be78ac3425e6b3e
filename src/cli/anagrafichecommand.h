#pragma once

#include <QStringList>

struct GlobalOptions {
    QString archivio;  // empty: the user's "Archivio" parameter
    int utente = 1;
};

// "vartem codice nuovo cliente|fornitore [--range K]"
int runCodiceCommand(const GlobalOptions& options, const QStringList& arguments);
// "vartem campo cliente|fornitore CODICE COLONNA"
int runCampoCommand(const GlobalOptions& options, const QStringList& arguments);
