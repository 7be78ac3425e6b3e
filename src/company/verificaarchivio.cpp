#include "company/verificaarchivio.h"

#include <QHash>
#include <QSet>

#include "accounting/core/calcoloprogrpconti.h"
#include "common/formatoitaliano.h"
#include "db/catalog.h"
#include "db/query.h"
#include "db/transaction.h"

namespace {

// These texts are at once the entries of controlli, the progress steps passed to the caller and
// the rule name in each breach, so they must stay the same in all three uses.
const QString kQuadratura = QStringLiteral("Registrazione non quadrata");
const QString kProtocolli = QStringLiteral("Protocollo IVA");
const QString kSegni = QStringLiteral("Scadenza contabilizzata senza registrazione");
const QString kRegistrazioniScadenze = QStringLiteral("Registrazione di scadenza non collegata");
const QString kRate = QStringLiteral("Rate diverse dal totale del documento");
const QString kBanca = QStringLiteral("Ri.Ba. senza ABI e CAB");
const QString kRitenute = QStringLiteral("Ritenuta con giro inesistente");
const QString kConti = QStringLiteral("Sottoconto del soggetto mancante");

// The three numbers are column positions in the caller's query. Note their order: key, date,
// number, while the text shows the number before the date.
QString registrazione(const db::Query& q, int chiave, int data, int numero)
{
    return QStringLiteral("PNOTA %1 (n. %2 del %3)")
        .arg(q.field(chiave).asString(), q.field(numero).asString(), formato_italiano::data(q.field(data).asDate()));
}

QString euro(double valore)
{
    return formato_italiano::importo(valore, 2);
}

// The due-date tables and the mark/key pairs each of them has.
struct Segno {
    const char* segno;  // null: the key alone is the mark
    const char* chiave;
    const char* nome;
};
// A column pair is used only if the archive has its key column, so an entry added here needs no
// change to older archives.
const Segno kSegniScadenze[] = {
    {"CONTABILIZZATO", "ID_CONTABILIZZATO", "contabilizzata"},
    {"CONTABILIZZATO_INS", "ID_CONTABILIZZATO_INS", "insoluto contabilizzato"},
    {"CONTABILIZZATO_PAGINS", "ID_CONTABILIZZATO_PAGINS", "insoluto pagato e contabilizzato"},
    {nullptr, "ID_GIRO_EFFETTO_A_BANCA", "girata alla banca"},
};
const char* const kTabelleScadenze[] = {"SCADCLI", "SCADFOR"};

// Relies on the query's first five columns being key, subject, document number, document date and
// instalment number, in that order.
QString scadenza(const QString& tabella, const db::Query& q)
{
    return QStringLiteral("%1 %2 (%3, doc. %4 del %5, rata %6)")
        .arg(tabella, q.field(0).asString(), q.field(1).asString(), q.field(2).asString(),
             formato_italiano::data(q.field(3).asDate()), q.field(4).asString());
}

} // namespace

VerificaArchivio::VerificaArchivio(db::Database& archivio)
    : archivio_(archivio)
{
}

// Lists the rules in the order in which esegui runs them; a new rule has to be added in both
// places.
QStringList VerificaArchivio::controlli()
{
    return {kQuadratura, kProtocolli, kSegni, kRegistrazioniScadenze, kRate, kBanca, kRitenute, kConti};
}

std::vector<ViolazioneArchivio> VerificaArchivio::esegui(const std::function<void(const QString&)>& passo)
{
    // The snapshot gives all rules the same state of the data. Without it, a registration saved
    // between two rules could look like one that a due date names but that does not exist.
    db::Transaction t(archivio_, db::TransactionOptions::readOnlySnapshot());
    t.start();
    // The collected keys belong to one run; left over from an earlier one, they would hide or
    // invent breaches.
    registrazioni_.clear();
    nominate_.clear();
    inSessioni_.clear();
    Elenco trovate;
    using Regola = void (VerificaArchivio::*)(db::Transaction&, Elenco&);
    // The order matters: registrazioniQuadrate fills registrazioni_ for segniDelleScadenze, which
    // fills nominate_ for registrazioniDelleScadenze.
    const std::pair<const QString*, Regola> regole[] = {
        {&kQuadratura, &VerificaArchivio::registrazioniQuadrate},
        {&kProtocolli, &VerificaArchivio::protocolli},
        {&kSegni, &VerificaArchivio::segniDelleScadenze},
        {&kRegistrazioniScadenze, &VerificaArchivio::registrazioniDelleScadenze},
        {&kRate, &VerificaArchivio::rateDeiDocumenti},
        {&kBanca, &VerificaArchivio::bancaDelleRicevute},
        {&kRitenute, &VerificaArchivio::ritenute},
        {&kConti, &VerificaArchivio::contiDeiSoggetti},
    };
    for (const auto& [nome, regola] : regole) {
        // The callback is optional and is told the name of a rule before that rule starts.
        if (passo)
            passo(*nome);
        (this->*regola)(t, trovate);
    }
    t.rollback();
    return trovate;
}

// Debit equals credit to the cent, each movement counted as the ledger
// counts it; a registration without movements is a breach as well. The
// movements are read once in their stored order and added up here: a
// grouping by the server would sort them all first.
void VerificaArchivio::registrazioniQuadrate(db::Transaction& t, Elenco& trovate)
{
    // The VAT codes that exist. A movement whose code is null or not among them is counted as an
    // ordinary one.
    QSet<qint64> codiciIva;
    {
        db::Query codici(t, QStringLiteral("SELECT CODICE FROM CODIVA"));
        codici.execute();
        while (codici.next())
            codiciIva.insert(codici.field(0).asInt64());
    }
    struct Somme {
        qint64 dare = 0;
        qint64 avere = 0;
    };
    QHash<qint64, Somme> somme;
    {
        db::Query movimenti(t, QStringLiteral("SELECT CODICEREGISTRAZIONE, DAREAVERE, CODICEIVA, IMPOSTA, IMPORTOTOTALE FROM PNOTAMOV"));
        movimenti.execute();
        while (movimenti.next()) {
            const bool iva = !movimenti.field(2).isNull() && codiciIva.contains(movimenti.field(2).asInt64());
            // Sums are kept in whole cents so that equality is exact: 0.10 and 0.20 add up to 30
            // cents, while as doubles they would not equal 0.30.
            const qint64 centesimi = TCalcoloProgrPConti::centesimiMovimento(
                iva, movimenti.field(3).isNull() ? 0.0 : movimenti.field(3).asDouble(),
                movimenti.field(4).isNull() ? 0.0 : movimenti.field(4).asDouble());
            // The entry is created even when the side is neither D nor A, so such a registration
            // counts as having movements, with nothing added to either side.
            Somme& s = somme[movimenti.field(0).asInt64()];
            const QString lato = movimenti.field(1).asString();
            if (lato == QLatin1String("D"))
                s.dare += centesimi;
            else if (lato == QLatin1String("A"))
                s.avere += centesimi;
        }
    }
    db::Query q(t, QStringLiteral("SELECT CODICEINTERNO, DATAREGISTRAZIONE, NREGISTRAZIONE FROM PNOTA"));
    q.execute();
    while (q.next()) {
        // Every key is recorded, balanced or not, because the due-date rule only asks whether the
        // registration exists.
        registrazioni_.insert(q.field(0).asInt64());
        // constFind adds no entry, which keeps a registration without movements distinct from one
        // whose sums are both zero.
        const auto trovata = somme.constFind(q.field(0).asInt64());
        if (trovata == somme.cend())
            trovate.push_back({kQuadratura, registrazione(q, 0, 1, 2), QStringLiteral("nessun movimento")});
        else if (trovata->dare != trovata->avere)
            trovate.push_back({kQuadratura, registrazione(q, 0, 1, 2),
                               QStringLiteral("Dare %1, Avere %2").arg(euro(trovata->dare / 100.0), euro(trovata->avere / 100.0))});
    }
}

// Per VAT register and year: each protocol once, none skipped between the
// first and the last, and a later protocol never dated before an earlier.
void VerificaArchivio::protocolli(db::Transaction& t, Elenco& trovate)
{
    // The 6 in the ordering is the year column. The order puts the rows of one register and year
    // next to each other, by rising protocol and then by date, so that comparing each row with the
    // one before is enough.
    db::Query q(t, QStringLiteral("SELECT CODICEINTERNO, DATAREGISTRAZIONE, NREGISTRAZIONE, TIPOREGISTROIVA, NREGISTROIVA, "
                                  "EXTRACT(YEAR FROM DATAREGISTRAZIONE), NPROTOCOLLO FROM PNOTA WHERE NPROTOCOLLO > 0 AND "
                                  "COALESCE(TRIM(TIPOREGISTROIVA), '') <> '' ORDER BY TIPOREGISTROIVA, NREGISTROIVA, 6, NPROTOCOLLO, "
                                  "DATAREGISTRAZIONE, CODICEINTERNO"));
    q.execute();
    // No built register text is empty, so the first row is never compared. The first protocol of a
    // register and year may have any number, since only gaps after it are reported.
    QString registroPrecedente;
    int protocolloPrecedente = 0;
    QDate dataPrecedente;
    while (q.next()) {
        const QString registro = QStringLiteral("registro %1 n. %2 anno %3")
                                     .arg(q.field(3).asString().trimmed(), q.field(4).asString(), q.field(5).asString());
        const int protocollo = q.field(6).asInt();
        const QDate data = q.field(1).asDate();
        const QString riga = registrazione(q, 0, 1, 2);
        if (registro == registroPrecedente) {
            // After protocol 7, another 7 is a repeat, 9 reports that 8 is missing, and 12 reports
            // 8 to 11.
            if (protocollo == protocolloPrecedente)
                trovate.push_back({kProtocolli, riga, QStringLiteral("protocollo %1 ripetuto nel %2").arg(protocollo).arg(registro)});
            else if (protocollo > protocolloPrecedente + 1)
                trovate.push_back({kProtocolli, riga,
                                   protocollo == protocolloPrecedente + 2
                                       ? QStringLiteral("manca il protocollo %1 nel %2").arg(protocolloPrecedente + 1).arg(registro)
                                       : QStringLiteral("mancano i protocolli da %1 a %2 nel %3")
                                             .arg(protocolloPrecedente + 1)
                                             .arg(protocollo - 1)
                                             .arg(registro)});
            // Rows with the same protocol are left out, being reported as repeats already.
            // Protocol 8 of 3 March after protocol 7 of 5 March is a breach; equal dates are not.
            if (protocollo != protocolloPrecedente && data < dataPrecedente)
                trovate.push_back({kProtocolli, riga,
                                   QStringLiteral("protocollo %1 del %2 precede la data del protocollo %3 (%4) nel %5")
                                       .arg(protocollo)
                                       .arg(formato_italiano::data(data))
                                       .arg(protocolloPrecedente)
                                       .arg(formato_italiano::data(dataPrecedente), registro)});
        }
        // Moves on after a breach too, so one gap is reported once and not again on the following
        // rows.
        registroPrecedente = registro;
        protocolloPrecedente = protocollo;
        dataPrecedente = data;
    }
}

// Every mark of a posting on a due date names a registration that exists;
// one read of each table, against the registrations' keys already read.
void VerificaArchivio::segniDelleScadenze(db::Transaction& t, Elenco& trovate)
{
    for (const char* tabella : kTabelleScadenze) {
        const QString nomeTabella = QString::fromLatin1(tabella);
        std::vector<const Segno*> segni;
        // These five come first because scadenza reads them by position; the mark columns follow
        // from position 5.
        QStringList colonne{QStringLiteral("CODICEINTERNO"), QStringLiteral("CODICEPERSONA"), QStringLiteral("NUMERODOCUMENTO"),
                            QStringLiteral("DATADOCUMENTO"), QStringLiteral("NUMERORATA")};
        for (const Segno& segno : kSegniScadenze) {
            if (!db::catalog::fieldExists(t, nomeTabella, QString::fromLatin1(segno.chiave)))
                continue;
            segni.push_back(&segno);
            // Each pair adds exactly two columns. Where the key alone is the mark, the constant 1
            // takes the place of the missing mark column and keeps the positions regular.
            colonne << (segno.segno ? QStringLiteral("COALESCE(%1, 0)").arg(QString::fromLatin1(segno.segno)) : QStringLiteral("1"))
                    << QString::fromLatin1(segno.chiave);
        }
        db::Query q(t, QStringLiteral("SELECT %1 FROM %2").arg(colonne.join(QStringLiteral(", ")), nomeTabella));
        q.execute();
        while (q.next()) {
            for (size_t i = 0; i < segni.size(); ++i) {
                // With only the first and the last pair present, their marks are at 5 and 7 and
                // their keys at 6 and 8.
                const int colonna = 5 + 2 * static_cast<int>(i);
                const db::Field chiave = q.field(colonna + 1);
                // The key is noted even when its mark is off or the registration does not exist,
                // so registrazioniDelleScadenze counts as named whatever a due date points to.
                if (!chiave.isNull())
                    nominate_.insert(chiave.asInt64());
                const bool marcata = segni[i]->segno ? q.field(colonna).asInt() == 1 : !chiave.isNull();
                // An unmarked due date is not a breach, whatever its key. A marked one passes only
                // with a key that is among the registrations.
                if (!marcata || (!chiave.isNull() && registrazioni_.contains(chiave.asInt64())))
                    continue;
                trovate.push_back({kSegni, scadenza(nomeTabella, q),
                                   chiave.isNull() ? QStringLiteral("%1 ma %2 è vuoto")
                                                         .arg(QString::fromLatin1(segni[i]->nome), QString::fromLatin1(segni[i]->chiave))
                                                   : QStringLiteral("%1 con la registrazione %2, che non esiste")
                                                         .arg(QString::fromLatin1(segni[i]->nome), chiave.asString())});
            }
        }
    }
}

// A registration of a subject with a causal that the due-date postings use
// (collections, payments, unpaid receipts, receipts passed to the bank) is
// named by at least one due date.
void VerificaArchivio::registrazioniDelleScadenze(db::Transaction& t, Elenco& trovate)
{
    // Collects one subquery for each source of causals that this archive really has, since naming
    // an absent table or column would make the whole statement fail.
    QStringList causali;
    for (const char* tabella : {"CAUPAGC", "CAUPAGF"})
        if (db::catalog::userTableExists(t, QString::fromLatin1(tabella)))
            causali << QStringLiteral("SELECT CAUSALECONTABILE FROM %1").arg(QString::fromLatin1(tabella));
    for (const char* campo : {"CAUSALECONTABILEINSOLUTO", "CAUSALE_GIRO_EFFETTI_A_BANCA"})
        if (db::catalog::fieldExists(t, QStringLiteral("BANCHE"), QString::fromLatin1(campo)))
            causali << QStringLiteral("SELECT %1 FROM BANCHE").arg(QString::fromLatin1(campo));
    // Without any source there is no causal to look for, and an empty IN list would not be valid
    // SQL.
    if (causali.isEmpty())
        return;
    // The subject is the customer or, failing that, the supplier; registrations with neither are
    // outside this rule.
    db::Query q(t, QStringLiteral("SELECT P.CODICEINTERNO, P.DATAREGISTRAZIONE, P.NREGISTRAZIONE, P.CAUSALE, "
                                  "COALESCE(P.CODICECLIENTE, P.CODICEFORNITORE) FROM PNOTA P WHERE P.CAUSALE IN (%1) AND "
                                  "COALESCE(P.CODICECLIENTE, P.CODICEFORNITORE) IS NOT NULL ORDER BY P.CODICEINTERNO")
                       .arg(causali.join(QStringLiteral(" UNION "))));
    // the posting marks an editing session keeps until it is saved
    std::map<qint64, int> dellaSessione;
    if (db::catalog::userTableExists(t, QStringLiteral("EDITASCA")) && db::catalog::userTableExists(t, QStringLiteral("EDITASCASESSIONI"))) {
        // The join keeps only marks whose session still has its row in EDITASCASESSIONI; marks
        // left without one do not excuse a registration.
        db::Query s(t, QStringLiteral("SELECT E.ID_CONTABILIZZATO, E.CODICESESSIONE FROM EDITASCA E JOIN EDITASCASESSIONI S ON "
                                      "S.CODICESESSIONE = E.CODICESESSIONE WHERE E.ID_CONTABILIZZATO IS NOT NULL"));
        s.execute();
        while (s.next())
            dellaSessione.emplace(s.field(0).asInt64(), s.field(1).asInt());
    }
    q.execute();
    while (q.next()) {
        const qint64 chiave = q.field(0).asInt64();
        if (nominate_.contains(chiave))
            continue;
        if (const auto sessione = dellaSessione.find(chiave); sessione != dellaSessione.end()) {
            // Not a breach: the registration is set aside under its session's code, because the
            // due date that names it has not been saved yet.
            inSessioni_[sessione->second].push_back(chiave);
            continue;
        }
        trovate.push_back({kRegistrazioniScadenze, registrazione(q, 0, 1, 2),
                               QStringLiteral("causale %1 di %2, che nessuna scadenza nomina").arg(q.field(3).asString(), q.field(4).asString())});
    }
}

// The instalments of one document add up to its total, to the cent; a
// document with instalments grouped or issued again is left out (the
// grouping moves amounts between documents).
void VerificaArchivio::rateDeiDocumenti(db::Transaction& t, Elenco& trovate)
{
    for (const char* tabella : kTabelleScadenze) {
        const QString nomeTabella = QString::fromLatin1(tabella);
        // Each instalment is rounded to the cent before adding, so 33.33, 33.33 and 33.34 match a
        // total of 100.00. The document total is repeated on each row, hence MAX and not SUM.
        // COUNT over CODICEINTRAGGRUPP counts its non-null values, so a single grouped row
        // excludes the document. The 7 in the ordering is the lowest key of the group, which also
        // identifies the document in the breach.
        db::Query q(t, QStringLiteral("SELECT S.CODICEPERSONA, S.NUMERODOCUMENTO, S.DATADOCUMENTO, COUNT(*), "
                                      "SUM(CAST(S.IMPORTORATA AS DECIMAL(18,2))), MAX(CAST(S.IMPORTODOCUMENTO AS DECIMAL(18,2))), "
                                      "MIN(S.CODICEINTERNO) FROM %1 S WHERE S.IMPORTODOCUMENTO IS NOT NULL GROUP BY S.CODICEPERSONA, "
                                      "S.NUMERODOCUMENTO, S.DATADOCUMENTO, S.LINEADOCUMENTO HAVING MAX(COALESCE(S.RAGGRUPPATO, 0)) = 0 "
                                      "AND MAX(COALESCE(S.RIEMISSIONE, 0)) = 0 AND COUNT(S.CODICEINTRAGGRUPP) = 0 AND "
                                      "SUM(CAST(S.IMPORTORATA AS DECIMAL(18,2))) <> MAX(CAST(S.IMPORTODOCUMENTO AS DECIMAL(18,2))) "
                                      "ORDER BY 7")
                           .arg(nomeTabella));
        q.execute();
        while (q.next())
            trovate.push_back({kRate,
                               QStringLiteral("%1 %2 (%3, doc. %4 del %5)")
                                   .arg(nomeTabella, q.field(6).asString(), q.field(0).asString(), q.field(1).asString(),
                                        formato_italiano::data(q.field(2).asDate())),
                               QStringLiteral("%1 rate per %2, totale documento %3")
                                   .arg(q.field(3).asString(), euro(q.field(4).asDouble()), euro(q.field(5).asDouble()))});
    }
}

// A bank receipt goes to the customer's bank: its ABI and CAB are there.
void VerificaArchivio::bancaDelleRicevute(db::Transaction& t, Elenco& trovate)
{
    // The first five columns follow the order scadenza expects. Payment types are recognised by a
    // piece of text inside REGOLE, and CONTAINING ignores upper and lower case.
    db::Query q(t, QStringLiteral("SELECT S.CODICEINTERNO, S.CODICEPERSONA, S.NUMERODOCUMENTO, S.DATADOCUMENTO, S.NUMERORATA, "
                                  "S.CODICEBANCAABI, S.CODICESPORTELLOCAB FROM SCADCLI S JOIN TIPIPAG T ON T.CODICE = "
                                  "S.TIPOPAGAMENTO WHERE T.REGOLE CONTAINING 'TipoPagamentoRiba=SI' AND (COALESCE(TRIM("
                                  "S.CODICEBANCAABI), '') = '' OR COALESCE(TRIM(S.CODICESPORTELLOCAB), '') = '') ORDER BY "
                                  "S.CODICEINTERNO"));
    q.execute();
    while (q.next()) {
        // The query returns only rows with at least one of the two codes blank, so the list is
        // never empty: it gives "ABI", "CAB" or "ABI e CAB".
        QStringList mancanti;
        if (q.field(5).asString().trimmed().isEmpty())
            mancanti << QStringLiteral("ABI");
        if (q.field(6).asString().trimmed().isEmpty())
            mancanti << QStringLiteral("CAB");
        trovate.push_back({kBanca, scadenza(QStringLiteral("SCADCLI"), q),
                           QStringLiteral("%1 mancante").arg(mancanti.join(QStringLiteral(" e ")))});
    }
}

// The transfer of a withholding record names a registration that exists.
void VerificaArchivio::ritenute(db::Transaction& t, Elenco& trovate)
{
    // The server looks up the registration itself, so this rule does not depend on the keys
    // collected earlier. Records without a transfer are not examined.
    db::Query q(t, QStringLiteral("SELECT A.ID, A.FORNITORE, A.NUMEROFATTURA, A.DATAFATTURA, A.GIRORITENUTA FROM FATTRA A "
                                  "WHERE A.GIRORITENUTA IS NOT NULL AND NOT EXISTS (SELECT 1 FROM PNOTA P WHERE P.CODICEINTERNO "
                                  "= A.GIRORITENUTA) ORDER BY A.ID"));
    q.execute();
    while (q.next())
        trovate.push_back({kRitenute,
                           QStringLiteral("FATTRA %1 (%2, fatt. %3 del %4)")
                               .arg(q.field(0).asString(), q.field(1).asString(), q.field(2).asString(),
                                    formato_italiano::data(q.field(3).asDate())),
                           QStringLiteral("giro con la registrazione %1, che non esiste").arg(q.field(4).asString())});
}

// The account of each customer and supplier is in the chart of accounts.
void VerificaArchivio::contiDeiSoggetti(db::Transaction& t, Elenco& trovate)
{
    for (const auto& [tabella, soggetto] : {std::pair{"CLIENTI", "cliente"}, std::pair{"FORNITO", "fornitore"}}) {
        // One statement serves both tables, as they share the column names. A subject with a blank
        // account is skipped; only an account that is filled in and absent from PCONTI is a
        // breach.
        db::Query q(t, QStringLiteral("SELECT S.CODICE, S.CONTO FROM %1 S WHERE COALESCE(TRIM(S.CONTO), '') <> '' AND NOT EXISTS "
                                      "(SELECT 1 FROM PCONTI C WHERE C.CODICE = S.CONTO) ORDER BY S.CODICE")
                           .arg(QString::fromLatin1(tabella)));
        q.execute();
        while (q.next())
            trovate.push_back({kConti, QStringLiteral("%1 %2").arg(QString::fromLatin1(tabella), q.field(0).asString()),
                               QStringLiteral("il conto %1 del %2 non è nel piano dei conti")
                                   .arg(q.field(1).asString(), QString::fromLatin1(soggetto))});
    }
}
