#pragma once

#include <functional>
#include <vector>

#include <QString>

// The module's settings: every key, how it is edited and how a stored value
// is shown. The settings window and "vartem impostazioni" share it.
namespace impostazioni {

enum class Tipo {
    Larghezza,        // spin 2..10, 4 when missing or unreadable
    Casella,          // check box, checked for "1"
    CasellaNumerica,  // check box, checked when the value is an integer above 0
    Testo,            // free text
    Testo32,          // text of at most 32 characters
    InizioFineCliente,    // customer range bound: shown as the integer it reads as
    InizioFineFornitore,  // supplier range bound: shown when it is an integer above 0
    IdentificativoCreditore,  // the SEPA creditor identifier, its check digits checked (may be empty)
};

struct Chiave {
    QString nome;
    Tipo tipo;
    QString etichetta;
    int pagina;  // 1..3
};

// Every key, in the order the window saves them.
const std::vector<Chiave>& chiavi();
const Chiave* trova(const QString& nome);

// What the window shows for a stored value.
QString valoreMostrato(const Chiave& chiave, const QString& memorizzato);
int larghezzaMostrata(const QString& memorizzato);
bool casellaSpuntata(const Chiave& chiave, const QString& memorizzato);

// Whether a value can stand in the key's control (a width from 2 to 10,
// "1" or "0" for a box, at most 32 characters for the alert texts); empty
// when it can, else the reason.
QString controllaValore(const Chiave& chiave, const QString& valore);

// Checks the supplier ranges 1..3 in order; `valore` gives the text of a
// key as it would be saved. Empty when all pass, else the warning text
// ("Range fornitori n: ...").
QString controllaRangeFornitori(const std::function<QString(const QString&)>& valore);

// Every key's value checked as the window shows it; empty when all pass,
// else the first warning.
QString controllaValori(const std::function<QString(const QString&)>& valore);

} // namespace impostazioni
