#include "accounting/core/visualizzadocumento.h"

#include "common/libreriacaricata.h"
#include "common/librerie.h"
#include "common/win1252.h"
#include "db/query.h"
#include "db/transaction.h"
#include "session/core/messageservice.h"
#include "session/core/tabxform.h"

std::optional<DocumentoFattura> trovaFattura(TTabXForm& session, int codiceRegistrazione, bool carico)
{
    auto transaction = db::Transaction::startReadOnly(session.IBDatabase1());
    db::Query query(*transaction, QStringLiteral("SELECT FIRST 1 ID, LINEA FROM %1 WHERE IDPNOTA = :K ORDER BY ID")
                                      .arg(carico ? QStringLiteral("FATTURECAR") : QStringLiteral("FATTURE")));
    query.setParam(QStringLiteral("K"), int64_t(codiceRegistrazione));
    if (!query.open())
        return std::nullopt;
    return DocumentoFattura{carico, query.field(0).asInt(), query.field(1).isNull() ? QString() : query.field(1).asString()};
}

void apriFattura(MessageService& messages, int utente, const DocumentoFattura& documento)
{
    const QString nomeFile = QString::fromLatin1(librerie::Lumbra.nomeFile);
    LibreriaCaricata libreria(librerie::percorso(librerie::Lumbra));
    if (!libreria.caricata()) {
        messages.warning(QStringLiteral("Attenzione: file \"%1\" mancante").arg(nomeFile));
        return;
    }
    using Visualizza = int (*)(int, int, const char*);
    auto funzione = reinterpret_cast<Visualizza>(
        libreria.simbolo(documento.carico ? "VisualizzaFatturaCarico" : "VisualizzaFattura"));
    if (!funzione) {
        messages.warning(QStringLiteral("Attenzione: funzione di chiamata non trovata nel file \"%1\"").arg(nomeFile));
        return;
    }
    const QByteArray linea = win1252::encode(documento.linea);
    funzione(utente, documento.id, linea.constData());
}
