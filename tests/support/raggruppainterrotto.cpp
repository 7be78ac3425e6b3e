// A program that groups a whole editing session and stops in the middle of
// it, waiting to be killed: the test that starts it proves that a killed
// run leaves the archive as it was.
//   test_raggruppa_interrotto HOST_FOLDER ARCHIVE SESSION STEP
// prints "PASSO STEP" when the run reaches that grouping, then waits.
#include <chrono>
#include <iostream>
#include <thread>

#include <QCoreApplication>

#include "common/cartellaprogramma.h"
#include "db/firebirdclient.h"
#include "duedates/core/datamodulescadpagf.h"
#include "duedates/core/raggruppamentoscadenze.h"
#include "session/core/scriptedmessageservice.h"
#include "session/core/tabxform.h"
#include "support/sessionesuarchivio.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    db::prepareEmbeddedEngine(cartellaProgramma());
    if (argc < 5)
        return 2;
    ScriptedMessageService messages;
    const auto sessione = testing_support::sessioneSuArchivio(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), messages);
    TTabXForm& session = *sessione;
    db::restoreDefaultTerminationSignal();
    TDataModuleScadPagF scadenze(session);
    RaggruppamentoScadenze raggruppamento(scadenze, QString::fromLocal8Bit(argv[3]).toInt(), 0);
    const auto proposta = raggruppamento.proponi();
    const qint64 fermata = QString::fromLocal8Bit(argv[4]).toLongLong();
    int32_t fallito = 0;
    raggruppamento.raggruppaTutti(
        proposta->gruppi,
        [fermata](qint64 passo, qint64) {
            if (passo == fermata) {
                std::cout << "PASSO " << passo << std::endl;
                std::this_thread::sleep_for(std::chrono::minutes(5));
            }
            return true;
        },
        &fallito);
    std::cout << "FINITO" << std::endl;
    return 0;
}
