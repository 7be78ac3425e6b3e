#pragma once

#include <QString>
#include <QStringList>

// The books of a company kept in the tables of the work folder rather
// than in the archive: its chart of accounts and its journal. Every reader
// throws TabellaParadox::Errore with the reason when a table cannot be read.
class TTabXForm;

namespace contabilita_locale {

// Whether the session's company keeps its books in the archive
// ("ModoContabScad" 1) rather than in the tables of its work folder.
bool contabilitaNellArchivio(TTabXForm& sessione);

// Whether "PCONTI\PCONTI.DB" of the work folder holds the account.
bool contoNelPiano(const QString& cartellaLavoro, const QString& conto);

// Every account code of that chart, in the table's order.
QStringList contiDelPiano(const QString& cartellaLavoro);

// The account's balance over the current year's journal lines
// ("PNOTA\PNOTA.DB" with Esercizio 'C', "PNOTA\PNOTAMOV\PNOTAMOV.DB"): the
// larger side wins ("Dare" or "Avere" with the difference); equal totals
// give 0 and no side.
struct Saldo {
    double importo = 0;
    QString lato;
};
Saldo saldoEsercizioCorrente(const QString& cartellaLavoro, const QString& conto);

} // namespace contabilita_locale
