#include "cli/archiviocommand.h"

#include <optional>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include "cli/anagrafichecommand.h"
#include "company/archivionuovo.h"
#include "company/verificaarchivio.h"
#include "company/verificapagine.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/firebirdclient.h"
#include "schema/archiveschema.h"
#include "common/errors.h"
#include "schema/demo/demoarchive.h"
#include "session/core/tabxform.h"
#include "masterdata/core/datamodulevartem.h"

namespace {

// Status 2 marks a wrong command line, apart from the 1 that fail returns for a command that could
// not do its work.
int usage()
{
    QTextStream(stderr) << "Uso: vartem archivio crea PERCORSO [--demo] [--clienti N] [--fornitori N] "
                           "[--scadenze N] [--registrazioni N]\n"
                           "     vartem archivio verifica [PERCORSO] [--ripara]"
                        << Qt::endl;
    return 2;
}

// Takes the option's value and moves i onto it, so the caller's loop continues after it: with
// "--clienti 50" at i = 2 it reads arguments[3], leaves i at 3, and the loop goes on at 4. A
// missing, non-numeric or negative value returns false and leaves out unchanged; zero is accepted.
bool readCount(const QStringList& arguments, qsizetype& i, int& out)
{
    if (i + 1 >= arguments.size())
        return false;
    bool ok = false;
    const int value = arguments[++i].toInt(&ok);
    if (!ok || value < 0)
        return false;
    out = value;
    return true;
}

// Lists every breach of the archive's books, then what the engine's check
// of its pages found (with --ripara after the engine's mend); status 1 when
// there is a breach or the pages could not be checked.
int verifica(GlobalOptions options, const QStringList& arguments)
{
    bool ripara = false;
    bool percorso = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--ripara"))
            ripara = true;
        else if (!percorso && !arguments[i].startsWith(QLatin1String("--")))
            options.archivio = arguments[i], percorso = true;
        else
            return usage();
    }
    // the engine's check of the pages needs the archive to itself and sees
    // it as it was left: first, with only the session's opening before it
    db::ConnectionParams archivio;
    const int aperto = withDataModule(options, [&](TDataModuleVartem& dataModule) {
        archivio = dataModule.sessione().IBDatabase1().params();
        return 0;
    });
    if (aperto != 0)
        return aperto;
    QTextStream(stderr) << "Controllo: " << VerificaPagine::kControllo << Qt::endl;
    EsitoVerificaPagine pagine;
    // another program of the machine may share the archive: its books are
    // checked all the same, the pages' check is told as not done
    std::optional<QString> pagineNonControllate;
    try {
        pagine = VerificaPagine::esegui(archivio, ripara);
    } catch (const db::DbError& errore) {
        pagineNonControllate = QStringLiteral("controllo delle pagine dell'archivio non eseguito (l'archivio va chiuso negli altri "
                                              "programmi): ") +
            errore.message();
    }
    std::size_t violazioni = 0;
    QTextStream out(stdout);
    const int esitoConti = withDataModule(options, [&](TDataModuleVartem& dataModule) {
        QTextStream err(stderr);
        VerificaArchivio verifica(dataModule.sessione().IBDatabase1());
        const std::vector<ViolazioneArchivio> trovate =
            verifica.esegui([&err](const QString& controllo) { err << "Controllo: " << controllo << Qt::endl; });
        for (const ViolazioneArchivio& violazione : trovate)
            out << violazione.controllo << ": " << violazione.riga << ": " << violazione.dettaglio << Qt::endl;
        if (trovate.empty())
            out << "Nessuna violazione: i conti dell'archivio sono coerenti" << Qt::endl;
        for (const auto& [sessione, registrazioni] : verifica.inSessioni())
            out << "In sospeso: " << registrazioni.size() << " registrazioni della sessione di editazione scadenze " << sessione
                << " non ancora salvata (riprendere la sessione e chiuderla salvando)" << Qt::endl;
        violazioni = trovate.size();
        return 0;
    });
    if (esitoConti != 0)
        return esitoConti;
    if (pagineNonControllate)
        return fail(*pagineNonControllate);
    for (const ViolazioneArchivio& violazione : pagine.errori)
        out << violazione.controllo << ": " << violazione.riga << ": " << violazione.dettaglio << Qt::endl;
    for (const QString& avviso : pagine.avvisi)
        out << "Avviso: " << avviso << Qt::endl;
    if (pagine.errori.empty())
        out << VerificaPagine::kControllo << (ripara ? ": riparate, nessun errore" : ": nessun errore") << Qt::endl;
    else if (!ripara)
        out << "Per far riparare le pagine al motore di Firebird, con l'archivio chiuso negli altri programmi: "
               "vartem archivio verifica --ripara"
            << (percorso ? QStringLiteral(" ") + options.archivio : QString()) << Qt::endl;
    violazioni += pagine.errori.size();
    if (violazioni == 0)
        return 0;
    out << (violazioni == 1 ? QStringLiteral("1 violazione trovata") : QStringLiteral("%1 violazioni trovate").arg(violazioni))
        << Qt::endl;
    return 1;
}

} // namespace

int runArchivioCommand(const GlobalOptions& options, const QStringList& arguments)
{
    // Tested before the size check below, because "verifica" is valid without a path while "crea"
    // needs one.
    if (!arguments.isEmpty() && arguments[0] == QLatin1String("verifica"))
        return verifica(options, arguments);
    if (arguments.size() < 2 || arguments[0] != QLatin1String("crea"))
        return usage();
    const QString path = arguments[1];
    bool withDemo = false;
    bool sized = false;
    demo::DemoSize size;
    for (qsizetype i = 2; i < arguments.size(); ++i) {
        const QString& option = arguments[i];
        bool ok = true;
        if (option == QLatin1String("--demo"))
            withDemo = true;
        else if (option == QLatin1String("--clienti"))
            ok = readCount(arguments, i, size.clienti), sized = true;
        else if (option == QLatin1String("--fornitori"))
            ok = readCount(arguments, i, size.fornitori), sized = true;
        else if (option == QLatin1String("--scadenze"))
            ok = readCount(arguments, i, size.scadenze), sized = true;
        else if (option == QLatin1String("--registrazioni"))
            ok = readCount(arguments, i, size.registrazioni), sized = true;
        else
            ok = false;
        if (!ok)
            return usage();
    }
    // Any count option implies --demo: "--clienti 5" alone fills the archive with demo data, and
    // the counts not given keep the defaults of DemoSize.
    withDemo = withDemo || sized;

    QTextStream out(stdout);
    // Refusing an existing local file here is also what lets discard delete the path later: the
    // file it removes cannot be one that was there before.
    if (!path.contains(u':') && QFileInfo::exists(path)) {
        QTextStream(stderr) << "Errore: il file " << path << " esiste già; l'archivio non è stato creato." << Qt::endl;
        return 1;
    }
    // Declared outside the try block so that discard, called from the handlers, can still close
    // it.
    db::Database archive;
    // a demo that stops halfway leaves no archive behind
    auto discard = [&](const QString& message) {
        QTextStream(stderr) << message << Qt::endl;
        // Without a connection there may be no file of ours, and a path with a colon may be on a
        // server, so in both cases nothing is deleted.
        if (archive.isConnected() && !path.contains(u':')) {
            // The file is closed before it is removed. An error while closing is swallowed, so the
            // removal is still attempted and the first error stays the one reported.
            try {
                archive.disconnect();
            } catch (const db::DbError&) {
            }
            if (QFile::remove(path))
                QTextStream(stderr) << "L'archivio " << path << " non è stato creato." << Qt::endl;
        }
        return 1;
    };
    try {
        QElapsedTimer timer;
        timer.start();
        archivio_nuovo::crea(archive, path);
        db::restoreDefaultTerminationSignal();
        out << "Creato l'archivio " << path << Qt::endl;
        if (withDemo) {
            const demo::DemoSummary summary = demo::fillDemoArchive(archive, size);
            out << "Dati dimostrativi:" << Qt::endl << summary.describe() << Qt::endl;
        }
        // The time covers creation and demo data together; 12345 ms prints as "12.3 s".
        out << QStringLiteral("Tempo: %1 s").arg(timer.elapsed() / 1000.0, 0, 'f', 1) << Qt::endl;
    } catch (const db::DbError& error) {
        return discard(QStringLiteral("Errore interno: ") + error.message());
    } catch (const ErroreOperazione& error) {
        return discard(QStringLiteral("Errore: ") + error.message());
    }
    return 0;
}
