// An editing session over 100,000 due dates: opened (filled in the query's
// order and its due dates held) and merged back, against the bare INSERT
// ... SELECT and MERGE statements doing the same copy.
#include <cstdio>

#include <QApplication>

#include "benchutil.h"
#include "db/query.h"
#include "db/transaction.h"
#include "duedates/core/datamodulescadpagf.h"
#include "duedates/core/interrogazioniscadenze.h"
#include "duedates/core/sessioneeditazionescadenze.h"
#include "sessionebench.h"
#include "session/core/tabxform.h"

using bench::seconds;

namespace {

const int kScadenze = 100000 * bench::scala();
const int kClienti = 20000 * bench::scala();
constexpr int kSessioneIstruzioni = 999999;

void riempi(db::Database& archivio)
{
    db::Transaction transaction(archivio);
    transaction.start();
    db::Query::executeImmediate(transaction, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
        "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C' || LPAD(:I, 5, '0'), 'Cliente ' || :I); I = I + 1; END END")
        .arg(kClienti));
    db::Query::executeImmediate(transaction, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
        "INSERT INTO SCADCLI (CODICEINTERNO, DATADOCUMENTO, NUMERODOCUMENTO, LINEADOCUMENTO, CODICEPERSONA, NUMERORATA, "
        "TOTALERATE, DATASCADENZA, IMPORTORATA, IMPORTODOCUMENTO, TIPODOC, CODICEPAGAMENTO, TIPOPAGAMENTO, CODICEBANCAAPPOGGIO, "
        "CODICENSBANCA, NOTE, EMESSARICHIESTAPAGAMENTO, PAGATO, CONTABILIZZATO, RAGGRUPPATO) VALUES (:I + 1, DATEADD(MOD(:I, 300) "
        "DAY TO DATE '2026-01-01'), :I, 'NO LINEA', 'C' || LPAD(MOD(:I, %2), 5, '0'), 1, 1, DATEADD(MOD(:I, 365) DAY TO DATE "
        "'2026-01-31'), 100 + MOD(:I, 50), 200, 0, 3, 3, 4, 1, 'Rata ' || :I, 0, 0, 0, 0); I = I + 1; END END")
        .arg(kScadenze).arg(kClienti));
    db::Query::exec(transaction, QStringLiteral("INSERT INTO INTSCAC (ID, TITOLO, TIPOREPORT, ORDINAMENTO, SELEZIONE, SELEZIONE1) "
                                                "VALUES (1, 'Tutte', 1, 0, 4, 2)"));
    transaction.commit();
}

} // namespace

int main(int argc, char** argv)
try {
    QApplication app(argc, argv);
    bench::SessioneBench banco(QStringLiteral("sessione.fdb"), [](db::Database& archivio) {
        std::fprintf(stderr, "generating %d due dates...\n", kScadenze);
        riempi(archivio);
    });
    TTabXForm& sessione = banco.sessione();
    TDataModuleScadPagF scadenze(sessione);
    SessioneEditazioneScadenze editazione(scadenze, 0, false);
    const ArchivioInterrogazioni archivio(0, false);
    auto lettura = db::Transaction::startReadOnly(sessione.IBDatabase1());
    const InterrogazioneScadenze interrogazione = *archivio.leggi(*lettura, 1);
    lettura.reset();

    std::fprintf(stderr, "opening the session...\n");
    const double apertura = seconds([&] { editazione.apri(interrogazione, true); });
    std::fprintf(stderr, "copying with the bare statement...\n");
    const QStringList colonne = ArchivioInterrogazioni::colonneScadenze(false);
    const IstruzioneScadenze istruzione = archivio.ComponiSQLInterrogazione(interrogazione);
    const double copia = seconds([&] {
        db::Transaction t(sessione.IBDatabase1());
        t.start();
        db::Query::exec(t, QStringLiteral("INSERT INTO EDITASCA (CODICESESSIONE, NRIGA, ") + colonne.join(QStringLiteral(", ")) +
                               QStringLiteral(") SELECT %1, ROW_NUMBER() OVER (ORDER BY %2), AA.").arg(kSessioneIstruzioni).arg(istruzione.ordine) +
                               colonne.join(QStringLiteral(", AA.")) + u' ' + istruzione.origine);
        t.commit();
    });

    std::fprintf(stderr, "changing every row...\n");
    // every row changed in both copies, so that both merges write them all
    {
        db::Transaction t(sessione.IBDatabase1());
        t.start();
        db::Query::exec(t, QStringLiteral("UPDATE EDITASCA SET PAGATO = 1, NOTE = 'Pagata'"));
        t.commit();
    }
    editazione.modificata = true;
    const double salvataggio = seconds([&] { editazione.salva(); });
    // the session holds its due dates again after its save
    editazione.rilasciaScadenze();
    QStringList assegnazioni;
    for (const QString& colonna : colonne)
        assegnazioni << colonna + QStringLiteral(" = E.") + colonna;
    const double fusione = seconds([&] {
        db::Transaction t(sessione.IBDatabase1());
        t.start();
        db::Query::exec(t, QStringLiteral("MERGE INTO SCADCLI D USING (SELECT * FROM EDITASCA WHERE CODICESESSIONE = %1) E ON "
                                          "D.CODICEINTERNO = E.CODICEINTERNO WHEN MATCHED THEN UPDATE SET ")
                               .arg(kSessioneIstruzioni) +
                               assegnazioni.join(QStringLiteral(", ")) + QStringLiteral(" WHEN NOT MATCHED THEN INSERT (") +
                               colonne.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (E.") +
                               colonne.join(QStringLiteral(", E.")) + u')');
        t.commit();
    });
    std::printf("sessione_righe: %lld\n", static_cast<long long>(editazione.righe()));
    std::printf("sessione_apertura_e_blocco_s: %.2f\n", apertura);
    std::printf("sessione_insert_select_s: %.2f\n", copia);
    std::printf("sessione_apertura_rapporto: %.2f (target <= 1.1)\n", apertura / copia);
    std::printf("sessione_salvataggio_s: %.2f\n", salvataggio);
    std::printf("sessione_merge_s: %.2f\n", fusione);
    std::printf("sessione_salvataggio_rapporto: %.2f (target <= 1.15)\n", salvataggio / fusione);
    editazione.termina();
    return 0;
} catch (const std::exception& errore) {
    std::fprintf(stderr, "bench_sessione: %s\n", errore.what());
    return 1;
}
