// Writes 10,000 registrations of three movements each through the journal
// writer and, in the same run, the same rows through plain prepared inserts
// with the same commits; prints the ratio. Then an import: 20,000
// registrations of one day in one unit of the writer (one commit, as the
// journal import writes a file) against the plain inserts with one commit.
//
// The two ways run in alternating blocks of registrations, each on a day of
// its own, so that both see the same machine: a shared machine's speed
// drifts by more than the difference being measured within seconds.
#include <algorithm>
#include <cstdio>
#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "accounting/core/datamodulecontabf.h"
#include "accounting/core/scrividbregistrazione.h"
#include "benchutil.h"
#include "db/database.h"
#include "db/firebirdclient.h"
#include "db/query.h"
#include "db/transaction.h"
#include "session/core/scriptedmessageservice.h"
#include "session/core/tabxform.h"

using bench::seconds;

namespace {

const int kRegistrations = 10000 * bench::scala();
constexpr int kBlock = 500;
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

// One way of writing a day's registrations, a block at a time.
class Way {
public:
    virtual ~Way() = default;
    virtual void write(int i) = 0;
    virtual void finish() = 0;
};

class ThroughWriter : public Way {
public:
    ThroughWriter(TTabXForm& session, TDataModuleContabF& accounting, const QDate& day)
        : transaction_(session.IBDatabase1())
        , writer_(std::make_unique<TScriviDBRegistrazione>(transaction_, accounting))
        , day_(day)
    {
    }
    void write(int i) override
    {
        TRegistrazione r = registration(i, day_);
        writer_->ScriviRegistrazione(r);
    }
    // freeing the writer is part of its work
    void finish() override
    {
        writer_.reset();
        transaction_.commit();
    }

private:
    db::Transaction transaction_;
    std::unique_ptr<TScriviDBRegistrazione> writer_;
    QDate day_;
};

// The same rows with the keys and numbers known in advance.
class ThroughPlainInserts : public Way {
public:
    ThroughPlainInserts(db::Database& database, const QDate& day, int firstKey, bool commitEach = true)
        : transaction_(database)
        // the same 26 columns the writer fills, those it leaves empty as NULL
        , header_(transaction_, QStringLiteral("INSERT INTO PNOTA (DATAREGISTRAZIONE, NREGISTRAZIONE, ESERCIZIO, CAUSALE, "
                                               "DESCRIZIONESUPPLEMENTARE, NDOCUMENTO, DATADOCUMENTO, LINEADOCUMENTO, IDDOCUMENTO, "
                                               "TIPOREGISTROIVA, NREGISTROIVA, NPROTOCOLLO, CODICECLIENTE, CODICEFORNITORE, "
                                               "IMPORTO, IMPONIBILE, DIVISA, CAMBIO, PAGAMENTO, NRIGABOLLATO, CODICEINTERNO, "
                                               "FLAGCLIFOR, NUMEROPARTITA, ANNOCOMPLIQIVA, MESECOMPLIQIVA, NOTE) VALUES (:D, :N, "
                                               "NULL, :C, :DS, NULL, NULL, NULL, NULL, NULL, NULL, NULL, :CL, NULL, :I, :IMP, "
                                               "NULL, NULL, NULL, NULL, :K, :F, NULL, NULL, NULL, :NOTE)"))
        , movement_(transaction_, QStringLiteral("INSERT INTO PNOTAMOV (CODICEREGISTRAZIONE, NRIGA, CONTO, DAREAVERE, "
                                                 "IMPONIBILE, CODICEIVA, IMPOSTA, IMPORTOTOTALE, DESCRIZIONESUPPLEMENTARE) "
                                                 "VALUES (:K, :R, :C, :DA, :IMP, :IVA, :TAX, :TOT, NULL)"))
        , day_(day)
        , firstKey_(firstKey)
        , commitEach_(commitEach)
    {
    }
    void write(int i) override
    {
        const TRegistrazione r = registration(i, day_);
        header_.setParam(QStringLiteral("D"), day_);
        header_.setParam(QStringLiteral("N"), int64_t(i + 1));
        header_.setParam(QStringLiteral("C"), r.PNota.CAUSALE);
        header_.setParam(QStringLiteral("DS"), r.PNota.DESCRIZIONESUPPLEMENTARE);
        header_.setParam(QStringLiteral("CL"), r.PNota.CODICECLIENTE);
        header_.setParam(QStringLiteral("I"), r.PNota.IMPORTO);
        header_.setParam(QStringLiteral("IMP"), r.PNota.IMPONIBILE);
        header_.setParam(QStringLiteral("K"), int64_t(firstKey_ + i));
        header_.setParam(QStringLiteral("F"), int64_t(0));
        header_.setParam(QStringLiteral("NOTE"), r.PNota.DESCRIZIONESUPPLEMENTARE);
        header_.execute();
        int row = 0;
        for (const TPNotaMov& m : r.Movimenti) {
            movement_.setParam(QStringLiteral("K"), int64_t(firstKey_ + i));
            movement_.setParam(QStringLiteral("R"), int64_t(++row));
            movement_.setParam(QStringLiteral("C"), m.CONTO);
            movement_.setParam(QStringLiteral("DA"), m.DAREAVERE);
            movement_.setParam(QStringLiteral("IMP"), m.IMPONIBILE);
            movement_.setParam(QStringLiteral("IVA"), db::textOrNull(m.CODICEIVA));
            movement_.setParam(QStringLiteral("TAX"), m.IMPOSTA);
            movement_.setParam(QStringLiteral("TOT"), m.IMPORTOTOTALE);
            movement_.execute();
        }
        if (commitEach_)
            transaction_.commitRetaining();
    }
    void finish() override { transaction_.commit(); }

private:
    db::Transaction transaction_;
    db::Query header_;
    db::Query movement_;
    QDate day_;
    int firstKey_;
    bool commitEach_;
};

// The journal import's way: every registration of the file in one unit.
double importInOneUnit(TTabXForm& session, TDataModuleContabF& accounting, const QDate& day, int count)
{
    db::Transaction transaction(session.IBDatabase1());
    return seconds([&] {
        std::vector<TRegistrazione> registrations;
        registrations.reserve(count);
        for (int i = 0; i < count; ++i)
            registrations.push_back(registration(i, day));
        TScriviDBRegistrazione writer(transaction, accounting);
        writer.Prenota(registrations);
        writer.ScriviUnita([&](const TScriviDBRegistrazione::ScritturaNellaUnita& write) {
            for (TRegistrazione& r : registrations)
                write(r);
        });
        transaction.commit();
    });
}

double plainInOneCommit(db::Database& database, const QDate& day, int firstKey, int count)
{
    ThroughPlainInserts plain(database, day, firstKey, false);
    return seconds([&] {
        for (int i = 0; i < count; ++i)
            plain.write(i);
        plain.finish();
    });
}

struct Times {
    double writer = 0;
    double plain = 0;
};

// Both ways write kRegistrations, block by block, the first of each pair
// of blocks taking turns.
Times round(Way& writer, Way& plain)
{
    Times times;
    for (int first = 0, block = 0; first < kRegistrations; first += kBlock, ++block) {
        const int last = std::min(first + kBlock, kRegistrations);
        auto run = [&](Way& way) { return seconds([&] { for (int i = first; i < last; ++i) way.write(i); }); };
        if (block % 2 == 0) {
            times.writer += run(writer);
            times.plain += run(plain);
        } else {
            times.plain += run(plain);
            times.writer += run(writer);
        }
    }
    times.writer += seconds([&] { writer.finish(); });
    times.plain += seconds([&] { plain.finish(); });
    return times;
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

    std::vector<Times> rounds;
    for (int r = 0; r < kRounds; ++r) {
        // every way on days of its own
        const QDate writerDay = QDate(2026, 1, 1).addDays(r * 2);
        ThroughWriter writer(session, accounting, writerDay);
        ThroughPlainInserts plain(session.IBDatabase1(), writerDay.addDays(1), 10000000 + r * kRegistrations);
        rounds.push_back(round(writer, plain));
    }
    // the round of the median ratio
    std::sort(rounds.begin(), rounds.end(), [](const Times& a, const Times& b) { return a.writer / a.plain < b.writer / b.plain; });
    const Times& median = rounds[rounds.size() / 2];
    std::printf("registrazioni_10k_scrittore_s: %.3f\n", median.writer);
    std::printf("registrazioni_10k_insert_s: %.3f\n", median.plain);
    std::printf("registrazioni_10k_ratio: %.3f (target <= 1.15)\n", median.writer / median.plain);

    constexpr int kImport = 20000;
    std::vector<Times> imports;
    for (int r = 0; r < kRounds; ++r) {
        const QDate day = QDate(2026, 3, 1).addDays(r * 2);
        Times t;
        if (r % 2 == 0) {
            t.writer = importInOneUnit(session, accounting, day, kImport);
            t.plain = plainInOneCommit(session.IBDatabase1(), day.addDays(1), 20000000 + r * kImport, kImport);
        } else {
            t.plain = plainInOneCommit(session.IBDatabase1(), day.addDays(1), 20000000 + r * kImport, kImport);
            t.writer = importInOneUnit(session, accounting, day, kImport);
        }
        imports.push_back(t);
    }
    std::sort(imports.begin(), imports.end(), [](const Times& a, const Times& b) { return a.writer / a.plain < b.writer / b.plain; });
    const Times& importMedian = imports[imports.size() / 2];
    std::printf("importazione_20k_un_giorno_scrittore_s: %.3f\n", importMedian.writer);
    std::printf("importazione_20k_un_giorno_insert_s: %.3f\n", importMedian.plain);
    std::printf("importazione_20k_un_giorno_ratio: %.3f (target <= 1.15; spread %.3f-%.3f)\n", importMedian.writer / importMedian.plain,
                imports.front().writer / imports.front().plain, imports.back().writer / imports.back().plain);
    return 0;
}
