#pragma once

#include <memory>

#include <QString>

class TTabXForm;
class TDataModuleVartem;

// What one call of an exported function builds before its window: the
// session for the host's user on the company archive and the data module.
// Nothing is shared between calls.
class CallChain {
public:
    struct Options {
        // The batch windows load the work folder before the archive.
        bool lavoroDirPrima = false;
        // The customer window also loads the work and bin folders.
        bool cartelleClienti = false;
        // An archive named by the caller instead of the user's parameter.
        QString archivio;
        // How long a local database held by another program is waited for.
        int attesaSeInUsoMs = 0;
    };

    // Builds the chain: session, parameters, archive, data module.
    static std::unique_ptr<CallChain> avvia(int utente, Options options);
    ~CallChain();

    TTabXForm& sessione() { return *session_; }
    TDataModuleVartem& dataModule() { return *dataModule_; }

    // The folder of the host program (of its executable file): the session
    // finds the user database there. VARTEM_CARTELLA_PROGRAMMA names it for
    // programs that load the library from elsewhere.
    static QString cartellaProgramma();

    // Decimal comma, thousands point and dd/MM/yyyy for the whole process.
    static void impostaFormati();

private:
    CallChain() = default;
    void caricaParametro(const QString& parametro, const QString& nome);

    std::unique_ptr<TTabXForm> session_;
    std::unique_ptr<TDataModuleVartem> dataModule_;
};
