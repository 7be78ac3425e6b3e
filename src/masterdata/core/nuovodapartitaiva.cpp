#include "masterdata/core/nuovodapartitaiva.h"

#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "common/librerie.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "masterdata/core/soggettoimportato.h"
#include "session/core/tabxform.h"

namespace {

// The importer's exit status when it could not reach the archive (an
// embedded archive is held by this program while it waits): the subject
// comes back on its standard output, one JSON object, for this program
// to store.
constexpr int kSoggettoDaInserire = 2;

const QString kAnomalia = QStringLiteral("Anomalia su NUOVO DA PARTITA IVA. Si prega di controllare se tutte le operazioni svolte sono corrette");

NuovoDaPartitaIva::Esito avviso(const QString& testo)
{
    return {NuovoDaPartitaIva::Gravita::Avviso, testo};
}

} // namespace

NuovoDaPartitaIva::NuovoDaPartitaIva(TTabXForm& sessione, bool fornitore)
    : sessione_(sessione)
    , fornitore_(fornitore)
{
}

QString NuovoDaPartitaIva::verificaNumero(const QString& partitaIva)
{
    if (partitaIva.isEmpty())
        return QStringLiteral("Nessuna partita IVA specificata");
    if (partitaIva.size() != 11)
        return QStringLiteral("La partita IVA deve essere di 11 cifre");
    for (const QChar c : partitaIva)
        if (c < u'0' || c > u'9')
            return QStringLiteral("La partita IVA deve contenere solo cifre");
    return {};
}

QString NuovoDaPartitaIva::verificaEsistenza(const QString& partitaIva)
{
    auto lettura = db::Transaction::startReadOnly(sessione_.IBDatabase1());
    db::Query esistente(*lettura, QStringLiteral("SELECT CODICE, RAGSOC FROM ") +
                                      (fornitore_ ? QStringLiteral("FORNITO") : QStringLiteral("CLIENTI")) +
                                      QStringLiteral(" WHERE PI = :PI ORDER BY CODICE"));
    esistente.setParam(QStringLiteral("PI"), partitaIva);
    if (!esistente.open())
        return {};
    return QStringLiteral("Esiste il %1 codice %2, Rag. Soc. \"%3\" già inserito con questa partita IVA")
        .arg(fornitore_ ? QStringLiteral("fornitore") : QStringLiteral("cliente"), esistente.field(0).asString(),
             esistente.field(1).asString());
}

NuovoDaPartitaIva::Esito NuovoDaPartitaIva::verifica(const QString& partitaIva)
{
    QString problema = verificaNumero(partitaIva);
    if (problema.isEmpty())
        problema = verificaEsistenza(partitaIva);
    if (!problema.isEmpty())
        return avviso(problema);
    return {};
}

QString NuovoDaPartitaIva::cartellaImportatore()
{
    return librerie::cartellaProgramma(QStringLiteral("Sentor"));
}

QString NuovoDaPartitaIva::importatore()
{
    return QDir(cartellaImportatore()).filePath(QStringLiteral("sentor"));
}

NuovoDaPartitaIva::Esito NuovoDaPartitaIva::crea(const QString& partitaIva, const QString& codice, bool forza)
{
    const QString numero = verificaNumero(partitaIva);
    if (!numero.isEmpty())
        return avviso(numero);
    if (!forza) {
        const QString esistente = verificaEsistenza(partitaIva);
        if (!esistente.isEmpty())
            return avviso(esistente);
    }
    QString servizio = sessione_.ValoreTabX(QStringLiteral("NuovoDaPI_Servizio"), false).trimmed().toUpper();
    if (servizio.isEmpty())
        servizio = QString::fromLatin1(kServizioVies);
    // the free EU service has no token; the paid one cannot work without it
    const QString token = sessione_.ValoreTabX(QStringLiteral("ChiaveOpenAPI"), false).trimmed();
    const bool serveToken = servizio != QLatin1String(kServizioVies);
    if (serveToken && token.isEmpty())
        return avviso(QStringLiteral("Impossibile procedere con NUOVO DA PARTITA IVA, manca chiave OPEN API, contattare il supporto tecnico"));
    std::vector<std::pair<const char*, QString>> parametri = {
        {"UTENTE", sessione_.GetNumUser() > 0 ? QString::number(sessione_.GetNumUser()) : QString()},
        {"DITTA", sessione_.ditta()},
        {"TIPOSOGGETTO", fornitore_ ? QStringLiteral("F") : QStringLiteral("C")},
        {"PIVA", partitaIva},
    };
    if (serveToken)
        parametri.emplace_back("APITOKEN", token);
    for (const auto& [nome, valore] : parametri)
        if (valore.trimmed().isEmpty())
            return avviso(QStringLiteral("Errore di sistema, parametro \"%1\" non specificato").arg(QString::fromLatin1(nome)));
    if (!QFileInfo(cartellaImportatore()).isDir())
        return avviso(QStringLiteral("Directory \"%1\" non trovata").arg(cartellaImportatore()));
    if (!QFileInfo(importatore()).isFile())
        return avviso(QStringLiteral("File \"%1\" non trovato").arg(importatore()));
    return avvia(partitaIva, codice, servizio, serveToken ? token : QString());
}

NuovoDaPartitaIva::Esito NuovoDaPartitaIva::avvia(const QString& partitaIva, const QString& codice, const QString& servizio,
                                                  const QString& token)
{
    QProcess processo;
    processo.setProgram(importatore());
    processo.setArguments({QStringLiteral("-UTENTE"), QString::number(sessione_.GetNumUser()), QStringLiteral("-DITTA"), sessione_.ditta(),
                           QStringLiteral("-TIPOSOGGETTO"), fornitore_ ? QStringLiteral("F") : QStringLiteral("C"), QStringLiteral("-PIVA"),
                           partitaIva, QStringLiteral("-CODICESOGGETTO"), codice});
    // the token goes through the environment: a command line is visible to
    // every user of the machine
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("SENTOR_APITOKEN"), token);
    ambiente.insert(QStringLiteral("SENTOR_SERVIZIO"), servizio);
    ambiente.insert(QStringLiteral("SENTOR_URL"), sessione_.ValoreTabX(QStringLiteral("NuovoDaPI_UrlServizio"), false).trimmed());
    ambiente.insert(QStringLiteral("SENTOR_ARCHIVIO"), sessione_.GetV(QStringLiteral("Archivio")));
    processo.setProcessEnvironment(ambiente);
    processo.start();
    if (!processo.waitForStarted(-1) || !processo.waitForFinished(-1) || processo.exitStatus() != QProcess::NormalExit) {
        if (processo.state() != QProcess::NotRunning)
            processo.kill();
        return {Gravita::Errore, QStringLiteral("Operazione fallita:\rFallita esecuzione %1:\rExitCode %2")
                                     .arg(QFileInfo(importatore()).fileName())
                                     .arg(processo.exitStatus() == QProcess::CrashExit ? processo.exitCode() : int(processo.error()))};
    }
    QString spiegazione = QString::fromUtf8(processo.readAllStandardError()).trimmed();
    if (processo.exitCode() == kSoggettoDaInserire) {
        const QJsonDocument risposta = QJsonDocument::fromJson(processo.readAllStandardOutput());
        if (risposta.isObject()) {
            db::Transaction scrittura(sessione_.IBDatabase1());
            try {
                scrittura.start();
                SoggettoImportato::daJson(risposta.object()).inserisci(scrittura, fornitore_, codice, sessione_.GetNumUser());
                scrittura.commit();
                spiegazione.clear();
            } catch (const db::DbError& errore) {
                if (scrittura.isActive())
                    scrittura.rollback();
                spiegazione = errore.message();
            }
        }
    }
    // what the importer left in the archive
    auto lettura = db::Transaction::startReadOnly(sessione_.IBDatabase1());
    db::Query creato(*lettura, QStringLiteral("SELECT PI FROM ") + (fornitore_ ? QStringLiteral("FORNITO") : QStringLiteral("CLIENTI")) +
                                   QStringLiteral(" WHERE CODICE = :C"));
    creato.setParam(QStringLiteral("C"), codice);
    if (!creato.open() || creato.field(0).asString().trimmed() != partitaIva)
        return avviso(spiegazione.isEmpty() ? kAnomalia : kAnomalia + QStringLiteral("\r") + spiegazione);
    return {};
}
