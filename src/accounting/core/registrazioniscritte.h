#pragma once

#include <cstdint>
#include <vector>

#include <QDate>
#include <QString>

struct TPNota;

// The registrations a posting wrote, by number and date, for the message
// that tells the operator what was done.
class RegistrazioniScritte {
public:
    void aggiungi(const TPNota& scritta);
    int quante() const { return static_cast<int>(scritte_.size()); }
    bool vuote() const { return scritte_.empty(); }

    // "registrazione n. 12 del 31/01/2027", or
    // "3 registrazioni: n. 12, 13 del 31/01/2027; n. 14 del 01/02/2027".
    QString descrizione() const;

private:
    struct Scritta {
        int32_t numero = 0;
        QDate data;
    };
    std::vector<Scritta> scritte_;
};
