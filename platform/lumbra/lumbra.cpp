// libLumbra.so: the suite's documents library as far as the module calls
// it, the viewers of a sales and of a purchase invoice.
#include <cstring>

#include <QApplication>

#include "common/win1252.h"
#include "fatturawindow.h"
#include "session/core/erroreoperatore.h"
#include "session/core/messageservice.h"
#include "session/core/sessioneutente.h"
#include "session/core/tabxform.h"

namespace {

int visualizza(int utente, int id, const char* linea, bool carico)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return 0;
    const QString testoLinea = linea ? win1252::decode(linea, static_cast<qsizetype>(std::strlen(linea))) : QString();
    int esito = 0;
    eseguiProtetto(MessageService::current(), [&] {
        const std::unique_ptr<TTabXForm> session = apriSessioneUtente(utente);
        FatturaWindow finestra(*session, carico, id, testoLinea);
        if (!finestra.trovata()) {
            session->messages().warning(QStringLiteral("Documento non trovato"));
            return;
        }
        finestra.exec();
        esito = 1;
    });
    return esito;
}

} // namespace

// user number, invoice ID, invoice line (Windows-1252, zero-terminated);
// 1 when the invoice was shown.
extern "C" __attribute__((visibility("default"))) int VisualizzaFattura(int utente, int id, const char* linea)
{
    return visualizza(utente, id, linea, false);
}

extern "C" __attribute__((visibility("default"))) int VisualizzaFatturaCarico(int utente, int id, const char* linea)
{
    return visualizza(utente, id, linea, true);
}
