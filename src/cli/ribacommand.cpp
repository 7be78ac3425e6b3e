#include "cli/ribacommand.h"

#include <algorithm>

#include <QFileInfo>
#include <QTextStream>

#include "cli/anagrafichecommand.h"
#include "common/errors.h"
#include "common/formatoitaliano.h"
#include "common/letturacampi.h"
#include "db/transaction.h"
#include "duedates/datamodulescadpagf.h"
#include "duedates/flussoriba.h"
#include "duedates/interrogazioniscadenze.h"
#include "duedates/sessioneeditazionescadenze.h"
#include "masterdata/datamodulevartem.h"
#include "session/erroreoperatore.h"
#include "session/tabxform.h"

namespace {

void stampaSegnalazioni(const QString& titolo, const ArrayOfSegnalazioniScad& segnalazioni)
{
    QTextStream err(stderr);
    for (const TSegnalazioniScad& s : segnalazioni)
        if (s.tracciato)
            err << "Tracciato non standard: " << s.messaggio << Qt::endl;
        else
            err << titolo << ": " << formato_italiano::data(s.dataDocumento) << " N° " << s.numeroDocumento << " cliente "
            << s.codiceCliente << " rata " << s.numeroRata << ": " << s.messaggio << (s.bloccante ? " (BLOCCANTE)" : "") << Qt::endl;
}

} // namespace

int runRibaCommand(const GlobalOptions& options, const QStringList& arguments)
{
    const QString uso = QStringLiteral("uso: vartem riba esporta (--interrogazione ID | --ns-banca CODICE --scadenze ID[,ID...]) "
                                       "--file FILE [--data GG/MM/AAAA] [--segna-emesse] [--correggi-abi] [--sovrascrivi]");
    QStringList resto = arguments;
    if (resto.isEmpty() || resto.takeFirst() != QLatin1String("esporta"))
        return fail(uso);
    const bool segnaEmesse = resto.removeAll(QStringLiteral("--segna-emesse")) > 0;
    const bool correggiAbi = resto.removeAll(QStringLiteral("--correggi-abi")) > 0;
    const bool sovrascrivi = resto.removeAll(QStringLiteral("--sovrascrivi")) > 0;
    QString interrogazione, nsBanca, elenco, file, data;
    if (resto.size() % 2 != 0)
        return fail(uso);
    for (int i = 0; i < resto.size(); i += 2) {
        const QString& nome = resto[i];
        QString* destinazione = nome == QLatin1String("--interrogazione") ? &interrogazione
            : nome == QLatin1String("--ns-banca")                       ? &nsBanca
            : nome == QLatin1String("--scadenze")                       ? &elenco
            : nome == QLatin1String("--file")                           ? &file
            : nome == QLatin1String("--data")                           ? &data
                                                                        : nullptr;
        if (!destinazione)
            return fail(uso);
        *destinazione = resto[i + 1];
    }
    if (file.isEmpty() || interrogazione.isEmpty() == (nsBanca.isEmpty() || elenco.isEmpty()))
        return fail(uso);
    QDate giorno = QDate::currentDate();
    if (!data.isEmpty()) {
        const std::optional<QDate> letta = leggiData(data);
        if (!letta)
            return fail(QStringLiteral("data non valida: ") + data.left(40));
        giorno = *letta;
    }
    if (!QFileInfo(QFileInfo(file).absolutePath()).isDir())
        return fail(QStringLiteral("Il percorso impostato non esiste"));
    if (QFileInfo::exists(file) && !sovrascrivi)
        return fail(QStringLiteral("il file di destinazione %1 è già esistente (per sovrascriverlo: --sovrascrivi)").arg(file));

    return withDataModule(options, [&](TDataModuleVartem& dataModule) {
        TTabXForm& sessione = dataModule.sessione();
        TDataModuleScadPagF scadenze(sessione);
        SessioneEditazioneScadenze temporanea(scadenze, 0, false);
        int codiceBanca = 0;
        int idBloccato = 0;
        auto fine = [&](int stato) {
            eseguiProtetto(sessione.messages(), [&] { temporanea.termina(); });
            if (idBloccato)
                scadenze.CheckLockIntScaC(QString(), false);
            return stato;
        };
        try {
            if (!interrogazione.isEmpty()) {
                bool ok = false;
                const int id = interrogazione.toInt(&ok);
                auto lettura = db::Transaction::startReadOnly(sessione.IBDatabase1());
                const std::optional<InterrogazioneScadenze> q = ok ? temporanea.archivio().leggi(*lettura, id) : std::nullopt;
                lettura.reset();
                if (!q)
                    return fail(QStringLiteral("Nessuna interrogazione selezionata"));
                if (!q->nsBanca)
                    return fail(QStringLiteral("Attenzione: non è possibile effettuare l'esportazione senza indicare il codice ns. banca"));
                codiceBanca = *q->nsBanca;
                if (!scadenze.CheckLockIntScaC(QString::number(id), true))
                    return fail(QStringLiteral("Attenzione: l'interrogazione selezionata è in uso da parte di un altro utente o è stata eliminata"));
                idBloccato = id;
                if (temporanea.conta(*q, true) == 0) {
                    fail(QStringLiteral("Non sono state trovate scadenze con i criteri impostati nell'interrogazione corrente"));
                    return fine(1);
                }
                temporanea.apri(*q, true);
            } else {
                bool ok = false;
                codiceBanca = nsBanca.toInt(&ok);
                if (!ok)
                    return fail(QStringLiteral("Attenzione: ns. banca non codificata"));
                std::vector<int32_t> chiavi;
                for (const QString& parte : elenco.split(u',', Qt::SkipEmptyParts)) {
                    const int chiave = parte.trimmed().toInt(&ok);
                    if (!ok || chiave <= 0)
                        return fail(QStringLiteral("scadenza non valida: ") + parte.left(20));
                    chiavi.push_back(chiave);
                }
                temporanea.apriChiavi(chiavi, true);
            }
            TBanca banca;
            if (!scadenze.DecodificaBanca(codiceBanca, banca)) {
                fail(QStringLiteral("Attenzione: ns. banca non codificata"));
                return fine(1);
            }
            const ArrayOfInteger chiavi = LetturaRicevute::chiavi(sessione, temporanea.codice());
            ArrayOfSegnalazioniScad segnalazioni;
            scadenze.CheckRiBa(codiceBanca, temporanea.codice(), chiavi, segnalazioni);
            stampaSegnalazioni(QStringLiteral("Errori ABI - CAB"), segnalazioni);
            const bool bloccante = std::any_of(segnalazioni.begin(), segnalazioni.end(), [](const TSegnalazioniScad& s) { return s.bloccante; });
            // an unpaid receipt presented again is told and goes in the file
            const bool avvisiAbi = std::any_of(segnalazioni.begin(), segnalazioni.end(),
                                               [](const TSegnalazioniScad& s) { return s.avvisoAbi(); });
            if (bloccante || (avvisiAbi && !correggiAbi)) {
                fail(bloccante ? QStringLiteral("errori bloccanti: nessun file scritto")
                               : QStringLiteral("avvisi sui codici ABI: nessun file scritto (per la correzione automatica: --correggi-abi)"));
                return fine(1);
            }
            ArrayOfSegnalazioniScad discrepanze;
            scadenze.CheckDiscrepanzeDatiBancari(temporanea.codice(), chiavi, discrepanze);
            stampaSegnalazioni(QStringLiteral("Errori banche"), discrepanze);
            const ImpostazioniRiba impostazioni = ImpostazioniRiba::leggi(sessione);
            LetturaRicevute lettura(sessione, temporanea.codice());
            const ArrayOfInteger esportate = FlussoRiba(impostazioni, CedenteRiba::leggi(sessione), banca, giorno).esporta(lettura, file);
            if (segnaEmesse) {
                FlussoRiba::segnaEmesse(sessione, temporanea.codice(), esportate);
                temporanea.modificata = true;
                temporanea.salva();
            }
            QTextStream(stdout) << "RICEVUTE=" << esportate.size() << " FILE=" << file << Qt::endl;
        } catch (const ErroreOperazione& errore) {
            fail(errore.message());
            return fine(1);
        }
        return fine(0);
    });
}
