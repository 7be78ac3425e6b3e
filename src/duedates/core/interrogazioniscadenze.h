#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QDate>
#include <QString>

#include "db/query.h"

namespace db {
class Transaction;
} // namespace db

// A saved due-date query (INTSCAC / INTSCAF) or the header of a snapshot
// (STOSCACLIT / STOSCAFORT): its criteria, each empty meaning no condition.
struct InterrogazioneScadenze {
    int id = 0;
    QString titolo;
    QDate dataStampa;
    QDate scadenzaInizio;
    QDate scadenzaFine;
    QDate documentoInizio;
    QDate documentoFine;
    QString codiceCliFor;
    std::optional<int> banca;
    std::optional<int> pagamento;
    std::optional<int> tipoPagamento;
    std::optional<int> nsBanca;
    int tipoReport = 1;    // 1 Standard, 2 Con note, 3 Totali, 4 Bonifici
    int ordinamento = 0;   // 0 due date, 2 name, 3 document number
    int selezione = 4;     // 1 not issued, 2 not paid, 3 not posted, 4 all
    int selezione1 = 2;    // 0 invoices, 1 credit notes, 2 both
    bool noteCreditoDetr = false;
};

// A statement with its bound values. For the query statement also its
// parts: the select without order and the order of the rows, so that the
// copies of a query (session, snapshot) number the rows in that order.
struct IstruzioneScadenze {
    QString sql;
    std::vector<std::pair<QString, db::ParamValue>> parametri;
    QString origine;  // "FROM ... WHERE ..." of the rows, alias AA
    QString ordine;   // the ORDER BY expressions
    void lega(db::Query& query) const;
};

// The tables of one of the four variants of the due-date management
// (customers or suppliers, current queries or snapshots) and the
// statements on them.
class ArchivioInterrogazioni {
public:
    ArchivioInterrogazioni(int tipo, bool storico);

    int tipo() const { return tipo_; }
    bool storico() const { return storico_; }
    bool fornitori() const { return tipo_ == 1; }
    QString tabellaTestate() const;       // INTSCAC, INTSCAF, STOSCACLIT, STOSCAFORT
    QString tabellaScadenze() const;      // SCADCLI, SCADFOR
    QString tabellaSoggetti() const;      // CLIENTI, FORNITO
    QString tabellaRigheStorico() const;  // STOSCACLIR, STOSCAFORR
    QString tabellaTestateStorico() const;
    QString generatoreTestate() const;
    // The due-date columns, in the live table's order.
    static QStringList colonneScadenze(bool fornitori);

    // Every due date the query matches, in its order; in historical mode
    // the rows of the snapshot.
    IstruzioneScadenze ComponiSQLInterrogazione(const InterrogazioneScadenze& interrogazione) const;
    // How many; without the instalments merged into a group when asked.
    IstruzioneScadenze conteggio(const InterrogazioneScadenze& interrogazione, bool escludiUnite) const;

    std::optional<InterrogazioneScadenze> leggi(db::Transaction& transazione, int id) const;
    // Inserts the row with its new ID and title only.
    int inserisci(db::Transaction& transazione, const QString& titolo) const;
    // Writes every criterion of the row.
    void aggiorna(db::Transaction& transazione, const InterrogazioneScadenze& interrogazione) const;
    bool titoloUsato(db::Transaction& transazione, const QString& titolo, int escludiId = 0) const;
    // A snapshot of a current query: its header (the query's criteria
    // under a new title) and one row per due date, in the query's order,
    // merged ones included. In the caller's transaction; the new ID.
    int storicizza(db::Transaction& transazione, const InterrogazioneScadenze& interrogazione, const QString& titolo) const;

private:
    int tipo_;
    bool storico_;
};
