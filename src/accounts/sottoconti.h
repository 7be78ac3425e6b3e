#pragma once

#include <QString>

// Composition of the sub-account of a customer or supplier from its code.
namespace sottoconti {

// A code that starts with digits (after blanks) gets leading zeros up to
// `larghezza`, when the result stays within `massimo` characters.
QString AllineaNumeroConZeri(const QString& codice, int larghezza, int massimo);
// A code shorter than `larghezza` (leading blanks dropped) is filled with "_".
QString CompletaConSottolineature(const QString& codice, int larghezza);
// The first line of a text, word-wrapped to `larghezza` characters.
QString PrimaRigaDiTesto(const QString& testo, int larghezza);

struct Sottoconto {
    QString codice;       // mastro + conto + the six characters from the person's code
    QString descrizione;  // the name's first line, at most 32 characters
};

// The sub-account of a person in the chosen "Mastro e Conto" item (its text
// starts with the 5-character code).
Sottoconto ComponiConto(const QString& codicePersona, const QString& nomePersona, const QString& mastroEConto);

} // namespace sottoconti
