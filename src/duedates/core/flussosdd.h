#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include "duedates/core/scadenze.h"

class TTabXForm;

// The SEPA direct debits of the customers' due dates: the file the bank
// expects (ISO 20022 customer direct debit initiation, pain.008.001.02 as
// the EPC guidelines use it), beside the Ri.Ba. file and on the same
// sessions of due dates.
namespace sdd {

// The company's SEPA creditor identifier: country, two check digits,
// business code (three characters, "ZZZ" when none), national identifier.
namespace identificativo_creditore {
// Why the text is not a creditor identifier; nothing when it is one.
std::optional<QString> rifiuto(const QString& testo);
// The identifier of a national identifier, with its check digits.
QString componi(const QString& paese, const QString& codiceAttivita, const QString& nazionale);
} // namespace identificativo_creditore

// The settings key of the company's identifier.
inline const char* const kChiaveIdentificativo = "SDD_IdentificativoCreditore";

// One direct debit: a customer's due date with its mandate.
struct Addebito {
    int32_t chiave = 0;
    double importo = 0;
    QDate scadenza;
    QDate dataDocumento;
    QString numeroDocumento;
    int numeroRata = 0;
    QString codiceCliente;
    QString ragioneSociale;
    QString iban;
    QString mandato;
    QDate dataFirma;
    QString schema;            // "CORE" or "B2B"
    QString sequenza;          // "FRST", "RCUR" or "OOFF"
    bool consumatore = false;  // a private person (no VAT number)
    bool revocato = false;
    bool incassata = false;    // paid, or posted as collected
    bool addebitoDiretto = false;  // its payment terms collect by direct debit
};

// The payment methods of a direct debit (MP19 SEPA Direct Debit, MP20 its
// CORE scheme, MP21 its B2B scheme).
bool modalitaAddebitoDiretto(const QString& modalita);

// The direct debits of an editing session: its rows not merged into a
// group, in the session's order, each with its customer's mandate.
std::vector<Addebito> leggiAddebiti(TTabXForm& sessione, int codiceSessione);
// Their due dates' keys, in the same order.
ArrayOfInteger chiavi(const std::vector<Addebito>& addebiti);

struct Creditore {
    QString nome;
    QString iban;              // the own bank's account
    QString identificativo;    // the SEPA creditor identifier
};

class FlussoSdd;
// The file of a session's direct debits: the company as creditor (its name
// and identifier from the settings), the own bank's account.
FlussoSdd flussoDellaSessione(TTabXForm& sessione, const TBanca& nsBanca, const QDate& dataAddebito, const QDateTime& creazione);

class FlussoSdd {
public:
    FlussoSdd(Creditore creditore, QDate dataAddebito, QDateTime creazione);

    // The checks before writing, as findings of the due dates (each
    // blocking one keeps the file from being written): the creditor's
    // identifier and account, and of each debit the IBAN, the mandate and
    // its signature, the scheme against the debtor, the collection date
    // against the scheme's minimum from `oggi`, the amount, a receipt
    // already collected.
    ArrayOfSegnalazioniScad controlla(const std::vector<Addebito>& addebiti, const QDate& oggi) const;

    // The message: one payment information block per scheme, sequence type
    // and collection date, in the order they first appear.
    QByteArray documento(const std::vector<Addebito>& addebiti) const;
    // Written whole or not at all (beside the target, then renamed).
    void scrivi(const std::vector<Addebito>& addebiti, const QString& percorso) const;
    // The message handed to `scarica` a block at a time.
    void componi(const std::vector<Addebito>& addebiti, const std::function<void(const QByteArray&)>& scarica) const;

    // After the file: the mandates of first collections turn recurring.
    static void registraPrimiIncassi(TTabXForm& sessione, const std::vector<Addebito>& addebiti);

    // A text in the SEPA character set: accents to base letters, anything
    // else outside the set to a blank, cut to `lunghezza`.
    static QString caratteriSepa(const QString& testo, int lunghezza);
    // The earliest collection date of a scheme for a file made on `oggi`:
    // the next inter-bank business day (TARGET2 calendar).
    static QDate primaDataAddebito(const QDate& oggi);

private:
    Creditore creditore_;
    QDate dataAddebito_;
    QDateTime creazione_;
};

} // namespace sdd
