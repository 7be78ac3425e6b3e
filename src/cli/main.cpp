#include <cstring>
#include <memory>

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>

#include "db/firebirdclient.h"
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
#include "session/consolemessageservice.h"
#include "session/messageservice.h"

namespace {

const char* const kHelp =
    "Uso: vartem [--archivio PERCORSO|SERVER:PERCORSO] [--utente N] [--si] COMANDO ...\n"
    "\n"
    "Opzioni:\n"
    "  --archivio   archivio su cui lavorare; senza, il parametro \"Archivio\" dell'utente\n"
    "  --utente N   numero dell'utente (predefinito 1)\n"
    "  --si         risponde Sì alle domande di conferma\n"
    "  --help       mostra questo aiuto\n"
    "\n"
    "Comandi:\n"
    "  archivio crea PERCORSO [--demo] [--clienti N] [--fornitori N] [--scadenze N] [--registrazioni N]\n"
    "      crea un archivio (con --demo o una dimensione lo riempie con una ditta di prova)\n"
    "  conti genera clienti|fornitori --mastro-conto CODICE --opzione 0|1|2|3\n"
    "      crea i sottoconti dei clienti o fornitori (avanzamento su stderr, riepilogo su stdout)\n"
    "  conti mastri clienti|fornitori\n"
    "      elenca i Mastro e Conto ammessi (impostazioni Mastro1Cli..Mastro5Cli, Mastro1For..Mastro5For)\n"
    "  codice nuovo cliente|fornitore [--range K]\n"
    "      stampa il codice proposto per un nuovo cliente o fornitore\n"
    "  campo cliente|fornitore CODICE COLONNA\n"
    "      stampa il valore di una colonna del cliente o fornitore\n"
    "  impostazioni mostra\n"
    "      stampa ogni impostazione del modulo come CHIAVE=VALORE\n"
    "  impostazioni imposta CHIAVE VALORE\n"
    "      scrive un'impostazione del modulo (i range fornitori sono controllati)\n"
    "  registrazioni importa FILE.json [--protocollo]\n"
    "      scrive in prima nota le registrazioni descritte nel file\n"
    "  incassi registra --scadenza ID [--data GG/MM/AAAA] [--causale-pagamento CODICE]\n"
    "      contabilizza l'incasso di una scadenza cliente; stampa codice interno e numero della registrazione\n"
    "  pagamenti registra --scadenza ID [--data GG/MM/AAAA] [--causale-pagamento CODICE]\n"
    "      contabilizza il pagamento di una scadenza fornitore\n"
    "  insoluti registra --scadenza ID [--data GG/MM/AAAA]\n"
    "      contabilizza l'insoluto Ri.Ba. di una scadenza cliente (una registrazione per rata)\n"
    "  riba esporta (--interrogazione ID | --ns-banca CODICE --scadenze ID[,ID...]) --file FILE [--data GG/MM/AAAA]\n"
    "               [--segna-emesse] [--correggi-abi] [--sovrascrivi]\n"
    "      scrive il flusso Ri.Ba. (CBI) delle scadenze cliente\n"
    "  scadenze calcola --pagamento CODICE --totale IMPORTO --iva IMPORTO --data-documento GG/MM/AAAA [--ns-banca CODICE]\n"
    "      stampa le rate del pagamento come NUMERORATA;GG/MM/AAAA;IMPORTO\n"
    "  scadenze interroga --interrogazione ID [--storico] [--fornitori]\n"
    "      stampa le scadenze di un'interrogazione salvata come ID;CODICEPERSONA;NUMERODOCUMENTO;DATASCADENZA;IMPORTORATA\n"
    "  partitario CONTO [--dal GG/MM/AAAA] [--al GG/MM/AAAA] [--progressivi] [--csv FILE | --xlsx FILE | --pdf FILE]\n"
    "      stampa le righe del partitario del conto (DATA;NREG;DESCRIZIONE;CONTROPARTITA;DARE;AVERE;SALDO)\n"
    "      o le esporta; --progressivi aggiunge i totali precedenti alla data iniziale\n"
    "  ritenute calcola --fornitore CODICE --data-fattura GG/MM/AAAA --compensi IMPORTO [--iva IMPORTO] [--rimborsi IMPORTO]\n"
    "                   [--altre-somme IMPORTO] [--perc-imponibile P] [--perc-ritenuta P] [--perc-enasarco P]\n"
    "                   [--data-pagamento GG/MM/AAAA] [--id ID]\n"
    "      calcola la ritenuta d'acconto e stampa il record come COLONNA=valore (non scrive nulla)\n"
    "  ritenute giro --data-filtro GG/MM/AAAA\n"
    "      verifica e registra il giro delle ritenute in scadenza di versamento alla data\n"
    "  saldo CONTO\n"
    "      stampa il saldo del conto e il suo segno\n"
    "  elaborazioni allinea-banche clienti|fornitori\n"
    "      collega a clienti o fornitori la banca con i loro ABI e CAB\n"
    "  elaborazioni importa-contropartite FILE [--scrivi-righe-valide]\n"
    "      acquisisce la contropartita abituale dei fornitori dal file (riga di intestazione, poi CODICE;CONTO)\n"
    "  elaborazioni allarga-codici --cifre N [--da M]\n"
    "      aggiunge zeri ai codici cliente di M cifre (impostazione CaratteriRiempimentoClienti) in ogni tabella\n"
    "  verifica piva|cf|iban [--finestra] (TESTO | --file FILE | --file -)\n"
    "      controlla partite IVA, codici fiscali e IBAN; stampa OK o il motivo\n";

int usage(int status)
{
    (status == 0 ? QTextStream(stdout) : QTextStream(stderr)) << kHelp;
    return status;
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
    db::prepareEmbeddedLockFolder();
    CallChain::impostaFormati();
    QStringList arguments = app.arguments().mid(1);
    GlobalOptions options;
    bool answerYes = false;
    while (!arguments.isEmpty() && arguments.first().startsWith(QLatin1String("--"))) {
        const QString option = arguments.takeFirst();
        if (option == QLatin1String("--help"))
            return usage(0);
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
    if (command == QLatin1String("archivio"))
        return runArchivioCommand(arguments);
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
    if (command == QLatin1String("incassi"))
        return runIncassiCommand(options, arguments, 0);
    if (command == QLatin1String("pagamenti"))
        return runIncassiCommand(options, arguments, 1);
    if (command == QLatin1String("insoluti"))
        return runInsolutiCommand(options, arguments);
    if (command == QLatin1String("riba"))
        return runRibaCommand(options, arguments);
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
