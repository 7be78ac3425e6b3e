#include "accounting/core/incassoscadenza.h"

#include <cmath>

#include "accounting/core/causalepagamento.h"
#include "accounting/core/datamodulecontabf.h"
#include "accounting/core/scrividbregistrazione.h"
#include "common/errors.h"
#include "common/formatoitaliano.h"
#include "common/letturacampi.h"
#include "db/dberror.h"
#include "db/transaction.h"
#include "duedates/core/datamodulescadpagf.h"
#include "session/core/messageservice.h"
#include "session/core/tabxform.h"

namespace {

// A due date that another operator holds or has just posted: told to the
// operator as a warning, nothing written.
struct RifiutoScadenza {
    QString testo;
};

constexpr auto kColonneElenco =
    "A.DATADOCUMENTO, A.NUMERODOCUMENTO, A.LINEADOCUMENTO, IIF(A.TIPODOC=1,'NC','FT') AS TIPODOC, %1 AS IMPORTORATA, "
    "A.DATASCADENZA, C.DESCRIZIONE AS TIPOPAGAMENTO, A.CODICEPAGAMENTO, A.NUMERORATA, "
    "IIF(COALESCE(A.PAGATO,0)=0,'NO','SI') AS PAGATO, A.CODICEPERSONA AS SOGGETTO, B.RAGSOC, A.IDDOCUMENTO, A.NOTE, "
    "A.CODICEINTERNO";

} // namespace

IncassoScadenza::IncassoScadenza(TDataModuleContabF& contabilita, TipoSoggetto tipo)
    : contabilita_(contabilita)
    , tipo_(tipo)
{
}

QString IncassoScadenza::testoInEditazione()
{
    return TDataModuleScadPagF::testoScadenzeInEditazione();
}

QString IncassoScadenza::tabellaScadenze() const
{
    return tipo_ == TipoSoggetto::Fornitore ? QStringLiteral("SCADFOR") : QStringLiteral("SCADCLI");
}

QString IncassoScadenza::tabellaSoggetti() const
{
    return tipo_ == TipoSoggetto::Fornitore ? QStringLiteral("FORNITO") : QStringLiteral("CLIENTI");
}

std::optional<QString> IncassoScadenza::controllaSoggetto(const QString& codice) const
{
    const bool fornitore = tipo_ == TipoSoggetto::Fornitore;
    if (codice.trimmed().isEmpty())
        return fornitore ? QStringLiteral("E' necessario impostare un fornitore") : QStringLiteral("E' necessario impostare un cliente");
    auto lettura = db::Transaction::startReadOnly(contabilita_.sessione().IBDatabase1());
    const qint64 trovati = db::Query::selectValue(*lettura, QStringLiteral("SELECT COUNT(*) AS TOT FROM ") + tabellaSoggetti() +
                                                                QStringLiteral(" WHERE CODICE = :C"),
                                                  {{QStringLiteral("C"), codice}})
                               .toLongLong();
    if (trovati == 0)
        return (fornitore ? QStringLiteral("Fornitore \"") : QStringLiteral("Cliente \"")) + codice + QStringLiteral("\" non codificato");
    return std::nullopt;
}

QString IncassoScadenza::sqlElenco(TipoSoggetto tipo, bool noteCreditoDetr)
{
    const bool fornitore = tipo == TipoSoggetto::Fornitore;
    const QString importo = noteCreditoDetr ? QStringLiteral("IIF(A.TIPODOC=1, A.IMPORTORATA*-1, A.IMPORTORATA)")
                                            : QStringLiteral("A.IMPORTORATA");
    return QStringLiteral("SELECT ") + QString::fromLatin1(kColonneElenco).arg(importo) + QStringLiteral(" FROM ") +
        (fornitore ? QStringLiteral("SCADFOR A LEFT JOIN FORNITO B") : QStringLiteral("SCADCLI A LEFT JOIN CLIENTI B")) +
        QStringLiteral(" ON A.CODICEPERSONA = B.CODICE LEFT JOIN TIPIPAG C ON A.TIPOPAGAMENTO = C.CODICE WHERE "
                       "A.CODICEPERSONA = :P AND COALESCE(A.CONTABILIZZATO,0)=0 AND COALESCE(A.PAGATO,0)<2 AND "
                       "COALESCE(A.RAGGRUPPATO,0)=0 ORDER BY A.DATADOCUMENTO, A.NUMERODOCUMENTO, A.LINEADOCUMENTO, "
                       "A.NUMERORATA");
}

ScadenzaDaContabilizzare IncassoScadenza::leggiRiga(const db::Query& riga)
{
    ScadenzaDaContabilizzare scadenza;
    scadenza.DataDoc = riga.field(0).asDate();
    scadenza.NumeroDoc = riga.field(1).asString();
    scadenza.LineaDoc = riga.field(2).asString();
    scadenza.TipoDoc = riga.field(3).asString();
    scadenza.ImportoRata = riga.field(4).isNull() ? 0.0 : riga.field(4).asDouble();
    scadenza.DataScad = riga.field(5).asDate();
    scadenza.TipoPagamento = riga.field(6).asString();
    scadenza.CodicePagamento = riga.field(7).isNull() ? 0 : riga.field(7).asInt();
    scadenza.NumeroRata = riga.field(8).isNull() ? 0 : riga.field(8).asInt();
    scadenza.Pagato = riga.field(9).asString() == QLatin1String("SI");
    scadenza.Soggetto = riga.field(10).asString();
    scadenza.RagSoc = riga.field(11).asString();
    scadenza.IdDocumento = riga.field(12).isNull() ? 0 : riga.field(12).asInt();
    scadenza.Note = riga.field(13).asString();
    scadenza.CodiceInterno = riga.field(14).asInt();
    return scadenza;
}

std::vector<ScadenzaDaContabilizzare> IncassoScadenza::elenco(const QString& codice, bool noteCreditoDetr) const
{
    auto lettura = db::Transaction::startReadOnly(contabilita_.sessione().IBDatabase1());
    db::Query query(*lettura, sqlElenco(tipo_, noteCreditoDetr));
    query.setParam(QStringLiteral("P"), codice);
    query.execute();
    std::vector<ScadenzaDaContabilizzare> scadenze;
    while (query.next())
        scadenze.push_back(leggiRiga(query));
    return scadenze;
}

double IncassoScadenza::totale(const QString& codice, bool noteCreditoDetr) const
{
    auto lettura = db::Transaction::startReadOnly(contabilita_.sessione().IBDatabase1());
    QString sql = sqlElenco(tipo_, noteCreditoDetr);
    sql.truncate(sql.indexOf(QLatin1String(" ORDER BY")));
    return db::Query::selectValue(*lettura, QStringLiteral("SELECT SUM(IMPORTORATA) AS TOTALE FROM (") + sql + u')',
                                  {{QStringLiteral("P"), codice}})
        .toDouble();
}

std::optional<ScadenzaDaContabilizzare> IncassoScadenza::leggi(int32_t chiave, QString& esclusa) const
{
    auto lettura = db::Transaction::startReadOnly(contabilita_.sessione().IBDatabase1());
    const QString sql = QStringLiteral("SELECT ") + QString::fromLatin1(kColonneElenco).arg(QStringLiteral("A.IMPORTORATA")) +
        QStringLiteral(", COALESCE(A.CONTABILIZZATO,0), COALESCE(A.PAGATO,0), COALESCE(A.RAGGRUPPATO,0) FROM ") +
        tabellaScadenze() + QStringLiteral(" A LEFT JOIN ") + tabellaSoggetti() +
        QStringLiteral(" B ON A.CODICEPERSONA = B.CODICE LEFT JOIN TIPIPAG C ON A.TIPOPAGAMENTO = C.CODICE WHERE "
                       "A.CODICEINTERNO = :K");
    db::Query query(*lettura, sql);
    query.setParam(QStringLiteral("K"), int64_t(chiave));
    if (!query.open())
        return std::nullopt;
    // the due dates the window does not list are refused the same way
    esclusa.clear();
    if (query.field(15).asInt() == 1)
        esclusa = QStringLiteral("La scadenza selezionata è già contabilizzata");
    else if (query.field(16).asInt() == 2)
        esclusa = QStringLiteral("La scadenza selezionata risulta insoluta");
    else if (query.field(16).asInt() == 3)
        esclusa = QStringLiteral("Per la scadenza selezionata risulta già pagato l'insoluto");
    else if (query.field(17).asInt() != 0)
        esclusa = QStringLiteral("Attenzione: non è ammesso contabilizzare una scadenza che fa parte di un raggruppamento");
    return leggiRiga(query);
}

std::optional<int32_t> IncassoScadenza::contabilizza(const ScadenzaDaContabilizzare& scadenza, const QString& causalePagamento,
                                                     const QString& dataRegistrazione, bool conferma)
{
    TTabXForm& sessione = contabilita_.sessione();
    MessageService& messaggi = sessione.messages();
    const bool fornitore = tipo_ == TipoSoggetto::Fornitore;
    if (causalePagamento.trimmed().isEmpty()) {
        messaggi.warning(QStringLiteral("Impostare una causale pagamento"));
        return std::nullopt;
    }
    if (dataRegistrazione.trimmed().isEmpty()) {
        messaggi.warning(QStringLiteral("Impostare una data registrazione"));
        return std::nullopt;
    }
    const std::optional<QDate> data = leggiData(dataRegistrazione);
    if (!data) {
        messaggi.warning(QStringLiteral("Impostare una data registrazione valida"));
        return std::nullopt;
    }

    // the subject's account is the second one when the causal gives none
    auto contoSoggetto = [&](TCausalePagamento& causale) -> std::optional<QString> {
        const QString inizio = (fornitore ? QStringLiteral("Attenzione: il fornitore \"") : QStringLiteral("Attenzione: il cliente \"")) +
            scadenza.Soggetto + u'"';
        auto lettura = db::Transaction::startReadOnly(sessione.IBDatabase1());
        db::Query soggetto(*lettura, QStringLiteral("SELECT CONTO FROM ") + tabellaSoggetti() + QStringLiteral(" WHERE CODICE = :C"));
        soggetto.setParam(QStringLiteral("C"), scadenza.Soggetto);
        if (!soggetto.open())
            return inizio + QStringLiteral(" non è codificato");
        if (soggetto.field(0).isNull())
            return inizio + QStringLiteral(" non ha il conto");
        const QString conto = soggetto.field(0).asString().trimmed();
        if (db::Query::selectValue(*lettura, QStringLiteral("SELECT COUNT(*) AS TOT FROM PCONTI WHERE CODICE = :C"),
                                   {{QStringLiteral("C"), conto}})
                .toLongLong() == 0)
            return inizio + QStringLiteral(" ha il conto \"") + conto + QStringLiteral("\" che non è codificato");
        causale.Conto2 = conto;
        causale.Segno2 = causale.Segno1 == QLatin1String("A") ? QStringLiteral("D") : QStringLiteral("A");
        return std::nullopt;
    };
    TCausalePagamento causale;
    if (const std::optional<QString> avviso = RisoluzioneCausalePagamento(contabilita_, tipo_).risolvi(causalePagamento, causale, contoSoggetto)) {
        messaggi.warning(*avviso);
        return std::nullopt;
    }

    // The due date is held while the operator answers: a management
    // session or another operator on it is refused at once.
    TDataModuleScadPagF scadenze(sessione);
    const QString chiave = QString::number(scadenza.CodiceInterno);
    auto blocca = [&](bool blocco) {
        return fornitore ? scadenze.CheckLockScadFor(chiave, blocco) : scadenze.CheckLockScadCli(chiave, blocco);
    };
    if (!blocca(true)) {
        messaggi.warning(testoInEditazione());
        return std::nullopt;
    }
    bool risposta = true;
    if (!scadenza.Pagato)
        risposta = messaggi.askYesNo(QStringLiteral("Attenzione: la scadenza non è ancora stata pagata.\rProcedo con il pagamento e "
                                                    "successivamente con la contabilizzazione?"));
    else if (conferma)
        risposta = messaggi.askYesNo(QStringLiteral("Confermare la contabilizzazione della scadenza selezionata?"));
    // the writes below take the row in the posting transaction itself
    blocca(false);
    if (!risposta)
        return std::nullopt;

    db::Transaction& transazione = sessione.IBTransaction1();
    // the guards of the marks read the latest commits
    transazione.refresh();
    const QString guardia = QStringLiteral(" WHERE CODICEINTERNO = :K AND COALESCE(CONTABILIZZATO,0)=0");
    // Runs one guarded update of the due date; a row held or changed by
    // another transaction, or already posted, is a refusal.
    auto aggiornaScadenza = [&](const QString& assegnazioni, std::initializer_list<std::pair<QString, db::ParamValue>> valori) {
        uint64_t righe = 0;
        try {
            db::Query aggiorna(transazione, QStringLiteral("UPDATE ") + tabellaScadenze() + QStringLiteral(" SET ") + assegnazioni + guardia);
            aggiorna.setParam(QStringLiteral("K"), int64_t(scadenza.CodiceInterno));
            for (const auto& [nome, valore] : valori)
                aggiorna.setParam(nome, valore);
            aggiorna.execute();
            righe = aggiorna.rowsAffected();
        } catch (const db::DbError& errore) {
            if (errore.isLockConflict())
                throw RifiutoScadenza{testoInEditazione()};
            throw ErroreOperazione(QStringLiteral("Errore interno durante l'aggiornamento della scadenza:\r") + errore.message());
        }
        if (righe == 0)
            throw RifiutoScadenza{QStringLiteral("La scadenza selezionata è già contabilizzata")};
    };

    try {
        if (!scadenza.Pagato) {
            try {
                aggiornaScadenza(QStringLiteral("PAGATO=1"), {});
                transazione.commitRetaining();
            } catch (...) {
                transazione.rollbackRetaining();
                throw;
            }
        }
    } catch (const RifiutoScadenza& rifiuto) {
        messaggi.warning(rifiuto.testo);
        return std::nullopt;
    } catch (const ErroreOperazione& errore) {
        messaggi.error(errore.message());
        return std::nullopt;
    }

    TRegistrazione registrazione;
    TDataModuleContabF::ResetPNota(registrazione.PNota);
    TPNota& testata = registrazione.PNota;
    testata.DATAREGISTRAZIONE = *data;
    testata.ESERCIZIO = QStringLiteral("C");
    testata.CAUSALE = causale.Causale.CODICE;
    if (causale.RipDataNum) {
        testata.NDOCUMENTO = scadenza.NumeroDoc;
        testata.DATADOCUMENTO = scadenza.DataDoc;
        testata.LINEADOCUMENTO = scadenza.LineaDoc;
        testata.IDDOCUMENTO = scadenza.IdDocumento;
    }
    testata.FLAGCLIFOR = tipo_;
    if (causale.Causale.tipoSoggetto == tipo_) {
        if (fornitore)
            testata.CODICEFORNITORE = scadenza.Soggetto;
        else
            testata.CODICECLIENTE = scadenza.Soggetto;
    }
    const double importo = std::fabs(scadenza.ImportoRata);
    testata.IMPORTO = importo;
    if (causale.RipDataNumDesc)
        testata.DESCRIZIONESUPPLEMENTARE = !scadenza.Note.isEmpty()
            ? QStringLiteral("FT N° ") + scadenza.NumeroDoc + u' ' + scadenza.Note
            : QStringLiteral("FT N° ") + scadenza.NumeroDoc + QStringLiteral(" del ") + formato_italiano::data(scadenza.DataDoc);
    registrazione.Movimenti.push_back(causale.movimento(causale.Conto1, causale.Segno1, importo));
    registrazione.Movimenti.push_back(causale.movimento(causale.Conto2, causale.Segno2, importo));
    causale.aggiungiSpese(registrazione.Movimenti);

    TScriviDBRegistrazione scrittore(transazione, contabilita_);
    try {
        scrittore.ScriviRegistrazione(registrazione, [&](const TPNota& registrata) {
            aggiornaScadenza(QStringLiteral("CONTABILIZZATO=1, ID_CONTABILIZZATO=:ID"), {{QStringLiteral("ID"), int64_t(registrata.CODICEINTERNO)}});
        });
    } catch (const RifiutoScadenza& rifiuto) {
        messaggi.warning(rifiuto.testo);
        return std::nullopt;
    } catch (const ErroreOperazione& errore) {
        const QString testo = errore.message();
        messaggi.error(testo.startsWith(QLatin1String("Errore interno durante l'aggiornamento della scadenza"))
                           ? testo
                           : QStringLiteral("Errore interno durante il salvataggio della registrazione:\r") + testo);
        return std::nullopt;
    }
    return registrazione.PNota.CODICEINTERNO;
}
