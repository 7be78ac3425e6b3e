#include "accounting/windows/stampapartitario.h"

#include <QDir>
#include <QFile>

#include "accounting/core/datamodulecontabf.h"
#include "common/formatoitaliano.h"
#include "db/query.h"
#include "db/transaction.h"
#include "duedates/core/stampascadenze.h"
#include "print/layoutreport.h"
#include "print/stampakzr2.h"
#include "session/core/tabxform.h"

namespace {

LayoutReport layoutPredefinito()
{
    LayoutReport layout;
    layout.titolo = QStringLiteral("Partitario");
    layout.orizzontale = true;
    layout.carattere = 8;
    // descriptions whole, wrapped in their column
    layout.tronca = false;
    layout.intestazione1 = QStringLiteral("{Intestazione1}");
    layout.intestazione2 = QStringLiteral("{Titolo}");
    layout.variabili = {{QStringLiteral("RagSoc"), QStringLiteral("Ragione sociale")},
                        {QStringLiteral("Indirizzo"), QStringLiteral("Indirizzo")},
                        {QStringLiteral("Citta"), QStringLiteral("Città")},
                        {QStringLiteral("Pi"), QStringLiteral("P.IVA")}};
    layout.colonne = {{QStringLiteral("DataRegistrazione"), 22, false, false, QStringLiteral("Data")},
                      {QStringLiteral("NRegistrazione"), 14, true, false, QStringLiteral("N.")},
                      {QStringLiteral("Causale"), 40, false, false, QStringLiteral("Causale")},
                      {QStringLiteral("DescrizioneOperazione"), 70, false, false, QStringLiteral("Descrizione")},
                      {QStringLiteral("ControPartita"), 45, false, false, QStringLiteral("Contropartita")},
                      {QStringLiteral("Dare"), 25, true, true, QStringLiteral("Dare")},
                      {QStringLiteral("Avere"), 25, true, true, QStringLiteral("Avere")},
                      {QStringLiteral("SaldoProg"), 25, true, false, QStringLiteral("Saldo")}};
    return layout;
}

QString data10(const QDate& data)
{
    return data.isValid() ? formato_italiano::data(data) : QString();
}

} // namespace

TStampaPartitario::TStampaPartitario(QWidget* proprietario, TDataModuleContabF& contabilita)
    : proprietario_(proprietario)
    , contabilita_(contabilita)
{
}

QString TStampaPartitario::fileReport() const
{
    const QString cartella = QDir(StampaScadenze::cartellaProgramma(contabilita_.sessione())).filePath(QStringLiteral("Report"));
    const QString percorso = QDir(cartella).filePath(QStringLiteral("StPartitario.LST"));
    if (!QFile::exists(percorso)) {
        QDir().mkpath(cartella);
        layoutPredefinito().scrivi(percorso);
    }
    return percorso;
}

void TStampaPartitario::componi(const TPartitario& p, TStKZRStampa2& stampa) const
{
    TTabXForm& sessione = contabilita_.sessione();
    stampa.fileReport = fileReport();
    stampa.cartellaTemporanea = sessione.GetV(QStringLiteral("TabTempDir"));
    stampa.titolo = QStringLiteral("Stampa Partitario");
    QString riga1;
    QString riga2;
    contabilita_.LeggiIntestazioneStampa(5, riga1, riga2);
    stampa.aggiungiCostanteTesto(QStringLiteral("Intestazione1"), 120, riga1);
    stampa.aggiungiCostanteTesto(QStringLiteral("Intestazione2"), 120, riga2);
    stampa.aggiungiCostanteTesto(QStringLiteral("TipoReport"), 1, QString::number(TipoReport + 1));
    stampa.aggiungiCostanteTesto(QStringLiteral("TipoNumero"), 1, QString::number(TipoNumero + 1));
    stampa.aggiungiCostanteTesto(QStringLiteral("SaldoProgressivo"), 1, SaldoProgressivo ? QStringLiteral("1") : QStringLiteral("0"));
    QString codice = p.Conto;
    QString descrizioneConto;
    contabilita_.DecodificaConto(codice, descrizioneConto);
    QString titolo = QStringLiteral("PARTITARIO DEL CONTO: ") + p.Conto + u' ' + descrizioneConto;
    if (TipoReport != 2) {
        if (DataInizio.isValid())
            titolo += QStringLiteral(" dal ") + formato_italiano::data(DataInizio);
        if (DataFine.isValid())
            titolo += QStringLiteral(" al ") + formato_italiano::data(DataFine);
    }
    stampa.aggiungiCostanteTesto(QStringLiteral("Titolo"), 256, titolo);

    stampa.preparaCampiCollegamento();
    const std::initializer_list<TStKZRTipoDato> testata = {
        {QStringLiteral("Conto"), 1, 11},       {QStringLiteral("DescrizioneConto"), 1, 30}, {QStringLiteral("TipoCliFor"), 1, 10},
        {QStringLiteral("CodicePersona"), 1, 10}, {QStringLiteral("Pi"), 1, 11},             {QStringLiteral("PiEstera"), 1, 30},
        {QStringLiteral("Cf"), 1, 16},          {QStringLiteral("RagSoc"), 1, 64},           {QStringLiteral("CodiceAgente"), 3, 0},
        {QStringLiteral("DescrizioneAgente"), 1, 20}, {QStringLiteral("DescrizionePagamento"), 1, 50},
        {QStringLiteral("Indirizzo"), 1, 74},   {QStringLiteral("Cap"), 1, 10},              {QStringLiteral("Citta"), 1, 64},
        {QStringLiteral("Provincia"), 1, 2},    {QStringLiteral("Telefono"), 1, 20},         {QStringLiteral("SaldoDare"), 8, 0},
        {QStringLiteral("SaldoAvere"), 8, 0}};
    for (const TStKZRTipoDato& campo : testata)
        stampa.aggiungiCampoTestata(campo);
    const std::initializer_list<TStKZRTipoDato> righe = {
        {QStringLiteral("DataRegistrazione"), 1, 10}, {QStringLiteral("CodiceInternoReg"), 3, 0}, {QStringLiteral("NRegistrazione"), 3, 0},
        {QStringLiteral("Causale"), 1, 30},           {QStringLiteral("DescrizioneSupplementare"), 1, 64},
        {QStringLiteral("DescrizioneOperazione"), 1, 128}, {QStringLiteral("Dare"), 8, 0}, {QStringLiteral("Avere"), 8, 0},
        {QStringLiteral("SaldoProg"), 8, 0},          {QStringLiteral("ControPartita"), 1, 30},   {QStringLiteral("NProtocollo"), 3, 0},
        {QStringLiteral("DataDocumento"), 1, 10},     {QStringLiteral("NumeroDocumento"), 1, 20}};
    for (const TStKZRTipoDato& campo : righe)
        stampa.aggiungiCampoRiga(campo);
    stampa.creaDataset();

    TStKZRRiga& intestazione = stampa.aggiungiTestata();
    TStKZRStampa2::imposta(intestazione, QStringLiteral("Conto"), p.Conto);
    TStKZRStampa2::imposta(intestazione, QStringLiteral("DescrizioneConto"), descrizioneConto);
    if (p.TipoCliFor == 0 || p.TipoCliFor == 1) {
        const bool cliente = p.TipoCliFor == 0;
        auto lettura = db::Transaction::startReadOnly(sessione.IBDatabase1());
        db::Query soggetto(*lettura, cliente
            ? QStringLiteral("SELECT B.CODICE, B.PI, B.PIESTERA, B.CF, B.RAGSOC, B.AGENTE, C.DESCRIZIONE, D.DESCRIZIONE, B.INDIRIZZO, "
                             "B.NUMEROCIVICO, B.CAP, B.CITTA, B.PROVINCIA, B.TELEFONO1 FROM CLIENTI B LEFT JOIN AGENTI C ON B.AGENTE = "
                             "C.CODICE LEFT JOIN PAGAMENT D ON B.CODICEPAGAMENTO = D.CODICE WHERE B.CONTO = :CONTO")
            : QStringLiteral("SELECT E.CODICE, E.PI, E.PIESTERA, E.CF, E.RAGSOC, NULL, NULL, F.DESCRIZIONE, E.INDIRIZZO, E.NUMEROCIVICO, "
                             "E.CAP, E.CITTA, E.PROVINCIA, E.TELEFONO1 FROM FORNITO E LEFT JOIN PAGAMENT F ON E.CODICEPAGAMENTO = "
                             "F.CODICE WHERE E.CONTO = :CONTO"));
        soggetto.setParam(QStringLiteral("CONTO"), p.Conto);
        if (soggetto.open()) {
            TStKZRStampa2::imposta(intestazione, QStringLiteral("TipoCliFor"), cliente ? QStringLiteral("Cliente") : QStringLiteral("Fornitore"));
            const char* campi[] = {"CodicePersona", "Pi", "PiEstera", "Cf", "RagSoc"};
            for (int i = 0; i < 5; ++i)
                TStKZRStampa2::imposta(intestazione, QString::fromLatin1(campi[i]), soggetto.field(i).asString());
            if (cliente && !soggetto.field(5).isNull()) {
                TStKZRStampa2::imposta(intestazione, QStringLiteral("CodiceAgente"), soggetto.field(5).asInt());
                TStKZRStampa2::imposta(intestazione, QStringLiteral("DescrizioneAgente"), soggetto.field(6).asString());
            }
            TStKZRStampa2::imposta(intestazione, QStringLiteral("DescrizionePagamento"), soggetto.field(7).asString());
            const QString indirizzo = soggetto.field(8).asString();
            TStKZRStampa2::imposta(intestazione, QStringLiteral("Indirizzo"),
                                   soggetto.field(9).isNull() ? indirizzo : indirizzo + QStringLiteral(", ") + soggetto.field(9).asString());
            const char* luogo[] = {"Cap", "Citta", "Provincia", "Telefono"};
            for (int i = 0; i < 4; ++i)
                TStKZRStampa2::imposta(intestazione, QString::fromLatin1(luogo[i]), soggetto.field(10 + i).asString());
        }
    }
    double saldo = 0;
    const QString colonna = contabilita_.ColonnaSaldo(p.TotDare, p.TotAvere, saldo);
    if (!colonna.isEmpty())
        TStKZRStampa2::imposta(intestazione, colonna == QLatin1String("D") ? QStringLiteral("SaldoDare") : QStringLiteral("SaldoAvere"), saldo);
    for (const TPartitario_Riga& r : p.Righe) {
        TStKZRRiga& riga = stampa.aggiungiRiga();
        TStKZRStampa2::imposta(riga, QStringLiteral("DataRegistrazione"), data10(r.DataRegistrazione));
        TStKZRStampa2::imposta(riga, QStringLiteral("CodiceInternoReg"), r.CodiceInternoReg);
        TStKZRStampa2::imposta(riga, QStringLiteral("NRegistrazione"), r.NRegistrazione);
        TStKZRStampa2::imposta(riga, QStringLiteral("Causale"), r.Causale.left(30));
        TStKZRStampa2::imposta(riga, QStringLiteral("DescrizioneSupplementare"), r.DescrizioneSupplementare.left(30));
        TStKZRStampa2::imposta(riga, QStringLiteral("DescrizioneOperazione"), r.DescrizioneOperazione.left(30));
        TStKZRStampa2::imposta(riga, QStringLiteral("Dare"), r.Dare);
        TStKZRStampa2::imposta(riga, QStringLiteral("Avere"), r.Avere);
        TStKZRStampa2::imposta(riga, QStringLiteral("SaldoProg"), r.SaldoProg);
        TStKZRStampa2::imposta(riga, QStringLiteral("ControPartita"), r.ControPartita.left(30));
        TStKZRStampa2::imposta(riga, QStringLiteral("NProtocollo"), r.NProtocollo);
        TStKZRStampa2::imposta(riga, QStringLiteral("DataDocumento"), data10(r.DataDocumento));
        TStKZRStampa2::imposta(riga, QStringLiteral("NumeroDocumento"), r.NumeroDocumento.left(20));
    }
}

bool TStampaPartitario::Anteprima(const TPartitario& partitario)
{
    TStKZRStampa2 stampa(proprietario_);
    componi(partitario, stampa);
    return stampa.anteprima();
}

bool TStampaPartitario::Stampa(const TPartitario& partitario)
{
    TStKZRStampa2 stampa(proprietario_);
    componi(partitario, stampa);
    return stampa.stampa();
}

bool TStampaPartitario::EditaReport(const TPartitario& partitario)
{
    TStKZRStampa2 stampa(proprietario_);
    componi(partitario, stampa);
    return stampa.progetta();
}

bool TStampaPartitario::EsportaPdf(const TPartitario& partitario, const QString& file)
{
    TStKZRStampa2 stampa(proprietario_);
    stampa.finestraMessaggi = false;
    componi(partitario, stampa);
    return stampa.esportaPdf(file, false);
}
