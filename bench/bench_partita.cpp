// The journal entry window on an archive of 1,000,000 registrations with
// 3,000,000 movements: the time to the first 50 rows of its list through
// the window's grid against a plain SELECT FIRST 50 of the same statement,
// and the time of "Memorizza" of a registration of 10 movements (its
// checks and its writes) against the bare statements the save runs.
#include <cstdio>

#include <QApplication>

#include "accounting/core/datamodulecontabf.h"
#include "accounting/core/partitadoppia.h"
#include "accounting/windows/partitaedit1frame.h"
#include "accounting/windows/partitaform.h"
#include "benchutil.h"
#include "sessionebench.h"
#include "db/query.h"
#include "db/transaction.h"
#include "framework/windows/kzrgrid.h"
#include "framework/windows/modellogriglia.h"
#include "schema/demo/demoarchive.h"
#include "session/core/tabxform.h"

using bench::median;
using bench::seconds;

namespace {

const int kRegistrazioni = 1000000 * bench::scala();
const int kRounds = bench::giri(201);
const QString kLista = QStringLiteral("SELECT * FROM PNOTA WHERE CODICEINTERNO IS NOT NULL");
const QString kOrdine = QStringLiteral("ORDER BY PNOTA.DATAREGISTRAZIONE DESC, PNOTA.NREGISTRAZIONE DESC");

// Three movements a registration, 40 registrations a day from 1950 on.
void riempi(db::Database& archivio)
{
    db::Transaction transaction(archivio);
    transaction.start();
    // The loop runs inside the server, so no row travels from the client. Dividing integers drops
    // the remainder: I = 85 gives day 85 / 40 = 2, 1950-01-03, and number 85 mod 40 + 1 = 6. The
    // last day is 1950-01-01 plus 24,999 days, in June 2018. The keys run from 1,000,000 to
    // 1,999,999. Each registration balances: 100 in debit against 60 + 40 in credit.
    db::Query::executeImmediate(transaction, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE K INTEGER; DECLARE D DATE; BEGIN "
        "WHILE (I < %1) DO BEGIN "
        "K = 1000000 + I; D = DATEADD(I / 40 DAY TO DATE '1950-01-01'); "
        "INSERT INTO PNOTA (CODICEINTERNO, DATAREGISTRAZIONE, NREGISTRAZIONE, ESERCIZIO, CAUSALE, DESCRIZIONESUPPLEMENTARE, "
        "NOTE, NDOCUMENTO, DATADOCUMENTO, LINEADOCUMENTO, IMPORTO, IMPONIBILE) VALUES (:K, :D, MOD(:I, 40) + 1, 'C', 7, "
        "'Giroconto ' || :I, 'Giroconto ' || :I, :I, :D, 'NO LINEA', 100, 0); "
        "INSERT INTO PNOTAMOV (CODICEREGISTRAZIONE, NRIGA, CONTO, DAREAVERE, IMPONIBILE, CODICEIVA, IMPOSTA, IMPORTOTOTALE) "
        "VALUES (:K, 1, '04001000001', 'D', 0, 0, 0, 100); "
        "INSERT INTO PNOTAMOV (CODICEREGISTRAZIONE, NRIGA, CONTO, DAREAVERE, IMPONIBILE, CODICEIVA, IMPOSTA, IMPORTOTOTALE) "
        "VALUES (:K, 2, '04001000002', 'A', 0, 0, 0, 60); "
        "INSERT INTO PNOTAMOV (CODICEREGISTRAZIONE, NRIGA, CONTO, DAREAVERE, IMPONIBILE, CODICEIVA, IMPOSTA, IMPORTOTOTALE) "
        "VALUES (:K, 3, '04001000002', 'A', 0, 0, 0, 40); "
        "I = I + 1; END END").arg(kRegistrazioni));
    // The window and the plain query read in transactions of their own, so the rows have to be
    // committed before either can see them.
    transaction.commit();
}

RegistrazioneManuale dieciMovimenti(int codice)
{
    // Both ways of saving start from this same entry, built anew in each call, so a change made to
    // it in one round cannot reach the next.
    RegistrazioneManuale r;
    r.codice = codice;
    r.testata.data = QDate(2026, 3, 10);
    r.testata.numero = 1;
    r.testata.causale = QStringLiteral("7");
    // The amount of the header matches the rows below: five debits of 100 make 500, and so do the
    // five credits. Changing the number of rows or their amount means changing this too, and the
    // literal 500 in the plain UPDATE.
    r.testata.importo = QStringLiteral("500");
    for (int i = 0; i < 10; ++i) {
        RigaMovimento m;
        // Even positions go in debit to the first account and odd ones in credit to the second, so
        // an even number of rows is needed for the two sides to balance.
        m.conto = i % 2 == 0 ? QStringLiteral("04001000001") : QStringLiteral("04001000002");
        m.dareAvere = i % 2 == 0 ? QStringLiteral("D") : QStringLiteral("A");
        m.importo = 100;
        m.descrizione = QStringLiteral("Movimento %1").arg(i + 1);
        r.principali.push_back(m);
    }
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    bench::SessioneBench banco(QStringLiteral("partita.fdb"), [](db::Database& archivio) {
        demo::DemoSize piccolo;
        piccolo.clienti = 20;
        piccolo.fornitori = 10;
        piccolo.scadenze = 50;
        piccolo.registrazioni = 20;
        demo::fillDemoArchive(archivio, piccolo);
        std::fprintf(stderr, "generating %d registrations...\n", kRegistrazioni);
        riempi(archivio);
    });
    TTabXForm& sessione = banco.sessione();

    // the list: the window's grid against SELECT FIRST 50
    TPartitaForm finestra(sessione);
    std::vector<double> semplice;
    std::vector<double> griglia;
    for (int giro = 0; giro < kRounds; ++giro) {
        semplice.push_back(seconds([&] {
            db::Transaction transaction(sessione.IBDatabase1());
            transaction.start();
            db::Query query(transaction, QStringLiteral("SELECT FIRST 50 * FROM PNOTA WHERE CODICEINTERNO IS NOT NULL ") + kOrdine);
            query.execute();
            int righe = 0;
            while (query.next()) {
                for (int c = 0; c < query.fieldCount(); ++c)
                    query.field(c).value();
                ++righe;
            }
            transaction.commit();
            if (righe != 50)
                std::abort();
        }));
        griglia.push_back(seconds([&] {
            finestra.GridPNota->Apri();
            const ModelloGriglia& modello = finestra.GridPNota->modello();
            for (int r = 0; r < 50; ++r)
                for (int c = 0; c < modello.columnCount(); ++c)
                    modello.data(modello.index(r, c));
        }));
    }
    // what the operator sees a moment later, once the event loop turns: the
    // registration under the cursor in the frame below the list
    std::vector<double> dettaglio;
    const int corrente = finestra.codiceCorrente();
    for (int giro = 0; giro < kRounds; ++giro)
        dettaglio.push_back(seconds([&] { finestra.Consultazione->mostra(corrente); }));
    if (finestra.GridPNota->modello().istruzioneCorrente().sql.indexOf(kOrdine) < 0)
        std::fprintf(stderr, "the window's list is not in the measured order: %s\n",
                     qPrintable(finestra.GridPNota->modello().istruzioneCorrente().sql));

    // the save of 10 movements: checks and writes, against the statements
    PartitaDoppia& partita = finestra.partita();
    const int codice = partita.creaBozza(QDate(2026, 3, 10), {});
    std::vector<double> memorizza;
    std::vector<double> istruzioni;
    for (int giro = 0; giro < kRounds; ++giro) {
        memorizza.push_back(seconds([&] {
            RegistrazioneManuale r = dieciMovimenti(codice);
            if (!partita.verifica(r))
                std::abort();
            partita.scrivi(r, false);
        }));
        istruzioni.push_back(seconds([&] {
            const RegistrazioneManuale r = dieciMovimenti(codice);
            db::Transaction& t = sessione.IBTransaction1();
            t.ensureStarted();
            db::Query::exec(t, QStringLiteral("DELETE FROM PNOTAMOV WHERE CODICEREGISTRAZIONE = :K"), {{"K", int64_t(codice)}});
            int riga = 0;
            for (const RigaMovimento& m : r.principali)
                db::Query::exec(t, QStringLiteral("INSERT INTO PNOTAMOV (CODICEREGISTRAZIONE, NRIGA, CONTO, DAREAVERE, "
                                                  "IMPONIBILE, CODICEIVA, IMPOSTA, IMPORTOTOTALE, DESCRIZIONESUPPLEMENTARE) "
                                                  "VALUES (:K, :R, :C, :DA, 0, 0, 0, :I, :DS)"),
                                {{"K", int64_t(codice)}, {"R", int64_t(++riga)}, {"C", m.conto}, {"DA", m.dareAvere},
                                 {"I", m.importo}, {"DS", m.descrizione}});
            db::Query::exec(t, QStringLiteral("UPDATE PNOTA SET DATAREGISTRAZIONE = :D, NREGISTRAZIONE = 1, ESERCIZIO = 'C', "
                                              "CAUSALE = 7, IMPORTO = 500 WHERE CODICEINTERNO = :K"),
                            {{"D", r.testata.data}, {"K", int64_t(codice)}});
            t.commitRetaining();
        }));
    }

    std::printf("partita_prime_50_righe_griglia_ms: %.2f\n", median(griglia) * 1000);
    std::printf("partita_prime_50_righe_select_first_ms: %.2f\n", median(semplice) * 1000);
    std::printf("partita_rapporto_prime_50_righe: %.2f (target <= 1.2)\n", median(griglia) / median(semplice));
    std::printf("partita_registrazione_corrente_ms: %.2f\n", median(dettaglio) * 1000);
    std::printf("partita_memorizza_10_movimenti_ms: %.2f\n", median(memorizza) * 1000);
    std::printf("partita_istruzioni_10_movimenti_ms: %.2f\n", median(istruzioni) * 1000);
    std::printf("partita_rapporto_memorizza: %.2f (target <= 1.15)\n", median(memorizza) / median(istruzioni));
    return 0;
}
