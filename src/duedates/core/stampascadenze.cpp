#include "duedates/core/stampascadenze.h"

#include <QDir>
#include <QFile>

#include "common/formatoitaliano.h"
#include "db/query.h"
#include "db/transaction.h"
#include "print/layoutreport.h"
#include "session/core/tabxform.h"

namespace {

int impostazioneIntera(TTabXForm& sessione, const QString& nome, int predefinito)
{
    bool ok = false;
    const int valore = sessione.ValoreTabX(nome, false).trimmed().toInt(&ok);
    return ok ? valore : predefinito;
}

bool impostazioneUno(TTabXForm& sessione, const QString& nome)
{
    return sessione.ValoreTabX(nome, false).trimmed() == QLatin1String("1");
}

LayoutReport layoutPredefinito(int tipoReport)
{
    LayoutReport layout;
    layout.intestazione1 = QStringLiteral("{TITOLO}");
    layout.orizzontale = tipoReport != 3;
    layout.carattere = 8;
    if (tipoReport == 3) {
        layout.titolo = QStringLiteral("Totali scadenze");
        layout.intestazione2 = QStringLiteral("Data stampa {DATASTAMPA}");
        layout.colonne = {{QStringLiteral("DATASCADENZA"), 40, false, false, QStringLiteral("Data scadenza")},
                          {QStringLiteral("IMPORTO"), 45, true, true, QStringLiteral("Importo")}};
        return layout;
    }
    layout.titolo = QStringLiteral("Scadenze");
    layout.intestazione2 = QStringLiteral("Data stampa {DATASTAMPA} - Totale {IMPORTOTOTALE}");
    layout.variabili = {{QStringLiteral("PAGINA"), QStringLiteral("Pagina")},
                        {QStringLiteral("IMPORTOPAGINA"), QStringLiteral("Totale pagina")}};
    layout.colonne = {{QStringLiteral("NRIGA"), 10, true, false, QStringLiteral("N.")},
                      {QStringLiteral("DATASCADENZA"), 22, false, false, QStringLiteral("Scadenza")},
                      {QStringLiteral("RAGSOC1"), 60, false, false, QStringLiteral("Ragione sociale")},
                      {QStringLiteral("CITTA"), 35, false, false, QStringLiteral("Città")},
                      {QStringLiteral("NUMERODOCUMENTO"), 20, false, false, QStringLiteral("N. doc.")},
                      {QStringLiteral("DATADOCUMENTO"), 22, false, false, QStringLiteral("Data doc.")},
                      {QStringLiteral("TIPODOC"), 10, false, false, QStringLiteral("Tipo")},
                      {QStringLiteral("IMPORTORATA"), 28, true, true, QStringLiteral("Importo")}};
    if (tipoReport == 2)
        layout.colonne.push_back({QStringLiteral("NOTE"), 60, false, false, QStringLiteral("Note")});
    else if (tipoReport == 4)
        layout.colonne.push_back({QStringLiteral("CODICEIBAN"), 60, false, false, QStringLiteral("IBAN")});
    else
        layout.colonne.push_back({QStringLiteral("TIPOPAGAMENTO"), 40, false, false, QStringLiteral("Tipo pagamento")});
    return layout;
}

void campo(TStKZRStampa& stampa, const QString& nome, int tipo = 1, int dimensione = 64)
{
    stampa.campiRiga.push_back({nome, tipo, dimensione});
}

} // namespace

StampaScadenze::StampaScadenze(TTabXForm& sessione, int tipo, int codiceSessione)
    : sessione_(sessione)
    , tipo_(tipo)
    , codiceSessione_(codiceSessione)
{
}

QString StampaScadenze::fileReport(const QString& binDir, int tipoReport)
{
    const char* nome = tipoReport == 3 ? "ScadenzeTotali.LST"
        : tipoReport == 2              ? "ScadenzeNote.LST"
        : tipoReport == 4              ? "ScadenzeBonifici.LST"
                                       : "Scadenze.LST";
    return QDir(binDir).filePath(QStringLiteral("Report/") + QString::fromLatin1(nome));
}

void StampaScadenze::installaReport(const QString& binDir)
{
    QDir().mkpath(QDir(binDir).filePath(QStringLiteral("Report")));
    for (int tipoReport = 1; tipoReport <= 4; ++tipoReport) {
        const QString percorso = fileReport(binDir, tipoReport);
        if (!QFile::exists(percorso))
            layoutPredefinito(tipoReport).scrivi(percorso);
    }
}

QString StampaScadenze::cartellaProgramma(const TTabXForm& sessione)
{
    const QString binDir = sessione.GetV(QStringLiteral("BinDir"));
    return binDir.isEmpty() ? sessione.baseFolder() : binDir;
}

std::pair<QString, QString> StampaScadenze::spezzaRagioneSociale(const QString& testo, int larghezza)
{
    QStringList righe;
    QString resto = testo.simplified();
    while (!resto.isEmpty() && righe.size() < 2) {
        if (resto.size() <= larghezza) {
            righe << resto;
            break;
        }
        int taglio = -1;
        for (int i = larghezza; i > 0; --i) {
            const QChar c = resto.at(i - 1);
            if (c == u' ' || c == u'\t' || c == u'-' || c == u'.') {
                taglio = i;
                break;
            }
        }
        if (taglio <= 0)
            taglio = larghezza;
        righe << resto.left(taglio).trimmed();
        resto = resto.mid(taglio).trimmed();
    }
    return {righe.value(0), righe.value(1)};
}

TStKZRStampa StampaScadenze::componi(const InterrogazioneScadenze& q) const
{
    TStKZRStampa stampa;
    const QString binDir = cartellaProgramma(sessione_);
    stampa.parametri.report = fileReport(binDir, q.tipoReport);
    stampa.parametri.titoloStampa = QStringLiteral("Stampa interrogazione scadenze");
    stampa.parametri.directoryTemp = sessione_.GetV(QStringLiteral("TabTempDir"));
    stampa.azione = TStKZRStampa::Anteprima;
    const bool odierna = sessione_.ValoreTabX(QStringLiteral("IntScadSt_TipoData"), false).trimmed() == QLatin1String("Odierna");
    stampa.aggiungiCostante({QStringLiteral("TITOLO"), 1, 40}, q.titolo.left(40));
    stampa.aggiungiCostante({QStringLiteral("DATASTAMPA"), 9, 0},
                            q.dataStampa.isValid() && !odierna ? q.dataStampa : QDate::currentDate());
    stampa.aggiungiCostante({QStringLiteral("RIPORTADATA"), 3, 0}, impostazioneUno(sessione_, QStringLiteral("IntScadSt_RiportaData")) ? 1 : 0);
    if (q.tipoReport == 3)
        componiTotali(stampa, q.noteCreditoDetr);
    else
        componiDettaglio(stampa, q);
    return stampa;
}

void StampaScadenze::componiTotali(TStKZRStampa& stampa, bool noteDetratte) const
{
    campo(stampa, QStringLiteral("DATASCADENZA"), 9);
    campo(stampa, QStringLiteral("IMPORTO"), 1, 20);
    auto lettura = db::Transaction::startReadOnly(sessione_.IBDatabase1());
    const QString importo = noteDetratte ? QStringLiteral("IIF(TIPODOC = 1, -IMPORTORATA, IMPORTORATA)") : QStringLiteral("IMPORTORATA");
    db::Query righe(*lettura, QStringLiteral("SELECT DATASCADENZA, SUM(") + importo +
                                  QStringLiteral(") FROM EDITASCA WHERE CODICESESSIONE = :S AND COALESCE(RAGGRUPPATO,0) = 0 "
                                                 "GROUP BY DATASCADENZA ORDER BY DATASCADENZA"));
    righe.setParam(QStringLiteral("S"), int64_t(codiceSessione_));
    righe.execute();
    stampa.aggiungiTestata();
    while (righe.next()) {
        TStKZRRiga& riga = stampa.aggiungiRiga();
        riga.valori[0].imposta(righe.field(0).asDate());
        riga.valori[1].imposta(formato_italiano::importo(righe.field(1).isNull() ? 0.0 : righe.field(1).asDouble(), 2));
    }
}

void StampaScadenze::componiDettaglio(TStKZRStampa& stampa, const InterrogazioneScadenze& q) const
{
    const bool fornitori = tipo_ == 1;
    const bool alternativo = !fornitori && sessione_.ValoreTabX(QStringLiteral("AbilitaCodPersAlternativo"), false).trimmed() ==
        QLatin1String("1");
    int righePerPagina = impostazioneIntera(sessione_, QStringLiteral("IntScadSt_RighePerPag"), 15);
    if (q.tipoReport == 2 || q.tipoReport == 4)
        righePerPagina -= impostazioneIntera(sessione_, QStringLiteral("IntScadSt_OffsetRighePerPag"), 4);
    righePerPagina = std::max(1, righePerPagina);

    const QStringList anagrafica = {QStringLiteral("RAGSOC"), QStringLiteral("CF"), QStringLiteral("PI"), QStringLiteral("PIESTERA"),
                                    QStringLiteral("INDIRIZZO"), QStringLiteral("CITTA"), QStringLiteral("CAP"),
                                    QStringLiteral("PROVINCIA"), QStringLiteral("CODICEPAESE"), QStringLiteral("NAZIONE")};
    const QStringList banca = {QStringLiteral("CODICEBANCAAPPOGGIO"), QStringLiteral("DESCRIZIONEBANCA"), QStringLiteral("CODICEBANCAABI"),
                               QStringLiteral("CODICESPORTELLOCAB"), QStringLiteral("NCONTOCORRENTE"), QStringLiteral("CIN"),
                               QStringLiteral("CODICEIBAN")};
    QStringList colonne = {QStringLiteral("DATASCADENZA"), QStringLiteral("NRIGA")};
    colonne << QStringLiteral("RAGSOC1") << QStringLiteral("RAGSOC2") << anagrafica << banca;
    colonne << QStringLiteral("DATADOCUMENTO") << QStringLiteral("NUMERODOCUMENTO") << QStringLiteral("IMPORTORATA")
            << QStringLiteral("TIPOPAGAMENTO") << QStringLiteral("TIPODOC") << QStringLiteral("NOTE");
    if (!fornitori)
        colonne << QStringLiteral("CODICEPERSONAALTERNATIVO") << QStringLiteral("ALTERNATIVO_RAGSOC")
                << QStringLiteral("ALTERNATIVO_INDIRIZZO") << QStringLiteral("ALTERNATIVO_CAP") << QStringLiteral("ALTERNATIVO_CITTA")
                << QStringLiteral("ALTERNATIVO_PROVINCIA") << QStringLiteral("ALTERNATIVO_NAZIONE")
                << QStringLiteral("ALTERNATIVO_CODICEPAESE");
    for (const QString& nome : colonne)
        campo(stampa, nome, nome == QLatin1String("DATASCADENZA") || nome == QLatin1String("DATADOCUMENTO") ? 9
                  : nome == QLatin1String("NRIGA")                                                     ? 3
                                                                                                         : 1);
    stampa.variabiliTestata = {{QStringLiteral("PAGINA"), 3, 0}, {QStringLiteral("IMPORTOPAGINA"), 1, 20}};

    QString sql = QStringLiteral("SELECT A.DATASCADENZA, A.NRIGA, ");
    for (const QString& c : anagrafica)
        sql += QStringLiteral("B.") + c + QStringLiteral(", ");
    for (const QString& c : banca)
        sql += QStringLiteral("A.") + c + QStringLiteral(", ");
    sql += QStringLiteral("A.DATADOCUMENTO, A.NUMERODOCUMENTO, A.IMPORTORATA, C.DESCRIZIONE, A.TIPODOC, A.NOTE");
    if (!fornitori)
        sql += QStringLiteral(", A.CODICEPERSONAALTERNATIVO, D.RAGSOC, D.INDIRIZZO, D.CAP, D.CITTA, D.PROVINCIA, D.NAZIONE, D.CODICEPAESE");
    sql += QStringLiteral(" FROM EDITASCA A JOIN ") + (fornitori ? QStringLiteral("FORNITO") : QStringLiteral("CLIENTI")) +
        QStringLiteral(" B ON B.CODICE = A.CODICEPERSONA LEFT JOIN TIPIPAG C ON C.CODICE = A.TIPOPAGAMENTO ");
    if (!fornitori)
        sql += QStringLiteral("LEFT JOIN CLIENTI D ON D.CODICE = A.CODICEPERSONAALTERNATIVO ");
    sql += QStringLiteral("WHERE A.CODICESESSIONE = :S AND COALESCE(A.RAGGRUPPATO,0) = 0 ORDER BY A.NRIGA");

    auto lettura = db::Transaction::startReadOnly(sessione_.IBDatabase1());
    db::Query righe(*lettura, sql);
    righe.setParam(QStringLiteral("S"), int64_t(codiceSessione_));
    righe.execute();
    double totale = 0;
    double totalePagina = 0;
    int inPagina = 0;
    int pagina = 0;
    auto chiudiPagina = [&] {
        if (inPagina == 0)
            return;
        stampa.testate.back().variabili[1].imposta(formato_italiano::importo(totalePagina, 2));
        totalePagina = 0;
        inPagina = 0;
    };
    const int nAnagrafica = static_cast<int>(anagrafica.size());
    const int primaBanca = 2 + nAnagrafica;
    const int dopoBanca = primaBanca + static_cast<int>(banca.size());
    while (righe.next()) {
        if (inPagina == righePerPagina)
            chiudiPagina();
        if (inPagina == 0) {
            TStKZRTestata& testata = stampa.aggiungiTestata();
            testata.variabili[0].imposta(++pagina);
        }
        TStKZRRiga& riga = stampa.aggiungiRiga();
        auto valore = [&](const QString& nome, const QVariant& v) {
            riga.valori[static_cast<size_t>(colonne.indexOf(nome))].imposta(v);
        };
        valore(QStringLiteral("DATASCADENZA"), righe.field(0).asDate());
        valore(QStringLiteral("NRIGA"), righe.field(1).asInt());
        // the alternative payer, when it is in use, takes the customer's place
        const bool conAlternativo = alternativo && !righe.field(dopoBanca + 6).isNull() && !righe.field(dopoBanca + 7).isNull();
        for (int i = 0; i < nAnagrafica; ++i)
            valore(anagrafica[i], righe.field(2 + i).asString());
        if (conAlternativo) {
            const QStringList sostituiti = {QStringLiteral("RAGSOC"), QStringLiteral("INDIRIZZO"), QStringLiteral("CAP"), QStringLiteral("CITTA"),
                                            QStringLiteral("PROVINCIA"), QStringLiteral("NAZIONE"), QStringLiteral("CODICEPAESE")};
            for (int i = 0; i < sostituiti.size(); ++i)
                valore(sostituiti[i], righe.field(dopoBanca + 7 + i).asString());
        }
        const auto [ragSoc1, ragSoc2] = spezzaRagioneSociale(
            riga.valori[static_cast<size_t>(colonne.indexOf(QStringLiteral("RAGSOC")))].valore.toString());
        valore(QStringLiteral("RAGSOC1"), ragSoc1);
        valore(QStringLiteral("RAGSOC2"), ragSoc2);
        for (int i = 0; i < static_cast<int>(banca.size()); ++i)
            valore(banca[i], righe.field(primaBanca + i).asString());
        valore(QStringLiteral("DATADOCUMENTO"), righe.field(dopoBanca).asDate());
        valore(QStringLiteral("NUMERODOCUMENTO"), righe.field(dopoBanca + 1).asString());
        const bool notaCredito = !righe.field(dopoBanca + 4).isNull() && righe.field(dopoBanca + 4).asInt() == 1;
        double importo = righe.field(dopoBanca + 2).isNull() ? 0.0 : righe.field(dopoBanca + 2).asDouble();
        if (notaCredito && q.noteCreditoDetr)
            importo = -importo;
        valore(QStringLiteral("IMPORTORATA"), formato_italiano::importo(importo, 2));
        valore(QStringLiteral("TIPOPAGAMENTO"), righe.field(dopoBanca + 3).asString());
        valore(QStringLiteral("TIPODOC"), notaCredito ? QStringLiteral("NC") : QStringLiteral("FT"));
        QString note = righe.field(dopoBanca + 5).asString();
        note.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
        valore(QStringLiteral("NOTE"), note);
        if (!fornitori) {
            valore(QStringLiteral("CODICEPERSONAALTERNATIVO"), righe.field(dopoBanca + 6).asString());
            const QStringList alternativi = {QStringLiteral("ALTERNATIVO_RAGSOC"), QStringLiteral("ALTERNATIVO_INDIRIZZO"),
                                             QStringLiteral("ALTERNATIVO_CAP"), QStringLiteral("ALTERNATIVO_CITTA"),
                                             QStringLiteral("ALTERNATIVO_PROVINCIA"), QStringLiteral("ALTERNATIVO_NAZIONE"),
                                             QStringLiteral("ALTERNATIVO_CODICEPAESE")};
            for (int i = 0; i < alternativi.size(); ++i)
                valore(alternativi[i], righe.field(dopoBanca + 7 + i).asString());
        }
        totale += importo;
        totalePagina += importo;
        ++inPagina;
    }
    chiudiPagina();
    stampa.aggiungiCostante({QStringLiteral("IMPORTOTOTALE"), 6, 0}, totale);
    stampa.aggiungiCostante({QStringLiteral("RIPORTATOTALEPARZ"), 3, 0},
                            impostazioneUno(sessione_, QStringLiteral("IntScadSt_RiportaTotaleParz")) ? 1 : 0);
    stampa.aggiungiCostante({QStringLiteral("RIPORTATOTALE"), 3, 0}, impostazioneUno(sessione_, QStringLiteral("IntScadSt_RiportaTotale")) ? 1 : 0);
}
