#include "servizioinformazioni.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrl>

namespace servizio_informazioni {

namespace {

// A missing key or a value that is not a string gives an empty text, and so does the placeholder
// "---", which would otherwise be stored as if it were data.
QString pubblicato(const QJsonValue& valore)
{
    const QString testo = valore.toString().trimmed();
    return testo == QLatin1String("---") ? QString() : testo;
}

// Puts exactly one slash before the number whether or not the configured address ends with one.
QString conNumero(const QString& url, const QString& partitaIva)
{
    return url.endsWith(u'/') ? url + partitaIva : url + u'/' + partitaIva;
}

// These codes mean "ask again later", not a verdict on the number. The comparison is exact and
// case-sensitive.
bool occupato(const QString& codice)
{
    static const QStringList codici = {QStringLiteral("MS_MAX_CONCURRENT_REQ"), QStringLiteral("GLOBAL_MAX_CONCURRENT_REQ"),
                                       QStringLiteral("MS_UNAVAILABLE"), QStringLiteral("SERVICE_UNAVAILABLE"),
                                       QStringLiteral("TIMEOUT")};
    return codici.contains(codice);
}

// How long a request may wait for the service.
constexpr int kAttesaMassimaMs = 30000;

// A request that got no answer, in Italian, with the cause the operator can
// act on (the network library's own texts are English).
QString descrizioneErroreRete(QNetworkReply::NetworkError errore, const QUrl& indirizzo)
{
    const QString server = indirizzo.host();
    switch (errore) {
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("server %1 non trovato (controllare la connessione a Internet e il nome del server)").arg(server);
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("il server %1 ha rifiutato la connessione").arg(server);
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("il server %1 ha chiuso la connessione prima di rispondere").arg(server);
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("nessuna risposta dal server %1 entro %2 secondi").arg(server).arg(kAttesaMassimaMs / 1000);
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("connessione sicura con il server %1 non riuscita (certificato non valido o data del computer errata)")
            .arg(server);
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return QStringLiteral("rete non disponibile");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QStringLiteral("proxy non raggiungibile o che rifiuta la connessione a %1").arg(server);
    case QNetworkReply::ProtocolUnknownError:
        return QStringLiteral("indirizzo del servizio non valido: %1").arg(indirizzo.toString());
    default:
        return QStringLiteral("errore di rete %1 con il server %2").arg(static_cast<int>(errore)).arg(server);
    }
}

} // namespace

Risposta get(const QString& url, const QByteArray& autorizzazione)
{
    QNetworkAccessManager rete;
    QNetworkRequest richiesta{QUrl(url)};
    richiesta.setRawHeader("Accept", "application/json");
    if (!autorizzazione.isEmpty())
        richiesta.setRawHeader("Authorization", autorizzazione);
    richiesta.setTransferTimeout(kAttesaMassimaMs);
    QNetworkReply* risposta = rete.get(richiesta);
    QEventLoop attesa;
    QObject::connect(risposta, &QNetworkReply::finished, &attesa, &QEventLoop::quit);
    attesa.exec();
    Risposta esito;
    esito.statoHttp = risposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    esito.corpo = risposta->readAll();
    if (esito.statoHttp == 0)
        esito.erroreRete = descrizioneErroreRete(risposta->error(), risposta->url());
    risposta->deleteLater();
    return esito;
}

// Splits a multi-line address: "VIA ROMA 1\n00100 ROMA RM" gives the street "VIA ROMA 1", cap
// 00100, citta ROMA and provincia RM. An empty or "---" address leaves the fields untouched.
void leggiIndirizzo(const QString& testo, SoggettoImportato& soggetto)
{
    QStringList righe;
    for (const QString& riga : testo.split(u'\n'))
        if (!riga.trimmed().isEmpty())
            righe << riga.simplified();
    if (righe.isEmpty() || righe.join(u' ') == QLatin1String("---"))
        return;
    // The town is matched lazily so that two final capitals go to the province; "00100 ROMA" still
    // matches, with the province empty.
    static const QRegularExpression localita(QStringLiteral("^(\\d{5})\\s+(.+?)(?:\\s+([A-Z]{2}))?$"));
    // A single line is kept whole as the street. A last line that does not match also stays there,
    // so no text is lost.
    const QRegularExpressionMatch trovata = righe.size() > 1 ? localita.match(righe.last()) : QRegularExpressionMatch();
    if (trovata.hasMatch()) {
        soggetto.cap = trovata.captured(1);
        soggetto.citta = trovata.captured(2);
        soggetto.provincia = trovata.captured(3);
        righe.removeLast();
    }
    soggetto.indirizzo = righe.join(u' ');
}

Esito vies(const Richiesta& richiesta, const QString& url, const QString& partitaIva, int tentativi, const std::function<void(int)>& pausa)
{
    QString ultimoCodice;
    // The pause precedes each repeat only: with 4 attempts it is called with 2, 3 and 4, which
    // sentor's default of 2000 ms turns into waits of 2, 4 and 6 seconds.
    for (int tentativo = 1; tentativo <= tentativi; ++tentativo) {
        if (tentativo > 1 && pausa)
            pausa(tentativo);
        const Risposta risposta = richiesta(conNumero(url, partitaIva), {});
        // A network failure ends the search at once; only busy answers are repeated.
        if (risposta.statoHttp == 0)
            return {false, {}, QStringLiteral("Impossibile contattare il servizio VIES: ") + risposta.erroreRete};
        const QJsonObject corpo = QJsonDocument::fromJson(risposta.corpo).object();
        const QString codice = corpo.value(QLatin1String("userError")).toString();
        // Tested before isValid, because a busy code counts even under HTTP 200 and would
        // otherwise be reported as an invalid VAT number.
        if (risposta.statoHttp == 429 || risposta.statoHttp == 503 || occupato(codice)) {
            ultimoCodice = codice.isEmpty() ? QStringLiteral("HTTP %1").arg(risposta.statoHttp) : codice;
            continue;
        }
        if (risposta.statoHttp != 200 || corpo.isEmpty())
            return {false, {}, QStringLiteral("Risposta non valida dal servizio VIES (HTTP %1)").arg(risposta.statoHttp)};
        // A missing isValid reads as false, so the number is accepted only on an explicit true.
        if (!corpo.value(QLatin1String("isValid")).toBool())
            return {false, {}, QStringLiteral("La partita IVA %1 non risulta valida nel servizio VIES (%2)").arg(partitaIva, codice)};
        Esito esito;
        esito.trovato = true;
        esito.soggetto.ragioneSociale = pubblicato(corpo.value(QLatin1String("name"))).simplified();
        leggiIndirizzo(corpo.value(QLatin1String("address")).toString(), esito.soggetto);
        esito.soggetto.codicePaese = QStringLiteral("IT");
        esito.soggetto.partitaIva = partitaIva;
        return esito;
    }
    // Reached only when no attempt got a final answer; the message carries the last busy code, or
    // for example "HTTP 503" when the body had none.
    return {false, {}, QStringLiteral("Il servizio VIES è occupato (%1) anche dopo %2 tentativi: riprovare fra qualche minuto")
                           .arg(ultimoCodice)
                           .arg(tentativi)};
}

Esito openApi(const Richiesta& richiesta, const QString& url, const QString& partitaIva, const QString& token)
{
    // Unlike VIES, this service has no default address.
    if (url.isEmpty())
        return {false, {}, QStringLiteral("Indirizzo del servizio non impostato (NuovoDaPI_UrlServizio)")};
    const Risposta risposta = richiesta(conNumero(url, partitaIva), "Bearer " + token.toUtf8());
    if (risposta.statoHttp == 0)
        return {false, {}, QStringLiteral("Impossibile contattare il servizio: ") + risposta.erroreRete};
    // These statuses are judged before the body is parsed, so each keeps its own message whatever
    // the body holds.
    if (risposta.statoHttp == 401 || risposta.statoHttp == 403)
        return {false, {}, QStringLiteral("Chiave OpenAPI rifiutata dal servizio (HTTP %1)").arg(risposta.statoHttp)};
    if (risposta.statoHttp == 404)
        return {false, {}, QStringLiteral("Partita IVA %1 non trovata dal servizio").arg(partitaIva)};
    const QJsonObject corpo = QJsonDocument::fromJson(risposta.corpo).object();
    QJsonValue dati = corpo.value(QLatin1String("data"));
    // data may be an object or an array, of which the first entry counts. An empty array gives an
    // undefined value, rejected just below.
    if (dati.isArray())
        dati = dati.toArray().first();
    if (risposta.statoHttp != 200 || !dati.isObject())
        return {false, {}, QStringLiteral("Risposta non valida dal servizio (HTTP %1)").arg(risposta.statoHttp)};
    const QJsonObject azienda = dati.toObject();
    auto testo = [&](const char* chiave) { return pubblicato(azienda.value(QLatin1String(chiave))); };
    Esito esito;
    esito.trovato = true;
    esito.soggetto.ragioneSociale = testo("denominazione");
    esito.soggetto.indirizzo = testo("indirizzo");
    esito.soggetto.cap = testo("cap");
    esito.soggetto.citta = testo("comune");
    esito.soggetto.provincia = testo("provincia");
    // An answer without a country code is taken as Italian.
    esito.soggetto.codicePaese = testo("codice_paese").isEmpty() ? QStringLiteral("IT") : testo("codice_paese");
    esito.soggetto.pec = testo("pec");
    esito.soggetto.codiceSdi = testo("codice_destinatario");
    esito.soggetto.partitaIva = partitaIva;
    return esito;
}

} // namespace servizio_informazioni
