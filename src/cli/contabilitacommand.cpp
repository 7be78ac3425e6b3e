#include "cli/contabilitacommand.h"

#include <algorithm>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QTextStream>

#include "accounting/core/controlloimportazione.h"
#include "accounting/core/datamodulecontabf.h"
#include "accounting/core/importazioneregistrazioni.h"
#include "accounting/core/incassoscadenza.h"
#include "accounting/core/mostrapartitario.h"
#include "accounting/core/partitario.h"
#include "accounting/windows/stampapartitario.h"
#include "accounts/generaconti.h"
#include "accounting/core/registrazionejson.h"
#include "accounting/core/scrividbregistrazione.h"
#include "cli/anagrafichecommand.h"
#include "common/errors.h"
#include "common/letturacampi.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "duedates/core/datamodulescadpagf.h"
#include "duedates/core/sessioneeditazionescadenze.h"
#include "duedates/core/registrazioniscadenze.h"
#include "masterdata/core/datamodulevartem.h"
#include "session/core/tabxform.h"

int runRegistrazioniCommand(const GlobalOptions& options, const QStringList& arguments)
{
    QStringList rest = arguments;
    const bool protocol = rest.removeAll(QStringLiteral("--protocollo")) > 0;
    if (rest.size() != 2 || rest[0] != QLatin1String("importa"))
        return fail(QStringLiteral("uso: vartem registrazioni importa FILE.json [--protocollo]"));
    QFile file(rest[1]);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("impossibile leggere il file ") + rest[1]);
    std::vector<TRegistrazione> registrations;
    try {
        registrations = leggiRegistrazioniJson(file.readAll());
    } catch (const ErroreOperazione& error) {
        return fail(error.message());
    }
    return withDataModule(options, [&](TDataModuleVartem& dataModule) {
        TDataModuleContabF accounting(dataModule.sessione());
        if (!accounting.connesso())
            return 1;
        // the whole file is checked against the archive before anything is written
        if (const std::optional<QString> difetto = controllaRegistrazioniDaImportare(registrations, accounting))
            return fail(*difetto);
        // the file is one unit of work: all its registrations or none
        QTextStream progress(stderr);
        size_t lastTenth = 0;
        std::vector<RegistrazioneImportata> scritte;
        try {
            scritte = scriviRegistrazioniImportate(accounting, registrations, protocol, [&](size_t fatte, size_t totale) {
                const size_t tenth = fatte * 10 / totale;
                if (totale >= 100 && tenth > lastTenth) {
                    lastTenth = tenth;
                    progress << tenth * 10 << "% " << fatte << '/' << totale << Qt::endl;
                }
            });
        } catch (const ErroreOperazione& error) {
            return fail(error.message());
        } catch (const db::DbError& error) {
            return fail(error.message());
        }
        QStringList written;
        for (const RegistrazioneImportata& scritta : scritte)
            written << QStringLiteral("CODICEINTERNO=%1 NREGISTRAZIONE=%2").arg(scritta.codiceInterno).arg(scritta.numero) +
                    (protocol ? QStringLiteral(" NPROTOCOLLO=%1").arg(scritta.protocollo) : QString());
        QTextStream out(stdout);
        for (const QString& line : written)
            out << line << Qt::endl;
        return 0;
    });
}

int runPartitarioCommand(const GlobalOptions& options, const QStringList& arguments)
{
    const QString uso = QStringLiteral("uso: vartem partitario CONTO [--dal GG/MM/AAAA] [--al GG/MM/AAAA] [--progressivi] "
                                       "[--csv FILE | --xlsx FILE | --pdf FILE]");
    // The account must come first; a leading option means that it was left out.
    if (arguments.isEmpty() || arguments[0].startsWith(QLatin1String("--")))
        return fail(uso);
    QDate dal;
    QDate al;
    bool progressivi = false;
    QString csv;
    QString xlsx;
    QString pdf;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& opzione = arguments[i];
        // An option standing last has no value to read. Its branch is then skipped and the chain
        // ends in the usage error, so the ++i below never runs past the end.
        const bool conValore = i + 1 < arguments.size();
        if (opzione == QLatin1String("--progressivi")) {
            progressivi = true;
        } else if ((opzione == QLatin1String("--dal") || opzione == QLatin1String("--al")) && conValore) {
            const QDate data = QDate::fromString(arguments[++i], QStringLiteral("dd/MM/yyyy"));
            // Also catches dates that are well formed but do not exist, such as 31/02/2024.
            // Without the option the date stays invalid, and it is passed on that way.
            if (!data.isValid())
                return fail(opzione == QLatin1String("--dal") ? QStringLiteral("La data inizio nel filtro partitario non è corretta")
                                                              : QStringLiteral("La data fine nel filtro partitario non è corretta"));
            (opzione == QLatin1String("--dal") ? dal : al) = data;
        } else if (opzione == QLatin1String("--pdf") && conValore && xlsx.isEmpty() && csv.isEmpty()) {
            // The three file options exclude one another, because each branch requires the other
            // two to be empty: "--csv a --pdf b" ends in the usage error. Repeating the same
            // option keeps the last value.
            pdf = arguments[++i];
        } else if (opzione == QLatin1String("--csv") && conValore && xlsx.isEmpty() && pdf.isEmpty()) {
            csv = arguments[++i];
        } else if (opzione == QLatin1String("--xlsx") && conValore && csv.isEmpty() && pdf.isEmpty()) {
            xlsx = arguments[++i];
        } else {
            return fail(uso);
        }
    }
    return withDataModule(options, [&](TDataModuleVartem& dataModule) {
        TCalcolaPartitario calcolo(dataModule.sessione().IBDatabase1());
        calcolo.DataInizio = dal;
        calcolo.DataFine = al;
        calcolo.TotaliIniziali = progressivi;
        TPartitario partitario;
        partitario.Conto = arguments[0];
        // The PDF needs all lines in memory, so this branch calls Calcola without a callback and
        // reads partitario.Righe. The other outputs receive the lines one at a time.
        if (!pdf.isEmpty()) {
            // a print keeps its lines
            calcolo.Calcola(partitario);
            // Tested before the print is set up, so a ledger without lines creates no PDF.
            if (partitario.Righe.empty())
                return fail(QStringLiteral("Non è stato individuato nessun movimento da mostrare nel partitario"));
            TDataModuleContabF contabilita(dataModule.sessione());
            TStampaPartitario stampa(nullptr, contabilita);
            stampa.DataInizio = dal;
            stampa.DataFine = al;
            try {
                if (!stampa.EsportaPdf(partitario, pdf))
                    return fail(QStringLiteral("Impossibile scrivere il file \"%1\"").arg(pdf));
            } catch (const ErroreOperazione& errore) {
                return fail(errore.message());
            }
            QTextStream(stdout) << "RIGHE=" << partitario.NumeroRighe << " FILE=" << pdf << Qt::endl;
            return 0;
        }
        // The spreadsheet is made from a temporary CSV file next to it: "conti.xlsx" goes through
        // "conti.xlsx.csv". With neither option the name stays empty and the lines go to standard
        // output.
        const QString fileCsv = !xlsx.isEmpty() ? xlsx + QStringLiteral(".csv") : csv;
        std::unique_ptr<EsportazioneCsvPartitario> esportazione;
        if (!fileCsv.isEmpty()) {
            esportazione = std::make_unique<EsportazioneCsvPartitario>(fileCsv);
            // Opened before the calculation, so a path that cannot be written fails at once.
            if (!esportazione->apri())
                return fail(QStringLiteral("Impossibile accedere al file \"%1\" in scrittura").arg(fileCsv));
        }
        QTextStream uscita(stdout);
        int righe = 0;
        // Two decimals with a comma and no thousands separator, whatever the locale: 1234.5
        // becomes "1234,50". The comma does not clash with the fields, which are separated by
        // semicolons.
        const auto importo = [](double v) { return QString::number(v, 'f', 2).replace(u'.', u','); };
        calcolo.Calcola(partitario, [&](const TPartitario_Riga& r) {
            // Counted here because in this mode the callback is what shows whether the ledger has
            // any line at all.
            ++righe;
            if (esportazione) {
                // With a file the line goes only there; standard output gets just the closing
                // summary.
                esportazione->riga(r);
                return;
            }
            // the heading only above lines: a ledger without any prints nothing but the error
            if (righe == 1)
                uscita << "DATA;NREG;DESCRIZIONE;CONTROPARTITA;DARE;AVERE;SALDO\n";
            // A line without a valid date keeps its first field, left empty, so the columns stay
            // aligned.
            uscita << (r.DataRegistrazione.isValid() ? r.DataRegistrazione.toString(QStringLiteral("dd/MM/yyyy")) : QString()) << ';'
                   << r.NRegistrazione << ';' << r.DescrizioneOperazione << ';' << r.ControPartita << ';' << importo(r.Dare) << ';'
                   << importo(r.Avere) << ';' << importo(r.SaldoProg) << '\n';
        });
        // The text stream buffers its output. Flushing here puts the lines out before any error
        // message and before the summary, which uses a stream of its own.
        uscita.flush();
        if (righe == 0) {
            // The export file was created before it was known that there were no lines, so it is
            // closed and removed again.
            if (esportazione) {
                esportazione->chiudi();
                QFile::remove(fileCsv);
            }
            return fail(QStringLiteral("Non è stato individuato nessun movimento da mostrare nel partitario"));
        }
        // Closing comes before the conversion, which reads this same file, and its result is
        // tested so that a failed export is not announced as done.
        if (esportazione && !esportazione->chiudi())
            return fail(QStringLiteral("Impossibile accedere al file \"%1\" in scrittura").arg(fileCsv));
        if (!xlsx.isEmpty()) {
            // An empty text means success; otherwise it is the message to show. The temporary CSV
            // is removed in both cases.
            const QString problema = EsportazioneCsvPartitario::convertiInFoglio(fileCsv, xlsx);
            QFile::remove(fileCsv);
            if (!problema.isEmpty())
                return fail(problema);
        }
        // FILE names the file the user asked for, not the temporary CSV. A listing on standard
        // output gets no summary line.
        if (esportazione)
            QTextStream(stdout) << "RIGHE=" << partitario.NumeroRighe << " FILE=" << (xlsx.isEmpty() ? csv : xlsx) << Qt::endl;
        return 0;
    });
}

int runSaldoCommand(const GlobalOptions& options, const QStringList& arguments)
{
    if (arguments.size() != 1)
        return fail(QStringLiteral("uso: vartem saldo CONTO"));
    return withDataModule(options, [&](TDataModuleVartem& dataModule) {
        TDataModuleContabF accounting(dataModule.sessione());
        if (!accounting.connesso())
            return 1;
        // The amount comes with its side as text. An empty side prints the amount alone, without a
        // trailing space. The separators are those of the default locale, unlike the fixed comma
        // of the ledger lines.
        const auto [balance, side] = accounting.SaldoConLato(arguments[0]);
        QTextStream(stdout) << QLocale().toString(balance, 'f', 2) << (side.isEmpty() ? QString() : u' ' + side) << Qt::endl;
        return 0;
    });
}

int runContiCommand(const GlobalOptions& options, const QStringList& arguments)
{
    const QString uso = QStringLiteral("uso: vartem conti genera clienti|fornitori --mastro-conto CODICE --opzione 0|1|2|3\n"
                                       "     vartem conti mastri clienti|fornitori");
    // Whatever is not "clienti" counts as suppliers, so the word must be checked before calling
    // this, as both uses below do.
    const auto soggettoDi = [](const QString& testo) {
        return testo == QLatin1String("clienti") ? TDataModuleVartem::Soggetto::Cliente : TDataModuleVartem::Soggetto::Fornitore;
    };
    // Handled before the option parsing because this form takes no options: any extra argument
    // goes on to the checks below and ends in the usage error.
    if (arguments.size() == 2 && arguments[0] == QLatin1String("mastri")
        && (arguments[1] == QLatin1String("clienti") || arguments[1] == QLatin1String("fornitori"))) {
        return withDataModule(options, [&](TDataModuleVartem& dataModule) {
            QTextStream out(stdout);
            for (const TDataModuleVartem::MastroEConto& mastro : dataModule.MastriEConti(soggettoDi(arguments[1])))
                out << mastro.codice << u'\t' << mastro.testo << Qt::endl;
            return 0;
        });
    }
    QStringList rest = arguments;
    QString mastroEConto;
    // -1 stands for an option that is missing or unreadable; the range test after the loop refuses
    // it.
    qint64 opzione = -1;
    // Options may stand anywhere. Each pair is removed and i stays put, since the next argument
    // has moved into its place. For "genera clienti --mastro-conto X --opzione 1", i reaches 2,
    // both pairs are removed there, and two words are left. An option without a value is never
    // removed, so the size test below refuses it.
    for (int i = 0; i + 1 < rest.size();) {
        if (rest[i] == QLatin1String("--mastro-conto")) {
            mastroEConto = rest[i + 1].trimmed();
            rest.remove(i, 2);
        } else if (rest[i] == QLatin1String("--opzione")) {
            if (!leggiIntero(rest[i + 1], opzione))
                opzione = -1;
            rest.remove(i, 2);
        } else {
            ++i;
        }
    }
    if (rest.size() != 2 || rest[0] != QLatin1String("genera")
        || (rest[1] != QLatin1String("clienti") && rest[1] != QLatin1String("fornitori")) || opzione < 0 || opzione > 3)
        return fail(uso);
    if (mastroEConto.isEmpty())
        return fail(QStringLiteral("Specificare un Mastro e Conto"));
    return withDataModule(options, [&](TDataModuleVartem& dataModule) {
        // only the choices the window offers for that kind of subject
        const std::vector<TDataModuleVartem::MastroEConto> mastri = dataModule.MastriEConti(soggettoDi(rest[1]));
        // The code must be one of those that "conti mastri" lists for the same kind of subject; if
        // not, the error lists the codes allowed.
        if (std::none_of(mastri.begin(), mastri.end(), [&](const auto& m) { return m.codice == mastroEConto; })) {
            QStringList codici;
            for (const TDataModuleVartem::MastroEConto& mastro : mastri)
                codici << mastro.codice;
            return fail(QStringLiteral("Mastro e Conto %1 non previsto per i %2 (ammessi: %3)")
                            .arg(mastroEConto.left(20), rest[1], codici.isEmpty() ? QStringLiteral("nessuno") : codici.join(QStringLiteral(", "))));
        }
        TTabXForm& session = dataModule.sessione();
        GeneraConti genera(session.IBDatabase1(), session.messages());
        QTextStream err(stderr);
        GeneraConti::Avanzamento avanzamento;
        avanzamento.inizio = [&err](const QString& titolo) { err << titolo << Qt::endl; };
        // Starts below any real percentage so that the first record always prints a line, even at
        // 0%.
        int ultimo = -1;
        avanzamento.record = [&](int i, int n, const QString& etichetta) {
            // Prints only when the rounded percentage changes. With 1000 records, records 1 to 4
            // round to 0 and give one line, and record 5 (0.5) rounds to 1 and gives the next. The
            // last record prints even if 100 was already shown.
            const int percento = static_cast<int>(std::lround(100.0 * i / n));
            if (percento != ultimo || i == n) {
                err << percento << "% " << etichetta << Qt::endl;
                ultimo = percento;
            }
            return true;
        };
        // The cast relies on the earlier test that keeps opzione between 0 and 3.
        const bool riuscita = genera.esegui(rest[1] == QLatin1String("clienti") ? GeneraConti::Soggetti::Clienti
                                                                                 : GeneraConti::Soggetti::Fornitori,
                                            mastroEConto, static_cast<GeneraConti::Opzione>(opzione), avanzamento);
        QTextStream out(stdout);
        // The summary is printed after a failed run too; only the exit status tells the two apart.
        for (const QString& riga : genera.riepilogo())
            out << riga << Qt::endl;
        return riuscita ? 0 : 1;
    });
}

int runIncassiCommand(const GlobalOptions& options, const QStringList& arguments, int tipo)
{
    // tipo 1 means payments to suppliers; any other value means collections from customers. It
    // also picks the subject and the default causale further down.
    const QString comando = tipo == 1 ? QStringLiteral("pagamenti") : QStringLiteral("incassi");
    const QString uso = QStringLiteral("uso: vartem ") + comando +
        QStringLiteral(" registra --scadenza ID [--data GG/MM/AAAA] [--causale-pagamento CODICE]");
    if (arguments.isEmpty() || arguments[0] != QLatin1String("registra"))
        return fail(uso);
    QString chiave;
    QString data;
    QString causale;
    std::optional<QString> causaleIndicata;
    // Arguments after "registra" are read as name and value pairs, so a name without a value ends
    // in the usage error. When a name is repeated the last value counts.
    for (int i = 1; i < arguments.size(); i += 2) {
        if (i + 1 >= arguments.size())
            return fail(uso);
        const QString& nome = arguments[i];
        const QString& valore = arguments[i + 1];
        if (nome == QLatin1String("--scadenza"))
            chiave = valore;
        else if (nome == QLatin1String("--data"))
            data = valore;
        else if (nome == QLatin1String("--causale-pagamento"))
            causaleIndicata = valore;
        else
            return fail(uso);
    }
    bool intera = false;
    // Without --scadenza the text is empty and the conversion fails, so that case gets the same
    // message. Parsing in 64 bits lets 3000000000 be read and then refused as too large, rather
    // than cut down by the later cast to 32 bits.
    const qint64 codiceScadenza = chiave.toLongLong(&intera);
    if (!intera || codiceScadenza <= 0 || codiceScadenza > std::numeric_limits<int32_t>::max())
        return fail(QStringLiteral("la scadenza deve essere il codice interno di una scadenza (numero intero positivo)"));
    const TipoSoggetto soggetto = tipo == 1 ? TipoSoggetto::Fornitore : TipoSoggetto::Cliente;
    return withDataModule(options, [&](TDataModuleVartem& dataModule) {
        TTabXForm& sessione = dataModule.sessione();
        TDataModuleContabF accounting(sessione);
        if (!accounting.connesso())
            return 1;
        IncassoScadenza incasso(accounting, soggetto);
        QString esclusa;
        const std::optional<ScadenzaDaContabilizzare> scadenza = incasso.leggi(static_cast<int32_t>(codiceScadenza), esclusa);
        // There are two separate refusals: no result means that the due date does not exist, while
        // a text in esclusa gives the reason why an existing one cannot be registered.
        if (!scadenza)
            return fail(QStringLiteral("la scadenza %1 non esiste").arg(codiceScadenza));
        if (!esclusa.isEmpty())
            return fail(esclusa);
        // The optional tells "not given" from "given empty": a value from the command line wins
        // even when empty, and only its absence brings in the session parameter.
        causale = causaleIndicata.value_or(sessione.ValoreTabX(tipo == 1 ? QStringLiteral("CausalePagPagFor")
                                                                       : QStringLiteral("CausalePagIncCli"),
                                                              false));
        // Without --data the registration takes the due date's own date. The C locale keeps the
        // digits plain on every system, since the date is passed on as text.
        if (data.isEmpty())
            data = QLocale::c().toString(scadenza->DataScad, QStringLiteral("dd/MM/yyyy"));
        // the command itself is the confirmation of a paid due date; an
        // unpaid one still asks (answered by --si)
        const std::optional<int32_t> registrazione = incasso.contabilizza(*scadenza, causale, data, false);
        // No value means that nothing was registered, so no result line is printed.
        if (!registrazione)
            return 1;
        // contabilizza hands back only the internal code; the registration number is read from
        // PNOTA by that key.
        const QVariant numero = db::Query::selectValue(sessione.IBTransaction1(),
                                                       QStringLiteral("SELECT NREGISTRAZIONE FROM PNOTA WHERE CODICEINTERNO = :K"),
                                                       {{QStringLiteral("K"), int64_t(*registrazione)}});
        QTextStream(stdout) << "CODICEINTERNO=" << *registrazione << " NREGISTRAZIONE=" << numero.toLongLong() << Qt::endl;
        return 0;
    });
}

namespace {

// "Segna Insoluto" (2) and "Segna pag. insoluto" (3) of the due-date
// session window, on one customer due date.
int segnaInsoluto(const GlobalOptions& options, const QStringList& arguments, int pagato)
{
    // The first argument is put into the usage text, so the same function names "segna" or
    // "segna-pagato", whichever was typed.
    const QString uso = QStringLiteral("uso: vartem insoluti %1 --scadenza ID").arg(arguments.value(0));
    if (arguments.size() != 3 || arguments[1] != QLatin1String("--scadenza"))
        return fail(uso);
    bool intera = false;
    // The same limits as for collections: a whole number from 1 to the 32-bit maximum, since the
    // code is cast to int32_t below.
    const qint64 codice = arguments[2].toLongLong(&intera);
    if (!intera || codice <= 0 || codice > std::numeric_limits<int32_t>::max())
        return fail(QStringLiteral("la scadenza deve essere il codice interno di una scadenza (numero intero positivo)"));
    return withDataModule(options, [&](TDataModuleVartem& dataModule) {
        TDataModuleScadPagF scadenze(dataModule.sessione());
        try {
            // pagato is the state to write, 2 or 3 as chosen by runInsolutiCommand. A refusal
            // arrives as ErroreOperazione, and then the result line is not printed.
            SessioneEditazioneScadenze::assegnaStatoAllaScadenza(scadenze, 0, static_cast<int32_t>(codice), pagato);
        } catch (const ErroreOperazione& errore) {
            return fail(errore.message());
        }
        QTextStream(stdout) << "SCADENZA=" << codice << " PAGATO=" << pagato << Qt::endl;
        return 0;
    });
}

} // namespace

int runInsolutiCommand(const GlobalOptions& options, const QStringList& arguments)
{
    // The two marking commands leave here, before the checks below, because they take exactly one
    // option and no date.
    if (!arguments.isEmpty() && arguments[0] == QLatin1String("segna"))
        return segnaInsoluto(options, arguments, 2);
    if (!arguments.isEmpty() && arguments[0] == QLatin1String("segna-pagato"))
        return segnaInsoluto(options, arguments, 3);
    const QString uso = QStringLiteral("uso: vartem insoluti registra --scadenza ID [--data GG/MM/AAAA]\n"
                                       "     vartem insoluti segna --scadenza ID\n"
                                       "     vartem insoluti segna-pagato --scadenza ID");
    // "registra" plus pairs always makes an odd count: "registra --scadenza 12" has three
    // arguments, while a missing value leaves two and is refused.
    if (arguments.size() % 2 != 1 || arguments.isEmpty() || arguments[0] != QLatin1String("registra"))
        return fail(uso);
    QString chiave;
    QString data;
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == QLatin1String("--scadenza"))
            chiave = arguments[i + 1];
        else if (arguments[i] == QLatin1String("--data"))
            data = arguments[i + 1];
        else
            return fail(uso);
    }
    bool intera = false;
    const qint64 codice = chiave.toLongLong(&intera);
    if (!intera || codice <= 0 || codice > std::numeric_limits<int32_t>::max())
        return fail(QStringLiteral("la scadenza deve essere il codice interno di una scadenza (numero intero positivo)"));
    // Without --data the registration is dated today, unlike collections and payments, which fall
    // back on the due date.
    QDate giorno = QDate::currentDate();
    if (!data.isEmpty()) {
        const std::optional<QDate> letta = leggiData(data);
        // Only the first 40 characters of the rejected text are repeated in the message.
        if (!letta)
            return fail(QStringLiteral("data non valida: ") + data.left(40));
        giorno = *letta;
    }
    return withDataModule(options, [&](TDataModuleVartem& dataModule) {
        TTabXForm& sessione = dataModule.sessione();
        TDataModuleContabF accounting(sessione);
        if (!accounting.connesso())
            return 1;
        TDataModuleScadPagF scadenze(sessione);
        // nobody else's session may hold it, nor its merged instalments
        const QString testoChiave = QString::number(codice);
        // A false result ends the command before anything is prepared. The second call, with
        // false, is made only after the first has succeeded.
        if (!scadenze.CheckLockScadCli(testoChiave, true))
            return fail(TDataModuleScadPagF::testoScadenzeInEditazione());
        scadenze.CheckLockScadCli(testoChiave, false);
        RegistrazioniScadenze registrazioni(scadenze, accounting, 0);
        auto preparato = registrazioni.preparaInsoluto(static_cast<int32_t>(codice));
        // preparaInsoluto returns either a refusal text or the registrations ready to write. The
        // text is tested first, so the std::get below always finds the other alternative.
        if (const QString* rifiuto = std::get_if<QString>(&preparato)) {
            // the window's first step has its own command
            const bool daSegnare = rifiuto->contains(QLatin1String("non risulta insoluta"));
            // The hint depends on the wording of the refusal: if that phrase changes where the
            // text is made, the refusal is still shown but the hint disappears.
            return fail(daSegnare ? *rifiuto + QStringLiteral(" (segnarla prima con: vartem insoluti segna --scadenza %1)").arg(codice)
                                  : *rifiuto);
        }
        RegistrazioniInsoluto& insoluto = std::get<RegistrazioniInsoluto>(preparato);
        try {
            // insoluto is a reference into preparato, so the loop below prints the same
            // registrations that were handed to scrivi.
            registrazioni.scrivi(insoluto, giorno);
        } catch (const ErroreOperazione& errore) {
            return fail(errore.message());
        }
        QTextStream out(stdout);
        // One line for each registration, since a single unpaid due date may produce several.
        for (const TRegistrazione& r : insoluto.registrazioni)
            out << "CODICEINTERNO=" << r.PNota.CODICEINTERNO << " NREGISTRAZIONE=" << r.PNota.NREGISTRAZIONE << Qt::endl;
        return 0;
    });
}
