#pragma once

#include <QString>

// Checks of the Italian identification numbers and of IBANs. They keep no
// state and show nothing: the caller decides what to do with the verdict.
struct Verifica {
    bool valida = false;
    QString messaggio;  // "OK" when valid, else the reason
};

Verifica VerificaPartitaIva(const QString& testo);
// A 16-character personal tax code; a company's tax code (its VAT number)
// does not pass here: callers try VerificaPartitaIva next.
Verifica VerificaCodiceFiscale(const QString& testo);
// The tax code of a person or a company: a personal tax code passes, and
// so does a valid VAT number (a company's tax code); otherwise the verdict
// of the personal tax-code check.
Verifica VerificaCodiceFiscaleSoggetto(const QString& testo);
// Empty when the IBAN passes the country-independent check, else the reason.
QString VerificaIBAN(const QString& testo);
