// A program that widens the customer codes of an archive and stops in the
// middle of the update phase, its transaction open, waiting to be killed:
//   test_allargamento_interrotto ARCHIVE FROM TO ENTRY
// prints "A META" when entry ENTRY of the update phase is reached, then waits.
#include <chrono>
#include <iostream>
#include <thread>

#include <QCoreApplication>

#include "common/cartellaprogramma.h"
#include "db/database.h"
#include "db/firebirdclient.h"
#include "masterdata/core/allargamentocodici.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    db::prepareEmbeddedEngine(cartellaProgramma());
    if (argc < 5)
        return 2;
    db::Database archivio;
    db::ConnectionParams parametri;
    parametri.name = QString::fromLocal8Bit(argv[1]);
    archivio.connect(parametri);
    db::restoreDefaultTerminationSignal();
    const int fermata = std::atoi(argv[4]);
    AllargamentoCodiciClienti allargamento(archivio, std::atoi(argv[2]), std::atoi(argv[3]));
    const auto esito = allargamento.esegui(
        [fermata](AllargamentoCodiciClienti::Fase fase, int i, int, const AllargamentoCodiciClienti::Voce&) {
            if (fase == AllargamentoCodiciClienti::Fase::Aggiunta && i == fermata) {
                std::cout << "A META" << std::endl;
                std::this_thread::sleep_for(std::chrono::minutes(5));
            }
            return true;
        },
        [] { return true; });
    // reached only when the job ended before the stop
    std::cout << "FINE " << static_cast<int>(esito.tipo) << ' ' << esito.motivo.toStdString() << std::endl;
    return 0;
}
