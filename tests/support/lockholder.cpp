// A second program instance for the multi-user tests. It opens the database
// named on its command line and obeys one command per line on standard input:
//   semaforo NAME  -> "PRESO" or "OCCUPATO"
//   libera         -> "LIBERATO"
//   riga CODE      -> the row-lock result on CLIENTI (0, 1 or 2)
//   fine           -> ends without releasing anything
#include <cstdio>
#include <iostream>
#include <string>

#include <QCoreApplication>

#include "common/cartellaprogramma.h"
#include "db/database.h"
#include "db/firebirdclient.h"
#include "db/transaction.h"
#include "session/core/databaselocator.h"
#include "session/core/dbrecordlocker.h"
#include "session/core/scriptedmessageservice.h"
#include "session/core/semaforisituazioni.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    db::prepareEmbeddedEngine(cartellaProgramma());
    if (argc < 2)
        return 2;
    ScriptedMessageService messages;
    DatabaseLocator locator(messages);
    db::Database database;
    const bool connected = locator.ConnettiOCreaDatabase(database, QString::fromLocal8Bit(argv[1]), {}, {}, {}, {});
    db::restoreDefaultTerminationSignal();
    for (const QString& text : messages.texts())
        std::cout << "MESSAGGIO " << text.toStdString() << std::endl;
    if (!connected) {
        std::cout << "NON CONNESSO" << std::endl;
        return 1;
    }
    std::cout << "PRONTO" << std::endl;

    TSemaforiSituazioni semaphore(7, database);
    db::Transaction rowTransaction(database, db::TransactionOptions::fromMask(132));
    TDBRecordLocker rowLocker;
    rowLocker.setTransaction(&rowTransaction);
    rowLocker.setTableName("CLIENTI");
    rowLocker.setKeyColumns({"CODICE"});

    std::string line;
    while (std::getline(std::cin, line)) {
        const QString command = QString::fromStdString(line).trimmed();
        if (command.startsWith("semaforo ")) {
            QString error;
            semaphore.PreparaSemafori(error);
            const QString name = command.mid(9);
            std::cout << (semaphore.OccupaSituazione(name, name) ? "PRESO" : "OCCUPATO") << std::endl;
        } else if (command == "libera") {
            semaphore.LiberaSituazione();
            std::cout << "LIBERATO" << std::endl;
        } else if (command.startsWith("riga ")) {
            rowTransaction.restart();
            rowLocker.setKey("CODICE", command.mid(5));
            std::cout << int(rowLocker.BloccaRecord()) << std::endl;
        } else if (command == "fine") {
            std::_Exit(0);
        }
    }
    return 0;
}
