#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "db/query.h"
#include "framework/core/ricercagriglia.h"

class TTabXForm;
namespace db { class DbError; class Transaction; }

// What tells one master table from another: its table, the criteria of its
// search page, the tables whose rows keep a record from being deleted, and
// its messages.
struct DescrizioneAnagrafica {
    struct Criterio {
        QString colonna;
        bool esatto = false;      // equality; otherwise upper-cased "contains"
    };
    struct Collegata {
        QString tabella;
        QString colonna;
        QString messaggio;
    };
    QString tabella;
    QString selezione = QStringLiteral("*");   // the list's columns
    QString condizioneBase;       // "(CODICE IS NOT NULL)"
    std::vector<Criterio> criteri;
    std::vector<Collegata> collegate;
    QString messaggioInUso;       // the edit lock refused
    QString fileErrore = QStringLiteral("Errore.sql");
    bool registraAggiornamento = true;      // DATAULTIMOAGGIORNAMENTO and OP2 on save
    bool motivoErroreInserimento = true;    // the database's reason after the insert error
    // The ledger account of a person being deleted (customers, suppliers).
    QString messaggioContoConMovimenti;
    QString domandaContoSenzaMovimenti;
};

// The rules that the customer, supplier and agent windows share: the list
// statement with the search criteria, the edit lock, the provisional row of
// a new record, the save, and the delete checks. Every value is a bound
// parameter; column names come from the description only.
class GestoreAnagrafica {
public:
    enum class Stato { Consultazione = 0, Inserimento = 1, Modifica = 2 };
    using Assegnazioni = std::vector<std::pair<QString, db::ParamValue>>;

    GestoreAnagrafica(TTabXForm& session, DescrizioneAnagrafica descrizione);
    ~GestoreAnagrafica();

    const DescrizioneAnagrafica& descrizione() const { return descrizione_; }
    Stato stato() const { return stato_; }
    const QString& codiceCorrente() const { return codice_; }

    // The list with the criteria typed (one text per criterion, empty ones
    // left out) and the parts of the summary shown on the selection strip.
    IstruzioneGriglia lista(const QStringList& valori, QStringList* riepilogo = nullptr) const;

    // Holds the row in the window's own no-wait transaction; false, with the
    // "in use" warning, when another transaction holds it.
    bool blocca(const QString& codice);
    // Ends the lock transaction (the lock goes with it).
    void rilascia();

    // The provisional row of a new record: key, creation date and user.
    bool inserisciProvvisorio(const QString& codice, const Assegnazioni& iniziali);
    // A complete record written at once (a record pasted from another
    // archive); on a failure the statement goes to "Errore.sql" and nothing
    // is written.
    bool inserisci(const QString& codice, const Assegnazioni& valori);
    // A row created by another program becomes the provisional row.
    void adottaProvvisorio(const QString& codice);
    // Saves the assignments of the record being created or edited; on a
    // failure the statement goes to "Errore.sql" and a provisional row is
    // removed.
    bool memorizza(const Assegnazioni& assegnazioni);
    // Leaves insert or edit state, removing a provisional row.
    void annulla();

    // The row re-read in the lock transaction: false when another user
    // deleted it meanwhile.
    bool esiste(const QString& codice);
    // The message of the first linked table that holds rows of the code.
    std::optional<QString> rifiutoEliminazione(const QString& codice) const;
    bool elimina(const QString& codice);
    // The account of a person being deleted: refused (false) when the
    // journal uses it; without movements the operator may delete it too.
    bool verificaContoDaEliminare(const QString& conto);

private:
    bool eliminaProvvisorio();
    // Deletes the row with that code; on failure shows the message.
    bool cancella(const QString& codice, const QString& erroreSeFallisce);
    // INSERT of the code and the values, in the session's transaction,
    // committed retaining; the statement with its values is returned.
    IstruzioneGriglia inserimento(const QString& codice, const Assegnazioni& valori) const;
    void eseguiInserimento(const IstruzioneGriglia& istruzione);
    // The failed statement with its values (secrets masked) for the
    // technician.
    void scriviErrore(IstruzioneGriglia istruzione, const db::DbError& errore) const;

    TTabXForm& session_;
    DescrizioneAnagrafica descrizione_;
    std::unique_ptr<db::Transaction> transazione2_;
    Stato stato_ = Stato::Consultazione;
    QString codice_;
};
