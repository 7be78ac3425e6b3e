#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QDate>
#include <QSet>
#include <QString>

#include "accounting/core/registrazionemanuale.h"

namespace db {
class Query;
class Transaction;
} // namespace db
class MessageService;
class NumerazioneRegistrazioni;
class TDataModuleContabF;
class TTabXForm;

// The work of the journal entry window on the archive, without widgets: a
// new registration started as a stub row, loaded for a change, checked and
// saved on the session's transaction, cancelled, deleted with its
// protocol, and the customs-bill transfer. The operator is asked and told
// through the session's message service.
class PartitaDoppia {
public:
    explicit PartitaDoppia(TDataModuleContabF& contabilita);
    ~PartitaDoppia();
    PartitaDoppia(const PartitaDoppia&) = delete;
    PartitaDoppia& operator=(const PartitaDoppia&) = delete;

    TDataModuleContabF& contabilita() const { return contabilita_; }
    const VincoliRegistrazione& vincoli() const { return vincoli_; }

    // The guards before changing, deleting or posting from a stored
    // registration (0: none selected): its refusal, shown, or true. The
    // row lock stays taken only when tieniBlocco.
    bool verificaModificabile(int codice, bool tieniBlocco);
    void rilasciaBlocco(int codice);

    // "Nuovo": the stub row of a new registration, dated by the proposal
    // rule and numbered by the journal's numbering; its code. Throws
    // ErroreOperazione with the text to show.
    int creaBozza(const QDate& dataSchermo, const QString& causaleBloccata);
    // The number a registration takes on another date (held for it).
    int numeroPerData(const QDate& data);
    // "Annulla" of a new registration: the stub removed. Throws.
    void annullaBozza(int codice);

    // A stored registration as the edit frame shows it: only the fields
    // the causal enables are filled, unless all are asked (to show it).
    RegistrazioneManuale carica(int codice, bool tuttiICampi = false);
    // The decoded causal of a code (reset when unknown or not a number).
    TCausale causale(const QString& codice);

    // The checks of "Memorizza", in order: false when one stopped the save
    // (its text shown). Sides are upper-cased in the rows.
    bool verifica(RegistrazioneManuale& registrazione);
    // Movements, header and protocol on the session's transaction; a
    // failure rolls back and, for a new registration, removes its stub.
    // A change's row lock ends with a successful write. Throws
    // ErroreOperazione with the text to show.
    void scrivi(RegistrazioneManuale& registrazione, bool inserimento);

    // "Elimina" with its question and the protocol rule; true when the
    // registration was deleted.
    bool elimina(int codice);
    // The customs-bill transfer of a registration; the new registration's
    // code, or nothing when refused or cancelled (the reason shown).
    std::optional<int> giroBollaDoganale(int codice);

    // A protocol number taken by another registration of the same register
    // in the year of that date.
    bool protocolloAssegnato(int codice, const QString& tipoRegistro, const QString& nRegistro, int protocollo,
                             const QDate& data);
    struct Soggetto {
        QString nome;
        QString pagamento;   // its payment terms, empty when none
        QString conto;
    };
    std::optional<Soggetto> soggetto(bool cliente, const QString& codice);
    struct Divisa {
        QString codice;
        QString descrizione;
        double cambio = 0;
    };
    // The description of payment terms; nothing for terms PAGAMENT does
    // not hold.
    std::optional<QString> descrizionePagamento(int codice);
    // The currencies by description.
    std::vector<Divisa> divise();

    // The VAT side of a register type ("C" for purchases); nothing when
    // TIPOREG does not know the type.
    std::optional<QString> tipoIvaRegistro(const QString& tipoRegistro);
    // Whether the document of a registration already has instalments.
    bool haScadenze(const RegistrazioneManuale& registrazione);

private:
    MessageService& messages() const;
    TTabXForm& sessione() const;
    // The row of a stored registration with those columns, handed to the
    // reader with its transaction; a registration gone is told as in use.
    bool leggiRegistrazione(int codice, const QString& colonne,
                            const std::function<void(const db::Query&, db::Transaction&)>& leggi);
    bool verificaMovimenti(RegistrazioneManuale& registrazione);
    QSet<QString> sottocontiEsistenti(db::Transaction& lettura, const RegistrazioneManuale& registrazione);
    void scriviMovimenti(const RegistrazioneManuale& registrazione);
    void scriviTestata(const RegistrazioneManuale& registrazione, const TCausale& causale);
    void chiudiNumerazione(bool scritta);

    TDataModuleContabF& contabilita_;
    VincoliRegistrazione vincoli_;
    // the VAT settlement accounts, read once like the constraints
    QString erarioAcquisti_;
    QString erarioVendite_;
    // the causal the last check decoded, used by the save that follows
    TCausale causaleVerificata_;
    std::unique_ptr<NumerazioneRegistrazioni> numerazione_;
    QDate giornoRiservato_;
    int numeroRiservato_ = 0;
};
