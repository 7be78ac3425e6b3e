// The grouping of a whole editing session of 100,000 instalments of 20,000
// customers: the proposal of every grouping and all of them made (as the
// "Raggruppa tutto" window does) against the set-based statements that
// find the same groups and insert the grouped rows, on a copy of the same
// session.
#include <cstdio>

#include <QApplication>

#include "benchutil.h"
#include "sessionebench.h"
#include "db/query.h"
#include "db/transaction.h"
#include "duedates/core/datamodulescadpagf.h"
#include "duedates/core/raggruppamentoscadenze.h"
#include "schema/demo/demoarchive.h"
#include "session/core/tabxform.h"

using bench::seconds;

namespace {

const int kRate = 100000 * bench::scala();
const int kClienti = 20000 * bench::scala();
constexpr int kSessioneFinestra = 1;
constexpr int kSessioneIstruzioni = 2;

// Five instalments a customer on three due dates, about one in seven a credit note.
void riempi(db::Database& archivio)
{
    db::Transaction transaction(archivio);
    transaction.start();
    // For I = 45003 the customer is C05003, the due date is two months after 2026-06-30 (45003 /
    // 20000 = 2), and the amount is 103. The five rows of a customer fall on months 0, 1, 2, 0 and
    // 1: two dates with two rows and one with a single row. With the banks equal everywhere this
    // makes 2 groups a customer, 40,000 in a session, and leaves 20,000 rows alone.
    for (int sessione : {kSessioneFinestra, kSessioneIstruzioni})
        db::Query::executeImmediate(transaction, QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN "
            "WHILE (I < %1) DO BEGIN "
            "INSERT INTO EDITASCA (CODICESESSIONE, NRIGA, CODICEINTERNO, DATADOCUMENTO, NUMERODOCUMENTO, LINEADOCUMENTO, "
            "CODICEPERSONA, NUMERORATA, TOTALERATE, DATASCADENZA, IMPORTORATA, IMPORTODOCUMENTO, TIPODOC, "
            "CODICEPAGAMENTO, TIPOPAGAMENTO, CODICEBANCAAPPOGGIO, CODICENSBANCA, EMESSARICHIESTAPAGAMENTO, PAGATO, "
            "CONTABILIZZATO, RAGGRUPPATO, CODICEINTRAGGRUPP) VALUES (%2, :I, :I + 1, DATEADD(MOD(:I, 300) DAY TO DATE "
            "'2026-01-01'), :I, 'NO LINEA', 'C' || LPAD(MOD(:I, %3), 5, '0'), 1, 1, DATEADD(MOD(:I / %3, 3) MONTH TO DATE "
            "'2026-06-30'), 100 + MOD(:I, 50), 200, IIF(MOD(:I, 7) = 6, 1, 0), 1, 3, 4, 1, 0, 0, 0, 0, 0); "
            "I = I + 1; END END").arg(kRate).arg(sessione).arg(kClienti));
    // The rows above have keys 1 to 100,000, given by hand. The generator is moved past them so
    // that the keys of the grouped rows do not repeat one of these.
    db::Query::executeImmediate(transaction, QStringLiteral("SET GENERATOR CODICEINTERNOSCADCLICOUNTER TO %1").arg(kRate + 1));
    transaction.commit();
}

// What the window does, in set-based form: one row per group of free rows of
// a customer, due date and banks, then the rows joined to it.
void istruzioni(db::Database& archivio)
{
    db::Transaction transaction(archivio);
    transaction.start();
    // A NULL in any of these flags counts as 0, so a row whose flags were left empty is still free
    // to be grouped.
    const QString libere = QStringLiteral(
        "COALESCE(EMESSARICHIESTAPAGAMENTO, 0) = 0 AND COALESCE(PAGATO, 0) = 0 AND COALESCE(CONTABILIZZATO, 0) = 0 AND "
        "COALESCE(RAGGRUPPATO, 0) = 0 AND COALESCE(CODICEINTRAGGRUPP, 0) = 0");
    // Credit notes are subtracted: an invoice of 103 and a credit note of 103 give a row of 0 with
    // TIPODOC 0, while a negative sum would be stored as its absolute value with TIPODOC 1. HAVING
    // leaves out the rows that are alone on their date. The new row keeps minus the smallest key
    // of its group in CODICEINTRAGGRUPP: keys start at 1, so the value is negative, and the next
    // statement recognises the new rows by that sign.
    db::Query::exec(transaction, QStringLiteral(
        "INSERT INTO EDITASCA (CODICESESSIONE, CODICEINTERNO, DATADOCUMENTO, NUMERODOCUMENTO, LINEADOCUMENTO, CODICEPERSONA, "
        "NUMERORATA, TOTALERATE, DATASCADENZA, IMPORTORATA, IMPORTODOCUMENTO, TIPODOC, CODICEPAGAMENTO, TIPOPAGAMENTO, "
        "CODICEBANCAAPPOGGIO, CODICENSBANCA, NOTE, EMESSARICHIESTAPAGAMENTO, PAGATO, CONTABILIZZATO, RAGGRUPPATO, "
        "CODICEINTRAGGRUPP) SELECT %1, GEN_ID(CODICEINTERNOSCADCLICOUNTER, 1), MIN(DATADOCUMENTO), MIN(NUMERODOCUMENTO) || "
        "'+', 'NO LINEA', CODICEPERSONA, 1, 1, DATASCADENZA, ABS(SUM(IIF(TIPODOC = 1, -IMPORTORATA, IMPORTORATA))), 0, "
        "IIF(SUM(IIF(TIPODOC = 1, -IMPORTORATA, IMPORTORATA)) >= 0, 0, 1), MIN(CODICEPAGAMENTO), MIN(TIPOPAGAMENTO), "
        "CODICEBANCAAPPOGGIO, CODICENSBANCA, 'Altri doc:', 0, 0, 0, 0, -MIN(CODICEINTERNO) FROM EDITASCA WHERE "
        "CODICESESSIONE = %1 AND ")
        .arg(kSessioneIstruzioni) + libere + QStringLiteral(
        " GROUP BY CODICEPERSONA, DATASCADENZA, CODICEBANCAAPPOGGIO, CODICENSBANCA HAVING COUNT(*) > 1"));
    // This has to follow the insertion, since it looks for the rows with a negative mark. Those
    // rows are not touched themselves, because their mark is not 0, and EXISTS spares the
    // instalments without a group. The inner SELECT must find one row at most: customer and due
    // date are enough for that here because riempi gives the same banks to every instalment.
    db::Query::exec(transaction, QStringLiteral(
        "UPDATE EDITASCA E SET RAGGRUPPATO = 1, CODICEINTRAGGRUPP = (SELECT G.CODICEINTERNO FROM EDITASCA G WHERE "
        "G.CODICESESSIONE = E.CODICESESSIONE AND G.CODICEPERSONA = E.CODICEPERSONA AND G.CODICEINTRAGGRUPP < 0 AND "
        "G.DATASCADENZA = E.DATASCADENZA) WHERE E.CODICESESSIONE = %1 AND COALESCE(E.CODICEINTRAGGRUPP, 0) = 0 AND EXISTS "
        "(SELECT 1 FROM EDITASCA G WHERE G.CODICESESSIONE = E.CODICESESSIONE AND G.CODICEPERSONA = E.CODICEPERSONA AND "
        "G.CODICEINTRAGGRUPP < 0 AND G.DATASCADENZA = E.DATASCADENZA)").arg(kSessioneIstruzioni));
    transaction.commit();
}

QString conta(db::Database& archivio, int sessione, const char* condizione)
{
    db::Transaction transaction(archivio);
    transaction.start();
    // The condition becomes part of the statement's text, so it is meant for fixed text such as
    // the callers' literals, not for values.
    return db::Query::selectValue(transaction, QStringLiteral("SELECT COUNT(*) FROM EDITASCA WHERE CODICESESSIONE = %1 AND %2")
                                                   .arg(sessione)
                                                   .arg(QString::fromLatin1(condizione)))
        .toString();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    bench::SessioneBench banco(QStringLiteral("raggruppamento.fdb"), [](db::Database& archivio) {
        std::fprintf(stderr, "generating %d instalments twice...\n", kRate);
        riempi(archivio);
    });
    TTabXForm& sessione = banco.sessione();
    TDataModuleScadPagF scadenze(sessione);

    size_t gruppi = 0;
    const double finestra = seconds([&] {
        RaggruppamentoScadenze raggruppamento(scadenze, kSessioneFinestra, 0);
        const auto proposta = raggruppamento.proponi();
        gruppi = proposta->gruppi.size();
        int32_t fallito = 0;
        if (!raggruppamento.raggruppaTutti(proposta->gruppi, {}, &fallito))
            std::abort();
    });
    const double insiemi = seconds([&] { istruzioni(sessione.IBDatabase1()); });

    std::printf("raggruppamento_gruppi: %zu\n", gruppi);
    std::printf("raggruppamento_righe_raggruppate_finestra: %s, istruzioni: %s\n",
                qPrintable(conta(sessione.IBDatabase1(), kSessioneFinestra, "RAGGRUPPATO = 1")),
                qPrintable(conta(sessione.IBDatabase1(), kSessioneIstruzioni, "RAGGRUPPATO = 1")));
    std::printf("raggruppamento_proposta_e_raggruppamento_s: %.2f\n", finestra);
    std::printf("raggruppamento_istruzioni_insiemistiche_s: %.2f\n", insiemi);
    std::printf("raggruppamento_rapporto: %.2f (target <= 1.3)\n", finestra / insiemi);
    return 0;
}
