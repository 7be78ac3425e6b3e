#include "duedates/core/sessioneeditazionescadenze.h"

#include "common/errors.h"
#include "db/catalog.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "duedates/core/datamodulescadpagf.h"
#include "duedates/core/flussosdd.h"
#include "session/core/tabxform.h"
#include "duedates/core/salvataggiosessione.h"
#include "schema/archiveschema.h"

namespace {

// Columns a save never changes: the identity of the document and of the
// instalment.
const QStringList kColonneIdentita = {QStringLiteral("CODICEINTERNO"), QStringLiteral("DATADOCUMENTO"),
                                      QStringLiteral("NUMERODOCUMENTO"), QStringLiteral("LINEADOCUMENTO"),
                                      QStringLiteral("NUMERORATA"), QStringLiteral("IDDOCUMENTO"),
                                      QStringLiteral("CODICEPERSONA"), QStringLiteral("RIEMISSIONE")};

int intero(const db::Field& campo)
{
    return campo.isNull() ? 0 : campo.asInt();
}

} // namespace

SessioneEditazioneScadenze::SessioneEditazioneScadenze(TDataModuleScadPagF& scadenze, int tipo, bool storico)
    : scadenze_(scadenze)
    , archivio_(tipo, storico)
{
}

SessioneEditazioneScadenze::~SessioneEditazioneScadenze()
{
    try {
        rilasciaScadenze();
    } catch (...) {
    }
}

db::Transaction& SessioneEditazioneScadenze::transazione() const
{
    // every step of a session reads and writes the latest commits (other
    // windows of the program mark its rows in transactions of their own)
    db::Transaction& transazione = scadenze_.sessione().IBTransaction1();
    transazione.refresh();
    return transazione;
}

qint64 SessioneEditazioneScadenze::conta(const InterrogazioneScadenze& interrogazione, bool escludiUnite) const
{
    auto lettura = db::Transaction::startReadOnly(scadenze_.sessione().IBDatabase1());
    const IstruzioneScadenze istruzione = archivio_.conteggio(interrogazione, escludiUnite);
    db::Query query(*lettura, istruzione.sql);
    istruzione.lega(query);
    return query.open() ? query.field(0).asInt64() : 0;
}

qint64 SessioneEditazioneScadenze::righe() const
{
    if (!aperta())
        return 0;
    auto lettura = db::Transaction::startReadOnly(scadenze_.sessione().IBDatabase1());
    return db::Query::selectValue(*lettura, QStringLiteral("SELECT COUNT(*) FROM EDITASCA WHERE CODICESESSIONE = :S"),
                                  {{QStringLiteral("S"), int64_t(codice_)}})
        .toLongLong();
}

bool SessioneEditazioneScadenze::bloccaRecordSessione(int codice)
{
    presenza_ = std::make_unique<db::Transaction>(scadenze_.sessione().IBDatabase1(), db::TransactionOptions::concurrencyNoWait());
    try {
        presenza_->start();
        db::Query::exec(*presenza_, QStringLiteral("UPDATE EDITASCASESSIONI SET UTENTE = UTENTE WHERE CODICESESSIONE = :S"),
                        {{QStringLiteral("S"), int64_t(codice)}});
        return true;
    } catch (const db::DbError&) {
        presenza_.reset();
        return false;
    }
}

void SessioneEditazioneScadenze::eliminaRighe(db::Transaction& t, int codice)
{
    db::Query::exec(t, QStringLiteral("DELETE FROM EDITASCA WHERE CODICESESSIONE = :S"), {{QStringLiteral("S"), int64_t(codice)}});
    SalvataggioSessione::eliminaOrigine(t, codice);
    db::Query::exec(t, QStringLiteral("DELETE FROM EDITASCASESSIONI WHERE CODICESESSIONE = :S"), {{QStringLiteral("S"), int64_t(codice)}});
}

void SessioneEditazioneScadenze::apri(const InterrogazioneScadenze& interrogazione, bool bloccaScadenzeSessione)
{
    assicuraOrigine();
    db::Transaction& t = transazione();
    const int nuovo = static_cast<int>(db::catalog::nextGeneratorValue(t, QStringLiteral("CODICESESSIONEEDITASCACOUNTER")));
    try {
        eliminaRighe(t, nuovo);
    } catch (const db::DbError& errore) {
        t.rollbackRetaining();
        throw ErroreOperazione(QStringLiteral("Errore interno durante l'azzeramento della sessione di editazione scadenze:") +
                               errore.message());
    }
    try {
        const TTabXForm& sessione = scadenze_.sessione();
        registra(t, nuovo, interrogazione.id);
        // every column of every row, numbered in the query's order after
        // the rows already there
        const IstruzioneScadenze istruzione = archivio_.ComponiSQLInterrogazione(interrogazione);
        const QStringList colonne = ArchivioInterrogazioni::colonneScadenze(archivio_.fornitori());
        const qint64 presenti = db::Query::selectValue(t, QStringLiteral("SELECT COUNT(*) FROM EDITASCA WHERE CODICESESSIONE = :S"),
                                                       {{QStringLiteral("S"), int64_t(nuovo)}})
                                    .toLongLong();
        db::Query copia(t, QStringLiteral("INSERT INTO EDITASCA (CODICESESSIONE, NRIGA, ") + colonne.join(QStringLiteral(", ")) +
                               QStringLiteral(") SELECT %1, %2 + ROW_NUMBER() OVER (ORDER BY %3), AA.")
                                   .arg(nuovo)
                                   .arg(presenti)
                                   .arg(istruzione.ordine) +
                               colonne.join(QStringLiteral(", AA.")) + u' ' + istruzione.origine);
        istruzione.lega(copia);
        copia.execute();
        salvataggio().registraOrigine(t, nuovo);
        // the session grid starts in the order of its rows
        db::Query::exec(t, QStringLiteral("UPDATE STOASP1 SET ORDINAMENTO = NULL WHERE CODICEPROGETTO = 520 AND "
                                          "CODICESITUAZIONE = :SIT AND CODICEUTENTE = :U"),
                        {{QStringLiteral("SIT"), int64_t(situazioneGrigliaSessione())}, {QStringLiteral("U"), int64_t(sessione.GetNumUser())}});
        db::Query::exec(t, QStringLiteral("UPDATE STOASP1 SET ORDINAMENTO = 10 WHERE CODICEPROGETTO = 520 AND "
                                          "CODICESITUAZIONE = :SIT AND CODICEUTENTE = :U AND NOMECAMPO = 'NRIGA'"),
                        {{QStringLiteral("SIT"), int64_t(situazioneGrigliaSessione())}, {QStringLiteral("U"), int64_t(sessione.GetNumUser())}});
        t.commitRetaining();
    } catch (const db::DbError& errore) {
        t.rollbackRetaining();
        throw ErroreOperazione(QStringLiteral("Errore interno durante l'inizializzazione della sessione di editazione scadenze:") +
                               errore.message());
    }
    attiva(nuovo, interrogazione.id, bloccaScadenzeSessione);
}

void SessioneEditazioneScadenze::apriChiavi(const std::vector<int32_t>& chiavi, bool bloccaScadenzeSessione)
{
    assicuraOrigine();
    db::Transaction& t = transazione();
    const int nuovo = static_cast<int>(db::catalog::nextGeneratorValue(t, QStringLiteral("CODICESESSIONEEDITASCACOUNTER")));
    const QStringList colonne = ArchivioInterrogazioni::colonneScadenze(archivio_.fornitori());
    try {
        registra(t, nuovo, 0);
        db::Query copia(t, QStringLiteral("INSERT INTO EDITASCA (CODICESESSIONE, NRIGA, ") + colonne.join(QStringLiteral(", ")) +
                               QStringLiteral(") SELECT :S, :N, ") + colonne.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                               archivio_.tabellaScadenze() + QStringLiteral(" WHERE CODICEINTERNO = :K"));
        int riga = 0;
        for (int32_t chiave : chiavi) {
            copia.setParam(QStringLiteral("S"), int64_t(nuovo));
            copia.setParam(QStringLiteral("N"), int64_t(++riga));
            copia.setParam(QStringLiteral("K"), int64_t(chiave));
            copia.execute();
            if (copia.rowsAffected() == 0) {
                t.rollbackRetaining();
                throw ErroreOperazione(QStringLiteral("la scadenza %1 non esiste").arg(chiave));
            }
        }
        salvataggio().registraOrigine(t, nuovo);
        t.commitRetaining();
    } catch (const db::DbError& errore) {
        t.rollbackRetaining();
        throw ErroreOperazione(QStringLiteral("Errore interno durante l'inizializzazione della sessione di editazione scadenze:") +
                               errore.message());
    }
    attiva(nuovo, 0, bloccaScadenzeSessione);
}

void SessioneEditazioneScadenze::registra(db::Transaction& t, int codice, int idInterrogazione)
{
    db::Query::exec(t, QStringLiteral("INSERT INTO EDITASCASESSIONI (CODICESESSIONE, UTENTE, TIPO, STORICO, IDINTERROGAZIONE, "
                                      "INIZIO) VALUES (:S, :U, :T, :ST, :ID, CURRENT_TIMESTAMP)"),
                    {{QStringLiteral("S"), int64_t(codice)},
                     {QStringLiteral("U"), int64_t(scadenze_.sessione().GetNumUser())},
                     {QStringLiteral("T"), int64_t(archivio_.tipo())},
                     {QStringLiteral("ST"), int64_t(storico() ? 1 : 0)},
                     {QStringLiteral("ID"), int64_t(idInterrogazione)}});
}

// The session filled is this program's: its row held, its due dates too.
void SessioneEditazioneScadenze::attiva(int codice, int idInterrogazione, bool bloccaScadenzeSessione)
{
    codice_ = codice;
    idInterrogazione_ = idInterrogazione;
    modificata = false;
    bloccaRecordSessione(codice);
    if (bloccaScadenzeSessione && !bloccaScadenze()) {
        termina();
        throw ErroreOperazione(TDataModuleScadPagF::testoScadenzeInEditazione());
    }
}

int SessioneEditazioneScadenze::situazioneGrigliaSessione() const
{
    // customers current 33, historical 27; suppliers current 36, historical 30
    if (archivio_.fornitori())
        return storico() ? 30 : 36;
    return storico() ? 27 : 33;
}

bool SessioneEditazioneScadenze::bloccaScadenze()
{
    if (!aperta() || storico())
        return true;
    const QString chiave = QString::number(codice_);
    scadenzeBloccate_ = archivio_.fornitori() ? scadenze_.CheckLockEditaScaFor(chiave, true)
                                              : scadenze_.CheckLockEditaScaCli(chiave, true);
    return scadenzeBloccate_;
}

void SessioneEditazioneScadenze::rilasciaScadenze()
{
    if (!scadenzeBloccate_)
        return;
    scadenzeBloccate_ = false;
    if (archivio_.fornitori())
        scadenze_.CheckLockEditaScaFor(QString(), false);
    else
        scadenze_.CheckLockEditaScaCli(QString(), false);
}

std::optional<SessioneSospesa> SessioneEditazioneScadenze::sospesa() const
{
    auto lettura = db::Transaction::startReadOnly(scadenze_.sessione().IBDatabase1());
    db::Query sessioni(*lettura, QStringLiteral("SELECT S.CODICESESSIONE, S.IDINTERROGAZIONE, S.INIZIO, (SELECT COUNT(*) FROM "
                                                "EDITASCA E WHERE E.CODICESESSIONE = S.CODICESESSIONE) FROM EDITASCASESSIONI S "
                                                "WHERE S.UTENTE = :U AND S.TIPO = :T AND S.STORICO = :ST ORDER BY S.CODICESESSIONE"));
    sessioni.setParam(QStringLiteral("U"), int64_t(scadenze_.sessione().GetNumUser()));
    sessioni.setParam(QStringLiteral("T"), int64_t(archivio_.tipo()));
    sessioni.setParam(QStringLiteral("ST"), int64_t(storico() ? 1 : 0));
    sessioni.execute();
    while (sessioni.next()) {
        const int codice = sessioni.field(0).asInt();
        if (codice == codice_)
            continue;
        // a live program holds its session's row
        db::Transaction prova(scadenze_.sessione().IBDatabase1(), db::TransactionOptions::concurrencyNoWait());
        try {
            prova.start();
            db::Query::exec(prova, QStringLiteral("UPDATE EDITASCASESSIONI SET UTENTE = UTENTE WHERE CODICESESSIONE = :S"),
                            {{QStringLiteral("S"), int64_t(codice)}});
            prova.rollback();
        } catch (const db::DbError&) {
            continue;
        }
        SessioneSospesa trovata;
        trovata.codice = codice;
        trovata.idInterrogazione = intero(sessioni.field(1));
        trovata.inizio = sessioni.field(2).asDateTime();
        trovata.righe = sessioni.field(3).asInt64();
        return trovata;
    }
    return std::nullopt;
}

void SessioneEditazioneScadenze::riprendi(const SessioneSospesa& sospesa, bool bloccaScadenzeSessione)
{
    if (!bloccaRecordSessione(sospesa.codice))
        throw ErroreOperazione(QStringLiteral("Attenzione: la sessione di editazione è in uso da parte di un altro programma"));
    codice_ = sospesa.codice;
    idInterrogazione_ = sospesa.idInterrogazione;
    modificata = true;
    if (bloccaScadenzeSessione && !bloccaScadenze()) {
        presenza_.reset();
        codice_ = 0;
        throw ErroreOperazione(TDataModuleScadPagF::testoScadenzeInEditazione());
    }
}

void SessioneEditazioneScadenze::scarta(const SessioneSospesa& sospesa)
{
    assicuraOrigine();
    db::Transaction& t = transazione();
    try {
        eliminaRighe(t, sospesa.codice);
        t.commitRetaining();
    } catch (const db::DbError& errore) {
        t.rollbackRetaining();
        throw ErroreOperazione(QStringLiteral("Errore interno durante l'azzeramento della sessione di editazione scadenze:") +
                               errore.message());
    }
}

void SessioneEditazioneScadenze::salva()
{
    assicuraOrigine();
    if (!aperta() || storico())
        return;
    // the session's own hold on the due dates would stop its own update
    const bool eranoBloccate = scadenzeBloccate_;
    rilasciaScadenze();
    db::Transaction unita(scadenze_.sessione().IBDatabase1(), db::TransactionOptions::concurrencyNoWait());
    try {
        unita.start();
        salvataggio().salva(unita, codice_);
        unita.commit();
    } catch (const db::DbError& errore) {
        if (unita.isActive())
            unita.rollback();
        if (eranoBloccate)
            bloccaScadenze();
        // another user's session took a due date between the release of
        // this one's hold and its save: nothing was written
        if (errore.isLockConflict())
            throw ErroreOperazione(TDataModuleScadPagF::testoScadenzeInEditazione());
        throw ErroreOperazione(QStringLiteral("Errore interno durante l'aggiornamento delle scadenze:") + errore.message());
    } catch (const ErroreOperazione&) {
        if (unita.isActive())
            unita.rollback();
        if (eranoBloccate)
            bloccaScadenze();
        throw;
    }
    modificata = false;
    if (eranoBloccate)
        bloccaScadenze();
}

void SessioneEditazioneScadenze::assicuraOrigine() const
{
    if (origineVerificata_)
        return;
    // archives made before the session kept its copy get the table now,
    // before the session's transaction reads it
    schema::ensureArchiveTable(scadenze_.sessione().IBDatabase1(), QStringLiteral("EDITASCAORIGINE"));
    origineVerificata_ = true;
}

SalvataggioSessione SessioneEditazioneScadenze::salvataggio() const
{
    return SalvataggioSessione(archivio_.tabellaScadenze(), ArchivioInterrogazioni::colonneScadenze(archivio_.fornitori()),
                               kColonneIdentita);
}

void SessioneEditazioneScadenze::termina()
{
    if (!aperta())
        return;
    assicuraOrigine();
    rilasciaScadenze();
    // the session's own row is held by this program until now
    presenza_.reset();
    db::Transaction& t = transazione();
    try {
        eliminaRighe(t, codice_);
        t.commitRetaining();
    } catch (const db::DbError& errore) {
        t.rollbackRetaining();
        bloccaRecordSessione(codice_);
        throw ErroreOperazione(QStringLiteral("Errore interno durante l'azzeramento della sessione di editazione scadenze:") +
                               errore.message());
    }
    codice_ = 0;
    idInterrogazione_ = 0;
    modificata = false;
}

// ---- marks ---------------------------------------------------------------------

QString SessioneEditazioneScadenze::testoDifferenze()
{
    return QStringLiteral("Operazione non consentita: rilevate differenze nelle scadenze tra la situazione storicizzata e la "
                          "situazione attuale");
}

qint64 SessioneEditazioneScadenze::differenze(const QStringList& colonne, const QStringList& colonneDistinte) const
{
    QStringList confronti;
    for (const QString& colonna : colonne)
        confronti << QStringLiteral("COALESCE(A.%1,0) <> COALESCE(B.%1,0)").arg(colonna);
    for (const QString& colonna : colonneDistinte)
        confronti << QStringLiteral("A.%1 IS DISTINCT FROM B.%1").arg(colonna);
    auto lettura = db::Transaction::startReadOnly(scadenze_.sessione().IBDatabase1());
    return db::Query::selectValue(*lettura,
                                  QStringLiteral("SELECT COUNT(*) FROM EDITASCA A JOIN ") + archivio_.tabellaScadenze() +
                                      QStringLiteral(" B ON A.CODICEINTERNO = B.CODICEINTERNO WHERE A.CODICESESSIONE = :S AND (") +
                                      confronti.join(QStringLiteral(" OR ")) + u')',
                                  {{QStringLiteral("S"), int64_t(codice_)}})
        .toLongLong();
}

// The session rows in current mode, the live rows of the session in
// historical mode; condizione selects among the session's rows (alias-free
// columns of EDITASCA).
int SessioneEditazioneScadenze::aggiornaScadenze(const QString& assegnazioni, const QString& condizione)
{
    db::Transaction& t = transazione();
    const QString filtro = condizione.isEmpty() ? QString() : QStringLiteral(" AND ") + condizione;
    uint64_t righe = 0;
    try {
        if (storico())
            righe = db::Query::exec(t, QStringLiteral("UPDATE ") + archivio_.tabellaScadenze() + QStringLiteral(" SET ") + assegnazioni +
                                   QStringLiteral(" WHERE CODICEINTERNO IN (SELECT CODICEINTERNO FROM EDITASCA WHERE "
                                                  "CODICESESSIONE = :S") + filtro + u')',
                            {{QStringLiteral("S"), int64_t(codice_)}});
        else
            righe = db::Query::exec(t, QStringLiteral("UPDATE EDITASCA SET ") + assegnazioni +
                                   QStringLiteral(" WHERE CODICESESSIONE = :S") + filtro,
                            {{QStringLiteral("S"), int64_t(codice_)}});
        t.commitRetaining();
    } catch (const db::DbError& errore) {
        t.rollbackRetaining();
        throw;
    }
    modificata = true;
    return static_cast<int>(righe);
}

int SessioneEditazioneScadenze::segnaTuttoEmessa()
{
    if (storico() && differenze({QStringLiteral("EMESSARICHIESTAPAGAMENTO")}) > 0)
        throw ErroreOperazione(testoDifferenze());
    try {
        return aggiornaScadenze(QStringLiteral("EMESSARICHIESTAPAGAMENTO = 1"), {});
    } catch (const db::DbError& errore) {
        throw ErroreOperazione(QStringLiteral("Errore interno:") + errore.message());
    }
}

int SessioneEditazioneScadenze::segnaTuttoPagato()
{
    if (storico() && differenze({QStringLiteral("PAGATO"), QStringLiteral("RAGGRUPPATO")}) > 0)
        throw ErroreOperazione(testoDifferenze());
    try {
        return aggiornaScadenze(QStringLiteral("PAGATO = 1"), QStringLiteral("COALESCE(RAGGRUPPATO,0) = 0"));
    } catch (const db::DbError& errore) {
        throw ErroreOperazione(QStringLiteral("Errore interno durante l'assegnazione pagato:") + errore.message());
    }
}

std::optional<SessioneEditazioneScadenze::Riga> SessioneEditazioneScadenze::riga(int32_t chiave) const
{
    auto lettura = db::Transaction::startReadOnly(scadenze_.sessione().IBDatabase1());
    // in historical mode the state that counts is the live one
    const QString stato = storico() ? QStringLiteral("B.") : QStringLiteral("A.");
    db::Query query(*lettura, QStringLiteral("SELECT A.CODICEINTERNO, %1PAGATO, %1CONTABILIZZATO, A.RAGGRUPPATO, "
                                             "A.CODICEINTRAGGRUPP, A.TIPODOC, A.CODICEPAGAMENTO FROM EDITASCA A LEFT JOIN ")
                                  .arg(stato) +
                                  archivio_.tabellaScadenze() +
                                  QStringLiteral(" B ON B.CODICEINTERNO = A.CODICEINTERNO WHERE A.CODICESESSIONE = :S AND "
                                                 "A.CODICEINTERNO = :K"));
    query.setParam(QStringLiteral("S"), int64_t(codice_));
    query.setParam(QStringLiteral("K"), int64_t(chiave));
    if (!query.open())
        return std::nullopt;
    Riga r;
    r.chiave = query.field(0).asInt();
    r.pagato = intero(query.field(1));
    r.contabilizzato = intero(query.field(2));
    r.raggruppato = intero(query.field(3));
    r.intRagg = intero(query.field(4));
    r.tipoDoc = intero(query.field(5));
    r.conPagamento = !query.field(6).isNull();
    r.codicePagamento = intero(query.field(6));
    return r;
}

void SessioneEditazioneScadenze::assegnaStatoAllaScadenza(TDataModuleScadPagF& scadenze, int tipo, int32_t chiave, int pagato)
{
    SessioneEditazioneScadenze sessione(scadenze, tipo, false);
    sessione.apriChiavi({chiave}, true);
    try {
        const std::optional<Riga> r = sessione.riga(chiave);
        if (r && r->raggruppato > 0 && r->intRagg > 0)
            throw ErroreOperazione(QStringLiteral("Scadenza raggruppata: impossibile assegnare lo stato alla singola scadenza; "
                                                  "assegnarlo alla scadenza capogruppo %1").arg(r->intRagg));
        if (const std::optional<QString> rifiuto = sessione.controllaStato(chiave, pagato))
            throw ErroreOperazione(*rifiuto);
        sessione.assegnaStato(chiave, pagato);
        sessione.salva();
    } catch (const ErroreOperazione&) {
        sessione.termina();
        throw;
    }
    sessione.termina();
}

std::optional<QString> SessioneEditazioneScadenze::controllaStato(int32_t chiave, int pagato) const
{
    const std::optional<Riga> r = riga(chiave);
    if (!r)
        return QStringLiteral("Nessuna scadenza selezionata");
    if (pagato == 1) {
        if (r->pagato == 1)
            return QStringLiteral("La scadenza selezionata risulta già pagata");
        if (r->pagato == 2)
            return QStringLiteral("La scadenza selezionata risulta insoluta");
        if (r->pagato == 3)
            return QStringLiteral("Per la scadenza selezionata risulta già pagato l'insoluto");
        if (r->contabilizzato == 1)
            return QStringLiteral("La scadenza selezionata è già contabilizzata");
        return std::nullopt;
    }
    if (pagato == 2 && r->pagato == 2)
        return QStringLiteral("La scadenza selezionata risulta già insoluta");
    if (pagato == 3 && r->pagato == 3)
        return QStringLiteral("Per la scadenza selezionata risulta già pagato l'insoluto");
    // unpaid bills are bank receipts only
    if (!r->conPagamento)
        return QStringLiteral("La scadenza selezionata non ha un pagamento assegnato");
    auto lettura = db::Transaction::startReadOnly(scadenze_.sessione().IBDatabase1());
    db::Query pagamento(*lettura, QStringLiteral("SELECT MODALITAPAGAMENTO FROM PAGAMENT WHERE CODICE = :C"));
    pagamento.setParam(QStringLiteral("C"), int64_t(r->codicePagamento));
    const QString codice = QString::number(r->codicePagamento);
    if (!pagamento.open())
        return QStringLiteral("La scadenza selezionata ha il pagamento \"") + codice + QStringLiteral("\" che non risulta codificato");
    // a direct debit the bank returned (refusal, return, refund) goes the same way
    const QString modalita = pagamento.field(0).isNull() ? QString() : pagamento.field(0).asString().trimmed();
    if (modalita != QLatin1String("MP12") && !sdd::modalitaAddebitoDiretto(modalita))
        return QStringLiteral("La scadenza selezionata ha il pagamento \"") + codice +
            QStringLiteral("\" che non è di tipo Riba (MP12)");
    return std::nullopt;
}

void SessioneEditazioneScadenze::assegnaStato(int32_t chiave, int pagato)
{
    if (storico() && differenze({QStringLiteral("PAGATO"), QStringLiteral("RAGGRUPPATO")}) > 0)
        throw ErroreOperazione(testoDifferenze());
    try {
        aggiornaScadenze(QStringLiteral("PAGATO = %1").arg(pagato),
                         QStringLiteral("(CODICEINTERNO = %1 OR (CODICEINTRAGGRUPP = %1 AND RAGGRUPPATO = 1))").arg(chiave));
    } catch (const db::DbError& errore) {
        const QString operazione = pagato == 1   ? QStringLiteral("pagato")
            : pagato == 2                        ? QStringLiteral("insoluto")
                                                 : QStringLiteral("insoluto pagato");
        throw ErroreOperazione(QStringLiteral("Errore interno durante l'assegnazione ") + operazione + u':' + errore.message());
    }
}
