// A grouped query built by the query engine (sum of the instalments by
// customer and month) over 1,000,000 due dates, against the same statement
// written by hand; then the first page of its result in the query window's
// grid.
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QTemporaryDir>

#include "common/cartellaprogramma.h"
#include "benchutil.h"
#include "db/database.h"
#include "db/firebirdclient.h"
#include "db/query.h"
#include "db/transaction.h"
#include "framework/windows/kzrgrid.h"
#include "framework/windows/modellogriglia.h"
#include "query/ibfquerform.h"
#include "query/iblqueryform.h"
#include "session/core/scriptedmessageservice.h"

using bench::median;
using bench::seconds;

namespace {

const int kScadenze = 1000000 * bench::scala();
constexpr int kRounds = 5;
const QString kAMano = QStringLiteral(
    "SELECT S.CODICEPERSONA, EXTRACT(MONTH FROM S.DATASCADENZA) AS MESE, SUM(S.IMPORTORATA) AS TOTALE FROM SCADCLI S "
    "GROUP BY 1, 2");

void fillDueDates(db::Database& database)
{
    db::Transaction transaction(database);
    transaction.start();
    // I = 2400 gives customer 000400, due 210 days after 2026-01-01, on July 30, for 2400 mod 997
    // + 0.5 = 406.5. Over a million rows each of the 2,000 customers meets every month of the
    // year, so the grouped result has 2,000 * 12 = 24,000 rows.
    db::Query::executeImmediate(transaction, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN "
        "WHILE (I < %1) DO BEGIN "
        "INSERT INTO SCADCLI (CODICEINTERNO, CODICEPERSONA, NUMERODOCUMENTO, NUMERORATA, DATASCADENZA, IMPORTORATA) VALUES "
        "(:I, LPAD(MOD(:I, 2000), 6, '0'), :I, 1, DATEADD(MOD(:I, 365) DAY TO DATE '2026-01-01'), MOD(:I, 997) + 0.5); "
        "I = I + 1; END END").arg(kScadenze));
    transaction.commit();
}

query::TabellaCondizioni condizioni(db::Database& database)
{
    query::TabellaCondizioni c;
    query::TIBFQuerForm motore(database);
    // The engine itself fills the table of conditions with the rows for SCADCLI; the loop below
    // changes just what is shown and the conditions of two fields.
    motore.RiempiTabIntTmp(c, QStringLiteral("SCADCLI"));
    for (query::RigaCondizione& riga : c) {
        // Every field is hidden first and the three wanted ones are shown again below. The order
        // matters: hiding last would undo them.
        riga.Mostra = query::Nascosta;
        if (riga.Nome == QLatin1String("CODICEPERSONA"))
            riga.Mostra = query::Mostrata;
        if (riga.Nome == QLatin1String("DATASCADENZA")) {
            riga.Mostra = query::Mostrata;
            // The condition carries a computed column and its name, matching MESE in the statement
            // written by hand. No grouping is asked for here: it is left to the engine.
            riga.Condizione = QStringLiteral("(CALC (EXTRACT(MONTH FROM DATASCADENZA) AS MESE))");
        }
        if (riga.Nome == QLatin1String("IMPORTORATA")) {
            riga.Mostra = query::Mostrata;
            riga.Condizione = QStringLiteral("(CALC (SUM(IMPORTORATA)) AS TOTALE)");
        }
    }
    return c;
}

// Every row of the statement read, as the export would.
int leggiTutto(db::Database& database, const QString& sql, const query::Parametri& parametri)
{
    // The transaction is held by the returned pointer, which must outlive the query that reads
    // through it; being declared first, it is released last.
    auto lettura = db::Transaction::startReadOnly(database);
    db::Query q(*lettura, sql);
    // The engine's statement comes with its values as pairs of name and value. The handwritten one
    // has none and passes an empty list, so this loop does nothing for it.
    for (const auto& [nome, valore] : parametri)
        q.setParam(nome, valore);
    q.execute();
    int righe = 0;
    while (q.next()) {
        // Reading each value puts the conversion of the fields into both times, not just the
        // fetch.
        for (int c = 0; c < q.fieldCount(); ++c)
            q.field(c).value();
        ++righe;
    }
    return righe;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    db::prepareEmbeddedEngine(cartellaProgramma());
    QTemporaryDir dir;
    db::Database database;
    bench::createArchiveWithoutFlush(database, dir.filePath(QStringLiteral("query.fdb")));
    std::fprintf(stderr, "generating %d due dates...\n", kScadenze);
    fillDueDates(database);

    const query::TabellaCondizioni tabella = condizioni(database);
    std::vector<double> motore;
    std::vector<double> aMano;
    int righeMotore = 0;
    int righeAMano = 0;
    for (int round = 0; round < kRounds; ++round) {
        aMano.push_back(seconds([&] { righeAMano = leggiTutto(database, kAMano, {}); }));
        motore.push_back(seconds([&] {
            const query::Istruzione istruzione =
                query::TIBFQuerForm(database).Interroga(tabella, QStringLiteral("SCADCLI"), {});
            righeMotore = leggiTutto(database, istruzione.sql, istruzione.parametri);
        }));
    }
    if (righeMotore != righeAMano || righeMotore == 0)
        return 1;

    // the window: conditions set, run, the first page of the grid read
    ScriptedMessageService messaggi;
    TIBLQueryForm::Apertura apertura;
    apertura.archivio = &database;
    apertura.tabella = QStringLiteral("SCADCLI");
    std::vector<double> pagina;
    for (int round = 0; round < kRounds; ++round) {
        TIBLQueryForm finestra(apertura, messaggi);
        pagina.push_back(seconds([&] {
            // the same query as typed in the window: the customer shown,
            // the month of the due date (F8), the sum of the instalments
            finestra.mostraTutte(false);
            for (const char* nome : {"CODICEPERSONA", "DATASCADENZA"}) {
                finestra.selezionaRiga(QString::fromLatin1(nome));
                finestra.tasto(Qt::Key_F3);
            }
            messaggi.answerInput(QStringLiteral("Mese"));
            finestra.tasto(Qt::Key_F8);
            finestra.selezionaRiga(QStringLiteral("IMPORTORATA"));
            finestra.contaSomma(true, QStringLiteral("TOTALE"), false);
            if (!finestra.esegui())
                std::abort();
            ModelloGriglia& modello = finestra.GridRisultato->modello();
            for (int r = 0; r < 50; ++r)
                for (int c = 0; c < modello.columnCount(); ++c)
                    modello.data(modello.index(r, c));
        }));
    }

    std::printf("query_raggruppata_righe: %d\n", righeMotore);
    std::printf("query_raggruppata_motore_ms: %.1f\n", median(motore) * 1000);
    std::printf("query_raggruppata_a_mano_ms: %.1f\n", median(aMano) * 1000);
    std::printf("query_rapporto_motore_a_mano: %.2f (target <= 1.1)\n", median(motore) / median(aMano));
    std::printf("query_finestra_prima_pagina_ms: %.1f\n", median(pagina) * 1000);
    return 0;
}
