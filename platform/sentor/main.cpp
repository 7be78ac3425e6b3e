// sentor: the importer of new customers and suppliers. It asks a
// company-information service for a VAT number and stores the company
// under the code it is given:
//
//   sentor -UTENTE "1" -DITTA "..." -TIPOSOGGETTO "C" -PIVA "..." -CODICESOGGETTO "..."
//
// Environment: SENTOR_APITOKEN (the token of the paid service; never on the
// command line), SENTOR_SERVIZIO ("VIES", the default, or "OPENAPI"),
// SENTOR_URL (the service's address; VIES has its own by default),
// SENTOR_ARCHIVIO (the archive as the user's parameters name it, opened as
// the module opens it, "dati.ini" included), SENTOR_PAUSA_MS (the pause
// before asking a busy VIES again, 2000 by default).
//
// Exit status: 0 stored; 1 failed (the reason on standard error); 2 the
// archive could not be opened (an embedded archive is held by the calling
// program): the company is written on standard output as one JSON object
// for the caller to store.
#include <cstdio>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QMap>
#include <QThread>

#include "db/database.h"
#include "db/dberror.h"
#include "db/transaction.h"
#include "masterdata/core/soggettoimportato.h"
#include "servizioinformazioni.h"
#include "session/core/consolemessageservice.h"
#include "session/core/databaselocator.h"

namespace {

constexpr int kTentativiVies = 4;

int fallito(const QString& motivo)
{
    std::fputs(motivo.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
    return 1;
}

int daInserireAlChiamante(const SoggettoImportato& soggetto)
{
    const QByteArray json = QJsonDocument(soggetto.json()).toJson(QJsonDocument::Compact);
    std::fwrite(json.constData(), 1, static_cast<size_t>(json.size()), stdout);
    std::fputc('\n', stdout);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QMap<QString, QString> opzioni;
    const QStringList argomenti = app.arguments();
    for (int i = 1; i + 1 < argomenti.size(); i += 2)
        if (argomenti[i].startsWith(u'-'))
            opzioni.insert(argomenti[i].mid(1).toUpper(), argomenti[i + 1]);
    for (const char* nome : {"UTENTE", "DITTA", "TIPOSOGGETTO", "PIVA", "CODICESOGGETTO"})
        if (opzioni.value(QString::fromLatin1(nome)).trimmed().isEmpty())
            return fallito(QStringLiteral("Errore di sistema, parametro \"%1\" non specificato").arg(QString::fromLatin1(nome)));
    const QString tipo = opzioni.value(QStringLiteral("TIPOSOGGETTO")).toUpper();
    if (tipo != QLatin1String("C") && tipo != QLatin1String("F"))
        return fallito(QStringLiteral("Tipo soggetto \"%1\" non previsto (C o F)").arg(tipo));
    const QString partitaIva = opzioni.value(QStringLiteral("PIVA")).trimmed();
    const QString codice = opzioni.value(QStringLiteral("CODICESOGGETTO")).trimmed();
    bool utenteValido = false;
    const int utente = opzioni.value(QStringLiteral("UTENTE")).toInt(&utenteValido);
    if (!utenteValido)
        return fallito(QStringLiteral("Errore di sistema, parametro \"UTENTE\" non specificato"));

    const QString servizio = qEnvironmentVariable("SENTOR_SERVIZIO").trimmed().toUpper();
    const QString url = qEnvironmentVariable("SENTOR_URL").trimmed();
    servizio_informazioni::Esito esito;
    if (servizio.isEmpty() || servizio == QLatin1String("VIES")) {
        bool ok = false;
        int pausa = qEnvironmentVariableIntValue("SENTOR_PAUSA_MS", &ok);
        if (!ok || pausa < 0)
            pausa = 2000;
        esito = servizio_informazioni::vies(servizio_informazioni::get, url.isEmpty() ? QString::fromLatin1(servizio_informazioni::kUrlVies) : url,
                                            partitaIva, kTentativiVies, [pausa](int tentativo) { QThread::msleep(static_cast<unsigned long>(pausa * (tentativo - 1))); });
    } else if (servizio == QLatin1String("OPENAPI")) {
        const QString token = qEnvironmentVariable("SENTOR_APITOKEN").trimmed();
        if (token.isEmpty())
            return fallito(QStringLiteral("Errore di sistema, parametro \"APITOKEN\" non specificato"));
        esito = servizio_informazioni::openApi(servizio_informazioni::get, url, partitaIva, token);
    } else {
        return fallito(QStringLiteral("Servizio \"%1\" non previsto (VIES o OPENAPI)").arg(servizio));
    }
    if (!esito.trovato)
        return fallito(esito.errore);

    const QString archivio = qEnvironmentVariable("SENTOR_ARCHIVIO").trimmed();
    if (archivio.isEmpty())
        return daInserireAlChiamante(esito.soggetto);
    ConsoleMessageService messaggi;
    db::Database database;
    const auto [cartella, file] = DatabaseLocator::splitPath(archivio);
    DatabaseLocator locator(messaggi);
    if (!locator.ApriDatabaseDaIni(database, cartella, file))
        return daInserireAlChiamante(esito.soggetto);
    db::Transaction scrittura(database);
    try {
        scrittura.start();
        esito.soggetto.inserisci(scrittura, tipo == QLatin1String("F"), codice, utente);
        scrittura.commit();
    } catch (const db::DbError& errore) {
        return fallito(QStringLiteral("Impossibile inserire il soggetto %1: %2").arg(codice, errore.message()));
    }
    return 0;
}
