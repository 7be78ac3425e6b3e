#include "accounting/reversecharge.h"

#include "accounting/datamodulecontabf.h"
#include "accounting/scrividbregistrazione.h"
#include "common/errors.h"
#include "common/sqltext.h"
#include "db/catalog.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "session/messageservice.h"
#include "session/tabxform.h"

namespace {

QString virgolettato(const QString& testo)
{
    return QStringLiteral("\"") + testo + QStringLiteral("\"");
}

bool numerico(const QString& testo)
{
    bool ok = false;
    testo.toLongLong(&ok);
    return ok;
}

// The fields tell three refusals apart in verifica: no such subject, a subject with no account,
// and an account that PCONTI does not hold. The defaults describe the first case.
struct ContoSoggetto {
    bool trovato = false;
    QString conto;
    bool contoNelPiano = false;
};

// The account of a customer or supplier and whether the chart holds it.
ContoSoggetto contoSoggetto(db::Transaction& lettura, const QString& tabella, const QString& codice)
{
    // The LEFT JOIN keeps the subject's row even when its account is not in PCONTI; P.CODICE is
    // then NULL, which is what contoNelPiano tests. The table name cannot be a parameter, so
    // callers must pass a fixed name, as they do with FORNITO and CLIENTI.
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
    // Trimming here lets the isEmpty tests elsewhere treat a setting made of blanks as not
    // configured.
    auto valore = [&](const char* nome) { return sessione.ValoreTabX(QString::fromLatin1(nome), false).trimmed(); };
    // The values follow the declaration order of the struct. All five are strings, so a swapped
    // pair would compile and silently exchange two settings.
    return {valore("CausaleAcqRevChar"), valore("CausaleVenCompRevChar"), valore("CausaleGiroRevChar"),
            valore("CampoRifCliRevChar"), valore("ContoRicaviRevChar")};
}

QString AcquistoReverseCharge::riferimento() const
{
    return (QStringLiteral("Rif.Ft.Rev.Ch.") + nDocumento + QStringLiteral("-") +
            dataDocumento.toString(QStringLiteral("dd/MM/yyyy")))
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
    acquisto.codiceInterno = codiceInterno;
    if (!riga.open())
        return acquisto;
    acquisto.causale = riga.field(0).asString();
    acquisto.dataRegistrazione = riga.field(1).asDate();
    acquisto.nDocumento = riga.field(2).asString().trimmed();
    acquisto.dataDocumento = riga.field(3).isNull() ? QDate() : riga.field(3).asDate();
    acquisto.lineaDocumento = riga.field(4).asString();
    acquisto.idDocumento = riga.field(5).isNull() ? 0 : riga.field(5).asInt();
    acquisto.fornitore = riga.field(6).asString().trimmed();
    acquisto.importo = riga.field(7).isNull() ? 0 : riga.field(7).asDouble();
    acquisto.imponibile = riga.field(8).isNull() ? 0 : riga.field(8).asDouble();
    acquisto.clienteCompensativo = riga.field(9).asString().trimmed();
    return acquisto;
}

// A configured causal: the "missing" text when empty, the "not coded" one
// (with its role) when unknown.
bool ReverseCharge::causaleValida(const QString& codice, const QString& ruolo, TCausale& causale, const QString& mancante)
{
    if (codice.isEmpty()) {
        messages().warning(mancante);
        return false;
    }
    if (!numerico(codice) || !contabilita_.DecodificaCausale(codice, causale)) {
        messages().warning(QStringLiteral("Attenzione: la causale ") + virgolettato(codice) + QStringLiteral(" (") + ruolo +
                           QStringLiteral(") non è codificata"));
        return false;
    }
    return true;
}

// The VAT account of the compensating sale: the first line of amount
// kind 5 with an account.
std::optional<QString> ReverseCharge::contoIvaVendita(const TCausale& vendita)
{
    for (const TRigaCausale& riga : vendita.righe) {
        if (!riga.CONTO.trimmed().isEmpty() && riga.TIPOIMPORTO == 5)
            return riga.CONTO.trimmed();
    }
    return std::nullopt;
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
    esistente.setParam(QStringLiteral("F"), acquisto.fornitore);
    esistente.setParam(QStringLiteral("CC"), db::textOrNull(clienteRif));
    esistente.setParam(QStringLiteral("CF"), db::textOrNull(contoFornitore));
    return esistente.open();
}

std::optional<AcquistoReverseCharge> ReverseCharge::verifica(int codiceInterno)
{
    const ParametriReverseCharge& p = parametri_;
    TCausale acquistoRc;
    if (!causaleValida(p.causaleAcquisto, QStringLiteral("acquisto Reverse Charge"), acquistoRc,
                       QStringLiteral("Attenzione: manca la configurazione della causale di acquisto Reverse Charge")))
        return std::nullopt;
    AcquistoReverseCharge acquisto = carica(codiceInterno);
    if (acquisto.causale.trimmed().toLongLong() != p.causaleAcquisto.toLongLong()) {
        messages().warning(QStringLiteral("Attenzione: la registrazione corrente non ha la causale di acquisto Reverse Charge"));
        return std::nullopt;
    }
    TCausale vendita;
    if (!causaleValida(p.causaleVendita, QStringLiteral("vendita compensativa Reverse Charge"), vendita,
                       QStringLiteral("Attenzione: manca la configurazione della causale di vendita compensativa Reverse Charge")))
        return std::nullopt;
    const std::optional<QString> contoIva = contoIvaVendita(vendita);
    if (!contoIva) {
        messages().warning(QStringLiteral("Attenzione: la causale ") + virgolettato(p.causaleVendita) +
                           QStringLiteral(" (vendita compensativa Reverse Charge) non ha nessun conto configurato di tipo ") +
                           virgolettato(QStringLiteral("IVA IMPONIBILE")));
        return std::nullopt;
    }
    QString conto = *contoIva;
    QString descrizione;
    if (!contabilita_.DecodificaConto(conto, descrizione)) {
        messages().warning(QStringLiteral("Attenzione: il conto ") + virgolettato(*contoIva) +
                           QStringLiteral(" (ricavi Reverse Charge) non è codificato"));
        return std::nullopt;
    }
    TCausale giro;
    if (!causaleValida(p.causaleGiro, QStringLiteral("giro compensativo Reverse Charge"), giro,
                       QStringLiteral("Attenzione: manca la configurazione della causale di giro compensativo Reverse Charge")))
        return std::nullopt;
    if (p.campoClienteRif.isEmpty()) {
        messages().warning(QStringLiteral("Attenzione: non è stato impostato il nome del campo nei fornitori che indica il cliente "
                                          "di riferimento per il giro compensativo Reverse Charge"));
        return std::nullopt;
    }
    if (!campoClienteValido()) {
        messages().warning(QStringLiteral("Attenzione: il campo ") + virgolettato(p.campoClienteRif) +
                           QStringLiteral(" indicato per il cliente di riferimento del giro compensativo Reverse Charge non "
                                          "esiste nei fornitori"));
        return std::nullopt;
    }
    if (p.contoRicavi.isEmpty()) {
        messages().warning(QStringLiteral("Attenzione: manca la configurazione del conto ricavi Reverse Charge"));
        return std::nullopt;
    }
    conto = p.contoRicavi;
    if (!contabilita_.DecodificaConto(conto, descrizione)) {
        messages().warning(QStringLiteral("Attenzione: il conto ") + virgolettato(p.contoRicavi) +
                           QStringLiteral(" (ricavi Reverse Charge) non è codificato"));
        return std::nullopt;
    }
    if (acquisto.nDocumento.isEmpty() || !acquisto.dataDocumento.isValid()) {
        messages().warning(QStringLiteral("Attenzione: la registrazione corrente non ha i riferimenti ad un documento"));
        return std::nullopt;
    }
    if (acquisto.fornitore.isEmpty()) {
        messages().warning(QStringLiteral("Attenzione: la registrazione corrente non ha i riferimenti ad un fornitore"));
        return std::nullopt;
    }
    auto lettura = db::Transaction::startReadOnly(sessione().IBDatabase1());
    const ContoSoggetto fornitore = contoSoggetto(*lettura, QStringLiteral("FORNITO"), acquisto.fornitore);
    if (giaCompensato(acquisto, fornitore.conto, acquisto.clienteCompensativo)) {
        messages().warning(QStringLiteral("Attenzione: per la fattura n° ") + acquisto.nDocumento + QStringLiteral(" del ") +
                           acquisto.dataDocumento.toString(QStringLiteral("dd/MM/yyyy")) +
                           QStringLiteral(" risulta già presente una registrazione Reverse Charge"));
        return std::nullopt;
    }
    const QString diFornitore =
        QStringLiteral("Attenzione: la registrazione fa riferimento al fornitore ") + virgolettato(acquisto.fornitore);
    if (!fornitore.trovato) {
        messages().warning(diFornitore + QStringLiteral(" che non è codificato"));
        return std::nullopt;
    }
    if (fornitore.conto.isEmpty()) {
        messages().warning(diFornitore + QStringLiteral(" che non ha un conto impostato"));
        return std::nullopt;
    }
    if (!fornitore.contoNelPiano) {
        messages().warning(diFornitore + QStringLiteral(" che ha il conto ") + virgolettato(fornitore.conto) +
                           QStringLiteral(" non codificato"));
        return std::nullopt;
    }
    if (!acquisto.clienteCompensativo.isEmpty()) {
        const ContoSoggetto cliente = contoSoggetto(*lettura, QStringLiteral("CLIENTI"), acquisto.clienteCompensativo);
        const QString diCliente = QStringLiteral("Attenzione: il cliente compensativo di riferimento ") +
            virgolettato(acquisto.clienteCompensativo);
        if (!cliente.trovato) {
            messages().warning(diCliente + QStringLiteral(" non è codificato"));
            return std::nullopt;
        }
        if (!cliente.contoNelPiano) {
            messages().warning(diCliente + QStringLiteral(" ha il conto ") + virgolettato(cliente.conto) +
                               QStringLiteral(" che non è codificato"));
            return std::nullopt;
        }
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
                         {QStringLiteral("F"), acquisto.fornitore}});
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
            throw ErroreOperazione(QStringLiteral("Campo ") + virgolettato(parametri_.campoClienteRif) +
                                   QStringLiteral(" inesistente nei fornitori"));
        db::Query::exec(sessioneTx,
                        QStringLiteral("UPDATE FORNITO SET ") + parametri_.campoClienteRif.toUpper() +
                            QStringLiteral(" = :C WHERE CODICE = :F"),
                        {{QStringLiteral("C"), codice}, {QStringLiteral("F"), acquisto.fornitore}});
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
    if (!numerico(p.causaleVendita) || !contabilita_.DecodificaCausale(p.causaleVendita, vendita))
        throw ErroreOperazione(QStringLiteral("Attenzione: la causale ") + virgolettato(p.causaleVendita) +
                               QStringLiteral(" (vendita compensativa Reverse Charge) non è codificata"));
    const std::optional<QString> contoIva = contoIvaVendita(vendita);
    if (!contoIva)
        throw ErroreOperazione(QStringLiteral("Attenzione: la causale ") + virgolettato(p.causaleVendita) +
                               QStringLiteral(" (vendita compensativa Reverse Charge) non ha nessun conto configurato di tipo ") +
                               virgolettato(QStringLiteral("IVA IMPONIBILE")));
    if (!numerico(p.causaleGiro) || !contabilita_.DecodificaCausale(p.causaleGiro, giro))
        throw ErroreOperazione(QStringLiteral("Attenzione: la causale ") + virgolettato(p.causaleGiro) +
                               QStringLiteral(" (giro compensativo Reverse Charge) non è codificata"));
    auto lettura = db::Transaction::startReadOnly(sessione().IBDatabase1());
    const QString contoFornitore = contoSoggetto(*lettura, QStringLiteral("FORNITO"), acquisto.fornitore).conto;
    const QString contoCliente = contoSoggetto(*lettura, QStringLiteral("CLIENTI"), acquisto.clienteCompensativo).conto;
    const double imposta = acquisto.importo - acquisto.imponibile;
    auto movimento = [](TMovimenti& movimenti, const QString& conto, const char* lato, double importo) -> TPNotaMov& {
        TDataModuleContabF::AggiungiMovimento(movimenti);
        TPNotaMov& m = movimenti.back();
        m.CONTO = conto;
        m.DAREAVERE = QString::fromLatin1(lato);
        m.IMPORTOTOTALE = importo;
        return m;
    };

    CompensazioneReverseCharge compensazione;
    // what both registrations carry: date, causal and its register, the
    // reference to the purchase, its total
    auto testata = [&acquisto](TPNota& p, const TCausale& causale) {
        TDataModuleContabF::ResetPNota(p);
        p.DATAREGISTRAZIONE = acquisto.dataRegistrazione;
        p.ESERCIZIO = QStringLiteral("C");
        p.CAUSALE = causale.CODICE;
        p.DESCRIZIONESUPPLEMENTARE = acquisto.riferimento();
        p.TIPOREGISTROIVA = causale.TIPOREGISTROIVA;
        p.NREGISTROIVA = causale.NREGISTROIVA;
        p.IMPORTO = acquisto.importo;
    };
    TPNota& v = compensazione.vendita.PNota;
    testata(v, vendita);
    v.NDOCUMENTO = acquisto.nDocumento;
    v.DATADOCUMENTO = acquisto.dataDocumento;
    v.LINEADOCUMENTO = acquisto.lineaDocumento;
    v.IDDOCUMENTO = acquisto.idDocumento;
    v.CODICECLIENTE = acquisto.clienteCompensativo;
    v.IMPONIBILE = acquisto.imponibile;
    v.FLAGCLIFOR = TipoSoggetto::Cliente;
    TMovimenti& mv = compensazione.vendita.Movimenti;
    movimento(mv, contoCliente, "D", acquisto.importo);
    movimento(mv, p.contoRicavi, "A", acquisto.imponibile);
    TPNotaMov& iva = movimento(mv, *contoIva, "A", 0);
    iva.IMPONIBILE = acquisto.imponibile;
    iva.CODICEIVA = vendita.IVAAUTOMAZIONI;
    iva.IMPOSTA = imposta;

    testata(compensazione.giro.PNota, giro);
    TMovimenti& mg = compensazione.giro.Movimenti;
    movimento(mg, contoCliente, "A", acquisto.importo);
    movimento(mg, p.contoRicavi, "D", acquisto.imponibile);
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
    // Each step names itself in the message of its failure; the unit
    // leaves nothing of the compensation behind.
    QString passo;
    db::Transaction& transazione = sessione().IBTransaction1();
    try {
        TScriviDBRegistrazione scrittore(transazione, contabilita_);
        scrittore.ScriviUnita([&](const TScriviDBRegistrazione::ScritturaNellaUnita& scrivi) {
            passo = QStringLiteral("Errore interno durante il salvataggio della registrazione vendita compensativa:");
            scrivi(compensazione.vendita);
            passo = QStringLiteral("Anomalia durante la gestione del n° protocollo della registrazione vendita compensativa:");
            contabilita_.AssegnaNProtocolloNellaUnita(QString::number(compensazione.vendita.PNota.CODICEINTERNO), true,
                                                      transazione);
            passo = QStringLiteral("Errore interno durante il salvataggio della registrazione giro compensativo:");
            scrivi(compensazione.giro);
            if (compensazione.protocolloGiro) {
                passo = QStringLiteral("Anomalia durante la gestione del n° protocollo della registrazione giro compensativo:");
                contabilita_.AssegnaNProtocolloNellaUnita(QString::number(compensazione.giro.PNota.CODICEINTERNO), true,
                                                          transazione);
            }
        });
    } catch (const ErroreOperazione& errore) {
        messages().error(passo + QStringLiteral("\r") + errore.message());
        return false;
    } catch (const db::DbError& errore) {
        messages().error(passo + QStringLiteral("\r") + errore.message());
        return false;
    }
    messages().information(QStringLiteral("Generazione effettuata"));
    return true;
}
