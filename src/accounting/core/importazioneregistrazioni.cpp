#include "accounting/core/importazioneregistrazioni.h"

#include <random>

#include <QDateTime>
#include <QString>
#include <QThread>

#include "accounting/core/datamodulecontabf.h"
#include "accounting/core/scrividbregistrazione.h"
#include "common/errors.h"
#include "db/transaction.h"
#include "session/core/tabxform.h"

namespace {

std::vector<RegistrazioneImportata> scriviUnaVolta(TDataModuleContabF& contabilita, std::vector<TRegistrazione>& registrazioni,
                                                   bool protocollo, const std::function<void(size_t fatte, size_t totale)>& avanzamento)
{
    db::Transaction transazione(contabilita.sessione().IBDatabase1(), db::TransactionOptions::concurrencyNoWait());
    TScriviDBRegistrazione scrittore(transazione, contabilita);
    std::vector<RegistrazioneImportata> scritte;
    scrittore.Prenota(registrazioni);
    scrittore.ScriviUnita([&](const TScriviDBRegistrazione::ScritturaNellaUnita& scrivi) {
        scritte.clear();
        for (TRegistrazione& registrazione : registrazioni) {
            scrivi(registrazione);
            RegistrazioneImportata scritta{registrazione.PNota.CODICEINTERNO, registrazione.PNota.NREGISTRAZIONE, 0};
            if (protocollo)
                scritta.protocollo =
                    contabilita.AssegnaNProtocolloNellaUnita(QString::number(registrazione.PNota.CODICEINTERNO), true, transazione);
            scritte.push_back(scritta);
            if (avanzamento)
                avanzamento(scritte.size(), registrazioni.size());
        }
    });
    return scritte;
}

} // namespace

std::vector<RegistrazioneImportata> scriviRegistrazioniImportate(TDataModuleContabF& contabilita, std::vector<TRegistrazione>& registrazioni,
                                                                 bool protocollo,
                                                                 const std::function<void(size_t fatte, size_t totale)>& avanzamento)
{
    // another user numbering the same VAT register: the unit wrote
    // nothing and is written again from the registrations as they came,
    // a few times, a little later each time
    constexpr int kTentativi = 8;
    const std::vector<TRegistrazione> originali = registrazioni;
    std::minstd_rand attesa(static_cast<unsigned>(QDateTime::currentMSecsSinceEpoch()));
    for (int tentativo = 1;; ++tentativo) {
        try {
            return scriviUnaVolta(contabilita, registrazioni, protocollo, avanzamento);
        } catch (const RisorsaOccupata&) {
            if (tentativo == kTentativi)
                throw;
            registrazioni = originali;
            QThread::msleep(10 * tentativo + attesa() % 40);
        }
    }
}
