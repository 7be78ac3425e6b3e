// The demo company of 1,000 customers built as "archivio crea --demo"
// builds it, and the check of the books on 1,000,000 journal movements
// against a plain read of the same movements.
#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "common/cartellaprogramma.h"
#include "benchutil.h"
#include "company/verificaarchivio.h"
#include "db/database.h"
#include "db/firebirdclient.h"
#include "db/query.h"
#include "db/transaction.h"
#include "schema/archiveschema.h"
#include "schema/demo/demoarchive.h"

using bench::seconds;

namespace {

const int kRegistrazioni = 250000 * bench::scala();  // four movements each
constexpr int kRounds = 3;

// Balanced sales with their VAT line in the register's date order, each
// with a due date whose posting mark names it (its causal one of the
// collection causals, so that the reverse link is checked as well).
void riempi(db::Database& database)
{
    db::Transaction t(database);
    t.start();
    // Each registration balances: 122 in debit against 60 + 40 in credit plus 22 of tax. The
    // integer division I / 1000 moves the date on by one day every thousand rows while MOD
    // restarts the number: I = 999 is 1 January with number 1000, I = 1000 is 2 January with
    // number 1. The last row, I = 250000, falls on 8 September, so the dates stay within 2026 and
    // never go backwards as the protocol grows.
    db::Query::executeImmediate(t, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE D DATE; BEGIN "
        "INSERT INTO CODIVA (CODICE, DESCRIZIONERIDOTTA, ALIQUOTA) VALUES (22, 'Iva 22%', 22); "
        "INSERT INTO CAUPAGC (ID, TITOLO, CAUSALECONTABILE) VALUES (1, 'Bonifico', 1); "
        "WHILE (I <= %1) DO BEGIN D = DATEADD(DAY, I / 1000, DATE '2026-01-01'); "
        "INSERT INTO PNOTA (CODICEINTERNO, DATAREGISTRAZIONE, NREGISTRAZIONE, CAUSALE, TIPOREGISTROIVA, NREGISTROIVA, "
        "NPROTOCOLLO, CODICECLIENTE, NDOCUMENTO, DATADOCUMENTO) VALUES (:I, :D, MOD(:I, 1000) + 1, 1, 'V', 1, :I, 'C' || MOD(:I, 500), "
        ":I, :D); "
        "INSERT INTO PNOTAMOV (CODICEREGISTRAZIONE, NRIGA, CONTO, DAREAVERE, IMPORTOTOTALE) VALUES (:I, 1, '05001000001', 'D', 122); "
        "INSERT INTO PNOTAMOV (CODICEREGISTRAZIONE, NRIGA, CONTO, DAREAVERE, IMPORTOTOTALE) VALUES (:I, 2, '28001000001', 'A', 60); "
        "INSERT INTO PNOTAMOV (CODICEREGISTRAZIONE, NRIGA, CONTO, DAREAVERE, IMPORTOTOTALE) VALUES (:I, 3, '28001000002', 'A', 40); "
        "INSERT INTO PNOTAMOV (CODICEREGISTRAZIONE, NRIGA, CONTO, DAREAVERE, IMPONIBILE, CODICEIVA, IMPOSTA) VALUES "
        "(:I, 4, '13001000001', 'A', 100, 22, 22); "
        "INSERT INTO SCADCLI (CODICEINTERNO, CODICEPERSONA, NUMERODOCUMENTO, DATADOCUMENTO, LINEADOCUMENTO, NUMERORATA, "
        "TOTALERATE, DATASCADENZA, IMPORTORATA, IMPORTODOCUMENTO, PAGATO, CONTABILIZZATO, ID_CONTABILIZZATO) VALUES "
        "(:I, 'C' || MOD(:I, 500), :I, :D, 'NO LINEA', 1, 1, :D, 122, 122, 1, 1, :I); "
        "I = I + 1; END END").arg(kRegistrazioni));
    t.commit();
}

// Fetches every movement joined to its registration and adds up the amounts, which makes the loop
// read real values and not just step over rows. One registration adds 122 + 60 + 40 + 22 = 244.
double letturaMovimenti(db::Database& database)
{
    db::Transaction t(database, db::TransactionOptions::readOnlySnapshot());
    t.start();
    db::Query q(t, QStringLiteral("SELECT M.CODICEREGISTRAZIONE, M.NRIGA, M.CONTO, M.DAREAVERE, M.IMPORTOTOTALE, M.IMPOSTA, "
                                  "P.DATAREGISTRAZIONE, P.NPROTOCOLLO FROM PNOTAMOV M JOIN PNOTA P ON P.CODICEINTERNO = "
                                  "M.CODICEREGISTRAZIONE"));
    double somma = 0;
    q.execute();
    // The VAT row is inserted without IMPORTOTOTALE, so its amount is taken from IMPOSTA instead.
    while (q.next())
        somma += q.field(4).isNull() ? q.field(5).asDouble() : q.field(4).asDouble();
    // Nothing was written, so a rollback is enough to end the snapshot.
    t.rollback();
    return somma;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    db::prepareEmbeddedEngine(cartellaProgramma());
    QTemporaryDir dir;

    std::vector<double> demo;
    for (int round = 0; round < kRounds; ++round) {
        demo.push_back(seconds([&] {
            db::Database database;
            schema::createArchive(database, QDir(dir.path()).filePath(QStringLiteral("demo%1.fdb").arg(round)));
            demo::fillDemoArchive(database, {.clienti = 1000, .fornitori = 400, .scadenze = 5000, .registrazioni = 2500});
        }));
    }
    std::printf("demo_1000_clienti_s: %.3f (target <= 60)\n", bench::median(demo));

    db::Database database;
    bench::createArchiveWithoutFlush(database, QDir(dir.path()).filePath(QStringLiteral("verifica.fdb")));
    riempi(database);
    letturaMovimenti(database);  // the cache warmed for both
    std::vector<double> lettura;
    std::vector<double> verifica;
    for (int round = 0; round < kRounds; ++round) {
        lettura.push_back(seconds([&] { letturaMovimenti(database); }));
        verifica.push_back(seconds([&] {
            if (!VerificaArchivio(database).esegui().empty())
                std::abort();
        }));
    }
    const double l = bench::median(lettura);
    const double v = bench::median(verifica);
    std::printf("lettura_1m_movimenti_s: %.3f\n", l);
    std::printf("verifica_1m_movimenti_s: %.3f\n", v);
    std::printf("verifica_1m_ratio: %.3f (target <= 2.0)\n", v / l);
    return 0;
}
