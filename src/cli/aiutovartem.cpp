/*
 * Renders the command-line help twice from one source: testoAiuto lays out plain text for the
 * terminal and paginaManuale writes a roff manual page. Both walk the same two tables in table
 * order, so an option or command added there appears in both outputs. The tables hold text alone
 * and nothing here parses arguments. Line breaks inside a command's strings matter for the
 * terminal and become blanks in the manual.
 */
#include "cli/aiutovartem.h"

#include <QStringList>

namespace aiuto_vartem {

namespace {

// The strings hold accented letters as UTF-8, so readers must decode them with fromUtf8 before
// measuring or padding; counting bytes would misplace the columns.
struct Voce {
    const char* sintassi;      // continuation lines after "\\n"
    const char* descrizione;   // the same
};

// Shared by the usage line of the help and the SINTASSI section of the manual.
const char* const kSintassi = "vartem [--archivio PERCORSO|SERVER:PERCORSO] [--utente N] [--si] COMANDO ...";

// Entries must stay on one line: unlike the commands, they are not split at "\n" by either
// renderer. A syntax of up to 12 characters keeps the descriptions aligned; a longer one isn't cut
// but pushes its own description to the right.
const Voce kOpzioni[] = {
    {"--archivio", "archivio su cui lavorare; senza, il parametro \"Archivio\" dell'utente"},
    {"--utente N", "numero dell'utente (predefinito 1)"},
    {"--si", "risponde Sì alle domande di conferma"},
    {"--help", "mostra questo aiuto"},
    {"--version", "mostra la versione"},
};

// Neighbouring literals are joined by the compiler with nothing between them, so a long
// description split over source lines needs its own blank at the seam. A "\n" is needed only where
// the terminal text should break, and a syntax that uses one should have two words before its
// first argument, because the indent is measured from the second blank.
const Voce kComandi[] = {
    {"archivio crea PERCORSO [--demo] [--clienti N] [--fornitori N] [--scadenze N] [--registrazioni N]",
     "crea un archivio (con --demo o una dimensione lo riempie con una ditta di prova)"},
    {"archivio verifica [PERCORSO] [--ripara]",
     "controlla che i conti dell'archivio tornino (quadrature, protocolli, scadenze e registrazioni, rate, Ri.Ba., "
     "ritenute, sottoconti) e fa controllare le pagine al motore di Firebird; elenca ogni violazione, stato 1 se ce "
     "n'è una; --ripara fa prima riparare le pagine al motore (archivio chiuso negli altri programmi)"},
    {"conti genera clienti|fornitori --mastro-conto CODICE --opzione 0|1|2|3",
     "crea i sottoconti dei clienti o fornitori (avanzamento su stderr, riepilogo su stdout)"},
    {"conti mastri clienti|fornitori",
     "elenca i Mastro e Conto ammessi (impostazioni Mastro1Cli..Mastro5Cli, Mastro1For..Mastro5For)"},
    {"codice nuovo cliente|fornitore [--range K]",
     "stampa il codice proposto per un nuovo cliente o fornitore"},
    {"campo cliente|fornitore CODICE COLONNA",
     "stampa il valore di una colonna del cliente o fornitore"},
    {"impostazioni mostra",
     "stampa ogni impostazione del modulo come CHIAVE=VALORE"},
    {"impostazioni imposta CHIAVE VALORE",
     "scrive un'impostazione del modulo (i range fornitori sono controllati)"},
    {"registrazioni importa FILE.json [--protocollo]",
     "scrive in prima nota le registrazioni descritte nel file"},
    {"incassi registra --scadenza ID [--data GG/MM/AAAA] [--causale-pagamento CODICE]",
     "contabilizza l'incasso di una scadenza cliente (pagata o, con --si, ancora da pagare);\nstampa codice interno e numero della registrazione"},
    {"pagamenti registra --scadenza ID [--data GG/MM/AAAA] [--causale-pagamento CODICE]",
     "contabilizza il pagamento di una scadenza fornitore"},
    {"insoluti segna --scadenza ID",
     "primo passo di un insoluto: segna insoluta una ricevuta Ri.Ba. (come \"Segna Insoluto\" della sessione scadenze)"},
    {"insoluti registra --scadenza ID [--data GG/MM/AAAA]",
     "secondo passo: contabilizza l'insoluto di una scadenza cliente già segnata insoluta (una registrazione per rata)"},
    {"insoluti segna-pagato --scadenza ID",
     "segna pagato l'insoluto di una scadenza cliente (come \"Segna pag. insoluto\")"},
    {"riba esporta (--interrogazione ID | --ns-banca CODICE --scadenze ID[,ID...]) --file FILE [--data GG/MM/AAAA]\n[--segna-emesse] [--correggi-abi] [--sovrascrivi]",
     "scrive il flusso Ri.Ba. (CBI) delle scadenze cliente"},
    {"sdd esporta (--interrogazione ID | --ns-banca CODICE --scadenze ID[,ID...]) --file FILE --data-addebito GG/MM/AAAA\n[--segna-emesse] [--sovrascrivi]",
     "scrive il file degli addebiti diretti SEPA (pain.008) delle scadenze cliente, dopo i controlli;\nstampa ADDEBITI=n FILE=..."},
    {"scadenze calcola --pagamento CODICE --totale IMPORTO --iva IMPORTO --data-documento GG/MM/AAAA [--ns-banca CODICE]",
     "stampa le rate del pagamento come NUMERORATA;GG/MM/AAAA;IMPORTO"},
    {"scadenze interroga --interrogazione ID [--storico] [--fornitori]",
     "stampa le scadenze di un'interrogazione salvata come ID;CODICEPERSONA;NUMERODOCUMENTO;DATASCADENZA;IMPORTORATA"},
    {"partitario CONTO [--dal GG/MM/AAAA] [--al GG/MM/AAAA] [--progressivi] [--csv FILE | --xlsx FILE | --pdf FILE]",
     "stampa le righe del partitario del conto (DATA;NREG;DESCRIZIONE;CONTROPARTITA;DARE;AVERE;SALDO)\no le esporta; --progressivi aggiunge i totali precedenti alla data iniziale"},
    {"ritenute calcola --fornitore CODICE --data-fattura GG/MM/AAAA --compensi IMPORTO [--iva IMPORTO] [--rimborsi IMPORTO]\n[--altre-somme IMPORTO] [--perc-imponibile P] [--perc-ritenuta P] [--perc-enasarco P]\n[--data-pagamento GG/MM/AAAA] [--id ID]",
     "calcola la ritenuta d'acconto e stampa il record come COLONNA=valore (non scrive nulla)"},
    {"ritenute giro --data-filtro GG/MM/AAAA",
     "verifica e registra il giro delle ritenute in scadenza di versamento alla data"},
    {"saldo CONTO",
     "stampa il saldo del conto e il suo segno"},
    {"elaborazioni allinea-banche clienti|fornitori",
     "collega a clienti o fornitori la banca con i loro ABI e CAB"},
    {"elaborazioni importa-contropartite FILE [--scrivi-righe-valide]",
     "acquisisce la contropartita abituale dei fornitori dal file (riga di intestazione, poi CODICE;CONTO)"},
    {"elaborazioni allarga-codici --cifre N [--da M]",
     "aggiunge zeri ai codici cliente di M cifre (impostazione CaratteriRiempimentoClienti) in ogni tabella"},
    {"verifica piva|cf|iban [--finestra] (TESTO | --file FILE | --file -)",
     "controlla partite IVA, codici fiscali e IBAN; stampa OK o il motivo"},
};

// A roff line: a leading dot or quote would be read as a request, and a
// backslash as an escape.
QString roff(QString testo)
{
    // Backslashes go first: the other way round, the one just added before a hyphen would be
    // escaped again. "--si" becomes "\-\-si", which prints as plain minus signs that can be copied
    // into a shell.
    testo.replace(u'\\', QStringLiteral("\\e")).replace(u'-', QStringLiteral("\\-"));
    // The zero-width "\&" is added last so that its backslash escapes the replacement above. Only
    // the start of the whole string is checked, so callers must pass a single line.
    if (testo.startsWith(u'.') || testo.startsWith(u'\''))
        testo.prepend(QStringLiteral("\\&"));
    return testo;
}

} // namespace

QString versione()
{
    // The macro must expand to a string literal, because QStringLiteral builds its data at compile
    // time and can't take a variable.
    return QStringLiteral("vartem ") + QStringLiteral(VARTEM_VERSIONE);
}

QString testoAiuto()
{
    QString testo = QStringLiteral("Uso: ") + QString::fromUtf8(kSintassi) + QStringLiteral("\n\nOpzioni:\n");
    // Two blanks, twelve columns and one more blank put the description at column 15, counting
    // from 0.
    for (const Voce& o : kOpzioni)
        testo += QStringLiteral("  ") + QString::fromUtf8(o.sintassi).leftJustified(12) + u' ' + QString::fromUtf8(o.descrizione) + u'\n';
    testo += QStringLiteral("\nComandi:\n");
    for (const Voce& c : kComandi) {
        const QStringList sintassi = QString::fromUtf8(c.sintassi).split(u'\n');
        // continuation lines line up under the command's first argument
        const int rientro = 2 + static_cast<int>(sintassi.first().indexOf(u' ', sintassi.first().indexOf(u' ') + 1)) + 1;
        // The first line gets the two-blank margin and the others the computed indent.
        for (int i = 0; i < sintassi.size(); ++i)
            testo += (i == 0 ? QStringLiteral("  ") : QString(rientro, u' ')) + sintassi[i] + u'\n';
        // Description lines share a fixed margin of six blanks, deeper than the command's two, so
        // commands stand out when scanning the list.
        for (const QString& riga : QString::fromUtf8(c.descrizione).split(u'\n'))
            testo += QStringLiteral("      ") + riga + u'\n';
    }
    return testo;
}

QString paginaManuale()
{
    QString pagina;
    // The version sits inside a quoted argument and roff() leaves double quotes alone, so the
    // version text must not contain one.
    pagina += QStringLiteral(".TH VARTEM 1 \"\" \"") + roff(versione()) + QStringLiteral("\" \"Comandi di Vartem\"\n");
    // This text carries its escape already and must not pass through roff(), which would turn "\-"
    // into a printed backslash and a minus. The "name \- summary" form is what manual indexers
    // such as whatis look for.
    pagina += QStringLiteral(".SH NOME\nvartem \\- clienti, fornitori, prima nota e scadenzario da riga di comando\n");
    pagina += QStringLiteral(".SH SINTASSI\n.B ") + roff(QString::fromUtf8(kSintassi)) + u'\n';
    pagina += QStringLiteral(".SH DESCRIZIONE\nLavora sull'archivio della ditta come le finestre del modulo; termina con stato 0, "
                             "o 1 dopo il messaggio d'errore su standard error.\n");
    pagina += QStringLiteral(".SH OPZIONI\n");
    // After .TP the next line is the tag and the text below it the indented body, so each entry
    // must give exactly one line for the syntax and one for the description.
    for (const Voce& o : kOpzioni)
        pagina += QStringLiteral(".TP\n.B ") + roff(QString::fromUtf8(o.sintassi)) + u'\n' + roff(QString::fromUtf8(o.descrizione)) + u'\n';
    pagina += QStringLiteral(".SH COMANDI\n");
    for (const Voce& c : kComandi) {
        // The breaks are joined into blanks before escaping: a raw one in the syntax would end the
        // .B request and push the remainder into the body, and a continuation line starting with a
        // dot would miss the guard in roff().
        pagina += QStringLiteral(".TP\n.B ") + roff(QString::fromUtf8(c.sintassi).split(u'\n').join(u' ')) + u'\n';
        pagina += roff(QString::fromUtf8(c.descrizione).split(u'\n').join(u' ')) + u'\n';
    }
    return pagina;
}

} // namespace aiuto_vartem
