// The posting of 10,000 paid due dates of an editing session, one
// registration each, through the session posting routine (the causal, the
// checks, the registrations and the marks of the due dates written with
// them) against the journal writer alone writing the same registrations,
// once before the posting and once after it.
#include <cstdio>

#include <QApplication>

#include "accounting/core/contabilizzazionepagamenti.h"
#include "accounting/core/datamodulecontabf.h"
#include "accounting/core/scrividbregistrazione.h"
#include "benchutil.h"
#include "db/query.h"
#include "db/transaction.h"
#include "sessionebench.h"
#include "session/core/tabxform.h"

using bench::seconds;

namespace {

const int kScadenze = 10000 * bench::scala();
const int kClienti = 2000 * bench::scala();
constexpr int kSessione = 1;

void riempi(db::Database& archivio)
{
    db::Transaction transaction(archivio);
    transaction.start();
    db::Query::exec(transaction, QStringLiteral("INSERT INTO PCONTI (CODICE, TIPO, DESCRIZIONE) VALUES ('04001000001', 3, 'Banca')"));
    // Causal 5 is the one named by the payment causal below, and its debit account is the bank
    // account just inserted; the registrations built in main repeat both values.
    db::Query::exec(transaction, QStringLiteral("INSERT INTO CAUSALI (CODICE, DESCRIZIONE, CLIENTE, CONTO1, DA1) VALUES (5, "
                                                "'Incasso', 1, '04001000001', 'D')"));
    db::Query::exec(transaction, QStringLiteral("INSERT INTO CAUPAGC (ID, TITOLO, CAUSALECONTABILE, RIPDATANUM, RIPDATANUMDESC) "
                                                "VALUES (1, 'Bonifico', 5, 1, 1)"));
    // Customer and account are tied by the same number: I = 7 gives 'C00007' with account
    // '05001000007'.
    db::Query::executeImmediate(transaction, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
        "INSERT INTO PCONTI (CODICE, TIPO, DESCRIZIONE) VALUES ('05001' || LPAD(:I, 6, '0'), 3, 'Cliente ' || :I); "
        "INSERT INTO CLIENTI (CODICE, RAGSOC, CONTO) VALUES ('C' || LPAD(:I, 5, '0'), 'Cliente ' || :I, '05001' || LPAD(:I, 6, '0')); "
        "I = I + 1; END END").arg(kClienti));
    // The due dates go round the 2000 customers, five each. I = 2007 belongs to 'C00007', with a
    // document of 8 January, a due date of 28 June and an amount of 107; it is marked as paid and
    // not yet posted.
    db::Query::executeImmediate(transaction, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
        "INSERT INTO EDITASCA (CODICESESSIONE, NRIGA, CODICEINTERNO, DATADOCUMENTO, NUMERODOCUMENTO, LINEADOCUMENTO, "
        "CODICEPERSONA, NUMERORATA, DATASCADENZA, IMPORTORATA, TIPODOC, PAGATO, CONTABILIZZATO) VALUES (%2, :I + 1, :I + 1, "
        "DATEADD(MOD(:I, 200) DAY TO DATE '2026-01-01'), :I, 'NO LINEA', 'C' || LPAD(MOD(:I, %3), 5, '0'), 1, "
        "DATEADD(MOD(:I, 60) DAY TO DATE '2026-06-01'), 100 + MOD(:I, 50), 0, 1, 0); I = I + 1; END END")
        .arg(kScadenze).arg(kSessione).arg(kClienti));
    transaction.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    bench::SessioneBench banco(QStringLiteral("pagamenti.fdb"), [](db::Database& archivio) {
        std::fprintf(stderr, "generating %d due dates...\n", kScadenze);
        riempi(archivio);
    });
    TTabXForm& sessione = banco.sessione();
    TDataModuleContabF contabilita(sessione);
    ContabilizzazionePagamenti contabilizzazione(sessione, contabilita, TipoSoggetto::Cliente, kSessione);
    std::vector<RigaAnteprimaPagamento> righe;
    const double anteprima = seconds([&] { righe = contabilizzazione.caricaAnteprima(); });

    // the same registrations, composed beforehand, for the writer alone
    std::vector<TRegistrazione> registrazioni;
    for (const RigaAnteprimaPagamento& riga : righe) {
        TRegistrazione r;
        TDataModuleContabF::ResetPNota(r.PNota);
        r.PNota.DATAREGISTRAZIONE = riga.DataContabilizzazione;
        r.PNota.ESERCIZIO = QStringLiteral("C");
        r.PNota.CAUSALE = QStringLiteral("5");
        r.PNota.DATADOCUMENTO = riga.DataDoc;
        r.PNota.NDOCUMENTO = riga.NumeroDoc;
        r.PNota.IMPORTO = riga.ImportoRata;
        r.PNota.CODICECLIENTE = riga.CodiceSoggetto;
        r.PNota.DESCRIZIONESUPPLEMENTARE = QStringLiteral("FT N° ") + riga.NumeroDoc + QStringLiteral(" del ") +
            riga.DataDoc.toString(QStringLiteral("dd/MM/yyyy"));
        TPNotaMov banca;
        banca.CONTO = QStringLiteral("04001000001");
        banca.DAREAVERE = QStringLiteral("D");
        banca.IMPORTOTOTALE = riga.ImportoRata;
        TPNotaMov cliente = banca;
        cliente.CONTO = riga.Conto;
        cliente.DAREAVERE = QStringLiteral("A");
        r.Movimenti = {banca, cliente};
        registrazioni.push_back(std::move(r));
    }
    // The writer alone runs before and after the posting, each time on
    // an archive with other registrations in it than the posting found:
    // its floor is the mean of the two, the run before alone would favour
    // the floor by the archive's growth.
    auto scriviDaSolo = [&](std::vector<TRegistrazione> daScrivere) {
        return seconds([&] {
            TScriviDBRegistrazione writer(sessione.IBTransaction1(), contabilita);
            for (TRegistrazione& r : daScrivere)
                writer.ScriviRegistrazione(r);
        });
    };
    const double scrittorePrima = scriviDaSolo(registrazioni);
    const double finestra = seconds([&] {
        if (contabilizzazione.contabilizza(righe, QStringLiteral("1"), false) != ContabilizzazionePagamenti::Esito::Effettuata)
            std::abort();
    });
    const double scrittoreDopo = scriviDaSolo(registrazioni);
    const double scrittore = (scrittorePrima + scrittoreDopo) / 2;
    db::Transaction lettura(sessione.IBDatabase1());
    lettura.start();
    std::printf("pagamenti_registrazioni: %s, scadenze segnate: %s\n",
                qPrintable(db::Query::selectValue(lettura, QStringLiteral("SELECT COUNT(*) FROM PNOTA")).toString()),
                qPrintable(db::Query::selectValue(lettura, QStringLiteral("SELECT COUNT(*) FROM EDITASCA WHERE CONTABILIZZATO = 1")).toString()));
    std::printf("pagamenti_anteprima_s: %.2f\n", anteprima);
    std::printf("pagamenti_contabilizzazione_sessione_s: %.2f\n", finestra);
    std::printf("pagamenti_solo_scrittura_s: %.2f (prima %.2f, dopo %.2f)\n", scrittore, scrittorePrima, scrittoreDopo);
    std::printf("pagamenti_rapporto: %.2f (target <= 1.15)\n", finestra / scrittore);
    return 0;
}
