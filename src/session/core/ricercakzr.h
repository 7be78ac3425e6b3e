#pragma once

#include <QString>

class TTabXForm;
struct RichiestaKZR;

// Calls the suite's lookup window for one lookup: loads the library, finds
// ShowKZRRicercheFormY, calls it, frees the library. The answer holds the
// chosen row's return columns joined by ";", empty when nothing was chosen.
class RicercaKZR {
public:
    // A data module reports a missing library; a window stays silent and
    // reports a failure of the call itself.
    enum class Chiamante { DataModule, Finestra };

    // The exported function of the lookup library on this platform:
    // user number, owner window id, request (Windows-1252), result buffer
    // (UTF-8) and its size; returns the result's length in bytes.
    using Funzione = int (*)(int, unsigned long long, const char*, char*, int);
    static constexpr const char* kNomeFunzione = "ShowKZRRicercheFormY";
    static constexpr int kDimensioneRisultato = 65536;

    static QString esegui(TTabXForm& session, const RichiestaKZR& richiesta, Chiamante chiamante,
                          unsigned long long finestra = 0);
};
