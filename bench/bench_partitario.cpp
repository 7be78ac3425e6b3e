// The ledger of one account with 1,000,000 movements, computed and written
// to the scratch table of a grid, against reading the same movements in the
// same order and inserting as many rows with plain statements; and the
// process's peak memory while the ledger is computed. With --scala N the
// ledger of N times the movements runs after the usual one, and the growth
// of its time is printed. The usual size runs three rounds (their median
// and spread), the larger one a round.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>

#include <unistd.h>

#include <QApplication>

#include "accounting/core/mostrapartitario.h"
#include "benchutil.h"
#include "db/query.h"
#include "db/transaction.h"
#include "sessionebench.h"
#include "session/core/tabxform.h"

using bench::seconds;

namespace {

// VARTEM_BENCH_MOVIMENTI gives a smaller ledger for a profile
const int kMovimenti = qEnvironmentVariableIntValue("VARTEM_BENCH_MOVIMENTI") > 0 ? qEnvironmentVariableIntValue("VARTEM_BENCH_MOVIMENTI")
                                                                                 : 1000000;

struct Misura {
    double partitario = 0;
    double semplice = 0;
    double picco = 0;   // MB
    double prima = 0;   // MB before the ledger
    double piccoSemplici = 0;   // MB while the plain statements ran
    int32_t righe = 0;
    int64_t righeSemplici = 0;
};
const QString kConto = QStringLiteral("05001000001");

void riempi(db::Database& archivio, int movimenti)
{
    db::Transaction t(archivio);
    t.start();
    db::Query::executeImmediate(t, QStringLiteral("INSERT INTO PCONTI (CODICE, TIPO, DESCRIZIONE) VALUES ('05001000001', 3, 'Rossi')"));
    db::Query::executeImmediate(t, QStringLiteral("INSERT INTO PCONTI (CODICE, TIPO, DESCRIZIONE) VALUES ('28001000001', 3, 'Ricavi')"));
    db::Query::executeImmediate(t, QStringLiteral("INSERT INTO CAUSALI (CODICE, DESCRIZIONE) VALUES (1, 'Fattura vendita')"));
    db::Query::executeImmediate(t, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
        "INSERT INTO PNOTA (CODICEINTERNO, DATAREGISTRAZIONE, NREGISTRAZIONE, CAUSALE, DESCRIZIONESUPPLEMENTARE, NDOCUMENTO) VALUES "
        "(:I + 1, DATEADD(MOD(:I, 3000) DAY TO DATE '2020-01-01'), :I + 1, 1, 'Fattura ' || :I, :I); "
        "INSERT INTO PNOTAMOV (CODICEREGISTRAZIONE, NRIGA, CONTO, DAREAVERE, IMPORTOTOTALE) VALUES (:I + 1, 1, '05001000001', "
        "IIF(MOD(:I, 3) = 0, 'A', 'D'), 10 + MOD(:I, 100)); "
        "INSERT INTO PNOTAMOV (CODICEREGISTRAZIONE, NRIGA, CONTO, DAREAVERE, IMPORTOTOTALE) VALUES (:I + 1, 2, '28001000001', "
        "IIF(MOD(:I, 3) = 0, 'D', 'A'), 10 + MOD(:I, 100)); I = I + 1; END END").arg(movimenti));
    t.commit();
}

long rssKb()
{
    // The second number of statm is the resident memory in pages. With pages of 4,096 bytes,
    // 25,600 pages give 25,600 * 4 = 102,400 KB. If the file cannot be read, both numbers stay 0
    // and so does the result.
    std::ifstream statm("/proc/self/statm");
    long pagine = 0;
    long residenti = 0;
    statm >> pagine >> residenti;
    return residenti * (sysconf(_SC_PAGESIZE) / 1024);
}

// The process's peak memory while it lives, sampled every 5 ms.
class Campionatore {
public:
    Campionatore()
        : picco_(rssKb())
        , filo_([this] {
            while (!finito_) {
                picco_ = std::max(picco_.load(), rssKb());
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        })
    {
    }
    ~Campionatore() { ferma(); }
    // MB
    double ferma()
    {
        if (filo_.joinable()) {
            finito_ = true;
            filo_.join();
        }
        return picco_.load() / 1024.0;
    }

private:
    std::atomic<bool> finito_{false};
    std::atomic<long> picco_;
    std::thread filo_;
};

// One round: the plain reading and writing, then the ledger, each with the
// process's memory sampled while it runs.
Misura giro(TTabXForm& sessione)
{
    Misura m;
    int64_t righe = 0;
    // the same movements in the same order, as many rows written plainly
    Campionatore memoriaSemplici;
    m.semplice = seconds([&] {
        auto lettura = db::Transaction::startReadOnly(sessione.IBDatabase1());
        db::Query q(*lettura, QStringLiteral("SELECT A.CONTO, A.DAREAVERE, A.IMPORTOTOTALE, A.IMPOSTA, A.CODICEIVA, A.DESCRIZIONESUPPLEMENTARE, "
                                             "A.NRIGA, B.CODICEINTERNO, B.DATAREGISTRAZIONE, B.NREGISTRAZIONE, B.DESCRIZIONESUPPLEMENTARE, "
                                             "B.NPROTOCOLLO, B.NDOCUMENTO, B.DATADOCUMENTO, C.CODICE, C.DESCRIZIONE FROM PNOTAMOV A INNER JOIN "
                                             "PNOTA B ON A.CODICEREGISTRAZIONE = B.CODICEINTERNO LEFT JOIN CAUSALI C ON B.CAUSALE = C.CODICE "
                                             "WHERE A.CONTO = :C ORDER BY B.DATAREGISTRAZIONE, B.NREGISTRAZIONE, A.NRIGA"));
        q.setParam(QStringLiteral("C"), kConto);
        q.execute();
        db::Transaction scrittura(sessione.IBDatabase1());
        scrittura.start();
        // the columns the ledger fills, from what the reading brings
        db::Query inserimento(scrittura, QStringLiteral("INSERT INTO PARTITARI (CODICESESSIONE, NRIGA, DATAREGISTRAZIONE, NREGISTRAZIONE, "
                                                        "CAUSALE, DESCRIZIONESUPPLEMENTARE, DARE, AVERE, CONTROPARTITA, DESCRIZIONEOPERAZIONE, "
                                                        "NPROTOCOLLO, SALDOPROG, CODICEINTERNOREG, DATADOCUMENTO, NUMERODOCUMENTO) VALUES (-1, "
                                                        ":N, :D, :R, :CAU, :DS, :DA, :AV, :CP, :OP, :PR, :S, :K, :DD, :ND)"));
        while (q.next()) {
            inserimento.setParam(QStringLiteral("N"), ++righe);
            inserimento.setParam(QStringLiteral("D"), q.field(8).asDate());
            inserimento.setParam(QStringLiteral("R"), int64_t(q.field(9).asInt()));
            inserimento.setParam(QStringLiteral("CAU"), q.field(15).asString());
            inserimento.setParam(QStringLiteral("DS"), q.field(10).asString());
            inserimento.setParam(QStringLiteral("DA"), q.field(1).asString() == QLatin1String("D") ? q.field(2).asDouble() : 0.0);
            inserimento.setParam(QStringLiteral("AV"), q.field(1).asString() == QLatin1String("A") ? q.field(2).asDouble() : 0.0);
            inserimento.setParam(QStringLiteral("CP"), q.field(15).asString());
            inserimento.setParam(QStringLiteral("OP"), q.field(15).asString());
            inserimento.setParam(QStringLiteral("PR"), q.field(11).isNull() ? db::nullValue() : db::ParamValue(int64_t(q.field(11).asInt())));
            inserimento.setParam(QStringLiteral("DD"), q.field(13).isNull() ? db::nullValue() : db::ParamValue(q.field(13).asDate()));
            inserimento.setParam(QStringLiteral("ND"), db::textOrNull(q.field(12).asString()));
            inserimento.setParam(QStringLiteral("S"), 0.0);
            inserimento.setParam(QStringLiteral("K"), int64_t(q.field(7).asInt()));
            inserimento.execute();
        }
        scrittura.commit();
    });
    m.piccoSemplici = memoriaSemplici.ferma();
    m.righeSemplici = righe;
    {
        // the plain rows go between rounds, outside the measure, as the
        // ledger's own go when it does
        db::Transaction pulizia(sessione.IBDatabase1());
        pulizia.start();
        db::Query::exec(pulizia, QStringLiteral("DELETE FROM PARTITARI WHERE CODICESESSIONE = -1"));
        pulizia.commit();
    }
    // what the process holds before the ledger (the engine's caches after
    // the plain run among it), told apart from the ledger's own peak
    const double prima = rssKb() / 1024.0;
    Campionatore memoria;
    // the session's rows are deleted when the ledger goes, outside the
    // measure as the plain rows are
    auto mostra = std::make_unique<TMostraPartitario>(sessione);
    m.partitario = seconds([&] {
        mostra->CalcolaEScrivi(kConto);
        m.righe = mostra->testata().NumeroRighe;
    });
    m.picco = memoria.ferma();
    mostra.reset();
    m.prima = prima;
    return m;
}

Misura misura(int movimenti, const char* prefisso, int giri)
{
    bench::SessioneBench banco(QStringLiteral("partitario.fdb"), [movimenti](db::Database& archivio) {
        std::fprintf(stderr, "generating %d movements of one account...\n", movimenti);
        riempi(archivio, movimenti);
    });
    TTabXForm& sessione = banco.sessione();
    std::vector<Misura> misure;
    std::vector<double> rapporti, tempi, semplici;
    double picco = 0;
    double piccoSemplici = 0;
    for (int i = 0; i < giri; ++i) {
        misure.push_back(giro(sessione));
        rapporti.push_back(misure.back().partitario / misure.back().semplice);
        tempi.push_back(misure.back().partitario);
        semplici.push_back(misure.back().semplice);
        picco = std::max(picco, misure.back().picco);
        piccoSemplici = std::max(piccoSemplici, misure.back().piccoSemplici);
    }
    // where the time goes: the computation alone, nothing written
    const double soloCalcolo = seconds([&] {
        TCalcolaPartitario calcolo(sessione.IBDatabase1());
        TPartitario p;
        p.Conto = kConto;
        calcolo.Calcola(p, [](const TPartitario_Riga&) {});
    });
    std::fprintf(stderr, "computation alone %.2f s\n", soloCalcolo);
    const auto [minimo, massimo] = std::minmax_element(rapporti.begin(), rapporti.end());
    std::printf("%s_movimenti: %d (letti e scritti dal confronto: %lld)\n", prefisso, misure.back().righe,
                static_cast<long long>(misure.back().righeSemplici));
    std::printf("%s_s: %.2f\n", prefisso, bench::median(tempi));
    std::printf("%s_lettura_e_scrittura_semplici_s: %.2f\n", prefisso, bench::median(semplici));
    std::printf("%s_rapporto: %.2f (target <= 1.3; mediana di %d giri, da %.2f a %.2f)\n", prefisso, bench::median(rapporti), giri,
                *minimo, *massimo);
    std::printf("%s_memoria_picco_mb: %.0f (target < 200; %.0f prima del partitario, %.0f di picco nelle istruzioni semplici)\n",
                prefisso, picco, misure.front().prima, piccoSemplici);
    std::fflush(stdout);
    Misura mediana;
    mediana.partitario = bench::median(tempi);
    mediana.semplice = bench::median(semplici);
    mediana.picco = picco;
    return mediana;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const Misura base = misura(kMovimenti, "partitario", 3);
    const int scala = bench::scala();
    if (scala > 1) {
        const Misura grande = misura(kMovimenti * scala, "partitario_scala", 1);
        std::printf("partitario_crescita: %.2f volte il tempo per %d volte i movimenti (target <= %.1f)\n", grande.partitario / base.partitario,
                    scala, scala * 1.1);
    }
    return 0;
}
