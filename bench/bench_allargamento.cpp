// Customer codes widened from five to six digits on an archive of 100,000
// customers with their due dates and registrations (the check of every
// listed column, then every update in one transaction), against one
// set-based UPDATE per listed column that exists, in one transaction.
#include <cstdio>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "benchutil.h"
#include "db/catalog.h"
#include "db/database.h"
#include "db/query.h"
#include "db/transaction.h"
#include "masterdata/core/allargamentocodici.h"

using bench::seconds;

namespace {

const int kClienti = 100000 * bench::scala();

void riempi(db::Database& archivio)
{
    db::Transaction t(archivio);
    t.start();
    // I = 0 gives code '00000' with due dates 1 and 2 and registration 1; I = 99999 gives '99999'
    // with 199999 and 200000 and registration 100000. That fills the five-digit range exactly:
    // LPAD cuts longer text, so a customer more would turn 100000 into '10000', a code already
    // taken.
    db::Query::executeImmediate(t, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
        "INSERT INTO CLIENTI (CODICE, RAGSOC, CITTA) VALUES (LPAD(:I, 5, '0'), 'Cliente ' || :I, 'Bologna'); "
        "INSERT INTO SCADCLI (CODICEINTERNO, CODICEPERSONA, NUMERORATA, DATASCADENZA, IMPORTORATA) VALUES (2 * :I + 1, LPAD(:I, 5, '0'), 1, "
        "'2026-03-31', 100); "
        "INSERT INTO SCADCLI (CODICEINTERNO, CODICEPERSONA, NUMERORATA, DATASCADENZA, IMPORTORATA) VALUES (2 * :I + 2, LPAD(:I, 5, '0'), 2, "
        "'2026-04-30', 100); "
        "INSERT INTO PNOTA (CODICEINTERNO, DATAREGISTRAZIONE, NREGISTRAZIONE, CODICECLIENTE) VALUES (:I + 1, '2026-02-01', :I + 1, "
        "LPAD(:I, 5, '0')); I = I + 1; END END").arg(kClienti));
    t.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir cartella;
    // two copies of one archive: each side works on fresh rows
    const QString percorso = cartella.filePath("allargamento.fdb");
    const QString copia = cartella.filePath("aggiornamenti.fdb");
    {
        db::Database archivio;
        bench::createArchiveWithoutFlush(archivio, percorso);
        std::fprintf(stderr, "generating %d customers with due dates and registrations...\n", kClienti);
        riempi(archivio);
    }
    // QFile::copy does not overwrite and returns false on failure; without the second file there
    // is nothing to compare with.
    if (!QFile::copy(percorso, copia))
        return 1;
    auto apri = [](db::Database& archivio, const QString& nome) {
        db::ConnectionParams parametri;
        parametri.name = nome;
        archivio.connect(parametri);
    };
    db::Database archivio;
    apri(archivio, percorso);
    db::Database altro;
    apri(altro, copia);

    AllargamentoCodiciClienti allargamento(archivio, 5, 6);
    AllargamentoCodiciClienti::Esito esito;
    // The outcome is assigned to a variable outside the lambda, so that it can be checked after
    // the clock has stopped.
    const double lavoro = seconds([&] { esito = allargamento.esegui({}, [] { return true; }); });
    if (esito.tipo != AllargamentoCodiciClienti::Esito::Tipo::Completata) {
        std::fprintf(stderr, "widening failed: %s\n", esito.motivo.toUtf8().constData());
        return 1;
    }
    const double aggiornamenti = seconds([&] {
        db::Transaction t(altro);
        t.start();
        for (const AllargamentoCodiciClienti::Voce& voce : AllargamentoCodiciClienti::voci()) {
            if (!db::catalog::fieldExists(t, QLatin1String(voce.tabella), QLatin1String(voce.colonna)))
                continue;
            // Starts true, so an entry with no linked tables is updated; a single missing table
            // turns it false for good, and the && then skips the remaining lookups.
            bool collegateInArchivio = true;
            for (const QString& collegata : voce.tabelleCollegate)
                collegateInArchivio = collegateInArchivio && db::catalog::relationExists(t, collegata);
            if (!collegateInArchivio)
                continue;
            db::Query q(t, AllargamentoCodiciClienti::istruzioneAggiornamento(voce, 5, 6));
            q.execute();
        }
        // Inside the timed block, so the cost of the commit counts in the plain side's figure.
        t.commit();
    });
    std::printf("allargamento_clienti: %d\n", kClienti);
    std::printf("allargamento_s: %.2f\n", lavoro);
    std::printf("allargamento_solo_update_s: %.2f\n", aggiornamenti);
    std::printf("allargamento_rapporto: %.2f (target <= 1.5)\n", lavoro / aggiornamenti);
    return 0;
}
