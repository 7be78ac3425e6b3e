#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "accounting/core/registrazione.h"

class TDataModuleContabF;

// What an imported file must hold before anything of it is written: each
// registration balanced, on accounts and a causal of the archive, with an
// explicit number not yet used on its day. The first fault found, naming
// the registration, the movement and the field; nothing when all is right.
std::optional<QString> controllaRegistrazioniDaImportare(const std::vector<TRegistrazione>& registrazioni,
                                                         TDataModuleContabF& contabilita);
