#pragma once

#include <optional>

#include <QDate>

#include "duedates/core/scadenze.h"

// What a due date's marks say about sending it to the bank again: a
// receipt already collected (paid, or posted as collected) never goes into
// a bank file; one that went unpaid may be presented again, and the
// operator is told before the file is written.
struct StatoRicevuta {
    QDate scadenza;
    int pagato = 0;                       // PAGATO: 1 paid, 2 unpaid, 3 unpaid then paid
    bool contabilizzato = false;          // CONTABILIZZATO
    int idContabilizzato = 0;             // ID_CONTABILIZZATO
    bool insolutoContabilizzato = false;  // CONTABILIZZATO_INS
    // the own bank posts issued receipts to the bills-in-hand account
    // (CRITERI_CONTAB_SCAD_RIBA 1): posted does not mean collected there
    bool portafoglioEffetti = false;

    // The finding for this due date (the base carries its document and
    // customer), or nothing when it may go to the bank as it is.
    std::optional<TSegnalazioniScad> segnalazione(const TSegnalazioniScad& base) const;
};
