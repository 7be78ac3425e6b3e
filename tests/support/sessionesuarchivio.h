#pragma once

#include <memory>

#include <QString>

#include "session/core/messageservice.h"
#include "session/core/tabxform.h"

namespace testing_support {

// A session of user 1 of a host folder on an archive named by its path
// (a server's "host:path" too), connected.
inline std::unique_ptr<TTabXForm> sessioneSuArchivio(const QString& cartellaHost, const QString& archivio, MessageService& messaggi)
{
    auto sessione = std::make_unique<TTabXForm>(0, SessionEnvironment{cartellaHost, &messaggi});
    sessione->SetUserPerNum(1);
    sessione->Inserisci("SFT", "Archivio", "1", {}, {}, {}, {}, archivio, {});
    sessione->ConnettiDatabase1("Archivio");
    return sessione;
}

} // namespace testing_support
