// libKolvat.so: the suite's ledger library as far as the module calls it,
// the ledger of one account shown in the journal window's ledger page, with
// its print and export.
#include <cstring>
#include <memory>

#include <QApplication>

#include "accounting/windows/partitaform.h"
#include "common/win1252.h"
#include "session/core/erroreoperatore.h"
#include "session/core/messageservice.h"
#include "session/core/sessioneutente.h"
#include "session/core/tabxform.h"

// user number, account code (Windows-1252, zero-terminated); 1 when the
// ledger was shown.
extern "C" __attribute__((visibility("default"))) int ShowPartitarioCliFormE(int utente, const char* conto)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || !conto)
        return 0;
    const QString codice = win1252::decode(conto, static_cast<qsizetype>(std::strlen(conto)));
    int esito = 0;
    eseguiProtetto(MessageService::current(), [&] {
        const std::unique_ptr<TTabXForm> session = apriSessioneUtente(utente);
        TPartitaForm finestra(*session);
        finestra.CaricaPartitario(codice);
        finestra.eseguiModale();
        esito = 1;
    });
    return esito;
}
