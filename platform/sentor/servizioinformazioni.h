#pragma once

#include <functional>

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include "masterdata/core/soggettoimportato.h"

// The company-information services the importer asks for a VAT number:
// the EU VAT-number service (VIES, free, no token) and a token-based
// service with a JSON answer.
namespace servizio_informazioni {

inline constexpr const char* kUrlVies = "https://ec.europa.eu/taxation_customs/vies/rest-api/ms/IT/vat/";

struct Risposta {
    int statoHttp = 0;          // 0 when no answer arrived
    QByteArray corpo;
    QString erroreRete;
};

// One GET with its headers; replaceable by the tests of the parsers.
using Richiesta = std::function<Risposta(const QString& url, const QByteArray& autorizzazione)>;
Risposta get(const QString& url, const QByteArray& autorizzazione);

struct Esito {
    bool trovato = false;
    SoggettoImportato soggetto;
    QString errore;             // for the operator when not found
};

// VIES: name and address as free text, "---" when not published; a busy
// answer is asked again `tentativi` times, `pausa(n)` before the n-th.
Esito vies(const Richiesta& richiesta, const QString& url, const QString& partitaIva, int tentativi,
           const std::function<void(int)>& pausa);
// The token service: GET url + VAT number with "Authorization: Bearer".
Esito openApi(const Richiesta& richiesta, const QString& url, const QString& partitaIva, const QString& token);

// "VIA ROMA 1\n40121 BOLOGNA BO\n": street, then postal code, town and
// province when the last line has them.
void leggiIndirizzo(const QString& testo, SoggettoImportato& soggetto);

} // namespace servizio_informazioni
