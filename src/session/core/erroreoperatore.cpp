#include "session/core/erroreoperatore.h"

#include <ibase.h>

#include "db/dberror.h"
#include "session/core/messageservice.h"

namespace {

QString causaConnessionePersa(const db::DbError& errore)
{
    if (errore.hasCode(isc_att_shutdown) || errore.hasCode(isc_shutdown))
        return QStringLiteral("il server ha chiuso la connessione all'archivio");
    return QStringLiteral("il server dell'archivio non risponde (rete interrotta o server fermo)");
}

} // namespace

QString testoErrore(const std::exception& errore)
{
    if (const auto* db = dynamic_cast<const db::DbError*>(&errore)) {
        if (db->isConnectionLost())
            return QStringLiteral("Errore di connessione all'archivio: ") + causaConnessionePersa(*db);
        return QStringLiteral("Errore interno: ") + db->message();
    }
    return QStringLiteral("Errore interno: ") + QString::fromLocal8Bit(errore.what());
}

bool eseguiProtetto(MessageService& messages, const std::function<void()>& azione)
{
    try {
        azione();
        return true;
    } catch (const std::exception& errore) {
        messages.error(testoErrore(errore));
    }
    return false;
}
