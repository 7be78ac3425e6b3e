#include "accounting/core/partitadoppia.h"

#include <cmath>

#include <QSet>

#include "accounting/core/datamodulecontabf.h"
#include "accounting/core/numerazioneregistrazioni.h"
#include "accounting/core/ritenuteacconto.h"
#include "accounting/core/scrividbregistrazione.h"
#include "common/errors.h"
#include "common/formatoitaliano.h"
#include "common/letturacampi.h"
#include "common/parametricampi.h"
#include "common/sqltext.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "duedates/core/datamodulescadpagf.h"
#include "session/core/messageservice.h"
#include "session/core/tabxform.h"

namespace {

using sqltext::acuteForApostrophes;

// An amount as the edit fields show it: up to two decimals, comma.
QString testoImporto(double valore)
{
    QString testo = QString::number(valore, 'f', 2);
    while (testo.contains(u'.') && (testo.endsWith(u'0') || testo.endsWith(u'.')))
        testo.chop(1);
    return testo.replace(u'.', u',');
}

QString zeriIniziali(const QString& testo, int cifre)
{
    const QString t = testo.trimmed();
    return t.isEmpty() ? t : t.rightJustified(cifre, u'0');
}

bool registroIvaImpostato(const QString& tipo)
{
    return !tipo.trimmed().isEmpty() && tipo.trimmed() != QLatin1String("0");
}

QString testoCampo(const db::Field& field)
{
    return field.isNull() ? QString() : field.asString();
}

} // namespace

PartitaDoppia::PartitaDoppia(TDataModuleContabF& contabilita)
    : contabilita_(contabilita)
    , vincoli_(VincoliRegistrazione::leggi(contabilita))
    , erarioAcquisti_(contabilita.sessione().ValoreTabX(QStringLiteral("ContoErarioIVAAcq"), false).trimmed())
    , erarioVendite_(contabilita.sessione().ValoreTabX(QStringLiteral("ContoErarioIVAVen"), false).trimmed())
{
}

PartitaDoppia::~PartitaDoppia()
{
    try {
        chiudiNumerazione(false);
    } catch (const db::DbError&) {
        // the numbers held are given back when the connection ends
    }
}

MessageService& PartitaDoppia::messages() const
{
    return contabilita_.sessione().messages();
}

TTabXForm& PartitaDoppia::sessione() const
{
    return contabilita_.sessione();
}

// ---- guards and locks ------------------------------------------------------

bool PartitaDoppia::verificaModificabile(int codice, bool tieniBlocco)
{
    if (codice == 0) {
        messages().warning(testi_partita::nessunaSelezione);
        return false;
    }
    const QString chiave = QString::number(codice);
    if (!contabilita_.CheckLockPNota(chiave, true)) {
        messages().warning(testi_partita::inUso);
        return false;
    }
    auto transaction = db::Transaction::startReadOnly(sessione().IBDatabase1());
    db::Query riga(*transaction, QStringLiteral("SELECT DATAREGISTRAZIONE, NRIGABOLLATO FROM PNOTA WHERE CODICEINTERNO = :K"));
    riga.setParam(QStringLiteral("K"), int64_t(codice));
    std::optional<QString> blocco;
    if (!riga.open())
        blocco = testi_partita::inUso;
    else
        blocco = vincoli_.bloccoModifica(riga.field(0).asDate(), riga.field(1).isNull() ? 0 : riga.field(1).asInt());
    if (blocco || !tieniBlocco)
        rilasciaBlocco(codice);
    if (blocco) {
        messages().warning(*blocco);
        return false;
    }
    return true;
}

void PartitaDoppia::rilasciaBlocco(int codice)
{
    contabilita_.CheckLockPNota(QString::number(codice), false);
}

// ---- the stub of a new registration -----------------------------------------

int PartitaDoppia::creaBozza(const QDate& dataSchermo, const QString& causaleBloccata)
{
    QDate data = contabilita_.ProponiDataRegistrazione(dataSchermo);
    if (!data.isValid())
        data = QDate::currentDate();
    db::Transaction& transazione = sessione().IBTransaction1();
    try {
        chiudiNumerazione(false);
        numerazione_ = std::make_unique<NumerazioneRegistrazioni>(sessione().IBDatabase1());
        const NumerazioneRegistrazioni::NumeroEChiave preso = numerazione_->riservaConChiave(data);
        giornoRiservato_ = data;
        numeroRiservato_ = preso.numero;
        transazione.ensureStarted();
        db::Query::exec(transazione,
                        QStringLiteral("INSERT INTO PNOTA (DATAREGISTRAZIONE, NREGISTRAZIONE, ESERCIZIO, CODICEINTERNO, "
                                       "CAUSALE) VALUES (:D, :N, 'C', :K, :C)"),
                        {{QStringLiteral("D"), data}, {QStringLiteral("N"), int64_t(preso.numero)},
                         {QStringLiteral("K"), int64_t(preso.chiave)}, {QStringLiteral("C"), interoONull(causaleBloccata)}});
        transazione.commitRetaining();
        return preso.chiave;
    } catch (const db::DbError& error) {
        if (transazione.isActive())
            transazione.rollbackRetaining();
        chiudiNumerazione(false);
        throw ErroreOperazione(QStringLiteral("Errore interno durante l'inserimento della nuova registrazione:\r") +
                               error.message());
    }
}

int PartitaDoppia::numeroPerData(const QDate& data)
{
    if (numerazione_ && data == giornoRiservato_)
        return numeroRiservato_;
    if (!numerazione_)
        numerazione_ = std::make_unique<NumerazioneRegistrazioni>(sessione().IBDatabase1());
    else if (numeroRiservato_ != 0)
        numerazione_->rilascia(giornoRiservato_, numeroRiservato_);
    giornoRiservato_ = data;
    numeroRiservato_ = numerazione_->riserva(data);
    return numeroRiservato_;
}

void PartitaDoppia::chiudiNumerazione(bool scritta)
{
    if (numerazione_ && !scritta && numeroRiservato_ != 0)
        numerazione_->rilascia(giornoRiservato_, numeroRiservato_);
    numeroRiservato_ = 0;
    giornoRiservato_ = QDate();
    numerazione_.reset();
}

void PartitaDoppia::annullaBozza(int codice)
{
    db::Transaction& transazione = sessione().IBTransaction1();
    try {
        transazione.ensureStarted();
        db::Query::exec(transazione, QStringLiteral("DELETE FROM PNOTAMOV WHERE CODICEREGISTRAZIONE = :K"),
                        {{QStringLiteral("K"), int64_t(codice)}});
        db::Query::exec(transazione, QStringLiteral("DELETE FROM PNOTA WHERE CODICEINTERNO = :K"),
                        {{QStringLiteral("K"), int64_t(codice)}});
        transazione.commitRetaining();
    } catch (const db::DbError& error) {
        if (transazione.isActive())
            transazione.rollbackRetaining();
        throw ErroreOperazione(QStringLiteral("Errore interno:\r") + error.message() + QStringLiteral("\r\r") +
                               QStringLiteral("cancellare manualmente il record con CODICEINTERNO ") +
                               QString::number(codice));
    }
    chiudiNumerazione(false);
}

// ---- loading ---------------------------------------------------------------

TCausale PartitaDoppia::causale(const QString& codice)
{
    TCausale causale;
    contabilita_.DecodificaCausale(codice.trimmed(), causale);
    return causale;
}

RegistrazioneManuale PartitaDoppia::carica(int codice, bool tuttiICampi)
{
    RegistrazioneManuale registrazione;
    registrazione.codice = codice;
    TestataRegistrazione& t = registrazione.testata;
    {
        auto transaction = db::Transaction::startReadOnly(sessione().IBDatabase1());
        db::Query riga(*transaction, QStringLiteral("SELECT * FROM PNOTA WHERE CODICEINTERNO = :K"));
        riga.setParam(QStringLiteral("K"), int64_t(codice));
        if (!riga.open())
            throw ErroreOperazione(testi_partita::inUso);
        auto campo = [&](const char* nome) { return testoCampo(riga.field(QString::fromLatin1(nome))); };
        auto numero = [&](const char* nome) {
            const db::Field& f = riga.field(QString::fromLatin1(nome));
            return f.isNull() || f.asInt() == 0 ? QString() : f.asString();
        };
        auto importo = [&](const char* nome) {
            const db::Field& f = riga.field(QString::fromLatin1(nome));
            return f.isNull() ? QString() : testoImporto(f.asDouble());
        };
        t.data = riga.field(QStringLiteral("DATAREGISTRAZIONE")).asDate();
        t.numero = riga.field(QStringLiteral("NREGISTRAZIONE")).asInt();
        t.esercizioPrecedente = campo("ESERCIZIO") == QLatin1String("P");
        t.causale = campo("CAUSALE");
        t.lineaDocumento = campo("LINEADOCUMENTO");
        t.nRigaBollato = riga.field(QStringLiteral("NRIGABOLLATO")).isNull() ? 0 : riga.field(QStringLiteral("NRIGABOLLATO")).asInt();
        const TCausale c = causale(t.causale);
        if (tuttiICampi || registroIvaImpostato(c.TIPOREGISTROIVA)) {
            t.tipoRegistro = campo("TIPOREGISTROIVA");
            t.nRegistro = numero("NREGISTROIVA");
            t.annoLiquidazione = campo("ANNOCOMPLIQIVA");
            t.meseLiquidazione = campo("MESECOMPLIQIVA");
            if (tuttiICampi || c.NUMEROPROTOCOLLO)
                t.protocollo = numero("NPROTOCOLLO");
        }
        if (tuttiICampi || c.DATADOCUMENTO) {
            const QDate documento = riga.field(QStringLiteral("DATADOCUMENTO")).asDate();
            t.dataDocumento = documento.isValid() ? formato_italiano::data(documento) : QString();
        }
        if (tuttiICampi || c.NUMERODOCUMENTO)
            t.nDocumento = campo("NDOCUMENTO");
        t.importo = importo("IMPORTO");
        if (tuttiICampi || c.IMPONIBILE)
            t.imponibile = importo("IMPONIBILE");
        if (c.tipoSoggetto == TipoSoggetto::Cliente)
            t.soggetto = campo("CODICECLIENTE");
        else if (c.tipoSoggetto == TipoSoggetto::Fornitore)
            t.soggetto = campo("CODICEFORNITORE");
        else if (tuttiICampi)
            t.soggetto = campo("CODICECLIENTE").isEmpty() ? campo("CODICEFORNITORE") : campo("CODICECLIENTE");
        if (tuttiICampi || c.CODICEPAGAMENTO)
            t.pagamento = numero("PAGAMENTO");
        if (tuttiICampi || c.DESCRIZIONEAGGIUNTIVA) {
            t.descrizione = campo("NOTE");
            if (t.descrizione.isEmpty())
                t.descrizione = campo("DESCRIZIONESUPPLEMENTARE");
        }
        if (tuttiICampi || c.DIVISA) {
            t.divisa = numero("DIVISA");
            t.cambio = riga.field(QStringLiteral("CAMBIO")).isNull()
                ? QString()
                : QString::number(riga.field(QStringLiteral("CAMBIO")).asDouble(), 'g', 7).replace(u'.', u',');
        }
    }
    TMovimenti movimenti;
    contabilita_.OttieniMovimentiPNota(QString::number(codice), movimenti);
    for (const TPNotaMov& m : movimenti)
        (m.movimentoIva() ? registrazione.iva : registrazione.principali).push_back(RigaMovimento::daMovimento(m));
    return registrazione;
}

bool PartitaDoppia::protocolloAssegnato(int codice, const QString& tipoRegistro, const QString& nRegistro, int protocollo,
                                        const QDate& data)
{
    const int anno = data.isValid() ? data.year() : QDate::currentDate().year();
    auto transaction = db::Transaction::startReadOnly(sessione().IBDatabase1());
    return db::Query::selectValue(*transaction,
                                  QStringLiteral("SELECT FIRST 1 1 FROM PNOTA WHERE TIPOREGISTROIVA = :T AND NREGISTROIVA "
                                                 "= :N AND NPROTOCOLLO = :P AND DATAREGISTRAZIONE BETWEEN :A AND :B AND "
                                                 "CODICEINTERNO <> :K"),
                                  {{QStringLiteral("T"), tipoRegistro.trimmed()}, {QStringLiteral("N"), interoONull(nRegistro)},
                                   {QStringLiteral("P"), int64_t(protocollo)}, {QStringLiteral("A"), QDate(anno, 1, 1)},
                                   {QStringLiteral("B"), QDate(anno, 12, 31)}, {QStringLiteral("K"), int64_t(codice)}})
        .isValid();
}

std::optional<PartitaDoppia::Soggetto> PartitaDoppia::soggetto(bool cliente, const QString& codice)
{
    if (codice.trimmed().isEmpty())
        return std::nullopt;
    auto transaction = db::Transaction::startReadOnly(sessione().IBDatabase1());
    db::Query query(*transaction, QStringLiteral("SELECT RAGSOC, CODICEPAGAMENTO, CONTO FROM %1 WHERE CODICE = :C")
                                      .arg(cliente ? QStringLiteral("CLIENTI") : QStringLiteral("FORNITO")));
    query.setParam(QStringLiteral("C"), codice.trimmed());
    if (!query.open())
        return std::nullopt;
    return Soggetto{testoCampo(query.field(0)),
                    query.field(1).isNull() || query.field(1).asInt() == 0 ? QString() : query.field(1).asString(),
                    testoCampo(query.field(2)).trimmed()};
}

std::optional<QString> PartitaDoppia::descrizionePagamento(int codice)
{
    auto transaction = db::Transaction::startReadOnly(sessione().IBDatabase1());
    db::Query riga(*transaction, QStringLiteral("SELECT DESCRIZIONE FROM PAGAMENT WHERE CODICE = :C"));
    riga.setParam(QStringLiteral("C"), int64_t(codice));
    if (!riga.open())
        return std::nullopt;
    return testoCampo(riga.field(0));
}

std::vector<PartitaDoppia::Divisa> PartitaDoppia::divise()
{
    std::vector<Divisa> elenco;
    auto transaction = db::Transaction::startReadOnly(sessione().IBDatabase1());
    db::Query query(*transaction, QStringLiteral("SELECT CODICE, DESCRIZIONE, CAMBIO FROM DIVISE ORDER BY DESCRIZIONE"));
    query.execute();
    while (query.next())
        elenco.push_back({query.field(0).asString(), testoCampo(query.field(1)), query.field(2).asDouble()});
    return elenco;
}

std::optional<QString> PartitaDoppia::tipoIvaRegistro(const QString& tipoRegistro)
{
    auto transaction = db::Transaction::startReadOnly(sessione().IBDatabase1());
    db::Query query(*transaction, QStringLiteral("SELECT TIPOIVA FROM TIPOREG WHERE CODICE = :T"));
    query.setParam(QStringLiteral("T"), tipoRegistro.trimmed());
    if (!query.open())
        return std::nullopt;
    return testoCampo(query.field(0)).trimmed();
}

bool PartitaDoppia::haScadenze(const RegistrazioneManuale& registrazione)
{
    const TestataRegistrazione& t = registrazione.testata;
    const TCausale c = causale(t.causale);
    const std::optional<QDate> documento = leggiData(t.dataDocumento);
    if (!documento || t.nDocumento.isEmpty() || c.tipoSoggetto == TipoSoggetto::Nessuno)
        return false;
    const bool cliente = c.tipoSoggetto == TipoSoggetto::Cliente;
    const QString linea = t.lineaDocumento == QLatin1String("NO LINEA") ? QString() : t.lineaDocumento;
    const TDataModuleScadPagF::SelezioneDocumento selezione =
        TDataModuleScadPagF::selezioneDocumento(*documento, t.nDocumento, linea, cliente ? nullptr : &t.soggetto);
    auto transaction = db::Transaction::startReadOnly(sessione().IBDatabase1());
    db::Query query(*transaction, QStringLiteral("SELECT FIRST 1 1 FROM %1 WHERE ")
                                      .arg(cliente ? QStringLiteral("SCADCLI") : QStringLiteral("SCADFOR")) +
                                      selezione.condizione);
    for (const auto& [nome, valore] : selezione.parametri)
        query.setParam(nome, valore);
    return query.open();
}

// ---- the checks of a save ----------------------------------------------------

bool PartitaDoppia::verifica(RegistrazioneManuale& registrazione)
{
    TestataRegistrazione& t = registrazione.testata;
    auto ferma = [&](const QString& testo) {
        messages().warning(testo);
        return false;
    };
    if (auto blocco = vincoli_.bloccoMemorizzazione(t.data))
        return ferma(*blocco);
    if (t.causale.trimmed().isEmpty())
        return ferma(QStringLiteral("Attenzione: causale non definita"));
    const TCausale c = causale(t.causale);
    causaleVerificata_ = c;
    if (c.CODICE.isEmpty())
        return ferma(QStringLiteral("Attenzione: la causale impostata non esiste"));

    bool intero = false;
    if (!t.annoLiquidazione.isEmpty() && (t.annoLiquidazione.size() != 4 || (t.annoLiquidazione.toInt(&intero), !intero)))
        return ferma(QStringLiteral("Attenzione: specificare un anno di competenza valido per la liquidazione IVA"));
    if (!t.meseLiquidazione.isEmpty() && (t.meseLiquidazione.size() != 2 || (t.meseLiquidazione.toInt(&intero), !intero)))
        return ferma(QStringLiteral("Attenzione: specificare un mese di competenza valido per la liquidazione IVA"));

    const std::optional<double> importo = leggiDecimale(t.importo);
    if (!t.importo.trimmed().isEmpty() && !importo)
        return ferma(QStringLiteral("Attenzione: non è stato impostato un valore numerico valido per importo"));
    if (c.CONTROLLOIMPORTI) {
        if (t.importo.trimmed().isEmpty())
            return ferma(QStringLiteral("Attenzione: è necessario impostare un importo"));
        if (*importo == 0)
            return ferma(QStringLiteral("Attenzione: è necessario impostare un importo non nullo"));
    }

    bool conRitenuta = false;
    if (c.tipoSoggetto != TipoSoggetto::Nessuno) {
        const bool cliente = c.tipoSoggetto == TipoSoggetto::Cliente;
        if (t.soggetto.trimmed().isEmpty())
            return ferma(cliente ? QStringLiteral("Attenzione: è necessario impostare un cliente")
                                 : QStringLiteral("Attenzione: è necessario impostare un fornitore"));
        auto transaction = db::Transaction::startReadOnly(sessione().IBDatabase1());
        const QVariant ritenuta = db::Query::selectValue(
            *transaction,
            cliente ? QStringLiteral("SELECT 0 FROM CLIENTI WHERE CODICE = :C")
                    : QStringLiteral("SELECT COALESCE(ESISTERITENUTAACC, 0) FROM FORNITO WHERE CODICE = :C"),
            {{QStringLiteral("C"), t.soggetto.trimmed()}});
        if (!ritenuta.isValid() || ritenuta.isNull())
            return ferma(cliente ? QStringLiteral("Attenzione: il cliente impostato non esiste")
                                 : QStringLiteral("Attenzione: il fornitore impostato non esiste"));
        conRitenuta = !cliente && ritenuta.toInt() == 1;
    }

    std::optional<QDate> dataDocumento;
    if (c.DATADOCUMENTO && !t.dataDocumento.trimmed().isEmpty()) {
        dataDocumento = leggiData(t.dataDocumento);
        if (!dataDocumento)
            return ferma(QStringLiteral("Attenzione: è stata impostata una data documento non valida"));
        if (t.data < *dataDocumento)
            messages().warning(QStringLiteral("Attenzione: la data registrazione è antecedente alla data documento"));
    }

    const bool registro = registroIvaImpostato(t.tipoRegistro) && !t.nRegistro.trimmed().isEmpty();
    if (registro && dataDocumento && !t.nDocumento.trimmed().isEmpty() && c.tipoSoggetto == TipoSoggetto::Fornitore &&
        tipoIvaRegistro(t.tipoRegistro).value_or(QString()) == QLatin1String("C")) {
        auto transaction = db::Transaction::startReadOnly(sessione().IBDatabase1());
        db::Query doppia(*transaction,
                         QStringLiteral("SELECT FIRST 1 NREGISTRAZIONE, DATAREGISTRAZIONE FROM PNOTA WHERE CODICEINTERNO <> :K "
                                        "AND NDOCUMENTO = :ND AND DATADOCUMENTO = :DD AND TIPOREGISTROIVA = :T AND "
                                        "NREGISTROIVA = :NR AND CODICEFORNITORE = :F"));
        doppia.setParam(QStringLiteral("K"), int64_t(registrazione.codice));
        doppia.setParam(QStringLiteral("ND"), acuteForApostrophes(t.nDocumento.trimmed()));
        doppia.setParam(QStringLiteral("DD"), *dataDocumento);
        doppia.setParam(QStringLiteral("T"), t.tipoRegistro.trimmed());
        doppia.setParam(QStringLiteral("NR"), interoONull(t.nRegistro));
        doppia.setParam(QStringLiteral("F"), t.soggetto.trimmed());
        if (doppia.open() &&
            !messages().askYesNo(QStringLiteral("Attenzione: probabile inserimento doppio di una fattura. Proseguire lo "
                                                "stesso?\r\r(Vedi registrazione n° ") +
                                 doppia.field(0).asString() + QStringLiteral(" del ") + formato_italiano::data(doppia.field(1).asDate()) +
                                 QStringLiteral(")")))
            return false;
    }

    if (!verificaMovimenti(registrazione))
        return false;

    TQuadratura quadratura;
    TDataModuleContabF::CalcolaQuadratura(registrazione.movimenti(), quadratura);
    if (std::fabs(quadratura.Sbilancio) > 0.001)
        return ferma(QStringLiteral("Attenzione: quadratura non nulla"));
    if (registroIvaImpostato(c.TIPOREGISTROIVA) && !c.IVAAUTOMAZIONI.trimmed().isEmpty() &&
        std::fabs(std::fabs(quadratura.TotaleRigheIva) - std::fabs(importo.value_or(0))) > 0.001)
        return ferma(QStringLiteral("Attenzione: gli importi movimentati nella sezione IVA non quadrano con l'importo "
                                    "della registrazione"));

    if (registroIvaImpostato(c.TIPOREGISTROIVA) && conRitenuta && dataDocumento && !t.nDocumento.trimmed().isEmpty()) {
        if (!TRitenuteAcconto(contabilita_).EsisteFattRa(acuteForApostrophes(t.nDocumento.trimmed()), t.soggetto.trimmed(), *dataDocumento))
            messages().warning(QStringLiteral("Avvertimento: Deve essere generata la scadenza della ritenuta d'acconto"));
    }
    return true;
}

QSet<QString> PartitaDoppia::sottocontiEsistenti(db::Transaction& lettura, const RegistrazioneManuale& registrazione)
{
    // the accounts of all the rows read at once; a code that is not a
    // sub-account as typed goes through the account decoding instead
    QStringList codici;
    for (const auto* sezione : {&registrazione.principali, &registrazione.iva})
        for (const RigaMovimento& riga : *sezione)
            if (!riga.vuota() && !riga.conto.trimmed().isEmpty() && !codici.contains(riga.conto.trimmed()))
                codici << riga.conto.trimmed();
    QSet<QString> trovati;
    constexpr int kPerLettura = 50;
    for (qsizetype inizio = 0; inizio < codici.size(); inizio += kPerLettura) {
        const QStringList parte = codici.mid(inizio, kPerLettura);
        QStringList segnaposti;
        for (qsizetype i = 0; i < parte.size(); ++i)
            segnaposti << QStringLiteral(":C%1").arg(i);
        db::Query query(lettura, QStringLiteral("SELECT CODICE FROM PCONTI WHERE TIPO = 3 AND CODICE IN (%1)")
                                     .arg(segnaposti.join(QStringLiteral(", "))));
        for (qsizetype i = 0; i < parte.size(); ++i)
            query.setParam(QStringLiteral("C%1").arg(i), parte[i]);
        query.execute();
        while (query.next())
            trovati.insert(query.field(0).asString().trimmed());
    }
    return trovati;
}

bool PartitaDoppia::verificaMovimenti(RegistrazioneManuale& registrazione)
{
    bool contiImpropri = false;
    bool segniImpropri = false;
    auto lettura = db::Transaction::startReadOnly(sessione().IBDatabase1());
    const QSet<QString> sottoconti = sottocontiEsistenti(*lettura, registrazione);
    auto esamina = [&](RigaMovimento& riga) {
        if (riga.vuota())
            return;
        riga.dareAvere = riga.dareAvere.trimmed();
        if (riga.dareAvere == QLatin1String("a") || riga.dareAvere == QLatin1String("d"))
            riga.dareAvere = riga.dareAvere.toUpper();
        if (!riga.dareAvere.isEmpty() && riga.dareAvere != QLatin1String("A") && riga.dareAvere != QLatin1String("D"))
            segniImpropri = true;
        if (!riga.conto.trimmed().isEmpty() && !sottoconti.contains(riga.conto.trimmed())) {
            QString conto = riga.conto.trimmed();
            QString descrizione;
            if (!contabilita_.DecodificaConto(conto, descrizione, lettura.get()))
                contiImpropri = true;
        }
    };
    for (RigaMovimento& riga : registrazione.principali)
        esamina(riga);
    for (RigaMovimento& riga : registrazione.iva)
        esamina(riga);
    if (contiImpropri &&
        !messages().askYesNo(QStringLiteral("Attenzione: rilevati conti impropri nella registrazione, questo potrebbe "
                                            "portare ad irregolarità nella stampa bilancio. Memorizzare ugualmente?")))
        return false;
    auto ferma = [&](const QString& testo) {
        messages().warning(testo);
        return false;
    };
    if (segniImpropri)
        return ferma(QStringLiteral("Attenzione: rilevati segni impropri nella registrazione"));

    for (const RigaMovimento& riga : registrazione.iva)
        if (!riga.vuota() && riga.dareAvere.isEmpty())
            return ferma(QStringLiteral("Attenzione: manca un segno nei movimenti (sezione IVA)"));
    for (const RigaMovimento& riga : registrazione.principali) {
        if (riga.vuota())
            continue;
        if (riga.conto.trimmed().isEmpty())
            return ferma(QStringLiteral("Attenzione: manca un conto nei movimenti"));
        if (riga.dareAvere.isEmpty())
            return ferma(QStringLiteral("Attenzione: manca un segno nei movimenti"));
    }

    bool contoErario = false;
    for (const auto* sezione : {&registrazione.principali, &registrazione.iva})
        for (const RigaMovimento& riga : *sezione)
            if (!riga.vuota() && !riga.conto.trimmed().isEmpty() &&
                ((!erarioAcquisti_.isEmpty() && riga.conto.trimmed() == erarioAcquisti_) ||
                 (!erarioVendite_.isEmpty() && riga.conto.trimmed() == erarioVendite_)))
                contoErario = true;
    bool contoNullo = false;
    bool contoMancante = false;
    for (const RigaMovimento& riga : registrazione.iva) {
        if (riga.vuota())
            continue;
        if (!riga.conto.trimmed().isEmpty() && riga.imposta == 0)
            contoNullo = true;
        if (riga.conto.trimmed().isEmpty() && riga.imposta != 0 && !contoErario)
            contoMancante = true;
    }
    if (contoNullo)
        messages().warning(QStringLiteral("Avviso: è stato inserito un conto con importo nullo (sezione IVA)"));
    if (contoMancante)
        messages().warning(QStringLiteral("Avviso: potrebbe mancare un conto nei movimenti (sezione IVA)"));
    return true;
}

// ---- the save --------------------------------------------------------------

void PartitaDoppia::scrivi(RegistrazioneManuale& registrazione, bool inserimento)
{
    const TCausale c = causaleVerificata_.CODICE == registrazione.testata.causale.trimmed() && !causaleVerificata_.CODICE.isEmpty()
        ? causaleVerificata_
        : causale(registrazione.testata.causale);
    db::Transaction& transazione = sessione().IBTransaction1();
    // The row lock of a change is a pending update of the row in a
    // transaction of its own: it would stop this one too, so it is let go
    // for the write and taken again when the write fails.
    if (!inserimento)
        rilasciaBlocco(registrazione.codice);
    QString errore;
    try {
        transazione.ensureStarted();
        scriviMovimenti(registrazione);
        try {
            scriviTestata(registrazione, c);
            transazione.commitRetaining();
        } catch (const db::DbError& error) {
            throw ErroreOperazione(QStringLiteral("Errore interno durante il salvataggio dei dati:\r") + error.message());
        }
    } catch (const ErroreOperazione& fallita) {
        errore = fallita.message();
    }
    if (!errore.isEmpty()) {
        if (transazione.isActive())
            transazione.rollbackRetaining();
        if (inserimento) {
            // nothing of a new registration remains; a later save of the
            // same window writes its header again under the same number
            try {
                db::Query::exec(transazione, QStringLiteral("DELETE FROM PNOTA WHERE CODICEINTERNO = :K"),
                                {{QStringLiteral("K"), int64_t(registrazione.codice)}});
                transazione.commitRetaining();
            } catch (const db::DbError& error) {
                throw ErroreOperazione(QStringLiteral("Errore interno durante l'annullamento:\r") + error.message() +
                                       QStringLiteral("\r\r") +
                                       QStringLiteral("Cancellare manualmente il record con CODICEINTERNO ") +
                                       QString::number(registrazione.codice));
            }
        }
        if (!inserimento)
            contabilita_.CheckLockPNota(QString::number(registrazione.codice), true);
        throw ErroreOperazione(errore);
    }
    chiudiNumerazione(true);

    TestataRegistrazione& t = registrazione.testata;
    if (t.protocollo.trimmed().isEmpty() && registroIvaImpostato(t.tipoRegistro))
        t.protocollo = QString::number(
            contabilita_.AssegnaNProtocolloPNota(QString::number(registrazione.codice), c.NUMEROPROTOCOLLO, transazione));
}

void PartitaDoppia::scriviMovimenti(const RegistrazioneManuale& registrazione)
{
    db::Transaction& transazione = sessione().IBTransaction1();
    try {
        db::Query::exec(transazione, QStringLiteral("DELETE FROM PNOTAMOV WHERE CODICEREGISTRAZIONE = :K"),
                        {{QStringLiteral("K"), int64_t(registrazione.codice)}});
    } catch (const db::DbError& error) {
        throw ErroreOperazione(QStringLiteral("Errore interno durante l'azzeramento dei movimenti:\r") + error.message());
    }
    try {
        db::Query insert(transazione, QStringLiteral("INSERT INTO PNOTAMOV (CODICEREGISTRAZIONE, NRIGA, CONTO, DAREAVERE, "
                                                     "IMPONIBILE, CODICEIVA, IMPOSTA, IMPORTOTOTALE, "
                                                     "DESCRIZIONESUPPLEMENTARE) VALUES (:K, :R, :C, :DA, :IMP, :IVA, :TAX, "
                                                     ":TOT, :DS)"));
        int numeroRiga = 0;
        auto scriviRiga = [&](const RigaMovimento& riga, bool iva) {
            insert.setParam(QStringLiteral("K"), int64_t(registrazione.codice));
            insert.setParam(QStringLiteral("R"), int64_t(++numeroRiga));
            insert.setParam(QStringLiteral("C"), testoONull(riga.conto));
            insert.setParam(QStringLiteral("DA"), testoONull(riga.dareAvere));
            insert.setParam(QStringLiteral("IMP"), iva ? riga.imponibile : 0.0);
            insert.setParam(QStringLiteral("IVA"), iva ? interoONull(riga.codiceIva) : db::ParamValue(int64_t(0)));
            insert.setParam(QStringLiteral("TAX"), iva ? riga.imposta : 0.0);
            insert.setParam(QStringLiteral("TOT"), iva ? 0.0 : riga.importo);
            insert.setParam(QStringLiteral("DS"), testoONull(riga.descrizione));
            insert.execute();
        };
        for (const RigaMovimento& riga : registrazione.principali)
            if (!riga.vuota())
                scriviRiga(riga, false);
        for (const RigaMovimento& riga : registrazione.iva)
            if (!riga.vuota())
                scriviRiga(riga, true);
    } catch (const db::DbError& error) {
        throw ErroreOperazione(QStringLiteral("Errore interno durante il salvataggio dei movimenti:\r") + error.message());
    }
}

void PartitaDoppia::scriviTestata(const RegistrazioneManuale& registrazione, const TCausale& c)
{
    const TestataRegistrazione& t = registrazione.testata;
    const bool cliente = c.tipoSoggetto == TipoSoggetto::Cliente;
    const bool fornitore = c.tipoSoggetto == TipoSoggetto::Fornitore;
    // UPDATE OR INSERT: the stub of a new registration whose earlier save
    // failed is gone, and comes back with this header.
    db::Query::exec(
        sessione().IBTransaction1(),
        QStringLiteral("UPDATE OR INSERT INTO PNOTA (CODICEINTERNO, DATAREGISTRAZIONE, NREGISTRAZIONE, ESERCIZIO, CAUSALE, "
                       "DESCRIZIONESUPPLEMENTARE, NDOCUMENTO, DATADOCUMENTO, TIPOREGISTROIVA, NREGISTROIVA, NPROTOCOLLO, "
                       "CODICECLIENTE, CODICEFORNITORE, IMPORTO, IMPONIBILE, DIVISA, CAMBIO, PAGAMENTO, ANNOCOMPLIQIVA, "
                       "MESECOMPLIQIVA, NOTE) VALUES (:K, :D, :N, :E, :C, :DS, :ND, :DD, :T, :NR, :P, :CL, :FO, :I, :IMP, "
                       ":DIV, :CAM, :PAG, :AL, :ML, :NOTE) MATCHING (CODICEINTERNO)"),
        {{QStringLiteral("K"), int64_t(registrazione.codice)},
         {QStringLiteral("D"), t.data},
         {QStringLiteral("N"), int64_t(t.numero)},
         {QStringLiteral("E"), t.esercizioPrecedente ? QStringLiteral("P") : QStringLiteral("C")},
         {QStringLiteral("C"), interoONull(t.causale)},
         {QStringLiteral("DS"), testoONull(t.descrizione.trimmed().left(30))},
         {QStringLiteral("ND"), testoONull(t.nDocumento)},
         {QStringLiteral("DD"), dataONull(t.dataDocumento)},
         {QStringLiteral("T"), testoONull(t.tipoRegistro)},
         {QStringLiteral("NR"), interoONull(t.nRegistro)},
         {QStringLiteral("P"), interoONull(t.protocollo)},
         {QStringLiteral("CL"), cliente ? testoONull(t.soggetto) : db::nullValue()},
         {QStringLiteral("FO"), fornitore ? testoONull(t.soggetto) : db::nullValue()},
         {QStringLiteral("I"), decimaleONull(t.importo)},
         {QStringLiteral("IMP"), decimaleONull(t.imponibile)},
         {QStringLiteral("DIV"), interoONull(t.divisa)},
         {QStringLiteral("CAM"), decimaleONull(t.cambio)},
         {QStringLiteral("PAG"), interoONull(t.pagamento)},
         {QStringLiteral("AL"), testoONull(zeriIniziali(t.annoLiquidazione, 4))},
         {QStringLiteral("ML"), testoONull(zeriIniziali(t.meseLiquidazione, 2))},
         {QStringLiteral("NOTE"), testoONull(t.descrizione)}});
}

// ---- deleting --------------------------------------------------------------

bool PartitaDoppia::leggiRegistrazione(int codice, const QString& colonne,
                                       const std::function<void(const db::Query&, db::Transaction&)>& leggi)
{
    auto transaction = db::Transaction::startReadOnly(sessione().IBDatabase1());
    db::Query riga(*transaction, QStringLiteral("SELECT ") + colonne + QStringLiteral(" FROM PNOTA WHERE CODICEINTERNO = :K"));
    riga.setParam(QStringLiteral("K"), int64_t(codice));
    if (!riga.open()) {
        messages().warning(testi_partita::inUso);
        return false;
    }
    leggi(riga, *transaction);
    return true;
}

bool PartitaDoppia::elimina(int codice)
{
    if (!verificaModificabile(codice, false))
        return false;
    db::Transaction& transazione = sessione().IBTransaction1();
    QString tipo;
    QString registro;
    int protocollo = 0;
    int ultimo = 0;
    bool incasso = false;
    const bool letta = leggiRegistrazione(codice, QStringLiteral("TIPOREGISTROIVA, NREGISTROIVA, NPROTOCOLLO, "
                                                                 "DATAREGISTRAZIONE, CODICECLIENTE, NDOCUMENTO, DATADOCUMENTO"),
                                          [&](const db::Query& riga, db::Transaction& transaction) {
        tipo = testoCampo(riga.field(0)).trimmed();
        registro = riga.field(1).isNull() || riga.field(1).asInt() == 0 ? QString() : riga.field(1).asString();
        protocollo = riga.field(2).isNull() ? 0 : riga.field(2).asInt();
        const QDate data = riga.field(3).asDate();
        if (!tipo.isEmpty() && !registro.isEmpty()) {
            ultimo = db::Query::selectValue(transaction,
                                            QStringLiteral("SELECT MAX(NPROTOCOLLO) FROM PNOTA WHERE TIPOREGISTROIVA = :T "
                                                           "AND NREGISTROIVA = :N AND DATAREGISTRAZIONE BETWEEN :A AND :B"),
                                            {{QStringLiteral("T"), tipo}, {QStringLiteral("N"), interoONull(registro)},
                                             {QStringLiteral("A"), QDate(data.year(), 1, 1)},
                                             {QStringLiteral("B"), QDate(data.year(), 12, 31)}})
                         .toInt();
        }
        incasso = !testoCampo(riga.field(4)).isEmpty() && !testoCampo(riga.field(5)).isEmpty() && !riga.field(6).isNull() &&
                  tipo.isEmpty();
    });
    if (!letta)
        return false;
    const bool conProtocollo = !tipo.isEmpty() && !registro.isEmpty() && protocollo > 0;
    const bool decrementa = conProtocollo && protocollo == ultimo;
    QString domanda = QStringLiteral("Confermare l'eliminazione della registrazione?");
    if (conProtocollo && !decrementa)
        domanda = QStringLiteral("Attenzione\r\rQuesta registrazione non è l'ultima nella sequenza dei protocolli: "
                                 "rimarrà un \"buco\" che dovrà essere recuperato \rmanualmente. Se questo non verrà "
                                 "fatto, ci sarà un'anomalia bloccante in fase di produzione registri IVA\r\r") +
                  domanda;
    else if (decrementa)
        domanda = QStringLiteral("Attenzione: verrà decrementato il progressivo N. Protocollo nel registro corrente\r\r") +
                  domanda;
    if (!messages().askYesNo(domanda))
        return false;

    bool aggiornaScadenzario = false;
    if (incasso) {
        auto transaction = db::Transaction::startReadOnly(sessione().IBDatabase1());
        aggiornaScadenzario = db::Query::selectValue(*transaction,
                                                     QStringLiteral("SELECT FIRST 1 1 FROM SCADCLI WHERE ID_CONTABILIZZATO "
                                                                    "= :K AND PAGATO = 1 AND CONTABILIZZATO = 1"),
                                                     {{QStringLiteral("K"), int64_t(codice)}})
                                  .isValid();
    }

    QString fase = QStringLiteral("Errore interno durante l'eliminazione:\r");
    try {
        transazione.ensureStarted();
        db::Query::exec(transazione, QStringLiteral("DELETE FROM PNOTAMOV WHERE CODICEREGISTRAZIONE = :K"),
                        {{QStringLiteral("K"), int64_t(codice)}});
        db::Query::exec(transazione, QStringLiteral("DELETE FROM PNOTA WHERE CODICEINTERNO = :K"),
                        {{QStringLiteral("K"), int64_t(codice)}});
        if (decrementa) {
            fase = QStringLiteral("Errore interno durante l'aggiornamento del numero protocollo:\r");
            db::Query::exec(transazione,
                            QStringLiteral("UPDATE REGIVA SET NUMEROULTIMOPROTOCOLLO = NUMEROULTIMOPROTOCOLLO - 1 WHERE "
                                           "CODICE = :T AND NUMERO = :N"),
                            {{QStringLiteral("T"), tipo}, {QStringLiteral("N"), interoONull(registro)}});
        }
        transazione.commitRetaining();
    } catch (const db::DbError& error) {
        // what was deleted is undone now, so no later commit can keep it
        if (transazione.isActive())
            transazione.rollbackRetaining();
        messages().error(fase + error.message());
        return false;
    }

    if (aggiornaScadenzario && messages().askYesNo(QStringLiteral("Aggiornare lo scadenzario?"))) {
        try {
            db::Transaction separata(sessione().IBDatabase1());
            separata.start();
            db::Query::exec(separata,
                            QStringLiteral("UPDATE SCADCLI SET PAGATO = 0, CONTABILIZZATO = 0, ID_CONTABILIZZATO = NULL "
                                           "WHERE ID_CONTABILIZZATO = :K AND PAGATO = 1 AND CONTABILIZZATO = 1"),
                            {{QStringLiteral("K"), int64_t(codice)}});
            separata.commit();
        } catch (const db::DbError& error) {
            messages().warning(QStringLiteral("Errore durante l'aggiornamento dello scadenzario:\r") + error.message());
        }
    }
    return true;
}

// ---- customs-bill transfer -----------------------------------------------------

std::optional<int> PartitaDoppia::giroBollaDoganale(int codice)
{
    if (!verificaModificabile(codice, false))
        return std::nullopt;
    const QString causaleBolle = sessione().ValoreTabX(QStringLiteral("CausaleBolleDoga"), false).trimmed();
    const QString causaleGiro = sessione().ValoreTabX(QStringLiteral("CausaleGiroBolleDoga"), false).trimmed();
    if (causaleBolle.isEmpty() || causaleGiro.isEmpty()) {
        messages().warning(QStringLiteral("Mancano le impostazioni di parametrizzazione"));
        return std::nullopt;
    }
    TPNota bolla;
    const bool letta = leggiRegistrazione(codice, QStringLiteral("DATAREGISTRAZIONE, ESERCIZIO, CAUSALE, NDOCUMENTO, "
                                                                 "DATADOCUMENTO, IMPORTO, NRIGABOLLATO, NUMEROPARTITA"),
                                          [&](const db::Query& riga, db::Transaction&) {
        bolla.DATAREGISTRAZIONE = riga.field(0).asDate();
        bolla.ESERCIZIO = testoCampo(riga.field(1));
        bolla.CAUSALE = testoCampo(riga.field(2));
        bolla.NDOCUMENTO = testoCampo(riga.field(3));
        bolla.DATADOCUMENTO = riga.field(4).asDate();
        bolla.IMPORTO = riga.field(5).asDouble();
        bolla.NRIGABOLLATO = riga.field(6).isNull() ? 0 : riga.field(6).asInt();
        bolla.NUMEROPARTITA = testoCampo(riga.field(7));
    });
    if (!letta)
        return std::nullopt;
    if (bolla.CAUSALE != causaleBolle) {
        messages().warning(QStringLiteral("La registrazione corrente non è compatibile con la causale parametrizzata per le "
                                          "bolle doganali"));
        return std::nullopt;
    }
    {
        auto transaction = db::Transaction::startReadOnly(sessione().IBDatabase1());
        QString sql = QStringLiteral("SELECT FIRST 1 NREGISTRAZIONE FROM PNOTA WHERE DATAREGISTRAZIONE = :D AND CAUSALE = :C "
                                     "AND IMPORTO = :I");
        if (!bolla.NDOCUMENTO.isEmpty())
            sql += QStringLiteral(" AND DESCRIZIONESUPPLEMENTARE CONTAINING :ND");
        db::Query esistente(*transaction, sql);
        esistente.setParam(QStringLiteral("D"), bolla.DATAREGISTRAZIONE);
        esistente.setParam(QStringLiteral("C"), interoONull(causaleGiro));
        esistente.setParam(QStringLiteral("I"), bolla.IMPORTO);
        if (!bolla.NDOCUMENTO.isEmpty())
            esistente.setParam(QStringLiteral("ND"), bolla.NDOCUMENTO);
        if (esistente.open()) {
            messages().warning(QStringLiteral("Attenzione: è già presente il giro conto\r(NRegistrazione: ") +
                               esistente.field(0).asString() + QStringLiteral(")"));
            return std::nullopt;
        }
    }
    if (!messages().askYesNo(QStringLiteral("Confermare il giro bolla doganale?\r(Verranno girati solo i primi 2 movimenti "
                                            "della registrazione)")))
        return std::nullopt;

    TMovimenti movimenti;
    contabilita_.OttieniMovimentiPNota(QString::number(codice), movimenti);
    TRegistrazione giro;
    TDataModuleContabF::ResetPNota(giro.PNota);
    giro.PNota.DATAREGISTRAZIONE = bolla.DATAREGISTRAZIONE;
    giro.PNota.ESERCIZIO = bolla.ESERCIZIO;
    giro.PNota.CAUSALE = causaleGiro;
    giro.PNota.DESCRIZIONESUPPLEMENTARE = bolla.NDOCUMENTO.isEmpty() || !bolla.DATADOCUMENTO.isValid()
        ? QStringLiteral("GCTO DDT.DOG.")
        : QStringLiteral("GCTO DDT.DOG. ") + bolla.NDOCUMENTO + QStringLiteral(" ") +
              bolla.DATADOCUMENTO.toString(QStringLiteral("dd/MM/yy"));
    giro.PNota.IMPORTO = bolla.IMPORTO;
    giro.PNota.NRIGABOLLATO = bolla.NRIGABOLLATO;
    giro.PNota.NUMEROPARTITA = bolla.NUMEROPARTITA;
    for (const TPNotaMov& movimento : movimenti) {
        if (movimento.movimentoIva())
            continue;
        if (giro.Movimenti.size() == 2)
            break;
        TDataModuleContabF::AggiungiMovimento(giro.Movimenti, movimento.CONTO,
                                              movimento.DAREAVERE == QLatin1String("A") ? QStringLiteral("D") : QStringLiteral("A"),
                                              movimento.IMPORTOTOTALE);
    }
    try {
        TScriviDBRegistrazione scrittore(sessione().IBTransaction1(), contabilita_);
        scrittore.ScriviRegistrazione(giro);
    } catch (const ErroreOperazione& errore) {
        messages().error(QStringLiteral("Errore interno durante il salvataggio della registrazione:\r") + errore.message());
        return std::nullopt;
    }
    messages().information(QStringLiteral("Giro effettuato"));
    return giro.PNota.CODICEINTERNO;
}
