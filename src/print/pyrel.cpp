/*
 * Each call loads the print library, finds an exported function by name and calls it with the text
 * as 8-bit characters. A missing library or function raises an exception before anything is
 * called, and the called function's return value is not passed on.
 */
#include "print/pyrel.h"

#include "common/errors.h"
#include "common/libreriacaricata.h"
#include "common/librerie.h"
#include "common/win1252.h"

namespace {

using FunzioneDocumento = int (*)(const char* percorso);
using FunzioneGriglia = int (*)(int utente, int finestra, const char* richiesta);

// The cast is unchecked: Funzione must match the signature and calling convention of the exported
// function.
template <typename Funzione>
Funzione cerca(const LibreriaCaricata& libreria, const char* nome)
{
    const QString nomeLibreria = QString::fromLatin1(librerie::Pyrel.nomeFile);
    if (!libreria.caricata())
        throw ErroreOperazione(nomeLibreria + QStringLiteral(" non trovata"));
    auto funzione = reinterpret_cast<Funzione>(libreria.simbolo(nome));
    if (!funzione)
        throw ErroreOperazione(QStringLiteral("Funzione \"%1\" non trovata in %2").arg(QString::fromLatin1(nome), nomeLibreria));
    return funzione;
}

} // namespace

namespace pyrel {

void stampaDocumento(const QString& percorsoDocumento)
{
    LibreriaCaricata libreria(librerie::percorso(librerie::Pyrel));
    auto funzione = cerca<FunzioneDocumento>(libreria, "ShowPyrel11XMLFormD");
    funzione(percorsoDocumento.toUtf8().constData());
}

void stampaGriglia(int utente, const QString& richiesta)
{
    LibreriaCaricata libreria(librerie::percorso(librerie::Pyrel));
    auto funzione = cerca<FunzioneGriglia>(libreria, "ShowPyrel11UniFormD");
    // Windows-1252 here, while the document path goes as UTF-8. The temporary byte array lives
    // until the call ends.
    funzione(utente, 0, win1252::encode(richiesta).constData());
}

} // namespace pyrel
