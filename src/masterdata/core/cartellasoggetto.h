#pragma once

#include <optional>

#include <QString>

// The folder of a customer's (or supplier's) files inside a base folder:
// the code filled with "_" to 10 characters, then the name with only
// letters and digits kept. An entry that already starts with the filled
// code is the person's folder, so a renamed person keeps it.
namespace cartellasoggetto {

QString nome(const QString& codice, const QString& ragioneSociale);
// The folder, created when missing; nothing (with the message) when it
// cannot be created.
std::optional<QString> trovaOCrea(const QString& base, const QString& codice, const QString& ragioneSociale,
                                  QString* errore = nullptr);

} // namespace cartellasoggetto
