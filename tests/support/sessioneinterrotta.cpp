// A program that opens an editing session of due dates, marks them all
// paid and waits to be killed with the session open: the test that starts
// it proves that the session left behind can be taken back by its user.
//   test_sessione_interrotta HOST_FOLDER ARCHIVE QUERY_ID
// prints "APERTA" when the session is open and marked, then waits.
#include <chrono>
#include <iostream>
#include <thread>

#include <QCoreApplication>

#include "common/cartellaprogramma.h"
#include "db/firebirdclient.h"
#include "db/transaction.h"
#include "duedates/core/datamodulescadpagf.h"
#include "duedates/core/sessioneeditazionescadenze.h"
#include "session/core/scriptedmessageservice.h"
#include "session/core/tabxform.h"
#include "support/sessionesuarchivio.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    db::prepareEmbeddedEngine(cartellaProgramma());
    if (argc < 4)
        return 2;
    ScriptedMessageService messages;
    const auto utente = testing_support::sessioneSuArchivio(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), messages);
    TTabXForm& session = *utente;
    db::restoreDefaultTerminationSignal();
    TDataModuleScadPagF scadenze(session);
    SessioneEditazioneScadenze sessione(scadenze, 0, false);
    auto lettura = db::Transaction::startReadOnly(session.IBDatabase1());
    const auto interrogazione = sessione.archivio().leggi(*lettura, QString::fromLocal8Bit(argv[3]).toInt());
    if (!interrogazione)
        return 3;
    sessione.apri(*interrogazione, true);
    sessione.segnaTuttoPagato();
    std::cout << "APERTA " << sessione.codice() << std::endl;
    std::this_thread::sleep_for(std::chrono::minutes(5));
    return 0;
}
