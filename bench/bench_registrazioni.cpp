// Writes 10,000 registrations of three movements each through the journal
// writer and, in the same run, the same rows through plain prepared inserts
// with the same commits; prints the ratio.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "accounting/datamodulecontabf.h"
#include "accounting/scrividbregistrazione.h"
#include "benchutil.h"
#include "db/database.h"
#include "db/firebirdclient.h"
#include "db/query.h"
#include "db/transaction.h"
#include "schema/archiveschema.h"
#include "session/scriptedmessageservice.h"
#include "session/tabxform.h"

using bench::seconds;

namespace {

constexpr int kRegistrations = 10000;
constexpr int kRounds = 3;

TRegistrazione registration(int i, const QDate& day)
{
    TRegistrazione r;
    r.PNota.DATAREGISTRAZIONE = day;
    r.PNota.CAUSALE = QStringLiteral("1");
    r.PNota.DESCRIZIONESUPPLEMENTARE = QStringLiteral("Fattura n. %1").arg(i);
    r.PNota.CODICECLIENTE = QStringLiteral("0001");
    r.PNota.IMPORTO = 122;
    r.PNota.IMPONIBILE = 100;
    r.PNota.FLAGCLIFOR = TipoSoggetto::Cliente;
    r.Movimenti.resize(3);
    r.Movimenti[0] = {"05001000001", "", "D", 0, "", "", 0, 0, 122, ""};
    r.Movimenti[1] = {"28001000001", "", "A", 0, "", "", 0, 0, 100, ""};
    r.Movimenti[2] = {"13001000001", "", "A", 100, "22", "", 0, 22, 0, ""};
    return r;
}

void throughWriter(TTabXForm& session, TDataModuleContabF& accounting, const QDate& day)
{
    db::Transaction transaction(session.IBDatabase1());
    TScriviDBRegistrazione writer(transaction, accounting);
    for (int i = 0; i < kRegistrations; ++i) {
        TRegistrazione r = registration(i, day);
        writer.ScriviRegistrazione(r);
    }
    transaction.commit();
}

// The same rows with the keys and numbers known in advance.
void throughPlainInserts(db::Database& database, const QDate& day, int firstKey)
{
    db::Transaction transaction(database);
    // the same 26 columns the writer fills, those it leaves empty as NULL
    db::Query header(transaction, QStringLiteral("INSERT INTO PNOTA (DATAREGISTRAZIONE, NREGISTRAZIONE, ESERCIZIO, CAUSALE, "
                                                 "DESCRIZIONESUPPLEMENTARE, NDOCUMENTO, DATADOCUMENTO, LINEADOCUMENTO, IDDOCUMENTO, "
                                                 "TIPOREGISTROIVA, NREGISTROIVA, NPROTOCOLLO, CODICECLIENTE, CODICEFORNITORE, "
                                                 "IMPORTO, IMPONIBILE, DIVISA, CAMBIO, PAGAMENTO, NRIGABOLLATO, CODICEINTERNO, "
                                                 "FLAGCLIFOR, NUMEROPARTITA, ANNOCOMPLIQIVA, MESECOMPLIQIVA, NOTE) VALUES (:D, :N, "
                                                 "NULL, :C, :DS, NULL, NULL, NULL, NULL, NULL, NULL, NULL, :CL, NULL, :I, :IMP, "
                                                 "NULL, NULL, NULL, NULL, :K, :F, NULL, NULL, NULL, :NOTE)"));
    db::Query movement(transaction, QStringLiteral("INSERT INTO PNOTAMOV (CODICEREGISTRAZIONE, NRIGA, CONTO, DAREAVERE, "
                                                   "IMPONIBILE, CODICEIVA, IMPOSTA, IMPORTOTOTALE, DESCRIZIONESUPPLEMENTARE) "
                                                   "VALUES (:K, :R, :C, :DA, :IMP, :IVA, :TAX, :TOT, NULL)"));
    for (int i = 0; i < kRegistrations; ++i) {
        const TRegistrazione r = registration(i, day);
        header.setParam(QStringLiteral("D"), day);
        header.setParam(QStringLiteral("N"), int64_t(i + 1));
        header.setParam(QStringLiteral("C"), r.PNota.CAUSALE);
        header.setParam(QStringLiteral("DS"), r.PNota.DESCRIZIONESUPPLEMENTARE);
        header.setParam(QStringLiteral("CL"), r.PNota.CODICECLIENTE);
        header.setParam(QStringLiteral("I"), r.PNota.IMPORTO);
        header.setParam(QStringLiteral("IMP"), r.PNota.IMPONIBILE);
        header.setParam(QStringLiteral("K"), int64_t(firstKey + i));
        header.setParam(QStringLiteral("F"), int64_t(0));
        header.setParam(QStringLiteral("NOTE"), r.PNota.DESCRIZIONESUPPLEMENTARE);
        header.execute();
        int row = 0;
        for (const TPNotaMov& m : r.Movimenti) {
            movement.setParam(QStringLiteral("K"), int64_t(firstKey + i));
            movement.setParam(QStringLiteral("R"), int64_t(++row));
            movement.setParam(QStringLiteral("C"), m.CONTO);
            movement.setParam(QStringLiteral("DA"), m.DAREAVERE);
            movement.setParam(QStringLiteral("IMP"), m.IMPONIBILE);
            movement.setParam(QStringLiteral("IVA"), db::textOrNull(m.CODICEIVA));
            movement.setParam(QStringLiteral("TAX"), m.IMPOSTA);
            movement.setParam(QStringLiteral("TOT"), m.IMPORTOTOTALE);
            movement.execute();
        }
        transaction.commitRetaining();
    }
    transaction.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("bench.fdb"));
    {
        // Without the flush to disk at every commit: the figure compares
        // the work of the two ways, not the disk's latency, which would
        // swamp it (both sides commit the same number of times).
        db::Database database;
        bench::createArchiveWithoutFlush(database, path);
    }
    db::restoreDefaultTerminationSignal();
    ScriptedMessageService quiet;
    TTabXForm session(0, SessionEnvironment{dir.path(), &quiet});
    session.Inserisci(QStringLiteral("SFT"), QStringLiteral("Archivio"), QStringLiteral("0"), {}, {}, {}, {}, path, {});
    session.ConnettiDatabase1(QStringLiteral("Archivio"));
    TDataModuleContabF accounting(session);

    double writer = 1e9;
    double plain = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        // every measurement on days of its own, alternating the order
        const QDate writerDay = QDate(2026, 1, 1).addDays(round * 2);
        const QDate plainDay = writerDay.addDays(1);
        const int firstKey = 10000000 + round * kRegistrations;
        if (round % 2 == 0) {
            writer = std::min(writer, seconds([&] { throughWriter(session, accounting, writerDay); }));
            plain = std::min(plain, seconds([&] { throughPlainInserts(session.IBDatabase1(), plainDay, firstKey); }));
        } else {
            plain = std::min(plain, seconds([&] { throughPlainInserts(session.IBDatabase1(), plainDay, firstKey); }));
            writer = std::min(writer, seconds([&] { throughWriter(session, accounting, writerDay); }));
        }
    }
    std::printf("registrazioni_10k_scrittore_s: %.3f\n", writer);
    std::printf("registrazioni_10k_insert_s: %.3f\n", plain);
    std::printf("registrazioni_10k_ratio: %.3f (target <= 1.30)\n", writer / plain);
    return 0;
}
