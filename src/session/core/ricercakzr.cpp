#include "session/core/ricercakzr.h"

#include <vector>

#include "common/libreriacaricata.h"
#include "common/librerie.h"
#include "common/win1252.h"
#include "session/core/messageservice.h"
#include "session/core/richiestakzr.h"
#include "session/core/tabxform.h"

QString RicercaKZR::esegui(TTabXForm& session, const RichiestaKZR& richiesta, Chiamante chiamante,
                           unsigned long long finestra)
{
    MessageService& messages = session.messages();
    const QString fileName = QString::fromLatin1(librerie::Praxet.nomeFile);
    LibreriaCaricata library(librerie::percorso(librerie::Praxet));
    if (!library.caricata()) {
        if (chiamante == Chiamante::DataModule)
            messages.warning(QStringLiteral("Attenzione: file \"%1\" mancante").arg(fileName));
        return {};
    }
    auto function = reinterpret_cast<Funzione>(library.simbolo(kNomeFunzione));
    if (!function) {
        messages.warning(QStringLiteral("Attenzione: funzione \"%1\" non trovata nel file \"%2\"")
                             .arg(QString::fromLatin1(kNomeFunzione), fileName));
        return {};
    }
    const QByteArray request = win1252::encode(richiesta.testo());
    std::vector<char> result(kDimensioneRisultato, '\0');
    try {
        const int length = function(session.GetNumUser(), finestra, request.constData(), result.data(),
                                    static_cast<int>(result.size()));
        if (length <= 0)
            return {};
        return QString::fromUtf8(result.data(), std::min<int>(length, kDimensioneRisultato - 1));
    } catch (...) {
        if (chiamante == Chiamante::Finestra)
            messages.error(QStringLiteral("Errore nell'accesso alla DLL Praxet"));
        return {};
    }
}
