#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QDate>

namespace db {
class Database;
class Query;
class Transaction;
} // namespace db

// The numbers of a day's registrations, restarting at 1 every day: MAX + 1
// of what is committed, taken by a row of NUMERAZIONEPNOTA.
//
// The rows are written in a read-committed transaction of the numbering's
// own: another writer meets a number held here at once (its insert of the
// same key conflicts) and reads the numbers others committed, while the
// rows themselves stay uncommitted, and off the disk, until the numbering
// ends. Registrations already committed keep their numbers through PNOTA
// itself, so a number is never given twice even when this process stops
// without committing its rows.
class NumerazioneRegistrazioni {
public:
    struct NumeroEChiave {
        int numero = 0;
        int chiave = 0;
    };

    explicit NumerazioneRegistrazioni(db::Database& archivio);
    // Commits the rows of the numbers taken.
    ~NumerazioneRegistrazioni();
    NumerazioneRegistrazioni(const NumerazioneRegistrazioni&) = delete;
    NumerazioneRegistrazioni& operator=(const NumerazioneRegistrazioni&) = delete;

    // The day's next free number with a new registration key (generator
    // PNOTACODICEINTERNO), in one round trip when nobody else is writing.
    NumeroEChiave riservaConChiave(const QDate& giorno);
    // The day's next free number.
    int riserva(const QDate& giorno);
    // A new registration key.
    int nuovaChiave();
    // A number whose registration was not written: it stays held for the
    // next registration of that day, and is given back when the numbering
    // ends (another writer meanwhile takes the next one, as it would if
    // the number were in use).
    void rilascia(const QDate& giorno, int numero);

private:
    struct Held {
        QDate day;
        int number;
    };
    int nextCommitted(const QDate& day);
    // The lowest number this numbering may still give for the day.
    int minimo(const QDate& day) const;
    void riservato(const QDate& day, int number);
    // The number after this numbering's last of the day, when free.
    std::optional<int> dopoIPropri(const QDate& day);
    int reserveFrom(const QDate& day, int number);
    std::optional<int> takeHeld(const QDate& day);

    std::unique_ptr<db::Transaction> transaction_;
    std::unique_ptr<db::Query> nextNumber_;
    // null on an archive without the table: numbers are then MAX + 1
    std::unique_ptr<db::Query> reservation_;
    std::unique_ptr<db::Query> reservationWithKey_;
    std::unique_ptr<db::Query> reservationAfterOwn_;
    std::unique_ptr<db::Query> release_;
    std::vector<Held> held_;
    // the highest number taken per day, committed or not
    std::map<QDate, int> ultimoRiservato_;
};
