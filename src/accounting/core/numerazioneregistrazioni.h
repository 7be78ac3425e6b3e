#pragma once

#include <deque>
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
    // Numbers and keys for registrations about to be written (an import):
    // `quanti` numbers of the day taken at once, from the day's next free
    // one on, skipping those in use or held by another writer, and
    // `chiavi` keys in one step of the generator. The next `riserva` of
    // the day and the next keys come from them; numbers not used are given
    // back when the numbering ends.
    void prenota(const QDate& giorno, int quanti);
    void prenotaChiavi(int chiavi);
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
    // The same through `statement`; the key is the one it returns, if any.
    std::optional<NumeroEChiave> dopoIPropri(const QDate& day, db::Query* statement);
    // The same with a new key, in one step when no key is taken in advance.
    std::optional<NumeroEChiave> dopoIPropriConChiave(const QDate& day);
    int reserveFrom(const QDate& day, int number);
    std::optional<int> takeHeld(const QDate& day);
    std::optional<int> takeBooked(const QDate& day);

    std::unique_ptr<db::Transaction> transaction_;
    std::unique_ptr<db::Query> nextNumber_;
    // null on an archive without the table: numbers are then MAX + 1
    std::unique_ptr<db::Query> reservation_;
    std::unique_ptr<db::Query> reservationWithKey_;
    std::unique_ptr<db::Query> reservationAfterOwn_;
    std::unique_ptr<db::Query> reservationAfterOwnWithKey_;
    std::unique_ptr<db::Query> release_;
    // prepared once: a registration written per key asked
    std::unique_ptr<db::Query> nextKey_;
    std::unique_ptr<db::Query> booking_;
    std::vector<Held> held_;
    // numbers taken at once and not used yet, per day in order, and keys
    std::map<QDate, std::deque<int>> prenotati_;
    int chiavePrenotata_ = 0;
    int ultimaChiavePrenotata_ = -1;
    // the highest number taken per day, committed or not
    std::map<QDate, int> ultimoRiservato_;
};
