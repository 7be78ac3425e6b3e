#include "accounting/core/numerazioneregistrazioni.h"

#include <algorithm>

#include <ibase.h>

#include "accounting/core/datamodulecontabf.h"
#include "db/catalog.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"

namespace {

bool numberTaken(const db::DbError& error)
{
    return error.hasCode(isc_unique_key_violation) || error.hasCode(isc_no_dup) || error.isLockConflict();
}

const QString kDay = QStringLiteral("D");

} // namespace

NumerazioneRegistrazioni::NumerazioneRegistrazioni(db::Database& archivio)
    : transaction_(std::make_unique<db::Transaction>(archivio, db::TransactionOptions::readCommitted(false)))
{
    const QString next = TDataModuleContabF::sqlProssimoNumeroRegistrazione();
    nextNumber_ = std::make_unique<db::Query>(*transaction_, next);
    nextKey_ = std::make_unique<db::Query>(*transaction_, QStringLiteral("SELECT GEN_ID(PNOTACODICEINTERNO, 1) FROM RDB$DATABASE"));
    try {
        reservation_ = std::make_unique<db::Query>(
            *transaction_, QStringLiteral("INSERT INTO NUMERAZIONEPNOTA (DATAREGISTRAZIONE, NREGISTRAZIONE) VALUES (:D, :N)"));
        reservationWithKey_ = std::make_unique<db::Query>(
            *transaction_, QStringLiteral("INSERT INTO NUMERAZIONEPNOTA (DATAREGISTRAZIONE, NREGISTRAZIONE) VALUES (:D, MAXVALUE((") + next
                               + QStringLiteral("), :MINIMO)) RETURNING NREGISTRAZIONE, GEN_ID(PNOTACODICEINTERNO, 1)"));
        // the number after the last this numbering took, unless a
        // registration already holds it: found by key, without walking the
        // day's registrations that are not committed yet; once alone, once
        // with the registration's new key drawn in the same step
        const QString afterOwn = QStringLiteral("INSERT INTO NUMERAZIONEPNOTA (DATAREGISTRAZIONE, NREGISTRAZIONE) SELECT :D, :N FROM "
                                                "RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM PNOTA WHERE DATAREGISTRAZIONE = :D "
                                                "AND NREGISTRAZIONE = :N)");
        reservationAfterOwn_ = std::make_unique<db::Query>(*transaction_, afterOwn);
        reservationAfterOwnWithKey_ = std::make_unique<db::Query>(
            *transaction_, afterOwn + QStringLiteral(" RETURNING GEN_ID(PNOTACODICEINTERNO, 1)"));
        // numbers from :DA on, each taken unless a registration has it or
        // another writer holds it (its insert conflicts: skipped), until
        // :QUANTI are taken; bounded, like the one-by-one search
        booking_ = std::make_unique<db::Query>(
            *transaction_,
            QStringLiteral("EXECUTE BLOCK (D DATE = :D, DA INTEGER = :DA, QUANTI INTEGER = :QUANTI) RETURNS (N INTEGER) AS "
                           "DECLARE PRESO SMALLINT; DECLARE FINO INTEGER; "
                           "BEGIN N = :DA; FINO = :DA + :QUANTI + 10000; "
                           "WHILE (:QUANTI > 0 AND :N < :FINO) DO BEGIN "
                           "PRESO = 0; "
                           "IF (NOT EXISTS (SELECT 1 FROM PNOTA WHERE DATAREGISTRAZIONE = :D AND NREGISTRAZIONE = :N)) THEN "
                           "BEGIN "
                           "INSERT INTO NUMERAZIONEPNOTA (DATAREGISTRAZIONE, NREGISTRAZIONE) VALUES (:D, :N); "
                           "PRESO = 1; "
                           "WHEN GDSCODE unique_key_violation, GDSCODE no_dup, GDSCODE lock_conflict, GDSCODE deadlock, "
                           "GDSCODE update_conflict DO PRESO = 0; "
                           "END "
                           "IF (PRESO = 1) THEN BEGIN QUANTI = :QUANTI - 1; SUSPEND; END "
                           "N = :N + 1; "
                           "END END"));
        release_ = std::make_unique<db::Query>(
            *transaction_, QStringLiteral("DELETE FROM NUMERAZIONEPNOTA WHERE DATAREGISTRAZIONE = :D AND NREGISTRAZIONE = :N"));
    } catch (const db::DbError&) {
        reservation_.reset();
        reservationWithKey_.reset();
        reservationAfterOwn_.reset();
        reservationAfterOwnWithKey_.reset();
        booking_.reset();
        release_.reset();
    }
}

NumerazioneRegistrazioni::~NumerazioneRegistrazioni()
{
    try {
        for (const auto& [day, numbers] : prenotati_) {
            for (int number : numbers)
                held_.push_back({day, number});
        }
        for (const Held& held : held_) {
            release_->setParam(kDay, held.day);
            release_->setParam(QStringLiteral("N"), int64_t(held.number));
            release_->execute();
        }
        if (transaction_->isActive())
            transaction_->commit();
    } catch (const db::DbError&) {
        // Uncommitted rows vanish with the transaction; the registrations
        // written keep their numbers through PNOTA.
    }
}

int NumerazioneRegistrazioni::nextCommitted(const QDate& day)
{
    nextNumber_->setParam(kDay, day);
    nextNumber_->open();
    const int number = nextNumber_->field(0).asInt();
    nextNumber_->close();
    return number;
}

int NumerazioneRegistrazioni::minimo(const QDate& day) const
{
    const auto ultimo = ultimoRiservato_.find(day);
    return ultimo == ultimoRiservato_.end() ? 1 : ultimo->second + 1;
}

void NumerazioneRegistrazioni::riservato(const QDate& day, int number)
{
    int& ultimo = ultimoRiservato_[day];
    ultimo = std::max(ultimo, number);
}

// A number that another writer holds or has used is skipped.
int NumerazioneRegistrazioni::reserveFrom(const QDate& day, int number)
{
    // the numbers this numbering took are not committed yet: the next one
    // starts after them, not at the committed maximum again
    number = std::max(number, minimo(day));
    if (!reservation_)
        return number;
    for (int attempt = 0; attempt < 10000; ++attempt) {
        try {
            reservation_->setParam(kDay, day);
            reservation_->setParam(QStringLiteral("N"), int64_t(number));
            reservation_->execute();
            riservato(day, number);
            return number;
        } catch (const db::DbError& error) {
            if (!numberTaken(error))
                throw;
            number = std::max(number + 1, nextCommitted(day));
        }
    }
    throw db::DbError(QStringLiteral("Impossibile riservare un numero di registrazione per il %1")
                          .arg(day.toString(QStringLiteral("dd/MM/yyyy"))));
}

std::optional<int> NumerazioneRegistrazioni::takeHeld(const QDate& day)
{
    const auto held = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.day == day; });
    if (held == held_.end())
        return std::nullopt;
    const int number = held->number;
    held_.erase(held);
    return number;
}

std::optional<int> NumerazioneRegistrazioni::takeBooked(const QDate& day)
{
    const auto booked = prenotati_.find(day);
    if (booked == prenotati_.end() || booked->second.empty())
        return std::nullopt;
    const int number = booked->second.front();
    booked->second.pop_front();
    return number;
}

void NumerazioneRegistrazioni::prenota(const QDate& giorno, int quanti)
{
    if (!booking_ || quanti <= 0)
        return;
    booking_->setParam(kDay, giorno);
    booking_->setParam(QStringLiteral("DA"), int64_t(std::max(nextCommitted(giorno), minimo(giorno))));
    booking_->setParam(QStringLiteral("QUANTI"), int64_t(quanti));
    booking_->execute();
    std::deque<int>& numbers = prenotati_[giorno];
    while (booking_->next()) {
        const int number = booking_->field(0).asInt();
        numbers.push_back(number);
        riservato(giorno, number);
    }
    booking_->close();
}

void NumerazioneRegistrazioni::prenotaChiavi(int chiavi)
{
    if (chiavi <= 0)
        return;
    const int ultima = static_cast<int>(db::catalog::nextGeneratorValue(*transaction_, QStringLiteral("PNOTACODICEINTERNO"), chiavi));
    chiavePrenotata_ = ultima - chiavi + 1;
    ultimaChiavePrenotata_ = ultima;
}

int NumerazioneRegistrazioni::nuovaChiave()
{
    if (chiavePrenotata_ <= ultimaChiavePrenotata_)
        return chiavePrenotata_++;
    nextKey_->open();
    const int chiave = nextKey_->field(0).asInt();
    nextKey_->close();
    return chiave;
}

std::optional<NumerazioneRegistrazioni::NumeroEChiave> NumerazioneRegistrazioni::dopoIPropri(const QDate& day, db::Query* statement)
{
    if (!statement || ultimoRiservato_.find(day) == ultimoRiservato_.end())
        return std::nullopt;
    NumeroEChiave preso{minimo(day), 0};
    try {
        statement->setParam(kDay, day);
        statement->setParam(QStringLiteral("N"), int64_t(preso.numero));
        statement->execute();
        if (statement->fieldCount() > 0) {
            // no row inserted, no key drawn: the key comes back null
            const bool inserito = statement->next() && !statement->field(0).isNull();
            if (inserito)
                preso.chiave = statement->field(0).asInt();
            statement->close();
            if (!inserito)
                return std::nullopt;
        } else if (statement->rowsAffected() == 0) {
            return std::nullopt;
        }
    } catch (const db::DbError& error) {
        if (!numberTaken(error))
            throw;
        return std::nullopt;
    }
    riservato(day, preso.numero);
    return preso;
}

std::optional<int> NumerazioneRegistrazioni::dopoIPropri(const QDate& day)
{
    const std::optional<NumeroEChiave> preso = dopoIPropri(day, reservationAfterOwn_.get());
    return preso ? std::optional<int>(preso->numero) : std::nullopt;
}

std::optional<NumerazioneRegistrazioni::NumeroEChiave> NumerazioneRegistrazioni::dopoIPropriConChiave(const QDate& day)
{
    // keys taken in advance are used first
    if (chiavePrenotata_ <= ultimaChiavePrenotata_) {
        if (const std::optional<int> seguente = dopoIPropri(day))
            return NumeroEChiave{*seguente, nuovaChiave()};
        return std::nullopt;
    }
    return dopoIPropri(day, reservationAfterOwnWithKey_.get());
}

NumerazioneRegistrazioni::NumeroEChiave NumerazioneRegistrazioni::riservaConChiave(const QDate& giorno)
{
    const bool held = std::any_of(held_.begin(), held_.end(), [&](const Held& h) { return h.day == giorno; });
    if (!held) {
        if (const std::optional<int> prenotato = takeBooked(giorno))
            return {*prenotato, nuovaChiave()};
        if (const std::optional<NumeroEChiave> seguente = dopoIPropriConChiave(giorno))
            return *seguente;
    }
    if (reservationWithKey_ && !held) {
        try {
            reservationWithKey_->setParam(kDay, giorno);
            reservationWithKey_->setParam(QStringLiteral("MINIMO"), int64_t(minimo(giorno)));
            reservationWithKey_->execute();
            if (reservationWithKey_->next()) {
                const NumeroEChiave preso{reservationWithKey_->field(0).asInt(), reservationWithKey_->field(1).asInt()};
                riservato(giorno, preso.numero);
                return preso;
            }
        } catch (const db::DbError& error) {
            if (!numberTaken(error))
                throw;
        }
    }
    const int number = riserva(giorno);
    return {number, nuovaChiave()};
}

int NumerazioneRegistrazioni::riserva(const QDate& giorno)
{
    if (const std::optional<int> held = takeHeld(giorno))
        return *held;
    if (const std::optional<int> prenotato = takeBooked(giorno))
        return *prenotato;
    if (const std::optional<int> seguente = dopoIPropri(giorno))
        return *seguente;
    return reserveFrom(giorno, nextCommitted(giorno));
}

void NumerazioneRegistrazioni::rilascia(const QDate& giorno, int numero)
{
    if (release_)
        held_.push_back({giorno, numero});
}
