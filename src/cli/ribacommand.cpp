#include "cli/ribacommand.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

#include <QSet>

#include <QFileInfo>
#include <QTextStream>

#include "cli/anagrafichecommand.h"
#include "common/errors.h"
#include "common/formatoitaliano.h"
#include "common/letturacampi.h"
#include "db/transaction.h"
#include "duedates/core/datamodulescadpagf.h"
#include "duedates/core/flussoriba.h"
#include "duedates/core/flussosdd.h"
#include "duedates/core/interrogazioniscadenze.h"
#include "duedates/core/scadenzedaesportare.h"
#include "duedates/core/sessioneeditazionescadenze.h"
#include "masterdata/core/datamodulevartem.h"
#include "session/core/erroreoperatore.h"
#include "session/core/tabxform.h"

namespace {

// Prints each report on stderr in one of three forms: a non-standard record layout, a general
// message when neither customer nor document is known, or a message with the document, customer
// and instalment it concerns.
void stampaSegnalazioni(const QString& titolo, const ArrayOfSegnalazioniScad& segnalazioni)
{
    QTextStream err(stderr);
    for (const TSegnalazioniScad& s : segnalazioni)
        if (s.tracciato)
            err << "Tracciato non standard: " << s.messaggio << Qt::endl;
        else if (s.codiceCliente.isEmpty() && s.numeroDocumento.isEmpty())
            err << titolo << ": " << s.messaggio << (s.bloccante ? " (BLOCCANTE)" : "") << Qt::endl;
        else
            err << titolo << ": " << formato_italiano::data(s.dataDocumento) << " N° " << s.numeroDocumento << " cliente "
            << s.codiceCliente << " rata " << s.numeroRata << ": " << s.messaggio << (s.bloccante ? " (BLOCCANTE)" : "") << Qt::endl;
}

// The options of an export: the due dates (a saved query, or an own bank
// and a list of keys), the file, and the flags each command knows.
struct OpzioniEsportazione {
    // Either interrogazione is given, or nsBanca together with elenco; leggiOpzioni enforces it.
    // All are kept as typed and converted to numbers later, in apri.
    QString interrogazione, nsBanca, elenco, file;
    std::map<QString, QString> valori;  // the command's own options with a value
    QSet<QString> segnalate;            // the flags given
};

// Returns nothing when the words don't fit, and the caller then prints the usage text. conValore
// and flag name the options that belong to the calling command.
std::optional<OpzioniEsportazione> leggiOpzioni(QStringList resto, const QStringList& conValore, const QStringList& flag)
{
    OpzioniEsportazione o;
    // Flags are taken out first, wherever they stand, so that what remains is pairs of name and
    // value. From "--file a.txt --sovrascrivi --data 01/02/2024" four words are left, that is two
    // pairs.
    for (const QString& f : flag)
        if (resto.removeAll(f) > 0)
            o.segnalate.insert(f);
    if (resto.size() % 2 != 0)
        return std::nullopt;
    for (int i = 0; i < resto.size(); i += 2) {
        const QString& nome = resto[i];
        // The options common to both commands point at their own field; a null pointer means the
        // name must be one of the command's own, or the words are refused.
        QString* destinazione = nome == QLatin1String("--interrogazione") ? &o.interrogazione
            : nome == QLatin1String("--ns-banca")                       ? &o.nsBanca
            : nome == QLatin1String("--scadenze")                       ? &o.elenco
            : nome == QLatin1String("--file")                           ? &o.file
                                                                        : nullptr;
        if (destinazione)
            *destinazione = resto[i + 1];
        else if (conValore.contains(nome))
            o.valori[nome] = resto[i + 1];
        else
            return std::nullopt;
    }
    // The two sides are equal when neither source is complete or when both are, and both cases are
    // refused. With only a query the left side is false and the right side true, so it passes.
    if (o.file.isEmpty() || o.interrogazione.isEmpty() == (o.nsBanca.isEmpty() || o.elenco.isEmpty()))
        return std::nullopt;
    return o;
}

// Where the file goes: an existing folder, and an existing file only when
// it may be overwritten. The refusal, else nothing.
std::optional<QString> rifiutoDestinazione(const OpzioniEsportazione& o)
{
    // The path is made absolute first, so a bare file name is checked against the current folder.
    if (!QFileInfo(QFileInfo(o.file).absolutePath()).isDir())
        return QStringLiteral("Il percorso impostato non esiste");
    if (QFileInfo::exists(o.file) && !o.segnalate.contains(QStringLiteral("--sovrascrivi")))
        return QStringLiteral("il file di destinazione %1 è già esistente (per sovrascriverlo: --sovrascrivi)").arg(o.file);
    return std::nullopt;
}

// The due dates an export names, in their own session.
std::optional<QString> apri(ScadenzeDaEsportare& daEsportare, const OpzioniEsportazione& o)
{
    bool ok = false;
    if (!o.interrogazione.isEmpty()) {
        const int id = o.interrogazione.toInt(&ok);
        return ok ? daEsportare.apriInterrogazione(id) : QStringLiteral("Nessuna interrogazione selezionata");
    }
    const int banca = o.nsBanca.toInt(&ok);
    if (!ok)
        return QStringLiteral("Attenzione: ns. banca non codificata");
    std::vector<int32_t> chiavi;
    for (const QString& parte : o.elenco.split(u',', Qt::SkipEmptyParts)) {
        const int chiave = parte.trimmed().toInt(&ok);
        if (!ok || chiave <= 0)
            return QStringLiteral("scadenza non valida: ") + parte.left(20);
        chiavi.push_back(chiave);
    }
    return daEsportare.apriScadenze(banca, chiavi);
}

// Tells three cases apart: an absent option gives an invalid date and no error, a readable one
// gives its date, and an unreadable one gives nothing and fills errore.
std::optional<QDate> dataOpzione(const OpzioniEsportazione& o, const QString& nome, QString& errore)
{
    const QString testo = o.valori.count(nome) ? o.valori.at(nome) : QString();
    if (testo.isEmpty())
        return QDate();
    const std::optional<QDate> letta = leggiData(testo);
    if (!letta)
        errore = QStringLiteral("data non valida: ") + testo.left(40);
    return letta;
}

// What a bank-file command knows besides the due dates and the file.
struct ComandoEsportazione {
    QString uso;
    QString opzioneData;       // the option with the file's date
    bool dataObbligatoria = false;
    QStringList flag;
};
using ScritturaFile = std::function<int(TTabXForm& sessione, TDataModuleScadPagF& scadenze, ScadenzeDaEsportare& daEsportare,
                                        const OpzioniEsportazione& o, const QDate& data)>;

// The steps every bank file shares: the options, the date, the target, the
// session of the due dates; the file itself is `scrivi`'s.
int esportaScadenze(const GlobalOptions& options, const QStringList& arguments, const ComandoEsportazione& comando,
                    const ScritturaFile& scrivi)
{
    QStringList resto = arguments;
    if (resto.isEmpty() || resto.takeFirst() != QLatin1String("esporta"))
        return fail(comando.uso);
    const std::optional<OpzioniEsportazione> o = leggiOpzioni(resto, {comando.opzioneData}, comando.flag);
    if (!o)
        return fail(comando.uso);
    QString errore;
    const QDate data = dataOpzione(*o, comando.opzioneData, errore).value_or(QDate());
    if (!errore.isEmpty())
        return fail(errore);
    if (comando.dataObbligatoria && !data.isValid())
        return fail(comando.uso);
    if (const std::optional<QString> rifiuto = rifiutoDestinazione(*o))
        return fail(*rifiuto);
    return withDataModule(options, [&](TDataModuleVartem& dataModule) {
        TTabXForm& sessione = dataModule.sessione();
        TDataModuleScadPagF scadenze(sessione);
        try {
            ScadenzeDaEsportare daEsportare(sessione, scadenze);
            if (const std::optional<QString> rifiuto = apri(daEsportare, *o))
                return fail(*rifiuto);
            return scrivi(sessione, scadenze, daEsportare, *o, data);
        } catch (const ErroreOperazione& errore) {
            return fail(errore.message());
        }
    });
}

} // namespace

// Collects the bank-code reports first and writes the file only if they allow it. Marking comes
// last, so a stopped export leaves the due dates unmarked.
int runRibaCommand(const GlobalOptions& options, const QStringList& arguments)
{
    const ComandoEsportazione comando{
        QStringLiteral("uso: vartem riba esporta (--interrogazione ID | --ns-banca CODICE --scadenze ID[,ID...]) "
                       "--file FILE [--data GG/MM/AAAA] [--segna-emesse] [--correggi-abi] [--sovrascrivi]"),
        QStringLiteral("--data"), false,
        {QStringLiteral("--segna-emesse"), QStringLiteral("--correggi-abi"), QStringLiteral("--sovrascrivi")}};
    return esportaScadenze(options, arguments, comando, [](TTabXForm& sessione, TDataModuleScadPagF& scadenze,
                                                          ScadenzeDaEsportare& daEsportare, const OpzioniEsportazione& o,
                                                          const QDate& data) {
        // The date is optional for receipts; today stands in when it is missing.
        const QDate giorno = data.isValid() ? data : QDate::currentDate();
        const int codiceSessione = daEsportare.sessione().codice();
        const ArrayOfInteger chiavi = LetturaRicevute::chiavi(sessione, codiceSessione);
        ArrayOfSegnalazioniScad segnalazioni;
        scadenze.CheckRiBa(daEsportare.codiceBanca(), codiceSessione, chiavi, segnalazioni);
        stampaSegnalazioni(QStringLiteral("Errori ABI - CAB"), segnalazioni);
        const bool bloccante = std::any_of(segnalazioni.begin(), segnalazioni.end(), [](const TSegnalazioniScad& s) { return s.bloccante; });
        // an unpaid receipt presented again is told and goes in the file
        const bool avvisiAbi = std::any_of(segnalazioni.begin(), segnalazioni.end(),
                                           [](const TSegnalazioniScad& s) { return s.avvisoAbi(); });
        // A blocking report stops the export whatever the options say. ABI warnings stop it only
        // without --correggi-abi, and the message names that option.
        if (bloccante || (avvisiAbi && !o.segnalate.contains(QStringLiteral("--correggi-abi"))))
            return fail(bloccante ? QStringLiteral("errori bloccanti: nessun file scritto")
                                  : QStringLiteral("avvisi sui codici ABI: nessun file scritto (per la correzione automatica: --correggi-abi)"));
        ArrayOfSegnalazioniScad discrepanze;
        // These differences are printed but never stop the file, unlike the reports above.
        scadenze.CheckDiscrepanzeDatiBancari(codiceSessione, chiavi, discrepanze);
        stampaSegnalazioni(QStringLiteral("Errori banche"), discrepanze);
        const ImpostazioniRiba impostazioni = ImpostazioniRiba::leggi(sessione);
        LetturaRicevute lettura(sessione, codiceSessione);
        // Returns the keys of the exported receipts; the marking and the count below use these,
        // not the list read at the start.
        const ArrayOfInteger esportate =
            FlussoRiba(impostazioni, CedenteRiba::leggi(sessione), daEsportare.banca(), giorno).esporta(lettura, o.file);
        if (o.segnalate.contains(QStringLiteral("--segna-emesse")))
            daEsportare.segnaEmesse(esportate);
        QTextStream(stdout) << "RICEVUTE=" << esportate.size() << " FILE=" << o.file << Qt::endl;
        return 0;
    });
}

// Differs from the receipts in that the debit date is mandatory and that no option gets past a
// report.
int runSddCommand(const GlobalOptions& options, const QStringList& arguments)
{
    const ComandoEsportazione comando{
        QStringLiteral("uso: vartem sdd esporta (--interrogazione ID | --ns-banca CODICE --scadenze ID[,ID...]) "
                       "--file FILE --data-addebito GG/MM/AAAA [--segna-emesse] [--sovrascrivi]"),
        QStringLiteral("--data-addebito"), true, {QStringLiteral("--segna-emesse"), QStringLiteral("--sovrascrivi")}};
    return esportaScadenze(options, arguments, comando, [](TTabXForm& sessione, TDataModuleScadPagF&, ScadenzeDaEsportare& daEsportare,
                                                          const OpzioniEsportazione& o, const QDate& addebito) {
        const std::vector<sdd::Addebito> addebiti = sdd::leggiAddebiti(sessione, daEsportare.sessione().codice());
        const sdd::FlussoSdd flusso = sdd::flussoDellaSessione(sessione, daEsportare.banca(), addebito, QDateTime::currentDateTime());
        const ArrayOfSegnalazioniScad segnalazioni = flusso.controlla(addebiti, QDate::currentDate());
        stampaSegnalazioni(QStringLiteral("Errori SDD"), segnalazioni);
        // Any report stops the file here, whether or not it is flagged as blocking.
        if (!segnalazioni.empty())
            return fail(QStringLiteral("errori bloccanti: nessun file scritto"));
        flusso.scrivi(addebiti, o.file);
        // Comes after the write, so an exception while writing leaves the first collections
        // unrecorded. It does not depend on --segna-emesse.
        sdd::FlussoSdd::registraPrimiIncassi(sessione, addebiti);
        // The keys come from the same debits that were written, so the marks match the file.
        if (o.segnalate.contains(QStringLiteral("--segna-emesse")))
            daEsportare.segnaEmesse(sdd::chiavi(addebiti));
        QTextStream(stdout) << "ADDEBITI=" << addebiti.size() << " FILE=" << o.file << Qt::endl;
        return 0;
    });
}
