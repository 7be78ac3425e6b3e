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

// Fills customers, due dates and one stored query, which main later reads back by its ID.
void riempi(db::Database& archivio)
{
    db::Transaction transaction(archivio);
    transaction.start();
    db::Query::executeImmediate(transaction, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
        "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C' || LPAD(:I, 5, '0'), 'Cliente ' || :I); I = I + 1; END END")
        .arg(kClienti));
    // CODICEINTERNO is I + 1 and so unique, which the MERGE in main relies on to pair each edited
    // row with one due date. Due dates cycle through 365 days, so row 365 falls on 2026-01-31
    // again, like row 0, and ordering by date would not follow the insertion order.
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
    // what the opening does besides the copy, in bare statements: the copy
    // of the rows as taken (what the save compares with) and the hold on
    // the due dates, a transaction left open (the session's own hold let
    // go meanwhile: both hold the same due dates)
    editazione.rilasciaScadenze();
    const double origineEBlocco = seconds([&] {
        db::Transaction t(sessione.IBDatabase1());
        t.start();
        db::Query::exec(t, QStringLiteral("INSERT INTO EDITASCAORIGINE (CODICESESSIONE, ") + colonne.join(QStringLiteral(", ")) +
                               QStringLiteral(") SELECT CODICESESSIONE, ") + colonne.join(QStringLiteral(", ")) +
                               QStringLiteral(" FROM EDITASCA WHERE CODICESESSIONE = %1").arg(kSessioneIstruzioni));
        t.commit();
        db::Transaction blocco(sessione.IBDatabase1(), db::TransactionOptions::concurrencyNoWait());
        blocco.start();
        db::Query::exec(blocco, QStringLiteral("UPDATE SCADCLI SET CODICEINTERNO = CODICEINTERNO WHERE CODICEINTERNO IN (SELECT "
                                               "CODICEINTERNO FROM EDITASCA WHERE CODICESESSIONE = %1)").arg(kSessioneIstruzioni));
        blocco.rollback();
    });
    editazione.bloccaScadenze();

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
    // the save's own work in bare statements: the hold let go, the due dates changed both
    // in the session and in the archive since the opening looked for, then
    // each changed column written where the session changed it, the hold taken again
    const QStringList identita = {QStringLiteral("CODICEINTERNO"), QStringLiteral("DATADOCUMENTO"), QStringLiteral("NUMERODOCUMENTO"),
                                  QStringLiteral("LINEADOCUMENTO"), QStringLiteral("NUMERORATA"), QStringLiteral("IDDOCUMENTO"),
                                  QStringLiteral("CODICEPERSONA"), QStringLiteral("RIEMISSIONE")};
    QStringList sessioneCambiata, archivioCambiato, origine, treVie;
    for (const QString& colonna : colonne) {
        if (identita.contains(colonna))
            continue;
        sessioneCambiata << QStringLiteral("(E.%1 IS DISTINCT FROM O.%1 AND E.%1 IS DISTINCT FROM D.%1)").arg(colonna);
        archivioCambiato << QStringLiteral("(D.%1 IS DISTINCT FROM O.%1 AND D.%1 IS DISTINCT FROM E.%1)").arg(colonna);
        origine << QStringLiteral("O.%1 AS O_%1").arg(colonna);
        treVie << QStringLiteral("%1 = IIF(X.O_PRESENTE IS NULL OR X.%1 IS DISTINCT FROM X.O_%1, X.%1, D.%1)").arg(colonna);
    }
    QStringList cambiataDallOrigine;
    for (const QString& colonna : colonne)
        if (!identita.contains(colonna))
            cambiataDallOrigine << QStringLiteral("E.%1 IS DISTINCT FROM O.%1").arg(colonna);
    // held as the session holds them: let go before the save, taken again after
    const QString presa = QStringLiteral("UPDATE SCADCLI SET CODICEINTERNO = CODICEINTERNO WHERE CODICEINTERNO IN (SELECT "
                                         "CODICEINTERNO FROM EDITASCA WHERE CODICESESSIONE = %1)").arg(kSessioneIstruzioni);
    db::Transaction presaPrima(sessione.IBDatabase1(), db::TransactionOptions::concurrencyNoWait());
    presaPrima.start();
    db::Query::exec(presaPrima, presa);
    db::Transaction presaDopo(sessione.IBDatabase1(), db::TransactionOptions::concurrencyNoWait());
    const double treVieSemplice = seconds([&] {
        presaPrima.rollback();
        db::Transaction t(sessione.IBDatabase1());
        t.start();
        db::Query conflitti(t, QStringLiteral("SELECT E.CODICEINTERNO FROM EDITASCA E JOIN EDITASCAORIGINE O ON O.CODICESESSIONE = "
                                              "E.CODICESESSIONE AND O.CODICEINTERNO = E.CODICEINTERNO LEFT JOIN SCADCLI D ON "
                                              "D.CODICEINTERNO = E.CODICEINTERNO WHERE E.CODICESESSIONE = %1 AND (")
                                   .arg(kSessioneIstruzioni) +
                                   sessioneCambiata.join(QStringLiteral(" OR ")) + QStringLiteral(") AND (D.CODICEINTERNO IS NULL OR ") +
                                   archivioCambiato.join(QStringLiteral(" OR ")) + u')');
        conflitti.execute();
        while (conflitti.next()) {
        }
        conflitti.close();
        // rows the session added (no copy as taken) are inserted whole
        db::Query::exec(t, QStringLiteral("MERGE INTO SCADCLI D USING (SELECT E.") + colonne.join(QStringLiteral(", E.")) +
                               QStringLiteral(", O.CODICEINTERNO AS O_PRESENTE, ") + origine.join(QStringLiteral(", ")) +
                               QStringLiteral(" FROM EDITASCA E LEFT JOIN EDITASCAORIGINE O ON O.CODICESESSIONE = E.CODICESESSIONE AND "
                                              "O.CODICEINTERNO = E.CODICEINTERNO WHERE E.CODICESESSIONE = %1 AND (O.CODICEINTERNO IS NULL OR ")
                                   .arg(kSessioneIstruzioni) +
                               cambiataDallOrigine.join(QStringLiteral(" OR ")) +
                               QStringLiteral(")) X ON D.CODICEINTERNO = X.CODICEINTERNO WHEN MATCHED THEN UPDATE SET ") +
                               treVie.join(QStringLiteral(", ")) + QStringLiteral(" WHEN NOT MATCHED THEN INSERT (") +
                               colonne.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (X.") + colonne.join(QStringLiteral(", X.")) + u')');
        t.commit();
        presaDopo.start();
        db::Query::exec(presaDopo, presa);
    });
    presaDopo.rollback();
    std::printf("sessione_righe: %lld\n", static_cast<long long>(editazione.righe()));
    std::printf("sessione_apertura_e_blocco_s: %.2f\n", apertura);
    std::printf("sessione_insert_select_s: %.2f\n", copia);
    std::printf("sessione_apertura_rapporto: %.2f (target <= 1.1)\n", apertura / copia);
    std::printf("sessione_salvataggio_s: %.2f\n", salvataggio);
    std::printf("sessione_merge_s: %.2f\n", fusione);
    std::printf("sessione_salvataggio_rapporto: %.2f (target <= 1.15)\n", salvataggio / fusione);
    // the opening and the save also keep the rows as taken, hold the due
    // dates and compare three ways (so that a save never undoes what the
    // archive got meanwhile): the same work in bare statements
    std::printf("sessione_apertura_stesso_lavoro_semplice_s: %.2f (copia, copia d'origine e blocco)\n", copia + origineEBlocco);
    std::printf("sessione_apertura_rapporto_stesso_lavoro: %.2f\n", apertura / (copia + origineEBlocco));
    std::printf("sessione_salvataggio_stesso_lavoro_semplice_s: %.2f (blocco lasciato, conflitti, merge a tre vie, blocco ripreso)\n", treVieSemplice);
    std::printf("sessione_salvataggio_rapporto_stesso_lavoro: %.2f\n", salvataggio / treVieSemplice);
    editazione.termina();
    return 0;
} catch (const std::exception& errore) {
    std::fprintf(stderr, "bench_sessione: %s\n", errore.what());
    return 1;
}
