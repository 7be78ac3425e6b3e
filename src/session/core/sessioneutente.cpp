#include "session/core/sessioneutente.h"

#include "common/cartellaprogramma.h"

#include "session/core/messageservice.h"
#include "session/core/tabxform.h"

std::unique_ptr<TTabXForm> apriSessioneUtente(int utente)
{
    const QString cartella = cartellaProgramma();
    auto session = std::make_unique<TTabXForm>(0, SessionEnvironment{cartella, &MessageService::current()});
    session->SetUserPerNum(utente);
    session->Inserisci(QStringLiteral("SFT"), QStringLiteral("Archivio"), QString::number(utente), {}, {}, {}, {},
                       session->CaricaParametro(QStringLiteral("Archivio")), {});
    session->ConnettiDatabase1(QStringLiteral("Archivio"));
    return session;
}
