#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "accounting/core/registrazione.h"

class TDataModuleContabF;

// What one registration of an import became.
struct RegistrazioneImportata {
    int32_t codiceInterno = 0;
    int32_t numero = 0;
    int protocollo = 0;   // 0 without the VAT protocol
};

// The registrations of one import written as one unit of work on the
// archive of the data module, each given its VAT protocol when asked: all
// of them or none. `avanzamento` is told each one written. Throws
// ErroreOperazione or db::DbError with the archive's reason; the caller
// has checked the registrations first (controllaRegistrazioniDaImportare).
std::vector<RegistrazioneImportata> scriviRegistrazioniImportate(TDataModuleContabF& contabilita, std::vector<TRegistrazione>& registrazioni,
                                                                 bool protocollo,
                                                                 const std::function<void(size_t fatte, size_t totale)>& avanzamento = {});
