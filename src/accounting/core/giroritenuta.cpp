#include "accounting/core/giroritenuta.h"

#include "accounting/core/datamodulecontabf.h"
#include "accounting/core/scrividbregistrazione.h"
#include "common/errors.h"
#include "common/formatoitaliano.h"
#include "common/virgolette.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "session/core/tabxform.h"

namespace {

// The link of the record to its transfer could not be written.
struct CollegamentoFallito {
    QString messaggio;
};

} // namespace

TGiroRitenutaComponent::TGiroRitenutaComponent(TDataModuleContabF& contabilita)
    : contabilita_(contabilita)
    , scrittore_(std::make_unique<TScriviDBRegistrazione>(contabilita.sessione().IBTransaction1(), contabilita))
{
}

TGiroRitenutaComponent::~TGiroRitenutaComponent() = default;

void TGiroRitenutaComponent::ComponiGiro()
{
    auto lettura = db::Transaction::startReadOnly(contabilita_.sessione().IBDatabase1());
    db::Query r(*lettura, QStringLiteral(
        "SELECT A.ID, A.FORNITORE, B.CODICE AS FORNITORECODIFICATO, C.CAUSALERITENUTA, D.CODICE AS CAUSALECODIFICATA, "
        "D.CAUSALEGIRORITENUTA, B.CONTO, E.CODICE AS CONTOCODIFICATO, B.CONTROPARTITAABITUALE, F.CODICE AS CPARTITACODIFICATA, "
        "A.DATAFATTURA, A.NUMEROFATTURA, A.IMPORTORITENUTA FROM FATTRA A LEFT JOIN FORNITO B ON A.FORNITORE = B.CODICE "
        "LEFT JOIN FORNRA C ON B.CODICE = C.CODICE LEFT JOIN CAURITA D ON C.CAUSALERITENUTA = D.CODICE "
        "LEFT JOIN PCONTI E ON B.CONTO = E.CODICE LEFT JOIN PCONTI F ON B.CONTROPARTITAABITUALE = F.CODICE WHERE A.ID = :ID"));
    r.setParam(QStringLiteral("ID"), int64_t(ID));
    if (!r.open())
        throw ErroreOperazione(QStringLiteral("Record ID %1 non trovato in archivio").arg(ID));
    const QString s = traVirgolette(r.field(QStringLiteral("FORNITORE")).asString());
    const QString fornitore = QStringLiteral("Il fornitore ") + s;
    if (r.field(QStringLiteral("FORNITORECODIFICATO")).isNull())
        throw ErroreOperazione(fornitore + QStringLiteral(" non è codificato"));
    if (r.field(QStringLiteral("CAUSALERITENUTA")).isNull())
        throw ErroreOperazione(fornitore + QStringLiteral(" non ha una causale ritenuta impostata"));
    const QString w = traVirgolette(r.field(QStringLiteral("CAUSALERITENUTA")).asString());
    if (r.field(QStringLiteral("CAUSALECODIFICATA")).isNull())
        throw ErroreOperazione(fornitore + QStringLiteral(" ha una causale ritenuta ") + w + QStringLiteral(" che non è codificata"));
    const QString codiceGiro = r.field(QStringLiteral("CAUSALEGIRORITENUTA")).asString().trimmed();
    if (codiceGiro.isEmpty() || codiceGiro == QLatin1String("0"))
        throw ErroreOperazione(fornitore + QStringLiteral(" ha la causale ritenuta ") + w +
                               QStringLiteral(" che non ha una causale contabile per il giro"));
    TCausale giro;
    if (!contabilita_.DecodificaCausale(codiceGiro, giro))
        throw ErroreOperazione(fornitore + QStringLiteral(" ha la causale ritenuta ") + w + QStringLiteral(" con la causale contabile per il giro ") +
                               traVirgolette(codiceGiro) + QStringLiteral(" che non è codificata"));
    const bool delFornitore = giro.tipoSoggetto == TipoSoggetto::Fornitore;
    const QString conto = r.field(QStringLiteral("CONTO")).asString().trimmed();
    const QString contropartita = r.field(QStringLiteral("CONTROPARTITAABITUALE")).asString().trimmed();
    if (delFornitore) {
        if (conto.isEmpty())
            throw ErroreOperazione(fornitore + QStringLiteral(" non ha un conto impostato"));
        if (r.field(QStringLiteral("CONTOCODIFICATO")).isNull())
            throw ErroreOperazione(fornitore + QStringLiteral(" ha il conto ") + traVirgolette(conto) + QStringLiteral(" che non è codificato"));
        if (giro.MOVIMENTACPARTITA == 1) {
            if (contropartita.isEmpty())
                throw ErroreOperazione(fornitore + QStringLiteral(" non ha una contropartia impostata"));
            if (r.field(QStringLiteral("CPARTITACODIFICATA")).isNull())
                throw ErroreOperazione(fornitore + QStringLiteral(" ha la contropartita ") + traVirgolette(contropartita) +
                                       QStringLiteral(" che non è codificata"));
        }
    }

    const double ritenuta = r.field(QStringLiteral("IMPORTORITENUTA")).isNull() ? 0.0 : r.field(QStringLiteral("IMPORTORITENUTA")).asDouble();
    registrazione_ = TRegistrazione();
    TPNota& t = registrazione_.PNota;
    TDataModuleContabF::ResetPNota(t);
    t.DATAREGISTRAZIONE = DataGiro;
    t.ESERCIZIO = QStringLiteral("C");
    t.CAUSALE = giro.CODICE;
    t.DATADOCUMENTO = r.field(QStringLiteral("DATAFATTURA")).isNull() ? QDate() : r.field(QStringLiteral("DATAFATTURA")).asDate();
    t.NDOCUMENTO = r.field(QStringLiteral("NUMEROFATTURA")).asString();
    t.IMPORTO = ritenuta;
    t.TIPOREGISTROIVA = giro.TIPOREGISTROIVA;
    t.NREGISTROIVA = giro.NREGISTROIVA;
    if (delFornitore) {
        t.FLAGCLIFOR = TipoSoggetto::Fornitore;
        t.CODICEFORNITORE = r.field(QStringLiteral("FORNITORE")).asString();
        const QString lato = giro.DACLIFOR.trimmed();
        TPNotaMov movimento;
        movimento.CONTO = conto;
        movimento.DAREAVERE = lato;
        movimento.IMPORTOTOTALE = ritenuta;
        registrazione_.Movimenti.push_back(movimento);
        if (giro.MOVIMENTACPARTITA == 1) {
            movimento.CONTO = contropartita;
            movimento.DAREAVERE = lato == QLatin1String("D") ? QStringLiteral("A") : QStringLiteral("D");
            registrazione_.Movimenti.push_back(movimento);
        }
    }
    TDataModuleContabF::AggiungiMovimentiCausale(registrazione_.Movimenti, giro, ritenuta, ritenuta, ritenuta);
}

int32_t TGiroRitenutaComponent::ScriviGiro()
{
    db::Transaction& transazione = contabilita_.sessione().IBTransaction1();
    try {
        scrittore_->ScriviRegistrazione(registrazione_, [&](const TPNota& scritta) {
            try {
                // a record linked meanwhile by another run is not posted twice
                const uint64_t collegate =
                    db::Query::exec(transazione, QStringLiteral("UPDATE FATTRA SET GIRORITENUTA = :G WHERE ID = :ID AND GIRORITENUTA IS NULL"),
                                    {{QStringLiteral("G"), int64_t(scritta.CODICEINTERNO)}, {QStringLiteral("ID"), int64_t(ID)}});
                if (collegate != 1)
                    throw CollegamentoFallito{QStringLiteral("la ritenuta con ID %1 non esiste più o ha già il suo giro").arg(ID)};
            } catch (const db::DbError& errore) {
                throw CollegamentoFallito{errore.message()};
            }
        });
    } catch (const CollegamentoFallito& fallito) {
        registrazione_.PNota.CODICEINTERNO = 0;
        registrazione_.PNota.NREGISTRAZIONE = 0;
        throw ErroreOperazione(QStringLiteral("Errore interno durante il salvataggio delle modifiche nella ritenuta d'acconto:\r\n") +
                               fallito.messaggio);
    } catch (const ErroreOperazione& errore) {
        registrazione_.PNota.CODICEINTERNO = 0;
        registrazione_.PNota.NREGISTRAZIONE = 0;
        throw ErroreOperazione(QStringLiteral("Errore interno durante il salvataggio della registrazione:\r\n") + errore.message());
    }
    return registrazione_.PNota.CODICEINTERNO;
}

GiroRitenuteMassivo::GiroRitenuteMassivo(TDataModuleContabF& contabilita, const QDate& dataFiltro)
    : contabilita_(contabilita)
    , dataFiltro_(dataFiltro)
{
}

std::vector<GiroRitenuteMassivo::Riga> GiroRitenuteMassivo::righeDelFiltro(TDataModuleContabF& contabilita, const QDate& dataFiltro)
{
    auto lettura = db::Transaction::startReadOnly(contabilita.sessione().IBDatabase1());
    db::Query q(*lettura, QStringLiteral("SELECT ID, NUMEROFATTURA, DATAFATTURA, GIRORITENUTA FROM FATTRA WHERE DATASCADENZAVERS = :D ORDER BY ID"));
    q.setParam(QStringLiteral("D"), dataFiltro);
    q.execute();
    std::vector<Riga> righe;
    while (q.next())
        righe.push_back({q.field(0).asInt(), q.field(1).asString(), q.field(2).isNull() ? QDate() : q.field(2).asDate(),
                         q.field(3).isNull() ? 0 : q.field(3).asInt()});
    return righe;
}

std::vector<GiroRitenuteMassivo::Riga> GiroRitenuteMassivo::daContabilizzare(const std::vector<Riga>& righe)
{
    std::vector<Riga> restanti;
    for (const Riga& r : righe)
        if (r.giroRitenuta == 0)
            restanti.push_back(r);
    return restanti;
}

QString GiroRitenuteMassivo::nomeRiga(const Riga& riga)
{
    return QStringLiteral("Rit. acc. n° ") + riga.numeroFattura + QStringLiteral(" del ") + formato_italiano::data(riga.dataFattura);
}

QStringList GiroRitenuteMassivo::verifica(const std::vector<Riga>& righe)
{
    QStringList rapporto;
    TGiroRitenutaComponent giro(contabilita_);
    for (const Riga& riga : daContabilizzare(righe)) {
        giro.ID = riga.id;
        giro.DataGiro = dataFiltro_;
        try {
            giro.ComponiGiro();
        } catch (const ErroreOperazione& errore) {
            rapporto << QStringLiteral("- ") + nomeRiga(riga) + QStringLiteral(": ") + errore.message() << QString();
        }
    }
    return rapporto;
}

void GiroRitenuteMassivo::esegui(const std::vector<Riga>& righe, const std::function<void(int)>& avanzamento)
{
    TGiroRitenutaComponent giro(contabilita_);
    int fatte = 0;
    for (const Riga& riga : daContabilizzare(righe)) {
        giro.ID = riga.id;
        giro.DataGiro = dataFiltro_;
        try {
            giro.ComponiGiro();
            giro.ScriviGiro();
        } catch (const ErroreOperazione& errore) {
            throw ErroreOperazione(QStringLiteral("Operazione interrotta\r\n") + nomeRiga(riga) + QStringLiteral(": ") + errore.message());
        }
        if (avanzamento)
            avanzamento(++fatte);
    }
}
