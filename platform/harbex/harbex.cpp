// libHarbex.so: the suite's contacts library as far as the module calls it,
// the contacts of a list and a customer's contact history, both read only.
#include <cstring>
#include <memory>

#include <QApplication>

#include "common/win1252.h"
#include "contattiwindow.h"
#include "session/core/erroreoperatore.h"
#include "session/core/messageservice.h"
#include "session/core/sessioneutente.h"
#include "session/core/tabxform.h"

namespace {

template <typename Crea>
int mostra(int utente, const QString& nonTrovato, Crea&& crea)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return 0;
    int esito = 0;
    eseguiProtetto(MessageService::current(), [&] {
        const std::unique_ptr<TTabXForm> session = apriSessioneUtente(utente);
        const std::unique_ptr<ContattiWindow> finestra(crea(*session));
        if (!finestra->trovato()) {
            session->messages().warning(nonTrovato);
            return;
        }
        finestra->exec();
        esito = 1;
    });
    return esito;
}

} // namespace

// user number, list ID: the contacts of the list.
extern "C" __attribute__((visibility("default"))) void AnteprimaListaSel(int utente, int idLista)
{
    mostra(utente, QStringLiteral("Lista contatti non trovata"),
           [idLista](TTabXForm& session) { return ContattiWindow::lista(session, idLista); });
}

// user number, unused, customer code (Windows-1252, zero-terminated): the
// customer's contact history; 1 when it was shown.
extern "C" __attribute__((visibility("default"))) int ShowContattiClienteFormE(int utente, int, const char* codice)
{
    const QString cliente = codice ? win1252::decode(codice, static_cast<qsizetype>(std::strlen(codice))) : QString();
    return mostra(utente, QStringLiteral("Cliente non trovato"),
                  [&cliente](TTabXForm& session) { return ContattiWindow::cliente(session, cliente); });
}
