// The direct-debit file of 100,000 due dates: the debits read with their
// mandates, the message built and written, against reading the same rows
// with the same joins and writing nothing.
#include <cstdio>

#include <QApplication>
#include <QTemporaryDir>

#include "benchutil.h"
#include "db/query.h"
#include "db/transaction.h"
#include "duedates/core/flussosdd.h"
#include "sessionebench.h"
#include "session/core/tabxform.h"

using bench::seconds;

namespace {

const int kScadenze = 100000 * bench::scala();
const int kClienti = 20000 * bench::scala();
constexpr int kSessione = 1;

// Fills payment terms, customers with their mandates and due dates in one transaction. The three
// inserts depend on each other through the values they share: payment code 6 and the padded
// customer code must be the same wherever they appear, or the joins of the timed reads come back
// with NULLs.
void riempi(db::Database& archivio)
{
    db::Transaction transaction(archivio);
    transaction.start();
    db::Query::executeImmediate(transaction, QStringLiteral("INSERT INTO PAGAMENT (CODICE, DESCRIZIONE, MODALITAPAGAMENTO) VALUES (6, "
                                                            "'SDD', 'MP19')"));
    // Mandate references are unique to the customer, while MOD(I, 2) sets the first-collection
    // flag on odd customers only, so the message has to deal with both values. None of the
    // mandates is revoked.
    db::Query::executeImmediate(transaction, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
        "INSERT INTO CLIENTI (CODICE, RAGSOC, PI, CODICEIBAN, SDD_MANDATO, SDD_DATAFIRMA, SDD_SCHEMA, SDD_TIPOMANDATO, "
        "SDD_PRIMOINCASSO, SDD_REVOCATO) VALUES ('C' || LPAD(:I, 5, '0'), 'Cliente numero ' || :I, LPAD(:I, 11, '0'), "
        "'IT60X0542811101000000123456', 'MND-' || :I, '2025-06-01', 'CORE', 'R', MOD(:I, 2), 0); I = I + 1; END END")
        .arg(kClienti));
    // With 20,000 customers, row 20003 goes to C00003, so every mandate is used by five due dates.
    // All rows fall due on the same day, the one given to FlussoSdd in main.
    db::Query::executeImmediate(transaction, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
        "INSERT INTO EDITASCA (CODICESESSIONE, NRIGA, CODICEINTERNO, DATADOCUMENTO, NUMERODOCUMENTO, CODICEPERSONA, NUMERORATA, "
        "DATASCADENZA, IMPORTORATA, TIPODOC, CODICEPAGAMENTO) VALUES (%2, :I + 1, :I + 1, '2026-02-01', :I, "
        "'C' || LPAD(MOD(:I, %3), 5, '0'), 1, '2026-04-30', 100 + MOD(:I, 50), 0, 6); I = I + 1; END END")
        .arg(kScadenze).arg(kSessione).arg(kClienti));
    // Needed before the session connects, since its own transactions see committed rows only.
    transaction.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    bench::SessioneBench banco(QStringLiteral("sdd.fdb"), [](db::Database& archivio) {
        std::fprintf(stderr, "generating %d due dates...\n", kScadenze);
        riempi(archivio);
    });
    TTabXForm& sessione = banco.sessione();
    const sdd::Creditore creditore{QStringLiteral("Demo Distribuzione S.r.l."), QStringLiteral("DE89370400440532013000"),
                                   sdd::identificativo_creditore::componi(QStringLiteral("IT"), QStringLiteral("ZZZ"),
                                                                          QStringLiteral("01234560017"))};
    QTemporaryDir cartella;
    size_t addebiti = 0;
    size_t righe = 0;
    auto letturaSemplice = [&] {
        righe = 0;
        auto t = db::Transaction::startReadOnly(sessione.IBDatabase1());
        db::Query q(*t, QStringLiteral("SELECT E.CODICEINTERNO, E.IMPORTORATA, E.DATASCADENZA, E.DATADOCUMENTO, E.NUMERODOCUMENTO, "
                                       "E.NUMERORATA, E.CODICEPERSONA, C.RAGSOC, C.CODICEIBAN, C.SDD_MANDATO, C.SDD_DATAFIRMA, "
                                       "C.SDD_SCHEMA, C.SDD_TIPOMANDATO, C.SDD_PRIMOINCASSO, C.SDD_REVOCATO, C.PI, S.PAGATO, "
                                       "S.CONTABILIZZATO, P.MODALITAPAGAMENTO FROM EDITASCA E LEFT JOIN CLIENTI C ON C.CODICE = "
                                       "E.CODICEPERSONA LEFT JOIN SCADCLI S ON S.CODICEINTERNO = E.CODICEINTERNO LEFT JOIN PAGAMENT P "
                                       "ON P.CODICE = E.CODICEPAGAMENTO WHERE E.CODICESESSIONE = :S AND COALESCE(E.CODICEINTRAGGRUPP,0) "
                                       "<= 0 ORDER BY E.NRIGA"));
        q.setParam(QStringLiteral("S"), int64_t(kSessione));
        q.execute();
        while (q.next()) {
            for (int i = 0; i < q.fieldCount(); ++i)
                (void)q.field(i).value();
            ++righe;
        }
    };
    // both timings on a warm cache
    letturaSemplice();
    std::vector<double> flussi, letture, sole, messaggi, scritture;
    for (int giro = 0; giro < 3; ++giro) {
        const sdd::FlussoSdd flusso(creditore, QDate(2026, 4, 30), QDateTime(QDate(2026, 4, 20), QTime(9, 0)));
        flussi.push_back(seconds([&] {
            std::vector<sdd::Addebito> letti;
            sole.push_back(seconds([&] { letti = sdd::leggiAddebiti(sessione, kSessione); }));
            scritture.push_back(seconds([&] { flusso.scrivi(letti, cartella.filePath(QStringLiteral("SDD.XML"))); }));
            addebiti = letti.size();
        }));
        letture.push_back(seconds(letturaSemplice));
        // where the rest goes: the message built alone, in memory
        const std::vector<sdd::Addebito> letti = sdd::leggiAddebiti(sessione, kSessione);
        messaggi.push_back(seconds([&] { (void)flusso.documento(letti); }));
    }
    const double flusso = bench::median(flussi);
    const double lettura = bench::median(letture);
    std::printf("sdd_addebiti: %zu (righe lette %zu)\n", addebiti, righe);
    std::printf("sdd_di_cui_lettura_addebiti_s: %.2f, scrittura del file %.2f; messaggio in memoria a parte: %.2f s\n",
                bench::median(sole), bench::median(scritture), bench::median(messaggi));
    std::printf("sdd_flusso_s: %.2f\n", flusso);
    std::printf("sdd_sola_lettura_s: %.2f\n", lettura);
    std::printf("sdd_rapporto: %.2f (target <= 1.3)\n", flusso / lettura);
    return 0;
}
