#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

#include "accounting/core/registrazione.h"

// Registrations described in JSON: an array of objects whose keys are the
// fields of TPNota (dates "dd/mm/yyyy", amounts as numbers, missing keys as
// after ResetPNota) plus "MOVIMENTI", an array of objects with the fields
// of TPNotaMov. Throws ErroreOperazione naming what is wrong.
std::vector<TRegistrazione> leggiRegistrazioniJson(const QByteArray& json);
