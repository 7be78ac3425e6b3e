#include "accounting/core/reversecharge.h"

#include "accounting/core/datamodulecontabf.h"
#include "accounting/core/scrividbregistrazione.h"
#include "common/errors.h"
#include "common/sqltext.h"
#include "common/virgolette.h"
#include "db/catalog.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "session/core/messageservice.h"
#include "session/core/tabxform.h"

namespace {

struct ContoSoggetto {
    bool trovato = false;
    QString conto;
    bool contoNelPiano = false;
};

// The account of a customer or supplier and whether the chart holds it.
ContoSoggetto contoSoggetto(db::Transaction& lettura, const QString& tabella, const QString& codice)
{
    db::Query riga(lettura, QStringLiteral("SELECT S.CONTO, P.CODICE FROM ") + tabella +
                                QStringLiteral(" S LEFT JOIN PCONTI P ON P.CODICE = S.CONTO WHERE S.CODICE = :C"));
    riga.setParam(QStringLiteral("C"), codice);
    ContoSoggetto letto;
    if (!riga.open())
        return letto;
    letto.trovato = true;
    letto.conto = riga.field(0).asString().trimmed();
    letto.contoNelPiano = !riga.field(1).isNull();
    return letto;
}

} // namespace

ParametriReverseCharge ParametriReverseCharge::leggi(TTabXForm& sessione)
{
    auto valore = [&](const char* nome) { return sessione.ValoreTabX(QString::fromLatin1(nome), false).trimmed(); };
    return {valore("CausaleAcqRevChar"), valore("CausaleVenCompRevChar"), valore("CausaleGiroRevChar"),
            valore("CampoRifCliRevChar"), valore("ContoRicaviRevChar")};
}

QString AcquistoReverseCharge::riferimento() const
{
    return (QStringLiteral("Rif.Ft.Rev.Ch.") + registrazione.NDOCUMENTO + QStringLiteral("-") +
            registrazione.DATADOCUMENTO.toString(QStringLiteral("dd/MM/yyyy")))
        .left(30);
}

ReverseCharge::ReverseCharge(TDataModuleContabF& contabilita)
    : contabilita_(contabilita)
    , parametri_(ParametriReverseCharge::leggi(contabilita.sessione()))
{
}

MessageService& ReverseCharge::messages() const
{
    return contabilita_.sessione().messages();
}

TTabXForm& ReverseCharge::sessione() const
{
    return contabilita_.sessione();
}

// The column of the compensating customer goes into the statements by
// name: only a plain name of an existing column of FORNITO is used.
bool ReverseCharge::campoClienteValido()
{
    const QString& campo = parametri_.campoClienteRif;
    if (campo.isEmpty() || !db::catalog::isPlainIdentifier(campo))
        return false;
    auto lettura = db::Transaction::startReadOnly(sessione().IBDatabase1());
    return db::catalog::fieldExists(*lettura, QStringLiteral("FORNITO"), campo.toUpper());
}

AcquistoReverseCharge ReverseCharge::carica(int codiceInterno)
{
    const bool conCliente = campoClienteValido();
    auto lettura = db::Transaction::startReadOnly(sessione().IBDatabase1());
    db::Query riga(*lettura, QStringLiteral("SELECT A.CAUSALE, A.DATAREGISTRAZIONE, A.NDOCUMENTO, A.DATADOCUMENTO, "
                                            "A.LINEADOCUMENTO, A.IDDOCUMENTO, A.CODICEFORNITORE, A.IMPORTO, A.IMPONIBILE, ") +
                                 (conCliente ? QStringLiteral("B.") + parametri_.campoClienteRif.toUpper() : QStringLiteral("NULL")) +
                                 QStringLiteral(" FROM PNOTA A LEFT JOIN FORNITO B ON A.CODICEFORNITORE = B.CODICE "
                                                "WHERE A.CODICEINTERNO = :K"));
    riga.setParam(QStringLiteral("K"), int64_t(codiceInterno));
    AcquistoReverseCharge acquisto;
    TPNota& r = acquisto.registrazione;
    r.CODICEINTERNO = codiceInterno;
    if (!riga.open())
        return acquisto;
    r.CAUSALE = riga.field(0).asString();
    r.DATAREGISTRAZIONE = riga.field(1).asDate();
    r.NDOCUMENTO = riga.field(2).asString().trimmed();
    r.DATADOCUMENTO = riga.field(3).isNull() ? QDate() : riga.field(3).asDate();
    r.LINEADOCUMENTO = riga.field(4).asString();
    r.IDDOCUMENTO = riga.field(5).isNull() ? 0 : riga.field(5).asInt();
    r.CODICEFORNITORE = riga.field(6).asString().trimmed();
    r.IMPORTO = riga.field(7).isNull() ? 0 : riga.field(7).asDouble();
    r.IMPONIBILE = riga.field(8).isNull() ? 0 : riga.field(8).asDouble();
    acquisto.clienteCompensativo = riga.field(9).asString().trimmed();
    return acquisto;
}

// One of the three configured causals decoded; the refusal when the
// setting is empty ("missing") or names no causal ("not coded", with the
// causal's role).
std::optional<QString> ReverseCharge::decodificaCausale(Causale quale, TCausale& causale)
{
    struct Testi {
        const QString& codice;
        const char* ruolo;
        const char* mancante;
    };
    const Testi testi[] = {
        {parametri_.causaleAcquisto, "acquisto Reverse Charge", "di acquisto Reverse Charge"},
        {parametri_.causaleVendita, "vendita compensativa Reverse Charge", "di vendita compensativa Reverse Charge"},
        {parametri_.causaleGiro, "giro compensativo Reverse Charge", "di giro compensativo Reverse Charge"},
    };
    const Testi& t = testi[static_cast<int>(quale)];
    if (t.codice.isEmpty())
        return QStringLiteral("Attenzione: manca la configurazione della causale ") + QString::fromUtf8(t.mancante);
    if (!contabilita_.DecodificaCausale(t.codice, causale))
        return QStringLiteral("Attenzione: la causale ") + traVirgolette(t.codice) + QStringLiteral(" (") + QString::fromUtf8(t.ruolo) +
            QStringLiteral(") non è codificata");
    return std::nullopt;
}

// The VAT account of the compensating sale: the first line of amount
// kind 5 with an account; the refusal when there is none.
std::optional<QString> ReverseCharge::contoIvaVendita(const TCausale& vendita, QString& conto)
{
    for (const TRigaCausale& riga : vendita.righe) {
        if (!riga.CONTO.trimmed().isEmpty() && riga.TIPOIMPORTO == 5) {
            conto = riga.CONTO.trimmed();
            return std::nullopt;
        }
    }
    return QStringLiteral("Attenzione: la causale ") + traVirgolette(parametri_.causaleVendita) +
        QStringLiteral(" (vendita compensativa Reverse Charge) non ha nessun conto configurato di tipo ") +
        traVirgolette(QStringLiteral("IVA IMPONIBILE"));
}

bool ReverseCharge::giaCompensato(const AcquistoReverseCharge& acquisto, const QString& contoFornitore,
                                  const QString& clienteRif)
{
    // Either compensating registration of this purchase: the sale carries
    // the compensating customer, the transfer no subject but a movement on
    // the supplier's account; a registration of the supplier with that
    // reference counts as well.
    auto lettura = db::Transaction::startReadOnly(sessione().IBDatabase1());
    db::Query esistente(*lettura, QStringLiteral("SELECT FIRST 1 P.CODICEINTERNO FROM PNOTA P WHERE P.DESCRIZIONESUPPLEMENTARE = :R "
                                                 "AND (P.CODICEFORNITORE = :F OR P.CODICECLIENTE = :CC OR EXISTS (SELECT 1 FROM "
                                                 "PNOTAMOV M WHERE M.CODICEREGISTRAZIONE = P.CODICEINTERNO AND M.CONTO = :CF))"));
    esistente.setParam(QStringLiteral("R"), sqltext::acuteForApostrophes(acquisto.riferimento()).left(30));
    esistente.setParam(QStringLiteral("F"), acquisto.registrazione.CODICEFORNITORE);
    esistente.setParam(QStringLiteral("CC"), db::textOrNull(clienteRif));
    esistente.setParam(QStringLiteral("CF"), db::textOrNull(contoFornitore));
    return esistente.open();
}

std::optional<AcquistoReverseCharge> ReverseCharge::verifica(int codiceInterno)
{
    const ParametriReverseCharge& p = parametri_;
    auto rifiuta = [this](const QString& testo) {
        messages().warning(testo);
        return std::nullopt;
    };
    TCausale acquistoRc;
    if (const std::optional<QString> rifiuto = decodificaCausale(Causale::Acquisto, acquistoRc))
        return rifiuta(*rifiuto);
    AcquistoReverseCharge acquisto = carica(codiceInterno);
    if (acquisto.registrazione.CAUSALE.trimmed().toLongLong() != p.causaleAcquisto.toLongLong())
        return rifiuta(QStringLiteral("Attenzione: la registrazione corrente non ha la causale di acquisto Reverse Charge"));
    TCausale vendita;
    if (const std::optional<QString> rifiuto = decodificaCausale(Causale::Vendita, vendita))
        return rifiuta(*rifiuto);
    QString contoIva;
    if (const std::optional<QString> rifiuto = contoIvaVendita(vendita, contoIva))
        return rifiuta(*rifiuto);
    QString conto = contoIva;
    QString descrizione;
    if (!contabilita_.DecodificaConto(conto, descrizione))
        return rifiuta(QStringLiteral("Attenzione: il conto ") + traVirgolette(contoIva) +
                       QStringLiteral(" (ricavi Reverse Charge) non è codificato"));
    TCausale giro;
    if (const std::optional<QString> rifiuto = decodificaCausale(Causale::Giro, giro))
        return rifiuta(*rifiuto);
    if (p.campoClienteRif.isEmpty())
        return rifiuta(QStringLiteral("Attenzione: non è stato impostato il nome del campo nei fornitori che indica il cliente "
                                      "di riferimento per il giro compensativo Reverse Charge"));
    if (!campoClienteValido())
        return rifiuta(QStringLiteral("Attenzione: il campo ") + traVirgolette(p.campoClienteRif) +
                       QStringLiteral(" indicato per il cliente di riferimento del giro compensativo Reverse Charge non "
                                      "esiste nei fornitori"));
    if (p.contoRicavi.isEmpty())
        return rifiuta(QStringLiteral("Attenzione: manca la configurazione del conto ricavi Reverse Charge"));
    conto = p.contoRicavi;
    if (!contabilita_.DecodificaConto(conto, descrizione))
        return rifiuta(QStringLiteral("Attenzione: il conto ") + traVirgolette(p.contoRicavi) +
                       QStringLiteral(" (ricavi Reverse Charge) non è codificato"));
    if (acquisto.registrazione.NDOCUMENTO.isEmpty() || !acquisto.registrazione.DATADOCUMENTO.isValid())
        return rifiuta(QStringLiteral("Attenzione: la registrazione corrente non ha i riferimenti ad un documento"));
    if (acquisto.registrazione.CODICEFORNITORE.isEmpty())
        return rifiuta(QStringLiteral("Attenzione: la registrazione corrente non ha i riferimenti ad un fornitore"));
    auto lettura = db::Transaction::startReadOnly(sessione().IBDatabase1());
    const ContoSoggetto fornitore = contoSoggetto(*lettura, QStringLiteral("FORNITO"), acquisto.registrazione.CODICEFORNITORE);
    if (giaCompensato(acquisto, fornitore.conto, acquisto.clienteCompensativo))
        return rifiuta(QStringLiteral("Attenzione: per la fattura n° ") + acquisto.registrazione.NDOCUMENTO + QStringLiteral(" del ") +
                       acquisto.registrazione.DATADOCUMENTO.toString(QStringLiteral("dd/MM/yyyy")) +
                       QStringLiteral(" risulta già presente una registrazione Reverse Charge"));
    const QString diFornitore =
        QStringLiteral("Attenzione: la registrazione fa riferimento al fornitore ") + traVirgolette(acquisto.registrazione.CODICEFORNITORE);
    if (!fornitore.trovato)
        return rifiuta(diFornitore + QStringLiteral(" che non è codificato"));
    if (fornitore.conto.isEmpty())
        return rifiuta(diFornitore + QStringLiteral(" che non ha un conto impostato"));
    if (!fornitore.contoNelPiano)
        return rifiuta(diFornitore + QStringLiteral(" che ha il conto ") + traVirgolette(fornitore.conto) +
                       QStringLiteral(" non codificato"));
    if (!acquisto.clienteCompensativo.isEmpty()) {
        const ContoSoggetto cliente = contoSoggetto(*lettura, QStringLiteral("CLIENTI"), acquisto.clienteCompensativo);
        const QString diCliente = QStringLiteral("Attenzione: il cliente compensativo di riferimento ") +
            traVirgolette(acquisto.clienteCompensativo);
        if (!cliente.trovato)
            return rifiuta(diCliente + QStringLiteral(" non è codificato"));
        if (!cliente.contoNelPiano)
            return rifiuta(diCliente + QStringLiteral(" ha il conto ") + traVirgolette(cliente.conto) +
                           QStringLiteral(" che non è codificato"));
    }
    return acquisto;
}

QString ReverseCharge::creaClienteTransitorio(AcquistoReverseCharge& acquisto, const SceltaCliente& scelta)
{
    if (!messages().askYesNo(QStringLiteral("Creare un cliente transitorio per il fornitore della registrazione corrente?")))
        return {};
    const QString codice = scelta.codice();
    if (codice.isEmpty())
        return {};
    const QString conto = scelta.conto(codice);
    db::Transaction& sessioneTx = sessione().IBTransaction1();
    try {
        sessioneTx.ensureStarted();
        db::Query::exec(sessioneTx,
                        QStringLiteral("INSERT INTO CLIENTI (CODICE, CONTO, RAGSOC, INDIRIZZO, PI, TIPOPAESE, ALLEGATOIVA, "
                                       "DATACREAZIONE) SELECT :C, :CONTO, RAGSOC, INDIRIZZO, PI, 'C', 0, CURRENT_DATE FROM "
                                       "FORNITO WHERE CODICE = :F"),
                        {{QStringLiteral("C"), codice}, {QStringLiteral("CONTO"), db::textOrNull(conto)},
                         {QStringLiteral("F"), acquisto.registrazione.CODICEFORNITORE}});
        sessioneTx.commitRetaining();
    } catch (const db::DbError& errore) {
        if (sessioneTx.isActive())
            sessioneTx.rollbackRetaining();
        messages().error(QStringLiteral("Errore interno durante la creazione del nuovo cliente \r") + errore.message());
        return {};
    }
    // the customer stays even when the link fails: the window compensates
    // with it all the same, and the link can be typed in the supplier
    try {
        if (!campoClienteValido())
            throw ErroreOperazione(QStringLiteral("Campo ") + traVirgolette(parametri_.campoClienteRif) +
                                   QStringLiteral(" inesistente nei fornitori"));
        db::Query::exec(sessioneTx,
                        QStringLiteral("UPDATE FORNITO SET ") + parametri_.campoClienteRif.toUpper() +
                            QStringLiteral(" = :C WHERE CODICE = :F"),
                        {{QStringLiteral("C"), codice}, {QStringLiteral("F"), acquisto.registrazione.CODICEFORNITORE}});
        sessioneTx.commitRetaining();
    } catch (const ErroreOperazione& errore) {
        messages().error(QStringLiteral("Errore interno durante l'associazione del cliente al fornitore \r") + errore.message());
    } catch (const db::DbError& errore) {
        if (sessioneTx.isActive())
            sessioneTx.rollbackRetaining();
        messages().error(QStringLiteral("Errore interno durante l'associazione del cliente al fornitore \r") + errore.message());
    }
    acquisto.clienteCompensativo = codice;
    messages().information(QStringLiteral("Creato cliente transitorio"));
    return codice;
}

CompensazioneReverseCharge ReverseCharge::componi(const AcquistoReverseCharge& acquisto)
{
    const ParametriReverseCharge& p = parametri_;
    TCausale vendita;
    TCausale giro;
    QString contoIva;
    if (const std::optional<QString> rifiuto = decodificaCausale(Causale::Vendita, vendita))
        throw ErroreOperazione(*rifiuto);
    if (const std::optional<QString> rifiuto = contoIvaVendita(vendita, contoIva))
        throw ErroreOperazione(*rifiuto);
    if (const std::optional<QString> rifiuto = decodificaCausale(Causale::Giro, giro))
        throw ErroreOperazione(*rifiuto);
    auto lettura = db::Transaction::startReadOnly(sessione().IBDatabase1());
    const QString contoFornitore = contoSoggetto(*lettura, QStringLiteral("FORNITO"), acquisto.registrazione.CODICEFORNITORE).conto;
    const QString contoCliente = contoSoggetto(*lettura, QStringLiteral("CLIENTI"), acquisto.clienteCompensativo).conto;
    const double imposta = acquisto.registrazione.IMPORTO - acquisto.registrazione.IMPONIBILE;
    auto movimento = [](TMovimenti& movimenti, const QString& conto, const char* lato, double importo) -> TPNotaMov& {
        return TDataModuleContabF::AggiungiMovimento(movimenti, conto, QString::fromLatin1(lato), importo);
    };

    CompensazioneReverseCharge compensazione;
    // what both registrations carry: date, causal and its register, the
    // reference to the purchase, its total
    auto testata = [&acquisto](TPNota& p, const TCausale& causale) {
        TDataModuleContabF::ResetPNota(p);
        p.DATAREGISTRAZIONE = acquisto.registrazione.DATAREGISTRAZIONE;
        p.ESERCIZIO = QStringLiteral("C");
        p.CAUSALE = causale.CODICE;
        p.DESCRIZIONESUPPLEMENTARE = acquisto.riferimento();
        p.TIPOREGISTROIVA = causale.TIPOREGISTROIVA;
        p.NREGISTROIVA = causale.NREGISTROIVA;
        p.IMPORTO = acquisto.registrazione.IMPORTO;
    };
    TPNota& v = compensazione.vendita.PNota;
    testata(v, vendita);
    v.NDOCUMENTO = acquisto.registrazione.NDOCUMENTO;
    v.DATADOCUMENTO = acquisto.registrazione.DATADOCUMENTO;
    v.LINEADOCUMENTO = acquisto.registrazione.LINEADOCUMENTO;
    v.IDDOCUMENTO = acquisto.registrazione.IDDOCUMENTO;
    v.CODICECLIENTE = acquisto.clienteCompensativo;
    v.IMPONIBILE = acquisto.registrazione.IMPONIBILE;
    v.FLAGCLIFOR = TipoSoggetto::Cliente;
    TMovimenti& mv = compensazione.vendita.Movimenti;
    movimento(mv, contoCliente, "D", acquisto.registrazione.IMPORTO);
    movimento(mv, p.contoRicavi, "A", acquisto.registrazione.IMPONIBILE);
    TPNotaMov& iva = movimento(mv, contoIva, "A", 0);
    iva.IMPONIBILE = acquisto.registrazione.IMPONIBILE;
    iva.CODICEIVA = vendita.IVAAUTOMAZIONI;
    iva.IMPOSTA = imposta;

    testata(compensazione.giro.PNota, giro);
    TMovimenti& mg = compensazione.giro.Movimenti;
    movimento(mg, contoCliente, "A", acquisto.registrazione.IMPORTO);
    movimento(mg, p.contoRicavi, "D", acquisto.registrazione.IMPONIBILE);
    movimento(mg, contoFornitore, "D", imposta);
    compensazione.protocolloGiro = !giro.TIPOREGISTROIVA.trimmed().isEmpty() && giro.NREGISTROIVA != 0;
    return compensazione;
}

bool ReverseCharge::genera(const AcquistoReverseCharge& acquisto)
{
    if (acquisto.clienteCompensativo.isEmpty()) {
        messages().warning(QStringLiteral("Attenzione: manca il cliente transitorio"));
        return false;
    }
    if (!messages().askYesNo(QStringLiteral("Generare i movimenti integrativi Reverse Charge?")))
        return false;
    CompensazioneReverseCharge compensazione;
    try {
        compensazione = componi(acquisto);
    } catch (const ErroreOperazione& errore) {
        messages().warning(errore.message());
        return false;
    }
    db::Transaction& transazione = sessione().IBTransaction1();
    const bool scritta = ScriviUnitaAPassi(transazione, contabilita_, messages(), [&](const auto& scrivi, QString& passo) {
        passo = QStringLiteral("Errore interno durante il salvataggio della registrazione vendita compensativa:");
        scrivi(compensazione.vendita);
        passo = QStringLiteral("Anomalia durante la gestione del n° protocollo della registrazione vendita compensativa:");
        contabilita_.AssegnaNProtocolloNellaUnita(QString::number(compensazione.vendita.PNota.CODICEINTERNO), true, transazione);
        passo = QStringLiteral("Errore interno durante il salvataggio della registrazione giro compensativo:");
        scrivi(compensazione.giro);
        if (compensazione.protocolloGiro) {
            passo = QStringLiteral("Anomalia durante la gestione del n° protocollo della registrazione giro compensativo:");
            contabilita_.AssegnaNProtocolloNellaUnita(QString::number(compensazione.giro.PNota.CODICEINTERNO), true, transazione);
        }
    });
    if (!scritta)
        return false;
    messages().information(QStringLiteral("Generazione effettuata"));
    return true;
}
