#include "accounting/core/contabilizzazionepagamenti.h"

#include <cmath>
#include <memory>

#include "accounting/core/datamodulecontabf.h"
#include "accounting/core/registrazioniscritte.h"
#include "accounting/core/scrividbregistrazione.h"
#include "common/errors.h"
#include "common/formatoitaliano.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "duedates/core/datamodulescadpagf.h"
#include "session/core/messageservice.h"
#include "session/core/tabxform.h"

namespace {

QString testo(const db::Field& campo)
{
    return campo.isNull() ? QString() : campo.asString();
}

} // namespace

ContabilizzazionePagamenti::ContabilizzazionePagamenti(TTabXForm& sessione, TDataModuleContabF& contabilita,
                                                       TipoSoggetto tipo, int codiceSessione)
    : sessione_(sessione)
    , contabilita_(contabilita)
    , tipo_(tipo)
    , codiceSessione_(codiceSessione)
{
}

QString ContabilizzazionePagamenti::tabellaScadenze() const
{
    return tipo_ == TipoSoggetto::Fornitore ? QStringLiteral("SCADFOR") : QStringLiteral("SCADCLI");
}

QString ContabilizzazionePagamenti::tabellaSoggetti() const
{
    return tipo_ == TipoSoggetto::Fornitore ? QStringLiteral("FORNITO") : QStringLiteral("CLIENTI");
}

// In a historical session the state and the posted mark are those of the
// live due dates (E.), joined to the session's rows (A.).
QString ContabilizzazionePagamenti::prefissoStato() const
{
    return Storico ? QStringLiteral("E.") : QStringLiteral("A.");
}

QString ContabilizzazionePagamenti::giunzioneStorico() const
{
    return Storico ? QStringLiteral("LEFT JOIN ") + tabellaScadenze() + QStringLiteral(" E ON A.CODICEINTERNO = E.CODICEINTERNO ")
                   : QString();
}

// The session's rows a run considers: the instalments merged into another
// are posted through the one they were merged into.
QString ContabilizzazionePagamenti::righeDellaSessione()
{
    return QStringLiteral("A.CODICESESSIONE = :S AND COALESCE(A.CODICEINTRAGGRUPP,0) <= 0");
}

bool ContabilizzazionePagamenti::criterioRichiestaPagamento() const
{
    if (tipo_ == TipoSoggetto::Cliente && Emissione)
        return true;
    return sessione_.ValoreTabX(QStringLiteral("TipoControlloContabScad"), false) == QLatin1String("1");
}

ContabilizzazionePagamenti::StatoRighe ContabilizzazionePagamenti::statoRighe() const
{
    const QString stato = prefissoStato();
    const QString sql = QStringLiteral("SELECT COUNT(*), "
                                 "COUNT(IIF(%1PAGATO = 1 AND COALESCE(%1CONTABILIZZATO,0) = 0, 1, NULL)), "
                                 "COUNT(IIF(%1EMESSARICHIESTAPAGAMENTO = 1 AND COALESCE(%1CONTABILIZZATO,0) = 0, 1, NULL)), "
                                 "COUNT(IIF(COALESCE(%1CONTABILIZZATO,0) = 1, 1, NULL)) FROM EDITASCA A ")
                      .arg(stato) +
        giunzioneStorico() + QStringLiteral("WHERE ") + righeDellaSessione();
    auto lettura = db::Transaction::startReadOnly(sessione_.IBDatabase1());
    db::Query query(*lettura, sql);
    query.setParam(QStringLiteral("S"), int64_t(codiceSessione_));
    StatoRighe righe;
    if (query.open()) {
        righe.righe = query.field(0).asInt();
        righe.pagateDaContabilizzare = query.field(1).asInt();
        righe.emesseDaContabilizzare = query.field(2).asInt();
        righe.contabilizzate = query.field(3).asInt();
    }
    return righe;
}

QString ContabilizzazionePagamenti::criterioSpiegato() const
{
    if (!criterioRichiestaPagamento())
        return QStringLiteral("Contabilizza le scadenze segnate pagate e non ancora contabilizzate.");
    if (tipo_ == TipoSoggetto::Cliente && Emissione)
        return QStringLiteral("Le scadenze della sessione sono Ri.Ba. di una sola Ns. banca che le contabilizza all'emissione: "
                              "si contabilizzano le scadenze con la richiesta di pagamento emessa e non ancora contabilizzate, "
                              "anche se non sono segnate pagate.");
    return QStringLiteral("Con l'impostazione \"TipoControlloContabScad\" = 1 si contabilizzano le scadenze con la richiesta di "
                          "pagamento emessa e non ancora contabilizzate, anche se non sono segnate pagate.");
}

QString ContabilizzazionePagamenti::motivoNessunaScadenza() const
{
    const StatoRighe stato = statoRighe();
    return criterioSpiegato() +
        QStringLiteral("\nNella sessione (%1 scadenze): %2 pagate non contabilizzate, %3 con richiesta di pagamento emessa non "
                       "contabilizzate, %4 già contabilizzate.")
            .arg(stato.righe)
            .arg(stato.pagateDaContabilizzare)
            .arg(stato.emesseDaContabilizzare)
            .arg(stato.contabilizzate);
}

std::vector<RigaAnteprimaPagamento> ContabilizzazionePagamenti::caricaAnteprima() const
{
    // In a historical session the state and the posted mark are those of the
    // live due dates: rows posted by a run leave the preview with it.
    const QString stato = prefissoStato();
    QString sql = QStringLiteral("SELECT A.DATADOCUMENTO, A.NUMERODOCUMENTO, A.LINEADOCUMENTO, B.RAGSOC, A.IMPORTORATA, "
                                 "A.DATASCADENZA, C.DESCRIZIONE AS TIPOPAG, A.CODICEPAGAMENTO, A.NUMERORATA, "
                                 "A.CODICEPERSONA, B.CODICE AS SOGGETTO_CODIFICATO, B.CONTO, A.NOTE, A.CODICEINTERNO, "
                                 "D.CODICE AS CONTO_CODIFICATO FROM EDITASCA A LEFT JOIN ") +
        tabellaSoggetti() +
        QStringLiteral(" B ON A.CODICEPERSONA = B.CODICE LEFT JOIN TIPIPAG C ON A.TIPOPAGAMENTO = C.CODICE "
                       "LEFT JOIN PCONTI D ON B.CONTO = D.CODICE ");
    sql += giunzioneStorico() + QStringLiteral("WHERE ") + righeDellaSessione() + QStringLiteral(" AND ") + stato +
        (criterioRichiestaPagamento() ? QStringLiteral("EMESSARICHIESTAPAGAMENTO = 1") : QStringLiteral("PAGATO = 1")) +
        QStringLiteral(" AND COALESCE(") + stato + QStringLiteral("CONTABILIZZATO,0) = 0 ORDER BY A.NRIGA");

    auto lettura = db::Transaction::startReadOnly(sessione_.IBDatabase1());
    db::Query query(*lettura, sql);
    query.setParam(QStringLiteral("S"), int64_t(codiceSessione_));
    query.execute();
    std::vector<RigaAnteprimaPagamento> righe;
    while (query.next()) {
        RigaAnteprimaPagamento riga;
        riga.DataDoc = query.field(0).asDate();
        riga.NumeroDoc = testo(query.field(1));
        riga.LineaDoc = testo(query.field(2));
        riga.Soggetto = testo(query.field(3));
        riga.ImportoRata = query.field(4).isNull() ? 0.0 : query.field(4).asDouble();
        riga.DataScad = query.field(5).asDate();
        riga.DataContabilizzazione = riga.DataScad;
        riga.TipoPag = testo(query.field(6));
        riga.CodicePagamento = query.field(7).isNull() ? 0 : query.field(7).asInt();
        riga.NumeroRata = query.field(8).isNull() ? 0 : query.field(8).asInt();
        riga.CodiceSoggetto = testo(query.field(9));
        riga.SoggettoCodificato = !query.field(10).isNull();
        riga.Conto = testo(query.field(11)).trimmed();
        riga.Note = testo(query.field(12));
        riga.CodiceInterno = query.field(13).asInt();
        riga.ContoCodificato = !query.field(14).isNull();
        righe.push_back(std::move(riga));
    }
    return righe;
}

bool ContabilizzazionePagamenti::stessaDataContabilizzazione(const std::vector<RigaAnteprimaPagamento>& righe)
{
    for (const RigaAnteprimaPagamento& riga : righe) {
        if (riga.DataContabilizzazione != righe.front().DataContabilizzazione)
            return false;
    }
    return true;
}

std::optional<QString> ContabilizzazionePagamenti::controllaRighe(const std::vector<RigaAnteprimaPagamento>& righe) const
{
    for (const RigaAnteprimaPagamento& riga : righe) {
        if (!riga.SoggettoCodificato)
            return (tipo_ == TipoSoggetto::Fornitore ? QStringLiteral("Attenzione: il fornitore \"")
                                                     : QStringLiteral("Attenzione: il cliente \"")) +
                riga.CodiceSoggetto + QStringLiteral("\" non è codificato");
        if (riga.Conto.isEmpty())
            return QStringLiteral("Attenzione: il soggetto \"") + riga.Soggetto + QStringLiteral("\" non ha il conto");
        if (!riga.ContoCodificato)
            return QStringLiteral("Attenzione: il soggetto \"") + riga.Soggetto + QStringLiteral("\" ha il conto \"") + riga.Conto +
                QStringLiteral("\" che non è codificato");
    }
    return std::nullopt;
}

QString ContabilizzazionePagamenti::descrizioneFattura(const RigaAnteprimaPagamento& riga)
{
    if (!riga.Note.isEmpty())
        return QStringLiteral("FT N° ") + riga.NumeroDoc + u' ' + riga.Note;
    return QStringLiteral("FT N° ") + riga.NumeroDoc + QStringLiteral(" del ") + formato_italiano::data(riga.DataDoc);
}

QString ContabilizzazionePagamenti::nomeScadenza(const RigaAnteprimaPagamento& riga)
{
    return QStringLiteral("doc. N° %1 del %2, rata %3 (cod. int. %4)")
        .arg(riga.NumeroDoc, formato_italiano::data(riga.DataDoc))
        .arg(riga.NumeroRata)
        .arg(riga.CodiceInterno);
}

TRegistrazione ContabilizzazionePagamenti::registrazioneUnica(const std::vector<RigaAnteprimaPagamento>& righe,
                                                              const TCausalePagamento& causale) const
{
    double totale = 0;
    for (const RigaAnteprimaPagamento& riga : righe)
        totale += riga.ImportoRata;
    TRegistrazione registrazione;
    TDataModuleContabF::ResetPNota(registrazione.PNota);
    TPNota& testata = registrazione.PNota;
    testata.DATAREGISTRAZIONE = righe.front().DataContabilizzazione;
    testata.ESERCIZIO = QStringLiteral("C");
    testata.CAUSALE = causale.Causale.CODICE;
    testata.IMPORTO = totale;
    TPNotaMov primo;
    primo.CONTO = causale.Conto1;
    primo.DAREAVERE = causale.Segno1;
    primo.IMPORTOTOTALE = totale;
    registrazione.Movimenti.push_back(primo);
    for (const RigaAnteprimaPagamento& riga : righe) {
        TPNotaMov movimento;
        movimento.CONTO = riga.Conto;
        movimento.DAREAVERE = causale.segnoOppostoAlPrimo();
        movimento.IMPORTOTOTALE = riga.ImportoRata;
        movimento.DESCRIZIONESUPPLEMENTARE = descrizioneFattura(riga).left(30);
        registrazione.Movimenti.push_back(movimento);
    }
    return registrazione;
}

TRegistrazione ContabilizzazionePagamenti::registrazioneRiga(const RigaAnteprimaPagamento& riga,
                                                             const TCausalePagamento& causale) const
{
    TRegistrazione registrazione;
    TDataModuleContabF::ResetPNota(registrazione.PNota);
    TPNota& testata = registrazione.PNota;
    testata.DATAREGISTRAZIONE = riga.DataContabilizzazione;
    testata.ESERCIZIO = QStringLiteral("C");
    testata.CAUSALE = causale.Causale.CODICE;
    if (causale.RipDataNum) {
        testata.DATADOCUMENTO = riga.DataDoc;
        testata.NDOCUMENTO = riga.NumeroDoc;
    }
    testata.IMPORTO = riga.ImportoRata;
    if (causale.Causale.tipoSoggetto == tipo_) {
        if (tipo_ == TipoSoggetto::Cliente)
            testata.CODICECLIENTE = riga.CodiceSoggetto;
        else
            testata.CODICEFORNITORE = riga.CodiceSoggetto;
    }
    if (causale.RipDataNumDesc) {
        if (StdContabScad == 1)
            testata.DESCRIZIONESUPPLEMENTARE = ComponiDescrSupplStd2(riga.CodiceInterno);
        else if (!riga.Note.isEmpty())
            testata.DESCRIZIONESUPPLEMENTARE = descrizioneFattura(riga).left(30);
        else
            testata.DESCRIZIONESUPPLEMENTARE = descrizioneFattura(riga);
    }
    registrazione.Movimenti.push_back(causale.movimento(causale.Conto1, causale.Segno1, riga.ImportoRata));
    if (!causale.Conto2.isEmpty())
        registrazione.Movimenti.push_back(causale.movimento(causale.Conto2, causale.Segno2, riga.ImportoRata));
    else
        registrazione.Movimenti.push_back(causale.movimento(riga.Conto, causale.segnoOppostoAlPrimo(), riga.ImportoRata));
    causale.aggiungiSpese(registrazione.Movimenti);
    return registrazione;
}

std::unique_ptr<db::Query> ContabilizzazionePagamenti::preparaMarcatura() const
{
    // the guard on the mark re-reads it inside the unit of work: a due date
    // posted meanwhile by someone else is refused, not posted twice
    const QString sql = Storico
        ? QStringLiteral("UPDATE ") + tabellaScadenze() +
            QStringLiteral(" SET CONTABILIZZATO=1, ID_CONTABILIZZATO=:ID_CONTABILIZZATO WHERE CODICEINTERNO=:CODICEINTERNO "
                           "AND COALESCE(CONTABILIZZATO,0)=0")
        : QStringLiteral("UPDATE EDITASCA SET CONTABILIZZATO=1, ID_CONTABILIZZATO=:ID_CONTABILIZZATO WHERE "
                         "CODICESESSIONE=%1 AND CODICEINTERNO=:CODICEINTERNO AND COALESCE(CONTABILIZZATO,0)=0")
              .arg(codiceSessione_);
    return std::make_unique<db::Query>(sessione_.IBTransaction1(), sql);
}

void ContabilizzazionePagamenti::segnaContabilizzata(db::Query& marcatura, const RigaAnteprimaPagamento& riga,
                                                     int32_t registrazione)
{
    try {
        marcatura.setParam(QStringLiteral("ID_CONTABILIZZATO"), int64_t(registrazione));
        marcatura.setParam(QStringLiteral("CODICEINTERNO"), int64_t(riga.CodiceInterno));
        marcatura.execute();
    } catch (const db::DbError& errore) {
        if (errore.isLockConflict())
            throw ErroreOperazione(TDataModuleScadPagF::testoScadenzeInEditazione());
        throw ErroreOperazione(QStringLiteral("Errore interno durante l'aggiornamento della sessione di editazione scadenze:\r") +
                               errore.message());
    }
    if (marcatura.rowsAffected() == 0)
        throw ErroreOperazione(QStringLiteral("La scadenza selezionata è già contabilizzata"));
}

ContabilizzazionePagamenti::Esito ContabilizzazionePagamenti::contabilizza(const std::vector<RigaAnteprimaPagamento>& righe,
                                                                           const QString& causalePagamento, bool unica,
                                                                           const Avanzamento& avanzamento)
{
    MessageService& messaggi = sessione_.messages();
    numeri_ = {};
    if (righe.empty()) {
        messaggi.warning(QStringLiteral("Nessuna scadenza da contabilizzare"));
        return Esito::Rifiutata;
    }
    if (causalePagamento.trimmed().isEmpty()) {
        messaggi.warning(QStringLiteral("Impostare una causale pagamento"));
        return Esito::Rifiutata;
    }
    if (const std::optional<QString> avviso = controllaRighe(righe)) {
        messaggi.warning(*avviso);
        return Esito::Rifiutata;
    }
    if (unica && !stessaDataContabilizzazione(righe)) {
        messaggi.warning(QStringLiteral("Attenzione: non tutte le scadenze hanno la stessa data di contabilizzazione"));
        return Esito::Rifiutata;
    }
    TCausalePagamento causale;
    if (const std::optional<QString> avviso = RisoluzioneCausalePagamento(contabilita_, tipo_).risolvi(causalePagamento, causale)) {
        messaggi.warning(*avviso);
        return Esito::Rifiutata;
    }
    if (unica && (causale.Causale.DATADOCUMENTO || causale.Causale.NUMERODOCUMENTO || causale.Causale.tipoSoggetto == tipo_)) {
        messaggi.warning(QStringLiteral("Attenzione, causale inappropriata: richiede valori adatti al caso di contabilizzazione "
                                        "singola.\rUtilizzare un'altra causale oppure valutare se togliere la spunta "
                                        "\"Genera unica reg. nella stessa data\""));
        return Esito::Rifiutata;
    }

    db::Transaction& transazione = sessione_.IBTransaction1();
    // the guards of the marks read the latest commits
    transazione.refresh();
    TScriviDBRegistrazione scrittore(transazione, contabilita_);
    const std::unique_ptr<db::Query> marcatura = preparaMarcatura();
    const qint64 totale = static_cast<qint64>(righe.size());
    const RigaAnteprimaPagamento* inCorso = nullptr;
    try {
        if (unica) {
            TRegistrazione registrazione = registrazioneUnica(righe, causale);
            if (avanzamento && !avanzamento(0, totale))
                return Esito::Interrotta;
            scrittore.ScriviRegistrazione(registrazione, [&](const TPNota& registrata) {
                qint64 fatte = 0;
                for (const RigaAnteprimaPagamento& riga : righe) {
                    inCorso = &riga;
                    segnaContabilizzata(*marcatura, riga, registrata.CODICEINTERNO);
                    if (avanzamento)
                        avanzamento(++fatte, totale);
                }
            });
            inCorso = nullptr;
            numeri_.aggiungi(registrazione.PNota);
        } else {
            qint64 fatte = 0;
            for (const RigaAnteprimaPagamento& riga : righe) {
                if (avanzamento && !avanzamento(fatte, totale)) {
                    messaggi.warning(QStringLiteral("Contabilizzazione interrotta: scritte %1 registrazioni su %2").arg(numeri_.quante()).arg(totale) +
                                     (numeri_.vuote() ? QString() : QStringLiteral(" (") + numeri_.descrizione() + u')'));
                    return Esito::Interrotta;
                }
                inCorso = &riga;
                TRegistrazione registrazione = registrazioneRiga(riga, causale);
                scrittore.ScriviRegistrazione(registrazione, [&](const TPNota& registrata) {
                    segnaContabilizzata(*marcatura, riga, registrata.CODICEINTERNO);
                });
                inCorso = nullptr;
                numeri_.aggiungi(registrazione.PNota);
                ++fatte;
            }
            if (avanzamento)
                avanzamento(fatte, totale);
        }
    } catch (const ErroreOperazione& errore) {
        QString testo = errore.message();
        if (inCorso)
            testo += QStringLiteral("\r\rScadenza non contabilizzata: ") + nomeScadenza(*inCorso);
        if (!numeri_.vuote())
            testo += QStringLiteral("\rLe registrazioni precedenti (%1) sono state scritte con le loro scadenze.").arg(numeri_.descrizione());
        messaggi.error(testo);
        return Esito::Interrotta;
    }
    transazione.commitRetaining();
    messaggi.information(QStringLiteral("Contabilizzazione effettuata: %1 scadenze, ").arg(righe.size()) + numeri_.descrizione());
    return Esito::Effettuata;
}

int ContabilizzazionePagamenti::stdContabScad(TTabXForm& sessione)
{
    bool intero = false;
    const int valore = sessione.ValoreTabX(QStringLiteral("StdContabScad"), false).trimmed().toInt(&intero);
    return intero ? valore : 0;
}

QString ContabilizzazionePagamenti::ComponiDescrSupplStd2(int32_t chiave) const
{
    return descrizioneEffetti(sessione_, codiceSessione_, tabellaScadenze(), chiave);
}

QString ContabilizzazionePagamenti::descrizioneEffetti(TTabXForm& sessione, int codiceSessione, const QString& tabellaScadenze,
                                                       int32_t chiave)
{
    auto lettura = db::Transaction::startReadOnly(sessione.IBDatabase1());
    const QString tipo = QStringLiteral("CASE COALESCE(TIPODOC,0) WHEN 0 THEN '+' WHEN 1 THEN '-' ELSE '' END");
    // the instalment's rows: the session's, or the live ones
    const QString righe = codiceSessione != 0 ? QStringLiteral("EDITASCA WHERE CODICESESSIONE = %1 AND ").arg(codiceSessione)
                                              : tabellaScadenze + QStringLiteral(" WHERE ");
    db::Query rata(*lettura, QStringLiteral("SELECT DATASCADENZA, NUMERODOCUMENTO, ") + tipo + QStringLiteral(" FROM ") + righe +
                                 QStringLiteral("CODICEINTERNO = :K"));
    rata.setParam(QStringLiteral("K"), int64_t(chiave));
    if (!rata.open())
        return {};
    const QDate scadenza = rata.field(0).asDate();
    const QString numero = testo(rata.field(1));
    const QString segno = testo(rata.field(2));

    db::Query unite(*lettura, QStringLiteral("SELECT NUMERODOCUMENTO, ") + tipo + QStringLiteral(" AS TIPO FROM ") + righe +
                                  QStringLiteral("CODICEINTRAGGRUPP = :K UNION SELECT NUMERODOCUMENTO, ") + tipo +
                                  QStringLiteral(" AS TIPO FROM ") + tabellaScadenze +
                                  QStringLiteral(" WHERE CODICEINTRAGGRUPP = :K ORDER BY 1"));
    unite.setParam(QStringLiteral("K"), int64_t(chiave));
    unite.execute();
    QString descrizione = QStringLiteral("EF.FT. n.");
    bool primo = true;
    while (unite.next()) {
        const QString tipoDocumento = testo(unite.field(1));
        if (primo)
            descrizione += (tipoDocumento == QLatin1String("-") ? QStringLiteral("-") : QString()) + testo(unite.field(0));
        else
            descrizione += tipoDocumento + testo(unite.field(0));
        primo = false;
    }
    if (primo)
        descrizione += (segno == QLatin1String("-") ? QStringLiteral("-") : QString()) + numero;
    return descrizione + QStringLiteral(" sc.") + formato_italiano::data(scadenza);
}
