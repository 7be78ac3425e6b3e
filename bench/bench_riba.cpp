// The bank-receipt file of 100,000 due dates: the receipts read, every
// record built and the file written and flushed to the disk, against reading the same rows with
// the same joins and writing nothing.
#include <cstdio>

#include <QApplication>
#include <QTemporaryDir>

#include "benchutil.h"
#include "db/query.h"
#include "db/transaction.h"
#include "duedates/core/flussoriba.h"
#include "sessionebench.h"
#include "session/core/tabxform.h"

using bench::seconds;

namespace {

const int kScadenze = 100000 * bench::scala();
const int kClienti = 20000 * bench::scala();
constexpr int kSessione = 1;

// Each table is filled by one block whose loop runs inside the database server, so there is no
// round trip for each row. Customer codes are padded to five digits in both blocks; the two forms
// must stay identical or the join on CODICE finds no customer.
void riempi(db::Database& archivio)
{
    db::Transaction transaction(archivio);
    transaction.start();
    db::Query::executeImmediate(transaction, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
        "INSERT INTO CLIENTI (CODICE, RAGSOC, INDIRIZZO, CAP, CITTA, PROVINCIA, PI) VALUES ('C' || LPAD(:I, 5, '0'), "
        "'Cliente numero ' || :I, 'Via Roma ' || :I, '40100', 'Bologna', 'BO', LPAD(:I, 11, '0')); I = I + 1; END END")
        .arg(kClienti));
    // The markers take row count, session and customer count in that order. Amounts run from 100
    // to 149, and one row in five carries a note while the others hold NULL, so both kinds of
    // receipt are measured.
    db::Query::executeImmediate(transaction, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
        "INSERT INTO EDITASCA (CODICESESSIONE, NRIGA, CODICEINTERNO, DATADOCUMENTO, NUMERODOCUMENTO, CODICEPERSONA, NUMERORATA, "
        "DATASCADENZA, IMPORTORATA, TIPODOC, CODICEBANCAABI, CODICESPORTELLOCAB, NCONTOCORRENTE, DESCRIZIONEBANCA, NOTE) VALUES "
        "(%2, :I + 1, :I + 1, '2026-02-01', :I, 'C' || LPAD(MOD(:I, %3), 5, '0'), 1, '2026-04-30', 100 + MOD(:I, 50), 0, "
        "'03069', '01234', 'CC' || :I, 'Banca del cliente', IIF(MOD(:I, 5) = 0, 'Altri doc: ' || :I, NULL)); I = I + 1; END END")
        .arg(kScadenze).arg(kSessione).arg(kClienti));
    // The session opens the archive through another connection, which sees these rows only once
    // they are committed.
    transaction.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    bench::SessioneBench banco(QStringLiteral("riba.fdb"), [](db::Database& archivio) {
        std::fprintf(stderr, "generating %d due dates...\n", kScadenze);
        riempi(archivio);
    });
    TTabXForm& sessione = banco.sessione();
    TBanca banca;
    banca.CODICEBANCAABI = QStringLiteral("03069");
    banca.CODICESPORTELLOCAB = QStringLiteral("09606");
    banca.CODICECIN = QStringLiteral("X");
    banca.NSNUMCONTOCORRENTE = QStringLiteral("000012345678");
    CedenteRiba cedente{QStringLiteral("Demo Distribuzione S.r.l."), QStringLiteral("Via Roma 1"), QStringLiteral("40121"),
                        QStringLiteral("Bologna"), QStringLiteral("BO"), QStringLiteral("01234560019"), {}};
    QTemporaryDir cartella;
    size_t record = 0;
    size_t righe = 0;
    auto letturaSemplice = [&] {
        // The lambda runs twice, once to warm the cache and once under the stopwatch; without the
        // reset the count would add up both passes.
        righe = 0;
        auto t = db::Transaction::startReadOnly(sessione.IBDatabase1());
        // CODICEINTRAGGRUPP is not filled by riempi, and COALESCE turns a NULL there into 0, so
        // such rows pass the filter instead of being lost to a NULL comparison.
        db::Query q(*t, QStringLiteral("SELECT E.CODICEINTERNO, E.IMPORTORATA, E.DATASCADENZA, E.DATADOCUMENTO, E.NUMERODOCUMENTO, "
                                       "E.CODICEBANCAABI, E.CODICESPORTELLOCAB, E.NCONTOCORRENTE, E.DESCRIZIONEBANCA, E.NOTE, "
                                       "C.RAGSOC, C.INDIRIZZO, C.CAP, C.CITTA, C.PROVINCIA, C.PI, C.PIESTERA, C.CF FROM EDITASCA E "
                                       "LEFT JOIN CLIENTI C ON C.CODICE = E.CODICEPERSONA WHERE E.CODICESESSIONE = :S AND "
                                       "COALESCE(E.CODICEINTRAGGRUPP,0) <= 0 ORDER BY E.NRIGA"));
        q.setParam(QStringLiteral("S"), int64_t(kSessione));
        q.execute();
        while (q.next()) {
            // Every field is fetched although its value is dropped, so that the baseline pays for
            // reading the columns and not just for stepping through rows.
            for (int i = 0; i < q.fieldCount(); ++i)
                (void)q.field(i).value();
            ++righe;
        }
    };
    // both timings on a warm cache
    letturaSemplice();
    const double flusso = seconds([&] {
        LetturaRicevute ricevute(sessione, kSessione);
        // The record count is worked out, not read back from the file: seven for each entry that
        // esporta returns, plus two for the file as a whole. With 100,000 entries that is 700,002.
        record = FlussoRiba(ImpostazioniRiba{}, cedente, banca, QDate(2026, 3, 10))
                     .esporta(ricevute, cartella.filePath(QStringLiteral("RIBA.TXT")))
                     .size() * 7 + 2;
    });
    const double lettura = seconds(letturaSemplice);
    std::printf("riba_ricevute: %zu, record: %zu\n", righe, record);
    std::printf("riba_flusso_s: %.2f\n", flusso);
    std::printf("riba_sola_lettura_s: %.2f\n", lettura);
    // A ratio of 1.3 means that building and writing the file adds 30% to the time of the plain
    // read.
    std::printf("riba_rapporto: %.2f (target <= 1.3)\n", flusso / lettura);
    return 0;
}
