#include "accounting/core/ritenuteacconto.h"

#include <cmath>

#include "accounting/core/datamodulecontabf.h"
#include "common/arrotonda.h"
#include "common/errors.h"
#include "common/formatoitaliano.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "session/core/messageservice.h"
#include "session/core/tabxform.h"

namespace {

bool diversi(double a, double b)
{
    return std::abs(a - b) >= 0.005;
}

QString importoTestuale(double valore)
{
    return QString::number(valore, 'f', 2).replace(u'.', u',');
}

QString dataTestuale(const QDate& data)
{
    return data.isValid() ? formato_italiano::data(data) : QString();
}

db::ParamValue dataONull(const QDate& data)
{
    return data.isValid() ? db::ParamValue(data) : db::nullValue();
}

} // namespace

const QStringList& TFattRa::colonne()
{
    static const QStringList nomi{"ID", "DATAFATTURA", "NUMEROFATTURA", "FORNITORE", "RATA", "COMPENSI", "IVA", "RIMBORSI",
                                  "TOTALEFATTURA", "ALTRESOMMENONSOGG", "PERCDAASSARITENUTA", "IMPONIBILEIRPEF", "PERCRITENUTA",
                                  "IMPORTORITENUTA", "COMPENSONETTO", "IMPORTODAPAGARE", "DATAPAGAMENTO", "DATASCADENZAVERS",
                                  "PERCENSARCO", "IMPORTOENASARCO", "SCADENZAENASARCO", "GIRORITENUTA"};
    return nomi;
}

const QStringList& TFattRa::colonneImporti()
{
    static const QStringList nomi{"COMPENSI", "IVA", "RIMBORSI", "TOTALEFATTURA", "ALTRESOMMENONSOGG", "PERCDAASSARITENUTA",
                                  "IMPONIBILEIRPEF", "PERCRITENUTA", "IMPORTORITENUTA", "COMPENSONETTO", "IMPORTODAPAGARE",
                                  "PERCENSARCO", "IMPORTOENASARCO"};
    return nomi;
}

QStringList TFattRa::valoriTestuali() const
{
    return {QString::number(ID), dataTestuale(DATAFATTURA), NUMEROFATTURA, FORNITORE, QString::number(RATA),
            importoTestuale(COMPENSI), importoTestuale(IVA), importoTestuale(RIMBORSI), importoTestuale(TOTALEFATTURA),
            importoTestuale(ALTRESOMMENONSOGG), importoTestuale(PERCDAASSARITENUTA), importoTestuale(IMPONIBILEIRPEF),
            importoTestuale(PERCRITENUTA), importoTestuale(IMPORTORITENUTA), importoTestuale(COMPENSONETTO),
            importoTestuale(IMPORTODAPAGARE), dataTestuale(DATAPAGAMENTO), dataTestuale(DATASCADENZAVERS),
            importoTestuale(PERCENSARCO), importoTestuale(IMPORTOENASARCO), dataTestuale(SCADENZAENASARCO),
            GIRORITENUTA == 0 ? QString() : QString::number(GIRORITENUTA)};
}

TFattRa TFattRa::daRiga(const db::Query& riga)
{
    auto campo = [&](const char* nome) { return riga.field(QString::fromLatin1(nome)); };
    auto intero = [&](const char* nome) { return campo(nome).isNull() ? 0 : campo(nome).asInt(); };
    auto importo = [&](const char* nome) { return campo(nome).isNull() ? 0.0 : campo(nome).asDouble(); };
    auto data = [&](const char* nome) { return campo(nome).isNull() ? QDate() : campo(nome).asDate(); };
    TFattRa f;
    f.ID = intero("ID");
    f.DATAFATTURA = data("DATAFATTURA");
    f.NUMEROFATTURA = campo("NUMEROFATTURA").asString();
    f.FORNITORE = campo("FORNITORE").asString();
    f.RATA = intero("RATA");
    f.COMPENSI = importo("COMPENSI");
    f.IVA = importo("IVA");
    f.RIMBORSI = importo("RIMBORSI");
    f.TOTALEFATTURA = importo("TOTALEFATTURA");
    f.ALTRESOMMENONSOGG = importo("ALTRESOMMENONSOGG");
    f.PERCDAASSARITENUTA = importo("PERCDAASSARITENUTA");
    f.IMPONIBILEIRPEF = importo("IMPONIBILEIRPEF");
    f.PERCRITENUTA = importo("PERCRITENUTA");
    f.IMPORTORITENUTA = importo("IMPORTORITENUTA");
    f.COMPENSONETTO = importo("COMPENSONETTO");
    f.IMPORTODAPAGARE = importo("IMPORTODAPAGARE");
    f.DATAPAGAMENTO = data("DATAPAGAMENTO");
    f.DATASCADENZAVERS = data("DATASCADENZAVERS");
    f.PERCENSARCO = importo("PERCENSARCO");
    f.IMPORTOENASARCO = importo("IMPORTOENASARCO");
    f.SCADENZAENASARCO = data("SCADENZAENASARCO");
    f.GIRORITENUTA = intero("GIRORITENUTA");
    return f;
}

TRitenuteAcconto::TRitenuteAcconto(TDataModuleContabF& contabilita)
    : contabilita_(contabilita)
{
}

void TRitenuteAcconto::ResetFattRa(TFattRa& fattRa)
{
    fattRa = TFattRa();
}

QDate TRitenuteAcconto::DataScadenzaVersamento(const QDate& data)
{
    const QDate meseDopo = data.addMonths(1);
    return QDate(meseDopo.year(), meseDopo.month(), 16);
}

QDate TRitenuteAcconto::DataScadenzaEnasarco(const QDate& data)
{
    const int trimestre = (data.month() - 1) / 3;
    if (trimestre == 3)
        return QDate(data.year() + 1, 2, 20);
    return QDate(data.year(), 5 + 3 * trimestre, 20);
}

// The yearly ceiling is on the fees of a calendar year: the contributions
// of the invoices of that year count, whenever they fall due (a December
// invoice's contribution, due in February, is the old year's).
double TRitenuteAcconto::EnasarcoDellAnno(const QString& fornitore, int32_t idEscluso, int anno)
{
    auto lettura = db::Transaction::startReadOnly(contabilita_.sessione().IBDatabase1());
    return db::Query::selectValue(*lettura,
                                  QStringLiteral("SELECT COALESCE(SUM(IMPORTOENASARCO), 0) FROM FATTRA WHERE FORNITORE = :F AND "
                                                 "ID <> :ID AND DATAFATTURA BETWEEN :INIZIO AND :FINE"),
                                  {{QStringLiteral("F"), fornitore},
                                   {QStringLiteral("ID"), int64_t(idEscluso)},
                                   {QStringLiteral("INIZIO"), QDate(anno, 1, 1)},
                                   {QStringLiteral("FINE"), QDate(anno, 12, 31)}})
        .toDouble();
}

void TRitenuteAcconto::Calcola(TFattRa& f, bool interattivo)
{
    MessageService& messaggi = contabilita_.sessione().messages();
    // a stored amount against the computed one
    auto conferma = [&](double& memorizzato, double calcolato, const QString& domanda) {
        if (memorizzato == 0 || !diversi(memorizzato, calcolato) || !interattivo || messaggi.askYesNo(domanda))
            memorizzato = calcolato;
    };
    f.TOTALEFATTURA = f.COMPENSI + f.IVA + f.RIMBORSI;
    f.IMPONIBILEIRPEF = f.PERCDAASSARITENUTA != 0
        ? ArrotondaAlCentesimoBancario((f.COMPENSI - f.ALTRESOMMENONSOGG) / 100.0 * f.PERCDAASSARITENUTA)
        : 0.0;
    conferma(f.IMPORTORITENUTA, ArrotondaAlCentesimoBancario(f.IMPONIBILEIRPEF / 100.0 * f.PERCRITENUTA),
             QStringLiteral("Attenzione: l'importo della ritenuta calcolato è diverso dal valore memorizzato. Ricalcolo l'importo memorizzato?"));
    f.COMPENSONETTO = f.COMPENSI - f.IMPORTORITENUTA;
    f.DATASCADENZAVERS = f.DATAPAGAMENTO.isValid() ? DataScadenzaVersamento(f.DATAPAGAMENTO) : QDate();
    if (f.PERCENSARCO == 0)
        f.SCADENZAENASARCO = QDate();
    else if (!f.SCADENZAENASARCO.isValid() && f.DATAFATTURA.isValid())
        f.SCADENZAENASARCO = DataScadenzaEnasarco(f.DATAFATTURA);

    double enasarco = ArrotondaAlCentesimoBancario(f.COMPENSI / 100.0 * f.PERCENSARCO);
    const double giaNellAnno = f.DATAFATTURA.isValid() ? EnasarcoDellAnno(f.FORNITORE, f.ID, f.DATAFATTURA.year()) : 0.0;
    auto lettura = db::Transaction::startReadOnly(contabilita_.sessione().IBDatabase1());
    db::Query massimale(*lettura, QStringLiteral("SELECT B.CODICE, B.MAXIMPENASARCO FROM FORNRA A LEFT JOIN CAURITA B ON "
                                                 "A.CAUSALERITENUTA = B.CODICE WHERE A.CODICE = :F"));
    massimale.setParam(QStringLiteral("F"), f.FORNITORE);
    if (massimale.open() && !massimale.field(0).isNull()) {
        const double tetto = massimale.field(1).isNull() ? 0.0 : massimale.field(1).asDouble();
        if (diversi(giaNellAnno + enasarco, tetto) && giaNellAnno + enasarco > tetto) {
            messaggi.warning(QStringLiteral("Attenzione: massimale ENASARCO superato. Verrà impostato un importo ENASARCO pari alla parte restante"));
            enasarco = std::max(0.0, ArrotondaAlCentesimoBancario(tetto - giaNellAnno));
        }
        conferma(f.IMPORTOENASARCO, enasarco,
                 QStringLiteral("Attenzione: l'importo ENASARCO calcolato è diverso dal valore memorizzato. Ricalcolo l'importo memorizzato?"));
        if (f.IMPORTOENASARCO == 0)
            f.PERCENSARCO = 0;
    } else if (f.IMPORTOENASARCO != 0) {
        messaggi.warning(QStringLiteral("Attenzione: impossibile determinare massimale ENASARCO. Verrà impostato importo ENASARCO a zero"));
        f.IMPORTOENASARCO = 0;
    }
    // what is actually paid: the agent's ENASARCO share is kept back with
    // the withheld tax
    f.IMPORTODAPAGARE = f.COMPENSONETTO + f.IVA + f.RIMBORSI - f.IMPORTOENASARCO;
}

void TRitenuteAcconto::ScriviFattRa(TFattRa& f, db::Transaction& transazione)
{
    const int32_t idPrima = f.ID;
    try {
        if (f.ID == 0)
            f.ID = static_cast<int32_t>(db::Query::selectValue(transazione, QStringLiteral("SELECT GEN_ID(IDFATTRACOUNTER, 1) FROM RDB$DATABASE"))
                                            .toLongLong());
        QStringList segnaposti;
        for (const QString& colonna : TFattRa::colonne())
            segnaposti << u':' + colonna;
        db::Query scrittura(transazione, QStringLiteral("UPDATE OR INSERT INTO FATTRA (") + TFattRa::colonne().join(QStringLiteral(", ")) +
                                             QStringLiteral(") VALUES (") + segnaposti.join(QStringLiteral(", ")) +
                                             QStringLiteral(") MATCHING (ID)"));
        scrittura.setParam(QStringLiteral("ID"), int64_t(f.ID));
        scrittura.setParam(QStringLiteral("DATAFATTURA"), dataONull(f.DATAFATTURA));
        scrittura.setParam(QStringLiteral("NUMEROFATTURA"), f.NUMEROFATTURA);
        scrittura.setParam(QStringLiteral("FORNITORE"), f.FORNITORE);
        scrittura.setParam(QStringLiteral("RATA"), int64_t(f.RATA));
        const std::pair<const char*, double> importi[] = {
            {"COMPENSI", f.COMPENSI}, {"IVA", f.IVA}, {"RIMBORSI", f.RIMBORSI}, {"TOTALEFATTURA", f.TOTALEFATTURA},
            {"ALTRESOMMENONSOGG", f.ALTRESOMMENONSOGG}, {"PERCDAASSARITENUTA", f.PERCDAASSARITENUTA},
            {"IMPONIBILEIRPEF", f.IMPONIBILEIRPEF}, {"PERCRITENUTA", f.PERCRITENUTA}, {"IMPORTORITENUTA", f.IMPORTORITENUTA},
            {"COMPENSONETTO", f.COMPENSONETTO}, {"IMPORTODAPAGARE", f.IMPORTODAPAGARE}, {"PERCENSARCO", f.PERCENSARCO},
            {"IMPORTOENASARCO", f.IMPORTOENASARCO}};
        for (const auto& [nome, valore] : importi)
            scrittura.setParam(QString::fromLatin1(nome), valore);
        scrittura.setParam(QStringLiteral("DATAPAGAMENTO"), dataONull(f.DATAPAGAMENTO));
        scrittura.setParam(QStringLiteral("DATASCADENZAVERS"), dataONull(f.DATASCADENZAVERS));
        scrittura.setParam(QStringLiteral("SCADENZAENASARCO"), dataONull(f.SCADENZAENASARCO));
        scrittura.setParam(QStringLiteral("GIRORITENUTA"), f.GIRORITENUTA == 0 ? db::nullValue() : db::ParamValue(int64_t(f.GIRORITENUTA)));
        scrittura.execute();
        transazione.commitRetaining();
    } catch (const db::DbError& errore) {
        f.ID = idPrima;
        throw ErroreOperazione(QStringLiteral("Inserimento/Salvataggio ritenuta d'acconto fallito:\r") + errore.message());
    }
}

bool TRitenuteAcconto::EsisteFattRa(const QString& numeroFattura, const QString& fornitore, const QDate& dataFattura)
{
    auto lettura = db::Transaction::startReadOnly(contabilita_.sessione().IBDatabase1());
    return db::Query::selectValue(*lettura, QStringLiteral("SELECT COUNT(*) FROM FATTRA WHERE DATAFATTURA = :D AND NUMEROFATTURA = :N "
                                                           "AND FORNITORE = :F"),
                                  {{QStringLiteral("D"), dataONull(dataFattura)},
                                   {QStringLiteral("N"), numeroFattura},
                                   {QStringLiteral("F"), fornitore}})
               .toInt() > 0;
}

void TRitenuteAcconto::AggiornaPagamento(int32_t id, db::Transaction& transazione, const QDate& data)
{
    try {
        db::Query::exec(transazione, QStringLiteral("UPDATE FATTRA SET DATAPAGAMENTO = :D, DATASCADENZAVERS = :S WHERE ID = :ID"),
                        {{QStringLiteral("D"), dataONull(data)},
                         {QStringLiteral("S"), data.isValid() ? db::ParamValue(DataScadenzaVersamento(data)) : db::nullValue()},
                         {QStringLiteral("ID"), int64_t(id)}});
        transazione.commitRetaining();
    } catch (const db::DbError& errore) {
        throw ErroreOperazione(QStringLiteral("Aggiornamento record con ID ") + QString::number(id) + QStringLiteral("fallito") + u'\r' +
                               errore.message());
    }
}

std::optional<TFattRa> TRitenuteAcconto::Leggi(int32_t id)
{
    auto lettura = db::Transaction::startReadOnly(contabilita_.sessione().IBDatabase1());
    db::Query riga(*lettura, QStringLiteral("SELECT * FROM FATTRA WHERE ID = :ID"));
    riga.setParam(QStringLiteral("ID"), int64_t(id));
    if (!riga.open())
        return std::nullopt;
    return TFattRa::daRiga(riga);
}

std::optional<TRitenuteAcconto::Percentuali> TRitenuteAcconto::PercentualiDelFornitore(const QString& fornitore)
{
    auto lettura = db::Transaction::startReadOnly(contabilita_.sessione().IBDatabase1());
    db::Query q(*lettura, QStringLiteral("SELECT C.PERCIMPDAASSARIT, C.PERCENTUALERITACC, C.ENASARCO, C.PERCENASARCO FROM FORNITO A "
                                         "LEFT JOIN FORNRA B ON A.CODICE = B.CODICE LEFT JOIN CAURITA C ON B.CAUSALERITENUTA = C.CODICE "
                                         "WHERE A.CODICE = :F"));
    q.setParam(QStringLiteral("F"), fornitore);
    if (!q.open())
        return std::nullopt;
    auto numero = [&](int i) { return q.field(i).isNull() ? 0.0 : q.field(i).asDouble(); };
    Percentuali p;
    p.daAssoggettare = numero(0);
    p.ritenuta = numero(1);
    p.enasarco = numero(2) != 0 ? numero(3) : 0.0;
    return p;
}

std::optional<bool> TRitenuteAcconto::FornitoreConRitenuta(const QString& fornitore)
{
    auto lettura = db::Transaction::startReadOnly(contabilita_.sessione().IBDatabase1());
    const QVariant ritenuta = db::Query::selectValue(*lettura, QStringLiteral("SELECT COALESCE(ESISTERITENUTAACC, '0') FROM FORNITO "
                                                                              "WHERE CODICE = :C"),
                                                     {{QStringLiteral("C"), fornitore}});
    if (!ritenuta.isValid())
        return std::nullopt;
    return ritenuta.toString().trimmed().toInt() != 0;
}

std::optional<int32_t> TRitenuteAcconto::CreaDaRegistrazione(int32_t codiceInterno)
{
    TTabXForm& sessione = contabilita_.sessione();
    MessageService& messaggi = sessione.messages();
    auto lettura = db::Transaction::startReadOnly(sessione.IBDatabase1());
    db::Query testata(*lettura, QStringLiteral("SELECT CAUSALE, DATADOCUMENTO, NDOCUMENTO, CODICEFORNITORE, IMPONIBILE FROM PNOTA "
                                               "WHERE CODICEINTERNO = :C"));
    testata.setParam(QStringLiteral("C"), int64_t(codiceInterno));
    if (!testata.open()) {
        messaggi.warning(QStringLiteral("Attenzione: la registrazione selezionata è in uso da parte di un altro utente o è già stata eliminata"));
        return std::nullopt;
    }
    if (testata.field(0).isNull()) {
        messaggi.warning(QStringLiteral("Attenzione: causale non definita"));
        return std::nullopt;
    }
    if (testata.field(1).isNull()) {
        messaggi.warning(QStringLiteral("Attenzione: non è stata impostata la data della fattura"));
        return std::nullopt;
    }
    const QDate dataFattura = testata.field(1).asDate();
    const QString numero = testata.field(2).asString();
    if (numero.trimmed().isEmpty()) {
        messaggi.warning(QStringLiteral("Attenzione: non è stato impostato il numero della fattura"));
        return std::nullopt;
    }
    const QString fornitore = testata.field(3).asString();
    if (fornitore.trimmed().isEmpty()) {
        messaggi.warning(QStringLiteral("Attenzione: fornitore non definito"));
        return std::nullopt;
    }
    const double imponibile = testata.field(4).isNull() ? 0.0 : testata.field(4).asDouble();
    const std::optional<Percentuali> percentuali = PercentualiDelFornitore(fornitore);
    if (!percentuali) {
        messaggi.warning(QStringLiteral("Attenzione: il fornitore \"%1\" non è codificato").arg(fornitore));
        return std::nullopt;
    }
    const QVariant esistente = db::Query::selectValue(
        *lettura, QStringLiteral("SELECT ID FROM FATTRA WHERE DATAFATTURA = :D AND NUMEROFATTURA = :N AND FORNITORE = :F AND RATA = 1"),
        {{QStringLiteral("D"), dataFattura}, {QStringLiteral("N"), numero}, {QStringLiteral("F"), fornitore}});
    if (esistente.isValid())
        return esistente.toInt();

    // the stamp duty, the pension fund's contribution and its base, the VAT
    const QString codiceBollo = sessione.ValoreTabX(QStringLiteral("FTE_CodIVABollo"), false).trimmed();
    double bollo = 0;
    if (!codiceBollo.isEmpty())
        bollo = db::Query::selectValue(*lettura, QStringLiteral("SELECT COALESCE(SUM(IMPONIBILE), 0) FROM PNOTAMOV WHERE "
                                                                "CODICEREGISTRAZIONE = :C AND CODICEIVA = :B"),
                                       {{QStringLiteral("C"), int64_t(codiceInterno)}, {QStringLiteral("B"), codiceBollo}})
                    .toDouble();
    double contributo = 0;
    double baseContributo = 0;
    db::Query cassa(*lettura, QStringLiteral("SELECT FIRST 1 IMPORTOCONTRIBUTOCASSAPREV, IMPONIBILECASSAPREV FROM FATTURECAR WHERE "
                                             "DATADOCUMENTO = :D AND NDOCUMENTO = :N AND CODICEFORNITORE = :F"));
    cassa.setParam(QStringLiteral("D"), dataFattura);
    cassa.setParam(QStringLiteral("N"), numero);
    cassa.setParam(QStringLiteral("F"), fornitore);
    if (cassa.open()) {
        contributo = cassa.field(0).isNull() ? 0.0 : cassa.field(0).asDouble();
        baseContributo = cassa.field(1).isNull() ? 0.0 : cassa.field(1).asDouble();
    }
    const double iva = db::Query::selectValue(*lettura, QStringLiteral("SELECT COALESCE(SUM(IIF(A.DAREAVERE = 'D', A.IMPOSTA, -A.IMPOSTA)), 0) "
                                                                       "FROM PNOTAMOV A INNER JOIN CODIVA B ON A.CODICEIVA = B.CODICE "
                                                                       "WHERE A.CODICEREGISTRAZIONE = :C"),
                                              {{QStringLiteral("C"), int64_t(codiceInterno)}})
                           .toDouble();
    lettura->commit();

    TFattRa f;
    ResetFattRa(f);
    f.DATAFATTURA = dataFattura;
    f.NUMEROFATTURA = numero;
    f.FORNITORE = fornitore;
    f.RATA = 1;
    const QString metodo = sessione.ValoreTabX(QStringLiteral("MetodoComponesiRitAcc"), false).trimmed();
    f.COMPENSI = metodo.isEmpty() || metodo == QLatin1String("0") ? imponibile - bollo : metodo == QLatin1String("1") ? imponibile : 0.0;
    f.IVA = iva;
    f.RIMBORSI = bollo;
    f.ALTRESOMMENONSOGG = contributo;
    f.PERCDAASSARITENUTA = percentuali->daAssoggettare;
    f.PERCRITENUTA = percentuali->ritenuta;
    f.PERCENSARCO = percentuali->enasarco;
    if (sessione.ValoreTabX(QStringLiteral("MetodoDataPagamentoRitAcc"), false).trimmed() == QLatin1String("1"))
        f.DATAPAGAMENTO = dataFattura;
    Calcola(f, false);
    if (baseContributo != 0) {
        const double attesa = f.PERCRITENUTA / 100.0 * baseContributo;
        if (std::abs(f.IMPORTORITENUTA - attesa) > 1)
            messaggi.warning(QStringLiteral("Sospetto calcolo erato importo ritenuta (") + formato_italiano::importo(f.IMPORTORITENUTA, 2) +
                             QStringLiteral(") desunto da confronto con dati fattura originale (") + formato_italiano::importo(attesa, 2) +
                             u')');
    }
    try {
        db::Transaction& transazione = sessione.IBTransaction1();
        transazione.ensureStarted();
        ScriviFattRa(f, transazione);
    } catch (const ErroreOperazione& errore) {
        messaggi.error(QStringLiteral("Errore interno durante l'inserimento della ritenuta d'acconto.\r") + errore.message());
        return std::nullopt;
    }
    return f.ID;
}
