#include <cstring>
#include <memory>

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>

#include "common/cartellaprogramma.h"
#include "db/firebirdclient.h"
#include "cli/aiutovartem.h"
#include "cli/anagrafichecommand.h"
#include "cli/archiviocommand.h"
#include "cli/contabilitacommand.h"
#include "cli/ritenutecommand.h"
#include "cli/elaborazionicommand.h"
#include "cli/impostazionicommand.h"
#include "cli/ribacommand.h"
#include "cli/scadenzecommand.h"
#include "cli/verificacommand.h"
#include "entry/callchain.h"
#include "session/core/consolemessageservice.h"
#include "session/core/messageservice.h"

namespace {

// Asked-for help goes to stdout and counts as success; after a mistake the same text goes to
// stderr, so it does not mix with a command's output.
int usage(int status)
{
    (status == 0 ? QTextStream(stdout) : QTextStream(stderr)) << aiuto_vartem::testoAiuto();
    return status;
}

// Each command gets the words after its name and checks them itself. A new command needs a branch
// here, since an unknown name ends in the usage text.
int esegui(const QString& command, const GlobalOptions& options, const QStringList& arguments)
{
    if (command == QLatin1String("archivio"))
        return runArchivioCommand(options, arguments);
    if (command == QLatin1String("verifica"))
        return runVerificaCommand(arguments);
    if (command == QLatin1String("codice"))
        return runCodiceCommand(options, arguments);
    if (command == QLatin1String("campo"))
        return runCampoCommand(options, arguments);
    if (command == QLatin1String("registrazioni"))
        return runRegistrazioniCommand(options, arguments);
    if (command == QLatin1String("scadenze"))
        return runScadenzeCommand(options, arguments);
    // Collections and payments share one function; the last argument tells the two apart.
    if (command == QLatin1String("incassi"))
        return runIncassiCommand(options, arguments, 0);
    if (command == QLatin1String("pagamenti"))
        return runIncassiCommand(options, arguments, 1);
    if (command == QLatin1String("insoluti"))
        return runInsolutiCommand(options, arguments);
    if (command == QLatin1String("riba"))
        return runRibaCommand(options, arguments);
    if (command == QLatin1String("sdd"))
        return runSddCommand(options, arguments);
    if (command == QLatin1String("elaborazioni"))
        return runElaborazioniCommand(options, arguments);
    if (command == QLatin1String("partitario"))
        return runPartitarioCommand(options, arguments);
    if (command == QLatin1String("saldo"))
        return runSaldoCommand(options, arguments);
    if (command == QLatin1String("conti"))
        return runContiCommand(options, arguments);
    if (command == QLatin1String("ritenute"))
        return runRitenuteCommand(options, arguments);
    if (command == QLatin1String("impostazioni"))
        return runImpostazioniCommand(options, arguments);
    return usage(2);
}
} // namespace

int main(int argc, char** argv)
{
    // a print to PDF needs the fonts of a graphical application, which runs
    // without a screen here
    bool stampaPdf = false;
    for (int i = 1; i < argc; ++i)
        stampaPdf = stampaPdf || std::strcmp(argv[i], "--pdf") == 0;
    if (stampaPdf && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> applicazione =
        stampaPdf ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication& app = *applicazione;
    db::prepareEmbeddedEngine(cartellaProgramma());
    CallChain::impostaFormati();
    QStringList arguments = app.arguments().mid(1);
    GlobalOptions options;
    bool answerYes = false;
    while (!arguments.isEmpty() && arguments.first().startsWith(QLatin1String("--"))) {
        const QString option = arguments.takeFirst();
        if (option == QLatin1String("--help"))
            return usage(0);
        if (option == QLatin1String("--version")) {
            QTextStream(stdout) << aiuto_vartem::versione() << '\n';
            return 0;
        }
        if (option == QLatin1String("--pagina-manuale")) {
            QTextStream(stdout) << aiuto_vartem::paginaManuale();
            return 0;
        }
        if (option == QLatin1String("--si")) {
            answerYes = true;
        } else if (option == QLatin1String("--archivio") && !arguments.isEmpty()) {
            options.archivio = arguments.takeFirst();
        } else if (option == QLatin1String("--utente") && !arguments.isEmpty()) {
            bool ok = false;
            options.utente = arguments.takeFirst().toInt(&ok);
            if (!ok)
                return usage(2);
        } else {
            return usage(2);
        }
    }
    ConsoleMessageService messages(answerYes);
    MessageService::setCurrent(&messages);
    if (arguments.isEmpty())
        return usage(2);
    const QString command = arguments.takeFirst();
    const int stato = esegui(command, options, arguments);
    // an error told on the way (the user database, the archive, a posting
    // refused by another program) is a failure, whatever the command said
    return stato == 0 && messages.errori() > 0 ? 1 : stato;
}
