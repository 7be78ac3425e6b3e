#include "accounting/core/mostrapartitario.h"

#include <QSaveFile>

#include "common/errors.h"
#include "common/libreriacaricata.h"
#include "common/librerie.h"
#include "common/formatoitaliano.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "session/core/tabxform.h"

namespace {

db::ParamValue interoONull(int32_t valore)
{
    return valore == 0 ? db::nullValue() : db::ParamValue(int64_t(valore));
}

db::ParamValue dataONull(const QDate& data)
{
    return data.isValid() ? db::ParamValue(data) : db::nullValue();
}

db::ParamValue importoONull(double valore)
{
    return valore > 0 ? db::ParamValue(valore) : db::nullValue();
}

} // namespace

TMostraPartitario::TMostraPartitario(TTabXForm& sessione)
    : sessione_(sessione)
{
}

TMostraPartitario::~TMostraPartitario()
{
    try {
        CancellaSessione();
    } catch (...) {
        // the rows of a session left behind go with a later one
    }
}

void TMostraPartitario::CancellaSessione()
{
    if (codice_ == 0)
        return;
    db::Transaction cancellazione(sessione_.IBDatabase1());
    try {
        cancellazione.start();
        db::Query::exec(cancellazione, QStringLiteral("DELETE FROM PARTITARI WHERE CODICESESSIONE = :S OR CODICESESSIONE <= :S - 500"),
                        {{QStringLiteral("S"), int64_t(codice_)}});
        cancellazione.commit();
    } catch (const db::DbError& errore) {
        if (cancellazione.isActive())
            cancellazione.rollback();
        throw ErroreOperazione(QStringLiteral("Errore durante l'azzeramento della sessione\r") + errore.message());
    }
    codice_ = 0;
}

void TMostraPartitario::CalcolaEScrivi(const QString& conto)
{
    CancellaSessione();
    partitario_.reset();
    partitario_.Conto = conto;
    codice_ = sessione_.ValoreGeneratore(QStringLiteral("SESSIONE_PARTITARI_COUNTER")).toInt();
    TCalcolaPartitario calcolo(sessione_.IBDatabase1());
    calcolo.DataInizio = DataInizio;
    calcolo.DataFine = DataFine;
    calcolo.TotaliIniziali = TotaliIniziali;
    if (Avanzamento)
        calcolo.Avanzamento = [this](int percentuale) { Avanzamento(QStringLiteral("Calcolo partitario in corso"), percentuale); };
    db::Transaction scrittura(sessione_.IBDatabase1());
    try {
        scrittura.start();
        db::Query inserimento(scrittura, QStringLiteral(
            "INSERT INTO PARTITARI (CODICESESSIONE, NRIGA, DATAREGISTRAZIONE, NREGISTRAZIONE, CAUSALE, DESCRIZIONESUPPLEMENTARE, DARE, "
            "AVERE, CONTROPARTITA, DESCRIZIONEOPERAZIONE, NPROTOCOLLO, SALDOPROG, CODICEINTERNOREG, DATADOCUMENTO, NUMERODOCUMENTO) "
            "VALUES (:S, :N, :DATA, :NREG, :CAUSALE, :DESCR, :DARE, :AVERE, :CONTRO, :OPERAZIONE, :PROT, :SALDO, :REG, :DATADOC, :NUMDOC)"));
        // the parameters by position: a million lines need no name lookups
        enum Parametro { S, N, DATA, NREG, CAUSALE, DESCR, DARE, AVERE, CONTRO, OPERAZIONE, PROT, SALDO, REG, DATADOC, NUMDOC, Quanti };
        const char* const nomi[Quanti] = {"S", "N", "DATA", "NREG", "CAUSALE", "DESCR", "DARE", "AVERE", "CONTRO", "OPERAZIONE", "PROT",
                                          "SALDO", "REG", "DATADOC", "NUMDOC"};
        int indice[Quanti];
        for (int i = 0; i < Quanti; ++i)
            indice[i] = inserimento.paramIndex(QString::fromLatin1(nomi[i]));
        inserimento.setParam(indice[S], int64_t(codice_));
        int64_t nriga = 0;
        calcolo.Calcola(partitario_, [&](const TPartitario_Riga& r) {
            inserimento.setParam(indice[N], ++nriga);
            inserimento.setParam(indice[DATA], dataONull(r.DataRegistrazione));
            inserimento.setParam(indice[NREG], interoONull(r.NRegistrazione));
            inserimento.setParam(indice[CAUSALE], db::textOrNull(r.Causale));
            inserimento.setParam(indice[DESCR], db::textOrNull(r.DescrizioneSupplementare));
            inserimento.setParam(indice[DARE], importoONull(r.Dare));
            inserimento.setParam(indice[AVERE], importoONull(r.Avere));
            inserimento.setParam(indice[CONTRO], db::textOrNull(r.ControPartita));
            inserimento.setParam(indice[OPERAZIONE], db::textOrNull(r.DescrizioneOperazione));
            inserimento.setParam(indice[PROT], interoONull(r.NProtocollo));
            inserimento.setParam(indice[SALDO], r.SaldoProg);
            inserimento.setParam(indice[REG], interoONull(r.CodiceInternoReg));
            inserimento.setParam(indice[DATADOC], dataONull(r.DataDocumento));
            inserimento.setParam(indice[NUMDOC], db::textOrNull(r.NumeroDocumento));
            inserimento.execute();
        });
        scrittura.commit();
    } catch (const db::DbError& errore) {
        if (scrittura.isActive())
            scrittura.rollback();
        throw ErroreOperazione(QStringLiteral("Errore durante la composizione del partitario\r") + errore.message());
    }
}

TPartitario TMostraPartitario::LeggiPartitario() const
{
    TPartitario copia = partitario_;
    copia.Righe.clear();
    if (codice_ == 0)
        return copia;
    auto lettura = db::Transaction::startReadOnly(sessione_.IBDatabase1());
    db::Query righe(*lettura, QStringLiteral("SELECT CODICEINTERNOREG, DATAREGISTRAZIONE, NREGISTRAZIONE, CAUSALE, DESCRIZIONESUPPLEMENTARE, "
                                             "DARE, AVERE, SALDOPROG, CONTROPARTITA, DESCRIZIONEOPERAZIONE, NPROTOCOLLO, DATADOCUMENTO, "
                                             "NUMERODOCUMENTO FROM PARTITARI WHERE CODICESESSIONE = :S ORDER BY NRIGA"));
    righe.setParam(QStringLiteral("S"), int64_t(codice_));
    righe.execute();
    while (righe.next()) {
        TPartitario_Riga r;
        r.CodiceInternoReg = righe.field(0).asInt();
        r.DataRegistrazione = righe.field(1).asDate();
        r.NRegistrazione = righe.field(2).asInt();
        r.Causale = righe.field(3).asString();
        r.DescrizioneSupplementare = righe.field(4).asString();
        r.Dare = righe.field(5).asDouble();
        r.Avere = righe.field(6).asDouble();
        r.SaldoProg = righe.field(7).asDouble();
        r.ControPartita = righe.field(8).asString();
        r.DescrizioneOperazione = righe.field(9).asString();
        r.NProtocollo = righe.field(10).asInt();
        r.DataDocumento = righe.field(11).asDate();
        r.NumeroDocumento = righe.field(12).asString();
        copia.Righe.push_back(std::move(r));
    }
    return copia;
}

void TMostraPartitario::ImpostaOrdinamento(int situazione, db::Transaction& transazione)
{
    transazione.ensureStarted();
    const std::initializer_list<std::pair<QString, db::ParamValue>> condizioni = {
        {QStringLiteral("S"), int64_t(situazione)}, {QStringLiteral("U"), int64_t(sessione_.GetNumUser())}};
    db::Query::exec(transazione, QStringLiteral("UPDATE STOASP1 SET ORDINAMENTO = NULL WHERE CODICEPROGETTO = 519 AND CODICESITUAZIONE = :S "
                                                "AND CODICEUTENTE = :U"),
                    condizioni);
    db::Query::exec(transazione, QStringLiteral("UPDATE STOASP1 SET ORDINAMENTO = 10 WHERE CODICEPROGETTO = 519 AND CODICESITUAZIONE = :S "
                                                "AND CODICEUTENTE = :U AND NOMECAMPO = 'NRIGA'"),
                    condizioni);
    transazione.commitRetaining();
}

struct EsportazioneCsvPartitario::Impl {
    QSaveFile file;
    QByteArray blocco;
};

EsportazioneCsvPartitario::EsportazioneCsvPartitario(const QString& percorso)
    : d(std::make_unique<Impl>())
{
    d->file.setFileName(percorso);
}

EsportazioneCsvPartitario::~EsportazioneCsvPartitario() = default;

QString EsportazioneCsvPartitario::intestazione()
{
    return QStringLiteral("CodiceInternoReg;DataRegistrazione;NRegistrazione;Causale;DescrizioneSupplementare;Dare;Avere;SaldoProg;"
                          "ControPartita;DescrizioneOperazione;NProtocollo;DataDocumento;NumeroDocumento");
}

QString EsportazioneCsvPartitario::testo(const TPartitario_Riga& r)
{
    auto importo = [](double v) { return QString::number(v, 'g', 15).replace(u'.', u','); };
    return QStringList{QString::number(r.CodiceInternoReg),
                       formato_italiano::data(r.DataRegistrazione),
                       QString::number(r.NRegistrazione),
                       r.Causale,
                       r.DescrizioneSupplementare,
                       importo(r.Dare),
                       importo(r.Avere),
                       importo(r.SaldoProg),
                       r.ControPartita,
                       r.DescrizioneOperazione,
                       r.NProtocollo == 0 ? QString() : QString::number(r.NProtocollo),
                       formato_italiano::data(r.DataDocumento),
                       r.NumeroDocumento}
        .join(u';');
}

bool EsportazioneCsvPartitario::apri()
{
    if (!d->file.open(QIODevice::WriteOnly))
        return false;
    d->blocco = intestazione().toUtf8() + "\r\n";
    return true;
}

void EsportazioneCsvPartitario::riga(const TPartitario_Riga& r)
{
    d->blocco += testo(r).toUtf8();
    d->blocco += "\r\n";
    if (d->blocco.size() > (1 << 20)) {
        d->file.write(d->blocco);
        d->blocco.clear();
    }
}

bool EsportazioneCsvPartitario::chiudi()
{
    d->file.write(d->blocco);
    d->blocco.clear();
    return d->file.commit();
}

QString EsportazioneCsvPartitario::convertiInFoglio(const QString& fileCsv, const QString& fileXls)
{
    const QString nome = QString::fromLatin1(librerie::Marvex.nomeFile);
    QString motivo;
    LibreriaCaricata libreria(librerie::percorso(librerie::Marvex));
    using Converti = int (*)(const char*, const char*, const char*, const char*);
    auto converti = reinterpret_cast<Converti>(libreria.simbolo("CSVToXLSNum"));
    if (!libreria.caricata())
        motivo = QStringLiteral("File \"%1\" mancante").arg(nome);
    else if (!converti)
        motivo = QStringLiteral("Funzione \"CSVToXLSNum\" non trovata nel file \"%1\"").arg(nome);
    else if (converti(fileCsv.toUtf8().constData(), fileXls.toUtf8().constData(), ";", kColonneNumeriche) != 1)
        motivo = QStringLiteral("Impossibile effettuare la conversione del file CSV in Excel");
    if (motivo.isEmpty())
        return {};
    return QStringLiteral("Impossibile effettuare la conversione del file CSV \"%1\" nel file XLS \"%2\":\r").arg(fileCsv, fileXls) + motivo;
}
