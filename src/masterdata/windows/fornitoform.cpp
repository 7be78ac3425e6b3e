#include "masterdata/windows/fornitoform.h"

#include <QLineEdit>
#include <QPushButton>

#include "common/statementdump.h"
#include "db/catalog.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "framework/core/azioneprotetta.h"
#include "framework/windows/kzrgrid.h"
#include "masterdata/windows/daritaccform.h"
#include "session/core/messageservice.h"
#include "session/core/richiestakzr.h"
#include "session/core/tabxform.h"

namespace {

using Tipo = CampoScheda::Tipo;
using namespace campi;

const char* const kRegimiFiscali[] = {"RF01 Ordinario",
                                      "RF02 Contribuenti minimi",
                                      "RF04 Agricoltura e attività connesse e pesca",
                                      "RF05 Vendita sali e tabacchi",
                                      "RF06 Commercio dei fiammiferi",
                                      "RF07 Editoria",
                                      "RF08 Gestione di servizi di telefonia pubblica",
                                      "RF09 Rivendita di doc. di trasp. pubblico e di sosta",
                                      "RF10 Intrattenimenti, giochi e altre attività",
                                      "RF11 Agenzie di viaggi e turismo ",
                                      "RF12 Agriturismo ",
                                      "RF13 Vendite a domicilio",
                                      "RF14 Rivendita di beni usati, di oggetti d'arte, ec..",
                                      "RF15 Agenzie di vendite all'asta di oggetti d'arte",
                                      "RF16 IVA per cassa P.A.",
                                      "RF17 IVA per cassa",
                                      "RF18 Altro",
                                      "RF19 Forfettario"};

TFinestraAnagrafica::Configurazione configurazioneFornitori()
{
    TFinestraAnagrafica::Configurazione c;
    c.descrizione.criteri = {{QStringLiteral("CODICE"), true}, {QStringLiteral("CONTO"), false}, {QStringLiteral("RAGSOC"), false}};
    const std::tuple<const char*, const char*, const char*> collegate[] = {
        {"ORDF", "CODICECLIENTE", "Attenzione: presenti ordini collegati al fornitore corrente"},
        {"DDT", "CODICEFORNITORE", "Attenzione: presenti DDT collegati al fornitore corrente"},
        {"DDTCAR", "CODICEFORNITORE", "Attenzione: presenti DDT di carico collegati al fornitore corrente"},
        {"FATTURECAR", "CODICEFORNITORE", "Attenzione: presenti fatture di carico collegate al fornitore corrente"},
        {"MOVORD", "CODICEFORNITORE", "Attenzione: presenti movimenti ordini collegati al fornitore corrente"},
        {"MOVMAG", "CODICEFORNITORE", "Attenzione: presenti movimenti magazzino collegati al fornitore corrente"}};
    for (const auto& [tabella, colonna, messaggio] : collegate)
        c.descrizione.collegate.push_back({QString::fromLatin1(tabella), QString::fromLatin1(colonna), QString::fromUtf8(messaggio)});
    c.situazioneFinestra = TDataModuleVartem::Situazione::FinestraFornitori;
    c.situazioneGriglia = TDataModuleVartem::Situazione::GrigliaFornitori;
    c.titolo = QStringLiteral("Anagrafica fornitori");
    c.etichetteCriteri = {QStringLiteral("&1. Codice"), QStringLiteral("&2. Conto"), QStringLiteral("&3. RagSoc")};
    c.aggiornaConTastierino = false;
    return c;
}

ProfiloSoggetto profiloFornitori()
{
    ProfiloSoggetto p;
    p.soggetto = TDataModuleVartem::Soggetto::Fornitore;
    p.nome = QStringLiteral("fornitore");
    p.prefissoQr = QStringLiteral("FOR");
    p.didascaliaFile = QStringLiteral("File Fornitore");
    p.situazioneFile = QStringLiteral("FileFor");
    p.didascaliaAcquisisci = QStringLiteral("&Acq. da &Cli.");
    p.tabellaAcquisizione = QStringLiteral("CLIENTI");
    p.situazioneAcquisizione = TDataModuleVartem::Situazione::RicercaClientiDaFornitori;
    p.grigliaAcquisizione = TDataModuleVartem::Situazione::RicercaClientiDaFornitoriGriglia;
    p.prefissoInfo = QStringLiteral("For_Info");
    p.ultimaInfo = 11;
    p.colonneIncolla = QStringList{
        "CONTO", "RAGSOC", "DESCRIZIONESINTETICA", "NATURAGIURIDICA", "INDIRIZZO", "CAP", "CITTA", "PROVINCIA", "NAZIONE",
        "CODICEPAESE", "TIPOPAESE", "TELEFONO1", "TELEFONO2", "FAX", "PI", "CF", "PIESTERA", "CODICEPAGAMENTO",
        "CODICEBANCA", "ALLEGATOIVA", "MODELLO102", "CODIVAABITUALE", "NUMEROFATTURE", "SALDO",
        "CONTROPARTITAABITUALE", "DATAULTIMOAGGIORNAMENTO", "DESCRIZIONEBANCA", "CODICEBANCAABI", "CODICESPORTELLOCAB",
        "NCONTOCORRENTE", "ESISTERITENUTAACC", "CLASSIFICAZIONE1", "CLASSIFICAZIONE2", "DRAGSOC1", "DINDIRIZZO1", "DCAP1",
        "DCITTA1", "DPROVINCIA1", "DNAZIONE1", "DCODICEPAESE1", "DTIPOPAESE1", "DRAGSOC2", "DINDIRIZZO2", "DCAP2",
        "DCITTA2", "DPROVINCIA2", "DNAZIONE2", "DCODICEPAESE2", "DTIPOPAESE2", "NOTE", "INFO1", "INFO2", "INFO3", "INFO4",
        "INFO5", "INFO6", "INFO7", "INFO8", "INFO9", "INFO10", "INFO11", "CIN", "EMAIL", "CODICEIBAN", "MAILFATTURAZIONE",
        "MAILORDINI"};
    p.decimaliIncolla = QStringList{"SALDO", "INFO6", "INFO7", "INFO8"};
    p.dateIncolla = QStringList{"DATAULTIMOAGGIORNAMENTO"};
    p.tabelleClassificazione = {QStringLiteral("CLASSF1"), QStringLiteral("CLASSF2")};
    p.situazioniClassificazione = {std::pair{TDataModuleVartem::Situazione::RicercaClassF1, TDataModuleVartem::Situazione::RicercaClassF1Griglia},
                                   std::pair{TDataModuleVartem::Situazione::RicercaClassF2, TDataModuleVartem::Situazione::RicercaClassF2Griglia}};
    return p;
}

} // namespace

TFornitoForm::TFornitoForm(TDataModuleVartem& dataModule, QWidget* parent)
    : TFinestraSoggetto(dataModule, configurazioneFornitori(), profiloFornitori(), parent)
    , BtnRitenuteVista(new QPushButton(QStringLiteral("Dati per ritenute d'acconto"), this))
    , BtnRitenuteEdit(new QPushButton(QStringLiteral("Dati per ritenute d'acconto"), this))
    , BtnAiutoValuta(new QPushButton(QStringLiteral("?"), this))
    , valutaSuPagina2_(dataModule.ValoreTabX(QStringLiteral("ForDisabilitaAssValutaDoc"), false).trimmed() != QLatin1String("1"))
{
    aggiornaSchema();
    costruisciSoggetto();
}

TFornitoForm::~TFornitoForm() = default;

void TFornitoForm::aggiornaSchema()
{
    TTabXForm& session = sessione();
    db::Transaction& transazione = session.IBTransaction1();
    transazione.ensureStarted();
    if (!db::catalog::fieldExists(transazione, QStringLiteral("FORNITO"), QStringLiteral("NSBANCA"))) {
        try {
            db::Query::executeImmediate(transazione, QStringLiteral("ALTER TABLE FORNITO ADD NSBANCA INTEGER"));
        } catch (const db::DbError&) {
            session.messages().error(QStringLiteral("Impossibile aggiungere il nuovo campo NSBANCA"));
        }
        transazione.commitRetaining();
    }
    try {
        db::Transaction propria(session.IBDatabase1());
        propria.start();
        db::Query::executeImmediate(propria, QStringLiteral("ALTER TABLE FORNITO ADD BLOCCO Smallint"));
        propria.commit();
    } catch (const db::DbError&) {
        // the column is there already
    }
}

std::vector<CampoScheda> TFornitoForm::campiPagina(Pagina pagina) const
{
    switch (pagina) {
    case Pagina1:
        return concatena({{soloLettura(campo("CODICE", "Codice")), campo("RAGSOC", "Rag. Soc."),
                           conDescrizione(campo("NATURAGIURIDICA", "Nat.Giur.")),
                           campo("TIPOPERSONA_RITACC", "Tipo persona", Tipo::Elenco)},
                          campiRecapitoEConto(),
                          campiBanca(),
                          {campo("ESISTERITENUTAACC", "Ritenuta d'acconto", Tipo::Flag01), campo("NOTE", "Note", Tipo::Memo),
                           campo("REGIMEFISCALE", "Regime fiscale", Tipo::Elenco), campo("UKCOMPANYREGNUM", "UK Company Reg.")},
                          campiCreazione()});
    case Pagina2: {
        std::vector<CampoScheda> valuta;
        if (valutaSuPagina2_)
            valuta.push_back(campo("INFO7", "Valuta", Tipo::Elenco));
        return concatena({{campo("CODIVAABITUALE", "&Codice iva abituale", Tipo::Intero),
                           campo("CODICIIVAPRIORITARI", "Codici iva prioritari"),
                           campo("ALLEGATOIVA", "Allegato IVA", Tipo::Flag01), campo("BLOCCO", "Bloccato", Tipo::Flag01)},
                          destinatario(1),
                          destinatario(2),
                          {campo("CLASSIFICAZIONE1", "Classif.&1", Tipo::Elenco),
                           campo("CLASSIFICAZIONE2", "Classif.&2", Tipo::Elenco), campo("INFO1", "Info 1"),
                           campo("INFO2", "Info 2", Tipo::Decimale)},
                          valuta,
                          {campo("NOTETECNICHE", "Note tecniche", Tipo::Memo), campo("TIPOPREZZO", "Tipo prezzo", Tipo::Elenco)}});
    }
    case Progressivi:
        return {soloLettura(campo("SALDO", "Saldo", Tipo::Decimale))};
    case Info: {
        std::vector<CampoScheda> info7;
        if (!valutaSuPagina2_)
            info7.push_back(campo("INFO7", "Info 7", Tipo::Decimale));
        return concatena({{campo("INFO3", "Info 3"), campo("INFO4", "Info 4"), campo("INFO5", "Info 5", Tipo::FlagUno),
                           campo("INFO6", "Info 6", Tipo::Decimale)},
                          info7,
                          {campo("INFO8", "Info 8"), campo("INFO9", "Info 9"), campo("INFO10", "Info 10"),
                           campo("INFO11", "Info 11"), campo("MAILFATTURAZIONE", "Mail fatturazione"),
                           campo("MAILORDINI", "Mail ordini"), campo("PEC_PERFATTURAELETTRONICA", "PEC (ft.el.)"),
                           campo("SDI_PERFATTURAELETTRONICA", "SDI (ft.el.)")}});
    }
    }
    return {};
}

void TFornitoForm::riempiElenchi()
{
    impostaElenco(QStringLiteral("INFO7"), leggiElenco(QStringLiteral("SELECT CODICE,DESCRIZIONE FROM DIVISE ORDER BY DESCRIZIONE")));
    TSchedaCampi::Elenco regimi{{QString(), QVariant()}};
    for (const char* regime : kRegimiFiscali)
        regimi.emplace_back(QString::fromUtf8(regime), QString::fromLatin1(regime, 4));
    impostaElenco(QStringLiteral("REGIMEFISCALE"), regimi);
}

void TFornitoForm::preparaPagine()
{
    riempiElenchi();
    Vista[Pagina1]->aggiungiAccanto(QStringLiteral("ESISTERITENUTAACC"), BtnRitenuteVista);
    Edit[Pagina1]->aggiungiAccanto(QStringLiteral("ESISTERITENUTAACC"), BtnRitenuteEdit);
    connect(BtnRitenuteVista, &QPushButton::clicked, this, protetta(this, &TFornitoForm::datiRitenute));
    connect(BtnRitenuteEdit, &QPushButton::clicked, this, protetta(this, &TFornitoForm::datiRitenute));
    if (valutaSuPagina2_) {
        BtnAiutoValuta->setFixedWidth(28);
        Edit[Pagina2]->aggiungiAccanto(QStringLiteral("INFO7"), BtnAiutoValuta);
        connect(BtnAiutoValuta, &QPushButton::clicked, this, protetta(this, [this] {
            sessione().messages().information(
                QStringLiteral("La sezione di assegnazione valuta può essere abilitata o disabilitata in base ad un check abbinato "
                               "ad info7 nelle personalizzazioni dei fornitori"));
        }));
    } else {
        BtnAiutoValuta->hide();
    }
    if (QPushButton* prioritari = Edit[Pagina2]->pulsante(QStringLiteral("CODICIIVAPRIORITARI")))
        connect(prioritari, &QPushButton::clicked, this, protetta(this, [this] {
            const QString scelto = cerca(richiestaCodiceIva())
                    .section(QLatin1Char(';'), 0, 0);
            if (!scelto.isEmpty())
                aggiungiCodiceIvaPrioritario(scelto);
        }));
}

void TFornitoForm::aggiungiCodiceIvaPrioritario(const QString& codice)
{
    TSchedaCampi& pagina = *Edit[Pagina2];
    QStringList codici = pagina.testo(QStringLiteral("CODICIIVAPRIORITARI")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString& c : codici)
        c = c.trimmed();
    if (codici.contains(codice.trimmed()))
        return;
    codici << codice.trimmed();
    pagina.imposta(QStringLiteral("CODICIIVAPRIORITARI"), codici.join(QLatin1Char(',')));
}

void TFornitoForm::statoCambiato()
{
    TFinestraSoggetto::statoCambiato();
    // the withholding data are written from the view page too
    BtnRitenuteVista->setEnabled(scrittureAmmesse());
}

void TFornitoForm::datiRitenute()
{
    const bool daEditazione = stato() != GestoreAnagrafica::Stato::Consultazione;
    if (!daEditazione && !scrittureAmmesse())
        return;
    const QString codice = daEditazione ? gestore().codiceCorrente() : codiceCorrente();
    if (codice.isEmpty())
        return;
    TDaRitAccForm finestra(dataModule(), codice, this);
    if (finestra.exec() != QDialog::Accepted)
        return;
    if (daEditazione) {
        Edit[Pagina1]->imposta(QStringLiteral("ESISTERITENUTAACC"), QStringLiteral("1"));
        return;
    }
    const QString sql = QStringLiteral("UPDATE FORNITO SET ESISTERITENUTAACC = '1' WHERE CODICE = :CODICE");
    db::Transaction& transazione = sessione().IBTransaction1();
    try {
        transazione.ensureStarted();
        db::Query::exec(transazione, sql, {{QStringLiteral("CODICE"), codice}});
        transazione.commitRetaining();
    } catch (const db::DbError& errore) {
        transazione.rollbackRetaining();
        scriviFileIstruzione(QStringLiteral("Errore.sql"), IstruzioneGriglia{sql, {{QStringLiteral("CODICE"), codice}}}.testo()
                                                                + QStringLiteral("\r\n") + errore.message());
        sessione().messages().error(QStringLiteral("Errore interno durante il salvataggio dei dati"));
        return;
    }
    riapriSu(codice);
}

std::optional<GestoreAnagrafica::Assegnazioni> TFornitoForm::memorizzaPagina(Pagina pagina)
{
    TSchedaCampi& scheda = *Edit[pagina];
    MessageService& messages = sessione().messages();
    switch (pagina) {
    case Pagina1:
        if (!controllaIdentificativi(scheda) || !scheda.controllaTipi(messages))
            return std::nullopt;
        break;
    case Pagina2:
        if (!scheda.controllaTipi(messages, {QStringLiteral("INFO2")}))
            return std::nullopt;
        break;
    case Info:
        if (!scheda.controllaTipi(messages, {QStringLiteral("INFO6"), QStringLiteral("INFO7")}))
            return std::nullopt;
        break;
    case Progressivi:
        break;
    }
    return scheda.assegnazioni();
}
