#include "accounting/core/importazioneregistrazioni.h"

#include <random>

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <QThread>

#include "accounting/core/datamodulecontabf.h"
#include "accounting/core/scrividbregistrazione.h"
#include "common/errors.h"
#include "db/transaction.h"
#include "session/core/tabxform.h"

namespace {

// How long a unit waits for a VAT register another user is numbering.
constexpr int kAttesaRegistroSecondi = 10;

std::vector<std::pair<QString, int>> registriDaNumerare(const std::vector<TRegistrazione>& registrazioni)
{
    std::vector<std::pair<QString, int>> registri;
    for (const TRegistrazione& registrazione : registrazioni)
        if (!registrazione.PNota.TIPOREGISTROIVA.trimmed().isEmpty() && registrazione.PNota.NREGISTROIVA != 0)
            registri.emplace_back(registrazione.PNota.TIPOREGISTROIVA, registrazione.PNota.NREGISTROIVA);
    return registri;
}

std::vector<RegistrazioneImportata> scriviUnaVolta(TDataModuleContabF& contabilita, std::vector<TRegistrazione>& registrazioni,
                                                   bool protocollo, const std::function<void(size_t fatte, size_t totale)>& avanzamento)
{
    // A unit that numbers protocols writes its registrations first, then
    // waits for the registers' rows (another user's unit holds them until
    // it commits) and numbers after what that unit committed: read
    // committed, so the wait ends in the numbering, not in a conflict.
    // Without protocols nothing is waited for.
    db::Transaction transazione(contabilita.sessione().IBDatabase1(),
                                protocollo ? db::TransactionOptions::readCommitted(true).withLockTimeout(kAttesaRegistroSecondi)
                                           : db::TransactionOptions::concurrencyNoWait());
    TScriviDBRegistrazione scrittore(transazione, contabilita);
    std::vector<RegistrazioneImportata> scritte;
    scrittore.Prenota(registrazioni);
    scrittore.ScriviUnita([&](const TScriviDBRegistrazione::ScritturaNellaUnita& scrivi) {
        scritte.clear();
        for (TRegistrazione& registrazione : registrazioni) {
            scrivi(registrazione);
            scritte.push_back({registrazione.PNota.CODICEINTERNO, registrazione.PNota.NREGISTRAZIONE, 0});
            if (avanzamento)
                avanzamento(scritte.size(), registrazioni.size());
        }
        if (!protocollo)
            return;
        contabilita.PrendiRegistriIva(registriDaNumerare(registrazioni), transazione);
        for (RegistrazioneImportata& scritta : scritte)
            scritta.protocollo = contabilita.AssegnaNProtocolloNellaUnita(QString::number(scritta.codiceInterno), true, transazione);
    });
    return scritte;
}

} // namespace

std::vector<RegistrazioneImportata> scriviRegistrazioniImportate(TDataModuleContabF& contabilita, std::vector<TRegistrazione>& registrazioni,
                                                                 bool protocollo,
                                                                 const std::function<void(size_t fatte, size_t totale)>& avanzamento)
{
    // another user numbering the same VAT register: the unit waited for the
    // register, wrote nothing and is written again at once from the
    // registrations as they came (the register is free now, unless a third
    // user took it first), for as long as one wait may last
    const std::vector<TRegistrazione> originali = registrazioni;
    std::minstd_rand sfasamento(static_cast<unsigned>(QDateTime::currentMSecsSinceEpoch()));
    QElapsedTimer tempo;
    tempo.start();
    for (;;) {
        try {
            return scriviUnaVolta(contabilita, registrazioni, protocollo, avanzamento);
        } catch (const RisorsaOccupata&) {
            if (tempo.elapsed() >= kAttesaRegistroSecondi * 1000)
                throw;
            registrazioni = originali;
            QThread::msleep(sfasamento() % 4);
        }
    }
}
