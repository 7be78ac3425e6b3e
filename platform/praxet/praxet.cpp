// libPraxet.so: the suite's company library as far as the module calls it,
// the lookup window behind ShowKZRRicercheFormY.
#include <cstring>

#include <QApplication>

#include "common/win1252.h"
#include "db/firebirdclient.h"
#include "lookupwindow.h"
#include "session/core/messageservice.h"
#include "session/core/sessioneutente.h"
#include "session/core/tabxform.h"

// user number, owner window id, request (Windows-1252), result buffer
// (UTF-8) and its size; returns the length of the result.
extern "C" __attribute__((visibility("default"))) int ShowKZRRicercheFormY(int utente, unsigned long long finestra,
                                                                          const char* richiesta, char* risultato,
                                                                          int dimensione)
{
    if (!risultato || dimensione <= 0)
        return 0;
    risultato[0] = '\0';
    if (!richiesta || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return 0;
    // The lookup reads the archive of the calling user, as the module does.
    const std::unique_ptr<TTabXForm> sessione = apriSessioneUtente(utente);
    TTabXForm& session = *sessione;
    LookupWindow window(session, RichiestaKZR::leggi(win1252::decode(richiesta, static_cast<qsizetype>(std::strlen(richiesta)))));
    QString reason;
    if (!window.valida(reason)) {
        session.messages().warning(QStringLiteral("Ricerca non disponibile: ") + reason);
        return 0;
    }
    Q_UNUSED(finestra);
    window.exec();
    const QByteArray answer = window.risultato().toUtf8().left(dimensione - 1);
    std::memcpy(risultato, answer.constData(), static_cast<size_t>(answer.size()));
    risultato[answer.size()] = '\0';
    return static_cast<int>(answer.size());
}
