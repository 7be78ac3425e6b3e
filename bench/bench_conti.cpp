// Creates the sub-accounts of 100,000 customers with the batch (option 0)
// and, in the same run, the same rows with two set-based statements
// through the database layer: the floor for this work.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "common/cartellaprogramma.h"
#include "accounts/generaconti.h"
#include "benchutil.h"
#include "db/database.h"
#include "db/firebirdclient.h"
#include "db/query.h"
#include "db/transaction.h"
#include "schema/archiveschema.h"
#include "session/core/scriptedmessageservice.h"

using bench::seconds;

namespace {

const int kClienti = 100000 * bench::scala();
constexpr int kRounds = 3;

void newArchive(db::Database& database, const QString& path)
{
    bench::createArchiveWithoutFlush(database, path);
    db::Transaction transaction(database);
    transaction.start();
    // The codes have six digits, '000000' to '099999'; with the five characters of '05001' in
    // front they give accounts of eleven, such as '05001000123' for customer 123.
    db::Query::executeImmediate(transaction, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
        "INSERT INTO CLIENTI (CODICE, RAGSOC, CITTA) VALUES (LPAD(:I, 6, '0'), 'Cliente ' || :I || ' S.r.l.', 'Torino'); "
        "I = I + 1; END END").arg(kClienti));
    transaction.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    db::prepareEmbeddedEngine(cartellaProgramma());
    QTemporaryDir dir;
    ScriptedMessageService quiet;
    std::vector<double> batch;
    std::vector<double> floor;
    int file = 0;
    for (int round = 0; round < kRounds; ++round) {
        {
            db::Database database;
            newArchive(database, QDir(dir.path()).filePath(QStringLiteral("a%1.fdb").arg(++file)));
            GeneraConti genera(database, quiet);
            batch.push_back(seconds([&] {
                if (!genera.esegui(GeneraConti::Soggetti::Clienti, QStringLiteral("05001"), GeneraConti::Opzione::Tutti, {}))
                    std::abort();
            }));
        }
        {
            db::Database database;
            newArchive(database, QDir(dir.path()).filePath(QStringLiteral("a%1.fdb").arg(++file)));
            floor.push_back(seconds([&] {
                db::Transaction transaction(database);
                transaction.start();
                db::Query::exec(transaction, QStringLiteral(
                    "MERGE INTO PCONTI P USING (SELECT '05001' || CODICE AS CODICE, SUBSTRING(RAGSOC FROM 1 FOR 30) AS DESCRIZIONE "
                    "FROM CLIENTI WHERE COALESCE(BLOCCO,0)=0 AND INTESTATARIOFATTURA IS NULL) S ON P.CODICE = S.CODICE "
                    "WHEN MATCHED THEN UPDATE SET DESCRIZIONE = S.DESCRIZIONE, NATURA = 'PA', TIPO = 3 "
                    "WHEN NOT MATCHED THEN INSERT (CODICE, MASTRO, CONTO, SOTTOCONTO, DESCRIZIONE, NATURA, TIPO, "
                    "DATAULTIMOAGGIORNAMENTO, PROGRDARE, PROGRAVERE, TOTALEAPDARE, TOTALEAPAVERE, SALDOAPERTURADARE, "
                    "SALDOAPERTURAAVERE) VALUES (S.CODICE, '05', '001', SUBSTRING(S.CODICE FROM 6 FOR 6), S.DESCRIZIONE, 'PA', 3, "
                    "CURRENT_DATE, 0, 0, 0, 0, 0, 0)"));
                db::Query::exec(transaction, QStringLiteral(
                    "UPDATE CLIENTI SET CONTO = '05001' || CODICE WHERE COALESCE(BLOCCO,0)=0 AND INTESTATARIOFATTURA IS NULL"));
                transaction.commit();
            }));
        }
    }
    const double b = bench::median(batch);
    const double f = bench::median(floor);
    std::printf("conti_100k_batch_s: %.3f\n", b);
    std::printf("conti_100k_insiemi_s: %.3f\n", f);
    std::printf("conti_100k_ratio: %.3f (target <= 1.2)\n", b / f);
    return 0;
}
