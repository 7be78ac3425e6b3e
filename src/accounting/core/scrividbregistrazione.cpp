#include "accounting/core/scrividbregistrazione.h"

#include <cmath>
#include <map>
#include <vector>

#include "accounting/core/numerazioneregistrazioni.h"
#include "common/errors.h"
#include "common/sqltext.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "session/core/messageservice.h"

namespace {

db::ParamValue intOrNull(int64_t value)
{
    return value == 0 ? db::nullValue() : db::ParamValue(value);
}

db::ParamValue amountOrNull(double value)
{
    return std::fabs(value) < 0.01 ? db::nullValue() : db::ParamValue(value);
}

db::ParamValue paddedOrNull(int value, int width)
{
    return value == 0 ? db::nullValue() : db::ParamValue(QStringLiteral("%1").arg(value, width, 10, QChar(u'0')));
}

// The columns of the two statements, in their order; each parameter is
// named like its column and bound by its position.
const QStringList kHeaderColumns = {
    QStringLiteral("DATAREGISTRAZIONE"), QStringLiteral("NREGISTRAZIONE"), QStringLiteral("ESERCIZIO"),
    QStringLiteral("CAUSALE"), QStringLiteral("DESCRIZIONESUPPLEMENTARE"), QStringLiteral("NDOCUMENTO"),
    QStringLiteral("DATADOCUMENTO"), QStringLiteral("LINEADOCUMENTO"), QStringLiteral("IDDOCUMENTO"),
    QStringLiteral("TIPOREGISTROIVA"), QStringLiteral("NREGISTROIVA"), QStringLiteral("NPROTOCOLLO"),
    QStringLiteral("CODICECLIENTE"), QStringLiteral("CODICEFORNITORE"), QStringLiteral("IMPORTO"),
    QStringLiteral("IMPONIBILE"), QStringLiteral("DIVISA"), QStringLiteral("CAMBIO"),
    QStringLiteral("PAGAMENTO"), QStringLiteral("NRIGABOLLATO"), QStringLiteral("CODICEINTERNO"),
    QStringLiteral("FLAGCLIFOR"), QStringLiteral("NUMEROPARTITA"), QStringLiteral("ANNOCOMPLIQIVA"),
    QStringLiteral("MESECOMPLIQIVA"), QStringLiteral("NOTE")};

const QStringList kMovementColumns = {
    QStringLiteral("CODICEREGISTRAZIONE"), QStringLiteral("NRIGA"), QStringLiteral("CONTO"),
    QStringLiteral("DAREAVERE"), QStringLiteral("IMPONIBILE"), QStringLiteral("CODICEIVA"),
    QStringLiteral("IMPOSTA"), QStringLiteral("IMPORTOTOTALE"), QStringLiteral("DESCRIZIONESUPPLEMENTARE")};

// Binds the values in column order.
void bind(db::Query& statement, std::initializer_list<db::ParamValue> values)
{
    int position = 0;
    for (const db::ParamValue& value : values)
        statement.setParam(position++, value);
}

} // namespace

// Numbers and keys come from the archive alone; the data module is the
// callers' usual companion of the writer.
TScriviDBRegistrazione::TScriviDBRegistrazione(db::Transaction& transazione, TDataModuleContabF& /*dataModule*/)
    : transaction_(transazione)
{
    header_ = std::make_unique<db::Query>(transazione, sqltext::insertWithNamedParameters(QStringLiteral("PNOTA"), kHeaderColumns));
    movement_ = std::make_unique<db::Query>(transazione, sqltext::insertWithNamedParameters(QStringLiteral("PNOTAMOV"), kMovementColumns));
    numbering_ = std::make_unique<NumerazioneRegistrazioni>(transazione.database());
}

TScriviDBRegistrazione::~TScriviDBRegistrazione() = default;

// Number and key of a registration that has none; returns whether a number
// was taken for it.
bool TScriviDBRegistrazione::assignNumberAndKey(TPNota& pnota)
{
    bool numbered = false;
    if (pnota.NREGISTRAZIONE == 0 && pnota.CODICEINTERNO == 0) {
        const NumerazioneRegistrazioni::NumeroEChiave taken = numbering_->riservaConChiave(pnota.DATAREGISTRAZIONE);
        pnota.NREGISTRAZIONE = taken.numero;
        pnota.CODICEINTERNO = taken.chiave;
        numbered = true;
    } else if (pnota.NREGISTRAZIONE == 0) {
        pnota.NREGISTRAZIONE = numbering_->riserva(pnota.DATAREGISTRAZIONE);
        numbered = true;
    }
    if (pnota.CODICEINTERNO == 0)
        pnota.CODICEINTERNO = numbering_->nuovaChiave();
    return numbered;
}

void TScriviDBRegistrazione::writeHeader(const TPNota& pnota)
{
    const QString description = sqltext::acuteForApostrophes(pnota.DESCRIZIONESUPPLEMENTARE);
    bind(*header_,
         {pnota.DATAREGISTRAZIONE,
          int64_t(pnota.NREGISTRAZIONE),
          db::textOrNull(pnota.ESERCIZIO),
          db::textOrNull(pnota.CAUSALE),
          db::textOrNull(description.left(30)),
          db::textOrNull(pnota.NDOCUMENTO),
          pnota.DATADOCUMENTO.isValid() ? db::ParamValue(pnota.DATADOCUMENTO) : db::nullValue(),
          db::textOrNull(pnota.LINEADOCUMENTO),
          intOrNull(pnota.IDDOCUMENTO),
          db::textOrNull(pnota.TIPOREGISTROIVA),
          intOrNull(pnota.NREGISTROIVA),
          intOrNull(pnota.NPROTOCOLLO),
          db::textOrNull(pnota.CODICECLIENTE),
          db::textOrNull(pnota.CODICEFORNITORE),
          amountOrNull(pnota.IMPORTO),
          amountOrNull(pnota.IMPONIBILE),
          intOrNull(pnota.DIVISA),
          // the exchange rate is a single-precision float
          std::fabs(pnota.CAMBIO) < 0.01 ? db::nullValue() : db::ParamValue(double(float(pnota.CAMBIO))),
          intOrNull(pnota.PAGAMENTO),
          intOrNull(pnota.NRIGABOLLATO),
          int64_t(pnota.CODICEINTERNO),
          pnota.FLAGCLIFOR == TipoSoggetto::Nessuno ? db::nullValue() : db::ParamValue(int64_t(static_cast<int>(pnota.FLAGCLIFOR))),
          db::textOrNull(pnota.NUMEROPARTITA),
          paddedOrNull(pnota.ANNOCOMPLIQIVA, 4),
          paddedOrNull(pnota.MESECOMPLIQIVA, 2),
          db::textOrNull(description)});
    header_->execute();
}

void TScriviDBRegistrazione::writeMovement(const TPNota& pnota, const TPNotaMov& movement, int row)
{
    bind(*movement_,
         {int64_t(pnota.CODICEINTERNO),
          int64_t(row),
          db::textOrNull(movement.CONTO),
          db::textOrNull(movement.DAREAVERE),
          movement.IMPONIBILE,
          db::textOrNull(movement.CODICEIVA),
          movement.IMPOSTA,
          movement.IMPORTOTOTALE,
          db::textOrNull(sqltext::acuteForApostrophes(movement.DESCRIZIONESUPPLEMENTARE))});
    movement_->execute();
}

void TScriviDBRegistrazione::writeRegistration(const TRegistrazione& registrazione)
{
    const TPNota& pnota = registrazione.PNota;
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
            throw ErroreOperazione(QStringLiteral("Errore interno durante l'inserimento della riga n° %1 della registrazione cod.int. %2.\r%3")
                                       .arg(row)
                                       .arg(pnota.CODICEINTERNO)
                                       .arg(error.message()));
        }
    }
}

void TScriviDBRegistrazione::ScriviUnita(const OperazioneUnita& operazione)
{
    transaction_.ensureStarted();
    struct Taken {
        QDate day;
        int number;
    };
    std::vector<Taken> taken;
    const ScritturaNellaUnita scrivi = [&](TRegistrazione& registrazione) {
        TPNota& pnota = registrazione.PNota;
        if (assignNumberAndKey(pnota))
            taken.push_back({pnota.DATAREGISTRAZIONE, pnota.NREGISTRAZIONE});
        writeRegistration(registrazione);
    };
    try {
        operazione(scrivi);
        transaction_.commitRetaining();
    } catch (...) {
        // Nothing uncommitted of a failed unit stays behind. After a
        // successful commit there is nothing left to undo, and a second
        // transaction switch per unit would only cost another disk write.
        if (transaction_.isActive())
            transaction_.rollbackRetaining();
        for (const Taken& number : taken)
            numbering_->rilascia(number.day, number.number);
        throw;
    }
}

void TScriviDBRegistrazione::Prenota(const std::vector<TRegistrazione>& registrazioni)
{
    std::map<QDate, int> numeriPerGiorno;
    int chiavi = 0;
    for (const TRegistrazione& registrazione : registrazioni) {
        if (registrazione.PNota.NREGISTRAZIONE == 0)
            ++numeriPerGiorno[registrazione.PNota.DATAREGISTRAZIONE];
        if (registrazione.PNota.CODICEINTERNO == 0)
            ++chiavi;
    }
    for (const auto& [giorno, quanti] : numeriPerGiorno)
        numbering_->prenota(giorno, quanti);
    numbering_->prenotaChiavi(chiavi);
}

void TScriviDBRegistrazione::ScriviRegistrazione(TRegistrazione& registrazione, const CompletamentoRegistrazione& stessaUnita)
{
    TPNota& pnota = registrazione.PNota;
    try {
        ScriviUnita([&](const ScritturaNellaUnita& scrivi) {
            scrivi(registrazione);
            if (stessaUnita)
                stessaUnita(pnota);
        });
    } catch (const db::DbError& error) {
        // the caller's own part of the unit, or the commit
        throw ErroreOperazione(QStringLiteral("Errore interno durante l'inserimento della registrazione cod.int. %1.\r%2")
                                   .arg(pnota.CODICEINTERNO)
                                   .arg(error.message()));
    }
}

bool ScriviUnitaAPassi(db::Transaction& transazione, TDataModuleContabF& dataModule, MessageService& messaggi,
                       const OperazioneAPassi& operazione)
{
    QString passo;
    try {
        TScriviDBRegistrazione scrittore(transazione, dataModule);
        scrittore.ScriviUnita([&](const TScriviDBRegistrazione::ScritturaNellaUnita& scrivi) { operazione(scrivi, passo); });
        return true;
    } catch (const ErroreOperazione& errore) {
        messaggi.error(passo + QStringLiteral("\r") + errore.message());
    } catch (const db::DbError& errore) {
        messaggi.error(passo + QStringLiteral("\r") + errore.message());
    }
    return false;
}
