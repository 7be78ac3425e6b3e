#include "masterdata/windows/clientiform.h"

#include "accounting/windows/partitaform.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include "accounting/core/datamodulecontabf.h"
#include "accounts/contabilitalocale.h"
#include "accounts/tabellaparadox.h"
#include "common/libreriacaricata.h"
#include "common/librerie.h"
#include "common/win1252.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "duedates/core/flussosdd.h"
#include "entry/callchain.h"
#include "session/core/ibancheck.h"
#include "framework/core/azioneprotetta.h"
#include "framework/windows/kzrgrid.h"
#include "framework/windows/modellogriglia.h"
#include "masterdata/windows/scriptlayout.h"
#include "session/core/messageservice.h"
#include "session/core/tabxform.h"

namespace {

using Tipo = CampoScheda::Tipo;
using namespace campi;

TFinestraAnagrafica::Configurazione configurazioneClienti()
{
    TFinestraAnagrafica::Configurazione c;
    c.descrizione.criteri = {{QStringLiteral("CODICE"), true},
                             {QStringLiteral("CONTO"), false},
                             {QStringLiteral("RAGSOC"), false},
                             {QStringLiteral("PI"), false}};
    const std::pair<const char*, const char*> collegate[] = {
        {"CORRISP", "Attenzione: presenti corrispettivi collegati al cliente corrente"},
        {"ORDC", "Attenzione: presenti ordini collegati al cliente corrente"},
        {"DDT", "Attenzione: presenti DDT collegati al cliente corrente"},
        {"DDTCAR", "Attenzione: presenti DDT di carico collegati al cliente corrente"},
        {"FATTURE", "Attenzione: presenti fatture collegate al cliente corrente"},
        {"MOVORD", "Attenzione: presenti movimenti ordini collegati al cliente corrente"},
        {"MOVMAG", "Attenzione: presenti movimenti magazzino collegati al cliente corrente"}};
    for (const auto& [tabella, messaggio] : collegate)
        c.descrizione.collegate.push_back({QString::fromLatin1(tabella), QStringLiteral("CODICECLIENTE"), QString::fromUtf8(messaggio)});
    c.situazioneFinestra = TDataModuleVartem::Situazione::FinestraClienti;
    c.situazioneGriglia = TDataModuleVartem::Situazione::GrigliaClienti;
    c.titolo = QStringLiteral("Anagrafica clienti");
    c.etichetteCriteri = {QStringLiteral("&1. Codice"), QStringLiteral("&2. Conto"), QStringLiteral("&3. RagSoc"),
                          QStringLiteral("&4. PI")};
    return c;
}

ProfiloSoggetto profiloClienti()
{
    ProfiloSoggetto p;
    p.soggetto = TDataModuleVartem::Soggetto::Cliente;
    p.nome = QStringLiteral("cliente");
    p.prefissoQr = QStringLiteral("CLI");
    p.didascaliaFile = QStringLiteral("File Cliente");
    p.situazioneFile = QStringLiteral("FileCli");
    p.didascaliaAcquisisci = QStringLiteral("&Acq. da &Forn.");
    p.tabellaAcquisizione = QStringLiteral("FORNITO");
    p.situazioneAcquisizione = TDataModuleVartem::Situazione::RicercaFornitoriDaClienti;
    p.grigliaAcquisizione = TDataModuleVartem::Situazione::RicercaFornitoriDaClientiGriglia;
    p.prefissoInfo = QStringLiteral("Cli_Info");
    p.ultimaInfo = 13;
    p.colonneIncolla = QStringList{
        "CONTO", "RAGSOC", "DESCRIZIONESINTETICA", "NATURAGIURIDICA", "INDIRIZZO", "CAP", "CITTA", "PROVINCIA", "NAZIONE",
        "CODICEPAESE", "TIPOPAESE", "TELEFONO1", "TELEFONO2", "FAX", "PI", "CF", "PIESTERA", "CODICEPAGAMENTO",
        "CODICEBANCA", "AGENTE", "TIPOPREZZO", "PERCSCONTO", "ALLEGATOIVA", "MODELLO101", "NUMPROTLETTESIVA",
        "DATALETTESIVA", "NUMPROTINTLETTESIVA", "DATAREGLETTESIVA", "TIPOIVA", "CODIVAABITUALE", "SPESEINCASSO", "NOTE",
        "NUMEROFATTURE", "SALDO", "CONTROPARTITAABITUALE", "DATAULTIMOAGGIORNAMENTO", "DESCRIZIONEBANCA",
        "CODICEBANCAABI", "CODICESPORTELLOCAB", "NCONTOCORRENTE", "CLASSIFICAZIONE1", "CLASSIFICAZIONE2", "DRAGSOC1",
        "DINDIRIZZO1", "DCAP1", "DCITTA1", "DPROVINCIA1", "DNAZIONE1", "DCODICEPAESE1", "DTIPOPAESE1", "DRAGSOC2",
        "DINDIRIZZO2", "DCAP2", "DCITTA2", "DPROVINCIA2", "DNAZIONE2", "DCODICEPAESE2", "DTIPOPAESE2", "VETTOREABITUALE",
        "INFO1", "INFO2", "INFO3", "INFO4", "INFO5", "INFO6", "INFO7", "INFO8", "INFO9", "INFO10", "INFO11", "INFO12",
        "INFO13", "CIN", "EMAIL", "CODICEIBAN", "MAILFATTURAZIONE", "MAILORDINI", "NSBANCA", "CLIENTEDISABILITATO",
        "FIDOCONCESSO", "ZONA"};
    p.decimaliIncolla = QStringList{"PERCSCONTO", "SALDO", "INFO2", "INFO6", "INFO7", "INFO8", "FIDOCONCESSO"};
    p.dateIncolla = QStringList{"DATALETTESIVA", "DATAREGLETTESIVA", "DATAULTIMOAGGIORNAMENTO"};
    p.tabelleClassificazione = {QStringLiteral("CLASS1"), QStringLiteral("CLASS2")};
    p.situazioniClassificazione = {std::pair{TDataModuleVartem::Situazione::RicercaClass1, TDataModuleVartem::Situazione::RicercaClass1Griglia},
                                   std::pair{TDataModuleVartem::Situazione::RicercaClass2, TDataModuleVartem::Situazione::RicercaClass2Griglia}};
    return p;
}

} // namespace

TClientiForm::TClientiForm(TDataModuleVartem& dataModule, QWidget* parent)
    : TFinestraSoggetto(dataModule, configurazioneClienti(), profiloClienti(), parent)
    , BtnTesto1(new QPushButton(QStringLiteral("&1"), this))
    , BtnTesto2(new QPushButton(QStringLiteral("&2"), this))
    , BtnSaldo(new QPushButton(QStringLiteral("Saldo contabile"), this))
    , BtnContatti(new QPushButton(QStringLiteral("Storico contatti"), this))
    , BtnPartitario(new QPushButton(QStringLiteral("Partitario"), this))
    , LabelSaldo(new QLabel(this))
{
    costruisciSoggetto();
}

TClientiForm::~TClientiForm() = default;

std::vector<CampoScheda> TClientiForm::campiPagina(Pagina pagina) const
{
    switch (pagina) {
    case Pagina1:
        return concatena({{soloLettura(campo("CODICE", "Codice")), campo("RAGSOC", "Rag. Soc."),
                           conDescrizione(campo("NATURAGIURIDICA", "Nat.Giur."))},
                          campiRecapitoEConto(),
                          {campo("PERCSCONTO", "% Sconto", Tipo::Intero), campo("SPESEINCASSO", "Spese incasso", Tipo::Elenco)},
                          campiBanca(),
                          {campo("BLOCCO", "Bloccato", Tipo::Flag01),
                           campo("SEGNALAZIONE", "Segnalaz.", Tipo::Flag01),
                           campo("TESTOSEGNALAZIONE", "Testo segnalaz."),
                           campo("TIPOPERSONA_RITACC", "Tipo persona", Tipo::Elenco),
                           campo("ZONA", "Zona", Tipo::Elenco),
                           conDescrizione(campo("INTESTATARIOFATTURA", "Intestatario fattura diverso")),
                           conDescrizione(campo("ALTROSOGGETTO", "Altro soggetto")),
                           campo("NOTE", "Note", Tipo::Memo),
                           campo("PEC_PERFATTURAELETTRONICA", "PEC (ft.el.)"),
                           campo("SDI_PERFATTURAELETTRONICA", "SDI (ft.el.)"),
                           campo("SEDEDIDESTINAZIONEMERCE", "Sede di destinazione merce", Tipo::Flag01),
                           campo("UKCOMPANYREGNUM", "UK Company Reg.")},
                          campiCreazione()});
    case Pagina2:
        return concatena({{conMessaggio(campo("NUMPROTLETTESIVA", "N.Lett.", Tipo::Intero),
                                        "Specificare un valore numerico valido per \"N.Lett.\""),
                           campo("DATALETTESIVA", "Data Lett.", Tipo::Data),
                           campo("NUMPROTINTLETTESIVA", "N.Prot.I.", Tipo::Intero),
                           campo("DATAREGLETTESIVA", "Data Reg", Tipo::Data),
                           campo("DATAFINEESENZIONE", "Fine esenzione", Tipo::Data),
                           conMessaggio(campo("PLAFOND", "Plafond", Tipo::Decimale), "Specificare un valore numerico valido per Plafond"),
                           conMessaggio(campo("DATAPROTESAGENZIAENTRATE", "Data Ag. Entrate", Tipo::Data),
                                        "Specificare una data valida per Data Agenzia Entrate"),
                           campo("PROTOCOLLOESAGENZIAENTRATE", "Prot. Ag. Entrate"),
                           campo("VETTOREABITUALE", "Vettore", Tipo::Elenco),
                           campo("CODIVAABITUALE", "&Codice iva abituale", Tipo::Intero),
                           campo("ALLEGATOIVA", "Allegato IVA", Tipo::Flag01)},
                          destinatario(1),
                          {campo("TIPOIVA", "Tipo IVA", Tipo::Elenco), campo("AGENTE", "Agente", Tipo::Elenco),
                           campo("TIPOPREZZO", "Tipo prezzo", Tipo::Elenco)},
                          destinatario(2),
                          campiMandatoSdd(),
                          {campo("CLASSIFICAZIONE1", "Classif.&1", Tipo::Elenco),
                           campo("CLASSIFICAZIONE2", "Classif.&2", Tipo::Elenco), campo("INFO1", "Info 1"),
                           campo("INFO2", "Info 2", Tipo::Decimale), campo("PORTO", "Porto", Tipo::Elenco),
                           campo("NOTETECNICHE", "Note tecniche", Tipo::Memo),
                           campo("AGENTEB2B", "Agente B2B", Tipo::Elenco)}});
    case Progressivi: {
        std::vector<CampoScheda> campi{soloLettura(campo("NUMEROFATTURE", "Numero fatture", Tipo::Intero)),
                                       soloLettura(campo("SALDO", "Saldo", Tipo::Decimale))};
        const std::pair<const char*, const char*> importi[] = {
            {"IMPONIBILE", "Imponibile"},           {"IMPONIBILESOGGIVA", "Imponibile sogg. IVA"},
            {"IVA", "IVA"},                         {"ESENTE", "Esente"},
            {"NONIMPONIBILE", "Non imponibile"},    {"NONIMPONIBILE8E2", "Non imponibile 8/2"},
            {"ESCLUSO", "Escluso"},                 {"IMPONIBILEANNOPREC", "Imponibile anno prec."},
            {"IMPSOGGIVAANNOPREC", "Imp. sogg. IVA anno prec."}, {"IVAANNOPREC", "IVA anno prec."},
            {"ESENTEANNOPREC", "Esente anno prec."}, {"NONIMPONIBANNOPREC", "Non imponibile anno prec."},
            {"NONIMPONIB8E2ANNOPREC", "Non imp. 8/2 anno prec."}, {"ESCLUSOANNOPREC", "Escluso anno prec."}};
        for (const auto& [colonna, etichetta] : importi)
            campi.push_back(soloLettura(campo(colonna, etichetta, Tipo::Decimale)));
        return campi;
    }
    case Info:
        return {campo("INFO3", "Info 3", Tipo::FlagUno),
                campo("INFO4", "Info 4", Tipo::FlagUno),
                campo("INFO5", "Info 5", Tipo::Intero),
                campo("INFO6", "Info 6", Tipo::Decimale),
                campo("INFO7", "Info 7", Tipo::Decimale),
                campo("INFO8", "Info 8", Tipo::Decimale),
                campo("INFO9", "Info 9"),
                conDescrizione(campo("INFO10", "Info 10")),
                campo("INFO11", "Info 11"),
                campo("INFO12", "Info 12"),
                campo("INFO13", "Info 13"),
                campo("MAILFATTURAZIONE", "Mail fatturazione"),
                campo("MAILORDINI", "Mail ordini"),
                campo("REGISTRATOSUINTERNET", "Registrato su internet", Tipo::FlagUno),
                conMessaggio(campo("PFDATANASCITA", "Data di nascita", Tipo::Data), "Specificare una data valida di nascita"),
                campo("PFLUOGONASCITA", "Luogo di nascita")};
    }
    return {};
}

void TClientiForm::preparaPagine()
{
    riempiElenchi();
    collegaPulsantiClienti();
    TDataModuleVartem& dm = dataModule();
    if (!dm.ValoreTabX(QStringLiteral("SogliaSpeseAmm"), false).trimmed().isEmpty()
        && !dm.ValoreTabX(QStringLiteral("CodArtSpeseAmm"), false).trimmed().isEmpty())
        for (TSchedaCampi* pagina : {Vista[Info], Edit[Info]})
            pagina->pulsante(QStringLiteral("INFO4"))->setText(QStringLiteral("Escludi addebito spese amm."));

    auto* pulsantiInfo = new QWidget;
    auto* riga = new QHBoxLayout(pulsantiInfo);
    riga->setContentsMargins(0, 8, 0, 0);
    for (QWidget* w : std::initializer_list<QWidget*>{BtnSaldo, LabelSaldo, BtnContatti, BtnPartitario})
        riga->addWidget(w);
    riga->addStretch();
    Vista[Info]->aggiungiRiga(pulsantiInfo);
    connect(BtnSaldo, &QPushButton::clicked, this, protetta(this, &TClientiForm::saldoContabile));
    connect(BtnContatti, &QPushButton::clicked, this, protetta(this, &TClientiForm::storicoContatti));
    connect(BtnPartitario, &QPushButton::clicked, this, protetta(this, &TClientiForm::partitario));

    const QString cartella = QDir(CallChain::cartellaProgramma()).filePath(QStringLiteral("Script"));
    for (TSchedaCampi* pagina : {Vista[Pagina1], Edit[Pagina1]}) {
        const QString file = QDir(cartella).filePath(pagina->editabile() ? QStringLiteral("ClientiPagina1Edit2.txt")
                                                                         : QStringLiteral("ClientiPagina1Edit1.txt"));
        if (!QFileInfo::exists(file))
            continue;
        QString errore;
        if (!scriptlayout::applica(*pagina, file, &errore))
            sessione().messages().error(QStringLiteral("Errore interno durante l'applicazione dello script FormaXF:\r") + errore);
    }
}

std::vector<CampoScheda> TClientiForm::campiMandatoSdd()
{
    using namespace campi;
    using Tipo = CampoScheda::Tipo;
    return {campo("SDD_MANDATO", "Mandato SDD"),
            conMessaggio(campo("SDD_DATAFIRMA", "Firma mandato", Tipo::Data), "Specificare una data valida per la firma del mandato"),
            campo("SDD_SCHEMA", "Schema SDD", Tipo::Elenco),
            campo("SDD_TIPOMANDATO", "Tipo mandato", Tipo::Elenco),
            campo("SDD_PRIMOINCASSO", "Primo incasso SDD fatto", Tipo::Flag01),
            campo("SDD_REVOCATO", "Mandato revocato", Tipo::Flag01)};
}

void TClientiForm::riempiElenchi()
{
    impostaElenco(QStringLiteral("SDD_SCHEMA"), {{QString(), QVariant()},
                                                 {QStringLiteral("CORE"), QStringLiteral("CORE")},
                                                 {QStringLiteral("B2B"), QStringLiteral("B2B")}});
    impostaElenco(QStringLiteral("SDD_TIPOMANDATO"), {{QString(), QVariant()},
                                                      {QStringLiteral("Ricorrente"), QStringLiteral("R")},
                                                      {QStringLiteral("Una tantum"), QStringLiteral("U")}});
    impostaElenco(QStringLiteral("SPESEINCASSO"), leggiElenco(QStringLiteral("SELECT CODICE,DESCRIZIONE FROM SPESEIN ORDER BY DESCRIZIONE")));
    // zones are shown with their description, stored by their key
    impostaElenco(QStringLiteral("ZONA"),
                  leggiElenco(QStringLiteral("SELECT CODICE,DESCRIZIONE,DESCRIZIONE1 FROM ZONE ORDER BY DESCRIZIONE"), true));
    impostaElenco(QStringLiteral("VETTOREABITUALE"), leggiElenco(QStringLiteral("SELECT CODICE,DESCRIZIONE FROM VETTORI ORDER BY DESCRIZIONE")));
    impostaElenco(QStringLiteral("TIPOIVA"), leggiElenco(QStringLiteral("SELECT CODICE,DESCRIZIONE FROM TIPIIVA ORDER BY DESCRIZIONE")));
    impostaElenco(QStringLiteral("PORTO"), leggiElenco(QStringLiteral("SELECT CODICE,DESCRIZIONE FROM PORTO ORDER BY DESCRIZIONE")));

    TDataModuleVartem& dm = dataModule();
    const bool aggiuntivo = dm.ValoreTabX(QStringLiteral("ModelloPersonalizzazioni"), false).trimmed() != QLatin1String("TESP2012")
        && dm.ValoreTabX(QStringLiteral("AbilitaAgenteAggiuntivo"), false).trimmed() == QLatin1String("1");
    impostaElenco(QStringLiteral("AGENTE"),
                  leggiElenco(aggiuntivo ? QStringLiteral("SELECT CODICE,DESCRIZIONE FROM AGENTI WHERE CLASSIFICAZIONE1 IS DISTINCT "
                                                          "FROM 'AGGIUNTIVO' ORDER BY DESCRIZIONE")
                                         : QStringLiteral("SELECT CODICE,DESCRIZIONE FROM AGENTI ORDER BY DESCRIZIONE")));
    impostaElenco(QStringLiteral("AGENTEB2B"),
                  leggiElenco(QStringLiteral("SELECT CODICE,DESCRIZIONE FROM AGENTI WHERE CLASSIFICAZIONE1 = '%1' ORDER BY DESCRIZIONE")
                                  .arg(aggiuntivo ? QStringLiteral("AGGIUNTIVO") : QStringLiteral("B2B"))));
    if (aggiuntivo)
        for (TSchedaCampi* pagina : {Vista[Pagina2], Edit[Pagina2]})
            pagina->pulsante(QStringLiteral("AGENTEB2B"))->setText(QStringLiteral("Agente Aggiuntivo (B2B)"));
}

void TClientiForm::collegaPulsantiClienti()
{
    TSchedaCampi& p1 = *Edit[Pagina1];
    p1.aggiungiAccanto(QStringLiteral("TESTOSEGNALAZIONE"), BtnTesto1);
    p1.aggiungiAccanto(QStringLiteral("TESTOSEGNALAZIONE"), BtnTesto2);
    BtnTesto1->setFixedWidth(32);
    BtnTesto2->setFixedWidth(32);
    for (auto [pulsante, chiave] : {std::pair{BtnTesto1, "TestoClienti1"}, std::pair{BtnTesto2, "TestoClienti2"}}) {
        const QString nome = QString::fromLatin1(chiave);
        connect(pulsante, &QPushButton::clicked, this, protetta(this, [this, nome] {
            Edit[Pagina1]->imposta(QStringLiteral("TESTOSEGNALAZIONE"), dataModule().ValoreTabX(nome, false));
        }));
    }
    if (QCheckBox* segnalazione = p1.check(QStringLiteral("SEGNALAZIONE")))
        connect(segnalazione, &QCheckBox::toggled, this, protetta(this, [this](bool attiva) {
            Edit[Pagina1]->mostra(QStringLiteral("TESTOSEGNALAZIONE"), attiva);
        }));
    collegaRicerca(p1, QStringLiteral("ZONA"), [] {
        RichiestaKZR r = RichiestaKZR::perTabella(QStringLiteral("ZONE"), TDataModuleVartem::CodiceProgetto,
                                          TDataModuleVartem::Situazione::RicercaZone,
                                          TDataModuleVartem::Situazione::RicercaZoneGriglia,
                                          {{QStringLiteral("CODICE"), QStringLiteral("Codice")},
                                           {QStringLiteral("DESCRIZIONE"), QStringLiteral("Descrizione")},
                                           {QStringLiteral("DESCRIZIONE1"), QStringLiteral("Descrizione 1")}},
                                          QStringLiteral("CODICE"));
        return r;
    });
    for (const char* colonna : {"INTESTATARIOFATTURA", "ALTROSOGGETTO"})
        collegaRicerca(p1, QString::fromLatin1(colonna), [] {
            return RichiestaKZR::perTabella(QStringLiteral("CLIENTI"), 505, 1, 2,
                                    {{QStringLiteral("CODICE"), QStringLiteral("Codice")},
                                     {QStringLiteral("CONTO"), QStringLiteral("Conto")},
                                     {QStringLiteral("RAGSOC"), QStringLiteral("Rag. Soc.")}},
                                    QStringLiteral("CODICE"));
        });
    if (QPushButton* sdi = p1.pulsante(QStringLiteral("SDI_PERFATTURAELETTRONICA")))
        connect(sdi, &QPushButton::clicked, this, protetta(this, &TClientiForm::chiediSdi));
    if (QLineEdit* plafond = Edit[Pagina2]->edit(QStringLiteral("PLAFOND")))
        connect(plafond, &QLineEdit::textEdited, plafond, [plafond](const QString& testo) {
            if (testo.contains(QLatin1Char('.'))) {
                const int cursore = plafond->cursorPosition();
                plafond->setText(QString(testo).replace(QLatin1Char('.'), QLatin1Char(',')));
                plafond->setCursorPosition(cursore);
            }
        });
}

void TClientiForm::chiediSdi()
{
    QDialog finestra(this);
    finestra.setWindowTitle(QStringLiteral("Inserimento SDI"));
    auto* layout = new QVBoxLayout(&finestra);
    layout->addWidget(new QLabel(QStringLiteral("SDI (ft.el.)"), &finestra));
    auto* edit = new QLineEdit(Edit[Pagina1]->testo(QStringLiteral("SDI_PERFATTURAELETTRONICA")), &finestra);
    edit->setMaxLength(7);
    layout->addWidget(edit);
    auto* pulsanti = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &finestra);
    connect(pulsanti, &QDialogButtonBox::accepted, &finestra, &QDialog::accept);
    connect(pulsanti, &QDialogButtonBox::rejected, &finestra, &QDialog::reject);
    layout->addWidget(pulsanti);
    if (finestra.exec() == QDialog::Accepted)
        Edit[Pagina1]->imposta(QStringLiteral("SDI_PERFATTURAELETTRONICA"), edit->text());
}

void TClientiForm::SettaPerRicercaPI(const QString& partitaIva)
{
    SettaPerRicerca();
    if (partitaIva.trimmed().isEmpty())
        return;
    Criteri[3]->setText(partitaIva.trimmed());
    attivaSelezione();
}

bool TClientiForm::puoRitornare()
{
    MessageService& messages = sessione().messages();
    if (valoreCorrente(QStringLiteral("BLOCCO")).toString() == QLatin1String("1")) {
        messages.warning(QStringLiteral("Cliente bloccato"));
        return false;
    }
    const QString testo = valoreCorrente(QStringLiteral("TESTOSEGNALAZIONE")).toString();
    if (valoreCorrente(QStringLiteral("SEGNALAZIONE")).toString() == QLatin1String("1") && !testo.trimmed().isEmpty()
        && dataModule().ValoreTabX(QStringLiteral("AttenuaSegnalazCliRCli"), false).trimmed() != QLatin1String("1"))
        return messages.askYesNo(QStringLiteral("Segnalazione:\r") + testo + QStringLiteral("\rProseguire?"));
    return true;
}

QString TClientiForm::descrizioneCodice(const QString& colonna, const QString& valore)
{
    if (colonna == QLatin1String("INTESTATARIOFATTURA") || colonna == QLatin1String("ALTROSOGGETTO")
        || colonna == QLatin1String("INFO10")) {
        if (valore.trimmed().isEmpty())
            return {};
        return db::Query::selectValue(sessione().IBTransaction1(), QStringLiteral("SELECT RAGSOC FROM CLIENTI WHERE CODICE = :C"),
                                      {{QStringLiteral("C"), valore.trimmed()}})
            .toString();
    }
    return TFinestraSoggetto::descrizioneCodice(colonna, valore);
}

void TClientiForm::riempiNuovo()
{
    TFinestraSoggetto::riempiNuovo();
    // a creation from the VAT number has filled these already
    for (const char* colonna : {"RAGSOC", "PFCOGNOME", "PFNOME", "PI", "CF", "INDIRIZZO", "NUMEROCIVICO", "CAP", "CITTA",
                                "PROVINCIA", "CODICEPAESE"})
        Edit[Pagina1]->imposta(QString::fromLatin1(colonna), valoreCorrente(QString::fromLatin1(colonna)));
}

void TClientiForm::dopoRiempimento(bool nuovo)
{
    TSchedaCampi& p1 = *Edit[Pagina1];
    for (const char* colonna : {"PI", "PIESTERA", "CF"})
        p1.impostaSolaLettura(QString::fromLatin1(colonna), false);
    if (!nuovo)
        applicaBloccoPartitaIva();
    p1.mostra(QStringLiteral("TESTOSEGNALAZIONE"), p1.testo(QStringLiteral("SEGNALAZIONE")) == QLatin1String("1"));
}

void TClientiForm::applicaBloccoPartitaIva()
{
    if (dataModule().ValoreTabX(QStringLiteral("BloccoPICFCliConFatt"), false).trimmed() != QLatin1String("1"))
        return;
    db::Transaction privata(sessione().IBDatabase1());
    privata.start();
    const bool fatturato = db::Query::selectValue(privata, QStringLiteral("SELECT FIRST 1 1 FROM FATTURE WHERE CODICECLIENTE = :C"),
                                                  {{QStringLiteral("C"), gestore().codiceCorrente()}})
                               .isValid();
    privata.rollback();
    if (!fatturato)
        return;
    TSchedaCampi& p1 = *Edit[Pagina1];
    for (const char* colonna : {"PI", "PIESTERA", "CF"})
        if (!p1.testo(QString::fromLatin1(colonna)).trimmed().isEmpty())
            p1.impostaSolaLettura(QString::fromLatin1(colonna), true);
}

bool TClientiForm::sdiRegolare(const QString& testo)
{
    const QString sdi = testo.trimmed();
    if (sdi.isEmpty() || sdi.size() == 7)
        return true;
    sessione().messages().warning(QStringLiteral("SDI deve essere di 7 caratteri"));
    return false;
}

bool TClientiForm::controllaCampo(Pagina pagina, const QString& colonna)
{
    if (colonna == QLatin1String("SDI_PERFATTURAELETTRONICA"))
        return sdiRegolare(Edit[pagina]->testo(colonna));
    return TFinestraSoggetto::controllaCampo(pagina, colonna);
}

void TClientiForm::rigaCambiata()
{
    TFinestraSoggetto::rigaCambiata();
    if (Vista[Pagina1])
        Vista[Pagina1]->mostra(QStringLiteral("TESTOSEGNALAZIONE"),
                               valoreCorrente(QStringLiteral("SEGNALAZIONE")).toString() == QLatin1String("1"));
    if (LabelSaldo)
        LabelSaldo->clear();
}

// A mandate names its signature date, its scheme and its kind; a B2B one
// is a company's (with a VAT number of the first page) and goes with a
// valid IBAN (of the first page's bank data).
bool TClientiForm::controllaMandatoSdd(TSchedaCampi& scheda, TSchedaCampi& banca)
{
    MessageService& messages = sessione().messages();
    const QString mandato = scheda.testo(QStringLiteral("SDD_MANDATO")).trimmed();
    if (mandato.isEmpty())
        return true;
    auto rifiuta = [&](const QString& colonna, const QString& testo) {
        messages.warning(testo);
        if (QWidget* controllo = scheda.controllo(colonna))
            controllo->setFocus();
        return false;
    };
    if (mandato.size() > 35 || sdd::FlussoSdd::caratteriSepa(mandato, 35) != mandato)
        return rifiuta(QStringLiteral("SDD_MANDATO"),
                       QStringLiteral("Il mandato SDD ha al massimo 35 caratteri, lettere, cifre e / - ? : ( ) . , ' +"));
    if (scheda.testo(QStringLiteral("SDD_DATAFIRMA")).trimmed().isEmpty())
        return rifiuta(QStringLiteral("SDD_DATAFIRMA"), QStringLiteral("Specificare la data di firma del mandato SDD"));
    const QString schema = scheda.testo(QStringLiteral("SDD_SCHEMA")).trimmed();
    if (schema.isEmpty())
        return rifiuta(QStringLiteral("SDD_SCHEMA"), QStringLiteral("Specificare lo schema del mandato SDD (CORE o B2B)"));
    if (schema == QLatin1String("B2B") && banca.testo(QStringLiteral("PI")).trimmed().isEmpty())
        return rifiuta(QStringLiteral("SDD_SCHEMA"), QStringLiteral("Lo schema B2B è riservato ai clienti con partita IVA"));
    if (scheda.testo(QStringLiteral("SDD_TIPOMANDATO")).trimmed().isEmpty())
        return rifiuta(QStringLiteral("SDD_TIPOMANDATO"), QStringLiteral("Specificare se il mandato SDD è ricorrente o una tantum"));
    const IbanWindowCheck iban = VerificaIBANFinestra(banca.testo(QStringLiteral("CODICEIBAN")));
    if (iban.outcome != IbanWindowCheck::Outcome::Valid) {
        messages.warning(QStringLiteral("Il mandato SDD richiede un IBAN valido del cliente (dati bancari della prima pagina)"));
        return false;
    }
    return true;
}

bool TClientiForm::controllaEsenzione()
{
    TSchedaCampi& p2 = *Edit[Pagina2];
    MessageService& messages = sessione().messages();
    const QString codiceIva = p2.testo(QStringLiteral("CODIVAABITUALE")).trimmed();
    if (codiceIva.isEmpty())
        return true;
    const QVariant aliquota = db::Query::selectValue(sessione().IBTransaction1(),
                                                     QStringLiteral("SELECT COALESCE(ALIQUOTA, 0) FROM CODIVA WHERE CODICE = :C"),
                                                     {{QStringLiteral("C"), codiceIva.toLongLong()}});
    if (!aliquota.isValid()) {
        messages.warning(QStringLiteral("Impostato per Codice iva abituale un valore inesistente"));
        p2.controllo(QStringLiteral("CODIVAABITUALE"))->setFocus();
        return false;
    }
    if (p2.testo(QStringLiteral("NUMPROTLETTESIVA")).trimmed().isEmpty() || aliquota.toDouble() <= 0)
        return true;
    const QString esenzione = dataModule().ValoreTabX(QStringLiteral("CodiceIVAEsenzione"), false).trimmed();
    if (esenzione.isEmpty()) {
        messages.warning(
            QStringLiteral("Attenzione: è stato settato un Codice IVA abituale con un'aliquota che non implica l'esenzione"));
        return false;
    }
    if (messages.askYesNo(QStringLiteral("Attenzione: è stato settato un Codice IVA abituale con un'aliquota che non implica "
                                         "l'esenzione.\nAssegnare il codice IVA esenzione di default?\n(Yes: assegna il codice "
                                         "IVA esenzione di default, No: continua lo stesso)")))
        p2.imposta(QStringLiteral("CODIVAABITUALE"), esenzione);
    return true;
}

std::optional<GestoreAnagrafica::Assegnazioni> TClientiForm::memorizzaPagina(Pagina pagina)
{
    TSchedaCampi& scheda = *Edit[pagina];
    MessageService& messages = sessione().messages();
    switch (pagina) {
    case Pagina1: {
        if (const std::optional<QString> errore = scheda.erroreTipo(QStringLiteral("PERCSCONTO"))) {
            messages.warning(*errore);
            return std::nullopt;
        }
        if (!controllaIdentificativi(scheda))
            return std::nullopt;
        sdiRegolare(scheda.testo(QStringLiteral("SDI_PERFATTURAELETTRONICA")));  // a warning only
        if (!scheda.controllaTipi(messages))
            return std::nullopt;
        break;
    }
    case Pagina2:
        if (!scheda.controllaTipi(messages, {QStringLiteral("NUMPROTLETTESIVA"), QStringLiteral("DATALETTESIVA"),
                                             QStringLiteral("NUMPROTINTLETTESIVA"), QStringLiteral("DATAREGLETTESIVA"),
                                             QStringLiteral("INFO2"), QStringLiteral("PLAFOND"),
                                             QStringLiteral("DATAPROTESAGENZIAENTRATE"), QStringLiteral("CODIVAABITUALE")}))
            return std::nullopt;
        if (!controllaEsenzione())
            return std::nullopt;
        if (!controllaMandatoSdd(scheda, *Edit[Pagina1]))
            return std::nullopt;
        break;
    case Info:
        if (!scheda.controllaTipi(messages, {QStringLiteral("INFO5"), QStringLiteral("INFO6"), QStringLiteral("INFO7"),
                                             QStringLiteral("INFO8"), QStringLiteral("PFDATANASCITA")}))
            return std::nullopt;
        break;
    case Progressivi:
        break;
    }
    return scheda.assegnazioni();
}

// ---------------------------------------------------------------------------
// Info page buttons

std::optional<QString> TClientiForm::contoCorrente()
{
    MessageService& messages = sessione().messages();
    if (!Griglia->modello().aperto() || codiceCorrente().isEmpty()) {
        messages.warning(QStringLiteral("Nessun cliente selezionato"));
        return std::nullopt;
    }
    const QString conto = valoreCorrente(QStringLiteral("CONTO")).toString().trimmed();
    if (conto.isEmpty()) {
        messages.warning(QStringLiteral("Il cliente selezionato non ha un conto associato"));
        return std::nullopt;
    }
    return conto;
}

namespace {

// Calls a function of a sibling library of the suite with the four
// messages of a failed call.
void chiamaLibreria(MessageService& messages, const librerie::Libreria& daCaricare, const char* funzione,
                    const std::function<void(void*)>& chiamata)
{
    const QString nomeFile = QString::fromLatin1(daCaricare.nomeFile);
    LibreriaCaricata libreria(librerie::percorso(daCaricare));
    if (!libreria.caricata()) {
        messages.error(QStringLiteral("Non trovato il file %1").arg(nomeFile));
        return;
    }
    void* simbolo = libreria.simbolo(funzione);
    if (!simbolo) {
        messages.error(QStringLiteral("Non trovata funzione \"%1\" nel file %2").arg(QString::fromLatin1(funzione), nomeFile));
        return;
    }
    try {
        chiamata(simbolo);
    } catch (const std::exception& errore) {
        messages.error(QStringLiteral("Errore nell'accesso alla DLL esterna:\r") + QString::fromLocal8Bit(errore.what()));
    }
    if (const std::optional<QString> motivo = libreria.libera())
        messages.error(QStringLiteral("Errore interno in chiusura:\r") + *motivo);
}

} // namespace

bool TClientiForm::contabilitaNellArchivio()
{
    return contabilita_locale::contabilitaNellArchivio(sessione());
}

std::optional<QString> TClientiForm::contoDelPianoDeiConti()
{
    const std::optional<QString> conto = contoCorrente();
    if (!conto)
        return std::nullopt;
    bool trovato = false;
    QString codice = *conto;
    if (contabilitaNellArchivio()) {
        QString descrizione;
        trovato = contabilita().DecodificaConto(codice, descrizione);
    } else {
        // the chart of accounts of the tables of the work folder
        try {
            trovato = contabilita_locale::contoNelPiano(sessione().GetV(QStringLiteral("LavoroDir")), codice);
        } catch (const TabellaParadox::Errore& errore) {
            sessione().messages().error(QStringLiteral("Impossibile accedere al piano dei conti:\r") + QString::fromUtf8(errore.what()));
            return std::nullopt;
        }
    }
    if (!trovato) {
        sessione().messages().warning(QStringLiteral("Conto \"%1\" non trovato nel piano dei conti").arg(*conto));
        return std::nullopt;
    }
    return codice;
}

void TClientiForm::saldoContabile()
{
    const std::optional<QString> conto = contoDelPianoDeiConti();
    if (!conto)
        return;
    double saldo = 0;
    QString lato;
    if (contabilitaNellArchivio()) {
        contabilita().CalcolaSaldo(*conto, saldo, lato);
    } else {
        try {
            const contabilita_locale::Saldo locale =
                contabilita_locale::saldoEsercizioCorrente(sessione().GetV(QStringLiteral("LavoroDir")), *conto);
            saldo = locale.importo;
            lato = locale.lato;
        } catch (const TabellaParadox::Errore& errore) {
            sessione().messages().error(QStringLiteral("Impossibile accedere alla prima nota:\r") + QString::fromUtf8(errore.what()));
            return;
        }
    }
    const QLocale italiano(QLocale::Italian, QLocale::Italy);
    LabelSaldo->setText(italiano.toString(saldo, 'f', 2) + QStringLiteral(" in ") + lato);
}

void TClientiForm::storicoContatti()
{
    if (Griglia->modello().rowCount() == 0 || codiceCorrente().isEmpty()) {
        sessione().messages().warning(QStringLiteral("Nessun cliente selezionato"));
        return;
    }
    const QByteArray codice = codiceCorrente().toLatin1();
    const int utente = sessione().GetNumUser();
    chiamaLibreria(sessione().messages(), librerie::Harbex, "ShowContattiClienteFormE", [&](void* funzione) {
        reinterpret_cast<int (*)(int, int, const char*)>(funzione)(utente, 0, codice.constData());
    });
}

void TClientiForm::partitario()
{
    const std::optional<QString> conto = contoDelPianoDeiConti();
    if (!conto)
        return;
    if (contabilitaNellArchivio()) {
        // the journal window on the account's ledger
        TPartitaForm finestra(sessione());
        finestra.CaricaPartitario(*conto);
        finestra.eseguiModale();
        return;
    }
    // books outside the archive: the ledger library of the suite
    const QByteArray codice = win1252::encode(*conto);
    const int utente = sessione().GetNumUser();
    chiamaLibreria(sessione().messages(), librerie::Kolvat, "ShowPartitarioCliFormE", [&](void* funzione) {
        reinterpret_cast<int (*)(int, const char*)>(funzione)(utente, codice.constData());
    });
}
