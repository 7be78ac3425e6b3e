#include "cli/anagrafichecommand.h"

#include <QFileInfo>
#include <QTextStream>

#include "common/errors.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/firebirdclient.h"
#include "entry/callchain.h"
#include "masterdata/core/datamodulevartem.h"
#include "session/core/tabxform.h"

int fail(const QString& message)
{
    QTextStream(stderr) << "Errore: " << message << Qt::endl;
    return 1;
}

namespace {

// Matches the exact lower-case words only. On false soggetto is left unset, so callers must return
// before reading it.
bool parseSubject(const QString& text, TDataModuleVartem::Soggetto& soggetto)
{
    if (text == QLatin1String("cliente"))
        soggetto = TDataModuleVartem::Soggetto::Cliente;
    else if (text == QLatin1String("fornitore"))
        soggetto = TDataModuleVartem::Soggetto::Fornitore;
    else
        return false;
    return true;
}

} // namespace

namespace {

// Milliseconds, so a command waits up to 8 seconds for its turn on the files.
constexpr int kAttesaFileInUsoMs = 8000;

} // namespace

int withDataModule(const GlobalOptions& options, const std::function<int(TDataModuleVartem&)>& work)
{
    // only "archivio crea" makes archives: a local path must name one
    const bool percorsoLocale = !options.archivio.isEmpty() && !options.archivio.contains(u':');
    // A path with a colon skips this test, because in Firebird's host:path form the file lies on
    // another machine and cannot be looked up here.
    if (percorsoLocale && !QFileInfo::exists(options.archivio))
        return fail(QStringLiteral("l'archivio %1 non esiste (per crearlo: vartem archivio crea %1)").arg(options.archivio));
    try {
        CallChain::Options chainOptions;
        chainOptions.archivio = options.archivio;
        // several commands on one machine take the local files in turn
        chainOptions.attesaSeInUsoMs = kAttesaFileInUsoMs;
        auto chain = CallChain::avvia(options.utente, chainOptions);
        db::restoreDefaultTerminationSignal();
        // without the user or the archive nothing is done: the session has
        // said why
        if (!chain->sessione().IBDatabaseUser().isConnected())
            return 1;
        if (!chain->sessione().IBDatabase1().isConnected()) {
            // the session said it failed; which archive, and from where
            if (chain->sessione().archivioInUso())
                return 1;
            if (!options.archivio.isEmpty())
                return fail(QStringLiteral("archivio indicato con --archivio: %1").arg(options.archivio));
            const QString parametro = chain->sessione().GetV(QStringLiteral("Archivio")).trimmed();
            return fail(QStringLiteral("archivio del parametro \"Archivio\" dell'utente %1: %2")
                            .arg(options.utente)
                            .arg(parametro.isEmpty() ? QStringLiteral("(vuoto; indicare l'archivio con --archivio PERCORSO)")
                                                     : parametro));
        }
        // The handlers below also cover exceptions thrown by the work itself. The data module
        // belongs to the chain, which ends with this block, so the work must not keep a reference
        // to it.
        return work(chain->dataModule());
    } catch (const db::DbError& error) {
        return fail(QStringLiteral("Errore interno: ") + error.message());
    } catch (const ErroreConversione& error) {
        return fail(error.message());
    }
}

int runCodiceCommand(const GlobalOptions& options, const QStringList& arguments)
{
    TDataModuleVartem::Soggetto soggetto;
    // The size test has to come first: it is what makes reading arguments[0] and arguments[1]
    // valid.
    if (arguments.size() < 2 || arguments[0] != QLatin1String("nuovo") || !parseSubject(arguments[1], soggetto))
        return fail(QStringLiteral("uso: vartem codice nuovo cliente|fornitore [--range K]"));
    int range = 0;
    // Either two arguments or exactly four are accepted: "nuovo cliente --range" has three and
    // falls through to the usage error.
    if (arguments.size() == 4 && arguments[2] == QLatin1String("--range")) {
        bool ok = false;
        range = arguments[3].toInt(&ok);
        // toInt yields 0 for text such as "abc", which would pass as a valid range, so ok is
        // tested as well.
        if (!ok || range < 0 || range > 3)
            return fail(QStringLiteral("il range deve essere un numero da 0 a 3"));
    } else if (arguments.size() != 2) {
        return fail(QStringLiteral("uso: vartem codice nuovo cliente|fornitore [--range K]"));
    }
    return withDataModule(options, [&](TDataModuleVartem& dataModule) {
        const QString code = dataModule.NuovoCodiceTipo(soggetto, range);
        // An empty code is how NuovoCodiceTipo reports failure; it must not reach standard output
        // as a blank result.
        if (code.isEmpty())
            return fail(QStringLiteral("Operazione fallita (impossibile determinare il nuovo codice)"));
        QTextStream(stdout) << code << Qt::endl;
        return 0;
    });
}

int runCampoCommand(const GlobalOptions& options, const QStringList& arguments)
{
    TDataModuleVartem::Soggetto soggetto;
    if (arguments.size() != 3 || !parseSubject(arguments[0], soggetto))
        return fail(QStringLiteral("uso: vartem campo cliente|fornitore CODICE COLONNA"));
    return withDataModule(options, [&](TDataModuleVartem& dataModule) {
        // The column is tested before decoding, so an unknown name gives an error that names the
        // table searched.
        if (!dataModule.ColonnaDecodificabile(soggetto, arguments[2]))
            return fail(QStringLiteral("la colonna %1 non esiste nella tabella %2")
                            .arg(arguments[2], TDataModuleVartem::tabella(soggetto)));
        QTextStream(stdout) << dataModule.DecodificaCampo(soggetto, arguments[1], arguments[2]) << Qt::endl;
        return 0;
    });
}
