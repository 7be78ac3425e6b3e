#pragma once

#include <QJsonObject>
#include <QString>

namespace db {
class Transaction;
}

// A customer or supplier as a company-information service describes it:
// what the importer fetches and what it inserts. Empty texts are unknown.
struct SoggettoImportato {
    QString ragioneSociale;
    QString indirizzo;
    QString cap;
    QString citta;
    QString provincia;
    QString codicePaese;
    QString partitaIva;
    QString pec;
    QString codiceSdi;

    QJsonObject json() const;
    // None of the members is required; anything that is not a string is
    // taken as empty.
    static SoggettoImportato daJson(const QJsonObject& oggetto);

    // Inserts it as the customer (or supplier) with that code, created
    // today by that user, in the caller's transaction. Apostrophes are
    // stored as "´", as the suite's programs read them.
    void inserisci(db::Transaction& transazione, bool fornitore, const QString& codice, int utente) const;
};
