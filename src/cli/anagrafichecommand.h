#pragma once

#include <functional>

#include <QStringList>

class TDataModuleVartem;

struct GlobalOptions {
    QString archivio;  // empty: the user's "Archivio" parameter
    int utente = 1;
};

// Prints "Errore: " + the message on standard error; returns exit status 1.
int fail(const QString& message);

// Runs work on the data module of a session for the user on the archive;
// database and conversion errors end the command with their message.
int withDataModule(const GlobalOptions& options, const std::function<int(TDataModuleVartem&)>& work);

// "vartem codice nuovo cliente|fornitore [--range K]"
int runCodiceCommand(const GlobalOptions& options, const QStringList& arguments);
// "vartem campo cliente|fornitore CODICE COLONNA"
int runCampoCommand(const GlobalOptions& options, const QStringList& arguments);
