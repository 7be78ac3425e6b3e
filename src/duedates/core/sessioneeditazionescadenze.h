#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "duedates/core/interrogazioniscadenze.h"

namespace db {
class Transaction;
} // namespace db
class SalvataggioSessione;
class TDataModuleScadPagF;

// A session left behind by a program that stopped before ending it.
struct SessioneSospesa {
    int codice = 0;
    int idInterrogazione = 0;
    QDateTime inizio;
    qint64 righe = 0;
};

// The private work copy of a query's due dates in EDITASCA: filled under a
// session code, its due dates held for the other users while it is open,
// marked, and merged back into the due-date table as one unit of work.
// In historical mode the copy holds a snapshot's rows and the marks go to
// the live due dates, after a check that they still agree with it.
// Failures throw ErroreOperazione with the operator's text.
class SessioneEditazioneScadenze {
public:
    SessioneEditazioneScadenze(TDataModuleScadPagF& scadenze, int tipo, bool storico);
    ~SessioneEditazioneScadenze();
    SessioneEditazioneScadenze(const SessioneEditazioneScadenze&) = delete;
    SessioneEditazioneScadenze& operator=(const SessioneEditazioneScadenze&) = delete;

    const ArchivioInterrogazioni& archivio() const { return archivio_; }
    int codice() const { return codice_; }
    int idInterrogazione() const { return idInterrogazione_; }
    bool aperta() const { return codice_ != 0; }
    bool storico() const { return archivio_.storico(); }
    bool modificata = false;

    qint64 conta(const InterrogazioneScadenze& interrogazione, bool escludiUnite = false) const;
    // Fills a new session from the query; with bloccaScadenze takes its due
    // dates. On failure nothing of the session remains.
    void apri(const InterrogazioneScadenze& interrogazione, bool bloccaScadenze);
    qint64 righe() const;
    // A session of exactly these live due dates, in this order (the
    // bank-receipt file of a list of keys). Throws ErroreOperazione naming
    // a key that does not exist.
    void apriChiavi(const std::vector<int32_t>& chiavi, bool bloccaScadenze);

    // A session of this user and variant whose program stopped.
    std::optional<SessioneSospesa> sospesa() const;
    // Takes it back as it was left (its due dates held again); it counts
    // as modified, so that ending it asks to save.
    void riprendi(const SessioneSospesa& sospesa, bool bloccaScadenze);
    void scarta(const SessioneSospesa& sospesa);

    // What the operator changed, back into the due dates as one unit; a due
    // date changed meanwhile in the archive stops it (see
    // SalvataggioSessione). On failure the due dates and the session are as
    // they were.
    void salva();
    // Releases the due dates and deletes the session.
    void termina();
    // Around updates of the live rows the window makes itself.
    void rilasciaScadenze();
    bool bloccaScadenze();

    // ---- marks ----------------------------------------------------------
    // The rows marked.
    int segnaTuttoEmessa();
    int segnaTuttoPagato();
    // The refusal of moving a due date to that paid state (1 paid, 2
    // unpaid, 3 unpaid then paid), nothing when allowed.
    std::optional<QString> controllaStato(int32_t chiave, int pagato) const;
    // Sets the state on the due date and on the rows merged into it.
    void assegnaStato(int32_t chiave, int pagato);
    // The same on one live due date of that variant, as the window does it
    // on a session of that due date alone, saved at once (the command
    // line's marks). Throws ErroreOperazione with the refusal or failure;
    // nothing is changed then.
    static void assegnaStatoAllaScadenza(TDataModuleScadPagF& scadenze, int tipo, int32_t chiave, int pagato);
    // Historical mode: the snapshot rows whose live row differs in a column.
    qint64 differenze(const QStringList& colonne, const QStringList& colonneDistinte = {}) const;
    static QString testoDifferenze();

    struct Riga {
        int32_t chiave = 0;
        int pagato = 0;
        int contabilizzato = 0;
        int raggruppato = 0;
        int32_t intRagg = 0;
        int tipoDoc = 0;
        int codicePagamento = 0;
        bool conPagamento = false;
    };
    // A row of the session (in historical mode its state is the live row's).
    std::optional<Riga> riga(int32_t chiave) const;

    // The situation of the session grid of this variant.
    int situazioneGrigliaSessione() const;

private:
    db::Transaction& transazione() const;
    bool bloccaRecordSessione(int codice);
    void registra(db::Transaction& transazione, int codice, int idInterrogazione);
    void attiva(int codice, int idInterrogazione, bool bloccaScadenze);
    void eliminaRighe(db::Transaction& transazione, int codice);
    int aggiornaScadenze(const QString& assegnazioni, const QString& condizione);
    void assicuraOrigine() const;
    SalvataggioSessione salvataggio() const;

    TDataModuleScadPagF& scadenze_;
    ArchivioInterrogazioni archivio_;
    int codice_ = 0;
    int idInterrogazione_ = 0;
    bool scadenzeBloccate_ = false;
    mutable bool origineVerificata_ = false;
    // holds the session's own row while the program lives
    std::unique_ptr<db::Transaction> presenza_;
};
