#include <QCoreApplication>
#include <QTextStream>

#include "cli/archiviocommand.h"
#include "cli/verificacommand.h"
#include "session/consolemessageservice.h"
#include "session/messageservice.h"

namespace {

int usage()
{
    QTextStream(stderr) << "Uso: vartem COMANDO ...\n"
                           "Comandi:\n"
                           "  archivio crea PERCORSO [--demo] [--clienti N] [--fornitori N] [--scadenze N] [--registrazioni N]\n"
                           "  verifica piva|cf|iban [--finestra] (TESTO | --file FILE | --file -)\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    const bool answerYes = arguments.removeAll(QStringLiteral("--si")) > 0;
    ConsoleMessageService messages(answerYes);
    MessageService::setCurrent(&messages);
    if (arguments.isEmpty())
        return usage();
    const QString command = arguments.takeFirst();
    if (command == QLatin1String("archivio"))
        return runArchivioCommand(arguments);
    if (command == QLatin1String("verifica"))
        return runVerificaCommand(arguments);
    return usage();
}
