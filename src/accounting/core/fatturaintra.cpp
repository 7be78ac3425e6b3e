#include "accounting/core/fatturaintra.h"

#include "accounting/core/datamodulecontabf.h"
#include "accounting/core/scrividbregistrazione.h"
#include "common/errors.h"
#include "common/formatoitaliano.h"
#include "common/letturacampi.h"
#include "common/parametricampi.h"
#include "common/sqltext.h"
#include "common/virgolette.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "duedates/core/datamodulescadpagf.h"
#include "session/core/messageservice.h"
#include "session/core/tabxform.h"

namespace {

QString latoOpposto(const QString& lato)
{
    const QString l = lato.trimmed().toUpper();
    if (l == QLatin1String("A"))
        return QStringLiteral("D");
    if (l == QLatin1String("D"))
        return QStringLiteral("A");
    return {};
}

} // namespace

FatturaIntra::FatturaIntra(TDataModuleContabF& contabilita)
    : contabilita_(contabilita)
{
}

MessageService& FatturaIntra::messages() const
{
    return contabilita_.sessione().messages();
}

TTabXForm& FatturaIntra::sessione() const
{
    return contabilita_.sessione();
}

// ---- lookups of the window ----------------------------------------------------------

std::vector<TipoFatturaIntra> FatturaIntra::tipi()
{
    std::vector<TipoFatturaIntra> elenco;
    auto lettura = db::Transaction::startReadOnly(sessione().IBDatabase1());
    db::Query righe(*lettura, QStringLiteral("SELECT TIPO, FT_NC, CAUSALEFTFORN, CAUSALEFTCLI, CAUSALEGIRO FROM INIFTINT "
                                             "ORDER BY TIPO"));
    righe.execute();
    while (righe.next()) {
        elenco.push_back({righe.field(0).asString(), righe.field(1).asString().trimmed() == QLatin1String("N"),
                          righe.field(2).asString(), righe.field(3).asString(), righe.field(4).asString()});
    }
    return elenco;
}

std::optional<TipoFatturaIntra> FatturaIntra::tipo(const QString& tipo)
{
    for (TipoFatturaIntra& t : tipi()) {
        if (t.tipo == tipo)
            return t;
    }
    return std::nullopt;
}

std::optional<FatturaIntra::CodiceIva> FatturaIntra::codiceIva(const QString& codice)
{
    const std::optional<TDataModuleContabF::Aliquota> aliquota = contabilita_.aliquota(codice.trimmed());
    if (!aliquota)
        return std::nullopt;
    return CodiceIva{formato_italiano::importo(aliquota->aliquota, 2), aliquota->descrizione};
}

int FatturaIntra::caratteriCodice(TipoSoggetto soggetto)
{
    const QString impostazione = sessione().ValoreTabX(soggetto == TipoSoggetto::Fornitore
                                                           ? QStringLiteral("CaratteriRiempimentoFornitori")
                                                           : QStringLiteral("CaratteriRiempimentoClienti"),
                                                       false);
    bool ok = false;
    const int caratteri = impostazione.trimmed().toInt(&ok);
    return ok && caratteri > 0 ? caratteri : 4;
}

QString FatturaIntra::riempiCodice(const QString& testo, int caratteri)
{
    QString codice = testo.size() > caratteri ? testo.left(caratteri) : testo.rightJustified(caratteri, u' ');
    codice.replace(u' ', u'0');
    return codice;
}

bool FatturaIntra::protocolloDiverso(const QString& tipoRegistro, int nRegistro, const QDate& dataRegistrazione)
{
    if (tipoRegistro.trimmed().isEmpty())
        return false;
    const QString numero = QString::number(nRegistro);
    return contabilita_.CalcolaNumProtocolloDaRegistro(tipoRegistro.trimmed(), numero) !=
        contabilita_.CalcolaNProtocolloDaPNota(tipoRegistro.trimmed(), numero,
                                               dataRegistrazione.toString(QStringLiteral("dd/MM/yyyy")));
}

bool FatturaIntra::scadenzeEsistenti(const QString& fornitore, const QString& nDocumento, const QDate& dataDocumento)
{
    if (fornitore.trimmed().isEmpty() || nDocumento.trimmed().isEmpty() || !dataDocumento.isValid())
        return false;
    auto lettura = db::Transaction::startReadOnly(sessione().IBDatabase1());
    return db::Query::selectValue(*lettura,
                                  QStringLiteral("SELECT FIRST 1 1 FROM SCADFOR WHERE DATADOCUMENTO = :D AND "
                                                 "NUMERODOCUMENTO = :N AND CODICEPERSONA = :P"),
                                  {{QStringLiteral("D"), dataDocumento},
                                   {QStringLiteral("N"), sqltext::acuteForApostrophes(nDocumento.trimmed())},
                                   {QStringLiteral("P"), fornitore.trimmed()}})
        .isValid();
}

// ---- OK ------------------------------------------------------------------------------

// The causal of one side: known, and with a VAT section the VAT movement
// can be built from (whatever its register).
bool FatturaIntra::verificaCausale(const QString& codice, const QString& ruolo, double iva, LatoFatturaIntra& lato)
{
    if (codice.trimmed().isEmpty()) {
        messages().warning(QStringLiteral("Attenzione: manca la causale ") + ruolo);
        return false;
    }
    const QString diCausale = QStringLiteral("Attenzione: la causale ") + ruolo + QStringLiteral(" ") + traVirgolette(codice);
    if (!contabilita_.DecodificaCausale(codice.trimmed(), lato.causale)) {
        messages().warning(diCausale + QStringLiteral(" non è codificata"));
        return false;
    }
    TDataModuleContabF::OttieniSegnoContoCParCausale(lato.causale, lato.segnoIva, lato.contoIva);
    lato.segnoIva = lato.segnoIva.trimmed();
    lato.contoIva = lato.contoIva.trimmed();
    if (lato.segnoIva.isEmpty() || (iva > 0 && lato.contoIva.isEmpty())) {
        messages().warning(diCausale + QStringLiteral(" ha la sezione IVA incompleta"));
        return false;
    }
    return true;
}

std::optional<FatturaIntraVerificata> FatturaIntra::verifica(const DatiFatturaIntra& dati)
{
    FatturaIntraVerificata f;
    f.dati = dati;
    auto avvisa = [this](const QString& testo) {
        messages().warning(testo);
        return std::nullopt;
    };
    if (dati.tipo.trimmed().isEmpty())
        return avvisa(QStringLiteral("Attenzione: impostare il tipo fattura"));
    if (dati.dataDocumento.trimmed().isEmpty())
        return avvisa(QStringLiteral("Attenzione: è necessario impostare la data documento"));
    const std::optional<QDate> dataDocumento = leggiData(dati.dataDocumento);
    if (!dataDocumento)
        return avvisa(QStringLiteral("Attenzione: è necessario impostare una data documento valida"));
    if (dati.dataRegistrazione.trimmed().isEmpty())
        return avvisa(QStringLiteral("Attenzione: è necessario impostare la data registrazione"));
    const std::optional<QDate> dataRegistrazione = leggiData(dati.dataRegistrazione);
    if (!dataRegistrazione)
        return avvisa(QStringLiteral("Attenzione: è necessario impostare una data registrazione valida"));
    if (*dataRegistrazione < *dataDocumento)
        return avvisa(QStringLiteral("Attenzione: la data registrazione non può essere antecedente alla data documento"));
    f.dataDocumento = *dataDocumento;
    f.dataRegistrazione = *dataRegistrazione;
    if (dati.importo.trimmed().isEmpty())
        return avvisa(QStringLiteral("Attenzione: è necessario impostare un importo"));
    const std::optional<double> importo = leggiDecimale(dati.importo);
    if (!importo)
        return avvisa(QStringLiteral("Attenzione: impostare un importo valido"));
    if (dati.imponibile.trimmed().isEmpty())
        return avvisa(QStringLiteral("Attenzione: è necessario impostare un imponibile"));
    const std::optional<double> imponibile = leggiDecimale(dati.imponibile);
    if (!imponibile)
        return avvisa(QStringLiteral("Attenzione: è impostare un imponibile valido"));
    f.importo = *importo;
    f.imponibile = *imponibile;
    f.iva = f.importo - f.imponibile;
    if (!dati.cambio.trimmed().isEmpty()) {
        const std::optional<double> cambio = leggiDecimale(dati.cambio);
        if (!cambio)
            return avvisa(QStringLiteral("Attenzione: impostare un cambio valido"));
        f.cambio = *cambio;
    }
    if (!verificaCausale(dati.causaleFornitore, QStringLiteral("fornitore"), f.iva, f.fornitore))
        return std::nullopt;
    if (!verificaCausale(dati.causaleCliente, QStringLiteral("cliente"), f.iva, f.cliente))
        return std::nullopt;
    const QString contoCausaleCliente = f.cliente.causale.righe[0].CONTO.trimmed();
    if (contoCausaleCliente.isEmpty())
        return avvisa(QStringLiteral("Attenzione: la causale cliente ") + traVirgolette(dati.causaleCliente) +
                      QStringLiteral(" non ha il conto 1 (contro partite) configurato"));
    if (dati.causaleGiro.trimmed().isEmpty())
        return avvisa(QStringLiteral("Attenzione: manca la causale giro per la registrazione di giro conto"));
    if (!contabilita_.DecodificaCausale(dati.causaleGiro.trimmed(), f.giro))
        return avvisa(QStringLiteral("Attenzione: la causale giro ") + traVirgolette(dati.causaleGiro) +
                      QStringLiteral(" per la registrazione di giro conto non è codificata"));
    f.fornitore.codice = dati.fornitore.trimmed();
    f.cliente.codice = dati.cliente.trimmed();
    f.fornitore.codiceIva = dati.ivaFornitore.trimmed();
    f.cliente.codiceIva = dati.ivaCliente.trimmed();
    f.fornitore.pagamento = dati.pagamentoFornitore.trimmed();
    f.cliente.pagamento = dati.pagamentoCliente.trimmed();
    if (f.fornitore.codice.isEmpty())
        return avvisa(QStringLiteral("E' necessario impostare il fornitore"));
    if (f.cliente.codice.isEmpty())
        return avvisa(QStringLiteral("Attenzione: è necessario impostare il codice cliente"));
    if (f.fornitore.codiceIva.isEmpty())
        return avvisa(QStringLiteral("Attenzione: è necessario impostare il codice IVA (fornitore)"));
    if (f.cliente.codiceIva.isEmpty())
        return avvisa(QStringLiteral("Attenzione: è necessario impostare il codice IVA cliente"));

    auto lettura = db::Transaction::startReadOnly(sessione().IBDatabase1());
    {
        db::Query riga(*lettura, QStringLiteral("SELECT CONTO, CONTROPARTITAABITUALE, CODICEBANCA, DESCRIZIONEBANCA, "
                                                "CODICEBANCAABI, CODICESPORTELLOCAB, NCONTOCORRENTE, NSBANCA, CODICEIBAN, CIN "
                                                "FROM FORNITO WHERE CODICE = :C"));
        riga.setParam(QStringLiteral("C"), f.fornitore.codice);
        if (!riga.open())
            return avvisa(QStringLiteral("Attenzione: il fornitore ") + traVirgolette(f.fornitore.codice) +
                          QStringLiteral(" non è codificato"));
        f.fornitore.conto = riga.field(0).asString().trimmed();
        f.fornitore.contropartita = riga.field(1).asString().trimmed();
        f.banca = {riga.field(2).asString(), riga.field(3).asString(), riga.field(4).asString(), riga.field(5).asString(),
                   riga.field(6).asString(), riga.field(7).asString(), riga.field(8).asString(), riga.field(9).asString()};
    }
    {
        db::Query riga(*lettura, QStringLiteral("SELECT CONTO, CONTROPARTITAABITUALE FROM CLIENTI WHERE CODICE = :C"));
        riga.setParam(QStringLiteral("C"), f.cliente.codice);
        if (!riga.open())
            return avvisa(QStringLiteral("Attenzione: il cliente ") + traVirgolette(f.cliente.codice) +
                          QStringLiteral(" non è codificato"));
        f.cliente.conto = riga.field(0).asString().trimmed();
        f.cliente.contropartita = riga.field(1).asString().trimmed();
    }
    // every counterpart kind that builds a counterpart movement needs one
    for (const auto& [lato, ruolo] : {std::pair{&f.fornitore, QStringLiteral("fornitore")}, std::pair{&f.cliente, QStringLiteral("cliente")}}) {
        if (lato->causale.MOVIMENTACPARTITA != 0 && lato->contropartita.isEmpty())
            return avvisa(QStringLiteral("Attenzione: la causale ") + ruolo + QStringLiteral(" ") +
                          traVirgolette(lato->causale.CODICE) +
                          QStringLiteral(" prevede la movimentazione della contropartita ma il ") + ruolo + QStringLiteral(" ") +
                          traVirgolette(lato->codice) + QStringLiteral(" non ce l'ha"));
    }
    auto nelPiano = [&](const QString& conto) {
        QString codice = conto;
        QString descrizione;
        return !conto.isEmpty() && contabilita_.DecodificaConto(codice, descrizione, lettura.get());
    };
    const std::pair<QString, QString> conti[] = {
        {f.fornitore.conto, QStringLiteral("Attenzione: il conto %1 del fornitore non è codificato nel piano dei conti")},
        {f.fornitore.contropartita, QStringLiteral("Attenzione: la contropartita %1 del fornitore non è codificata nel piano dei conti")},
        {f.cliente.conto, QStringLiteral("Attenzione: il conto %1 del cliente non è codificato nel piano dei conti")},
        {f.cliente.contropartita, QStringLiteral("Attenzione: la contropartita %1 del cliente non è codificata nel piano dei conti")},
        {contoCausaleCliente, QStringLiteral("Attenzione: il conto %1 della causale cliente non è codificato nel piano dei conti")},
    };
    for (int i = 0; i < 5; ++i) {
        const bool facoltativo = i == 1 || i == 3;
        if (facoltativo && conti[i].first.isEmpty())
            continue;
        if (!nelPiano(conti[i].first))
            return avvisa(conti[i].second.arg(traVirgolette(conti[i].first)));
    }
    if (!codiceIva(f.fornitore.codiceIva))
        return avvisa(QStringLiteral("Attenzione: il codice IVA fornitore ") + traVirgolette(f.fornitore.codiceIva) +
                      QStringLiteral(" impostato non è codificato"));
    if (!codiceIva(f.cliente.codiceIva))
        return avvisa(QStringLiteral("Attenzione: il codice IVA cliente ") + traVirgolette(f.cliente.codiceIva) +
                      QStringLiteral(" impostato non è codificato"));
    for (const auto& [lato, ruolo] : {std::pair{&f.fornitore, QStringLiteral("fornitore")}, std::pair{&f.cliente, QStringLiteral("cliente")}}) {
        if (lato->pagamento.isEmpty())
            continue;
        const std::optional<int64_t> numero = leggiIntero(lato->pagamento);
        const QVariant tipo = numero ? db::Query::selectValue(*lettura,
                                                              QStringLiteral("SELECT COALESCE(TIPOPAGAMENTO, 0) FROM PAGAMENT "
                                                                             "WHERE CODICE = :C"),
                                                              {{QStringLiteral("C"), *numero}})
                                     : QVariant();
        if (!tipo.isValid())
            return avvisa(QStringLiteral("Attenzione: il pagamento ") + ruolo + QStringLiteral(" ") +
                          traVirgolette(lato->pagamento) + QStringLiteral(" impostato non è codificato"));
        lato->tipoPagamento = tipo.toInt();
    }
    return f;
}

// ---- the registrations --------------------------------------------------------------

// An account as the journal stores it (the form DecodificaConto gives).
QString FatturaIntra::contoNormalizzato(const QString& conto)
{
    QString codice = conto;
    QString descrizione;
    contabilita_.DecodificaConto(codice, descrizione);
    return codice;
}

void FatturaIntra::componiRegistrazione(const FatturaIntraVerificata& f, const LatoFatturaIntra& lato, TipoSoggetto soggetto,
                                        TRegistrazione& registrazione)
{
    TPNota& p = registrazione.PNota;
    const TCausale& causale = lato.causale;
    p.CAUSALE = causale.CODICE;
    p.NDOCUMENTO = f.dati.nDocumento.trimmed();
    p.DATADOCUMENTO = f.dataDocumento;
    p.TIPOREGISTROIVA = causale.TIPOREGISTROIVA;
    p.NREGISTROIVA = causale.NREGISTROIVA;
    (soggetto == TipoSoggetto::Fornitore ? p.CODICEFORNITORE : p.CODICECLIENTE) = lato.codice;
    p.IMPORTO = f.importo;
    p.IMPONIBILE = f.imponibile;
    p.PAGAMENTO = static_cast<int16_t>(leggiIntero(lato.pagamento).value_or(0));
    p.FLAGCLIFOR = causale.tipoSoggetto;

    TMovimenti& movimenti = registrazione.Movimenti;
    TDataModuleContabF::AggiungiMovimento(movimenti, contoNormalizzato(lato.conto), causale.DACLIFOR.trimmed(), f.importo);
    if (causale.MOVIMENTACPARTITA != 0) {
        TDataModuleContabF::AggiungiMovimento(movimenti, contoNormalizzato(lato.contropartita), latoOpposto(causale.DACLIFOR),
                                              f.imponibile);
    } else {
        TDataModuleContabF::AggiungiMovimentiCausale(movimenti, causale, f.importo, f.imponibile, f.imponibile);
    }
    TPNotaMov& iva = TDataModuleContabF::AggiungiMovimento(movimenti, QString(), lato.segnoIva.toUpper(), 0);
    iva.IMPONIBILE = f.imponibile;
    iva.IMPOSTA = f.iva;
    iva.CODICEIVA = lato.codiceIva;
    if (f.iva > 0.009)
        iva.CONTO = contoNormalizzato(lato.contoIva);
}

RegistrazioniIntra FatturaIntra::componi(const FatturaIntraVerificata& f)
{
    RegistrazioniIntra r;
    r.fattura = f;
    for (TRegistrazione* registrazione : {&r.acquisto, &r.vendita, &r.giro}) {
        TPNota& p = registrazione->PNota;
        TDataModuleContabF::ResetPNota(p);
        p.DATAREGISTRAZIONE = f.dataRegistrazione;
        p.ESERCIZIO = QStringLiteral("C");
        p.CAMBIO = f.cambio;
        p.DIVISA = static_cast<int16_t>(leggiIntero(f.dati.divisa).value_or(0));
    }
    componiRegistrazione(f, f.fornitore, TipoSoggetto::Fornitore, r.acquisto);
    componiRegistrazione(f, f.cliente, TipoSoggetto::Cliente, r.vendita);
    auto conRegistro = [](const TCausale& causale) {
        return !causale.TIPOREGISTROIVA.trimmed().isEmpty() && causale.NREGISTROIVA != 0;
    };
    r.protocolloAcquisto = conRegistro(f.fornitore.causale);
    r.protocolloVendita = conRegistro(f.cliente.causale);

    TPNota& g = r.giro.PNota;
    g.CAUSALE = f.giro.CODICE;
    g.DESCRIZIONESUPPLEMENTARE = QStringLiteral("GIRO CONTO");
    g.IMPORTO = f.importo;
    const bool nota = f.dati.notaCredito;
    auto giro = [&](const QString& conto, double importo, const char* latoFattura) {
        const QString lato = QString::fromLatin1(latoFattura);
        TDataModuleContabF::AggiungiMovimento(r.giro.Movimenti, contoNormalizzato(conto), nota ? latoOpposto(lato) : lato, importo);
    };
    giro(f.fornitore.conto, f.iva, "D");
    giro(f.cliente.causale.righe[0].CONTO.trimmed(), f.imponibile, "D");
    giro(f.cliente.conto, f.importo, "A");

    if (!f.fornitore.pagamento.isEmpty() && !scadenzeEsistenti(f.fornitore.codice, f.dati.nDocumento, f.dataDocumento)) {
        TDataModuleScadPagF scadenze(sessione());
        scadenze.CalcolaScadenzeLight(static_cast<int>(leggiIntero(f.fornitore.pagamento).value_or(0)), r.scadenze, f.dataDocumento,
                                      f.importo, f.iva);
    }
    return r;
}

void FatturaIntra::scriviScadenze(const RegistrazioniIntra& r)
{
    const FatturaIntraVerificata& f = r.fattura;
    db::Transaction& transazione = sessione().IBTransaction1();
    db::Query inserisci(transazione,
                        QStringLiteral("INSERT INTO SCADFOR (DATADOCUMENTO, NUMERODOCUMENTO, LINEADOCUMENTO, NUMERORATA, "
                                       "CODICEPERSONA, TOTALERATE, DATASCADENZA, CODICEINTERNO, CODICEPAGAMENTO, TIPOPAGAMENTO, "
                                       "IMPORTORATA, IMPORTODOCUMENTO, CODICEBANCAAPPOGGIO, DESCRIZIONEBANCA, CODICEBANCAABI, "
                                       "CODICESPORTELLOCAB, NCONTOCORRENTE, EMESSARICHIESTAPAGAMENTO, PAGATO, CODICENSBANCA, "
                                       "CONTABILIZZATO, TIPODOC, CIN, CODICEIBAN) VALUES (:DATADOCUMENTO, :NUMERODOCUMENTO, "
                                       "'NO LINEA', :NUMERORATA, :CODICEPERSONA, :TOTALERATE, :DATASCADENZA, "
                                       "GEN_ID(CODICEINTERNOSCADFORCOUNTER, 1), :CODICEPAGAMENTO, :TIPOPAGAMENTO, :IMPORTORATA, "
                                       ":IMPORTODOCUMENTO, :CODICEBANCA, :DESCRIZIONEBANCA, :ABI, :CAB, :CONTOCORRENTE, 0, 0, "
                                       ":NSBANCA, 0, :TIPODOC, :CIN, :IBAN)"));
    for (const TScadenza& rata : r.scadenze) {
        const std::pair<const char*, db::ParamValue> valori[] = {
            {"DATADOCUMENTO", f.dataDocumento},
            {"NUMERODOCUMENTO", sqltext::acuteForApostrophes(f.dati.nDocumento.trimmed())},
            {"NUMERORATA", int64_t{rata.NUMERORATA}},
            {"CODICEPERSONA", f.fornitore.codice},
            {"TOTALERATE", int64_t(r.scadenze.size())},
            {"DATASCADENZA", rata.DATASCADENZA},
            {"CODICEPAGAMENTO", interoONull(f.fornitore.pagamento)},
            {"TIPOPAGAMENTO", int64_t{f.fornitore.tipoPagamento}},
            {"IMPORTORATA", rata.IMPORTORATA},
            {"IMPORTODOCUMENTO", f.imponibile},
            {"CODICEBANCA", interoONull(f.banca.codiceBanca)},
            {"DESCRIZIONEBANCA", testoONull(f.banca.descrizione)},
            {"ABI", testoONull(f.banca.abi)},
            {"CAB", testoONull(f.banca.cab)},
            {"CONTOCORRENTE", testoONull(f.banca.contoCorrente)},
            {"NSBANCA", interoONull(f.banca.nsBanca)},
            {"TIPODOC", int64_t{f.dati.notaCredito ? 1 : 0}},
            {"CIN", testoONull(f.banca.cin)},
            {"IBAN", testoONull(f.banca.iban)},
        };
        for (const auto& [nome, valore] : valori)
            inserisci.setParam(QString::fromLatin1(nome), valore);
        inserisci.execute();
    }
}

std::optional<int> FatturaIntra::scrivi(RegistrazioniIntra& r)
{
    db::Transaction& transazione = sessione().IBTransaction1();
    const bool scritta = ScriviUnitaAPassi(transazione, contabilita_, messages(), [&](const auto& scrivi, QString& passo) {
        passo = QStringLiteral("Errore interno durante il salvataggio della registrazione fornitore:");
        scrivi(r.acquisto);
        if (r.protocolloAcquisto) {
            passo = QStringLiteral("Anomalia durante la gestione del n° protocollo della registrazione fornitore:");
            contabilita_.AssegnaNProtocolloNellaUnita(QString::number(r.acquisto.PNota.CODICEINTERNO),
                                                      r.fattura.fornitore.causale.NUMEROPROTOCOLLO, transazione);
        }
        if (!r.scadenze.empty()) {
            passo = QStringLiteral("Errore interno durante il salvataggio delle scadenze fornitore:");
            scriviScadenze(r);
        }
        passo = QStringLiteral("Errore interno durante il salvataggio della registrazione cliente:");
        scrivi(r.vendita);
        if (r.protocolloVendita) {
            passo = QStringLiteral("Anomalia durante la gestione del n° protocollo della registrazione cliente:");
            contabilita_.AssegnaNProtocolloNellaUnita(QString::number(r.vendita.PNota.CODICEINTERNO),
                                                      r.fattura.cliente.causale.NUMEROPROTOCOLLO, transazione);
        }
        passo = QStringLiteral("Errore interno durante il salvataggio della registrazione giro conto:");
        scrivi(r.giro);
    });
    if (!scritta)
        return std::nullopt;
    return r.acquisto.PNota.CODICEINTERNO;
}
