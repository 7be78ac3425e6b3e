// Computes the schedules of 100,000 documents on payment terms read from the
// archive and, in the same run, only the reads of those terms.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "benchutil.h"
#include "db/database.h"
#include "db/firebirdclient.h"
#include "duedates/core/datamodulescadpagf.h"
#include "schema/archiveschema.h"
#include "schema/demo/demoarchive.h"
#include "session/core/scriptedmessageservice.h"
#include "session/core/tabxform.h"

using bench::seconds;

namespace {

const int kDocuments = 100000 * bench::scala();
constexpr int kRounds = 3;
constexpr int kTerms = 6;  // the demo company's payment terms

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("bench.fdb"));
    {
        // The inner block closes this connection before the session opens the same archive.
        db::Database database;
        schema::createArchive(database, path);
        demo::DemoSize size;
        size.clienti = 10;
        size.fornitori = 5;
        size.scadenze = 10;
        size.registrazioni = 5;
        demo::fillDemoArchive(database, size);
    }
    db::restoreDefaultTerminationSignal();
    // The session keeps working with a pointer to this object, so it is declared first and
    // therefore destroyed last.
    ScriptedMessageService quiet;
    TTabXForm session(0, SessionEnvironment{dir.path(), &quiet});
    // Registers the archive under the name that the next call connects by; the two names must
    // match.
    session.Inserisci(QStringLiteral("SFT"), QStringLiteral("Archivio"), QStringLiteral("0"), {}, {}, {}, {}, path, {});
    session.ConnettiDatabase1(QStringLiteral("Archivio"));
    TDataModuleScadPagF dueDates(session);

    const QDate first(2026, 1, 1);
    // Starts far above a real timing, so that the first round always replaces it.
    double computing = 1e9;
    double reading = 1e9;
    size_t instalments = 0;
    for (int round = 0; round < kRounds; ++round) {
        reading = std::min(reading, seconds([&] {
            TPagamento terms;
            for (int i = 0; i < kDocuments; ++i)
                dueDates.DecodificaPagamento(1 + i % kTerms, terms);
        }));
        computing = std::min(computing, seconds([&] {
            ArrayOfScadenze schedule;
            // Reset in each round, so the printed total belongs to one round and not to three.
            instalments = 0;
            for (int i = 0; i < kDocuments; ++i) {
                // Amounts run from 1220 to 2219 and dates over the 365 days of 2026, so
                // consecutive calls differ in terms, amount and date.
                dueDates.CalcolaScadenze(1 + i % kTerms, 1, 1220.0 + i % 1000, 220, first.addDays(i % 365), schedule);
                instalments += schedule.size();
            }
        }));
    }
    std::printf("scadenze_100k_rate: %zu\n", instalments);
    std::printf("scadenze_100k_solo_lettura_s: %.3f\n", reading);
    std::printf("scadenze_100k_calcolo_s: %.3f\n", computing);
    // The two minima may come from different rounds.
    std::printf("scadenze_100k_ratio: %.3f (target <= 1.20)\n", computing / reading);
    return 0;
}
