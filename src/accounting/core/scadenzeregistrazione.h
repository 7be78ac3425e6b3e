#pragma once

#include <optional>

#include <QString>

#include "duedates/core/scadenzedocumento.h"

class PartitaDoppia;
class TDataModuleScadPagF;
struct RegistrazioneManuale;

// The payment schedule of the document a registration posts: why it
// cannot be opened, whether it is proposed after a save, and the document
// as the schedule window takes it.
namespace scadenze_registrazione {

// The refusal of "Scadenze" (document references, causal, supplier).
std::optional<QString> rifiuto(PartitaDoppia& partita, const RegistrazioneManuale& registrazione);
// After a save: a purchase or sale document with its references, subject,
// payment and register, no instalments yet, and terms with instalments.
bool daProporre(PartitaDoppia& partita, TDataModuleScadPagF& scadenze, const RegistrazioneManuale& registrazione);
TScadPagInfo documento(PartitaDoppia& partita, TDataModuleScadPagF& scadenze, const RegistrazioneManuale& registrazione);

} // namespace scadenze_registrazione
