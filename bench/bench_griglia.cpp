// Opens the grid's model on 1,000,000 customers and, in the same run, a plain
// SELECT FIRST 50 through the database layer; then scrolls, locates, counts
// and re-sorts, and reports the process's peak memory.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "common/cartellaprogramma.h"
#include "benchutil.h"
#include "db/database.h"
#include "db/firebirdclient.h"
#include "db/query.h"
#include "db/transaction.h"
#include "framework/windows/modellogriglia.h"
#include "schema/archiveschema.h"

using bench::median;
using bench::seconds;

namespace {

const int kClienti = 1000000 * bench::scala();
// rounds of the first page, whose median is printed
const int kRounds = bench::giri(31);
const QString kColonne = QStringLiteral(
    "CODICE, RAGSOC, INDIRIZZO, CAP, CITTA, PROVINCIA, PI, CF, TELEFONO1, EMAIL, CONTO, CODICEPAGAMENTO, BLOCCO, "
    "DATACREAZIONE, SALDO");
const QString kLista = QStringLiteral("SELECT ") + kColonne + QStringLiteral(" FROM CLIENTI");
const QString kOrdine = QStringLiteral("ORDER BY CLIENTI.CODICE");

void fillCustomers(db::Database& database)
{
    db::Transaction transaction(database);
    transaction.start();
    db::Query::executeImmediate(transaction, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN "
        "WHILE (I < %1) DO BEGIN "
        "INSERT INTO CLIENTI (CODICE, RAGSOC, INDIRIZZO, CAP, CITTA, PROVINCIA, PI, CF, TELEFONO1, EMAIL, CODICEPAGAMENTO, "
        "DATACREAZIONE) VALUES (LPAD(:I, 7, '0'), 'Cliente ' || :I || ' S.r.l.', 'Via Roma ' || MOD(:I, 300), '10100', "
        "'Torino', 'TO', LPAD(:I, 11, '0'), LPAD(:I, 16, 'X'), '011 ' || :I, 'cliente' || :I || '@example.com', "
        "MOD(:I, 6) + 1, DATEADD(MOD(:I, 3650) DAY TO DATE '2015-01-01')); "
        "I = I + 1; END END").arg(kClienti));
    transaction.commit();
}

// On Linux ru_maxrss is in kilobytes, hence the division. It is a peak and never goes down, even
// when memory is given back.
long peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    db::prepareEmbeddedEngine(cartellaProgramma());
    QTemporaryDir dir;
    db::Database database;
    bench::createArchiveWithoutFlush(database, dir.filePath(QStringLiteral("griglia.fdb")));
    std::fprintf(stderr, "generating %d customers...\n", kClienti);
    fillCustomers(database);

    std::vector<double> plain;
    std::vector<double> grid;
    for (int round = 0; round < kRounds; ++round) {
        plain.push_back(seconds([&] {
            db::Transaction transaction(database);
            transaction.start();
            db::Query query(transaction, QStringLiteral("SELECT FIRST 50 ") + kColonne + QStringLiteral(" FROM CLIENTI ") + kOrdine);
            query.execute();
            int rows = 0;
            while (query.next()) {
                for (int c = 0; c < query.fieldCount(); ++c)
                    query.field(c).value();
                ++rows;
            }
            transaction.commit();
            if (rows != 50)
                std::abort();
        }));
        grid.push_back(seconds([&] {
            db::Transaction transaction(database);
            transaction.start();
            ModelloGriglia model;
            model.apri(transaction, IstruzioneGriglia{kLista, {}}, kOrdine);
            for (int r = 0; r < 50; ++r)
                for (int c = 0; c < model.columnCount(); ++c)
                    model.data(model.index(r, c));
            model.chiudi();
            transaction.commit();
        }));
    }
    const double ratio = median(grid) / median(plain);

    // The rest of an afternoon on the list: count, scroll anywhere, locate,
    // re-sort; memory stays bounded by the cache of windows.
    db::Transaction transaction(database);
    transaction.start();
    ModelloGriglia model;
    double countTime = 0;
    double scrollTime = 0;
    double resortTime = 0;
    model.apri(transaction, IstruzioneGriglia{kLista, {}}, kOrdine);
    countTime = seconds([&] { model.conta(); });
    scrollTime = seconds([&] {
        for (int step = 0; step < 200; ++step) {
            const int row = static_cast<int>((static_cast<long long>(step) * 7919 * 1009) % kClienti);
            for (int c = 0; c < model.columnCount(); ++c)
                model.data(model.index(row, c));
        }
    }) / 200;
    const double locateTime = seconds([&] {
        if (model.trova(0, QStringLiteral("0999990")) != 999990)
            std::abort();
    });
    resortTime = seconds([&] {
        model.apri(transaction, IstruzioneGriglia{kLista, {}}, QStringLiteral("ORDER BY CLIENTI.RAGSOC DESC"));
        model.data(model.index(0, 1));
    });
    transaction.commit();

    std::printf("griglia_prime_50_righe_modello_ms: %.2f\n", median(grid) * 1000);
    std::printf("griglia_prime_50_righe_select_first_ms: %.2f\n", median(plain) * 1000);
    std::printf("griglia_rapporto_prime_50_righe: %.2f (target <= 1.2)\n", ratio);
    std::printf("griglia_conteggio_righe_ms: %.1f\n", countTime * 1000);
    std::printf("griglia_salto_a_riga_qualsiasi_ms: %.1f\n", scrollTime * 1000);
    std::printf("griglia_trova_codice_in_fondo_ms: %.1f\n", locateTime * 1000);
    std::printf("griglia_riordino_ms: %.1f\n", resortTime * 1000);
    std::printf("griglia_finestre_in_cache: %d\n", model.finestreInCache());
    std::printf("griglia_memoria_picco_mb: %ld (target <= 150)\n", peakMegabytes());
    return 0;
}
