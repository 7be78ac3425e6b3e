#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QString>

#include "duedates/core/sessioneeditazionescadenze.h"
#include "duedates/core/scadenze.h"

class TDataModuleScadPagF;
class TTabXForm;

// The due dates of a bank file in a temporary session of their own, with
// the own bank they go through: those of a saved query (held until the
// export ends) or a list of keys. The session ends with the object.
class ScadenzeDaEsportare {
public:
    ScadenzeDaEsportare(TTabXForm& sessione, TDataModuleScadPagF& scadenze);
    ~ScadenzeDaEsportare();
    ScadenzeDaEsportare(const ScadenzeDaEsportare&) = delete;
    ScadenzeDaEsportare& operator=(const ScadenzeDaEsportare&) = delete;

    // Each: the refusal, or nothing when the session is open.
    std::optional<QString> apriInterrogazione(int identificativo);
    std::optional<QString> apriScadenze(int nsBanca, const std::vector<int32_t>& chiavi);

    SessioneEditazioneScadenze& sessione() { return temporanea_; }
    int codiceBanca() const { return codiceBanca_; }
    const TBanca& banca() const { return banca_; }

    // The exported due dates marked issued, as the window does it.
    void segnaEmesse(const ArrayOfInteger& chiavi);

private:
    std::optional<QString> decodificaBanca();

    TTabXForm& sessione_;
    TDataModuleScadPagF& scadenze_;
    SessioneEditazioneScadenze temporanea_;
    int codiceBanca_ = 0;
    int idBloccato_ = 0;
    TBanca banca_;
};
