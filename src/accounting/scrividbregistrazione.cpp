#include "accounting/scrividbregistrazione.h"

#include <cmath>
#include <optional>

#include <ibase.h>

#include "accounting/datamodulecontabf.h"
#include "common/errors.h"
#include "common/sqltext.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "session/tabxform.h"

namespace {

// In these structures 0 stands for "not set", so it reaches the archive as NULL rather than as a
// number.
db::ParamValue intOrNull(int64_t value)
{
    return value == 0 ? db::nullValue() : db::ParamValue(value);
}

// Anything smaller than a cent in either direction counts as no amount: 0.004 becomes NULL, while
// -5.00 is stored. This also absorbs rounding residue of sums in floating point.
db::ParamValue amountOrNull(double value)
{
    return std::fabs(value) < 0.01 ? db::nullValue() : db::ParamValue(value);
}

// The value is stored as text filled with zeros on the left: month 3 with width 2 gives "03", and
// 0 gives NULL. The width is a minimum, so a longer number is not cut.
db::ParamValue paddedOrNull(int value, int width)
{
    return value == 0 ? db::nullValue() : db::ParamValue(QStringLiteral("%1").arg(value, width, 10, QChar(u'0')));
}

bool numberTaken(const db::DbError& error)
{
    return error.hasCode(isc_unique_key_violation) || error.hasCode(isc_no_dup) || error.isLockConflict();
}

} // namespace

TScriviDBRegistrazione::TScriviDBRegistrazione(db::Transaction& transazione, TDataModuleContabF& dataModule)
    : transaction_(transazione)
{
    db::Database& database = transazione.database();
    header_ = std::make_unique<db::Query>(
        transazione,
        QStringLiteral("INSERT INTO PNOTA (DATAREGISTRAZIONE, NREGISTRAZIONE, ESERCIZIO, CAUSALE, DESCRIZIONESUPPLEMENTARE, "
                       "NDOCUMENTO, DATADOCUMENTO, LINEADOCUMENTO, IDDOCUMENTO, TIPOREGISTROIVA, NREGISTROIVA, NPROTOCOLLO, "
                       "CODICECLIENTE, CODICEFORNITORE, IMPORTO, IMPONIBILE, DIVISA, CAMBIO, PAGAMENTO, NRIGABOLLATO, "
                       "CODICEINTERNO, FLAGCLIFOR, NUMEROPARTITA, ANNOCOMPLIQIVA, MESECOMPLIQIVA, NOTE) VALUES ("
                       ":DATAREGISTRAZIONE, :NREGISTRAZIONE, :ESERCIZIO, :CAUSALE, :DESCRIZIONESUPPLEMENTARE, :NDOCUMENTO, "
                       ":DATADOCUMENTO, :LINEADOCUMENTO, :IDDOCUMENTO, :TIPOREGISTROIVA, :NREGISTROIVA, :NPROTOCOLLO, "
                       ":CODICECLIENTE, :CODICEFORNITORE, :IMPORTO, :IMPONIBILE, :DIVISA, :CAMBIO, :PAGAMENTO, :NRIGABOLLATO, "
                       ":CODICEINTERNO, :FLAGCLIFOR, :NUMEROPARTITA, :ANNOCOMPLIQIVA, :MESECOMPLIQIVA, :NOTE)"));
    movement_ = std::make_unique<db::Query>(
        transazione,
        QStringLiteral("INSERT INTO PNOTAMOV (CODICEREGISTRAZIONE, NRIGA, CONTO, DAREAVERE, IMPONIBILE, CODICEIVA, IMPOSTA, "
                       "IMPORTOTOTALE, DESCRIZIONESUPPLEMENTARE) VALUES (:CODICEREGISTRAZIONE, :NRIGA, :CONTO, :DAREAVERE, "
                       ":IMPONIBILE, :CODICEIVA, :IMPOSTA, :IMPORTOTOTALE, :DESCRIZIONESUPPLEMENTARE)"));
    // Registration keys come from the generator, as the session draws them.
    generator_ = std::make_unique<db::Query>(dataModule.sessione().IBTransaction1(),
                                             QStringLiteral("SELECT GEN_ID(PNOTACODICEINTERNO, 1) FROM RDB$DATABASE"));
    // Numbers are read from what others committed, in a transaction that
    // stays open for the writer's life.
    readTransaction_ = db::Transaction::startReadOnly(database);
    maxNumber_ = std::make_unique<db::Query>(*readTransaction_, TDataModuleContabF::sqlProssimoNumeroRegistrazione());
    // The usual case, number and key both to be assigned, in one round trip.
    numberAndKey_ = std::make_unique<db::Query>(
        *readTransaction_, TDataModuleContabF::sqlProssimoNumeroRegistrazione().replace(
                               QStringLiteral(" FROM RDB$DATABASE"), QStringLiteral(", GEN_ID(PNOTACODICEINTERNO, 1) FROM RDB$DATABASE")));
    try {
        reservation_ = std::make_unique<db::Query>(
            transazione, QStringLiteral("INSERT INTO NUMERAZIONEPNOTA (DATAREGISTRAZIONE, NREGISTRAZIONE) VALUES (:D, :N)"));
        // The usual case in one round trip: MAX + 1 of the day as this
        // transaction sees it, reserved, with the new key. A number that a
        // writer committed meanwhile breaks the reservation's key, and the
        // number is then taken from the latest commits.
        reservationWithKey_ = std::make_unique<db::Query>(
            transazione, QStringLiteral("INSERT INTO NUMERAZIONEPNOTA (DATAREGISTRAZIONE, NREGISTRAZIONE) VALUES (:D, (")
                             + TDataModuleContabF::sqlProssimoNumeroRegistrazione()
                             + QStringLiteral(")) RETURNING NREGISTRAZIONE, GEN_ID(PNOTACODICEINTERNO, 1)"));
    } catch (const db::DbError&) {
        reservation_.reset();  // an archive without the table: numbers as MAX + 1
        reservationWithKey_.reset();
    }
}

// Defined here because the header only declares db::Query and NumerazioneRegistrazioni, and
// unique_ptr needs the complete types to delete them.
TScriviDBRegistrazione::~TScriviDBRegistrazione() = default;

int TScriviDBRegistrazione::nextNumber(const QDate& date)
{
    maxNumber_->setParam(QStringLiteral("D"), date);
    maxNumber_->open();
    const int number = maxNumber_->field(0).asInt();
    maxNumber_->close();
    return number;
}

// MAX + 1 of the day, taken for this registration by a row of
// NUMERAZIONEPNOTA in the writer's transaction: a number that another
// writer holds or has used is skipped.
int TScriviDBRegistrazione::reserveNumber(const QDate& date, int number)
{
    if (!reservation_)
        return number;
    for (int attempt = 0; attempt < 10000; ++attempt) {
        try {
            reservation_->setParam(QStringLiteral("D"), date);
            reservation_->setParam(QStringLiteral("N"), int64_t(number));
            reservation_->execute();
            return number;
        } catch (const db::DbError& error) {
            if (!numberTaken(error))
                throw;
            number = std::max(number + 1, nextNumber(date));
        }
    }
    throw db::DbError(QStringLiteral("Impossibile riservare un numero di registrazione per il %1")
                          .arg(date.toString(QStringLiteral("dd/MM/yyyy"))));
}

bool TScriviDBRegistrazione::reserveWithKey(TPNota& pnota)
{
    if (!reservationWithKey_)
        return false;
    try {
        reservationWithKey_->setParam(QStringLiteral("D"), pnota.DATAREGISTRAZIONE);
        reservationWithKey_->execute();
        if (!reservationWithKey_->next())
            return false;
        pnota.NREGISTRAZIONE = reservationWithKey_->field(0).asInt();
        pnota.CODICEINTERNO = reservationWithKey_->field(1).asInt();
        return true;
    } catch (const db::DbError& error) {
        if (!numberTaken(error))
            throw;
        return false;
    }
}

void TScriviDBRegistrazione::writeHeader(const TPNota& pnota)
{
    db::Query& q = *header_;
    const QString description = sqltext::acuteForApostrophes(pnota.DESCRIZIONESUPPLEMENTARE);
    q.setParam(QStringLiteral("DATAREGISTRAZIONE"), pnota.DATAREGISTRAZIONE);
    q.setParam(QStringLiteral("NREGISTRAZIONE"), int64_t(pnota.NREGISTRAZIONE));
    q.setParam(QStringLiteral("ESERCIZIO"), db::textOrNull(pnota.ESERCIZIO));
    q.setParam(QStringLiteral("CAUSALE"), db::textOrNull(pnota.CAUSALE));
    q.setParam(QStringLiteral("DESCRIZIONESUPPLEMENTARE"), db::textOrNull(description.left(30)));
    q.setParam(QStringLiteral("NDOCUMENTO"), db::textOrNull(pnota.NDOCUMENTO));
    q.setParam(QStringLiteral("DATADOCUMENTO"), pnota.DATADOCUMENTO.isValid() ? db::ParamValue(pnota.DATADOCUMENTO) : db::nullValue());
    q.setParam(QStringLiteral("LINEADOCUMENTO"), db::textOrNull(pnota.LINEADOCUMENTO));
    q.setParam(QStringLiteral("IDDOCUMENTO"), intOrNull(pnota.IDDOCUMENTO));
    q.setParam(QStringLiteral("TIPOREGISTROIVA"), db::textOrNull(pnota.TIPOREGISTROIVA));
    q.setParam(QStringLiteral("NREGISTROIVA"), intOrNull(pnota.NREGISTROIVA));
    q.setParam(QStringLiteral("NPROTOCOLLO"), intOrNull(pnota.NPROTOCOLLO));
    q.setParam(QStringLiteral("CODICECLIENTE"), db::textOrNull(pnota.CODICECLIENTE));
    q.setParam(QStringLiteral("CODICEFORNITORE"), db::textOrNull(pnota.CODICEFORNITORE));
    q.setParam(QStringLiteral("IMPORTO"), amountOrNull(pnota.IMPORTO));
    q.setParam(QStringLiteral("IMPONIBILE"), amountOrNull(pnota.IMPONIBILE));
    q.setParam(QStringLiteral("DIVISA"), intOrNull(pnota.DIVISA));
    // the exchange rate is a single-precision float
    q.setParam(QStringLiteral("CAMBIO"), std::fabs(pnota.CAMBIO) < 0.01 ? db::nullValue() : db::ParamValue(double(float(pnota.CAMBIO))));
    q.setParam(QStringLiteral("PAGAMENTO"), intOrNull(pnota.PAGAMENTO));
    q.setParam(QStringLiteral("NRIGABOLLATO"), intOrNull(pnota.NRIGABOLLATO));
    q.setParam(QStringLiteral("CODICEINTERNO"), int64_t(pnota.CODICEINTERNO));
    q.setParam(QStringLiteral("FLAGCLIFOR"), pnota.FLAGCLIFOR == TipoSoggetto::Nessuno
                                                  ? db::nullValue()
                                                  : db::ParamValue(int64_t(static_cast<int>(pnota.FLAGCLIFOR))));
    q.setParam(QStringLiteral("NUMEROPARTITA"), db::textOrNull(pnota.NUMEROPARTITA));
    q.setParam(QStringLiteral("ANNOCOMPLIQIVA"), paddedOrNull(pnota.ANNOCOMPLIQIVA, 4));
    q.setParam(QStringLiteral("MESECOMPLIQIVA"), paddedOrNull(pnota.MESECOMPLIQIVA, 2));
    q.setParam(QStringLiteral("NOTE"), db::textOrNull(description));
    q.execute();
}

void TScriviDBRegistrazione::writeMovement(const TPNota& pnota, const TPNotaMov& movement, int row)
{
    db::Query& q = *movement_;
    q.setParam(QStringLiteral("CODICEREGISTRAZIONE"), int64_t(pnota.CODICEINTERNO));
    q.setParam(QStringLiteral("NRIGA"), int64_t(row));
    q.setParam(QStringLiteral("CONTO"), db::textOrNull(movement.CONTO));
    q.setParam(QStringLiteral("DAREAVERE"), db::textOrNull(movement.DAREAVERE));
    q.setParam(QStringLiteral("IMPONIBILE"), movement.IMPONIBILE);
    q.setParam(QStringLiteral("CODICEIVA"), db::textOrNull(movement.CODICEIVA));
    q.setParam(QStringLiteral("IMPOSTA"), movement.IMPOSTA);
    q.setParam(QStringLiteral("IMPORTOTOTALE"), movement.IMPORTOTOTALE);
    q.setParam(QStringLiteral("DESCRIZIONESUPPLEMENTARE"),
               db::textOrNull(sqltext::acuteForApostrophes(movement.DESCRIZIONESUPPLEMENTARE)));
    q.execute();
}

void TScriviDBRegistrazione::ScriviRegistrazione(TRegistrazione& registrazione)
{
    TPNota& pnota = registrazione.PNota;
    transaction_.ensureStarted();
    std::optional<ErroreOperazione> failure;
    try {
        if (pnota.NREGISTRAZIONE == 0 && pnota.CODICEINTERNO == 0 && reserveWithKey(pnota)) {
            // number reserved and key drawn together
        } else if (pnota.NREGISTRAZIONE == 0 && pnota.CODICEINTERNO == 0) {
            numberAndKey_->setParam(QStringLiteral("D"), pnota.DATAREGISTRAZIONE);
            numberAndKey_->open();
            const int number = numberAndKey_->field(0).asInt();
            pnota.CODICEINTERNO = numberAndKey_->field(1).asInt();
            numberAndKey_->close();
            pnota.NREGISTRAZIONE = reserveNumber(pnota.DATAREGISTRAZIONE, number);
        } else if (pnota.NREGISTRAZIONE == 0) {
            pnota.NREGISTRAZIONE = reserveNumber(pnota.DATAREGISTRAZIONE, nextNumber(pnota.DATAREGISTRAZIONE));
        }
        if (pnota.CODICEINTERNO == 0) {
            generator_->transaction().ensureStarted();
            generator_->open();
            pnota.CODICEINTERNO = generator_->field(0).asInt();
            generator_->close();
        }
        try {
            writeHeader(pnota);
        } catch (const db::DbError& error) {
            throw ErroreOperazione(QStringLiteral("Errore interno durante l'inserimento della registrazione cod.int. %1.\r%2")
                                       .arg(pnota.CODICEINTERNO)
                                       .arg(error.message()));
        }
        int row = 0;
        for (const TPNotaMov& movement : registrazione.Movimenti) {
            ++row;
            try {
                writeMovement(pnota, movement, row);
            } catch (const db::DbError& error) {
                throw ErroreOperazione(
                    QStringLiteral("Errore interno durante l'inserimento della riga n° %1 della registrazione cod.int. %2.\r%3")
                        .arg(row)
                        .arg(pnota.CODICEINTERNO)
                        .arg(error.message()));
            }
        }
        transaction_.commitRetaining();
    } catch (const ErroreOperazione& error) {
        failure = error;
    } catch (const db::DbError& error) {
        failure = ErroreOperazione(QStringLiteral("Errore interno durante l'inserimento della registrazione cod.int. %1.\r%2")
                                       .arg(pnota.CODICEINTERNO)
                                       .arg(error.message()));
    }
    // Nothing uncommitted of a failed call stays behind. After a successful
    // commit there is nothing left to undo, and a second transaction switch
    // per registration would only cost another write to disk.
    if (failure) {
        if (transaction_.isActive())
            transaction_.rollbackRetaining();
        throw *failure;
    }
}
